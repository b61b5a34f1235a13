/*
 * Keeps an in-memory desktop. Surfaces live in a map under ids that only count up, and a separate
 * top-first stacking list holds just the shown ones; hit testing and desktop rendering both walk
 * that list. Input is a queue of closures that PollEvents hands to the sink in order. When nothing
 * is queued, WaitEvents runs scripted steps, then jumps the virtual clock to the deadline, and
 * raises EHeadlessStall when none of these can happen. Present copies only the dirty rectangles
 * into a surface's stored pixels, and RenderDesktop composes those pixels onto a 24-bit desktop
 * bitmap.
 */
#include "platform/backend/headless/HeadlessBackend.h"

#include "platform/gfx/Scale.h"
#include "platform/os/FdWatch.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/Monitors.h"
#include "platform/ui/WindowSystem.h"

THeadlessBackend::THeadlessBackend(int Width, int Height, int TaskbarHeight)
    : FWidth(Width), FHeight(Height), FTaskbar(TaskbarHeight) {}

THeadlessBackend::~THeadlessBackend() = default;

THeadlessBackend::Surface* THeadlessBackend::Find(LtSurface id) {
  auto it = FSurfaces.find(id);
  return it == FSurfaces.end() ? nullptr : it->second.get();
}

const THeadlessBackend::Surface* THeadlessBackend::Find(LtSurface id) const {
  auto it = FSurfaces.find(id);
  return it == FSurfaces.end() ? nullptr : it->second.get();
}

void THeadlessBackend::Enqueue(std::function<void(ILtBackendSink&)> Event) {
  FEvents.push_back(std::move(Event));
}

// The program's other descriptors are polled, never waited on: the virtual clock must stay in the
// test's hands.
void THeadlessBackend::PollEvents() {
  LtFdWatches().PollNow();
  // Events wait in the queue while no sink is set. Each one is moved out and popped before it
  // runs, so an event that enqueues more, or pumps again, finds the queue consistent.
  while (!FEvents.empty() && FSink) {
    auto e = std::move(FEvents.front());
    FEvents.pop_front();
    e(*FSink);
  }
}

void THeadlessBackend::WaitEvents(uint64_t DeadlineMs) {
  // FWaiting counts nested waits for Waiting(). The guard's destructor lowers it on every exit,
  // including the stall exception and any exception thrown by a step.
  ++FWaiting;
  struct Leave {
    int& n;
    ~Leave() { --n; }
  } leave{FWaiting};
  // Ready work comes first: queued events, or a descriptor watch reporting activity. A scripted
  // step is used up only when neither is there.
  if (!FEvents.empty() || LtFdWatches().PollNow()) {
    PollEvents();
    return;
  }
  if (!FWaitSteps.empty()) {
    auto step = std::move(FWaitSteps.front());
    FWaitSteps.pop_front();
    step();
    PollEvents();
    return;
  }
  // UINT64_MAX means no timer is pending. With FNow 100 and a deadline of 250 the clock becomes
  // 250; a past deadline of 50 leaves it at 100, so the clock never runs backwards.
  if (DeadlineMs != UINT64_MAX) {
    // Nothing else can happen before the next timer: the virtual clock jumps there.
    FNow = std::max(FNow, DeadlineMs);
    return;
  }
  throw EHeadlessStall();
}

LtSurface THeadlessBackend::CreateSurface(const LtSurfaceInfo& Info) {
  // Ids start at 1 and are never reused, so 0 can mean "no surface" for grab, focus and SurfaceAt.
  // A new surface stays hidden and unstacked until SetSurfaceVisible shows it.
  LtSurface id = FNextId++;
  auto s = std::make_unique<Surface>();
  s->Info = Info;
  s->Bounds = Info.Bounds;
  s->Pixels.SetPixelFormat(pf32bit);
  // A negative width or height from inverted bounds becomes an empty bitmap instead of a bad size.
  s->Pixels.SetSize(std::max(0, Info.Bounds.Width()), std::max(0, Info.Bounds.Height()));
  FSurfaces[id] = std::move(s);
  return id;
}

void THeadlessBackend::DestroySurface(LtSurface id) {
  FSurfaces.erase(id);
  FOrder.erase(std::remove(FOrder.begin(), FOrder.end(), id), FOrder.end());
  if (FGrab == id) FGrab = 0;
  // Going through SetPopupGrab drops the outside-press callback along with the id.
  if (FPopupGrab == id) SetPopupGrab(0, nullptr);
  if (FFocused == id) FFocused = 0;
}

