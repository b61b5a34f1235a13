/*
 * Provides the program-wide Application and Screen objects and the top-level form class.
 * Application and Screen are handle objects whose operators reach singletons created on first use.
 * A form registers with Application on construction, builds its window style from border style,
 * icons and form style, and reacts to window messages in Dispatch: visibility changes flow through
 * ShowingChanged, activation updates Screen's active form and control, and WM_CLOSE runs Close.
 * ShowModal disables the other visible top-level windows and pumps messages until a modal result
 * survives CloseQuery and OnClose. OnDestroy runs at most once, guarded by FDestroyed.
 */
#include "platform/ui/Forms.h"

#include <algorithm>
#include <cstdio>

#include "platform/gfx/TextDraw.h"
#include "platform/os/Resources.h"
#include "platform/ui/HintWindow.h"
#include "platform/ui/WindowSystem.h"

// --- the global objects --------------------------------------------------------------------------

namespace {
TApplication* AppInstance() {
  // Created on the first call and never deleted, so it is still there for any form destroyed
  // during program exit.
  static TApplication* a = new TApplication(nullptr);
  return a;
}
TScreen* ScreenInstance() {
  static TScreen* s = new TScreen(nullptr);
  return s;
}

}  // namespace

TApplication* TApplicationRef::operator->() const {
  return AppInstance();
}
TApplicationRef::operator TApplication*() const {
  return AppInstance();
}
TScreen* TScreenRef::operator->() const {
  return ScreenInstance();
}
TScreenRef::operator TScreen*() const {
  return ScreenInstance();
}
// Every use of these goes through operator-> or the conversion, which reach the lazily created
// singletons.
const TApplicationRef Application;
const TScreenRef Screen;

// --- TCustomForm
// -----------------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {
  // A form starts hidden; nothing appears until it is shown.
  FVisible = false;
  FColor = clBtnFace;
  FBrush.SetColor(FColor);
  FParentFont = false;
  FControlStyle =
      TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FWidth = 320;
  FHeight = 240;
  // Pairs with RemoveForm in the destructor, so Application's list holds only living forms.
  Application->AddForm(this);
}

TCustomForm::~TCustomForm() {
  // OnDestroy runs at most once: Free may already have run it and set FDestroyed, and a form whose
  // AfterConstruction never ran gets none. Anything the handler throws is swallowed, because an
  // exception must not leave a destructor.
  if (!FDestroyed && FCreated) {
    FDestroyed = true;
    try {
      DoDestroy();
    } catch (...) {
    }
  }
  // Screen must not keep pointing at the form or its controls once the form is gone.
  if (Screen->ActiveForm() == this) {
    Screen->SetActiveForm(nullptr);
    Screen->SetActiveControlInternal(nullptr);
  }
  Application->RemoveForm(this);
  if (Application->MainForm() == this) Application->SetMainForm(nullptr);
  FActiveControl = nullptr;
  FFocusedControl = nullptr;
  DestroyHandle();
}

void TCustomForm::AfterConstruction() {
  // Guarded so OnCreate fires only once even if AfterConstruction is called again.
  if (FCreated) return;
  FCreated = true;
  DoCreate();
}

void TCustomForm::Free() {
  // OnDestroy runs while the object is still whole; the destructor then skips it because
  // FDestroyed is set.
  if (!FDestroyed) {
    FDestroyed = true;
    DoDestroy();
  }
  delete this;
}

// With a window, freeing is deferred by posting CM_RELEASE, so the form is not deleted while one
// of its own message handlers is still running; Dispatch frees it when the message arrives.
// Without a window it is freed at once.
void TCustomForm::Release() {
  if (HandleAllocated())
    PostMessage(Handle(), CM_RELEASE, 0, 0);
  else
    Free();
}

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}
void TCustomForm::DoDestroy() {
  if (OnDestroy) OnDestroy(this);
}
void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}
void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}
void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose) OnClose(this, Action);
}
void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}
void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}
void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

TCanvas* TCustomForm::Canvas() {
  // During a paint the canvas already targets the paint DC. Otherwise a visible window's DC is
  // adopted and released straight away, and a hidden or windowless form with no target gets a 1x1
  // scratch bitmap shared by all forms, so the canvas always has somewhere to draw.
  if (FPainting) return FCanvas.get();
  if (FHandle && IsWindowVisible(FHandle)) {
    HDC dc = GetDC(FHandle);
    FCanvas->AdoptDC(*dc);
    ReleaseDC(FHandle, dc);
  } else if (!FCanvas->Target()) {
    static TBitmap scratch(1, 1, pf32bit);
    FCanvas->SetTarget(&scratch);
  }
  return FCanvas.get();
}

