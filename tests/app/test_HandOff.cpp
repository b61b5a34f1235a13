// Hand-offs to the desktop through a stand-in for xdg-open on PATH that writes down its
// arguments and exits with the status the test gives it: success shows nothing, a failure
// reported after the fact or an opener that is not there at all brings an error box naming what
// could not be opened, and the window never waits for the opener.
#include "app/HandOff.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "frame/LtMsgDlgs.h"
#include "platform/backend/headless/TestDriver.h"
#include "platform/os/FdWatch.h"
#include "platform/os/Process.h"
#include "platform/ui/WindowSystem.h"
#include "tests/app/FakeOpener.h"
#include "tests/support/TempFiles.h"

namespace {

const std::string kUrl = "mailto:someone@example.org?subject=Help&Body=Your";

TMsgForm* Box() {
  for (HWND w : LtTopLevelWindows())
    if (auto* f = dynamic_cast<TMsgForm*>(TWinControl::FindControl(w)); f && IsWindowVisible(w))
      return f;
  return nullptr;
}

// A folder on PATH that holds the stand-in opener, or nothing (no opener installed).
class HandOffTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* path = getenv("PATH");
    FOldPath = path ? path : "";
    // Only the stand-in's folder and the system's tools it uses itself.
    setenv("PATH", (Dir.Path() + ":/usr/bin:/bin").c_str(), 1);
  }
  void TearDown() override { setenv("PATH", FOldPath.c_str(), 1); }

  void Answer(int Status) {
    WriteWholeFile(Dir / "xdg-open.answer", std::to_string(Status) + "\n");
  }
  std::string Record() { return ReadWholeFile(Dir / "xdg-open.rec"); }

  // Serves the message loop's descriptors, as the loop would, until the opener has been reaped
  // (and its failure, if any, reported); the box that shows meanwhile is read and closed with
  // Enter. Returns the box's caption and text, empty when none showed.
  std::string UntilReaped(size_t ChildrenBefore) {
    std::string shown;
    Driver.WhenWaiting([&] {
      if (TMsgForm* f = Box()) shown = f->Caption() + "|" + f->MessageLabel()->Caption();
      Driver.Key(VK_RETURN);
    });
    for (int i = 0; i < 2000 && RunningChildCount() > ChildrenBefore; ++i) {
      LtFdWatches().PollNow();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(RunningChildCount(), ChildrenBefore) << "the opener was not reaped";
    Driver.Backend().ClearWaitSteps();
    return shown;
  }

  TLtTestDriver Driver;
  TTempDir Dir;
  std::string FOldPath;
};

}  // namespace

TEST_F(HandOffTest, TheOpenersAnswerDecidesWhetherTheUserHearsOfIt) {
  InstallFakeOpener(Dir);
  struct Case {
    int status;
    std::string box;  // caption|text, empty for none
  } cases[] = {
      {0, ""},
      {3, "错误|无法打开邮件程序。\r\n" + kUrl + "\r\n没有能打开它的程序。"},
      {4, "错误|无法打开邮件程序。\r\n" + kUrl + "\r\n打开它的程序运行失败。"},
      {9, "错误|无法打开邮件程序。\r\n" + kUrl + "\r\nxdg-open 以状态 9 结束。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    Answer(c.status);
    const size_t before = RunningChildCount();
    HandOffUrl(kUrl, "邮件程序");
    EXPECT_EQ(UntilReaped(before), c.box);
    EXPECT_EQ(Record(), "1\n" + kUrl + "\n") << "the address is the opener's one argument";
  }
}

TEST_F(HandOffTest, NoOpenerInstalledIsSaidAtOnce) {
  setenv("PATH", Dir.Path().c_str(), 1);  // not even the system's own xdg-open
  std::string shown;
  Driver.WhenWaiting([&] {
    if (TMsgForm* f = Box()) shown = f->MessageLabel()->Caption();
    Driver.Key(VK_RETURN);
  });
  const size_t before = RunningChildCount();
  HandOffUrl(kUrl, "邮件程序");
  EXPECT_EQ(shown, "无法打开邮件程序。\r\n" + kUrl +
                       "\r\n没有找到桌面的打开程序 xdg-open，请安装 xdg-utils。");
  EXPECT_EQ(RunningChildCount(), before);
}

// The window goes on while the opener runs: the hand-off returns at once, and the failure the
// opener reports later still reaches the user.
TEST_F(HandOffTest, NothingWaitsForTheOpener) {
  InstallFakeOpener(Dir);
  ASSERT_EQ(mkfifo((Dir / "xdg-open.answer").c_str(), 0600), 0);
  const size_t before = RunningChildCount();
  HandOffUrl(kUrl, "邮件程序");
  EXPECT_EQ(RunningChildCount(), before + 1) << "the opener is still running";
  EXPECT_EQ(Box(), nullptr);
  // The opener finishes, with a failure, once it is told to.
  int fifo = open((Dir / "xdg-open.answer").c_str(), O_WRONLY);
  ASSERT_GE(fifo, 0);
  ASSERT_EQ(write(fifo, "3\n", 2), 2);
  close(fifo);
  EXPECT_EQ(UntilReaped(before), "错误|无法打开邮件程序。\r\n" + kUrl + "\r\n没有能打开它的程序。");
}

// A document is handed over as a file: URL; one that is not there is reported without starting
// anything.
TEST_F(HandOffTest, DocumentsGoAsFileAddressesAndMissingOnesAreReported) {
  InstallFakeOpener(Dir);
  Answer(0);
  const std::string doc = Dir / "使用 帮助#1.md";
  WriteWholeFile(doc, "# help\n");
  size_t before = RunningChildCount();
  HandOffFile(doc, "使用帮助");
  EXPECT_EQ(UntilReaped(before), "");
  EXPECT_EQ(Record(),
            "1\nfile://" + Dir.Path() + "/%E4%BD%BF%E7%94%A8%20%E5%B8%AE%E5%8A%A9%231.md\n");

  std::filesystem::remove(Dir / "xdg-open.rec");
  std::string shown;
  Driver.WhenWaiting([&] {
    if (TMsgForm* f = Box()) shown = f->MessageLabel()->Caption();
    Driver.Key(VK_RETURN);
  });
  before = RunningChildCount();
  HandOffFile(Dir / "gone.md", "使用帮助");
  EXPECT_EQ(shown, "无法打开使用帮助。\r\n" + (Dir / "gone.md") + "\r\n文件不存在。");
  EXPECT_EQ(RunningChildCount(), before);
  EXPECT_FALSE(std::filesystem::exists(Dir / "xdg-open.rec"));
}
