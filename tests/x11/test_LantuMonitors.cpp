// The launcher on a screen split into two monitors with xrandr, started as a user starts it (a
// new catalogue, a window manager running) and driven with real pointer input: it opens on the
// primary monitor, does not dock at the edge the two monitors share, docks to the smaller
// monitor's own bottom edge, which lies in the middle of the screen, hides and shows there, and
// when that monitor goes away it comes back docked to the bottom of the one that is left. Every
// wait is for a position the X server reports.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/TempFiles.h"
#include "tests/x11/support_Lantu.h"
#include "tests/x11/support_XSession.h"

namespace {

constexpr int kStrip = 4;  // what a hidden window leaves on its monitor
// A larger monitor on the left and a smaller, primary one to its right, its bottom at 640.
const TRect kLeft(0, 0, 800, 1024), kRight(800, 0, 1280, 640);

class LantuMonitors : public TLantuDesktopTest {
 protected:
  void TearDown() override {
    // The session outlives this test: give it its one monitor back.
    if (FSplit) {
      Xrandr({"--delmonitor", "R"});
      Xrandr({"--delmonitor", "L"});
    }
  }
  int Xrandr(std::vector<std::string> args) {
    args.insert(args.begin(), {"xrandr", "-display", FSession->DisplayName()});
    return RunTool(args);
  }
  void Split() {
    ASSERT_EQ(Xrandr({"--setmonitor", "L", "800/211x1024/270+0+0", "screen"}), 0);
    FSplit = true;
    ASSERT_EQ(Xrandr({"--setmonitor", "*R", "480/127x640/169+800+0", "none"}), 0);
  }
  std::string S(int v) { return std::to_string(v); }
  TRect Now() { return ClientRect(FProbe, FWin); }
  testing::AssertionResult SettlesAt(const TRect& Want, const char* what) {
    if (WaitUntil([&] { return Now() == Want; })) return testing::AssertionSuccess();
    TRect r = Now();
    return testing::AssertionFailure() << what << ": the window is at (" << r.Left << ", " << r.Top
                                       << ", " << r.Right << ", " << r.Bottom << ")";
  }
  void PointerTo(TPoint p) { ASSERT_EQ(Xdotool({"mousemove", "--sync", S(p.X), S(p.Y)}), 0); }
  // Presses on the title GrabX pixels in, drags it in four moves until the pointer is at To, and
  // lets go once the window stands where it should; the drag is over when the launcher has let
  // the pointer go.
  void DragTitleTo(TPoint To, int GrabX, const TRect& Want) {
    const TRect before = Now();
    const TPoint from{before.Left + GrabX, before.Top + 15};
    ASSERT_EQ(Xdotool({"mousemove", "--sync", S(from.X), S(from.Y), "mousedown", "1"}), 0);
    for (int i = 1; i <= 4; ++i) {
      PointerTo({from.X + (To.X - from.X) * i / 4, from.Y + (To.Y - from.Y) * i / 4});
      if (i == 1) {
        ASSERT_TRUE(WaitUntil([&] { return Now() != before; })) << "it did not follow";
      }
    }
    ASSERT_TRUE(SettlesAt(Want, "dragged"));
    ASSERT_EQ(Xdotool({"mouseup", "1"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return !PointerGrabbed(FProbe); })) << "the move went on";
  }

  bool FSplit = false;
};

TEST_F(LantuMonitors, DocksToTheEdgesOfItsMonitorAndFollowsItWhenItGoes) {
  if (!ToolInstalled("xrandr")) GTEST_SKIP() << "xrandr is not installed";
  Split();
  TTempDir dir;
  Start(dir / "ToolsConfig.dat");
  const int w = FAt.Width(), h = FAt.Height();
  EXPECT_TRUE(kRight.Contains(FAt)) << "it opens on the primary monitor";

  // The edge the two share is none: dragged onto it, the window crosses it.
  DragTitleTo({kRight.Left + 3, 300}, 100, Bounds(kRight.Left + 3 - 100, 300 - 15, w, h));

  // The smaller monitor's bottom edge, in the middle of the screen, is an edge.
  const TRect shown = Bounds(900, kRight.Bottom - h, w, h);
  DragTitleTo({1000, kRight.Bottom - 8}, 100, shown);
  PointerTo({shown.Left + 60, shown.Top + 200});
  PointerTo({400, 500});
  EXPECT_TRUE(SettlesAt(Bounds(900, kRight.Bottom - kStrip, w, h), "hidden"));
  PointerTo({950, kRight.Bottom - 1});
  EXPECT_TRUE(SettlesAt(shown, "shown again from its strip"));
  PointerTo({shown.Left + 60, shown.Top + 200});
  PointerTo({400, 500});
  EXPECT_TRUE(SettlesAt(Bounds(900, kRight.Bottom - kStrip, w, h), "hidden again"));

  // Its monitor goes: hidden at the bottom of the one that is left, as far right as it reaches.
  ASSERT_EQ(Xrandr({"--delmonitor", "R"}), 0);
  const int left = kLeft.Right - w;
  EXPECT_TRUE(SettlesAt(Bounds(left, kLeft.Bottom - kStrip, w, h), "on the monitor left"));
  PointerTo({left + 50, kLeft.Bottom - 1});
  EXPECT_TRUE(SettlesAt(Bounds(left, kLeft.Bottom - h, w, h), "shown there"));
}

}  // namespace
