/*
 * Builds the list of monitors with their free areas and caches it between changes. MonitorRects
 * asks RandR for the active monitors, and X11Monitors pairs each monitor with the part that panel
 * struts, or else the window manager's work area, leave free. TX11MonitorWatch computes that list
 * on first request, then drops it and calls its callback when a RandR change, a root resize or a
 * _NET_WORKAREA change arrives.
 */
#include "platform/backend/x11/X11Monitors.h"

#include "platform/backend/x11/X11Properties.h"
#include "platform/ui/Monitors.h"

// Xlib last: its macros must not reach the window system's headers.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

std::vector<TRect> MonitorRects(TX11Display& Display) {
  std::vector<TRect> out;
  int event = 0, error = 0;
  if (!XRRQueryExtension(Display.Dpy(), &event, &error)) return out;
  int count = 0;
  // True asks for active monitors only; the returned array is owned by Xlib and freed below.
  XRRMonitorInfo* monitors = XRRGetMonitors(Display.Dpy(), Display.Root(), True, &count);
  if (!monitors) return out;
  for (int i = 0; i < count; ++i) {
    const XRRMonitorInfo& m = monitors[i];
    // TRect takes right and bottom edges, so a 1920x1080 monitor at (1920, 0) becomes (1920, 0,
    // 3840, 1080).
    TRect r(m.x, m.y, m.x + m.width, m.y + m.height);
    if (r.IsEmpty()) continue;
    // Putting the primary monitor first lets callers treat the first entry as the primary.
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
  // The work area is read only when no panel struts were found, since struts give each monitor its
  // own free part.
  const TRect workArea = struts.empty() ? Display.WorkArea() : TRect();
  std::vector<LtMonitor> out;
  for (const TRect& r : rects) {
    TRect free = struts.empty() ? r.Intersected(workArea) : LtWorkAreaOf(r, struts);
    // A monitor that the panels cover entirely keeps its full rectangle as its free area instead
    // of an empty one.
    out.push_back({r, free.IsEmpty() ? r : free});
  }
  return out;
}

TX11MonitorWatch::TX11MonitorWatch(TX11Display& Display, std::function<void()> OnChanged)
    : FDisplay(Display), FOnChanged(std::move(OnChanged)) {
  int error = 0;
  // The extension's first event number is stored here; -1 makes HandleXEvent skip the RandR event
  // checks.
  if (XRRQueryExtension(FDisplay.Dpy(), &FRandrEvents, &error))
    XRRSelectInput(FDisplay.Dpy(), FDisplay.Root(),
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  else
    FRandrEvents = -1;
  // The root's structure and property events are selected by the display already.
  FDisplay.AddRootWatcher(this);
}

TX11MonitorWatch::~TX11MonitorWatch() {
  FDisplay.RemoveRootWatcher(this);
}

const std::vector<LtMonitor>& TX11MonitorWatch::Monitors() {
  if (!FMonitors) FMonitors = X11Monitors(FDisplay);
  return *FMonitors;
}

void TX11MonitorWatch::HandleXEvent(XEvent& E) {
  bool changed = false;
  if (E.type == ConfigureNotify ||
      (FRandrEvents >= 0 && E.type == FRandrEvents + RRScreenChangeNotify)) {
    // Xlib keeps the screen's size; this brings it up to date.
    XRRUpdateConfiguration(&E);
    changed = true;
  } else if (FRandrEvents >= 0 && E.type == FRandrEvents + RRNotify) {
    changed = true;
  } else if (E.type == PropertyNotify) {
    changed = E.xproperty.atom == FDisplay.InternAtom("_NET_WORKAREA");
  }
  if (!changed) return;
  // The cache is dropped before the callback runs, so a callback that calls Monitors() gets a
  // freshly built list.
  FMonitors.reset();
  if (FOnChanged) FOnChanged();
}
