// The monitors of a real X server: RandR monitors set with xrandr, the primary one first, each
// with the part of it the panels leave, from the panels' struts or the window manager's work area.
#include "platform/backend/x11/X11Monitors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/x11/X11Backend.h"
#include "platform/backend/x11/X11Properties.h"
#include "tests/x11/support_XSession.h"
// Xlib's own names clash with the layer's (Screen, None): it comes last and keeps them apart.
#define Screen XlibScreen
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef Screen
#undef None

namespace {

// _NET_WM_STRUT_PARTIAL values of a panel along one side, from Start to End (inclusive).
std::vector<long> Strut(int Side, long Depth, long Start, long End) {
  std::vector<long> s(12, 0);
  s[Side] = Depth;
  s[4 + 2 * Side] = Start;
  s[5 + 2 * Side] = End;
  return s;
}
constexpr int kLeft = 0, kRight = 1, kTop = 2, kBottom = 3;

TEST(X11Monitors, StrutsGiveTheSpaceAlongEachSide) {
  const TSize screen{1280, 1024};
  using S = LtStrut;
  struct Case {
    const char* name;
    std::vector<long> values;
    std::vector<LtStrut> expected;
  } cases[] = {
      {"bottom, part of the width",
       Strut(kBottom, 30, 0, 799),
       {{S::Bottom, Rect(0, 994, 800, 1024)}}},
      {"top", Strut(kTop, 24, 800, 1279), {{S::Top, Rect(800, 0, 1280, 24)}}},
      {"left", Strut(kLeft, 48, 0, 1023), {{S::Left, Rect(0, 0, 48, 1024)}}},
      {"right, past the screen's end",
       Strut(kRight, 40, 100, 5000),
       {{S::Right, Rect(1240, 100, 1280, 1024)}}},
      {"the old four values: whole sides",
       {10, 0, 0, 30},
       {{S::Left, Rect(0, 0, 10, 1024)}, {S::Bottom, Rect(0, 994, 1280, 1024)}}},
      {"no end given: the whole side",
       {0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 500, 100},
       {{S::Bottom, Rect(0, 994, 1280, 1024)}}},
      {"deeper than the screen", Strut(kBottom, 1024, 0, 1279), {}},
      {"negative", Strut(kTop, -5, 0, 1279), {}},
      {"too few values", {0, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<LtStrut> got = X11StrutAreas(screen, c.values);
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].Edge, c.expected[i].Edge);
      EXPECT_EQ(got[i].Area, c.expected[i].Area);
    }
  }
}

