/*
 * Shows a notification-area icon as a small window that a system-tray host embeds, and reports
 * clicks on it. Show records the wish and calls RequestDock, which finds the current tray owner
 * through WatchManager, recreates the window in the visual the tray names if needed, and sends the
 * dock request. HandleXEvent then follows the tray's lifecycle: a MANAGER message on the root
 * triggers a new dock, and a DestroyNotify from the tray undocks and unmaps the window. It also
 * tracks reparenting, size and exposure of the window, and repaints through Paint. Paint scales
 * the image with ScaleIcon and either writes it straight into a 32-bit window or blends it over
 * the tray's background.
 */
#include "platform/backend/x11/X11TrayIcon.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr long kSystemTrayRequestDock = 0;
constexpr long kXembedMapped = 1;
// Two presses count as a double click only if they use the same button, come within this many
// milliseconds and lie within kDoubleClickDistance pixels of each other on both axes.
constexpr unsigned long kDoubleClickMs = 500;
constexpr int kDoubleClickDistance = 4;

// Premultiplied ARGB of the icon scaled to w x h (area average), centred in a square.
std::vector<uint32_t> ScaleIcon(const TX11IconImage& src, int w, int h) {
  // Pixels outside the centred square, and the whole result on empty input, stay 0, which is fully
  // transparent.
  std::vector<uint32_t> out(static_cast<size_t>(w) * h, 0);
  if (src.Width <= 0 || src.Height <= 0 || w <= 0 || h <= 0) return out;
  int side = std::min(w, h);
  int ox = (w - side) / 2, oy = (h - side) / 2;
  for (int y = 0; y < side; ++y) {
    // Each target row covers source rows [sy0, sy1), at least one row. Example: a 32-pixel source
    // into side 22 gives row 10 the source rows 14 and 15 (320/22 = 14, 352/22 = 16).
    int sy0 = y * src.Height / side, sy1 = std::max(sy0 + 1, (y + 1) * src.Height / side);
    for (int x = 0; x < side; ++x) {
      int sx0 = x * src.Width / side, sx1 = std::max(sx0 + 1, (x + 1) * src.Width / side);
      uint64_t a = 0, r = 0, g = 0, b = 0, n = 0;
      for (int sy = sy0; sy < sy1; ++sy)
        for (int sx = sx0; sx < sx1; ++sx) {
          uint32_t p = src.Argb[static_cast<size_t>(sy) * src.Width + sx];
          uint32_t pa = p >> 24;
          a += pa;
          // Colours are weighted by alpha, so transparent pixels add nothing to the average.
          r += ((p >> 16) & 0xFF) * pa;
          g += ((p >> 8) & 0xFF) * pa;
          b += (p & 0xFF) * pa;
          ++n;
        }
      uint32_t A = static_cast<uint32_t>(a / n);
      // Dividing by 255*n yields premultiplied channels. Example: one pixel with red 255 and alpha
      // 128 gives R = 255*128/255 = 128.
      uint32_t R = static_cast<uint32_t>(r / (255 * n)), G = static_cast<uint32_t>(g / (255 * n)),
               B = static_cast<uint32_t>(b / (255 * n));
      out[static_cast<size_t>(y + oy) * w + x + ox] = (A << 24) | (R << 16) | (G << 8) | B;
    }
  }
  return out;
}

}  // namespace

TX11TrayIcon::TX11TrayIcon(TX11Display& display) : FDisplay(display) {
  // The root watcher delivers the tray host's MANAGER announcements to HandleXEvent.
  FDisplay.AddRootWatcher(this);
}

TX11TrayIcon::~TX11TrayIcon() {
  FDisplay.RemoveRootWatcher(this);
  if (FManager) FDisplay.RemoveTarget(FManager);
  DestroyIconWindow();
  XFlush(FDisplay.Dpy());
}

