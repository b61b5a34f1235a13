// TCanvas: shapes, pixels, clipping, origins and saved states. Block transfers live in Gdi.cpp,
// text in CanvasText.cpp.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/Scale.h"

namespace {

// "No clip region" as a rectangle larger than any surface, so that IntersectClipRect and friends
// can start from it without knowing the target's size.
constexpr int kHuge = 1 << 28;
// Starting point for ExtSelectClipRgn when no clip region is set, so that, for example, RGN_DIFF
// excludes a rectangle from "everything".
constexpr TRect kEverything{-kHuge, -kHuge, kHuge, kHuge};

// Field order matches the stored B, G, R bytes.
struct Rgb {
  uint8_t B, G, R;
};

Rgb ToRgb(TColor c) {
  c = ColorToRGB(c);
  return {static_cast<uint8_t>(GetBValue(c)), static_cast<uint8_t>(GetGValue(c)),
          static_cast<uint8_t>(GetRValue(c))};
}

// Applies a pen mode with colour c to pixels [x0, x1) of a row.
void PenSpan(uint8_t* row, int x0, int x1, int bpp, Rgb c, TPenMode mode) {
  // Modes share code by falling through. Black, white and the inverted pen colour are chosen
  // first, then written by the pmCopy branch.
  uint8_t* p = row + x0 * bpp;
  int n = x1 - x0;
  switch (mode) {
    case pmNop:
      return;
    case pmBlack:
      c = {0, 0, 0};
      [[fallthrough]];
    case pmWhite:
      if (mode == pmWhite) c = {255, 255, 255};
      [[fallthrough]];
    case pmNotCopy:
      if (mode == pmNotCopy)
        c = {static_cast<uint8_t>(~c.B), static_cast<uint8_t>(~c.G), static_cast<uint8_t>(~c.R)};
      [[fallthrough]];
    case pmCopy:
      // On a little-endian machine v lands as B, G, R, 0, so 32-bit copies clear alpha like the
      // other writers.
      if (bpp == 4) {
        uint32_t v = c.B | (c.G << 8) | (c.R << 16);
        for (int i = 0; i < n; ++i) std::memcpy(p + i * 4, &v, 4);
      } else {
        for (int i = 0; i < n; ++i, p += 3) {
          p[0] = c.B;
          p[1] = c.G;
          p[2] = c.R;
        }
      }
      return;
    // Not is XOR with white, that is, every colour bit inverted.
    case pmNot:
      c = {255, 255, 255};
      [[fallthrough]];
    case pmXor:
      for (int i = 0; i < n; ++i, p += bpp) {
        p[0] ^= c.B;
        p[1] ^= c.G;
        p[2] ^= c.R;
        if (bpp == 4) p[3] = 0;
      }
      return;
    case pmNotXor:
      for (int i = 0; i < n; ++i, p += bpp) {
        p[0] = static_cast<uint8_t>(~(p[0] ^ c.B));
        p[1] = static_cast<uint8_t>(~(p[1] ^ c.G));
        p[2] = static_cast<uint8_t>(~(p[2] ^ c.R));
        if (bpp == 4) p[3] = 0;
      }
      return;
  }
}

// Dash patterns of cosmetic pens, in pixels on/off.
const std::vector<int>& PenPattern(TPenStyle s) {
  // Lengths alternate on and off, starting with on. Styles without a pattern, including
  // psInsideFrame, draw solid.
  static const std::vector<int> none, dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6},
      dashDotDot{9, 3, 3, 3, 3, 3};
  switch (s) {
    case psDash:
      return dash;
    case psDot:
      return dot;
    case psDashDot:
      return dashDot;
    case psDashDotDot:
      return dashDotDot;
    default:
      return none;
  }
}

}  // namespace

