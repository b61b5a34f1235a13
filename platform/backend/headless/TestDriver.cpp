/*
 * Runs the window system against an in-memory THeadlessBackend, which the constructor installs in
 * place of the current backend and the destructor puts back. Each input method records any new
 * pointer or button state on the backend. It then queues a closure that the backend replays into
 * its sink and calls AfterInput, which pumps unless auto-pumping is off, the backend is waiting
 * inside a loop, or a dispatch is already running. Advance steps the virtual clock from one due
 * timer to the next and pumps at each. The pixel readers pump before reading what LtWindowPixels
 * or the backend's desktop rendering hold.
 */
#include "platform/backend/headless/TestDriver.h"

#include "platform/gfx/Scale.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WindowSystem.h"

TLtTestDriver::TLtTestDriver(int Width, int Height, int TaskbarHeight)
    : FBackend(std::make_unique<THeadlessBackend>(Width, Height, TaskbarHeight)) {
  // The previous backend is kept so the destructor can reinstall it, and FPointer starts where the
  // new backend reports the pointer instead of at the field's default.
  FPrevious = LtGetBackend();
  LtSetBackend(FBackend.get());
  FPointer = FBackend->PointerPos();
}

TLtTestDriver::~TLtTestDriver() {
  // Queued wait steps are dropped first, so no step left over from a test runs while the windows
  // are torn down.
  FBackend->ClearWaitSteps();
  // An exception from the reset is swallowed: a destructor must not throw, and the previous
  // backend still has to be restored below.
  try {
    LtResetWindowSystem();
  } catch (...) {
  }
  LtSetBackend(FPrevious);
}

void TLtTestDriver::AfterInput() {
  // Pumping from inside a running loop or handler would nest dispatch, so there the event stays
  // queued for that loop to pick up.
  if (FAutoPump && !FBackend->Waiting() && LtDispatchDepth() == 0) Pump();
}

void TLtTestDriver::Pump() {
  if (FBackend->Waiting() || LtDispatchDepth() > 0) return;
  // At most four rounds of messages plus idle, stopping early once nothing is pending; the final
  // pass delivers whatever the last idle run posted.
  for (int round = 0; round < 4; ++round) {
    LtProcessAllMessages();
    LtRunIdle();
    if (!LtHasPendingWork()) break;
  }
  LtProcessAllMessages();
}

void TLtTestDriver::MoveTo(int X, int Y) {
  // The backend's pointer position changes at once, so code that queries it before the move event
  // is delivered already sees the new point.
  FPointer = {X, Y};
  FBackend->SetPointerPos(FPointer);
  TPoint p = FPointer;
  // The point is captured by value because the closure can run after FPointer has moved again.
  FBackend->Enqueue([p](ILtBackendSink& s) { s.PointerMoved(p); });
  AfterInput();
}

TPoint TLtTestDriver::ScreenPoint(HWND Wnd, int X, int Y) const {
  TPoint p{X, Y};
  ClientToScreen(Wnd, &p);
  return p;
}

TPoint TLtTestDriver::ScreenPoint(TControl* Control, int X, int Y) const {
  return Control->ClientToScreen(Point(X, Y));
}

void TLtTestDriver::MoveTo(HWND Wnd, int X, int Y) {
  MoveTo(ScreenPoint(Wnd, X, Y));
}
void TLtTestDriver::MoveTo(TControl* Control, int X, int Y) {
  MoveTo(ScreenPoint(Control, X, Y));
}

void TLtTestDriver::Press(LtPointerButton B) {
  TPoint p = FPointer;
  FBackend->SetPointerButton(B, true);
  THeadlessBackend* be = FBackend.get();
  // Whether an open popup grab takes the press as an outside press is decided when the closure
  // runs; only a press it does not take reaches the sink.
  FBackend->Enqueue([p, B, be](ILtBackendSink& s) {
    if (!be->PopupGrabTakes(B, true, p)) s.PointerButton(B, true, p);
  });
  AfterInput();
}

void TLtTestDriver::Release(LtPointerButton B) {
  TPoint p = FPointer;
  FBackend->SetPointerButton(B, false);
  THeadlessBackend* be = FBackend.get();
  FBackend->Enqueue([p, B, be](ILtBackendSink& s) {
    if (!be->PopupGrabTakes(B, false, p)) s.PointerButton(B, false, p);
  });
  AfterInput();
}

void TLtTestDriver::Click(LtPointerButton B) {
  Press(B);
  Release(B);
}

void TLtTestDriver::Click(int X, int Y, LtPointerButton B) {
  MoveTo(X, Y);
  Click(B);
}

void TLtTestDriver::Click(TControl* Control, int X, int Y, LtPointerButton B) {
  Click(ScreenPoint(Control, X, Y).X, ScreenPoint(Control, X, Y).Y, B);
}

