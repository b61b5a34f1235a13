/*
 * Finds the README to show for help. LocateHelpFile tries the documentation folder reached from
 * the program's folder, then the source tree's copy, but only when the program runs from its build
 * folder. CurrentHelpPlaces fills THelpPlaces from the running program and the build-time values,
 * with FileExists as the test, so the search can also run against other folders and tests.
 */
#include "app/HelpFile.h"

#include <filesystem>
#include <system_error>

#include "platform/base/SysUtils.h"

namespace {

const char* const kReadme = "README.md";

std::string Normal(const std::string& Path) {
  return std::filesystem::path(Path).lexically_normal().string();
}

// The folder as the file system names it (links resolved), so that a program reached through a
// link still knows its build folder.
std::string Canonical(const std::string& Dir) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::weakly_canonical(Dir, ec);
  // When the folder cannot be resolved, the given string comes back unchanged, so the lookup still
  // has a folder to try.
  return ec ? Dir : p.string();
}

bool SameDir(const std::string& A, const std::string& B) {
  // Both sides get a trailing delimiter and a lexical normalisation, so "/a/b" and "/a/./b/"
  // compare equal; an empty folder never matches.
  return !A.empty() && !B.empty() &&
         Normal(IncludeTrailingPathDelimiter(A)) == Normal(IncludeTrailingPathDelimiter(B));
}

}  // namespace

THelpPlaces CurrentHelpPlaces() {
  THelpPlaces p;
  p.ExeDir = Canonical(ExtractFilePath(ParamStr0()));
  p.DocDirFromBin = LT_DOC_DIR_FROM_BIN;
  p.BuildExeDir = Canonical(LT_BUILD_EXE_DIR);
  p.SourceDir = LT_SOURCE_DIR;
  p.Exists = [](const std::string& Path) { return FileExists(Path); };
  return p;
}

std::string LocateHelpFile(const THelpPlaces& Places) {
  const std::string installed =
      Normal(IncludeTrailingPathDelimiter(Places.ExeDir) +
             IncludeTrailingPathDelimiter(Places.DocDirFromBin) + kReadme);
  if (Places.Exists(installed)) return installed;
  if (SameDir(Places.ExeDir, Places.BuildExeDir)) {
    const std::string source = IncludeTrailingPathDelimiter(Places.SourceDir) + kReadme;
    if (Places.Exists(source)) return source;
  }
  return installed;
}