// One SaveDC snapshot. Pen, brush and font are owned copies filled by Assign, so later changes to
// the canvas's own objects do not reach them.
struct TCanvas::State {
  TPoint PenPos, WindowOrg, ViewportOrg;
  bool HasClipRgn = false;
  TRegion ClipRgn;
  std::unique_ptr<TPen> Pen = std::make_unique<TPen>();
  std::unique_ptr<TBrush> Brush = std::make_unique<TBrush>();
  std::unique_ptr<TFont> Font = std::make_unique<TFont>();
  TCopyMode CopyMode = cmSrcCopy;
  int StretchMode = COLORONCOLOR;
};

TCanvas::TCanvas() = default;
TCanvas::TCanvas(TBitmap* ATarget) : FTarget(ATarget) {}
TCanvas::~TCanvas() = default;

// Everything tied to the old target is dropped: origins, both clips and every saved state.
void TCanvas::SetTarget(TBitmap* ATarget) {
  FTarget = ATarget;
  FWindowOrg = {};
  FViewportOrg = {};
  FHasClipRgn = false;
  FClipRgn.Clear();
  FHasSystemClip = false;
  FSystemClip.Clear();
  FSaved.clear();
  Invalidate();
}

// --- clipping ------------------------------------------------------------------------------------

void TCanvas::UpdateClip() const {
  // The effective clip is the target bounds, intersected with the system clip and then with the
  // application region. It is cached while FClipValid holds and the target size is unchanged. It
  // is kept before scaling; ScaledClip maps it to stored pixels.
  int w = FTarget ? FTarget->Width() : 0;
  int h = FTarget ? FTarget->Height() : 0;
  if (FClipValid && w == FClipW && h == FClipH) return;
  TRect bounds{0, 0, w, h};
  TRegion r = FHasSystemClip ? FSystemClip.Intersect(bounds) : TRegion(bounds);
  if (FHasClipRgn) r = r.Intersect(FClipRgn);
  FClip = std::move(r);
  FClipW = w;
  FClipH = h;
  FClipValid = true;
  // A new clip makes the cached scaled copy stale.
  FScaledClipValid = false;
}

const TRegion& TCanvas::Clip() const {
  UpdateClip();
  return FClip;
}

double TCanvas::Scale() const {
  return FTarget ? FTarget->Scale() : 1.0;
}

// At scale 1 this is the same object as Clip(). Otherwise the scaled copy is rebuilt only when the
// clip or the scale has changed.
const TRegion& TCanvas::ScaledClip() const {
  UpdateClip();
  const double scale = Scale();
  if (scale == 1.0) return FClip;
  if (!FScaledClipValid || FScaledClipScale != scale) {
    FScaledClip = LtScaleRegion(FClip, scale);
    FScaledClipScale = scale;
    FScaledClipValid = true;
  }
  return FScaledClip;
}

// The bounds of the effective clip, mapped back through the origins.
TRect TCanvas::ClipRect() const {
  return DeviceToLogical(Clip().Bounds());
}

// A null Rgn removes the application region. The result describes the effective clip, after target
// bounds and system clip, not Rgn alone.
int TCanvas::SelectClipRgn(const TRegion* Rgn) {
  if (Rgn) {
    FClipRgn = *Rgn;
    FHasClipRgn = true;
  } else {
    FClipRgn.Clear();
    FHasClipRgn = false;
  }
  Invalidate();
  return RegionKind(Clip());
}

// Combines Rgn with the current application region. A null Rgn, or an unknown mode, returns
// RGN_ERROR without changing anything.
int TCanvas::ExtSelectClipRgn(const TRegion* Rgn, int Mode) {
  if (Mode == RGN_COPY) return SelectClipRgn(Rgn);
  if (!Rgn) return RGN_ERROR;
  TRegion base = FHasClipRgn ? FClipRgn : TRegion(kEverything);
  switch (Mode) {
    case RGN_AND:
      base = base.Intersect(*Rgn);
      break;
    case RGN_OR:
      base = base.Union(*Rgn);
      break;
    case RGN_XOR:
      base = base.Xor(*Rgn);
      break;
    case RGN_DIFF:
      base = base.Subtract(*Rgn);
      break;
    default:
      return RGN_ERROR;
  }
  FClipRgn = std::move(base);
  FHasClipRgn = true;
  Invalidate();
  return RegionKind(Clip());
}

