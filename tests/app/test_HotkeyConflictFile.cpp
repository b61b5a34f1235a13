// The memory of warnings given: a combination told once stays told across starts, the file
// stays small, and a damaged or unwritable file never stops anything.
#include "app/HotkeyConflictFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/ui/Windows.h"
#include "tests/support/TempFiles.h"

namespace {

// Two fixed combinations shared by the tests below.
const TLtHotkey kAltSpace{VK_SPACE, LT_MOD_ALT};
const TLtHotkey kCtrlAltK{'K', LT_MOD_CONTROL | LT_MOD_ALT};

}  // namespace

TEST(HotkeyConflictFile, ATellingIsRememberedAcrossStartsInAFolderMadeForIt) {
  TTempDir dir;
  // Neither folder on the path exists yet, so the first save must create both.
  const std::string file = dir / "state/lantu/HotkeyConflicts.dat";
  {
    THotkeyConflictFile told(file);
    EXPECT_FALSE(told.Told(kAltSpace));
    EXPECT_TRUE(told.Remember(kAltSpace));
    EXPECT_TRUE(told.Told(kAltSpace));
    EXPECT_FALSE(told.Told(kCtrlAltK));
  }
  // Once the first object is gone, the file holds one line per remembered combination, in
  // HotkeyText's notation.
  EXPECT_EQ(ReadWholeFile(file), "Alt+Space\n");
  THotkeyConflictFile again(file);
  EXPECT_TRUE(again.Told(kAltSpace));
  EXPECT_FALSE(again.Told(kCtrlAltK));
}

TEST(HotkeyConflictFile, KeepsTheNewestCombinationsOnly) {
  TTempDir dir;
  const std::string file = dir / "HotkeyConflicts.dat";
  THotkeyConflictFile told(file);
  // The loop runs from 0 to MaxEntries inclusive, so it remembers MaxEntries + 1 combinations from
  // Alt+F1 upward. Repeating Alt+F2 makes it the newest. If MaxEntries were 3, the order F1 F3 F4
  // F2 would be cut to F3 F4 F2.
  for (int i = 0; i <= static_cast<int>(THotkeyConflictFile::MaxEntries); ++i)
    told.Remember({VK_F1 + i, LT_MOD_ALT});
  told.Remember({VK_F1 + 1, LT_MOD_ALT});  // told again: now the newest
  THotkeyConflictFile read(file);
  EXPECT_FALSE(read.Told({VK_F1, LT_MOD_ALT})) << "the oldest went";
  for (int i = 1; i <= static_cast<int>(THotkeyConflictFile::MaxEntries); ++i)
    EXPECT_TRUE(read.Told({VK_F1 + i, LT_MOD_ALT})) << "F" << i + 1;
}

TEST(HotkeyConflictFile, ADamagedOrHugeFileOnlyMeansTellingAgain) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    bool AltSpaceTold;
  };
  // Junk lines around a good one are skipped. A truncated last line ("Alt+Spa") matches nothing. A
  // file over MaxBytes is dropped whole, even though its first line is valid.
  const TCase cases[] = {
      {"lines of junk around a good one", "\x01\xff garbage\nAlt+Space\nCtrl+Nothing\n\n", true},
      {"truncated in the middle of a line", "Ctrl+Alt+K\nAlt+Spa", false},
      {"larger than any this program writes",
       "Alt+Space\n" + std::string(THotkeyConflictFile::MaxBytes, '#'), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const std::string file = dir / "HotkeyConflicts.dat";
    WriteWholeFile(file, c.Bytes);
    THotkeyConflictFile told(file);
    EXPECT_EQ(told.Told(kAltSpace), c.AltSpaceTold);
    // Whatever was read, remembering a combination writes a complete file that a fresh reader
    // accepts.
    EXPECT_TRUE(told.Remember(kCtrlAltK));
    EXPECT_TRUE(THotkeyConflictFile(file).Told(kCtrlAltK)) << "replaced by a good file";
  }
}

TEST(HotkeyConflictFile, AFolderThatCannotBeWrittenReportsFailureWithoutThrowing) {
  // Root ignores the permission bits that the test relies on.
  if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  TTempDir dir;
  std::filesystem::create_directory(dir / "locked");
  // Mode 0500 lets the owner read and enter the folder but not create "sub" inside it.
  chmod((dir / "locked").c_str(), 0500);
  THotkeyConflictFile told(dir / "locked/sub/HotkeyConflicts.dat");
  EXPECT_FALSE(told.Remember(kAltSpace));
  // A failed save still leaves the combination remembered in this object.
  EXPECT_TRUE(told.Told(kAltSpace)) << "this run still remembers";
  chmod((dir / "locked").c_str(), 0700);
}
