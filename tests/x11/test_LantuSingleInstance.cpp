// Starting the launcher again for the same catalogue brings the running one to the front, out of
// the tray if it was there, and the new process ends at once; another catalogue gets a launcher
// of its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "tests/x11/support_XSession.h"

namespace {

const std::string kLantu = LT_BINARY_DIR "/app/lantu";
const std::string kTitle = "岚途工具箱";

std::string TempCatalogue(const char* name) {
  return testing::TempDir() + "lantu-single-" + std::to_string(getpid()) + "-" + name + ".dat";
}

// Every top-level window with the launcher's title.
int LauncherWindows(_XDisplay* probe) {
  int n = 0;
  for (XWin w : ClientList(probe, false))
    if (WindowViewable(probe, w) && WindowTitle(probe, w) == kTitle) ++n;
  return n;
}

}  // namespace

TEST(LantuSingleInstance, ASecondStartBringsTheFirstBackAndEnds) {
  LT_REQUIRE_XSESSION(session);
  auto* probe = session->Probe();
  const std::string catalogue = TempCatalogue("same");
  unlink(catalogue.c_str());
  TChildProcess first({kLantu, "--backend", "x11", "--config", catalogue});
  XWin win = WaitForWindow(probe, kTitle);
  ASSERT_NE(win, 0u);
  ASSERT_EQ(access(catalogue.c_str(), R_OK), 0) << "the first start creates the catalogue";

  // Out of sight: in the tray, or iconified where there is none.
  ASSERT_EQ(RunTool({"xdotool", "windowminimize", std::to_string(win)}), 0);
  ASSERT_TRUE(WaitUntil([&] { return !WindowViewable(probe, win); }));
  DropKeyboardFocus(probe);

  // The same file under another name is the same catalogue.
  const std::string dir = catalogue.substr(0, catalogue.rfind('/'));
  const std::string sameFile = dir + "/./" + catalogue.substr(catalogue.rfind('/') + 1);
  EXPECT_EQ(RunTool({kLantu, "--backend", "x11", "--config", sameFile}, nullptr, 10000), 0)
      << "the second start ends with success";
  EXPECT_TRUE(WaitUntil([&] { return WindowViewable(probe, win); }))
      << "the first one is back on the screen";
  EXPECT_TRUE(WaitUntil([&] { return FocusedWindow(probe) == win; })) << "and has the keyboard";
  EXPECT_TRUE(first.Running());
  EXPECT_EQ(LauncherWindows(probe), 1);
  unlink(catalogue.c_str());
}

TEST(LantuSingleInstance, AnotherCatalogueRunsItsOwnLauncher) {
  LT_REQUIRE_XSESSION(session);
  auto* probe = session->Probe();
  const std::string a = TempCatalogue("a"), b = TempCatalogue("b");
  TChildProcess first({kLantu, "--backend", "x11", "--config", a});
  ASSERT_NE(WaitForWindow(probe, kTitle), 0u);
  TChildProcess second({kLantu, "--backend", "x11", "--config", b});
  EXPECT_TRUE(WaitUntil([&] { return access(b.c_str(), R_OK) == 0; }))
      << "the second one starts for real";
  EXPECT_TRUE(WaitUntil([&] { return second.Running() && LauncherWindows(probe) == 2; }));
  unlink(a.c_str());
  unlink(b.c_str());
}
