/*
 * Drives the windowless speed button, check box and label through the headless test driver and
 * checks the pixels they leave on a plain form: skin part binding, the face for each mouse state,
 * glyph and caption placement, the greyed and embossed disabled look, click and toggle rules, the
 * attached popup, split lines and hovered links. Make creates each control with the form as owner
 * and parent, and Shot captures the whole form, so a control's local pixel (x,y) is read at its
 * position plus (x,y). Save only writes pictures for people to look at; nothing is asserted on
 * them.
 */
#include "controls/LtWindowLessControl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/headless/TestDriver.h"
#include "platform/gfx/Gdi.h"
#include "skin/LtPngImage.h"
#include "tests/support/Shot.h"

namespace {

// Every control is drawn over this colour, so CountNot against it counts the pixels a control
// actually painted.
const TColor kBack = RGB(226, 234, 240);

class WindowLessTest : public testing::Test {
 protected:
  void SetUp() override {
    Form = new TForm(nullptr);
    Form->SetBounds(100, 100, 360, 240);
    Form->SetColor(kBack);
    Form->Show();
    Driver.Pump();
  }
  void TearDown() override { delete Form; }

  template <class T>
  T* Make(int L, int T0, int W, int H) {
    auto* c = new T(Form);
    c->SetBounds(L, T0, W, H);
    c->SetParent(Form);
    return c;
  }

  TShot Shot() { return TakeShot(Driver, Form->Handle()); }

  // Saves the form for a look at it (in the build tree).
  void Save(const std::string& Name) {
    // Pump first so pending repaints are in the picture; the result of SaveWindow is not checked.
    Driver.Pump();
    std::filesystem::create_directories(std::string(LT_BINARY_DIR) + "/shots");
    Driver.SaveWindow(Form->Handle(), std::string(LT_BINARY_DIR) + "/shots/" + Name + ".png");
  }

  // ASSERT_FALSE inside this helper ends only the helper, not the calling test.
  static void LoadGlyph(TLtSpeedButton* B, const char* Name) {
    TLtPngImage png;
    png.LoadFromResourceName(Name);
    ASSERT_FALSE(png.Empty()) << Name;
    B->Glphy()->SetGraphic(&png);
  }

  TLtTestDriver Driver;
  TForm* Form = nullptr;
};

}  // namespace

// --- speed button
// ----------------------------------------------------------------------------------

TEST_F(WindowLessTest, CreationDefaultsAndPartBinding) {
  // A button with no bounds set keeps its 70x21 default, with the glyph on top and not flat.
  auto* b = new TLtSpeedButton(Form);
  EXPECT_EQ(b->Width(), 70);
  EXPECT_EQ(b->Height(), 21);
  EXPECT_EQ(b->GlyLayout(), Lt_LayTop);
  EXPECT_FALSE(b->Flat());
  // The whole style set is compared, so any extra flag, csOpaque included, fails the check.
  EXPECT_EQ(b->ControlStyle(), (TControlStyle{csCaptureMouse, csSetCaption}));
  TLtControlSkinManager* button = SkinManagers.FindPart("Button");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->HasControl(b));

  // Going flat moves the button from the "Button" part to "ToolBtn"; going back reverses it, so it
  // is never in both.
  b->SetFlat(true);
  TLtControlSkinManager* tool = SkinManagers.FindPart("ToolBtn");
  ASSERT_NE(tool, nullptr);
  EXPECT_TRUE(tool->HasControl(b));
  EXPECT_FALSE(button->HasControl(b)) << "only the part in use may repaint the button";
  b->SetFlat(false);
  EXPECT_TRUE(button->HasControl(b));
  EXPECT_FALSE(tool->HasControl(b));
  delete b;
  EXPECT_FALSE(button->HasControl(b));

  auto* box = new TLtCheckBox(Form);
  EXPECT_EQ(box->ControlStyle(), (TControlStyle{csCaptureMouse, csClickEvents, csSetCaption}));
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(box->Layout(), Lt_LayLeft);
  EXPECT_TRUE(SkinManagers.FindPart("CheckRadiobtn")->HasControl(box));

  auto* label = new TLtLabel(Form);
  EXPECT_EQ(label->Width(), 100);
  EXPECT_EQ(label->Height(), 17);
  EXPECT_EQ(label->LbStyle(), Lt_None);
  EXPECT_EQ(label->Alignment(), taLeftJustify);
}

