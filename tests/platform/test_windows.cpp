// The window system through the headless driver: routing, capture, double clicks, hit-testing,
// subclassing, painting, timers and the move/size loop, with raw windows and procedures.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "platform/backend/headless/TestDriver.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/Windows.h"
#include "tests/support/MessageRecorder.h"

namespace {

// A raw window whose procedure is a lambda (OnMsg returns true when it handled the message).
struct TestWnd {
  // Assigned by Make from CreateWindowEx.
  HWND h = nullptr;
  // The instance Make installs as the window procedure. The destructor frees it.
  WNDPROC proc = nullptr;
  // Runs after the message is logged. Returning false lets DefWindowProc handle the message as
  // well.
  std::function<bool(TMessage&)> OnMsg;
  // Every message that reaches proc, in order of arrival. Messages sent during CreateWindowEx go
  // to the class procedure and are never logged here.
  std::vector<UINT> log;
  // The window is destroyed before proc is freed, so a message sent while destroying it still
  // reaches a live procedure.
  ~TestWnd() {
    if (IsWindow(h)) DestroyWindow(h);
    if (proc) FreeObjectInstance(proc);
  }
};

// If the class exists, this returns early and the first registration's style and background stay.
// For example, TestRed is registered by two tests and stays clRed.
void RegisterTestClass(const char* name, UINT style, TColor bg = clWhite) {
  WNDCLASS wc;
  if (GetClassInfo(nullptr, name, &wc)) return;
  wc.lpszClassName = name;
  wc.style = style;
  wc.lpfnWndProc = &DefWindowProc;
  wc.hbrBackground = bg;
  RegisterClass(&wc);
}

// Creates the window with its class procedure, then swaps in a procedure that logs each message,
// offers it to OnMsg, and otherwise falls back to DefWindowProc. Bounds takes left, top, width and
// height, as the pixel arithmetic in the tests shows.
std::unique_ptr<TestWnd> Make(const char* cls, DWORD style, TRect r, HWND parent = nullptr,
                              DWORD ex = 0) {
  auto w = std::make_unique<TestWnd>();
  // The lambda captures the TestWnd's own address, not the unique_ptr, which is moved out to the
  // caller. The pointer stays valid until the destructor, which frees proc.
  TestWnd* raw = w.get();
  w->h = CreateWindowEx(ex, cls, "", style, r.Left, r.Top, r.Width(), r.Height(), parent, 0,
                        nullptr, nullptr);
  w->proc = MakeObjectInstance([raw](TMessage& m) {
    raw->log.push_back(m.Msg);
    if (raw->OnMsg && raw->OnMsg(m)) return;
    m.Result = DefWindowProc(raw->h, m.Msg, m.WParam, m.LParam);
  });
  SetWindowLong(w->h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(w->proc));
  return w;
}

// Keeps, in log order, each entry that equals one of keep. For example, log {MOVE, DOWN, MOVE}
// with keep {MOVE} gives {MOVE, MOVE}.
std::vector<UINT> Only(const std::vector<UINT>& log, std::initializer_list<UINT> keep) {
  std::vector<UINT> r;
  for (UINT m : log)
    for (UINT k : keep)
      if (m == k) r.push_back(m);
  return r;
}

class WindowsTest : public ::testing::Test {
 protected:
  // The two classes differ only in CS_DBLCLKS, which the double-click test compares. Registering
  // again in a later test is a no-op.
  void SetUp() override {
    RegisterTestClass("TestPlain", 0);
    RegisterTestClass("TestDbl", CS_DBLCLKS);
  }
  // Feeds pointer and key input, pumps messages and advances the virtual clock used by timers and
  // double-click timing.
  TLtTestDriver drv;
};

TEST_F(WindowsTest, MouseGoesToDeepestVisibleChildInClientCoordinates) {
  auto top = Make("TestPlain", WS_POPUP | WS_CLIPCHILDREN, Bounds(100, 100, 300, 200));
  auto child = Make("TestPlain", WS_CHILD | WS_VISIBLE, Bounds(10, 10, 100, 100), top->h);
  auto grand = Make("TestPlain", WS_CHILD | WS_VISIBLE, Bounds(20, 20, 30, 30), child->h);
  ShowWindow(top->h, SW_SHOW);
  std::vector<std::pair<HWND, TPoint>> moves;
  for (TestWnd* w : {top.get(), child.get(), grand.get()})
    w->OnMsg = [w, &moves](TMessage& m) {
      if (m.Msg == WM_MOUSEMOVE) moves.push_back({w->h, m.Pos()});
      return false;
    };
  // The screen point passes through three origins: top at 100, child at 10 in top's client,
  // grandchild at 20 in child's. That leaves (5, 7) in the grandchild's client coordinates.
  drv.MoveTo(100 + 10 + 20 + 5, 100 + 10 + 20 + 7);  // inside the grandchild
  drv.MoveTo(100 + 10 + 60, 100 + 10 + 60);          // child only
  // (300, 250) is past the child's right edge (110 + 100 = 210) but inside top (100..400,
  // 100..300).
  drv.MoveTo(100 + 200, 100 + 150);                  // top only
  ShowWindow(grand->h, SW_HIDE);
  // With the grandchild hidden, the child gets the point: 136 - 110 = 26 and 137 - 110 = 27.
  drv.MoveTo(100 + 10 + 20 + 6, 100 + 10 + 20 + 7);  // where the hidden grandchild was
  // Four moves give four entries, so each MoveTo delivered exactly one WM_MOUSEMOVE, to one window
  // only.
  ASSERT_EQ(moves.size(), 4u);
  EXPECT_EQ(moves[0].first, grand->h);
  EXPECT_EQ(moves[0].second, Point(5, 7));
  EXPECT_EQ(moves[1].first, child->h);
  EXPECT_EQ(moves[1].second, Point(60, 60));
  EXPECT_EQ(moves[2].first, top->h);
  EXPECT_EQ(moves[3].first, child->h);
  EXPECT_EQ(moves[3].second, Point(26, 27));
}

// Wherever the pointer lands inside a top-level window, the top-level window hears of it after
// the deepest window has answered the hit test: from the window itself, from a grandchild, from
// under a disabled child (which lets the pointer through), over a disabled top-level window
// (which gets no hit test), never from a window it does not contain, and not while a window
// holds the capture (the hit test then names the capturing window, not the one under it).
TEST_F(WindowsTest, TheTopLevelWindowHearsOfThePointerOverAnyOfItsWindows) {
  auto top = Make("TestPlain", WS_POPUP | WS_CLIPCHILDREN, Bounds(100, 100, 300, 200));
  auto child = Make("TestPlain", WS_CHILD | WS_VISIBLE, Bounds(10, 10, 100, 100), top->h);
  auto grand = Make("TestPlain", WS_CHILD | WS_VISIBLE, Bounds(20, 20, 30, 30), child->h);
  // Covers screen x 250..300, y 110..160. The case at (260, 120) falls inside it.
  auto off =
      Make("TestPlain", WS_CHILD | WS_VISIBLE | WS_DISABLED, Bounds(150, 10, 50, 50), top->h);
  auto other = Make("TestPlain", WS_POPUP, Bounds(500, 100, 100, 100));
  auto blocked = Make("TestPlain", WS_POPUP | WS_DISABLED, Bounds(700, 100, 100, 100));
  ShowWindow(top->h, SW_SHOW);
  ShowWindow(other->h, SW_SHOW);
  ShowWindow(blocked->h, SW_SHOW);
  // (message, the window it went to, WParam, the point) in the order they came.
  struct Heard {
    UINT msg;
    HWND to;
    WPARAM under;
    TPoint at;
    bool operator==(const Heard&) const = default;
  };
  std::vector<Heard> heard;
  for (TestWnd* w : {top.get(), child.get(), grand.get(), off.get(), other.get(), blocked.get()})
    w->OnMsg = [w, &heard](TMessage& m) {
      if (m.Msg == CM_POINTEROVER || m.Msg == WM_NCHITTEST)
        heard.push_back(
            {m.Msg, w->h, m.Msg == CM_POINTEROVER ? m.WParam : 0, TPoint(m.XPos(), m.YPos())});
      return false;
    };
  // Packs a handle into the WParam form that CM_POINTEROVER carries.
  auto over = [](HWND under) { return reinterpret_cast<WPARAM>(under); };
  struct Case {
    TPoint at;
    std::vector<Heard> want;
  } cases[] = {
      {{135, 137},
       {{WM_NCHITTEST, grand->h, 0, {135, 137}},
        {CM_POINTEROVER, top->h, over(grand->h), {135, 137}}}},
      {{170, 170},
       {{WM_NCHITTEST, child->h, 0, {170, 170}},
        {CM_POINTEROVER, top->h, over(child->h), {170, 170}}}},
      {{380, 250},
       {{WM_NCHITTEST, top->h, 0, {380, 250}}, {CM_POINTEROVER, top->h, over(top->h), {380, 250}}}},
      {{260, 120},
       {{WM_NCHITTEST, top->h, 0, {260, 120}}, {CM_POINTEROVER, top->h, over(top->h), {260, 120}}}},
      {{750, 150}, {{CM_POINTEROVER, blocked->h, over(blocked->h), {750, 150}}}},
      {{550, 150},
       {{WM_NCHITTEST, other->h, 0, {550, 150}},
        {CM_POINTEROVER, other->h, over(other->h), {550, 150}}}},
      {{450, 150}, {}},  // over no window at all
  };
  // Each case clears heard first, so it sees only what its own move produced. The last case
  // expects nothing at all between windows.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.X << "," << c.at.Y);
    heard.clear();
    drv.MoveTo(c.at);
    EXPECT_EQ(heard, c.want);
  }

