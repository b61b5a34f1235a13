#include "platform/backend/x11/X11Properties.h"

#include <algorithm>

namespace {

// Values are brought into a range where sums cannot overflow before any
// arithmetic: a hostile client may set anything.
constexpr long kLimit = 1L << 32;

long Tame(long V) {
  return std::clamp(V, -kLimit, kLimit);
}

}  // namespace

TRect X11WorkAreaFrom(TSize Screen, const std::vector<long>& WorkArea,
                      const std::vector<long>& CurrentDesktop) {
  const TRect Whole(0, 0, Screen.cx, Screen.cy);
  const size_t Desktops = WorkArea.size() / 4;
  if (Desktops == 0) return Whole;
  size_t I = 0;
  if (!CurrentDesktop.empty() && CurrentDesktop[0] > 0 &&
      static_cast<unsigned long>(CurrentDesktop[0]) < Desktops)
    I = static_cast<size_t>(CurrentDesktop[0]);
  const long X = Tame(WorkArea[4 * I]), Y = Tame(WorkArea[4 * I + 1]);
  const long W = Tame(WorkArea[4 * I + 2]), H = Tame(WorkArea[4 * I + 3]);
  const long Left = std::max(X, 0L), Top = std::max(Y, 0L);
  const long Right = std::min(X + W, static_cast<long>(Screen.cx));
  const long Bottom = std::min(Y + H, static_cast<long>(Screen.cy));
  if (Left >= Right || Top >= Bottom) return Whole;
  return TRect(static_cast<int>(Left), static_cast<int>(Top), static_cast<int>(Right),
               static_cast<int>(Bottom));
}

std::vector<LtStrut> X11StrutAreas(TSize Screen, const std::vector<long>& Strut) {
  std::vector<LtStrut> out;
  // The order of the values: left, right, top, bottom; then the start and end of each along its
  // side in the same order.
  const LtStrut::Side sides[] = {LtStrut::Left, LtStrut::Right, LtStrut::Top, LtStrut::Bottom};
  for (size_t i = 0; i < 4 && i < Strut.size(); ++i) {
    const bool vertical = i < 2;  // along the left or right side
    const long across = vertical ? Screen.cx : Screen.cy, along = vertical ? Screen.cy : Screen.cx;
    const long depth = Strut[i];
    if (depth <= 0 || depth >= across) continue;
    long start = 0, end = along;
    if (Strut.size() >= 12 && Strut[4 + 2 * i + 1] >= Strut[4 + 2 * i]) {
      start = std::max(Tame(Strut[4 + 2 * i]), 0L);
      end = std::min(Tame(Strut[4 + 2 * i + 1]) + 1, along);  // the end is inclusive
    }
    if (start >= end) continue;
    const int d = static_cast<int>(depth), s = static_cast<int>(start), e = static_cast<int>(end);
    TRect area;
    switch (sides[i]) {
      case LtStrut::Left:
        area = TRect(0, s, d, e);
        break;
      case LtStrut::Right:
        area = TRect(Screen.cx - d, s, Screen.cx, e);
        break;
      case LtStrut::Top:
        area = TRect(s, 0, e, d);
        break;
      case LtStrut::Bottom:
        area = TRect(s, Screen.cy - d, e, Screen.cy);
        break;
    }
    out.push_back({sides[i], area});
  }
  return out;
}

TRect X11BottomStrutRect(TSize Screen, const std::vector<long>& Strut) {
  for (const LtStrut& s : X11StrutAreas(Screen, Strut))
    if (s.Edge == LtStrut::Bottom) return s.Area;
  return {};
}