void TLtTestDriver::DoubleClick(int X, int Y) {
  MoveTo(X, Y);
  Click();
  // Advance pumps and fires any timer due within these 50 virtual milliseconds before the second
  // click.
  Advance(50);
  Click();
}

void TLtTestDriver::Drag(int X, int Y, int Steps) {
  TPoint from = FPointer;
  Press();
  // Steps of zero or less become one single move. From (0,0) to (10,6) in 4 steps the integer
  // division gives (2,1), (5,3), (7,4), (10,6): the last step lands exactly on the target.
  Steps = std::max(1, Steps);
  for (int i = 1; i <= Steps; ++i)
    MoveTo(from.X + (X - from.X) * i / Steps, from.Y + (Y - from.Y) * i / Steps);
  Release();
}

void TLtTestDriver::Wheel(int Delta) {
  TPoint p = FPointer;
  FBackend->Enqueue([p, Delta](ILtBackendSink& s) { s.PointerWheel(Delta, p); });
  AfterInput();
}

void TLtTestDriver::LeaveWindows() {
  FBackend->Enqueue([](ILtBackendSink& s) { s.PointerLeft(); });
  AfterInput();
}

void TLtTestDriver::KeyDown(int Vk) {
  FBackend->Enqueue([Vk](ILtBackendSink& s) { s.KeyChanged(Vk, true, false); });
  AfterInput();
}

void TLtTestDriver::KeyUp(int Vk) {
  FBackend->Enqueue([Vk](ILtBackendSink& s) { s.KeyChanged(Vk, false, false); });
  AfterInput();
}

void TLtTestDriver::Key(int Vk, std::initializer_list<int> Mods) {
  // Modifiers go down in the given order and come up in reverse, around the key. Key('A',
  // {VK_CONTROL, VK_SHIFT}) queues Ctrl down, Shift down, A down, A up, Shift up, Ctrl up, all
  // before a single pump.
  for (int m : Mods) FBackend->Enqueue([m](ILtBackendSink& s) { s.KeyChanged(m, true, false); });
  FBackend->Enqueue([Vk](ILtBackendSink& s) { s.KeyChanged(Vk, true, false); });
  FBackend->Enqueue([Vk](ILtBackendSink& s) { s.KeyChanged(Vk, false, false); });
  std::vector<int> rev(Mods);
  std::reverse(rev.begin(), rev.end());
  for (int m : rev) FBackend->Enqueue([m](ILtBackendSink& s) { s.KeyChanged(m, false, false); });
  AfterInput();
}

void TLtTestDriver::Type(const std::string& Utf8) {
  FBackend->Enqueue([Utf8](ILtBackendSink& s) { s.TextInput(Utf8); });
  AfterInput();
}

bool TLtTestDriver::PressHotkey(int VirtualKey, unsigned Modifiers) {
  // The backend decides whether the combination is one of our global hotkeys; its answer is
  // returned after pumping.
  bool ours = FBackend->PressHotkey(VirtualKey, Modifiers);
  AfterInput();
  return ours;
}

uint64_t TLtTestDriver::Now() const {
  return FBackend->NowMs();
}

void TLtTestDriver::Advance(uint64_t Ms) {
  // Each pass jumps the clock to the earliest timer due no later than target and pumps, so timers
  // fire in due order and a timer re-armed during a pass is found on the next. The max keeps the
  // clock from going back when a timer is already overdue. From now 1000 with Advance(100) and
  // timers due at 1030 and 1150: the clock goes to 1030 and pumps, then 1150 > 1100 ends the loop.
  uint64_t target = FBackend->NowMs() + Ms;
  Pump();
  for (int guard = 0; guard < 10000000; ++guard) {
    uint64_t due = LtNextTimerDue();
    if (due == UINT64_MAX || due > target) break;
    FBackend->SetNow(std::max(FBackend->NowMs(), due));
    Pump();
  }
  // The clock always ends exactly on target, whether or not any timer fell in the range.
  FBackend->SetNow(target);
  Pump();
}

void TLtTestDriver::WhenWaiting(std::function<void()> Step) {
  FBackend->AddWaitStep(std::move(Step));
}

void TLtTestDriver::DeactivateApp() {
  FBackend->Enqueue([](ILtBackendSink& s) { s.Activation(false, 0); });
  AfterInput();
}

void TLtTestDriver::ActivateApp(HWND Wnd) {
  // The surface is looked up now, when the call is made, not when the event is delivered.
  LtSurface sf = LtSurfaceOfWindow(Wnd);
  FBackend->Enqueue([sf](ILtBackendSink& s) { s.Activation(true, sf); });
  AfterInput();
}

void TLtTestDriver::RequestClose(HWND Wnd) {
  LtSurface sf = LtSurfaceOfWindow(Wnd);
  FBackend->Enqueue([sf](ILtBackendSink& s) { s.SurfaceCloseRequested(sf); });
  AfterInput();
}

