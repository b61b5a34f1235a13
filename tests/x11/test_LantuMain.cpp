// The launcher used for real: a GB18030 catalogue of three groups, driven with xdotool only on
// a private desktop with a window manager and a tray. Groups open on a click, a double click
// starts the recorder program with its parameters in its working directory, a missing program
// brings the warning box, the search box finds a tool by its path, the colour panel's hue bar
// writes the new hue into the file, and "退出" in the tray icon's menu ends the program with
// status 0. The outlook-bar presentation of the same catalogue starts a tool on a double click.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/CodePages.h"
#include "tests/app/RecorderRecord.h"
#include "tests/support/TempFiles.h"
#include "tests/x11/support_Lantu.h"
#include "tests/x11/support_XSession.h"

namespace {

const std::string kRecorder = LT_BINARY_DIR "/tests/app/lt_recorder";

// Where the main window's parts sit, in window coordinates: the skinned title strip is 31
// pixels high and the side bars 2 wide, so the controls on the client panel sit 2 right and
// 31 down of their own positions; the catalogue and the lower button row sit on the form.
constexpr int kTreeLeft = 6, kTreeTop = 92, kTreeWidth = 233;
constexpr int kRow = 23;                // a tree row; a selected tool's row is two of them
constexpr int kRowsTop = kTreeTop + 1;  // inside the catalogue's frame
const TPoint kSearchBox{2 + 4 + 100, 31 + 39 + 10};
const TPoint kPaletteButton{2 + 219 + 11, 31 + 16 + 11};
constexpr int kHueBarLeft = 51 + 15, kHueBarTop = 68 + 1;  // the colour panel sits on the form
constexpr int kBandHeight = 22;                            // an outlook page's title

// The catalogue, as the launcher's users keep it: GB18030 on disk.
struct TCatalogue {
  TTempDir Dir;
  std::string File = Dir / "ToolsConfig.dat";
  std::string Recorder = Dir / "录音机";
  std::string WorkDir = Dir / "工作 目录";
  std::string Text;  // UTF-8

