#pragma once
// A barrier for tests of the layer's own X11 backend: proof that the backend has handled every
// event the server queued for it before now.
//
// X keeps the order of events on one connection, so a property change on a window of the
// backend's own connection comes back after everything queued before it; once the backend's
// event loop has dispatched that PropertyNotify, it has dispatched all earlier events too. For
// input made by another client (xdotool), that client's requests must have reached the server
// first: xdotool flushes and syncs before it exits, so a barrier passed after it exited orders
// its events before the barrier's. A check that "nothing happened" is only proof after one.

#include <functional>

#include "platform/backend/x11/X11Display.h"

class TX11Barrier : public TX11EventTarget {
 public:
  explicit TX11Barrier(TX11Display& display);
  ~TX11Barrier() override;
  TX11Barrier(const TX11Barrier&) = delete;
  TX11Barrier& operator=(const TX11Barrier&) = delete;

  // Changes the probe window's property and runs `pump` (which must run the backend's event
  // loop) until the backend has dispatched the change. False when it did not within timeoutMs.
  // The requests the handlers made meanwhile have reached the server when it returns.
  bool Pass(const std::function<void()>& pump, int timeoutMs = 15000);
  // A round trip through the window manager first (see WindowManagerBarrier, asked on `probe`):
  // whatever it did about earlier requests (placing, focusing, moving) has been handled too.
  bool PassAfterWindowManager(_XDisplay* probe, const std::function<void()>& pump);

 private:
  void HandleXEvent(_XEvent& event) override;

  TX11Display& FDisplay;
  XId FWindow = 0;
  XId FProperty = 0;
  unsigned long FSent = 0, FSeen = 0;
};