void TX11TrayIcon::CreateIconWindow(void* visual, int depth) {
  Display* dpy = FDisplay.Dpy();
  DestroyIconWindow();
  XSetWindowAttributes a{};
  unsigned long mask = CWEventMask | CWBorderPixel;
  a.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                 PointerMotionMask | EnterWindowMask | LeaveWindowMask;
  a.border_pixel = 0;
  if (visual) {
    // The tray composites its icons: draw with alpha on a transparent background.
    FColormap = XCreateColormap(dpy, FDisplay.Root(), static_cast<Visual*>(visual), AllocNone);
    a.colormap = FColormap;
    a.background_pixel = 0;
    mask |= CWColormap | CWBackPixel;
    FVisual = visual;
    FDepth = depth;
  } else {
    // Show the tray's own background through the window, and blend the icon over it.
    a.background_pixmap = ParentRelative;
    mask |= CWBackPixmap;
    FVisual = FDisplay.XVisual();
    FDepth = FDisplay.VisualDepth();
  }
  // The window starts on the root, off screen at -100,-100; the tray reparents it into its own
  // area when it docks it.
  FWindow = XCreateWindow(dpy, FDisplay.Root(), -100, -100, FWidth, FHeight, 0, FDepth, InputOutput,
                          static_cast<Visual*>(FVisual), mask, &a);
  FDisplay.AddTarget(FWindow, this);
  XClassHint ch{};
  ch.res_name = const_cast<char*>("lantu");
  ch.res_class = const_cast<char*>("Lantu");
  XSetClassHint(dpy, FWindow, &ch);
  const TX11Atoms& at = FDisplay.Atoms();
  // The XEmbed info holds version 0 and the mapped flag, so the embedder maps the window once it
  // has embedded it.
  long info[2] = {0, kXembedMapped};
  XChangeProperty(dpy, FWindow, at._XEMBED_INFO, at._XEMBED_INFO, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(info), 2);
  XSizeHints* h = XAllocSizeHints();
  h->flags = PMinSize;
  h->min_width = h->min_height = 16;
  XSetWMNormalHints(dpy, FWindow, h);
  XFree(h);
  // The tip is applied again so that a tip set before this window existed reaches the new window.
  SetTip(FTip);
}

void TX11TrayIcon::DestroyIconWindow() {
  if (!FWindow) return;
  Display* dpy = FDisplay.Dpy();
  FDisplay.RemoveTarget(FWindow);
  {
    // The tray may already have destroyed the window, so errors from this call are trapped.
    TX11ErrorTrap trap(dpy);
    XDestroyWindow(dpy, FWindow);
  }
  FWindow = 0;
  FDocked = false;
  if (FColormap) XFreeColormap(dpy, FColormap);
  FColormap = 0;
}

void TX11TrayIcon::SetImage(const TX11IconImage& image) {
  FImage = image;
  if (FWindow && FDocked) Paint();
}

void TX11TrayIcon::SetTip(const std::string& utf8) {
  FTip = utf8;
  if (!FWindow) return;
  XChangeProperty(FDisplay.Dpy(), FWindow, FDisplay.Atoms()._NET_WM_NAME,
                  FDisplay.Atoms().UTF8_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()),
                  static_cast<int>(utf8.size()));
}

bool TX11TrayIcon::TrayExists(TX11Display& display) {
  return XGetSelectionOwner(display.Dpy(), display.Atoms()._NET_SYSTEM_TRAY_S) != None;
}

bool TX11TrayIcon::Show() {
  FWanted = true;
  if (!FDocked) RequestDock();
  // The result tells only whether a tray owner was found; docking itself is confirmed later by
  // ReparentNotify.
  return FManager != 0;
}

void TX11TrayIcon::Hide() {
  FWanted = false;
  // Destroying the window is the one way out of a tray that every host understands.
  DestroyIconWindow();
  XFlush(FDisplay.Dpy());
}

void TX11TrayIcon::WatchManager() {
  Display* dpy = FDisplay.Dpy();
  Window manager = XGetSelectionOwner(dpy, FDisplay.Atoms()._NET_SYSTEM_TRAY_S);
  // When the owner is unchanged, the existing watch is kept.
  if (manager == FManager) return;
  if (FManager) FDisplay.RemoveTarget(FManager);
  FManager = 0;
  if (manager == None) return;
  TX11ErrorTrap trap(dpy);
  // StructureNotify on the tray's window is what delivers the DestroyNotify handled in
  // HandleXEvent. The trap covers an owner that vanished between the query and this call.
  XSelectInput(dpy, manager, StructureNotifyMask);
  if (trap.Check()) return;  // it went away already
  FManager = manager;
  FDisplay.AddTarget(FManager, this);
}

