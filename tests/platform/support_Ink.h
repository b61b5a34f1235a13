#pragma once
// Looking at the ink drawn on a white bitmap: how dark a pixel is, how much ink an area holds,
// and where it lies.

#include "platform/gfx/Graphics.h"

// Darkness of a pixel, 0 (white) .. 255 (black).
int InkAt(const TBitmap& Bmp, int X, int Y);
// Sum of darkness inside the area (clipped to the bitmap).
long TotalInk(const TBitmap& Bmp, const TRect& Area);
// Bounding box of pixels darker than the threshold inside the area; empty when there are none.
TRect InkBox(const TBitmap& Bmp, const TRect& Area, int Threshold = 40);
