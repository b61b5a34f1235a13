#include "frame/LtFrmHideShow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/LtFrmSkin.h"
#include "platform/backend/headless/TestDriver.h"
#include "platform/ui/WindowSystem.h"
#include "tests/frame/support_DockDrag.h"
#include "tests/support/MessageRecorder.h"

namespace {

using E = TLtDockEdge;

// The launcher's window: a skinned form 245 x 535 at (500, 200) with the docking component as
// the main window sets it up (10 steps), on a 1280 x 1024 screen with a 30-pixel taskbar.
class DockTest : public testing::Test {
 protected:
  explicit DockTest(int W = 1280, int H = 1024, int Taskbar = 30) : Driver(W, H, Taskbar) {
    Form = new TForm(nullptr);
    Form->SetBounds(500, 200, 245, 535);
    Skin = new TLtFrmSkin(Form);
    Dock = new TLtFrmHideShow(Form);
    Dock->SetStepCount(10);
    Form->Show();
    Driver.Pump();
  }
  ~DockTest() override { delete Form; }

  HWND Wnd() { return Form->Handle(); }
  TRect WindowRect() {
    TRect r;
    GetWindowRect(Wnd(), &r);
    return r;
  }
  void DragTitleTo(int X, int Y) { ::DragTitleTo(Driver, Skin, X, Y); }
  // The window's top (or left) after each tick of the animation timer until the slide stops.
  std::vector<int> SlideTops(bool Horizontal = false) {
    std::vector<int> out;
    for (int i = 0; i < 40 && !Dock->AtRest(); ++i) {
      Driver.Advance(Dock->StepInterval());
      out.push_back(Horizontal ? WindowRect().Left : WindowRect().Top);
    }
    return out;
  }
  bool NoTimerRuns() { return LtNextTimerDue() == UINT64_MAX; }
  // Timer by timer, up to the poll that finds the pointer gone and starts the hiding slide.
  void UntilSlideStarts() {
    for (int i = 0; i < 100 && Dock->AtRest() && !NoTimerRuns(); ++i)
      Driver.Advance(LtNextTimerDue() - Driver.Now());
  }

