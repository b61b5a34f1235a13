// The notification-area icon in a real tray host (tint2 or trayer), which these tests stop and
// start again; they run in a test program of their own so no other test sees the tray go.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/backend/x11/X11Backend.h"
#include "platform/backend/x11/X11TrayIcon.h"
#include "platform/gfx/Graphics.h"
#include "tests/x11/support_X11Barrier.h"
#include "tests/x11/support_XSession.h"

#include <X11/Xlib.h>

namespace {

class X11TrayIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LT_REQUIRE_XSESSION(session);
    FSession = session;
    ASSERT_TRUE(FSession->StartTray());
    // xdotool's --sync waits for the pointer to move: start away from the icon.
    XWarpPointer(FSession->Probe(), 0, DefaultRootWindow(FSession->Probe()), 0, 0, 0, 0, 5, 5);
    XSync(FSession->Probe(), False);
    std::string error;
    FDisplay = TX11Display::Open(session->DisplayName().c_str(), error);
    ASSERT_TRUE(FDisplay) << error;
    FIcon = std::make_unique<TX11TrayIcon>(*FDisplay);
    TX11IconImage img;
    img.Width = img.Height = 32;
    img.Argb.assign(32 * 32, 0xFFE02010u);  // opaque red-orange
    FIcon->SetImage(img);
    FIcon->OnEvent = [this](const TX11TrayEvent& e) { FEvents.push_back(e); };
    FIcon->OnTrayChanged = [this](bool present) { FChanges.push_back(present); };
  }
  void Pump() { FDisplay->WaitAndDispatch(10); }
  bool Wait(const std::function<bool()>& cond, int ms = 15000) {
    return WaitUntil(cond, ms, [this] { Pump(); });
  }
  // Every event the server had for the icon so far has been handled (see TX11Barrier).
  bool Barrier() {
    if (!FBarrier) FBarrier = std::make_unique<TX11Barrier>(*FDisplay);
    return FBarrier->Pass([this] { Pump(); });
  }
  bool DockedAndShown() {
    return FIcon->Docked() && WindowViewable(FSession->Probe(), FIcon->WindowId());
  }
  // Where the icon stays once the tray has laid it out.
  TRect IconRect() {
    return SettledClientRect(FSession->Probe(), FIcon->WindowId(), [this] { Pump(); });
  }

  TXSession* FSession = nullptr;
  std::unique_ptr<TX11Display> FDisplay;
  std::unique_ptr<TX11TrayIcon> FIcon;
  std::unique_ptr<TX11Barrier> FBarrier;
  std::vector<TX11TrayEvent> FEvents;
  std::vector<bool> FChanges;
};

