// What the window manager's and panels' property values mean, whatever they
// are; no X server is needed.
#include "platform/backend/x11/X11Properties.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// Checks against an 800 x 600 screen how X11WorkAreaFrom and X11BottomStrutRect turn raw property
// values, including missing, short, out-of-range and extreme ones, into rectangles.
const TSize Screen{800, 600};
const TRect Whole(0, 0, 800, 600);

// Twelve values in _NET_WM_STRUT_PARTIAL order, all zero except the bottom depth (index 3) and the
// bottom panel's first and last x (indices 10 and 11).
std::vector<long> Strut(long Bottom, long StartX, long EndX) {
  std::vector<long> S(12, 0);
  S[3] = Bottom;
  S[10] = StartX;
  S[11] = EndX;
  return S;
}

}  // namespace

// Per the table, the area is the four values at the current desktop's index, the first four when
// that index is absent or out of range, clipped to the screen; e.g. {-100, 0, 500, 700} spans x
// -100..400 and y 0..700, so it clips to (0, 0, 400, 600).
TEST(X11Properties, WorkAreaOfTheCurrentDesktopWithinTheScreen) {
  struct Case {
    const char* Name;
    std::vector<long> Area, Desktop;
    TRect Expected;
  } Cases[] = {
      {"no property", {}, {}, Whole},
      {"too short", {0, 0, 800}, {0}, Whole},
      {"one desktop", {0, 0, 800, 570}, {}, TRect(0, 0, 800, 570)},
      {"second desktop", {0, 0, 800, 570, 0, 30, 800, 570}, {1}, TRect(0, 30, 800, 600)},
      {"no such desktop", {0, 0, 800, 570, 0, 30, 800, 570}, {2}, TRect(0, 0, 800, 570)},
      {"negative desktop", {0, 0, 800, 570}, {-1}, TRect(0, 0, 800, 570)},
      {"huge desktop", {0, 0, 800, 570}, {LONG_MAX}, TRect(0, 0, 800, 570)},
      {"partly off the screen", {-100, 0, 500, 700}, {}, TRect(0, 0, 400, 600)},
      {"off the screen", {2000, 2000, 10, 10}, {}, Whole},
      {"empty", {10, 10, 0, 0}, {}, Whole},
      // Positions and sizes near the largest int used to overflow their sum.
      {"sum past int", {INT_MAX, 0, INT_MAX, 600}, {}, Whole},
      {"largest values", {LONG_MAX, LONG_MAX, LONG_MAX, LONG_MAX}, {}, Whole},
      {"smallest values", {LONG_MIN, LONG_MIN, LONG_MAX, LONG_MAX}, {}, Whole},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(X11WorkAreaFrom(Screen, C.Area, C.Desktop), C.Expected) << C.Name;
}

// Per the table, a depth of 30 over x 100..299 gives (100, 570, 300, 600), with the inclusive end
// made exclusive; a depth that is zero, negative or the full height gives an empty rectangle.
TEST(X11Properties, BottomStrutGivesThePanelsRectangle) {
  struct Case {
    const char* Name;
    std::vector<long> Values;
    TRect Expected;
  } Cases[] = {
      {"no property", {}, TRect()},
      {"plain strut", {0, 0, 0, 30}, TRect(0, 570, 800, 600)},
      {"nothing at the bottom", {0, 40, 0, 0}, TRect()},
      {"the whole screen", {0, 0, 0, 600}, TRect()},
      {"negative", {0, 0, 0, -5}, TRect()},
      {"partial, end inclusive", Strut(30, 100, 299), TRect(100, 570, 300, 600)},
      {"partial, end before start", Strut(30, 300, 100), TRect(0, 570, 800, 600)},
      {"partial, past the right edge", Strut(30, 700, 5000), TRect(700, 570, 800, 600)},
      {"partial, off the screen", Strut(30, 900, 1000), TRect()},
      // An inclusive end at the largest int used to overflow when made exclusive.
      {"end at the largest int", Strut(30, 0, INT_MAX), TRect(0, 570, 800, 600)},
      {"end at the largest long", Strut(30, LONG_MIN, LONG_MAX), TRect(0, 570, 800, 600)},
  };
  for (const Case& C : Cases) EXPECT_EQ(X11BottomStrutRect(Screen, C.Values), C.Expected) << C.Name;
}
