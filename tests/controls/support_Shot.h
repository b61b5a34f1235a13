#pragma once
// A window's pixels as the driver captured them, read in client coordinates.
#include <memory>

#include "platform/backend/headless/TestDriver.h"
#include "platform/gfx/Graphics.h"

struct TClientShot {
  std::unique_ptr<TBitmap> Bitmap;
  TPoint Origin;  // client (0, 0) inside the captured window
  TColor At(int X, int Y) const {
    return Bitmap->Canvas()->Pixels(Origin.X + X, Origin.Y + Y) & 0xFFFFFF;
  }
};

// Pumps first, so that everything pending is painted.
inline TClientShot CaptureClient(TLtTestDriver& Driver, HWND Wnd) {
  Driver.Pump();
  TClientShot s;
  s.Bitmap = Driver.CaptureWindow(Wnd);
  s.Origin = Driver.ClientOriginInWindow(Wnd);
  return s;
}
