// The notification-area icon component and the program icon, through the headless driver: the
// icon and tip the desktop gets, its clicks, and minimising to the tray only where a tray exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/backend/headless/TestDriver.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/WindowSystem.h"
#include "tests/platform/support_TrayForm.h"

namespace {

// The fixture builds a main form with a hidden tray icon set to minimise to the tray.
// TLtTestDriver installs the headless backend before SetUp runs, and toTray counts
// OnMinimizeToTray calls.
class TrayIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = NewTrayTestMainForm();
    // The form is passed as owner. TearDown frees only the form, never the tray separately.
    tray = new TTrayIcon(form);
    tray->SetMinimizeToTray(true);
    tray->OnMinimizeToTray = [this](TObject*) { ++toTray; };
  }
  void TearDown() override {
    // Application is global, so the main form is cleared before the form is freed.
    Application->SetMainForm(nullptr);
    form->Free();
  }
  // Returns the first icon the backend holds, or null when none is shown. The tests here create a
  // single tray icon.
  const THeadlessBackend::TrayIcon* Shown() {
    const auto& icons = drv.Backend().TrayIcons();
    return icons.empty() ? nullptr : &icons.begin()->second;
  }
  LtSurface Surface() { return LtSurfaceOfWindow(form->Handle()); }

  TLtTestDriver drv;
  TForm* form = nullptr;
  TTrayIcon* tray = nullptr;
  int toTray = 0;
};

// While visible without its own image, the tray shows the application icon, compared here by width
// and one pixel. Adding an image replaces it, and hiding removes the icon from the backend.
TEST_F(TrayIconTest, ShowsTheApplicationIconUntilGivenItsOwnAndGoesAwayWhenHidden) {
  EXPECT_EQ(Shown(), nullptr) << "an icon is invisible until asked";
  tray->SetVisible(true);
  ASSERT_NE(Shown(), nullptr);
  ASSERT_NE(Shown()->Image, nullptr);
  TBitmap appIcon;
  Application->Icon()->GetArgb(appIcon);
  EXPECT_EQ(Shown()->Image->Width(), appIcon.Width());
  EXPECT_EQ(Shown()->Image->Canvas()->Pixels(5, 5), appIcon.Canvas()->Pixels(5, 5));

  TBitmap red(16, 16, pf32bit);
  red.Fill(clRed);
  tray->Icon()->AddImage(red);
  ASSERT_NE(Shown(), nullptr);
  EXPECT_EQ(Shown()->Image->Width(), 16);
  EXPECT_EQ(ColorToRGB(Shown()->Image->Canvas()->Pixels(3, 3)), ColorToRGB(clRed));

  tray->SetVisible(false);
  EXPECT_EQ(Shown(), nullptr);
}

// The tip falls back to the application title. It is capped at 127 bytes on a character boundary:
// 42*3 = 126 fits, but 43*3 = 129 does not.
TEST_F(TrayIconTest, TipIsTheHintOrTheTitleAndIsNeverCutInsideACharacter) {
  Application->SetTitle("岚途工具箱");
  tray->SetVisible(true);
  EXPECT_EQ(Shown()->Tip, "岚途工具箱");
  // 50 three-byte characters do not fit the 127 bytes of a tip: it ends after 42 whole ones.
  std::string longHint;
  for (int i = 0; i < 50; ++i) longHint += "岚";
  tray->SetHint(longHint);
  EXPECT_EQ(Shown()->Tip, longHint.substr(0, 42 * 3));
}

// A press reaches OnMouseDown with its button and screen point. The release adds no press, and a
// double click reaches OnDblClick once.
TEST_F(TrayIconTest, DoubleClicksAndPressesArriveWithTheScreenPoint) {
  int doubles = 0;
  std::vector<std::string> presses;
  tray->OnDblClick = [&](TObject*) { ++doubles; };
  tray->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, int x, int y) {
    presses.push_back(std::to_string(static_cast<int>(b)) + "@" + std::to_string(x) + "," +
                      std::to_string(y));
  };
  tray->SetVisible(true);
  // The key of the backend's icon map identifies the icon for injected events.
  int id = drv.Backend().TrayIcons().begin()->first;
  drv.TrayEvent(id, LtTrayEventKind::Down, LtPointerButton::Right, {1200, 1010});
  drv.TrayEvent(id, LtTrayEventKind::Up, LtPointerButton::Right, {1200, 1010});
  drv.TrayEvent(id, LtTrayEventKind::DoubleClick, LtPointerButton::Left, {1201, 1011});
  EXPECT_EQ(presses, std::vector<std::string>{std::to_string(mbRight) + "@1200,1010"});
  EXPECT_EQ(doubles, 1);
}

// The minimise command is sent as a system message, and Pump delivers the queued work. The form
// and its surface end hidden, and OnMinimizeToTray fires once.
TEST_F(TrayIconTest, MinimisingHidesTheProgramInTheTray) {
  tray->SetVisible(true);
  form->Show();
  SendMessage(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  drv.Pump();
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(drv.Backend().SurfaceVisible(Surface()));
  EXPECT_EQ(toTray, 1);
}

// With no tray the icon is not docked, and minimising falls back to an ordinary minimised window
// that the desktop can restore.
TEST_F(TrayIconTest, WithoutATrayMinimisingLeavesTheWindowWithTheDesktop) {
  drv.Backend().SetTrayAvailable(false);
  tray->SetVisible(true);
  EXPECT_FALSE(tray->Docked());
  form->Show();
  SendMessage(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  drv.Pump();
  EXPECT_EQ(toTray, 0);
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->WindowState(), wsMinimized);
  EXPECT_TRUE(drv.Backend().SurfaceMinimized(Surface())) << "the desktop must keep a way back";
  // The user brings it back through the desktop.
  int restores = 0;
  Application->OnRestore = [&](TObject*) { ++restores; };
  // This simulates the desktop restoring the window.
  drv.DesktopMinimize(form->Handle(), false);
  // The handler captures locals, so it is cleared before they go out of scope.
  Application->OnRestore = nullptr;
  EXPECT_EQ(form->WindowState(), wsNormal);
  EXPECT_FALSE(drv.Backend().SurfaceMinimized(Surface()));
  EXPECT_EQ(restores, 1);
  // When the tray appears later, the icon shows there and minimising uses it.
  drv.Backend().SetTrayAvailable(true);
  EXPECT_TRUE(tray->Docked());
  SendMessage(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(toTray, 1);
}

// Initialize fills an emptied application icon with the built-in one and hands every image to the
// backend, including 16 and 32 pixel sizes. A driver created after the first is gone receives the
// same number of images.
TEST(ProgramIcon, TheApplicationIconReachesTheDesktopWithAllItsSizes) {
  size_t count = 0;
  {
    TLtTestDriver drv;
    Application->Icon()->Clear();
    Application->Initialize();
    ASSERT_FALSE(Application->Icon()->Empty()) << "the compiled-in program icon";
    const auto& given = drv.Backend().ProgramIcon();
    count = given.size();
    ASSERT_EQ(static_cast<int>(count), Application->Icon()->ImageCount());
    std::vector<int> sizes;
    for (const auto& image : given) sizes.push_back(image->Width());
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), 16), sizes.end());
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), 32), sizes.end());
  }
  TLtTestDriver later;
  EXPECT_EQ(later.Backend().ProgramIcon().size(), count) << "a backend installed later gets it too";
}

}  // namespace
