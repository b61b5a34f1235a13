// Painting a windowed control: its own window, then its windowless children on top.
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
