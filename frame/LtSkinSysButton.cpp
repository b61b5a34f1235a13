/*
 * Draws one of the frame's system buttons from a strip in the button skin part, and tracks whether
 * the pointer is over it and pressed. Mouse enter, leave, down and up update the two flags and
 * repaint. Paint picks a column by kind and a row by state.
 */
#include "frame/LtSkinSysButton.h"

#include "frame/LtFrameParts.h"
#include "frame/LtFrmSkin.h"
#include "skin/LtCommonFuncs.h"

using namespace lt_frame;

TLtSkinSysButton::TLtSkinSysButton(TComponent* AOwner, int AKind)
    : TLtGraphicControl(AOwner), FKind(AKind) {
  UseSkinPart(kButtonPart);
  // The button follows the pointer without holding it: leaving it while pressed shows it raised.
  SetControlStyle(ControlStyle() - csCaptureMouse);
}

// The pressed flag follows the mouse button at each crossing, so leaving with the button held and
// coming back shows the press again.
void TLtSkinSysButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER:
      FHot = true;
      FPressed = IsMouseButtonDown();
      Invalidate();
      break;
    case CM_MOUSELEAVE:
      FHot = false;
      FPressed = IsMouseButtonDown();
      Invalidate();
      break;
    default:
      break;
  }
  TLtGraphicControl::Dispatch(Message);
}

void TLtSkinSysButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  FPressed = true;
  Invalidate();
  TLtGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TLtSkinSysButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  FPressed = false;
  Invalidate();
  TLtGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TLtSkinSysButton::Paint() {
  if (!FSkinManager) return;
  const int minW = Cfg().GetMinWidth(), maxW = Cfg().GetMaxWidth();
  int col = 0;
  switch (FKind) {
    case 0:
      col = minW + maxW * 2;
      break;
    case 1:
      col = 0;
      break;
    default: {
      TCustomForm* form = GetParentForm(this);
      bool zoomed = form && form->HandleAllocated() && IsZoomed(form->Handle());
      col = zoomed ? minW : minW + maxW;
      break;
    }
  }
  const int bh = SysBtnH();
  // Row 0 is normal, 1 hot, and 2 hot and pressed; pressed without hot draws as normal. With bh
  // 20, a hot press reads from y 40.
  const int row = (FHot && FPressed) ? 2 : (FHot ? 1 : 0);
  const TRect cr = ClientRect();
  FSkinManager->DrawPart(Canvas(), Bounds(col, row * bh, cr.Width(), bh), cr);
}
