// The display scale as X desktops publish it: which source counts, how resources are read, and a
// real settings daemon and xrdb changing it while the program runs.
#include <gtest/gtest.h>
#include <signal.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "platform/backend/x11/X11Display.h"
#include "platform/backend/x11/X11Scale.h"
#include "tests/x11/support_XSession.h"

TEST(X11Scale, TheScalingFactorCountsFirstThenTheFontResolutions) {
  struct Case {
    TX11ScaleSources Sources;
    double Want;
  } cases[] = {
      {{}, 0},
      {{2, 96 * 1024, 96.0}, 2},  // GNOME: integer factor, fonts at 96
      {{1, 144 * 1024, {}}, 1},   // the factor wins even when fonts are scaled
      {{{}, 144 * 1024, 192.0}, 1.5},
      {{{}, {}, 192.0}, 2},
      {{0, -1, 120.0}, 1.25},  // nonsense passed over
      {{{}, {}, 0.0}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(X11ScaleFrom(c.Sources), c.Want);
}

TEST(X11Scale, XftDpiIsFoundInResourceText) {
  struct Case {
    const char* Text;
    double Want;  // 0: none
  } cases[] = {
      {"Xft.dpi:\t192\n", 192},
      {"Xcursor.size:\t24\nXft.dpi:  144 \nXft.antialias:\t1\n", 144},
      {"Xft.dpi:120", 120},
      {"Xft.dpiX:\t96\n", 0},
      {"*.dpi:\t96\nXft.hinting:\t1\n", 0},
      {"Xft.dpi:\tlarge\n", 0},
      {"Xft.dpi:\t-96\n", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    std::optional<double> dpi = ParseXftDpi(c.Text);
    EXPECT_EQ(dpi.value_or(0), c.Want) << c.Text;
  }
}

namespace {

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::trunc) << text;
}

}  // namespace

// xsettingsd reloading its file (SIGHUP) and xrdb loading resources both reach a running program:
// the watch reports each change once, and the sources keep their order.
TEST(X11Scale, FollowsASettingsDaemonAndResourcesLive) {
  for (const char* tool : {"Xvfb", "xsettingsd", "xrdb"})
    if (!ToolInstalled(tool)) GTEST_SKIP() << tool << " is not installed";
  TBareXServer server("640x480x24");
  ASSERT_FALSE(server.Name().empty());
  std::string error;
  auto display = TX11Display::Open(server.Name().c_str(), error);
  ASSERT_TRUE(display) << error;
  int changes = 0;
  TX11ScaleWatch watch(*display, [&] { ++changes; });
  EXPECT_EQ(watch.Scale(), 0) << "nothing published yet";
  auto pump = [&] { display->DispatchPending(); };

  const std::string resources = "Xft.dpi:\t120\n";
  ASSERT_EQ(RunTool({"xrdb", "-display", server.Name(), "-load", "-"}, nullptr, 20000, &resources),
            0);
  ASSERT_TRUE(WaitUntil([&] { return changes == 1; }, 15000, pump));
  EXPECT_EQ(watch.Scale(), 1.25);

  char dir[] = "/tmp/lt-xsettingsd-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string config = std::string(dir) + "/xsettingsd.conf";
  WriteFile(config, "Gdk/WindowScalingFactor 2\nXft/DPI 98304\n");
  setenv("DISPLAY", server.Name().c_str(), 1);
  TChildProcess daemon({"xsettingsd", "-c", config}, true);
  ASSERT_TRUE(WaitUntil([&] { return changes == 2; }, 15000, pump)) << "the daemon's start";
  EXPECT_EQ(watch.Scale(), 2);

  WriteFile(config, "Xft/DPI 147456\n");  // 144 dpi, no factor
  kill(daemon.Pid(), SIGHUP);
  ASSERT_TRUE(WaitUntil([&] { return changes == 3; }, 15000, pump)) << "the daemon's reload";
  EXPECT_EQ(watch.Scale(), 1.5);

  daemon.Stop();
  ASSERT_TRUE(WaitUntil([&] { return changes == 4; }, 15000, pump)) << "the daemon's end";
  EXPECT_EQ(watch.Scale(), 1.25) << "back to the resources";
  std::remove(config.c_str());
  rmdir(dir);
}
