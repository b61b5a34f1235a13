/*
 * Keeps the program-wide display scale and converts between logical and device pixels: edges scale
 * to the nearest device pixel with halves away from zero, and device coordinates map back with
 * floor for left and top and ceil for right and bottom.
 */
#include "platform/gfx/Scale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
double GScale = 1.0;
}

double LtRoundScale(double Raw) {
  // A non-finite scale falls back to 1. Example: 1.98 x 4 = 7.92 rounds to 8, giving 2.0.
  if (!std::isfinite(Raw)) return kLtMinScale;
  return std::clamp(std::round(Raw * 4.0) / 4.0, kLtMinScale, kLtMaxScale);
}

double LtDisplayScale() {
  return GScale;
}

void LtSetDisplayScale(double Scale) {
  GScale = LtRoundScale(Scale);
}

int LtScaleEdge(int V, double Scale) {
  if (Scale == 1.0) return V;
  const double d = V * Scale;
  // Example: 3 at scale 1.5 is 4.5, giving 5; -3 gives -5.
  return static_cast<int>(d < 0 ? -std::floor(-d + 0.5) : std::floor(d + 0.5));
}

TRect LtScaleRect(const TRect& R, double Scale) {
  if (Scale == 1.0) return R;
  return TRect(LtScaleEdge(R.Left, Scale), LtScaleEdge(R.Top, Scale), LtScaleEdge(R.Right, Scale),
               LtScaleEdge(R.Bottom, Scale));
}

TRegion LtScaleRegion(const TRegion& R, double Scale) {
  if (Scale == 1.0 || R.IsEmpty()) return R;
  std::vector<TRect> rects;
  rects.reserve(R.Rects().size());
  for (const TRect& r : R.Rects()) rects.push_back(LtScaleRect(r, Scale));
  // The rectangles are scaled one by one and unioned again to rebuild the banded form.
  return TRegion::FromRects(rects);
}

int LtUnscaleCoord(int V, double Scale) {
  if (Scale == 1.0) return V;
  // floor, not truncation: device -1 at scale 2 is logical -1, not 0.
  return static_cast<int>(std::floor(V / Scale));
}

TPoint LtUnscalePoint(const TPoint& P, double Scale) {
  return {LtUnscaleCoord(P.X, Scale), LtUnscaleCoord(P.Y, Scale)};
}

TRect LtUnscaleRect(const TRect& R, double Scale) {
  if (Scale == 1.0) return R;
  // Example: device [3,5) at scale 2 gives logical [1,3).
  return TRect(LtUnscaleCoord(R.Left, Scale), LtUnscaleCoord(R.Top, Scale),
               static_cast<int>(std::ceil(R.Right / Scale)),
               static_cast<int>(std::ceil(R.Bottom / Scale)));
}
