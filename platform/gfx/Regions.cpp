/*
 * Implements banded pixel regions: each region is a list of rectangles grouped into y-bands of
 * sorted x-spans, plus a cached bounding box. Boolean operations go through Combine, which cuts
 * both regions at every band edge, merges each slab's spans with CombineSpans and feeds the
 * results row by row into TRegionBuilder, which joins touching bands that have equal spans.
 * FromPolygon scans one pixel row at a time into the same builder. The handle functions wrap
 * heap-allocated TRegion objects; a handle from CreateRectRgn or CreatePolygonRgn is freed by
 * DeleteObject.
 */
#include "platform/gfx/Regions.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

using Span = std::pair<int, int>;  // [first, second)

// Combines two sorted lists of disjoint spans by a boolean operation on "inside a" / "inside b".
template <class Op>
void CombineSpans(const Span* a, size_t na, const Span* b, size_t nb, Op op,
                  std::vector<Span>& out) {
  // ia and ib count boundaries, not spans: even indexes are a span's first, odd ones its second,
  // so each list has twice its span count of boundaries.
  size_t ia = 0, ib = 0;
  bool inA = false, inB = false;
  bool inside = false;
  int start = 0;
  // Walk the merged boundaries of both lists.
  while (ia < na * 2 || ib < nb * 2) {
    // An exhausted list reports INT32_MAX, so the other list's remaining boundaries always come
    // first.
    int xa = ia < na * 2 ? ((ia & 1) ? a[ia / 2].second : a[ia / 2].first) : INT32_MAX;
    int xb = ib < nb * 2 ? ((ib & 1) ? b[ib / 2].second : b[ib / 2].first) : INT32_MAX;
    int x = std::min(xa, xb);
    // Both lists step when they share a boundary, so a span ending where the other list's span
    // starts flips both flags in the same round.
    if (xa == x) {
      inA = !inA;
      ++ia;
    }
    if (xb == x) {
      inB = !inB;
      ++ib;
    }
    bool now = op(inA, inB);
    // Example: a = [0,4), b = [2,6) with OR is inside from 0, stays inside at 2 and 4 and leaves
    // at 6, giving [0,6); with AND the output is [2,4).
    if (now != inside) {
      if (now) {
        start = x;
      } else if (x > start) {
        // Spans touching inside one list (a[0].second == a[1].first) are stepped in two rounds,
        // closing and reopening at the same x; this join turns them back into one span.
        if (!out.empty() && out.back().second == start)
          out.back().second = x;
        else
          out.push_back({start, x});
      }
      inside = now;
    }
  }
}

// Bottom is taken from a band's first rectangle, which relies on the banded form where all
// rectangles of a band share Top and Bottom.
struct BandView {
  int Top, Bottom;
  size_t First, Count;  // index range into the region's rectangles
};

std::vector<BandView> Bands(const std::vector<TRect>& rects) {
  std::vector<BandView> bands;
  for (size_t i = 0; i < rects.size();) {
    size_t j = i;
    while (j < rects.size() && rects[j].Top == rects[i].Top) ++j;
    bands.push_back({rects[i].Top, rects[i].Bottom, i, j - i});
    i = j;
  }
  return bands;
}

}  // namespace

// Builds a banded region from rows of spans added top-down.
class TRegionBuilder {
 public:
  // Spans of [top, bottom) (sorted, disjoint, non-touching).
  void AddBand(int top, int bottom, const std::vector<Span>& spans) {
    // A skipped band leaves a gap: the next band's top then differs from FLastBottom, so no merge
    // happens across it.
    if (spans.empty() || bottom <= top) return;
    // Merge with the previous band when it touches and has the same spans.
    if (FLastCount == spans.size() && FLastBottom == top && FLastCount > 0) {
      // The previous band's rectangles are the last FLastCount entries of FRects.
      size_t base = FRects.size() - FLastCount;
      bool same = true;
      for (size_t k = 0; k < spans.size() && same; ++k)
        same = FRects[base + k].Left == spans[k].first && FRects[base + k].Right == spans[k].second;
      if (same) {
        // Extending Bottom in place keeps touching equal bands as one, e.g. rows [0,1) and [1,2)
        // with span [3,7) become the single rectangle [3,0,7,2].
        for (size_t k = 0; k < spans.size(); ++k) FRects[base + k].Bottom = bottom;
        FLastBottom = bottom;
        return;
      }
    }
    for (const Span& s : spans) FRects.push_back({s.first, top, s.second, bottom});
    FLastCount = spans.size();
    FLastBottom = bottom;
  }

