// Top-level windows under a real window manager (openbox) and panel (tint2), seen from outside the
// way the window manager, the panel and a screenshot see them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "platform/backend/x11/X11Window.h"
#include "tests/x11/support_X11Barrier.h"
#include "tests/x11/support_XSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace {

bool Has(const std::vector<std::string>& v, const char* s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

class X11WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LT_REQUIRE_XSESSION(session);
    FSession = session;
    std::string error;
    FDisplay = TX11Display::Open(session->DisplayName().c_str(), error);
    ASSERT_TRUE(FDisplay) << error;
  }

  Display* Probe() { return FSession->Probe(); }
  void Pump() { FDisplay->WaitAndDispatch(10); }
  bool Wait(const std::function<bool()>& cond, int ms = 15000) {
    return WaitUntil(cond, ms, [this] { Pump(); });
  }
  // The window manager is done with what it was asked so far, and every event the server had
  // for our windows by then has been handled (see TX11Barrier).
  bool Barrier() {
    if (!FBarrier) FBarrier = std::make_unique<TX11Barrier>(*FDisplay);
    return FBarrier->PassAfterWindowManager(Probe(), [this] { Pump(); });
  }

  std::unique_ptr<TX11Window> Make(TX11WindowOptions o) {
    auto w = std::make_unique<TX11Window>(*FDisplay, o);
    TX11Window* raw = w.get();
    w->OnEvent = [this, raw](const TX11InputEvent& e) {
      FEvents.push_back(e);
      // As the window system does: a window that keeps no pixels asks for them again.
      if (e.Kind == xeExposed) Reshow(*raw, e.Bounds);
    };
    return w;
  }
  // Presents `pic` (a whole surface) where `dirty` says, and remembers the surface the way the
  // window system's buffer holds it: the old pixels outside the dirty rectangles.
  void Put(TX11Window& w, const std::vector<uint8_t>& pic, int width, int height,
           const std::vector<TRect>& dirty = {}) {
    TSurfaceCopy& copy = FSurfaces[&w];
    if (dirty.empty() || copy.Width != width || copy.Height != height) {
      copy = {width, height, pic};
    } else {
      for (const TRect& d : dirty)
        for (int y = d.Top; y < d.Bottom; ++y)
          std::copy_n(&pic[(static_cast<size_t>(y) * width + d.Left) * 4], d.Width() * 4,
                      &copy.Pixels[(static_cast<size_t>(y) * width + d.Left) * 4]);
    }
    w.Present(pic.data(), width * 4, width, height, dirty);
  }
  void Reshow(TX11Window& w, const TRect& r) {
    auto it = FSurfaces.find(&w);
    if (it == FSurfaces.end()) return;
    const TSurfaceCopy& copy = it->second;
    w.Present(copy.Pixels.data(), copy.Width * 4, copy.Width, copy.Height, {r});
  }
  // A topmost tool window as the launcher's main form is.
  TX11WindowOptions LauncherOptions(const TRect& r) {
    TX11WindowOptions o;
    o.Bounds = r;
    o.Topmost = true;
    o.SkipTaskbar = true;
    o.Title = "岚途工具箱";
    return o;
  }
  // An ordinary decorated application window with a taskbar button.
  TX11WindowOptions NormalOptions(const TRect& r) {
    TX11WindowOptions o;
    o.Bounds = r;
    o.Topmost = false;
    o.SkipTaskbar = false;
    o.Decorated = true;
    o.Title = "other program";
    return o;
  }
  void ShowAndWait(TX11Window& w) {
    w.Show(true);
    ASSERT_TRUE(Wait([&] { return w.Mapped() && WindowViewable(Probe(), w.Id()); }));
    ASSERT_TRUE(Barrier()) << "the window manager finishes placing it";
  }
  void Paint(TX11Window& w, int variant, std::vector<uint8_t>* out = nullptr) {
    TRect b = w.Bounds();
    auto pic = TestPattern(b.Width(), b.Height(), variant);
    Put(w, pic, b.Width(), b.Height());
    if (out) *out = pic;
  }
  bool Sees(const TRect& screen, const std::vector<uint32_t>& expected) {
    return Wait([&] { return CountDifferences(Screenshot(Probe(), screen), expected) == 0; },
                10000);
  }
  int Count(TX11EventKind k) {
    return static_cast<int>(std::count_if(FEvents.begin(), FEvents.end(),
                                          [k](const TX11InputEvent& e) { return e.Kind == k; }));
  }

  struct TSurfaceCopy {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Pixels;
  };
  TXSession* FSession = nullptr;
  std::unique_ptr<TX11Display> FDisplay;
  std::unique_ptr<TX11Barrier> FBarrier;  // destroyed before the display
  std::vector<TX11InputEvent> FEvents;
  std::map<TX11Window*, TSurfaceCopy> FSurfaces;
};

