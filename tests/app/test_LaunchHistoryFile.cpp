/*
 * Checks TLaunchHistoryFile: what Load accepts from disk, when Save may replace the file, and
 * where LocateStateDir puts the state folder. Each case writes its own file, loads it, records one
 * more start and saves. Replaced files must then parse and hold the new start, while a newer
 * version's file must keep its bytes.
 */
#include "app/LaunchHistoryFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/ToolsConfig.h"
#include "tests/support/TempFiles.h"

// What the file holds decides what a run remembers and whether its save may replace it.
TEST(LaunchHistoryFile, UnreadableFilesAreReplacedNewerOnesKept) {
  TTempDir dir;
  TLtLaunchHistory one;
  one.RecordStart("js", "/usr/bin/tool");
  const std::string good = one.Serialize();
  // The same text under a later version number in its header line.
  std::string future = good;
  // Replaces everything between the first space and the first newline with "999", giving the same
  // history with a later header version.
  future.replace(future.find(' ') + 1, future.find('\n') - future.find(' ') - 1, "999");

  struct Case {
    const char* Name;
    std::string Bytes;
    bool Remembers;  // the tool's start was read
    bool Replaced;   // a save writes over the file
  };
  // Truncated, garbage and oversized files are read as empty and then overwritten. A newer
  // version's file is not read and is left alone.
  const Case cases[] = {
      {"good", good, true, true},
      {"truncated", good.substr(0, good.size() / 2), false, true},
      {"garbage", "\x01\x02 not a history", false, true},
      {"too large", std::string(TLtLaunchHistory::MaxTextBytes + 10, 'x'), false, true},
      {"newer version", future, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case gets its own folder, so one case's save cannot affect the next.
    const std::string file = dir / (std::string(c.Name) + "/LaunchHistory.dat");
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    WriteWholeFile(file, c.Bytes);
    TLaunchHistoryFile history(file);
    history.Load();
    EXPECT_EQ(history.History().Weight("/usr/bin/tool") > 0, c.Remembers);
    history.History().RecordStart("x", "/bin/other");
    EXPECT_EQ(history.Save(), c.Replaced);
    const std::string after = ReadWholeFile(file);
    if (c.Replaced) {
      TLtLaunchHistory read;
      ASSERT_TRUE(TLtLaunchHistory::Parse(after, read));
      EXPECT_GT(read.Weight("/bin/other"), 0);
    } else {
      EXPECT_EQ(after, c.Bytes) << "a newer version's history is left for it";
    }
  }
}

TEST(LaunchHistoryFile, AMissingFolderIsCreated) {
  TTempDir dir;
  // Both folders are missing until Save creates them.
  TLaunchHistoryFile history(dir / "state/lantu/LaunchHistory.dat");
  history.Load();
  EXPECT_TRUE(history.History().Empty());
  history.History().RecordStart("a", "/bin/a");
  ASSERT_TRUE(history.Save());
  EXPECT_TRUE(std::filesystem::exists(dir / "state/lantu/LaunchHistory.dat"));
}

TEST(LaunchHistoryFile, ThePortableCopyKeepsItsStateBesideItself) {
  TConfigPlaces places;
  places.ExeDir = "/opt/lantu/";
  places.Home = "/home/u";
  struct Case {
    const char* Catalogue;
    const char* StateHome;
    const char* Dir;
  };
  // A catalogue beside the program keeps state in the program's folder. Otherwise an absolute
  // XDG_STATE_HOME gets "lantu/" added. A relative one, or none, falls back to
  // ~/.local/state/lantu/. A file with another name in the program's folder does not count as the
  // catalogue.
  const Case cases[] = {
      {"/opt/lantu/ToolsConfig.dat", "", "/opt/lantu/"},
      {"/home/u/.config/lantu/ToolsConfig.dat", "", "/home/u/.local/state/lantu/"},
      {"/home/u/.config/lantu/ToolsConfig.dat", "/var/st", "/var/st/lantu/"},
      {"/home/u/.config/lantu/ToolsConfig.dat", "relative/st", "/home/u/.local/state/lantu/"},
      {"/opt/lantu/Other.dat", "", "/home/u/.local/state/lantu/"},
  };
  for (const Case& c : cases) {
    places.XdgStateHome = c.StateHome;
    EXPECT_EQ(LocateStateDir(places, c.Catalogue), c.Dir) << c.Catalogue << " " << c.StateHome;
  }
}
