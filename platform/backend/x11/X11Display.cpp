#include "platform/backend/x11/X11Display.h"

#include "platform/os/FdWatch.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/shape.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "platform/backend/x11/X11Properties.h"

TX11ErrorTrap* TX11ErrorTrap::Current = nullptr;

namespace {

std::function<void()>& ConnectionLostHandler() {
  static std::function<void()> handler;
  return handler;
}

// Errors outside a trap are reported once per kind and otherwise ignored: Xlib's default handler
// would end the program over a window that another client destroyed a moment ago.
int ErrorHandler(Display* dpy, XErrorEvent* e) {
  if (TX11ErrorTrap::Current) {
    TX11ErrorTrap::Current->Note(e->error_code);
    return 0;
  }
  static unsigned reported[256 / 32] = {};
  unsigned code = e->error_code;
  if (!(reported[code / 32] & (1u << (code % 32)))) {
    reported[code / 32] |= 1u << (code % 32);
    char text[128] = {};
    XGetErrorText(dpy, e->error_code, text, sizeof text);
    std::fprintf(stderr, "lantu: X error ignored: %s (request %d.%d)\n", text, e->request_code,
                 e->minor_code);
  }
  return 0;
}

// Xlib cannot go on after the connection breaks; leave at once with a message rather than
// letting Xlib print its own and call exit() from inside a request.
int IoErrorHandler(Display*) {
  std::fflush(stdout);
  std::fputs("lantu: the connection to the X display was lost; exiting.\n", stderr);
  if (auto& h = ConnectionLostHandler()) {
    auto handler = h;
    h = nullptr;  // never twice
    handler();
  }
  _exit(1);
}

const char* const kAtomNames[] = {"WM_PROTOCOLS",
                                  "WM_DELETE_WINDOW",
                                  "WM_STATE",
                                  "WM_CHANGE_STATE",
                                  "_NET_WM_PING",
                                  "UTF8_STRING",
                                  "_NET_WM_NAME",
                                  "_NET_WM_ICON_NAME",
                                  "_NET_WM_ICON",
                                  "_NET_WM_PID",
                                  "_NET_WM_STATE",
                                  "_NET_WM_STATE_ABOVE",
                                  "_NET_WM_STATE_SKIP_TASKBAR",
                                  "_NET_WM_STATE_SKIP_PAGER",
                                  "_NET_WM_STATE_MODAL",
                                  "_NET_WM_STATE_HIDDEN",
                                  "_NET_WM_WINDOW_TYPE",
                                  "_NET_WM_WINDOW_TYPE_NORMAL",
                                  "_NET_WM_WINDOW_TYPE_DIALOG",
                                  "_NET_WM_WINDOW_TYPE_UTILITY",
                                  "_NET_WM_WINDOW_TYPE_POPUP_MENU",
                                  "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
                                  "_NET_WM_WINDOW_TYPE_TOOLTIP",
                                  "_MOTIF_WM_HINTS",
                                  "_NET_WORKAREA",
                                  "_NET_CURRENT_DESKTOP",
                                  "_NET_CLIENT_LIST",
                                  "_NET_WM_STRUT",
                                  "_NET_WM_STRUT_PARTIAL",
                                  "_NET_ACTIVE_WINDOW",
                                  "_NET_SUPPORTING_WM_CHECK",
                                  "CLIPBOARD",
                                  "TARGETS",
                                  "TEXT",
                                  "MULTIPLE",
                                  "TIMESTAMP",
                                  "INCR",
                                  "_NET_SYSTEM_TRAY_OPCODE",
                                  "_NET_SYSTEM_TRAY_VISUAL",
                                  "_NET_SYSTEM_TRAY_ORIENTATION",
                                  "MANAGER",
                                  "_XEMBED",
                                  "_XEMBED_INFO",
                                  "_LT_SELECTION",
                                  "_LT_TIMESTAMP"};
constexpr int kAtomCount = sizeof kAtomNames / sizeof kAtomNames[0];
static_assert(sizeof(TX11Atoms) == (kAtomCount + 1) * sizeof(XId), "atom table out of step");

long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The input method needs a locale Xlib supports. A program started with LANG unset runs in "C",
// where compose and Chinese input methods do not work, so prefer the user's locale and fall back
// to C.UTF-8. Only the character type category is touched.
void EnsureXLocale() {
  const char* cur = std::setlocale(LC_CTYPE, nullptr);
  bool plain = !cur || !std::strcmp(cur, "C") || !std::strcmp(cur, "POSIX");
  if (plain) {
    const char* user = std::setlocale(LC_CTYPE, "");
    if (!user || !std::strcmp(user, "C") || !std::strcmp(user, "POSIX") || !XSupportsLocale())
      std::setlocale(LC_CTYPE, "C.UTF-8");
  }
  if (!XSupportsLocale()) std::setlocale(LC_CTYPE, "C");
}

}  // namespace

