/*
 * Implements the window-system backend on X11. Each surface is a TX11Window kept in FSurfaces
 * under its X window id, and its events come back through OnWindowEvent, which turns them into
 * sink calls. WaitEvents and PollEvents dispatch the display's events and the other watched
 * descriptors. EndBatch then settles what only a whole batch decides: the pointer leaving, loss of
 * activation, refused minimises and the retry of the popup's pointer grab. An explicit pointer
 * grab (FGrab) displaces the popup grab, which is tried again at each point where it may have been
 * lost.
 */
#include "platform/backend/x11/X11Backend.h"
#include "platform/backend/x11/X11Monitors.h"
#include "platform/backend/x11/XSettings.h"

#include "platform/os/FdWatch.h"

#include <chrono>
#include <climits>

#include "platform/gfx/Graphics.h"
#include "platform/ui/Windows.h"

// Xlib last: its macros (None, Bool, Status ...) must not reach the window system's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#undef None

TX11IconImage X11IconFromBitmap(const TBitmap& bmp) {
  TX11IconImage img;
  // An empty bitmap yields an image with no size and no pixels.
  if (bmp.Width() <= 0 || bmp.Height() <= 0) return img;
  img.Width = bmp.Width();
  img.Height = bmp.Height();
  img.Argb.reserve(static_cast<size_t>(img.Width) * img.Height);
  bool alpha = bmp.PixelFormat() == pf32bit;
  int bpp = bmp.BytesPerPixel();
  for (int y = 0; y < img.Height; ++y) {
    const uint8_t* row = bmp.ScanLine(y);
    for (int x = 0; x < img.Width; ++x) {
      const uint8_t* p = row + x * bpp;
      uint32_t a = alpha ? p[3] : 0xFF;
      // Each pixel is packed as 0xAARRGGBB from blue, green, red and alpha bytes; bytes (10, 20,
      // 30, 128) give 0x801E140A, and formats other than 32-bit are opaque (alpha 0xFF).
      img.Argb.push_back((a << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0]);
    }
  }
  return img;
}

// --- the backend
// ----------------------------------------------------------------------------------

std::unique_ptr<TX11Backend> TX11Backend::Create(const char* display, std::string& error) {
  auto d = TX11Display::Open(display, error);
  if (!d) return nullptr;
  std::unique_ptr<TX11Backend> b(new TX11Backend());
  b->FDisplay = std::move(d);
  b->FClipboard = std::make_unique<TX11Clipboard>(*b->FDisplay);
  b->FDnd = std::make_unique<TX11Dnd>(*b->FDisplay, *b->FClipboard);
  TX11Backend* self = b.get();
  // The watch callbacks hold the raw backend pointer and check FSink on each call, so a change
  // reported before a sink is attached is dropped.
  b->FMonitorWatch = std::make_unique<TX11MonitorWatch>(*b->FDisplay, [self] {
    if (self->FSink) self->FSink->MonitorsChanged();
  });
  b->FScaleWatch = std::make_unique<TX11ScaleWatch>(*b->FDisplay, [self] {
    if (self->FSink) self->FSink->DesktopScaleChanged();
  });
  return b;
}

TX11Backend::~TX11Backend() {
  // The watches go first so that no callback into this backend outlives it, and FDnd, which holds
  // a reference to FClipboard, is reset before it.
  FMonitorWatch.reset();
  FScaleWatch.reset();
  FHotkey.reset();
  FTrays.clear();
  FSurfaces.clear();
  FDnd.reset();
  FClipboard.reset();
}

TX11Window* TX11Backend::WindowOf(LtSurface surface) {
  auto it = FSurfaces.find(surface);
  return it == FSurfaces.end() ? nullptr : it->second.get();
}

bool X11ButtonToPointer(int xButton, LtPointerButton& out) {
  switch (xButton) {
    case 1:
      out = LtPointerButton::Left;
      return true;
    case 2:
      out = LtPointerButton::Middle;
      return true;
    case 3:
      out = LtPointerButton::Right;
      return true;
    default:
      return false;  // wheel and extra buttons
  }
}

