#pragma once
// The monitors of the screen (RandR 1.5 monitor list), for windows that open where the user is
// looking.
#include "platform/backend/x11/X11Display.h"
#include "platform/gfx/Types.h"

// The rectangle of the monitor that holds the point: the nearest one when the point lies between
// monitors, the whole screen when the server lists none.
TRect X11MonitorAt(TX11Display& Display, TPoint Screen);
