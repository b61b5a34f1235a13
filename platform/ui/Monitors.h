#pragma once
// Monitors as the portable layer sees them: which one a point or a window belongs to, the part of
// a monitor that panels leave free, and keeping windows on a monitor when monitors come and go.
#include <vector>

#include "platform/gfx/Types.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Windows.h"

// The space a panel keeps for itself along one side of the screen.
struct LtStrut {
  enum Side { Left, Top, Right, Bottom } Edge;
  TRect Area;  // screen coordinates, reaching to the screen's edge on that side
};

// The part of Monitor that the panels leave free: each strut that overlaps the monitor takes
// what it covers from the monitor's side it runs along. A panel along another monitor's edge
// leaves this one alone.
TRect LtWorkAreaOf(const TRect& Monitor, const std::vector<LtStrut>& Struts);

// The monitor that holds the point, else the nearest one; -1 when there are none.
int LtMonitorAt(const std::vector<LtMonitor>& Monitors, TPoint P);
// The monitor a window rectangle lies on most, else the one nearest its centre; -1 when there
// are none.
int LtMonitorOfRect(const std::vector<LtMonitor>& Monitors, const TRect& R);
// Whether the area lies on no monitor at all (a window can hide there).
bool LtOffEveryMonitor(const std::vector<LtMonitor>& Monitors, const TRect& Area);
// R moved, its size kept, as far as needed to lie inside the work area (its top-left corner
// inside when it is larger).
TRect LtInsideWorkArea(const TRect& R, const LtMonitor& Monitor);
// R when any part of it is on a monitor, else R brought inside the work area of the nearest one.
TRect LtOntoMonitor(const std::vector<LtMonitor>& Monitors, const TRect& R);

// The monitors of the backend in use (one of 1280 x 1024 without a backend).
std::vector<LtMonitor> LtMonitors();

// Called by the portable layer when the backend reports new monitors: every top-level window
// hears of it through WM_DISPLAYCHANGE.
void LtMonitorsChanged();
// What DefWindowProc does with WM_DISPLAYCHANGE: a top-level window left where no monitor is
// any more comes back onto the nearest one.
void LtKeepOnMonitor(HWND Wnd);