uint64_t TX11Backend::NowMs() {
  using namespace std::chrono;
  // A steady clock, so changes to the wall-clock time do not move timers or deadlines.
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The display's events come before the program's other descriptors (see WaitAndDispatch).
void TX11Backend::PollEvents() {
  FDisplay->DispatchPending();
  LtFdWatches().PollNow();
  // EndBatch settles the state this batch left behind.
  EndBatch();
}

void TX11Backend::WaitEvents(uint64_t deadlineMs) {
  const bool display = FDisplay->DispatchPending();
  const bool others = LtFdWatches().PollNow();
  // If anything was dispatched, or a refused minimise still has to be reported, the call returns
  // without blocking.
  if (display || others || !FMinimizeRefused.empty()) {
    EndBatch();
    return;
  }
  int timeout = -1;
  if (deadlineMs != UINT64_MAX) {
    uint64_t now = NowMs();
    // The timeout is in ms, capped at INT_MAX: a past deadline polls with 0, UINT64_MAX waits
    // without limit (-1), and a deadline of 5000 at now 4990 gives 10.
    timeout =
        deadlineMs <= now ? 0 : static_cast<int>(std::min<uint64_t>(deadlineMs - now, INT_MAX));
  }
  FDisplay->WaitAndDispatch(timeout, &LtFdWatches());
  EndBatch();
}

// Leaving one of our windows for another of ours, or handing the focus from one to the other,
// arrives as a pair of events; only what is left after the whole batch counts.
void TX11Backend::EndBatch() {
  if (!FSink) return;
  // The end of each batch is one of the points where a lost popup grab is tried again.
  RegrabPopup();
  std::set<LtSurface> refused;
  // The set is swapped out before reporting, so a sink call that is refused again fills a fresh
  // set; a window destroyed meanwhile is skipped, and the rest are reported as not minimised.
  refused.swap(FMinimizeRefused);
  for (LtSurface s : refused)
    if (FSurfaces.count(s)) FSink->SurfaceMinimized(s, false);
  bool inside = !FPointerInside.empty();
  // PointerLeft is sent once, only when the pointer is in none of our windows and no grab or held
  // button still tracks it; an enter in the same batch cancels the leave.
  if (FPointerWasInside && !inside && !FGrab && !FButtonsDown) {
    FPointerWasInside = false;
    FSink->PointerLeft();
  } else if (inside) {
    FPointerWasInside = true;
  }
  if (FPendingDeactivate) {
    FPendingDeactivate = false;
    Window focus = 0;
    int revert = 0;
    // A deactivation still pending means no focus-in of ours arrived in the batch; the server is
    // asked where the focus is, and only a window outside our surfaces deactivates the program.
    XGetInputFocus(FDisplay->Dpy(), &focus, &revert);
    if (!FSurfaces.count(static_cast<LtSurface>(focus))) {
      FFocused = 0;
      FSink->Activation(false, 0);
    }
  }
}

void TX11Backend::OnWindowEvent(LtSurface surface, const TX11InputEvent& ev) {
  if (!FSink) return;
  switch (ev.Kind) {
    case xeMouseMove:
      FSink->PointerMoved(ev.ScreenPos);
      break;
    case xeButtonDown:
    case xeButtonUp: {
      LtPointerButton b;
      // Wheel turns and extra buttons are dropped here; the wheel arrives as xeWheel.
      if (!X11ButtonToPointer(ev.Button, b)) break;
      if (TakenByPopupGrab(surface, ev)) break;
      // One bit per X button number, so button 3 sets bit 8; while any bit is set, a leave is not
      // reported.
      unsigned bit = 1u << ev.Button;
      if (ev.Kind == xeButtonDown)
        FButtonsDown |= bit;
      else
        FButtonsDown &= ~bit;
      FSink->PointerButton(b, ev.Kind == xeButtonDown, ev.ScreenPos);
      break;
    }
    case xeWheel:
      FSink->PointerWheel(ev.WheelDelta, ev.ScreenPos);
      break;
    case xeMouseEnter:
      FPointerInside.insert(surface);
      FSink->PointerMoved(ev.ScreenPos);
      break;
    case xeMouseLeave:
      FPointerInside.erase(surface);
      // While a grab or a held button tracks the pointer, its position outside our windows still
      // matters, so the leave is passed on as a move.
      if (FGrab || FButtonsDown) FSink->PointerMoved(ev.ScreenPos);
      break;
    case xeKeyDown:
    case xeKeyUp: {
      int vk = X11KeySymToVirtualKey(ev.KeySym);
      // Held modifiers are tracked so a key-up lost while focus was elsewhere can be sent later by
      // ReleaseLostModifiers.
      if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) {
        if (ev.Kind == xeKeyDown)
          FModifiersDown.insert(vk);
        else
          FModifiersDown.erase(vk);
      }
      // A key symbol with no virtual key (0) is dropped.
      if (vk) FSink->KeyChanged(vk, ev.Kind == xeKeyDown, ev.Repeat);
      break;
    }
    case xeText: {
      // Shortcuts are keys, not text: Ctrl+1 must not type "1". Text that an input method
      // commits comes without a key code and always counts.
      if (ev.KeyCode && (ev.State & (kX11Control | kX11Alt))) break;
      std::string text;
      for (char c : ev.Text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) text += c;
      if (!text.empty()) FSink->TextInput(text);
      break;
    }
    case xeFocusIn:
      // Modifiers let go while another program had the focus never produced a key-up here, so they
      // are checked when the focus comes back.
      ReleaseLostModifiers();
      FPendingDeactivate = false;
      if (FFocused != surface) {
        FFocused = surface;
        FSink->Activation(true, surface);
      }
      break;
    case xeFocusOut:
      // The deactivation waits for EndBatch, since a focus-in on another of our windows can follow
      // in the same batch.
      if (FFocused == surface) FPendingDeactivate = true;
      break;
    case xeCloseRequest:
      FSink->SurfaceCloseRequested(surface);
      break;
    case xeConfigured:
      FSink->SurfaceMoved(surface, ev.Bounds);
      break;
    case xeExposed:
      FSink->SurfaceExposed(surface, ev.Bounds);
      break;
    case xeMinimized:
    case xeRestored:
      OnMinimizedChanged(surface, ev.Kind == xeMinimized);
      break;
    case xeUnmapped:
      FPointerInside.erase(surface);
      if (FGrab == surface) FGrab = 0;
      if (FPopupGrab == surface) FPopupGrabbed = false;  // X ends a grab whose window goes away
      break;
    default:
      break;
  }
}

