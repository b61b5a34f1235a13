/*
 * Creates an unmapped 1x1 window, asks the window manager for its frame extents, and runs pump
 * between looks until the _NET_FRAME_EXTENTS change arrives.
 */
#include "tests/x11/support_WmBarrier.h"

#include <X11/Xlib.h>

#include "tests/x11/support_XSession.h"

bool WindowManagerBarrier(Display* dpy, const std::function<void()>& pump, int timeoutMs) {
  Window root = DefaultRootWindow(dpy);
  XSetWindowAttributes a{};
  a.event_mask = PropertyChangeMask;
  Window w = XCreateWindow(dpy, root, -10, -10, 1, 1, 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWEventMask, &a);
  Atom extents = XInternAtom(dpy, "_NET_FRAME_EXTENTS", False);
  // Sent to the root with redirect masks, which the window manager selects.
  SendClientMessage(dpy, root, w, XInternAtom(dpy, "_NET_REQUEST_FRAME_EXTENTS", False), {},
                    SubstructureRedirectMask | SubstructureNotifyMask);
  bool answered = WaitUntil(
      [&] {
        XEvent got;
        // Reads what has arrived without blocking; the other events stay queued.
        while (XCheckTypedWindowEvent(dpy, w, PropertyNotify, &got))
          if (got.xproperty.atom == extents) return true;
        return false;
      },
      timeoutMs, pump);
  // Done whether or not the answer came.
  XDestroyWindow(dpy, w);
  XSync(dpy, False);
  return answered;
}