TEST_F(WindowLessTest, SkinnedFaceFollowsTheMouse) {
  auto* b = Make<TLtSpeedButton>(20, 20, 80, 21);
  TLtControlSkinManager* part = b->SkinManager();
  ASSERT_NE(part, nullptr);
  // The middle column of each cell (x 6 of the cell) is stretched across.
  auto face = [&](int cell) { return part->GetPixel(cell * 13 + 6, 10) & 0xFFFFFF; };
  // The three faces must differ, or the state checks below could not tell them apart.
  ASSERT_NE(face(0), face(1));
  ASSERT_NE(face(1), face(2));

  TShot rest = Shot();
  // The button's local (40,10) is (60,30) in the form.
  EXPECT_EQ(rest.At(20 + 40, 20 + 10), face(0));
  EXPECT_EQ(rest.At(20, 20), ColorToRGB(kBack) & 0xFFFFFF) << "the rounded corner is keyed out";
  EXPECT_EQ(rest.At(20 + 79, 20), ColorToRGB(kBack) & 0xFFFFFF);

  Driver.MoveTo(b, 40, 10);
  EXPECT_EQ(Shot().At(60, 30), face(1)) << "hot";
  Driver.Press();
  EXPECT_EQ(Shot().At(60, 30), face(2)) << "pressed";
  // Dragging off while held keeps the pressed face; releasing outside goes straight to normal, not
  // hot.
  Driver.MoveTo(b, 200, 10);
  EXPECT_EQ(Shot().At(60, 30), face(2)) << "pressed wins while the button is held";
  Driver.Release();
  EXPECT_EQ(Shot().At(60, 30), face(0)) << "released outside: back to normal";

  // A disabled button shows the normal face whatever the mouse does.
  b->SetEnabled(false);
  Driver.MoveTo(b, 40, 10);
  EXPECT_EQ(Shot().At(60, 30), face(0));
  Driver.Press();
  EXPECT_EQ(Shot().At(60, 30), face(0));
  Driver.Release();
}

TEST_F(WindowLessTest, TallSkinnedButtonKeepsItsBottomEdge) {
  auto* b = Make<TLtSpeedButton>(20, 20, 80, 40);
  TLtControlSkinManager* part = b->SkinManager();
  TShot s = Shot();
  // The bottom row of the image lands on the bottom row of the button.
  EXPECT_EQ(s.At(20 + 40, 20 + 39), part->GetPixel(6, 20) & 0xFFFFFF);
  // Row 10 of the image shows at button row 20, in the stretched middle.
  EXPECT_EQ(s.At(20 + 40, 20 + 20), part->GetPixel(6, 10) & 0xFFFFFF);
  // The bottom-left corner is keyed out at the new height too.
  EXPECT_EQ(s.At(20, 20 + 39), ColorToRGB(kBack) & 0xFFFFFF);
}

TEST_F(WindowLessTest, FlatButtonShowsOnlyItsGlyphAtRest) {
  // A 22x22 flat button at (30,30) with a 16x16 glyph and no caption: the glyph is centred at
  // local (3,3), form (33,33).
  auto* b = Make<TLtSpeedButton>(30, 30, 22, 22);
  b->SetFlat(true);
  b->SetGlyLayout(Lt_LayBottom);
  LoadGlyph(b, "GlyphGear");
  TLtPngImage gear;
  gear.LoadFromResourceName("GlyphGear");

  TShot rest = Shot();
  // Outside the glyph nothing is drawn.
  EXPECT_EQ(rest.CountNot(Rect(30, 30, 52, 33), kBack), 0);
  EXPECT_EQ(rest.CountNot(Rect(30, 49, 52, 52), kBack), 0);
  EXPECT_EQ(rest.CountNot(Rect(30, 30, 33, 52), kBack), 0);
  // The glyph sits centred at (3, 3): its opaque pixels appear unchanged.
  int checked = 0;
  // Only fully opaque glyph pixels are compared, since partly transparent ones blend with the
  // form.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (gear.PixelAlpha(x, y) == 255) {
        EXPECT_EQ(rest.At(33 + x, 33 + y), gear.Pixels(x, y) & 0xFFFFFF) << x << "," << y;
        ++checked;
      }
  EXPECT_GT(checked, 20);

  Driver.MoveTo(b, 11, 11);
  TShot hot = Shot();
  // Hovering draws the flat button's frame into the top strip, which was empty at rest.
  EXPECT_GT(hot.CountNot(Rect(30, 30, 52, 33), kBack), 10) << "hot shows the frame";
  Save("flat_hot");
  Driver.Press();
  TShot down = Shot();
  EXPECT_GT(down.CountNot(Rect(30, 30, 52, 33), kBack), 10);
  // Same compares two regions pixel by pixel.
  EXPECT_FALSE(hot.Same(Rect(30, 30, 52, 52), down, Rect(30, 30, 52, 52)))
      << "pressed is another frame";
  Save("flat_down");
  Driver.Release();
  // The pointer is moved off only after the release, and only then must the button match the rest
  // picture.
  Driver.MoveTo(b, 100, 100);
  TShot after = Shot();
  EXPECT_TRUE(rest.Same(Rect(30, 30, 52, 52), after, Rect(30, 30, 52, 52)))
      << "back at rest after leaving";
}

