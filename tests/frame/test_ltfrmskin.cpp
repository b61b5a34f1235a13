#include "frame/LtFrmSkin.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/backend/headless/TestDriver.h"
#include "skin/LtSkinManager.h"
#include "tests/support/SkinColours.h"

namespace {

using S = LtCursorShape;

// A sizeable skinned form, 300 x 200 at (100, 100), shown.
class FrameTest : public testing::Test {
 protected:
  void SetUp() override {
    Form = new TForm(nullptr);
    Form->SetBounds(100, 100, 300, 200);
    Skin = new TLtFrmSkin(Form);
    Form->SetCaption("岚途工具箱");
  }
  void TearDown() override { delete Form; }
  void ShowForm() {
    Form->Show();
    Driver.Pump();
  }
  TRect WindowRect() {
    TRect r;
    GetWindowRect(Form->Handle(), &r);
    return r;
  }
  TRect BoundsOf(TControl* C) { return C->BoundsRect(); }
  TLtControlSkinManager* FramePart() { return SkinManagers.FindPart("SkinForm"); }
  TColor Pixel(int X, int Y) { return Driver.WindowPixel(Form->Handle(), X, Y); }

  TLtTestDriver Driver;
  TShippedSkinColours Colours;  // tests that recolour leave the skin as shipped
  TForm* Form = nullptr;
  TLtFrmSkin* Skin = nullptr;
};

}  // namespace

TEST(FrmSkinConstraints, MinimumSizeIsRaisedButNeverLowered) {
  TLtTestDriver driver;
  struct Case {
    int minW, minH, wantW, wantH;
  } cases[] = {{0, 0, 130, 31},
               {100, 20, 130, 31},
               {0, 30, 130, 31},
               {480, 250, 480, 250},
               {129, 31, 130, 31}};
  for (const Case& c : cases) {
    TForm form(nullptr);
    form.Constraints()->SetMinWidth(c.minW);
    form.Constraints()->SetMinHeight(c.minH);
    new TLtFrmSkin(&form);
    EXPECT_EQ(form.Constraints()->MinWidth(), c.wantW) << c.minW << "x" << c.minH;
    EXPECT_EQ(form.Constraints()->MinHeight(), c.wantH) << c.minW << "x" << c.minH;
  }
}

TEST_F(FrameTest, TheFormLosesItsPlatformFrameAndTheBarsLineTheEdges) {
  ShowForm();
  DWORD style = static_cast<DWORD>(GetWindowLong(Form->Handle(), GWL_STYLE));
  EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME), 0u);
  EXPECT_EQ(Form->ClientWidth(), 300);
  EXPECT_EQ(Form->ClientHeight(), 200);
  EXPECT_EQ(BoundsOf(Skin->Title()), Rect(0, 0, 300, 31));
  EXPECT_EQ(BoundsOf(Skin->LeftBar()), Rect(0, 31, 2, 193));
  EXPECT_EQ(BoundsOf(Skin->RightBar()), Rect(298, 31, 300, 193));
  EXPECT_EQ(BoundsOf(Skin->BottomBar()), Rect(0, 193, 300, 200));

  // A window created again for the form comes without the platform frame too.
  Form->SetBorderStyle(bsSingle);
  Driver.Pump();
  style = static_cast<DWORD>(GetWindowLong(Form->Handle(), GWL_STYLE));
  EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME), 0u);
  EXPECT_EQ(Form->ClientWidth(), 300);
}

TEST_F(FrameTest, ButtonsAndCaptionFollowTheBorderIcons) {
  ShowForm();
  // All three buttons on a form 300 wide.
  EXPECT_EQ(BoundsOf(Skin->CloseButton()), Rect(252, 0, 294, 18));
  EXPECT_EQ(BoundsOf(Skin->MaxButton()), Rect(226, 0, 252, 18));
  EXPECT_EQ(BoundsOf(Skin->MinButton()), Rect(201, 0, 226, 18));
  EXPECT_EQ(Skin->Title()->CaptionRect(), Rect(28, 0, 201, 29));

  // Only minimise: it moves up to the close button and the caption grows to meet it.
  Skin->SetBorderIcons({biMinimize});
  EXPECT_FALSE(Skin->MaxButton()->Visible());
  EXPECT_TRUE(Skin->MinButton()->Visible());
  EXPECT_EQ(Skin->MinButton()->BoundsRect().Right, Skin->CloseButton()->Left());
  EXPECT_EQ(Skin->Title()->CaptionRect().Right, Skin->MinButton()->Left());
  EXPECT_EQ(Form->BorderIcons(), TBorderIcons({biMinimize}));

  // Only maximise.
  Skin->SetBorderIcons({biSystemMenu, biMaximize});
  EXPECT_FALSE(Skin->MinButton()->Visible());
  EXPECT_EQ(BoundsOf(Skin->MaxButton()), Rect(226, 0, 252, 18));
  EXPECT_EQ(Skin->Title()->CaptionRect().Right, 226);

  // Resizing the form keeps the buttons at its right edge.
  Form->SetWidth(400);
  Driver.Pump();
  EXPECT_EQ(Skin->CloseButton()->Left(), 400 - 42 - 6);
}

