// Painting a windowed control: its own window, then its windowless children on top, straight
// into the window or through a buffer the size of the part being repainted.
#include "platform/ui/Controls.h"

#include <algorithm>

#include "platform/ui/PaintBuffers.h"

void TWinControl::PaintWindow(HDC DC) {
  TMessage m;
  m.Msg = WM_PAINT;
  m.WParam = reinterpret_cast<WPARAM>(DC);
  DefaultHandler(m);
}

void TWinControl::PaintControls(HDC DC, TControl* First) {
  size_t start = 0;
  if (First) {
    auto it = std::find(FControls.begin(), FControls.end(), First);
    if (it != FControls.end()) start = static_cast<size_t>(it - FControls.begin());
  }
  std::vector<TControl*> list(FControls.begin() + static_cast<long>(start), FControls.end());
  for (TControl* c : list) {
    if (!c->FVisible || c->FParent != this) continue;
    if (!DC->RectVisible(c->BoundsRect())) continue;
    int saved = DC->SaveDC();
    DC->MoveWindowOrg(c->FLeft, c->FTop);
    DC->IntersectClipRect(TRect(0, 0, c->FWidth, c->FHeight));
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    DC->RestoreDC(saved);
  }
}

void TWinControl::PaintHandler(TMessage& M) {
  PAINTSTRUCT ps;
  HDC dc = reinterpret_cast<HDC>(M.WParam);
  bool own = dc == nullptr;
  if (own) dc = BeginPaint(Handle(), &ps);
  try {
    int saved = dc->SaveDC();
    bool any = false;
    for (TControl* c : FControls)
      if (c->FVisible && c->FControlStyle.Contains(csOpaque)) {
        dc->ExcludeClipRect(c->BoundsRect());
        any = true;
      }
    if (!any || !dc->Clip().IsEmpty()) PaintWindow(dc);
    dc->RestoreDC(saved);
    PaintControls(dc, nullptr);
  } catch (...) {
    if (own) EndPaint(FHandle, &ps);
    throw;
  }
  if (own) EndPaint(FHandle, &ps);
}

void TWinControl::WMPaint(TMessage& M) {
  if (FDoubleBuffered && M.WParam == 0 && FHandle)
    PaintDoubleBuffered();
  else
    PaintHandler(M);
}

// A double-buffered control's buffer is erased with the buffer as both WParam and LParam; the
// erase sent for the window itself is left alone, since the buffer covers it.
void TWinControl::WMEraseBkgnd(TMessage& M) {
  if (!FDoubleBuffered || M.WParam == static_cast<WPARAM>(M.LParam)) {
    auto* dc = reinterpret_cast<HDC>(M.WParam);
    dc->FillSolidRect(ClientRect(), ColorToRGB(FColor));
  }
  M.Result = 1;
}

void TWinControl::PaintDoubleBuffered() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(FHandle, &ps);
  TRegion clip = dc->Clip();
  TPoint o = dc->Origin();
  clip.Offset(-o.X, -o.Y);  // client coordinates
  clip = clip.Intersect(ClientRect());
  // Only the part being repainted is buffered: a hover change repaints a row or two, and a
  // buffer the size of the whole control would be allocated, filled and copied for nothing.
  // The buffer's canvas keeps client coordinates through its window origin.
  const TRect box = clip.Bounds();
  if (!clip.IsEmpty()) {
    TPaintBuffer mem(box.Width(), box.Height(), true);
    TCanvas* mdc = mem.Bitmap().Canvas();
    mdc->SetWindowOrg(box.Left, box.Top);
    TRegion memClip = clip;
    memClip.Offset(-box.Left, -box.Top);  // clip regions are in the buffer's pixels
    mdc->SelectClipRgn(&memClip);
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(mdc), reinterpret_cast<LPARAM>(mdc));
    TMessage pm;
    pm.Msg = WM_PAINT;
    pm.WParam = reinterpret_cast<WPARAM>(mdc);
    try {
      PaintHandler(pm);
    } catch (...) {
      EndPaint(FHandle, &ps);
      throw;
    }
    mdc->SelectClipRgn(nullptr);
    BitBlt(dc, box.Left, box.Top, box.Width(), box.Height(), mdc, box.Left, box.Top, SRCCOPY);
  }
  EndPaint(FHandle, &ps);
}
