// Presenting a surface's pixels: straight from the caller's buffer, or kept in shared memory or
// converted for the server's visual, and served again on exposure.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/backend/x11/X11Window.h"
#include "platform/backend/x11/X11WindowBacking.h"

// --- presenting
// --------------------------------------------------------------------------------------

bool TX11Window::UsesShm() const {
  return FBacking && FBacking->UsesShm;
}

void TX11Window::WaitShmIdle() {
  if (!FBacking || !FBacking->ShmBusy) return;
  XEvent ev;
  XId win = FWindow;
  int type = FDisplay.ShmCompletionType();
  FDisplay.WaitFor(
      [win, type](XEvent& e) {
        return e.type == type && reinterpret_cast<XShmCompletionEvent&>(e).drawable == win;
      },
      ev, 500);
  FBacking->ShmBusy = false;
}

void TX11Window::FreeBacking() {
  if (!FBacking) return;
  Display* dpy = FDisplay.Dpy();
  if (FBacking->UsesShm) {
    WaitShmIdle();
    XShmDetach(dpy, &FBacking->Shm);
    XSync(dpy, False);
    XDestroyImage(FBacking->Image);  // frees only the XImage: data is the segment
    shmdt(FBacking->Shm.shmaddr);
  } else if (FBacking->Image) {
    XDestroyImage(FBacking->Image);  // frees the malloc'ed pixels too
  }
  FBacking.reset();
}

