/*
 * Draws the skinned frame's left, right and bottom bars from slices of the frame skin part, and
 * turns presses on their edges into window sizing. Paint and the mouse handlers both branch on the
 * bar's alignment. MouseMove picks a sizing cursor from where the pointer is, and MouseDown reads
 * that cursor back to choose which edge or corner StartSizing drags, so a press acts on the zone
 * the last move showed. Sizing is offered only while the frame skin says the window is sizeable
 * and not maximised.
 */
#include "frame/LtSkinBar.h"

#include <algorithm>

#include "frame/LtFrameParts.h"
#include "frame/LtFrmSkin.h"
#include "skin/GlassUtils.h"

using namespace lt_frame;

TLtSkinBar::TLtSkinBar(TComponent* AOwner, TCustomForm* AForm, TLtFrmSkin* AFrmSkin)
    : TLtGraphicControl(AOwner), FForm(AForm), FFrmSkin(AFrmSkin) {
  UseSkinPart(kFramePart);
}

// Goes through the shared frame helper with this bar's own cached value, which holds 0 until read.
int TLtSkinBar::TitleLeftR() {
  return lt_frame::TitleLeftR(FTitleLeftR);
}

// False when there is no frame skin, so a bar without one never sizes.
bool TLtSkinBar::SizingAllowed() {
  return FFrmSkin && FFrmSkin->IsSizeable() && !FFrmSkin->IsMaximized();
}

void TLtSkinBar::UpdateCursor() {
  if (Align() != alLeft && Align() != alRight) return;
  SetCursorNow(this, SizingAllowed() ? crSizeWE : crDefault);
}

// Nothing is drawn until a skin manager is set. Side bars stretch a two-pixel slice over their
// whole height.
void TLtSkinBar::Paint() {
  if (!FSkinManager) return;
  TCanvas* c = Canvas();
  const int w = Width(), h = Height();
  switch (Align()) {
    case alLeft:
      FSkinManager->DrawPart(c, Rect(0, 10, 2, 11), Rect(0, 0, w, h));
      break;
    case alRight:
      FSkinManager->DrawPart(c, Rect(17, 10, 19, 11), Rect(0, 0, w, h));
      break;
    case alBottom:
      if (FFrmSkin && FFrmSkin->MaxBtmHeightStyle()) {
        PaintTallBottom(c, w, h);
      } else {
        // The slices are 8 rows high; a lower bar shows their bottom rows, so that the outer
        // edge and the rounded corners always meet the window's edge and its cut corners.
        const int l = TitleLeftR(), top = h - 8;
        FSkinManager->DrawPart(c, Rect(0, 49, l, 57), Rect(0, top, l, top + 8));
        FSkinManager->DrawPart(c, Rect(l, 49, l + 2, 57), Rect(l, top, w - l, top + 8));
        FSkinManager->DrawPart(c, Rect(10, 49, 19, 57), Rect(w - 9, top, w, top + 8));
      }
      break;
    default:
      break;
  }
}

// The tall bottom: a 6-pixel lower edge, the side edges and a 3-pixel top line frame a vertical
// gradient between two skin pixels, and the size grip is added when the frame shows it.
void TLtSkinBar::PaintTallBottom(TCanvas* c, int w, int h) {
  TLtControlSkinManager* p = FSkinManager;
  const int l = TitleLeftR();
  // lower edge
  p->DrawPart(c, Rect(0, 59, l, 65), Rect(0, h - 6, l, h));
  p->DrawPart(c, Rect(l, 59, l + 2, 65), Rect(l, h - 6, w - l, h));
  p->DrawPart(c, Rect(10, 59, 19, 65), Rect(w - 9, h - 6, w, h));
  // side edges and the top line
  p->DrawPart(c, Rect(0, 57, 2, 58), Rect(0, 0, 2, h - 6));
  p->DrawPart(c, Rect(17, 10, 19, 11), Rect(w - 2, 0, w, h - 6));
  p->DrawPart(c, Rect(3, 56, 4, 59), Rect(2, 0, w - 2, 3));
  // body
  GradientFill(c, Rect(2, 3, w - 2, h - 6), LtGradientVertical, 1, p->GetPixel(3, 60),
               p->GetPixel(3, 58));
  if (FFrmSkin && FFrmSkin->ShowSizeFlag())
    p->DrawPartKeyed(c, Rect(9, 41, 17, 49), true, p->GetPixel(0, 0), Rect(w - 12, 21, w - 4, 29));
}

void TLtSkinBar::MouseMove(TShiftState Shift, int X, int Y) {
  TLtGraphicControl::MouseMove(Shift, X, Y);
  if (Align() != alBottom) {
    UpdateCursor();
    return;
  }
  TCursor cur = crDefault;
  if (SizingAllowed()) {
    const int w = Width(), h = Height();
    const bool tall = FFrmSkin->MaxBtmHeightStyle();
    // Example with w 300, h 8 and the short style: X 2 gives the bottom-left corner and X 298 the
    // bottom-right. X 100 with Y 6 gives the bottom edge, and X 100 with Y 4 gives no sizing.
    if (tall && Y < h - 4 && (X <= 4 || X > w - 4))
      cur = crSizeWE;
    else if (X <= 4)
      cur = crSizeNESW;
    else if (X > w - 4)
      cur = crSizeNWSE;
    else if (X < w - 4 && Y >= h - 3)
      cur = crSizeNS;
  }
  SetCursorNow(this, cur);
}

void TLtSkinBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TLtGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !SizingAllowed()) return;
  const TCursor cur = Cursor();
  if (Align() == alLeft || Align() == alRight) {
    if (cur == crSizeWE) StartSizing(FForm, Align() == alRight ? kSizeRight : kSizeLeft);
    return;
  }
  if (Align() != alBottom) return;
  switch (cur) {
    case crSizeWE:
      StartSizing(FForm, X <= 3 ? kSizeLeft : kSizeRight);
      break;
    case crSizeNWSE:
      StartSizing(FForm, kSizeBottomRight);
      break;
    case crSizeNS:
      StartSizing(FForm, kSizeBottom);
      break;
    case crSizeNESW:
      StartSizing(FForm, kSizeBottomLeft);
      break;
    default:
      // The size grip corner sizes whether or not the grip is drawn.
      if (FFrmSkin->MaxBtmHeightStyle() && X > Width() - 12 && Y >= Height() - 12)
        StartSizing(FForm, kSizeBottomRight);
      break;
  }
}
