// The backend as the window system sees it: real X input from xdotool turned into sink calls with
// screen coordinates, virtual keys and UTF-8 text; activation; grabs; the pointer; the screen.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/backend/x11/X11Backend.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/Windows.h"
#include "tests/x11/support_X11Barrier.h"
#include "tests/x11/support_XSession.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

namespace {

struct TCall {
  TCall(std::string what, TPoint p = {}, int a = 0, bool down = false)
      : What(std::move(what)), P(p), A(a), Down(down) {}
  std::string What;  // "move", "left", "button", "wheel", "key", "text", "activate", ...
  TPoint P;
  int A = 0;  // button / delta / virtual key / active flag
  bool Down = false;
  std::string Text;
  LtSurface Surface = 0;
};

class TRecordingSink : public ILtBackendSink {
 public:
  std::vector<TCall> Calls;
  void PointerMoved(TPoint p) override { Calls.push_back({"move", p}); }
  void PointerLeft() override { Calls.push_back({"left", {}}); }
  void PointerButton(LtPointerButton b, bool down, TPoint p) override {
    Calls.push_back({"button", p, static_cast<int>(b), down});
  }
  void PointerWheel(int delta, TPoint p) override { Calls.push_back({"wheel", p, delta}); }
  void KeyChanged(int vk, bool down, bool repeat) override {
    TCall c{"key", {}, vk, down};
    c.Text = repeat ? "repeat" : "";
    Calls.push_back(c);
  }
  void TextInput(const std::string& s) override {
    TCall c{"text"};
    c.Text = s;
    Calls.push_back(c);
  }
  void SurfaceExposed(LtSurface s, const TRect&) override {
    TCall c{"exposed"};
    c.Surface = s;
    Calls.push_back(c);
  }
  void SurfaceCloseRequested(LtSurface s) override {
    TCall c{"close"};
    c.Surface = s;
    Calls.push_back(c);
  }
  void SurfaceMoved(LtSurface s, const TRect& r) override {
    TCall c{"moved", r.TopLeft()};
    c.Surface = s;
    Calls.push_back(c);
  }
  void Activation(bool active, LtSurface s) override {
    TCall c{"activate", {}, active ? 1 : 0};
    c.Surface = s;
    Calls.push_back(c);
  }
  void TrayEvent(int id, LtTrayEventKind k, LtPointerButton b, TPoint p) override {
    TCall c{"tray", p, id};
    c.Text = std::to_string(static_cast<int>(k)) + "/" + std::to_string(static_cast<int>(b));
    Calls.push_back(c);
  }
  void SurfaceMinimized(LtSurface s, bool minimized) override {
    TCall c{"minimized", {}, minimized ? 1 : 0};
    c.Surface = s;
    Calls.push_back(c);
  }

