#pragma once
// The thin interface between the portable window system and a display backend (headless or X11).
//
// Only top-level windows are surfaces of the backend. Child windows, canvases, text, messages,
// focus, capture, timers, invalidation and the move/size loops live once, in portable code
// (platform/ui/WindowSystem.cpp). A backend therefore only has to:
//   - create, move, shape, stack, show and hide top-level surfaces and present their pixels;
//   - turn its native events into calls on the sink below (pointer, keys, text, exposure,
//     close requests, activation, tray icon);
//   - wait for events until a deadline and read a monotonic clock;
//   - offer the few OS services that differ per backend (clipboard, beep, cursor shape,
//     screen size and work area, tray icon).
//
// Conventions every backend follows:
//   - Coordinates are screen pixels, origin at the top-left of the primary screen; rectangles
//     have exclusive Right/Bottom (TRect). The window system talks to a backend through
//     TLtScaledBackend (ScaledBackend.h), so a backend sees device pixels at any display scale.
//   - A surface's pixels are a pf32bit TBitmap (B,G,R,A rows, row 0 on top) of the surface's
//     size, owned by the portable layer. The alpha byte is meaningless (drawing leaves 0 in it):
//     surfaces are opaque; only the shape (a region) cuts pixels away.
//   - Everything runs on the one user-interface thread. The portable layer calls the backend;
//     the backend calls the sink only from inside PollEvents / WaitEvents (never from another
//     thread and never re-entrantly from another backend call), so that messages are generated
//     at well-defined points.
//   - Virtual key codes are the VK_* values of platform/ui/Windows.h (VK_BACK 8, VK_TAB 9,
//     VK_RETURN 13, VK_SHIFT 16, VK_CONTROL 17, VK_MENU 18, VK_ESCAPE 27, VK_SPACE 32,
//     VK_PRIOR..VK_DOWN 33..40, VK_INSERT 45, VK_DELETE 46, '0'..'9', 'A'..'Z' (upper case letters
//     for letter keys whatever the shift state), VK_F1.. 112.., VK_APPS 93).
//   - Wheel deltas are in the classic unit: +120 per notch turned away from the user.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/Regions.h"
#include "platform/gfx/Types.h"

class TBitmap;

// Opaque id of a top-level surface; 0 is "none".
using LtSurface = uintptr_t;

enum class LtCursorShape {
  Arrow,
  IBeam,
  Wait,
  Cross,
  UpArrow,
  SizeNWSE,
  SizeNESW,
  SizeWE,
  SizeNS,
  SizeAll,
  No,
  Hand,
  AppStarting,
  Help,
  HSplit,
  VSplit,
  Drag,
  Hidden,  // no pointer drawn
};

enum class LtPointerButton { Left = 0, Right = 1, Middle = 2 };

enum class LtTrayEventKind { Move, Down, Up, DoubleClick };

// What the portable layer asks of a new surface.
struct LtSurfaceInfo {
  TRect Bounds;           // screen rectangle of the whole window
  std::string Title;      // window text (UTF-8), for the window manager / taskbar
  std::string ClassName;  // window class name (X11: WM_CLASS)
  LtSurface Owner = 0;    // owner surface: a dialog is transient for it
  bool Popup =
      false;  // menus, drop-downs: no window-manager frame or focus (X11: override-redirect)
  bool NoActivate = false;  // never takes the keyboard focus when shown or clicked
  bool ToolWindow = false;  // no taskbar entry (X11: _NET_WM_STATE_SKIP_TASKBAR)
  bool TopMost = false;     // above normal windows (X11: _NET_WM_STATE_ABOVE)
  bool Modal = false;       // a modal dialog of its owner (X11: _NET_WM_STATE_MODAL)
  bool Docked = false;      // docked at a screen edge (SetSurfaceDocked)
};

