#include "controls/LtLessScrollBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/backend/headless/TestDriver.h"
#include "platform/os/Resources.h"
#include "platform/ui/Forms.h"

namespace {

const TColor kBack = RGB(226, 234, 240);

// A form with one bar on it and a record of the bar's events.
class ScrollBarTest : public testing::Test {
 protected:
  void SetUp() override {
    Form = new TForm(nullptr);
    Form->SetBounds(100, 100, 320, 260);
    Form->SetColor(kBack);
    Form->Show();
    Driver.Pump();
  }
  void TearDown() override { delete Form; }

  TLtLessScrollBar* Make(TScrollBarKind Kind, int L, int T, int W, int H) {
    auto* b = new TLtLessScrollBar(Form);
    b->SetKind(Kind);
    b->SetBounds(L, T, W, H);
    b->SetParent(Form);
    b->OnChange = [this, b](TObject*) {
      Events.push_back("change " + std::to_string(b->Position()));
    };
    b->OnLastChange = [this](TObject*) { Events.push_back("last"); };
    b->OnPageUp = [this](TObject*) { Events.push_back("pageup"); };
    b->OnPageDown = [this](TObject*) { Events.push_back("pagedown"); };
    Driver.Pump();
    return b;
  }

  // The bar's pixels in form client coordinates.
  std::unique_ptr<TBitmap> Shot() {
    Driver.Pump();
    auto shot = Driver.CaptureWindow(Form->Handle());
    Origin = Driver.ClientOriginInWindow(Form->Handle());
    return shot;
  }
  TColor At(TBitmap& Shot, int X, int Y) {
    return Shot.Canvas()->Pixels(Origin.X + X, Origin.Y + Y) & 0xFFFFFF;
  }

  // What a cell of the skin part looks like drawn over the form's colour,
  // stretched to Size: the reference for one arrow in one state.
  std::unique_ptr<TBitmap> Cell(const TRect& Source, TSize Size) {
    auto bmp = std::make_unique<TBitmap>(Size.cx, Size.cy);
    bmp->Canvas()->FillSolidRect(Rect(0, 0, Size.cx, Size.cy), kBack);
    SkinManagers.GetPart("ScrollBar", nullptr)
        ->DrawPartKeyed(bmp->Canvas(), Source, false, clNone, Rect(0, 0, Size.cx, Size.cy));
    return bmp;
  }
  // Whether the shot shows Expected at R (form client coordinates).
  bool Shows(TBitmap& Shot, const TRect& R, TBitmap& Expected) {
    for (int y = 0; y < R.Height(); ++y)
      for (int x = 0; x < R.Width(); ++x)
        if (At(Shot, R.Left + x, R.Top + y) != (Expected.Canvas()->Pixels(x, y) & 0xFFFFFF))
          return false;
    return true;
  }

  TLtTestDriver Driver;
  TForm* Form = nullptr;
  TPoint Origin;
  std::vector<std::string> Events;
};

using Strings = std::vector<std::string>;

}  // namespace

// --- layout --------------------------------------------------------------------------------------

struct LayoutCase {
  const char* Name;
  TScrollBarKind Kind;
  int W, H, Min, Max, Page, Position;
  int ThumbFrom, ThumbTo;  // along the bar
  int StoredPosition;
};

TEST(ScrollBarLayout, ThumbLengthAndPlaceRoundTiesToEven) {
  const LayoutCase cases[] = {
      // Track 168: length round(168 * 10 / 100) = 17, half 8, so 16 pixels are drawn.
      {"page of ten, top", sbVertical, 16, 200, 0, 99, 10, 0, 16, 32, 0},
      {"page of ten, last position", sbVertical, 16, 200, 0, 99, 10, 90, 168, 184, 90},
      {"position past the last page is clamped", sbVertical, 16, 200, 0, 99, 10, 95, 168, 184, 90},
      // 168 * 20 / 100 = 33.6 rounds to 34, half 17 (truncating would give 33, half 16).
      {"length is rounded, not cut", sbVertical, 16, 200, 0, 99, 20, 0, 16, 50, 0},
      // Span 100, ratio 1/200: offset 0.5 -> 0; ratio 3/200: 1.5 -> 2.
      {"offset tie down to even", sbHorizontal, 148, 16, 0, 200, 0, 1, 16, 32, 1},
      {"offset tie up to even", sbHorizontal, 148, 16, 0, 200, 0, 3, 18, 34, 3},
      {"no page, at the end", sbHorizontal, 148, 16, 0, 200, 0, 200, 116, 132, 200},
      {"empty range shows the thumb at the start", sbHorizontal, 148, 16, 5, 5, 0, 5, 16, 32, 5},
      {"page covering the range fills the track", sbVertical, 16, 200, 0, 9, 10, 0, 16, 184, 0},
      // Not a usable configuration, but the thumb must stay inside its track.
      {"page larger than the range fills the track", sbVertical, 16, 200, 0, 9, 25, 3, 16, 184, 0},
      {"upside-down range keeps the position at Min", sbHorizontal, 148, 16, 50, 10, 0, 30, 16, 32,
       50},
      {"horizontal page with a negative divisor sits at the end", sbHorizontal, 148, 16, 0, 3, 8, 0,
       16, 132, 0},
  };
  TLtLessScrollBar bar(nullptr);
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.Name);
    bar.SetKind(c.Kind);
    bar.SetBounds(0, 0, c.W, c.H);
    bar.SetParams(c.Min, c.Max, c.Position, c.Page);
    EXPECT_EQ(bar.Position(), c.StoredPosition);
    bar.UpdateLayout();
    const TRect t = bar.Part(TLtLessScrollBar::kThumb).Rect;
    const bool horizontal = c.Kind == sbHorizontal;
    EXPECT_EQ(horizontal ? t.Left : t.Top, c.ThumbFrom);
    EXPECT_EQ(horizontal ? t.Right : t.Bottom, c.ThumbTo);
    // Across the bar the thumb takes the track's full thickness.
    EXPECT_EQ(horizontal ? t.Height() : t.Width(), horizontal ? c.H : c.W);
  }
}

