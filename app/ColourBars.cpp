/*
 * Creates the hue, saturation and brightness track bars with one common setup: each is owned by
 * Owner, placed in Parent, given its colour style and range, and handed back in a TColourBars. No
 * change handlers are attached here.
 */
#include "app/ColourBars.h"

#include "catalogue/ToolsConfig.h"
#include "controls/LtTrackBar.h"

namespace {

TLtTrackBar* MakeBar(TComponent* Owner, TWinControl* Parent, const TRect& R, TLtHSVStyle Style,
                     int Min, int Max) {
  auto* bar = new TLtTrackBar(Owner);
  bar->SetParent(Parent);
  bar->SetBounds(R.Left, R.Top, R.Width(), R.Height());
  bar->SetHSVStyle(Style);
  bar->SetMax(Max);
  bar->SetMin(Min);
  return bar;
}

}  // namespace

TColourBars MakeColourBars(TComponent* Owner, TWinControl* Parent, const TRect& HueBounds,
                           const TRect& SaturationBounds, const TRect& BrightnessBounds) {
  TColourBars bars;
  bars.Hue = MakeBar(Owner, Parent, HueBounds, HSV_H, 0, 359);
  bars.Saturation = MakeBar(Owner, Parent, SaturationBounds, HSV_SV, 0, kSaturationBarMax);
  // The brightnesses ClampBrightness allows: darker would make the skin unreadable.
  bars.Brightness = MakeBar(Owner, Parent, BrightnessBounds, HSV_SV, 146, 250);
  // The brightness bar starts at its minimum, 146, and is shaded from grey to white. Hue and
  // saturation keep the bar's default position.
  bars.Brightness->SetPosition(bars.Brightness->Min());
  bars.Brightness->SetStartColor(RGB(109, 109, 109));
  bars.Brightness->SetEndColor(clWhite);
  return bars;
}
