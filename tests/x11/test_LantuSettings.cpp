// The settings dialog on a real desktop, driven with xdotool only, on a copy of a catalogue:
// opened from the main menu, a group added, a tool added by browsing to the recorder program in
// the file chooser and moved up, a rename to an existing group name refused with the error box,
// the tree presentation switched off and the hue bar moved. OK saves exactly those edits and the
// main window turns into the bar presentation, from which the new tool starts; Cancel after the
// same edits leaves the file byte for byte and the main window's colours as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/RecorderRecord.h"
#include "tests/support/TempFiles.h"
#include "tests/x11/support_Lantu.h"

namespace {

const std::string kRecorder = LT_BINARY_DIR "/tests/app/lt_recorder";
const std::string kDialogTitle = "工具设置";

// The dialog's controls sit at positions counted from its corner, title strip included; the
// path page's own start one pixel inside the page frame at 92, 31.
constexpr int kPageX = 93, kPageY = 32;
// The bar presentation: page titles 22 pixels high inside the catalogue's frame at 6, 92.
constexpr int kBarTop = 92 + 1, kBandHeight = 22;

const char* const kStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<LtToolsConfig UseTreeStyle=\"True\" H=\"0\" S=\"0\" V=\"200\"><Pages Caption=\"常用工具\">"
    "<ToolNode Caption=\"旧\" FileName=\"/bin/true\" WorkDir=\"\" "
    "Paramstr=\"\"/></Pages></LtToolsConfig>\n";

class LantuSettings : public TLantuDesktopTest {
 protected:
  void SetUp() override {
    TLantuDesktopTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    std::filesystem::copy_file(kRecorder, Recorder);
    WriteWholeFile(File, kStart);
    Start(File);
  }
  // The dialog, opened through the main menu.
  void OpenSettings() {
    Click(kMenuButton.X, kMenuButton.Y);
    ClickPopupRow(kSettingsRowTop);
    FDialog = WaitForWindow(FProbe, kDialogTitle);
    ASSERT_NE(FDialog, 0u) << "the settings dialog did not open";
    ASSERT_FALSE(SettledClientRect(FProbe, FDialog).IsEmpty());
  }
  void OnDialog(int x, int y) { Click(x, y, 1, FDialog); }
  void OnPage(int x, int y) { OnDialog(kPageX + x, kPageY + y); }
  void Key(const char* key) { ASSERT_EQ(Xdotool({"key", key}), 0); }
  // Waits for a window with this title to take the keyboard.
  XWin Focused(const std::string& title) {
    XWin w = WaitForWindow(FProbe, title, 10000);
    EXPECT_NE(w, 0u) << "no window " << title;
    EXPECT_TRUE(WaitUntil([&] { return w && FocusedWindow(FProbe) == w; }))
        << title << " has no keyboard";
    return w;
  }
  // Answers the name question.
  void Name(const std::string& name) {
    ASSERT_NE(Focused("输入"), 0u);
    Type(name);
    Key("Return");
  }

  // Every edit of the scenario, up to (not including) OK or Cancel.
  void Edits() {
    OnDialog(47, 50 + 33);  // "路径设置"
    OnDialog(45, 241);      // "增加工具组"
    Name("新组");
    OnPage(78, 34 + 1 + 10);  // the group "常用工具"
    OnPage(328, 245);         // "..." beside the path browses
    XWin chooser = Focused("选择文件");
    ASSERT_NE(chooser, 0u);
    Click(205, 31 + 4 + 10, 1, chooser);  // its folder edit
    Key("ctrl+a");
    Type(Recorder);
    Key("Return");  // a typed file is picked
    ASSERT_TRUE(WaitUntil([&] { return !WindowViewable(FProbe, chooser); }))
        << "the chooser stays open";
    OnPage(92 + 27, 319 + 10);     // "添加"
    OnPage(347 + 13, 137 + 12);    // up: the new tool goes first
    OnPage(78, 34 + 1 + 20 + 10);  // the group "新组"
    OnDialog(45, 268);             // "修改工具组"
    Name("常用工具");
    XWin error = Focused("错误");  // "您添加的组项已经存在！"
    ASSERT_NE(error, 0u);
    Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return !WindowViewable(FProbe, error); }));
    OnDialog(47, 50 + 11);    // "系统设置"
    OnPage(14 + 8, 27 + 10);  // untick "树结构样式"
    // The hue bar from its left end 60 pixels to the right: 359 * 60 / 268 of the way, 80.
    const TRect at = ClientRect(FProbe, FDialog);
    const std::string y = std::to_string(at.Top + kPageY + 103 + 9);
    const int x0 = at.Left + kPageX + 55 + 5;
    ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(x0), y, "mousedown", "1"}), 0);
    for (int dx = 10; dx <= 60; dx += 10)
      ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(x0 + dx), y}), 0);
    ASSERT_EQ(Xdotool({"mouseup", "1"}), 0);
  }
  void Close(bool ok) {
    const TRect r = ClientRect(FProbe, FDialog);
    OnDialog(r.Width() - (ok ? 115 : 60) + 22, r.Height() - 27 + 10);
    ASSERT_TRUE(WaitUntil([&] { return !WindowViewable(FProbe, FDialog); }))
        << "the dialog stays open";
  }

  TTempDir Dir;
  std::string File = Dir / "ToolsConfig.dat";
  std::string Recorder = Dir / "lt_recorder";
  XWin FDialog = 0;
};

TEST_F(LantuSettings, OkSavesExactlyTheEditsAndTheBarStartsTheNewTool) {
  OpenSettings();
  Edits();
  Close(true);
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<LtToolsConfig UseTreeStyle=\"False\" H=\"80\" S=\"0\" V=\"200\"><Pages "
      "Caption=\"常用工具\">"
      "<ToolNode Caption=\"lt_recorder\" FileName=\"" +
      Recorder + "\" WorkDir=\"" + Dir.Path() +
      "/\" Paramstr=\"\"/><ToolNode Caption=\"旧\" FileName=\"/bin/true\" WorkDir=\"\" "
      "Paramstr=\"\"/>"
      "</Pages><Pages Caption=\"新组\"/></LtToolsConfig>\n";
  EXPECT_EQ(ReadWholeFile(File), expected);

  // The main window shows the bar presentation exactly as a fresh start on the saved file does.
  PointerAway();
  EXPECT_TRUE(ShowsTheHeadlessPixels(FProbe, FWin, LantuHeadlessShot({"--config", File})))
      << "the main window does not show the saved catalogue as the bar";

  // The first group's title opens its page; the new tool is its first item.
  Click(60, kBarTop + kBandHeight / 2);
  PointerAway();
  Click(60, kBarTop + kBandHeight + 8, 2);
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(Recorder + ".rec"); }))
      << "the recorder did not run";
  TRecord record = ParseRecord(ReadWholeFile(Recorder + ".rec"));
  EXPECT_EQ(record.Argv, std::vector<std::string>{Recorder});
  EXPECT_EQ(record.Cwd, Dir.Path());
}

TEST_F(LantuSettings, CancelAfterTheSameEditsLeavesTheFileAndTheColours) {
  const THeadlessShot before = LantuHeadlessShot({"--config", File});
  OpenSettings();
  Edits();
  Close(false);
  EXPECT_EQ(ReadWholeFile(File), kStart);
  PointerAway();
  EXPECT_TRUE(ShowsTheHeadlessPixels(FProbe, FWin, before))
      << "the main window's colours and presentation are not back as they were";
}

}  // namespace
