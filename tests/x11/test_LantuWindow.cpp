// The launcher itself on a real X desktop: its window is undecorated, above
// other windows, off the taskbar, and shows exactly the pixels of its
// headless rendering inside its shape.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempFiles.h"
#include "tests/x11/support_Lantu.h"
#include "tests/x11/support_XSession.h"

namespace {

const std::string& kTitle = kLantuTitle;

bool Contains(const std::vector<std::string>& v, const char* s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// CPU time (user + system, clock ticks) a process has used so far; -1 when unknown.
long CpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return -1;
  // The command name may hold spaces: the fields counted here start after its closing ')'.
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

// Each test's launcher keeps its catalogue in a folder of the test's own: without --config it
// would write one beside the built program or in the user's home, and every later start of
// that program would read it.
struct TOwnCatalogue {
  TTempDir Dir;
  std::string File = Dir / "ToolsConfig.dat";
  std::vector<std::string> Args() const { return {"--config", File}; }
  std::vector<std::string> X11() const { return {kLantu, "--backend", "x11", "--config", File}; }
};

}  // namespace

TEST(LantuWindow, RealWindowMatchesTheHeadlessRendering) {
  LT_REQUIRE_XSESSION(session);
  TOwnCatalogue own;
  THeadlessShot headless = LantuHeadlessShot(own.Args());
  ASSERT_FALSE(headless.Pixels.empty());

  TChildProcess lantu(own.X11());
  XWin win = WaitForWindow(session->Probe(), kTitle);
  ASSERT_NE(win, 0u) << "the launcher's window did not appear";

  std::vector<std::string> state = NetWmState(session->Probe(), win);
  EXPECT_TRUE(Contains(state, "_NET_WM_STATE_ABOVE"));
  EXPECT_TRUE(Contains(state, "_NET_WM_STATE_SKIP_TASKBAR"));
  std::vector<long> extents = FrameExtents(session->Probe(), win);
  for (long e : extents) EXPECT_EQ(e, 0) << "the window manager must not decorate it";
  std::vector<TSize> icons = NetWmIconSizes(session->Probe(), win);
  EXPECT_NE(std::find(icons.begin(), icons.end(), TSize{16, 16}), icons.end())
      << "the program icon";
  EXPECT_NE(std::find(icons.begin(), icons.end(), TSize{32, 32}), icons.end());

  TRect r = ClientRect(session->Probe(), win);
  ASSERT_EQ(r.Width(), headless.Width);
  ASSERT_EQ(r.Height(), headless.Height);
  EXPECT_TRUE(ShowsTheHeadlessPixels(session->Probe(), win, headless))
      << "the window's pixels differ from the headless rendering";
}

TEST(LantuWindow, DraggingTheTitleMovesTheWindow) {
  LT_REQUIRE_XSESSION(session);
  TOwnCatalogue own;
  TChildProcess lantu(own.X11());
  XWin win = WaitForWindow(session->Probe(), kTitle);
  ASSERT_NE(win, 0u);
  TRect before = ClientRect(session->Probe(), win);
  const int x = before.Left + 80, y = before.Top + 10;  // on the caption, clear of the buttons
  auto xdotool = [](std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return RunTool(args);
  };
  ASSERT_EQ(xdotool({"mousemove", std::to_string(x), std::to_string(y)}), 0);
  ASSERT_EQ(xdotool({"mousedown", "1"}), 0);
  for (int step = 1; step <= 5; ++step)
    xdotool({"mousemove", std::to_string(x - 20 * step), std::to_string(y + 12 * step)});
  ASSERT_EQ(xdotool({"mouseup", "1"}), 0);
  EXPECT_TRUE(WaitUntil([&] {
    TRect now = ClientRect(session->Probe(), win);
    return now.Left == before.Left - 100 && now.Top == before.Top + 60;
  })) << "window at "
      << ClientRect(session->Probe(), win).Left << "," << ClientRect(session->Probe(), win).Top
      << ", expected " << before.Left - 100 << "," << before.Top + 60;
}

TEST(LantuWindow, RealClicksAndKeysReachTheSearchBox) {
  LT_REQUIRE_XSESSION(session);
  TOwnCatalogue own;
  TChildProcess lantu(own.X11());
  XWin win = WaitForWindow(session->Probe(), kTitle);
  ASSERT_NE(win, 0u);
  TRect r = ClientRect(session->Probe(), win);
  // The search box, below the clock line and the button row: 4, 39 on the client panel, which
  // starts below the 31-pixel title strip and right of the 2-pixel side bar.
  TRect box = Bounds(r.Left + 2 + 4, r.Top + 31 + 39, 237, 20);
  std::vector<uint32_t> empty;
  ASSERT_TRUE(WaitUntil([&] {
    empty = Screenshot(session->Probe(), box);
    return !empty.empty();
  }));
  DropKeyboardFocus(session->Probe());
  RunTool({"xdotool", "mousemove", std::to_string(box.Left + 20), std::to_string(box.Top + 10),
           "click", "1"});
  EXPECT_TRUE(WaitUntil([&] { return FocusedWindow(session->Probe()) == win; }))
      << "a click gives the launcher the keyboard";
  RunTool({"xdotool", "type", "bin"});
  EXPECT_TRUE(WaitUntil([&] {
    return CountDifferences(Screenshot(session->Probe(), box), empty) > 0;
  })) << "typed text must show in the search box";
}

// The minimise button sends the launcher to the notification area; a double click on its icon
// brings it back as it was. Without a notification area it minimises to the taskbar instead and
// comes back from there.
TEST(LantuWindow, MinimisingGoesToTheTrayOrWithoutOneToTheTaskbar) {
  LT_REQUIRE_XSESSION(session);
  TOwnCatalogue own;
  ASSERT_TRUE(session->TrayRunning() || session->StartTray());
  auto* probe = session->Probe();
  TChildProcess lantu(own.X11());
  XWin win = WaitForWindow(probe, kTitle);
  ASSERT_NE(win, 0u);
  TRect r = ClientRect(probe, win);
  XWin icon = 0;
  ASSERT_TRUE(WaitUntil([&] {
    icon = FindWindowByInstance(probe, "lantu");
    return icon && WindowViewable(probe, icon);
  })) << "the launcher's tray icon did not dock";
  THeadlessShot headless = LantuHeadlessShot(own.Args());
  ASSERT_FALSE(headless.Pixels.empty());
  // The minimise button sits left of the close button at the top right of the title.
  const std::string minX = std::to_string(r.Right - 42 - 12), minY = std::to_string(r.Top + 9);
  auto clickMinimise = [&] {
    return RunTool(
        {"xdotool", "mousemove", "--sync", minX, minY, "click", "1", "mousemove", "10", "10"});
  };

  ASSERT_EQ(clickMinimise(), 0);
  EXPECT_TRUE(WaitUntil([&] {
    return !WindowViewable(probe, win) && !WindowIconified(probe, win);
  })) << "the window must go to the tray";
  TRect iconRect = SettledClientRect(probe, icon);
  ASSERT_FALSE(iconRect.IsEmpty()) << "the tray icon kept moving";
  TPoint c = iconRect.CenterPoint();
  // The two clicks of a double click must fall within the double-click time: 80 ms apart keeps
  // them well inside it.
  ASSERT_EQ(RunTool({"xdotool", "mousemove", "--sync", std::to_string(c.X), std::to_string(c.Y),
                     "click", "--repeat", "2", "--delay", "80", "1", "mousemove", "10", "10"}),
            0);
  ASSERT_TRUE(WaitUntil([&] { return WindowViewable(probe, win); }))
      << "a double click brings it back";
  EXPECT_EQ(ClientRect(probe, win), r) << "it comes back where it was";
  EXPECT_TRUE(ShowsTheHeadlessPixels(probe, win, headless)) << "and looks as it did";

  session->StopTray();
  ASSERT_EQ(clickMinimise(), 0);
  EXPECT_TRUE(WaitUntil([&] { return WindowIconified(probe, win); }))
      << "without a tray the window is iconified, not withdrawn; viewable "
      << WindowViewable(probe, win) << " stray icon viewable " << WindowViewable(probe, icon)
      << " at " << ClientRect(probe, icon).Left << "," << ClientRect(probe, icon).Top << " focus "
      << FocusedWindow(probe) << " win " << win;
  EXPECT_FALSE(Contains(NetWmState(probe, win), "_NET_WM_STATE_SKIP_TASKBAR"));
  ASSERT_EQ(RunTool({"xdotool", "windowactivate", std::to_string(win)}), 0);
  EXPECT_TRUE(WaitUntil([&] { return WindowViewable(probe, win); }));
  EXPECT_TRUE(WaitUntil([&] {
    return Contains(NetWmState(probe, win), "_NET_WM_STATE_SKIP_TASKBAR");
  })) << "back on the screen, it leaves the taskbar again";
  EXPECT_TRUE(session->StartTray());
}

TEST(LantuWindow, AnIdleLauncherUsesNoProcessorTime) {
  LT_REQUIRE_XSESSION(session);
  TOwnCatalogue own;
  TChildProcess lantu(own.X11());
  XWin win = WaitForWindow(session->Probe(), kTitle);
  ASSERT_NE(win, 0u);
  // Started up: painted, placed by the window manager, its tray icon docked, and every event
  // that brought has been read.
  THeadlessShot headless = LantuHeadlessShot(own.Args());
  ASSERT_FALSE(headless.Pixels.empty());
  ASSERT_TRUE(ShowsTheHeadlessPixels(session->Probe(), win, headless));
  if (session->TrayRunning()) {
    ASSERT_TRUE(WaitUntil([&] {
      XWin icon = FindWindowByInstance(session->Probe(), "lantu");
      return icon && WindowViewable(session->Probe(), icon);
    })) << "the tray icon did not dock";
  }
  ASSERT_FALSE(SettledClientRect(session->Probe(), win).IsEmpty());
  ASSERT_TRUE(AnswersPing(session->DisplayName(), win));
  long before = CpuTicks(lantu.Pid());
  ASSERT_GE(before, 0);
  // The time measured, not a wait for anything: an idle program uses none of it.
  usleep(1500 * 1000);
  long used = CpuTicks(lantu.Pid()) - before;
  EXPECT_LE(used, 5) << "an idle launcher must sleep, not poll (" << used << " ticks in 1.5 s)";
}