  // From now on a press on the child takes the capture, so the two moves that follow, over top's
  // client and over other, must produce neither hit tests nor CM_POINTEROVER.
  child->OnMsg = [&](TMessage& m) {
    if (m.Msg == WM_LBUTTONDOWN) SetCapture(child->h);
    return false;
  };
  drv.MoveTo(170, 170);
  drv.Press();
  heard.clear();
  drv.MoveTo(380, 250);
  drv.MoveTo(550, 150);
  EXPECT_TRUE(heard.empty());
  ReleaseCapture();
  drv.Release();
}

TEST_F(WindowsTest, CaptureKeepsMouseMessagesUntilReleased) {
  auto a = Make("TestPlain", WS_POPUP, Bounds(0, 0, 100, 100));
  auto b = Make("TestPlain", WS_POPUP, Bounds(200, 0, 100, 100));
  ShowWindow(a->h, SW_SHOW);
  ShowWindow(b->h, SW_SHOW);
  a->OnMsg = [&](TMessage& m) {
    if (m.Msg == WM_LBUTTONDOWN) SetCapture(a->h);
    if (m.Msg == WM_LBUTTONUP) ReleaseCapture();
    return false;
  };
  drv.MoveTo(50, 50);
  drv.Press();
  EXPECT_EQ(GetCapture(), a->h);
  // The logs are cleared after the press, so the counts below only cover the move and release done
  // while a holds the capture.
  a->log.clear();
  b->log.clear();
  drv.MoveTo(250, 50);  // over b, but a has the capture
  EXPECT_EQ(Only(a->log, {WM_MOUSEMOVE}).size(), 1u);
  EXPECT_TRUE(Only(b->log, {WM_MOUSEMOVE, WM_NCMOUSEMOVE}).empty());
  drv.Release();
  // The handler releases the capture while it handles the up, so WM_LBUTTONUP is logged before
  // WM_CAPTURECHANGED.
  EXPECT_EQ(Only(a->log, {WM_LBUTTONUP, WM_CAPTURECHANGED}),
            (std::vector<UINT>{WM_LBUTTONUP, WM_CAPTURECHANGED}));
  EXPECT_EQ(GetCapture(), nullptr);
  // With the capture gone, a move over b reaches b again.
  drv.MoveTo(260, 50);
  EXPECT_EQ(Only(b->log, {WM_MOUSEMOVE}).size(), 1u);
}

