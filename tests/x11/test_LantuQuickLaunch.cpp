// The quick-launch box on a real desktop, driven with xdotool only: the global hotkey opens and
// closes it on a first start without a catalogue; on a catalogue with 记事本 the keys
// Alt+Space, j, s, b and Enter start the recorder program with 记事本's parameters; and when
// another client holds Alt+Space, the launcher says so, and the hotkey set on the settings
// dialog's "快捷键" page opens the box at once.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/RecorderRecord.h"
#include "tests/support/TempFiles.h"
#include "tests/x11/support_Lantu.h"

namespace {

const std::string kRecorder = LT_BINARY_DIR "/tests/app/lt_recorder";
const std::string kBoxTitle = "快速启动";
// The box's first row, in its own coordinates (below the query edit), and its width.
constexpr int kRowLeft = 10, kRowTop = 40, kRowHeight = 40, kBoxWidth = 480;
// The settings dialog: the main menu's "系统设置" row, the navigation list's third entry and
// the key box on its page (page positions start one pixel inside the page frame at 92, 31).
const TPoint kHotkeyNavItem{47, 50 + 2 * 22 + 11};
const TPoint kKeyBox{93 + 14 + 40, 32 + 50 + 10};

class LantuQuickLaunch : public TLantuDesktopTest {
 protected:
  void SetUp() override {
    TLantuDesktopTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    // The launch history goes to the test's folder, not to the user's.
    setenv("XDG_STATE_HOME", (Dir / "state").c_str(), 1);
  }
  void TearDown() override { unsetenv("XDG_STATE_HOME"); }

  void Key(const char* key) { ASSERT_EQ(Xdotool({"key", key}), 0); }
  // Waits until the window with this title shows and has the keyboard.
  XWin Focused(const std::string& title) {
    XWin w = WaitForWindow(FProbe, title, 10000);
    EXPECT_NE(w, 0u) << "no window " << title;
    EXPECT_TRUE(WaitUntil([&] {
      return w && WindowViewable(FProbe, w) && FocusedWindow(FProbe) == w;
    })) << title
        << " has no keyboard";
    return w;
  }
  bool Hidden(XWin w) {
    return WaitUntil([&] { return !WindowViewable(FProbe, w); });
  }
  // Whether the box's first row carries the selection's yellow.
  bool FirstRowHighlighted(XWin box) {
    return WaitUntil([&] {
      const TRect r = ClientRect(FProbe, box);
      std::vector<uint32_t> px = Screenshot(FProbe, Bounds(r.Left + kBoxWidth - kRowLeft - 4,
                                                           r.Top + kRowTop + kRowHeight / 2, 1, 1));
      if (px.size() != 1) return false;
      const int red = (px[0] >> 16) & 0xFF, green = (px[0] >> 8) & 0xFF, blue = px[0] & 0xFF;
      return red >= 245 && green >= 230 && green <= 248 && blue >= 165 && blue <= 205;
    });
  }
  std::string AwaitRecord(const std::string& recorder) {
    const std::string rec = recorder + ".rec";
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(rec); })) << "nothing started";
    return ReadWholeFile(rec);
  }

  TTempDir Dir;
  std::string File = Dir / "ToolsConfig.dat";
  std::string Recorder = Dir / "记事本程序";
};

}  // namespace

TEST_F(LantuQuickLaunch, TheHotkeyOpensAndClosesTheBoxOnAFirstStart) {
  ASSERT_FALSE(std::filesystem::exists(File));
  Start(File);
  Key("alt+space");
  XWin box = Focused(kBoxTitle);
  ASSERT_NE(box, 0u);
  Type("zz");
  Key("Escape");
  EXPECT_TRUE(Hidden(box)) << "Esc hides the box";
  Key("alt+space");
  ASSERT_NE(Focused(kBoxTitle), 0u);
  Key("alt+space");
  EXPECT_TRUE(Hidden(box)) << "the hotkey hides the open box";
  // What a shortcut bound in the desktop's settings runs: a second start that asks the running
  // launcher to open the box, and then to hide it.
  EXPECT_EQ(RunTool({kLantu, "--toggle", "--config", File}), 0);
  EXPECT_NE(Focused(kBoxTitle), 0u);
  EXPECT_EQ(RunTool({kLantu, "--toggle", "--config", File}), 0);
  EXPECT_TRUE(Hidden(box));
  // A click on another window puts the box away (here the main window's clock line).
  Key("alt+space");
  ASSERT_NE(Focused(kBoxTitle), 0u);
  Click(100, 31 + 8);
  EXPECT_TRUE(Hidden(box)) << "a click elsewhere hides the box";
  // A catalogue nobody changed has no hotkey written into it.
  EXPECT_EQ(ReadWholeFile(File).find("Hotkey"), std::string::npos);
}