TEST(ScrollBarLayout, ArrowsAndTrackFollowTheKind) {
  TLtLessScrollBar bar(nullptr);
  EXPECT_EQ(bar.Kind(), sbHorizontal);
  EXPECT_EQ(bar.Width(), 200);
  EXPECT_EQ(bar.Height(), 16);
  EXPECT_EQ(bar.Min(), 0);
  EXPECT_EQ(bar.Max(), 100);
  EXPECT_EQ(bar.PageSize(), 0);
  EXPECT_FALSE(bar.ControlStyle().Contains(csOpaque)) << "the host must show through";
  bar.UpdateLayout();
  EXPECT_EQ(bar.Part(TLtLessScrollBar::kFirstArrow).Rect, Rect(0, 0, 16, 16));
  EXPECT_EQ(bar.Part(TLtLessScrollBar::kSecondArrow).Rect, Rect(184, 0, 200, 16));
  EXPECT_EQ(bar.TrackRect(), Rect(16, 0, 184, 16));
  bar.SetKind(sbVertical);
  bar.SetBounds(0, 0, 20, 100);
  bar.UpdateLayout();
  EXPECT_EQ(bar.Part(TLtLessScrollBar::kFirstArrow).Rect, Rect(0, 0, 20, 16));
  EXPECT_EQ(bar.Part(TLtLessScrollBar::kSecondArrow).Rect, Rect(0, 84, 20, 100));
  EXPECT_EQ(bar.TrackRect(), Rect(0, 16, 20, 84));
}

// --- range setters
// ---------------------------------------------------------------------------------

TEST_F(ScrollBarTest, OnlyThePositionSetterRaisesOnChange) {
  TLtLessScrollBar* b = Make(sbVertical, 10, 10, 16, 200);
  b->SetParams(0, 99, 200, 10);
  EXPECT_EQ(b->Position(), 90);
  b->SetMax(50);  // with a page: 50 - 0 < 10 + 90, so 50 - 0 - 10 + 1
  EXPECT_EQ(b->Position(), 41);
  b->SetMin(45);
  EXPECT_EQ(b->Position(), 45);
  b->SetParams(0, 100, 7, 0);
  b->SetMax(5);  // without a page the position comes down to Max
  EXPECT_EQ(b->Position(), 5);
  EXPECT_TRUE(Events.empty());

  b->SetPosition(3);
  b->SetPosition(3);  // no change, no event
  b->SetPosition(-4);
  b->SetPosition(99);
  EXPECT_EQ(Events, (Strings{"change 3", "change 0", "change 5"}));

  // A page is taken only when it fits from the current position on.
  b->SetParams(0, 9, 4, 0);
  b->SetPageSize(6);
  EXPECT_EQ(b->PageSize(), 6);
  b->SetPageSize(7);
  EXPECT_EQ(b->PageSize(), 6);
  b->SetPageSize(-3);
  EXPECT_EQ(b->PageSize(), 0) << "a negative page clamps to none";
}

// --- painting ------------------------------------------------------------------------------------

