// The message box on a real desktop: it comes up centred on the screen, above the always-on-top
// launcher that owns it, and real key presses and clicks (xdotool) give the results a person
// expects. The box runs its own modal loop, so the person is played by a second thread that
// only looks at the X server and runs xdotool.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "frame/LtMsgDlgs.h"
#include "platform/os/EventSound.h"
#include "tests/x11/support_SkinnedForm.h"

namespace {

const std::string kLauncher = "岚途工具箱测试";

class X11MsgDlgTest : public TX11SkinnedFormTest {
 protected:
  void SetUp() override {
    LtSetEventSoundPlayer([](const std::string&) { return true; });  // quiet
    ShowForm(Bounds(100, 150, 245, 535), kLauncher, false);
    if (IsSkipped() || HasFatalFailure()) return;
    RunTool({"xdotool", "windowactivate", "--sync", std::to_string(Launcher())});
    ASSERT_TRUE(Wait([&] { return Screen->ActiveForm() == FForm; }));
  }
  void TearDown() override {
    LtSetEventSoundPlayer(nullptr);
    TX11SkinnedFormTest::TearDown();
  }
  XWin Launcher() { return static_cast<XWin>(LtSurfaceOfWindow(FForm->Handle())); }

  // Shows a box; meanwhile, on another thread, waits for it on the screen, notes where it is and
  // whether it stands above the launcher, and then runs `act` (xdotool arguments, with the box's
  // root rectangle to aim at).
  struct Seen {
    TRect Box;
    bool AboveLauncher = false;
    int ToolExit = -1;
    bool Paste = false;  // after acting: read the clipboard, then press Escape
    std::string Pasted;
  };
  int ShowBox(const std::string& caption, TMsgDlgButtons buttons,
              std::function<std::vector<std::string>(const TRect&)> act, Seen& seen) {
    XWin launcher = Launcher();
    _XDisplay* probe = FSession->Probe();
    std::thread person([&, launcher, probe] {
      XWin box = WaitForWindow(probe, caption, 15000);
      if (!box) return;
      // The window manager finishes placing and stacking it.
      TRect r = SettledClientRect(probe, box);
      seen.Box = r;
      std::vector<XWin> order = ClientList(probe, true);
      auto b = std::find(order.begin(), order.end(), box),
           l = std::find(order.begin(), order.end(), launcher);
      seen.AboveLauncher = b != order.end() && l != order.end() && b > l;
      std::vector<std::string> args = act(r);
      args.insert(args.begin(), "xdotool");
      const XWin owner = SelectionOwner(probe, "CLIPBOARD");
      seen.ToolExit = RunTool(args);
      if (seen.Paste) {
        // The box has copied once the clipboard has a new owner.
        WaitUntil([&] {
          XWin now = SelectionOwner(probe, "CLIPBOARD");
          return now != 0 && now != owner;
        });
        RunTool({"xclip", "-o", "-selection", "clipboard"}, &seen.Pasted, 5000);
        RunTool({"xdotool", "key", "Escape"});
      }
    });
    int result = SkinMessageBox("您添加的组项已经存在！", caption, mtError, buttons);
    person.join();
    return result;
  }
};

TEST_F(X11MsgDlgTest, EnterPressesYes) {
  Seen seen;
  int r = ShowBox(
      "回车", {mbYes, mbNo},
      [](const TRect&) {
        return std::vector<std::string>{"key", "Return"};
      },
      seen);
  EXPECT_EQ(r, 6);
  EXPECT_EQ(seen.ToolExit, 0);
  EXPECT_TRUE(seen.AboveLauncher);
  // Centred on the 1280 x 1024 screen.
  EXPECT_EQ(seen.Box.Left, 640 - seen.Box.Width() / 2);
  EXPECT_EQ(seen.Box.Top, 512 - seen.Box.Height() / 2);
}

TEST_F(X11MsgDlgTest, EscClosesABoxWithOnlyCancel) {
  Seen seen;
  int r = ShowBox(
      "退出", {mbCancel},
      [](const TRect&) {
        return std::vector<std::string>{"key", "Escape"};
      },
      seen);
  EXPECT_EQ(r, 2);
  EXPECT_EQ(seen.ToolExit, 0);
}

TEST_F(X11MsgDlgTest, AClickOnNoGivesNo) {
  // Where "No" sits in this box (the same box, built once more on this thread).
  std::unique_ptr<TMsgForm> probeBox(
      CreateSkinMessageDialog("您添加的组项已经存在！", mtError, {mbYes, mbNo, mbCancel}));
  TRect no = probeBox->Button(mbNo)->BoundsRect();
  probeBox.reset();
  Seen seen;
  int r = ShowBox(
      "点击", {mbYes, mbNo, mbCancel},
      [no](const TRect& box) {
        return std::vector<std::string>{"mousemove",
                                        "--sync",
                                        std::to_string(box.Left + no.Left + no.Width() / 2),
                                        std::to_string(box.Top + no.Top + no.Height() / 2),
                                        "click",
                                        "1"};
      },
      seen);
  EXPECT_EQ(r, 7);
  EXPECT_EQ(seen.ToolExit, 0);
}

// Ctrl+C puts the box on the X clipboard as UTF-8 text that another program can paste.
TEST_F(X11MsgDlgTest, CtrlCCopiesTheBoxForOtherPrograms) {
  if (!ToolInstalled("xclip")) GTEST_SKIP() << "xclip is not installed";
  Seen seen;
  seen.Paste = true;
  int r = ShowBox(
      "复制", {mbOK},
      [](const TRect&) {
        return std::vector<std::string>{"key", "ctrl+c"};
      },
      seen);
  EXPECT_EQ(r, 1);  // Escape presses OK
  const std::string d = "---------------------------\r\n";
  EXPECT_EQ(seen.Pasted, d + "复制\r\n" + d + "您添加的组项已经存在！\r\n" + d + "确定   \r\n" + d);
}

}  // namespace
