// A windowed control's window: creating it on demand, the window procedure that leads back to
// the control, destroying and recreating it, and showing it with its parent.
#include "platform/ui/Controls.h"

#include <algorithm>

#include "platform/ui/ControlsPrivate.h"
#include "platform/ui/Forms.h"

using ctl::kControlProp;

namespace {

// The control whose window is being created. CreateWnd sets it around CreateWindowHandle, and
// InitWndProc takes it and clears it on the window's first message.
TWinControl* gCreationControl = nullptr;

}  // namespace

HWND TWinControl::Handle() {
  HandleNeeded();
  return FHandle;
}

void TWinControl::HandleNeeded() {
  if (FHandle) return;
  // Parents get their windows first, since CreateParams asks the parent for its handle.
  if (FParent) FParent->HandleNeeded();
  CreateHandle();
}

void TWinControl::CreateHandle() {
  if (FHandle) return;
  CreateWnd();
  if (FParent && FHandle) {
    // keep the window stacking in step with the child list (later children on top)
    auto& l = FParent->FWinControls;
    auto it = std::find(l.begin(), l.end(), this);
    HWND after = HWND_TOP;
    // Inserts after the first later sibling that already has a window. If there is none, or this
    // control isn't in the list, it goes to HWND_TOP.
    for (auto j = it + 1; j != l.end() && it != l.end(); ++j)
      if ((*j)->FHandle) {
        after = (*j)->FHandle;
        break;
      }
    SetWindowPos(FHandle, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // Each child's anchor rules are recomputed now that the window exists.
  for (int i = 0; i < ControlCount(); ++i) Controls(i)->UpdateAnchorRules();
}

void TWinControl::CreateParams(TCreateParams& P) {
  P.Caption = FText;
  // Every windowed control starts as a clipped child. A container also clips its children and is
  // marked as a control parent.
  P.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (FControlStyle.Contains(csAcceptsControls)) {
    P.Style |= WS_CLIPCHILDREN;
    P.ExStyle |= WS_EX_CONTROLPARENT;
  }
  if (!FEnabled) P.Style |= WS_DISABLED;
  if (FTabStop) P.Style |= WS_TABSTOP;
  P.X = FLeft;
  P.Y = FTop;
  P.Width = FWidth;
  P.Height = FHeight;
  P.WndParent = FParent ? FParent->Handle() : nullptr;
  P.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  // CreateWnd keeps this procedure as FDefWndProc and registers InitWndProc in its place.
  P.WindowClass.lpfnWndProc = &DefWindowProc;
  P.WindowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  P.WinClassName = ClassName();
}

LRESULT TWinControl::InitWndProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
  // The first message of a new window binds it to the creation control, stores the control under
  // kControlProp and switches to StdWndProc. StdWndProc then handles that first message as well.
  TWinControl* c = gCreationControl;
  gCreationControl = nullptr;
  if (!c) return DefWindowProc(Wnd, Msg, W, L);
  c->FHandle = Wnd;
  SetProp(Wnd, kControlProp, reinterpret_cast<uintptr_t>(c));
  SetWindowLong(Wnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&StdWndProc));
  return StdWndProc(Wnd, Msg, W, L);
}

LRESULT TWinControl::StdWndProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
  TWinControl* c = FindControl(Wnd);
  // A window with no bound control is handled by DefWindowProc.
  if (!c) return DefWindowProc(Wnd, Msg, W, L);
  TMessage m;
  m.Msg = Msg;
  m.WParam = W;
  m.LParam = L;
  c->MainWndProc(m);
  return m.Result;
}

void TWinControl::MainWndProc(TMessage& M) {
  // WindowProc, when set, replaces WndProc. An exception from either is reported through
  // LtHandleException instead of leaving the window procedure.
  try {
    if (WindowProc)
      WindowProc(M);
    else
      WndProc(M);
  } catch (...) {
    LtHandleException(this);
  }
}