// A monitor: its rectangle on the screen and the part of it that panels leave free.
struct LtMonitor {
  TRect Bounds;
  TRect WorkArea;
  bool operator==(const LtMonitor&) const = default;
};

// Implemented by the portable layer; a backend reports its events through it.
class ILtBackendSink {
 public:
  virtual ~ILtBackendSink() = default;
  // The pointer moved to this screen point (also while a button is held and outside our surfaces
  // while the pointer is grabbed).
  virtual void PointerMoved(TPoint Screen) = 0;
  // The pointer left our surfaces and no grab is active: no window of ours is under it any more.
  virtual void PointerLeft() = 0;
  virtual void PointerButton(LtPointerButton Button, bool Down, TPoint Screen) = 0;
  virtual void PointerWheel(int Delta, TPoint Screen) = 0;
  // A key went down or up. AutoRepeat is true for repeated key-downs while held.
  virtual void KeyChanged(int VirtualKey, bool Down, bool AutoRepeat) = 0;
  // Committed text (typed characters, composed input, Chinese input method results), UTF-8.
  // Control keys (Enter, Backspace, Tab, Escape, Ctrl+letter) are NOT sent as text: the portable
  // layer derives their character messages from KeyChanged.
  virtual void TextInput(const std::string& Utf8) = 0;
  // The backend lost the presented pixels of this part of a surface (surface coordinates):
  // the portable layer presents them again (it repaints nothing, its buffer is intact).
  virtual void SurfaceExposed(LtSurface Surface, const TRect& Area) = 0;
  // The user asked to close the surface through the window manager (WM_CLOSE).
  virtual void SurfaceCloseRequested(LtSurface Surface) = 0;
  // The window manager moved or resized a surface on its own (screen rectangle).
  virtual void SurfaceMoved(LtSurface Surface, const TRect& Bounds) = 0;
  // Keyboard focus entered one of our surfaces (Active true, Surface = the focused one) or left
  // all of them for another application (Active false, Surface 0).
  virtual void Activation(bool Active, LtSurface Surface) = 0;
  // A pointer event on the tray icon Id, at a screen point.
  virtual void TrayEvent(int Id, LtTrayEventKind Kind, LtPointerButton Button, TPoint Screen) = 0;
  // The user minimised or restored a shown surface through the desktop (taskbar, window list,
  // keyboard shortcut). Not reported for the backend's own SetSurfaceMinimized calls.
  virtual void SurfaceMinimized(LtSurface Surface, bool Minimized) = 0;
  // Files dragged from another program are over this screen point: whether a drop there would
  // be taken, so that the pointer can say so. Answered at once, without running any message.
  virtual bool DropQuery(TPoint /*Screen*/) { return false; }
  // Files were dropped at this screen point; UriList is the text/uri-list the source handed over
  // (platform/ui/DragDrop.h).
  virtual void FilesDropped(TPoint /*Screen*/, const std::string& /*UriList*/) {}
  // Monitors were added, removed, moved or resized, or panels changed the space they keep:
  // Monitors() now answers differently.
  virtual void MonitorsChanged() {}
  // The scale the desktop publishes changed (DesktopScale).
  virtual void DesktopScaleChanged() {}
};

class ILtBackend {
 public:
  virtual ~ILtBackend() = default;
  virtual const char* Name() const = 0;

  // The portable layer installs its sink once, right after LtSetBackend.
  virtual void SetSink(ILtBackendSink* Sink) = 0;

  // --- clock and events ---
  // Monotonic milliseconds (any origin). Timers and double-click timing use it.
  virtual uint64_t NowMs() = 0;
  // Reports every event that is already pending through the sink; never blocks.
  virtual void PollEvents() = 0;
  // Reports pending events; when there were none, blocks until an event arrives (and reports it)
  // or until NowMs() >= DeadlineMs. Both also serve the program's other descriptors
  // (LtFdWatches() of platform/os/FdWatch.h): waiting wakes for them too. DeadlineMs == UINT64_MAX
  // means no deadline (no timer runs).
  virtual void WaitEvents(uint64_t DeadlineMs) = 0;