TEST_F(WindowsTest, DoubleClicksNeedTheClassStyleAndRespectTimeAndDistance) {
  auto dbl = Make("TestDbl", WS_POPUP, Bounds(0, 0, 100, 100));
  auto plain = Make("TestPlain", WS_POPUP, Bounds(200, 0, 100, 100));
  ShowWindow(dbl->h, SW_SHOW);
  ShowWindow(plain->h, SW_SHOW);
  struct Case {
    TestWnd* w;
    int x;
    int dx;
    uint64_t gap;
    bool expectDbl;
    bool trayPressBetween = false;
  } cases[] = {
      {dbl.get(), 50, 0, 100, true},         // quick, same place
      {dbl.get(), 50, 2, 100, true},         // within the 4-pixel box
      {dbl.get(), 50, 3, 100, false},        // too far
      {dbl.get(), 50, 0, 501, false},        // too slow
      {plain.get(), 250, 0, 100, false},     // no CS_DBLCLKS
      {dbl.get(), 50, 0, 100, false, true},  // a click on the tray icon came between
  };
  for (const Case& c : cases) {
    // The long gap keeps the previous case's last click from pairing with this case's first click.
    drv.Advance(2000);  // forget earlier clicks
    c.w->log.clear();
    drv.MoveTo(c.x, 50);
    drv.Click();
    drv.Advance(c.gap);
    if (c.trayPressBetween)
      drv.TrayEvent(1, LtTrayEventKind::Down, LtPointerButton::Left, Point(1200, 1010));
    drv.MoveTo(c.x + c.dx, 50);
    drv.Click();
    auto got = Only(c.w->log, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
    // The first click of each pair is always a plain press. The second is WM_LBUTTONDBLCLK only
    // when the case expects a double click.
    std::vector<UINT> want = {WM_LBUTTONDOWN, c.expectDbl ? static_cast<UINT>(WM_LBUTTONDBLCLK)
                                                          : static_cast<UINT>(WM_LBUTTONDOWN)};
    EXPECT_EQ(got, want) << "dx " << c.dx << " gap " << c.gap;
  }
  // a third quick click starts a new pair
  drv.Advance(2000);
  dbl->log.clear();
  drv.MoveTo(50, 50);
  // Three quick clicks in one place: the second pairs with the first, and the third starts a new
  // pair instead of pairing with the second.
  for (int i = 0; i < 3; ++i) drv.Click();
  EXPECT_EQ(Only(dbl->log, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
}

TEST_F(WindowsTest, HitTestTransparentPassesTheMouseToTheWindowBeneath) {
  auto top = Make("TestPlain", WS_POPUP, Bounds(0, 0, 200, 200));
  auto under = Make("TestPlain", WS_CHILD | WS_VISIBLE, Bounds(10, 10, 100, 100), top->h);
  auto over = Make("TestPlain", WS_CHILD | WS_VISIBLE, Bounds(10, 10, 100, 100),
                   top->h);  // created later: on top
  ShowWindow(top->h, SW_SHOW);
  bool transparent = true;
  over->OnMsg = [&](TMessage& m) {
    if (m.Msg == WM_NCHITTEST && transparent) {
      m.Result = HTTRANSPARENT;
      return true;
    }
    return false;
  };
  drv.MoveTo(50, 50);
  drv.Click();
  EXPECT_EQ(Only(under->log, {WM_LBUTTONDOWN}).size(), 1u);
  EXPECT_TRUE(Only(over->log, {WM_LBUTTONDOWN}).empty());
  EXPECT_EQ(WindowFromPoint(Point(50, 50)), over->h) << "WindowFromPoint does not hit-test";
  transparent = false;
  // TestPlain lacks CS_DBLCLKS, so this quick second click still arrives as WM_LBUTTONDOWN and can
  // be counted.
  drv.Click();
  EXPECT_EQ(Only(over->log, {WM_LBUTTONDOWN}).size(), 1u);
}

TEST_F(WindowsTest, WindowRegionCutsHitTestingAndPainting) {
  auto top = Make("TestPlain", WS_POPUP, Bounds(0, 0, 100, 100));
  top->OnMsg = [&](TMessage& m) {
    if (m.Msg == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(top->h, &ps);
      // Fills the whole 100 x 100 rectangle. Only the region decides which pixels reach the
      // desktop.
      dc->FillSolidRect(TRect(0, 0, 100, 100), clRed);
      EndPaint(top->h, &ps);
      return true;
    }
    return false;
  };
  // The triangle's far edge is x + y = 100. So (10, 10) lies inside it and (90, 90), where x + y =
  // 180, lies outside.
  const TPoint tri[] = {{0, 0}, {100, 0}, {0, 100}};
  SetWindowRgn(top->h, CreatePolygonRgn(tri, 3, ALTERNATE), TRUE);
  ShowWindow(top->h, SW_SHOW);
  drv.Pump();
  EXPECT_EQ(drv.DesktopPixel(10, 10), clRed);
  // The paint covered (90, 90), yet the desktop colour shows there, because the region clipped it
  // away.
  EXPECT_EQ(drv.DesktopPixel(90, 90), drv.Backend().DesktopColor());
  EXPECT_EQ(WindowFromPoint(Point(90, 90)), nullptr);
  EXPECT_EQ(WindowFromPoint(Point(10, 10)), top->h);
  drv.MoveTo(90, 90);
  drv.Click();
  EXPECT_TRUE(Only(top->log, {WM_LBUTTONDOWN}).empty());
}

TEST_F(WindowsTest, SubclassedProceduresChainInOrder) {
  auto w = Make("TestPlain", WS_POPUP, Bounds(0, 0, 50, 50));
  std::vector<std::string> order;
  w->OnMsg = [&](TMessage& m) {
    if (m.Msg == WM_USER + 1) {
      order.push_back("base");
      m.Result = 7;
      return true;
    }
    return false;
  };
  // Captured by reference, so both thunks read the previous procedure only after SetWindowLong has
  // filled these in below.
  WNDPROC firstOld = nullptr, secondOld = nullptr;
  WNDPROC first = MakeObjectInstance([&](TMessage& m) {
    if (m.Msg == WM_USER + 1) order.push_back("first");
    m.Result = CallWindowProc(firstOld, w->h, m.Msg, m.WParam, m.LParam);
  });
  WNDPROC second = MakeObjectInstance([&](TMessage& m) {
    if (m.Msg == WM_USER + 1) order.push_back("second");
    m.Result = CallWindowProc(secondOld, w->h, m.Msg, m.WParam, m.LParam) + 1;
  });
  firstOld = reinterpret_cast<WNDPROC>(
      SetWindowLong(w->h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(first)));
  secondOld = reinterpret_cast<WNDPROC>(
      SetWindowLong(w->h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(second)));
  // SetWindowLong returns the procedure it replaced, so installing second hands back first.
  EXPECT_EQ(secondOld, first);
  // second calls first, first calls the base, which answers 7. second then adds 1, which gives 8.
  EXPECT_EQ(SendMessage(w->h, WM_USER + 1, 0, 0), 8);
  EXPECT_EQ(order, (std::vector<std::string>{"second", "first", "base"}));
  // posted messages take the same chain
  order.clear();
  PostMessage(w->h, WM_USER + 1, 0, 0);
  drv.Pump();
  EXPECT_EQ(order, (std::vector<std::string>{"second", "first", "base"}));
  // unhooking restores the previous chain
  SetWindowLong(w->h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(secondOld));
  order.clear();
  SendMessage(w->h, WM_USER + 1, 0, 0);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "base"}));
  // Make's procedure goes back in before first and second are freed, so the window never calls a
  // freed procedure, including while the destructor destroys it.
  SetWindowLong(w->h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(firstOld));
  FreeObjectInstance(first);
  FreeObjectInstance(second);
}

