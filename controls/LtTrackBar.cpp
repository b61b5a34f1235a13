#include "controls/LtTrackBar.h"

#include "platform/base/SysUtils.h"
#include "skin/HSVLibrary.h"
#include "skin/LtCommonFuncs.h"

namespace {

// The thumb image's size when the skin has none (it always has one).
constexpr int kDefaultThumbWidth = 10;
constexpr int kDefaultThumbHeight = 19;
constexpr int kTrackHeight = 6;
// What the canvas answers for a pixel outside the area this paint may touch.
constexpr TColor kNoPixel = -1;

// The hue spectrum: full value, a paler ring round the edge so the track
// reads as a rounded bar.
constexpr int kRingSaturation = 180;
constexpr int kInnerSaturation = 255;

TColor HSVColor(int H, int S, int V) {
  TRGBTriple rgb;
  HSVToRGB(H, S, V, rgb);
  return RGB(rgb.rgbtRed, rgb.rgbtGreen, rgb.rgbtBlue);
}

void Blend(TCanvas* Canvas, int X, int Y, TColor Toward, int Percent) {
  const TColor old = Canvas->Pixels(X, Y);
  if (old == kNoPixel) return;  // outside what this paint may touch
  Canvas->SetPixels(X, Y, MixColor(old, Toward, Percent));
}

}  // namespace

TLtTrackBar::TLtTrackBar(TComponent* AOwner) : TLtGraphicControl(AOwner) {
  // The parent shows round the track and the thumb.
  SetControlStyle(ControlStyle() - csOpaque);
  UseSkinPart("trackbarDrag");
  SetBounds(Left(), Top(), ThumbWidth() + 124, ThumbHeight());
  FThumbCentre = ThumbWidth() / 2;
}

int TLtTrackBar::ThumbWidth() const {
  return FSkinManager != nullptr && !FSkinManager->PartEmpty() ? FSkinManager->PartWidth() : kDefaultThumbWidth;
}

int TLtTrackBar::ThumbHeight() const {
  return FSkinManager != nullptr && !FSkinManager->PartEmpty() ? FSkinManager->PartHeight() : kDefaultThumbHeight;
}

void TLtTrackBar::RepaintIfPlaced() {
  if (Parent() != nullptr) Invalidate();
}

void TLtTrackBar::PlaceThumb() {
  const int half = ThumbWidth() / 2;
  const int travel = Width() - ThumbWidth();
  // A degenerate range or a bar no wider than its thumb keeps the thumb at
  // the left end instead of dividing by zero.
  if (FMax == FMin || travel <= 0) {
    FThumbCentre = half;
    return;
  }
  // In 64 bits: a range spanning most of the integers must not overflow.
  const long long range = static_cast<long long>(FMax) - FMin;
  FThumbCentre = half + static_cast<int>((static_cast<long long>(FPosition) - FMin) * travel / range);
}

void TLtTrackBar::SetHSVStyle(TLtHSVStyle Value) {
  if (FHSVStyle == Value) return;
  FHSVStyle = Value;
  if (Value == HSV_H || Value == HSV_SV) {
    FMin = 0;
    SetMax(Value == HSV_H ? 359 : 255);
  }
  // A hue bar whose range stayed the same still needs its spectrum.
  RepaintIfPlaced();
}

void TLtTrackBar::SetFrameColor(TColor Value) {
  if (FFrameColor == Value) return;
  FFrameColor = Value;
  RepaintIfPlaced();
}

void TLtTrackBar::SetStartColor(TColor Value) {
  if (FStartColor == Value) return;
  FStartColor = Value;
  if (FHSVStyle != HSV_H) RepaintIfPlaced();
}

void TLtTrackBar::SetEndColor(TColor Value) {
  if (FEndColor == Value) return;
  FEndColor = Value;
  if (FHSVStyle != HSV_H) RepaintIfPlaced();
}

void TLtTrackBar::SetMax(int Value) {
  if (FMax == Value) return;
  FMax = Value;
  if (FPosition > FMax) FPosition = FMax;
  PlaceThumb();
  RepaintIfPlaced();
}

void TLtTrackBar::SetMin(int Value) {
  if (FMin == Value) return;
  FMin = Value;
  if (FPosition < FMin) FPosition = FMin;
  PlaceThumb();
  RepaintIfPlaced();
}

void TLtTrackBar::SetPosition(int Value) {
  if (Value > FMax) Value = FMax;
  if (Value < FMin) Value = FMin;
  if (Value == FPosition) return;
  FPosition = Value;
  PlaceThumb();
  RepaintIfPlaced();
  if (OnChange) OnChange(this);
}

void TLtTrackBar::SetParent(TWinControl* AParent) {
  TLtGraphicControl::SetParent(AParent);
  // Every drag step repaints the track on the parent: without a back
  // buffer the parent's background would flash through.
  if (AParent != nullptr) AParent->SetDoubleBuffered(true);
}

void TLtTrackBar::Resize() {
  TLtGraphicControl::Resize();
  PlaceThumb();
  RepaintIfPlaced();
}