// --- error trap ----------------------------------------------------------------------------------

TX11ErrorTrap::TX11ErrorTrap(Display* dpy) : FDpy(dpy), FOuter(Current) {
  XSync(FDpy, False);  // errors of earlier requests are not ours
  Current = this;
}

TX11ErrorTrap::~TX11ErrorTrap() {
  XSync(FDpy, False);
  Current = FOuter;
}

int TX11ErrorTrap::Check() {
  XSync(FDpy, False);
  return FError;
}

// --- opening
// ---------------------------------------------------------------------------------------

std::unique_ptr<TX11Display> TX11Display::Open(const char* name, std::string& error) {
  const char* shown = name ? name : std::getenv("DISPLAY");
  if (!shown || !*shown) {
    error =
        "No X display is set (the DISPLAY environment variable is empty). "
        "Start lantu from a desktop session, or use --backend headless.";
    return nullptr;
  }
  XSetErrorHandler(ErrorHandler);
  XSetIOErrorHandler(IoErrorHandler);
  std::unique_ptr<TX11Display> d(new TX11Display());
  d->FDpy = XOpenDisplay(name);
  if (!d->FDpy) {
    error = std::string("Cannot open the X display \"") + shown +
            "\". Check that the X server is running and that this user may connect to it.";
    return nullptr;
  }
  if (!d->Init(error)) return nullptr;
  return d;
}

void TX11Display::SetConnectionLostHandler(std::function<void()> handler) {
  ConnectionLostHandler() = std::move(handler);
}