void TCustomForm::PaintWindow(HDC DC) {
  LtPaintThroughCanvas(*FCanvas, DC, FPainting, [this] { Paint(); });
}

void TCustomForm::CreateParams(TCreateParams& P) {
  TWinControl::CreateParams(P);
  // Assigned, not or-ed, so any style the base set is discarded and the form's bits are built from
  // scratch below.
  P.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  P.ExStyle = 0;
  if (!FEnabled) P.Style |= WS_DISABLED;
  // Every form window is created with the application's handle as WndParent.
  P.WndParent = Application->Handle();
  switch (FBorderStyle) {
    case bsNone:
      P.Style |= WS_POPUP;
      break;
    case bsSingle:
    case bsToolWindow:
      P.Style |= WS_CAPTION | WS_BORDER;
      break;
    case bsSizeable:
    case bsSizeToolWin:
      P.Style |= WS_CAPTION | WS_THICKFRAME;
      break;
    case bsDialog:
      P.Style |= WS_POPUP | WS_CAPTION;
      P.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
  }
  if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) P.ExStyle |= WS_EX_TOOLWINDOW;
  // Border icons need a frame: bsNone gets none, and minimise and maximise boxes appear only on
  // bsSingle and bsSizeable, so a dialog or tool window shows at most the system menu.
  if (FBorderStyle != bsNone) {
    if (FBorderIcons.Contains(biSystemMenu)) P.Style |= WS_SYSMENU;
    if (FBorderStyle == bsSingle || FBorderStyle == bsSizeable) {
      if (FBorderIcons.Contains(biMinimize)) P.Style |= WS_MINIMIZEBOX;
      if (FBorderIcons.Contains(biMaximize)) P.Style |= WS_MAXIMIZEBOX;
    }
  }
  if (FFormStyle == fsStayOnTop) P.ExStyle |= WS_EX_TOPMOST;
  P.WindowClass.style = CS_DBLCLKS;
}

