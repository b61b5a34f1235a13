// The launcher itself on a real X desktop: its window is undecorated, above
// other windows, off the taskbar, and shows exactly the pixels of its
// headless rendering inside its shape.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/x11/support_XSession.h"

namespace {

const std::string kLantu = LT_BINARY_DIR "/app/lantu";
const std::string kTitle = "岚途工具箱";

bool Contains(const std::vector<std::string>& v, const char* s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// The cut corners of the window region: 3, 2 and 1 pixels on the top and
// bottom rows of each side show whatever lies beneath the window.
bool InCutCorner(int x, int y, int w, int h) {
  int row = y < 3 ? y : (h - 1 - y < 3 ? h - 1 - y : -1);
  if (row < 0) return false;
  int cut = 3 - row;
  return x < cut || x >= w - cut;
}

}  // namespace

TEST(LantuWindow, RealWindowMatchesTheHeadlessRendering) {
  LT_REQUIRE_XSESSION(session);
  std::string shot = testing::TempDir() + "lantu-headless-" + std::to_string(getpid()) + ".png";
  ASSERT_EQ(RunTool({kLantu, "--screenshot", shot}), 0);
  int hw = 0, hh = 0;
  std::vector<uint32_t> headless = ReadPngRgb(shot, &hw, &hh);
  ASSERT_FALSE(headless.empty());

  TChildProcess lantu({kLantu, "--backend", "x11"});
  XWin win = WaitForWindow(session->Probe(), kTitle);
  ASSERT_NE(win, 0u) << "the launcher's window did not appear";

  std::vector<std::string> state = NetWmState(session->Probe(), win);
  EXPECT_TRUE(Contains(state, "_NET_WM_STATE_ABOVE"));
  EXPECT_TRUE(Contains(state, "_NET_WM_STATE_SKIP_TASKBAR"));
  std::vector<long> extents = FrameExtents(session->Probe(), win);
  for (long e : extents) EXPECT_EQ(e, 0) << "the window manager must not decorate it";

  TRect r = ClientRect(session->Probe(), win);
  ASSERT_EQ(r.Width(), hw);
  ASSERT_EQ(r.Height(), hh);
  std::vector<uint32_t> real;
  ASSERT_TRUE(WaitUntil([&] {
    real = Screenshot(session->Probe(), r);
    size_t diff = 0;
    for (int y = 0; y < hh; ++y)
      for (int x = 0; x < hw; ++x)
        if (!InCutCorner(x, y, hw, hh) && real[y * hw + x] != headless[y * hw + x]) ++diff;
    return diff == 0;
  })) << "the window's pixels differ from the headless rendering";
  unlink(shot.c_str());
}

TEST(LantuWindow, DraggingTheTitleMovesTheWindow) {
  LT_REQUIRE_XSESSION(session);
  TChildProcess lantu({kLantu, "--backend", "x11"});
  XWin win = WaitForWindow(session->Probe(), kTitle);
  ASSERT_NE(win, 0u);
  TRect before = ClientRect(session->Probe(), win);
  const int x = before.Left + 80, y = before.Top + 10;  // on the caption, clear of the buttons
  auto xdotool = [](std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return RunTool(args);
  };
  ASSERT_EQ(xdotool({"mousemove", std::to_string(x), std::to_string(y)}), 0);
  ASSERT_EQ(xdotool({"mousedown", "1"}), 0);
  for (int step = 1; step <= 5; ++step)
    xdotool({"mousemove", std::to_string(x - 20 * step), std::to_string(y + 12 * step)});
  ASSERT_EQ(xdotool({"mouseup", "1"}), 0);
  EXPECT_TRUE(WaitUntil([&] {
    TRect now = ClientRect(session->Probe(), win);
    return now.Left == before.Left - 100 && now.Top == before.Top + 60;
  })) << "window at " << ClientRect(session->Probe(), win).Left << ","
      << ClientRect(session->Probe(), win).Top << ", expected " << before.Left - 100 << ","
      << before.Top + 60;
}

TEST(LantuWindow, RealClicksToggleTheCheckBox) {
  LT_REQUIRE_XSESSION(session);
  TChildProcess lantu({kLantu, "--backend", "x11"});
  XWin win = WaitForWindow(session->Probe(), kTitle);
  ASSERT_NE(win, 0u);
  TRect r = ClientRect(session->Probe(), win);
  // The first check box of the preview (ticked at start), on the client area below the title.
  TRect box = Bounds(r.Left + 8, r.Top + 144, 20, 16);
  std::vector<uint32_t> ticked;
  ASSERT_TRUE(WaitUntil([&] {
    ticked = Screenshot(session->Probe(), box);
    return !ticked.empty();
  }));
  auto click = [&] {
    RunTool({"xdotool", "mousemove", std::to_string(box.Left + 7), std::to_string(box.Top + 8), "click", "1"});
  };
  click();
  std::vector<uint32_t> unticked;
  EXPECT_TRUE(WaitUntil([&] {
    unticked = Screenshot(session->Probe(), box);
    return CountDifferences(unticked, ticked) > 0;
  })) << "a click must untick the box";
  usleep(700 * 1000);  // past the double-click time: two single clicks, not one double click
  click();
  EXPECT_TRUE(WaitUntil([&] { return CountDifferences(Screenshot(session->Probe(), box), unticked) > 0; }))
      << "a second click must tick it again";
}
