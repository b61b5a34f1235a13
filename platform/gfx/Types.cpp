/*
 * Free-function wrappers over TRect's members that report through a bool. IntersectRect and
 * UnionRect return whether the stored rectangle covers any pixel; the others always return true.
 */
#include "platform/gfx/Types.h"

bool IntersectRect(TRect& dst, const TRect& a, const TRect& b) {
  dst = a.Intersected(b);
  return !dst.IsEmpty();
}

bool UnionRect(TRect& dst, const TRect& a, const TRect& b) {
  if (a.IsEmpty()) {
    // When both inputs are empty, the zero rectangle is stored rather than b, so an inverted b is
    // never copied out.
    dst = b.IsEmpty() ? TRect{} : b;
  } else if (b.IsEmpty()) {
    dst = a;
  } else {
    dst = {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
           std::max(a.Bottom, b.Bottom)};
  }
  return !dst.IsEmpty();
}

bool OffsetRect(TRect& r, int dx, int dy) {
  r.Offset(dx, dy);
  return true;
}

bool InflateRect(TRect& r, int dx, int dy) {
  r.Inflate(dx, dy);
  return true;
}

bool PtInRect(const TRect& r, const TPoint& p) {
  return r.Contains(p);
}

bool SetRect(TRect& r, int l, int t, int rr, int b) {
  r = {l, t, rr, b};
  return true;
}

bool CopyRect(TRect& dst, const TRect& src) {
  dst = src;
  return true;
}