  // --- screen ---
  virtual TRect ScreenRect() = 0;  // the primary screen, (0, 0, width, height)
  virtual TRect WorkArea() = 0;    // the screen less panels/taskbars
  // The rectangle of the system taskbar/panel (empty when none is known).
  virtual TRect TaskbarRect() = 0;

  // --- surfaces ---
  // Creates a hidden surface. Returns 0 on failure.
  virtual LtSurface CreateSurface(const LtSurfaceInfo& Info) = 0;
  virtual void DestroySurface(LtSurface Surface) = 0;
  // New screen rectangle of the whole window (position and size).
  virtual void SetSurfaceBounds(LtSurface Surface, const TRect& Bounds) = 0;
  // The surface's shape in surface coordinates (pixels outside are not shown and not hit);
  // nullptr = the full rectangle.
  virtual void SetSurfaceShape(LtSurface Surface, const TRegion* Shape) = 0;
  // Shows or hides; Activate asks for the keyboard focus as the window appears. Hiding a
  // minimised surface ends its minimised state.
  virtual void SetSurfaceVisible(LtSurface Surface, bool Visible, bool Activate) = 0;
  // Minimises a surface the way the desktop does, so that it stays reachable (a taskbar button
  // or window-list entry even for a surface that normally has none), or restores it. A
  // minimised surface is not on the screen. Set on a hidden surface, it takes effect when the
  // surface is shown.
  virtual void SetSurfaceMinimized(LtSurface Surface, bool Minimized) = 0;
  virtual void SetSurfaceTitle(LtSurface Surface, const std::string& Title) = 0;
  virtual void SetSurfaceTopMost(LtSurface Surface, bool TopMost) = 0;
  // The surface is docked at a screen edge, where it slides partly or almost wholly off the
  // screen and back, or free again. Desktops that keep ordinary windows on the screen must
  // leave a docked one where it is put; it still takes the keyboard when clicked. A desktop that
  // leaves every window where it is put has nothing to do.
  virtual void SetSurfaceDocked(LtSurface Surface, bool Docked) { (void)Surface, (void)Docked; }
  // Stacking order of all our visible surfaces, topmost first.
  virtual void RestackSurfaces(const std::vector<LtSurface>& TopToBottom) = 0;
  // Gives the keyboard focus to the surface (our application becomes the active one).
  virtual void ActivateSurface(LtSurface Surface) = 0;
  // Copies the Dirty part (surface coordinates) of Pixels (pf32bit, surface-sized) to the screen.
  virtual void Present(LtSurface Surface, const TBitmap& Pixels, const TRegion& Dirty) = 0;

  // --- pointer ---
  // While a surface holds the grab, all pointer events are reported (with screen coordinates)
  // even outside our surfaces. 0 releases it. Used for mouse capture and the move/size loops.
  virtual void SetPointerGrab(LtSurface Surface) = 0;
  virtual TPoint PointerPos() = 0;
  // The pointer buttons held down right now, wherever the pointer is (bit 1 << LtPointerButton):
  // also presses and releases outside our surfaces that were never reported.
  virtual unsigned PointerButtons() = 0;
  virtual void SetPointerPos(TPoint Screen) = 0;
  virtual void SetCursorShape(LtCursorShape Shape) = 0;
  // While a popup (a menu) is open, a press anywhere else on the desktop, on another program or
  // on the desktop itself, must close it, also while another program is the active one. The
  // popup grab, held on the popup's surface, takes such presses away from the rest of the
  // desktop and reports each through OnOutsidePress (from inside PollEvents / WaitEvents, like
  // the sink) instead of the sink; presses on our own surfaces are reported as usual. Surface 0
  // releases it, and so does destroying the surface. A pointer grab (SetPointerGrab) overrides
  // it while it lasts; the popup grab returns when that ends.
  using LtOutsidePress = std::function<void(LtPointerButton Button, TPoint Screen)>;
  virtual void SetPopupGrab(LtSurface Surface, LtOutsidePress OnOutsidePress) = 0;