void THeadlessBackend::SetPopupGrab(LtSurface Surface, LtOutsidePress OnOutsidePress) {
  // Grabbing an unknown id, or 0, leaves no grab and discards the callback.
  FPopupGrab = Find(Surface) ? Surface : 0;
  FOutsidePress = FPopupGrab ? std::move(OnOutsidePress) : nullptr;
}

LtSurface THeadlessBackend::SurfaceAt(TPoint Screen) const {
  for (LtSurface id : FOrder) {
    const Surface* s = Find(id);
    // FOrder is topmost first, so the first surface that matches is the one on top. The shape is
    // tested in surface-local coordinates.
    if (!s || !s->Visible || s->Minimized || !s->Bounds.Contains(Screen)) continue;
    if (s->HasShape && !s->Shape.Contains(Screen - s->Bounds.TopLeft())) continue;
    return id;
  }
  return 0;
}

bool THeadlessBackend::PopupGrabTakes(LtPointerButton Button, bool Down, TPoint Screen) {
  // A pointer grab of our own (a capture) sees every press itself.
  if (!FPopupGrab || FGrab || SurfaceAt(Screen)) return false;
  if (Down && FOutsidePress) {
    // A copy is taken because the callback may end the grab, and that would reset FOutsidePress
    // while it was still running.
    LtOutsidePress report = FOutsidePress;  // the report may release the grab
    report(Button, Screen);
  }
  return true;
}

void THeadlessBackend::SetSurfaceBounds(LtSurface id, const TRect& Bounds) {
  if (Surface* s = Find(id)) {
    s->Bounds = Bounds;
    // The stored pixels are resized only when the size really changes; a pure move leaves them as
    // they are.
    if (s->Pixels.Width() != Bounds.Width() || s->Pixels.Height() != Bounds.Height())
      s->Pixels.SetSize(std::max(0, Bounds.Width()), std::max(0, Bounds.Height()));
  }
}

void THeadlessBackend::SetSurfaceShape(LtSurface id, const TRegion* Shape) {
  if (Surface* s = Find(id)) {
    s->HasShape = Shape != nullptr;
    s->Shape = Shape ? *Shape : TRegion();
  }
}

void THeadlessBackend::SetSurfaceVisible(LtSurface id, bool Visible, bool Activate) {
  Surface* s = Find(id);
  if (!s) return;
  s->Visible = Visible;
  // Hiding also clears the minimised state. Showing a surface that is not yet stacked puts it on
  // top, while re-showing one that is already stacked keeps its place.
  if (!Visible) s->Minimized = false;
  if (Visible && std::find(FOrder.begin(), FOrder.end(), id) == FOrder.end())
    FOrder.insert(FOrder.begin(), id);
  if (!Visible) FOrder.erase(std::remove(FOrder.begin(), FOrder.end(), id), FOrder.end());
  if (Visible && Activate) FFocused = id;
}

void THeadlessBackend::SetSurfaceMinimized(LtSurface id, bool Minimized) {
  if (Surface* s = Find(id)) s->Minimized = Minimized;
}

void THeadlessBackend::SetSurfaceTitle(LtSurface id, const std::string& Title) {
  if (Surface* s = Find(id)) s->Info.Title = Title;
}

void THeadlessBackend::SetSurfaceTopMost(LtSurface id, bool TopMost) {
  if (Surface* s = Find(id)) s->Info.TopMost = TopMost;
}

void THeadlessBackend::SetSurfaceDocked(LtSurface id, bool Docked) {
  if (Surface* s = Find(id)) s->Info.Docked = Docked;
}

void THeadlessBackend::RestackSurfaces(const std::vector<LtSurface>& TopToBottom) {
  FOrder.clear();
  // Unknown and hidden ids are dropped. A shown surface missing from the list leaves the stacking
  // until it is shown again.
  for (LtSurface id : TopToBottom)
    if (const Surface* s = Find(id); s && s->Visible) FOrder.push_back(id);
}

void THeadlessBackend::Present(LtSurface id, const TBitmap& Pixels, const TRegion& Dirty) {
  Surface* s = Find(id);
  if (!s) return;
  ++FPresents;
  // The screen's pixels: a window drawn at a display scale presents every stored pixel.
  if (s->Pixels.Width() != Pixels.DeviceWidth() || s->Pixels.Height() != Pixels.DeviceHeight())
    s->Pixels.SetSize(Pixels.DeviceWidth(), Pixels.DeviceHeight());
  for (const TRect& r0 : Dirty.Rects()) {
    TRect r = r0.Intersected(TRect(0, 0, Pixels.DeviceWidth(), Pixels.DeviceHeight()));
    if (r.IsEmpty()) continue;
    for (int y = r.Top; y < r.Bottom; ++y)
      std::memcpy(s->Pixels.ScanLine(y) + r.Left * 4, Pixels.ScanLine(y) + r.Left * 4,
                  static_cast<size_t>(r.Width()) * 4);
  }
}

