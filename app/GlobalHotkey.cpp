#include "app/GlobalHotkey.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/os/ShortcutPortal.h"

bool WaylandSession() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  const char* type = std::getenv("XDG_SESSION_TYPE");
  return (display && *display) || (type && std::strcmp(type, "wayland") == 0);
}

TGlobalHotkey::TGlobalHotkey(std::function<void()> OnPressed) : FOnPressed(std::move(OnPressed)) {}

TGlobalHotkey::~TGlobalHotkey() {
  FPortal.reset();
  if (FWnd) DeallocateHWnd(FWnd);
  // The grab's handler points here: a press after this object is gone must reach nobody.
  if (FHotkey.Key && LtGetBackend()) LtGetBackend()->SetGlobalHotkey(0, 0, nullptr);
}

ILtBackend::LtHotkeyResult TGlobalHotkey::Grab() {
  return LtBackend().SetGlobalHotkey(FHotkey.Key, FHotkey.Modifiers, [this] {
    if (FOnPressed) FOnPressed();
  });
}

ILtBackend::LtHotkeyResult TGlobalHotkey::Set(const TLtHotkey& Hotkey) {
  FHotkey = Hotkey;
  // A new key means a new binding: the desktop is asked afresh, with this key as the wish.
  FPortal.reset();
  FResult = Grab();
  if (WaylandSession() && Hotkey.Key)
    FPortal =
        TLtShortcutPortal::Create({kAppId, kShortcutId, "打开快速启动", PortalTrigger(Hotkey)});
  if (FPortal) {
    FPortal->OnActivated = [this] { PortalPressed(); };
    FPortal->OnStateChanged = [this] { PortalChanged(); };
  }
  // A key another program holds is still the X11 way: another key would do.
  FWay = WaylandSession() || FResult == ILtBackend::LtHotkeyResult::Unsupported
             ? THotkeyWay::ToggleCommand
             : THotkeyWay::X11Grab;
  return FResult;
}

void TGlobalHotkey::PortalChanged() {
  if (FPortal->State() == TLtShortcutPortal::TState::Bound) {
    LtBackend().SetGlobalHotkey(0, 0, nullptr);
    SetWay(THotkeyWay::Portal);
  } else if (FWay == THotkeyWay::Portal) {
    // The desktop took the shortcut away: our own windows at least hear the key again.
    FResult = Grab();
    SetWay(THotkeyWay::ToggleCommand);
  }
}

void TGlobalHotkey::PortalPressed() {
  if (!FWnd) FWnd = AllocateHWnd([this](TMessage& M) { WndProc(M); });
  ++FPendingPresses;
  SetTimer(FWnd, 1, 0, nullptr);
}

void TGlobalHotkey::WndProc(TMessage& Message) {
  if (Message.Msg != WM_TIMER) return;
  KillTimer(FWnd, 1);
  // Every press counts: two quick ones open and hide the box.
  for (int presses = std::exchange(FPendingPresses, 0); presses > 0; --presses)
    if (FOnPressed) FOnPressed();
}

std::string TGlobalHotkey::DesktopTrigger() const {
  return FWay == THotkeyWay::Portal ? FPortal->TriggerDescription() : std::string();
}

void TGlobalHotkey::SetWay(THotkeyWay Way) {
  if (FWay == Way) return;
  FWay = Way;
  if (OnWayChanged) OnWayChanged();
}