  // --- services ---
  // The message beep; Type is the MB_ICON* value (0 = simple beep, 0xFFFFFFFF = speaker beep).
  virtual void Beep(unsigned Type) = 0;
  virtual void SetClipboardText(const std::string& Utf8) = 0;
  // As SetClipboardText, but says whether the clipboard could be had (another program may hold
  // on to it).
  virtual bool TrySetClipboardText(const std::string& Utf8) {
    SetClipboardText(Utf8);
    return true;
  }
  // False when the clipboard holds no text.
  virtual bool GetClipboardText(std::string& Utf8) = 0;
  // Shows or updates a notification-area icon (Icon: pf32bit straight-alpha ARGB, usually 16 x 16
  // or 32 x 32; nullptr keeps the current image). Returns false when there is no notification area.
  virtual bool SetTrayIcon(int Id, const TBitmap* Icon, const std::string& Tip) = 0;
  virtual void RemoveTrayIcon(int Id) = 0;
  // Whether a notification area exists right now. Tray icons set while there is none appear
  // by themselves when one starts.
  virtual bool TrayAvailable() = 0;
  // A string setting the desktop publishes for all programs (X11: XSETTINGS, such as
  // "Net/IconThemeName"); empty when the desktop has none.
  virtual std::string DesktopSetting(const std::string& Name) = 0;
  // Device pixels per logical pixel as the desktop publishes it (X11: XSETTINGS, then Xft.dpi);
  // 0 when it publishes none. Changes are reported through DesktopScaleChanged.
  virtual double DesktopScale() { return 0; }
  // The program's icon for taskbars, window lists and window switchers, on every surface present
  // and future (pf32bit straight-alpha images of several sizes; empty: none).
  virtual void SetProgramIcon(const std::vector<const TBitmap*>& Images) = 0;

  // --- global hotkey ---
  // One key combination that reaches the program wherever the keyboard focus is (VirtualKey a
  // VK_* code, Modifiers the LT_MOD_* bits below; VirtualKey 0 gives it up). OnPressed runs from
  // inside PollEvents / WaitEvents, once per press: a held key does not repeat it.
  using LtHotkeyPressed = std::function<void()>;
  enum class LtHotkeyResult {
    Registered,
    Taken,        // another program holds the combination
    Unsupported,  // the desktop gives keys to no one (or the key has no code on this keyboard)
  };
  virtual LtHotkeyResult SetGlobalHotkey(int VirtualKey, unsigned Modifiers,
                                         LtHotkeyPressed OnPressed) {
    (void)VirtualKey, (void)Modifiers, (void)OnPressed;
    return LtHotkeyResult::Unsupported;
  }
  // The monitors, the primary one first; the screen and its work area when the backend knows
  // no others.
  virtual std::vector<LtMonitor> Monitors() { return {{ScreenRect(), WorkArea()}}; }
  // The screen rectangle of the monitor that holds the point, or of the nearest one when the
  // point lies between monitors (platform/ui/Monitors.cpp).
  TRect MonitorAt(TPoint Screen);
};

// Modifier bits of a global hotkey (the classic RegisterHotKey values).
constexpr unsigned LT_MOD_ALT = 1, LT_MOD_CONTROL = 2, LT_MOD_SHIFT = 4, LT_MOD_WIN = 8;

// The backend in use (not owned). The portable layer installs its sink when one is set; setting
// nullptr detaches (all windows should be destroyed first).
void LtSetBackend(ILtBackend* Backend);
ILtBackend* LtGetBackend();
// The backend in use; raises EInvalidOperation when none is installed.
ILtBackend& LtBackend();
