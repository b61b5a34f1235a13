#pragma once
// The program's icon in the desktop's notification area: shows an icon (the application's own
// unless another is given) with a tip, reports double clicks and button presses with the screen
// point, and can take the program off the screen when its main window is minimised.
//
// Minimising to the tray only happens while a notification area actually shows the icon: on a
// desktop without one, the main window minimises the ordinary way and stays reachable from the
// taskbar. Where the notification area appears later, the icon shows up by itself.

#include <string>
#include <string_view>

#include "platform/gfx/Graphics.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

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

  TNotifyEvent OnDblClick;
  // X and Y are the screen point of the press.
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  // After the main window went to the tray.
  TNotifyEvent OnMinimizeToTray;

  // The message the notification area sends to the icon's window.
  static constexpr UINT WM_TRAYNOTIFY = WM_USER + 0x0401;

 private:
  void UpdateIcon();
  void RemoveIcon();
  void WndProc(TMessage& M);
  void ApplicationMinimized();
  std::string TipText() const;

  HWND FWindow = nullptr;
  TIcon FIcon;
  std::string FHint;
  bool FVisible = false;
  bool FShown = false;  // known to the notification area
  bool FMinimizeToTray = false;
  TApplicationEvents* FAppEvents = nullptr;
};

// Brings a form that went to the tray or the taskbar back: the application restored, the form
// normal, shown and in front with the keyboard.
void LtShowFromTray(TCustomForm* Form);
