// Docking with several monitors: the edges are those of the monitor under the pointer, an edge
// shared with another monitor is no edge, slides stay on the monitor, and a docked window
// follows its monitor when monitors come, go or change size.
#include <gtest/gtest.h>

#include <vector>

#include "frame/LtFrmHideShow.h"
#include "frame/LtFrmSkin.h"
#include "platform/backend/headless/TestDriver.h"
#include "platform/ui/WindowSystem.h"
#include "tests/frame/support_DockDrag.h"

namespace {

using E = TLtDockEdge;

// Monitor layouts, the primary one first, on a screen that holds them all, with the 30-pixel
// taskbar strip along the screen's bottom.
struct Layout {
  const char* name;
  int width, height;
  std::vector<TRect> monitors;
};
// Two 1280 x 1024 monitors side by side.
const Layout kSideBySide{
    "side by side", 2560, 1024, {Rect(0, 0, 1280, 1024), Rect(1280, 0, 2560, 1024)}};
// A smaller one (800 x 600) to the right, its bottom well above the taskbar.
const Layout kSmallerRight{
    "smaller right", 2080, 1024, {Rect(0, 0, 1280, 1024), Rect(1280, 0, 2080, 600)}};
// One above the other, the primary one below with the taskbar.
const Layout kStacked{"stacked", 1280, 2048, {Rect(0, 1024, 1280, 2048), Rect(0, 0, 1280, 1024)}};

class MonitorDock {
 public:
  explicit MonitorDock(const Layout& L) : Driver(L.width, L.height, 30) {
    Driver.Backend().SetMonitors(L.monitors);
    Form = new TForm(nullptr);
    Form->SetBounds(500, 200, 245, 535);
    Skin = new TLtFrmSkin(Form);
    Dock = new TLtFrmHideShow(Form);
    Dock->SetStepCount(10);
    Form->Show();
    Driver.Pump();
  }
  ~MonitorDock() { delete Form; }

  TRect WindowRect() {
    TRect r;
    GetWindowRect(Form->Handle(), &r);
    return r;
  }
  void DragTitleTo(int X, int Y) { ::DragTitleTo(Driver, Skin, X, Y); }
  // Runs the timers until the slide under way has arrived.
  void UntilAtRest() {
    for (int i = 0; i < 100 && !Dock->AtRest(); ++i) Driver.Advance(Dock->StepInterval());
  }
  // The pointer over the shown window, then far away: the window slides out of sight.
  void Hide(TPoint Away) {
    const TRect r = WindowRect();
    Driver.MoveTo(r.Left + 100, r.Top + 100);
    UntilAtRest();
    Driver.MoveTo(Away);
    for (int i = 0; i < 100 && Dock->AtRest(); ++i) Driver.Advance(Dock->CheckMouseInFrmInterval());
    UntilAtRest();
  }

