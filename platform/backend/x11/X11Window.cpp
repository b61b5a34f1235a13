#include "platform/backend/x11/X11Window.h"

#include "platform/backend/x11/X11WindowBacking.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr long kEventMask = ExposureMask | StructureNotifyMask | PropertyChangeMask | KeyPressMask |
                            KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | EnterWindowMask | LeaveWindowMask | FocusChangeMask;

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
struct TMotifHints {
  unsigned long Flags, Functions, Decorations;
  long InputMode;
  unsigned long StatusField;
};
constexpr unsigned long kMwmHintsFunctions = 1, kMwmHintsDecorations = 2;
constexpr unsigned long kMwmFuncAll = 1;

// X limits window sizes to 16 bits; zero is not allowed.
int ClampSize(int v) {
  return std::clamp(v, 1, 32767);
}

}  // namespace
TX11Window::TX11Window(TX11Display& display, const TX11WindowOptions& options)
    : FDisplay(display), FOptions(options) {
  Display* dpy = FDisplay.Dpy();
  const TX11Atoms& at = FDisplay.Atoms();
  TRect r = options.Bounds;
  FBounds = ::Bounds(r.Left, r.Top, ClampSize(r.Width()), ClampSize(r.Height()));

  XSetWindowAttributes a{};
  // No background: the server never clears exposed parts to a colour before we repaint them from
  // the surface, which is what makes moving and uncovering the window flicker-free.
  a.background_pixmap = None;
  a.border_pixel = 0;
  a.colormap = FDisplay.ColormapId();
  a.event_mask = kEventMask;
  a.bit_gravity = NorthWestGravity;
  a.override_redirect = options.Kind == TX11WindowKind::Popup ? True : False;
  a.save_under = options.Kind == TX11WindowKind::Popup ? True : False;
  a.cursor = FDisplay.GetCursor(TX11Cursor::Arrow);
  unsigned long mask = CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask | CWBitGravity |
                       CWOverrideRedirect | CWSaveUnder | CWCursor;
  FWindow = XCreateWindow(dpy, FDisplay.Root(), FBounds.Left, FBounds.Top, FBounds.Width(),
                          FBounds.Height(), 0, FDisplay.VisualDepth(), InputOutput,
                          static_cast<Visual*>(FDisplay.XVisual()), mask, &a);
  FDisplay.AddTarget(FWindow, this);
  FGc = XCreateGC(dpy, FWindow, 0, nullptr);

  // Class and name first: window managers and panels read them when the window maps.
  XClassHint ch{};
  ch.res_name = const_cast<char*>(options.InstanceName.c_str());
  ch.res_class = const_cast<char*>(options.ClassName.c_str());
  XSetClassHint(dpy, FWindow, &ch);
  SetTitle(options.Title);

  XWMHints wm{};
  wm.flags = InputHint | StateHint;
  wm.input = options.TakesFocus && options.Kind != TX11WindowKind::Popup ? True : False;
  wm.initial_state = NormalState;
  XSetWMHints(dpy, FWindow, &wm);

  ::Atom protocols[] = {at.WM_DELETE_WINDOW, at._NET_WM_PING};
  XSetWMProtocols(dpy, FWindow, protocols, 2);

  long pid = getpid();
  XChangeProperty(dpy, FWindow, at._NET_WM_PID, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);

  if (!options.Decorated) {
    TMotifHints mh{kMwmHintsFunctions | kMwmHintsDecorations, kMwmFuncAll, 0, 0, 0};
    XChangeProperty(dpy, FWindow, at._MOTIF_WM_HINTS, at._MOTIF_WM_HINTS, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&mh), 5);
  }

  StateWindowType();
  if (options.TransientFor) XSetTransientForHint(dpy, FWindow, options.TransientFor);
  SetSizeHints();
  SetNetState();
  CreateIc();
  FDisplay.AddImClient(this);
}

TX11Window::~TX11Window() {
  Display* dpy = FDisplay.Dpy();
  if (FGrabbed) XUngrabPointer(dpy, CurrentTime);
  FreeBacking();
  FDisplay.RemoveImClient(this);
  if (FIc) XDestroyIC(static_cast<XIC>(FIc));
  if (FGc) XFreeGC(dpy, static_cast<GC>(FGc));
  FDisplay.RemoveTarget(FWindow);
  XDestroyWindow(dpy, FWindow);
  XFlush(dpy);
}

