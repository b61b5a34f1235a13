// The application object: its hidden window, activation, forms and events, the message loop,
// and exceptions that reach it.
#include <algorithm>
#include <cstdio>

#include "platform/os/Resources.h"
#include "platform/ui/Forms.h"
#include "platform/ui/HintTiming.h"
#include "platform/ui/HintWindow.h"
#include "platform/ui/WindowSystem.h"

// --- TApplication
// ---------------------------------------------------------------------------------

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
  // The filter gets the inverse of ProcessMessage: true when a handler or a control consumed the
  // message, false when it should be dispatched as usual. Handlers work on a copy, not on m.
  LtSetMessageFilter([this](MSG& m) {
    MSG copy = m;
    return !ProcessMessage(copy);
  });
  LtSetIdleHandler([this]() { DoIdle(); });
  LtSetExceptionHandler([this](TObject* Sender) { HandleException(Sender); });
  LtSetCursorResolver([](TCursor c) { return Screen->Cursors(c); });
  // Every change of FIcon is passed on at once as the program icon.
  FIcon.OnChange = [this](TObject*) { LtSetProgramIcon(FIcon); };
}

void TApplication::Initialize() {
  // The resource is loaded only when no icon was set before Initialize.
  if (FIcon.Empty()) LtLoadIconResource(FIcon, "MAINICON");
}

TApplication::~TApplication() {
  delete FHintWindow;
  FHintWindow = nullptr;
  // The window system's callbacks are removed before the hidden window is destroyed.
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
  // GetClassInfo is checked again so that the class is registered anew if it was unregistered.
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
  // The window is created with DefWindowProc and then subclassed to FObjectInstance, which
  // forwards to WndProc. Later calls return this window while IsWindow holds.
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
      // Closing the hidden window closes the main form instead; the window itself stays.
      if (FMainForm) FMainForm->Close();
      return;
    case WM_TIMER:
      HintTimerExpired(M.WParam);
      return;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are masked off before comparing.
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
  // Repeated notifications of the same state are ignored.
  if (FActive == Active) return;
  FActive = Active;
  // Handlers run over a copy, so a handler that creates or destroys a TApplicationEvents does not
  // break the loop; every loop over FEvents here does the same.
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
  // This clears the mouse and hint pointers that may still point at the form.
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
  // A leave message leaves c null, so the previous control gets CM_MOUSELEAVE and none gets
  // CM_MOUSEENTER.
  if (Msg.message != WM_MOUSELEAVE) {
    TPoint p;
    GetCursorPos(&p);
    c = FindDragTarget(p, true);
  }
  if (c == FMouseControl) return;
  TControl* old = FMouseControl;
  FMouseControl = c;
  if (old) old->Perform(CM_MOUSELEAVE);
  // c is checked again because the leave handler may have destroyed c, and ControlDestroyed clears
  // FMouseControl.
  if (c && FMouseControl == c) c->Perform(CM_MOUSEENTER);
  HintMouseChanged(FMouseControl);
}

bool TApplication::IsKeyMsg(MSG& Msg) {
  if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST) return false;
  HWND w = Msg.hwnd;
  // Only key messages for a window of a control are reflected as CN_BASE plus the message; a
  // nonzero result means the control consumed the key.
  if (!FindControl(w)) return false;
  return SendMessage(w, CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
}

bool TApplication::ProcessMessage(MSG& Msg) {
  TrackMouse(Msg);
  // A press or a key ends the hint; it shows again only on another control.
  if (LtEndsHint(Msg.message) && (FHintControl || (FHintWindow && FHintWindow->Active())))
    CancelHint();
  bool handled = false;
  // OnMessage goes first; then each TApplicationEvents in turn while none has set handled.
  if (OnMessage) OnMessage(Msg, handled);
  if (!handled) {
    std::vector<TApplicationEvents*> evs = FEvents;
    for (auto* e : evs)
      if (e->OnMessage) {
        e->OnMessage(Msg, handled);
        if (handled) break;
      }
  }
  // False means consumed: the filter then keeps the message from normal dispatch.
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
  // The loop stops when LtProcessMessage finds nothing to process; a quit message ends it early
  // and marks the application terminated.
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
    // The thread blocks only when every idle handler left done true. A handler that sets it false
    // gets another idle pass on the next empty queue.
    if (done) WaitMessage();
  }
  if (quit) FTerminated = true;
}

void TApplication::Run() {
  if (FMainForm && !FMainForm->Visible()) {
    // A main form set to minimised is not shown but goes through Minimize.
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
    // Rethrowing sorts the current exception by type. Without a current exception, throw; calls
    // std::terminate.
    throw;
  } catch (const ELtLoopAbort&) {
    throw;
  } catch (const std::exception& e) {
    // An exception raised while a handler is still dealing with another only goes to stderr. The
    // Reset guard clears the flag on every exit, a throw from OnException included.
    if (FHandlingException) {
      std::fprintf(stderr, "%s\n", e.what());
      return;
    }
    FHandlingException = true;
    struct Reset {
      bool& f;
      ~Reset() { f = false; }
    } reset{FHandlingException};
    // Only one handler gets the exception: OnException, otherwise the first TApplicationEvents
    // that has one, otherwise the message box.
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
  // A full stop is added only after a visible ASCII character other than '.': "Disk full" becomes
  // "Disk full.", and text ending in a UTF-8 byte stays as it is.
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
  // This makes sure the hidden window exists before handlers are registered.
  Application->Handle();
  Application->AddEvents(this);
}

TApplicationEvents::~TApplicationEvents() {
  // After deregistration the application no longer calls into this object.
  Application->RemoveEvents(this);
}