  TLtTestDriver Driver;
  TForm* Form = nullptr;
  TLtFrmSkin* Skin = nullptr;
  TLtFrmHideShow* Dock = nullptr;
};

// Where the pointer is dragged to decides the monitor; its edges count only where no other
// monitor lies beyond them, and the taskbar height is that monitor's own.
TEST(MonitorDocking, TheEdgesAreThoseOfTheMonitorUnderThePointer) {
  struct Case {
    const Layout* layout;
    int x, y;
    E edge;
    TRect rect;
  } cases[] = {
      // The shared edge, from either side: the window crosses it.
      {&kSideBySide, 1270, 500, E::None, Bounds(1170, 485, 245, 535)},
      {&kSideBySide, 1290, 500, E::None, Bounds(1190, 485, 245, 535)},
      {&kSideBySide, 2550, 500, E::Right, Rect(2560 - 245, -2, 2560, 994)},
      {&kSideBySide, 1900, 10, E::Top, Bounds(1800, -2, 245, 535)},
      {&kSideBySide, 5, 500, E::Left, Rect(0, -2, 245, 994)},
      // The smaller monitor's own bottom and right, with no taskbar on it; beside it, below its
      // bottom, the larger one's right edge is still no edge: a window stretched down that side
      // would hide onto the smaller one.
      {&kSmallerRight, 1700, 590, E::Bottom, Bounds(1600, 600 - 535, 245, 535)},
      {&kSmallerRight, 2075, 300, E::Right, Rect(2080 - 245, -2, 2080, 600)},
      {&kSmallerRight, 1275, 800, E::None, Bounds(1175, 785, 245, 535)},
      {&kSmallerRight, 640, 990, E::Bottom, Bounds(540, 1024 - 535, 245, 535)},
      // Stacked: the edge between them is none; each keeps its own sides and its own taskbar.
      {&kStacked, 640, 1020, E::None, Bounds(540, 1005, 245, 535)},
      {&kStacked, 640, 1030, E::None, Bounds(540, 1015, 245, 535)},
      {&kStacked, 640, 10, E::Top, Bounds(540, -2, 245, 535)},
      {&kStacked, 640, 2040, E::Bottom, Bounds(540, 2048 - 535, 245, 535)},
      {&kStacked, 5, 500, E::Left, Rect(0, -2, 245, 1024)},
      {&kStacked, 5, 1500, E::Left, Rect(0, 1024 - 2, 245, 2048 - 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.layout->name << " " << c.x << "," << c.y);
    MonitorDock t(*c.layout);
    t.DragTitleTo(c.x, c.y);
    EXPECT_EQ(t.Dock->DockEdge(), c.edge);
    EXPECT_EQ(t.WindowRect(), c.rect);
  }
}

// Hidden, the window leaves its strip on its own monitor, and the strip brings it back.
TEST(MonitorDocking, SlidesEndAtTheMonitorsEdge) {
  struct Case {
    const Layout* layout;
    TPoint dragTo, away;
    TRect shown, hidden;
    TPoint strip;
  } cases[] = {
      {&kSmallerRight,
       {1700, 590},
       {640, 500},
       Bounds(1600, 65, 245, 535),
       Bounds(1600, 600 - 4, 245, 535),
       {1700, 598}},
      {&kSmallerRight,
       {2075, 300},
       {640, 500},
       Rect(1835, -2, 2080, 600),
       Rect(2080 - 4, -2, 2080 - 4 + 245, 600),
       {2079, 300}},
      {&kStacked,
       {5, 1500},
       {640, 500},
       Rect(0, 1022, 245, 2018),
       Rect(4 - 245, 1022, 4, 2018),
       {0, 1500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.layout->name << " " << c.dragTo.X << "," << c.dragTo.Y);
    MonitorDock t(*c.layout);
    t.DragTitleTo(c.dragTo.X, c.dragTo.Y);
    ASSERT_EQ(t.WindowRect(), c.shown);
    t.Hide(c.away);
    EXPECT_EQ(t.WindowRect(), c.hidden);
    t.Driver.MoveTo(c.strip);
    t.UntilAtRest();
    EXPECT_EQ(t.WindowRect(), c.shown);
  }
}

// Monitors change under a docked window: it stays against the same edge of its monitor, of the
// nearest one when its own went away, shown or hidden as it was; it lets go of an edge another
// monitor now lies beyond.
TEST(MonitorDocking, ADockedWindowFollowsItsMonitor) {
  struct Case {
    const char* name;
    const Layout* layout;
    TPoint dragTo;
    bool hidden;
    std::vector<TRect> after;
    E edge;
    TRect rect;
  } cases[] = {
      {"its monitor removed",
       &kSmallerRight,
       {2075, 300},
       false,
       {Rect(0, 0, 1280, 1024)},
       E::Right,
       Rect(1280 - 245, -2, 1280, 994)},
      {"its monitor taller",
       &kSmallerRight,
       {2075, 300},
       false,
       {Rect(0, 0, 1280, 1024), Rect(1280, 0, 2080, 900)},
       E::Right,
       Rect(1835, -2, 2080, 900)},
      {"hidden, its monitor removed",
       &kSideBySide,
       {1900, 10},
       true,
       {Rect(0, 0, 1280, 1024)},
       E::Top,
       Bounds(1280 - 245, 4 - 535, 245, 535)},
      {"hidden, the other monitor removed",
       &kSideBySide,
       {1900, 10},
       true,
       {Rect(1280, 0, 2560, 1024)},
       E::Top,
       Bounds(1800, 4 - 535, 245, 535)},
      {"a monitor added beyond its edge",
       &kSideBySide,
       {5, 500},
       false,
       {Rect(0, 0, 1280, 1024), Rect(1280, 0, 2560, 1024), Rect(-1280, 0, 0, 1024)},
       E::None,
       Bounds(0, 0, 245, 535)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MonitorDock t(*c.layout);
    t.DragTitleTo(c.dragTo.X, c.dragTo.Y);
    ASSERT_NE(t.Dock->DockEdge(), E::None);
    if (c.hidden) t.Hide({c.dragTo.X < 1280 ? 1900 : 640, 700});
    t.Driver.Backend().SetMonitors(c.after);
    t.Driver.Pump();
    EXPECT_EQ(t.Dock->DockEdge(), c.edge);
    EXPECT_EQ(t.WindowRect(), c.rect);
    EXPECT_TRUE(t.Dock->AtRest());
  }
}

// Brought back by a monitor change, the hidden window shows again from its strip on the new
// monitor and hides again there.
TEST(MonitorDocking, AfterTheMoveTheStripStillWorks) {
  MonitorDock t(kSideBySide);
  t.DragTitleTo(1900, 10);
  t.Hide({1900, 700});
  t.Driver.Backend().SetMonitors({Rect(0, 0, 1280, 1024)});
  t.Driver.Pump();
  ASSERT_EQ(t.WindowRect(), Bounds(1035, 4 - 535, 245, 535));
  t.Driver.MoveTo(1100, 0);
  t.UntilAtRest();
  EXPECT_EQ(t.WindowRect(), Bounds(1035, -2, 245, 535));
  t.Hide({300, 700});
  EXPECT_EQ(t.WindowRect(), Bounds(1035, 4 - 535, 245, 535));
}

}  // namespace
