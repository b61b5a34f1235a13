/*
 * Round trip through the backend's own connection: a hidden window registered with the display as
 * an event target, whose property Pass rewrites, counting the notifications that reach
 * HandleXEvent through the backend's dispatch, driven by pump. PassAfterWindowManager waits for
 * the window manager on the probe connection first.
 */
#include "tests/x11/support_X11Barrier.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "tests/x11/support_WmBarrier.h"
#include "tests/x11/support_XSession.h"

TX11Barrier::TX11Barrier(TX11Display& display) : FDisplay(display) {
  Display* dpy = FDisplay.Dpy();
  XSetWindowAttributes a{};
  a.event_mask = PropertyChangeMask;
  // Never mapped: it takes no input and no window manager sees it.
  FWindow = XCreateWindow(dpy, FDisplay.Root(), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
                          CWEventMask, &a);
  FProperty = FDisplay.InternAtom("_LT_TEST_BARRIER");
  FDisplay.AddTarget(FWindow, this);
}

TX11Barrier::~TX11Barrier() {
  FDisplay.RemoveTarget(FWindow);
  XDestroyWindow(FDisplay.Dpy(), FWindow);
  XFlush(FDisplay.Dpy());
}

void TX11Barrier::HandleXEvent(XEvent& event) {
  if (event.type == PropertyNotify && event.xproperty.atom == FProperty) ++FSeen;
}

bool TX11Barrier::Pass(const std::function<void()>& pump, int timeoutMs) {
  // Each change carries the next number: the third Pass writes 3 and waits for the third
  // notification, which proves earlier events were handled.
  const unsigned long value = ++FSent;
  XChangeProperty(FDisplay.Dpy(), FWindow, FProperty, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&value), 1);
  XFlush(FDisplay.Dpy());
  // Every change comes back as one notification, in order: the count says which one arrived.
  const bool passed = WaitUntil([&] { return FSeen == FSent; }, timeoutMs, pump);
  XSync(FDisplay.Dpy(), False);
  return passed;
}

bool TX11Barrier::PassAfterWindowManager(Display* probe, const std::function<void()>& pump) {
  return WindowManagerBarrier(probe, pump) && Pass(pump);
}