void TX11Backend::ReleaseLostModifiers() {
  if (FModifiersDown.empty()) return;
  char keys[32] = {};
  // XQueryKeymap fills 32 bytes, one bit per keycode; keycode 50 is bit 2 of byte 6.
  XQueryKeymap(FDisplay->Dpy(), keys);
  auto down = [&](KeySym sym) {
    KeyCode code = XKeysymToKeycode(FDisplay->Dpy(), sym);
    return code && (keys[code / 8] & (1 << (code % 8)));
  };
  const std::pair<int, std::pair<KeySym, KeySym>> modifiers[] = {
      {VK_SHIFT, {XK_Shift_L, XK_Shift_R}},
      {VK_CONTROL, {XK_Control_L, XK_Control_R}},
      {VK_MENU, {XK_Alt_L, XK_Alt_R}}};
  for (const auto& [vk, syms] : modifiers)
    if (FModifiersDown.count(vk) && !down(syms.first) && !down(syms.second)) {
      FModifiersDown.erase(vk);
      FSink->KeyChanged(vk, false, false);
    }
}

void TX11Backend::OnMinimizedChanged(LtSurface surface, bool minimized) {
  // The taskbar button lent for the minimised state is taken back as soon as the window comes
  // back.
  if (!minimized) EndTaskbarWhileMinimized(surface);
  auto requested = FMinimizeRequested.find(surface);
  if (requested != FMinimizeRequested.end()) {
    // Within 2 s of our own request, the window manager's report counts as its answer and is not
    // passed on; a report of the requested state also ends the record. After expiry the record is
    // dropped and the change is reported as the user's.
    bool ours = NowMs() < requested->second.ExpiresMs;
    if (!ours || requested->second.Minimized == minimized) FMinimizeRequested.erase(requested);
    if (ours) return;
  }
  FSink->SurfaceMinimized(surface, minimized);
}

