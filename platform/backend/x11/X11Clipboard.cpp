#include "platform/backend/x11/X11Clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstring>

#include "platform/base/SysUtils.h"

std::string X11Latin1ToUtf8(const std::string& s) {
  std::string out;
  for (unsigned char c : s) AppendUtf8(out, c);
  return out;
}

std::string X11Utf8ToLatin1(const std::string& s) {
  std::string out;
  size_t pos = 0;
  while (pos < s.size()) {
    char32_t cp = Utf8Next(s, pos);
    out += cp < 0x100 ? static_cast<char>(cp) : '?';
  }
  return out;
}

TX11Clipboard::TX11Clipboard(TX11Display& display) : FDisplay(display) {
  XSetWindowAttributes a{};
  a.event_mask = PropertyChangeMask;
  FWindow = XCreateWindow(FDisplay.Dpy(), FDisplay.Root(), -10, -10, 1, 1, 0, CopyFromParent,
                          InputOnly, CopyFromParent, CWEventMask, &a);
  FDisplay.AddTarget(FWindow, this);
}

TX11Clipboard::~TX11Clipboard() {
  FDisplay.RemoveTarget(FWindow);
  XDestroyWindow(FDisplay.Dpy(), FWindow);
}

bool TX11Clipboard::SetText(const std::string& utf8) {
  Display* dpy = FDisplay.Dpy();
  // Ownership needs a real timestamp: CurrentTime would let a late request from before the copy
  // be answered with the new text.
  unsigned long t = FDisplay.LastEventTime();
  if (!t) t = FDisplay.ServerTime();
  XSetSelectionOwner(dpy, FDisplay.Atoms().CLIPBOARD, FWindow, t);
  FOwned = XGetSelectionOwner(dpy, FDisplay.Atoms().CLIPBOARD) == FWindow;
  if (FOwned) {
    FText = utf8;
    FOwnedSince = t;
  }
  return FOwned;
}

namespace {
long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

bool TX11Clipboard::Convert(XId target, std::string& data, XId& type, int timeoutMs) {
  Display* dpy = FDisplay.Dpy();
  const TX11Atoms& at = FDisplay.Atoms();
  long long deadline = NowMs() + timeoutMs;
  XDeleteProperty(dpy, FWindow, at._LT_SELECTION);
  XConvertSelection(dpy, at.CLIPBOARD, target, at._LT_SELECTION, FWindow,
                    FDisplay.LastEventTime() ? FDisplay.LastEventTime() : CurrentTime);
  XEvent ev;
  XId win = FWindow;
  if (!FDisplay.WaitFor(
          [win](XEvent& e) { return e.type == SelectionNotify && e.xselection.requestor == win; },
          ev, timeoutMs))
    return false;
  if (ev.xselection.property == None) return false;

  auto readProperty = [&](std::string& out, XId& outType) -> bool {
    Atom actual = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* p = nullptr;
    // Read it whole, deleting it: for INCR the deletion asks the owner for the next piece.
    if (XGetWindowProperty(dpy, FWindow, at._LT_SELECTION, 0, 0x1FFFFFFF, True, AnyPropertyType,
                           &actual, &format, &n, &after, &p) != Success)
      return false;
    outType = actual;
    if (p && format == 8)
      out.assign(reinterpret_cast<char*>(p), n);
    else
      out.clear();
    if (p) XFree(p);
    return actual != None;
  };
  if (!readProperty(data, type)) return false;
  if (type != at.INCR) return true;

  // INCR: the owner sends the text in pieces, each as a new value of the property, and a
  // zero-length piece at the end.
  std::string all, piece;
  for (;;) {
    long long left = deadline - NowMs();
    if (left <= 0) return false;
    if (!FDisplay.WaitFor(
            [win, &at](XEvent& e) {
              return e.type == PropertyNotify && e.xproperty.window == win &&
                     e.xproperty.atom == at._LT_SELECTION && e.xproperty.state == PropertyNewValue;
            },
            ev, static_cast<int>(left)))
      return false;
    XId pieceType = 0;
    if (!readProperty(piece, pieceType)) return false;
    if (piece.empty()) break;
    all += piece;
    type = pieceType;
    // A slow but steady owner may take longer than the first deadline for a big text.
    deadline = std::max(deadline, NowMs() + 500);
  }
  data = std::move(all);
  return true;
}

bool TX11Clipboard::GetText(std::string& utf8, int timeoutMs) {
  Display* dpy = FDisplay.Dpy();
  const TX11Atoms& at = FDisplay.Atoms();
  Window owner = XGetSelectionOwner(dpy, at.CLIPBOARD);
  if (owner == None) {
    FOwned = false;
    return false;
  }
  if (owner == FWindow && FOwned) {
    utf8 = FText;
    return true;
  }
  std::string data;
  XId type = 0;
  if (Convert(at.UTF8_STRING, data, type, timeoutMs) && type == at.UTF8_STRING) {
    utf8 = IsValidUtf8(data) ? data : X11Latin1ToUtf8(data);
    return true;
  }
  if (Convert(XA_STRING, data, type, timeoutMs) && type == XA_STRING) {
    utf8 = X11Latin1ToUtf8(data);
    return true;
  }
  return false;
}

void TX11Clipboard::HandleXEvent(XEvent& e) {
  Display* dpy = FDisplay.Dpy();
  const TX11Atoms& at = FDisplay.Atoms();
  if (e.type == SelectionClear) {
    if (e.xselectionclear.selection == at.CLIPBOARD) {
      FOwned = false;
      FText.clear();
    }
    return;
  }
  if (e.type != SelectionRequest) return;
  const XSelectionRequestEvent& r = e.xselectionrequest;
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = dpy;
  reply.xselection.requestor = r.requestor;
  reply.xselection.selection = r.selection;
  reply.xselection.target = r.target;
  reply.xselection.time = r.time;
  reply.xselection.property = None;
  // Clients from before the ICCCM ask without a property: answer in the target's name.
  Atom prop = r.property != None ? r.property : r.target;
  bool current =
      FOwned && r.selection == at.CLIPBOARD && (r.time == CurrentTime || r.time >= FOwnedSince);
  // Bigger answers would need the INCR protocol; our texts are single lines and paths.
  long maxBytes = XExtendedMaxRequestSize(dpy) ? XExtendedMaxRequestSize(dpy) * 4 - 256
                                               : XMaxRequestSize(dpy) * 4 - 256;
  TX11ErrorTrap trap(dpy);  // the requestor may be gone already
  if (current) {
    if (r.target == at.TARGETS) {
      Atom targets[] = {at.TARGETS, at.UTF8_STRING, at.TEXT, XA_STRING, at.TIMESTAMP};
      XChangeProperty(dpy, r.requestor, prop, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(targets), 5);
      reply.xselection.property = prop;
    } else if (r.target == at.TIMESTAMP) {
      long t = static_cast<long>(FOwnedSince);
      XChangeProperty(dpy, r.requestor, prop, XA_INTEGER, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&t), 1);
      reply.xselection.property = prop;
    } else if (r.target == at.UTF8_STRING || r.target == at.TEXT || r.target == XA_STRING) {
      std::string data = r.target == XA_STRING ? X11Utf8ToLatin1(FText) : FText;
      Atom type = r.target == XA_STRING ? XA_STRING : at.UTF8_STRING;
      if (static_cast<long>(data.size()) <= maxBytes) {
        XChangeProperty(dpy, r.requestor, prop, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()),
                        static_cast<int>(data.size()));
        reply.xselection.property = prop;
      }
    }
  }
  XSendEvent(dpy, r.requestor, False, NoEventMask, &reply);
  trap.Check();
}
