#pragma once
// The three bars that recolour the skin (hue, saturation, brightness), made alike wherever they
// appear: the main window's colour panel and the settings dialog.
#include "platform/gfx/Types.h"

class TComponent;
class TWinControl;
class TLtTrackBar;

struct TColourBars {
  TLtTrackBar* Hue = nullptr;         // 0..359 over the hue spectrum
  TLtTrackBar* Saturation = nullptr;  // 0..250, the inverse of the skin's saturation
  TLtTrackBar* Brightness = nullptr;  // 146..250, from grey to white
};

// Makes the bars in Parent at the given rectangles (parent coordinates), owned by Owner.
TColourBars MakeColourBars(TComponent* Owner, TWinControl* Parent, const TRect& HueBounds,
                           const TRect& SaturationBounds, const TRect& BrightnessBounds);