// The taskbar button lent to a minimised window goes away once it is back (or hidden).
void TX11Backend::EndTaskbarWhileMinimized(LtSurface surface) {
  // Only a window that was lent a button goes back to skipping the taskbar.
  if (FTaskbarWhileMinimized.erase(surface))
    if (auto* w = WindowOf(surface)) w->SetSkipTaskbar(true);
}

TRect TX11Backend::ScreenRect() {
  TSize s = FDisplay->ScreenSize();
  // The screen's own rectangle, starting at the origin.
  return {0, 0, s.cx, s.cy};
}

TRect TX11Backend::WorkArea() {
  return FDisplay->WorkArea();
}
TRect TX11Backend::TaskbarRect() {
  return FDisplay->TaskbarRect();
}

LtSurface TX11Backend::CreateSurface(const LtSurfaceInfo& info) {
  TX11WindowOptions o;
  // Popup wins over dialog, and a dialog needs both an owner and a modal window.
  o.Kind = info.Popup                   ? TX11WindowKind::Popup
           : (info.Owner && info.Modal) ? TX11WindowKind::Dialog
                                        : TX11WindowKind::Normal;
  o.Bounds = info.Bounds;
  o.Topmost = info.TopMost;
  // Tool windows and owned windows get no taskbar button, as on the classic desktop.
  o.SkipTaskbar = info.ToolWindow || info.Owner != 0;
  o.TakesFocus = !info.NoActivate;
  o.Docked = info.Docked;
  // Only an owner that is one of our surfaces becomes the window's transient-for parent.
  o.TransientFor = FSurfaces.count(info.Owner) ? static_cast<XId>(info.Owner) : 0;
  o.Title = info.Title;
  if (!info.ClassName.empty()) o.InstanceName = info.ClassName;
  auto w = std::make_unique<TX11Window>(*FDisplay, o);
  LtSurface id = static_cast<LtSurface>(w->Id());
  // The callbacks capture the id, not the window, because the window is moved into FSurfaces
  // below.
  w->OnEvent = [this, id](const TX11InputEvent& ev) { OnWindowEvent(id, ev); };
  FDnd->MakeAware(w->Id());
  w->OnClientMessage = [this, id](_XEvent& ev) { FDnd->HandleClientMessage(id, ev, FSink); };
  // Popups get no program icon, and a cursor is set only when it differs from the arrow.
  if (!FProgramIcon.empty() && !info.Popup) w->SetIcon(FProgramIcon);
  if (FCursor != TX11Cursor::Arrow) w->SetCursor(FCursor);
  FSurfaces[id] = std::move(w);
  return id;
}

void TX11Backend::DestroySurface(LtSurface surface) {
  if (FGrab == surface) FGrab = 0;
  // Clearing the popup grab also drops its outside-press callback and the buttons it has taken.
  if (FPopupGrab == surface) SetPopupGrab(0, nullptr);
  if (FFocused == surface) {
    FFocused = 0;
    FPendingDeactivate = true;  // decided after the next batch: focus may move to another of ours
  }
  FPointerInside.erase(surface);
  FTaskbarWhileMinimized.erase(surface);
  FMinimizeRequested.erase(surface);
  FMinimizeRefused.erase(surface);
  // Erasing the map entry destroys the window, after every other record of the surface has gone.
  FSurfaces.erase(surface);
}

void TX11Backend::SetSurfaceBounds(LtSurface surface, const TRect& bounds) {
  if (auto* w = WindowOf(surface)) w->SetBounds(bounds);
}

