// A window's X events, one handler per event type, turned into the backend's input events.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>

#include <algorithm>
#include <string>

#include "platform/backend/x11/X11Window.h"
#include "platform/backend/x11/X11WindowBacking.h"

namespace {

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

// The position, modifier state and time every pointer and key event carries alike.
template <class TXEvent>
TX11InputEvent InputEventAt(const TXEvent& e) {
  TX11InputEvent ev;
  ev.Pos = {e.x, e.y};
  ev.ScreenPos = {e.x_root, e.y_root};
  ev.State = e.state;
  ev.Time = e.time;
  return ev;
}

}  // namespace

void TX11Window::Emit(TX11InputEvent& ev) {
  if (OnEvent) OnEvent(ev);
}

void TX11Window::HandleXEvent(XEvent& xe) {
  switch (xe.type) {
    case Expose:
      return HandleExpose(xe);
    case MotionNotify:
      return HandleMotion(xe);
    case ButtonPress:
    case ButtonRelease:
      return HandleButton(xe);
    case EnterNotify:
    case LeaveNotify:
      return HandleCrossing(xe);
    case KeyPress:
    case KeyRelease:
      return HandleKey(xe);
    case FocusIn:
    case FocusOut:
      return HandleFocus(xe);
    case ConfigureNotify:
      return HandleConfigure(xe);
    case ReparentNotify:
      return HandleReparent(xe);
    case MapNotify:
      return HandleMap();
    case UnmapNotify:
      return HandleUnmap();
    case PropertyNotify:
      return HandleProperty(xe);
    case ClientMessage:
      return HandleClientMessage(xe);
    default:
      if (xe.type == FDisplay.ShmCompletionType() && FBacking) FBacking->ShmBusy = false;
      return;
  }
}