bool TX11Display::Init(std::string& error) {
  FScreen = DefaultScreen(FDpy);
  FRoot = RootWindow(FDpy, FScreen);

  XId atoms[kAtomCount + 1] = {};
  XInternAtoms(FDpy, const_cast<char**>(kAtomNames), kAtomCount, False, atoms);
  char trayName[40];
  std::snprintf(trayName, sizeof trayName, "_NET_SYSTEM_TRAY_S%d", FScreen);
  atoms[kAtomCount] = XInternAtom(FDpy, trayName, False);
  std::memcpy(&FAtoms, atoms, sizeof FAtoms);

  // Pixels: software surfaces are 32-bit B,G,R,A; any TrueColor visual can take them.
  Visual* vis = DefaultVisual(FDpy, FScreen);
  FVisual = vis;
  FDepth = DefaultDepth(FDpy, FScreen);
  FColormap = DefaultColormap(FDpy, FScreen);
  if (vis->c_class != TrueColor && vis->c_class != DirectColor) {
    error = "The X display has no true-colour visual; lantu needs at least 15-bit colour.";
    return false;
  }
  FRedMask = static_cast<uint32_t>(vis->red_mask);
  FGreenMask = static_cast<uint32_t>(vis->green_mask);
  FBlueMask = static_cast<uint32_t>(vis->blue_mask);
  int bpp = 0;
  int formats = 0;
  if (XPixmapFormatValues* pf = XListPixmapFormats(FDpy, &formats)) {
    for (int i = 0; i < formats; ++i)
      if (pf[i].depth == FDepth) bpp = pf[i].bits_per_pixel;
    XFree(pf);
  }
  // The image byte order we ask for is the client's own; with LSBFirst the 0x00RRGGBB pixel sits
  // in memory as B,G,R,x, which is exactly a pf32bit row.
  FNativeBgrx = bpp == 32 && FRedMask == 0xFF0000 && FGreenMask == 0xFF00 && FBlueMask == 0xFF;

  int ev = 0, err = 0;
  FHasShape = XShapeQueryExtension(FDpy, &ev, &err);
  if (getenv("LT_X11_NO_SHAPE")) FHasShape = false;
  int major = 0, minor = 0;
  Bool pixmaps = False;
  FHasShm = XShmQueryExtension(FDpy) && XShmQueryVersion(FDpy, &major, &minor, &pixmaps);
  if (getenv("LT_X11_NO_SHM")) FHasShm = false;
  if (FHasShm) FShmEventBase = XShmGetEventBase(FDpy) + ShmCompletion;
  int opcode = 0, xkbEvent = 0, xkbError = 0;
  major = XkbMajorVersion;
  minor = XkbMinorVersion;
  FHasXkb = XkbQueryExtension(FDpy, &opcode, &xkbEvent, &xkbError, &major, &minor);
  if (getenv("LT_X11_NO_XKB")) FHasXkb = false;
  if (FHasXkb) {
    // Held keys then repeat as presses only, without a release before each repeat.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(FDpy, True, &supported);
  }

  // A tiny unmapped window for server timestamps.
  XSetWindowAttributes a{};
  a.event_mask = PropertyChangeMask;
  FTimeWindow = XCreateWindow(FDpy, FRoot, -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                              CopyFromParent, CWEventMask, &a);
  // Tray managers announce themselves with MANAGER messages to the root window, and the work area
  // changes as root properties.
  XWindowAttributes ra{};
  XGetWindowAttributes(FDpy, FRoot, &ra);
  XSelectInput(FDpy, FRoot, ra.your_event_mask | StructureNotifyMask | PropertyChangeMask);

  InitIm();
  return true;
}

void TX11Display::InitIm() {
  EnsureXLocale();
  SwitchIm(true);
}

// Opens the input method server named by XMODIFIERS or, when there is none (yet), the built-in
// method that still gives compose sequences and keysym-to-text conversion. With the built-in one,
// Xlib tells us when a server appears, and we move every window over to it.
void TX11Display::SwitchIm(bool preferServer) {
  for (auto* c : FImClients) c->ImGone(true);
  if (FIm) XCloseIM(FIm);
  FIm = nullptr;
  FImIsServer = false;
  if (preferServer) {
    XSetLocaleModifiers("");
    FIm = XOpenIM(FDpy, nullptr, nullptr, nullptr);
    FImIsServer = FIm != nullptr;
  }
  if (!FIm) {
    XSetLocaleModifiers("@im=none");
    FIm = XOpenIM(FDpy, nullptr, nullptr, nullptr);
    XSetLocaleModifiers("");
    if (!FWaitingForIm) {
      FWaitingForIm = XRegisterIMInstantiateCallback(FDpy, nullptr, nullptr, nullptr,
                                                     &TX11Display::ImInstantiated,
                                                     reinterpret_cast<XPointer>(this));
    }
  }
  if (FIm && FImIsServer) {
    XIMCallback destroy{reinterpret_cast<XPointer>(this), &TX11Display::ImDestroyed};
    XSetIMValues(FIm, XNDestroyCallback, &destroy, nullptr);
  }
  for (auto* c : FImClients) c->ImChanged();
}

void TX11Display::ImInstantiated(Display* dpy, XPointer clientData, XPointer) {
  auto* self = reinterpret_cast<TX11Display*>(clientData);
  if (self->FImIsServer) return;
  XUnregisterIMInstantiateCallback(dpy, nullptr, nullptr, nullptr, &TX11Display::ImInstantiated,
                                   clientData);
  self->FWaitingForIm = false;
  self->SwitchIm(true);
}