void TX11Backend::SetSurfaceShape(LtSurface surface, const TRegion* shape) {
  auto* w = WindowOf(surface);
  if (!w) return;
  if (shape)
    w->SetShape(shape->Rects());
  else
    w->ClearShape();
}

void TX11Backend::SetSurfaceVisible(LtSurface surface, bool visible, bool activate) {
  auto* w = WindowOf(surface);
  if (!w) return;
  if (visible) {
    w->Show(activate);
    // Showing is one of the points where the popup grab is tried again, since a hidden window
    // cannot hold it.
    if (surface == FPopupGrab) RegrabPopup();
    return;
  }
  w->Hide();
  // A hidden window drops any pending minimise request, refusal and lent taskbar button.
  FMinimizeRequested.erase(surface);
  FMinimizeRefused.erase(surface);
  EndTaskbarWhileMinimized(surface);
}

void TX11Backend::SetSurfaceMinimized(LtSurface surface, bool minimized) {
  auto* w = WindowOf(surface);
  if (!w) return;
  FMinimizeRefused.erase(surface);
  // Popups are exempt from the refusal; a refused window is reported as restored by the next
  // EndBatch.
  if (minimized && w->Kind() != TX11WindowKind::Popup && !FDisplay->WindowManagerRunning()) {
    // Without a window manager nothing could bring an iconified window back.
    FMinimizeRefused.insert(surface);
    return;
  }
  constexpr uint64_t kWindowManagerDelayMs = 2000;
  // A request is recorded with a 2 s expiry only when it changes a visible window's state or
  // replaces an earlier request; otherwise the old record is dropped so the window manager's next
  // report is delivered.
  if (w->Visible() && (w->Minimized() != minimized || FMinimizeRequested.count(surface)))
    FMinimizeRequested[surface] = {minimized, NowMs() + kWindowManagerDelayMs};
  else
    FMinimizeRequested.erase(surface);
  if (minimized) {
    // An iconified window without a taskbar button could never be brought back: give it one
    // while it is minimised.
    if (w->SkipTaskbar() && w->Kind() != TX11WindowKind::Popup) {
      FTaskbarWhileMinimized.insert(surface);
      w->SetSkipTaskbar(false);
    }
    w->Minimize();
  } else {
    w->Restore();
    // A window restored while hidden gets no restore event to end the lent button, so it ends
    // here.
    if (!w->Visible()) EndTaskbarWhileMinimized(surface);
  }
}

void TX11Backend::SetSurfaceTitle(LtSurface surface, const std::string& title) {
  if (auto* w = WindowOf(surface)) w->SetTitle(title);
}

void TX11Backend::SetSurfaceTopMost(LtSurface surface, bool topMost) {
  if (auto* w = WindowOf(surface)) w->SetTopmost(topMost);
}

void TX11Backend::SetSurfaceDocked(LtSurface surface, bool docked) {
  // Docking is applied only to normal windows.
  if (auto* w = WindowOf(surface); w && w->Kind() == TX11WindowKind::Normal) w->SetDocked(docked);
}

void TX11Backend::RestackSurfaces(const std::vector<LtSurface>& topToBottom) {
  std::vector<Window> windows;
  for (LtSurface s : topToBottom)
    if (auto* w = WindowOf(s); w && w->Mapped()) windows.push_back(w->Id());
  // With fewer than two mapped windows there is no order to set; the trap catches X errors raised
  // by the restack.
  if (windows.size() < 2) return;
  TX11ErrorTrap trap(FDisplay->Dpy());
  XRestackWindows(FDisplay->Dpy(), windows.data(), static_cast<int>(windows.size()));
  trap.Check();
}

void TX11Backend::ActivateSurface(LtSurface surface) {
  if (auto* w = WindowOf(surface)) w->Activate();
}