TEST_F(ScrollBarTest, EachPartPaintsItsStateCellFromTheSkin) {
  TLtLessScrollBar* b = Make(sbHorizontal, 20, 20, 200, 16);
  b->SetParams(0, 100, 0, 0);
  const TRect first = Rect(20, 20, 36, 36), second = Rect(204, 20, 220, 36);
  // Horizontal arrows: rows 0 and 32; normal, hot and pressed columns 0, 16, 32.
  auto shot = Shot();
  EXPECT_TRUE(Shows(*shot, first, *Cell(Rect(0, 0, 16, 16), {16, 16})));
  EXPECT_TRUE(Shows(*shot, second, *Cell(Rect(0, 32, 16, 48), {16, 16})));

  Driver.MoveTo(b, 192, 8);
  shot = Shot();
  EXPECT_EQ(b->HotPart(), TLtLessScrollBar::kSecondArrow);
  EXPECT_TRUE(Shows(*shot, second, *Cell(Rect(16, 32, 32, 48), {16, 16})));
  EXPECT_TRUE(Shows(*shot, first, *Cell(Rect(0, 0, 16, 16), {16, 16})));

  Driver.Press();
  shot = Shot();
  EXPECT_TRUE(Shows(*shot, second, *Cell(Rect(32, 32, 48, 48), {16, 16})));
  Driver.Release();
  shot = Shot();
  EXPECT_TRUE(Shows(*shot, second, *Cell(Rect(16, 32, 32, 48), {16, 16})))
      << "released under the pointer: hot";

  Driver.MoveTo(5, 5);  // off the bar
  shot = Shot();
  EXPECT_EQ(b->HotPart(), -1);
  EXPECT_TRUE(Shows(*shot, second, *Cell(Rect(0, 32, 16, 48), {16, 16})));

  // The track strip lies between the arrows; its colours come from the
  // bitmap unrecoloured, one row per pixel row of the bar.
  TBitmap strip;
  ASSERT_TRUE(LtLoadBitmapResource(strip, "ScrollBarBgH"));
  for (int y = 0; y < 16; ++y)
    EXPECT_EQ(At(*shot, 150, 20 + y), strip.Canvas()->Pixels(0, y) & 0xFFFFFF) << y;
}

TEST_F(ScrollBarTest, AWideVerticalBarKeepsASixteenPixelStripAndStretchesItsCells) {
  TLtLessScrollBar* b = Make(sbVertical, 20, 20, 24, 120);
  b->SetParams(0, 10, 10, 0);  // thumb at the bottom, out of the way
  auto shot = Shot();
  TBitmap strip;
  ASSERT_TRUE(LtLoadBitmapResource(strip, "ScrollBarBgV"));
  for (int x = 0; x < 16; ++x)
    EXPECT_EQ(At(*shot, 20 + x, 60), strip.Canvas()->Pixels(x, 0) & 0xFFFFFF) << x;
  for (int x = 16; x < 24; ++x) EXPECT_EQ(At(*shot, 20 + x, 60), ColorToRGB(kBack) & 0xFFFFFF) << x;
  EXPECT_TRUE(Shows(*shot, Rect(20, 20, 44, 36), *Cell(Rect(48, 0, 64, 16), {24, 16})));
}

// --- repeating -----------------------------------------------------------------------------------

TEST_F(ScrollBarTest, HoldingAnArrowRepeatsAfterHalfASecondAndPausesOffTheArrow) {
  TLtLessScrollBar* b = Make(sbVertical, 20, 20, 16, 200);
  b->SetParams(0, 1000, 0, 0);
  Driver.MoveTo(b, 8, 192);
  Driver.Press();
  EXPECT_EQ(b->Position(), 1) << "one step at once";
  Driver.Advance(549);
  EXPECT_EQ(b->Position(), 1);
  Driver.Advance(1);
  EXPECT_EQ(b->Position(), 2) << "the next 550 ms after the press";
  Driver.Advance(50);
  EXPECT_EQ(b->Position(), 3);
  Driver.Advance(100);
  EXPECT_EQ(b->Position(), 5) << "then every 50 ms";

  Driver.MoveTo(b, 8, 100);  // off the arrow, button still down
  Driver.Advance(300);
  EXPECT_EQ(b->Position(), 5) << "paused off the arrow";
  Driver.MoveTo(b, 8, 190);
  Driver.Advance(49);
  EXPECT_EQ(b->Position(), 5);
  Driver.Advance(1);
  EXPECT_EQ(b->Position(), 6) << "resumed at the fast rate";

  Driver.MoveTo(5, 5);
  Driver.MoveTo(b, 8, 190);
  Driver.Release();
  Driver.Advance(500);
  EXPECT_EQ(b->Position(), 6) << "stopped on release";
  EXPECT_EQ(b->RepeatMode(), TLtLessScrollBar::rmNone);

  // The first arrow steps the other way; a handler replaces the step.
  int replaced = 0;
  b->OnDownButtonClick = [&](TObject*) { ++replaced; };
  Driver.MoveTo(b, 8, 8);
  Driver.Click();
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(b->Position(), 6);
  b->OnDownButtonClick = nullptr;
  Driver.Advance(600);  // no double click with the next press
  Driver.Click();
  EXPECT_EQ(b->Position(), 5);
}

