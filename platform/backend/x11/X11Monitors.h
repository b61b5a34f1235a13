#pragma once
// The monitors of the screen (the RandR 1.5 monitor list) with the part of each that the panels
// leave free.
#include <functional>
#include <optional>
#include <vector>

#include "platform/backend/x11/X11Display.h"
#include "platform/ui/Backend.h"

// The active monitors, the primary one first (the whole screen when the server lists none). A
// panel takes space only from the monitors its strut covers; without any panel struts, the
// window manager's work area is cut to each monitor.
std::vector<LtMonitor> X11Monitors(TX11Display& Display);

// Watches for monitors added, removed, moved or resized (RandR screen, CRTC and output changes;
// the root window resized, which is all a monitor set by another client shows) and for panels
// changing the space they keep (the work area on the root), and keeps the monitor list between
// changes: docking asks for it on every move of the pointer.
class TX11MonitorWatch : public TX11EventTarget {
 public:
  TX11MonitorWatch(TX11Display& Display, std::function<void()> OnChanged);
  ~TX11MonitorWatch() override;
  TX11MonitorWatch(const TX11MonitorWatch&) = delete;
  TX11MonitorWatch& operator=(const TX11MonitorWatch&) = delete;

  const std::vector<LtMonitor>& Monitors();
  void HandleXEvent(_XEvent& Event) override;

 private:
  TX11Display& FDisplay;
  std::function<void()> FOnChanged;
  int FRandrEvents = -1;  // the extension's first event number; -1 without it
  std::optional<std::vector<LtMonitor>> FMonitors;
};
