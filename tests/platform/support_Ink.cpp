/*
 * Measures ink on a bitmap. InkAt turns one pixel's first three bytes into a darkness value.
 * TotalInk and InkBox walk the area clipped to the bitmap, either summing that darkness or growing
 * a box around pixels darker than the threshold.
 */
#include "tests/platform/support_Ink.h"

#include <algorithm>
#include <climits>

int InkAt(const TBitmap& Bmp, int X, int Y) {
  const uint8_t* p = Bmp.ScanLine(Y) + X * Bmp.BytesPerPixel();
  // Averages three bytes with integer division, so a pixel of 255,255,255 gives 0 and 0,0,0 gives
  // 255.
  return 255 - (p[0] + p[1] + p[2]) / 3;
}

long TotalInk(const TBitmap& Bmp, const TRect& Area) {
  long sum = 0;
  for (int y = std::max(0, Area.Top); y < std::min(Bmp.Height(), Area.Bottom); ++y)
    for (int x = std::max(0, Area.Left); x < std::min(Bmp.Width(), Area.Right); ++x)
      sum += InkAt(Bmp, x, y);
  return sum;
}

TRect InkBox(const TBitmap& Bmp, const TRect& Area, int Threshold) {
  // Starts inverted so that the first dark pixel found sets all four edges; Right and Bottom stay
  // exclusive through x + 1 and y + 1.
  TRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
  bool any = false;
  for (int y = std::max(0, Area.Top); y < std::min(Bmp.Height(), Area.Bottom); ++y)
    for (int x = std::max(0, Area.Left); x < std::min(Bmp.Width(), Area.Right); ++x)
      if (InkAt(Bmp, x, y) > Threshold) {
        any = true;
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        box.Right = std::max(box.Right, x + 1);
        box.Bottom = std::max(box.Bottom, y + 1);
      }
  return any ? box : TRect();
}