// LayoutGlyph is static, so placement is checked without a control: from the layout, the button
// size w x h, the glyph size gw x gh and the caption size tw x th it returns the glyph rectangle
// and the caption rectangle.
TEST(SpeedButtonLayout, GlyphAndCaptionPlacement) {
  struct Case {
    TLtLayout layout;
    int w, h, gw, gh, tw, th;
    TRect glyph, caption;
  };
  // Worked rows: Lt_LayLeft at 70x21 groups a 16-wide glyph, a 2-pixel gap and a 30-wide caption,
  // 48 in all, so the group starts at (70-48)/2 = 11, with the glyph at 11-27 and the caption at
  // 29-59. Lt_LayTop at 60x40 stacks 16+2+13 = 31 and starts at row 4. In the 22x22 Lt_LayTop case
  // the caption takes the bottom 13 rows from 9, and the glyph is cut to rows 0-7 above the gap.
  const Case cases[] = {
      // glyph only: centred, caption empty
      {Lt_LayBottom, 22, 22, 16, 16, 0, 0, Rect(3, 3, 19, 19), Rect(0, 3, 22, 3)},
      {Lt_LayTop, 22, 22, 14, 11, 0, 0, Rect(4, 5, 18, 16), Rect(0, 18, 22, 18)},
      {Lt_LayLeft, 22, 22, 15, 15, 0, 0, Rect(3, 3, 18, 18), Rect(20, 0, 20, 22)},
      // with a caption
      {Lt_LayLeft, 70, 21, 16, 16, 30, 13, Rect(11, 2, 27, 18), Rect(29, 0, 59, 21)},
      {Lt_LayRight, 70, 21, 16, 16, 30, 13, Rect(39, 2, 55, 18), Rect(9, 0, 39, 21)},
      {Lt_LayTop, 60, 40, 16, 16, 30, 13, Rect(22, 4, 38, 20), Rect(0, 22, 60, 35)},
      {Lt_LayBottom, 60, 40, 16, 16, 30, 13, Rect(22, 19, 38, 35), Rect(0, 4, 60, 19)},
      // too small: glyph clipped to the button, caption squeezed
      {Lt_LayTop, 22, 22, 16, 16, 20, 13, Rect(3, 0, 19, 7), Rect(0, 9, 22, 22)},
      {Lt_LayBottom, 22, 22, 16, 16, 20, 13, Rect(3, 15, 19, 22), Rect(0, 0, 22, 15)},
      {Lt_LayLeft, 20, 20, 32, 32, 10, 13, Rect(0, 0, 20, 20), Rect(22, 0, 32, 20)},
      {Lt_LayRight, 20, 20, 16, 16, 40, 13, Rect(2, 2, 18, 18), Rect(2, 0, 2, 20)},
  };
  for (const Case& c : cases) {
    TRect g, t;
    TLtSpeedButton::LayoutGlyph(c.layout, c.w, c.h, c.gw, c.gh, c.tw, c.th, g, t);
    EXPECT_EQ(g, c.glyph) << "layout " << c.layout << " " << c.w << "x" << c.h;
    EXPECT_EQ(t, c.caption) << "layout " << c.layout << " " << c.w << "x" << c.h;
  }
}