void TX11Backend::Present(LtSurface surface, const TBitmap& pixels, const TRegion& dirty) {
  auto* w = WindowOf(surface);
  // Presenting is another point where the popup grab is tried again, whether or not anything is
  // drawn.
  if (surface == FPopupGrab) RegrabPopup();
  // Every stored pixel goes to the screen: a scaled back buffer holds the device pixels.
  int width = pixels.DeviceWidth(), height = pixels.DeviceHeight();
  if (!w || dirty.IsEmpty() || width <= 0 || height <= 0) return;
  const std::vector<TRect>& rects = dirty.Rects();
  if (pixels.PixelFormat() == pf32bit) {
    // The stride is the distance between two scan lines as the bitmap lays them out, which may be
    // negative; a one-row bitmap falls back on RowStride.
    std::ptrdiff_t stride =
        height > 1 ? pixels.ScanLine(1) - pixels.ScanLine(0) : pixels.RowStride();
    w->Present(pixels.ScanLine(0), stride, width, height, rects);
    return;
  }
  // A 24-bit surface: widen the rows that change.
  std::vector<uint8_t> tmp(static_cast<size_t>(width) * height * 4, 0);
  TRect box = dirty.Bounds().Intersected(TRect(0, 0, width, height));
  for (int y = box.Top; y < box.Bottom; ++y) {
    const uint8_t* src = pixels.ScanLine(y);
    uint8_t* dst = tmp.data() + static_cast<size_t>(y) * width * 4;
    for (int x = box.Left; x < box.Right; ++x) {
      dst[x * 4] = src[x * 3];
      dst[x * 4 + 1] = src[x * 3 + 1];
      dst[x * 4 + 2] = src[x * 3 + 2];
    }
  }
  w->Present(tmp.data(), static_cast<std::ptrdiff_t>(width) * 4, width, height, rects);
}

void TX11Backend::SetPointerGrab(LtSurface surface) {
  // Asking for the current grab again does nothing; surface 0 releases the grab and lets
  // RegrabPopup restore the popup's.
  if (surface == FGrab) return;
  if (auto* old = WindowOf(FGrab)) old->UngrabPointer();
  FGrab = 0;
  if (auto* w = WindowOf(surface)) {
    // X gives one client a single active pointer grab, so the popup's grab is dropped for the
    // explicit one.
    if (FPopupGrabbed) {
      if (auto* popup = WindowOf(FPopupGrab)) popup->UngrabPointer();
      FPopupGrabbed = false;
    }
    // FGrab is set only if the grab succeeded.
    if (w->GrabPointer(FCursor)) FGrab = surface;
  }
  RegrabPopup();
}

void TX11Backend::SetPopupGrab(LtSurface surface, LtOutsidePress onOutsidePress) {
  // A surface that is not ours counts as 0, clearing the popup grab.
  if (!WindowOf(surface)) surface = 0;
  if (FPopupGrabbed && surface != FPopupGrab) {
    if (auto* old = WindowOf(FPopupGrab)) old->UngrabPointer();
    FPopupGrabbed = false;
  }
  FPopupGrab = surface;
  FOutsidePress = surface ? std::move(onOutsidePress) : nullptr;
  if (!surface) FOutsideButtons = 0;
  RegrabPopup();
}

void TX11Backend::RegrabPopup() {
  // Nothing to do without a popup, if it already holds the grab, or while an explicit grab is
  // active.
  if (!FPopupGrab || FPopupGrabbed || FGrab) return;
  auto* w = WindowOf(FPopupGrab);
  // A hidden window cannot hold the pointer, and another program may hold it for a moment:
  // showing the popup, presenting it and the end of each batch of events try again.
  if (w && w->Visible()) FPopupGrabbed = w->GrabPointer(FCursor, true);
}

