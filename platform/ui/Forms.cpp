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
const TApplicationRef Application;
const TScreenRef Screen;

// --- TCustomForm
// -----------------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {
  FVisible = false;
  FColor = clBtnFace;
  FBrush.SetColor(FColor);
  FParentFont = false;
  FControlStyle =
      TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FWidth = 320;
  FHeight = 240;
  Application->AddForm(this);
}

TCustomForm::~TCustomForm() {
  if (!FDestroyed && FCreated) {
    FDestroyed = true;
    try {
      DoDestroy();
    } catch (...) {
    }
  }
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
  if (FCreated) return;
  FCreated = true;
  DoCreate();
}

void TCustomForm::Free() {
  if (!FDestroyed) {
    FDestroyed = true;
    DoDestroy();
  }
  delete this;
}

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
  P.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  P.ExStyle = 0;
  if (!FEnabled) P.Style |= WS_DISABLED;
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
  RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
  if (FBorderIcons == Value) return;
  FBorderIcons = Value;
  if (HandleAllocated()) {
    LONG_PTR st = GetWindowLong(FHandle, GWL_STYLE);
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
  if (HandleAllocated())
    SetWindowPos(FHandle, Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

TWindowState TCustomForm::WindowState() {
  if (HandleAllocated()) {
    if (IsIconic(FHandle)) return wsMinimized;
    if (IsZoomed(FHandle)) return wsMaximized;
    if (IsWindowVisible(FHandle)) return wsNormal;
  }
  return FWindowState;
}

void TCustomForm::SetWindowState(TWindowState Value) {
  FWindowState = Value;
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
  if (Control && (!ContainsControl(Control) || Control == this))
    throw EInvalidOperation("Invalid active control");
  FActiveControl = Control;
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
  if (Control != this) FActiveControl = Control;
  Screen->SetActiveForm(this);
  Screen->SetActiveControlInternal(Control);
  return true;
}

void TCustomForm::ControlDestroying(TWinControl* Control) {
  if (!Control) return;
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
  if (FActiveControl == Control) FActiveControl = nullptr;
  if (FFocusedControl == Control) FFocusedControl = nullptr;
}

void TCustomForm::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  ::SetFocus(Handle());
}

void TCustomForm::SetWindowFocus() {
  if (FActiveControl && FActiveControl->HandleAllocated() && FActiveControl->CanFocus())
    ::SetFocus(FActiveControl->Handle());
  else if (HandleAllocated())
    ::SetFocus(FHandle);
}

void TCustomForm::ApplyPosition() {
  TRect area;
  switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
      area = TRect(0, 0, Screen->Width(), Screen->Height());
      break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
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
  int l = area.Left + (area.Width() - FWidth) / 2;
  int t = area.Top + (area.Height() - FHeight) / 2;
  TRect scr(0, 0, Screen->Width(), Screen->Height());
  l = std::max(scr.Left, std::min(l, scr.Right - FWidth));
  t = std::max(scr.Top, std::min(t, scr.Bottom - FHeight));
  SetBounds(l, t, FWidth, FHeight);
}

void TCustomForm::ShowingChanged() {
  if (FShowing) {
    DoShow();
    if (!FShowing || !HandleAllocated()) return;
    if (!FShownOnce) {
      FShownOnce = true;
      ApplyPosition();
    }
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
  BringToFront();
}

bool TCustomForm::CloseQuery() {
  bool can = true;
  if (OnCloseQuery) OnCloseQuery(this, can);
  return can;
}

void TCustomForm::Close() {
  if (FModal) {
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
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
  if (HWND cap = GetCapture()) {
    SendMessage(cap, WM_CANCELMODE, 0, 0);
    ReleaseCapture();
  }
  FModal = true;
  HWND prevActive = GetActiveWindow();
  HWND own = Handle();
  std::vector<HWND> disabled;
  bool belowTopmost = false;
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
      if (FVisible && !HandleAllocated()) UpdateShowing();
      return;
    case WM_CLOSE:
      Close();
      return;
    case WM_SYSCOMMAND:
      // The main window stands for the whole program: minimising or restoring it is the
      // application's business (a tray icon may hide the program instead).
      if (Application->MainForm() == this) {
        UINT cmd = static_cast<UINT>(M.WParam & 0xFFF0);
        if (cmd == SC_MINIMIZE) {
          Application->Minimize();
          return;
        }
        if (cmd == SC_RESTORE && HandleAllocated() && IsIconic(FHandle)) {
          Application->Restore();
          return;
        }
      }
      break;
    case CM_RELEASE:
      Free();
      return;
    case WM_ACTIVATE: {
      bool active = LOWORD(M.WParam) != WA_INACTIVE;
      FActive = active;
      if (active) {
        Screen->SetActiveForm(this);
        if (!FActiveControl) {
          TWinControl* first = FindNextControl(nullptr, true, true, false);
          if (first) FActiveControl = first;
        }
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
      if (M.WParam == SIZE_MINIMIZED)
        FWindowState = wsMinimized;
      else if (M.WParam == SIZE_MAXIMIZED)
        FWindowState = wsMaximized;
      else if (HandleAllocated() && !IsIconic(FHandle) && !IsZoomed(FHandle))
        FWindowState = wsNormal;
      break;
    case WM_GETMINMAXINFO: {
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
      if (M.WParam == VK_TAB && GetKeyState(VK_MENU) >= 0 && GetKeyState(VK_CONTROL) >= 0) {
        SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
        M.Result = 1;
        return;
      }
      break;
    case WM_NCDESTROY:
      TWinControl::Dispatch(M);
      FActive = false;
      return;
  }
  TWinControl::Dispatch(M);
}

// --- TApplication
// ---------------------------------------------------------------------------------

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
  LtSetMessageFilter([this](MSG& m) {
    MSG copy = m;
    return !ProcessMessage(copy);
  });
  LtSetIdleHandler([this]() { DoIdle(); });
  LtSetExceptionHandler([this](TObject* Sender) { HandleException(Sender); });
  LtSetCursorResolver([](TCursor c) { return Screen->Cursors(c); });
  FIcon.OnChange = [this](TObject*) { LtSetProgramIcon(FIcon); };
}

void TApplication::Initialize() {
  if (FIcon.Empty()) LtLoadIconResource(FIcon, "MAINICON");
}

TApplication::~TApplication() {
  delete FHintWindow;
  FHintWindow = nullptr;
  LtSetMessageFilter(nullptr);
  LtSetIdleHandler(nullptr);
  LtSetExceptionHandler(nullptr);
  if (FHandle && IsWindow(FHandle)) DestroyWindow(FHandle);
  if (FObjectInstance) FreeObjectInstance(FObjectInstance);
}

HWND TApplication::Handle() {
  if (FHandle && IsWindow(FHandle)) return FHandle;
  static bool registered = false;
  if (!FObjectInstance) FObjectInstance = MakeObjectInstance([this](TMessage& m) { WndProc(m); });
  WNDCLASS wc;
  if (!registered || !GetClassInfo(nullptr, "TApplication", &wc)) {
    WNDCLASS nc;
    nc.lpszClassName = "TApplication";
    nc.lpfnWndProc = &DefWindowProc;
    RegisterClass(&nc);
    registered = true;
  }
  FHandle =
      CreateWindowEx(0, "TApplication", FTitle.c_str(),
                     WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                     Screen->Width() / 2, Screen->Height() / 2, 0, 0, nullptr, 0, nullptr, nullptr);
  if (FHandle) SetWindowLong(FHandle, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(FObjectInstance));
  return FHandle;
}

void TApplication::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_ACTIVATEAPP:
      DoActivate(M.WParam != 0);
      M.Result = 0;
      return;
    case WM_CLOSE:
      if (FMainForm) FMainForm->Close();
      return;
    case WM_TIMER:
      HintTimerExpired(M.WParam);
      return;
    case WM_SYSCOMMAND:
      if ((M.WParam & 0xFFF0) == SC_MINIMIZE) {
        Minimize();
        return;
      }
      if ((M.WParam & 0xFFF0) == SC_RESTORE) {
        Restore();
        return;
      }
      break;
  }
  M.Result = DefWindowProc(FHandle, M.Msg, M.WParam, M.LParam);
}

void TApplication::DoActivate(bool Active) {
  if (FActive == Active) return;
  FActive = Active;
  std::vector<TApplicationEvents*> evs = FEvents;
  if (Active) {
    if (OnActivate) OnActivate(this);
    for (auto* e : evs)
      if (e->OnActivate) e->OnActivate(this);
  } else {
    CancelHint();
    if (OnDeactivate) OnDeactivate(this);
    for (auto* e : evs)
      if (e->OnDeactivate) e->OnDeactivate(this);
  }
}

void TApplication::SetTitle(std::string_view Value) {
  FTitle = Value;
  if (FHandle && IsWindow(FHandle)) SetWindowText(FHandle, FTitle.c_str());
}

void TApplication::AddForm(TCustomForm* F) {
  FForms.push_back(F);
}
void TApplication::RemoveForm(TCustomForm* F) {
  FForms.erase(std::remove(FForms.begin(), FForms.end(), F), FForms.end());
  ControlDestroyed(F);
}
void TApplication::AddEvents(TApplicationEvents* E) {
  FEvents.push_back(E);
}
void TApplication::RemoveEvents(TApplicationEvents* E) {
  FEvents.erase(std::remove(FEvents.begin(), FEvents.end(), E), FEvents.end());
}

void TApplication::ControlDestroyed(TControl* C) {
  if (FMouseControl == C) FMouseControl = nullptr;
  if (FHintControl == C) CancelHint();
  if (FHintWindow == C) FHintWindow = nullptr;
}

void TApplication::TrackMouse(const MSG& Msg) {
  if (Msg.message != WM_MOUSEMOVE && Msg.message != WM_NCMOUSEMOVE && Msg.message != WM_MOUSELEAVE)
    return;
  TControl* c = nullptr;
  if (Msg.message != WM_MOUSELEAVE) {
    TPoint p;
    GetCursorPos(&p);
    c = FindDragTarget(p, true);
  }
  if (c == FMouseControl) return;
  TControl* old = FMouseControl;
  FMouseControl = c;
  if (old) old->Perform(CM_MOUSELEAVE);
  if (c && FMouseControl == c) c->Perform(CM_MOUSEENTER);
  HintMouseChanged(FMouseControl);
}

// --- hints ------------------------------------------------------------------------------------

namespace {
constexpr UINT_PTR kHintShowTimer = 0x4C01;
constexpr UINT_PTR kHintHideTimer = 0x4C02;
constexpr int kHintMaxWidth = 300;
// Below the pointer's arrow, as hints always appear.
constexpr int kHintBelowPointer = 20;

bool EndsHint(UINT Msg) {
  switch (Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return true;
    default:
      return false;
  }
}
}  // namespace

void TApplication::SetShowHint(bool Value) {
  FShowHint = Value;
  if (!Value) CancelHint();
}

void TApplication::CancelHint() {
  if (FHandle) {
    KillTimer(FHandle, kHintShowTimer);
    KillTimer(FHandle, kHintHideTimer);
  }
  FHintControl = nullptr;
  FPendingHint.clear();
  if (FHintWindow) FHintWindow->ReleaseHint();
}

void TApplication::HintMouseChanged(TControl* Control) {
  if (FHintWindow && Control == FHintWindow) return;
  CancelHint();
  if (!FShowHint || !Control || !Control->ShowHint() || GetShortHint(Control->Hint()).empty())
    return;
  FHintControl = Control;
  SetTimer(Handle(), kHintShowTimer, static_cast<UINT>(FHintPause), nullptr);
}

void TApplication::ShowHintAt(TPoint Screen, const std::string& Text) {
  if (!FShowHint || Text.empty()) return;
  if (FHintWindow && FHintWindow->Active() && FHintWindow->Text() == Text) return;
  CancelHint();
  FPendingHint = Text;
  FPendingHintPos = Screen;
  SetTimer(Handle(), kHintShowTimer, static_cast<UINT>(FHintPause), nullptr);
}

void TApplication::HintTimerExpired(UINT_PTR Id) {
  KillTimer(FHandle, Id);
  if (Id == kHintHideTimer) {
    CancelHint();
    return;
  }
  if (Id == kHintShowTimer) ShowPendingHint();
}

void TApplication::ShowPendingHint() {
  std::string text;
  TPoint at;
  if (FHintControl) {
    if (FHintControl != FMouseControl) return;
    text = GetShortHint(FHintControl->Hint());
    GetCursorPos(&at);
  } else {
    text = FPendingHint;
    at = FPendingHintPos;
  }
  if (text.empty()) return;
  if (!FHintWindow) FHintWindow = new THintWindow(this);
  TRect r = FHintWindow->CalcHintRect(kHintMaxWidth, text);
  r.Offset(at.X, at.Y + kHintBelowPointer);
  FHintWindow->ActivateHint(r, text);
  SetTimer(Handle(), kHintHideTimer, static_cast<UINT>(FHintHidePause), nullptr);
}

bool TApplication::IsKeyMsg(MSG& Msg) {
  if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST) return false;
  HWND w = Msg.hwnd;
  if (!FindControl(w)) return false;
  return SendMessage(w, CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
}

bool TApplication::ProcessMessage(MSG& Msg) {
  TrackMouse(Msg);
  // A press or a key ends the hint; it shows again only on another control.
  if (EndsHint(Msg.message) && (FHintControl || (FHintWindow && FHintWindow->Active())))
    CancelHint();
  bool handled = false;
  if (OnMessage) OnMessage(Msg, handled);
  if (!handled) {
    std::vector<TApplicationEvents*> evs = FEvents;
    for (auto* e : evs)
      if (e->OnMessage) {
        e->OnMessage(Msg, handled);
        if (handled) break;
      }
  }
  if (handled) return false;
  if (IsKeyMsg(Msg)) return false;
  return true;
}

void TApplication::DoIdle() {
  bool done = true;
  if (OnIdle) OnIdle(this, done);
  std::vector<TApplicationEvents*> evs = FEvents;
  for (auto* e : evs)
    if (e->OnIdle) e->OnIdle(this, done);
}

void TApplication::ProcessMessages() {
  bool quit = false;
  while (LtProcessMessage(&quit))
    if (quit) {
      FTerminated = true;
      break;
    }
}

void TApplication::HandleMessage() {
  bool quit = false;
  if (!LtProcessMessage(&quit)) {
    bool done = true;
    if (OnIdle) OnIdle(this, done);
    std::vector<TApplicationEvents*> evs = FEvents;
    for (auto* e : evs)
      if (e->OnIdle) e->OnIdle(this, done);
    if (done) WaitMessage();
  }
  if (quit) FTerminated = true;
}

void TApplication::Run() {
  if (FMainForm && !FMainForm->Visible()) {
    if (FMainForm->WindowState() == wsMinimized)
      Minimize();
    else
      FMainForm->SetVisible(true);
  }
  while (!FTerminated) {
    try {
      HandleMessage();
    } catch (const ELtLoopAbort&) {
      throw;
    } catch (...) {
      HandleException(this);
    }
  }
}

void TApplication::Terminate() {
  FTerminated = true;
  PostQuitMessage(0);
}

void TApplication::Minimize() {
  if (FMainForm && FMainForm->HandleAllocated()) ShowWindow(FMainForm->Handle(), SW_MINIMIZE);
  if (OnMinimize) OnMinimize(this);
  for (auto* e : std::vector<TApplicationEvents*>(FEvents))
    if (e->OnMinimize) e->OnMinimize(this);
}

void TApplication::Restore() {
  if (FMainForm && FMainForm->HandleAllocated() && IsIconic(FMainForm->Handle()))
    ShowWindow(FMainForm->Handle(), SW_RESTORE);
  if (OnRestore) OnRestore(this);
  for (auto* e : std::vector<TApplicationEvents*>(FEvents))
    if (e->OnRestore) e->OnRestore(this);
}

void TApplication::BringToFront() {
  HWND w = nullptr;
  if (Screen->ActiveForm() && Screen->ActiveForm()->HandleAllocated())
    w = Screen->ActiveForm()->Handle();
  if (!w && FMainForm && FMainForm->HandleAllocated()) w = FMainForm->Handle();
  if (w && IsWindowVisible(w)) SetForegroundWindow(w);
}

void TApplication::HandleException(TObject* Sender) {
  try {
    throw;
  } catch (const ELtLoopAbort&) {
    throw;
  } catch (const std::exception& e) {
    if (FHandlingException) {
      std::fprintf(stderr, "%s\n", e.what());
      return;
    }
    FHandlingException = true;
    struct Reset {
      bool& f;
      ~Reset() { f = false; }
    } reset{FHandlingException};
    if (OnException) {
      OnException(Sender, e);
      return;
    }
    for (auto* ev : std::vector<TApplicationEvents*>(FEvents))
      if (ev->OnException) {
        ev->OnException(Sender, e);
        return;
      }
    ShowException(e);
  } catch (...) {
    std::fprintf(stderr, "unknown exception in a message handler\n");
  }
}

void TApplication::ShowException(const std::exception& E) {
  std::string msg = E.what();
  if (!msg.empty() && msg.back() > ' ' && msg.back() != '.' &&
      static_cast<unsigned char>(msg.back()) < 0x80)
    msg += '.';
  MessageBox(msg, FTitle.empty() ? std::string("Error") : FTitle, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const std::string& Text, const std::string& Caption, UINT Flags) {
  return LtMessageBox(GetActiveWindow(), Text, Caption, Flags);
}

// --- TApplicationEvents ------------------------------------------------------------------------

TApplicationEvents::TApplicationEvents(TComponent* AOwner) : TComponent(AOwner) {
  Application->Handle();
  Application->AddEvents(this);
}

TApplicationEvents::~TApplicationEvents() {
  Application->RemoveEvents(this);
}

// --- TScreen
// ---------------------------------------------------------------------------------------

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {
  NONCLIENTMETRICS ncm;
  SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
  FMessageFont.SetName(ncm.lfMessageFont.lfFaceName);
  FMessageFont.SetHeight(ncm.lfMessageFont.lfHeight);
  FHintFont.SetName(ncm.lfStatusFont.lfFaceName);
  FHintFont.SetHeight(ncm.lfStatusFont.lfHeight);
}

int TScreen::Width() {
  return GetSystemMetrics(SM_CXSCREEN);
}
int TScreen::Height() {
  return GetSystemMetrics(SM_CYSCREEN);
}
TRect TScreen::DesktopRect() {
  return TRect(0, 0, Width(), Height());
}
TRect TScreen::WorkAreaRect() {
  TRect r;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

HCURSOR TScreen::Cursors(TCursor Index) {
  auto it = FCursors.find(Index);
  if (it != FCursors.end() && it->second) return it->second;
  using S = LtCursorShape;
  S s = S::Arrow;
  switch (Index) {
    case crNone:
      s = S::Hidden;
      break;
    case crCross:
      s = S::Cross;
      break;
    case crIBeam:
      s = S::IBeam;
      break;
    case crSizeNESW:
      s = S::SizeNESW;
      break;
    case crSizeNS:
      s = S::SizeNS;
      break;
    case crSizeNWSE:
      s = S::SizeNWSE;
      break;
    case crSizeWE:
      s = S::SizeWE;
      break;
    case crUpArrow:
      s = S::UpArrow;
      break;
    case crHourGlass:
    case crSQLWait:
      s = S::Wait;
      break;
    case crDrag:
    case crMultiDrag:
      s = S::Drag;
      break;
    case crNoDrop:
    case crNo:
      s = S::No;
      break;
    case crHSplit:
      s = S::HSplit;
      break;
    case crVSplit:
      s = S::VSplit;
      break;
    case crAppStart:
      s = S::AppStarting;
      break;
    case crHelp:
      s = S::Help;
      break;
    case crHandPoint:
      s = S::Hand;
      break;
    case crSizeAll:
      s = S::SizeAll;
      break;
    default:
      break;
  }
  return LtCursorOfShape(static_cast<int>(s));
}

void TScreen::SetCursors(TCursor Index, HCURSOR Cursor) {
  FCursors[Index] = Cursor;
}

void TScreen::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  if (Value != crDefault) ::SetCursor(Cursors(Value));
}

int TScreen::FormCount() const {
  return static_cast<int>(Application->Forms().size());
}
TCustomForm* TScreen::Forms(int Index) const {
  const auto& f = Application->Forms();
  if (Index < 0 || Index >= static_cast<int>(f.size())) return nullptr;
  return f[Index];
}

// --- the plain message box
// -------------------------------------------------------------------------

namespace {

class TLtBoxButton : public TGraphicControl {
 public:
  TLtBoxButton(TComponent* AOwner, const std::string& Caption, int Result)
      : TGraphicControl(AOwner), FResult(Result) {
    SetCaption(Caption);
    SetBounds(0, 0, 75, 23);
  }
  int FResult;
  bool FDefault = false;

 protected:
  void Paint() override {
    TCanvas* c = Canvas();
    TRect r(0, 0, Width(), Height());
    c->FillSolidRect(r, ColorToRGB(clBtnFace));
    c->Brush()->SetColor(ColorToRGB(FDefault ? cl3DDkShadow : clBtnShadow));
    c->FrameRect(r);
    c->Font()->Assign(Font());
    c->Font()->SetColor(ColorToRGB(clBtnText));
    c->Brush()->SetStyle(bsClear);
    DrawText(c, Caption(), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
};

class TLtMessageForm : public TForm {
 public:
  using TForm::TForm;
  HICON FIconHandle = nullptr;
  std::string FMessage;
  TRect FTextRect;
  int FCancelResult = IDCANCEL;
  int FDefaultResult = IDOK;

 protected:
  void Paint() override {
    TCanvas* c = Canvas();
    if (FIconHandle) DrawIconEx(c, 12, 12, FIconHandle, 32, 32);
    c->Font()->Assign(Font());
    c->Brush()->SetStyle(bsClear);
    TRect r = FTextRect;
    DrawText(c, FMessage, r, DT_WORDBREAK | DT_NOPREFIX);
  }
};

}  // namespace

int LtMessageBox(HWND, const std::string& Text, const std::string& Caption, UINT Flags) {
  struct Btn {
    const char* Caption;
    int Result;
  };
  std::vector<Btn> buttons;
  switch (Flags & 0xF) {
    case MB_OKCANCEL:
      buttons = {{"确定", IDOK}, {"取消", IDCANCEL}};
      break;
    case MB_ABORTRETRYIGNORE:
      buttons = {{"中止", IDABORT}, {"重试", IDRETRY}, {"忽略", IDIGNORE}};
      break;
    case MB_YESNOCANCEL:
      buttons = {{"是", IDYES}, {"否", IDNO}, {"取消", IDCANCEL}};
      break;
    case MB_YESNO:
      buttons = {{"是", IDYES}, {"否", IDNO}};
      break;
    case MB_RETRYCANCEL:
      buttons = {{"重试", IDRETRY}, {"取消", IDCANCEL}};
      break;
    default:
      buttons = {{"确定", IDOK}};
      break;
  }
  uintptr_t iconId = 0;
  switch (Flags & 0xF0) {
    case MB_ICONHAND:
      iconId = IDI_HAND;
      break;
    case MB_ICONQUESTION:
      iconId = IDI_QUESTION;
      break;
    case MB_ICONEXCLAMATION:
      iconId = IDI_EXCLAMATION;
      break;
    case MB_ICONASTERISK:
      iconId = IDI_ASTERISK;
      break;
  }
  auto* form = new TLtMessageForm(nullptr);
  form->AfterConstruction();
  form->SetBorderStyle(bsDialog);
  form->SetCaption(Caption);
  form->SetPosition(poScreenCenter);
  form->SetKeyPreview(true);
  form->FIconHandle = iconId ? LoadIcon(nullptr, iconId) : nullptr;
  form->FMessage = Text;
  form->Font()->Assign(Screen->MessageFont());
  int textLeft = form->FIconHandle ? 56 : 16;
  TRect calc(0, 0, 360, 0);
  {
    TBitmap scratch(1, 1, pf32bit);
    TCanvas* c = scratch.Canvas();
    c->Font()->Assign(form->Font());
    DrawText(c, Text, calc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  }
  int textH = std::max(calc.Height(), 16);
  int top = form->FIconHandle ? std::max(12, 12 + (32 - textH) / 2) : 16;
  form->FTextRect = Bounds(textLeft, top, calc.Width() + 2, textH);
  int contentBottom = std::max(form->FTextRect.Bottom, form->FIconHandle ? 44 : 0);
  int n = static_cast<int>(buttons.size());
  int btnRow = n * 75 + (n - 1) * 8;
  int clientW = std::max(textLeft + calc.Width() + 16, btnRow + 32);
  clientW = std::max(clientW, 180);
  int clientH = contentBottom + 16 + 23 + 12;
  form->SetClientSize(clientW, clientH);
  int x = (clientW - btnRow) / 2;
  form->FCancelResult = buttons.back().Result;
  for (const Btn& b : buttons)
    if (b.Result == IDCANCEL || b.Result == IDNO) form->FCancelResult = b.Result;
  form->FDefaultResult = buttons.front().Result;
  for (const Btn& b : buttons) {
    auto* btn = new TLtBoxButton(form, b.Caption, b.Result);
    btn->FDefault = b.Result == form->FDefaultResult;
    btn->SetBounds(x, contentBottom + 16, 75, 23);
    btn->SetParent(form);
    btn->Font()->Assign(form->Font());
    btn->OnClick = [form, btn](TObject*) { form->SetModalResult(btn->FResult); };
    x += 83;
  }
  form->OnKeyDown = [form](TObject*, WORD& Key, TShiftState) {
    if (Key == VK_RETURN) form->SetModalResult(form->FDefaultResult);
    if (Key == VK_ESCAPE) form->SetModalResult(form->FCancelResult);
  };
  form->OnCloseQuery = [form](TObject*, bool&) {
    if (form->ModalResult() == mrCancel && form->FCancelResult != IDCANCEL)
      form->SetModalResult(form->FCancelResult);
  };
  if (iconId) MessageBeep(Flags & 0xF0);
  int r = IDCANCEL;
  try {
    r = form->ShowModal();
  } catch (...) {
    form->Free();
    throw;
  }
  form->Free();
  return r;
}