  TLtTestDriver Driver;
  TForm* Form = nullptr;
  TLtFrmSkin* Skin = nullptr;
  TLtFrmHideShow* Dock = nullptr;
};

// The same window with its client area filled by a child window, as the launcher's is (the
// client panel with the catalogue on it): the pointer over the body is over that child, never
// over the form itself.
class DockOverChildTest : public DockTest {
 protected:
  DockOverChildTest() {
    Client = new LtFormClient(Form);
    Client->SetParent(Form);
    Client->SetAlign(alClient);
    Driver.Pump();
  }
  LtFormClient* Client = nullptr;
};

TEST_F(DockTest, DefaultsAndMetrics) {
  TForm form(nullptr);
  auto* d = new TLtFrmHideShow(&form);
  EXPECT_EQ(d->AroundWidth(), 10);
  EXPECT_EQ(d->StepInterval(), 5);
  EXPECT_EQ(d->StepCount(), 12);
  EXPECT_EQ(d->AdsorptionDistance(), 30);
  EXPECT_EQ(d->CheckMouseInFrmInterval(), 200);
  EXPECT_EQ(d->DockEdge(), E::None);
  EXPECT_TRUE(d->AtRest());
  EXPECT_FALSE(d->Polling());
  EXPECT_EQ(d->EdgeHeight(), GetSystemMetrics(SM_CYEDGE));
  EXPECT_EQ(d->FrameWidth(), GetSystemMetrics(SM_CXFRAME));
  EXPECT_EQ(d->TaskbarHeight(), 30);
  EXPECT_TRUE(form.HandleAllocated());
  d->SetStepCount(0);
  EXPECT_EQ(d->StepCount(), 1);
}

TEST(DockOwner, AnOwnerThatIsNoFormIsRefused) {
  TLtTestDriver driver;
  TComponent owner(nullptr);
  try {
    new TLtFrmHideShow(&owner);
    FAIL() << "no error";
  } catch (const EAssertionFailed& e) {
    EXPECT_STREQ(e.what(), "必须是属于窗口");
  }
  EXPECT_EQ(owner.ComponentCount(), 0);
  EXPECT_THROW(new TLtFrmHideShow(nullptr), EAssertionFailed);
}

TEST(DockTaskbar, NoTaskbarMeansNoHeightKeptFree) {
  TLtTestDriver driver(1280, 1024, 0);
  TForm form(nullptr);
  auto* d = new TLtFrmHideShow(&form);
  EXPECT_EQ(d->TaskbarHeight(), 0);
}

// The pointer's distance from each edge decides, tested top, bottom, left, right in that order.
TEST_F(DockTest, SnappingFollowsThePointerWithinTheDistance) {
  struct Case {
    int x, y;
    E edge;
    TRect rect;
  } cases[] = {
      {640, 30, E::Top, Bounds(540, -2, 245, 535)},
      {640, 31, E::None, Bounds(540, 16, 245, 535)},
      {640, 1024 - 30 - 30, E::Bottom, Bounds(540, 1024 - 535, 245, 535)},
      {640, 1024 - 30 - 31, E::None, Bounds(540, 948, 245, 535)},
      {29, 500, E::Left, Rect(0, -2, 245, 994)},
      {1280 - 30, 500, E::Right, Rect(1280 - 245, -2, 1280, 994)},
      {10, 10, E::Top, Bounds(-90, -2, 245, 535)},           // the top wins over the left
      {1270, 1010, E::Bottom, Bounds(1170, 489, 245, 535)},  // the bottom wins over the right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    SetWindowPos(Wnd(), nullptr, 500, 200, 245, 535, SWP_NOZORDER);
    DragTitleTo(640, 500);  // free again, its own height back
    DragTitleTo(c.x, c.y);
    EXPECT_EQ(Dock->DockEdge(), c.edge);
    EXPECT_EQ(WindowRect(), c.rect);
    // The desktop hears of it, so that it leaves a docked window partly off the screen.
    EXPECT_EQ(Driver.Backend().SurfaceDocked(LtSurfaceOfWindow(Wnd())), c.edge != E::None);
  }
}

TEST_F(DockTest, SideDockingStretchesAndDraggingFreeGivesTheHeightBack) {
  DragTitleTo(10, 400);
  EXPECT_EQ(WindowRect(), Rect(0, -2, 245, 994));
  EXPECT_TRUE(Dock->SideStretched());
  EXPECT_EQ(Dock->SavedHeight(), 535);
  // Along the side to the other side: still stretched, the first height kept.
  DragTitleTo(1275, 600);
  EXPECT_EQ(WindowRect(), Rect(1035, -2, 1280, 994));
  EXPECT_EQ(Dock->SavedHeight(), 535);
  DragTitleTo(640, 400);
  EXPECT_EQ(Dock->DockEdge(), E::None);
  EXPECT_FALSE(Dock->SideStretched());
  EXPECT_EQ(WindowRect().Height(), 535);
  // Top docking keeps the height it has.
  DragTitleTo(640, 5);
  EXPECT_EQ(WindowRect(), Bounds(540, -2, 245, 535));
}

// The whole cycle at the top: docked at rest, the pointer over it, away (hiding slide of ten
// steps, the last one clamped), back over the strip (showing slide).
TEST_F(DockTest, TopCycleStepByStep) {
  DragTitleTo(640, 20);
  ASSERT_EQ(WindowRect(), Bounds(540, -2, 245, 535));
  EXPECT_TRUE(NoTimerRuns());

  // The first touch starts polling and a showing slide that arrives at once.
  Driver.MoveTo(640, 100);
  EXPECT_TRUE(Dock->Polling());
  EXPECT_EQ(SlideTops(), (std::vector<int>{-2}));
  Driver.Advance(5);                  // the tick after arriving stops the animation timer
  EXPECT_EQ(LtNextTimerDue(), 200u);  // only polling runs, 200 ms after the touch

  // Within AroundWidth outside the window: still shown.
  Driver.MoveTo(640, 533 + 9);
  Driver.Advance(400);
  EXPECT_TRUE(Dock->Polling());
  EXPECT_EQ(WindowRect().Top, -2);

  Driver.MoveTo(640, 700);
  UntilSlideStarts();
  EXPECT_FALSE(Dock->Polling());
  EXPECT_TRUE(Dock->Hiding());
  EXPECT_EQ(SlideTops(),
            (std::vector<int>{-55, -108, -161, -214, -267, -320, -373, -426, -479, -531}));
  EXPECT_EQ(WindowRect().Bottom, Dock->FrameWidth());
  Driver.Advance(5);
  EXPECT_TRUE(NoTimerRuns());

  // Touching the strip brings it back.
  Driver.MoveTo(640, 2);
  EXPECT_FALSE(Dock->Hiding());
  EXPECT_EQ(SlideTops(),
            (std::vector<int>{-478, -425, -372, -319, -266, -213, -160, -107, -54, -2}));
  EXPECT_TRUE(Dock->Polling());
}

// The other edges: where each slide goes, how many steps it takes and where it stops.
TEST_F(DockTest, EveryEdgeHidesToAStripAndShowsAgain) {
  struct Case {
    int x, y;  // where the title is dragged to
    bool horizontal;
    TRect shown, hidden;
    int steps;
    TPoint strip;  // a point on the strip left on the screen
  } cases[] = {
      // 531 pixels to go in steps of 53 (535 / 10): the eleventh step is the short one.
      {640, 1000, false, Bounds(540, 489, 245, 535), Bounds(540, 1020, 245, 535), 11, {640, 1022}},
      // 241 pixels in steps of 24 (245 / 10).
      {5, 500, true, Rect(0, -2, 245, 994), Rect(-241, -2, 4, 994), 11, {2, 500}},
      {1277, 500, true, Rect(1035, -2, 1280, 994), Rect(1276, -2, 1521, 994), 11, {1278, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    DragTitleTo(c.x, c.y);
    ASSERT_EQ(WindowRect(), c.shown);
    Driver.MoveTo(c.shown.Left + 100, c.shown.Top + 100);
    SlideTops(c.horizontal);
    Driver.MoveTo(c.x == 640 ? TPoint(100, 100) : TPoint(640, 300));
    UntilSlideStarts();
    EXPECT_EQ(SlideTops(c.horizontal).size(), static_cast<size_t>(c.steps));
    EXPECT_EQ(WindowRect(), c.hidden);
    EXPECT_TRUE(Driver.Backend().SurfaceDocked(LtSurfaceOfWindow(Wnd())));
    Driver.MoveTo(c.strip);
    EXPECT_EQ(SlideTops(c.horizontal).size(), static_cast<size_t>(c.steps));
    EXPECT_EQ(WindowRect(), c.shown);
    Driver.MoveTo(c.shown.Left + 100, c.shown.Top + 100);
    Driver.Advance(400);
    DragTitleTo(640, 400);  // free for the next case
    ASSERT_EQ(Dock->DockEdge(), E::None);
  }
}

// Docked without the pointer ever touching the form's own parts (released over the body, as a
// drag to the left edge does), the pointer over the client child starts polling; hidden, the
// screen's outermost row or column, which lies over the client child, brings the window back.
TEST_F(DockOverChildTest, ThePointerOverAChildCountsOnEveryEdge) {
  struct Case {
    const char* name;
    TPoint dockAt;  // the pointer while the window is moved there
    TRect shown, hidden;
    TPoint outermost;  // on the screen's edge, over the hidden window's strip
    bool overChild;    // whether the child lies there (the frame does at the top and bottom)
  } cases[] = {
      // clang-format off
      {"top", {640, 10}, Bounds(500, -2, 245, 535), Bounds(500, 4 - 535, 245, 535), {600, 0}, false},
      {"bottom", {640, 1010}, Bounds(500, 1024 - 535, 245, 535), Bounds(500, 1020, 245, 535),
       {600, 1023}, false},
      {"left", {5, 500}, Rect(0, -2, 245, 994), Rect(-241, -2, 4, 994), {0, 500}, true},
      {"right", {1275, 500}, Rect(1035, -2, 1280, 994), Rect(1276, -2, 1521, 994), {1279, 500}, true},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Moved to the edge as the move loop does it, with no hit test on the way.
    SetCursorPos(c.dockAt.X, c.dockAt.Y);  // no input: no hit test
    TRect r = WindowRect();
    SendMessage(Wnd(), WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
    SetWindowPos(Wnd(), nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER);
    ASSERT_EQ(WindowRect(), c.shown);
    ASSERT_FALSE(Dock->Polling());

    // Across the body and away: it hides.
    const TPoint body = c.shown.CenterPoint();
    ASSERT_EQ(WindowFromPoint(body), Client->Handle());
    Driver.MoveTo(body);
    EXPECT_TRUE(Dock->Polling());
    SlideTops();
    Driver.MoveTo(c.dockAt.X < 640 ? 900 : 300, 500);
    UntilSlideStarts();
    SlideTops();
    EXPECT_EQ(WindowRect(), c.hidden);

    // The outermost pixel brings the window back, whatever lies there.
    ASSERT_EQ(WindowFromPoint(c.outermost) == Client->Handle(), c.overChild);
    Driver.MoveTo(c.outermost);
    EXPECT_FALSE(Dock->AtRest());
    SlideTops();
    EXPECT_EQ(WindowRect(), c.shown);

    // Free again for the next edge, its own size back.
    Driver.MoveTo(body);
    SetCursorPos(640, 500);
    r = Bounds(500, 200, 245, 535);
    SendMessage(Wnd(), WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
    SetWindowPos(Wnd(), nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER);
    ASSERT_EQ(Dock->DockEdge(), E::None);
    ASSERT_FALSE(Dock->Polling());
    Driver.Advance(1000);
  }
}

TEST_F(DockTest, PointerBackDuringHidingDoesNotStopTheSlide) {
  DragTitleTo(640, 20);
  Driver.MoveTo(640, 100);
  SlideTops();
  Driver.MoveTo(640, 700);
  UntilSlideStarts();
  Driver.Advance(10);
  Driver.MoveTo(640, 100);  // over the window again, two steps into the slide
  SlideTops();
  EXPECT_EQ(WindowRect().Bottom, Dock->FrameWidth());
  Driver.Advance(5);
  EXPECT_TRUE(NoTimerRuns());
  // Only touching the strip once it has arrived shows it again.
  Driver.MoveTo(640, 1);
  EXPECT_FALSE(Dock->AtRest());
}

// Wake-ups: the form gets no timer message while free or hidden at rest, and five a second
// while it is shown and polls the pointer.
TEST_F(DockTest, TimerMessagesPerSecond) {
  TMessageRecorder rec(Wnd());
  Driver.MoveTo(700, 400);
  Driver.Advance(1000);
  EXPECT_EQ(rec.Count(WM_TIMER), 0) << "free";

  DragTitleTo(640, 20);
  Driver.MoveTo(640, 100);
  Driver.Advance(100);
  rec.Clear();
  Driver.Advance(1000);
  EXPECT_EQ(rec.Count(WM_TIMER), 5) << "shown, polling";

  Driver.MoveTo(640, 700);
  Driver.Advance(1000);
  rec.Clear();
  Driver.Advance(1000);
  EXPECT_EQ(rec.Count(WM_TIMER), 0) << "hidden";
  EXPECT_TRUE(NoTimerRuns());
}

TEST_F(DockTest, DraggingFreeStopsPolling) {
  DragTitleTo(640, 20);
  Driver.MoveTo(640, 100);
  EXPECT_TRUE(Dock->Polling());
  DragTitleTo(640, 400);
  EXPECT_FALSE(Dock->Polling());
  Driver.Advance(1000);
  EXPECT_TRUE(NoTimerRuns());
}

// A minimised or maximised form is never moved by the timers, and the slide stops instead of
// ticking on.
TEST_F(DockTest, MinimisedOrMaximisedFormIsNeverMoved) {
  for (TWindowState state : {wsMinimized, wsMaximized}) {
    SCOPED_TRACE(state);
    Form->SetWindowState(wsNormal);
    DragTitleTo(640, 20);
    Driver.MoveTo(640, 100);
    Driver.Advance(20);
    Form->SetWindowState(state);
    Driver.Pump();
    TRect before = WindowRect();
    Driver.MoveTo(640, 1010);  // outside even the maximised window
    Driver.Advance(2000);
    EXPECT_EQ(WindowRect(), before);
    EXPECT_TRUE(NoTimerRuns());
  }
  Form->SetWindowState(wsNormal);
}

// The docking component and the frame both hook the form; either may go first.
TEST(DockWithFrame, RemovedInEitherOrder) {
  TLtTestDriver driver;
  for (bool dockFirst : {true, false}) {
    SCOPED_TRACE(dockFirst ? "dock first" : "frame first");
    TForm form(nullptr);
    form.SetBounds(500, 200, 245, 535);
    auto* skin = new TLtFrmSkin(&form);
    HWND h = form.Handle();
    WNDPROC bare = reinterpret_cast<WNDPROC>(GetWindowLong(h, GWL_WNDPROC));
    auto* dock = new TLtFrmHideShow(&form);
    form.Show();
    driver.Pump();
    if (dockFirst) {
      delete dock;
      EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLong(h, GWL_WNDPROC)), bare);
      delete skin;
    } else {
      delete skin;
      delete dock;
    }
    // The window's procedure is the one it had before either came.
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLong(h, GWL_WNDPROC)), bare);
    // Both gone: messages still reach the form and nothing snaps any more.
    SetWindowPos(h, nullptr, 500, 200, 245, 535, SWP_NOZORDER);
    driver.MoveTo(600, 215);
    TRect r(540, 5, 785, 540);
    driver.MoveTo(640, 10);
    SendMessage(h, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r, TRect(540, 5, 785, 540));
    EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(600, 300)), HTCLIENT);
  }
}