TEST_F(WindowLessTest, DisabledButtonGreysGlyphAndEmbossesCaption) {
  auto* b = Make<TLtSpeedButton>(20, 20, 90, 40);
  b->SetFlat(true);
  b->SetCaption("Settings");
  b->SetGlyLayout(Lt_LayLeft);
  LoadGlyph(b, "GlyphWeb");
  TLtPngImage web;
  web.LoadFromResourceName("GlyphWeb");
  TRect g, t;
  TSize ext = b->Canvas()->TextExtent("Settings");
  // The expected rectangles come from LayoutGlyph with the caption's measured size, then move by
  // the button's (20,20) offset into form coordinates.
  TLtSpeedButton::LayoutGlyph(Lt_LayLeft, 90, 40, 16, 16, ext.cx, ext.cy, g, t);
  OffsetRect(g, 20, 20);
  OffsetRect(t, 20, 20);

  TShot on = Shot();
  EXPECT_GT(on.CountNear(t, clBlack), 5) << "enabled caption in the font colour";
  Save("button_enabled");

  b->SetEnabled(false);
  TShot off = Shot();
  Save("button_disabled");
  // Disabled, the caption turns grey and no pixel stays near black.
  EXPECT_GT(off.CountNear(t, clGray, 24), 5);
  EXPECT_EQ(off.CountNear(t, clBlack, 60), 0);
  OffsetRect(t, 1, 1);
  EXPECT_GT(off.CountNear(t, clWhite, 12), 5) << "white emboss one pixel down-right";
  int coloured = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      if (web.PixelAlpha(x, y) != 255) continue;
      const TColor src = web.Pixels(x, y);
      // The weights 77, 151 and 28 add up to 256, so the shift by 8 divides by it; each opaque
      // glyph pixel must become that grey when disabled and stay unchanged when enabled.
      const int grey = (77 * GetRValue(src) + 151 * GetGValue(src) + 28 * GetBValue(src)) >> 8;
      EXPECT_EQ(off.At(g.Left + x, g.Top + y), RGB(grey, grey, grey)) << x << "," << y;
      EXPECT_EQ(on.At(g.Left + x, g.Top + y), src & 0xFFFFFF);
      // A pixel whose red differs from its blue counts as coloured, so the grey check cannot pass
      // on a glyph that was grey already.
      if (GetRValue(src) != GetBValue(src)) ++coloured;
    }
  EXPECT_GT(coloured, 10) << "the fixture glyph must have colour to lose";
}

TEST_F(WindowLessTest, DisabledBitmapGlyphKeepsItsBackgroundOut) {
  auto* b = Make<TLtSpeedButton>(20, 20, 22, 22);
  b->SetFlat(true);
  b->SetGlyLayout(Lt_LayBottom);
  TBitmap bmp;
  bmp.SetSize(16, 16);
  bmp.Canvas()->Brush()->SetColor(clFuchsia);
  bmp.Canvas()->FillRect(Rect(0, 0, 16, 16));
  bmp.Canvas()->Brush()->SetColor(RGB(200, 40, 40));
  bmp.Canvas()->FillRect(Rect(4, 4, 12, 12));
  bmp.SetTransparent(true);
  b->Glphy()->SetGraphic(&bmp);
  b->SetEnabled(false);
  TShot s = Shot();
  // For the red square (200,40,40): 77*200 + 151*40 + 28*40 = 22560, and 22560 >> 8 = 88.
  const int grey = (77 * 200 + 151 * 40 + 28 * 40) >> 8;
  // The glyph is centred at local (3,3), so its pixel (8,8), inside the red square, is form
  // (31,31), and its fuchsia pixel (1,1) is form (24,24).
  EXPECT_EQ(s.At(20 + 3 + 8, 20 + 3 + 8), RGB(grey, grey, grey));
  EXPECT_EQ(s.At(20 + 3 + 1, 20 + 3 + 1), ColorToRGB(kBack) & 0xFFFFFF)
      << "the key colour drops out";
}

// Each case presses at local x 10 and releases at releaseX; the button is 70 wide, so 200 is
// outside. Left, right and middle all click when released inside.
TEST_F(WindowLessTest, ClickRulesUnderRealInput) {
  struct Case {
    const char* name;
    LtPointerButton button;
    int releaseX;  // client x of the release (the press is at 10)
    bool enabled;
    int clicks;
  };
  const Case cases[] = {
      {"left inside", LtPointerButton::Left, 30, true, 1},
      {"right inside", LtPointerButton::Right, 30, true, 1},
      {"middle inside", LtPointerButton::Middle, 30, true, 1},
      {"left released outside", LtPointerButton::Left, 200, true, 0},
      {"right released outside", LtPointerButton::Right, 200, true, 0},
      {"disabled", LtPointerButton::Left, 30, false, 0},
  };
  for (const Case& c : cases) {
    auto* b = Make<TLtSpeedButton>(20, 20, 70, 21);
    TLtControlSkinManager* part = b->SkinManager();
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    b->SetEnabled(c.enabled);
    Driver.MoveTo(b, 10, 10);
    Driver.Press(c.button);
    Driver.MoveTo(b, c.releaseX, 10);
    Driver.Release(c.button);
    EXPECT_EQ(clicks, c.clicks) << c.name;
    // Released outside, the face must be the skin's normal cell again; local (30,10) is form
    // (50,30).
    if (c.releaseX > 70) {
      EXPECT_EQ(Shot().At(50, 30), part->GetPixel(6, 10) & 0xFFFFFF)
          << c.name << ": face back to normal";
    }
    // The pointer is parked at (0,0) before the button is deleted; the next case makes a new
    // button at the same place.
    Driver.MoveTo(0, 0);
    delete b;
  }
}

