#pragma once
// The display scale: how many device pixels one logical pixel covers on this desktop.
//
// Everything above the backend works in logical pixels, so every geometry of the program stays
// what it is at scale 1. Only pixel surfaces meant for the screen (a top-level window's back
// buffer and the off-screen buffers its paints use) are scaled: they hold Scale x the pixels, and
// drawing on them maps each logical rectangle to device pixels with one rounding rule, edges
// rounded to the nearest device pixel. Rounding edges rather than sizes keeps neighbouring
// rectangles sharing their edge at any scale: the parts of a nine-slice never gap or overlap.

#include "platform/gfx/Regions.h"
#include "platform/gfx/Types.h"

// Scales are kept on quarter steps from 1 to 4: 1.5 and 2 are exact, and a desktop that publishes
// 1.98 still gets crisp 2x images instead of a blur.
constexpr double kLtMinScale = 1.0;
constexpr double kLtMaxScale = 4.0;
double LtRoundScale(double Raw);

// The scale new screen surfaces are made at (1 until the window system learns the desktop's).
double LtDisplayScale();
void LtSetDisplayScale(double Scale);

// A logical edge in device pixels: round(V x Scale), halves away from zero.
int LtScaleEdge(int V, double Scale);
TRect LtScaleRect(const TRect& R, double Scale);
TRegion LtScaleRegion(const TRegion& R, double Scale);
// The logical pixel holding device pixel V (pointer positions).
int LtUnscaleCoord(int V, double Scale);
TPoint LtUnscalePoint(const TPoint& P, double Scale);
// The smallest logical rectangle covering the device rectangle R (exposed areas).
TRect LtUnscaleRect(const TRect& R, double Scale);
