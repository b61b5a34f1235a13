#include "platform/backend/x11/X11Monitors.h"

#include <algorithm>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "platform/backend/x11/X11Properties.h"
#include "platform/ui/Monitors.h"

namespace {

std::vector<TRect> MonitorRects(TX11Display& Display) {
  std::vector<TRect> out;
  int event = 0, error = 0;
  if (!XRRQueryExtension(Display.Dpy(), &event, &error)) return out;
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(Display.Dpy(), Display.Root(), True, &count);
  if (!monitors) return out;
  for (int i = 0; i < count; ++i) {
    const XRRMonitorInfo& m = monitors[i];
    TRect r(m.x, m.y, m.x + m.width, m.y + m.height);
    if (r.IsEmpty()) continue;
    if (m.primary)
      out.insert(out.begin(), r);
    else
      out.push_back(r);
  }
  XRRFreeMonitors(monitors);
  return out;
}

}  // namespace

std::vector<LtMonitor> X11Monitors(TX11Display& Display) {
  const TSize size = Display.ScreenSize();
  std::vector<TRect> rects = MonitorRects(Display);
  if (rects.empty()) rects.push_back(TRect(0, 0, size.cx, size.cy));
  std::vector<LtStrut> struts;
  for (const std::vector<long>& s : Display.PanelStruts()) {
    std::vector<LtStrut> areas = X11StrutAreas(size, s);
    struts.insert(struts.end(), areas.begin(), areas.end());
  }
  const TRect workArea = struts.empty() ? Display.WorkArea() : TRect();
  std::vector<LtMonitor> out;
  for (const TRect& r : rects) {
    TRect free = struts.empty() ? r.Intersected(workArea) : LtWorkAreaOf(r, struts);
    out.push_back({r, free.IsEmpty() ? r : free});
  }
  return out;
}
