// TWinControl's message handlers: mouse routing to windowless children, painting, sizing,
// focus, keys, the cursor and the changes a windowed control passes on to its children.
#include "platform/ui/Controls.h"

#include "platform/ui/ControlsPrivate.h"
#include "platform/ui/Forms.h"

using ctl::gCaptureControl;
using ctl::kControlProp;

// Runs for each message the control's window receives, before TControl::WndProc. A case that
// returns early keeps its message from the base WndProc altogether.
void TWinControl::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_SETFOCUS: {
      TCustomForm* form = GetParentForm(this);
      // Inside a form other than itself, the control gets focus only if the form accepts it as its
      // focused control. A refusal swallows the focus message.
      if (form && form != this && !form->SetFocusedControl(this)) return;
      break;
    }
    case WM_KILLFOCUS:
      // While the control is in csFocusing, a loss of focus is not passed on to the base WndProc.
      if (FControlState.Contains(csFocusing)) return;
      break;
    case WM_NCHITTEST:
      TControl::WndProc(M);
      // The base hit test runs first. HTTRANSPARENT becomes HTCLIENT only when a windowless child
      // lies under the point, which is converted from screen to client coordinates. Clicks on that
      // child then reach this window.
      if (M.Result == HTTRANSPARENT && ControlAtPos(ScreenToClient(M.Pos()), false))
        M.Result = HTCLIENT;
      return;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
      // A mouse message taken by a windowless child stops here. Any other goes on to the control's
      // own handling.
      if (RouteMouseToChild(M)) return;
      break;
    case WM_CANCELMODE:
      // When this window holds the capture for one of its own windowless children, that child is
      // told to cancel its mode too.
      if (FHandle && GetCapture() == FHandle && gCaptureControl && gCaptureControl->FParent == this)
        gCaptureControl->Perform(WM_CANCELMODE);
      break;
  }
  TControl::WndProc(M);
}

// Mouse messages for a windowless child go to it, in its own coordinates; false when no child
// takes this one.
bool TWinControl::RouteMouseToChild(TMessage& M) {
  TControl* c = nullptr;
  // While this window has the capture, only a capturing child that is a direct child gets the
  // message, even with the pointer outside it. Otherwise the child under the point gets it.
  if (FHandle && GetCapture() == FHandle) {
    if (gCaptureControl && gCaptureControl->FParent == this) c = gCaptureControl;
  } else {
    c = ControlAtPos(M.Pos(), false);
  }
  if (!c) return false;
  // Client coordinates become the child's own. For example, (30, 20) over a child whose bounds
  // start at (10, 5) arrives as (20, 15).
  TPoint p = M.Pos() - c->BoundsRect().TopLeft();
  M.Result = c->Perform(M.Msg, M.WParam, PointToLParam(p));
  // A right-button release the child leaves at Result 0 still goes to the window's default
  // procedure, with the original parameters.
  if (M.Result == 0 && FHandle && M.Msg == WM_RBUTTONUP)
    DefWindowProc(FHandle, M.Msg, M.WParam, M.LParam);
  return true;
}

// Sends each listed message to its handler and the rest to TControl::Dispatch. CM_DIALOGKEY and
// CM_DIALOGCHAR are broadcast rather than handled here.
void TWinControl::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_PAINT:
      WMPaint(M);
      return;
    case WM_ERASEBKGND:
      WMEraseBkgnd(M);
      return;
    case WM_SIZE:
      WMSize(M);
      return;
    case WM_MOVE:
      WMMove(M);
      return;
    case WM_WINDOWPOSCHANGED:
    case WM_GETDLGCODE:
      DefaultHandler(M);
      return;
    case WM_SETFOCUS:
      WMSetFocus(M);
      return;
    case WM_KILLFOCUS:
      WMKillFocus(M);
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      WMKeyDown(M);
      return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      WMKeyUp(M);
      return;
    case WM_CHAR:
      WMChar(M);
      return;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
      CNKeyDown(M);
      return;
    case CN_CHAR:
      CNChar(M);
      return;
    case CM_CHILDKEY:
      CMChildKey(M);
      return;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
      Broadcast(M);
      return;
    case WM_MOUSEWHEEL:
      WMMouseWheel(M);
      return;
    case WM_SETCURSOR:
      WMSetCursor(M);
      return;
    case WM_NCDESTROY:
      WMNCDestroy(M);
      return;
    case CM_SHOWINGCHANGED:
      CMShowingChanged(M);
      return;
    case CM_VISIBLECHANGED:
      CMVisibleChanged(M);
      return;
    case CM_ENABLEDCHANGED:
      CMEnabledChanged(M);
      return;
    case CM_COLORCHANGED:
      CMColorChanged(M);
      return;
    case CM_FONTCHANGED:
      CMFontChanged(M);
      return;
    case CM_TEXTCHANGED:
      // The window shows its own text.
      return;
    case CM_INVALIDATE:
      Invalidate();
      return;
  }
  TControl::Dispatch(M);
}

