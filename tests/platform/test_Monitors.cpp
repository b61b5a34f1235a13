// Monitors in the layer: the work area each keeps from the panels, which monitor a point or a
// window belongs to, the screen's list, and windows brought back when monitors go away.
#include "platform/ui/Monitors.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/backend/headless/TestDriver.h"
#include "platform/ui/Forms.h"
#include "tests/support/MessageRecorder.h"

namespace {

// Panels cut a monitor only where they cover it, each from the side it runs along.
TEST(Monitors, WorkAreaKeepsWhatThePanelsCoverOff) {
  const TRect left(0, 0, 1280, 1024), right(1280, 0, 2080, 600);
  const LtStrut bottomOfAll{LtStrut::Bottom, TRect(0, 994, 2080, 1024)};
  const LtStrut bottomOfLeft{LtStrut::Bottom, TRect(0, 994, 1280, 1024)};
  // A panel at the bottom of the shorter monitor: its strut reaches down to the screen's bottom.
  const LtStrut bottomOfRight{LtStrut::Bottom, TRect(1280, 570, 2080, 1024)};
  const LtStrut topOfRight{LtStrut::Top, TRect(1280, 0, 2080, 24)};
  const LtStrut leftDock{LtStrut::Left, TRect(0, 0, 48, 1024)};
  const LtStrut rightOfAll{LtStrut::Right, TRect(2040, 0, 2080, 1024)};
  struct Case {
    const char* name;
    TRect monitor;
    std::vector<LtStrut> struts;
    TRect expected;
  } cases[] = {
      {"no panel", left, {}, left},
      {"a panel across the bottom: the monitor it reaches",
       left,
       {bottomOfAll},
       Rect(0, 0, 1280, 994)},
      {"a panel across the bottom: the monitor above it", right, {bottomOfAll}, right},
      {"a panel on one monitor leaves the other", right, {bottomOfLeft}, right},
      {"a panel at a shorter monitor's bottom", right, {bottomOfRight}, Rect(1280, 0, 2080, 570)},
      {"...and the taller one beside it", left, {bottomOfRight}, left},
      {"top and bottom", right, {topOfRight, bottomOfRight}, Rect(1280, 24, 2080, 570)},
      {"left and bottom", left, {leftDock, bottomOfLeft}, Rect(48, 0, 1280, 994)},
      {"a right panel on the other monitor", left, {rightOfAll}, left},
      {"a right panel", right, {rightOfAll}, Rect(1280, 0, 2040, 600)},
      {"a panel covering everything is not believed",
       left,
       {{LtStrut::Bottom, TRect(0, 0, 1280, 1024)}},
       left},
  };
  for (const Case& c : cases) EXPECT_EQ(LtWorkAreaOf(c.monitor, c.struts), c.expected) << c.name;
}

TEST(Monitors, WhichMonitorAPointOrAWindowBelongsTo) {
  const std::vector<LtMonitor> m{{Rect(0, 0, 1280, 1024), Rect(0, 0, 1280, 994)},
                                 {Rect(1280, 0, 2080, 600), Rect(1280, 0, 2080, 600)}};
  EXPECT_EQ(LtMonitorAt(m, {1279, 500}), 0);
  EXPECT_EQ(LtMonitorAt(m, {1280, 500}), 1);
  EXPECT_EQ(LtMonitorAt(m, {1700, 700}), 1) << "below the smaller one, nearest to it";
  EXPECT_EQ(LtMonitorAt(m, {1300, 1000}), 0) << "nearer the larger one";
  EXPECT_EQ(LtMonitorAt({}, {0, 0}), -1);
  EXPECT_EQ(LtMonitorOfRect(m, Bounds(1200, 100, 245, 535)), 1) << "more of it on the right";
  EXPECT_EQ(LtMonitorOfRect(m, Bounds(1050, 100, 245, 535)), 0);
  EXPECT_EQ(LtMonitorOfRect(m, Bounds(3000, 0, 100, 100)), 1) << "on none: the nearest";

  // Off every monitor: only then is a window brought back, inside the nearest work area.
  EXPECT_EQ(LtOntoMonitor(m, Bounds(2000, 500, 245, 535)), Bounds(2000, 500, 245, 535));
  EXPECT_EQ(LtOntoMonitor(m, Bounds(1700, 700, 245, 535)), Bounds(1700, 65, 245, 535));
  EXPECT_EQ(LtOntoMonitor(m, Bounds(-600, 200, 245, 535)), Bounds(0, 200, 245, 535));
  EXPECT_EQ(LtOntoMonitor(m, Bounds(3000, 100, 1000, 900)), Bounds(1280, 0, 1000, 900))
      << "larger than the work area: its top-left corner inside";
}

// The screen's monitors as the backend reports them, the primary one first, each with the part
// the taskbar strip leaves of it.
TEST(Monitors, TheScreenListsTheBackendsMonitors) {
  TLtTestDriver driver(2080, 1024, 30);
  EXPECT_EQ(Screen->MonitorCount(), 1);
  EXPECT_EQ(Screen->PrimaryMonitor().BoundsRect, Rect(0, 0, 2080, 1024));
  EXPECT_EQ(Screen->PrimaryMonitor().WorkareaRect, Rect(0, 0, 2080, 994));

  driver.Backend().SetMonitors({Rect(1280, 0, 2080, 600), Rect(0, 0, 1280, 1024)});
  ASSERT_EQ(Screen->MonitorCount(), 2);
  TMonitor primary = Screen->Monitors(0), other = Screen->Monitors(1);
  EXPECT_TRUE(primary.Primary());
  EXPECT_EQ(primary.BoundsRect, Rect(1280, 0, 2080, 600));
  EXPECT_EQ(primary.WorkareaRect, Rect(1280, 0, 2080, 600));
  EXPECT_FALSE(other.Primary());
  EXPECT_EQ(other.MonitorNum, 1);
  EXPECT_EQ(other.WorkareaRect, Rect(0, 0, 1280, 994));
  EXPECT_EQ(Screen->Monitors(7).BoundsRect, primary.BoundsRect);
  EXPECT_EQ(Screen->MonitorFromPoint({1700, 900}).MonitorNum, 0);
  EXPECT_EQ(Screen->MonitorFromPoint({100, 900}).MonitorNum, 1);

  TForm form(nullptr);
  form.SetBounds(1200, 100, 245, 535);
  EXPECT_EQ(Screen->MonitorFromWindow(form.Handle()).MonitorNum, 0);
  form.SetBounds(100, 100, 245, 535);
  EXPECT_EQ(Screen->MonitorFromWindow(form.Handle()).MonitorNum, 1);
}

// A change of monitors reaches every top-level window once, as WM_DISPLAYCHANGE; a window left
// where no monitor is any more comes back onto the nearest one, shown or not, while windows
// still on a monitor, even partly, stay where they are.
TEST(Monitors, WindowsLeftOffEveryMonitorComeBack) {
  TLtTestDriver driver(2560, 1024, 30);
  driver.Backend().SetMonitors({Rect(0, 0, 1280, 1024), Rect(1280, 0, 2560, 1024)});
  driver.Pump();
  struct Case {
    const char* name;
    TRect at;
    bool shown;
    TRect after;
  } cases[] = {
      {"on the monitor that goes", Bounds(1800, 300, 245, 535), true, Bounds(1035, 300, 245, 535)},
      {"hidden there", Bounds(2000, 900, 245, 535), false, Bounds(1035, 459, 245, 535)},
      {"across both", Bounds(1200, 100, 245, 535), true, Bounds(1200, 100, 245, 535)},
      {"on the one that stays", Bounds(100, 100, 245, 535), true, Bounds(100, 100, 245, 535)},
  };
  std::vector<std::unique_ptr<TForm>> forms;
  std::vector<std::unique_ptr<TMessageRecorder>> recorders;
  for (const Case& c : cases) {
    forms.push_back(std::make_unique<TForm>(nullptr));
    forms.back()->SetBounds(c.at.Left, c.at.Top, c.at.Width(), c.at.Height());
    if (c.shown) forms.back()->Show();
    recorders.push_back(std::make_unique<TMessageRecorder>(forms.back()->Handle()));
  }
  driver.Pump();
  driver.Backend().SetMonitors({Rect(0, 0, 1280, 1024)});
  driver.Pump();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(recorders[i]->Count(WM_DISPLAYCHANGE), 1);
    TRect r;
    GetWindowRect(forms[i]->Handle(), &r);
    EXPECT_EQ(r, cases[i].after);
    EXPECT_EQ(IsWindowVisible(forms[i]->Handle()) != FALSE, cases[i].shown);
  }
}

}  // namespace
