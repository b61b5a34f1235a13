// Watching the folders of the tools' programs: news about watched names arrives through the
// message loop's descriptors, unrelated files cost nothing, bursts fold into one call.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/os/FdWatch.h"
#include "platform/os/PathWatch.h"

namespace fs = std::filesystem;

namespace {

class PathWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/lt_pathwatch_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    Root = tmpl;
    fs::create_directories(Root / "bin");
    Touch(Root / "bin" / "prog");
  }
  void TearDown() override { fs::remove_all(Root); }

  static void Touch(const fs::path& P) { std::ofstream(P) << "x"; }

  // Runs the loop's descriptors as the message loop would until Done, or gives up after a guard
  // far beyond any real delay (the wait itself ends on the event, not on time).
  static bool RunUntil(const std::function<bool()>& Done) {
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Done()) {
      if (std::chrono::steady_clock::now() > guard) return false;
      std::vector<pollfd> fds;
      LtFdWatches().AppendPollFds(fds);
      if (poll(fds.data(), fds.size(), 1000) > 0) LtFdWatches().Dispatch(fds.data(), fds.size());
    }
    return true;
  }
  // Whether any of the loop's descriptors has something to say right now.
  static bool AnythingPending() {
    std::vector<pollfd> fds;
    LtFdWatches().AppendPollFds(fds);
    return poll(fds.data(), fds.size(), 0) > 0;
  }

  std::string Prog() const { return (Root / "bin" / "prog").string(); }

  // What the launcher does with the watch: on news, it checks again and watches anew (a folder
  // that came back is watched itself again).
  struct TOwner {
    TOwner(const std::string& Path, int SettleMs)
        : Watch([this, Path] { ++Calls, Watch.Watch({Path}); }, 256, SettleMs) {
      EXPECT_TRUE(Watch.Watch({Path}));
    }
    int Calls = 0;
    TLtPathWatch Watch;
  };

  fs::path Root;
};

TEST_F(PathWatchTest, DeletedAndRestoredProgramIsReported) {
  int calls = 0;
  TLtPathWatch watch([&] { ++calls; }, 256, 0);
  const std::string prog = (Root / "bin" / "prog").string();
  ASSERT_TRUE(watch.Watch({prog}));
  EXPECT_FALSE(AnythingPending()) << "no work at rest";
  fs::remove(prog);
  ASSERT_TRUE(RunUntil([&] { return calls == 1; }));
  Touch(prog);
  ASSERT_TRUE(RunUntil([&] { return calls == 2; }));
  EXPECT_FALSE(AnythingPending());
}

TEST_F(PathWatchTest, UnrelatedFilesInTheFolderWakeNobody) {
  int calls = 0;
  // No settle time: a timer armed by mistake would be due at once and show up as pending.
  TLtPathWatch watch([&] { ++calls; }, 256, 0);
  ASSERT_TRUE(watch.Watch({(Root / "bin" / "prog").string()}));
  Touch(Root / "bin" / "other");
  fs::remove(Root / "bin" / "other");
  LtFdWatches().PollNow();
  EXPECT_FALSE(AnythingPending());
  EXPECT_EQ(calls, 0);
}

TEST_F(PathWatchTest, AFolderThatComesBackIsSeenThroughItsParent) {
  TOwner owner(Prog(), 0);
  int& calls = owner.Calls;
  const std::string prog = Prog();
  fs::remove_all(Root / "bin");
  ASSERT_TRUE(RunUntil([&] { return calls >= 1; }));
  const int afterDelete = calls;
  fs::create_directories(Root / "bin");
  ASSERT_TRUE(RunUntil([&] { return calls > afterDelete; }));
  // Now the folder itself is watched again: the program's return is news too.
  const int afterFolder = calls;
  Touch(prog);
  ASSERT_TRUE(RunUntil([&] { return calls > afterFolder; }));
}

TEST_F(PathWatchTest, AStormFoldsIntoOneCall) {
  TOwner owner(Prog(), 50);
  int& calls = owner.Calls;
  const std::string prog = Prog();
  for (int i = 0; i < 1000; ++i) {
    fs::remove(prog);
    Touch(prog);
  }
  ASSERT_TRUE(RunUntil([&] { return calls == 1; }));
  EXPECT_FALSE(AnythingPending()) << "everything of the storm was read in one go";
  EXPECT_EQ(calls, 1);
}

TEST_F(PathWatchTest, FoldersBeyondTheBoundAreLeftToRechecks) {
  fs::create_directories(Root / "a");
  fs::create_directories(Root / "b");
  TLtPathWatch watch([] {}, 2, 0);
  EXPECT_FALSE(watch.Watch({(Root / "bin" / "prog").string(), (Root / "a" / "x").string(),
                            (Root / "b" / "y").string(), "relative/ignored"}));
  EXPECT_FALSE(watch.Complete());
  EXPECT_EQ(watch.FolderCount(), 2u);
  EXPECT_TRUE(watch.Watch({(Root / "a" / "x").string(), (Root / "a" / "z").string()}));
  EXPECT_EQ(watch.FolderCount(), 1u);
}

}  // namespace