  std::string AllText() const {
    std::string s;
    for (const auto& c : Calls)
      if (c.What == "text") s += c.Text;
    return s;
  }
  int Count(const std::string& what) const {
    return static_cast<int>(
        std::count_if(Calls.begin(), Calls.end(), [&](const TCall& c) { return c.What == what; }));
  }
  bool HasButton(LtPointerButton b, bool down, TPoint p) const {
    return std::any_of(Calls.begin(), Calls.end(), [&](const TCall& c) {
      return c.What == "button" && c.A == static_cast<int>(b) && c.Down == down && c.P == p;
    });
  }
  bool HasMove(TPoint p) const {
    return std::any_of(Calls.begin(), Calls.end(),
                       [&](const TCall& c) { return c.What == "move" && c.P == p; });
  }
  bool HasKey(int vk, bool down) const {
    return std::any_of(Calls.begin(), Calls.end(), [&](const TCall& c) {
      return c.What == "key" && c.A == vk && c.Down == down;
    });
  }
};

class X11BackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LT_REQUIRE_XSESSION(session);
    FSession = session;
    std::string error;
    FBackend = TX11Backend::Create(session->DisplayName().c_str(), error);
    ASSERT_TRUE(FBackend) << error;
    FBackend->SetSink(&FSink);
    FBarrier = std::make_unique<TX11Barrier>(FBackend->Connection());
    // Start every test with the pointer over the bare desktop, away from where tests click.
    XWarpPointer(Probe(), 0, DefaultRootWindow(Probe()), 0, 0, 0, 0, 5, 5);
    XSync(Probe(), False);
  }
  void TearDown() override {
    FBarrier.reset();
    if (FBackend) {
      for (LtSurface s : FSurfaces) FBackend->DestroySurface(s);
      FBackend->PollEvents();
    }
  }

  Display* Probe() { return FSession->Probe(); }
  void Pump() { FBackend->WaitEvents(FBackend->NowMs() + 10); }
  bool Wait(const std::function<bool()>& cond, int ms = 15000) {
    return WaitUntil(cond, ms, [this] { Pump(); });
  }
  // The window manager is done with what it was asked so far, and every event the server had
  // for the backend by then has reached the sink: only after this does "nothing came" mean it.
  void Barrier() {
    ASSERT_TRUE(FBarrier->PassAfterWindowManager(Probe(), [this] { Pump(); }));
  }

  LtSurface Show(const TRect& r, bool activate = true) {
    LtSurfaceInfo info;
    info.Bounds = r;
    info.Title = "岚途工具箱";
    info.ClassName = "LtForm";
    info.ToolWindow = true;
    info.TopMost = true;
    LtSurface s = FBackend->CreateSurface(info);
    FSurfaces.push_back(s);
    FBackend->SetSurfaceVisible(s, true, activate);
    EXPECT_TRUE(Wait([&] { return WindowViewable(Probe(), s); }));
    TBitmap bmp(r.Width(), r.Height(), pf32bit);
    bmp.Fill(clTeal);
    TRegion all(Rect(0, 0, r.Width(), r.Height()));
    FBackend->Present(s, bmp, all);
    Barrier();
    return s;
  }
  void Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    ASSERT_EQ(RunTool(args), 0);
  }
  void Activate(LtSurface s) {
    Xdotool({"windowactivate", "--sync", std::to_string(s)});
    ASSERT_TRUE(Wait([&] {
      Window focus = 0;
      int revert = 0;
      XGetInputFocus(Probe(), &focus, &revert);
      return focus == s;
    }));
    Barrier();
  }

  TXSession* FSession = nullptr;
  std::unique_ptr<TX11Backend> FBackend;
  TRecordingSink FSink;
  std::unique_ptr<TX11Barrier> FBarrier;
  std::vector<LtSurface> FSurfaces;
};

TEST_F(X11BackendTest, ClicksAndWheelArriveWithScreenPoints) {
  Show(Bounds(100, 100, 200, 150));
  Xdotool({"mousemove", "--sync", "150", "160"});
  ASSERT_TRUE(Wait([&] { return FSink.Count("move") > 0; }));
  EXPECT_EQ(FSink.Calls.back().P, Point(150, 160));
  struct {
    const char* Button;
    LtPointerButton Expected;
  } clicks[] = {
      {"1", LtPointerButton::Left}, {"3", LtPointerButton::Right}, {"2", LtPointerButton::Middle}};
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.Button);
    FSink.Calls.clear();
    Xdotool({"click", c.Button});
    ASSERT_TRUE(Wait([&] { return FSink.HasButton(c.Expected, false, Point(150, 160)); }));
    EXPECT_TRUE(FSink.HasButton(c.Expected, true, Point(150, 160)));
  }
  FSink.Calls.clear();
  Xdotool({"click", "4", "click", "5", "click", "5"});
  ASSERT_TRUE(Wait([&] { return FSink.Count("wheel") == 3; }));
  std::vector<int> deltas;
  for (const auto& c : FSink.Calls)
    if (c.What == "wheel") deltas.push_back(c.A);
  EXPECT_EQ(deltas, (std::vector<int>{120, -120, -120}));
  EXPECT_EQ(FSink.Count("button"), 0) << "wheel notches are not button presses";
}

