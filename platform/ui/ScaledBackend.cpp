/*
 * Wraps an inner backend and converts between logical pixels above it and device pixels below it,
 * using the display scale that LtDisplayScale returns at each call. Requests going inward have
 * their rectangles, regions and points scaled up before they reach FInner. Events coming back from
 * the inner backend are scaled down and passed to FSink. Screen and monitor areas shrink to whole
 * logical pixels, window bounds round to the nearest pixel, and exposed areas go through
 * LtUnscaleRect.
 */
#include "platform/ui/ScaledBackend.h"

#include <cmath>

#include "platform/gfx/Graphics.h"
#include "platform/gfx/Scale.h"

namespace {

double S() {
  return LtDisplayScale();
}

TPoint ToDevice(TPoint P) {
  return {LtScaleEdge(P.X, S()), LtScaleEdge(P.Y, S())};
}

TPoint ToLogical(TPoint P) {
  return LtUnscalePoint(P, S());
}

int RoundDiv(int V, double Scale) {
  // Rounds halves away from zero, as std::lround does.
  return static_cast<int>(std::lround(V / Scale));
}

}  // namespace

TRect TLtScaledBackend::DeviceBounds(const TRect& Logical, double Scale) {
  // Position and size are scaled separately, so the device width follows the logical width rather
  // than the difference of two scaled edges.
  return Bounds(LtScaleEdge(Logical.Left, Scale), LtScaleEdge(Logical.Top, Scale),
                LtScaleEdge(Logical.Width(), Scale), LtScaleEdge(Logical.Height(), Scale));
}

TRect TLtScaledBackend::LogicalBounds(const TRect& Device, double Scale) {
  if (Scale == 1.0) return Device;
  // Position and size each round to the nearest logical pixel: at scale 1.5 a device left of 15
  // gives 10, and a width of 151 gives 101.
  return Bounds(RoundDiv(Device.Left, Scale), RoundDiv(Device.Top, Scale),
                RoundDiv(Device.Width(), Scale), RoundDiv(Device.Height(), Scale));
}

// Screen areas shrink to the logical pixels wholly inside them: a window placed in the logical
// work area never reaches under a panel.
static TRect InnerLogical(const TRect& Device) {
  const double s = S();
  if (s == 1.0 || Device.IsEmpty()) return Device;
  // Left and Top round up while Right and Bottom round down: at scale 1.5 a device bottom of 1040
  // becomes 693, so no logical row reaches partly under a panel.
  return TRect(static_cast<int>(std::ceil(Device.Left / s)),
               static_cast<int>(std::ceil(Device.Top / s)),
               static_cast<int>(std::floor(Device.Right / s)),
               static_cast<int>(std::floor(Device.Bottom / s)));
}

TRect TLtScaledBackend::ScreenRect() {
  return InnerLogical(FInner.ScreenRect());
}
TRect TLtScaledBackend::WorkArea() {
  return InnerLogical(FInner.WorkArea());
}
TRect TLtScaledBackend::TaskbarRect() {
  // The panel itself: every logical pixel it touches.
  return LtUnscaleRect(FInner.TaskbarRect(), S());
}
std::vector<LtMonitor> TLtScaledBackend::Monitors() {
  std::vector<LtMonitor> out = FInner.Monitors();
  for (LtMonitor& m : out) {
    m.Bounds = InnerLogical(m.Bounds);
    m.WorkArea = InnerLogical(m.WorkArea);
  }
  return out;
}

LtSurface TLtScaledBackend::CreateSurface(const LtSurfaceInfo& Info) {
  LtSurfaceInfo device = Info;
  // Only the bounds are converted; the rest of the surface description passes on as given.
  device.Bounds = DeviceBounds(Info.Bounds, S());
  return FInner.CreateSurface(device);
}

void TLtScaledBackend::SetSurfaceBounds(LtSurface Surface, const TRect& Bounds) {
  FInner.SetSurfaceBounds(Surface, DeviceBounds(Bounds, S()));
}

void TLtScaledBackend::SetSurfaceShape(LtSurface Surface, const TRegion* Shape) {
  // A null shape is passed through unchanged, and so is any shape at scale 1.
  if (!Shape || S() == 1.0) return FInner.SetSurfaceShape(Surface, Shape);
  const TRegion device = LtScaleRegion(*Shape, S());
  FInner.SetSurfaceShape(Surface, &device);
}

void TLtScaledBackend::Present(LtSurface Surface, const TBitmap& Pixels, const TRegion& Dirty) {
  // The dirty region is scaled by the scale the bitmap was drawn at, not by the current display
  // scale.
  if (Pixels.Scale() == 1.0) return FInner.Present(Surface, Pixels, Dirty);
  FInner.Present(Surface, Pixels, LtScaleRegion(Dirty, Pixels.Scale()));
}

TPoint TLtScaledBackend::PointerPos() {
  return ToLogical(FInner.PointerPos());
}

void TLtScaledBackend::SetPointerPos(TPoint Screen) {
  FInner.SetPointerPos(ToDevice(Screen));
}

void TLtScaledBackend::SetPopupGrab(LtSurface Surface, LtOutsidePress OnOutsidePress) {
  // A null callback is passed on as null; otherwise the wrapper converts each outside press to
  // logical pixels before reporting it.
  if (!OnOutsidePress) return FInner.SetPopupGrab(Surface, nullptr);
  FInner.SetPopupGrab(Surface,
                      [Report = std::move(OnOutsidePress)](LtPointerButton Button, TPoint Screen) {
                        Report(Button, ToLogical(Screen));
                      });
}

void TLtScaledBackend::PointerMoved(TPoint Screen) {
  FSink.PointerMoved(ToLogical(Screen));
}
void TLtScaledBackend::PointerButton(LtPointerButton Button, bool Down, TPoint Screen) {
  FSink.PointerButton(Button, Down, ToLogical(Screen));
}
void TLtScaledBackend::PointerWheel(int Delta, TPoint Screen) {
  FSink.PointerWheel(Delta, ToLogical(Screen));
}
void TLtScaledBackend::SurfaceExposed(LtSurface Surface, const TRect& Area) {
  // Exposed areas use the same conversion as the taskbar rectangle, while SurfaceMoved below
  // rounds through LogicalBounds.
  FSink.SurfaceExposed(Surface, LtUnscaleRect(Area, S()));
}
void TLtScaledBackend::SurfaceMoved(LtSurface Surface, const TRect& Bounds) {
  FSink.SurfaceMoved(Surface, LogicalBounds(Bounds, S()));
}
void TLtScaledBackend::TrayEvent(int Id, LtTrayEventKind Kind, LtPointerButton Button,
                                 TPoint Screen) {
  FSink.TrayEvent(Id, Kind, Button, ToLogical(Screen));
}
bool TLtScaledBackend::DropQuery(TPoint Screen) {
  return FSink.DropQuery(ToLogical(Screen));
}
void TLtScaledBackend::FilesDropped(TPoint Screen, const std::string& UriList) {
  FSink.FilesDropped(ToLogical(Screen), UriList);
}