void TWinControl::WMSize(TMessage& M) {
  // Bounds are read back from the window before the default handler runs.
  UpdateBounds();
  DefaultHandler(M);
  TRect c = ClientRect();
  // Realign runs only when the client size differs from the one last recorded, so a repeated size
  // message doesn't realign the children again.
  if (c.Size() != FLastClientSize) {
    FLastClientSize = c.Size();
    Realign();
  }
  // Resize is skipped while the window is minimized.
  if (M.WParam != SIZE_MINIMIZED) Resize();
}

void TWinControl::WMMove(TMessage& M) {
  UpdateBounds();
  DefaultHandler(M);
}

void TWinControl::WMSetFocus(TMessage& M) {
  DefaultHandler(M);
  DoEnter();
}

void TWinControl::WMKillFocus(TMessage& M) {
  DefaultHandler(M);
  DoExit();
}

// The windowless child under the pointer has the first say, then the control itself.
void TWinControl::WMMouseWheel(TMessage& M) {
  TPoint p = ScreenToClient(M.Pos());
  TControl* c = ControlAtPos(p, false);
  if (c && c->Perform(CM_MOUSEWHEEL, M.WParam, M.LParam) != 0) {
    M.Result = 1;
    return;
  }
  if (Perform(CM_MOUSEWHEEL, M.WParam, M.LParam) != 0) {
    M.Result = 1;
    return;
  }
  DefaultHandler(M);
}

// The screen's cursor wins, then the windowless child's under the pointer, then the control's.
void TWinControl::WMSetCursor(TMessage& M) {
  // Acts only for this very window's client area. The hit-test code is the low word of LParam read
  // as signed, so negative codes stay negative.
  if (static_cast<SHORT>(M.LParamLo()) == HTCLIENT && reinterpret_cast<HWND>(M.WParam) == FHandle) {
    TCursor cur = Screen->Cursor();
    if (cur == crDefault) {
      TPoint p;
      GetCursorPos(&p);
      TControl* c = ControlAtPos(ScreenToClient(p), false);
      if (c) cur = c->FCursor;
      if (cur == crDefault) cur = FCursor;
    }
    // If every level is crDefault, the default handler decides the cursor.
    if (cur != crDefault) {
      ::SetCursor(Screen->Cursors(cur));
      M.Result = 1;
      return;
    }
  }
  DefaultHandler(M);
}

void TWinControl::WMNCDestroy(TMessage& M) {
  DefaultHandler(M);
  // After the default handler, the property is removed and the handle cleared, so the window no
  // longer leads back to this control.
  if (FHandle) RemoveProp(FHandle, kControlProp);
  FHandle = nullptr;
  FShowing = false;
}

void TWinControl::CMShowingChanged(TMessage&) {
  if (FHandle)
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                 (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOMOVE | SWP_NOSIZE |
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWinControl::CMVisibleChanged(TMessage&) {
  // Going invisible tells the parent form first, through ControlDestroying.
  if (!FVisible && FParent) {
    TCustomForm* form = GetParentForm(this);
    if (form) form->ControlDestroying(this);
  }
  // Showing is recalculated only when there is no parent or the parent itself shows, as
  // UpdateShowing expects.
  if (!FParent || FParent->FShowing) UpdateShowing();
}

void TWinControl::CMEnabledChanged(TMessage&) {
  if (FHandle) EnableWindow(FHandle, FEnabled ? TRUE : FALSE);
  Invalidate();
}

void TWinControl::CMColorChanged(TMessage&) {
  FBrush.SetColor(FColor);
  Invalidate();
  // The brush takes the new colour before each child is told that its parent's colour changed.
  for (int i = 0; i < ControlCount(); ++i) Controls(i)->Perform(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMFontChanged(TMessage&) {
  Invalidate();
  for (int i = 0; i < ControlCount(); ++i) Controls(i)->Perform(CM_PARENTFONTCHANGED);
}

void TWinControl::DefaultHandler(TMessage& M) {
  if (FHandle) {
    // With a window, the message goes to the saved FDefWndProc, or to DefWindowProc when none was
    // saved. Without one, it falls to TControl.
    M.Result = CallWindowProc(FDefWndProc ? FDefWndProc : &DefWindowProc, FHandle, M.Msg, M.WParam,
                              M.LParam);
    return;
  }
  TControl::DefaultHandler(M);
}