TEST_F(WindowsTest, ThreeInvalidationsMakeOnePaintOfTheirUnion) {
  auto w = Make("TestPlain", WS_POPUP, Bounds(0, 0, 200, 100));
  ShowWindow(w->h, SW_SHOW);
  // The paint caused by showing is pumped before OnMsg is set, so painted only records the
  // invalidations below.
  drv.Pump();
  std::vector<TRect> painted;
  w->OnMsg = [&](TMessage& m) {
    if (m.Msg == WM_PAINT) {
      PAINTSTRUCT ps;
      BeginPaint(w->h, &ps);
      painted.push_back(ps.rcPaint);
      EndPaint(w->h, &ps);
      return true;
    }
    return false;
  };
  TRect a(0, 0, 10, 10), b(50, 20, 60, 30), c(5, 5, 20, 15);
  InvalidateRect(w->h, &a, FALSE);
  InvalidateRect(w->h, &b, FALSE);
  InvalidateRect(w->h, &c, FALSE);
  EXPECT_TRUE(painted.empty()) << "painting is deferred";
  drv.Pump();
  ASSERT_EQ(painted.size(), 1u);
  // The bounding box of the three rectangles: left 0, top 0, right 60 (from b), bottom 30 (from
  // b). TRect here takes edges, not a size.
  EXPECT_EQ(painted[0], TRect(0, 0, 60, 30));
  drv.Pump();
  EXPECT_EQ(painted.size(), 1u) << "nothing left to paint";
  // UpdateWindow paints at once
  InvalidateRect(w->h, &a, FALSE);
  // Shows that UpdateWindow paints without a pump.
  UpdateWindow(w->h);
  EXPECT_EQ(painted.size(), 2u);
}

TEST_F(WindowsTest, ChildWindowsAreComposedIntoTheirTopLevelSurface) {
  RegisterTestClass("TestRed", 0, clRed);
  RegisterTestClass("TestBlue", 0, clBlue);
  auto top = Make("TestPlain", WS_POPUP | WS_CLIPCHILDREN, Bounds(300, 200, 100, 100));
  auto red = Make("TestRed", WS_CHILD | WS_VISIBLE, Bounds(10, 10, 50, 50), top->h);
  auto blue = Make("TestBlue", WS_CHILD | WS_VISIBLE, Bounds(40, 40, 50, 50), top->h);  // above red
  ShowWindow(top->h, SW_SHOW);
  drv.Pump();
  // (5, 5) lies outside both children, so the top window's white class background shows.
  EXPECT_EQ(drv.ClientPixel(top->h, 5, 5), clWhite);
  EXPECT_EQ(drv.ClientPixel(top->h, 20, 20), clRed);
  // Red spans 10..60 and blue spans 40..90, so (45, 45) is in both.
  EXPECT_EQ(drv.ClientPixel(top->h, 45, 45), clBlue) << "the later sibling covers the earlier one";
  // The top window's screen origin (300, 200) plus the client point (45, 45).
  EXPECT_EQ(drv.DesktopPixel(300 + 45, 200 + 45), clBlue);
  // repainting the parent never paints over its children
  InvalidateRect(top->h, nullptr, TRUE);
  InvalidateRect(red->h, nullptr, TRUE);
  drv.Pump();
  EXPECT_EQ(drv.ClientPixel(top->h, 20, 20), clRed);
  EXPECT_EQ(drv.ClientPixel(top->h, 45, 45), clBlue);
  // moving a child uncovers the parent and repaints it there
  SetWindowPos(blue->h, nullptr, 60, 0, 30, 30, SWP_NOZORDER);
  drv.Pump();
  EXPECT_EQ(drv.ClientPixel(top->h, 45, 45), clRed);
  EXPECT_EQ(drv.ClientPixel(top->h, 80, 80), clWhite);
  EXPECT_EQ(drv.ClientPixel(top->h, 70, 10), clBlue);
}

