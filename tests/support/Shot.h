#pragma once
// A window as painted, read back in its client coordinates, with the few ways the tests look at
// it: exact colours, colours within a tolerance (anti-aliased text), and whole areas compared.

#include <memory>

#include "platform/gfx/Graphics.h"
#include "platform/ui/Windows.h"

class TLtTestDriver;

// Each channel of A within Tolerance of B's (system colours turned into RGB first).
bool NearColor(TColor A, TColor B, int Tolerance);

struct TShot {
  std::unique_ptr<TBitmap> Bitmap;
  TPoint Origin;  // client (0, 0) inside the captured window

  TColor At(int X, int Y) const;
  // Pixels of R (client coordinates) that are exactly C, or are not.
  int Count(const TRect& R, TColor C) const;
  int CountNot(const TRect& R, TColor C) const { return Area(R) - Count(R, C); }
  // Pixels of R within Tolerance of C, or not.
  int CountNear(const TRect& R, TColor C, int Tolerance = 40) const;
  int CountFar(const TRect& R, TColor C, int Tolerance) const {
    return Area(R) - CountNear(R, C, Tolerance);
  }
  // Rectangle A of this shot shows the same pixels as rectangle B (of the same size) of Other.
  bool Same(const TRect& A, const TShot& Other, const TRect& B) const;
  // The whole captured window, its frame included, is identical.
  bool SamePixels(const TShot& Other) const;

 private:
  static int Area(const TRect& R) { return R.Width() * R.Height(); }
};

// Lets every pending message (paints included) run first, then captures the window.
TShot TakeShot(TLtTestDriver& Driver, HWND Wnd);