TEST_F(WindowLessTest, ClickShowsTheAttachedPopupUnderTheButton) {
  auto* b = Make<TLtSpeedButton>(20, 30, 70, 21);
  std::vector<std::string> order;
  TPoint at{-1, -1};
  b->OnClick = [&](TObject*) { order.push_back("click"); };
  b->SetPopupMenu([&](int X, int Y) {
    order.push_back("popup");
    at = Point(X, Y);
  });
  Driver.Click(b, 5, 5);
  // OnClick runs first, then the popup callback gets the screen point of the button's bottom-left
  // corner, (0,21) in its client coordinates.
  EXPECT_EQ(order, (std::vector<std::string>{"click", "popup"}));
  EXPECT_EQ(at, b->ClientToScreen(Point(0, 21)));
  b->SetVisible(false);
  b->Click();
  EXPECT_EQ(order.size(), 2u) << "an invisible button does not click";
}

// --- check box
// ------------------------------------------------------------------------------------

TEST_F(WindowLessTest, CheckBoxTogglesOnPress) {
  auto* box = Make<TLtCheckBox>(20, 20, 120, 19);
  box->SetCaption("Auto start");
  int clicks = 0;
  bool seenOnDown = false;
  box->OnClick = [&](TObject*) { ++clicks; };
  // OnMouseDown records Checked as it stands when the event fires.
  box->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
    seenOnDown = box->Checked();
  };

  Driver.Click(box, 8, 9);
  EXPECT_TRUE(box->Checked());
  EXPECT_TRUE(seenOnDown) << "the mouse-down event sees the new state";
  EXPECT_EQ(clicks, 1);

  // The box toggles on the press itself; releasing outside does not undo that but gives no
  // OnClick.
  Driver.MoveTo(box, 8, 9);
  Driver.Press();
  EXPECT_FALSE(box->Checked()) << "toggled on the press";
  Driver.MoveTo(box, 300, 9);
  Driver.Release();
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(clicks, 1) << "released outside: no click";

  Driver.Click(box, 8, 9, LtPointerButton::Right);
  EXPECT_FALSE(box->Checked()) << "only the left button toggles";

  box->SetEnabled(false);
  Driver.Click(box, 8, 9);
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(clicks, 1);
}

TEST_F(WindowLessTest, CheckBoxCellsFollowStateAndHover) {
  auto* box = Make<TLtCheckBox>(20, 20, 120, 19);
  box->SetCaption("Auto start");
  TLtPngImage cells;
  cells.LoadFromResourceName("CheckRadiobtn");
  ASSERT_FALSE(cells.Empty());
  // The box is at (1, 2) in the control; compare it with the cells drawn
  // over the form colour.
  auto expectCell = [&](const TShot& s, int cellX, const char* what) {
    // expectCell compares only the opaque pixels of the 15x15 cell that starts at x cellX on row
    // 15; the states below use x 0 for checked, 15 for checked and hot, 30 for unchecked and 45
    // for unchecked and hot.
    int compared = 0;
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 15; ++x)
        if (cells.PixelAlpha(cellX + x, 15 + y) == 255) {
          ASSERT_EQ(s.At(21 + x, 22 + y), cells.Pixels(cellX + x, 15 + y) & 0xFFFFFF)
              << what << " " << x << "," << y;
          ++compared;
        }
    EXPECT_GT(compared, 20) << what;
  };
  // Parking the pointer at (0,0) keeps the box from being hot.
  Driver.MoveTo(0, 0);
  expectCell(Shot(), 30, "unchecked");
  box->SetChecked(true);
  expectCell(Shot(), 0, "checked");
  Driver.MoveTo(box, 60, 9);
  expectCell(Shot(), 15, "checked and hot");
  Save("checkbox_hot");
  box->SetChecked(false);
  expectCell(Shot(), 45, "unchecked and hot");
  Driver.MoveTo(0, 0);
  expectCell(Shot(), 30, "left again");

  // With Lt_LayRight the unchecked box moves to local x 104 (120 minus 16), form x 124, and the
  // caption's dark ink is found to its left.
  box->SetLayout(Lt_LayRight);
  TShot right = Shot();
  // The box moved to the right end (x W - 16), the caption to its left.
  int compared = 0;
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 15; ++x)
      if (cells.PixelAlpha(30 + x, 15 + y) == 255) {
        EXPECT_EQ(right.At(20 + 104 + x, 22 + y), cells.Pixels(30 + x, 15 + y) & 0xFFFFFF);
        ++compared;
      }
  EXPECT_GT(compared, 20);
  EXPECT_GT(right.CountNear(Rect(21, 20, 120, 39), clBlack), 5);
}

