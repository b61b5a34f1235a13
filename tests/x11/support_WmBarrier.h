#pragma once
// A round trip through the window manager: proof that it has finished with every request and
// event it received before now (placing, framing and mapping a new window, moving one on
// request).
//
// The question asked is _NET_REQUEST_FRAME_EXTENTS for a window of our own that is never mapped:
// the window manager answers by setting _NET_FRAME_EXTENTS on it, and it handles its events in
// the order they came.

#include <functional>

struct _XDisplay;

// False when the window manager did not answer within timeoutMs. `pump` runs between looks (to
// keep an in-process program's events handled meanwhile). Other events on `dpy` stay queued.
bool WindowManagerBarrier(_XDisplay* dpy, const std::function<void()>& pump = nullptr,
                          int timeoutMs = 15000);