void TX11Display::ImDestroyed(XIM, XPointer clientData, XPointer) {
  // The server went away; Xlib has freed the method and its contexts already.
  auto* self = reinterpret_cast<TX11Display*>(clientData);
  for (auto* c : self->FImClients) c->ImGone(false);
  self->FIm = nullptr;
  self->FImIsServer = false;
  self->SwitchIm(false);
}

TX11Display::~TX11Display() {
  if (!FDpy) return;
  if (FWaitingForIm)
    XUnregisterIMInstantiateCallback(FDpy, nullptr, nullptr, nullptr, &TX11Display::ImInstantiated,
                                     reinterpret_cast<XPointer>(this));
  if (FIm) XCloseIM(FIm);
  for (XId c : FCursors)
    if (c) XFreeCursor(FDpy, c);
  if (FTimeWindow) XDestroyWindow(FDpy, FTimeWindow);
  XCloseDisplay(FDpy);
}

XId TX11Display::InternAtom(const char* name) {
  auto it = FExtraAtoms.find(name);
  if (it != FExtraAtoms.end()) return it->second;
  XId a = XInternAtom(FDpy, name, False);
  FExtraAtoms.emplace(name, a);
  return a;
}

// --- properties ----------------------------------------------------------------------------------

std::vector<long> X11GetCardinals(Display* dpy, XId window, XId property, XId type) {
  std::vector<long> out;
  long offset = 0;
  for (;;) {
    ::Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    TX11ErrorTrap trap(dpy);
    int rc =
        XGetWindowProperty(dpy, window, property, offset, 4096, False,
                           type ? type : AnyPropertyType, &actual, &format, &count, &after, &data);
    if (trap.Check() || rc != Success || format != 32 || !data) {
      if (data) XFree(data);
      return out;
    }
    const long* v = reinterpret_cast<const long*>(data);
    out.insert(out.end(), v, v + count);
    XFree(data);
    if (!after) return out;
    offset += static_cast<long>(count);
  }
}

// --- screen --------------------------------------------------------------------------------------

TSize TX11Display::ScreenSize() const {
  return {DisplayWidth(FDpy, FScreen), DisplayHeight(FDpy, FScreen)};
}

TRect TX11Display::WorkArea() {
  return X11WorkAreaFrom(ScreenSize(),
                         X11GetCardinals(FDpy, FRoot, FAtoms._NET_WORKAREA, XA_CARDINAL),
                         X11GetCardinals(FDpy, FRoot, FAtoms._NET_CURRENT_DESKTOP, XA_CARDINAL));
}

std::vector<std::vector<long>> TX11Display::PanelStruts() {
  // Panels reserve their space with struts; they may be managed (listed by the window manager)
  // or override-redirect children of the root, so look at both.
  std::vector<XId> windows;
  for (long w : X11GetCardinals(FDpy, FRoot, FAtoms._NET_CLIENT_LIST, XA_WINDOW))
    windows.push_back(static_cast<XId>(w));
  {
    TX11ErrorTrap trap(FDpy);
    Window rootRet = 0, parent = 0;
    Window* children = nullptr;
    unsigned n = 0;
    if (XQueryTree(FDpy, FRoot, &rootRet, &parent, &children, &n) && children) {
      windows.insert(windows.end(), children, children + n);
      XFree(children);
    }
  }
  std::sort(windows.begin(), windows.end());
  windows.erase(std::unique(windows.begin(), windows.end()), windows.end());
  std::vector<std::vector<long>> out;
  for (XId w : windows) {
    std::vector<long> s = X11GetCardinals(FDpy, w, FAtoms._NET_WM_STRUT_PARTIAL, XA_CARDINAL);
    if (s.size() < 4) s = X11GetCardinals(FDpy, w, FAtoms._NET_WM_STRUT, XA_CARDINAL);
    if (s.size() >= 4) out.push_back(std::move(s));
  }
  return out;
}

TRect TX11Display::TaskbarRect() {
  TSize screen = ScreenSize();
  TRect best;
  for (const std::vector<long>& s : PanelStruts()) {
    TRect panel = X11BottomStrutRect(screen, s);
    if (panel.Height() > best.Height()) best = panel;
  }
  return best;
}

