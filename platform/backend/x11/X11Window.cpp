#include "platform/backend/x11/X11Window.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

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

// A Latin-1 byte string (what XLookupString gives without an input context) as UTF-8.
std::string Latin1ToUtf8(const char* s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

// The last presented pixels, kept in a form the server can take directly: a shared-memory image
// for a large surface when MIT-SHM works, a converted client-side image for a visual that is not
// 32-bit B,G,R,x.
struct TX11Window::TBacking {
  XImage* Image = nullptr;
  XShmSegmentInfo Shm{};
  bool UsesShm = false;
  bool ShmBusy = false;  // the server may still be reading the segment
  int Width = 0, Height = 0;
  bool Fast = false;  // rows are B,G,R,x: copy without conversion
};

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

  ::Atom type = at._NET_WM_WINDOW_TYPE_NORMAL;
  if (options.Kind == TX11WindowKind::Dialog) type = at._NET_WM_WINDOW_TYPE_DIALOG;
  if (options.Kind == TX11WindowKind::Popup) type = at._NET_WM_WINDOW_TYPE_POPUP_MENU;
  XChangeProperty(dpy, FWindow, at._NET_WM_WINDOW_TYPE, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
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

// --- presenting
// --------------------------------------------------------------------------------------

bool TX11Window::UsesShm() const {
  return FBacking && FBacking->UsesShm;
}

void TX11Window::WaitShmIdle() {
  if (!FBacking || !FBacking->ShmBusy) return;
  XEvent ev;
  XId win = FWindow;
  int type = FDisplay.ShmCompletionType();
  FDisplay.WaitFor(
      [win, type](XEvent& e) {
        return e.type == type && reinterpret_cast<XShmCompletionEvent&>(e).drawable == win;
      },
      ev, 500);
  FBacking->ShmBusy = false;
}

void TX11Window::FreeBacking() {
  if (!FBacking) return;
  Display* dpy = FDisplay.Dpy();
  if (FBacking->UsesShm) {
    WaitShmIdle();
    XShmDetach(dpy, &FBacking->Shm);
    XSync(dpy, False);
    XDestroyImage(FBacking->Image);  // frees only the XImage: data is the segment
    shmdt(FBacking->Shm.shmaddr);
  } else if (FBacking->Image) {
    XDestroyImage(FBacking->Image);  // frees the malloc'ed pixels too
  }
  FBacking.reset();
}

void TX11Window::EnsureBacking(int w, int h, bool shm) {
  if (FBacking && FBacking->Width == w && FBacking->Height == h) return;
  Display* dpy = FDisplay.Dpy();
  auto* vis = static_cast<Visual*>(FDisplay.XVisual());
  int depth = FDisplay.VisualDepth();
  auto b = std::make_unique<TBacking>();
  b->Width = w;
  b->Height = h;
  if (shm) {
    XImage* img = XShmCreateImage(dpy, vis, depth, ZPixmap, nullptr, &b->Shm, w, h);
    if (img) {
      size_t size = static_cast<size_t>(img->bytes_per_line) * img->height;
      b->Shm.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
      void* addr =
          b->Shm.shmid >= 0 ? shmat(b->Shm.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
      bool attached = false;
      if (addr != reinterpret_cast<void*>(-1)) {
        b->Shm.shmaddr = img->data = static_cast<char*>(addr);
        b->Shm.readOnly = False;
        TX11ErrorTrap trap(dpy);
        XShmAttach(dpy, &b->Shm);
        attached = trap.Check() == 0;
      }
      // Marked for removal at once: the segment then goes away with the last detach, even if
      // the program is killed.
      if (b->Shm.shmid >= 0) shmctl(b->Shm.shmid, IPC_RMID, nullptr);
      if (attached) {
        b->Image = img;
        b->UsesShm = true;
      } else {
        // A remote display, or a server that may not see our memory: use plain requests from
        // now on.
        if (addr != reinterpret_cast<void*>(-1)) shmdt(addr);
        img->data = nullptr;
        XDestroyImage(img);
        FDisplay.DisableShm();
      }
    }
  }
  if (!b->Image) {
    int pad = 32;
    XImage* img = XCreateImage(dpy, vis, depth, ZPixmap, 0, nullptr, w, h, pad, 0);
    if (!img) return;
    img->data = static_cast<char*>(std::calloc(static_cast<size_t>(img->bytes_per_line), h));
    if (!img->data) {
      XDestroyImage(img);
      return;
    }
    // Our rows are little-endian pixels; Xlib swaps for a server of the other byte order.
    img->byte_order = LSBFirst;
    b->Image = img;
  }
  XImage* img = b->Image;
  b->Fast = FDisplay.NativeBgrx() && img->bits_per_pixel == 32 && img->byte_order == LSBFirst;
  // Keep what was shown where the new size overlaps the old one.
  if (FBacking && FBacking->Image) {
    WaitShmIdle();
    int cw = std::min(w, FBacking->Width), chh = std::min(h, FBacking->Height);
    if (b->Fast && FBacking->Fast)
      for (int y = 0; y < chh; ++y)
        std::memcpy(
            img->data + static_cast<size_t>(y) * img->bytes_per_line,
            FBacking->Image->data + static_cast<size_t>(y) * FBacking->Image->bytes_per_line,
            static_cast<size_t>(cw) * 4);
  }
  FreeBacking();
  FBacking = std::move(b);
}

void TX11Window::PutRect(const TRect& r) {
  Display* dpy = FDisplay.Dpy();
  GC gc = static_cast<GC>(FGc);
  // A small change (the clock line ticking) goes through the connection: the copy costs less
  // than the completion event shared memory needs, which would wake the program a second time.
  constexpr long kShmMinPixels = 64 * 64;
  if (FBacking->UsesShm && static_cast<long>(r.Width()) * r.Height() > kShmMinPixels) {
    XShmPutImage(dpy, FWindow, gc, FBacking->Image, r.Left, r.Top, r.Left, r.Top, r.Width(),
                 r.Height(), True);
    FBacking->ShmBusy = true;
  } else {
    XPutImage(dpy, FWindow, gc, FBacking->Image, r.Left, r.Top, r.Left, r.Top, r.Width(),
              r.Height());
  }
}

bool TX11Window::PutDirect(const uint8_t* bits, std::ptrdiff_t stride, int width, int height,
                           const std::vector<TRect>& rects) {
  if (!FDisplay.NativeBgrx() || stride > std::numeric_limits<int>::max()) return false;
  Display* dpy = FDisplay.Dpy();
  // Only a header over the caller's rows: Xlib reads them while it writes each request.
  XImage* img = XCreateImage(dpy, static_cast<Visual*>(FDisplay.XVisual()), FDisplay.VisualDepth(),
                             ZPixmap, 0, const_cast<char*>(reinterpret_cast<const char*>(bits)),
                             width, height, 32, static_cast<int>(stride));
  if (!img) return false;
  img->byte_order = LSBFirst;
  const bool direct = img->bits_per_pixel == 32;
  if (direct) {
    FreeBacking();
    if (FMapped)
      for (const TRect& r : rects)
        XPutImage(dpy, FWindow, static_cast<GC>(FGc), img, r.Left, r.Top, r.Left, r.Top, r.Width(),
                  r.Height());
    XFlush(dpy);
  }
  img->data = nullptr;  // not ours to free
  XDestroyImage(img);
  return direct;
}

void TX11Window::Present(const uint8_t* bits, std::ptrdiff_t stride, int width, int height,
                         const std::vector<TRect>& dirty) {
  if (!bits || width <= 0 || height <= 0) return;
  TRect all(0, 0, width, height);
  std::vector<TRect> rects;
  if (dirty.empty()) {
    rects.push_back(all);
  } else {
    for (const TRect& d : dirty) {
      TRect r = d.Intersected(all);
      if (!r.IsEmpty()) rects.push_back(r);
    }
  }
  // A shared segment would be a second copy of the window for as long as it lives. Below a
  // megabyte (the launcher, its dialogs and menus) a whole repaint through the connection costs
  // well under a millisecond, so only large surfaces are worth the memory.
  constexpr size_t kShmMinBytes = 1 << 20;
  const bool shm = FDisplay.HasShm() && static_cast<size_t>(width) * height * 4 >= kShmMinBytes;
  if (!shm && PutDirect(bits, stride, width, height, rects)) return;
  EnsureBacking(width, height, shm);
  if (!FBacking) return;
  WaitShmIdle();
  XImage* img = FBacking->Image;
  for (const TRect& r : rects) {
    for (int y = r.Top; y < r.Bottom; ++y) {
      const uint8_t* src =
          bits + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(r.Left) * 4;
      if (FBacking->Fast) {
        std::memcpy(img->data + static_cast<size_t>(y) * img->bytes_per_line +
                        static_cast<size_t>(r.Left) * 4,
                    src, static_cast<size_t>(r.Width()) * 4);
        continue;
      }
      // Any other true-colour layout: scale each channel into its mask.
      auto put = [](uint32_t mask, uint32_t v) -> unsigned long {
        if (!mask) return 0;
        int shift = __builtin_ctz(mask);
        uint32_t max = mask >> shift;
        return static_cast<unsigned long>((v * max + 127) / 255) << shift;
      };
      for (int x = 0; x < r.Width(); ++x) {
        const uint8_t* p = src + x * 4;
        unsigned long pixel = put(FDisplay.RedMask(), p[2]) | put(FDisplay.GreenMask(), p[1]) |
                              put(FDisplay.BlueMask(), p[0]);
        XPutPixel(img, r.Left + x, y, pixel);
      }
    }
    if (FMapped) PutRect(r);
  }
  XFlush(FDisplay.Dpy());
}

// --- events
// ------------------------------------------------------------------------------------------

void TX11Window::Emit(TX11InputEvent& ev) {
  if (OnEvent) OnEvent(ev);
}

void TX11Window::UpdateState() {
  // WM_STATE tells whether the window manager shows the window or keeps it iconified.
  const TX11Atoms& at = FDisplay.Atoms();
  std::vector<long> st = X11GetCardinals(FDisplay.Dpy(), FWindow, at.WM_STATE, at.WM_STATE);
  bool iconic = !st.empty() && st[0] == IconicState;
  if (iconic == FMinimized) return;
  FMinimized = iconic;
  TX11InputEvent ev;
  ev.Kind = iconic ? xeMinimized : xeRestored;
  ev.Bounds = FBounds;
  Emit(ev);
}

void TX11Window::HandleKey(XEvent& xe) {
  XKeyEvent& k = xe.xkey;
  TX11InputEvent ev;
  ev.Pos = {k.x, k.y};
  ev.ScreenPos = {k.x_root, k.y_root};
  ev.State = k.state;
  ev.KeyCode = k.keycode;
  ev.Time = k.time;
  Display* dpy = FDisplay.Dpy();
  if (k.keycode) {
    auto level = [&](int l) -> KeySym {
      return FDisplay.HasXkb() ? XkbKeycodeToKeysym(dpy, static_cast<KeyCode>(k.keycode), 0, l)
                               : XLookupKeysym(&k, l);
    };
    ev.KeySym = level(0);
    // With Num Lock on, the keypad's digits are the keys, not its navigation keys.
    if (IsKeypadKey(ev.KeySym) && (k.state & Mod2Mask)) {
      KeySym digit = level(1);
      if ((digit >= XK_KP_0 && digit <= XK_KP_9) || digit == XK_KP_Decimal) ev.KeySym = digit;
    }
  }
  if (xe.type == KeyRelease) {
    FKeysDown.erase(k.keycode);
    ev.Kind = xeKeyUp;
    Emit(ev);
    return;
  }
  char buf[256];
  std::string text;
  KeySym sym = NoSymbol;
  if (FIc) {
    Status status = 0;
    int n = Xutf8LookupString(static_cast<XIC>(FIc), &k, buf, sizeof buf - 1, &sym, &status);
    if (status == XBufferOverflow) {
      std::string big(static_cast<size_t>(n) + 1, '\0');
      n = Xutf8LookupString(static_cast<XIC>(FIc), &k, big.data(), n, &sym, &status);
      if (n > 0) text.assign(big.data(), n);
    } else if ((status == XLookupChars || status == XLookupBoth) && n > 0) {
      text.assign(buf, n);
    }
    if (status != XLookupKeySym && status != XLookupBoth) sym = NoSymbol;
  } else {
    int n = XLookupString(&k, buf, sizeof buf - 1, &sym, nullptr);
    if (n > 0) text = Latin1ToUtf8(buf, n);
  }
  ev.TextKeySym = sym;
  // Text committed by an input method arrives as a key press without a key.
  if (k.keycode) {
    ev.Kind = xeKeyDown;
    ev.Repeat = !FKeysDown.insert(k.keycode).second;
    Emit(ev);
  }
  if (!text.empty()) {
    TX11InputEvent te = ev;
    te.Kind = xeText;
    te.Text = std::move(text);
    Emit(te);
  }
}

void TX11Window::HandleXEvent(XEvent& xe) {
  Display* dpy = FDisplay.Dpy();
  const TX11Atoms& at = FDisplay.Atoms();
  TX11InputEvent ev;
  switch (xe.type) {
    case Expose: {
      const XExposeEvent& e = xe.xexpose;
      FExposed.push_back(::Bounds(e.x, e.y, e.width, e.height));
      if (e.count == 0) {
        std::vector<TRect> exposed;
        exposed.swap(FExposed);
        TRect all = FBacking ? TRect(0, 0, FBacking->Width, FBacking->Height) : TRect();
        if (FBacking) WaitShmIdle();
        for (const TRect& r : exposed) {
          TRect c = r.Intersected(all);
          if (!c.IsEmpty()) PutRect(c);
          // Nothing kept there (a small surface, nothing presented yet, or the window just
          // grew): the window system presents it again.
          if (c != r) {
            ev.Kind = xeExposed;
            ev.Bounds = r;
            Emit(ev);
          }
        }
        XFlush(dpy);
      }
      return;
    }
    case MotionNotify: {
      // Only the latest position matters, but only up to the next event of another kind: a
      // move taken from behind a button press would reach the program before that press, and a
      // drag would then start where the pointer already is and lose its first step.
      while (XEventsQueued(dpy, QueuedAlready) > 0) {
        XEvent next;
        XPeekEvent(dpy, &next);
        if (next.type != MotionNotify || next.xmotion.window != FWindow) break;
        XNextEvent(dpy, &xe);
      }
      const XMotionEvent& m = xe.xmotion;
      ev.Kind = xeMouseMove;
      ev.Pos = {m.x, m.y};
      ev.ScreenPos = {m.x_root, m.y_root};
      ev.State = m.state;
      ev.Time = m.time;
      Emit(ev);
      return;
    }
    case ButtonPress:
    case ButtonRelease: {
      const XButtonEvent& b = xe.xbutton;
      ev.Pos = {b.x, b.y};
      ev.ScreenPos = {b.x_root, b.y_root};
      ev.State = b.state;
      ev.Time = b.time;
      if (b.button == 4 || b.button == 5) {
        if (xe.type == ButtonRelease) return;
        ev.Kind = xeWheel;
        ev.WheelDelta = b.button == 4 ? 120 : -120;
        Emit(ev);
        return;
      }
      if (b.button == 6 || b.button == 7) return;  // horizontal scrolling: nothing uses it
      // Nobody else gives the focus to a window outside the window manager's care.
      if (xe.type == ButtonPress && FUnmanaged && FOptions.TakesFocus) {
        TX11ErrorTrap trap(dpy);
        XSetInputFocus(dpy, FWindow, RevertToParent, b.time);
      }
      ev.Kind = xe.type == ButtonPress ? xeButtonDown : xeButtonUp;
      ev.Button = static_cast<int>(b.button);
      Emit(ev);
      return;
    }
    case EnterNotify:
    case LeaveNotify: {
      const XCrossingEvent& c = xe.xcrossing;
      // Crossings caused by grabs starting are not real pointer movement.
      if (c.mode == NotifyGrab) return;
      if (c.mode == NotifyUngrab && xe.type == EnterNotify && c.detail == NotifyInferior) return;
      ev.Kind = xe.type == EnterNotify ? xeMouseEnter : xeMouseLeave;
      ev.Pos = {c.x, c.y};
      ev.ScreenPos = {c.x_root, c.y_root};
      ev.State = c.state;
      ev.Time = c.time;
      Emit(ev);
      return;
    }
    case KeyPress:
    case KeyRelease:
      HandleKey(xe);
      return;
    case FocusIn:
    case FocusOut: {
      const XFocusChangeEvent& f = xe.xfocus;
      if (f.detail == NotifyPointer || f.detail == NotifyInferior) return;
      if (f.mode == NotifyGrab || f.mode == NotifyUngrab) return;
      bool in = xe.type == FocusIn;
      if (in == FFocused) return;
      FFocused = in;
      if (FIc) {
        if (in)
          XSetICFocus(static_cast<XIC>(FIc));
        else
          XUnsetICFocus(static_cast<XIC>(FIc));
      }
      if (!in) FKeysDown.clear();
      ev.Kind = in ? xeFocusIn : xeFocusOut;
      Emit(ev);
      return;
    }
    case ConfigureNotify: {
      const XConfigureEvent& c = xe.xconfigure;
      if (c.window != FWindow) return;
      TRect actual;
      const bool ownPosition =
          xe.xany.send_event || FOptions.Kind == TX11WindowKind::Popup || FUnmanaged;
      if (ownPosition) {
        actual = ::Bounds(c.x, c.y, c.width, c.height);  // root coordinates
      } else {
        // A real event of a reparented window is relative to the frame.
        int rx = 0, ry = 0;
        Window child = 0;
        TX11ErrorTrap trap(dpy);
        XTranslateCoordinates(dpy, FWindow, FDisplay.Root(), 0, 0, &rx, &ry, &child);
        if (trap.Check()) return;
        actual = ::Bounds(rx, ry, c.width, c.height);
      }
      // Echoes of our own requests describe a state already replaced by later requests; acting
      // on them would make the window jump back during quick moves. An event that carries its
      // position comes in the order of the requests, so the requests before the one it echoes
      // are done; that one stays listed, as the manager's event and the server's may both tell
      // of it. The position of a reparented window, though, is read when its event is handled:
      // under load it already shows later requests (or mixes a later position with the event's
      // size) while events about earlier ones are still on their way. Such an event is judged by
      // its size alone and settles nothing; where the window stands, the window manager's own
      // event tells.
      auto echo =
          ownPosition
              ? std::find(FPendingBounds.begin(), FPendingBounds.end(), actual)
              : std::find_if(FPendingBounds.begin(), FPendingBounds.end(), [&](const TRect& r) {
                  return r.Width() == actual.Width() && r.Height() == actual.Height();
                });
      if (echo != FPendingBounds.end()) {
        if (ownPosition) FPendingBounds.erase(FPendingBounds.begin(), echo);
        return;
      }
      if (actual == FBounds) return;
      if (FLeavingWm || FInTransition) return;
      // The window manager pulled a window back that was asked to stand partly off the screen.
      if (FOptions.Kind != TX11WindowKind::Popup && !FUnmanaged && FWantVisible &&
          !ScreenHolds(FBounds)) {
        LeaveWm();
        return;
      }
      FPendingBounds.clear();
      FBounds = actual;
      ev.Kind = xeConfigured;
      ev.Bounds = actual;
      Emit(ev);
      return;
    }
    case ReparentNotify:
      if (FLeavingWm && xe.xreparent.parent == FDisplay.Root()) FinishLeaveWm();
      return;
    case MapNotify:
      FMapped = true;
      if (FInTransition) {
        FInTransition = FLeavingWm;
        return;
      }
      // A window manager still busy with an earlier withdrawal may have dropped the state we
      // set before mapping: assert it again now that the window belongs to the manager.
      if (FOptions.Kind != TX11WindowKind::Popup) {
        if (FOptions.Topmost) ChangeNetState(true, at._NET_WM_STATE_ABOVE);
        if (FOptions.SkipTaskbar) {
          ChangeNetState(true, at._NET_WM_STATE_SKIP_TASKBAR);
          ChangeNetState(true, at._NET_WM_STATE_SKIP_PAGER);
        }
      }
      ev.Kind = xeMapped;
      Emit(ev);
      UpdateState();
      return;
    case UnmapNotify:
      FMapped = false;
      if (FInTransition) return;
      if (FGrabbed) UngrabPointer();
      ev.Kind = xeUnmapped;
      Emit(ev);
      UpdateState();
      return;
    case PropertyNotify:
      if (xe.xproperty.atom != at.WM_STATE) return;
      // A window manager that does not reparent lets go by deleting WM_STATE.
      if (FLeavingWm && xe.xproperty.state == PropertyDelete) {
        FinishLeaveWm();
        return;
      }
      if (!FInTransition) UpdateState();
      return;
    case ClientMessage: {
      const XClientMessageEvent& m = xe.xclient;
      if (m.message_type != at.WM_PROTOCOLS) {
        if (OnClientMessage) OnClientMessage(xe);
        return;
      }
      XId proto = static_cast<XId>(m.data.l[0]);
      if (proto == at.WM_DELETE_WINDOW) {
        ev.Kind = xeCloseRequest;
        Emit(ev);
      } else if (proto == at._NET_WM_PING) {
        // Answering shows the window manager that we are not hung.
        XEvent reply = xe;
        reply.xclient.window = FDisplay.Root();
        XSendEvent(dpy, FDisplay.Root(), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &reply);
      }
      return;
    }
    default:
      if (xe.type == FDisplay.ShmCompletionType() && FBacking) FBacking->ShmBusy = false;
      return;
  }
}
