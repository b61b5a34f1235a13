// Edge docking on a real desktop (openbox with a tint2 panel at the bottom), driven with real
// pointer input: the window snaps to the edge it is dragged to, slides out until only a strip
// shows when the pointer leaves it, and slides back when the pointer touches the strip. The
// geometry is read back from the X server, as any other program sees it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "frame/LtFrmHideShow.h"
#include "tests/x11/support_SkinnedForm.h"
// Xlib's own names clash with the layer's (Screen, None): it comes last and keeps them apart.
#define Screen XlibScreen
#include <X11/Xlib.h>
#undef Screen
#undef None

namespace {

const std::string kTitle = "岚途停靠测试";

class X11DockingTest : public TX11SkinnedFormTest {
 protected:
  void SetUp() override {
    ShowForm(Bounds(400, 200, 245, 535), kTitle, true);
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(Wait([&] { return OnScreen() == Bounds(400, 200, 245, 535); }));
  }
  // The docking component comes once the panel has reserved its height.
  void BeforeShow() override {
    ASSERT_TRUE(Wait([] {
      TRect r;
      HWND t = FindWindow("Shell_TrayWnd", nullptr);
      return t && GetWindowRect(t, &r) && r.Height() > 0;
    }));
    FDock = new TLtFrmHideShow(FForm);
    FDock->SetStepCount(10);
  }
  // Waits until the X server has the window at R; says where it is otherwise.
  ::testing::AssertionResult SettlesAt(const TRect& R, int timeoutMs = 10000) {
    if (Wait([&] { return OnScreen() == R; }, timeoutMs)) return ::testing::AssertionSuccess();
    TRect o = OnScreen();
    return ::testing::AssertionFailure() << "on screen at (" << o.Left << ", " << o.Top << ", "
                                         << o.Right << ", " << o.Bottom << ")";
  }
  // Presses on the title (100 pixels in) and drags in a few moves until the pointer is at (X, Y).
  // The pauses are a hand's pace: the drag runs a nested move loop of its own, which a barrier
  // from this thread could not wait in, so the tool's steps stay apart in time.
  void DragTitleTo(int X, int Y) {
    TRect r = OnScreen();
    int fx = r.Left + 100, fy = r.Top + 15;
    std::vector<std::string> args = {"xdotool", "mousemove", std::to_string(fx), std::to_string(fy),
                                     "sleep",   "0.2",       "mousedown",        "1",
                                     "sleep",   "0.2"};
    for (int i = 1; i <= 4; ++i) {
      for (const std::string& a :
           {std::string("mousemove"), std::to_string(fx + (X - fx) * i / 4),
            std::to_string(fy + (Y - fy) * i / 4), std::string("sleep"), std::string("0.1")})
        args.push_back(a);
    }
    for (const char* a : {"sleep", "0.2", "mouseup", "1"}) args.push_back(a);
    ASSERT_EQ(RunToolPumping(args, [this] { Pump(); }), 0);
    ASSERT_TRUE(Barrier()) << "the release ends the move";
  }
  // From now on, the positions the X server gives the window are noted.
  void WatchMoves() {
    XSelectInput(FSession->Probe(), Window(), StructureNotifyMask);
    XSync(FSession->Probe(), False);
  }
  // The tops the window was given since WatchMoves or the last call, in order.
  std::vector<int> TopsSeen() {
    std::vector<int> tops;
    XSync(FSession->Probe(), False);
    while (XPending(FSession->Probe())) {
      XEvent e;
      XNextEvent(FSession->Probe(), &e);
      if (e.type == ConfigureNotify && e.xconfigure.window == Window() && e.xconfigure.y != 0)
        tops.push_back(e.xconfigure.y);
    }
    return tops;
  }
  // Whether Want appears within Seen in order (other positions may come between).
  static bool InOrder(const std::vector<int>& Want, const std::vector<int>& Seen) {
    size_t i = 0;
    for (int y : Seen)
      if (i < Want.size() && y == Want[i]) ++i;
    return i == Want.size();
  }
  void PointerTo(int X, int Y) {
    ASSERT_EQ(RunToolPumping({"xdotool", "mousemove", std::to_string(X), std::to_string(Y)},
                             [this] { Pump(); }),
              0);
  }

  TLtFrmHideShow* FDock = nullptr;
};

TEST_F(X11DockingTest, TopEdgeSnapsHidesToAStripAndComesBack) {
  DragTitleTo(500, 20);
  ASSERT_TRUE(SettlesAt(Bounds(400, -2, 245, 535)));
  EXPECT_EQ(FDock->DockEdge(), TLtDockEdge::Top);

  // A person's pointer crosses the window on its way out (xdotool jumps, so make it pass).
  PointerTo(500, 100);
  WatchMoves();
  // Pointer away: up until only a strip FFrameWidth deep shows, through every step of the slide
  // (the window manager may add a position of its own where it would keep a tenth on the screen).
  PointerTo(640, 800);
  EXPECT_TRUE(SettlesAt(Bounds(400, FDock->FrameWidth() - 535, 245, 535)));
  EXPECT_TRUE(WindowViewable(FSession->Probe(), Window()));
  std::vector<int> hiding = TopsSeen();
  EXPECT_TRUE(InOrder({-55, -108, -161, -214, -267, -320, -373, -426, -479, -531}, hiding))
      << testing::PrintToString(hiding);

  // Touching the strip brings it back, step by step.
  PointerTo(500, 1);
  EXPECT_TRUE(SettlesAt(Bounds(400, -2, 245, 535)));
  std::vector<int> showing = TopsSeen();
  EXPECT_TRUE(InOrder({-478, -425, -372, -319, -266, -213, -160, -107, -54, -2}, showing))
      << testing::PrintToString(showing);
  PointerTo(500, 200);
  // Time itself: the pointer is polled, and several polls would have started the slide by now.
  Wait([] { return false; }, 500);
  EXPECT_EQ(OnScreen(), Bounds(400, -2, 245, 535));
}

TEST_F(X11DockingTest, LeftEdgeStretchesDownToThePanelAndGivesTheHeightBack) {
  int sh = GetSystemMetrics(SM_CYSCREEN);
  int panel = FDock->TaskbarHeight();
  ASSERT_GT(panel, 0);
  DragTitleTo(10, 400);
  ASSERT_TRUE(SettlesAt(Rect(0, -2, 245, sh - panel)));

  PointerTo(100, 400);
  PointerTo(800, 400);
  EXPECT_TRUE(SettlesAt(Rect(FDock->FrameWidth() - 245, -2, FDock->FrameWidth(), sh - panel)));

  PointerTo(1, 400);
  EXPECT_TRUE(SettlesAt(Rect(0, -2, 245, sh - panel)));

  // Dragged free, it gets its own height back.
  DragTitleTo(600, 400);
  TRect r = OnScreen();
  EXPECT_EQ(r.Height(), 535);
  EXPECT_EQ(FDock->DockEdge(), TLtDockEdge::None);
}

}  // namespace
