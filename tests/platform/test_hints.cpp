// Hints (tooltips) through the headless driver: when they appear and go, where, what they show,
// and the tip of the notification-area icon.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/backend/headless/TestDriver.h"
#include "platform/ui/Forms.h"
#include "platform/ui/HintWindow.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/WindowSystem.h"

namespace {

// A windowless control filled silver, used only as something to rest the pointer on.
class TPlainBox : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;

 protected:
  void Paint() override { Canvas()->FillSolidRect(TRect(0, 0, Width(), Height()), clSilver); }
};

class HintsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Application is shared between tests, so a hint left by an earlier test is cancelled first.
    Application->CancelHint();
    form = new TForm(nullptr);
    form->AfterConstruction();
    form->SetBorderStyle(bsNone);
    // Borderless at (100,100), so client coordinates plus 100 give screen coordinates.
    form->SetBounds(100, 100, 300, 200);
    // The boxes cover screen x 110..149, 160..199 and 210..249, and y 110..149. Only the text
    // before the bar is the short hint; the third box has ShowHint off.
    withHint = AddBox(10, 10, "发送邮件|Opens a new mail to the author", true);
    otherHint = AddBox(60, 10, "访问主页", true);
    hintOff = AddBox(110, 10, "never shown", false);
    form->Show();
  }
  void TearDown() override {
    Application->CancelHint();
    form->Free();
  }
  TPlainBox* AddBox(int x, int y, const char* hint, bool show) {
    auto* b = new TPlainBox(form);
    b->SetBounds(x, y, 40, 40);
    b->SetHint(hint);
    b->SetShowHint(show);
    b->SetParent(form);
    return b;
  }
  bool HintShown() {
    THintWindow* h = Application->HintWindow();
    // A hint counts as shown only when the window exists, is active and is visible.
    return h && h->Active() && IsWindowVisible(h->Handle());
  }
  std::string HintText() { return HintShown() ? Application->HintWindow()->Text() : ""; }

  TLtTestDriver drv;
  TForm* form = nullptr;
  TPlainBox* withHint = nullptr;
  TPlainBox* otherHint = nullptr;
  TPlainBox* hintOff = nullptr;
};

TEST_F(HintsTest, RestingShowsTheShortHintBelowThePointerAfterThePause) {
  drv.MoveTo(130, 130);
  // (130,130) lies on the first box. At 450 ms the hint is not up yet; at 550 ms it is.
  drv.Advance(450);
  EXPECT_FALSE(HintShown()) << "not before the pause";
  drv.Advance(100);
  ASSERT_TRUE(HintShown());
  EXPECT_EQ(HintText(), "发送邮件");
  TRect r;
  GetWindowRect(Application->HintWindow()->Handle(), &r);
  EXPECT_EQ(r.Left, 130);
  EXPECT_GT(r.Top, 130);
  // Drawn in the info colours with the text on it, and the form keeps the focus.
  auto pixels = drv.CaptureWindow(Application->HintWindow()->Handle());
  EXPECT_EQ(ColorToRGB(pixels->Canvas()->Pixels(2, r.Height() / 2)), ColorToRGB(clInfoBk));
  // The corner pixel is expected in the info text colour, and the mid-row pixel two in from the
  // left in the background colour.
  EXPECT_EQ(ColorToRGB(pixels->Canvas()->Pixels(0, 0)), ColorToRGB(clInfoText));
  bool anyText = false;
  // Any pixel in the middle row that differs from the background, leaving 4 pixels at each side,
  // shows that text was drawn.
  for (int x = 4; x < r.Width() - 4; ++x)
    if (ColorToRGB(pixels->Canvas()->Pixels(x, r.Height() / 2)) != ColorToRGB(clInfoBk))
      anyText = true;
  EXPECT_TRUE(anyText);
  // The hint window must not take activation from the form.
  EXPECT_EQ(GetActiveWindow(), form->Handle());
}

TEST_F(HintsTest, LeavingPressingOrWaitingHidesIt) {
  struct Case {
    const char* What;
    std::function<void(TLtTestDriver&)> Act;
  } cases[] = {
      {"leaving to a control without hint", [](TLtTestDriver& d) { d.MoveTo(230, 130); }},
      {"leaving the window", [](TLtTestDriver& d) { d.MoveTo(700, 700); }},
      {"a click", [](TLtTestDriver& d) { d.Click(); }},
      {"a key", [](TLtTestDriver& d) { d.Key(VK_ESCAPE); }},
      {"the hide pause", [](TLtTestDriver& d) { d.Advance(2600); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // (500,500) is outside the form, which ends at (400,300), so each case starts with no hint and
    // then rests 600 ms on the first box.
    drv.MoveTo(500, 500);
    drv.MoveTo(130, 130);
    drv.Advance(600);
    ASSERT_TRUE(HintShown());
    c.Act(drv);
    EXPECT_FALSE(HintShown());
    drv.Advance(3000);
    EXPECT_FALSE(HintShown()) << "it does not come back by itself";
  }
}

TEST_F(HintsTest, MovingToAnotherControlShowsItsHintAfterThePause) {
  drv.MoveTo(130, 130);
  drv.Advance(600);
  ASSERT_EQ(HintText(), "发送邮件");
  // (180,130) is on the second box; the current hint goes at once, and the new one waits for the
  // pause.
  drv.MoveTo(180, 130);
  EXPECT_FALSE(HintShown());
  drv.Advance(600);
  EXPECT_EQ(HintText(), "访问主页");
  Application->SetShowHint(false);
  drv.MoveTo(130, 130);
  drv.Advance(600);
  EXPECT_FALSE(HintShown()) << "hints switched off for the application";
  // Application is shared, so the global switch is turned back on for later tests.
  Application->SetShowHint(true);
}

TEST_F(HintsTest, AHintNearTheScreensEdgeStaysOnTheWorkArea) {
  form->SetBounds(1200, 930, 60, 60);
  withHint->SetBounds(0, 0, 60, 60);
  // The pointer sits near the corner of the 1280 x 1024 screen. The hint must move left and up to
  // fit, clearing the 30 rows kept for the taskbar.
  drv.MoveTo(1255, 985);
  drv.Advance(600);
  ASSERT_TRUE(HintShown());
  TRect r;
  GetWindowRect(Application->HintWindow()->Handle(), &r);
  EXPECT_LE(r.Right, 1280);
  EXPECT_LE(r.Bottom, 1024 - 30) << "above the taskbar";
}

TEST_F(HintsTest, TheTrayIconShowsItsTipWhileThePointerRestsOnIt) {
  auto* tray = new TTrayIcon(form);
  tray->SetHint("岚途工具箱");
  tray->SetVisible(true);
  // Only one icon is registered, so the first entry in the backend's map is its id.
  int id = drv.Backend().TrayIcons().begin()->first;
  drv.TrayEvent(id, LtTrayEventKind::Move, LtPointerButton::Left, {1200, 1005});
  drv.Advance(600);
  ASSERT_EQ(HintText(), "岚途工具箱");
  TRect r;
  GetWindowRect(Application->HintWindow()->Handle(), &r);
  EXPECT_LE(r.Bottom, 1024 - 30) << "above the panel that holds the icon";
  // A right-button press on the icon hides the tip at once.
  drv.TrayEvent(id, LtTrayEventKind::Down, LtPointerButton::Right, {1200, 1005});
  EXPECT_FALSE(HintShown());
}

}  // namespace
