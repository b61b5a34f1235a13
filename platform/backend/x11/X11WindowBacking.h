#pragma once
// What a window keeps of the pixels it presented, shared by its presenting and its event
// handling (an exposure is served from it).
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include "platform/backend/x11/X11Window.h"

// The last presented pixels, kept in a form the server can take directly: a shared-memory image
// for a large surface when MIT-SHM works, a converted client-side image for a visual that is not
// 32-bit B,G,R,x.
struct TX11Window::TBacking {
  XImage* Image = nullptr;
  XShmSegmentInfo Shm{};
  bool UsesShm = false;
  bool ShmBusy = false;  // the server may still be reading the segment
  int Width = 0, Height = 0;
  bool Fast = false;  // rows are B,G,R,x: copy without conversion
};
