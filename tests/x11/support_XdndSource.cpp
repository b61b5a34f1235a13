/*
 * Plays the source side of an XDND drag over a connection of its own. The constructor opens the
 * display, creates an unmapped 1x1 InputOnly window, publishes the offered types on it, and claims
 * XdndSelection with a timestamp taken from the server. MoveTo finds the XdndAware window under a
 * point, sends Enter when the target changes, then Position, and waits for Status. Drop sends Drop
 * and waits for Finished. While waiting, it answers the target's selection requests, which is how
 * the list is handed over. FTarget links the calls: Drop needs a target from MoveTo and clears it
 * when done.
 */
#include "tests/x11/support_XdndSource.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>

#include "tests/x11/support_XSession.h"

TXdndSource::TXdndSource(const std::string& display, std::string uriList,
                         std::vector<std::string> typesBefore)
    : FUris(std::move(uriList)), FTypes(std::move(typesBefore)) {
  // Appended last, so the caller's types come first and are the ones XdndEnter carries.
  FTypes.push_back("text/uri-list");
  FDpy = XOpenDisplay(display.c_str());
  if (!FDpy) return;
  XSetWindowAttributes a{};
  a.override_redirect = True;
  FWindow = XCreateWindow(FDpy, DefaultRootWindow(FDpy), -10, -10, 1, 1, 0, CopyFromParent,
                          InputOnly, CopyFromParent, CWOverrideRedirect, &a);
  // ServerTime below waits for a PropertyNotify, so the window must select property changes before
  // that call.
  XSelectInput(FDpy, FWindow, PropertyChangeMask);
  std::vector<::Atom> types;
  for (const std::string& t : FTypes) types.push_back(Intern(t.c_str()));
  XChangeProperty(FDpy, FWindow, Intern("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(types.data()), static_cast<int>(types.size()));
  // The same server timestamp is used for the selection ownership, XdndPosition and XdndDrop.
  FTime = ServerTime();
  XSetSelectionOwner(FDpy, Intern("XdndSelection"), FWindow, FTime);
  XFlush(FDpy);
}

TXdndSource::~TXdndSource() {
  if (!FDpy) return;
  XDestroyWindow(FDpy, FWindow);
  XCloseDisplay(FDpy);
}

unsigned long TXdndSource::Intern(const char* name) {
  return XInternAtom(FDpy, name, False);
}

unsigned long TXdndSource::ServerTime() {
  // A zero-length append makes the server report its time in the PropertyNotify.
  XChangeProperty(FDpy, FWindow, Intern("_LT_TEST_TIME"), XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent ev;
  // Blocks with no timeout until the PropertyNotify from the empty append arrives.
  XWindowEvent(FDpy, FWindow, PropertyChangeMask, &ev);
  return ev.xproperty.time;
}

void TXdndSource::Send(unsigned long type, long l1, long l2, long l3, long l4) {
  // XDND expects the source window in l[0].
  SendClientMessage(FDpy, FTarget, FTarget, type, {static_cast<long>(FWindow), l1, l2, l3, l4});
}

void TXdndSource::Answer(void* request) {
  const XSelectionRequestEvent& r = *static_cast<XSelectionRequestEvent*>(request);
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = r.requestor;
  reply.xselection.selection = r.selection;
  reply.xselection.target = r.target;
  reply.xselection.time = r.time;
  // A property of None refuses the request, which is the answer for every target except
  // text/uri-list.
  reply.xselection.property = None;
  if (r.target == Intern("text/uri-list")) {
    // Only requests for the list are counted, so Requests() ignores refused targets.
    ++FRequests;
    XChangeProperty(FDpy, r.requestor, r.property, r.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(FUris.data()),
                    static_cast<int>(FUris.size()));
    reply.xselection.property = r.property;
  }
  XSendEvent(FDpy, r.requestor, False, NoEventMask, &reply);
  XFlush(FDpy);
}

bool TXdndSource::WaitForClientMessage(unsigned long type, long* data, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Drains every queued event before sleeping. Events that are neither selection requests nor
    // the awaited message are discarded.
    while (XPending(FDpy)) {
      XEvent ev;
      XNextEvent(FDpy, &ev);
      if (ev.type == SelectionRequest) {
        Answer(&ev.xselectionrequest);
      } else if (ev.type == ClientMessage && ev.xclient.message_type == type &&
                 static_cast<unsigned long>(ev.xclient.data.l[0]) == FTarget) {
        for (int i = 0; i < 5; ++i) data[i] = ev.xclient.data.l[i];
        return true;
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return false;
    // Sleeps until the connection has data or the time left runs out; the loop then rechecks both.
    pollfd p{ConnectionNumber(FDpy), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left));
  }
}

bool TXdndSource::MoveTo(TPoint root, bool* accepted) {
  if (!FDpy) return false;
  // The deepest window under the point that says it takes drops: a window manager's frame
  // holds the program's window inside it.
  Window under = DefaultRootWindow(FDpy), child = 0, target = 0;
  int x = 0, y = 0;
  // Descends one child per pass toward the point and stops at the first window that has an
  // XdndAware property. Its version value is not checked.
  while (
      XTranslateCoordinates(FDpy, DefaultRootWindow(FDpy), under, root.X, root.Y, &x, &y, &child) &&
      child) {
    under = child;
    ::Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* p = nullptr;
    if (XGetWindowProperty(FDpy, under, Intern("XdndAware"), 0, 1, False, XA_ATOM, &type, &format,
                           &n, &after, &p) == Success &&
        p) {
      target = under;
      XFree(p);
      break;
    }
  }
  if (!target) return false;
  if (target != FTarget) {
    if (FTarget) Send(Intern("XdndLeave"), 0, 0, 0, 0);
    FTarget = target;
    std::vector<long> first(3, 0);
    for (size_t i = 0; i < FTypes.size() && i < 3; ++i)
      first[i] = static_cast<long>(Intern(FTypes[i].c_str()));
    // The version (5) goes in the top byte. Bit 0 says there are more than three types, so the
    // target must read XdndTypeList; with the three extra types plus the list there are four, so
    // the bit is set.
    Send(Intern("XdndEnter"), (5L << 24) | (FTypes.size() > 3 ? 1 : 0), first[0], first[1],
         first[2]);
  }
  // The root x goes in the high 16 bits and y in the low: (100, 200) becomes 0x006400C8.
  Send(Intern("XdndPosition"), 0, (static_cast<long>(root.X) << 16) | root.Y,
       static_cast<long>(FTime), static_cast<long>(Intern("XdndActionCopy")));
  long status[5] = {};
  if (!WaitForClientMessage(Intern("XdndStatus"), status, 10000)) return false;
  *accepted = (status[1] & 1) != 0;
  return true;
}

bool TXdndSource::Drop(bool leaveAfterDrop, bool* succeeded) {
  if (!FDpy || !FTarget) return false;
  Send(Intern("XdndDrop"), 0, static_cast<long>(FTime), 0, 0);
  // The leave goes out before the wait, so the target must finish even after being left.
  if (leaveAfterDrop) Send(Intern("XdndLeave"), 0, 0, 0, 0);
  long finished[5] = {};
  if (!WaitForClientMessage(Intern("XdndFinished"), finished, 20000)) return false;
  *succeeded = (finished[1] & 1) != 0;
  // Clearing the target makes the next MoveTo send a fresh XdndEnter.
  FTarget = 0;
  return true;
}