void TX11Window::ImGone(bool contextValid) {
  if (FIc && contextValid) XDestroyIC(static_cast<XIC>(FIc));
  FIc = nullptr;
}

void TX11Window::ImChanged() {
  CreateIc();
  if (FIc && FFocused) XSetICFocus(static_cast<XIC>(FIc));
}

void TX11Window::CreateIc() {
  XIM im = FDisplay.Im();
  if (!im) return;
  // The program draws its own caret and text, so the input method shows its pre-edit and status
  // in its own window ("root" style); that is also what every Chinese input method supports.
  XIMStyles* styles = nullptr;
  XIMStyle chosen = 0;
  if (!XGetIMValues(im, XNQueryInputStyle, &styles, nullptr) && styles) {
    for (int i = 0; i < styles->count_styles; ++i)
      if (styles->supported_styles[i] == (XIMPreeditNothing | XIMStatusNothing))
        chosen = styles->supported_styles[i];
    if (!chosen)
      for (int i = 0; i < styles->count_styles; ++i)
        if (styles->supported_styles[i] == (XIMPreeditNone | XIMStatusNone))
          chosen = styles->supported_styles[i];
    XFree(styles);
  }
  if (!chosen) chosen = XIMPreeditNothing | XIMStatusNothing;
  XIC ic =
      XCreateIC(im, XNInputStyle, chosen, XNClientWindow, FWindow, XNFocusWindow, FWindow, nullptr);
  if (!ic) return;
  FIc = ic;
  unsigned long filter = 0;
  if (!XGetICValues(ic, XNFilterEvents, &filter, nullptr) && filter)
    XSelectInput(FDisplay.Dpy(), FWindow, kEventMask | static_cast<long>(filter));
}

// --- window-manager hints
// --------------------------------------------------------------------------

void TX11Window::SetTitle(const std::string& utf8) {
  Display* dpy = FDisplay.Dpy();
  const TX11Atoms& at = FDisplay.Atoms();
  FOptions.Title = utf8;
  auto* data = reinterpret_cast<const unsigned char*>(utf8.data());
  int n = static_cast<int>(utf8.size());
  XChangeProperty(dpy, FWindow, at._NET_WM_NAME, at.UTF8_STRING, 8, PropModeReplace, data, n);
  XChangeProperty(dpy, FWindow, at._NET_WM_ICON_NAME, at.UTF8_STRING, 8, PropModeReplace, data, n);
  // WM_NAME for older tools, in the locale's encoding as the ICCCM asks.
  char* list[] = {const_cast<char*>(utf8.c_str())};
  XTextProperty tp{};
  if (Xutf8TextListToTextProperty(dpy, list, 1, XStdICCTextStyle, &tp) >= Success) {
    XSetWMName(dpy, FWindow, &tp);
    XFree(tp.value);
  }
}

