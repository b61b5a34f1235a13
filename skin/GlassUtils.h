#pragma once
// Pixel effects shared by the skin and the controls: the linear gradients of
// bars, headers and panels, the translucent selection highlight, and the
// greying of disabled glyphs.
#include "platform/gfx/Graphics.h"
#include "platform/gfx/Types.h"

class TLtPngImage;

// Gradient styles the program draws with.
inline constexpr int LtGradientVertical = 2;  // colour A at the bottom row, toward B upward
inline constexpr int LtGradientHorizontal =
    5;  // colour A at the right-most column, toward B leftward

// Fills R on the canvas with a linear gradient from A toward B, stepping in
// 16.16 fixed point: with n rows (or columns) the step is (B - A) * 65536 / n
// per channel, so the far end stops one step short of B. Equal colours are a
// plain brush fill whatever the style. Colors is the band count; the program
// always passes 1, one band per distinct step, and no other count changes
// the result. Styles other than the two above draw nothing.
void GradientFill(TCanvas* Canvas, const TRect& R, int Style, int Colors, TColor A, TColor B);

// Pulls every pixel of R toward Color by Percent (0 leaves the pixel, 100
// replaces it): c = k + (c - k) * (100 - Percent) / 100 per colour byte.
// The bitmap becomes pf32bit; its fourth byte is left alone. R is clipped
// to the bitmap.
void FadeBitmapRect(TBitmap* Bitmap, const TRect& R, TColor Color, int Percent);

// Grey = (77 R + 151 G + 28 B) >> 8 into all three colour bytes. The bitmap
// becomes pf24bit.
void GrayscaleBitmap(TBitmap* Bitmap);
// The same over the PNG's colour store; its alpha plane is kept.
void GrayscalePng(TLtPngImage* Png);
