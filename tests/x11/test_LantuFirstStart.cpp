// The launcher as a new user first meets it, on a private desktop with a window manager and a
// tray, driven with xdotool only. It starts from no catalogue: the file it creates is the one
// its headless twin creates, byte for byte, and its window shows the shipped blue. Closed from
// its menu, the catalogue gets the recorder program and a second group by hand; started again,
// a group opens on a click, a double click starts the recorder with its parameters in its
// working directory, the search box finds the other tool by its path, the settings dialog
// opens and Cancel changes nothing, the window docks to the top edge when dragged there by its
// title, slides away, comes back when the pointer touches the strip, undocks when dragged down,
// and "退出" ends it with status 0. A catalogue that cannot be read brings a skinned error box.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/CodePages.h"
#include "tests/app/RecorderRecord.h"
#include "tests/support/TempFiles.h"
#include "tests/x11/support_Lantu.h"

namespace {

const std::string kRecorder = LT_BINARY_DIR "/tests/app/lt_recorder";

// What a first start writes: the skin's own colour and one empty group (GB18030 on disk).
const std::string kFirstFile =
    "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
    "<LtToolsConfig UseTreeStyle=\"True\" H=\"192\" S=\"180\" V=\"241\">"
    "<Pages Caption=\"常用工具\"/></LtToolsConfig>\n";

// The title strip's middle row as shipped: the skin's reference colour, R 71, G 206, B 241.
constexpr uint32_t kShippedTitleBlue = 0x47CEF1;
constexpr int kTitleRow = 5, kTitleSpan = 60;

// The main window, in its own coordinates (31-pixel title strip, 2-pixel sides).
constexpr int kTreeLeft = 6, kTreeWidth = 233, kRowsTop = 92 + 1, kRow = 23;
const TPoint kSearchBox{2 + 4 + 100, 31 + 39 + 10};
const std::string kSettingsTitle = "工具设置";

class LantuFirstStart : public TLantuDesktopTest {
 protected:
  int RowTop(int index) const { return kRowsTop + kRow * index; }

  // The title strip's middle row from the cut corner to the caption's room (the system buttons
  // sit further right).
  bool TitleIsShippedBlue(XWin win) {
    return WaitUntil([&] {
      const TRect r = ClientRect(FProbe, win);
      const std::vector<uint32_t> row =
          Screenshot(FProbe, Bounds(r.Left + 3, r.Top + kTitleRow, kTitleSpan, 1));
      return !row.empty() &&
             std::all_of(row.begin(), row.end(), [](uint32_t p) { return p == kShippedTitleBlue; });
    });
  }
  void Quit() {
    OpenMainMenuRow(kExitRowTop);
    EXPECT_EQ(FLantu.WaitExit(10000), 0) << "退出 ends the launcher with status 0";
  }
  void OpenMainMenuRow(int top) {
    Click(kMenuButton.X, kMenuButton.Y);
    ClickPopupRow(top);
  }
  // Presses on the title `in` pixels from its left and drags it through the screen points of
  // `path`, waiting after each move until the window has followed (to `top` after the last, where
  // the edge may take it), so that every move is one step of the launcher's own move loop.
  void DragTitle(int in, const std::vector<TPoint>& path, int top) {
    const TRect r = ClientRect(FProbe, FWin);
    const int fx = r.Left + in, fy = r.Top + 15;
    ASSERT_EQ(
        Xdotool({"mousemove", "--sync", std::to_string(fx), std::to_string(fy), "mousedown", "1"}),
        0);
    for (size_t i = 0; i < path.size(); ++i) {
      const TPoint p = path[i];
      ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(p.X), std::to_string(p.Y)}), 0);
      const int want = i + 1 < path.size() ? r.Top + (p.Y - fy) : top;
      ASSERT_TRUE(SettlesWithTop(want))
          << "step " << i << ": top " << ClientRect(FProbe, FWin).Top << " instead of " << want;
    }
    ASSERT_EQ(Xdotool({"mouseup", "1"}), 0);
  }
  bool SettlesWithTop(int top) {
    return WaitUntil([&] { return ClientRect(FProbe, FWin).Top == top; });
  }

  TTempDir Dir;
};