TEST_F(WindowLessTest, DisabledCheckBoxCaptionIsEmbossed) {
  auto* box = Make<TLtCheckBox>(20, 20, 120, 19);
  box->SetCaption("Auto start");
  TShot on = Shot();
  EXPECT_GT(on.CountNear(Rect(39, 20, 140, 39), clBlack), 5);
  box->SetEnabled(false);
  TShot off = Shot();
  // Disabled caption: no pixel is near black, the shadow colour fills the caption band, and the
  // highlight appears in the same band moved one pixel down and right.
  EXPECT_EQ(off.CountNear(Rect(39, 20, 140, 39), clBlack, 60), 0);
  EXPECT_GT(off.CountNear(Rect(39, 20, 140, 39), clBtnShadow, 24), 5);
  EXPECT_GT(off.CountNear(Rect(40, 21, 141, 40), clBtnHighlight, 12), 5);
}

// --- label
// ----------------------------------------------------------------------------------------

TEST_F(WindowLessTest, SplitLabelsDrawTwoLines) {
  // A split style resizes the label to a 2-pixel strip: a horizontal line keeps its width and gets
  // height 2, a vertical one keeps its height and gets width 2.
  auto* h = Make<TLtLabel>(10, 50, 120, 17);
  h->SetLbStyle(Lt_HSplit);
  EXPECT_EQ(h->Height(), 2);
  auto* v = Make<TLtLabel>(200, 20, 100, 60);
  v->SetLbStyle(Lt_VSplit);
  EXPECT_EQ(v->Width(), 2);
  const TColor frame = SkinManagers.GetFrameColor() & 0xFFFFFF;
  TShot s = Shot();
  // The first row or column is the frame colour and the second is white, each over the full 120 or
  // 60 pixels.
  EXPECT_EQ(s.Count(Rect(10, 50, 130, 51), frame), 120);
  EXPECT_EQ(s.Count(Rect(10, 51, 130, 52), clWhite), 120);
  EXPECT_EQ(s.Count(Rect(200, 20, 201, 80), frame), 60);
  EXPECT_EQ(s.Count(Rect(201, 20, 202, 80), clWhite), 60);
  EXPECT_EQ(s.CountNot(Rect(10, 52, 130, 60), kBack), 0) << "nothing below a horizontal line";
}

TEST_F(WindowLessTest, LabelAlignmentAndDisabledLook) {
  auto* l = Make<TLtLabel>(10, 10, 200, 17);
  l->SetCaption("Clock");
  // inkColumns returns the first and last form column from 10 to 209 with any painted pixel on the
  // label's rows 10-26, or -1 for both when none is painted.
  auto inkColumns = [&](const TShot& s) {
    int first = -1, last = -1;
    for (int x = 10; x < 210; ++x)
      if (s.CountNot(Rect(x, 10, x + 1, 27), kBack) > 0) {
        if (first < 0) first = x;
        last = x;
      }
    return std::pair<int, int>(first, last);
  };
  auto left = inkColumns(Shot());
  l->SetAlignment(taCenter);
  auto centre = inkColumns(Shot());
  l->SetAlignment(taRightJustify);
  auto right = inkColumns(Shot());
  ASSERT_GE(left.first, 10);
  EXPECT_LT(left.first, 13);
  EXPECT_GT(right.second, 205);
  // The centred caption's midpoint must lie within 3 pixels of 110, the middle of the label's
  // 10-210 span.
  EXPECT_NEAR((centre.first + centre.second) / 2, 110, 3);
  l->SetEnabled(false);
  TShot off = Shot();
  EXPECT_GT(off.CountNear(Rect(10, 10, 210, 27), clBtnShadow, 24), 5);
  EXPECT_EQ(off.CountNear(Rect(10, 10, 210, 27), clBlack, 60), 0)
      << "disabling repaints in the disabled colours";
}

