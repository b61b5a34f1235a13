// Addresses reach the desktop's handler as one argument, exactly as given, and only addresses do.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/os/FdWatch.h"
#include "platform/os/Process.h"
#include "platform/os/ShellOpen.h"

namespace {

// A stand-in for xdg-open on PATH that writes down its arguments, one per line.
class TFakeOpener {
 public:
  // The directory is named after the process id, so parallel test processes never share the script
  // or its record.
  TFakeOpener() {
    FDir = std::filesystem::temp_directory_path() / ("lt-open-" + std::to_string(getpid()));
    std::filesystem::create_directories(FDir);
    // The script writes the argument count and then each argument on its own line into a temporary
    // file, then renames it. The record therefore appears only when it is complete, and Record
    // never reads half of it.
    std::ofstream(FDir / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > "
                                        "\"$0.rec.tmp\"\nmv \"$0.rec.tmp\" \"$0.rec\"\n";
    chmod((FDir / "xdg-open").c_str(), 0755);
    const char* path = getenv("PATH");
    FOldPath = path ? path : "";
    // Putting the directory first on PATH makes this xdg-open win over any installed one. The
    // destructor restores the saved value, and an unset PATH comes back as an empty string.
    setenv("PATH", (FDir.string() + ":" + FOldPath).c_str(), 1);
  }
  ~TFakeOpener() {
    setenv("PATH", FOldPath.c_str(), 1);
    std::filesystem::remove_all(FDir);
  }
  // The arguments it got (the count first); empty when it did not run within a while.
  std::string Record() {
    std::filesystem::path rec = FDir / "xdg-open.rec";
    // This waits at most 1000 rounds of 10 ms, about ten seconds. If the record never appears, the
    // read below gives an empty string.
    for (int i = 0; i < 1000 && !std::filesystem::exists(rec); ++i) {
      LtFdWatches().PollNow();  // the message loop reaps the helper meanwhile
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(rec);
    std::stringstream all;
    all << in.rdbuf();
    // Deleting the record makes the next call wait for a fresh one instead of reading this one
    // again.
    std::filesystem::remove(rec);
    return all.str();
  }

 private:
  std::filesystem::path FDir;
  std::string FOldPath;
};

}  // namespace

TEST(ShellOpen, TheAddressIsOneArgumentExactlyAsGiven) {
  TFakeOpener opener;
  const char* urls[] = {
      "https://example.org/page?a=1&b=2",
      "mailto:help@example.org?subject=Help&Body=Your",
      "https://example.org/$(touch pwned); rm -rf ~ `id` | * 'x' \"y\" a b",
  };
  for (const char* url : urls) {
    ASSERT_TRUE(LtOpenUrl(url)) << url;
    EXPECT_EQ(opener.Record(), std::string("1\n") + url + "\n") << url;
  }
  // The path is relative, so it checks the test's working directory, where a shell running the
  // command substitution in the third address would have created this file.
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST(ShellOpen, OnlyAddressesAreHandedOver) {
  struct Case {
    const char* Url;
    bool Absolute;
  } cases[] = {
      {"https://example.org", true},
      {"mailto:a@b", true},
      {"x-chat+1.0:uin=1", true},
      {"-h", false},
      {"--help", false},
      {"/etc/passwd", false},
      {"notes.txt", false},
      {"", false},
      {":nothing", false},
      {"1http://x", false},
      {"ht tp://x", false},
      {"file name:x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(LtIsAbsoluteUrl(c.Url), c.Absolute) << c.Url;

  TFakeOpener opener;
  // Comparing the child count before and after shows that the refused addresses never even started
  // the helper.
  const size_t before = RunningChildCount();
  EXPECT_FALSE(LtOpenUrl("--help"));
  EXPECT_FALSE(LtOpenUrl("/etc/passwd"));
  EXPECT_FALSE(LtOpenUrl("https://example.org/\nsecond line"));
  EXPECT_EQ(RunningChildCount(), before) << "nothing was started";
}

TEST(ShellOpen, FileAddressesKeepEveryByteOfThePath) {
  struct Case {
    const char* Path;
    const char* Url;
  } cases[] = {
      {"/usr/share/doc/lantu/README.md", "file:///usr/share/doc/lantu/README.md"},
      {"/home/u/my notes#1?.md", "file:///home/u/my%20notes%231%3F.md"},
      {"/tmp/100%", "file:///tmp/100%25"},
      {"/文档/帮助", "file:///%E6%96%87%E6%A1%A3/%E5%B8%AE%E5%8A%A9"},
      {"/a\nb", "file:///a%0Ab"},
      {"relative/README.md", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LtFileUrl(c.Path), c.Url) << c.Path;
}