// R is logical and is moved by the origins before clipping.
int TCanvas::IntersectClipRect(const TRect& R) {
  TRegion r(LogicalToDevice(R));
  return ExtSelectClipRgn(&r, RGN_AND);
}

int TCanvas::ExcludeClipRect(const TRect& R) {
  TRegion r(LogicalToDevice(R));
  return ExtSelectClipRgn(&r, RGN_DIFF);
}

// Reports only the application region: false when there is none, even if a system clip applies.
bool TCanvas::GetClipRgn(TRegion& Out) const {
  if (!FHasClipRgn) return false;
  Out = FClipRgn;
  return true;
}

// The system clip is kept apart from the application region. SelectClipRgn, SaveDC and RestoreDC
// do not touch it.
void TCanvas::SetSystemClip(const TRegion* Rgn) {
  if (Rgn) {
    FSystemClip = *Rgn;
    FHasSystemClip = true;
  } else {
    FSystemClip.Clear();
    FHasSystemClip = false;
  }
  Invalidate();
}

bool TCanvas::PtVisible(int X, int Y) const {
  return Clip().Contains(LogicalToDevice(TPoint{X, Y}));
}
bool TCanvas::RectVisible(const TRect& R) const {
  return Clip().Intersects(LogicalToDevice(R));
}

// --- saved states --------------------------------------------------------------------------------

int TCanvas::SaveDC() {
  State s;
  s.PenPos = FPenPos;
  s.WindowOrg = FWindowOrg;
  s.ViewportOrg = FViewportOrg;
  s.HasClipRgn = FHasClipRgn;
  s.ClipRgn = FClipRgn;
  s.Pen->Assign(&FPen);
  s.Brush->Assign(&FBrush);
  s.Font->Assign(&FFont);
  s.CopyMode = FCopyMode;
  s.StretchMode = FStretchMode;
  FSaved.push_back(std::move(s));
  return static_cast<int>(FSaved.size());
}

bool TCanvas::RestoreDC(int Index) {
  int n = static_cast<int>(FSaved.size());
  // Negative indices count back from the top: with 3 saved states, -1 becomes 3. Restoring also
  // discards that state and every later one.
  if (Index < 0) Index = n + 1 + Index;
  if (Index < 1 || Index > n) return false;
  State& s = FSaved[Index - 1];
  FPenPos = s.PenPos;
  FWindowOrg = s.WindowOrg;
  FViewportOrg = s.ViewportOrg;
  FHasClipRgn = s.HasClipRgn;
  // The region can be moved out because the resize below discards the state anyway.
  FClipRgn = std::move(s.ClipRgn);
  FPen.Assign(s.Pen.get());
  FBrush.Assign(s.Brush.get());
  FFont.Assign(s.Font.get());
  FCopyMode = s.CopyMode;
  FStretchMode = s.StretchMode;
  FSaved.resize(Index - 1);
  Invalidate();
  return true;
}

// --- fills ---------------------------------------------------------------------------------------

namespace {

// Runs fn(row, x0, x1, y) for every clipped span of the device rectangle r. The spans are in the
// target's stored pixels: clip is the canvas's ScaledClip(), and on a scaled target r covers the
// device block its rounded edges give.
template <class Fn>
void ForEachClippedRow(TBitmap* target, const TRegion& clip, TRect r, Fn&& fn) {
  // The clip's rectangles are taken to be ordered by Top, so the loop stops at the first one below
  // r. fn receives the row pointer and a half-open span [x0, x1).
  if (!target) return;
  if (target->Scale() != 1.0) r = LtScaleRect(r, target->Scale());
  if (r.IsEmpty() || !clip.Bounds().IntersectsWith(r)) return;
  uint8_t* bits = target->Bits();
  int stride = target->RowStride();
  for (const TRect& c : clip.Rects()) {
    if (c.Top >= r.Bottom) break;
    TRect i = c.Intersected(r);
    if (i.IsEmpty()) continue;
    for (int y = i.Top; y < i.Bottom; ++y)
      fn(bits + static_cast<ptrdiff_t>(y) * stride, i.Left, i.Right, y);
  }
}

}  // namespace