void TLtTrackBar::PaintHueTrack(TCanvas* Canvas, const TRect& Track) {
  const int L = Track.Left, T = Track.Top, R = Track.Right, B = Track.Bottom;
  const int span = Width() - 2;
  for (int x = L + 1; x <= R - 2; ++x) {
    int hue = MulDiv(360, x, span);
    if (hue >= 360 || hue < 0) hue = 0;  // 360 degrees is red again
    const bool ringColumn = x == L + 1 || x == R - 2;
    const TColor ring = HSVColor(hue, kRingSaturation, 255);
    const TColor inner = ringColumn ? ring : HSVColor(hue, kInnerSaturation, 255);
    for (int y = T + 1; y <= B - 2; ++y) Canvas->SetPixels(x, y, y == T + 1 || y == B - 2 ? ring : inner);
  }
}

void TLtTrackBar::PaintGradientTrack(TCanvas* Canvas, const TRect& Track) {
  const int L = Track.Left, T = Track.Top, R = Track.Right, B = Track.Bottom;
  if (FStartColor == FEndColor) {
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(FStartColor);
    Canvas->FillRect(Track);
  } else {
    // The helper starts its first colour at the right-hand end.
    GradientFill(Canvas, Track, LtGradientHorizontal, 1, FEndColor, FStartColor);
  }
  // A light inner ring gives the bar some depth.
  for (int y = T + 1; y <= B - 2; ++y) {
    Blend(Canvas, L + 1, y, clWhite, 30);
    Blend(Canvas, R - 2, y, clWhite, 30);
  }
  for (int x = L + 2; x <= R - 3; ++x) {
    Blend(Canvas, x, T + 1, clWhite, 30);
    Blend(Canvas, x, B - 2, clWhite, 30);
  }
}

void TLtTrackBar::Paint() {
  TCanvas* canvas = Canvas();
  const int W = Width(), H = Height();
  const int TW = ThumbWidth(), TH = ThumbHeight();
  const int L = TW / 2, R = W - TW / 2, T = (H - kTrackHeight) / 2, B = T + kTrackHeight;
  const TRect track = Rect(L, T, R, B);
  const TPoint corners[4] = {{L, T}, {R - 1, T}, {R - 1, B - 1}, {L, B - 1}};
  const TPoint innerCorners[4] = {{L + 1, T + 1}, {R - 2, T + 1}, {R - 2, B - 2}, {L + 1, B - 2}};
  // What the parent painted under the frame's corners, for the rounding.
  TColor under[4];
  for (int i = 0; i < 4; ++i) under[i] = canvas->Pixels(corners[i].X, corners[i].Y);

  if (R - L >= 4) {
    if (FHSVStyle == HSV_H)
      PaintHueTrack(canvas, track);
    else
      PaintGradientTrack(canvas, track);
    for (const TPoint& p : innerCorners) Blend(canvas, p.X, p.Y, FFrameColor, 50);
  }

  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(FFrameColor);
  canvas->FrameRect(track);
  for (int i = 0; i < 4; ++i)
    if (under[i] != kNoPixel) canvas->SetPixels(corners[i].X, corners[i].Y, MixColor(under[i], FFrameColor, 30));

  if (FSkinManager != nullptr) {
    const int left = FThumbCentre < TW / 2 ? 0 : FThumbCentre - TW / 2;
    const int top = (H - TH) / 2;
    FSkinManager->DrawPart(canvas, Rect(0, 0, TW, TH), Bounds(left, top, TW, TH));
  }
}

void TLtTrackBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TLtGraphicControl::MouseDown(Button, Shift, X, Y);
  // A press anywhere starts a relative drag: the thumb does not jump.
  FDragging = Button == mbLeft;
  if (FDragging) FLastX = X;
}

void TLtTrackBar::MouseMove(TShiftState Shift, int X, int Y) {
  TLtGraphicControl::MouseMove(Shift, X, Y);
  if (!FDragging) return;
  const int half = ThumbWidth() / 2;
  const int travel = Width() - ThumbWidth();
  FThumbCentre += X - FLastX;
  if (FThumbCentre < 0)
    FThumbCentre = 0;
  else if (FThumbCentre > Width() - half)
    FThumbCentre = Width() - half;
  FLastX = X;
  const long long value =
      travel <= 0 ? FMin : (static_cast<long long>(FMax) - FMin) * (FThumbCentre - half) / travel + FMin;
  if (value < FMin || value > FMax) {
    // Past an end: the value stops at the bound. When a fast move jumped
    // there from inside the range, the listener must still hear of it, or
    // the colour it shows would stay behind the bar.
    const int bound = value < FMin ? FMin : FMax;
    if (bound == FPosition) return;
    FPosition = bound;
  } else {
    FPosition = static_cast<int>(value);
  }
  // Every step inside the range reports, even with the same value: the
  // colour panel re-applies the scheme as the pointer moves.
  RepaintIfPlaced();
  if (OnChange) OnChange(this);
}

void TLtTrackBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TLtGraphicControl::MouseUp(Button, Shift, X, Y);
  FDragging = false;
}