// The frame keeps its own hook on the form when the docking component goes first.
TEST(DockWithFrame, FrameStillWorksWhenTheDockGoesFirst) {
  TLtTestDriver driver;
  TForm form(nullptr);
  form.SetBounds(500, 200, 245, 535);
  auto* skin = new TLtFrmSkin(&form);
  auto* dock = new TLtFrmHideShow(&form);
  form.Show();
  driver.Pump();
  delete dock;
  // The frame still answers WM_GETMINMAXINFO with the work area.
  MINMAXINFO mmi;
  SendMessage(form.Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  EXPECT_EQ(mmi.ptMaxSize, TPoint(1280, 994));
  (void)skin;
}

TEST(DockLifetime, FormFreedWhileSlidingOrPolling) {
  TLtTestDriver driver;
  for (int when = 0; when < 3; ++when) {
    auto* form = new TForm(nullptr);
    form->SetBounds(500, 200, 245, 535);
    auto* dock = new TLtFrmHideShow(form);
    form->Show();
    driver.Pump();
    TRect r(540, -2, 785, 533);
    driver.MoveTo(640, 10);
    SendMessage(form->Handle(), WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
    ASSERT_EQ(dock->DockEdge(), E::Top);
    driver.MoveTo(640, 100);  // polling and a showing slide
    if (when >= 1) {
      driver.MoveTo(640, 800);
      driver.Advance(200 + 5 * when);  // hiding slide under way
    }
    if (when == 2) {
      DestroyWindow(form->Handle());  // the window goes first, the component stays
      driver.Advance(100);
    }
    delete form;
    driver.Advance(1000);
    EXPECT_TRUE(LtNextTimerDue() == UINT64_MAX);
  }
}

// A window whose docking component is freed stays where it is, and nothing slides it off the
// screen any more: it is an ordinary window again.
TEST(DockLifetime, AWindowLeftBehindIsNoLongerDocked) {
  TLtTestDriver driver;
  TForm form(nullptr);
  form.SetBounds(500, 200, 245, 535);
  auto* dock = new TLtFrmHideShow(&form);
  form.Show();
  driver.Pump();
  TRect r(540, -2, 785, 533);
  driver.MoveTo(640, 10);
  SendMessage(form.Handle(), WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
  ASSERT_TRUE(driver.Backend().SurfaceDocked(LtSurfaceOfWindow(form.Handle())));
  delete dock;
  EXPECT_FALSE(driver.Backend().SurfaceDocked(LtSurfaceOfWindow(form.Handle())));
}

// A screen smaller than the window: every edge still gives defined positions.
class SmallScreenDockTest : public DockTest {
 protected:
  SmallScreenDockTest() : DockTest(640, 400, 30) {}
};

TEST_F(SmallScreenDockTest, PositionsStayDefined) {
  SetWindowPos(Wnd(), nullptr, 100, 50, 245, 535, SWP_NOZORDER);
  // Between the drags time passes, as it does for a person, so slides end.
  DragTitleTo(300, 5);
  Driver.Advance(100);
  EXPECT_EQ(WindowRect(), Bounds(200, -2, 245, 535));
  DragTitleTo(300, 390);
  Driver.Advance(100);
  EXPECT_EQ(WindowRect(), Bounds(200, 400 - 535, 245, 535));
  Driver.MoveTo(300, 300);
  Driver.Advance(100);
  EXPECT_EQ(WindowRect().Top, 400 - 535);
  SetWindowPos(Wnd(), nullptr, 100, 50, 245, 535, SWP_NOZORDER);
  DragTitleTo(320, 200);  // free: polling stops
  Driver.Advance(100);
  DragTitleTo(5, 200);
  Driver.Advance(100);
  EXPECT_EQ(WindowRect(), Rect(0, -2, 245, 370));
  Driver.MoveTo(100, 100);
  Driver.Advance(100);
  Driver.MoveTo(600, 200);
  UntilSlideStarts();
  EXPECT_EQ(SlideTops(true).size(), 11u);
  EXPECT_EQ(WindowRect(), Rect(-241, -2, 4, 370));
  DragTitleTo(300, 200);
  EXPECT_EQ(WindowRect().Height(), 535);
}

}  // namespace