// R is logical. The fill always copies the colour, whatever the pen mode, and ignores the brush.
void TCanvas::FillSolidRect(const TRect& R, TColor C) {
  if (!FTarget) return;
  Rgb c = ToRgb(C);
  int bpp = FTarget->BytesPerPixel();
  ForEachClippedRow(
      FTarget, ScaledClip(), LogicalToDevice(R),
      [&](uint8_t* row, int x0, int x1, int) { PenSpan(row, x0, x1, bpp, c, pmCopy); });
}

// A clear brush draws nothing; any other brush style fills solid.
void TCanvas::FillRect(const TRect& R) {
  if (FBrush.Style() == bsClear) return;
  FillSolidRect(R, FBrush.Color());
}

// One-pixel edges in the brush colour. The sides skip the top and bottom rows, so a one-row
// rectangle draws only its top edge.
void TCanvas::FrameRect(const TRect& R) {
  if (FBrush.Style() == bsClear || R.IsEmpty()) return;
  TColor c = FBrush.Color();
  FillSolidRect({R.Left, R.Top, R.Right, R.Top + 1}, c);
  if (R.Height() > 1) FillSolidRect({R.Left, R.Bottom - 1, R.Right, R.Bottom}, c);
  FillSolidRect({R.Left, R.Top + 1, R.Left + 1, R.Bottom - 1}, c);
  if (R.Width() > 1) FillSolidRect({R.Right - 1, R.Top + 1, R.Right, R.Bottom - 1}, c);
}

void TCanvas::InvertRect(const TRect& R) {
  if (!FTarget) return;
  int bpp = FTarget->BytesPerPixel();
  ForEachClippedRow(FTarget, ScaledClip(), LogicalToDevice(R),
                    [&](uint8_t* row, int x0, int x1, int) {
                      PenSpan(row, x0, x1, bpp, {255, 255, 255}, pmXor);
                    });
}

// XOR makes a second call with the same rectangle erase the first.
void TCanvas::DrawFocusRect(const TRect& R) {
  if (!FTarget || R.IsEmpty()) return;
  int bpp = FTarget->BytesPerPixel();
  TRect d = LogicalToDevice(R);
  // Every other pixel of the frame, on a checkerboard tied to device pixels.
  auto dots = [&](const TRect& part) {
    // The parity of x+y uses stored pixel coordinates, so the dots line up across calls. The edges
    // do not overlap, so no pixel is flipped twice.
    ForEachClippedRow(FTarget, ScaledClip(), part, [&](uint8_t* row, int x0, int x1, int y) {
      for (int x = x0; x < x1; ++x)
        if (((x + y) & 1) == 0) PenSpan(row, x, x + 1, bpp, {255, 255, 255}, pmXor);
    });
  };
  dots({d.Left, d.Top, d.Right, d.Top + 1});
  if (d.Height() > 1) dots({d.Left, d.Bottom - 1, d.Right, d.Bottom});
  dots({d.Left, d.Top + 1, d.Left + 1, d.Bottom - 1});
  if (d.Width() > 1) dots({d.Right - 1, d.Top + 1, d.Right, d.Bottom - 1});
}

