// TControl's message handlers: the mouse, the cursor, and the changes a control repaints or
// passes on for.
#include "platform/ui/Controls.h"

#include <algorithm>

#include "platform/ui/WindowSystem.h"

namespace {

// A changed cursor shows at once while the pointer rests on the control, not at the next move.
void ShowCursorIfUnderPointer(TControl* Control) {
  // A windowed control hosts itself and a windowless one uses its parent. WM_SETCURSOR is sent
  // only while the pointer is over the host window and inside the control's bounds, as the system
  // would send it on a move.
  auto* host = dynamic_cast<TWinControl*>(Control);
  if (!host) host = Control->Parent();
  if (!host || !host->HandleAllocated() || !Control->Visible()) return;
  TPoint p;
  GetCursorPos(&p);
  HWND w = host->Handle();
  if (WindowFromPoint(p) != w) return;
  if (host != Control && !Control->BoundsRect().Contains(host->ScreenToClient(p))) return;
  SendMessage(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

}  // namespace

void TControl::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_CURSORCHANGED:
      CMCursorChanged(M);
      return;
    case WM_LBUTTONDOWN:
      WMLButtonDown(M);
      return;
    case WM_LBUTTONDBLCLK:
      WMLButtonDblClk(M);
      return;
    case WM_RBUTTONDOWN:
      // Right and middle buttons only report mouse events; click, double-click and capture
      // handling are for the left button.
      ButtonDown(M, mbRight, {});
      return;
    case WM_RBUTTONDBLCLK:
      ButtonDown(M, mbRight, {ssDouble});
      return;
    case WM_MBUTTONDOWN:
      ButtonDown(M, mbMiddle, {});
      return;
    case WM_MBUTTONDBLCLK:
      ButtonDown(M, mbMiddle, {ssDouble});
      return;
    case WM_LBUTTONUP:
      WMLButtonUp(M);
      return;
    case WM_RBUTTONUP:
      ButtonUp(M, mbRight);
      return;
    case WM_MBUTTONUP:
      ButtonUp(M, mbMiddle);
      return;
    case WM_MOUSEMOVE:
      WMMouseMove(M);
      return;
    case WM_CANCELMODE:
      WMCancelMode(M);
      return;
    case CM_MOUSEENTER:
      CMMouseEnter(M);
      return;
    case CM_MOUSELEAVE:
      CMMouseLeave(M);
      return;
    case CM_HITTEST:
      // Every point inside the bounds counts as a hit; ControlAtPos skips a child that answers 0.
      M.Result = HTCLIENT;
      return;
    case CM_MOUSEWHEEL:
      CMMouseWheel(M);
      return;
    case CM_ENABLEDCHANGED:
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
    case CM_TEXTCHANGED:
      Invalidate();
      return;
    case CM_VISIBLECHANGED:
      CMVisibleChanged(M);
      return;
    case CM_PARENTFONTCHANGED:
      CMParentFontChanged(M);
      return;
    case CM_PARENTCOLORCHANGED:
      CMParentColorChanged(M);
      return;
    case WM_WINDOWPOSCHANGED:
      // A windowless control has no window procedure behind it to tell.
      return;
    default:
      DefaultHandler(M);
  }
}

void TControl::CMCursorChanged(TMessage&) {
  ShowCursorIfUnderPointer(this);
}

void TControl::WMLButtonDown(TMessage& M) {
  // The default handling runs first, then capture is taken, then csClicked marks a press whose
  // release may become a click.
  DefaultHandler(M);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  if (FControlStyle.Contains(csClickEvents)) FControlState << csClicked;
  DoMouseDown(M, mbLeft, {});
}

void TControl::WMLButtonDblClk(TMessage& M) {
  DefaultHandler(M);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  // A double click fires DblClick at once and does not set csClicked, so its release produces no
  // Click.
  if (FControlStyle.Contains(csClickEvents)) DblClick();
  DoMouseDown(M, mbLeft, {ssDouble});
}