void TX11TrayIcon::RequestDock() {
  Display* dpy = FDisplay.Dpy();
  WatchManager();
  if (!FManager || !FWanted) return;
  // A tray that composites its icons names the visual it wants them in.
  void* visual = nullptr;
  int depth = 0;
  std::vector<long> v =
      X11GetCardinals(dpy, FManager, FDisplay.Atoms()._NET_SYSTEM_TRAY_VISUAL, XA_VISUALID);
  // A missing or zero visual id, or a visual that is not 32 bits deep, leaves visual null, and the
  // default visual with a ParentRelative background is used.
  if (!v.empty() && v[0]) {
    XVisualInfo tmpl{};
    tmpl.visualid = static_cast<VisualID>(v[0]);
    int n = 0;
    if (XVisualInfo* vi = XGetVisualInfo(dpy, VisualIDMask, &tmpl, &n)) {
      if (n > 0 && vi[0].depth == 32) {
        visual = vi[0].visual;
        depth = 32;
      }
      XFree(vi);
    }
  }
  // The window is recreated when there is none, when it is already docked, or when its visual
  // differs from the one the tray now asks for.
  if (!FWindow || FDocked || (visual && visual != FVisual) ||
      (!visual && FVisual != FDisplay.XVisual()))
    CreateIconWindow(visual, depth);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = FManager;
  e.xclient.message_type = FDisplay.Atoms()._NET_SYSTEM_TRAY_OPCODE;
  e.xclient.format = 32;
  // The request carries a timestamp, the dock opcode and the window to embed, in that order.
  e.xclient.data.l[0] = static_cast<long>(FDisplay.LastEventTime());
  e.xclient.data.l[1] = kSystemTrayRequestDock;
  e.xclient.data.l[2] = static_cast<long>(FWindow);
  TX11ErrorTrap trap(dpy);
  XSendEvent(dpy, FManager, False, NoEventMask, &e);
  trap.Check();
}

void TX11TrayIcon::Paint() {
  if (!FWindow || FWidth <= 0 || FHeight <= 0) return;
  Display* dpy = FDisplay.Dpy();
  TX11ErrorTrap trap(dpy);  // the tray may drop the window at any moment
  std::vector<uint32_t> icon = ScaleIcon(FImage, FWidth, FHeight);
  auto* vis = static_cast<Visual*>(FVisual);
  XImage* img = nullptr;
  if (FDepth == 32) {
    img = XCreateImage(dpy, vis, 32, ZPixmap, 0, nullptr, FWidth, FHeight, 32, 0);
    if (!img) return;
    // calloc zeroes the whole buffer, including any row padding beyond FWidth pixels.
    img->data = static_cast<char*>(std::calloc(static_cast<size_t>(img->bytes_per_line), FHeight));
    for (int y = 0; y < FHeight; ++y)
      for (int x = 0; x < FWidth; ++x)
        XPutPixel(img, x, y, icon[static_cast<size_t>(y) * FWidth + x]);
  } else {
    // Blend over what the tray shows behind us.
    XClearWindow(dpy, FWindow);
    img = XGetImage(dpy, FWindow, 0, 0, FWidth, FHeight, AllPlanes, ZPixmap);
    if (trap.Check() || !img) {
      if (img) XDestroyImage(img);
      return;
    }
    // These helpers convert between a channel mask and 0..255. Example: the mask 0xF800 gives
    // shift 11 and max 31, so a field of 31 reads as 255, and pack maps 255 back to
    // (255*31+127)/255 = 31.
    auto chan = [](unsigned long pixel, unsigned long mask) -> uint32_t {
      if (!mask) return 0;
      int shift = __builtin_ctzl(mask);
      unsigned long max = mask >> shift;
      return static_cast<uint32_t>(((pixel & mask) >> shift) * 255 / max);
    };
    auto pack = [](uint32_t v, unsigned long mask) -> unsigned long {
      if (!mask) return 0;
      int shift = __builtin_ctzl(mask);
      unsigned long max = mask >> shift;
      return ((v * max + 127) / 255) << shift;
    };
    for (int y = 0; y < FHeight; ++y)
      for (int x = 0; x < FWidth; ++x) {
        uint32_t p = icon[static_cast<size_t>(y) * FWidth + x];
        uint32_t a = p >> 24;
        // Fully transparent icon pixels keep the background as read.
        if (!a) continue;
        unsigned long bg = XGetPixel(img, x, y);
        // The icon is premultiplied, so "over" is icon + background*(255-a)/255. The std::min
        // below clamps any sum above 255.
        uint32_t r = ((p >> 16) & 0xFF) + chan(bg, vis->red_mask) * (255 - a) / 255;
        uint32_t g = ((p >> 8) & 0xFF) + chan(bg, vis->green_mask) * (255 - a) / 255;
        uint32_t b = (p & 0xFF) + chan(bg, vis->blue_mask) * (255 - a) / 255;
        XPutPixel(img, x, y,
                  pack(std::min(r, 255u), vis->red_mask) |
                      pack(std::min(g, 255u), vis->green_mask) |
                      pack(std::min(b, 255u), vis->blue_mask));
      }
  }
  GC gc = XCreateGC(dpy, FWindow, 0, nullptr);
  XPutImage(dpy, FWindow, gc, img, 0, 0, 0, 0, FWidth, FHeight);
  XFreeGC(dpy, gc);
  XDestroyImage(img);
  trap.Check();
}