TPoint TX11Display::PointerPos(unsigned* mask) {
  Window rootRet = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned m = 0;
  XQueryPointer(FDpy, FRoot, &rootRet, &child, &rx, &ry, &wx, &wy, &m);
  if (mask) *mask = m;
  return {rx, ry};
}

bool TX11Display::WindowManagerRunning() {
  std::vector<long> check =
      X11GetCardinals(FDpy, FRoot, FAtoms._NET_SUPPORTING_WM_CHECK, XA_WINDOW);
  return !check.empty() && check[0] != 0;
}

XId TX11Display::GetCursor(TX11Cursor shape) {
  int i = static_cast<int>(shape);
  if (i < 0 || i >= static_cast<int>(TX11Cursor::Count)) i = 0;
  if (!FCursors[i]) {
    static const unsigned kShapes[] = {XC_left_ptr,
                                       XC_sb_h_double_arrow,
                                       XC_sb_v_double_arrow,
                                       XC_bottom_right_corner,
                                       XC_bottom_left_corner,
                                       XC_sb_h_double_arrow,
                                       XC_hand2,
                                       XC_xterm,
                                       XC_watch,
                                       XC_crosshair,
                                       XC_center_ptr,
                                       XC_fleur,
                                       XC_X_cursor,
                                       XC_question_arrow,
                                       XC_sb_v_double_arrow,
                                       0};
    static_assert(sizeof kShapes / sizeof kShapes[0] == static_cast<int>(TX11Cursor::Count));
    if (shape == TX11Cursor::Hidden) {
      // An empty 1x1 bitmap as both source and mask: nothing is drawn.
      char bits = 0;
      Pixmap p = XCreateBitmapFromData(FDpy, FRoot, &bits, 1, 1);
      XColor black{};
      FCursors[i] = XCreatePixmapCursor(FDpy, p, p, &black, &black, 0, 0);
      XFreePixmap(FDpy, p);
    } else {
      FCursors[i] = XCreateFontCursor(FDpy, kShapes[i]);
    }
  }
  return FCursors[i];
}

void TX11Display::Beep() {
  XBell(FDpy, 0);
  XFlush(FDpy);
}

unsigned long TX11Display::ServerTime() {
  unsigned char dummy = 0;
  XChangeProperty(FDpy, FTimeWindow, FAtoms._LT_TIMESTAMP, XA_STRING, 8, PropModeAppend, &dummy, 0);
  XEvent ev{};
  XId win = FTimeWindow;
  if (WaitFor([win](XEvent& e) { return e.type == PropertyNotify && e.xproperty.window == win; },
              ev, 1000)) {
    NoteEventTime(ev.xproperty.time);
    return ev.xproperty.time;
  }
  return FLastEventTime ? FLastEventTime : CurrentTime;
}

// --- events --------------------------------------------------------------------------------------

void TX11Display::AddRootWatcher(TX11EventTarget* target) {
  for (auto* t : FRootWatchers)
    if (t == target) return;
  FRootWatchers.push_back(target);
}

void TX11Display::RemoveRootWatcher(TX11EventTarget* target) {
  std::erase(FRootWatchers, target);
}

void TX11Display::Flush() {
  XFlush(FDpy);
}
void TX11Display::Sync() {
  XSync(FDpy, False);
}

