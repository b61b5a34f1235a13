// Edge docking of the launcher itself, started as a user starts it (a new catalogue, openbox and
// a panel), driven with real pointer input through xdotool. For each edge: the title dragged
// there snaps the window to it; the pointer crossing the window's body (the catalogue, a child
// window, never the frame) and leaving hides it down to a strip; the pointer flung to the
// screen's outermost row or column, over that strip, brings it back. Every wait is for
// something the X server or the launcher shows: a position, a repainted row.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TempFiles.h"
#include "tests/x11/support_Desktop.h"
#include "tests/x11/support_Lantu.h"
#include "tests/x11/support_XSession.h"
// Xlib's own names clash with the layer's (Screen, None): it comes last and keeps them apart.
#define Screen XlibScreen
#include <X11/Xlib.h>
#undef Screen
#undef None

namespace {

constexpr int kStrip = 4;             // what a hidden window leaves on the screen
constexpr int kGroupRowTop = 92 + 1;  // the catalogue's first row (the group), window coordinates
constexpr int kRow = 23;
constexpr const char* kWestonPlaces =
    "weston places every managed X11 window itself and ignores where the program moves it, so "
    "no window can be dragged to an edge there";

class LantuDocking : public TLantuDesktopTest {
 protected:
  std::string S(int v) { return std::to_string(v); }
  TRect Now() { return ClientRect(FProbe, FWin); }
  // Waits until the window's rectangle satisfies Ok; says where it is otherwise.
  testing::AssertionResult Settles(const std::function<bool(const TRect&)>& Ok, const char* what) {
    if (WaitUntil([&] { return Ok(Now()); }, 15000)) return testing::AssertionSuccess();
    TRect r = Now();
    return testing::AssertionFailure() << what << ": the window is at (" << r.Left << ", " << r.Top
                                       << ", " << r.Right << ", " << r.Bottom << ")";
  }
  testing::AssertionResult SettlesAt(const TRect& Want, const char* what) {
    return Settles([&](const TRect& r) { return r == Want; }, what);
  }
  void PointerTo(TPoint p) { ASSERT_EQ(Xdotool({"mousemove", "--sync", S(p.X), S(p.Y)}), 0); }
  // Presses on the title GrabX pixels in and drags it in four moves until the pointer is at To,
  // step by step as the launcher follows: the window moves with the first step, stands where
  // Arrived wants it after the last, and the button comes up only then; the drag is over once
  // the launcher has let the pointer go. (Two drags in a row grab at different points: a press
  // where the last one ended would be the second click of a double click.)
  void DragTitleTo(TPoint To, int GrabX, const std::function<bool(const TRect&)>& Arrived) {
    const TRect before = Now();
    const TPoint from{before.Left + GrabX, before.Top + 15};
    ASSERT_EQ(Xdotool({"mousemove", "--sync", S(from.X), S(from.Y), "mousedown", "1"}), 0);
    for (int i = 1; i <= 4; ++i) {
      PointerTo({from.X + (To.X - from.X) * i / 4, from.Y + (To.Y - from.Y) * i / 4});
      if (i == 1) {
        ASSERT_TRUE(Settles([&](const TRect& r) { return r != before; }, "following the pointer"));
      }
    }
    ASSERT_TRUE(Settles(Arrived, "dragged"));
    ASSERT_EQ(Xdotool({"mouseup", "1"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return !PointerGrabbed(FProbe); })) << "the move went on";
  }
  // The catalogue's group row, in root coordinates, as the screen shows it now.
  std::vector<uint32_t> GroupRow(const TRect& at) {
    return Screenshot(FProbe, Bounds(at.Left + 7, at.Top + kGroupRowTop, 200, kRow));
  }
};

TEST_F(LantuDocking, EveryEdgeHidesWhenThePointerCrossesTheBodyAndShowsAtTheOutermostPixel) {
  if (TestDesktop() == TTestDesktop::Weston) GTEST_SKIP() << kWestonPlaces;
  ASSERT_TRUE(FSession->TrayRunning() || FSession->StartTray());
  TTempDir dir;
  Start(dir / "ToolsConfig.dat");
  const int sw = XDisplayWidth(FProbe, 0), sh = XDisplayHeight(FProbe, 0);
  const int w = FAt.Width(), h = FAt.Height();

  // Where each drag puts the window: against the edge, stretched down to the panel at the sides
  // (so taller than its own height), its left where the title was grabbed at the top and bottom.
  struct Edge {
    const char* name;
    TPoint dragTo;                              // where the title is dragged
    std::function<bool(const TRect&)> docked;   // the window against the edge, shown
    std::function<TRect(const TRect&)> hidden;  // from the shown rectangle
    std::function<TPoint(const TRect&)> outermost;
  } edges[] = {
      {"left",
       {10, sh / 2},
       [&](const TRect& r) {
         return r.Left == 0 && r.Top == -2 && r.Width() == w && r.Height() > h;
       },
       [&](const TRect& r) { return Rect(kStrip - w, r.Top, kStrip, r.Bottom); },
       [&](const TRect& r) { return TPoint(0, r.Top + r.Height() / 2); }},
      {"right",
       {sw - 10, sh / 2},
       [&](const TRect& r) {
         return r.Right == sw && r.Top == -2 && r.Width() == w && r.Height() > h;
       },
       [&](const TRect& r) { return Rect(sw - kStrip, r.Top, sw - kStrip + w, r.Bottom); },
       [&](const TRect& r) { return TPoint(sw - 1, r.Top + r.Height() / 2); }},
      {"top",
       {sw / 2, 10},
       [&](const TRect& r) { return r == Bounds(sw / 2 - 100, -2, w, h); },
       [&](const TRect& r) { return Bounds(r.Left, kStrip - h, w, h); },
       [&](const TRect& r) { return TPoint(r.Left + w / 2, 0); }},
      {"bottom",
       {sw / 2, sh - 20},
       [&](const TRect& r) { return r == Bounds(sw / 2 - 100, sh - h, w, h); },
       [&](const TRect& r) { return Bounds(r.Left, sh - kStrip, w, h); },
       [&](const TRect& r) { return TPoint(r.Left + w / 2, sh - 1); }},
  };
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.name);
    DragTitleTo(e.dragTo, 100, e.docked);
    const TRect shown = Now();

