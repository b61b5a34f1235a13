#pragma once
// The global hotkey as the session allows it. On X11 the backend grabs the key on the root
// window. In a Wayland session that grab only sees keys while one of our windows has the
// keyboard, so the desktop's global-shortcuts portal is asked as well; while the portal has the
// shortcut bound, the grab is given up (the desktop sends the press, and a second route could
// toggle the box twice). When the portal declines or goes away the grab comes back, and the
// user is pointed at binding `lantu --toggle` in the desktop's settings.
#include <functional>
#include <memory>
#include <string>

#include "app/Hotkey.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Windows.h"

class TLtShortcutPortal;

// Whether the desktop is a Wayland session, where an X11 grab sees keys only while one of our
// windows has the focus.
bool WaylandSession();

class TGlobalHotkey {
 public:
  // OnPressed runs from the message loop for each press, whichever way it came.
  explicit TGlobalHotkey(std::function<void()> OnPressed);
  ~TGlobalHotkey();
  TGlobalHotkey(const TGlobalHotkey&) = delete;
  TGlobalHotkey& operator=(const TGlobalHotkey&) = delete;

  // Takes Hotkey (its key 0: none) and returns what became of the X11 grab; the portal, where
  // there is one, answers later through OnWayChanged.
  ILtBackend::LtHotkeyResult Set(const TLtHotkey& Hotkey);
  THotkeyWay Way() const { return FWay; }
  // The key as the desktop's portal describes it while the portal is the way ("" otherwise, or
  // when it did not say).
  std::string DesktopTrigger() const;
  // Raised when Way() changes after Set returned (the portal's answer, or the portal leaving).
  std::function<void()> OnWayChanged;

  // The portal conversation of this session (nullptr outside Wayland or without a session bus).
  TLtShortcutPortal* Portal() const { return FPortal.get(); }

  // The app id the portal knows the program by: the name of its desktop entry.
  static constexpr const char* kAppId = "lantu";
  static constexpr const char* kShortcutId = "toggle";

 private:
  // Follows the portal's state: the grab is held exactly while the portal has nothing bound.
  void PortalChanged();
  ILtBackend::LtHotkeyResult Grab();
  void SetWay(THotkeyWay Way);

  // A press from the portal arrives on the bus, ahead of input the window system queued before
  // it (the keyboard handed back to the main window as the box hid a moment ago); run at once,
  // the box would open and then lose to that older activation. A zero timer on a hidden window
  // runs the press behind everything already queued, where a key press would be.
  void PortalPressed();
  void WndProc(TMessage& Message);

  std::function<void()> FOnPressed;
  HWND FWnd = nullptr;
  int FPendingPresses = 0;
  TLtHotkey FHotkey;
  ILtBackend::LtHotkeyResult FResult = ILtBackend::LtHotkeyResult::Unsupported;
  THotkeyWay FWay = THotkeyWay::ToggleCommand;
  std::unique_ptr<TLtShortcutPortal> FPortal;
};
