#pragma once
// A notification-area icon through the XEmbed system-tray protocol: the icon is a small window
// that the tray host (the owner of _NET_SYSTEM_TRAY_S<screen>) embeds. When no tray exists the
// icon waits; when a tray appears later (a MANAGER message on the root window) or comes back after
// a restart, the icon docks again by itself.

#include <functional>
#include <string>

#include "platform/backend/x11/X11Display.h"
#include "platform/backend/x11/X11Window.h"

enum TX11TrayEventKind { teMove, teDown, teUp, teDoubleClick };

struct TX11TrayEvent {
  TX11TrayEventKind Kind = teDown;
  int Button = 1;  // 1 left, 2 middle, 3 right
  TPoint ScreenPos;
};

class TX11TrayIcon : public TX11EventTarget {
 public:
  explicit TX11TrayIcon(TX11Display& display);
  ~TX11TrayIcon() override;
  TX11TrayIcon(const TX11TrayIcon&) = delete;
  TX11TrayIcon& operator=(const TX11TrayIcon&) = delete;

  void SetImage(const TX11IconImage& image);
  void SetTip(const std::string& utf8);
  // Asks the tray to show the icon (now, or as soon as a tray appears). Returns whether a tray
  // exists right now.
  bool Show();
  void Hide();
  bool TrayExists() { return TrayExists(FDisplay); }
  // Whether a notification area runs on the display's screen right now.
  static bool TrayExists(TX11Display& display);
  bool Docked() const { return FDocked; }  // embedded in a tray right now
  XId WindowId() const { return FWindow; }

  std::function<void(const TX11TrayEvent&)> OnEvent;
  // A tray appeared (true) or went away (false).
  std::function<void(bool)> OnTrayChanged;

  void HandleXEvent(_XEvent& event) override;

 private:
  void CreateIconWindow(void* visual, int depth);
  void DestroyIconWindow();
  void RequestDock();
  void Paint();
  void WatchManager();

  TX11Display& FDisplay;
  XId FWindow = 0;
  XId FManager = 0;
  XId FColormap = 0;  // our own colormap when the tray asks for an ARGB visual
  void* FVisual = nullptr;
  int FDepth = 0;
  bool FWanted = false;
  bool FDocked = false;
  int FWidth = 22, FHeight = 22;
  TX11IconImage FImage;
  std::string FTip;
  unsigned long FLastPressTime = 0;
  int FLastPressButton = 0;
  TPoint FLastPressPos;
};