bool TX11Backend::TakenByPopupGrab(LtSurface surface, const TX11InputEvent& ev) {
  // With the grab's owner events, presses over our other windows go to those; what reaches
  // the popup outside its own rectangle happened on another program or on the desktop.
  if (!FPopupGrabbed || FGrab || surface != FPopupGrab) return false;
  auto* w = WindowOf(surface);
  // ev.Pos is relative to the popup, so a press inside its own rectangle is left for the popup.
  if (!w || TRect(0, 0, w->Bounds().Width(), w->Bounds().Height()).Contains(ev.Pos)) return false;
  LtPointerButton b;
  if (!X11ButtonToPointer(ev.Button, b)) return false;
  unsigned bit = 1u << ev.Button;
  if (ev.Kind == xeButtonUp) {
    // A release is taken only if its press was taken, so a press that began inside the popup and
    // ends outside still reaches it.
    if (!(FOutsideButtons & bit)) return false;
    FOutsideButtons &= ~bit;
    return true;
  }
  FOutsideButtons |= bit;
  if (FOutsidePress) {
    LtOutsidePress report = FOutsidePress;  // the report may release the grab
    report(b, ev.ScreenPos);
  }
  return true;
}

TPoint TX11Backend::PointerPos() {
  return FDisplay->PointerPos();
}

unsigned TX11Backend::PointerButtons() {
  unsigned mask = 0;
  FDisplay->PointerPos(&mask);
  unsigned buttons = 0;
  for (int x = 1; x <= 3; ++x) {
    LtPointerButton b;
    // X buttons 1 to 3 map to Button1Mask to Button3Mask; the result has one bit per
    // LtPointerButton value.
    if ((mask & (Button1Mask << (x - 1))) && X11ButtonToPointer(x, b))
      buttons |= 1u << static_cast<int>(b);
  }
  return buttons;
}

void TX11Backend::SetPointerPos(TPoint screen) {
  // Warping relative to the root moves the pointer to absolute screen coordinates; the flush sends
  // the request at once.
  XWarpPointer(FDisplay->Dpy(), 0, FDisplay->Root(), 0, 0, 0, 0, screen.X, screen.Y);
  XFlush(FDisplay->Dpy());
}

void TX11Backend::SetCursorShape(LtCursorShape shape) {
  // Wait and AppStarting share one cursor, as do SizeAll and Drag.
  TX11Cursor c = TX11Cursor::Arrow;
  switch (shape) {
    case LtCursorShape::Arrow:
      c = TX11Cursor::Arrow;
      break;
    case LtCursorShape::IBeam:
      c = TX11Cursor::IBeam;
      break;
    case LtCursorShape::Wait:
    case LtCursorShape::AppStarting:
      c = TX11Cursor::Wait;
      break;
    case LtCursorShape::Cross:
      c = TX11Cursor::Cross;
      break;
    case LtCursorShape::UpArrow:
      c = TX11Cursor::UpArrow;
      break;
    case LtCursorShape::SizeNWSE:
      c = TX11Cursor::SizeNWSE;
      break;
    case LtCursorShape::SizeNESW:
      c = TX11Cursor::SizeNESW;
      break;
    case LtCursorShape::SizeWE:
      c = TX11Cursor::SizeWE;
      break;
    case LtCursorShape::SizeNS:
      c = TX11Cursor::SizeNS;
      break;
    case LtCursorShape::SizeAll:
    case LtCursorShape::Drag:
      c = TX11Cursor::SizeAll;
      break;
    case LtCursorShape::No:
      c = TX11Cursor::No;
      break;
    case LtCursorShape::Hand:
      c = TX11Cursor::HandPoint;
      break;
    case LtCursorShape::Help:
      c = TX11Cursor::Help;
      break;
    case LtCursorShape::HSplit:
      c = TX11Cursor::HSplit;
      break;
    case LtCursorShape::VSplit:
      c = TX11Cursor::VSplit;
      break;
    case LtCursorShape::Hidden:
      c = TX11Cursor::Hidden;
      break;
  }
  if (c == FCursor) return;
  FCursor = c;
  // During an active grab the grab's cursor overrides the window cursors, so that grab is changed
  // too.
  for (auto& [id, w] : FSurfaces) w->SetCursor(c);
  if (FGrab)
    XChangeActivePointerGrab(
        FDisplay->Dpy(),
        ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask,
        FDisplay->GetCursor(c), CurrentTime);
  XFlush(FDisplay->Dpy());
}

void TX11Backend::Beep(unsigned) {
  FDisplay->Beep();
}

void TX11Backend::SetClipboardText(const std::string& utf8) {
  FClipboard->SetText(utf8);
}

