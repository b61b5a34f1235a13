#pragma once
// The program's icon in the desktop's notification area: shows an icon (the application's own
// unless another is given) with a tip, reports double clicks and button presses with the screen
// point, and can take the program off the screen when its main window is minimised.
//
// Minimising to the tray only happens while a notification area actually shows the icon: on a
// desktop without one, the main window minimises the ordinary way and stays reachable from the
// taskbar. Where the notification area appears later, the icon shows up by itself.
//
// Two kinds of notification area exist: the XEmbed tray of classic panels, and the
// StatusNotifierItem hosts on the session bus (GNOME with its AppIndicator extension, KDE
// Plasma), which draw the icon and its menu themselves. The icon is a StatusNotifierItem while a
// watcher with a host is on the bus, and an XEmbed icon otherwise; it moves between the two as
// they come and go. Such a host reports a primary activation as OnDblClick, a request for the
// context menu as a right-button OnMouseDown, a middle click as a middle-button one, and shows
// Menu() itself.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gfx/Graphics.h"
#include "platform/os/TrayMenu.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

class TLtStatusNotifierItem;
enum class TLtSniRequest;

class TTrayIcon : public TComponent {
 public:
  explicit TTrayIcon(TComponent* AOwner);
  ~TTrayIcon() override;

  // The picture shown; while empty, the application's icon is shown.
  TIcon* Icon() { return &FIcon; }
  const std::string& Hint() const { return FHint; }
  void SetHint(std::string_view Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  // Hide the main window (and with it the program) when the application is minimised.
  bool MinimizeToTray() const { return FMinimizeToTray; }
  void SetMinimizeToTray(bool Value) { FMinimizeToTray = Value; }
  // Whether a notification area shows the icon right now.
  bool Docked() const;
  // The menu a StatusNotifierItem host shows; the program fills it. An XEmbed icon has no menu
  // of its own: the program pops up its own on OnMouseDown.
  TLtTrayMenu* Menu() { return &FMenu; }
  // The StatusNotifierItem, while a session bus is there (for tests and tools).
  TLtStatusNotifierItem* StatusNotifierItem() const { return FStatusNotifier.get(); }

  TNotifyEvent OnDblClick;
  // X and Y are the screen point of the press.
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  // After the main window went to the tray.
  TNotifyEvent OnMinimizeToTray;

  // The message the notification area sends to the icon's window.
  static constexpr UINT WM_TRAYNOTIFY = WM_USER + 0x0401;
  // Runs what the session bus asked for, from the message loop.
  static constexpr UINT WM_TRAYDEFERRED = WM_USER + 0x0402;

 private:
  void UpdateIcon();
  void RemoveIcon();
  void WndProc(TMessage& M);
  void ApplicationMinimized();
  std::string TipText() const;
  TIcon* ShownIcon();
  void UpdateStatusNotifier();
  void StatusNotifierRequest(TLtSniRequest Request, int X, int Y);
  // Bus requests run later, from the message loop: one may end the program, which frees the
  // connection that is still handling the request.
  void Defer(std::function<void()> Action);

  HWND FWindow = nullptr;
  TIcon FIcon;
  std::string FHint;
  bool FVisible = false;
  bool FShown = false;  // known to the notification area
  bool FMinimizeToTray = false;
  TApplicationEvents* FAppEvents = nullptr;
  TLtTrayMenu FMenu;
  std::unique_ptr<TLtStatusNotifierItem> FStatusNotifier;
  bool FStatusNotifierTried = false;
  std::deque<std::function<void()>> FDeferred;
};

// Brings a form that went to the tray or the taskbar back: the application restored, the form
// normal, shown and in front with the keyboard.
void LtShowFromTray(TCustomForm* Form);
