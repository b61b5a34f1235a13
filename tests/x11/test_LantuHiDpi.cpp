// The launcher on a HiDPI desktop, started as a user would: a 192-dpi screen whose settings
// daemon publishes scale 2 shows the window at twice the size with exactly the pixels of its
// headless 2x rendering, and the window follows the daemon when the scale changes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TempFiles.h"
#include "tests/x11/support_Lantu.h"
#include "tests/x11/support_ScaledDesktop.h"

namespace {

// The corners the window's shape cuts away (3 logical pixels) and the clock line (it may tick
// between the two pictures), in device pixels at scale s.
bool Ignored(int x, int y, int w, int h, int s) {
  if (y >= 24 * s && y < 50 * s) return true;
  const int row = y < 3 * s ? y / s : (h - 1 - y < 3 * s ? (h - 1 - y) / s : -1);
  if (row < 0) return false;
  const int cut = (3 - row) * s;
  return x < cut || x >= w - cut;
}

bool Shows(_XDisplay* probe, XWin win, const THeadlessShot& headless, int s) {
  return WaitUntil([&] {
    const TRect r = ClientRect(probe, win);
    if (r.Width() != headless.Width || r.Height() != headless.Height) return false;
    const std::vector<uint32_t> real = Screenshot(probe, r);
    if (real.size() != headless.Pixels.size()) return false;
    for (int y = 0; y < r.Height(); ++y)
      for (int x = 0; x < r.Width(); ++x) {
        const size_t i = static_cast<size_t>(y) * r.Width() + x;
        if (!Ignored(x, y, r.Width(), r.Height(), s) && real[i] != headless.Pixels[i]) return false;
      }
    return true;
  });
}

}  // namespace

TEST(LantuHiDpi, TwiceTheSizeOnA192DpiDesktopAndFollowsTheScaleLive) {
  TTempDir dir;
  const std::string catalogue = dir / "ToolsConfig.dat";
  WriteWholeFile(catalogue,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LtToolsConfig><ToolGroup "
                 "Caption=\"常用工具\"><ToolNode Caption=\"Shell\" FileName=\"/bin/sh\" "
                 "WorkDir=\"\" Paramstr=\"\"/></ToolGroup></LtToolsConfig>\n");
  // The headless twin draws at the scale it is told, on no display at all.
  setenv("LANTU_SCALE", "2", 1);
  const THeadlessShot twice = LantuHeadlessShot({"--config", catalogue});
  unsetenv("LANTU_SCALE");
  const THeadlessShot once = LantuHeadlessShot({"--config", catalogue});
  ASSERT_EQ(twice.Width, 490);
  ASSERT_EQ(twice.Height, 1070);
  ASSERT_EQ(once.Width, 245);

  TScaledDesktop desktop("Xft.dpi:\t192\n", "Gdk/WindowScalingFactor 2\n");
  if (desktop.Why().find("not installed") != std::string::npos) GTEST_SKIP() << desktop.Why();
  ASSERT_NE(desktop.Probe(), nullptr) << desktop.Why();
  TChildProcess lantu({kLantu, "--backend", "x11", "--config", catalogue});
  const XWin win = WaitForWindow(desktop.Probe(), kLantuTitle);
  ASSERT_NE(win, 0u) << "the launcher's window did not appear";
  // The pointer off the window, so that nothing under it is hot while pictures are compared.
  const TRect at = SettledClientRect(desktop.Probe(), win);
  ASSERT_FALSE(at.IsEmpty());
  const TPoint away = at.Left > 10 ? TPoint{1, 1} : TPoint{1999, 1399};
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(away.X), std::to_string(away.Y)}), 0);
  EXPECT_TRUE(Shows(desktop.Probe(), win, twice, 2)) << "490 x 1070, as its headless twin";

  // The desktop goes back to scale 1 (the factor counts before the resources' 192 dpi).
  ASSERT_TRUE(desktop.Publish("Gdk/WindowScalingFactor 1\n"));
  EXPECT_TRUE(Shows(desktop.Probe(), win, once, 1)) << "245 x 535 again";
  // And without a factor the resources' Xft.dpi of 192 gives 2 once more.
  ASSERT_TRUE(desktop.Publish("Net/ThemeName \"Adwaita\"\n"));
  EXPECT_TRUE(Shows(desktop.Probe(), win, twice, 2));
}
