#include "app/ToolIcons.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "app/LtXmlDoc.h"
#include "app/ToolsConfig.h"
#include "skin/LtPngImage.h"
#include "tests/app/DesktopTestUtil.h"

namespace {

struct RegisterPng {
  RegisterPng() { LtRegisterPngFormat(); }
} registerPng;

class ToolIconsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    D.Program("term");
    D.Program("plain");
    D.Entry("term.desktop", "Name=Terminal\nExec=term %U\nIcon=test-term\n");
    D.Icon("Parent/16x16/apps/own.png", 16, 0x102030);
    D.Icon("Parent/32x32/apps/own.png", 32, 0x203040);
    D.Icon("hicolor/16x16/apps/test-term.png", 16, 0x405060);
    D.Icon("hicolor/16x16/apps/evil.png", 16, 0xFF0000);
    D.Icon("evil.png", 16, 0xFF0000);
    TLtXmlElement* Group = AddGroup(Doc.Root(), "g");
    AddTool(Group, "own", "/opt/own", "", "")->WriteAttributeString("Icon", " own ");
    AddTool(Group, "term", D / "bin/term", "", "");
    AddTool(Group, "climbing", "/opt/climbing", "", "")->WriteAttributeString("Icon", "../evil");
    AddTool(Group, "path", "/opt/path", "", "")->WriteAttributeString("Icon", D / "icons/evil");
    AddTool(Group, "plain", D / "bin/plain", "", "");
  }
  TTestDesktop D;
  TLtXmlDocument Doc;
};

TEST_F(ToolIconsTest, ToolsShowTheirOwnIconElseTheirApplicationsElseTheirTypes) {
  TFileIcons Icons(D.IconPlaces());
  Icons.SetThemeName("Test");
  LendToolIcons(Doc.Root(), Icons, D.Places());
  // Found through the theme's Inherits chain, at both sizes the rows use.
  EXPECT_EQ(IconCentre(Icons.IconFor("/opt/own", 16)), 0xFF102030u);
  EXPECT_EQ(IconCentre(Icons.IconFor("/opt/own", 32)), 0xFF203040u);
  // No icon of its own: the installed application's, from hicolor.
  EXPECT_EQ(IconCentre(Icons.IconFor(D / "bin/term", 16)), 0xFF405060u);
  EXPECT_EQ(IconCentre(Icons.IconFor("term", 16)), 0xFF405060u) << "the same program on PATH";
  // Names that could reach a file of their choosing are never used.
  for (const char* Path : {"/opt/climbing", "/opt/path"})
    EXPECT_NE(IconCentre(Icons.IconFor(Path, 16)), 0xFFFF0000u) << Path;
  // The others as before: the program icon, here the built-in picture.
  TFileIcons Plain(D.IconPlaces());
  EXPECT_EQ(IconCentre(Icons.IconFor(D / "bin/plain", 16)),
            IconCentre(Plain.IconFor(D / "bin/plain", 16)));

  // Once per build: painting again reads no picture.
  const int Read = Icons.FilesRead();
  for (const char* Path : {"/opt/own", "/opt/climbing"}) Icons.IconFor(Path, 16);
  Icons.IconFor(D / "bin/term", 16);
  EXPECT_EQ(Icons.FilesRead(), Read);
}

TEST_F(ToolIconsTest, ANewBuildSeesApplicationsInstalledMeanwhile) {
  TFileIcons Icons(D.IconPlaces());
  TLtAppPlaces Places = D.Places();
  Places.DataDirs = {D / "none"};
  LendToolIcons(Doc.Root(), Icons, Places);
  EXPECT_NE(Icons.IconNamesFor(D / "bin/term").front(), "test-term");
  Icons.Forget();
  LendToolIcons(Doc.Root(), Icons, D.Places());
  EXPECT_EQ(Icons.IconNamesFor(D / "bin/term").front(), "test-term");
}

TEST(ToolIcons, AnInstalledTerminalLendsItsIconToItsProgram) {
  // This machine's own applications: xterm's entry names its icon, and a tool of the plain
  // program path shows that icon rather than the one every program shares.
  ASSERT_EQ(access("/usr/bin/xterm", X_OK), 0) << "xterm is one of the test packages";
  TLtXmlDocument Doc;
  AddTool(AddGroup(Doc.Root(), "g"), "xterm", "/usr/bin/xterm", "", "");
  TFileIcons Icons(TFileIcons::CurrentPlaces());
  const std::string Before = Icons.IconNamesFor("/usr/bin/xterm").front();
  LendToolIcons(Doc.Root(), Icons, LtCurrentAppPlaces());
  const std::string After = Icons.IconNamesFor("/usr/bin/xterm").front();
  EXPECT_EQ(Before, "application-x-executable");
  EXPECT_NE(After, Before);
  EXPECT_NE(After.find("xterm"), std::string::npos) << After;
}

}  // namespace
