// TCanvas text calls: measuring and drawing go through the font engine.
#include "platform/gfx/FontEngine.h"
#include "platform/gfx/Graphics.h"

TSize TCanvas::TextExtent(std::string_view Text) {
  return LtMeasureText(FFont, Text);
}

void TCanvas::TextOut(int X, int Y, std::string_view Text) {
  TSize ext = LtMeasureText(FFont, Text);
  // Opaque background mode: a solid brush paints the text cell first.
  if (FBrush.Style() != bsClear) FillSolidRect(Bounds(X, Y, ext.cx, ext.cy), FBrush.Color());
  LtDrawTextLine(*this, X, Y, Text, FFont, FFont.Color());
  MoveTo(X + ext.cx, Y);
}

void TCanvas::TextRect(const TRect& R, int X, int Y, std::string_view Text) {
  // Clip to R for this call only, then put the previous clip region back.
  bool hadClip = FHasClipRgn;
  TRegion saved = FClipRgn;
  IntersectClipRect(R);
  if (FBrush.Style() != bsClear) FillSolidRect(R, FBrush.Color());
  LtDrawTextLine(*this, X, Y, Text, FFont, FFont.Color());
  FHasClipRgn = hadClip;
  FClipRgn = std::move(saved);
  Invalidate();
}