void TX11TrayIcon::HandleXEvent(XEvent& e) {
  Display* dpy = FDisplay.Dpy();
  const TX11Atoms& at = FDisplay.Atoms();
  // A tray host announcing itself.
  if (e.type == ClientMessage && e.xclient.window == FDisplay.Root()) {
    if (e.xclient.message_type == at.MANAGER &&
        static_cast<XId>(e.xclient.data.l[1]) == at._NET_SYSTEM_TRAY_S) {
      // A new host has not embedded the window yet, so the docked flag is cleared before asking
      // again.
      FDocked = false;
      WatchManager();
      if (FWanted) RequestDock();
      if (OnTrayChanged) OnTrayChanged(true);
    }
    return;
  }
  if (FManager && e.xany.window == FManager && e.xany.window != FWindow) {
    if (e.type == DestroyNotify && e.xdestroywindow.window == FManager) {
      // The tray went away. It hands our window back to the root (the save-set), where it must
      // not linger as a stray little window; we dock again when a tray returns.
      FDisplay.RemoveTarget(FManager);
      FManager = 0;
      FDocked = false;
      if (FWindow) {
        TX11ErrorTrap trap(dpy);
        XUnmapWindow(dpy, FWindow);
      }
      if (OnTrayChanged) OnTrayChanged(false);
    }
    return;
  }
  if (e.xany.window != FWindow) return;
  switch (e.type) {
    case ReparentNotify:
      // Being reparented back to the root means the tray let go, so the window is hidden rather
      // than left on the desktop.
      FDocked = e.xreparent.parent != FDisplay.Root();
      if (!FDocked) {
        TX11ErrorTrap trap(dpy);
        XUnmapWindow(dpy, FWindow);
      }
      return;
    case ConfigureNotify:
      // Only a real size change triggers a repaint, because a plain move leaves the content as it
      // is.
      if (e.xconfigure.width != FWidth || e.xconfigure.height != FHeight) {
        FWidth = e.xconfigure.width;
        FHeight = e.xconfigure.height;
        Paint();
      }
      return;
    case MapNotify:
      Paint();
      return;
    case Expose:
      // Of a series of Expose events, only the last (count 0) repaints, since Paint redraws the
      // whole window.
      if (e.xexpose.count == 0) Paint();
      return;
    case MotionNotify: {
      TX11TrayEvent ev;
      ev.Kind = teMove;
      ev.Button = 0;
      ev.ScreenPos = {e.xmotion.x_root, e.xmotion.y_root};
      if (OnEvent) OnEvent(ev);
      return;
    }
    case ButtonPress:
    case ButtonRelease: {
      const XButtonEvent& b = e.xbutton;
      if (b.button > 3) return;  // wheel
      TX11TrayEvent ev;
      ev.Button = static_cast<int>(b.button);
      ev.ScreenPos = {b.x_root, b.y_root};
      if (e.type == ButtonRelease) {
        ev.Kind = teUp;
      } else {
        // The second press of a double click is reported as the double click itself.
        bool dbl = FLastPressButton == ev.Button && b.time - FLastPressTime <= kDoubleClickMs &&
                   std::abs(ev.ScreenPos.X - FLastPressPos.X) <= kDoubleClickDistance &&
                   std::abs(ev.ScreenPos.Y - FLastPressPos.Y) <= kDoubleClickDistance;
        ev.Kind = dbl ? teDoubleClick : teDown;
        // Resetting the button after a double click means a third quick press starts a new click
        // rather than another double.
        FLastPressButton = dbl ? 0 : ev.Button;
        FLastPressTime = b.time;
        FLastPressPos = ev.ScreenPos;
      }
      if (OnEvent) OnEvent(ev);
      return;
    }
    default:
      return;
  }
}
