/*
 * Tests that the desktop-entry reader merges several application folders, so that an entry in an
 * earlier folder replaces a later entry with the same id. It also checks that the menu filter and
 * the program-to-icon map keep only the right entries. The fixture makes four executable scripts
 * under bin, and that folder is used as the search path. Each test writes its own .desktop files
 * into a temporary tree. Names turns a result into "Name=Id" pairs so that one string comparison
 * checks both order and content.
 */
#include "catalogue/InstalledApps.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/TempFiles.h"

namespace {

// More goes straight after the Exec line, so every extra key it holds must end in a newline.
std::string App(const std::string& Name, const std::string& Exec, const std::string& More = "") {
  return "[Desktop Entry]\nType=Application\nName=" + Name + "\nExec=" + Exec + "\n" + More;
}

class InstalledAppsTest : public ::testing::Test {
 protected:
  // These scripts are the only programs that TryExec and Exec can find through Path().
  void SetUp() override {
    for (const char* Program : {"bin/term", "bin/editor", "bin/viewer", "bin/tool"})
      Executable(Program);
  }
  void Executable(const std::string& Rel) {
    Write(Rel, "#!/bin/sh\n");
    // Mode 0755 makes the script executable, as a real program on the search path would be.
    chmod((Dir / Rel).c_str(), 0755);
  }
  void Write(const std::string& Rel, const std::string& Text) {
    // Rel may be nested, as in sys/applications/kde, so missing parent folders are made first.
    std::filesystem::create_directories(std::filesystem::path(Dir / Rel).parent_path());
    WriteWholeFile(Dir / Rel, Text);
  }
  std::string Names(const std::vector<TLtInstalledApp>& Apps) {
    std::string S;
    // The comma goes only before the second and later pairs.
    for (const TLtInstalledApp& A : Apps) S += (S.empty() ? "" : ",") + A.Entry.Name + "=" + A.Id;
    return S;
  }
  TTempDir Dir;
  std::string Path() { return Dir / "bin"; }
};

TEST_F(InstalledAppsTest, EarlierFoldersOverrideLaterOnesByIdAndMenusShowOnlyWhatTheyShould) {
  // The user's folder first, then two system folders.
  Write("home/applications/editor.desktop", App("My Editor", "editor --mine"));
  Write("home/applications/viewer.desktop", App("Viewer", "viewer", "Hidden=true\n"));
  Write("sys/applications/editor.desktop", App("Editor", "editor"));
  Write("sys/applications/viewer.desktop", App("Viewer", "viewer"));
  // Under zh_CN.UTF-8 the localized Name is used. From a subfolder the id becomes
  // kde-term.desktop, which hides other/applications/kde-term.desktop.
  Write("sys/applications/kde/term.desktop",
        App("Terminal", "term", "Name[zh_CN]=终端\nTryExec=term\nIcon=utilities-terminal\n"));
  Write("sys/applications/settings.desktop", App("Settings", "tool", "NoDisplay=true\n"));
  Write("sys/applications/gone.desktop", App("Gone", "nowhere", "TryExec=nowhere\n"));
  Write("sys/applications/broken.desktop", App("Broken", "tool \"open"));
  Write("sys/applications/link.desktop", "[Desktop Entry]\nType=Link\nName=L\nURL=x\n");
  Write("sys/applications/notes.txt", App("Not an entry", "tool"));
  Write("other/applications/kde-term.desktop", App("Shadowed", "term"));
  Write("other/applications/extra.desktop", App("Extra", "tool"));
  // The folder order sets precedence, and a folder that does not exist is passed over.
  const std::vector<std::string> Dirs = {Dir / "home", Dir / "sys", Dir / "missing", Dir / "other"};

  // All is sorted by id. It still holds the hidden and NoDisplay entries, but not the badly quoted
  // Exec, the Link entry or the .txt file.
  std::vector<TLtInstalledApp> All = LtReadInstalledApps(Dirs, "zh_CN.UTF-8");
  EXPECT_EQ(Names(All),
            "My Editor=editor.desktop,Extra=extra.desktop,Gone=gone.desktop,终端=kde-term.desktop,"
            "Settings=settings.desktop,Viewer=viewer.desktop");
  // File keeps the path that was actually read, including the kde subfolder.
  EXPECT_EQ(All[3].File, Dir / "sys/applications/kde/term.desktop");
  // Hidden by the user, NoDisplay, TryExec missing: not shown. Sorted by the shown name.
  EXPECT_EQ(Names(LtShownApps(Dirs, "zh_CN.UTF-8", Path())),
            "Extra=extra.desktop,My Editor=editor.desktop,终端=kde-term.desktop");
  // With an empty search path, TryExec=term cannot be found, so Terminal drops out.
  EXPECT_EQ(Names(LtShownApps(Dirs, "C", "")), "Extra=extra.desktop,My Editor=editor.desktop")
      << "TryExec found on the search path only";
}

TEST_F(InstalledAppsTest, ProgramsTakeTheIconOfTheApplicationThatStartsThem) {
  // x-term links to term, so a-term's "terminal" is expected for term, not b-term's "second".
  std::filesystem::create_symlink(Dir / "bin/term", Dir / "bin/x-term");
  Write("d/applications/a-term.desktop", App("Term", "x-term -e %U", "Icon=terminal\n"));
  Write("d/applications/b-term.desktop", App("Term 2", "term", "Icon=second\n"));
  // The env command and its VAR=value words are skipped to reach the program, editor.
  Write("d/applications/editor.desktop",
        App("Editor", "env LANG=C GDK_BACKEND=x11 editor %F", "Icon=editor\n"));
  // A bare sh -c gives no program (Shell adds nothing), but TryExec here names viewer.
  Write("d/applications/viewer.desktop",
        App("Viewer", "sh -c \"viewer --x\"", "Icon=viewer-app\nTryExec=" + Dir / "bin/viewer"));
  Write("d/applications/shell.desktop", App("Shell", "sh -c \"tool\"", "Icon=shell\n"));
  Write("d/applications/hidden.desktop", App("Tool", "tool", "Icon=hidden\nHidden=true\n"));
  // A hidden entry and an icon given as a file path both leave tool out of the map.
  Write("d/applications/path.desktop", App("Tool", "tool", "Icon=/usr/share/pixmaps/t.png\n"));
  std::map<std::string, std::string> Icons =
      LtProgramIconNames(LtReadInstalledApps({Dir / "d"}, "C"), Path());
  // The map keys are resolved paths, so the expectation resolves Dir the same way.
  const std::string Bin = std::filesystem::canonical(Dir / "bin").string();
  EXPECT_EQ(Icons, (std::map<std::string, std::string>{{Bin + "/term", "terminal"},
                                                       {Bin + "/editor", "editor"},
                                                       {Bin + "/viewer", "viewer-app"}}));
}

}  // namespace