TEST_F(X11WindowTest, LauncherWindowIsUndecoratedAboveOthersAndOffTheTaskbar) {
  auto other = Make(NormalOptions(Bounds(100, 100, 300, 220)));
  auto ours = Make(LauncherOptions(Bounds(160, 140, 200, 150)));
  ShowAndWait(*ours);
  std::vector<uint8_t> pic;
  Paint(*ours, 1, &pic);
  ShowAndWait(*other);
  Paint(*other, 2);
  // The other program is the newest and the active one, yet ours stays above it.
  RunTool({"xdotool", "windowactivate", "--sync", std::to_string(other->Id())});

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first show" : "shown again");
    Wait(
        [&] {
          auto s = NetWmState(Probe(), ours->Id());
          return Has(s, "_NET_WM_STATE_ABOVE") && Has(s, "_NET_WM_STATE_SKIP_TASKBAR");
        },
        3000);
    auto state = NetWmState(Probe(), ours->Id());
    EXPECT_TRUE(Has(state, "_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(Has(state, "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_FALSE(Has(NetWmState(Probe(), other->Id()), "_NET_WM_STATE_SKIP_TASKBAR"));
    // Managed by the window manager (listed), but a taskbar leaves it out.
    auto clients = ClientList(Probe(), false);
    EXPECT_NE(std::find(clients.begin(), clients.end(), ours->Id()), clients.end());

    // No frame: the outermost window is our window itself, at the requested place.
    EXPECT_EQ(FrameRect(Probe(), ours->Id()), Bounds(160, 140, 200, 150));
    EXPECT_EQ(ClientRect(Probe(), ours->Id()), Bounds(160, 140, 200, 150));
    auto ext = FrameExtents(Probe(), ours->Id());
    if (!ext.empty()) {
      EXPECT_EQ(ext, (std::vector<long>{0, 0, 0, 0}));
    }
    // The other window did get a frame, so the difference is ours.
    EXPECT_NE(FrameRect(Probe(), other->Id()), ClientRect(Probe(), other->Id()));

    auto stacking = ClientList(Probe(), true);
    auto io = std::find(stacking.begin(), stacking.end(), ours->Id());
    auto ot = std::find(stacking.begin(), stacking.end(), other->Id());
    ASSERT_NE(io, stacking.end());
    ASSERT_NE(ot, stacking.end());
    EXPECT_GT(io - stacking.begin(), ot - stacking.begin()) << "ours must be stacked above";
    // And the screen shows our pixels where the two overlap.
    EXPECT_TRUE(Sees(Bounds(160, 140, 200, 150), PictureRgb(pic, 200, Rect(0, 0, 200, 150))));

    if (round == 0) {
      ours->Hide();
      ASSERT_TRUE(Wait([&] { return !WindowViewable(Probe(), ours->Id()); }));
      ShowAndWait(*ours);
      Paint(*ours, 1);
      RunTool({"xdotool", "windowactivate", "--sync", std::to_string(other->Id())});
    }
  }
}

struct TPresentCase {
  const char* Name;
  int Width, Height;
  bool AllowShm;
};
void PrintTo(const TPresentCase& c, std::ostream* os) {
  *os << c.Name;
}

class X11PresentTest : public X11WindowTest, public ::testing::WithParamInterface<TPresentCase> {
 protected:
  void SetUp() override {
    if (!GetParam().AllowShm) setenv("LT_X11_NO_SHM", "1", 1);
    X11WindowTest::SetUp();
    unsetenv("LT_X11_NO_SHM");
  }
};

// Every way of presenting must show the same pixels: shared memory for a large surface, plain
// requests straight from the caller's pixels otherwise.
TEST_P(X11PresentTest, ScreenShowsExactlyThePresentedPixels) {
  if (!FDisplay) return;
  const int w0 = GetParam().Width, h0 = GetParam().Height;
  const TRect r = Bounds(300, 200, w0, h0);
  auto w = Make(LauncherOptions(r));
  ShowAndWait(*w);
  std::vector<uint8_t> first;
  Paint(*w, 3, &first);
  const bool keeps = GetParam().AllowShm && FDisplay->HasShm() && w0 * h0 * 4 >= (1 << 20);
  EXPECT_EQ(w->UsesShm(), keeps);
  EXPECT_EQ(w->KeepsPixels(), keeps);
  ASSERT_TRUE(Sees(r, PictureRgb(first, w0, Rect(0, 0, w0, h0))));

  // Only the dirty rectangles change on screen.
  auto second = TestPattern(w0, h0, 4);
  const TRect dirty1 = Rect(10, 20, 60, 70), dirty2 = Rect(w0 - 40, h0 - 30, w0, h0);
  Put(*w, second, w0, h0, {dirty1, dirty2});
  std::vector<uint8_t> expected = first;
  for (const TRect& d : {dirty1, dirty2})
    for (int y = d.Top; y < d.Bottom; ++y)
      std::copy_n(&second[(static_cast<size_t>(y) * w0 + d.Left) * 4], d.Width() * 4,
                  &expected[(static_cast<size_t>(y) * w0 + d.Left) * 4]);
  ASSERT_TRUE(Sees(r, PictureRgb(expected, w0, Rect(0, 0, w0, h0))));

  // Covered and uncovered again: the window shows what was presented, from the pixels it kept
  // or by asking for the uncovered part again.
  TX11WindowOptions cover = LauncherOptions(Bounds(250, 150, 400, 300));
  cover.Kind = TX11WindowKind::Popup;
  FEvents.clear();
  auto c = Make(cover);
  c->OnEvent = nullptr;  // only our window's events count
  ShowAndWait(*c);
  Paint(*c, 9);
  ASSERT_TRUE(Barrier());
  c.reset();
  EXPECT_TRUE(Sees(r, PictureRgb(expected, w0, Rect(0, 0, w0, h0))));
  if (keeps)
    EXPECT_EQ(Count(xeExposed), 0) << "every exposure was served from the kept pixels";
  else
    EXPECT_GT(Count(xeExposed), 0) << "nothing kept: the uncovered part is asked for again";

  // Outside tools see the same (xwd reads the screen through its own connection).
  if (ToolInstalled("xwd")) {
    auto shot = ScreenshotXwd(FSession->DisplayName(), r);
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(CountDifferences(shot, PictureRgb(expected, w0, Rect(0, 0, w0, h0))), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(SharedMemoryOrNot, X11PresentTest,
                         ::testing::Values(TPresentCase{"LargeSharedMemory", 560, 480, true},
                                           TPresentCase{"LargePlainRequests", 560, 480, false},
                                           TPresentCase{"Small", 240, 180, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(X11WindowTest, ResizingKeepsTheOldPixelsUntilTheNewOnesArrive) {
  auto w = Make(LauncherOptions(Bounds(40, 40, 100, 80)));
  ShowAndWait(*w);
  std::vector<uint8_t> pic;
  Paint(*w, 5, &pic);
  ASSERT_TRUE(Sees(Bounds(40, 40, 100, 80), PictureRgb(pic, 100, Rect(0, 0, 100, 80))));
  w->SetBounds(Bounds(40, 40, 160, 120));
  ASSERT_TRUE(Wait([&] { return ClientRect(Probe(), w->Id()) == Bounds(40, 40, 160, 120); }));
  auto big = TestPattern(160, 120, 6);
  Put(*w, big, 160, 120);
  EXPECT_TRUE(Sees(Bounds(40, 40, 160, 120), PictureRgb(big, 160, Rect(0, 0, 160, 120))));
}

TEST_F(X11WindowTest, ShapeCutsPixelsAndPointerInputAway) {
  if (!FDisplay->HasShape()) GTEST_SKIP() << "the server has no Shape extension";
  auto below = Make(LauncherOptions(Bounds(500, 500, 200, 200)));
  ShowAndWait(*below);
  std::vector<uint8_t> belowPic;
  Paint(*below, 7, &belowPic);
  auto w = Make(LauncherOptions(Bounds(500, 500, 200, 200)));
  ShowAndWait(*w);
  std::vector<uint8_t> pic;
  Paint(*w, 8, &pic);
  // A window with its top-left corner cut off, as a rounded frame would have.
  w->SetShape({Rect(10, 0, 200, 10), Rect(0, 10, 200, 200)});
  ASSERT_TRUE(Sees(Bounds(510, 500, 20, 20), PictureRgb(pic, 200, Bounds(10, 0, 20, 20))));
  // In the hole the window below shows.
  EXPECT_TRUE(Sees(Bounds(500, 500, 10, 10), PictureRgb(belowPic, 200, Bounds(0, 0, 10, 10))));

  int n = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(Probe(), w->Id(), ShapeInput, &n, &ordering);
  ASSERT_NE(rects, nullptr);
  int area = 0;
  for (int i = 0; i < n; ++i) area += rects[i].width * rects[i].height;
  XFree(rects);
  EXPECT_EQ(area, 200 * 200 - 10 * 10);

  // A click in the hole reaches the window below.
  FEvents.clear();
  std::vector<TX11InputEvent> belowEvents;
  below->OnEvent = [&](const TX11InputEvent& e) { belowEvents.push_back(e); };
  RunTool({"xdotool", "mousemove", "--sync", "503", "503", "click", "1"});
  ASSERT_TRUE(Wait([&] {
    return std::any_of(belowEvents.begin(), belowEvents.end(),
                       [](const TX11InputEvent& e) { return e.Kind == xeButtonUp; });
  }));
  EXPECT_EQ(Count(xeButtonDown), 0);

  // Back to a plain rectangle.
  w->ClearShape();
  XSync(FDisplay->Dpy(), False);
  rects = XShapeGetRectangles(Probe(), w->Id(), ShapeBounding, &n, &ordering);
  ASSERT_NE(rects, nullptr);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(rects[0].width * rects[0].height, 200 * 200);
  XFree(rects);
}

TEST_F(X11WindowTest, PopupNeverTakesTheFocusAndStaysOutOfTheWindowManager) {
  auto owner = Make(LauncherOptions(Bounds(600, 100, 200, 200)));
  ShowAndWait(*owner);
  RunTool({"xdotool", "windowactivate", "--sync", std::to_string(owner->Id())});
  ASSERT_TRUE(Wait([&] { return Count(xeFocusIn) > 0; }));
  TX11WindowOptions o = LauncherOptions(Bounds(650, 150, 120, 160));
  o.Kind = TX11WindowKind::Popup;
  auto popup = Make(o);
  ShowAndWait(*popup);
  std::vector<uint8_t> pic;
  Paint(*popup, 10, &pic);
  EXPECT_TRUE(Sees(Bounds(650, 150, 120, 160), PictureRgb(pic, 120, Rect(0, 0, 120, 160))));
  XWindowAttributes a{};
  XGetWindowAttributes(Probe(), popup->Id(), &a);
  EXPECT_TRUE(a.override_redirect);
  auto clients = ClientList(Probe(), false);
  EXPECT_EQ(std::find(clients.begin(), clients.end(), popup->Id()), clients.end());
  // Clicking into the popup leaves the keyboard with the owner.
  RunTool({"xdotool", "mousemove", "--sync", "700", "200", "click", "1"});
  ASSERT_TRUE(Barrier());
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(Probe(), &focus, &revert);
  EXPECT_EQ(focus, owner->Id());
  EXPECT_EQ(Count(xeFocusOut), 0);
}

TEST_F(X11WindowTest, DialogIsTransientAndModalForItsOwner) {
  auto owner = Make(LauncherOptions(Bounds(100, 400, 200, 200)));
  ShowAndWait(*owner);
  TX11WindowOptions o = LauncherOptions(Bounds(150, 450, 180, 120));
  o.Kind = TX11WindowKind::Dialog;
  o.TransientFor = owner->Id();
  auto dlg = Make(o);
  ShowAndWait(*dlg);
  Window transientFor = 0;
  ASSERT_TRUE(XGetTransientForHint(Probe(), dlg->Id(), &transientFor));
  EXPECT_EQ(transientFor, owner->Id());
  EXPECT_EQ(WindowType(Probe(), dlg->Id()), "_NET_WM_WINDOW_TYPE_DIALOG");
  EXPECT_TRUE(Has(NetWmState(Probe(), dlg->Id()), "_NET_WM_STATE_MODAL"));
  EXPECT_EQ(FrameRect(Probe(), dlg->Id()), Bounds(150, 450, 180, 120));
}

TEST_F(X11WindowTest, CloseFromTheWindowManagerIsARequestNotADestruction) {
  auto w = Make(LauncherOptions(Bounds(800, 600, 100, 100)));
  ShowAndWait(*w);
  // What a window manager sends when the user closes a window (e.g. from a panel's menu).
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w->Id();
  e.xclient.message_type = ProbeAtom(Probe(), "WM_PROTOCOLS");
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(ProbeAtom(Probe(), "WM_DELETE_WINDOW"));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(Probe(), w->Id(), False, NoEventMask, &e);
  XFlush(Probe());
  ASSERT_TRUE(Wait([&] { return Count(xeCloseRequest) == 1; }));
  EXPECT_TRUE(WindowViewable(Probe(), w->Id()));
}

TEST_F(X11WindowTest, TitleClassAndIconAreWhatPanelsRead) {
  TX11WindowOptions o = LauncherOptions(Bounds(10, 10, 50, 50));
  o.InstanceName = "LtForm";
  auto w = Make(o);
  TX11IconImage icon;
  icon.Width = icon.Height = 16;
  icon.Argb.assign(256, 0xFFCC2211u);
  w->SetIcon({icon});
  XSync(FDisplay->Dpy(), False);
  Atom type = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(Probe(), w->Id(), ProbeAtom(Probe(), "_NET_WM_NAME"), 0, 100, False,
                     ProbeAtom(Probe(), "UTF8_STRING"), &type, &format, &n, &after, &data);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), n), "岚途工具箱");
  XFree(data);
  XClassHint ch{};
  ASSERT_TRUE(XGetClassHint(Probe(), w->Id(), &ch));
  EXPECT_STREQ(ch.res_name, "LtForm");
  EXPECT_STREQ(ch.res_class, "Lantu");
  XFree(ch.res_name);
  XFree(ch.res_class);
  data = nullptr;
  XGetWindowProperty(Probe(), w->Id(), ProbeAtom(Probe(), "_NET_WM_ICON"), 0, 1000, False,
                     XA_CARDINAL, &type, &format, &n, &after, &data);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(n, 2u + 256u);
  auto* v = reinterpret_cast<unsigned long*>(data);
  EXPECT_EQ(v[0], 16u);
  EXPECT_EQ(v[1], 16u);
  EXPECT_EQ(v[2] & 0xFFFFFFFFu, 0xFFCC2211u);
  XFree(data);
}

TEST_F(X11WindowTest, WindowMayBeMovedMostlyOffTheScreenAndMovesDoNotBounce) {
  // An edge-docked launcher slides out until only a few pixels remain visible, and back.
  auto w = Make(LauncherOptions(Bounds(200, 300, 200, 400)));
  ShowAndWait(*w);
  std::vector<uint8_t> pic;
  Paint(*w, 11, &pic);
  FEvents.clear();
  for (int x = 200; x >= -197; x -= 40) w->SetBounds(Bounds(x, 300, 200, 400));
  w->SetBounds(Bounds(-197, 300, 200, 400));
  ASSERT_TRUE(Wait([&] {
    return ClientRect(Probe(), w->Id()) == Bounds(-197, 300, 200, 400) &&
           WindowViewable(Probe(), w->Id());
  }));
  ASSERT_TRUE(Barrier());
  EXPECT_EQ(ClientRect(Probe(), w->Id()), Bounds(-197, 300, 200, 400));
  EXPECT_EQ(Count(xeConfigured), 0) << "our own moves are not reported back as foreign ones";
  EXPECT_EQ(w->Bounds(), Bounds(-197, 300, 200, 400));
  // The strip left on the screen shows the window's right edge.
  EXPECT_TRUE(Sees(Bounds(0, 300, 3, 400), PictureRgb(pic, 200, Bounds(197, 0, 3, 400))));

  // Back on the screen it is an ordinary managed, topmost window again.
  for (int x = -197; x <= 100; x += 50) w->SetBounds(Bounds(x, 300, 200, 400));
  w->SetBounds(Bounds(100, 300, 200, 400));
  ASSERT_TRUE(Wait([&] {
    auto clients = ClientList(Probe(), false);
    return std::find(clients.begin(), clients.end(), w->Id()) != clients.end() &&
           FrameRect(Probe(), w->Id()) == Bounds(100, 300, 200, 400);
  }));
  EXPECT_TRUE(Has(NetWmState(Probe(), w->Id()), "_NET_WM_STATE_ABOVE"));
  EXPECT_TRUE(Has(NetWmState(Probe(), w->Id()), "_NET_WM_STATE_SKIP_TASKBAR"));
  EXPECT_TRUE(Sees(Bounds(100, 300, 200, 400), PictureRgb(pic, 200, Bounds(0, 0, 200, 400))));
  EXPECT_EQ(Count(xeConfigured), 0);
}

// Quick moves and resizes whose events are read only once the window already stands at the last
// place (a busy program): the first one's event then shows the later position with its own size,
// and the window manager's event about it is still to come. All of them are echoes of our own
// requests, none a change made by someone else.
TEST_F(X11WindowTest, MovesReadLateAreStillOurOwn) {
  auto w = Make(LauncherOptions(Bounds(200, 200, 160, 120)));
  ShowAndWait(*w);
  FEvents.clear();
  const TRect last = Bounds(280, 240, 180, 140);
  w->SetBounds(Bounds(240, 220, 170, 130));
  w->SetBounds(last);
  FDisplay->Flush();
  ASSERT_TRUE(WaitUntil([&] { return ClientRect(Probe(), w->Id()) == last; }));
  ASSERT_TRUE(Barrier());
  EXPECT_EQ(Count(xeConfigured), 0);
  EXPECT_EQ(w->Bounds(), last);
  EXPECT_EQ(ClientRect(Probe(), w->Id()), last);
}

TEST_F(X11WindowTest, MinimizeAndRestoreThroughTheWindowManager) {
  auto w = Make(LauncherOptions(Bounds(400, 400, 120, 120)));
  ShowAndWait(*w);
  w->Minimize();
  ASSERT_TRUE(Wait([&] { return w->Minimized(); }));
  EXPECT_FALSE(WindowViewable(Probe(), w->Id()));
  EXPECT_EQ(Count(xeMinimized), 1);
  w->Show(true);
  ASSERT_TRUE(Wait([&] { return !w->Minimized() && WindowViewable(Probe(), w->Id()); }));
  EXPECT_EQ(Count(xeRestored), 1);
  EXPECT_TRUE(Has(NetWmState(Probe(), w->Id()), "_NET_WM_STATE_ABOVE"));
}

// The window manager may take the window over at any moment after the map request, well before
// the program reads the MapNotify that says so. A state change in that gap must still reach the
// manager: it reads the property only when it takes a window over. Its own view shows once it
// iconifies the window and writes the whole state back (_NET_WM_STATE_HIDDEN among it).
TEST_F(X11WindowTest, StateChangedBeforeTheMapIsSeenReachesTheWindowManager) {
  auto w = Make(LauncherOptions(Bounds(420, 380, 120, 120)));
  auto managedAndShown = [&] {
    auto clients = ClientList(Probe(), false);
    return WindowViewable(Probe(), w->Id()) &&
           std::find(clients.begin(), clients.end(), w->Id()) != clients.end();
  };
  auto managerState = [&](bool skipTaskbar, bool above) {
    w->Minimize();
    return Wait([&] {
      auto s = NetWmState(Probe(), w->Id());
      return w->Minimized() && Has(s, "_NET_WM_STATE_HIDDEN") &&
             Has(s, "_NET_WM_STATE_SKIP_TASKBAR") == skipTaskbar &&
             Has(s, "_NET_WM_STATE_ABOVE") == above;
    });
  };
  for (bool on : {false, true}) {
    SCOPED_TRACE(on ? "turned on" : "turned off");
    w->Show(true);
    // Wait from outside only, reading none of our own events: the window is managed and shown,
    // yet the program has not seen it mapped.
    ASSERT_TRUE(WaitUntil(managedAndShown));
    ASSERT_FALSE(w->Mapped());
    w->SetSkipTaskbar(on);
    w->SetTopmost(on);
    EXPECT_TRUE(managerState(on, on)) << "the window manager did not take the change";
    w->Hide();
    ASSERT_TRUE(Wait([&] {
      auto clients = ClientList(Probe(), false);
      return !w->Mapped() && std::find(clients.begin(), clients.end(), w->Id()) == clients.end();
    }));
  }
}

}  // namespace
