#include "tests/x11/support_LantuShot.h"

#include <unistd.h>

#include <gtest/gtest.h>

const std::string kLantu = LT_BINARY_DIR "/app/lantu";

namespace {

// The cut corners of the window region: 3, 2 and 1 pixels on the top and bottom rows of each
// side.
bool InCutCorner(int x, int y, int w, int h) {
  int row = y < 3 ? y : (h - 1 - y < 3 ? h - 1 - y : -1);
  if (row < 0) return false;
  int cut = 3 - row;
  return x < cut || x >= w - cut;
}

bool InClockLine(int y) { return y >= 24 && y < 50; }

}  // namespace

THeadlessShot LantuHeadlessShot(const std::vector<std::string>& args) {
  THeadlessShot s;
  std::string path = testing::TempDir() + "lantu-headless-" + std::to_string(getpid()) + ".png";
  std::vector<std::string> argv = {kLantu};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.insert(argv.end(), {"--screenshot", path});
  if (RunTool(argv) != 0) return s;
  s.Pixels = ReadPngRgb(path, &s.Width, &s.Height);
  unlink(path.c_str());
  return s;
}

bool ShowsTheHeadlessPixels(_XDisplay* probe, XWin win, const THeadlessShot& headless) {
  return WaitUntil([&] {
    TRect r = ClientRect(probe, win);
    if (r.Width() != headless.Width || r.Height() != headless.Height) return false;
    std::vector<uint32_t> real = Screenshot(probe, r);
    if (real.size() != headless.Pixels.size()) return false;
    for (int y = 0; y < r.Height(); ++y)
      for (int x = 0; x < r.Width(); ++x) {
        size_t i = static_cast<size_t>(y) * r.Width() + x;
        if (!InCutCorner(x, y, r.Width(), r.Height()) && !InClockLine(y) && real[i] != headless.Pixels[i])
          return false;
      }
    return true;
  });
}
