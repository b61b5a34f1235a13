// Forms and controls of the portable layer on a real X desktop: typed text (Chinese included)
// and keyboard shortcuts reach an edit, the notification-area icon reports its clicks, and
// minimising goes to the tray where there is one and to the taskbar where there is none.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/backend/x11/X11Backend.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/WindowSystem.h"
#include "tests/x11/support_X11Layer.h"
#include "tests/x11/support_XSession.h"

namespace {

const std::string kTitle = "岚途表单测试";

class X11FormsTest : public TX11LayerTest {
 protected:
  X11FormsTest() : TX11LayerTest(kTitle, Bounds(200, 200, 260, 120)) {}
  void SetUp() override {
    TX11LayerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(FSession->TrayRunning() || FSession->StartTray());
  }
  void TearDown() override {
    TX11LayerTest::TearDown();
    if (FSession && !FSession->TrayRunning()) FSession->StartTray();
  }
  // Shows the form and waits until it has the keyboard focus.
  void ShowFocused() {
    FForm->Show();
    ASSERT_TRUE(Wait([&] { return WindowViewable(FSession->Probe(), Window()); }));
    RunTool({"xdotool", "windowactivate", "--sync", std::to_string(Window())});
    ASSERT_TRUE(Wait([&] { return FocusedWindow(FSession->Probe()) == Window(); }));
  }
};

TEST_F(X11FormsTest, TypedTextAndShortcutsReachTheEdit) {
  auto* edit = new TEdit(FForm);
  edit->SetParent(FForm);
  edit->SetBounds(10, 10, 240, 24);
  ShowFocused();
  edit->SetFocus();

  const std::string typed = "Hello, 岚途工具箱!";
  // Every character has its key before typing starts (see BindKeysForText).
  ASSERT_TRUE(BindKeysForText(FSession->Probe(), typed));
  ASSERT_EQ(Xdotool({"type", typed}), 0);
  EXPECT_TRUE(Wait([&] { return edit->Text() == typed; }, 5000))
      << "got \"" << edit->Text() << "\"";

  // Ctrl+A, Ctrl+C: another program pastes what the edit holds.
  ASSERT_EQ(Xdotool({"key", "ctrl+a", "ctrl+c"}), 0);
  ASSERT_TRUE(Barrier());
  std::string pasted;
  ASSERT_EQ(RunToolPumping(
                {"xclip", "-o", "-selection", "clipboard"}, [this] { Pump(); }, &pasted),
            0);
  EXPECT_EQ(pasted, typed);

  // Shift+Left selects the last character, Backspace removes it; Ctrl+V pastes another
  // program's text at the caret.
  ASSERT_EQ(Xdotool({"key", "End", "shift+Left", "BackSpace"}), 0);
  EXPECT_TRUE(Wait([&] { return edit->Text() == "Hello, 岚途工具箱"; }, 5000)) << edit->Text();
  const std::string other = "：粘贴";
  const XWin ours = SelectionOwner(FSession->Probe(), "CLIPBOARD");
  ASSERT_EQ(RunTool({"xclip", "-i", "-selection", "clipboard"}, nullptr, 5000, &other), 0);
  ASSERT_TRUE(Wait([&] { return SelectionOwner(FSession->Probe(), "CLIPBOARD") != ours; }));
  ASSERT_TRUE(Barrier()) << "the edit heard that it lost the clipboard";
  ASSERT_EQ(Xdotool({"key", "ctrl+v"}), 0);
  EXPECT_TRUE(Wait([&] { return edit->Text() == "Hello, 岚途工具箱：粘贴"; }, 5000))
      << edit->Text();

  // A compose sequence and a dead key give one accented letter each.
  ASSERT_EQ(Xdotool({"key", "End", "Multi_key", "e", "apostrophe", "dead_grave", "a"}), 0);
  EXPECT_TRUE(Wait([&] { return edit->Text() == "Hello, 岚途工具箱：粘贴éà"; }, 5000))
      << edit->Text();
}

TEST_F(X11FormsTest, TheTrayIconReportsPressesAndDoubleClicksWithTheScreenPoint) {
  auto* tray = new TTrayIcon(FForm);
  std::vector<std::pair<TMouseButton, TPoint>> presses;
  int doubles = 0;
  tray->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, int x, int y) {
    presses.push_back({b, TPoint(x, y)});
  };
  tray->OnDblClick = [&](TObject*) { ++doubles; };
  tray->SetVisible(true);
  XWin icon = 0;
  ASSERT_TRUE(Wait([&] {
    icon = FindWindowByInstance(FSession->Probe(), "lantu");
    return icon && WindowViewable(FSession->Probe(), icon);
  })) << "the icon did not dock";
  EXPECT_TRUE(tray->Docked());
  TRect at = SettledClientRect(FSession->Probe(), icon, [this] { Pump(); });
  ASSERT_FALSE(at.IsEmpty()) << "the icon kept moving";
  TPoint c = at.CenterPoint();
  ASSERT_EQ(
      Xdotool({"mousemove", "--sync", std::to_string(c.X), std::to_string(c.Y), "click", "3"}), 0);
  ASSERT_TRUE(Wait([&] { return !presses.empty(); }))
      << "clicked at " << c.X << "," << c.Y << " on window "
      << WindowUnderPointer(FSession->Probe()) << "; the icon " << icon << " is now at "
      << ClientRect(FSession->Probe(), icon).Left << "," << ClientRect(FSession->Probe(), icon).Top;
  EXPECT_EQ(presses[0].first, mbRight);
  EXPECT_EQ(presses[0].second, c);
  // Time itself must pass here: a click within the double-click time of the press above would
  // pair with it.
  Wait([] { return false; }, 700);
  // The two clicks of a double click must fall within the double-click time: 80 ms apart keeps
  // them well inside it, the tool's default delay too close to it on a loaded machine.
  ASSERT_EQ(Xdotool({"click", "--repeat", "2", "--delay", "80", "1"}), 0);
  EXPECT_TRUE(Wait([&] { return doubles == 1; }));
}