// Corners are normalised first, and right and bottom are exclusive.
void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  bool pen = FPen.Style() != psClear;
  int pw = pen ? FPen.Width() : 0;
  if (!pen) {
    // Without an outline the interior reaches the same pixels the outline would have bounded.
    if (FBrush.Style() != bsClear) FillSolidRect({X1, Y1, X2 - 1, Y2 - 1}, FBrush.Color());
    return;
  }
  // With a pen, the brush fills inside the outline, inset by the pen width on every side.
  if (FBrush.Style() != bsClear)
    FillSolidRect({X1 + pw, Y1 + pw, X2 - pw, Y2 - pw}, FBrush.Color());
  if (X2 - X1 <= 0 || Y2 - Y1 <= 0) return;
  TPoint save = FPenPos;
  if (FPen.Style() == psSolid || FPen.Style() == psInsideFrame || pw > 1) {
    // Solid outline as up to four strips (each pixel touched once, so XOR modes work).
    Rgb c = ToRgb(FPen.Color());
    TPenMode mode = FPen.Mode();
    int bpp = FTarget ? FTarget->BytesPerPixel() : 3;
    auto strip = [&](TRect r) {
      ForEachClippedRow(
          FTarget, ScaledClip(), LogicalToDevice(r),
          [&](uint8_t* row, int x0, int x1, int) { PenSpan(row, x0, x1, bpp, c, mode); });
    };
    // Edge thickness is capped at half the size rounded up, so strips never overlap. Example:
    // Y1=0, Y2=3, pw=2 gives t=2; the top strip covers rows 0-1 and the second branch adds row 2.
    int t = std::min(pw, (Y2 - Y1 + 1) / 2), l = std::min(pw, (X2 - X1 + 1) / 2);
    strip({X1, Y1, X2, Y1 + t});
    if (Y2 - t > Y1 + t)
      strip({X1, Y2 - t, X2, Y2});
    else if (Y2 > Y1 + t)
      strip({X1, Y1 + t, X2, Y2});
    strip({X1, Y1 + t, X1 + l, Y2 - t});
    if (X2 - l > X1 + l)
      strip({X2 - l, Y1 + t, X2, Y2 - t});
    else if (X2 > X1 + l)
      strip({X1 + l, Y1 + t, X2, Y2 - t});
  } else {
    // Thin dashed outlines run through the inner corners, one pixel inside the exclusive right and
    // bottom.
    TPoint pts[5] = {{X1, Y1}, {X2 - 1, Y1}, {X2 - 1, Y2 - 1}, {X1, Y2 - 1}, {X1, Y1}};
    // The last segment ends on the first point, which the first segment already drew.
    Polyline(pts, 5);
  }
  // Polyline restores the pen position too; this keeps it unchanged whichever branch ran.
  FPenPos = save;
}

// --- lines ---------------------------------------------------------------------------------------

void TCanvas::MoveTo(int X, int Y) {
  FPenPos = {X, Y};
}

// The pen position moves even when nothing is drawn. The origin offset turns logical points into
// device points for LineSegment.
void TCanvas::LineTo(int X, int Y) {
  TPoint from = FPenPos;
  FPenPos = {X, Y};
  if (FPen.Style() == psClear || !FTarget) return;
  TPoint o = Origin();
  LineSegment(from.X + o.X, from.Y + o.Y, X + o.X, Y + o.Y);
}

