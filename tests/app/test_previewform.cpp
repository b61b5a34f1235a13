#include "app/PreviewForm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "controls/LtWindowLessControl.h"
#include "frame/LtFrmSkin.h"
#include "platform/backend/headless/TestDriver.h"
#include "skin/HSVLibrary.h"
#include "skin/LtSkinManager.h"
#include "tests/support/Shot.h"
#include "tests/support/SkinColours.h"

namespace {

int HueOf(TColor C) {
  int h, s, v;
  RGBToHSV(MakeRGBTriple(GetRValue(C), GetGValue(C), GetBValue(C)), h, s, v);
  return h;
}

// Distance between two hues on the colour wheel.
int HueDistance(int A, int B) {
  int d = std::abs(A - B) % 360;
  return d > 180 ? 360 - d : d;
}

class PreviewFormTest : public testing::Test {
 protected:
  void SetUp() override {
    Form = new TPreviewForm(nullptr);
    Form->AfterConstruction();
    Form->Show();
    Driver.Pump();
  }
  void TearDown() override { delete Form; }

  TShot Shot() { return TakeShot(Driver, Form->Handle()); }
  // A control's rectangle in the form's client coordinates.
  TRect InForm(TControl* C) {
    TRect r = C->BoundsRect();
    OffsetRect(r, Form->Client()->Left(), Form->Client()->Top());
    return r;
  }
  // A point of the title bar between the caption and the system buttons.
  TPoint TitlePoint() {
    TRect caption = Form->FrmSkin()->Title()->CaptionRect();
    return Point(caption.Right - 12, 24);
  }
  // Saves the picture into the docs folder when asked to refresh the pictures there.
  void SaveForDocs(const char* Name) {
    const char* update = std::getenv("LT_UPDATE_DOCS");
    if (!update || std::string(update) != "1") return;
    std::string path = std::string(LT_SOURCE_DIR) + "/docs/" + Name;
    EXPECT_EQ(Driver.SaveWindow(Form->Handle(), path), path);
  }

  TLtTestDriver Driver;
  TShippedSkinColours Colours;  // each test starts and ends with the skin as shipped
  TPreviewForm* Form = nullptr;
};

}  // namespace

TEST_F(PreviewFormTest, IsASkinnedWindowShapedLikeTheMainWindow) {
  EXPECT_EQ(GetClassNameStr(Form->Handle()), "LtForm");
  DWORD style = static_cast<DWORD>(GetWindowLong(Form->Handle(), GWL_STYLE));
  EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME), 0u);
  EXPECT_EQ(Form->ClientWidth(), 245);
  EXPECT_EQ(Form->ClientHeight(), 535);
  EXPECT_EQ(Form->Left(), 731);
  EXPECT_EQ(Form->Top(), 38);
  EXPECT_EQ(Form->Caption(), "岚途工具箱");

  TLtFrmSkin* skin = Form->FrmSkin();
  EXPECT_TRUE(skin->MinButton()->Visible());
  EXPECT_FALSE(skin->MaxButton()->Visible());
  EXPECT_EQ(skin->BottomBar()->Height(), 33);
  EXPECT_TRUE(skin->ShowSizeFlag());

  // The client container fills what the frame leaves.
  const TRect client = Form->Client()->BoundsRect();
  EXPECT_EQ(client, Rect(skin->LeftBar()->Width(), skin->Title()->Height(),
                         245 - skin->RightBar()->Width(), 535 - skin->BottomBar()->Height()));

  // Every control lies inside the client container; below the main window's top row (whose clock
  // line and buttons touch as designed) none overlaps another.
  TWinControl* c = Form->Client();
  for (int i = 0; i < c->ControlCount(); ++i) {
    TRect a = c->Controls(i)->BoundsRect();
    EXPECT_GE(a.Left, 0);
    EXPECT_GE(a.Top, 0);
    EXPECT_LE(a.Right, client.Width());
    EXPECT_LE(a.Bottom, client.Height());
    if (a.Top < 40) continue;
    for (int j = i + 1; j < c->ControlCount(); ++j) {
      TRect b = c->Controls(j)->BoundsRect(), x;
      if (b.Top < 40) continue;
      EXPECT_FALSE(IntersectRect(x, a, b)) << i << " overlaps " << j;
    }
  }
}