TEST_F(FrameTest, BorderStylesShowTheirPartsOnly) {
  ShowForm();
  struct Case {
    TFormBorderStyle style;
    bool frame, minMax;
    int captionLeft;
  } cases[] = {{bsNone, false, false, 6},      {bsSingle, true, true, 28},
               {bsSizeable, true, true, 28},   {bsDialog, true, false, 6},
               {bsToolWindow, true, false, 6}, {bsSizeToolWin, true, false, 6}};
  for (const Case& c : cases) {
    Skin->SetBorderStyle(c.style);
    Driver.Pump();
    SCOPED_TRACE(static_cast<int>(c.style));
    for (TControl* part :
         {static_cast<TControl*>(Skin->Title()), static_cast<TControl*>(Skin->LeftBar()),
          static_cast<TControl*>(Skin->RightBar()), static_cast<TControl*>(Skin->BottomBar()),
          static_cast<TControl*>(Skin->CloseButton())})
      EXPECT_EQ(part->Visible(), c.frame);
    EXPECT_EQ(Skin->MaxButton()->Visible(), c.minMax);
    EXPECT_EQ(Skin->MinButton()->Visible(), c.minMax);
    EXPECT_EQ(Skin->Title()->CaptionRect().Left, c.captionLeft);
    if (c.frame) {
      // Only the single and sizeable frames show the icon.
      Form->SetCaption("");
      Driver.Pump();
      TLtControlSkinManager* part = FramePart();
      int changed = 0;
      for (int y = 7; y < 23; ++y)
        for (int x = 8; x < 23; ++x) changed += Pixel(x, y) != part->GetPixel(8, y);
      EXPECT_EQ(changed > 40, c.minMax) << changed;
      Form->SetCaption("岚途工具箱");
      // The alignment pass put the bars back in order.
      EXPECT_EQ(BoundsOf(Skin->Title()), Rect(0, 0, 300, 31));
      EXPECT_EQ(BoundsOf(Skin->LeftBar()), Rect(0, 31, 2, 193));
      EXPECT_EQ(BoundsOf(Skin->RightBar()), Rect(298, 31, 300, 193));
      EXPECT_EQ(BoundsOf(Skin->BottomBar()), Rect(0, 193, 300, 200));
    }
  }
}

TEST_F(FrameTest, WindowRegionCutsTheCorners) {
  Form->SetBounds(100, 100, 245, 535);
  ShowForm();
  HRGN actual = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(Form->Handle(), actual), RGN_ERROR);
  const TPoint pts[] = {{0, 3},     {3, 0},     {242, 0}, {245, 3},
                        {245, 531}, {241, 535}, {4, 535}, {0, 531}};
  HRGN expected = CreatePolygonRgn(pts, 8, ALTERNATE);
  EXPECT_TRUE(EqualRgn(actual, expected));
  // The corners are cut, the edges in between are not.
  EXPECT_FALSE(PtInRegion(actual, 0, 0));
  EXPECT_FALSE(PtInRegion(actual, 244, 0));
  EXPECT_FALSE(PtInRegion(actual, 0, 534));
  EXPECT_FALSE(PtInRegion(actual, 244, 534));
  EXPECT_TRUE(PtInRegion(actual, 3, 0));
  EXPECT_TRUE(PtInRegion(actual, 0, 3));
  EXPECT_TRUE(PtInRegion(actual, 122, 534));
  DeleteObject(actual);
  DeleteObject(expected);

  // Every resize cuts the new corners.
  Form->SetBounds(100, 100, 300, 200);
  Driver.Pump();
  actual = CreateRectRgn(0, 0, 0, 0);
  GetWindowRgn(Form->Handle(), actual);
  EXPECT_TRUE(PtInRegion(actual, 298, 100));
  EXPECT_FALSE(PtInRegion(actual, 299, 0));
  DeleteObject(actual);
}

