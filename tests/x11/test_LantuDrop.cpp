// Files dragged onto the running launcher from a drag source that speaks XDND as a file manager
// does: started with no catalogue, it takes an executable, a desktop entry with a Chinese name
// and field codes, and a text file in one drop, saves them at once, and starts what was
// dropped. A dropped program that is deleted turns its row grey, and back when it returns.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/CodePages.h"
#include "platform/gfx/Graphics.h"
#include "tests/support/TempFiles.h"
#include "tests/x11/support_Lantu.h"
#include "tests/x11/support_XSession.h"
#include "tests/x11/support_XdndSource.h"

namespace fs = std::filesystem;

namespace {

const std::string kRecorder = LT_BINARY_DIR "/tests/app/lt_recorder";

// The tree in window coordinates (see test_LantuMain.cpp), its first row inside the frame.
constexpr int kTreeLeft = 6, kRowsTop = 92 + 1, kRow = 23;

std::string Escaped(const std::string& Path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : Path) {
    if (isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string ToolXml(const std::string& Caption, const std::string& FileName,
                    const std::string& WorkDir, const std::string& Paramstr) {
  return "<ToolNode Caption=\"" + Caption + "\" FileName=\"" + FileName + "\" WorkDir=\"" +
         WorkDir + "\" Paramstr=\"" + Paramstr + "\"/>";
}

// The arguments a record holds, in order.
std::vector<std::string> RecordedArguments(const std::string& Record) {
  std::vector<std::string> args;
  for (size_t at = 0; at < Record.size();) {
    const char tag = Record[at];
    const size_t nl = Record.find('\n', at);
    const size_t len = std::stoul(Record.substr(at + 2, nl - at - 2));
    if (tag == 'A') args.push_back(Record.substr(nl + 1, len));
    at = nl + 1 + len + 1;
  }
  return args;
}

class LantuDrop : public TLantuDesktopTest {
 protected:
  void SetUp() override {
    TLantuDesktopTest::SetUp();
    Recorder = Dir / "录 音";
    fs::copy_file(kRecorder, Recorder);
  }
  // Starts the launcher as a user does the first time: no catalogue yet.
  void StartFresh() {
    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    FLantu = TChildProcess({kLantu, "--backend", "x11", "--config", File});
    unsetenv("LC_ALL");
    FWin = WaitForWindow(FProbe, kLantuTitle);
    ASSERT_NE(FWin, 0u) << "the launcher's window did not appear";
    FAt = SettledClientRect(FProbe, FWin);
    ASSERT_FALSE(FAt.IsEmpty());
    // The rows' pictures below are compared across the test: the launcher shows what its
    // headless twin draws for a first start of its own (a folder apart) before the first one is
    // taken, and has read what its start brought.
    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    const THeadlessShot twin = LantuHeadlessShot({"--config", Dir / "twin/ToolsConfig.dat"});
    unsetenv("LC_ALL");
    ASSERT_FALSE(twin.Pixels.empty());
    ASSERT_TRUE(ShowsTheHeadlessPixels(FProbe, FWin, twin));
    ASSERT_TRUE(AnswersPing(FSession->DisplayName(), FWin));
    ASSERT_TRUE(fs::exists(File));
    PointerAway();
  }
  TPoint RowPoint(int index) const {
    return {FAt.Left + kTreeLeft + 60, FAt.Top + kRowsTop + kRow * index + kRow / 2};
  }
  // Drags UriList to a row of the tree and drops it there, the way a compositor's bridge does:
  // other types listed first, a leave right behind the drop.
  void DropOnRow(int index, const std::string& UriList) {
    TXdndSource source(FSession->DisplayName(), UriList,
                       {"text/x-moz-url", "UTF8_STRING", "text/plain;charset=utf-8"});
    bool accepted = false, succeeded = false;
    ASSERT_TRUE(source.MoveTo(RowPoint(index), &accepted)) << "no XdndStatus";
    EXPECT_TRUE(accepted) << "the pointer would show the drop refused";
    ASSERT_TRUE(source.Drop(true, &succeeded)) << "no XdndFinished";
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(source.Requests(), 1);
  }
  std::vector<uint32_t> RowPixels(int top, int height) const {
    return Screenshot(FProbe, Bounds(FAt.Left + kTreeLeft + 1, FAt.Top + top, 231, height));
  }

  TTempDir Dir;
  std::string File = Dir / "config/ToolsConfig.dat";
  std::string Recorder;
};

}  // namespace

TEST_F(LantuDrop, DroppedFilesBecomeSavedToolsThatStart) {
  const std::string entry = Dir / "viewer.desktop";
  WriteWholeFile(entry,
                 "[Desktop Entry]\nType=Application\nName=Viewer\nName[zh_CN]=看图工具\n"
                 "Exec=\"" +
                     Recorder + "\" --open %U %i\nIcon=viewer\n");
  const std::string text = Dir / "笔记 1.txt";
  WriteWholeFile(text, "notes");
  StartFresh();
  const std::string fresh = ReadWholeFile(File);
  const std::string group = Utf8ToGb18030("<Pages Caption=\"常用工具\"/>");
  ASSERT_NE(fresh.find(group), std::string::npos) << fresh;

  DropOnRow(0, "# three files\r\n" + Escaped(Recorder) + "\r\n" + Escaped(entry) + "\r\n" +
                   Escaped(text) + "\r\n");
  std::string xdgOpen = "/usr/bin/xdg-open";
  for (const char* dir : {"/usr/local/bin/", "/usr/bin/", "/bin/"})
    if (access((std::string(dir) + "xdg-open").c_str(), X_OK) == 0) {
      xdgOpen = std::string(dir) + "xdg-open";
      break;
    }
  std::string expected = fresh;
  expected.replace(
      expected.find(group), group.size(),
      Utf8ToGb18030(
          "<Pages Caption=\"常用工具\">" + ToolXml("录 音", Recorder, Dir.Path() + "/", "") +
          ToolXml("看图工具", Recorder, "", "&apos;" + Recorder + "&apos; --open --icon viewer") +
          "</Pages>"));
  // The icon attribute of the entry's tool comes after the four of every tool.
  const std::string entryTool = Utf8ToGb18030(
      ToolXml("看图工具", Recorder, "", "&apos;" + Recorder + "&apos; --open --icon viewer"));
  expected.insert(expected.find(entryTool) + entryTool.size() - 2, " Icon=\"viewer\"");
  expected.insert(expected.find("</Pages>"),
                  Utf8ToGb18030(ToolXml("笔记 1.txt", xdgOpen, Dir.Path() + "/",
                                        xdgOpen + " &apos;" + text + "&apos;")));
  ASSERT_TRUE(WaitUntil([&] { return ReadWholeFile(File) == expected; }))
      << ReadWholeFile(File) << "\n"
      << expected;

  // The group is open with the text file's tool selected (a double row): the program and the
  // entry are the rows below the group's.
  const std::string record = Recorder + ".rec";
  Click(kTreeLeft + 60, kRowsTop + kRow + kRow / 2, 2);
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(record); })) << "the program did not start";
  EXPECT_EQ(RecordedArguments(ReadWholeFile(record)), std::vector<std::string>{Recorder});
  fs::remove(record);
  // The program's row is selected now, a double row itself.
  Click(kTreeLeft + 60, kRowsTop + 3 * kRow + kRow / 2, 2);
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(record); })) << "the entry did not start";
  EXPECT_EQ(RecordedArguments(ReadWholeFile(record)),
            (std::vector<std::string>{Recorder, "--open", "--icon", "viewer"}));
}