TEST_F(WindowsTest, TimersFireAtTheirVirtualTimes) {
  auto w = Make("TestPlain", WS_POPUP, Bounds(0, 0, 10, 10));
  std::vector<std::pair<UINT_PTR, uint64_t>> fired;
  w->OnMsg = [&](TMessage& m) {
    if (m.Msg == WM_TIMER) fired.push_back({m.WParam, drv.Now()});
    return false;
  };
  uint64_t t0 = drv.Now();
  SetTimer(w->h, 1, 500, nullptr);
  SetTimer(w->h, 2, 200, nullptr);
  // Timer 2 is due at 200, 400, 600, 800 and 1000, and timer 1 at 500 and 1000. At t0 + 1000 both
  // are due, and id 1 is listed first.
  drv.Advance(1000);
  std::vector<std::pair<UINT_PTR, uint64_t>> want = {{2, t0 + 200}, {2, t0 + 400}, {1, t0 + 500},
                                                     {2, t0 + 600}, {2, t0 + 800}, {1, t0 + 1000},
                                                     {2, t0 + 1000}};
  EXPECT_EQ(fired, want);
  fired.clear();
  EXPECT_TRUE(KillTimer(w->h, 2));
  EXPECT_FALSE(KillTimer(w->h, 2)) << "killing twice reports failure";
  // Set at t0 + 1000 with a 50 ms period, it is due at 1050 and 1100 within the 120 ms advance.
  // Timer 2 was killed, so it adds nothing.
  SetTimer(w->h, 1, 50, nullptr);  // same id: replaced and restarted
  drv.Advance(120);
  EXPECT_EQ(fired, (std::vector<std::pair<UINT_PTR, uint64_t>>{{1, t0 + 1050}, {1, t0 + 1100}}));
}

// A drag whose first move waits in the queue behind the press, and that a handler looked at
// before the drag began (peeking converts input, and the cursor moves on with it), still
// moves the window by that first step: the drag goes from the press's point.
TEST_F(WindowsTest, ADragKeepsAFirstMoveLookedAtBeforeItBegan) {
  auto w = Make("TestPlain", WS_POPUP, Bounds(100, 100, 200, 150));
  ShowWindow(w->h, SW_SHOW);
  w->OnMsg = [&](TMessage& m) {
    if (m.Msg != WM_LBUTTONDOWN) return false;
    MSG next;
    EXPECT_TRUE(PeekMessage(&next, nullptr, 0, 0, PM_NOREMOVE));
    // The system command sent from the press handler begins the drag that the final rectangle
    // checks.
    SendMessage(w->h, WM_SYSCOMMAND, 0xF012, 0);
    return true;
  };
  drv.MoveTo(110, 110);
  // With pumping off, the press and the move both sit in the queue before any handler runs, so the
  // handler's peek finds the move waiting.
  drv.SetAutoPump(false);
  drv.Press();
  drv.MoveTo(130, 120);
  drv.Release();
  drv.SetAutoPump(true);
  drv.Pump();
  TRect r;
  GetWindowRect(w->h, &r);
  // Press at (110, 110), move to (130, 120): a step of (+20, +10) takes the window from (100, 100)
  // to (120, 110).
  EXPECT_EQ(r, Bounds(120, 110, 200, 150));
  // The release ended the drag and its capture.
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowsTest, MovingHandlerEditsTheDragAndSizingHonoursMinimumTrackSize) {
  auto w = Make("TestPlain", WS_POPUP, Bounds(100, 100, 200, 150));
  ShowWindow(w->h, SW_SHOW);
  std::vector<TRect> proposed;
  w->OnMsg = [&](TMessage& m) {
    if (m.Msg == WM_LBUTTONDOWN) {
      SendMessage(w->h, WM_SYSCOMMAND, 0xF012, 0);
      return true;
    }
    if (m.Msg == WM_MOVING) {
      auto* r = reinterpret_cast<TRect*>(m.LParam);
      proposed.push_back(*r);
      // Offsetting by -Top puts the top edge at 0. For example, a proposed top of 50 becomes 0,
      // while a top of 110 is left alone.
      if (r->Top <= 50) r->Offset(0, -r->Top);  // snap to the top edge
      return true;
    }
    if (m.Msg == WM_GETMINMAXINFO) {
      reinterpret_cast<MINMAXINFO*>(m.LParam)->ptMinTrackSize = {150, 120};
      return true;
    }
    return false;
  };
  drv.MoveTo(110, 110);
  // Each step runs while the move loop waits for input, one step per wait. The release in the
  // third step ends the loop.
  drv.WhenWaiting([&] { drv.MoveTo(130, 120); });
  drv.WhenWaiting([&] { drv.MoveTo(130, 60); });
  drv.WhenWaiting([&] { drv.Release(); });
  drv.Press();  // starts the loop, which runs the steps above
  ASSERT_EQ(proposed.size(), 2u);
  EXPECT_EQ(proposed[0], Bounds(120, 110, 200, 150));
  // The move to (130, 60) is (+20, -50) from the press, so the proposal's top is 50, which the
  // handler then snaps to 0.
  EXPECT_EQ(proposed[1], Bounds(120, 50, 200, 150));
  TRect r;
  GetWindowRect(w->h, &r);
  EXPECT_EQ(r, Bounds(120, 0, 200, 150)) << "the handler's edit wins";
  EXPECT_EQ(GetCapture(), nullptr);

  // size from the bottom-right corner, below the minimum
  w->OnMsg = [&](TMessage& m) {
    if (m.Msg == WM_LBUTTONDOWN) {
      SendMessage(w->h, WM_SYSCOMMAND, static_cast<WPARAM>(SC_SIZE) + WMSZ_BOTTOMRIGHT, 0);
      return true;
    }
    if (m.Msg == WM_GETMINMAXINFO) {
      reinterpret_cast<MINMAXINFO*>(m.LParam)->ptMinTrackSize = {150, 120};
      return true;
    }
    return false;
  };
  // The window is now 120..320 by 0..150, so (315, 145) is near its bottom-right corner.
  drv.MoveTo(315, 145);
  drv.WhenWaiting([&] { drv.MoveTo(335, 165); });
  drv.WhenWaiting([&] { drv.MoveTo(200, 60); });
  drv.WhenWaiting([&] { drv.Release(); });
  drv.Press();
  GetWindowRect(w->h, &r);
  // The last move is (-115, -85) from the press, which would make 85 x 65. The minimum track size
  // raises that to 150 x 120, with the top-left corner unchanged.
  EXPECT_EQ(r, Bounds(120, 0, 150, 120));
}