void TWinControl::CreateWnd() {
  TCreateParams p;
  CreateParams(p);
  // A child style with no parent window fails before any class is registered or any window is
  // created.
  if ((p.Style & WS_CHILD) && !p.WndParent)
    throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  FDefWndProc = p.WindowClass.lpfnWndProc ? p.WindowClass.lpfnWndProc : &DefWindowProc;
  WNDCLASS existing;
  // Each class name is registered once. An already known class keeps its own procedure.
  if (!GetClassInfo(nullptr, p.WinClassName.c_str(), &existing)) {
    WNDCLASS wc = p.WindowClass;
    wc.lpfnWndProc = &InitWndProc;
    wc.lpszClassName = p.WinClassName.c_str();
    RegisterClass(&wc);
  }
  // gCreationControl is cleared on both the normal and the throwing path, so no later window can
  // be bound to this control.
  gCreationControl = this;
  try {
    CreateWindowHandle(p);
  } catch (...) {
    gCreationControl = nullptr;
    throw;
  }
  gCreationControl = nullptr;
  if (!FHandle) throw EOutOfResources("Error creating window");
  if (!FindControl(FHandle)) {
    // the class was registered by someone else: subclass the window now
    FDefWndProc = reinterpret_cast<WNDPROC>(GetWindowLong(FHandle, GWL_WNDPROC));
    SetProp(FHandle, kControlProp, reinterpret_cast<uintptr_t>(this));
    SetWindowLong(FHandle, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&StdWndProc));
  }
  UpdateBounds();
  TRect c;
  ::GetClientRect(FHandle, &c);
  // The first client size is recorded so that WMSize realigns only on a real change.
  FLastClientSize = c.Size();
}

void TWinControl::CreateWindowHandle(const TCreateParams& P) {
  HWND h = CreateWindowEx(P.ExStyle, P.WinClassName.c_str(), P.Caption.c_str(), P.Style, P.X, P.Y,
                          P.Width, P.Height, P.WndParent, 0, nullptr, P.Param);
  if (h) FHandle = h;
}

void TWinControl::DestroyWnd() {
  if (!FHandle) return;
  // The text is kept in FText before destruction, and CreateParams hands it to a recreated window.
  FText = GetWindowTextStr(FHandle);
  ::DestroyWindow(FHandle);
  FHandle = nullptr;
}

void TWinControl::ReleaseChildCanvases() {
  ReleaseCanvas();
  for (TControl* c : FControls)
    if (auto* g = dynamic_cast<TGraphicControl*>(c)) g->ReleaseCanvas();
  for (TWinControl* w : FWinControls) w->ReleaseChildCanvases();
}

void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  // Children's windows are destroyed first, then the canvases are released, then this window
  // itself.
  FDestroyingHandle = true;
  for (TWinControl* w : FWinControls) w->DestroyHandle();
  ReleaseChildCanvases();
  DestroyWnd();
  FShowing = false;
  FDestroyingHandle = false;
}

void TWinControl::RecreateWnd() {
  if (!FHandle) return;
  bool showing = FShowing;
  // Showing and focus are read before the handles go, because DestroyHandle clears FShowing.
  bool focused = Focused();
  DestroyHandle();
  // A new window is created only if the old one showed or the control is top-level. A hidden child
  // stays without a window.
  if (showing || !FParent) UpdateShowing();
  if (FHandle && focused) ::SetFocus(FHandle);
}

void TWinControl::UpdateShowing() {
  // Callers make sure the parent shows; a hidden control hides its window, its children keep
  // their own state for when it shows again.
  bool show = FVisible;
  if (show) {
    if (!FHandle) CreateHandle();
    // A copy of the child list is walked, so a child that changes the list while showing doesn't
    // disturb the loop.
    std::vector<TWinControl*> kids = FWinControls;
    for (TWinControl* w : kids) w->UpdateShowing();
  }
  // CM_SHOWINGCHANGED is sent only when the state changes and a window exists.
  if (FHandle && FShowing != show) {
    FShowing = show;
    Perform(CM_SHOWINGCHANGED);
  }
}
