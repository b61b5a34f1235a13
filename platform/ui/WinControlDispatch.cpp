// TWinControl's message handlers: mouse routing to windowless children, painting, sizing,
// focus, keys, the cursor and the changes a windowed control passes on to its children.
#include "platform/ui/Controls.h"

#include "platform/ui/ControlsPrivate.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PaintBuffers.h"

using ctl::gCaptureControl;
using ctl::kControlProp;

void TWinControl::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_SETFOCUS: {
      TCustomForm* form = GetParentForm(this);
      if (form && form != this && !form->SetFocusedControl(this)) return;
      break;
    }
    case WM_KILLFOCUS:
      if (FControlState.Contains(csFocusing)) return;
      break;
    case WM_NCHITTEST:
      TControl::WndProc(M);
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
    case WM_MBUTTONDBLCLK: {
      // Mouse messages for a windowless child go to it, in its own coordinates.
      TControl* c = nullptr;
      if (FHandle && GetCapture() == FHandle) {
        if (gCaptureControl && gCaptureControl->FParent == this) c = gCaptureControl;
      } else {
        c = ControlAtPos(M.Pos(), false);
      }
      if (c) {
        TPoint p = M.Pos() - c->BoundsRect().TopLeft();
        M.Result = c->Perform(M.Msg, M.WParam, PointToLParam(p));
        if (M.Result == 0 && FHandle && M.Msg == WM_RBUTTONUP)
          DefWindowProc(FHandle, M.Msg, M.WParam, M.LParam);
        return;
      }
      break;
    }
    case WM_CANCELMODE:
      if (FHandle && GetCapture() == FHandle && gCaptureControl && gCaptureControl->FParent == this)
        gCaptureControl->Perform(WM_CANCELMODE);
      break;
  }
  TControl::WndProc(M);
}