TEST_F(WindowsTest, FocusAndKeysGoToTheFocusWindowAndClickActivates) {
  auto a = Make("TestPlain", WS_POPUP, Bounds(0, 0, 100, 100));
  auto b = Make("TestPlain", WS_POPUP, Bounds(200, 0, 100, 100));
  auto popup = Make("TestPlain", WS_POPUP, Bounds(400, 0, 100, 100), nullptr, WS_EX_TOOLWINDOW);
  popup->OnMsg = [](TMessage& m) {
    if (m.Msg == WM_MOUSEACTIVATE) {
      m.Result = MA_NOACTIVATE;
      return true;
    }
    return false;
  };
  ShowWindow(a->h, SW_SHOW);
  ShowWindow(b->h, SW_SHOW);
  // SWP_NOACTIVATE shows the popup without taking the activation from b.
  SetWindowPos(popup->h, HWND_TOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  EXPECT_EQ(GetActiveWindow(), b->h);
  EXPECT_EQ(GetFocus(), b->h);
  a->log.clear();
  drv.Click(50, 50);
  EXPECT_EQ(GetActiveWindow(), a->h);
  EXPECT_EQ(GetFocus(), a->h);
  // The press reaches a only after it has been activated and given the focus.
  EXPECT_EQ(Only(a->log, {WM_MOUSEACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_LBUTTONDOWN}),
            (std::vector<UINT>{WM_MOUSEACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_LBUTTONDOWN}));
  drv.Click(450, 50);
  EXPECT_EQ(GetActiveWindow(), a->h) << "a no-activate popup never takes the focus";
  EXPECT_EQ(Only(popup->log, {WM_LBUTTONDOWN}).size(), 1u);
  a->log.clear();
  drv.Key('A', {VK_CONTROL});
  drv.Key(VK_RETURN);
  drv.Type("岚途");
  std::vector<std::pair<UINT, WPARAM>> keys;
  // replay the log with parameters through a recorder on a fresh sequence
  TMessageRecorder rec(a->h);
  drv.Key(VK_BACK);
  drv.Type("a");
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const auto& e : rec.Entries())
    if (e.Msg == WM_KEYDOWN || e.Msg == WM_CHAR || e.Msg == WM_KEYUP)
      got.push_back({e.Msg, e.WParam});
  // Backspace yields a key down, the character 8 and a key up. Typing "a" yields only WM_CHAR,
  // with no key down or up.
  EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{
                     {WM_KEYDOWN, VK_BACK}, {WM_CHAR, 8}, {WM_KEYUP, VK_BACK}, {WM_CHAR, 'a'}}));
  auto chars = Only(a->log, {WM_CHAR});
  EXPECT_GE(chars.size(), 4u);  // Ctrl+A, Enter, two Chinese characters
  // The modifier given to Key is released again afterwards.
  EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0);
}

TEST_F(WindowsTest, ChildGetsCharactersWithCodePoints) {
  auto top = Make("TestPlain", WS_POPUP, Bounds(0, 0, 100, 100));
  auto edit = Make("TestPlain", WS_CHILD | WS_VISIBLE, Bounds(0, 0, 50, 20), top->h);
  ShowWindow(top->h, SW_SHOW);
  SetFocus(edit->h);
  std::u32string text;
  edit->OnMsg = [&](TMessage& m) {
    // Each character arrives as one WM_CHAR whose WParam holds the whole code point. That is why
    // the string built here matches the typed text exactly.
    if (m.Msg == WM_CHAR) text += static_cast<char32_t>(m.WParam);
    return false;
  };
  drv.Type("工具箱 ok");
  EXPECT_EQ(text, U"工具箱 ok");
  // hiding the focused child gives the focus back to its top-level window
  ShowWindow(edit->h, SW_HIDE);
  EXPECT_EQ(GetFocus(), top->h);
}

TEST_F(WindowsTest, MaximiseUsesTheWorkAreaAndRestoreGoesBack) {
  auto w = Make("TestPlain", WS_POPUP, Bounds(100, 100, 200, 150));
  ShowWindow(w->h, SW_SHOW);
  ShowWindow(w->h, SW_MAXIMIZE);
  TRect r;
  GetWindowRect(w->h, &r);
  // The screen is 1280 x 1024 and the taskbar is 30 tall, so a maximised window ends at y = 994.
  EXPECT_EQ(r, TRect(0, 0, 1280, 1024 - 30));
  EXPECT_TRUE(IsZoomed(w->h));
  // Restore returns the bounds the window had before it was maximised.
  SendMessage(w->h, WM_SYSCOMMAND, SC_RESTORE, 0);
  GetWindowRect(w->h, &r);
  EXPECT_EQ(r, Bounds(100, 100, 200, 150));
  // Minimised, the window leaves the screen but stays with the desktop (which can bring it back).
  LtSurface surface = LtSurfaceOfWindow(w->h);
  SendMessage(w->h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(w->h));
  EXPECT_TRUE(drv.Backend().SurfaceMinimized(surface));
  // (150, 150) lies inside the window's bounds, so the white background would show there if it
  // were still drawn.
  EXPECT_NE(drv.DesktopPixel(150, 150), TColor(clWhite)) << "a minimised window is not drawn";
  ShowWindow(w->h, SW_RESTORE);
  EXPECT_FALSE(IsIconic(w->h));
  EXPECT_TRUE(drv.Backend().SurfaceVisible(surface));
  EXPECT_FALSE(drv.Backend().SurfaceMinimized(surface));
}

TEST_F(WindowsTest, TheDesktopMinimisesAndRestoresThroughSystemCommands) {
  auto w = Make("TestPlain", WS_POPUP, Bounds(100, 100, 200, 150));
  ShowWindow(w->h, SW_SHOW);
  TMessageRecorder rec(w->h);
  drv.DesktopMinimize(w->h, true);
  EXPECT_TRUE(IsIconic(w->h));
  // A second minimise report adds no second SC_MINIMIZE, as the two-entry command list below
  // shows.
  drv.DesktopMinimize(w->h, true);  // already minimised: nothing more happens
  drv.DesktopMinimize(w->h, false);
  EXPECT_FALSE(IsIconic(w->h));
  std::vector<WPARAM> commands;
  for (const auto& e : rec.Entries())
    if (e.Msg == WM_SYSCOMMAND) commands.push_back(e.WParam);
  EXPECT_EQ(commands, (std::vector<WPARAM>{SC_MINIMIZE, SC_RESTORE}));
  EXPECT_FALSE(drv.Backend().SurfaceMinimized(LtSurfaceOfWindow(w->h)));
  // A window hidden meanwhile is not brought back by a late report.
  ShowWindow(w->h, SW_HIDE);
  // The report comes after the window was hidden. It must neither minimise the window nor make it
  // visible.
  drv.DesktopMinimize(w->h, true);
  EXPECT_FALSE(IsIconic(w->h));
  EXPECT_FALSE(IsWindowVisible(w->h));
}