void TControl::ButtonDown(TMessage& M, TMouseButton Button, TShiftState Shift) {
  DefaultHandler(M);
  DoMouseDown(M, Button, Shift);
}

void TControl::WMLButtonUp(TMessage& M) {
  DefaultHandler(M);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
  if (FControlState.Contains(csClicked)) {
    // The flag clears on every release; Click fires only when the release lands inside the client
    // rectangle, so dragging off first cancels the click.
    FControlState >> csClicked;
    if (ClientRect().Contains(M.Pos())) Click();
  }
  DoMouseUp(M, mbLeft);
}

void TControl::ButtonUp(TMessage& M, TMouseButton Button) {
  DefaultHandler(M);
  DoMouseUp(M, Button);
}

void TControl::WMMouseMove(TMessage& M) {
  DefaultHandler(M);
  if (!FControlStyle.Contains(csNoStdEvents))
    MouseMove(KeysToShiftState(static_cast<WORD>(M.WParam)), M.XPos(), M.YPos());
}

void TControl::WMCancelMode(TMessage&) {
  // Cancel mode drops the capture and the pending click, but only for a control that holds the
  // capture.
  if (MouseCapture()) {
    SetMouseCapture(false);
    FControlState >> csClicked;
  }
}

// A message about a child (non-zero LParam) is not this control's own enter or leave.
void TControl::CMMouseEnter(TMessage& M) {
  if (M.LParam == 0 && OnMouseEnter) OnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage& M) {
  if (M.LParam == 0 && OnMouseLeave) OnMouseLeave(this);
}

void TControl::CMMouseWheel(TMessage& M) {
  // The low word of WParam holds the key flags and the high word the signed wheel delta; a
  // non-zero result tells the sender the wheel was handled.
  TShiftState shift = KeysToShiftState(LOWORD(M.WParam));
  int delta = GET_WHEEL_DELTA_WPARAM(M.WParam);
  M.Result = DoMouseWheel(shift, delta, M.Pos()) ? 1 : 0;
}

void TControl::CMVisibleChanged(TMessage&) {
  // Invalidates whatever the new visibility; the rectangle is erased unless the control is now
  // visible and opaque, so a hidden control's area is redrawn from behind.
  InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque));
}

void TControl::CMParentFontChanged(TMessage&) {
  if (FParentFont && FParent) {
    // The flag stops the font's change callback from clearing FParentFont for this copy.
    FFontChanging = true;
    FFont.Assign(FParent->Font());
    FFontChanging = false;
  }
}

void TControl::CMParentColorChanged(TMessage&) {
  if (FParentColor && FParent) {
    FColor = FParent->Color();
    Perform(CM_COLORCHANGED);
    // Set again after the change message so the control still follows its parent's color.
    FParentColor = true;
  }
}

void TControl::DefaultHandler(TMessage& M) {
  switch (M.Msg) {
    case WM_GETTEXT: {
      const std::string& t = GetText();
      char* buf = reinterpret_cast<char*>(M.LParam);
      int max = static_cast<int>(M.WParam);
      if (!buf || max <= 0) return;
      // Copies at most WParam minus 1 bytes plus a terminator and returns the count: text Hello
      // with WParam 4 writes Hel and returns 3.
      int n = std::min<int>(static_cast<int>(t.size()), max - 1);
      std::copy(t.begin(), t.begin() + n, buf);
      buf[n] = 0;
      M.Result = n;
      return;
    }
    case WM_GETTEXTLENGTH:
      M.Result = static_cast<LRESULT>(GetText().size());
      return;
    case WM_SETTEXT:
      // A null LParam sets empty text.
      FText =
          reinterpret_cast<const char*>(M.LParam) ? reinterpret_cast<const char*>(M.LParam) : "";
      M.Result = 1;
      return;
  }
}
