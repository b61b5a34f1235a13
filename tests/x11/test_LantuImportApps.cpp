// Installed applications added by a user on a real desktop: the launcher starts without a
// catalogue, on a desktop whose applications live in a test XDG_DATA_DIRS; "导入应用程序" in
// its menu opens the dialog, two applications are ticked (one found by typing part of its
// Chinese name), "添加" puts them into the first group in the order the list shows them, and the
// file holds exactly those tools.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/CodePages.h"
#include "tests/support/TempFiles.h"
#include "tests/x11/support_Lantu.h"

namespace {

const std::string kDialogTitle = "导入应用程序";
// "导入应用程序" is the main menu's fourth row, below a 3-pixel margin.
constexpr int kImportRowTop = 3 + 3 * 20 + 10;
// The dialog's parts, in its own coordinates (title strip included): the search box, the
// applications' list with rows of 22 pixels inside its frame, and "添加" on the bottom strip.
const TPoint kSearchBox{176 + 100, 33 + 10};
constexpr int kAppsLeft = 140, kAppsTop = 56 + 1, kAppRow = 22;
const TPoint kAddButton{270 + 35, 336 + 10};

class LantuImportApps : public TLantuDesktopTest {
 protected:
  void SetUp() override {
    TLantuDesktopTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    Program("term");
    Program("editor");
    Entry("term.desktop",
          "Name=Terminal\nName[zh_CN]=终端\nExec=term -x \"a b\" %U\nIcon=utilities-terminal\n"
          "Path=/tmp\n");
    Entry("editor.desktop",
          "Name=Editor\nName[zh_CN]=编辑器\nExec=editor %F\n"
          "Icon=accessories-text-editor\n");
    Entry("settings.desktop", "Name=Settings\nExec=editor --settings\nNoDisplay=true\n");
    std::filesystem::create_directories(Dir / "home");
    // The launcher inherits this environment: only the test's applications are installed, and
    // names are chosen in Chinese.
    setenv("XDG_DATA_HOME", (Dir / "home").c_str(), 1);
    setenv("XDG_DATA_DIRS", (Dir / "data").c_str(), 1);
    setenv("LC_MESSAGES", "zh_CN.UTF-8", 1);
    unsetenv("LC_ALL");
    const char* path = std::getenv("PATH");
    setenv("PATH", (Dir / "bin" + ":" + (path ? path : "")).c_str(), 1);
  }
  void Program(const std::string& Name) {
    std::filesystem::create_directories(Dir / "bin");
    WriteWholeFile(Dir / ("bin/" + Name), "#!/bin/sh\n");
    chmod((Dir / ("bin/" + Name)).c_str(), 0755);
  }
  void Entry(const std::string& Id, const std::string& Keys) {
    std::filesystem::create_directories(Dir / "data/applications");
    WriteWholeFile(Dir / ("data/applications/" + Id), "[Desktop Entry]\nType=Application\n" + Keys);
  }
  void OnDialog(TPoint P) { Click(P.X, P.Y, 1, FDialog); }
  // The list's pixels: each step waits until the list shows its effect before the next input.
  std::vector<uint32_t> AppsShown() {
    const TRect at = ClientRect(FProbe, FDialog);
    return Screenshot(FProbe, Bounds(at.Left + kAppsLeft, at.Top + kAppsTop, 280, 3 * kAppRow));
  }
  template <class F>
  void AndWaitForTheList(F Input, const char* What) {
    const std::vector<uint32_t> before = AppsShown();
    Input();
    ASSERT_TRUE(WaitUntil([&] { return AppsShown() != before; })) << What;
  }
  void TickRow(int Row) {
    AndWaitForTheList(
        [&] {
          OnDialog({kAppsLeft + 100, kAppsTop + Row * kAppRow + kAppRow / 2});
        },
        "a click on a row does not tick it");
  }

  TTempDir Dir;
  std::string File = Dir / "ToolsConfig.dat";
  XWin FDialog = 0;
};

TEST_F(LantuImportApps, TwoApplicationsTickedAndAddedReachTheCatalogue) {
  ASSERT_FALSE(std::filesystem::exists(File));
  Start(File);
  const std::string before = ReadWholeFile(File);
  const std::string emptyGroup = Utf8ToGb18030("<Pages Caption=\"常用工具\"/>");
  ASSERT_NE(before.find(emptyGroup), std::string::npos) << before;

  Click(kMenuButton.X, kMenuButton.Y);
  ClickPopupRow(kImportRowTop);
  FDialog = WaitForWindow(FProbe, kDialogTitle);
  ASSERT_NE(FDialog, 0u) << "the import dialog did not open";
  ASSERT_FALSE(SettledClientRect(FProbe, FDialog).IsEmpty());
  ASSERT_TRUE(WaitUntil([&] { return FocusedWindow(FProbe) == FDialog; }));

  // The search box has the keyboard: typing narrows the list to the editor, which is ticked;
  // the box emptied again, the terminal comes first by its name and is ticked too.
  AndWaitForTheList([&] { Type("编辑"); }, "typing does not narrow the list");
  TickRow(0);
  OnDialog(kSearchBox);
  AndWaitForTheList(
      [&] {
        ASSERT_EQ(Xdotool({"key", "ctrl+a", "BackSpace"}), 0);
      },
      "emptying the search box does not bring the list back");
  TickRow(0);
  OnDialog(kAddButton);
  ASSERT_TRUE(WaitUntil([&] { return !WindowViewable(FProbe, FDialog); }))
      << "the dialog stays open";

  std::string expected = before;
  expected.replace(
      expected.find(emptyGroup), emptyGroup.size(),
      Utf8ToGb18030("<Pages Caption=\"常用工具\"><ToolNode Caption=\"终端\" FileName=\"" +
                    Dir / "bin/term" +
                    "\" WorkDir=\"/tmp\" Paramstr=\"term -x &apos;a b&apos;\" "
                    "Icon=\"utilities-terminal\"/><ToolNode Caption=\"编辑器\" FileName=\"" +
                    Dir / "bin/editor" +
                    "\" WorkDir=\"\" Paramstr=\"\" Icon=\"accessories-text-editor\"/></Pages>"));
  EXPECT_EQ(ReadWholeFile(File), expected);
}

}  // namespace
