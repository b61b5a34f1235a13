// The launcher's hand-offs to the desktop, started as a user starts it, with a stand-in for
// xdg-open first on PATH that writes down its arguments and answers with the status the test
// gives it. The envelope button with an opener that finds no mail program brings an error box
// naming the address; 帮助 > 使用帮助 hands over this source tree's README (the launcher runs from
// its build folder); 帮助 > 发送邮件 does what the envelope does.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "platform/base/SysUtils.h"
#include "platform/os/ShellOpen.h"
#include "tests/app/FakeOpener.h"
#include "tests/support/TempFiles.h"
#include "tests/x11/support_Lantu.h"
#include "tests/x11/support_XSession.h"

namespace {

const TPoint kEnvelope{2 + 4 + 11, 31 + 16 + 11};
// Rows of the menus: 20 pixels below a 3-pixel margin.
constexpr int kHelpRow = 3 + 20 + 10, kUsageHelpRow = 3 + 10, kMailRow = 3 + 20 + 10;

class LantuHandOff : public TLantuDesktopTest {
 protected:
  void SetUp() override {
    TLantuDesktopTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    InstallFakeOpener(Bin);
    const char* path = getenv("PATH");
    FOldPath = path ? path : "";
    setenv("PATH", (Bin.Path() + ":" + FOldPath).c_str(), 1);  // the launcher inherits it
  }
  void TearDown() override { setenv("PATH", FOldPath.c_str(), 1); }

  void Answer(int status) {
    WriteWholeFile(Bin / "xdg-open.answer", std::to_string(status) + "\n");
  }
  // Waits for the opener's record and takes it away.
  std::string Record() {
    const std::string rec = Bin / "xdg-open.rec";
    EXPECT_TRUE(WaitUntil([&] { return FileExists(rec); })) << "the opener did not run";
    std::string r = ReadWholeFile(rec);
    std::remove(rec.c_str());
    return r;
  }
  // The topmost popup when it is one of the launcher's (a menu, a hint) on the screen; 0 when
  // none shows (the desktop keeps a 1 x 1 helper of its own off the screen).
  XWin OurPopup() {
    XWin p = TopmostPopup(FProbe);
    TRect r = p ? ClientRect(FProbe, p) : TRect();
    return r.Width() > 1 && r.Right > 0 && r.Bottom > 0 ? p : 0;
  }
  // Opens the 帮助 sub-menu of the main menu and clicks its row that starts `top` below its top.
  void HelpMenuRow(int top) {
    // No hint of a button the pointer rested on may stand for the menu.
    PointerAway();
    ASSERT_TRUE(WaitUntil([&] { return OurPopup() == 0; }));
    Click(kMenuButton.X, kMenuButton.Y);
    XWin menu = 0;
    ASSERT_TRUE(WaitUntil([&] { return (menu = OurPopup()) != 0; })) << "the menu did not open";
    // Resting on 帮助 opens its sub-menu, as it does for a person.
    const TRect m = SettledClientRect(FProbe, menu);
    ASSERT_FALSE(m.IsEmpty());
    ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(m.Left + 30),
                       std::to_string(m.Top + kHelpRow)}),
              0);
    ASSERT_TRUE(WaitUntil([&] {
      XWin sub = OurPopup();
      return sub != 0 && sub != menu;
    })) << "the 帮助 sub-menu did not open";
    ClickPopupRow(top);
  }

  TTempDir Bin, Home;
  std::string FOldPath;
};

TEST_F(LantuHandOff, AFailedHandOffIsShownAndTheHelpEntriesHandOver) {
  Start(Home / "ToolsConfig.dat");

  // No mail program: the opener answers 3, and the launcher says what it could not open.
  Answer(3);
  Click(kEnvelope.X, kEnvelope.Y);
  const std::string mail = Record();
  ASSERT_EQ(mail.substr(0, 9), "1\nmailto:");
  XWin box = WaitForWindow(FProbe, "错误", 10000);
  ASSERT_NE(box, 0u) << "no error box for a failed hand-off";
  ASSERT_TRUE(WaitUntil([&] { return FocusedWindow(FProbe) == box; }));
  ASSERT_EQ(Xdotool({"key", "Return"}), 0);
  EXPECT_TRUE(WaitUntil([&] { return !WindowViewable(FProbe, box); })) << "Return closes the box";
  // The keyboard goes back to the main window: the activation changes of the box are over.
  EXPECT_TRUE(WaitUntil([&] { return FocusedWindow(FProbe) == FWin; }));

  // 使用帮助: this tree's README, as a file: address.
  Answer(0);
  HelpMenuRow(kUsageHelpRow);
  EXPECT_EQ(Record(), "1\n" + LtFileUrl(std::string(LT_SOURCE_DIR) + "/README.md") + "\n");

  // 发送邮件: the envelope's address.
  HelpMenuRow(kMailRow);
  EXPECT_EQ(Record(), mail);
}

}  // namespace
