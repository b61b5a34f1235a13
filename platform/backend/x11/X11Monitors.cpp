#include "platform/backend/x11/X11Monitors.h"

#include <climits>
#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

// How far the point lies outside the rectangle (0 inside), in the sum of both axes.
long DistanceTo(const TRect& r, TPoint p) {
  long dx = p.X < r.Left ? r.Left - p.X : (p.X >= r.Right ? p.X - r.Right + 1 : 0);
  long dy = p.Y < r.Top ? r.Top - p.Y : (p.Y >= r.Bottom ? p.Y - r.Bottom + 1 : 0);
  return dx + dy;
}

}  // namespace

TRect X11MonitorAt(TX11Display& Display, TPoint Screen) {
  TSize size = Display.ScreenSize();
  TRect best(0, 0, size.cx, size.cy);
  int event = 0, error = 0;
  if (!XRRQueryExtension(Display.Dpy(), &event, &error)) return best;
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(Display.Dpy(), Display.Root(), True, &count);
  if (!monitors) return best;
  long bestDistance = LONG_MAX;
  for (int i = 0; i < count; ++i) {
    const XRRMonitorInfo& m = monitors[i];
    TRect r(m.x, m.y, m.x + m.width, m.y + m.height);
    long d = DistanceTo(r, Screen);
    if (r.Width() > 0 && r.Height() > 0 && d < bestDistance) {
      bestDistance = d;
      best = r;
    }
  }
  XRRFreeMonitors(monitors);
  return best;
}
