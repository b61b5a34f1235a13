#pragma once
// Small helpers used all over the skin and the controls: colour mixing, the
// colour-keyed copy, the mouse button state and rectangle arithmetic. The
// pixel effects live in GlassUtils, included here so that one include gives
// every helper.
#include <cstdint>

#include "platform/gfx/Graphics.h"
#include "platform/gfx/Types.h"
#include "skin/GlassUtils.h"

// C1 moved toward C2 by Percent: per channel c1 + Percent * (c2 - c1) / 100,
// truncated toward zero. System colours are resolved first.
TColor MixColor(TColor C1, TColor C2, int Percent);

// The red, green and blue bytes of a colour, system colours resolved.
void ColorToRGBBytes(TColor Color, uint8_t& R, uint8_t& G, uint8_t& B);

// Copies SourceRect of Source into DestRect of Dest, stretched when the
// sizes differ, leaving out the source pixels of KeyColor.
void TransparentCopy(TCanvas* Dest, TCanvas* Source, const TRect& DestRect, TColor KeyColor,
                     const TRect& SourceRect);

// True while the primary mouse button is held (the right one when the user
// has swapped the buttons).
bool IsMouseButtonDown();

inline int RectWidth(const TRect& R) {
  return R.Right - R.Left;
}
inline int RectHeight(const TRect& R) {
  return R.Bottom - R.Top;
}
inline int MinInt(int A, int B) {
  return A < B ? A : B;
}