// Points are in device coordinates before scaling, and the end point is never drawn.
void TCanvas::LineSegment(int x0, int y0, int x1, int y1) {
  const TRegion& clip = Clip();
  if (clip.IsEmpty()) return;
  const TRegion& scaledClip = ScaledClip();
  const bool scaled = Scale() != 1.0;
  Rgb c = ToRgb(FPen.Color());
  TPenMode mode = FPen.Mode();
  int bpp = FTarget->BytesPerPixel();
  int pw = FPen.Width();
  const std::vector<int>& pattern = PenPattern(FPen.Style());

  // Solid horizontal and vertical lines are rectangles: no per-pixel work at all.
  if (pattern.empty() && (x0 == x1 || y0 == y1)) {
    if (x0 == x1 && y0 == y1) return;
    // Covers the start pixel but not the end one. Example: y0 == y1, x0=5, x1=2 gives Left 3,
    // Right 6, so pixels 3, 4 and 5.
    TRect r = y0 == y1 ? TRect{std::min(x0, x1 + 1), y0, std::max(x0 + 1, x1), y0 + 1}
                       : TRect{x0, std::min(y0, y1 + 1), x0 + 1, std::max(y0 + 1, y1)};
    if (pw > 1) {
      // Wide lines grow a pixels on one side and b on the other: pw=4 gives rows y0-1 to y0+2.
      int a = (pw - 1) / 2, b = pw / 2;
      if (y0 == y1)
        r = {r.Left, r.Top - a, r.Right, r.Bottom + b};
      else
        r = {r.Left - a, r.Top, r.Right + b, r.Bottom};
    }
    ForEachClippedRow(FTarget, scaledClip, r,
                      [&](uint8_t* row, int a, int b, int) { PenSpan(row, a, b, bpp, c, mode); });
    return;
  }

  uint8_t* bits = FTarget->Bits();
  int stride = FTarget->RowStride();
  TRect cb = clip.Bounds();
  bool simple = clip.IsRect();
  // The clip band of the current row, looked up once per row rather than once per pixel.
  const std::vector<TRect>& rects = clip.Rects();
  int bandRow = INT32_MIN;
  size_t bandFirst = 0, bandEnd = 0;
  // partition_point finds the first rectangle whose Bottom is below y. The rectangles sharing its
  // Top form that row's band, and the band is cached until y changes.
  auto inClip = [&](int x, int y) {
    if (y != bandRow) {
      bandRow = y;
      auto it = std::partition_point(rects.begin(), rects.end(),
                                     [y](const TRect& r) { return r.Bottom <= y; });
      bandFirst = bandEnd = static_cast<size_t>(it - rects.begin());
      if (it != rects.end() && it->Top <= y)
        while (bandEnd < rects.size() && rects[bandEnd].Top == it->Top) ++bandEnd;
    }
    for (size_t k = bandFirst; k < bandEnd; ++k)
      if (x >= rects[k].Left && x < rects[k].Right) return true;
    return false;
  };
  auto plot = [&](int x, int y) {
    // Wide pens and scaled targets stamp a pw-by-pw square through the scaled clip. Thin unscaled
    // pixels are checked against the clip bounds and then the band.
    if (pw > 1 || scaled) {
      int a = (pw - 1) / 2;
      TRect r{x - a, y - a, x - a + pw, y - a + pw};
      ForEachClippedRow(FTarget, scaledClip, r,
                        [&](uint8_t* row, int s, int e, int) { PenSpan(row, s, e, bpp, c, mode); });
      return;
    }
    if (!cb.Contains(TPoint{x, y})) return;
    if (!simple && !inClip(x, y)) return;
    PenSpan(bits + static_cast<ptrdiff_t>(y) * stride, x, x + 1, bpp, c, mode);
  };

  int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  size_t pi = 0;
  int left = pattern.empty() ? 0 : pattern[0];
  // Counts down the current run; even pattern indices are "on". The pattern restarts at every
  // segment.
  auto on = [&]() {
    if (pattern.empty()) return true;
    bool drawing = (pi % 2) == 0;
    if (--left == 0) {
      pi = (pi + 1) % pattern.size();
      left = pattern[pi];
    }
    return drawing;
  };
  // Bresenham along the major axis; the end point itself is left out.
  if (dx >= dy) {
    int err = 2 * dy - dx;
    int y = y0;
    for (int x = x0; x != x1; x += sx) {
      if (on()) plot(x, y);
      // On an exact tie, the minor axis steps only when the major axis runs backwards.
      if (err > 0 || (err == 0 && sx < 0)) {
        y += sy;
        err -= 2 * dx;
      }
      err += 2 * dy;
    }
  } else {
    int err = 2 * dx - dy;
    int x = x0;
    for (int y = y0; y != y1; y += sy) {
      if (on()) plot(x, y);
      if (err > 0 || (err == 0 && sy < 0)) {
        x += sx;
        err -= 2 * dy;
      }
      err += 2 * dx;
    }
  }
}