TEST_F(LantuDrop, ADeletedProgramTurnsGreyAndBack) {
  StartFresh();
  DropOnRow(0, Escaped(Recorder) + "\r\n");
  ASSERT_TRUE(WaitUntil([&] {
    return ReadWholeFile(File).find("录") != std::string::npos ||
           ReadWholeFile(File).find(Utf8ToGb18030("录")) != std::string::npos;
  }));
  // The pointer is still away (the drag source does not move it): no row is hot.
  // The selected tool's double row, text part only (right of its 32-pixel icon).
  const int top = kRowsTop + kRow;
  auto textPixels = [&] {
    std::vector<uint32_t> row = RowPixels(top, 2 * kRow);
    std::vector<uint32_t> text;
    for (size_t i = 0; i < row.size(); ++i)
      if (static_cast<int>(i % 231) >= 60) text.push_back(row[i]);
    return text;
  };
  const TColor grey = ColorToRGB(clGrayText);
  const uint32_t greyRgb =
      (uint32_t(GetRValue(grey)) << 16) | (uint32_t(GetGValue(grey)) << 8) | GetBValue(grey);
  auto count = [](const std::vector<uint32_t>& p, uint32_t c) {
    return std::count(p.begin(), p.end(), c);
  };
  std::vector<uint32_t> valid;
  ASSERT_TRUE(WaitUntil([&] {
    valid = textPixels();
    return count(valid, 0x000000) > 0;
  })) << "the dropped tool is not shown in black";

  fs::remove(Recorder);
  EXPECT_TRUE(WaitUntil([&] {
    std::vector<uint32_t> now = textPixels();
    return count(now, 0x000000) == 0 && count(now, greyRgb) > 0;
  })) << "the row did not turn grey";

  fs::copy_file(kRecorder, Recorder);
  EXPECT_TRUE(WaitUntil([&] { return textPixels() == valid; })) << "the row did not come back";
}
