#pragma once
// The monitors of the screen (the RandR 1.5 monitor list) with the part of each that the panels
// leave free.
#include <vector>

#include "platform/backend/x11/X11Display.h"
#include "platform/ui/Backend.h"

// The active monitors, the primary one first (the whole screen when the server lists none). A
// panel takes space only from the monitors its strut covers; without any panel struts, the
// window manager's work area is cut to each monitor.
std::vector<LtMonitor> X11Monitors(TX11Display& Display);