bool THeadlessBackend::SetTrayIcon(int Id, const TBitmap* Icon, const std::string& Tip) {
  // operator[] creates the entry on first use. A null Icon keeps the previous image. The icon is
  // stored even when no tray is available, which only the return value reports.
  TrayIcon& t = FTray[Id];
  t.Tip = Tip;
  if (Icon) {
    t.Image = std::make_unique<TBitmap>();
    t.Image->Assign(*Icon);
  }
  return FTrayAvailable;
}

void THeadlessBackend::SetProgramIcon(const std::vector<const TBitmap*>& Images) {
  FProgramIcon.clear();
  for (const TBitmap* image : Images) {
    if (!image) continue;
    FProgramIcon.push_back(std::make_unique<TBitmap>());
    FProgramIcon.back()->Assign(*image);
  }
}

namespace {

void BlitSurface(TBitmap& out, const TBitmap& px, const TRect& bounds, const TRegion* shape) {
  TRect area = bounds.Intersected(TRect(0, 0, out.Width(), out.Height()));
  // The desktop is logical: a scaled surface shows the first stored pixel of each logical one.
  const double scale = px.Scale();
  for (int y = area.Top; y < area.Bottom; ++y) {
    int sy = y - bounds.Top;
    if (sy < 0 || sy >= px.Height()) continue;
    const uint8_t* src = px.ScanLine(LtScaleEdge(sy, scale));
    uint8_t* dst = out.ScanLine(y);
    auto copySpan = [&](int x0, int x1) {  // surface x
      for (int sx = x0; sx < x1; ++sx) {
        int dx = sx + bounds.Left;
        if (dx < area.Left || dx >= area.Right || sx >= px.Width()) continue;
        const int stored = LtScaleEdge(sx, scale);
        // The desktop bitmap is 24-bit, three bytes a pixel, and the surface is 32-bit, so the
        // fourth byte (alpha) is dropped.
        dst[dx * 3 + 0] = src[stored * 4 + 0];
        dst[dx * 3 + 1] = src[stored * 4 + 1];
        dst[dx * 3 + 2] = src[stored * 4 + 2];
      }
    };
    // Shape spans for row sy come in surface x, limited to 0 to the bounds' width; copySpan still
    // clips them to the desktop and to the stored width.
    if (shape)
      shape->ForEachSpan(sy, 0, bounds.Width(), copySpan);
    else
      copySpan(0, bounds.Width());
  }
}

void FillDesktop(TBitmap& out, int w, int h, const TRect& taskbar, TColor desk, TColor bar) {
  out.SetPixelFormat(pf24bit);
  out.SetSize(w, h);
  out.Canvas()->FillSolidRect(TRect(0, 0, w, h), desk);
  if (!taskbar.IsEmpty()) {
    out.Canvas()->FillSolidRect(taskbar, bar);
    // A one-pixel white line is drawn along the taskbar's top edge.
    out.Canvas()->FillSolidRect(TRect(taskbar.Left, taskbar.Top, taskbar.Right, taskbar.Top + 1),
                                RGB(255, 255, 255));
  }
}

}  // namespace

void THeadlessBackend::RenderDesktop(TBitmap& Out) const {
  FillDesktop(Out, FWidth, FHeight,
              FTaskbar > 0 ? TRect(0, FHeight - FTaskbar, FWidth, FHeight) : TRect(), FDesktopColor,
              FTaskbarColor);
  // The top-first order is walked backwards, so upper surfaces are painted over lower ones.
  for (auto it = FOrder.rbegin(); it != FOrder.rend(); ++it) {
    const Surface* s = Find(*it);
    if (!s || !s->Visible || s->Minimized) continue;
    BlitSurface(Out, s->Pixels, s->Bounds, s->HasShape ? &s->Shape : nullptr);
  }
}

const TBitmap* THeadlessBackend::SurfacePixels(LtSurface id) const {
  const Surface* s = Find(id);
  return s ? &s->Pixels : nullptr;
}

TRect THeadlessBackend::SurfaceBounds(LtSurface id) const {
  const Surface* s = Find(id);
  return s ? s->Bounds : TRect();
}

bool THeadlessBackend::SurfaceVisible(LtSurface id) const {
  const Surface* s = Find(id);
  return s && s->Visible;
}

bool THeadlessBackend::SurfaceMinimized(LtSurface id) const {
  const Surface* s = Find(id);
  return s && s->Minimized;
}

