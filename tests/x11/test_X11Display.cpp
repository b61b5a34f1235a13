// The connection: clear errors without a display, a clean exit when the display goes away, no
// busy waiting, and graceful degradation without the optional extensions.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>

#include "platform/backend/x11/X11Window.h"
#include "tests/x11/support_XSession.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace {

TEST(X11DisplayOpen, WithoutADisplayTheMessageSaysWhatToDo) {
  struct {
    const char* Name;
    const char* MessageMentions;
  } cases[] = {{"", "DISPLAY"}, {":6789", ":6789"}, {"no-such-host.invalid:0", "no-such-host"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string error;
    auto d = TX11Display::Open(c.Name, error);
    EXPECT_EQ(d, nullptr);
    EXPECT_NE(error.find(c.MessageMentions), std::string::npos) << error;
  }
  // Nothing set at all behaves like the empty name.
  const char* saved = std::getenv("DISPLAY");
  std::string keep = saved ? saved : "";
  unsetenv("DISPLAY");
  std::string error;
  EXPECT_EQ(TX11Display::Open(nullptr, error), nullptr);
  EXPECT_NE(error.find("DISPLAY"), std::string::npos) << error;
  if (saved) setenv("DISPLAY", keep.c_str(), 1);
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST(X11DisplayLoop, IdleWaitSleepsInsteadOfSpinning) {
  LT_REQUIRE_XSESSION(session);
  std::string error;
  auto d = TX11Display::Open(session->DisplayName().c_str(), error);
  ASSERT_TRUE(d) << error;
  TX11WindowOptions o;
  o.Bounds = Bounds(10, 10, 50, 50);
  TX11Window w(*d, o);
  w.Show(false);
  // Only waits in which nothing happened count: the window manager may still talk to the new
  // window at any time (mapping, exposing, stacking), however long it has been quiet.
  int idle = 0;
  double waited = 0, cpu = 0;
  for (int attempt = 0; attempt < 100 && idle < 3; ++attempt) {
    double cpuBefore = CpuSeconds();
    auto start = std::chrono::steady_clock::now();
    if (d->WaitAndDispatch(200)) continue;
    waited += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += CpuSeconds() - cpuBefore;
    ++idle;
  }
  ASSERT_EQ(idle, 3) << "the window manager never fell silent";
  EXPECT_GE(waited, 0.5) << "the waits returned early although nothing happened";
  EXPECT_LT(cpu, 0.05) << "waiting used the processor";
}

TEST(X11DisplayLoop, LosingTheDisplayEndsTheProgramWithAMessage) {
  if (!ToolInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  // A display of its own that the test can take away.
  TBareXServer server;
  ASSERT_FALSE(server.Name().empty());
  std::string name = server.Name();
  pid_t serverPid = server.Process().Pid();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::string error;
        auto d = TX11Display::Open(name.c_str(), error);
        if (!d) _exit(3);
        TX11WindowOptions o;
        TX11Window w(*d, o);
        w.Show(false);
        d->WaitAndDispatch(100);
        kill(serverPid, SIGKILL);
        for (int i = 0; i < 100; ++i) d->WaitAndDispatch(50);
        _exit(0);  // still running: the loss went unnoticed
      },
      ::testing::ExitedWithCode(1), "connection to the X display was lost");
}

TEST(X11DisplayExtensions, WithoutShapeOrSharedMemoryWindowsStillWork) {
  LT_REQUIRE_XSESSION(session);
  setenv("LT_X11_NO_SHAPE", "1", 1);
  setenv("LT_X11_NO_SHM", "1", 1);
  setenv("LT_X11_NO_XKB", "1", 1);
  std::string error;
  auto d = TX11Display::Open(session->DisplayName().c_str(), error);
  unsetenv("LT_X11_NO_SHAPE");
  unsetenv("LT_X11_NO_SHM");
  unsetenv("LT_X11_NO_XKB");
  ASSERT_TRUE(d) << error;
  EXPECT_FALSE(d->HasShape());
  EXPECT_FALSE(d->HasShm());
  EXPECT_FALSE(d->HasXkb());
  TX11WindowOptions o;
  o.Bounds = Bounds(900, 100, 64, 48);
  o.Topmost = true;
  TX11Window w(*d, o);
  std::vector<TX11InputEvent> events;
  const auto pic = TestPattern(64, 48, 12);
  bool presented = false;
  w.OnEvent = [&](const TX11InputEvent& e) {
    events.push_back(e);
    // A small window keeps no copy of its pixels: an exposure after the present (the window
    // manager taking the window over) is answered as the window system answers it.
    if (e.Kind == xeExposed && presented) w.Present(pic.data(), 64 * 4, 64, 48, {e.Bounds});
  };
  w.Show(true);
  auto pump = [&] { d->WaitAndDispatch(10); };
  ASSERT_TRUE(WaitUntil([&] { return WindowViewable(session->Probe(), w.Id()); }, 15000, pump));
  w.SetShape({Rect(0, 0, 10, 10)});  // ignored: the window stays a rectangle
  w.Present(pic.data(), 64 * 4, 64, 48, {});
  presented = true;
  EXPECT_FALSE(w.UsesShm());
  EXPECT_TRUE(WaitUntil(
      [&] {
        return CountDifferences(Screenshot(session->Probe(), Bounds(900, 100, 64, 48)),
                                PictureRgb(pic, 64, Rect(0, 0, 64, 48))) == 0;
      },
      10000, pump));
  // Keys still arrive through the core keyboard protocol.
  ASSERT_EQ(RunTool({"xdotool", "windowactivate", "--sync", std::to_string(w.Id())}), 0);
  ASSERT_TRUE(WaitUntil(
      [&] {
        return std::any_of(events.begin(), events.end(),
                           [](const TX11InputEvent& e) { return e.Kind == xeFocusIn; });
      },
      15000, pump));
  ASSERT_EQ(RunToolPumping({"xdotool", "type", "ok"}, pump), 0);
  std::string text;
  WaitUntil(
      [&] {
        text.clear();
        for (const auto& e : events)
          if (e.Kind == xeText) text += e.Text;
        return text == "ok";
      },
      10000, pump);
  EXPECT_EQ(text, "ok");
}

}  // namespace
