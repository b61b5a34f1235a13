#pragma once
// The X11 backend of the window system: real top-level windows through Xlib. Each surface is one
// TX11Window (its surface id is the X window id, so that tests and tools can find it), X events
// become calls on the window system's sink inside PollEvents/WaitEvents, and the OS services
// (clipboard, tray icon, cursors, screen metrics, beep) go to the X server.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/backend/x11/X11Clipboard.h"
#include "platform/backend/x11/X11Display.h"
#include "platform/backend/x11/X11Dnd.h"
#include "platform/backend/x11/X11Hotkey.h"
#include "platform/backend/x11/X11Monitors.h"
#include "platform/backend/x11/X11Scale.h"
#include "platform/backend/x11/X11TrayIcon.h"
#include "platform/backend/x11/X11Window.h"
#include "platform/ui/Backend.h"

class TX11Backend : public ILtBackend {
 public:
  // Connects to the display (nullptr: $DISPLAY). Returns nullptr with a message a user can act on
  // when there is none.
  static std::unique_ptr<TX11Backend> Create(const char* display, std::string& error);
  ~TX11Backend() override;

  TX11Display& Connection() { return *FDisplay; }
  TX11Window* WindowOf(LtSurface surface);
  // The X window of a tray icon (0: none), for tests and tools.
  XId TrayWindowOf(int id) const;

  // ILtBackend
  const char* Name() const override { return "x11"; }
  void SetSink(ILtBackendSink* sink) override { FSink = sink; }
  uint64_t NowMs() override;
  void PollEvents() override;
  void WaitEvents(uint64_t deadlineMs) override;
  TRect ScreenRect() override;
  TRect WorkArea() override;
  TRect TaskbarRect() override;
  LtSurface CreateSurface(const LtSurfaceInfo& info) override;
  void DestroySurface(LtSurface surface) override;
  void SetSurfaceBounds(LtSurface surface, const TRect& bounds) override;
  void SetSurfaceShape(LtSurface surface, const TRegion* shape) override;
  void SetSurfaceVisible(LtSurface surface, bool visible, bool activate) override;
  // Iconifies or restores through the window manager. A window without a taskbar button gets one
  // while it is iconified, so that it can be brought back.
  void SetSurfaceMinimized(LtSurface surface, bool minimized) override;
  void SetSurfaceTitle(LtSurface surface, const std::string& title) override;
  void SetSurfaceTopMost(LtSurface surface, bool topMost) override;
  void SetSurfaceDocked(LtSurface surface, bool docked) override;
  void RestackSurfaces(const std::vector<LtSurface>& topToBottom) override;
  void ActivateSurface(LtSurface surface) override;
  void Present(LtSurface surface, const TBitmap& pixels, const TRegion& dirty) override;
  void SetPointerGrab(LtSurface surface) override;
  TPoint PointerPos() override;
  unsigned PointerButtons() override;
  void SetPointerPos(TPoint screen) override;
  void SetCursorShape(LtCursorShape shape) override;
  void SetPopupGrab(LtSurface surface, LtOutsidePress onOutsidePress) override;
  void Beep(unsigned type) override;
  void SetClipboardText(const std::string& utf8) override;
  bool TrySetClipboardText(const std::string& utf8) override;
  bool GetClipboardText(std::string& utf8) override;
  bool SetTrayIcon(int id, const TBitmap* icon, const std::string& tip) override;
  void RemoveTrayIcon(int id) override;
  bool TrayAvailable() override;
  std::string DesktopSetting(const std::string& name) override;
  double DesktopScale() override;
  // _NET_WM_ICON of every window, present and future.
  void SetProgramIcon(const std::vector<const TBitmap*>& images) override;
  LtHotkeyResult SetGlobalHotkey(int virtualKey, unsigned modifiers,
                                 LtHotkeyPressed onPressed) override;
  std::vector<LtMonitor> Monitors() override;

 private:
  TX11Backend() = default;
  void OnWindowEvent(LtSurface surface, const TX11InputEvent& ev);
  void OnMinimizedChanged(LtSurface surface, bool minimized);
  // A modifier's release can happen while none of our windows has the keyboard (a global hotkey
  // moves the focus while Alt is held); a modifier we reported down that is up now is reported
  // released when the keyboard comes back, or it would stick to every later key.
  void ReleaseLostModifiers();
  void EndTaskbarWhileMinimized(LtSurface surface);
  void EndBatch();
  // Takes the popup grab when it is wanted and nothing else holds the pointer.
  void RegrabPopup();
  // A press or release the popup grab took from the rest of the desktop.
  bool TakenByPopupGrab(LtSurface surface, const TX11InputEvent& ev);

  std::unique_ptr<TX11Display> FDisplay;
  std::unique_ptr<TX11Clipboard> FClipboard;
  std::unique_ptr<TX11Dnd> FDnd;
  std::unordered_map<LtSurface, std::unique_ptr<TX11Window>> FSurfaces;
  std::map<int, std::unique_ptr<TX11TrayIcon>> FTrays;
  std::vector<TX11IconImage> FProgramIcon;
  std::unique_ptr<TX11Hotkey> FHotkey;
  std::unique_ptr<TX11MonitorWatch> FMonitorWatch;
  std::unique_ptr<TX11ScaleWatch> FScaleWatch;
  ILtBackendSink* FSink = nullptr;
  LtSurface FGrab = 0;
  // The open popup that wants presses elsewhere on the desktop, and whether X gave it the pointer.
  LtSurface FPopupGrab = 0;
  bool FPopupGrabbed = false;
  LtOutsidePress FOutsidePress;
  unsigned FOutsideButtons = 0;  // presses taken from the desktop, whose releases are ours too
  LtSurface FFocused = 0;
  TX11Cursor FCursor = TX11Cursor::Arrow;
  std::set<LtSurface> FPointerInside;
  std::set<LtSurface> FTaskbarWhileMinimized;
  // Surfaces whose minimised state we asked for and the window manager has not reached yet:
  // the changes on the way there are our own, not the user's. A request the window manager
  // folded away (minimised and restored before it looked) expires instead of hiding the user's
  // next change.
  struct TMinimizeRequest {
    bool Minimized;
    uint64_t ExpiresMs;
  };
  std::map<LtSurface, TMinimizeRequest> FMinimizeRequested;
  // Minimise requests turned down because no window manager could give the window back; the
  // program hears at the end of the next batch that the window stayed as it was.
  std::set<LtSurface> FMinimizeRefused;
  bool FPointerWasInside = false;
  bool FPendingDeactivate = false;
  unsigned FButtonsDown = 0;
  std::set<int> FModifiersDown;  // VK_SHIFT, VK_CONTROL, VK_MENU as last reported
};

// The pointer button of an X button number (1 left, 2 middle, 3 right); false for the others.
bool X11ButtonToPointer(int xButton, LtPointerButton& out);
// The virtual-key code of a keysym (VK_* of platform/ui/Windows.h), 0 for keys without one.
int X11KeySymToVirtualKey(unsigned long keysym);
// Straight-alpha pf32bit bitmap -> icon image for X properties.
TX11IconImage X11IconFromBitmap(const TBitmap& bmp);