void TX11Window::EnsureBacking(int w, int h, bool shm) {
  if (FBacking && FBacking->Width == w && FBacking->Height == h) return;
  Display* dpy = FDisplay.Dpy();
  auto* vis = static_cast<Visual*>(FDisplay.XVisual());
  int depth = FDisplay.VisualDepth();
  auto b = std::make_unique<TBacking>();
  b->Width = w;
  b->Height = h;
  if (shm) {
    XImage* img = XShmCreateImage(dpy, vis, depth, ZPixmap, nullptr, &b->Shm, w, h);
    if (img) {
      size_t size = static_cast<size_t>(img->bytes_per_line) * img->height;
      b->Shm.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
      void* addr =
          b->Shm.shmid >= 0 ? shmat(b->Shm.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
      bool attached = false;
      if (addr != reinterpret_cast<void*>(-1)) {
        b->Shm.shmaddr = img->data = static_cast<char*>(addr);
        b->Shm.readOnly = False;
        TX11ErrorTrap trap(dpy);
        XShmAttach(dpy, &b->Shm);
        attached = trap.Check() == 0;
      }
      // Marked for removal at once: the segment then goes away with the last detach, even if
      // the program is killed.
      if (b->Shm.shmid >= 0) shmctl(b->Shm.shmid, IPC_RMID, nullptr);
      if (attached) {
        b->Image = img;
        b->UsesShm = true;
      } else {
        // A remote display, or a server that may not see our memory: use plain requests from
        // now on.
        if (addr != reinterpret_cast<void*>(-1)) shmdt(addr);
        img->data = nullptr;
        XDestroyImage(img);
        FDisplay.DisableShm();
      }
    }
  }
  if (!b->Image) {
    int pad = 32;
    XImage* img = XCreateImage(dpy, vis, depth, ZPixmap, 0, nullptr, w, h, pad, 0);
    if (!img) return;
    img->data = static_cast<char*>(std::calloc(static_cast<size_t>(img->bytes_per_line), h));
    if (!img->data) {
      XDestroyImage(img);
      return;
    }
    // Our rows are little-endian pixels; Xlib swaps for a server of the other byte order.
    img->byte_order = LSBFirst;
    b->Image = img;
  }
  XImage* img = b->Image;
  b->Fast = FDisplay.NativeBgrx() && img->bits_per_pixel == 32 && img->byte_order == LSBFirst;
  // Keep what was shown where the new size overlaps the old one.
  if (FBacking && FBacking->Image) {
    WaitShmIdle();
    int cw = std::min(w, FBacking->Width), chh = std::min(h, FBacking->Height);
    if (b->Fast && FBacking->Fast)
      for (int y = 0; y < chh; ++y)
        std::memcpy(
            img->data + static_cast<size_t>(y) * img->bytes_per_line,
            FBacking->Image->data + static_cast<size_t>(y) * FBacking->Image->bytes_per_line,
            static_cast<size_t>(cw) * 4);
  }
  FreeBacking();
  FBacking = std::move(b);
}

void TX11Window::PutRect(const TRect& r) {
  Display* dpy = FDisplay.Dpy();
  GC gc = static_cast<GC>(FGc);
  // A small change (the clock line ticking) goes through the connection: the copy costs less
  // than the completion event shared memory needs, which would wake the program a second time.
  constexpr long kShmMinPixels = 64 * 64;
  if (FBacking->UsesShm && static_cast<long>(r.Width()) * r.Height() > kShmMinPixels) {
    XShmPutImage(dpy, FWindow, gc, FBacking->Image, r.Left, r.Top, r.Left, r.Top, r.Width(),
                 r.Height(), True);
    FBacking->ShmBusy = true;
  } else {
    XPutImage(dpy, FWindow, gc, FBacking->Image, r.Left, r.Top, r.Left, r.Top, r.Width(),
              r.Height());
  }
}

bool TX11Window::PutDirect(const uint8_t* bits, std::ptrdiff_t stride, int width, int height,
                           const std::vector<TRect>& rects) {
  if (!FDisplay.NativeBgrx() || stride > std::numeric_limits<int>::max()) return false;
  Display* dpy = FDisplay.Dpy();
  // Only a header over the caller's rows: Xlib reads them while it writes each request.
  XImage* img = XCreateImage(dpy, static_cast<Visual*>(FDisplay.XVisual()), FDisplay.VisualDepth(),
                             ZPixmap, 0, const_cast<char*>(reinterpret_cast<const char*>(bits)),
                             width, height, 32, static_cast<int>(stride));
  if (!img) return false;
  img->byte_order = LSBFirst;
  const bool direct = img->bits_per_pixel == 32;
  if (direct) {
    FreeBacking();
    if (FMapped)
      for (const TRect& r : rects)
        XPutImage(dpy, FWindow, static_cast<GC>(FGc), img, r.Left, r.Top, r.Left, r.Top, r.Width(),
                  r.Height());
    XFlush(dpy);
  }
  img->data = nullptr;  // not ours to free
  XDestroyImage(img);
  return direct;
}

void TX11Window::Present(const uint8_t* bits, std::ptrdiff_t stride, int width, int height,
                         const std::vector<TRect>& dirty) {
  if (!bits || width <= 0 || height <= 0) return;
  TRect all(0, 0, width, height);
  std::vector<TRect> rects;
  if (dirty.empty()) {
    rects.push_back(all);
  } else {
    for (const TRect& d : dirty) {
      TRect r = d.Intersected(all);
      if (!r.IsEmpty()) rects.push_back(r);
    }
  }
  // A shared segment would be a second copy of the window for as long as it lives. Below a
  // megabyte (the launcher, its dialogs and menus) a whole repaint through the connection costs
  // well under a millisecond, so only large surfaces are worth the memory.
  constexpr size_t kShmMinBytes = 1 << 20;
  const bool shm = FDisplay.HasShm() && static_cast<size_t>(width) * height * 4 >= kShmMinBytes;
  if (!shm && PutDirect(bits, stride, width, height, rects)) return;
  EnsureBacking(width, height, shm);
  if (!FBacking) return;
  WaitShmIdle();
  XImage* img = FBacking->Image;
  for (const TRect& r : rects) {
    for (int y = r.Top; y < r.Bottom; ++y) {
      const uint8_t* src =
          bits + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(r.Left) * 4;
      if (FBacking->Fast) {
        std::memcpy(img->data + static_cast<size_t>(y) * img->bytes_per_line +
                        static_cast<size_t>(r.Left) * 4,
                    src, static_cast<size_t>(r.Width()) * 4);
        continue;
      }
      // Any other true-colour layout: scale each channel into its mask.
      auto put = [](uint32_t mask, uint32_t v) -> unsigned long {
        if (!mask) return 0;
        int shift = __builtin_ctz(mask);
        uint32_t max = mask >> shift;
        return static_cast<unsigned long>((v * max + 127) / 255) << shift;
      };
      for (int x = 0; x < r.Width(); ++x) {
        const uint8_t* p = src + x * 4;
        unsigned long pixel = put(FDisplay.RedMask(), p[2]) | put(FDisplay.GreenMask(), p[1]) |
                              put(FDisplay.BlueMask(), p[0]);
        XPutPixel(img, r.Left + x, y, pixel);
      }
    }
    if (FMapped) PutRect(r);
  }
  XFlush(FDisplay.Dpy());
}
