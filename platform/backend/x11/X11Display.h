#pragma once
// The connection to the X server: opening it with a clear error, the atoms we use, the extensions
// we can do without (Shape, MIT-SHM, XKB), the input method, error trapping, the root window's
// screen metrics, cursors, and the poll() loop that dispatches X events to the objects that own
// the windows.
//
// Xlib's headers define macros such as None, Bool and Status that collide with ordinary names, so
// they stay inside the .cpp files: this header speaks in plain integers for X ids.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/Types.h"

struct _XDisplay;
union _XEvent;
struct _XIM;

using XId = unsigned long;  // Window, Atom, Cursor, Pixmap, Time

// Owners of input contexts, told when the input method goes or comes.
class TX11ImClient {
 public:
  virtual ~TX11ImClient() = default;
  // The context goes: freed when still valid, only forgotten when the server took it with it.
  virtual void ImGone(bool contextValid) = 0;
  virtual void ImChanged() = 0;  // the old context (if any) was freed: create a new one
};

// Anything that owns X windows and wants their events.
class TX11EventTarget {
 public:
  virtual ~TX11EventTarget() = default;
  virtual void HandleXEvent(_XEvent& event) = 0;
};

enum class TX11Cursor {
  Arrow,
  SizeWE,
  SizeNS,
  SizeNWSE,
  SizeNESW,
  HSplit,
  HandPoint,
  IBeam,
  Wait,
  Cross,
  UpArrow,
  SizeAll,
  No,
  Help,
  VSplit,
  Hidden,
  Count
};

// The atoms the backend uses, interned in one round trip.
struct TX11Atoms {
  XId WM_PROTOCOLS, WM_DELETE_WINDOW, WM_STATE, WM_CHANGE_STATE, _NET_WM_PING, UTF8_STRING,
      _NET_WM_NAME, _NET_WM_ICON_NAME, _NET_WM_ICON, _NET_WM_PID, _NET_WM_STATE,
      _NET_WM_STATE_ABOVE, _NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER,
      _NET_WM_STATE_MODAL, _NET_WM_STATE_HIDDEN, _NET_WM_WINDOW_TYPE, _NET_WM_WINDOW_TYPE_NORMAL,
      _NET_WM_WINDOW_TYPE_DIALOG, _NET_WM_WINDOW_TYPE_UTILITY, _NET_WM_WINDOW_TYPE_POPUP_MENU,
      _NET_WM_WINDOW_TYPE_DROPDOWN_MENU, _NET_WM_WINDOW_TYPE_TOOLTIP, _MOTIF_WM_HINTS,
      _NET_WORKAREA, _NET_CURRENT_DESKTOP, _NET_CLIENT_LIST, _NET_WM_STRUT, _NET_WM_STRUT_PARTIAL,
      _NET_ACTIVE_WINDOW, _NET_SUPPORTING_WM_CHECK, CLIPBOARD, TARGETS, TEXT, MULTIPLE, TIMESTAMP,
      INCR, _NET_SYSTEM_TRAY_OPCODE, _NET_SYSTEM_TRAY_VISUAL, _NET_SYSTEM_TRAY_ORIENTATION, MANAGER,
      _XEMBED, _XEMBED_INFO, _LT_SELECTION, _LT_TIMESTAMP;
  XId _NET_SYSTEM_TRAY_S;  // for this display's screen
};

class TLtFdWatches;

class TX11Display {
 public:
  // Opens the display named by `name` (nullptr: $DISPLAY). Returns nullptr and a message a user
  // can act on when there is no display to open.
  static std::unique_ptr<TX11Display> Open(const char* name, std::string& error);
  ~TX11Display();
  TX11Display(const TX11Display&) = delete;
  TX11Display& operator=(const TX11Display&) = delete;

  _XDisplay* Dpy() const { return FDpy; }
  int ScreenNumber() const { return FScreen; }
  XId Root() const { return FRoot; }
  const TX11Atoms& Atoms() const { return FAtoms; }
  XId InternAtom(const char* name);  // any other atom, interned once

  // Extensions. Each one missing only costs a feature: no shaping, plain XPutImage, core keys.
  bool HasShape() const { return FHasShape; }
  bool HasShm() const { return FHasShm; }
  void DisableShm() { FHasShm = false; }  // the server refused to attach a segment
  bool HasXkb() const { return FHasXkb; }
  int ShmCompletionType() const { return FShmEventBase; }
  _XIM* Im() const { return FIm; }
  // Windows whose input context must follow the input method: it may start after us (session
  // autostart order) or restart, and then every window needs a new context.
  void AddImClient(class TX11ImClient* client) { FImClients.push_back(client); }
  void RemoveImClient(class TX11ImClient* client) { std::erase(FImClients, client); }