TEST_F(LantuQuickLaunch, InitialsFindTheChineseToolAndEnterStartsIt) {
  std::filesystem::copy_file(kRecorder, Recorder);
  WriteWholeFile(File,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<LtToolsConfig UseTreeStyle=\"True\" H=\"0\" S=\"0\" V=\"200\">"
                 "<Pages Caption=\"常用工具\">"
                 "<ToolNode Caption=\"Jelly Sandbox\" FileName=\"" +
                     Recorder +
                     "\" WorkDir=\"\" Paramstr=\"jelly\"/>"
                     "<ToolNode Caption=\"记事本\" FileName=\"" +
                     Recorder +
                     "\" WorkDir=\"\" Paramstr=\"记事本 -x 你好\"/>"
                     "</Pages></LtToolsConfig>\n");
  Start(File);
  Key("alt+space");
  XWin box = Focused(kBoxTitle);
  ASSERT_NE(box, 0u);
  Type("jsb");
  EXPECT_TRUE(FirstRowHighlighted(box));
  Key("Return");
  TRecord r = ParseRecord(AwaitRecord(Recorder));
  EXPECT_EQ(r.Argv, (std::vector<std::string>{"记事本", "-x", "你好"}));
  EXPECT_TRUE(Hidden(box));
  EXPECT_TRUE(std::filesystem::exists(Dir / "state/lantu/LaunchHistory.dat"));
}

TEST_F(LantuQuickLaunch, AHeldKeyIsReportedAndTheSettingsSetAnother) {
  // Another client holds Alt+Space before the launcher starts.
  const unsigned long root = DefaultRootWindow(FProbe);
  const int space = XKeysymToKeycode(FProbe, XK_space);
  XGrabKey(FProbe, space, Mod1Mask, root, False, GrabModeAsync, GrabModeAsync);
  XSync(FProbe, False);
  WriteWholeFile(File,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<LtToolsConfig UseTreeStyle=\"True\" H=\"0\" S=\"0\" V=\"200\">"
                 "<Pages Caption=\"常用工具\"/></LtToolsConfig>\n");
  FLantu = TChildProcess({kLantu, "--backend", "x11", "--config", File});
  XWin message = Focused("消息");
  ASSERT_NE(message, 0u) << "the held key was not reported";
  Key("Return");
  EXPECT_TRUE(Hidden(message));
  FWin = WaitForWindow(FProbe, kLantuTitle);
  ASSERT_NE(FWin, 0u);
  FAt = SettledClientRect(FProbe, FWin);

  Click(kMenuButton.X, kMenuButton.Y);
  ClickPopupRow(kSettingsRowTop);
  XWin dialog = Focused("工具设置");
  ASSERT_NE(dialog, 0u);
  Click(kHotkeyNavItem.X, kHotkeyNavItem.Y, 1, dialog);
  Click(kKeyBox.X, kKeyBox.Y, 1, dialog);
  Key("ctrl+alt+k");
  const TRect d = ClientRect(FProbe, dialog);
  Click(d.Width() - 115 + 22, d.Height() - 27 + 10, 1, dialog);  // OK
  ASSERT_TRUE(Hidden(dialog));
  EXPECT_NE(ReadWholeFile(File).find(" Hotkey=\"Ctrl+Alt+K\""), std::string::npos);

  Key("ctrl+alt+k");
  XWin box = Focused(kBoxTitle);
  EXPECT_NE(box, 0u) << "the new hotkey opens the box";
  XUngrabKey(FProbe, space, Mod1Mask, root);
  XSync(FProbe, False);
}