// A bold link and an underlined plain label must render identically: the link style adds the
// underline and drops bold.
TEST_F(WindowLessTest, LinkLabelIsUnderlinedAndNeverBold) {
  auto* link = Make<TLtLabel>(10, 10, 150, 17);
  link->SetCaption("Visit the site");
  TFont bold;
  bold.Assign(link->Font());
  bold.SetStyle(TFontStyles{fsBold});
  link->SetFont(&bold);
  link->SetLbStyle(Lt_Link);
  auto* plain = Make<TLtLabel>(10, 40, 150, 17);
  plain->SetCaption("Visit the site");
  TFont under;
  under.Assign(plain->Font());
  under.SetStyle(TFontStyles{fsUnderline});
  plain->SetFont(&under);
  TShot s = Shot();
  EXPECT_GT(s.CountNot(Rect(10, 10, 160, 27), kBack), 20);
  EXPECT_TRUE(s.Same(Rect(10, 10, 160, 27), s, Rect(10, 40, 160, 57)));
}

TEST_F(WindowLessTest, LinkHoverShowsHandAndFrameColour) {
  auto* link = Make<TLtLabel>(10, 10, 150, 17);
  link->SetCaption("Visit the site");
  link->SetLbStyle(Lt_Link);
  auto* plain = Make<TLtLabel>(10, 40, 150, 17);
  plain->SetCaption("Plain text");
  std::vector<std::string> events;
  link->OnMouseEnter = [&](TObject*) { events.push_back("link enter"); };
  link->OnMouseLeave = [&](TObject*) { events.push_back("link leave"); };
  plain->OnMouseEnter = [&](TObject*) { events.push_back("plain enter"); };
  plain->OnMouseLeave = [&](TObject*) { events.push_back("plain leave"); };
  const TColor frame = SkinManagers.GetFrameColor() & 0xFFFFFF;

  Driver.MoveTo(0, 0);
  TShot rest = Shot();
  EXPECT_EQ(rest.Count(Rect(10, 10, 160, 27), frame), 0);
  Driver.MoveTo(link, 20, 8);
  Driver.MoveTo(link, 21, 8);
  // While the link is hovered, both the driver's cursor and the link's Cursor property are the
  // hand; after leaving, the link's Cursor is back to crDefault.
  EXPECT_EQ(Driver.Cursor(), LtCursorShape::Hand);
  EXPECT_EQ(link->Cursor(), crLtHand);
  TShot hover = Shot();
  EXPECT_GT(hover.Count(Rect(10, 10, 160, 27), frame), 10) << "hovered link in the frame colour";
  Save("link_hover");

  Driver.MoveTo(plain, 20, 8);
  Driver.MoveTo(plain, 21, 8);
  EXPECT_NE(Driver.Cursor(), LtCursorShape::Hand) << "a plain label keeps the arrow";
  EXPECT_EQ(link->Cursor(), crDefault);
  EXPECT_TRUE(rest.Same(Rect(10, 10, 160, 27), Shot(), Rect(10, 10, 160, 27)));
  Driver.MoveTo(0, 0);
  // Enter and leave come in pairs, in the order the pointer crossed the labels.
  EXPECT_EQ(events,
            (std::vector<std::string>{"link enter", "link leave", "plain enter", "plain leave"}));

  link->SetEnabled(false);
  Driver.MoveTo(link, 20, 8);
  Driver.MoveTo(link, 21, 8);
  EXPECT_NE(Driver.Cursor(), LtCursorShape::Hand) << "a disabled link is no link";
}