  explicit TCatalogue(bool tree) {
    std::filesystem::copy_file(kRecorder, Recorder);
    std::filesystem::create_directory(WorkDir);
    Text = std::string("<?xml version=\"1.0\" encoding=\"GB18030\"?>\n") +
           "<LtToolsConfig UseTreeStyle=\"" + (tree ? "True" : "False") +
           "\" H=\"0\" S=\"0\" V=\"146\">"
           "<Pages Caption=\"常用工具\">"
           "<ToolNode Caption=\"录音机\" FileName=\"" +
           Recorder + "\" WorkDir=\"" + WorkDir +
           "\" Paramstr=\"录音机 -x &quot;你 好&quot;\"/>"
           "<ToolNode Caption=\"不存在\" FileName=\"/nonexistent/lantu-tool\" WorkDir=\"\" "
           "Paramstr=\"\"/>"
           "</Pages>"
           "<Pages Caption=\"编辑器\">"
           "<ToolNode Caption=\"真\" FileName=\"/bin/true\" WorkDir=\"\" Paramstr=\"\"/>"
           "</Pages>"
           "<Pages Caption=\"网络\">"
           "<ToolNode Caption=\"回声\" FileName=\"/bin/echo\" WorkDir=\"\" Paramstr=\"\"/>"
           "</Pages></LtToolsConfig>\n";
    WriteWholeFile(File, Utf8ToGb18030(Text));
  }
  std::string Record() const { return ReadWholeFile(Recorder + ".rec"); }
  bool Recorded() const { return std::filesystem::exists(Recorder + ".rec"); }
};

class LantuMain : public TLantuDesktopTest {
 protected:
  void Start(const TCatalogue& catalogue) { TLantuDesktopTest::Start(catalogue.File); }
  std::string X(int x) const { return std::to_string(FAt.Left + x); }
  std::string Y(int y) const { return std::to_string(FAt.Top + y); }
  // The catalogue's rows from `top` (window coordinates) to the catalogue's bottom edge.
  std::vector<uint32_t> Rows(int top, int height) const {
    return Screenshot(FProbe,
                      Bounds(FAt.Left + kTreeLeft + 1, FAt.Top + top, kTreeWidth - 2, height));
  }
  int TreeRowTop(int index) const { return kRowsTop + kRow * index; }
  // Waits until a message box of the launcher's shows, and gives it back.
  XWin MessageBox() { return WaitForWindow(FProbe, "消息", 10000); }
};

TEST_F(LantuMain, TheTreeOpensStartsSearchesRecoloursAndQuitsFromTheTray) {
  ASSERT_TRUE(FSession->TrayRunning() || FSession->StartTray());
  TCatalogue catalogue(true);
  Start(catalogue);

  // Three closed groups. A click on the first opens it: its two tools come in below it, so the
  // second group's row moves down by two rows, pixel for pixel.
  const std::vector<uint32_t> secondGroup = Rows(TreeRowTop(1), kRow);
  ASSERT_NE(secondGroup, Rows(TreeRowTop(3), kRow));
  Click(40, TreeRowTop(0) + 11);
  PointerAway();
  EXPECT_TRUE(WaitUntil([&] { return Rows(TreeRowTop(3), kRow) == secondGroup; }))
      << "a click on a group opens it";

  // A double click on the recorder starts it with its parameters (the first word names the
  // program to itself), in its working directory.
  Click(60, TreeRowTop(1) + 8, 2);
  ASSERT_TRUE(WaitUntil([&] { return catalogue.Recorded(); })) << "the recorder did not run";
  TRecord record = ParseRecord(catalogue.Record());
  EXPECT_EQ(record.Argv, (std::vector<std::string>{"录音机", "-x", "你 好"}));
  EXPECT_EQ(record.Cwd, catalogue.WorkDir);

  // The selected recorder's row is two rows high; the missing program is below it. A double
  // click on it brings the warning box, and Return closes it.
  Click(60, TreeRowTop(3) + 8, 2);
  XWin box = MessageBox();
  ASSERT_NE(box, 0u) << "no warning box for a program that does not exist";
  ASSERT_TRUE(WaitUntil([&] { return FocusedWindow(FProbe) == box; }))
      << "the box takes the keyboard";
  ASSERT_EQ(Xdotool({"key", "Return"}), 0);
  EXPECT_TRUE(WaitUntil([&] { return !WindowViewable(FProbe, box); })) << "Return closes the box";

  // Search: part of a path in the search box and Enter. The third group opens and its tool is
  // selected, two rows high. Rows then: group 1, recorder, missing, group 2, group 3, and the
  // echo tool in rows 5 and 6, painted with the selection gradient, which ends in exactly
  // 253, 242, 198 on its last line.
  Click(kSearchBox.X, kSearchBox.Y);
  ASSERT_TRUE(WaitUntil([&] { return FocusedWindow(FProbe) == FWin; }));
  Type("n/ech");
  ASSERT_EQ(Xdotool({"key", "Return"}), 0);
  PointerAway();
  const uint32_t selectionEnd = 0xFDF2C6;
  auto edge = [&](int y) {
    return Screenshot(FProbe, Bounds(FAt.Left + kTreeLeft + kTreeWidth - 4, FAt.Top + y, 1, 1));
  };
  EXPECT_TRUE(WaitUntil([&] {
    return edge(TreeRowTop(7) - 1) == std::vector<uint32_t>{selectionEnd} &&
           edge(TreeRowTop(5) - 1) != std::vector<uint32_t>{selectionEnd} &&
           edge(TreeRowTop(7)) != std::vector<uint32_t>{selectionEnd} &&
           edge(TreeRowTop(4) - 1) != std::vector<uint32_t>{selectionEnd};
  })) << "the search must open the third group and select its tool in a two-row row";

  // The colour panel: drag the hue bar from its left end by 81 pixels and close the panel.
  // Half of the travel (162 pixels) is hue 179; only H changes in the file.
  Click(kPaletteButton.X, kPaletteButton.Y);
  const int thumbX = kHueBarLeft + 5, thumbY = kHueBarTop + 9;
  ASSERT_EQ(Xdotool({"mousemove", "--sync", X(thumbX), Y(thumbY), "mousedown", "1"}), 0);
  for (int dx = 9; dx <= 81; dx += 9)
    ASSERT_EQ(Xdotool({"mousemove", "--sync", X(thumbX + dx), Y(thumbY)}), 0);
  ASSERT_EQ(Xdotool({"mouseup", "1"}), 0);
  Click(kPaletteButton.X, kPaletteButton.Y);
  std::string expected = catalogue.Text;
  expected.replace(expected.find("H=\"0\""), 5, "H=\"179\"");
  EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(catalogue.File) == Utf8ToGb18030(expected); }))
      << "the file holds " << Gb18030ToUtf8(ReadWholeFile(catalogue.File));

  // The tray icon's menu: a right click opens it; "退出" is its last row.
  XWin icon = 0;
  ASSERT_TRUE(WaitUntil([&] {
    icon = FindWindowByInstance(FProbe, "lantu");
    return icon && WindowViewable(FProbe, icon);
  })) << "the launcher's tray icon did not dock";
  TRect iconRect = SettledClientRect(FProbe, icon);
  ASSERT_FALSE(iconRect.IsEmpty());
  TPoint c = iconRect.CenterPoint();
  ASSERT_EQ(
      Xdotool({"mousemove", "--sync", std::to_string(c.X), std::to_string(c.Y), "click", "3"}), 0);
  ClickPopupRow(kExitRowTop);
  EXPECT_EQ(FLantu.WaitExit(10000), 0) << "退出 ends the launcher with status 0";
}

TEST_F(LantuMain, TheBarStartsAToolOnADoubleClick) {
  TCatalogue catalogue(false);
  Start(catalogue);
  // The last group's page is open. A click on the first group's title opens its page under
  // it, and the recorder is the page's first item.
  Click(60, kRowsTop + kBandHeight / 2);
  PointerAway();
  const int itemY = kRowsTop + kBandHeight + 8;
  Click(60, itemY, 2);
  ASSERT_TRUE(WaitUntil([&] { return catalogue.Recorded(); })) << "the recorder did not run";
  TRecord record = ParseRecord(catalogue.Record());
  EXPECT_EQ(record.Argv, (std::vector<std::string>{"录音机", "-x", "你 好"}));
  EXPECT_EQ(record.Cwd, catalogue.WorkDir);
}

}  // namespace