void TX11Window::HandleKey(XEvent& xe) {
  XKeyEvent& k = xe.xkey;
  TX11InputEvent ev = InputEventAt(k);
  ev.KeyCode = k.keycode;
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

void TX11Window::HandleExpose(XEvent& xe) {
  const XExposeEvent& e = xe.xexpose;
  FExposed.push_back(::Bounds(e.x, e.y, e.width, e.height));
  if (e.count != 0) return;  // more of the same exposure follow
  std::vector<TRect> exposed;
  exposed.swap(FExposed);
  TRect all = FBacking ? TRect(0, 0, FBacking->Width, FBacking->Height) : TRect();
  if (FBacking) WaitShmIdle();
  for (const TRect& r : exposed) {
    TRect c = r.Intersected(all);
    if (!c.IsEmpty()) PutRect(c);
    // Nothing kept there (a small surface, nothing presented yet, or the window just grew):
    // the window system presents it again.
    if (c != r) {
      TX11InputEvent ev;
      ev.Kind = xeExposed;
      ev.Bounds = r;
      Emit(ev);
    }
  }
  XFlush(FDisplay.Dpy());
}

void TX11Window::HandleMotion(XEvent& xe) {
  // Only the latest position matters, but only up to the next event of another kind: a move
  // taken from behind a button press would reach the program before that press, and a drag
  // would then start where the pointer already is and lose its first step.
  Display* dpy = FDisplay.Dpy();
  while (XEventsQueued(dpy, QueuedAlready) > 0) {
    XEvent next;
    XPeekEvent(dpy, &next);
    if (next.type != MotionNotify || next.xmotion.window != FWindow) break;
    XNextEvent(dpy, &xe);
  }
  TX11InputEvent ev = InputEventAt(xe.xmotion);
  ev.Kind = xeMouseMove;
  Emit(ev);
}

void TX11Window::HandleButton(XEvent& xe) {
  const XButtonEvent& b = xe.xbutton;
  const bool press = xe.type == ButtonPress;
  TX11InputEvent ev = InputEventAt(b);
  if (b.button == 4 || b.button == 5) {
    if (!press) return;
    ev.Kind = xeWheel;
    ev.WheelDelta = b.button == 4 ? 120 : -120;
    Emit(ev);
    return;
  }
  if (b.button == 6 || b.button == 7) return;  // horizontal scrolling: nothing uses it
  // Nobody else gives the focus to a window outside the window manager's care, nor (on most
  // desktops) to a dock window.
  if (press && (FUnmanaged || FOptions.Docked) && FOptions.TakesFocus) {
    TX11ErrorTrap trap(FDisplay.Dpy());
    XSetInputFocus(FDisplay.Dpy(), FWindow, RevertToParent, b.time);
  }
  ev.Kind = press ? xeButtonDown : xeButtonUp;
  ev.Button = static_cast<int>(b.button);
  Emit(ev);
}

void TX11Window::HandleCrossing(XEvent& xe) {
  const XCrossingEvent& c = xe.xcrossing;
  // Crossings caused by grabs starting are not real pointer movement.
  if (c.mode == NotifyGrab) return;
  if (c.mode == NotifyUngrab && xe.type == EnterNotify && c.detail == NotifyInferior) return;
  TX11InputEvent ev = InputEventAt(c);
  ev.Kind = xe.type == EnterNotify ? xeMouseEnter : xeMouseLeave;
  Emit(ev);
}

void TX11Window::HandleFocus(XEvent& xe) {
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
  TX11InputEvent ev;
  ev.Kind = in ? xeFocusIn : xeFocusOut;
  Emit(ev);
}

// Where the window stands according to a ConfigureNotify; false when it cannot be told (the
// window is gone).
bool TX11Window::ConfiguredBounds(const XEvent& ev, bool ownPosition, TRect& actual) {
  const XConfigureEvent& c = ev.xconfigure;
  if (ownPosition) {
    actual = ::Bounds(c.x, c.y, c.width, c.height);  // root coordinates
    return true;
  }
  // A real event of a reparented window is relative to the frame.
  Display* dpy = FDisplay.Dpy();
  int rx = 0, ry = 0;
  Window child = 0;
  TX11ErrorTrap trap(dpy);
  XTranslateCoordinates(dpy, FWindow, FDisplay.Root(), 0, 0, &rx, &ry, &child);
  if (trap.Check()) return false;
  actual = ::Bounds(rx, ry, c.width, c.height);
  return true;
}

void TX11Window::HandleConfigure(XEvent& xe) {
  const XConfigureEvent& c = xe.xconfigure;
  if (c.window != FWindow) return;
  const bool ownPosition =
      xe.xany.send_event || FOptions.Kind == TX11WindowKind::Popup || FUnmanaged;
  TRect actual;
  if (!ConfiguredBounds(xe, ownPosition, actual)) return;
  // Echoes of our own requests describe a state already replaced by later requests; acting on
  // them would make the window jump back during quick moves. An event that carries its position
  // comes in the order of the requests, so the requests before the one it echoes are done; that
  // one stays listed, as the manager's event and the server's may both tell of it. The position
  // of a reparented window, though, is read when its event is handled: under load it already
  // shows later requests (or mixes a later position with the event's size) while events about
  // earlier ones are still on their way. Such an event is judged by its size alone and settles
  // nothing; where the window stands, the window manager's own event tells.
  auto echo = ownPosition
                  ? std::find(FPendingBounds.begin(), FPendingBounds.end(), actual)
                  : std::find_if(FPendingBounds.begin(), FPendingBounds.end(), [&](const TRect& r) {
                      return r.Width() == actual.Width() && r.Height() == actual.Height();
                    });
  if (echo != FPendingBounds.end()) {
    // The window manager answers each request of a managed window once: after its answer the
    // request is done, and the same position told again later is its answer to a later
    // request, which it did not grant (a window pulled back onto a monitor).
    const bool answered =
        xe.xany.send_event && !FUnmanaged && FOptions.Kind != TX11WindowKind::Popup;
    if (ownPosition) FPendingBounds.erase(FPendingBounds.begin(), answered ? echo + 1 : echo);
    return;
  }
  if (actual == FBounds) return;
  if (FLeavingWm || FInTransition) return;
  // The window manager pulled a window back that was asked to stand partly off the screen.
  // While the user drags the window it may do so (leaving its care would unmap the window and
  // end the drag); a window docked at an edge is put back where it asked to be when it slides.
  if (FOptions.Kind != TX11WindowKind::Popup && !FUnmanaged && FWantVisible && !FGrabbed &&
      !ScreenHolds(FBounds)) {
    LeaveWm();
    return;
  }
  FPendingBounds.clear();
  FBounds = actual;
  TX11InputEvent ev;
  ev.Kind = xeConfigured;
  ev.Bounds = actual;
  Emit(ev);
}

void TX11Window::HandleReparent(XEvent& xe) {
  if (FLeavingWm && xe.xreparent.parent == FDisplay.Root()) FinishLeaveWm();
}

void TX11Window::HandleMap() {
  FMapped = true;
  if (FInTransition) {
    FInTransition = FLeavingWm;
    return;
  }
  // A window manager still busy with an earlier withdrawal may have dropped the state we set
  // before mapping: assert it again now that the window belongs to the manager.
  if (FOptions.Kind != TX11WindowKind::Popup) {
    const TX11Atoms& at = FDisplay.Atoms();
    if (FOptions.Topmost) ChangeNetState(true, at._NET_WM_STATE_ABOVE);
    if (FOptions.SkipTaskbar) {
      ChangeNetState(true, at._NET_WM_STATE_SKIP_TASKBAR);
      ChangeNetState(true, at._NET_WM_STATE_SKIP_PAGER);
    }
  }
  TX11InputEvent ev;
  ev.Kind = xeMapped;
  Emit(ev);
  UpdateState();
}

void TX11Window::HandleUnmap() {
  FMapped = false;
  if (FInTransition) return;
  if (FGrabbed) UngrabPointer();
  TX11InputEvent ev;
  ev.Kind = xeUnmapped;
  Emit(ev);
  UpdateState();
}

void TX11Window::HandleProperty(XEvent& xe) {
  if (xe.xproperty.atom != FDisplay.Atoms().WM_STATE) return;
  // A window manager that does not reparent lets go by deleting WM_STATE.
  if (FLeavingWm && xe.xproperty.state == PropertyDelete) {
    FinishLeaveWm();
    return;
  }
  if (!FInTransition) UpdateState();
}

void TX11Window::HandleClientMessage(XEvent& xe) {
  const TX11Atoms& at = FDisplay.Atoms();
  const XClientMessageEvent& m = xe.xclient;
  if (m.message_type != at.WM_PROTOCOLS) {
    if (OnClientMessage) OnClientMessage(xe);
    return;
  }
  XId proto = static_cast<XId>(m.data.l[0]);
  if (proto == at.WM_DELETE_WINDOW) {
    TX11InputEvent ev;
    ev.Kind = xeCloseRequest;
    Emit(ev);
  } else if (proto == at._NET_WM_PING) {
    // Answering shows the window manager that we are not hung.
    XEvent reply = xe;
    reply.xclient.window = FDisplay.Root();
    XSendEvent(FDisplay.Dpy(), FDisplay.Root(), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &reply);
  }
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
