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

TRect X11BottomStrutRect(TSize Screen, const std::vector<long>& Strut) {
  if (Strut.size() < 4 || Strut[3] <= 0 || Strut[3] >= Screen.cy) return {};
  long Left = 0, Right = Screen.cx;
  if (Strut.size() >= 12 && Strut[11] >= Strut[10]) {
    Left = std::max(Tame(Strut[10]), 0L);
    Right = std::min(Tame(Strut[11]) + 1, static_cast<long>(Screen.cx));  // the end is inclusive
  }
  if (Left >= Right) return {};
  const int Height = static_cast<int>(Strut[3]);
  return TRect(static_cast<int>(Left), Screen.cy - Height, static_cast<int>(Right), Screen.cy);
}