// Moves are merged only up to the next event of another kind. A drag that waits in the queue as
// a whole (the program was busy) must come out in order: a move taken from behind the press
// would reach the program first, and its move loop would start where the pointer already is.
TEST_F(X11BackendTest, QueuedMovesKeepTheirPlaceAroundAPress) {
  Show(Bounds(100, 100, 200, 150));
  Xdotool({"mousemove", "--sync", "150", "160"});
  ASSERT_TRUE(Wait([&] { return FSink.HasMove(Point(150, 160)); }));
  FSink.Calls.clear();
  // Nothing is read while the tool runs: the whole gesture is queued before the first event.
  Xdotool({"mousemove", "--sync", "160", "170", "mousedown", "1", "mousemove", "--sync", "190",
           "200", "mouseup", "1"});
  ASSERT_TRUE(Wait([&] { return FSink.HasButton(LtPointerButton::Left, false, Point(190, 200)); }));
  std::vector<std::string> order;
  for (const TCall& c : FSink.Calls)
    if (c.What == "move" || c.What == "button")
      order.push_back(c.What + (c.What == "button" ? (c.Down ? " down " : " up ") : " ") +
                      std::to_string(c.P.X) + "," + std::to_string(c.P.Y));
  EXPECT_EQ(order, (std::vector<std::string>{"move 160,170", "button down 160,170", "move 190,200",
                                             "button up 190,200"}));
}

TEST_F(X11BackendTest, DragOutsideTheWindowKeepsReportingUntilRelease) {
  Show(Bounds(100, 100, 200, 150));
  Xdotool({"mousemove", "--sync", "150", "160", "mousedown", "1"});
  ASSERT_TRUE(Wait([&] { return FSink.HasButton(LtPointerButton::Left, true, Point(150, 160)); }));
  Xdotool({"mousemove", "--sync", "40", "50"});
  ASSERT_TRUE(Wait([&] {
    return std::any_of(FSink.Calls.begin(), FSink.Calls.end(),
                       [](const TCall& c) { return c.What == "move" && c.P == Point(40, 50); });
  }));
  EXPECT_EQ(FSink.Count("left"), 0) << "the pointer still belongs to us while the button is held";
  Xdotool({"mouseup", "1"});
  ASSERT_TRUE(Wait([&] { return FSink.HasButton(LtPointerButton::Left, false, Point(40, 50)); }));
  ASSERT_TRUE(Wait([&] { return FSink.Count("left") == 1; }));
}

// The negative checks here rest on the barrier: whatever xdotool did before it exited has
// reached the sink once the barrier is through, without any further waiting.
TEST_F(X11BackendTest, TheBarrierComesAfterEveryEventBeforeIt) {
  Show(Bounds(100, 100, 200, 150));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    FSink.Calls.clear();
    Xdotool({"mousemove", std::to_string(150 + i), "160", "click", "1", "click", "4"});
    Barrier();
    EXPECT_TRUE(FSink.HasMove(Point(150 + i, 160)));
    EXPECT_TRUE(FSink.HasButton(LtPointerButton::Left, false, Point(150 + i, 160)));
    EXPECT_EQ(FSink.Count("wheel"), 1);
  }
}

TEST_F(X11BackendTest, PointerLeftOnlyWhenItLeavesAllOurWindows) {
  Show(Bounds(100, 600, 200, 100));
  Show(Bounds(300, 600, 200, 100));
  Xdotool({"mousemove", "--sync", "150", "650"});
  Barrier();
  FSink.Calls.clear();
  Xdotool({"mousemove", "--sync", "350", "650"});  // from one of ours into the other
  Barrier();
  EXPECT_EQ(FSink.Count("left"), 0);
  Xdotool({"mousemove", "--sync", "700", "900"});  // out of both
  ASSERT_TRUE(Wait([&] { return FSink.Count("left") == 1; }));
}

TEST_F(X11BackendTest, TypedTextArrivesAsUtf8IncludingChinese) {
  LtSurface s = Show(Bounds(100, 100, 200, 150));
  Activate(s);
  FSink.Calls.clear();
  // Every character has its key before typing starts (see BindKeysForText), so the keys may
  // well be read only after all of them were typed, as they are here.
  ASSERT_TRUE(BindKeysForText(Probe(), "Hello, 岚途工具箱!"));
  ASSERT_EQ(RunTool({"xdotool", "type", "Hello, 岚途工具箱!"}), 0);
  ASSERT_TRUE(Wait([&] { return FSink.AllText() == "Hello, 岚途工具箱!"; }))
      << "got: " << FSink.AllText();
  // Letter keys are reported as their upper-case virtual keys, shifted or not.
  EXPECT_TRUE(FSink.HasKey('H', true));
  EXPECT_TRUE(FSink.HasKey('E', true));
  EXPECT_TRUE(FSink.HasKey(VK_SHIFT, true));
}

