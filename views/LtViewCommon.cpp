#include "views/LtViewCommon.h"

#include "controls/LtLessScrollBar.h"
#include "skin/LtCommonFuncs.h"
#include "skin/LtSkinManager.h"

void LtDrawViewBackground(TCanvas* Canvas, const TRect& Band, TGraphic* Picture, TLtViewBackStyle Style,
                          TColor Fill) {
  if (Band.IsEmpty()) return;
  if (Picture == nullptr || Picture->Empty()) {
    Canvas->FillSolidRect(Band, ColorToRGB(Fill));
    return;
  }
  switch (Style) {
    case VS_Fill: {
      const int pw = Picture->Width(), ph = Picture->Height();
      const int cols = Band.Width() / pw + 1, rows = Band.Height() / ph + 1;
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
  int bottom = Cell.Top + 4;  // of the square before the first
  bool dark = true, longStep = false;
  while (bottom < Cell.Bottom - 2) {
    Canvas->FillSolidRect(Rect(Cell.Right - 2, top, Cell.Right, top + 2), dark ? ColorToRGB(Dark) : clWhite);
    bottom = top + 2;
    top += longStep ? 3 : 2;
    longStep = !longStep;
    dark = !dark;
  }
}

bool LtWheelScroll(TLtLessScrollBar* Bar, TScrollStyle Style, int Delta, int Count, int TopIndex, int PageCount) {
  if (!Bar->Visible() && (Style == ssVertical || Style == ssBoth)) return false;
  if (Delta < 0) {
    if (Count == TopIndex + PageCount && Bar->Visible())
      Bar->SetPosition(Bar->Max());
    else if (TopIndex + PageCount < Count)
      Bar->SetPosition(Bar->Position() + 1);
  } else if (TopIndex > 0) {
    Bar->SetPosition(Bar->Position() - 1);
  }
  return true;
}