void TLtTestDriver::DesktopMinimize(HWND Wnd, bool Minimized) {
  LtSurface surface = LtSurfaceOfWindow(Wnd);
  FBackend->Enqueue([=](ILtBackendSink& s) { s.SurfaceMinimized(surface, Minimized); });
  AfterInput();
}

void TLtTestDriver::TrayEvent(int Id, LtTrayEventKind Kind, LtPointerButton Button, TPoint Screen) {
  FBackend->Enqueue([=](ILtBackendSink& s) { s.TrayEvent(Id, Kind, Button, Screen); });
  AfterInput();
}

void TLtTestDriver::DropFiles(TPoint Screen, const std::string& UriList) {
  FBackend->Enqueue([=](ILtBackendSink& s) { s.FilesDropped(Screen, UriList); });
  AfterInput();
}

TPoint TLtTestDriver::ClientOriginInWindow(HWND Wnd) const {
  TPoint p{0, 0};
  ClientToScreen(Wnd, &p);
  TRect wr;
  GetWindowRect(Wnd, &wr);
  // The client origin's offset from the window rectangle: client origin at screen (108, 230) in a
  // window at (100, 200) gives (8, 30).
  return Point(p.X - wr.Left, p.Y - wr.Top);
}

std::unique_ptr<TBitmap> TLtTestDriver::CaptureWindow(HWND Wnd) {
  // Pumping first lets pending paints reach the stored pixels before they are read.
  Pump();
  auto outp = std::make_unique<TBitmap>();
  TBitmap& out = *outp;
  out.SetPixelFormat(pf32bit);
  const TBitmap* px = LtWindowPixels(Wnd);
  // With no stored pixels the result is an empty 32-bit bitmap.
  if (!px) return outp;
  HWND top = GetAncestor(Wnd, GA_ROOT);
  TRect wr, tr;
  GetWindowRect(Wnd, &wr);
  GetWindowRect(top, &tr);
  // Pixels are stored for the root window, so a child is found at its offset from the root's
  // rectangle.
  int ox = wr.Left - tr.Left, oy = wr.Top - tr.Top;
  // A scaled window is captured with every stored pixel, at its scale.
  out.SetScale(px->Scale());
  out.SetSize(wr.Width(), wr.Height());
  // The logical rectangle is mapped to the store's device pixels; any device pixel falling outside
  // the store comes out black.
  const TRect stored = LtScaleRect(Bounds(ox, oy, wr.Width(), wr.Height()), px->Scale());
  for (int y = 0; y < out.DeviceHeight(); ++y)
    for (int x = 0; x < out.DeviceWidth(); ++x) {
      const int sx = stored.Left + x, sy = stored.Top + y;
      if (sx < 0 || sy < 0 || sx >= px->DeviceWidth() || sy >= px->DeviceHeight()) {
        out.SetPixel(x, y, clBlack);
        continue;
      }
      const uint8_t* s = px->ScanLine(sy) + sx * 4;
      uint8_t* d = out.ScanLine(y) + x * 4;
      // Blue, green and red are copied; the fourth byte is set to zero, not copied.
      d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 0;
    }
  return outp;
}

TColor TLtTestDriver::WindowPixel(HWND Wnd, int X, int Y) {
  Pump();
  const TBitmap* px = LtWindowPixels(Wnd);
  if (!px) return clNone;
  HWND top = GetAncestor(Wnd, GA_ROOT);
  TRect wr, tr;
  GetWindowRect(Wnd, &wr);
  GetWindowRect(top, &tr);
  // Window coordinates are shifted by the window's offset within its root's stored pixels.
  return px->GetPixel(X + wr.Left - tr.Left, Y + wr.Top - tr.Top);
}

TColor TLtTestDriver::ClientPixel(HWND Wnd, int X, int Y) {
  TPoint p{X, Y};
  ClientToScreen(Wnd, &p);
  TRect wr;
  GetWindowRect(Wnd, &wr);
  // Client coordinates go to screen coordinates and then become window coordinates by subtracting
  // the window rectangle's corner.
  return WindowPixel(Wnd, p.X - wr.Left, p.Y - wr.Top);
}

std::unique_ptr<TBitmap> TLtTestDriver::CaptureDesktop() {
  Pump();
  auto out = std::make_unique<TBitmap>();
  FBackend->RenderDesktop(*out);
  return out;
}

TColor TLtTestDriver::DesktopPixel(int X, int Y) {
  // Each call pumps and renders the whole desktop again.
  return CaptureDesktop()->GetPixel(X, Y);
}

std::string TLtTestDriver::SaveDesktop(const std::string& Path) {
  return LtSaveImage(*CaptureDesktop(), Path);
}

std::string TLtTestDriver::SaveWindow(HWND Wnd, const std::string& Path) {
  return LtSaveImage(*CaptureWindow(Wnd), Path);
}