void TCustomForm::CreateWnd() {
  TWinControl::CreateWnd();
  if (FActiveControl && FActiveControl->HandleAllocated() == false && FActiveControl->Visible()) {
    // created with the form when it shows
  }
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // Border style decides styles fixed at creation, so the window is recreated and CreateParams
  // builds the new style.
  RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
  if (FBorderIcons == Value) return;
  FBorderIcons = Value;
  if (HandleAllocated()) {
    LONG_PTR st = GetWindowLong(FHandle, GWL_STYLE);
    // The three icon bits are cleared and re-added by the same rules as CreateParams; the two must
    // be kept in step.
    st &= ~static_cast<LONG_PTR>(WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    if (FBorderStyle != bsNone) {
      if (Value.Contains(biSystemMenu)) st |= WS_SYSMENU;
      if (FBorderStyle == bsSingle || FBorderStyle == bsSizeable) {
        if (Value.Contains(biMinimize)) st |= WS_MINIMIZEBOX;
        if (Value.Contains(biMaximize)) st |= WS_MAXIMIZEBOX;
      }
    }
    SetWindowLong(FHandle, GWL_STYLE, st);
    Perform(CM_BORDERCHANGED);
  }
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (FFormStyle == Value) return;
  FFormStyle = Value;
  // Without a window, CreateParams applies the stored style as WS_EX_TOPMOST when one is made.
  if (HandleAllocated())
    SetWindowPos(FHandle, Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

TWindowState TCustomForm::WindowState() {
  // The live window answers first: iconic or zoomed reports that state, visible reports wsNormal;
  // only a hidden or windowless form falls back to the stored value.
  if (HandleAllocated()) {
    if (IsIconic(FHandle)) return wsMinimized;
    if (IsZoomed(FHandle)) return wsMaximized;
    if (IsWindowVisible(FHandle)) return wsNormal;
  }
  return FWindowState;
}

void TCustomForm::SetWindowState(TWindowState Value) {
  FWindowState = Value;
  // Before the form is showing only the value is stored; ShowingChanged uses it to pick the first
  // ShowWindow command.
  if (!HandleAllocated() || !FShowing) return;
  switch (Value) {
    case wsMinimized:
      ShowWindow(FHandle, SW_MINIMIZE);
      break;
    case wsMaximized:
      ShowWindow(FHandle, SW_MAXIMIZE);
      break;
    case wsNormal:
      ShowWindow(FHandle, SW_RESTORE);
      break;
  }
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (Control == FActiveControl) return;
  // The control must lie inside the form and not be the form itself; nullptr is accepted and
  // clears the active control.
  if (Control && (!ContainsControl(Control) || Control == this))
    throw EInvalidOperation("Invalid active control");
  FActiveControl = Control;
  // Focus moves only while the form is active; otherwise the next WM_ACTIVATE moves it through
  // SetWindowFocus.
  if (FActive && Control && Control->CanFocus()) SetWindowFocus();
}

void TCustomForm::FocusControl(TWinControl* Control) {
  if (!Control || !Control->CanFocus())
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  FActiveControl = Control;
  ::SetFocus(Control->Handle());
}

bool TCustomForm::SetFocusedControl(TWinControl* Control) {
  FFocusedControl = Control;
  // The form itself can hold focus without becoming its own active control.
  if (Control != this) FActiveControl = Control;
  Screen->SetActiveForm(this);
  Screen->SetActiveControlInternal(Control);
  return true;
}

void TCustomForm::ControlDestroying(TWinControl* Control) {
  if (!Control) return;
  // Measured before the pointers are cleared: if focus sat in the dying control or any window
  // inside it, it is moved to the form below, provided the form is visible and not being
  // destroyed.
  bool focusInside = Control->HandleAllocated() &&
                     (GetFocus() == Control->Handle() || IsChild(Control->Handle(), GetFocus()));
  if (FActiveControl && Control->ContainsControl(FActiveControl)) FActiveControl = nullptr;
  if (FFocusedControl && Control->ContainsControl(FFocusedControl)) FFocusedControl = nullptr;
  if (Screen->ActiveControl() && Control->ContainsControl(Screen->ActiveControl()))
    Screen->SetActiveControlInternal(nullptr);
  if (focusInside && HandleAllocated() && !Destroying() && IsWindowVisible(FHandle))
    ::SetFocus(FHandle);
}

void TCustomForm::ForgetControl(TWinControl* Control) {
  // Unlike ControlDestroying, only exact matches are cleared, and Screen and focus are left alone.
  if (FActiveControl == Control) FActiveControl = nullptr;
  if (FFocusedControl == Control) FFocusedControl = nullptr;
}

void TCustomForm::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  ::SetFocus(Handle());
}

void TCustomForm::SetWindowFocus() {
  // Prefers the remembered active control, falling back to the form window when that control has
  // no window or cannot take focus.
  if (FActiveControl && FActiveControl->HandleAllocated() && FActiveControl->CanFocus())
    ::SetFocus(FActiveControl->Handle());
  else if (HandleAllocated())
    ::SetFocus(FHandle);
}

void TCustomForm::ApplyPosition() {
  TRect area;
  // Only the centring positions move the form; any other position returns without touching the
  // bounds.
  switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
      area = TRect(0, 0, Screen->Width(), Screen->Height());
      break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      // An owner that is not a form, the form itself or a windowless reference falls back to
      // centring on the screen.
      TCustomForm* ref = FPosition == poOwnerFormCenter ? dynamic_cast<TCustomForm*>(Owner())
                                                        : Application->MainForm();
      if (ref && ref != this && ref->HandleAllocated()) {
        ::GetWindowRect(ref->Handle(), &area);
      } else {
        area = TRect(0, 0, Screen->Width(), Screen->Height());
      }
      break;
    }
    default:
      return;
  }
  // Example on an 800x600 screen with a 320x240 form: screen centring gives l = (800-320)/2 = 240
  // and t = (600-240)/2 = 180.
  int l = area.Left + (area.Width() - FWidth) / 2;
  int t = area.Top + (area.Height() - FHeight) / 2;
  TRect scr(0, 0, Screen->Width(), Screen->Height());
  // Keeps the form on screen. An owner at (600,0)-(800,200) gives l = 600 + (200-320)/2 = 540,
  // clamped to 800-320 = 480, and t = -20, raised to 0. A form wider than the screen ends at the
  // left edge, because max wins.
  l = std::max(scr.Left, std::min(l, scr.Right - FWidth));
  t = std::max(scr.Top, std::min(t, scr.Bottom - FHeight));
  SetBounds(l, t, FWidth, FHeight);
}