TEST_F(LantuFirstStart, FromNoCatalogueToEveryDayUse) {
  ASSERT_TRUE(FSession->TrayRunning() || FSession->StartTray());
  // The headless twin's first start, in a folder of its own.
  const std::string twinFile = Dir / "twin/ToolsConfig.dat";
  std::filesystem::create_directory(Dir / "twin");
  const THeadlessShot twin = LantuHeadlessShot({"--config", twinFile});
  ASSERT_FALSE(twin.Pixels.empty());
  ASSERT_EQ(Gb18030ToUtf8(ReadWholeFile(twinFile)), kFirstFile);

  // The first start on the desktop: the same file, the same pixels, the shipped blue.
  const std::string file = Dir / "new.dat";
  Launch(file);
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(file); }));
  EXPECT_EQ(ReadWholeFile(file), ReadWholeFile(twinFile));
  EXPECT_TRUE(ShowsTheHeadlessPixels(FProbe, FWin, twin));
  EXPECT_TRUE(TitleIsShippedBlue(FWin)) << "the first start is not in the shipped colours";
  Quit();

  // The recorder goes into the first group and a second group with one more tool, by hand,
  // while the launcher is closed.
  const std::string recorder = Dir / "录音机";
  const std::string workDir = Dir / "工作 目录";
  std::filesystem::copy_file(kRecorder, recorder);
  std::filesystem::create_directory(workDir);
  std::string text = Gb18030ToUtf8(ReadWholeFile(file));
  text.replace(text.find("/></LtToolsConfig>"), 2,
               "><ToolNode Caption=\"录音机\" FileName=\"" + recorder + "\" WorkDir=\"" + workDir +
                   "\" Paramstr=\"录音机 -x &quot;你 好&quot;\"/></Pages>"
                   "<Pages Caption=\"网络\"><ToolNode Caption=\"回声\" FileName=\"/bin/echo\" "
                   "WorkDir=\"\" Paramstr=\"\"/></Pages>");
  WriteWholeFile(file, Utf8ToGb18030(text));
  const std::string edited = ReadWholeFile(file);

  // Started again it shows what its twin shows for that catalogue (the twin only reads it).
  Start(file);
  EXPECT_TRUE(TitleIsShippedBlue(FWin));

  // A click opens the first group: the second group's row moves down by one row.
  const auto rows = [&](int top) {
    return Screenshot(FProbe,
                      Bounds(FAt.Left + kTreeLeft + 1, FAt.Top + top, kTreeWidth - 2, kRow));
  };
  const std::vector<uint32_t> secondGroup = rows(RowTop(1));
  ASSERT_NE(secondGroup, rows(RowTop(2)));
  Click(40, RowTop(0) + 11);
  PointerAway();
  EXPECT_TRUE(WaitUntil([&] { return rows(RowTop(2)) == secondGroup; }))
      << "a click on a group opens it";

  // A double click starts the recorder with its parameters, in its working directory.
  Click(60, RowTop(1) + 8, 2);
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(recorder + ".rec"); }))
      << "the recorder did not run";
  const TRecord record = ParseRecord(ReadWholeFile(recorder + ".rec"));
  EXPECT_EQ(record.Argv, (std::vector<std::string>{"录音机", "-x", "你 好"}));
  EXPECT_EQ(record.Cwd, workDir);

  // The search box: part of the echo tool's path and Enter open the second group and select
  // the tool. Rows then: group 1, the recorder (one row again), group 2, and echo in rows 3
  // and 4, whose selection gradient ends in exactly 253, 242, 198 on its last line.
  Click(kSearchBox.X, kSearchBox.Y);
  ASSERT_TRUE(WaitUntil([&] { return FocusedWindow(FProbe) == FWin; }));
  Type("n/ech");
  ASSERT_EQ(Xdotool({"key", "Return"}), 0);
  PointerAway();
  const std::vector<uint32_t> selectionEnd{0xFDF2C6};
  const auto edge = [&](int y) {
    return Screenshot(FProbe, Bounds(FAt.Left + kTreeLeft + kTreeWidth - 4, FAt.Top + y, 1, 1));
  };
  EXPECT_TRUE(WaitUntil([&] {
    return edge(RowTop(5) - 1) == selectionEnd && edge(RowTop(3) - 1) != selectionEnd &&
           edge(RowTop(5)) != selectionEnd;
  })) << "the search must open the second group and select its tool in a two-row row";

  // The settings dialog opens from the menu; Cancel closes it and leaves the file as it was.
  OpenMainMenuRow(kSettingsRowTop);
  const XWin dialog = WaitForWindow(FProbe, kSettingsTitle);
  ASSERT_NE(dialog, 0u) << "the settings dialog did not open";
  const TRect d = SettledClientRect(FProbe, dialog);
  ASSERT_FALSE(d.IsEmpty());
  EXPECT_TRUE(TitleIsShippedBlue(dialog));
  Click(d.Width() - 60 + 22, d.Height() - 27 + 10, 1, dialog);
  ASSERT_TRUE(WaitUntil([&] { return !WindowViewable(FProbe, dialog); }))
      << "Cancel leaves the dialog open";
  EXPECT_EQ(ReadWholeFile(file), edited);

  // Dragged by its title to the top edge it docks there (its frame's top row off the screen).
  // The pointer moving over its title starts the watch; away from it the window slides up to a
  // strip, and the pointer on that strip brings it back.
  const int left = FAt.Left;
  DragTitle(100, {{left + 100, 200}, {left + 100, 120}, {left + 100, 0}}, -2);
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(left + 120), "13"}), 0);
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(left + 100), "700"}), 0);
  EXPECT_TRUE(WaitUntil([&] { return ClientRect(FProbe, FWin).Bottom <= 8; }))
      << "it does not slide away: bottom " << ClientRect(FProbe, FWin).Bottom;
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(left + 100), "1"}), 0);
  ASSERT_TRUE(SettlesWithTop(-2)) << "the strip does not bring it back";

  // Dragged down by its title, it is free again and stays where it was put. The press goes
  // elsewhere on the title than the first one: the same spot of the window soon after would be
  // a double click on the title.
  DragTitle(150, {{left + 150, 100}, {left + 150, 200}, {left + 150, 300}}, 300 - 15);
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(left + 100), "700"}), 0);
  FAt = ClientRect(FProbe, FWin);
  EXPECT_EQ(FAt.Top, 300 - 15) << "undocked, it must not slide away";
  Quit();
}

// A catalogue that cannot be read: a skinned error box names the file, Return ends the launcher
// with status 1, and the file is left exactly as it was.
TEST_F(LantuFirstStart, AMalformedCatalogueBringsASkinnedErrorBox) {
  const std::string file = Dir / "ToolsConfig.dat";
  const std::string bad =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LtToolsConfig><Pages></LtToolsConfig>";
  WriteWholeFile(file, bad);
  FLantu = TChildProcess({kLantu, "--backend", "x11", "--config", file});
  const XWin box = WaitForWindow(FProbe, "错误");
  ASSERT_NE(box, 0u) << "no error box";
  ASSERT_FALSE(SettledClientRect(FProbe, box).IsEmpty());
  EXPECT_TRUE(TitleIsShippedBlue(box)) << "the error box is not skinned";
  EXPECT_EQ(FindWindowByName(FProbe, kLantuTitle), 0u) << "no main window on a bad catalogue";
  ASSERT_TRUE(WaitUntil([&] { return FocusedWindow(FProbe) == box; }));
  ASSERT_EQ(Xdotool({"key", "Return"}), 0);
  EXPECT_EQ(FLantu.WaitExit(10000), 1);
  EXPECT_EQ(ReadWholeFile(file), bad);
}

}  // namespace