    // Across the body: over the catalogue's group row, which lights up once the launcher has
    // seen the pointer there, then away from the window.
    const std::vector<uint32_t> cold = GroupRow(shown);
    PointerTo({shown.Left + 60, shown.Top + kGroupRowTop + kRow / 2});
    ASSERT_TRUE(WaitUntil([&] { return GroupRow(shown) != cold; }))
        << "the group row did not light up under the pointer";
    PointerTo(
        {sw / 2 + (e.dragTo.X < sw / 2 ? 300 : -300), sh / 2 + (e.dragTo.Y < sh / 2 ? 200 : -200)});
    EXPECT_TRUE(SettlesAt(e.hidden(shown), "hidden"));

    // Flung to the screen's edge: the outermost pixel is enough.
    PointerTo(e.outermost(shown));
    EXPECT_TRUE(SettlesAt(shown, "shown again"));

    // Free again for the next edge, with its own height back. The pointer comes to the title
    // from the body, as a person's does: a press on the title straight after the pointer came
    // in at the screen's top edge was seen to size the window from its top instead of moving it.
    PointerTo({shown.Left + 60, shown.Top + kGroupRowTop + kRow / 2});
    ASSERT_TRUE(WaitUntil([&] { return GroupRow(shown) != cold; }));
    // (High enough that the whole window stays clear of the panel: some window managers keep an
    // ordinary window off it.)
    const TRect free = Bounds(sw / 2 - 60, 100 - 15, w, h);
    DragTitleTo({sw / 2, 100}, 60, [&](const TRect& r) { return r == free; });
  }
}

// Docked, it is still a window to type into, above the others: a click on its search box gives
// it the keyboard (some window managers give a docked window none by themselves), and what is
// typed shows there. Dragged free, it is an ordinary window again.
TEST_F(LantuDocking, DockedItStaysAboveAndTakesTypingWhenTheSearchBoxIsClicked) {
  if (TestDesktop() == TTestDesktop::Weston) GTEST_SKIP() << kWestonPlaces;
  TTempDir dir;
  Start(dir / "ToolsConfig.dat");
  const int sw = XDisplayWidth(FProbe, 0);
  const int w = FAt.Width(), h = FAt.Height();
  const TRect docked = Bounds(sw / 2 - 100, -2, w, h);
  DragTitleTo({sw / 2, 10}, 100, [&](const TRect& r) { return r == docked; });
  const std::vector<std::string> state = NetWmState(FProbe, FWin);
  EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_ABOVE"), state.end());

  // The search box: 4, 39 on the client panel, below the 31-pixel title strip and right of the
  // 2-pixel side bar.
  const TRect box = Bounds(docked.Left + 2 + 4, docked.Top + 31 + 39, 237, 20);
  const std::vector<uint32_t> empty = Screenshot(FProbe, box);
  DropKeyboardFocus(FProbe);
  FAt = docked;
  Click(2 + 4 + 20, 31 + 39 + 10);
  EXPECT_TRUE(WaitUntil([&] { return FocusedWindow(FProbe) == FWin; }))
      << "the click did not give the docked window the keyboard";
  Type("bin");
  EXPECT_TRUE(WaitUntil([&] { return CountDifferences(Screenshot(FProbe, box), empty) > 0; }))
      << "typed text must show in the search box";
  EXPECT_EQ(Now(), docked) << "typing must not move the docked window";

  DragTitleTo({sw / 2, 400}, 60, [&](const TRect& r) { return r.Top == 400 - 15; });
  EXPECT_EQ(WindowType(FProbe, FWin), "_NET_WM_WINDOW_TYPE_NORMAL");
}

}  // namespace
