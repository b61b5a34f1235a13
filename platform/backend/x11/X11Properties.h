#pragma once
// What other clients' window properties mean to us, apart from the server
// connection that fetches them, so that any values a window manager or a
// panel may set can be tried here. Values are as Xlib hands format-32 data
// over: one long each.
#include <vector>

#include "platform/gfx/Types.h"
#include "platform/ui/Monitors.h"

// The work area of the current desktop from _NET_WORKAREA (x, y, width,
// height per desktop) and _NET_CURRENT_DESKTOP, within the screen. The whole
// screen when the properties are missing or describe nothing on it; the
// first desktop's area when the current desktop has none.
TRect X11WorkAreaFrom(TSize Screen, const std::vector<long>& WorkArea,
                      const std::vector<long>& CurrentDesktop);

// The space a panel reserves along each side of the screen from its _NET_WM_STRUT_PARTIAL (or
// _NET_WM_STRUT) values: the side's full length, or from its start to its end (inclusive) when
// given. Sides it reserves nothing on, or whose values make no sense, are left out.
std::vector<LtStrut> X11StrutAreas(TSize Screen, const std::vector<long>& Strut);

// The space a panel reserves at the bottom of the screen from its
// _NET_WM_STRUT_PARTIAL (or _NET_WM_STRUT) values: the full width, or from
// bottom_start_x to bottom_end_x (inclusive) when given. Empty when it
// reserves nothing there or its values make no sense.
TRect X11BottomStrutRect(TSize Screen, const std::vector<long>& Strut);
