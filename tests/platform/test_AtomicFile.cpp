/*
 * Tests SaveFileAtomically. Saving replaces a file's contents and leaves only that file in its
 * directory. A failure injected at any step through SetSaveFaultHook keeps the old contents,
 * leaves no temporary and throws an error naming the file and the errno text. A missing directory
 * throws EFCreateError, and saving through a symbolic link keeps both the link and the target's
 * mode.
 */
#include "platform/os/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/base/SysUtils.h"
#include "tests/support/TempFiles.h"

namespace {

// Counts every entry in the directory, so a temporary left beside the saved file shows up as a
// count above one.
int EntriesIn(const std::string& Dir) {
  int N = 0;
  for ([[maybe_unused]] const auto& E : std::filesystem::directory_iterator(Dir)) ++N;
  return N;
}

// Clears the fault hook when each loop iteration ends, so one case's hook never carries into the
// next case or test.
struct HookGuard {
  ~HookGuard() { SetSaveFaultHook(nullptr); }
};

}  // namespace

TEST(AtomicFile, ReplacesTheFileAndLeavesNothingElse) {
  TTempDir Dir;
  const std::string File = Dir / "ToolsConfig.dat";
  SaveFileAtomically(File, "first\n");
  EXPECT_EQ(ReadWholeFile(File), "first\n");
  SaveFileAtomically(File, "second\n");
  EXPECT_EQ(ReadWholeFile(File), "second\n");
  EXPECT_EQ(EntriesIn(Dir.Path()), 1);
}

// A full disk, an I/O error on flushing, a read-only directory: whichever
// step fails, the old catalogue stays whole and no temporary is left over.
TEST(AtomicFile, FailedSaveLeavesOldFileUntouched) {
  struct Case {
    TSaveStep Step;
    int Error;
    bool CreateError;  // EFCreateError, else EWriteError
  } Cases[] = {{ssCreate, EROFS, true},
               {ssCreate, EACCES, true},
               {ssWrite, ENOSPC, false},
               {ssSync, EIO, false},
               {ssRename, EXDEV, true}};
  for (const Case& C : Cases) {
    TTempDir Dir;
    const std::string File = Dir / "ToolsConfig.dat";
    WriteWholeFile(File, "old contents\n");
    HookGuard Guard;
    // Returns the case's errno for its chosen step and 0, meaning no fault, for every other step.
    SetSaveFaultHook([&](TSaveStep Step) { return Step == C.Step ? C.Error : 0; });
    try {
      SaveFileAtomically(File, "new contents, much longer than the old ones\n");
      // Reached only when the save returns instead of throwing.
      ADD_FAILURE() << "step " << C.Step << " did not fail";
    } catch (const EFCreateError& E) {
      EXPECT_TRUE(C.CreateError) << E.Message();
      EXPECT_NE(E.Message().find(File), std::string::npos);
      EXPECT_NE(E.Message().find(std::strerror(C.Error)), std::string::npos) << E.Message();
    } catch (const EWriteError& E) {
      EXPECT_FALSE(C.CreateError) << E.Message();
      EXPECT_NE(E.Message().find(File), std::string::npos);
      EXPECT_NE(E.Message().find(std::strerror(C.Error)), std::string::npos) << E.Message();
    }
    EXPECT_EQ(ReadWholeFile(File), "old contents\n") << "step " << C.Step;
    EXPECT_EQ(EntriesIn(Dir.Path()), 1) << "temporary left behind at step " << C.Step;
  }
}

TEST(AtomicFile, MissingDirectoryIsReported) {
  TTempDir Dir;
  EXPECT_THROW(SaveFileAtomically(Dir / "no/such/dir/ToolsConfig.dat", "x"), EFCreateError);
}

TEST(AtomicFile, KeepsPermissionsAndSymbolicLinks) {
  TTempDir Dir;
  const std::string Real = Dir / "real.dat";
  const std::string Link = Dir / "ToolsConfig.dat";
  WriteWholeFile(Real, "old");
  ASSERT_EQ(chmod(Real.c_str(), 0600), 0);
  ASSERT_EQ(symlink(Real.c_str(), Link.c_str()), 0);

  SaveFileAtomically(Link, "new");

  struct stat St {};
  ASSERT_EQ(lstat(Link.c_str(), &St), 0);
  EXPECT_TRUE(S_ISLNK(St.st_mode));
  ASSERT_EQ(stat(Real.c_str(), &St), 0);
  // Masks off the file type bits, so only the permission, setuid, setgid and sticky bits are
  // compared with the 0600 set before saving.
  EXPECT_EQ(St.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadWholeFile(Real), "new");
}