void TX11Window::SetIcon(const std::vector<TX11IconImage>& images) {
  std::vector<long> data;
  for (const TX11IconImage& img : images) {
    if (img.Width <= 0 || img.Height <= 0 ||
        img.Argb.size() < static_cast<size_t>(img.Width) * img.Height)
      continue;
    data.push_back(img.Width);
    data.push_back(img.Height);
    for (size_t i = 0; i < static_cast<size_t>(img.Width) * img.Height; ++i)
      data.push_back(static_cast<long>(img.Argb[i]));
  }
  Display* dpy = FDisplay.Dpy();
  if (data.empty()) {
    XDeleteProperty(dpy, FWindow, FDisplay.Atoms()._NET_WM_ICON);
    return;
  }
  XChangeProperty(dpy, FWindow, FDisplay.Atoms()._NET_WM_ICON, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
}

void TX11Window::SetSizeHints() {
  XSizeHints* h = XAllocSizeHints();
  // The program places its windows itself (docking to screen edges, restoring positions): ask the
  // window manager to keep the position given.
  h->flags = USPosition | PPosition | USSize | PSize | PWinGravity;
  h->x = FBounds.Left;
  h->y = FBounds.Top;
  h->width = FBounds.Width();
  h->height = FBounds.Height();
  h->win_gravity = NorthWestGravity;
  XSetWMNormalHints(FDisplay.Dpy(), FWindow, h);
  XFree(h);
}

// Before mapping, the state is a property the window manager reads when it manages the window;
// while mapped, it belongs to the window manager and changes go through client messages.
void TX11Window::SetNetState() {
  const TX11Atoms& at = FDisplay.Atoms();
  std::vector<::Atom> states;
  if (FOptions.Topmost) states.push_back(at._NET_WM_STATE_ABOVE);
  if (FOptions.SkipTaskbar) {
    states.push_back(at._NET_WM_STATE_SKIP_TASKBAR);
    states.push_back(at._NET_WM_STATE_SKIP_PAGER);
  }
  if (FOptions.Kind == TX11WindowKind::Dialog && FOptions.TransientFor)
    states.push_back(at._NET_WM_STATE_MODAL);
  XChangeProperty(FDisplay.Dpy(), FWindow, at._NET_WM_STATE, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(states.data()), static_cast<int>(states.size()));
}

void TX11Window::ChangeNetState(bool add, XId state) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = FWindow;
  e.xclient.message_type = FDisplay.Atoms()._NET_WM_STATE;
  e.xclient.format = 32;
  e.xclient.data.l[0] = add ? 1 : 0;
  e.xclient.data.l[1] = static_cast<long>(state);
  e.xclient.data.l[2] = 0;
  e.xclient.data.l[3] = 1;  // a normal application
  XSendEvent(FDisplay.Dpy(), FDisplay.Root(), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

// The window manager may take a window over at any moment after the map request, before the
// MapNotify that tells us so has been read. In that gap the property alone could come too late
// (the manager has read it already) and the message alone too early (the manager does not know
// the window yet), so both go out: the message reaches the manager after the map request, and
// whichever it sees last states the same.
void TX11Window::UpdateNetState(bool add, std::initializer_list<XId> states) {
  bool managed = FOptions.Kind != TX11WindowKind::Popup && !FUnmanaged && (FMapped || FWantVisible);
  if (!FMapped || !managed) SetNetState();
  if (managed)
    for (XId state : states) ChangeNetState(add, state);
}

void TX11Window::SetTopmost(bool on) {
  if (FOptions.Topmost == on) return;
  FOptions.Topmost = on;
  UpdateNetState(on, {FDisplay.Atoms()._NET_WM_STATE_ABOVE});
  if (on) Raise();
}

void TX11Window::SetSkipTaskbar(bool on) {
  if (FOptions.SkipTaskbar == on) return;
  FOptions.SkipTaskbar = on;
  UpdateNetState(
      on, {FDisplay.Atoms()._NET_WM_STATE_SKIP_TASKBAR, FDisplay.Atoms()._NET_WM_STATE_SKIP_PAGER});
}

void TX11Window::SetTransientFor(XId owner) {
  FOptions.TransientFor = owner;
  if (owner)
    XSetTransientForHint(FDisplay.Dpy(), FWindow, owner);
  else
    XDeleteProperty(FDisplay.Dpy(), FWindow, XA_WM_TRANSIENT_FOR);
}

// --- geometry, visibility
// ----------------------------------------------------------------------------

void TX11Window::SetBounds(const TRect& r) {
  TRect nb = ::Bounds(r.Left, r.Top, ClampSize(r.Width()), ClampSize(r.Height()));
  if (nb == FBounds) return;
  FBounds = nb;
  Display* dpy = FDisplay.Dpy();
  if (FPendingBounds.size() >= 64) FPendingBounds.erase(FPendingBounds.begin());
  FPendingBounds.push_back(nb);
  if (FUnmanaged && ScreenHolds(nb)) {
    ReturnToWm();
    return;
  }
  XMoveResizeWindow(dpy, FWindow, nb.Left, nb.Top, nb.Width(), nb.Height());
  if (!FMapped) SetSizeHints();
}

// Nine tenths of it on the screen: any window manager accepts that position.
bool TX11Window::ScreenHolds(const TRect& r) const {
  TSize s = FDisplay.ScreenSize();
  TRect on = r.Intersected(TRect(0, 0, s.cx, s.cy));
  long long area = static_cast<long long>(r.Width()) * r.Height();
  return area > 0 && static_cast<long long>(on.Width()) * on.Height() * 10 >= area * 9;
}

void TX11Window::SetUserTime(bool activate) {
  // A user time of 0 tells the window manager not to focus the window when it maps.
  XId atom = FDisplay.InternAtom("_NET_WM_USER_TIME");
  if (activate) {
    XDeleteProperty(FDisplay.Dpy(), FWindow, atom);
    return;
  }
  long zero = 0;
  XChangeProperty(FDisplay.Dpy(), FWindow, atom, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&zero), 1);
}

void TX11Window::LeaveWm() {
  FLeavingWm = true;
  FInTransition = true;
  XWithdrawWindow(FDisplay.Dpy(), FWindow, FDisplay.ScreenNumber());
  XFlush(FDisplay.Dpy());
}

// The window manager has let go of the window (reparented it to the root, dropped WM_STATE).
void TX11Window::FinishLeaveWm() {
  Display* dpy = FDisplay.Dpy();
  FLeavingWm = false;
  FUnmanaged = true;
  XSetWindowAttributes a{};
  a.override_redirect = True;
  XChangeWindowAttributes(dpy, FWindow, CWOverrideRedirect, &a);
  FPendingBounds.push_back(FBounds);
  XMoveResizeWindow(dpy, FWindow, FBounds.Left, FBounds.Top, FBounds.Width(), FBounds.Height());
  if (FWantVisible) XMapRaised(dpy, FWindow);
  XFlush(dpy);
}

void TX11Window::ReturnToWm() {
  Display* dpy = FDisplay.Dpy();
  FUnmanaged = false;
  FInTransition = true;
  XUnmapWindow(dpy, FWindow);
  XSetWindowAttributes a{};
  a.override_redirect = False;
  XChangeWindowAttributes(dpy, FWindow, CWOverrideRedirect, &a);
  if (!FWantVisible) return;
  SetNetState();
  SetSizeHints();
  SetUserTime(false);  // sliding back in must not take the focus from the program in use
  FPendingBounds.push_back(FBounds);
  XMoveResizeWindow(dpy, FWindow, FBounds.Left, FBounds.Top, FBounds.Width(), FBounds.Height());
  XMapRaised(dpy, FWindow);
  XFlush(dpy);
}

void TX11Window::Show(bool activate) {
  FWantVisible = true;
  Display* dpy = FDisplay.Dpy();
  if (FUnmanaged && ScreenHolds(FBounds)) {
    if (FMapped) {
      ReturnToWm();
      return;
    }
    FUnmanaged = false;
    XSetWindowAttributes a{};
    a.override_redirect = False;
    XChangeWindowAttributes(dpy, FWindow, CWOverrideRedirect, &a);
  }
  if (FMinimized) {
    Restore();
    return;
  }
  if (FOptions.Kind != TX11WindowKind::Popup) {
    // A window manager drops _NET_WM_STATE when a window is withdrawn; state it again so that the
    // window is still above the others and off the taskbar each time it is shown.
    SetNetState();
    SetSizeHints();
    XWMHints wm{};
    wm.flags = InputHint | StateHint;
    // The input hint says whether the window ever takes the keyboard (a click or an activation
    // request gives it the focus); whether showing it takes the focus is the user time's business.
    wm.input = FOptions.TakesFocus ? True : False;
    wm.initial_state = FShowMinimized ? IconicState : NormalState;
    FShowMinimized = false;
    XSetWMHints(dpy, FWindow, &wm);
    SetUserTime(activate);
  }
  FPendingBounds.push_back(FBounds);
  XMoveResizeWindow(dpy, FWindow, FBounds.Left, FBounds.Top, FBounds.Width(), FBounds.Height());
  XMapRaised(dpy, FWindow);
  XFlush(dpy);
}

void TX11Window::Hide() {
  FWantVisible = false;
  Display* dpy = FDisplay.Dpy();
  if (FGrabbed) UngrabPointer();
  // XWithdrawWindow also tells the window manager, so that an iconified window leaves its list.
  XWithdrawWindow(dpy, FWindow, FDisplay.ScreenNumber());
  FMinimized = false;
  FShowMinimized = false;
  XFlush(dpy);
}

void TX11Window::Minimize() {
  if (FOptions.Kind == TX11WindowKind::Popup) {
    Hide();
    return;
  }
  if (!FWantVisible) {
    FShowMinimized = true;
    return;
  }
  XIconifyWindow(FDisplay.Dpy(), FWindow, FDisplay.ScreenNumber());
  XFlush(FDisplay.Dpy());
}

void TX11Window::Restore() {
  Display* dpy = FDisplay.Dpy();
  FShowMinimized = false;
  if (!FWantVisible) return;
  SetNetState();
  XMapRaised(dpy, FWindow);
  Activate();
  XFlush(dpy);
}

void TX11Window::Raise() {
  XRaiseWindow(FDisplay.Dpy(), FWindow);
  XFlush(FDisplay.Dpy());
}

void TX11Window::Activate() {
  if (FOptions.Kind == TX11WindowKind::Popup) return;
  Display* dpy = FDisplay.Dpy();
  if (FDisplay.WindowManagerRunning() && !FUnmanaged) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = FWindow;
    e.xclient.message_type = FDisplay.Atoms()._NET_ACTIVE_WINDOW;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;  // from an application
    e.xclient.data.l[1] = static_cast<long>(FDisplay.LastEventTime());
    XSendEvent(dpy, FDisplay.Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  } else if (FMapped) {
    TX11ErrorTrap trap(dpy);
    XRaiseWindow(dpy, FWindow);
    XSetInputFocus(dpy, FWindow, RevertToParent, CurrentTime);
  }
  XFlush(dpy);
}

// --- shape, cursor, grabs
// --------------------------------------------------------------------------

void TX11Window::SetShape(const std::vector<TRect>& rects) {
  if (!FDisplay.HasShape()) return;
  std::vector<XRectangle> xr;
  xr.reserve(rects.size());
  for (const TRect& r : rects) {
    if (r.IsEmpty()) continue;
    xr.push_back({static_cast<short>(std::clamp(r.Left, -32768, 32767)),
                  static_cast<short>(std::clamp(r.Top, -32768, 32767)),
                  static_cast<unsigned short>(std::min(r.Width(), 65535)),
                  static_cast<unsigned short>(std::min(r.Height(), 65535))});
  }
  Display* dpy = FDisplay.Dpy();
  XShapeCombineRectangles(dpy, FWindow, ShapeBounding, 0, 0, xr.data(), static_cast<int>(xr.size()),
                          ShapeSet, Unsorted);
  XShapeCombineRectangles(dpy, FWindow, ShapeInput, 0, 0, xr.data(), static_cast<int>(xr.size()),
                          ShapeSet, Unsorted);
}

void TX11Window::ClearShape() {
  if (!FDisplay.HasShape()) return;
  Display* dpy = FDisplay.Dpy();
  XShapeCombineMask(dpy, FWindow, ShapeBounding, 0, 0, None, ShapeSet);
  XShapeCombineMask(dpy, FWindow, ShapeInput, 0, 0, None, ShapeSet);
}

void TX11Window::SetCursor(TX11Cursor cursor) {
  XDefineCursor(FDisplay.Dpy(), FWindow, FDisplay.GetCursor(cursor));
  XFlush(FDisplay.Dpy());
}

bool TX11Window::GrabPointer(TX11Cursor cursor, bool OwnerEvents) {
  Display* dpy = FDisplay.Dpy();
  int rc = XGrabPointer(
      dpy, FWindow, OwnerEvents ? True : False,
      ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask,
      GrabModeAsync, GrabModeAsync, None, FDisplay.GetCursor(cursor), CurrentTime);
  FGrabbed = rc == GrabSuccess;
  return FGrabbed;
}

void TX11Window::UngrabPointer() {
  if (!FGrabbed) return;
  FGrabbed = false;
  XUngrabPointer(FDisplay.Dpy(), CurrentTime);
  XFlush(FDisplay.Dpy());
}