TEST_F(FrameTest, CursorsOverTheEdgesAndCorners) {
  ShowForm();
  TControl* title = Skin->Title();
  TControl* bottom = Skin->BottomBar();
  struct Case {
    TControl* control;
    int x, y;
    S shape;
  } cases[] = {
      {title, 2, 2, S::SizeNWSE},          {title, 4, 4, S::SizeNWSE},
      {title, 296, 3, S::SizeNESW},        {title, 150, 1, S::SizeNS},
      {title, 1, 15, S::SizeWE},           {title, 298, 15, S::SizeWE},
      {title, 150, 15, S::Arrow},          {title, 5, 2, S::SizeNS},
      {bottom, 2, 3, S::SizeNESW},         {bottom, 298, 3, S::SizeNWSE},
      {bottom, 150, 5, S::SizeNS},         {bottom, 150, 1, S::Arrow},
      {bottom, 296, 5, S::Arrow},          {bottom, 295, 5, S::SizeNS},
      {Skin->LeftBar(), 1, 50, S::SizeWE}, {Skin->RightBar(), 1, 50, S::SizeWE},
  };
  for (const Case& c : cases) {
    Driver.MoveTo(Form->Handle(), 150,
                  100);  // from the middle, so that every case is a fresh entry
    Driver.MoveTo(c.control, c.x, c.y);
    EXPECT_EQ(Driver.Cursor(), c.shape) << c.control->ClassName() << " " << c.x << "," << c.y;
  }

  // Tall bottom bar: its sides size horizontally above the lower edge.
  Skin->SetMaxBtmHeightStyle(true);
  Driver.Pump();
  ASSERT_EQ(bottom->Height(), 33);
  struct Case2 {
    int x, y;
    S shape;
  } tall[] = {{2, 10, S::SizeWE},     {298, 10, S::SizeWE}, {2, 30, S::SizeNESW},
              {298, 30, S::SizeNWSE}, {150, 31, S::SizeNS}, {150, 10, S::Arrow}};
  for (const Case2& c : tall) {
    Driver.MoveTo(Form->Handle(), 150, 100);
    Driver.MoveTo(bottom, c.x, c.y);
    EXPECT_EQ(Driver.Cursor(), c.shape) << "tall " << c.x << "," << c.y;
  }

  // A maximised window, and a dialog frame, never offer sizing.
  Driver.Click(Skin->MaxButton(), 10, 9);
  ASSERT_TRUE(IsZoomed(Form->Handle()));
  for (auto [control, x, y] :
       {std::tuple<TControl*, int, int>{title, 2, 2}, {Skin->LeftBar(), 1, 50}}) {
    Driver.MoveTo(Form->Handle(), 150, 100);
    Driver.MoveTo(control, x, y);
    EXPECT_EQ(Driver.Cursor(), S::Arrow) << control->ClassName();
  }
  Driver.Click(Skin->MaxButton(), 10, 9);
  Skin->SetBorderStyle(bsDialog);
  Driver.MoveTo(Form->Handle(), 150, 100);
  Driver.MoveTo(title, 2, 2);
  EXPECT_EQ(Driver.Cursor(), S::Arrow);
}

TEST_F(FrameTest, DraggingTheTitleMovesTheWindow) {
  ShowForm();
  Driver.MoveTo(Skin->Title(), 100, 15);  // screen (200, 115)
  Driver.WhenWaiting([&] { Driver.MoveTo(230, 135); });
  Driver.WhenWaiting([&] { Driver.MoveTo(260, 165); });
  Driver.WhenWaiting([&] { Driver.Release(); });
  Driver.Press();
  EXPECT_EQ(WindowRect(), Bounds(160, 150, 300, 200));
  EXPECT_EQ(GetCapture(), nullptr);

  // A dialog frame moves too.
  Skin->SetBorderStyle(bsDialog);
  Driver.MoveTo(Skin->Title(), 100, 15);
  Driver.WhenWaiting([&] { Driver.MoveTo(Driver.ScreenPoint(Skin->Title(), 90, 5)); });
  Driver.WhenWaiting([&] { Driver.Release(); });
  Driver.Press();
  EXPECT_EQ(WindowRect(), Bounds(150, 140, 300, 200));
}