bool THeadlessBackend::SurfaceDocked(LtSurface id) const {
  const Surface* s = Find(id);
  return s && s->Info.Docked;
}

void LtRenderDesktop(TBitmap& Out) {
  ILtBackend* be = LtGetBackend();
  // Without a backend, the desktop is 1280 x 1024 with no taskbar.
  TRect scr = be ? be->ScreenRect() : TRect(0, 0, 1280, 1024);
  TRect bar = be ? be->TaskbarRect() : TRect();
  FillDesktop(Out, scr.Width(), scr.Height(), bar, RGB(58, 110, 165), RGB(212, 208, 200));
  std::vector<HWND> tops = LtTopLevelWindows();
  // The list is walked from its end, so earlier windows in it are drawn over later ones.
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    HWND w = *it;
    if (!IsWindowVisible(w) || IsIconic(w) || !LtSurfaceOfWindow(w)) continue;
    const TBitmap* px = LtWindowPixels(w);
    if (!px) continue;
    TRect r;
    GetWindowRect(w, &r);
    BlitSurface(Out, *px, r, LtWindowShape(w));
  }
}

std::string LtSaveImage(const TBitmap& Image, const std::string& Path) {
  TBitmap copy;
  copy.Assign(Image);
  // The work is done on a 24-bit copy, which leaves the caller's bitmap untouched and drops alpha.
  copy.SetPixelFormat(pf24bit);
  std::string ext = LowerCase(ExtractFileExt(Path));
  if (ext == ".png" && TPicture::IsRegisteredExtension("png")) {
    try {
      std::unique_ptr<TGraphic> g = TPicture::CreateGraphicForExtension("png");
      g->Assign(&copy);
      g->SaveToFile(Path);
      return Path;
    } catch (const std::exception&) {
      // fall back to BMP below
    }
  }
  std::string out = Path;
  // Only a .png name is changed, for example "shot.png" becomes "shot.bmp". Any other extension is
  // saved as BMP under the name given.
  if (ext == ".png") out = Path.substr(0, Path.size() - 4) + ".bmp";
  try {
    copy.SaveToFile(out);
  } catch (const std::exception&) {
    return "";
  }
  return out;
}

ILtBackend::LtHotkeyResult THeadlessBackend::SetGlobalHotkey(int VirtualKey, unsigned Modifiers,
                                                             LtHotkeyPressed OnPressed) {
  // Every call first clears the old registration, so a taken combination or a zero key leaves no
  // hotkey; key 0 just unregisters and reports Registered.
  FHotkey = {0, 0};
  FHotkeyPressed = nullptr;
  if (!VirtualKey) return LtHotkeyResult::Registered;
  if (FHeldElsewhere == std::pair<int, unsigned>{VirtualKey, Modifiers})
    return LtHotkeyResult::Taken;
  FHotkey = {VirtualKey, Modifiers};
  FHotkeyPressed = std::move(OnPressed);
  return LtHotkeyResult::Registered;
}

bool THeadlessBackend::PressHotkey(int VirtualKey, unsigned Modifiers) {
  if (!FHotkeyPressed || FHotkey != std::pair<int, unsigned>{VirtualKey, Modifiers}) return false;
  // The handler runs at the next pump, not inside this call. It is copied first, so a handler that
  // registers again does not destroy itself while running.
  Enqueue([this](ILtBackendSink&) {
    if (auto pressed = FHotkeyPressed) pressed();
  });
  return true;
}

std::vector<LtMonitor> THeadlessBackend::Monitors() {
  // With no monitors set, the whole screen is the one monitor. Otherwise each monitor's work area
  // is its rectangle with the bottom taskbar strip taken off through LtWorkAreaOf.
  if (FMonitors.empty()) return {{ScreenRect(), WorkArea()}};
  std::vector<LtMonitor> out;
  const std::vector<LtStrut> taskbar{{LtStrut::Bottom, TaskbarRect()}};
  for (const TRect& m : FMonitors) out.push_back({m, LtWorkAreaOf(m, taskbar)});
  return out;
}

void THeadlessBackend::SetMonitors(std::vector<TRect> Monitors) {
  FMonitors = std::move(Monitors);
  // Sinks hear of the change only when the queue is next pumped.
  Enqueue([](ILtBackendSink& sink) { sink.MonitorsChanged(); });
}

void THeadlessBackend::SetDesktopScale(double Scale) {
  FDesktopScale = Scale;
  // As with monitors, the new scale is readable at once, but the event reaches the sink at the
  // next pump.
  Enqueue([](ILtBackendSink& Sink) { Sink.DesktopScaleChanged(); });
}