TEST_F(ScrollBarTest, HoldingTheTrackPagesUntilTheThumbPassesThePointer) {
  TLtLessScrollBar* b = Make(sbVertical, 20, 20, 16, 200);
  b->SetParams(0, 99, 0, 10);  // thumb 16..32
  Driver.MoveTo(b, 8, 60);
  Driver.Press();
  EXPECT_EQ(b->Position(), 1);
  EXPECT_EQ(Events, (Strings{"change 1", "pagedown"}));
  Driver.Advance(550);
  EXPECT_EQ(b->Position(), 2);
  // Each step moves the thumb by about 1.7 pixels; it stops once its bottom
  // edge is no longer above the pointer.
  Driver.Advance(5000);
  b->UpdateLayout();
  const TRect thumb = b->Part(TLtLessScrollBar::kThumb).Rect;
  EXPECT_GE(thumb.Bottom, 60);
  EXPECT_LT(thumb.Bottom - 2, 60);
  EXPECT_EQ(b->RepeatMode(), TLtLessScrollBar::rmNone);
  const int stopped = b->Position();
  Driver.Advance(500);
  EXPECT_EQ(b->Position(), stopped);
  Driver.Release();

  // Leaving the bar during a page repeat ends it.
  Events.clear();
  Driver.MoveTo(b, 8, 22);
  Driver.Press();
  EXPECT_EQ(Events, (Strings{"change " + std::to_string(stopped - 1), "pageup"}));
  Driver.MoveTo(5, 5);
  Driver.Advance(2000);
  EXPECT_EQ(b->Position(), stopped - 1);
  Driver.Release();
}

// --- dragging ------------------------------------------------------------------------------------

TEST_F(ScrollBarTest, DraggingTheThumbReachesTheLastPageAndReportsTheRelease) {
  TLtLessScrollBar* b = Make(sbVertical, 20, 20, 16, 200);
  b->SetParams(0, 99, 0, 10);
  Driver.MoveTo(b, 8, 24);
  Driver.Press();
  EXPECT_TRUE(b->Dragging());
  Driver.MoveTo(b, 8, 24 + 76);  // half of the 152-pixel span
  EXPECT_EQ(b->Position(), 45);
  Driver.MoveTo(b, 8, 400);  // far past the end
  EXPECT_EQ(b->Position(), 90);
  Driver.MoveTo(b, 8, 401);
  Driver.Release();
  EXPECT_EQ(Events, (Strings{"change 45", "change 90", "last"}));

  // A press and release without moving still reports the release; the right
  // button does nothing at all.
  Events.clear();
  b->UpdateLayout();
  const TPoint thumb = b->Part(TLtLessScrollBar::kThumb).Rect.CenterPoint();
  Driver.Advance(1000);
  Driver.MoveTo(b, thumb.X, thumb.Y);
  Driver.Click();
  EXPECT_EQ(Events, (Strings{"last"}));
  Driver.Click(LtPointerButton::Right);
  EXPECT_EQ(Events, (Strings{"last"}));

  // An empty range cannot be dragged anywhere.
  b->SetParams(7, 7, 7, 0);
  Driver.Advance(1000);
  Driver.MoveTo(b, 8, 24);
  Driver.Press();
  Driver.MoveTo(b, 8, 150);
  Driver.Release();
  EXPECT_EQ(b->Position(), 7);
}

// --- wheel and life time
// ---------------------------------------------------------------------------

TEST_F(ScrollBarTest, TheWheelStepsOnlyWhenTheHostHasTheFocus) {
  auto* host = new TCustomControl(Form);
  host->SetBounds(10, 10, 100, 220);
  host->SetParent(Form);
  auto* b = new TLtLessScrollBar(Form);
  b->SetKind(sbVertical);
  b->SetBounds(80, 0, 16, 200);
  b->SetParent(host);
  b->SetParams(0, 50, 10, 0);
  Driver.Pump();
  Driver.MoveTo(b, 8, 100);
  Driver.Wheel(-120);
  EXPECT_EQ(b->Position(), 10) << "the host has no focus";
  host->SetFocus();
  Driver.Wheel(-120);
  EXPECT_EQ(b->Position(), 11);
  Driver.Wheel(120);
  Driver.Wheel(120);
  EXPECT_EQ(b->Position(), 9);
}

TEST_F(ScrollBarTest, DestroyingABarWhileItRepeatsStopsItsTimer) {
  TLtLessScrollBar* b = Make(sbHorizontal, 20, 20, 200, 16);
  int changes = 0;
  b->OnChange = [&](TObject*) { ++changes; };
  Driver.MoveTo(b, 192, 8);
  Driver.Press();
  EXPECT_EQ(changes, 1);
  delete b;
  Driver.Advance(2000);  // a timer left behind would call into the freed bar
  Driver.Release();
  EXPECT_EQ(changes, 1);
}