void TWinControl::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_PAINT:
      if (FDoubleBuffered && M.WParam == 0 && FHandle) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(FHandle, &ps);
        TRegion clip = dc->Clip();
        TPoint o = dc->Origin();
        clip.Offset(-o.X, -o.Y);  // client coordinates
        clip = clip.Intersect(ClientRect());
        // Only the part being repainted is buffered: a hover change repaints a row or two, and a
        // buffer the size of the whole control would be allocated, filled and copied for nothing.
        // The buffer's canvas keeps client coordinates through its window origin.
        const TRect box = clip.Bounds();
        if (!clip.IsEmpty()) {
          TPaintBuffer mem(box.Width(), box.Height(), true);
          TCanvas* mdc = mem.Bitmap().Canvas();
          mdc->SetWindowOrg(box.Left, box.Top);
          TRegion memClip = clip;
          memClip.Offset(-box.Left, -box.Top);  // clip regions are in the buffer's pixels
          mdc->SelectClipRgn(&memClip);
          Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(mdc), reinterpret_cast<LPARAM>(mdc));
          TMessage pm;
          pm.Msg = WM_PAINT;
          pm.WParam = reinterpret_cast<WPARAM>(mdc);
          try {
            PaintHandler(pm);
          } catch (...) {
            EndPaint(FHandle, &ps);
            throw;
          }
          mdc->SelectClipRgn(nullptr);
          BitBlt(dc, box.Left, box.Top, box.Width(), box.Height(), mdc, box.Left, box.Top, SRCCOPY);
        }
        EndPaint(FHandle, &ps);
      } else {
        PaintHandler(M);
      }
      return;
    case WM_ERASEBKGND: {
      if (!FDoubleBuffered || M.WParam == static_cast<WPARAM>(M.LParam)) {
        auto* dc = reinterpret_cast<HDC>(M.WParam);
        dc->FillSolidRect(ClientRect(), ColorToRGB(FColor));
      }
      M.Result = 1;
      return;
    }
    case WM_SIZE: {
      UpdateBounds();
      DefaultHandler(M);
      TRect c = ClientRect();
      if (c.Size() != FLastClientSize) {
        FLastClientSize = c.Size();
        Realign();
      }
      if (M.WParam != SIZE_MINIMIZED) Resize();
      return;
    }
    case WM_MOVE:
      UpdateBounds();
      DefaultHandler(M);
      return;
    case WM_WINDOWPOSCHANGED:
      DefaultHandler(M);
      return;
    case WM_SETFOCUS:
      DefaultHandler(M);
      DoEnter();
      return;
    case WM_KILLFOCUS:
      DefaultHandler(M);
      DoExit();
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (!DoKeyDown(M)) DefaultHandler(M);
      return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (!DoKeyUp(M)) DefaultHandler(M);
      return;
    case WM_CHAR:
      if (!DoKeyPress(M)) DefaultHandler(M);
      return;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN: {
      M.Result = 1;
      if (Perform(CM_CHILDKEY, M.WParam, reinterpret_cast<LPARAM>(this)) != 0) return;
      LRESULT mask = 0;
      switch (M.WParam) {
        case VK_TAB:
          mask = DLGC_WANTTAB;
          break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
          mask = DLGC_WANTARROWS;
          break;
        case VK_RETURN:
        case VK_EXECUTE:
        case VK_ESCAPE:
        case VK_CANCEL:
          mask = DLGC_WANTALLKEYS;
          break;
      }
      if (mask != 0 && Perform(CM_WANTSPECIALKEY, M.WParam, M.LParam) == 0 &&
          (Perform(WM_GETDLGCODE) & mask) == 0) {
        TCustomForm* form = GetParentForm(this);
        if (form && form->Perform(CM_DIALOGKEY, M.WParam, M.LParam) != 0) return;
      }
      M.Result = 0;
      return;
    }
    case CN_CHAR: {
      M.Result = 1;
      TCustomForm* form = GetParentForm(this);
      if ((Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) == 0 && form &&
          form->Perform(CM_DIALOGCHAR, M.WParam, M.LParam) != 0)
        return;
      M.Result = 0;
      return;
    }
    case CM_CHILDKEY:
      if (FParent) FParent->WindowProc(M);
      return;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
      Broadcast(M);
      return;
    case WM_GETDLGCODE:
      DefaultHandler(M);
      return;
    case WM_MOUSEWHEEL: {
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
      return;
    }
    case WM_SETCURSOR: {
      if (static_cast<SHORT>(M.LParamLo()) == HTCLIENT &&
          reinterpret_cast<HWND>(M.WParam) == FHandle) {
        TCursor cur = Screen->Cursor();
        if (cur == crDefault) {
          TPoint p;
          GetCursorPos(&p);
          TControl* c = ControlAtPos(ScreenToClient(p), false);
          if (c) cur = c->FCursor;
          if (cur == crDefault) cur = FCursor;
        }
        if (cur != crDefault) {
          ::SetCursor(Screen->Cursors(cur));
          M.Result = 1;
          return;
        }
      }
      DefaultHandler(M);
      return;
    }
    case WM_NCDESTROY:
      DefaultHandler(M);
      if (FHandle) RemoveProp(FHandle, kControlProp);
      FHandle = nullptr;
      FShowing = false;
      return;
    case CM_SHOWINGCHANGED:
      if (FHandle)
        SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                     (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOMOVE | SWP_NOSIZE |
                         SWP_NOZORDER | SWP_NOACTIVATE);
      return;
    case CM_VISIBLECHANGED:
      if (!FVisible && FParent) {
        TCustomForm* form = GetParentForm(this);
        if (form) form->ControlDestroying(this);
      }
      if (!FParent || FParent->FShowing) UpdateShowing();
      return;
    case CM_ENABLEDCHANGED:
      if (FHandle) EnableWindow(FHandle, FEnabled ? TRUE : FALSE);
      Invalidate();
      return;
    case CM_COLORCHANGED:
      FBrush.SetColor(FColor);
      Invalidate();
      for (int i = 0; i < ControlCount(); ++i) Controls(i)->Perform(CM_PARENTCOLORCHANGED);
      return;
    case CM_FONTCHANGED:
      Invalidate();
      for (int i = 0; i < ControlCount(); ++i) Controls(i)->Perform(CM_PARENTFONTCHANGED);
      return;
    case CM_TEXTCHANGED:
      return;
    case CM_INVALIDATE:
      Invalidate();
      return;
  }
  TControl::Dispatch(M);
}

void TWinControl::DefaultHandler(TMessage& M) {
  if (FHandle) {
    M.Result = CallWindowProc(FDefWndProc ? FDefWndProc : &DefWindowProc, FHandle, M.Msg, M.WParam,
                              M.LParam);
    return;
  }
  TControl::DefaultHandler(M);
}