  TRegion Finish() {
    TRegion r;
    r.FRects = std::move(FRects);
    // Normalize computes FBounds from the moved rectangles; the builder has already produced the
    // banded, merged order.
    r.Normalize();
    return r;
  }

 private:
  std::vector<TRect> FRects;
  size_t FLastCount = 0;
  int FLastBottom = INT32_MIN;
};

namespace {

// Every top and bottom of either region becomes a cut line, so between two neighbouring cut lines
// each region has either one whole band or none.
template <class Op>
TRegion Combine(const std::vector<TRect>& a, const std::vector<TRect>& b, Op op) {
  std::vector<BandView> ba = Bands(a), bb = Bands(b);
  std::vector<int> ys;
  ys.reserve((ba.size() + bb.size()) * 2);
  for (const BandView& v : ba) {
    ys.push_back(v.Top);
    ys.push_back(v.Bottom);
  }
  for (const BandView& v : bb) {
    ys.push_back(v.Top);
    ys.push_back(v.Bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

  TRegionBuilder builder;
  std::vector<Span> sa, sb, out;
  size_t ia = 0, ib = 0;
  // Example: a = [0,0,10,10] and b = [5,5,15,15] are cut at 0, 5, 10 and 15; with OR the slabs
  // give [0,10), [0,15) and [5,15).
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    int y0 = ys[k], y1 = ys[k + 1];
    while (ia < ba.size() && ba[ia].Bottom <= y0) ++ia;
    while (ib < bb.size() && bb[ib].Bottom <= y0) ++ib;
    sa.clear();
    sb.clear();
    // After skipping bands that ended at or above y0, the band at ia covers the slab only if it
    // has begun by y0; otherwise the slab lies in a gap of a and sa stays empty.
    if (ia < ba.size() && ba[ia].Top <= y0)
      for (size_t i = 0; i < ba[ia].Count; ++i)
        sa.push_back({a[ba[ia].First + i].Left, a[ba[ia].First + i].Right});
    if (ib < bb.size() && bb[ib].Top <= y0)
      for (size_t i = 0; i < bb[ib].Count; ++i)
        sb.push_back({b[bb[ib].First + i].Left, b[bb[ib].First + i].Right});
    out.clear();
    CombineSpans(sa.data(), sa.size(), sb.data(), sb.size(), op, out);
    // Empty results are dropped by AddBand, and neighbouring slabs with equal spans are merged
    // there.
    builder.AddBand(y0, y1, out);
  }
  return builder.Finish();
}

}  // namespace

TRegion::TRegion(const TRect& r) {
  SetRect(r);
}

void TRegion::SetRect(const TRect& r) {
  FRects.clear();
  // An empty rectangle gives a region with no rectangles.
  if (!r.IsEmpty()) FRects.push_back(r);
  Normalize();
}

void TRegion::Clear() {
  FRects.clear();
  FBounds = {};
}

void TRegion::Normalize() {
  if (FRects.empty()) {
    FBounds = {};
    return;
  }
  TRect b = FRects.front();
  for (const TRect& r : FRects) {
    b.Left = std::min(b.Left, r.Left);
    b.Right = std::max(b.Right, r.Right);
    b.Top = std::min(b.Top, r.Top);
    b.Bottom = std::max(b.Bottom, r.Bottom);
  }
  FBounds = b;
}

TRegion TRegion::FromRects(const std::vector<TRect>& rects) {
  TRegion acc;
  for (const TRect& r : rects) {
    if (r.IsEmpty()) continue;
    // Each rectangle is unioned in, so overlapping inputs end up as disjoint bands.
    acc = acc.Union(TRegion(r));
  }
  return acc;
}

TRegion TRegion::FromPolygon(const TPoint* pts, int count, bool winding) {
  // A null array or fewer than three points yield an empty region.
  if (!pts || count < 3) return {};
  int ymin = pts[0].Y, ymax = pts[0].Y;
  for (int i = 1; i < count; ++i) {
    ymin = std::min(ymin, pts[i].Y);
    ymax = std::max(ymax, pts[i].Y);
  }
  // Pixel (x, y) is sampled at the lattice point (x, y): it is inside when that point is inside the
  // polygon, a point on a left edge counting and one on a right edge not, and each edge owning its
  // top row but not its bottom one. For an edge crossing row y at X (exact rational), the first
  // pixel on or right of it is ceil(X); spans run from one such index to the next.
  struct Crossing {
    int64_t X;
    int Dir;
  };
  std::vector<Crossing> xs;
  std::vector<Span> spans;
  TRegionBuilder builder;
  // C++ division truncates toward zero, which is already the ceiling for negative quotients; only
  // positive ones with a remainder step up. Example: 7/2 gives 4, -7/2 gives -3.
  auto ceilDiv = [](int64_t n, int64_t d) {  // d > 0
    int64_t q = n / d;
    if (n % d != 0 && n > 0) ++q;
    return q;
  };
  // Row ymax is excluded because each edge owns its top row but not its bottom one. Example: the
  // rectangle (0,0),(4,0),(4,3),(0,3) scans rows 0 to 2, crossing at 0 and 4 each time, and gives
  // exactly [0,0,4,3].
  for (int y = ymin; y < ymax; ++y) {
    xs.clear();
    for (int i = 0; i < count; ++i) {
      TPoint p = pts[i], q = pts[(i + 1) % count];
      // Horizontal edges cross no row.
      if (p.Y == q.Y) continue;
      // Dir is taken before the edge is turned so that p is its upper end: +1 for edges going
      // down, -1 for edges going up.
      int dir = q.Y > p.Y ? 1 : -1;
      if (dir < 0) std::swap(p, q);
      // Rows p.Y through q.Y - 1 belong to the edge.
      if (y < p.Y || y >= q.Y) continue;
      int64_t d = q.Y - p.Y;
      // X = p.X + (y - p.Y) * (q.X - p.X) / d
      int64_t n = static_cast<int64_t>(p.X) * d + static_cast<int64_t>(y - p.Y) * (q.X - p.X);
      xs.push_back({ceilDiv(n, d), dir});
    }
    std::sort(xs.begin(), xs.end(), [](const Crossing& a, const Crossing& b) { return a.X < b.X; });
    spans.clear();
    auto add = [&](int64_t a, int64_t b) {
      if (b <= a) return;
      // Overlapping or touching spans are joined, keeping the row's spans sorted and disjoint as
      // AddBand expects.
      if (!spans.empty() && spans.back().second >= a)
        spans.back().second = std::max<int>(spans.back().second, int(b));
      else
        spans.push_back({int(a), int(b)});
    };
    if (winding) {
      int wind = 0;
      for (size_t k = 0; k < xs.size(); ++k) {
        int before = wind;
        wind += xs[k].Dir;
        // The stretch from the previous crossing to this one is inside when the winding number
        // before this crossing was non-zero.
        if (before != 0 && k > 0) add(xs[k - 1].X, xs[k].X);
      }
    } else {
      // Even-odd: crossings pair up, the first of each pair entering and the second leaving.
      for (size_t k = 0; k + 1 < xs.size(); k += 2) add(xs[k].X, xs[k + 1].X);
    }
    builder.AddBand(y, y + 1, spans);
  }
  return builder.Finish();
}

bool TRegion::Contains(int x, int y) const {
  // The bounds test rejects outside points cheaply; rectangles are sorted by Top, so the scan
  // stops at the first one below y.
  if (!FBounds.Contains(TPoint{x, y})) return false;
  for (const TRect& r : FRects) {
    if (r.Top > y) break;
    if (r.Bottom > y && x >= r.Left && x < r.Right) return true;
  }
  return false;
}

bool TRegion::Intersects(const TRect& rc) const {
  if (rc.IsEmpty() || !FBounds.IntersectsWith(rc)) return false;
  for (const TRect& r : FRects) {
    // Later rectangles start no higher, so once one begins at or below rc.Bottom none after it can
    // reach rc.
    if (r.Top >= rc.Bottom) break;
    if (r.IntersectsWith(rc)) return true;
  }
  return false;
}

bool TRegion::ContainsRect(const TRect& rc) const {
  if (rc.IsEmpty()) return false;
  // Every pixel of rc is inside exactly when subtracting the region from rc leaves nothing.
  return TRegion(rc).Subtract(*this).IsEmpty();
}

void TRegion::Offset(int dx, int dy) {
  for (TRect& r : FRects) r.Offset(dx, dy);
  // An empty region keeps its empty bounds.
  if (!FRects.empty()) FBounds.Offset(dx, dy);
}

TRegion TRegion::Intersect(const TRegion& o) const {
  if (IsEmpty() || o.IsEmpty() || !FBounds.IntersectsWith(o.FBounds)) return {};
  return Combine(FRects, o.FRects, [](bool a, bool b) { return a && b; });
}

TRegion TRegion::Intersect(const TRect& r) const {
  if (r.IsEmpty() || IsEmpty()) return {};
  // A rectangle enclosing the bounds changes nothing, so a copy is returned.
  if (r.Contains(FBounds)) return *this;
  // Clip each rectangle; bands stay bands, but vertical merging may be needed after cutting rows.
  TRegionBuilder builder;
  std::vector<Span> spans;
  int top = 0, bottom = 0;
  bool have = false;
  for (const TRect& rc : FRects) {
    TRect c = rc.Intersected(r);
    int ct = std::max(rc.Top, r.Top), cb = std::min(rc.Bottom, r.Bottom);
    if (ct >= cb) continue;
    // A new Top starts a new band, so the spans gathered for the previous band are flushed first.
    if (have && (ct != top)) {
      builder.AddBand(top, bottom, spans);
      spans.clear();
    }
    top = ct;
    bottom = cb;
    have = true;
    // A rectangle clipped to nothing horizontally still opens its band but adds no span. Clipping
    // can make neighbouring bands equal, e.g. [0,10) above [0,10),[20,30) clipped to x < 15, and
    // AddBand then merges them.
    if (!c.IsEmpty()) spans.push_back({c.Left, c.Right});
  }
  if (have) builder.AddBand(top, bottom, spans);
  return builder.Finish();
}

TRegion TRegion::Union(const TRegion& o) const {
  if (o.IsEmpty()) return *this;
  if (IsEmpty()) return o;
  return Combine(FRects, o.FRects, [](bool a, bool b) { return a || b; });
}

TRegion TRegion::Subtract(const TRegion& o) const {
  // Disjoint bounds leave nothing to remove, so a copy of this region is returned.
  if (IsEmpty() || o.IsEmpty() || !FBounds.IntersectsWith(o.FBounds)) return *this;
  return Combine(FRects, o.FRects, [](bool a, bool b) { return a && !b; });
}

TRegion TRegion::Xor(const TRegion& o) const {
  if (o.IsEmpty()) return *this;
  if (IsEmpty()) return o;
  return Combine(FRects, o.FRects, [](bool a, bool b) { return a != b; });
}

// --- handle functions ----------------------------------------------------------------------------

int RegionKind(const TRegion& r) {
  if (r.IsEmpty()) return NULLREGION;
  // SIMPLEREGION means exactly one rectangle.
  return r.IsRect() ? SIMPLEREGION : COMPLEXREGION;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  // Swapped coordinates are accepted, as the classic call does.
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // The handle owns a heap region that DeleteObject frees.
  return new TRegion(TRect{left, top, right, bottom});
}

HRGN CreatePolygonRgn(const TPoint* pts, int count, int fillMode) {
  return new TRegion(TRegion::FromPolygon(pts, count, fillMode == WINDING));
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  if (!dst || !a) return RGN_ERROR;
  // The result is built in a local first, so dst may be a or b; every error return leaves dst
  // unchanged.
  TRegion result;
  switch (mode) {
    case RGN_COPY:
      // RGN_COPY ignores b.
      result = *a;
      break;
    case RGN_AND:
      if (!b) return RGN_ERROR;
      result = a->Intersect(*b);
      break;
    case RGN_OR:
      if (!b) return RGN_ERROR;
      result = a->Union(*b);
      break;
    case RGN_XOR:
      if (!b) return RGN_ERROR;
      result = a->Xor(*b);
      break;
    case RGN_DIFF:
      if (!b) return RGN_ERROR;
      result = a->Subtract(*b);
      break;
    default:
      return RGN_ERROR;
  }
  *dst = std::move(result);
  return RegionKind(*dst);
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  return rgn && rgn->Contains(x, y);
}
BOOL RectInRegion(HRGN rgn, const TRect& r) {
  // The rectangle is normalised so swapped corners test the same area.
  TRect n{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
          std::max(r.Top, r.Bottom)};
  return rgn && rgn->Intersects(n);
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  if (!rgn) return RGN_ERROR;
  rgn->Offset(dx, dy);
  return RegionKind(*rgn);
}

int GetRgnBox(HRGN rgn, TRect* box) {
  if (!rgn || !box) return RGN_ERROR;
  *box = rgn->Bounds();
  return RegionKind(*rgn);
}

BOOL EqualRgn(HRGN a, HRGN b) {
  // Compares the rectangle lists, not only the bounds.
  return a && b && *a == *b;
}

BOOL DeleteObject(HRGN rgn) {
  if (!rgn) return false;
  // The handle must not be used after this.
  delete rgn;
  return true;
}