TEST_F(X11BackendTest, ControlKeysAndShortcutsAreKeysNotText) {
  LtSurface s = Show(Bounds(100, 100, 200, 150));
  Activate(s);
  FSink.Calls.clear();
  Xdotool({"key", "ctrl+a", "ctrl+1", "Return", "BackSpace", "Escape", "Tab", "Delete", "Left",
           "F5", "KP_Enter"});
  ASSERT_TRUE(Wait([&] { return FSink.HasKey(VK_RETURN, false) && FSink.HasKey(VK_F5, false); }));
  Barrier();
  for (int vk : std::vector<int>{VK_CONTROL, 'A', '1', VK_RETURN, VK_BACK, VK_ESCAPE, VK_TAB,
                                 VK_DELETE, VK_LEFT, VK_F5}) {
    SCOPED_TRACE(vk);
    EXPECT_TRUE(FSink.HasKey(vk, true));
    EXPECT_TRUE(FSink.HasKey(vk, false));
  }
  EXPECT_EQ(FSink.Count("text"), 0) << "text: " << FSink.AllText();
}

TEST_F(X11BackendTest, ActivationFollowsTheKeyboardFocusBetweenApplications) {
  LtSurface a = Show(Bounds(100, 100, 200, 150));
  LtSurface b = Show(Bounds(400, 100, 200, 150));
  Activate(a);
  ASSERT_TRUE(Wait([&] {
    return !FSink.Calls.empty() && FSink.Calls.back().What == "activate" &&
           FSink.Calls.back().A == 1 && FSink.Calls.back().Surface == a;
  }));
  // From one of our windows to another: still active, no deactivation in between.
  FSink.Calls.clear();
  Activate(b);
  ASSERT_TRUE(Wait([&] { return FSink.Count("activate") > 0; }));
  for (const auto& c : FSink.Calls)
    if (c.What == "activate") {
      EXPECT_EQ(c.A, 1);
      EXPECT_EQ(c.Surface, b);
    }
  // Another program's window takes the focus: the application is deactivated.
  Window other =
      XCreateSimpleWindow(Probe(), DefaultRootWindow(Probe()), 700, 500, 100, 100, 0, 0, 0xFFFFFF);
  XMapWindow(Probe(), other);
  XSync(Probe(), False);
  ASSERT_TRUE(WaitUntil([&] { return WindowViewable(Probe(), other); }));
  FSink.Calls.clear();
  Xdotool({"windowactivate", "--sync", std::to_string(other)});
  ASSERT_TRUE(Wait([&] {
    return FSink.Count("activate") == 1 && FSink.Calls.back().A == 0 &&
           FSink.Calls.back().Surface == 0;
  }));
  XDestroyWindow(Probe(), other);
  XSync(Probe(), False);
}

TEST_F(X11BackendTest, GrabReportsThePointerEverywhereUntilReleased) {
  LtSurface s = Show(Bounds(100, 100, 200, 150));
  Xdotool({"mousemove", "--sync", "150", "150"});
  Barrier();
  FBackend->SetPointerGrab(s);
  FSink.Calls.clear();
  Xdotool({"mousemove", "--sync", "700", "700", "click", "1"});
  ASSERT_TRUE(Wait([&] { return FSink.HasButton(LtPointerButton::Left, false, Point(700, 700)); }));
  EXPECT_EQ(FSink.Count("left"), 0);
  FBackend->SetPointerGrab(0);
  Barrier();
  FSink.Calls.clear();
  Xdotool({"mousemove", "--sync", "710", "710", "click", "1"});
  Barrier();
  EXPECT_EQ(FSink.Count("button"), 0);
}

