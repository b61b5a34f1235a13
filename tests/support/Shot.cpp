/*
 * Implements the colour checks on a captured window. Each pixel read goes through At, which turns
 * client coordinates into bitmap coordinates using Origin.
 */
#include "tests/support/Shot.h"

#include <cstdlib>
#include <cstring>

#include "platform/backend/headless/TestDriver.h"

bool NearColor(TColor A, TColor B, int Tolerance) {
  A = ColorToRGB(A);
  B = ColorToRGB(B);
  return std::abs(GetRValue(A) - GetRValue(B)) <= Tolerance &&
         std::abs(GetGValue(A) - GetGValue(B)) <= Tolerance &&
         std::abs(GetBValue(A) - GetBValue(B)) <= Tolerance;
}

TColor TShot::At(int X, int Y) const {
  // Origin shifts client coordinates into the captured bitmap, and the mask drops everything above
  // the 24 colour bits so that comparisons ignore it.
  return Bitmap->Canvas()->Pixels(Origin.X + X, Origin.Y + Y) & 0xFFFFFF;
}

int TShot::Count(const TRect& R, TColor C) const {
  // A system colour is resolved to RGB once, so that it compares with the masked pixels.
  const TColor want = ColorToRGB(C) & 0xFFFFFF;
  int n = 0;
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x)
      if (At(x, y) == want) ++n;
  return n;
}

int TShot::CountNear(const TRect& R, TColor C, int Tolerance) const {
  int n = 0;
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x)
      if (NearColor(At(x, y), C, Tolerance)) ++n;
  return n;
}

bool TShot::Same(const TRect& A, const TShot& Other, const TRect& B) const {
  // Only A's size is walked; B is expected to be at least as large.
  for (int y = 0; y < A.Height(); ++y)
    for (int x = 0; x < A.Width(); ++x)
      if (At(A.Left + x, A.Top + y) != Other.At(B.Left + x, B.Top + y)) return false;
  return true;
}

bool TShot::SamePixels(const TShot& Other) const {
  TBitmap& a = *Bitmap;
  TBitmap& b = *Other.Bitmap;
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), static_cast<size_t>(a.Width()) * 4) != 0)
      return false;
  return true;
}

TShot TakeShot(TLtTestDriver& Driver, HWND Wnd) {
  // Pending messages run first, so the capture includes the paints they cause.
  Driver.Pump();
  TShot s;
  s.Bitmap = Driver.CaptureWindow(Wnd);
  s.Origin = Driver.ClientOriginInWindow(Wnd);
  return s;
}