bool TX11Backend::TrySetClipboardText(const std::string& utf8) {
  // Reports whether the clipboard took the text.
  return FClipboard->SetText(utf8);
}

bool TX11Backend::GetClipboardText(std::string& utf8) {
  return FClipboard->GetText(utf8);
}

void TX11Backend::SetProgramIcon(const std::vector<const TBitmap*>& images) {
  FProgramIcon.clear();
  // Null entries are skipped; popups keep no icon.
  for (const TBitmap* b : images)
    if (b) FProgramIcon.push_back(X11IconFromBitmap(*b));
  for (auto& [id, w] : FSurfaces)
    if (w->Kind() != TX11WindowKind::Popup) w->SetIcon(FProgramIcon);
}

bool TX11Backend::TrayAvailable() {
  return TX11TrayIcon::TrayExists(*FDisplay);
}

XId TX11Backend::TrayWindowOf(int id) const {
  auto it = FTrays.find(id);
  return it == FTrays.end() ? 0 : it->second->WindowId();
}

bool TX11Backend::SetTrayIcon(int id, const TBitmap* icon, const std::string& tip) {
  // A new id gets an empty slot from operator[], filled with a tray icon on first use.
  auto& t = FTrays[id];
  if (!t) {
    t = std::make_unique<TX11TrayIcon>(*FDisplay);
    t->OnEvent = [this, id](const TX11TrayEvent& e) {
      if (!FSink) return;
      LtTrayEventKind kind = e.Kind == teMove   ? LtTrayEventKind::Move
                             : e.Kind == teDown ? LtTrayEventKind::Down
                             : e.Kind == teUp   ? LtTrayEventKind::Up
                                                : LtTrayEventKind::DoubleClick;
      LtPointerButton b = LtPointerButton::Left;
      // A button with no mapping is reported as Left.
      X11ButtonToPointer(e.Button, b);
      FSink->TrayEvent(id, kind, b, e.ScreenPos);
    };
  }
  if (icon) {
    TX11IconImage img = X11IconFromBitmap(*icon);
    t->SetImage(img);
    // Panels show the same picture for our windows when no program icon was given.
    if (FProgramIcon.empty()) {
      FProgramIcon.push_back(img);
      for (auto& [sid, w] : FSurfaces)
        if (w->Kind() != TX11WindowKind::Popup) w->SetIcon(FProgramIcon);
    }
  }
  t->SetTip(tip);
  // Returns whether Show found the icon shown.
  bool exists = t->Show();
  FDisplay->Flush();
  return exists;
}

void TX11Backend::RemoveTrayIcon(int id) {
  auto it = FTrays.find(id);
  if (it == FTrays.end()) return;
  it->second->Hide();
  FTrays.erase(it);
}

std::string TX11Backend::DesktopSetting(const std::string& name) {
  return ReadXSetting(FDisplay->Dpy(), FDisplay->ScreenNumber(), name);
}

double TX11Backend::DesktopScale() {
  // 0 when there is no scale watch.
  return FScaleWatch ? FScaleWatch->Scale() : 0;
}

ILtBackend::LtHotkeyResult TX11Backend::SetGlobalHotkey(int virtualKey, unsigned modifiers,
                                                        LtHotkeyPressed onPressed) {
  // The hotkey helper is created once; each call replaces its callback, and a key it cannot map is
  // reported as unsupported.
  if (!FHotkey) FHotkey = std::make_unique<TX11Hotkey>(*FDisplay);
  FHotkey->OnPressed = std::move(onPressed);
  switch (FHotkey->Set(virtualKey, modifiers)) {
    case TX11Hotkey::TResult::Registered:
      return LtHotkeyResult::Registered;
    case TX11Hotkey::TResult::Taken:
      return LtHotkeyResult::Taken;
    case TX11Hotkey::TResult::NoKey:
      break;
  }
  return LtHotkeyResult::Unsupported;
}

std::vector<LtMonitor> TX11Backend::Monitors() {
  return FMonitorWatch->Monitors();
}
