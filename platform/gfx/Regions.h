#pragma once
// Regions: sets of pixels kept as y-bands of sorted, disjoint x-spans (the usual banded form:
// rectangles of one band share Top/Bottom, bands are sorted top-down, touching bands with equal
// spans are merged, so equal pixel sets always have equal representations).
//
// TRegion is the value type used inside the drawing layer; HRGN is a handle to a heap TRegion for
// code written against the classic handle functions. Polygons are filled with the even-odd (or
// winding) rule the way the classic graphics layer fills them: pixel (x, y) is inside when the
// lattice point (x, y) is, points on left and top edges counting and points on right and bottom
// edges not. So the polygon through a rectangle's four corners covers exactly that rectangle, and
// a shape cut symmetrically at its corners comes out symmetric.

#include <vector>

#include "platform/gfx/Types.h"

class TRegion {
 public:
  TRegion() = default;
  explicit TRegion(const TRect& r);
  static TRegion FromRects(const std::vector<TRect>& rects);  // union of any rectangles
  // Even-odd (ALTERNATE) or non-zero (WINDING) fill of a closed polygon.
  static TRegion FromPolygon(const TPoint* pts, int count, bool winding = false);

  bool IsEmpty() const { return FRects.empty(); }
  TRect Bounds() const { return FBounds; }
  bool IsRect() const { return FRects.size() == 1; }
  // The rectangles, banded, top-down then left-to-right. Each band is a run of rectangles with the
  // same Top and Bottom.
  const std::vector<TRect>& Rects() const { return FRects; }

  bool Contains(int x, int y) const;
  bool Contains(const TPoint& p) const { return Contains(p.X, p.Y); }
  bool Intersects(const TRect& r) const;    // any pixel of r inside
  bool ContainsRect(const TRect& r) const;  // every pixel of r inside

  void Clear();
  void SetRect(const TRect& r);
  void Offset(int dx, int dy);

  TRegion Intersect(const TRegion& o) const;
  TRegion Intersect(const TRect& r) const;
  TRegion Union(const TRegion& o) const;
  TRegion Subtract(const TRegion& o) const;
  TRegion Xor(const TRegion& o) const;

  friend bool operator==(const TRegion& a, const TRegion& b) { return a.FRects == b.FRects; }

  // Calls fn(x0, x1) for the spans of row y (x1 exclusive) that overlap [xmin, xmax).
  // Used by painters that work row by row.
  template <class Fn>
  void ForEachSpan(int y, int xmin, int xmax, Fn&& fn) const {
    for (const TRect& r : FRects) {
      if (r.Top > y) break;
      if (r.Bottom <= y) continue;
      int a = r.Left < xmin ? xmin : r.Left;
      int b = r.Right > xmax ? xmax : r.Right;
      if (a < b) fn(a, b);
    }
  }

 private:
  friend class TRegionBuilder;
  std::vector<TRect> FRects;
  TRect FBounds;
  void Normalize();  // merges vertically adjacent equal bands, computes bounds
};

using HRGN = TRegion*;

enum : int { ALTERNATE = 1, WINDING = 2 };
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
// Region kinds returned by CombineRgn, GetRgnBox, OffsetRgn.
enum : int { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreatePolygonRgn(const TPoint* pts, int count, int fillMode);
// dst may be one of the sources. Returns the kind of the result, or RGN_ERROR for bad arguments.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const TRect& r);
int OffsetRgn(HRGN rgn, int dx, int dy);
int GetRgnBox(HRGN rgn, TRect* box);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL DeleteObject(HRGN rgn);
// Kind of a region value: NULLREGION, SIMPLEREGION or COMPLEXREGION.
int RegionKind(const TRegion& r);