TEST_F(WindowsTest, AsyncButtonStateIsThePointersNowKeyStateFollowsTheMessages) {
  auto w = Make("TestPlain", WS_POPUP, Bounds(100, 100, 200, 150));
  ShowWindow(w->h, SW_SHOW);
  // A press elsewhere on the desktop: the window system never hears of it.
  drv.Backend().SetPointerButton(LtPointerButton::Left, true);
  EXPECT_LT(GetAsyncKeyState(VK_LBUTTON), 0);
  EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
  drv.Backend().SetPointerButton(LtPointerButton::Left, false);
  EXPECT_GE(GetAsyncKeyState(VK_LBUTTON), 0);
  // A press on the window: both agree while the button is held.
  drv.MoveTo(150, 150);
  drv.Press(LtPointerButton::Right);
  EXPECT_LT(GetAsyncKeyState(VK_RBUTTON), 0);
  EXPECT_LT(GetKeyState(VK_RBUTTON), 0);
  drv.Release(LtPointerButton::Right);
  EXPECT_GE(GetAsyncKeyState(VK_RBUTTON), 0);
}

TEST_F(WindowsTest, ScreenMetricsAndTaskbar) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
  TRect wa;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &wa, 0);
  EXPECT_EQ(wa, TRect(0, 0, 1280, 994));
  // The taskbar is reachable as a window of class Shell_TrayWnd.
  HWND tray = FindWindow("Shell_TrayWnd", nullptr);
  ASSERT_NE(tray, nullptr);
  TRect tr;
  GetWindowRect(tray, &tr);
  EXPECT_EQ(tr.Height(), 30);
  // y = 1010 lies within the 30-pixel strip from 994 to 1024.
  EXPECT_EQ(drv.DesktopPixel(5, 1010), drv.Backend().TaskbarColor());
}

TEST_F(WindowsTest, AllocateHWndWindowsGetTimersAndBeepIsRecorded) {
  int ticks = 0;
  HWND h = AllocateHWnd([&](TMessage& m) {
    if (m.Msg == WM_TIMER && m.WParam == 1) ++ticks;
  });
  SetTimer(h, 1, 100, nullptr);
  // A 100 ms timer over 350 ms fires at 100, 200 and 300.
  drv.Advance(350);
  EXPECT_EQ(ticks, 3);
  DeallocateHWnd(h);
  EXPECT_FALSE(IsWindow(h));
  drv.Advance(500);
  // No more ticks after DeallocateHWnd, so the window's timer went with it.
  EXPECT_EQ(ticks, 3);
  MessageBeep(MB_ICONEXCLAMATION);
  ASSERT_EQ(drv.Backend().Beeps().size(), 1u);
  EXPECT_EQ(drv.Backend().Beeps()[0], MB_ICONEXCLAMATION);
}

TEST_F(WindowsTest, SystemIconsAreDrawnWithDistinctColours) {
  for (uintptr_t id : {IDI_EXCLAMATION, IDI_HAND, IDI_ASTERISK, IDI_QUESTION}) {
    HICON icon = LoadIcon(nullptr, id);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Width(), 32);
    EXPECT_NE(icon->ImageOfSize(16, 16), nullptr);
    // Bits 24..31 of an ARGB pixel are alpha, so 0 means fully transparent.
    EXPECT_EQ(icon->GetArgbPixel(0, 0) >> 24, 0u) << "corners are transparent";
  }
  uint32_t ex = LoadIcon(nullptr, IDI_EXCLAMATION)->GetArgbPixel(16, 27);
  uint32_t hand = LoadIcon(nullptr, IDI_HAND)->GetArgbPixel(6, 16);
  // Shifts of 16 and 8 pick the red and green channels. Yellow needs both high, and red needs red
  // high with green low.
  EXPECT_GT((ex >> 16) & 0xFF, 200u);  // yellow triangle
  EXPECT_GT((ex >> 8) & 0xFF, 150u);
  EXPECT_GT((hand >> 16) & 0xFF, 180u);  // red disc
  EXPECT_LT((hand >> 8) & 0xFF, 80u);
}