// The last point is not drawn, because every LineTo omits its end. The pen position is left as it
// was.
void TCanvas::Polyline(const TPoint* Points, int Count) {
  if (!Points || Count < 2) return;
  TPoint save = FPenPos;
  MoveTo(Points[0].X, Points[0].Y);
  for (int i = 1; i < Count; ++i) LineTo(Points[i].X, Points[i].Y);
  FPenPos = save;
}

void TCanvas::Polygon(const TPoint* Points, int Count) {
  if (!Points || Count < 2 || !FTarget) return;
  // The fill needs three points. The polygon is moved by the origin, clipped before scaling,
  // scaled, and filled with the brush colour in copy mode.
  if (FBrush.Style() != bsClear && Count >= 3) {
    TPoint o = Origin();
    std::vector<TPoint> dev(Points, Points + Count);
    for (TPoint& p : dev) p = p + o;
    TRegion fill =
        LtScaleRegion(TRegion::FromPolygon(dev.data(), Count).Intersect(Clip()), Scale());
    Rgb c = ToRgb(FBrush.Color());
    int bpp = FTarget->BytesPerPixel();
    uint8_t* bits = FTarget->Bits();
    int stride = FTarget->RowStride();
    for (const TRect& r : fill.Rects())
      for (int y = r.Top; y < r.Bottom; ++y)
        PenSpan(bits + static_cast<ptrdiff_t>(y) * stride, r.Left, r.Right, bpp, c, pmCopy);
  }
  if (FPen.Style() != psClear) {
    std::vector<TPoint> closed(Points, Points + Count);
    // The closing segment returns to the first point. Since segments omit their end points, each
    // vertex is drawn once.
    closed.push_back(Points[0]);
    TPoint save = FPenPos;
    MoveTo(closed[0].X, closed[0].Y);
    for (int i = 1; i <= Count; ++i) LineTo(closed[i].X, closed[i].Y);
    FPenPos = save;
  }
}

// --- pixels --------------------------------------------------------------------------------------

TColor TCanvas::Pixels(int X, int Y) {
  TPoint d = LogicalToDevice(TPoint{X, Y});
  // -1 means no target, or a point outside the effective clip.
  if (!FTarget || !Clip().Contains(d)) return -1;
  return FTarget->GetPixel(d.X, d.Y);
}

void TCanvas::SetPixels(int X, int Y, TColor C) {
  TPoint d = LogicalToDevice(TPoint{X, Y});
  // Writes outside the effective clip are dropped. SetPixel then maps the point to the bitmap's
  // stored pixels.
  if (!FTarget || !Clip().Contains(d)) return;
  FTarget->SetPixel(d.X, d.Y, C);
}

// --- images --------------------------------------------------------------------------------------

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Source, const TRect& SrcRect) {
  if (!Source) return;
  // Uses this canvas's copy mode, not the source's.
  StretchBlt(this, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), Source, SrcRect.Left,
             SrcRect.Top, SrcRect.Width(), SrcRect.Height(), FCopyMode);
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  // Drawn at the graphic's own size, with its top-left at X, Y.
  Graphic->Draw(this, Bounds(X, Y, Graphic->Width(), Graphic->Height()));
}

void TCanvas::Draw(int X, int Y, const TIcon& Icon) {
  if (!Icon.Empty()) Icon.DrawTo(*this, Bounds(X, Y, Icon.Width(), Icon.Height()));
}

void TCanvas::StretchDraw(const TRect& R, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  Graphic->Draw(this, R);
}

void TCanvas::AdoptDC(TCanvas& Source) {
  // SetTarget runs first because it resets origins and clip. The source's effective clip then
  // becomes this canvas's system clip. Pen, brush and font are not copied.
  SetTarget(Source.Target());
  SetViewportOrg(Source.ViewportOrg().X, Source.ViewportOrg().Y);
  SetWindowOrg(Source.WindowOrg().X, Source.WindowOrg().Y);
  TRegion clip = Source.Clip();
  SetSystemClip(&clip);
}