TEST_F(X11FormsTest, MinimisingGoesToTheTrayOrWithoutOneToTheTaskbar) {
  auto* tray = new TTrayIcon(FForm);
  tray->SetMinimizeToTray(true);
  tray->SetVisible(true);
  // Off the taskbar, as the launcher is.
  SetWindowLong(Application->Handle(), GWL_EXSTYLE, static_cast<LONG_PTR>(WS_EX_TOOLWINDOW));
  ShowFocused();
  auto* probe = FSession->Probe();
  XWin w = Window();
  ASSERT_TRUE(Wait([&] { return tray->Docked(); }));

  SendMessage(FForm->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_FALSE(FForm->Visible());
  EXPECT_TRUE(Wait([&] { return !WindowViewable(probe, w) && !WindowIconified(probe, w); }))
      << "with a tray the window leaves the screen and the window list";

  FForm->SetWindowState(wsNormal);
  FForm->Show();
  ASSERT_TRUE(Wait([&] { return WindowViewable(probe, w); }));

  // Without a tray the window must stay reachable: iconified, with a taskbar button.
  FSession->StopTray();
  ASSERT_TRUE(Wait([&] { return !tray->Docked(); }));
  SendMessage(FForm->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(FForm->Visible());
  EXPECT_EQ(FForm->WindowState(), wsMinimized);
  ASSERT_TRUE(Wait([&] { return WindowIconified(probe, w); }));
  auto onTaskbar = [&] {
    auto st = NetWmState(probe, w);
    return std::find(st.begin(), st.end(), "_NET_WM_STATE_SKIP_TASKBAR") == st.end();
  };
  EXPECT_TRUE(Wait(onTaskbar)) << "an iconified window needs a taskbar button";

  // The user brings it back from the desktop: the form hears it and is normal again.
  ASSERT_EQ(Xdotool({"windowactivate", std::to_string(w)}), 0);
  EXPECT_TRUE(Wait([&] { return FForm->WindowState() == wsNormal; }));
  EXPECT_TRUE(Wait([&] { return WindowViewable(probe, w) && !onTaskbar(); }));
}

}  // namespace

namespace {

// Without a window manager nothing could give an iconified window back (there is no taskbar and
// here no tray either): minimising leaves the window where it is, working.
TEST(X11FormsWithoutAWindowManager, MinimisingLeavesTheWindowOnTheScreen) {
  if (!ToolInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  TBareXServer server("640x480x24");
  ASSERT_FALSE(server.Name().empty());
  std::string error;
  auto backend = TX11Backend::Create(server.Name().c_str(), error);
  ASSERT_TRUE(backend) << error;
  LtSetBackend(backend.get());
  auto pump = [&] {
    backend->WaitEvents(backend->NowMs() + 5);
    LtProcessAllMessages();
  };
  auto* form = new TForm(nullptr);
  form->AfterConstruction();
  form->SetBorderStyle(bsNone);
  form->SetBounds(40, 40, 200, 100);
  Application->SetMainForm(form);
  auto* tray = new TTrayIcon(form);
  tray->SetMinimizeToTray(true);
  tray->SetVisible(true);
  form->Show();
  auto* dpy = backend->Connection().Dpy();
  XWin w = static_cast<XWin>(LtSurfaceOfWindow(form->Handle()));
  ASSERT_TRUE(WaitUntil([&] { return WindowViewable(dpy, w); }, 15000, pump));
  EXPECT_FALSE(tray->Docked());

  SendMessage(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(WaitUntil([&] { return form->WindowState() == wsNormal; }, 5000, pump));
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(WindowViewable(dpy, w));
  EXPECT_FALSE(IsIconic(form->Handle())) << "the window must keep taking clicks";

  Application->SetMainForm(nullptr);
  form->Free();
  LtResetWindowSystem();
  LtSetBackend(nullptr);
}

}  // namespace