TEST_F(FrameTest, SizingFromEveryEdgeAndCorner) {
  ShowForm();
  struct Case {
    const char* name;
    std::function<TControl*()> control;
    int x, y;  // where the drag starts, in the control
    int dx, dy;
    TRect want;  // window rectangle afterwards, from Bounds(100, 100, 300, 200)
  } cases[] = {
      {"top-left", [&] { return Skin->Title(); }, 2, 2, -10, -20, Rect(90, 80, 400, 300)},
      {"top-right", [&] { return Skin->Title(); }, 297, 2, 15, -5, Rect(100, 95, 415, 300)},
      {"top", [&] { return Skin->Title(); }, 150, 1, 0, 30, Rect(100, 130, 400, 300)},
      {"title left edge", [&] { return Skin->Title(); }, 1, 15, 20, 0, Rect(120, 100, 400, 300)},
      {"title right edge", [&] { return Skin->Title(); }, 298, 15, 25, 0, Rect(100, 100, 425, 300)},
      {"left bar", [&] { return Skin->LeftBar(); }, 1, 50, -30, 0, Rect(70, 100, 400, 300)},
      {"right bar", [&] { return Skin->RightBar(); }, 1, 50, 40, 0, Rect(100, 100, 440, 300)},
      {"bottom", [&] { return Skin->BottomBar(); }, 150, 5, 0, 35, Rect(100, 100, 400, 335)},
      {"bottom-left", [&] { return Skin->BottomBar(); }, 2, 3, -12, 12, Rect(88, 100, 400, 312)},
      {"bottom-right", [&] { return Skin->BottomBar(); }, 298, 3, 50, 60, Rect(100, 100, 450, 360)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Form->SetBounds(100, 100, 300, 200);
    Driver.Pump();
    Driver.MoveTo(Form->Handle(), 150, 100);
    TPoint start = Driver.ScreenPoint(c.control(), c.x, c.y);
    Driver.MoveTo(start);
    Driver.WhenWaiting([&] { Driver.MoveTo(start.X + c.dx / 2, start.Y + c.dy / 2); });
    Driver.WhenWaiting([&] { Driver.MoveTo(start.X + c.dx, start.Y + c.dy); });
    Driver.WhenWaiting([&] { Driver.Release(); });
    Driver.Press();
    EXPECT_EQ(WindowRect(), c.want);
    // The frame follows the new size.
    EXPECT_EQ(Skin->CloseButton()->Left(), c.want.Width() - 48);
    EXPECT_EQ(Skin->BottomBar()->Top(), c.want.Height() - 7);
  }

  // The minimum size holds while sizing.
  Form->SetBounds(100, 100, 300, 200);
  Driver.Pump();
  TPoint start = Driver.ScreenPoint(Skin->BottomBar(), 298, 3);
  Driver.MoveTo(start);
  Driver.WhenWaiting([&] { Driver.MoveTo(start.X - 280, start.Y - 190); });
  Driver.WhenWaiting([&] { Driver.Release(); });
  Driver.Press();
  EXPECT_EQ(WindowRect(), Bounds(100, 100, 130, 31));
}

TEST_F(FrameTest, TheSizeGripOfTheTallBottomBarSizesFromTheCorner) {
  Skin->SetMaxBtmHeightStyle(true);
  ShowForm();
  // Inside the grip area, away from the edges: the default cursor, yet the press sizes.
  TPoint start = Driver.ScreenPoint(Skin->BottomBar(), 292, 24);
  Driver.MoveTo(start);
  EXPECT_EQ(Driver.Cursor(), S::Arrow);
  Driver.WhenWaiting([&] { Driver.MoveTo(start.X + 20, start.Y + 10); });
  Driver.WhenWaiting([&] { Driver.Release(); });
  Driver.Press();
  EXPECT_EQ(WindowRect(), Bounds(100, 100, 320, 210));

  // Outside the grip area nothing happens.
  Driver.MoveTo(Skin->BottomBar(), 150, 15);
  Driver.Click();
  EXPECT_EQ(WindowRect(), Bounds(100, 100, 320, 210));
}

TEST_F(FrameTest, SystemButtonsMaximiseRestoreMinimiseAndClose) {
  ShowForm();
  const TRect workArea = Screen->WorkAreaRect();
  ASSERT_EQ(workArea, Rect(0, 0, 1280, 994));

  Driver.Click(Skin->MaxButton(), 10, 9);
  EXPECT_TRUE(IsZoomed(Form->Handle()));
  EXPECT_EQ(Form->WindowState(), wsMaximized);
  EXPECT_EQ(WindowRect(), workArea) << "a maximised window covers the work area only";
  EXPECT_EQ(Skin->CloseButton()->Left(), 1280 - 48);

  Driver.Click(Skin->MaxButton(), 10, 9);
  EXPECT_FALSE(IsZoomed(Form->Handle()));
  EXPECT_EQ(WindowRect(), Bounds(100, 100, 300, 200));

  // Double-clicking the title does the same.
  Driver.MoveTo(Skin->Title(), 100, 15);
  Driver.WhenWaiting([&] { Driver.Release(); });  // the first press starts a drag that goes nowhere
  Driver.Press();
  Driver.Advance(50);
  Driver.Click();
  EXPECT_TRUE(IsZoomed(Form->Handle()));
  Driver.Click(Skin->MaxButton(), 10, 9);
  EXPECT_EQ(WindowRect(), Bounds(100, 100, 300, 200));

  Driver.Click(Skin->MinButton(), 10, 9);
  EXPECT_TRUE(IsIconic(Form->Handle()));
  ShowWindow(Form->Handle(), SW_RESTORE);
  Driver.Pump();

  Driver.Click(Skin->CloseButton(), 20, 9);
  EXPECT_FALSE(Form->Visible());
}

TEST_F(FrameTest, DoubleClickingADialogTitleDoesNothingSpecial) {
  Skin->SetBorderStyle(bsDialog);
  ShowForm();
  Driver.MoveTo(Skin->Title(), 100, 15);
  Driver.WhenWaiting([&] { Driver.Release(); });
  Driver.Press();
  Driver.Advance(50);
  Driver.WhenWaiting([&] { Driver.Release(); });
  Driver.Press();
  EXPECT_FALSE(IsZoomed(Form->Handle()));
  EXPECT_EQ(WindowRect(), Bounds(100, 100, 300, 200));
}

TEST_F(FrameTest, SystemButtonStatesFollowThePointer) {
  ShowForm();
  TLtSkinSysButton* close = Skin->CloseButton();
  auto face = [&] {
    auto bmp = Driver.CaptureWindow(Form->Handle());
    std::string sig;
    for (int y = 0; y < 18; ++y)
      for (int x = 252; x < 294; ++x) sig += std::to_string(bmp->Canvas()->Pixels(x, y)) + ",";
    return sig;
  };
  const std::string normal = face();
  Driver.MoveTo(close, 20, 9);
  EXPECT_TRUE(close->Hot());
  EXPECT_FALSE(close->Pressed());
  const std::string hot = face();
  Driver.Press();
  EXPECT_TRUE(close->Pressed());
  const std::string pressed = face();
  // Leaving with the button held: not hot, still pressed, drawn in the normal state.
  Driver.MoveTo(Form->Handle(), 150, 100);
  EXPECT_FALSE(close->Hot());
  EXPECT_TRUE(close->Pressed());
  EXPECT_EQ(face(), normal);
  Driver.Release();
  EXPECT_TRUE(Form->Visible()) << "releasing outside the button is no click";
  EXPECT_NE(hot, normal);
  EXPECT_NE(pressed, hot);
  EXPECT_NE(pressed, normal);
  // Coming back with the button up shows the hot state again.
  Driver.MoveTo(close, 20, 9);
  EXPECT_FALSE(close->Pressed());
  EXPECT_EQ(face(), hot);
}

TEST_F(FrameTest, MaximiseButtonShowsTheRestoreGlyphWhileMaximised) {
  ShowForm();
  auto glyph = [&] {
    auto bmp = Driver.CaptureWindow(Form->Handle());
    TRect b = Skin->MaxButton()->BoundsRect();
    std::string sig;
    for (int y = b.Top; y < b.Bottom; ++y)
      for (int x = b.Left; x < b.Right; ++x)
        sig += std::to_string(bmp->Canvas()->Pixels(x, y)) + ",";
    return sig;
  };
  const std::string normal = glyph();
  Driver.Click(Skin->MaxButton(), 10, 9);
  Driver.MoveTo(Form->Handle(), 600, 400);  // away from the button: the normal state row
  const std::string restore = glyph();
  Driver.Click(Skin->MaxButton(), 10, 9);
  Driver.MoveTo(Form->Handle(), 150, 100);
  EXPECT_NE(normal, restore);
  EXPECT_EQ(glyph(), normal);
}

TEST_F(FrameTest, PaintsTheFrameFromTheSkin) {
  ShowForm();
  TLtControlSkinManager* part = FramePart();
  ASSERT_NE(part, nullptr);
  // Title: the left end is copied, the middle is the stretched middle slice, the right end copied.
  for (int y : {4, 15, 28}) {
    EXPECT_EQ(Pixel(5, y), part->GetPixel(5, y)) << y;
    EXPECT_EQ(Pixel(150, y), part->GetPixel(8, y)) << y;
    EXPECT_EQ(Pixel(296, y), part->GetPixel(16, y)) << y;
  }
  // Side bars and the thin bottom bar.
  EXPECT_EQ(Pixel(0, 100), part->GetPixel(0, 10));
  EXPECT_EQ(Pixel(1, 100), part->GetPixel(1, 10));
  EXPECT_EQ(Pixel(299, 100), part->GetPixel(18, 10));
  // The thin bottom bar (7 rows) shows the lower rows of its 8-row slices: the outer edge and
  // the rounded corners meet the window's edge.
  EXPECT_EQ(Pixel(150, 193), part->GetPixel(8, 50));
  EXPECT_EQ(Pixel(150, 199), part->GetPixel(8, 56));
  EXPECT_EQ(Pixel(5, 196), part->GetPixel(5, 53));
  EXPECT_EQ(Pixel(296, 198), part->GetPixel(15, 55));
  // The form body: the gradient strip under the title, then the client colour.
  EXPECT_EQ(Pixel(150, 31 + 17), part->GetPixel(2, 48));
  EXPECT_EQ(Pixel(150, 120), SkinManagers.GetClientColor());
  EXPECT_EQ(Pixel(150, 192), SkinManagers.GetClientColor());
  // The window's cut corner shows the desktop, not the frame.
  EXPECT_NE(Driver.DesktopPixel(100, 100), Pixel(3, 0));

  // The caption is drawn in white, with a dark shadow below.
  auto bmp = Driver.CaptureWindow(Form->Handle());
  int white = 0, dark = 0;
  for (int y = 0; y < 29; ++y)
    for (int x = 28; x < 201; ++x) {
      TColor c = bmp->Canvas()->Pixels(x, y);
      if (c == clWhite) ++white;
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 150) ++dark;
    }
  EXPECT_GT(white, 20);
  EXPECT_GT(dark, 20);
  // The icon sits at (7, 7)-(23, 23): not the title background any more.
  int changed = 0;
  for (int y = 7; y < 23; ++y)
    for (int x = 7; x < 23; ++x)
      changed += bmp->Canvas()->Pixels(x, y) != part->GetPixel(std::min(x, 7), y);
  EXPECT_GT(changed, 40);
}

