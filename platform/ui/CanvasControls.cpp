// The controls with a canvas: TGraphicControl paints on its parent's surface, TCustomControl on
// its own window.
#include "platform/ui/Controls.h"

namespace {

TBitmap& ScratchSurface() {
  static TBitmap b(1, 1, pf32bit);
  return b;
}

// A canvas asked for while the control has nowhere to draw still measures text and keeps its
// pen, brush and font; what is drawn on it goes nowhere.
void AimAtScratch(TCanvas& Canvas) {
  if (Canvas.Target()) return;
  Canvas.SetTarget(&ScratchSurface());
  TRegion none;
  Canvas.SetSystemClip(&none);
}

}  // namespace

// --- TGraphicControl -----------------------------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::ReleaseCanvas() {
  if (!FPainting) FCanvas->SetTarget(nullptr);
}

TCanvas* TGraphicControl::Canvas() {
  if (FPainting) return FCanvas.get();
  if (FParent && FParent->HandleAllocated() && FParent->Showing()) {
    HDC dc = GetDC(FParent->Handle());
    dc->MoveWindowOrg(FLeft, FTop);
    dc->IntersectClipRect(TRect(0, 0, FWidth, FHeight));
    FCanvas->AdoptDC(*dc);
    ReleaseDC(FParent->Handle(), dc);
  } else {
    AimAtScratch(*FCanvas);
  }
  return FCanvas.get();
}

void TGraphicControl::Dispatch(TMessage& M) {
  if (M.Msg == WM_PAINT) {
    auto* dc = reinterpret_cast<HDC>(M.WParam);
    if (dc) LtPaintThroughCanvas(*FCanvas, dc, FPainting, [this] { Paint(); });
    return;
  }
  TControl::Dispatch(M);
}

// --- TCustomControl ------------------------------------------------------------------------------

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {}

TCustomControl::~TCustomControl() {
  // the window goes before the canvas that may point into its pixels
  DestroyHandle();
}

void TCustomControl::ReleaseCanvas() {
  if (!FPainting) FCanvas->SetTarget(nullptr);
}

TCanvas* TCustomControl::Canvas() {
  if (FPainting) return FCanvas.get();
  if (FHandle && FShowing) {
    HDC dc = GetDC(FHandle);
    FCanvas->AdoptDC(*dc);
    ReleaseDC(FHandle, dc);
  } else {
    AimAtScratch(*FCanvas);
  }
  return FCanvas.get();
}

void LtPaintThroughCanvas(TCanvas& Canvas, HDC DC, bool& Painting,
                          const std::function<void()>& Paint) {
  Canvas.AdoptDC(*DC);
  Painting = true;
  try {
    Paint();
  } catch (...) {
    Painting = false;
    Canvas.SetTarget(nullptr);
    throw;
  }
  Painting = false;
  Canvas.SetTarget(nullptr);
}

void TCustomControl::PaintWindow(HDC DC) {
  LtPaintThroughCanvas(*FCanvas, DC, FPainting, [this] { Paint(); });
}
