// The application's hints: the timers that show and hide them, and where they appear.
#include "platform/ui/HintTiming.h"

#include "platform/ui/Forms.h"
#include "platform/ui/HintWindow.h"

namespace {

// Two timer ids on the application's window: the show timer fires after HintPause, the hide timer
// after HintHidePause, and CancelHint kills both together.
constexpr UINT_PTR kHintShowTimer = 0x4C01;
constexpr UINT_PTR kHintHideTimer = 0x4C02;
constexpr int kHintMaxWidth = 300;
// Below the pointer's arrow, as hints always appear.
constexpr int kHintBelowPointer = 20;

}  // namespace

// Only button presses, double-clicks (client and non-client) and key downs count; pointer moves
// and button releases return false.
bool LtEndsHint(UINT Msg) {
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

void TApplication::SetShowHint(bool Value) {
  FShowHint = Value;
  if (!Value) CancelHint();
}

// Timers are killed only once FHandle exists; both a control's hint and a ShowHintAt hint are
// forgotten here.
void TApplication::CancelHint() {
  if (FHandle) {
    KillTimer(FHandle, kHintShowTimer);
    KillTimer(FHandle, kHintHideTimer);
  }
  FHintControl = nullptr;
  FPendingHint.clear();
  if (FHintWindow) FHintWindow->ReleaseHint();
}

// Each change of the control under the pointer restarts the pause; the hint window itself is
// skipped so the pointer over the shown hint keeps it. A hint like "|status only" has an empty
// short part and starts no timer.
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
  // Calling again with the text already showing leaves it shown instead of hiding it and
  // restarting the pause.
  if (FHintWindow && FHintWindow->Active() && FHintWindow->Text() == Text) return;
  CancelHint();
  FPendingHint = Text;
  FPendingHintPos = Screen;
  SetTimer(Handle(), kHintShowTimer, static_cast<UINT>(FHintPause), nullptr);
}

void TApplication::HintTimerExpired(UINT_PTR Id) {
  // Timers repeat, so each is killed when it first fires, making it one-shot.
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
    // The pointer left the control during the pause, so nothing is shown.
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
  // CalcHintRect's rectangle sits at the origin; with the pointer at (100,200) its top-left
  // becomes (100,220).
  r.Offset(at.X, at.Y + kHintBelowPointer);
  FHintWindow->ActivateHint(r, text);
  SetTimer(Handle(), kHintHideTimer, static_cast<UINT>(FHintHidePause), nullptr);
}
