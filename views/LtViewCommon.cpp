/*
 * Implements the painting and scrolling helpers shared by the item views. The painting helpers
 * keep no state and draw straight onto the canvas they are given. The scroll helpers all work
 * through a view's TLtLessScrollBar. LtCreateViewBars makes the bars, and LtSyncViewBar sets their
 * range and visibility after each layout. LtWheelScroll and LtPickRow move the bar and expect the
 * host's OnChange to update its top row during that move.
 */
#include "views/LtViewCommon.h"

#include <algorithm>

#include "controls/LtLessScrollBar.h"
#include "platform/gfx/TextDraw.h"
#include "skin/LtCommonFuncs.h"
#include "skin/LtSkinManager.h"

void LtDrawViewBackground(TCanvas* Canvas, const TRect& Band, TGraphic* Picture,
                          TLtViewBackStyle Style, TColor Fill) {
  if (Band.IsEmpty()) return;
  if (Picture == nullptr || Picture->Empty()) {
    Canvas->FillSolidRect(Band, ColorToRGB(Fill));
    return;
  }
  switch (Style) {
    case VS_Fill: {
      const int pw = Picture->Width(), ph = Picture->Height();
      // The + 1 covers a partly shown tile: a band 100 wide with a 30-wide picture gets 100 / 30 +
      // 1 = 4 columns, and the clip trims the fourth.
      const int cols = Band.Width() / pw + 1, rows = Band.Height() / ph + 1;
      // The clip keeps the last row and column of tiles inside Band; RestoreDC(-1) brings back the
      // caller's clip region.
      Canvas->SaveDC();
      Canvas->IntersectClipRect(Band);
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) Canvas->Draw(Band.Left + c * pw, Band.Top + r * ph, Picture);
      Canvas->RestoreDC(-1);
      return;
    }
    case VS_Stretch:
      Canvas->StretchDraw(Band, Picture);
      return;
    case VS_None:
      Canvas->FillSolidRect(Band, clWhite);
      return;
  }
}

TColor LtViewFrameColor(TLtControlSkinManager* Part, TColor Fallback) {
  if (Part == nullptr || Part->PartEmpty()) return Fallback;
  return MixColor(Part->GetPixel(0, 6), Part->GetPixel(1, 6), 67);
}

void LtDrawMenuSelection(TLtControlSkinManager* Menu, TCanvas* Canvas, const TRect& R) {
  if (Menu != nullptr) Menu->DrawPart(Canvas, Rect(3, 18, 5, 38), R);
}

void LtDrawExpandBox(TCanvas* Canvas, int X, int Y, bool Expanded) {
  Canvas->Pen()->SetColor(RGB(153, 153, 204));
  Canvas->Pen()->SetStyle(psSolid);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(clWhite);
  Canvas->Rectangle(X, Y, X + 9, Y + 9);
  Canvas->MoveTo(X + 2, Y + 4);
  Canvas->LineTo(X + 7, Y + 4);
  if (!Expanded) {
    Canvas->MoveTo(X + 4, Y + 2);
    Canvas->LineTo(X + 4, Y + 7);
  }
  Canvas->Brush()->SetStyle(bsClear);
}

void LtDrawHeaderSeparator(TCanvas* Canvas, const TRect& Cell, TColor Dark) {
  int top = Cell.Top + 5;
  // Starts as if a square ended at Top + 4. For Top 0 and Bottom 20, squares get tops 5, 7, 10,
  // 12, 15 and 17. The next one is not drawn because the previous square ends at 19, which is not
  // below 18.
  int bottom = Cell.Top + 4;  // of the square before the first
  bool dark = true, longStep = false;
  while (bottom < Cell.Bottom - 2) {
    Canvas->FillSolidRect(Rect(Cell.Right - 2, top, Cell.Right, top + 2),
                          dark ? ColorToRGB(Dark) : clWhite);
    bottom = top + 2;
    top += longStep ? 3 : 2;
    longStep = !longStep;
    dark = !dark;
  }
}

