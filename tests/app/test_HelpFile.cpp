// Which README "使用帮助" opens: the installation's, wherever the installation is; the source
// tree's when the program runs from the folder its build put it in; otherwise the installation's
// path, for the caller to report as missing.
#include "app/HelpFile.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/base/SysUtils.h"

TEST(HelpFile, InstalledFirstThenTheSourceTreeOfThisBuild) {
  struct Case {
    const char* name;
    std::string exeDir;
    std::set<std::string> files;
    std::string want;
  } cases[] = {
      {"installed under /usr",
       "/usr/bin/",
       {"/usr/share/doc/lantu/README.md"},
       "/usr/share/doc/lantu/README.md"},
      {"installed under another prefix",
       "/opt/lt/bin",
       {"/opt/lt/share/doc/lantu/README.md", "/src/lantu/README.md"},
       "/opt/lt/share/doc/lantu/README.md"},
      {"run from the build folder",
       "/src/lantu/build/app/",
       {"/src/lantu/README.md"},
       "/src/lantu/README.md"},
      {"the build folder spelt differently",
       "/src/lantu/build/./app",
       {"/src/lantu/README.md"},
       "/src/lantu/README.md"},
      {"a copy elsewhere does not borrow the source tree",
       "/home/u/tools",
       {"/src/lantu/README.md"},
       "/home/u/share/doc/lantu/README.md"},
      {"nothing anywhere", "/usr/bin", {}, "/usr/share/doc/lantu/README.md"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THelpPlaces places;
    places.ExeDir = c.exeDir;
    places.DocDirFromBin = "../share/doc/lantu";
    places.BuildExeDir = "/src/lantu/build/app";
    places.SourceDir = "/src/lantu";
    places.Exists = [&](const std::string& p) { return c.files.count(p) > 0; };
    EXPECT_EQ(LocateHelpFile(places), c.want);
  }
}

// This test program is no launcher, but the build records the same places for it: the source
// tree's README exists, and the installation's path is relative to the program's folder.
TEST(HelpFile, TheBuildRecordsRealPlaces) {
  THelpPlaces places = CurrentHelpPlaces();
  EXPECT_TRUE(FileExists(IncludeTrailingPathDelimiter(places.SourceDir) + "README.md"));
  EXPECT_FALSE(places.DocDirFromBin.empty());
  EXPECT_NE(places.DocDirFromBin[0], '/');
}
