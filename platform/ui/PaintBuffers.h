#pragma once
// Off-screen buffers lent for one paint.
//
// A program like the launcher sits idle almost all the time, and a buffer the size of its largest
// control held between paints is memory it never uses. Allocating a fresh one for every paint is
// no better: a buffer that size is mapped, faulted in page by page and unmapped each time, which
// makes hovering and scrolling many times slower. So a burst of paints (hovering, scrolling, a
// drag) reuses the buffers it returned, and a second after the last paint they go back to the
// system. Small buffers come from the heap, which serves them quickly anyway.
#include <cstddef>
#include <memory>

#include "platform/gfx/Graphics.h"

class TPaintBuffer {
 public:
  // A 32-bit bitmap of exactly Width x Height (at least 1 x 1). Its pixels are whatever the last
  // paint left unless Clear is set, which makes them all 0.
  TPaintBuffer(int Width, int Height, bool Clear);
  ~TPaintBuffer();
  TPaintBuffer(const TPaintBuffer&) = delete;
  TPaintBuffer& operator=(const TPaintBuffer&) = delete;

  TBitmap& Bitmap() const { return *FBitmap; }

 private:
  std::unique_ptr<TBitmap> FBitmap;
  bool FPooled = false;
};

// Bytes held by buffers waiting for the next paint (0 once they have been given back).
size_t LtIdlePaintBufferBytes();