TEST_F(FrameTest, TheTallBottomBarAndItsSizeGrip) {
  Skin->SetMaxBtmHeightStyle(true);
  ShowForm();
  TLtControlSkinManager* part = FramePart();
  TLtSkinBar* bar = Skin->BottomBar();
  ASSERT_EQ(bar->BoundsRect(), Rect(0, 167, 300, 200));
  const int top = bar->Top();
  EXPECT_EQ(Pixel(150, top + 1), part->GetPixel(3, 57));    // top line
  EXPECT_EQ(Pixel(0, top + 10), part->GetPixel(0, 57));     // left edge
  EXPECT_EQ(Pixel(299, top + 10), part->GetPixel(18, 10));  // right edge
  EXPECT_EQ(Pixel(150, 199), part->GetPixel(8, 64));        // lower edge
  EXPECT_EQ(Pixel(150, top + 26), part->GetPixel(3, 60));   // body gradient, bottom row
  const TRect grip = Rect(300 - 12, top + 21, 300 - 4, top + 29);
  auto gripPixels = [&] {
    std::string s;
    for (int y = grip.Top; y < grip.Bottom; ++y)
      for (int x = grip.Left; x < grip.Right; ++x) s += std::to_string(Pixel(x, y)) + ",";
    return s;
  };
  const std::string without = gripPixels();
  Skin->SetShowSizeFlag(true);
  Driver.Pump();
  const std::string with = gripPixels();
  EXPECT_NE(without, with);
  // Key-coloured pixels of the grip leave the body showing.
  const TColor key = part->GetPixel(0, 0);
  int keyed = 0, body = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (part->GetPixel(9 + x, 41 + y) == key) {
        ++keyed;
        body += Pixel(grip.Left + x, grip.Top + y) != key;
      } else {
        EXPECT_EQ(Pixel(grip.Left + x, grip.Top + y), part->GetPixel(9 + x, 41 + y));
      }
  EXPECT_GT(keyed, 0);
  EXPECT_EQ(body, keyed);

  Skin->SetMaxBtmHeightStyle(false);
  Driver.Pump();
  EXPECT_EQ(bar->Height(), 7);
}