TEST_F(X11BackendTest, PointerPositionIsTheRealPointer) {
  FBackend->SetPointerPos(Point(321, 123));
  std::string out;
  ASSERT_EQ(RunTool({"xdotool", "getmouselocation"}, &out), 0);
  EXPECT_NE(out.find("x:321 y:123"), std::string::npos) << out;
  Xdotool({"mousemove", "--sync", "400", "410"});
  EXPECT_EQ(FBackend->PointerPos(), Point(400, 410));
}

// What the pointer looks like right now, as the server draws it.
std::string CursorImage(Display* dpy) {
  XFixesCursorImage* c = XFixesGetCursorImage(dpy);
  if (!c) return {};
  std::string s = std::to_string(c->width) + "x" + std::to_string(c->height) + "@" +
                  std::to_string(c->xhot) + "," + std::to_string(c->yhot) + ":";
  for (int i = 0; i < c->width * c->height; ++i)
    s += std::to_string(c->pixels[i] & 0xFFFFFFFFu) + " ";
  XFree(c);
  return s;
}

TEST_F(X11BackendTest, EachCursorShapeLooksDifferentAndTheHiddenOneIsEmpty) {
  int event = 0, error = 0;
  if (!XFixesQueryExtension(Probe(), &event, &error))
    GTEST_SKIP() << "no XFIXES to read the cursor";
  Show(Bounds(100, 100, 200, 150));
  Xdotool({"mousemove", "--sync", "150", "160"});
  const LtCursorShape shapes[] = {LtCursorShape::Arrow,    LtCursorShape::SizeWE,
                                  LtCursorShape::SizeNS,   LtCursorShape::SizeNWSE,
                                  LtCursorShape::SizeNESW, LtCursorShape::Hand,
                                  LtCursorShape::IBeam,    LtCursorShape::SizeAll};
  std::vector<std::string> seen;
  for (LtCursorShape shape : shapes) {
    SCOPED_TRACE(static_cast<int>(shape));
    FBackend->SetCursorShape(shape);
    std::string image;
    // The server shows the new cursor once it has processed the change.
    ASSERT_TRUE(Wait(
        [&] {
          image = CursorImage(Probe());
          return !image.empty() && (seen.empty() || image != seen.back());
        },
        3000));
    EXPECT_EQ(std::find(seen.begin(), seen.end(), image), seen.end()) << "two shapes look the same";
    seen.push_back(image);
  }
  FBackend->SetCursorShape(LtCursorShape::Hidden);
  std::string hidden;
  ASSERT_TRUE(Wait(
      [&] {
        hidden = CursorImage(Probe());
        return hidden != seen.back();
      },
      3000));
  EXPECT_EQ(hidden.find_first_not_of("0 ", hidden.find(':') + 1), std::string::npos)
      << "the hidden pointer draws nothing";
  FBackend->SetCursorShape(LtCursorShape::Arrow);
}

TEST_F(X11BackendTest, ButtonStateIsThePointersEvenOutsideOurWindows) {
  Show(Bounds(100, 100, 200, 150));
  // Pressed and released over the bare desktop: no event reaches us, the state still shows.
  Xdotool({"mousemove", "--sync", "700", "700", "mousedown", "1"});
  EXPECT_TRUE(Wait(
      [&] { return FBackend->PointerButtons() == 1u << static_cast<int>(LtPointerButton::Left); },
      3000));
  Xdotool({"mousedown", "3"});
  EXPECT_TRUE(Wait([&] { return FBackend->PointerButtons() == 3u; }, 3000));
  Xdotool({"mouseup", "1", "mouseup", "3"});
  EXPECT_TRUE(Wait([&] { return FBackend->PointerButtons() == 0u; }, 3000));
  EXPECT_EQ(FSink.Count("button"), 0);
}

