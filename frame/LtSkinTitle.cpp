/*
 * Paints the title bar's frame slices, the form icon and a shadowed caption, and turns presses
 * into sizing from the top edge and corners or into moving the window. MouseMove chooses a sizing
 * cursor from the pointer's place, and MouseDown reads that cursor back to pick the edge, falling
 * back to a drag-move. A double click stands for the maximise button.
 */
#include "frame/LtSkinTitle.h"

#include <algorithm>

#include "frame/LtFrameParts.h"
#include "frame/LtFrmSkin.h"
#include "platform/gfx/TextDraw.h"

using namespace lt_frame;

TLtSkinTitle::TLtSkinTitle(TComponent* AOwner, TCustomForm* AForm, TLtFrmSkin* AFrmSkin)
    : TLtGraphicControl(AOwner), FForm(AForm), FFrmSkin(AFrmSkin) {
  UseSkinPart(kFramePart);
}

int TLtSkinTitle::TitleLeftR() {
  return lt_frame::TitleLeftR(FTitleLeftR);
}

bool TLtSkinTitle::SizingAllowed() {
  return FFrmSkin && FFrmSkin->IsSizeable() && !FFrmSkin->IsMaximized();
}

void TLtSkinTitle::Paint() {
  TCanvas* c = Canvas();
  const int w = Width(), h = Height();
  if (FSkinManager) {
    // Three slices: l columns from the part's left, a 2-pixel column stretched across the middle,
    // and l columns from the part's right end.
    const int l = TitleLeftR(), th = Cfg().GetTitleHeight(), pw = FSkinManager->PartWidth();
    FSkinManager->DrawPart(c, Rect(0, 0, l, th), Rect(0, 0, l, h));
    FSkinManager->DrawPart(c, Rect(l, 0, l + 2, th), Rect(l, 0, w - l, h));
    FSkinManager->DrawPart(c, Rect(pw - l, 0, pw, th), Rect(w - l, 0, w, h));
  }
  if (!FFrmSkin || !FForm) return;
  const TFormBorderStyle bs = FFrmSkin->BorderStyle();
  if (bs == bsSingle || bs == bsSizeable) {
    TIcon* icon = FForm->Icon()->Empty() ? TLtFrmSkin::FallbackIcon() : FForm->Icon();
    // A 16-pixel icon is centred vertically: with h 30, top is 7.
    const int top = (h - 16) / 2;
    if (icon && !icon->Empty()) c->StretchDraw(Rect(7, top, 23, top + 16), icon);
  }
  c->Font()->Assign(Font());
  c->Font()->SetStyle(c->Font()->Style() + fsBold);
  c->Brush()->SetStyle(bsClear);
  const std::string& text = FForm->Caption();
  const UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
  // The caption is drawn twice, black one pixel lower and then white, to give it a shadow.
  TRect shadow = FCaptionRect;
  shadow.Offset(0, 1);
  c->Font()->SetColor(clBlack);
  DrawText(c->Handle(), text, shadow, fmt);
  TRect r = FCaptionRect;
  c->Font()->SetColor(clWhite);
  DrawText(c->Handle(), text, r, fmt);
}

void TLtSkinTitle::MouseMove(TShiftState Shift, int X, int Y) {
  TLtGraphicControl::MouseMove(Shift, X, Y);
  TCursor cur = crDefault;
  if (SizingAllowed()) {
    const int w = Width();
    // Top-left is a 5-pixel square and top-right an 8-pixel one. With w 400, X 395 and Y 2 give w
    // - X of 5, so the top-right corner.
    if (X < 5 && Y < 5)
      cur = crSizeNWSE;
    else if (w - X < 8 && Y < 8)
      cur = crSizeNESW;
    else if (Y < 3)
      cur = crSizeNS;
    else if (X < 3 || X > w - 3)
      cur = crSizeWE;
  }
  SetCursorNow(this, cur);
}

void TLtSkinTitle::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TLtGraphicControl::MouseDown(Button, Shift, X, Y);
  // The platform's move and size loops follow the primary button only.
  if (Button != mbLeft || !FForm || !FForm->HandleAllocated() || !FFrmSkin) return;
  // The press's capture is dropped first so that the size or move loop started next gets the
  // mouse.
  ReleaseCapture();
  TCursor cur = SizingAllowed() ? Cursor() : crDefault;
  switch (cur) {
    case crSizeWE:
      StartSizing(FForm, X < 3 ? kSizeLeft : kSizeRight);
      break;
    case crSizeNS:
      StartSizing(FForm, kSizeTop);
      break;
    case crSizeNWSE:
      StartSizing(FForm, kSizeTopLeft);
      break;
    case crSizeNESW:
      StartSizing(FForm, kSizeTopRight);
      break;
    default:
      if (FDragEnabled && !FFrmSkin->IsMaximized())
        SendMessage(FForm->Handle(), WM_SYSCOMMAND, SC_DRAGMOVE, 0);
      break;
  }
}

void TLtSkinTitle::DblClick() {
  TLtGraphicControl::DblClick();
  if (FFrmSkin && FFrmSkin->IsSizeable() && FFrmSkin->MaxButton()) FFrmSkin->MaxButton()->Click();
}
