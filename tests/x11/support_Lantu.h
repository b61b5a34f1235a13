#pragma once
// The launcher's window next to its headless twin: `lantu --screenshot` renders the same
// start-up without a display, and a real window must show exactly those pixels.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/x11/support_XSession.h"

// The launcher's window as its headless twin draws it (row-major 0x00RRGGBB); empty when the
// rendering failed. `args` go to the launcher before --screenshot (e.g. --config FILE).
struct THeadlessShot {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
};
THeadlessShot LantuHeadlessShot(const std::vector<std::string>& args = {});

// Waits until the window shows exactly the headless pixels, apart from the cut corners of its
// shape (what lies beneath shows there) and the clock line (the two pictures may be a second
// apart).
bool ShowsTheHeadlessPixels(_XDisplay* probe, XWin win, const THeadlessShot& headless);

// The launcher's program.
extern const std::string kLantu;