TEST_F(PreviewFormTest, RendersFrameClientGlyphsAndClock) {
  TShot s = Shot();
  SaveForDocs("preview.png");

  // The title carries the skin's sky blue.
  TPoint t = TitlePoint();
  TColor title = s.At(t.X, t.Y);
  EXPECT_LE(HueDistance(HueOf(title), 192), 20) << std::hex << title;

  // Below the top gradient the client area has the client colour.
  EXPECT_EQ(SkinManagers.GetClientColor(), RGB(240, 248, 253));
  TRect body = Form->Client()->BoundsRect();
  EXPECT_EQ(s.At(body.Left + 120, body.Bottom - 40), RGB(240, 248, 253));
  EXPECT_EQ(s.At(body.Left + 5, body.Top + 300), RGB(240, 248, 253));

  // Every glyph button shows its drawing.
  for (int i = 0; i < TPreviewForm::GlyphButtonCount; ++i) {
    TRect r = InForm(Form->GlyphButtons()[i]);
    TColor back = s.At(r.Left, r.Top + 2);
    EXPECT_GT(s.CountFar(r, back, 48), 25) << "button " << i;
  }

  // The size grip sits in the bottom bar's right end: more detail there than in the bar's body.
  TRect bar = Form->FrmSkin()->BottomBar()->BoundsRect();
  TRect grip = Rect(bar.Right - 12, bar.Top + 21, bar.Right - 4, bar.Top + 29);
  TRect plain = grip;
  OffsetRect(plain, -100, 0);
  EXPECT_GT(s.CountFar(grip, s.At(plain.Left, plain.Top), 12),
            s.CountFar(plain, s.At(plain.Left, plain.Top), 12) + 6);

  // The clock line is olive ink.
  EXPECT_GT(s.CountNear(InForm(Form->ClockLabel()), clOlive, 40), 40);
  // The disabled button is drawn differently from the enabled one beside it.
  TShot again = Shot();
  TRect ok = InForm(Form->OkButton()), off = InForm(Form->DisabledButton());
  int differ = 0;
  for (int y = 0; y < ok.Height(); ++y)
    for (int x = 0; x < ok.Width(); ++x)
      if (again.At(ok.Left + x, ok.Top + y) != again.At(off.Left + x, off.Top + y)) ++differ;
  EXPECT_GT(differ, 20);
}

TEST_F(PreviewFormTest, RecoloursLiveAndRestoresExactly) {
  TShot before = Shot();
  TPoint t = TitlePoint();
  const TPoint inside =
      Point(Form->Client()->BoundsRect().Left + 120, Form->Client()->BoundsRect().Bottom - 40);

  SkinManagers.ApplyHSV(0, 180, 241);
  TShot red = Shot();
  SaveForDocs("preview-recoloured.png");
  EXPECT_LT(HueDistance(HueOf(red.At(t.X, t.Y)), 0), HueDistance(HueOf(before.At(t.X, t.Y)), 0))
      << std::hex << red.At(t.X, t.Y);
  EXPECT_LE(HueDistance(HueOf(red.At(t.X, t.Y)), 0), 30) << std::hex << red.At(t.X, t.Y);
  EXPECT_NE(red.At(inside.X, inside.Y), RGB(240, 248, 253));
  EXPECT_EQ(red.At(inside.X, inside.Y), SkinManagers.GetClientColor());
  // The glyphs are not part of the skin: they keep their colours.
  TRect glyph = InForm(Form->GlyphButtons()[1]);
  int same = 0;
  for (int y = glyph.Top + 4; y < glyph.Bottom - 2; ++y)
    for (int x = glyph.Left + 3; x < glyph.Right - 3; ++x)
      if (before.At(x, y) == red.At(x, y)) ++same;
  EXPECT_GT(same, 40);

  TShippedSkinColours::Apply();
  TShot back = Shot();
  EXPECT_TRUE(back.SamePixels(before));
}