TEST_F(WindowLessTest, MainWindowButtonRowLooksRight) {
  const char* glyphs[] = {"GlyphMail",   "GlyphChat", "GlyphWeb",    "GlyphBrowser",
                          "GlyphSearch", "GlyphGear", "GlyphPalette"};
  // Seven 22-pixel buttons start at x 4 and step by 24, leaving 2-pixel gaps: 4, 28, and so on up
  // to 148.
  int x = 4;
  std::vector<TLtSpeedButton*> buttons;
  for (const char* g : glyphs) {
    auto* b = Make<TLtSpeedButton>(x, 16, 22, 22);
    b->SetFlat(true);
    b->SetGlyLayout(Lt_LayBottom);
    LoadGlyph(b, g);
    buttons.push_back(b);
    x += 24;
  }
  auto* menu = Make<TLtSpeedButton>(5, 60, 45, 21);
  menu->SetCaption("菜单");
  auto* off = Make<TLtSpeedButton>(60, 60, 70, 21);
  off->SetCaption("Disabled");
  off->SetEnabled(false);
  auto* clock = Make<TLtLabel>(4, 90, 200, 17);
  clock->SetCaption("12月05日   星期六  09:30:00");
  clock->SetAlignment(taCenter);
  auto* box = Make<TLtCheckBox>(4, 110, 160, 19);
  box->SetCaption("开机时自动启动");
  box->SetChecked(true);
  auto* line = Make<TLtLabel>(4, 135, 200, 2);
  line->SetLbStyle(Lt_HSplit);
  // The picture is taken with the menu button held down, after the pointer has passed over the
  // third glyph button.
  Driver.MoveTo(buttons[2], 10, 10);
  Driver.MoveTo(menu, 10, 10);
  Driver.Press();
  Save("main_row");
  // Only the glyph row is asserted; the rest of the picture is for looking at.
  TShot s = Shot();
  Driver.Release();
  // Every glyph drew something inside its button.
  for (TLtSpeedButton* b : buttons) EXPECT_GT(s.CountNot(b->BoundsRect(), kBack), 30) << b->Left();
}

TEST_F(WindowLessTest, CheckBoxStacksBoxAndCaptionForVerticalLayouts) {
  TLtPngImage cells;
  cells.LoadFromResourceName("CheckRadiobtn");
  struct Case {
    TLtLayout layout;
    int boxTop;     // in the control
    TRect caption;  // where the caption's ink must be, in the control
  };
  // The 16-pixel box is centred across the 100-pixel control at x 42, that is (100-16)/2, and sits
  // at the top (row 1) or the bottom (row 24, which is 40-16), with the caption in the remaining
  // part.
  const Case cases[] = {
      {Lt_LayTop, 1, Rect(0, 18, 100, 40)},
      {Lt_LayBottom, 40 - 16, Rect(0, 0, 100, 22)},
  };
  for (const Case& c : cases) {
    auto* box = Make<TLtCheckBox>(20, 20, 100, 40);
    box->SetCaption("Start");
    box->SetLayout(c.layout);
    TShot s = Shot();
    int compared = 0;
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 15; ++x)
        if (cells.PixelAlpha(30 + x, 15 + y) == 255) {
          EXPECT_EQ(s.At(20 + 42 + x, 20 + c.boxTop + y), cells.Pixels(30 + x, 15 + y) & 0xFFFFFF)
              << c.layout;
          ++compared;
        }
    EXPECT_GT(compared, 20);
    TRect caption = c.caption;
    OffsetRect(caption, 20, 20);
    EXPECT_GT(s.CountNear(caption, clBlack), 5) << c.layout;
    delete box;
  }
}

TEST_F(WindowLessTest, GlyphIsCopiedAndRelaidOut) {
  auto* source = Make<TLtSpeedButton>(20, 20, 22, 22);
  LoadGlyph(source, "GlyphGear");
  auto* copy = Make<TLtSpeedButton>(60, 20, 40, 22);
  copy->SetFlat(true);
  copy->SetGlyLayout(Lt_LayBottom);
  // SetGlphy copies the source's glyph, so clearing the source afterwards leaves the copy's
  // graphic in place.
  copy->SetGlphy(source->Glphy());
  source->Glphy()->SetGraphic(nullptr);
  ASSERT_NE(copy->Glphy()->Graphic(), nullptr) << "the button keeps its own copy";
  TShot centred = Shot();
  // In the 40x22 copy the 16x16 glyph centres at local (12,3), which is form (72,23)-(88,39), and
  // the 12 columns to its left stay empty.
  EXPECT_GT(centred.CountNot(Rect(72, 23, 88, 39), kBack), 30);
  EXPECT_EQ(centred.CountNot(Rect(60, 20, 72, 42), kBack), 0);
  copy->SetCaption("Go");
  copy->SetGlyLayout(Lt_LayLeft);
  TShot left = Shot();
  // Glyph and caption are now side by side, centred as a group.
  EXPECT_GT(left.CountNot(Rect(60, 20, 72, 42), kBack), 10);
  // With the caption "Go" on its right, the glyph moves into the left 12 columns and the caption's
  // ink appears in form x 80-100.
  EXPECT_GT(left.CountNear(Rect(80, 20, 100, 42), clBlack), 5);
}