TEST_F(WindowsTest, CustomNonClientAreaShrinksTheClientAndPaintsTheFrame) {
  auto w = Make("TestPlain", WS_POPUP, Bounds(0, 0, 100, 60));
  w->OnMsg = [&](TMessage& m) {
    if (m.Msg == WM_NCCALCSIZE) {
      // The default calculation runs first, and the client is then shrunk by 2 on each side: 100 x
      // 60 becomes 96 x 56, with the client origin at (2, 2).
      m.Result = DefWindowProc(w->h, m.Msg, m.WParam, m.LParam);
      reinterpret_cast<TRect*>(m.LParam)->Inflate(-2, -2);
      return true;
    }
    if (m.Msg == WM_NCPAINT) {
      HDC dc = GetWindowDC(w->h);
      dc->FillSolidRect(TRect(0, 0, 100, 60), clGreen);  // the client area is clipped away
      ReleaseDC(w->h, dc);
      return true;
    }
    return false;
  };
  SetWindowPos(w->h, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  ShowWindow(w->h, SW_SHOW);
  TRect cr;
  GetClientRect(w->h, &cr);
  EXPECT_EQ(cr, TRect(0, 0, 96, 56));
  TPoint origin{0, 0};
  ClientToScreen(w->h, &origin);
  EXPECT_EQ(origin, Point(2, 2));
  EXPECT_EQ(drv.WindowPixel(w->h, 1, 1), clGreen);
  EXPECT_EQ(drv.WindowPixel(w->h, 50, 30), clWhite) << "the client keeps its own background";
  // x = 1 lies in the 2-pixel frame, so the press lands outside the client.
  drv.MoveTo(1, 30);
  drv.Click();
  auto nc = Only(w->log, {WM_NCLBUTTONDOWN, WM_LBUTTONDOWN});
  ASSERT_FALSE(nc.empty());
  EXPECT_EQ(nc.back(), static_cast<UINT>(WM_NCLBUTTONDOWN))
      << "a press on the frame is a non-client press";
}

TEST_F(WindowsTest, TrayIconEventsArriveAsTheCallbackMessage) {
  auto w = Make("TestPlain", WS_POPUP, Bounds(0, 0, 10, 10));
  std::vector<std::pair<WPARAM, LPARAM>> got;
  TPoint where;
  w->OnMsg = [&](TMessage& m) {
    if (m.Msg == WM_USER + 5) {
      got.push_back({m.WParam, m.LParam});
      GetCursorPos(&where);
    }
    return false;
  };
  NOTIFYICONDATA nid;
  nid.hWnd = w->h;
  nid.uID = 7;
  nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  nid.uCallbackMessage = WM_USER + 5;
  nid.hIcon = LoadIcon(nullptr, IDI_ASTERISK);
  // snprintf is bounded by the tip buffer's size, so a long tip is cut short rather than
  // overflowing.
  std::snprintf(nid.szTip, sizeof nid.szTip, "%s", "岚途工具箱");
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &nid));
  ASSERT_EQ(drv.Backend().TrayIcons().size(), 1u);
  // The backend's own icon id is used to raise events. The callback carries the caller's uID 7 in
  // WParam and the mouse message in LParam.
  int id = drv.Backend().TrayIcons().begin()->first;
  EXPECT_EQ(drv.Backend().TrayIcons().begin()->second.Tip, "岚途工具箱");
  drv.TrayEvent(id, LtTrayEventKind::Down, LtPointerButton::Right, Point(1200, 1010));
  drv.TrayEvent(id, LtTrayEventKind::DoubleClick, LtPointerButton::Left, Point(1200, 1010));
  EXPECT_EQ(got,
            (std::vector<std::pair<WPARAM, LPARAM>>{{7, WM_RBUTTONDOWN}, {7, WM_LBUTTONDBLCLK}}));
  // Inside the callback the cursor already reports the tray event's point.
  EXPECT_EQ(where, Point(1200, 1010));
  EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &nid));
  EXPECT_TRUE(drv.Backend().TrayIcons().empty());
}

TEST_F(WindowsTest, TopmostWindowsStayAboveActivatedNormalWindows) {
  RegisterTestClass("TestRed", 0, clRed);
  RegisterTestClass("TestBlue", 0, clBlue);
  auto top = Make("TestRed", WS_POPUP, Bounds(0, 0, 100, 100));
  auto normal = Make("TestBlue", WS_POPUP, Bounds(50, 50, 100, 100));
  // SWP_SHOWWINDOW shows the topmost window. normal is shown afterwards and becomes active, yet
  // their overlap at (75, 75) stays red.
  SetWindowPos(top->h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  ShowWindow(normal->h, SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), normal->h);
  EXPECT_EQ(drv.DesktopPixel(75, 75), clRed) << "the topmost window covers the active one";
  // Dropping topmost and then raising normal puts normal above it at the overlap.
  SetWindowPos(top->h, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(normal->h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(drv.DesktopPixel(75, 75), clBlue);
  // RedrawWindow with RDW_UPDATENOW paints at once
  int paints = 0;
  normal->OnMsg = [&](TMessage& m) {
    if (m.Msg == WM_PAINT) ++paints;
    return false;
  };
  RedrawWindow(normal->h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  EXPECT_EQ(paints, 1);
}

// A destroyed window is freed at once (nothing keeps it), yet its handle never names another
// window, however often the freed place is used again.
TEST_F(WindowsTest, AStaleHandleNeverReachesAWindowMadeLater) {
  // Every window is created without WS_VISIBLE and titled "later", which the loop at the end
  // checks.
  auto Plain = [] {
    return CreateWindowEx(0, "TestPlain", "later", WS_POPUP, 0, 0, 10, 10, nullptr, 0, nullptr,
                          nullptr);
  };
  HWND stale = Plain();
  // 42 is set on the stale window. Reading 0 through the stale handle and 0 on the living windows
  // shows the value reached neither.
  SetWindowLong(stale, GWL_USERDATA, 42);
  DestroyWindow(stale);
  std::vector<HWND> later;
  // 30000 create/destroy rounds. Every 1000th window is kept (30 windows), and the rest are
  // destroyed again, so freed places get reused over and over.
  for (int i = 0; i < 30000; ++i) {
    HWND h = Plain();
    // Even when a later window takes the freed place, its handle must differ from stale.
    ASSERT_NE(h, stale);
    if (i % 1000 == 0)
      later.push_back(h);  // a few stay alive, the rest free their place again
    else
      DestroyWindow(h);
  }
  HWND newest = Plain();
  later.push_back(newest);
  EXPECT_FALSE(IsWindow(stale));
  // Every call through the stale handle fails quietly and leaves the living windows alone.
  EXPECT_EQ(GetWindowLong(stale, GWL_USERDATA), 0);
  EXPECT_EQ(SetWindowLong(stale, GWL_USERDATA, 7), 0);
  EXPECT_FALSE(SetWindowText(stale, "changed"));
  EXPECT_EQ(SendMessage(stale, WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_FALSE(PostMessage(stale, WM_NULL, 0, 0));
  EXPECT_FALSE(ShowWindow(stale, SW_SHOW));
  EXPECT_FALSE(SetWindowPos(stale, HWND_TOP, 1, 1, 5, 5, 0));
  EXPECT_FALSE(InvalidateRect(stale, nullptr, TRUE));
  EXPECT_EQ(SetTimer(stale, 1, 10, nullptr), 0u);
  EXPECT_EQ(SetParent(stale, newest), nullptr);
  EXPECT_FALSE(DestroyWindow(stale));
  for (HWND h : later) {
    EXPECT_TRUE(IsWindow(h));
    EXPECT_EQ(GetWindowTextStr(h), "later");
    EXPECT_EQ(GetWindowLong(h, GWL_USERDATA), 0);
    // ShowWindow through the stale handle made none of the living windows visible.
    EXPECT_FALSE(IsWindowVisible(h));
    DestroyWindow(h);
  }
}

}  // namespace