void TX11Display::Dispatch(XEvent& ev) {
  // The input method sees every event first; key presses that are part of a composition end
  // here.
  if (XFilterEvent(&ev, None)) return;
  switch (ev.type) {
    case KeyPress:
    case KeyRelease:
      NoteEventTime(ev.xkey.time);
      break;
    case ButtonPress:
    case ButtonRelease:
      NoteEventTime(ev.xbutton.time);
      break;
    case MotionNotify:
      NoteEventTime(ev.xmotion.time);
      break;
    case EnterNotify:
    case LeaveNotify:
      NoteEventTime(ev.xcrossing.time);
      break;
    case PropertyNotify:
      NoteEventTime(ev.xproperty.time);
      break;
    default:
      break;
  }
  if (ev.type == MappingNotify) {
    // Tools such as xdotool map spare keycodes to the characters they type; without refreshing,
    // those keys would look up as nothing.
    XRefreshKeyboardMapping(&ev.xmapping);
    // The event names no window; those watching the root (a key grab) hear of it too.
    std::vector<TX11EventTarget*> watchers = FRootWatchers;
    for (auto* t : watchers)
      if (std::find(FRootWatchers.begin(), FRootWatchers.end(), t) != FRootWatchers.end())
        t->HandleXEvent(ev);
    return;
  }
  XId w = ev.xany.window;
  if (w == FRoot) {
    // Watchers may remove themselves while handling the event.
    std::vector<TX11EventTarget*> watchers = FRootWatchers;
    for (auto* t : watchers)
      if (std::find(FRootWatchers.begin(), FRootWatchers.end(), t) != FRootWatchers.end())
        t->HandleXEvent(ev);
    return;
  }
  // Structure events on a window we watch for others (a tray manager) carry the event window in
  // xany.window as well, so one lookup covers both.
  auto it = FTargets.find(w);
  if (it != FTargets.end()) it->second->HandleXEvent(ev);
}

bool TX11Display::DispatchPending() {
  bool any = false;
  while (XPending(FDpy)) {
    XEvent ev;
    XNextEvent(FDpy, &ev);
    Dispatch(ev);
    any = true;
  }
  return any;
}

bool TX11Display::WaitAndDispatch(int timeoutMs, TLtFdWatches* others) {
  if (DispatchPending()) return true;
  XFlush(FDpy);
  // Flushing can read events into Xlib's queue, where poll() cannot see them: an idle program
  // would sleep on an event it already holds (a click left unanswered until the next event).
  if (XEventsQueued(FDpy, QueuedAlready) > 0) return DispatchPending();
  std::vector<pollfd> fds{{ConnectionNumber(FDpy), POLLIN, 0}};
  if (others) {
    others->AppendPollFds(fds);
    // A descriptor's own deadline (a bus call's timeout) wakes the loop too.
    const int theirs = others->TimeoutMs();
    if (theirs >= 0 && (timeoutMs < 0 || theirs < timeoutMs)) timeoutMs = theirs;
  }
  int r = poll(fds.data(), fds.size(), timeoutMs < 0 ? -1 : timeoutMs);
  if (r < 0) return false;  // a signal: the caller re-checks its timers
  if (r == 0) return others && others->Dispatch(fds.data() + 1, fds.size() - 1);
  // The display's events first: a request from another process (a second start asking to be
  // shown) must meet the windows as the server last described them, not before a minimise
  // that already happened. A hang-up shows up as a read error inside Xlib, which calls the I/O
  // error handler.
  bool any = fds[0].revents != 0 && DispatchPending();
  if (others && others->Dispatch(fds.data() + 1, fds.size() - 1)) any = true;
  return any;
}

namespace {
Bool MatchPredicate(Display*, XEvent* ev, XPointer arg) {
  auto* match = reinterpret_cast<const std::function<bool(XEvent&)>*>(arg);
  return (*match)(*ev) ? True : False;
}
}  // namespace

bool TX11Display::WaitFor(const std::function<bool(XEvent&)>& match, XEvent& out, int timeoutMs) {
  // Only the awaited event is taken from the queue; everything else stays queued in order for the
  // message loop, so no handler runs re-entrantly during the wait.
  long long deadline = NowMs() + timeoutMs;
  for (;;) {
    if (XCheckIfEvent(
            FDpy, &out, MatchPredicate,
            reinterpret_cast<XPointer>(const_cast<std::function<bool(XEvent&)>*>(&match))))
      return true;
    long long left = deadline - NowMs();
    if (left <= 0) return false;
    pollfd p{ConnectionNumber(FDpy), POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno != EINTR) return false;
    if (r > 0) XEventsQueued(FDpy, QueuedAfterReading);
  }
}
