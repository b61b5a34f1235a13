#include "app/ToolIcons.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "app/CatalogueDrawing.h"
#include "app/FormMain.h"
#include "app/StartUp.h"
#include "catalogue/LtXmlDoc.h"
#include "catalogue/ToolsConfig.h"
#include "platform/backend/headless/TestDriver.h"
#include "skin/LtPngImage.h"
#include "skin/LtSkinManager.h"
#include "tests/app/DesktopTestUtil.h"
#include "views/LtTreeView.h"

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
  // The system's folders, whatever the environment of the test says.
  TFileIcons::TPlaces System;
  System.DataDirs = {"/usr/share"};
  System.IconDirs = {"/usr/share/icons"};
  System.PixmapDirs = {"/usr/share/pixmaps"};
  System.SearchPath = "/usr/bin:/bin";
  TFileIcons Icons(System);
  const std::string Before = Icons.IconNamesFor("/usr/bin/xterm").front();
  LendToolIcons(Doc.Root(), Icons, {System.DataDirs, "C", System.SearchPath});
  const std::string After = Icons.IconNamesFor("/usr/bin/xterm").front();
  EXPECT_EQ(Before, "application-x-executable");
  EXPECT_NE(After, Before);
  EXPECT_NE(After.find("xterm"), std::string::npos) << After;
}

}  // namespace

namespace {

// The main window on this process's environment, as the program draws it: each build of the
// catalogue lends the tools their icons, and the rows show them at 16 pixels and, selected, 32.
TEST(ToolIcons, TheMainWindowDrawsToolsWithTheirIcons) {
  TTestDesktop D;
  D.Program("term");
  D.Program("plain");
  D.WriteFile("data/icons/hicolor/index.theme",
              "[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps,32x32/apps\n"
              "[16x16/apps]\nSize=16\nType=Fixed\n[32x32/apps]\nSize=32\nType=Fixed\n");
  D.Icon("../data/icons/hicolor/16x16/apps/own.png", 16, 0x1080F0);
  D.Icon("../data/icons/hicolor/32x32/apps/own.png", 32, 0xF08010);
  D.Icon("../data/icons/hicolor/16x16/apps/lent.png", 16, 0x30C030);
  D.Entry("plain.desktop", "Name=Plain\nExec=plain %F\nIcon=lent\n");
  setenv("HOME", (D / "home").c_str(), 1);
  setenv("XDG_DATA_HOME", (D / "home/.local/share").c_str(), 1);
  setenv("XDG_DATA_DIRS", (D / "data").c_str(), 1);
  setenv("PATH", (D / "bin").c_str(), 1);
  const std::string File = D / "ToolsConfig.dat";
  WriteWholeFile(File,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LtToolsConfig UseTreeStyle="
                 "\"True\"><Pages Caption=\"g\"><ToolNode Caption=\"t\" FileName=\"" +
                     D / "bin/term" +
                     "\" WorkDir=\"\" Paramstr=\"\" Icon=\"own\"/><ToolNode Caption=\"p\" "
                     "FileName=\"" +
                     D / "bin/plain" + "\" WorkDir=\"\" Paramstr=\"\"/></Pages></LtToolsConfig>\n");

  TLtTestDriver Driver;
  auto Form = std::make_unique<TForm1>(nullptr, File, LoadStartCatalogue(File, SkinManagers));
  Form->AfterConstruction();
  Form->Show();
  Driver.Pump();
  TLtTreeNode* Group = Form->TreeView()->Items()->GetItem(0);
  Group->SetExpanded(true);
  Driver.Pump();
  auto IconCentreOf = [&](TLtTreeNode* Node, int Size) {
    Driver.Pump();
    const TRect R = Node->DisplayRect();
    const int X = ToolIconLeft(R) + Size / 2, Y = R.Top + R.Height() / 2;
    return Driver.ClientPixel(Form->TreeView()->Handle(), X, Y) & 0xFFFFFF;
  };
  EXPECT_EQ(IconCentreOf(Group->GetItem(0), 16), RGB(0x10, 0x80, 0xF0)) << "the tool's own icon";
  EXPECT_EQ(IconCentreOf(Group->GetItem(1), 16), RGB(0x30, 0xC0, 0x30))
      << "the icon of the installed application that starts the program";
  const TRect Row = Group->GetItem(0)->DisplayRect();
  Driver.Click(Form->TreeView(), Row.Left + 60, Row.Top + 5);
  ASSERT_EQ(Form->TreeView()->Selected(), Group->GetItem(0));
  EXPECT_EQ(IconCentreOf(Group->GetItem(0), 32), RGB(0xF0, 0x80, 0x10)) << "selected: 32 pixels";
}

}  // namespace