bool LtWheelScroll(TLtLessScrollBar* Bar, TScrollStyle Style, int Delta, int Count, int TopIndex,
                   int PageCount) {
  // A hidden bar under a style that allows one means every row fits, so the wheel is refused with
  // false.
  if (!Bar->Visible() && (Style == ssVertical || Style == ssBoth)) return false;
  if (Delta < 0) {
    // Jumps to Max when the last page ends exactly at Count. For example, Count 10 with top 7 and
    // page 3 gives 7 + 3 = 10.
    if (Count == TopIndex + PageCount && Bar->Visible())
      Bar->SetPosition(Bar->Max());
    else if (TopIndex + PageCount < Count)
      Bar->SetPosition(Bar->Position() + 1);
  } else if (TopIndex > 0) {
    Bar->SetPosition(Bar->Position() - 1);
  }
  return true;
}

int LtSyncViewBar(TLtLessScrollBar* Bar, TWinControl* Host, TScrollStyle Style, int Count,
                  int PageCount) {
  // Includes Count 0. Resetting the position makes a later overflow start from the first row.
  if (PageCount >= Count) {
    Bar->SetPosition(0);
    Bar->SetVisible(false);
    return 0;
  }
  // Passes the current position back in, so scrolling survives a re-layout that still overflows.
  Bar->SetParams(0, Count - 1, Bar->Position(), PageCount);
  if (Style == ssVertical || Style == ssBoth) {
    Bar->SetVisible(true);
    // Places the bar at Host's right edge before Realign re-lays Host's aligned children.
    Bar->SetLeft(Host->Width());
    Host->Realign();
    Bar->Invalidate();
  } else {
    Bar->SetVisible(false);
  }
  return Bar->Position();
}

int LtPickRow(const std::vector<TRect>& Rows, TLtLessScrollBar* Bar, TPoint P, int Count,
              int PageCount, const int& TopIndex, int Current, int BelowWithoutBar) {
  // Boundary row index. Count 3 with PageCount 5 gives 2, so a press below row 2 counts as below
  // the list.
  const int last = std::min(PageCount, Count) - 1;
  if (Rows.empty() || last < 0) return Current;
  // The min guards against Rows holding fewer rects than the boundary index.
  if (P.Y > Rows[static_cast<size_t>(std::min(last, static_cast<int>(Rows.size()) - 1))].Bottom) {
    if (!Bar->Visible()) return BelowWithoutBar;
    Bar->SetPosition(Bar->Position() + 1);
    // TopIndex is a reference read after the move. With top 4 moved to 5 and page 6, this gives
    // 10, capped at Count - 1.
    return std::min(TopIndex + PageCount - 1, Count - 1);
  }
  if (P.Y < Rows.front().Top) {
    if (!Bar->Visible()) return Current;
    Bar->SetPosition(Bar->Position() - 1);
    return Current > 0 ? Current - 1 : Current;
  }
  for (size_t k = 0; k < Rows.size(); ++k)
    if (Rows[k].Contains(P)) return static_cast<int>(k) + TopIndex;
  return Current;
}

void LtDrawCaption(TCanvas* Canvas, std::string_view Text, TRect R, TAlignment A) {
  const UINT align = A == taLeftJustify ? DT_LEFT : A == taRightJustify ? DT_RIGHT : DT_CENTER;
  DrawText(Canvas, Text, R, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | align);
}

void LtCreateViewBars(TWinControl* Host, const TNotifyEvent& OnChange, TLtLessScrollBar*& Vert,
                      TLtLessScrollBar*& Horz) {
  constexpr int kThickness = 16;
  // Each bar starts hidden, parented to Host and wired to OnChange. The 100-pixel length lasts
  // only until its alignment resizes it.
  auto make = [&](TScrollBarKind Kind, TAlign Align) {
    auto* bar = new TLtLessScrollBar(Host);
    bar->SetKind(Kind);
    bar->SetVisible(false);
    bar->SetBounds(0, 0, Kind == sbVertical ? kThickness : 100,
                   Kind == sbVertical ? 100 : kThickness);
    bar->SetAlign(Align);
    bar->SetParent(Host);
    bar->OnChange = OnChange;
    return bar;
  };
  Vert = make(sbVertical, alRight);
  Horz = make(sbHorizontal, alBottom);
}