void TCustomForm::ShowingChanged() {
  if (FShowing) {
    DoShow();
    // OnShow runs before the window appears and may hide the form again or destroy its window,
    // hence the recheck.
    if (!FShowing || !HandleAllocated()) return;
    // Position is applied only on the first show; later shows keep the form where it is.
    if (!FShownOnce) {
      FShownOnce = true;
      ApplyPosition();
    }
    // A form set to wsMaximized or wsMinimized while hidden opens in that state.
    int cmd = SW_SHOWNORMAL;
    if (FWindowState == wsMinimized) cmd = SW_SHOWMINIMIZED;
    if (FWindowState == wsMaximized) cmd = SW_SHOWMAXIMIZED;
    ShowWindow(FHandle, cmd);
  } else {
    DoHide();
    if (HandleAllocated()) ShowWindow(FHandle, SW_HIDE);
  }
}

void TCustomForm::Show() {
  SetVisible(true);
  // BringToFront also raises a form that was already visible.
  BringToFront();
}

bool TCustomForm::CloseQuery() {
  bool can = true;
  // OnCloseQuery vetoes by setting can to false; with no handler, closing is allowed.
  if (OnCloseQuery) OnCloseQuery(this, can);
  return can;
}

void TCustomForm::Close() {
  // A modal form only sets mrCancel; the ShowModal loop sees it and runs CloseQuery and OnClose
  // itself.
  if (FModal) {
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  // Closing the main form terminates the application for any action but caNone. For other forms,
  // caHide hides, caMinimize minimises and any remaining action releases the form.
  if (Application->MainForm() == this) {
    Application->Terminate();
  } else if (action == caHide) {
    Hide();
  } else if (action == caMinimize) {
    SetWindowState(wsMinimized);
  } else {
    Release();
  }
}

TModalResult TCustomForm::ShowModal() {
  if (FVisible || !FEnabled || FModal)
    throw EInvalidOperation("Cannot make a visible window modal");
  // A mouse capture held elsewhere is cancelled so a drag in another window stops before the
  // dialog takes over input.
  if (HWND cap = GetCapture()) {
    SendMessage(cap, WM_CANCELMODE, 0, 0);
    ReleaseCapture();
  }
  FModal = true;
  HWND prevActive = GetActiveWindow();
  HWND own = Handle();
  std::vector<HWND> disabled;
  bool belowTopmost = false;
  // Only windows that were visible and enabled are disabled and recorded, so restore re-enables
  // exactly those; the form's own window is left out.
  for (HWND w : LtTopLevelWindows())
    if (w != own && IsWindowVisible(w) && IsWindowEnabled(w)) {
      EnableWindow(w, FALSE);
      disabled.push_back(w);
      if (GetWindowLong(w, GWL_EXSTYLE) & WS_EX_TOPMOST) belowTopmost = true;
    }
  // The dialog is the only window that takes input now; opened from a stay-on-top window it
  // would open behind it, out of reach. It stays on top itself while it is shown.
  const bool raised = belowTopmost && !(GetWindowLong(own, GWL_EXSTYLE) & WS_EX_TOPMOST);
  if (raised) SetWindowPos(own, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Runs on both the normal and the exception path; windows destroyed while the dialog ran are
  // skipped.
  auto restore = [&]() {
    if (raised && IsWindow(own))
      SetWindowPos(own, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    for (HWND w : disabled)
      if (IsWindow(w)) EnableWindow(w, TRUE);
    if (prevActive && IsWindow(prevActive) && IsWindowVisible(prevActive))
      SetActiveWindow(prevActive);
    FModal = false;
  };
  TModalResult result = mrCancel;
  try {
    Show();
    Perform(CM_ACTIVATE);
    FModalResult = mrNone;
    // Each pass handles one message. Termination forces mrCancel and ends the loop without asking
    // the form; any other result must pass CloseQuery and OnClose, and a veto or caNone resets it
    // to mrNone so the loop continues.
    for (;;) {
      Application->HandleMessage();
      if (Application->Terminated()) {
        FModalResult = mrCancel;
      } else if (FModalResult != mrNone) {
        TCloseAction action = caNone;
        if (CloseQuery()) {
          action = caHide;
          DoClose(action);
        }
        if (action == caNone) FModalResult = mrNone;
      }
      if (FModalResult != mrNone) break;
    }
    result = FModalResult;
    Perform(CM_DEACTIVATE);
    Hide();
  } catch (...) {
    // On an exception the form is hidden and the other windows re-enabled before it is rethrown; a
    // failure while hiding is dropped so it cannot replace the original exception.
    try {
      Hide();
    } catch (...) {
    }
    restore();
    throw;
  }
  restore();
  return result;
}

void TCustomForm::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_SHOWINGCHANGED:
      ShowingChanged();
      return;
    case CM_VISIBLECHANGED:
      UpdateShowing();
      // If the first UpdateShowing left the form visible but still without a window, it runs once
      // more.
      if (FVisible && !HandleAllocated()) UpdateShowing();
      return;
    case WM_CLOSE:
      Close();
      return;
    case WM_SYSCOMMAND:
      // The main window stands for the whole program: minimising or restoring it is the
      // application's business (a tray icon may hide the program instead).
      if (Application->MainForm() == this) {
        // The low four bits of the command are masked off before comparing (0xF023 becomes
        // 0xF020).
        UINT cmd = static_cast<UINT>(M.WParam & 0xFFF0);
        if (cmd == SC_MINIMIZE) {
          Application->Minimize();
          return;
        }
        // Restore is taken over only while the window is iconic; any other restore request goes to
        // the default handling.
        if (cmd == SC_RESTORE && HandleAllocated() && IsIconic(FHandle)) {
          Application->Restore();
          return;
        }
      }
      break;
    case CM_RELEASE:
      // Posted by Release, so the form is freed only after the handler that asked for it has
      // returned.
      Free();
      return;
    case WM_ACTIVATE: {
      bool active = LOWORD(M.WParam) != WA_INACTIVE;
      FActive = active;
      if (active) {
        Screen->SetActiveForm(this);
        // With no active control yet, the control FindNextControl finds from the start becomes the
        // active one.
        if (!FActiveControl) {
          TWinControl* first = FindNextControl(nullptr, true, true, false);
          if (first) FActiveControl = first;
        }
        // Focus is set only when the HIWORD of WParam is zero, that is, when the window is not
        // being activated while minimised.
        if (!HIWORD(M.WParam)) SetWindowFocus();
        Perform(CM_ACTIVATE);
      } else {
        Perform(CM_DEACTIVATE);
      }
      return;
    }
    case CM_ACTIVATE:
      Activate();
      return;
    case CM_DEACTIVATE:
      Deactivate();
      return;
    case WM_SIZE:
      // The stored state follows the live window, so WindowState and the next show agree with what
      // the user did; a plain resize while neither iconic nor zoomed counts as normal.
      if (M.WParam == SIZE_MINIMIZED)
        FWindowState = wsMinimized;
      else if (M.WParam == SIZE_MAXIMIZED)
        FWindowState = wsMaximized;
      else if (HandleAllocated() && !IsIconic(FHandle) && !IsZoomed(FHandle))
        FWindowState = wsNormal;
      break;
    case WM_GETMINMAXINFO: {
      // Default limits are filled in first, and each positive constraint overrides one of them;
      // zero leaves that limit alone.
      DefaultHandler(M);
      auto* mmi = reinterpret_cast<MINMAXINFO*>(M.LParam);
      if (FConstraints.MinWidth() > 0) mmi->ptMinTrackSize.X = FConstraints.MinWidth();
      if (FConstraints.MinHeight() > 0) mmi->ptMinTrackSize.Y = FConstraints.MinHeight();
      if (FConstraints.MaxWidth() > 0) mmi->ptMaxTrackSize.X = FConstraints.MaxWidth();
      if (FConstraints.MaxHeight() > 0) mmi->ptMaxTrackSize.Y = FConstraints.MaxHeight();
      return;
    }
    case CM_TEXTCHANGED:
      return;
    case CM_DIALOGKEY:
      // Tab without Alt or Ctrl moves focus among the form's controls, backwards with Shift, since
      // GetKeyState is negative while a key is down; Result is set to 1 and the key goes no
      // further.
      if (M.WParam == VK_TAB && GetKeyState(VK_MENU) >= 0 && GetKeyState(VK_CONTROL) >= 0) {
        SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
        M.Result = 1;
        return;
      }
      break;
    case WM_NCDESTROY:
      // Base teardown runs first; the form is then no longer active.
      TWinControl::Dispatch(M);
      FActive = false;
      return;
  }
  TWinControl::Dispatch(M);
}