  // The visual windows are created with, and how its pixels are laid out.
  void* XVisual() const { return FVisual; }  // Visual*
  int VisualDepth() const { return FDepth; }
  XId ColormapId() const { return FColormap; }
  // True when a 32-bit ZPixmap pixel of the default visual is B,G,R,x in memory, so that our
  // pf32bit rows can be copied as they are.
  bool NativeBgrx() const { return FNativeBgrx; }
  uint32_t RedMask() const { return FRedMask; }
  uint32_t GreenMask() const { return FGreenMask; }
  uint32_t BlueMask() const { return FBlueMask; }

  // --- the screen -----------------------------------------------------------------------------
  TSize ScreenSize() const;
  // _NET_WORKAREA of the current desktop; the whole screen when the window manager sets none.
  TRect WorkArea();
  // The panel reserving space at the bottom of the screen (from its strut), empty without one.
  TRect TaskbarRect();
  // Its height: 0 without a bottom panel.
  int TaskbarHeight() { return TaskbarRect().Height(); }
  // The strut values (_NET_WM_STRUT_PARTIAL, else _NET_WM_STRUT) of every window that has them:
  // what the panels keep for themselves.
  std::vector<std::vector<long>> PanelStruts();
  // The pointer in screen coordinates and the state of buttons and modifiers (X masks).
  TPoint PointerPos(unsigned* mask = nullptr);
  bool WindowManagerRunning();

  XId GetCursor(TX11Cursor shape);
  void Beep();
  // A server timestamp for selection ownership (a zero-length property append round trip).
  unsigned long ServerTime();
  unsigned long LastEventTime() const { return FLastEventTime; }
  void NoteEventTime(unsigned long t) {
    if (t) FLastEventTime = t;
  }

  // --- events ---------------------------------------------------------------------------------
  void AddTarget(XId window, TX11EventTarget* target) { FTargets[window] = target; }
  void RemoveTarget(XId window) { FTargets.erase(window); }
  // Objects that watch the root window (tray managers appearing, the work area changing).
  void AddRootWatcher(TX11EventTarget* target);
  void RemoveRootWatcher(TX11EventTarget* target);

  // Waits until an X event arrives or `timeoutMs` passes (negative: no limit), then dispatches
  // every queued event. Returns true when at least one event was dispatched. Never spins: an idle
  // program sleeps in poll().
  // Descriptors in `others` are waited on too, and their handlers run when they are ready.
  bool WaitAndDispatch(int timeoutMs, TLtFdWatches* others = nullptr);
  // Dispatches what is already queued without waiting.
  bool DispatchPending();
  // Waits (at most timeoutMs) for an event that `match` accepts and takes only that one from the
  // queue; everything else stays queued, in order, for the event loop. Used for the short,
  // bounded waits of the selection protocol.
  bool WaitFor(const std::function<bool(_XEvent&)>& match, _XEvent& out, int timeoutMs);
  void Flush();
  void Sync();

  // Called when the connection is lost, just before the program exits.
  static void SetConnectionLostHandler(std::function<void()> handler);

 private:
  TX11Display() = default;
  bool Init(std::string& error);
  void InitIm();
  void SwitchIm(bool preferServer);
  static void ImInstantiated(_XDisplay*, char*, char*);
  static void ImDestroyed(_XIM*, char*, char*);
  void Dispatch(_XEvent& ev);

  _XDisplay* FDpy = nullptr;
  int FScreen = 0;
  XId FRoot = 0;
  TX11Atoms FAtoms{};
  bool FHasShape = false, FHasShm = false, FHasXkb = false;
  int FShmEventBase = -1;
  _XIM* FIm = nullptr;
  bool FImIsServer = false;  // an input method server (not the built-in fallback)
  bool FWaitingForIm = false;
  std::vector<class TX11ImClient*> FImClients;
  void* FVisual = nullptr;
  int FDepth = 0;
  XId FColormap = 0;
  bool FNativeBgrx = false;
  uint32_t FRedMask = 0, FGreenMask = 0, FBlueMask = 0;
  XId FCursors[static_cast<int>(TX11Cursor::Count)] = {};
  XId FTimeWindow = 0;
  unsigned long FLastEventTime = 0;
  std::unordered_map<XId, TX11EventTarget*> FTargets;
  std::vector<TX11EventTarget*> FRootWatchers;
  std::unordered_map<std::string, XId> FExtraAtoms;
};

// Runs X requests with errors collected instead of reported: windows of other programs (a tray,
// a selection requestor) may vanish at any moment, and that must not end ours.
class TX11ErrorTrap {
 public:
  explicit TX11ErrorTrap(_XDisplay* dpy);
  ~TX11ErrorTrap();
  // Syncs with the server and returns the first error code seen (0: none).
  int Check();
  void Note(int code) {
    if (!FError) FError = code;
  }
  static TX11ErrorTrap* Current;

 private:
  _XDisplay* FDpy;
  TX11ErrorTrap* FOuter;
  int FError = 0;
};

// The window-manager-independent properties of a window that tests and tools read back.
std::vector<long> X11GetCardinals(_XDisplay* dpy, XId window, XId property, XId type);