TEST_F(FrameTest, ChangingTheCaptionRepaintsOnlyTheCaption) {
  ShowForm();
  Driver.Pump();
  Form->SetCaption("Another caption");
  TRect update;
  ASSERT_TRUE(GetUpdateRect(Form->Handle(), &update, FALSE));
  EXPECT_EQ(update, Skin->Title()->CaptionRect());
  Driver.Pump();
}

TEST_F(FrameTest, RecolouringReachesTheWholeFrame) {
  auto* client = new LtFormClient(Form);
  client->SetParent(Form);
  client->SetAlign(alClient);
  Form->SetWidth(400);
  ShowForm();
  // Part of the form body stays uncovered: the client leaves a strip on the right.
  client->SetAlign(alNone);
  client->SetBounds(2, 31, 300, 162);
  Driver.Pump();
  TLtControlSkinManager* part = FramePart();
  const TColor titleBefore = Pixel(150, 15);
  const TColor clientBefore = Driver.ClientPixel(client->Handle(), 100, 100);
  const TColor bodyBefore = Pixel(350, 100);
  const TColor barBefore = Pixel(0, 100);
  EXPECT_EQ(clientBefore, SkinManagers.GetClientColor());

  SkinManagers.ApplyHSV(0, 180, 241);
  Driver.Pump();
  EXPECT_NE(Pixel(150, 15), titleBefore);
  EXPECT_EQ(Pixel(150, 15), part->GetPixel(8, 15));
  EXPECT_EQ(Pixel(0, 100), part->GetPixel(0, 10));
  EXPECT_NE(Pixel(0, 100), barBefore);
  EXPECT_EQ(Driver.ClientPixel(client->Handle(), 100, 100), SkinManagers.GetClientColor());
  EXPECT_NE(Driver.ClientPixel(client->Handle(), 100, 100), clientBefore);
  EXPECT_EQ(Pixel(350, 100), SkinManagers.GetClientColor());
  EXPECT_NE(Pixel(350, 100), bodyBefore);
}