TEST_F(X11TrayIconTest, DocksShowsTheIconAndReportsClicksWithTheScreenPoint) {
  ASSERT_TRUE(FIcon->Show()) << "a tray exists";
  ASSERT_TRUE(Wait([&] { return DockedAndShown(); }));
  TRect r = IconRect();
  ASSERT_FALSE(r.IsEmpty());
  // The centre shows the icon's colour.
  TPoint c = r.CenterPoint();
  EXPECT_TRUE(Wait([&] {
    return Screenshot(FSession->Probe(), Bounds(c.X, c.Y, 1, 1)) ==
           std::vector<uint32_t>{0xE02010u};
  })) << "the icon's colour shows in the tray";

  ASSERT_EQ(RunTool({"xdotool", "mousemove", "--sync", std::to_string(c.X), std::to_string(c.Y),
                     "click", "3"}),
            0);
  ASSERT_TRUE(Wait([&] {
    return std::any_of(FEvents.begin(), FEvents.end(),
                       [](const TX11TrayEvent& e) { return e.Kind == teUp; });
  }));
  auto down = std::find_if(FEvents.begin(), FEvents.end(),
                           [](const TX11TrayEvent& e) { return e.Kind == teDown; });
  ASSERT_NE(down, FEvents.end());
  EXPECT_EQ(down->Button, 3);
  EXPECT_EQ(down->ScreenPos, c);

  FEvents.clear();
  // The two clicks of a double click must fall within the double-click time: 80 ms apart keeps
  // them well inside it.
  ASSERT_EQ(RunTool({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"}), 0);
  ASSERT_TRUE(Wait([&] {
    return std::any_of(FEvents.begin(), FEvents.end(),
                       [](const TX11TrayEvent& e) { return e.Kind == teDoubleClick; });
  }));
  std::vector<TX11TrayEventKind> kinds;
  for (const auto& e : FEvents)
    if (e.Kind != teMove) kinds.push_back(e.Kind);
  EXPECT_EQ(kinds, (std::vector<TX11TrayEventKind>{teDown, teUp, teDoubleClick, teUp}));
}

TEST_F(X11TrayIconTest, WithoutATrayItWaitsAndDocksWhenOneAppears) {
  FSession->StopTray();
  EXPECT_FALSE(FIcon->TrayExists());
  EXPECT_FALSE(FIcon->Show()) << "no notification area: the caller must not hide into it";
  ASSERT_TRUE(Barrier());
  EXPECT_FALSE(FIcon->Docked());
  ASSERT_TRUE(FSession->StartTray());
  ASSERT_TRUE(Wait([&] { return DockedAndShown(); }));
  EXPECT_TRUE(std::find(FChanges.begin(), FChanges.end(), true) != FChanges.end());
}

TEST_F(X11TrayIconTest, WhenTheTrayGoesAwayTheIconLeavesNoStrayWindowAndComesBack) {
  ASSERT_TRUE(FIcon->Show());
  ASSERT_TRUE(Wait([&] { return DockedAndShown(); }));
  FSession->StopTray();
  ASSERT_TRUE(Wait([&] { return !FChanges.empty() && FChanges.back() == false; }));
  ASSERT_TRUE(Barrier());
  EXPECT_FALSE(WindowViewable(FSession->Probe(), FIcon->WindowId()))
      << "a little window left on the desktop";
  ASSERT_TRUE(FSession->StartTray());
  ASSERT_TRUE(Wait([&] { return DockedAndShown(); }));
  // Hiding takes it out of the tray for good.
  FIcon->Hide();
  ASSERT_TRUE(Barrier());
  EXPECT_FALSE(FIcon->Docked());
  EXPECT_EQ(FIcon->WindowId(), 0u);
}

class TTraySink : public ILtBackendSink {
 public:
  std::vector<std::pair<LtTrayEventKind, TPoint>> Tray;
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
  void TrayEvent(int, LtTrayEventKind k, LtPointerButton, TPoint p) override {
    Tray.push_back({k, p});
  }
  std::vector<bool> Minimized;  // what the desktop did to the window on the user's behalf
  void SurfaceMinimized(LtSurface, bool minimized) override { Minimized.push_back(minimized); }
};

bool HasState(Display* dpy, XWin w, const char* state) {
  auto v = NetWmState(dpy, w);
  return std::find(v.begin(), v.end(), state) != v.end();
}

TEST_F(X11TrayIconTest, WithoutATrayMinimisingKeepsTheWindowReachable) {
  std::string error;
  auto backend = TX11Backend::Create(FSession->DisplayName().c_str(), error);
  ASSERT_TRUE(backend) << error;
  TTraySink sink;
  backend->SetSink(&sink);
  auto pump = [&] { backend->WaitEvents(backend->NowMs() + 10); };
  TBitmap icon(16, 16, pf32bit);
  icon.Fill(clRed);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) icon.ScanLine(y)[x * 4 + 3] = 255;

  // With a tray the icon docks and its clicks reach the window system.
  ASSERT_TRUE(backend->SetTrayIcon(1, &icon, "岚途工具箱"));
  ASSERT_TRUE(backend->TrayAvailable());

  FSession->StopTray();
  ASSERT_TRUE(WaitUntil([&] { return !backend->TrayAvailable(); }, 15000, pump));
  EXPECT_FALSE(backend->SetTrayIcon(1, &icon, "岚途工具箱"));

  LtSurfaceInfo info;
  info.Bounds = Bounds(300, 300, 120, 90);
  info.ToolWindow = true;
  info.TopMost = true;
  info.Title = "岚途工具箱";
  LtSurface s = backend->CreateSurface(info);
  backend->SetSurfaceVisible(s, true, true);
  Display* probe = FSession->Probe();
  ASSERT_TRUE(WaitUntil([&] { return WindowViewable(probe, s); }, 15000, pump));
  EXPECT_TRUE(HasState(probe, s, "_NET_WM_STATE_SKIP_TASKBAR"));
  backend->SetSurfaceMinimized(s, true);
  ASSERT_TRUE(WaitUntil([&] { return backend->WindowOf(s)->Minimized(); }, 15000, pump));
  EXPECT_TRUE(
      WaitUntil([&] { return !HasState(probe, s, "_NET_WM_STATE_SKIP_TASKBAR"); }, 15000, pump))
      << "an iconified window needs a taskbar button to come back";
  // The user brings it back through the desktop (as a click on its taskbar button does): that
  // is reported, while our own minimising was not.
  EXPECT_TRUE(sink.Minimized.empty());
  ASSERT_EQ(RunTool({"xdotool", "windowactivate", std::to_string(s)}), 0);
  ASSERT_TRUE(WaitUntil([&] { return !backend->WindowOf(s)->Minimized(); }, 15000, pump));
  EXPECT_TRUE(WaitUntil([&] { return !sink.Minimized.empty(); }, 5000, pump));
  EXPECT_EQ(sink.Minimized, std::vector<bool>{false});
  ASSERT_TRUE(
      WaitUntil([&] { return HasState(probe, s, "_NET_WM_STATE_SKIP_TASKBAR"); }, 5000, pump));

  // Minimising and restoring in quick succession is all our own doing: nothing is reported.
  sink.Minimized.clear();
  backend->SetSurfaceMinimized(s, true);
  backend->SetSurfaceMinimized(s, false);
  ASSERT_TRUE(TX11Barrier(backend->Connection()).PassAfterWindowManager(probe, pump));
  EXPECT_FALSE(backend->WindowOf(s)->Minimized());
  EXPECT_TRUE(sink.Minimized.empty());

  // The tray comes back: the icon docks by itself and a click is reported with its point.
  ASSERT_TRUE(FSession->StartTray());
  XWin iconWindow = backend->TrayWindowOf(1);
  ASSERT_NE(iconWindow, 0u);
  ASSERT_TRUE(WaitUntil([&] { return WindowViewable(probe, iconWindow); }, 15000, pump));
  TRect iconRect = SettledClientRect(probe, iconWindow, pump);
  ASSERT_FALSE(iconRect.IsEmpty()) << "the icon kept moving";
  TPoint c = iconRect.CenterPoint();
  ASSERT_EQ(RunTool({"xdotool", "mousemove", "--sync", std::to_string(c.X), std::to_string(c.Y),
                     "click", "1"}),
            0);
  auto findKind = [&](LtTrayEventKind k) {
    return std::find_if(sink.Tray.begin(), sink.Tray.end(),
                        [k](const auto& e) { return e.first == k; });
  };
  ASSERT_TRUE(
      WaitUntil([&] { return findKind(LtTrayEventKind::Up) != sink.Tray.end(); }, 5000, pump));
  ASSERT_NE(findKind(LtTrayEventKind::Down), sink.Tray.end());
  EXPECT_EQ(findKind(LtTrayEventKind::Down)->second, c);
  backend->RemoveTrayIcon(1);
  backend->DestroySurface(s);
}

}  // namespace