TEST_F(X11BackendTest, TheMessageBeepRingsTheServersBell) {
  // A listener of its own: the server tells every client that asks when the bell rings.
  Display* listener = XOpenDisplay(FSession->DisplayName().c_str());
  ASSERT_NE(listener, nullptr);
  int opcode = 0, xkbEvent = 0, xkbError = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(listener, &opcode, &xkbEvent, &xkbError, &major, &minor)) {
    XCloseDisplay(listener);
    GTEST_SKIP() << "no XKB to hear the bell";
  }
  XkbSelectEvents(listener, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
  XSync(listener, False);
  FBackend->Beep(MB_ICONEXCLAMATION);
  bool rang = WaitUntil(
      [&] {
        while (XPending(listener)) {
          XEvent ev;
          XNextEvent(listener, &ev);
          if (ev.type == xkbEvent && reinterpret_cast<XkbAnyEvent&>(ev).xkb_type == XkbBellNotify)
            return true;
        }
        return false;
      },
      5000);
  XCloseDisplay(listener);
  EXPECT_TRUE(rang);
}

TEST_F(X11BackendTest, ScreenWorkAreaAndTaskbarComeFromTheDesktop) {
  EXPECT_EQ(FBackend->ScreenRect(), Rect(0, 0, 1280, 1024));
  // tint2 sits at the bottom and reserves its height; the window manager leaves it out of the
  // work area.
  TRect bar = FBackend->TaskbarRect();
  ASSERT_FALSE(bar.IsEmpty());
  EXPECT_EQ(bar.Bottom, 1024);
  EXPECT_GT(bar.Height(), 10);
  EXPECT_LT(bar.Height(), 100);
  TRect work = FBackend->WorkArea();
  EXPECT_EQ(work, Rect(0, 0, 1280, bar.Top));
  EXPECT_EQ(FBackend->Connection().TaskbarHeight(), bar.Height());

  // A taller panel of another program (a strut of 60 at the bottom) is the one that counts.
  Window panel =
      XCreateSimpleWindow(Probe(), DefaultRootWindow(Probe()), 0, 964, 1280, 60, 0, 0, 0);
  long strut[12] = {0, 0, 0, 60, 0, 0, 0, 0, 0, 0, 100, 899};
  XChangeProperty(Probe(), panel, ProbeAtom(Probe(), "_NET_WM_STRUT_PARTIAL"),
                  ProbeAtom(Probe(), "CARDINAL"), 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(strut), 12);
  XSync(Probe(), False);
  EXPECT_EQ(FBackend->TaskbarRect(), Rect(100, 964, 900, 1024));
  XDestroyWindow(Probe(), panel);
  XSync(Probe(), False);
  EXPECT_EQ(FBackend->TaskbarRect(), bar);
}

TEST_F(X11BackendTest, WindowManagerMovesAreReportedButOurOwnAreNot) {
  LtSurface s = Show(Bounds(100, 100, 200, 150));
  for (int i = 0; i < 5; ++i) FBackend->SetSurfaceBounds(s, Bounds(100 + i * 30, 100, 200, 150));
  Barrier();
  EXPECT_EQ(FSink.Count("moved"), 0);
  // The user moves it with the window manager's keyboard or a tool: the window system hears of it.
  Xdotool({"windowmove", "--sync", std::to_string(s), "500", "400"});
  ASSERT_TRUE(Wait([&] {
    return std::any_of(FSink.Calls.begin(), FSink.Calls.end(), [&](const TCall& c) {
      return c.What == "moved" && c.Surface == s && c.P == Point(500, 400);
    });
  }));
}

TEST(X11KeyMap, KeySymsMapToVirtualKeys) {
  struct {
    unsigned long Sym;
    int Vk;
  } table[] = {{XK_a, 'A'},
               {XK_Z, 'Z'},
               {XK_5, '5'},
               {XK_KP_7, VK_NUMPAD0 + 7},
               {XK_KP_Home, VK_HOME},
               {XK_F12, VK_F12},
               {XK_ISO_Left_Tab, VK_TAB},
               {XK_KP_Enter, VK_RETURN},
               {XK_Alt_R, VK_MENU},
               {XK_Control_R, VK_CONTROL},
               {XK_Menu, VK_APPS},
               {XK_comma, 0xBC},
               {XK_dead_acute, 0},
               {0, 0}};
  for (const auto& t : table) {
    SCOPED_TRACE(t.Sym);
    EXPECT_EQ(X11KeySymToVirtualKey(t.Sym), t.Vk);
  }
}

}  // namespace