TEST(FrmSkinShow, ShowingKeepsTheBottomBarBelowOtherBottomControls) {
  TLtTestDriver driver;
  TForm form(nullptr);
  form.SetBounds(40, 40, 300, 200);
  // A status strip placed before the frame exists: it would otherwise be aligned first and take
  // the very bottom.
  auto* status = new LtFormClient(&form);
  status->SetParent(&form);
  status->SetHeight(20);
  status->SetAlign(alBottom);
  auto* skin = new TLtFrmSkin(&form);
  form.Show();
  driver.Pump();
  EXPECT_EQ(skin->BottomBar()->BoundsRect(), Rect(0, 193, 300, 200));
  EXPECT_EQ(status->BoundsRect(), Rect(0, 173, 300, 193));
}

TEST(FrmSkinStyle, AFormWhoseWindowExistsLosesItsPlatformFrameAtOnce) {
  TLtTestDriver driver;
  TForm form(nullptr);
  form.SetBounds(40, 40, 260, 180);
  HWND h = form.Handle();
  ASSERT_NE(GetWindowLong(h, GWL_STYLE) & WS_CAPTION, 0);
  ASSERT_LT(form.ClientHeight(), 180);
  auto* skin = new TLtFrmSkin(&form);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & (WS_CAPTION | WS_THICKFRAME), 0u);
  EXPECT_EQ(form.ClientWidth(), 260);
  EXPECT_EQ(form.ClientHeight(), 180);
  EXPECT_EQ(skin->BottomBar()->BoundsRect(), Rect(0, 173, 260, 180));

  // What forms do right after creating the frame, and what loading does: both leave it so.
  SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) & LtFrameStyleMask);
  skin->Loaded();
  skin->Loaded();
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & (WS_CAPTION | WS_THICKFRAME), 0u);
  EXPECT_EQ(form.ClientHeight(), 180);
}

TEST(LtFormClient, PaintsTheGradientStripThenTheClientColour) {
  TLtTestDriver driver;
  TForm form(nullptr);
  form.SetBounds(50, 50, 200, 150);
  auto* client = new LtFormClient(&form);
  client->SetParent(&form);
  client->SetAlign(alClient);
  form.Show();
  driver.Pump();
  EXPECT_TRUE(client->DoubleBuffered());
  EXPECT_TRUE(client->ControlStyle().Contains(csAcceptsControls));
  TLtControlSkinManager* part = client->SkinManager();
  ASSERT_NE(part, nullptr);
  const TColor top = part->GetPixel(3, 33), bottom = part->GetPixel(2, 48);
  HWND h = client->Handle();
  // Style 2: the bottom colour at the last row of the strip, moving toward the top colour upward.
  EXPECT_EQ(driver.ClientPixel(h, 10, 17), bottom);
  if (top != bottom) {
    EXPECT_NE(driver.ClientPixel(h, 10, 0), bottom);
  }
  EXPECT_EQ(driver.ClientPixel(h, 10, 18), SkinManagers.GetClientColor());
  EXPECT_EQ(driver.ClientPixel(h, client->ClientWidth() - 1, client->ClientHeight() - 1),
            SkinManagers.GetClientColor());
}

