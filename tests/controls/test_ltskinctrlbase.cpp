/*
 * Exercises the shared skin-control bases: a graphic control bound to the "Menu" part joins it
 * when created and leaves it when deleted, and a popup control shows as a topmost tool window that
 * clicking does not activate, and it hides on outside left or right clicks and on application
 * deactivation. TPopup counts each HidePopup call while still hiding through the base. The fixture
 * shows an 80x60 popup at screen (500,400) before every test.
 */
#include "controls/LtSkinCtrlBase.h"

#include <gtest/gtest.h>

#include "platform/backend/headless/TestDriver.h"
#include "tests/support/SkinColours.h"

namespace {

class TSkinnedGraphic : public TLtGraphicControl {
 public:
  explicit TSkinnedGraphic(TComponent* Owner) : TLtGraphicControl(Owner) { UseSkinPart("Menu"); }
};

class TPopup : public TLtSkinPopUpControl {
 public:
  explicit TPopup(TComponent* Owner) : TLtSkinPopUpControl(Owner) {
    SetPopupMode(true);
    UseSkinPart("Menu");
    SetBounds(0, 0, 80, 60);
    SetVisible(false);
  }
  int Hides = 0;
  void HidePopup() override {
    ++Hides;
    TLtSkinPopUpControl::HidePopup();
  }
};

class PopupTest : public testing::Test {
 protected:
  void SetUp() override {
    Owner = new TForm(nullptr);
    Owner->SetBounds(100, 100, 300, 200);
    Owner->Show();
    Popup = new TPopup(Owner);
    Popup->ShowPopup(500, 400);
    Driver.Pump();
  }
  void TearDown() override { delete Owner; }

  TLtTestDriver Driver;
  TForm* Owner = nullptr;
  TPopup* Popup = nullptr;
};

}  // namespace

TEST(SkinCtrlBase, DestroyedControlsLeaveTheirPart) {
  TLtTestDriver driver;
  TShippedSkinColours colours;
  TForm form(nullptr);
  auto* control = new TSkinnedGraphic(&form);
  TLtControlSkinManager* part = control->SkinManager();
  ASSERT_NE(part, nullptr);
  EXPECT_TRUE(part->HasControl(control));
  EXPECT_TRUE(control->ControlStyle().Contains(csOpaque));
  SkinManagers.ApplyHSV(10, 100, 200);
  delete control;
  EXPECT_FALSE(part->HasControl(control));
  colours.Apply();  // must not touch the freed control
}

TEST_F(PopupTest, ShowsTopmostWithoutTakingActivation) {
  EXPECT_TRUE(Popup->Visible());
  EXPECT_EQ(Popup->PopupPos(), Point(500, 400));
  LONG_PTR style = GetWindowLong(Popup->Handle(), GWL_STYLE);
  LONG_PTR exStyle = GetWindowLong(Popup->Handle(), GWL_EXSTYLE);
  // Apart from WS_VISIBLE, WS_POPUP must be the only style bit set.
  EXPECT_EQ(static_cast<DWORD>(style) & ~static_cast<DWORD>(WS_VISIBLE),
            static_cast<DWORD>(WS_POPUP));
  EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
  EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);

  HWND active = GetActiveWindow();
  // (510,410) lies inside the popup, which spans (500,400) to (580,460).
  Driver.Click(510, 410);
  EXPECT_EQ(GetActiveWindow(), active) << "clicking the popup must not activate it";
  EXPECT_TRUE(Popup->Visible());
  EXPECT_EQ(Popup->Hides, 0);
}

TEST_F(PopupTest, ClosesOnOutsideClicksOfTheRightButtons) {
  struct Case {
    LtPointerButton button;
    bool closes;
  } cases[] = {
      {LtPointerButton::Middle, false},
      {LtPointerButton::Right, true},
      {LtPointerButton::Left, true},
  };
  // Each case shows the popup again and zeroes Hides, so a close in one case does not carry into
  // the next.
  for (const Case& k : cases) {
    Popup->ShowPopup(500, 400);
    Popup->Hides = 0;
    Driver.Click(150, 150, k.button);  // on the owner form
    EXPECT_EQ(Popup->Visible(), !k.closes);
    EXPECT_EQ(Popup->Hides, k.closes ? 1 : 0);
  }
}

TEST_F(PopupTest, ClickOnAnotherPopupOfTheSameClassKeepsItOpen) {
  auto* sibling = new TPopup(Owner);
  sibling->ShowPopup(700, 400);
  Driver.Pump();
  // The click lands in the sibling popup at (700,400), outside Popup itself.
  Driver.Click(710, 410);
  EXPECT_TRUE(Popup->Visible());
  EXPECT_EQ(Popup->Hides, 0);
}

TEST_F(PopupTest, ClosesWhenTheApplicationIsDeactivated) {
  Driver.DeactivateApp();
  EXPECT_FALSE(Popup->Visible());
  EXPECT_EQ(Popup->Hides, 1);
}
