// TControl's message handlers: the mouse, the cursor, and the changes a control repaints or
// passes on for.
#include "platform/ui/Controls.h"

#include <algorithm>

#include "platform/ui/WindowSystem.h"

namespace {

// A changed cursor shows at once while the pointer rests on the control, not at the next move.
void ShowCursorIfUnderPointer(TControl* Control) {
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
      ShowCursorIfUnderPointer(this);
      return;
    case WM_LBUTTONDOWN:
      DefaultHandler(M);
      if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
      if (FControlStyle.Contains(csClickEvents)) FControlState << csClicked;
      DoMouseDown(M, mbLeft, {});
      return;
    case WM_LBUTTONDBLCLK:
      DefaultHandler(M);
      if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
      if (FControlStyle.Contains(csClickEvents)) DblClick();
      DoMouseDown(M, mbLeft, {ssDouble});
      return;
    case WM_RBUTTONDOWN:
      DefaultHandler(M);
      DoMouseDown(M, mbRight, {});
      return;
    case WM_RBUTTONDBLCLK:
      DefaultHandler(M);
      DoMouseDown(M, mbRight, {ssDouble});
      return;
    case WM_MBUTTONDOWN:
      DefaultHandler(M);
      DoMouseDown(M, mbMiddle, {});
      return;
    case WM_MBUTTONDBLCLK:
      DefaultHandler(M);
      DoMouseDown(M, mbMiddle, {ssDouble});
      return;
    case WM_LBUTTONUP:
      DefaultHandler(M);
      if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
      if (FControlState.Contains(csClicked)) {
        FControlState >> csClicked;
        if (ClientRect().Contains(M.Pos())) Click();
      }
      DoMouseUp(M, mbLeft);
      return;
    case WM_RBUTTONUP:
      DefaultHandler(M);
      DoMouseUp(M, mbRight);
      return;
    case WM_MBUTTONUP:
      DefaultHandler(M);
      DoMouseUp(M, mbMiddle);
      return;
    case WM_MOUSEMOVE:
      DefaultHandler(M);
      if (!FControlStyle.Contains(csNoStdEvents))
        MouseMove(KeysToShiftState(static_cast<WORD>(M.WParam)), M.XPos(), M.YPos());
      return;
    case WM_CANCELMODE:
      if (MouseCapture()) {
        SetMouseCapture(false);
        FControlState >> csClicked;
      }
      return;
    case CM_MOUSEENTER:
      if (M.LParam == 0 && OnMouseEnter) OnMouseEnter(this);
      return;
    case CM_MOUSELEAVE:
      if (M.LParam == 0 && OnMouseLeave) OnMouseLeave(this);
      return;
    case CM_HITTEST:
      M.Result = HTCLIENT;
      return;
    case CM_MOUSEWHEEL: {
      TShiftState shift = KeysToShiftState(LOWORD(M.WParam));
      int delta = GET_WHEEL_DELTA_WPARAM(M.WParam);
      M.Result = DoMouseWheel(shift, delta, M.Pos()) ? 1 : 0;
      return;
    }
    case CM_ENABLEDCHANGED:
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
    case CM_TEXTCHANGED:
      Invalidate();
      return;
    case CM_VISIBLECHANGED:
      InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque));
      return;
    case CM_PARENTFONTCHANGED:
      if (FParentFont && FParent) {
        FFontChanging = true;
        FFont.Assign(FParent->Font());
        FFontChanging = false;
      }
      return;
    case CM_PARENTCOLORCHANGED:
      if (FParentColor && FParent) {
        FColor = FParent->Color();
        Perform(CM_COLORCHANGED);
        FParentColor = true;
      }
      return;
    case WM_WINDOWPOSCHANGED:
      return;
    default:
      DefaultHandler(M);
  }
}

void TControl::DefaultHandler(TMessage& M) {
  switch (M.Msg) {
    case WM_GETTEXT: {
      const std::string& t = GetText();
      char* buf = reinterpret_cast<char*>(M.LParam);
      int max = static_cast<int>(M.WParam);
      if (!buf || max <= 0) return;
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
      FText =
          reinterpret_cast<const char*>(M.LParam) ? reinterpret_cast<const char*>(M.LParam) : "";
      M.Result = 1;
      return;
  }
}