TEST(FrmSkinLifetime, FreeingTheFrameGivesTheFormItsOwnProcedureBack) {
  TLtTestDriver driver;
  TForm form(nullptr);
  form.SetBounds(50, 50, 200, 150);
  bool shown = false;
  form.OnShow = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &form);
    shown = true;
  };
  auto* skin = new TLtFrmSkin(&form);
  form.Show();
  driver.Pump();
  EXPECT_TRUE(shown) << "the form's own show handler still runs";
  EXPECT_EQ(form.ControlCount(), 7);
  delete skin;
  EXPECT_EQ(form.ControlCount(), 0);
  EXPECT_FALSE(form.OnPaint);
  form.SetBounds(50, 50, 250, 150);  // no frame procedure runs any more
  driver.Pump();
  SkinManagers.ApplyHSV(10, 100, 200);  // the form is no longer registered with the skin
  TShippedSkinColours::Apply();
}

// Other components hook the form too (docking, a message box); the frame comes off without
// taking them along, and the form never calls into a freed frame.
TEST(FrmSkinLifetime, AFormShownAgainAfterItsFrameIsFreedRunsOnlyWhatIsLeft) {
  TLtTestDriver driver;
  TForm form(nullptr);
  form.SetBounds(50, 50, 200, 150);
  std::vector<std::string> log;
  form.OnShow = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &form);
    log.push_back("OnShow");
  };
  bool ownPaint = false;
  form.OnPaint = [&](TObject*) { ownPaint = true; };
  auto* skin = new TLtFrmSkin(&form);
  TWndProcHook later;  // hooked after the frame, so it sees the messages first
  later.Hook(&form, [&](TMessage& M, const TWndMethod& Next) {
    if (M.Msg == WM_USER + 9) log.push_back("later");
    Next(M);
  });
  auto MaxSize = [&] {
    MINMAXINFO mmi{};
    mmi.ptMaxSize = {1, 1};
    form.Perform(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    return mmi.ptMaxSize;
  };
  const TRect wa = Screen->WorkAreaRect();
  EXPECT_EQ(MaxSize(), Point(wa.Width(), wa.Height())) << "the frame answers under the later hook";
  form.Perform(WM_USER + 9);
  form.Show();
  driver.Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"later", "OnShow"}));
  form.Hide();
  driver.Pump();

  delete skin;
  log.clear();
  EXPECT_EQ(MaxSize(), Point(1, 1)) << "the frame's hook is gone";
  form.Perform(WM_USER + 9);
  EXPECT_EQ(log, std::vector<std::string>{"later"}) << "the later hook stays chained";
  form.Show();  // calls the form's own OnShow, not the freed frame's
  driver.Pump();
  EXPECT_TRUE(form.Visible());
  EXPECT_EQ(log, (std::vector<std::string>{"later", "OnShow"}));
  ASSERT_TRUE(form.OnPaint) << "the form's own painter came back";
  ownPaint = false;
  form.Invalidate();
  driver.Pump();
  EXPECT_TRUE(ownPaint);
}

TEST(FrmSkinLifetime, AHookAddedAfterTheFrameComesOffFirstAndTheFrameStillWorks) {
  TLtTestDriver driver;
  TForm form(nullptr);
  form.SetBounds(50, 50, 200, 150);
  auto* skin = new TLtFrmSkin(&form);
  int seen = 0;
  {
    TWndProcHook later(&form, [&](TMessage& M, const TWndMethod& Next) {
      ++seen;
      Next(M);
    });
    form.Show();
    driver.Pump();
  }
  EXPECT_GT(seen, 0);
  const int before = seen;
  // A handler set after the frame took OnPaint is left in place when the frame goes.
  bool laterPaint = false;
  form.OnPaint = [&](TObject*) { laterPaint = true; };
  form.SetBounds(50, 50, 245, 535);
  driver.Pump();
  EXPECT_EQ(seen, before);
  HRGN actual = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(form.Handle(), actual), RGN_ERROR);
  EXPECT_FALSE(PtInRegion(actual, 244, 534)) << "the frame still cuts the corners on resize";
  EXPECT_TRUE(PtInRegion(actual, 122, 534));
  DeleteObject(actual);
  delete skin;
  ASSERT_TRUE(form.OnPaint);
  form.Invalidate();
  driver.Pump();
  EXPECT_TRUE(laterPaint);
}