class X11MonitorsOnAServer : public testing::Test {
 protected:
  void SetUp() override {
    if (!ToolInstalled("Xvfb") || !ToolInstalled("xrandr"))
      GTEST_SKIP() << "Xvfb or xrandr missing";
    ASSERT_FALSE(FServer.Name().empty());
    std::string error;
    FDisplay = TX11Display::Open(FServer.Name().c_str(), error);
    ASSERT_NE(FDisplay, nullptr) << error;
  }
  void TearDown() override {
    if (FPanel) XDestroyWindow(FDisplay->Dpy(), FPanel);
  }
  int Xrandr(std::vector<std::string> args) {
    args.insert(args.begin(), {"xrandr", "-display", FServer.Name()});
    return RunTool(args);
  }
  // A panel: an override-redirect window that keeps the space its strut says.
  void SetPanelStrut(const std::vector<long>& values) {
    Display* dpy = FDisplay->Dpy();
    if (!FPanel) {
      XSetWindowAttributes a{};
      a.override_redirect = True;
      FPanel = XCreateWindow(dpy, FDisplay->Root(), 0, 0, 10, 10, 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWOverrideRedirect, &a);
    }
    XChangeProperty(dpy, FPanel, XInternAtom(dpy, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
    XSync(dpy, False);
  }
  void SetWorkArea(const std::vector<long>& values) {
    Display* dpy = FDisplay->Dpy();
    XChangeProperty(dpy, FDisplay->Root(), XInternAtom(dpy, "_NET_WORKAREA", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
    XSync(dpy, False);
  }

  TBareXServer FServer{"1280x1024x24"};
  std::unique_ptr<TX11Display> FDisplay;
  XWin FPanel = 0;
};

TEST_F(X11MonitorsOnAServer, PrimaryFirstEachWithWhatItsPanelsLeave) {
  const TRect whole(0, 0, 1280, 1024);
  EXPECT_EQ(X11Monitors(*FDisplay), (std::vector<LtMonitor>{{whole, whole}}));

  // Split in two: a large monitor on the left, a smaller primary one to its right.
  ASSERT_EQ(Xrandr({"--setmonitor", "L", "800/211x1024/270+0+0", "screen"}), 0);
  ASSERT_EQ(Xrandr({"--setmonitor", "*R", "480/127x640/169+800+0", "none"}), 0);
  const TRect left(0, 0, 800, 1024), right(800, 0, 1280, 640);
  EXPECT_EQ(X11Monitors(*FDisplay), (std::vector<LtMonitor>{{right, right}, {left, left}}));

  // The window manager's work area alone is cut to each monitor.
  SetWorkArea({0, 0, 1280, 1000});
  EXPECT_EQ(X11Monitors(*FDisplay),
            (std::vector<LtMonitor>{{right, right}, {left, Rect(0, 0, 800, 1000)}}));

  // A panel's strut says which monitor it takes from: the left one's bottom...
  SetPanelStrut(Strut(kBottom, 30, 0, 799));
  EXPECT_EQ(X11Monitors(*FDisplay),
            (std::vector<LtMonitor>{{right, right}, {left, Rect(0, 0, 800, 994)}}));
  // ...or the bottom of the smaller one, the strut reaching down to the screen's bottom.
  SetPanelStrut(Strut(kBottom, 1024 - 640 + 24, 800, 1279));
  EXPECT_EQ(X11Monitors(*FDisplay),
            (std::vector<LtMonitor>{{right, Rect(800, 0, 1280, 616)}, {left, left}}));

  ASSERT_EQ(Xrandr({"--delmonitor", "R"}), 0);
  EXPECT_EQ(X11Monitors(*FDisplay), (std::vector<LtMonitor>{{left, left}}));
}

// Counts the reports of changed monitors; nothing else is looked at.
class TMonitorSink : public ILtBackendSink {
 public:
  int Changes = 0;
  void MonitorsChanged() override { ++Changes; }
  void PointerMoved(TPoint) override {}
  void PointerLeft() override {}
  void PointerButton(LtPointerButton, bool, TPoint) override {}
  void PointerWheel(int, TPoint) override {}
  void KeyChanged(int, bool, bool) override {}
  void TextInput(const std::string&) override {}
  void SurfaceExposed(LtSurface, const TRect&) override {}
  void SurfaceCloseRequested(LtSurface) override {}
  void SurfaceMoved(LtSurface, const TRect&) override {}
  void Activation(bool, LtSurface) override {}
  void TrayEvent(int, LtTrayEventKind, LtPointerButton, TPoint) override {}
  void SurfaceMinimized(LtSurface, bool) override {}
};

// The backend hears of a monitor set by another client and of a new work area, and answers
// with the new list from then on.
TEST(X11MonitorsOfTheBackend, ChangesAreReportedAndTheListFollows) {
  if (!ToolInstalled("Xvfb") || !ToolInstalled("xrandr")) GTEST_SKIP() << "Xvfb or xrandr missing";
  TBareXServer server("1280x1024x24");
  ASSERT_FALSE(server.Name().empty());
  std::string error;
  std::unique_ptr<TX11Backend> backend = TX11Backend::Create(server.Name().c_str(), error);
  ASSERT_NE(backend, nullptr) << error;
  TMonitorSink sink;
  backend->SetSink(&sink);
  const TRect whole(0, 0, 1280, 1024);
  ASSERT_EQ(backend->Monitors(), (std::vector<LtMonitor>{{whole, whole}}));
  // Waits for the next report, event by event.
  auto nextChange = [&] {
    const int before = sink.Changes;
    const uint64_t deadline = backend->NowMs() + 15000;
    while (sink.Changes == before && backend->NowMs() < deadline) backend->WaitEvents(deadline);
    return sink.Changes > before;
  };

  ASSERT_EQ(RunTool({"xrandr", "-display", server.Name(), "--setmonitor", "*R",
                     "480/127x640/169+800+0", "none"}),
            0);
  ASSERT_TRUE(nextChange()) << "no report of the new monitor";
  const TRect right(800, 0, 1280, 640);
  EXPECT_EQ(backend->Monitors(), (std::vector<LtMonitor>{{right, right}, {whole, whole}}));
  // The list was read after every event of that change had come: none of them is left to count.
  backend->PollEvents();

  Display* dpy = backend->Connection().Dpy();
  const long area[] = {0, 0, 1280, 1000};
  XChangeProperty(dpy, backend->Connection().Root(), XInternAtom(dpy, "_NET_WORKAREA", False),
                  XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(area),
                  4);
  XFlush(dpy);
  ASSERT_TRUE(nextChange()) << "no report of the new work area";
  EXPECT_EQ(backend->Monitors(),
            (std::vector<LtMonitor>{{right, right}, {whole, Rect(0, 0, 1280, 1000)}}));
  backend->SetSink(nullptr);
}

}  // namespace
