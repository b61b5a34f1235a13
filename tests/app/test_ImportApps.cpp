/*
 * Drives the import dialog and ImportApplications on a headless test desktop. The fixture writes
 * desktop entries, programs and icons through TTestDesktop, and Run queues one action per wait of
 * the dialog's modal loop. Results are checked as attributes of tools in the XML document, and one
 * test reads the launch plan back. The last two tests go through the settings dialog, TForm5,
 * which adds imported tools to its document and writes them to the file only on OK.
 */
#include "app/ImportApps.h"

#include <cstdlib>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "app/FormConfig.h"
#include "app/ToolLauncher.h"
#include "catalogue/LtXmlDoc.h"
#include "catalogue/ToolsConfig.h"
#include "controls/LtEdits.h"
#include "controls/LtWindowLessControl.h"
#include "platform/backend/headless/TestDriver.h"
#include "tests/app/DesktopTestUtil.h"
#include "tests/app/SettingsTestUtil.h"
#include "views/LtExpandList.h"
#include "views/LtListView.h"

namespace {

using Strings = std::vector<std::string>;

// A namespace-scope object, so the PNG format is registered before any test loads an icon.
struct RegisterPng {
  RegisterPng() { LtRegisterPngFormat(); }
} registerPng;

class ImportAppsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* P : {"term", "editor", "viewer"}) D.Program(P);
    // A translated name, a quoted argument with a space, a %U field code and a working folder: the
    // cases the import must carry over.
    D.Entry("term.desktop",
            "Name=Terminal\nName[zh_CN]=终端\nExec=term -x \"a b\" %U\nIcon=test-term\n"
            "Path=/tmp\n");
    D.Entry("editor.desktop", "Name=Editor\nExec=editor %F\nIcon=test-editor\n");
    // These three entries must stay out of the list: NoDisplay, a TryExec that is not installed,
    // and an Exec with an unclosed quote.
    D.Entry("settings.desktop", "Name=Settings\nExec=viewer\nNoDisplay=true\n");
    D.Entry("viewer.desktop", "Name=Viewer\nExec=viewer\nTryExec=not-installed\n");
    D.Entry("broken.desktop", "Name=Broken\nExec=viewer \"open\n");
    // A user entry with the same id replaces the system's editor, with its own name and Exec.
    D.WriteFile("home/applications/editor.desktop",
                "[Desktop Entry]\nType=Application\nName=Editor\nName[zh_CN]=编辑器\n"
                "Exec=editor --mine\nIcon=test-editor\n");
    // Solid-coloured 16-pixel icons whose colours the row pixels are checked against.
    D.Icon("hicolor/16x16/apps/test-term.png", 16, 0x2060A0);
    D.Icon("hicolor/16x16/apps/test-editor.png", 16, 0xA06020);
    Owner.SetBounds(100, 100, 245, 535);
    Owner.Show();
    Driver.Pump();
  }

  // Captions of the rows the list shows now, so filtered-out rows are missing.
  Strings Rows(TFormImportApps& Dlg) {
    Strings Out;
    for (int i = 0; i < Dlg.AppList->ListItems()->Count(); ++i)
      Out.push_back(Dlg.AppList->ListItems()->GetItem(i)->Caption());
    return Out;
  }
  void ClickApp(TFormImportApps& Dlg, int Row) {
    TPoint p = RowCentre(Dlg.AppList, Row);
    Driver.Click(Dlg.AppList, p.X, p.Y);
  }
  // Empties the box first and then types, so the filter reacts to keystrokes as it would for a
  // user.
  void Filter(TFormImportApps& Dlg, const std::string& Text) {
    Dlg.EdtFilter->SetText("");
    Driver.Click(Dlg.EdtFilter, 5, 5);
    Driver.Type(Text);
  }
  // Runs ImportApplications on Root with Steps, one per wait of the dialog's modal loop.
  int Run(TLtXmlElement* Root, int Group,
          std::vector<std::function<void(TFormImportApps&)>> Steps) {
    // The captured step runs only while an import dialog is visible; on any other wait it does
    // nothing.
    for (auto& S : Steps)
      Driver.WhenWaiting([S] {
        if (auto* Dlg = VisibleForm<TFormImportApps>()) S(*Dlg);
      });
    // The tests expect the chosen group's index, or -1 when the dialog is cancelled or closed with
    // Esc.
    return ImportApplications(&Owner, Root, Group, D.Places(), Icons);
  }
  // Attributes in document order as "Name=Value", separated by spaces, so one comparison covers
  // every value and their order.
  std::string ToolText(const TLtXmlElement* Tool) {
    std::string S;
    for (int i = 0; i < Tool->AttributeCount(); ++i)
      S += (i ? " " : "") + Tool->AttributeName(i) + "=" + Tool->AttributeValue(i);
    return S;
  }

  TTestDesktop D;
  TLtTestDriver Driver;
  TForm Owner{nullptr};
  // Declared after D because members are built in declaration order and Icons reads D's icon
  // places.
  TFileIcons Icons{D.IconPlaces()};
};

TEST_F(ImportAppsTest, ListsWhatMenusShowWithIconsAndTranslatedNamesNarrowedByTyping) {
  TLtXmlDocument Doc;
  AddGroup(Doc.Root(), "常用工具");
  AddGroup(Doc.Root(), "网络");
  // Opened with group 1 preselected, which GroupIndex() reports.
  TFormImportApps Dlg(&Owner, Doc.Root(), 1, D.Places(), Icons);
  Dlg.Show();
  Driver.Pump();
  // The user's editor entry replaces the system's; NoDisplay, a missing TryExec and a broken
  // Exec keep theirs out.
  EXPECT_EQ(Rows(Dlg), (Strings{"终端", "编辑器"}));
  EXPECT_EQ(Dlg.GroupList->ListItems()->Count(), 2);
  EXPECT_EQ(Dlg.GroupIndex(), 1);
  EXPECT_FALSE(Dlg.BtnAdd->Enabled());

  // Each row shows its application's icon (16 pixels, 24 pixels in from the row's left).
  for (int Row = 0; Row < 2; ++Row) {
    // The icon starts 24 pixels in and is 16 wide, covering 24..39, so x = Left + 32 falls inside
    // it.
    TRect R = Dlg.AppList->ItemRect(Row);
    TColor C = Driver.ClientPixel(Dlg.AppList->Handle(), R.Left + 32, (R.Top + R.Bottom) / 2);
    EXPECT_EQ(C & 0xFFFFFF, Row == 0 ? RGB(0x20, 0x60, 0xA0) : RGB(0xA0, 0x60, 0x20)) << Row;
  }

  // Ticking survives the filter; letter case does not matter.
  ClickApp(Dlg, 1);
  EXPECT_TRUE(Dlg.BtnAdd->Enabled());
  Filter(Dlg, "编辑");
  EXPECT_EQ(Rows(Dlg), (Strings{"编辑器"}));
  Filter(Dlg, "nothing");
  EXPECT_EQ(Rows(Dlg), Strings{});
  EXPECT_TRUE(Dlg.BtnAdd->Enabled());
  ASSERT_EQ(Dlg.Ticked().size(), 1u);
  EXPECT_EQ(Dlg.Ticked()[0]->Id, "editor.desktop");
  {
    // The "C" locale shows untranslated names, and "TERM" still finds "Terminal".
    TFormImportApps English(&Owner, Doc.Root(), 0, D.Places("C"), Icons);
    English.Show();
    Filter(English, "TERM");
    EXPECT_EQ(Rows(English), (Strings{"Terminal"}));
  }
  // A click below the rows ticks nothing; a second click on a row clears its tick, however
  // soon it follows the first.
  Filter(Dlg, "");
  // Two quick clicks on row 0 tick and untick the terminal, leaving only the editor ticked
  // earlier.
  ClickApp(Dlg, 0);
  ClickApp(Dlg, 0);
  EXPECT_EQ(Dlg.Ticked().size(), 1u);
  ClickApp(Dlg, 1);
  // Five pixels above the list's bottom edge lies below both rows; the click there follows the
  // second click on row 1, which already cleared the editor's tick.
  Driver.Click(Dlg.AppList, 20, Dlg.AppList->ClientHeight() - 5);
  EXPECT_TRUE(Dlg.Ticked().empty());
  EXPECT_FALSE(Dlg.BtnAdd->Enabled());
}

TEST_F(ImportAppsTest, TickedApplicationsBecomeToolsThatStartWhatTheirEntriesStart) {
  TLtXmlDocument Doc;
  AddGroup(Doc.Root(), "常用工具");
  AddGroup(Doc.Root(), "网络");
  // Ticks the terminal, filters to the editor and ticks it as row 0, picks group 1, then adds.
  const int Group = Run(Doc.Root(), 0,
                        {
                            [&](TFormImportApps& Dlg) { ClickApp(Dlg, 0); },
                            [&](TFormImportApps& Dlg) { Filter(Dlg, "编"); },
                            [&](TFormImportApps& Dlg) { ClickApp(Dlg, 0); },
                            [&](TFormImportApps& Dlg) {
                              TPoint p = RowCentre(Dlg.GroupList, 1);
                              Driver.Click(Dlg.GroupList, p.X, p.Y);
                            },
                            [&](TFormImportApps& Dlg) { Driver.Click(Dlg.BtnAdd, 5, 5); },
                        });
  ASSERT_EQ(Group, 1);
  EXPECT_EQ(Doc.Root()->Elements(0)->ElementCount(), 0);
  TLtXmlElement* Net = Doc.Root()->Elements(1);
  ASSERT_EQ(Net->ElementCount(), 2);
  // The user's editor entry has no Path, so WorkDir stays empty and Paramstr is its Exec verbatim.
  EXPECT_EQ(ToolText(Net->Elements(1)), "Caption=编辑器 FileName=" + D / "bin/editor" +
                                            " WorkDir= Paramstr=editor --mine Icon=test-editor");
  // %U is dropped, and "a b" is quoted again with single quotes as one word.
  EXPECT_EQ(ToolText(Net->Elements(0)), "Caption=终端 FileName=" + D / "bin/term" +
                                            " WorkDir=/tmp Paramstr=term -x 'a b' Icon=test-term");
  // The launcher starts exactly the entry's words.
  TProcessStart Start = PlanToolStart(ToolPath(Net->Elements(0)), ToolWorkDir(Net->Elements(0)),
                                      ToolParamstr(Net->Elements(0)));
  EXPECT_EQ(Start.Program, D / "bin/term");
  EXPECT_EQ(Start.Arguments, (Strings{"term", "-x", "a b"}));
  EXPECT_EQ(Start.WorkDir, "/tmp");

  // The same application again: the group keeps its one tool.
  ASSERT_EQ(Run(Doc.Root(), 1,
                {[&](TFormImportApps& Dlg) { ClickApp(Dlg, 0); },
                 [&](TFormImportApps&) { Driver.Key(VK_RETURN); }}),
            1);
  EXPECT_EQ(Net->ElementCount(), 2);
}

TEST_F(ImportAppsTest, CancelChangesNothingAndAnEmptyCatalogueGetsANewGroup) {
  TLtXmlDocument Doc;
  // Cancel returns -1 and leaves the document without groups.
  EXPECT_EQ(Run(Doc.Root(), 0,
                {[&](TFormImportApps& Dlg) { ClickApp(Dlg, 0); },
                 [&](TFormImportApps& Dlg) { Driver.Click(Dlg.BtnCancel, 5, 5); }}),
            -1);
  EXPECT_EQ(Doc.Root()->ElementCount(), 0);
  // Nothing ticked: Enter and the Add button do nothing, Esc leaves.
  EXPECT_EQ(Run(Doc.Root(), 0,
                {[&](TFormImportApps&) { Driver.Key(VK_RETURN); },
                 [&](TFormImportApps& Dlg) { Driver.Click(Dlg.BtnAdd, 5, 5); },
                 [&](TFormImportApps&) { Driver.Key(VK_ESCAPE); }}),
            -1);
  // With no groups, the group list offers "新建组", and adding creates that group at index 0.
  EXPECT_EQ(Run(Doc.Root(), 0,
                {[&](TFormImportApps& Dlg) {
                   EXPECT_EQ(Dlg.GroupList->ListItems()->GetItem(0)->Caption(), "新建组");
                   ClickApp(Dlg, 0);
                 },
                 [&](TFormImportApps& Dlg) { Driver.Click(Dlg.BtnAdd, 5, 5); }}),
            0);
  ASSERT_EQ(Doc.Root()->ElementCount(), 1);
  EXPECT_EQ(GroupTitle(Doc.Root()->Elements(0)), "新建组");
  EXPECT_EQ(ConfigToolTitle(Doc.Root()->Elements(0)->Elements(0)), "终端");
}

// From the settings dialog's path page, on this process's environment: the tools join the
// dialog's document and reach the file with OK, atomically, beside what an older or newer copy
// of the program wrote there.
TEST_F(ImportAppsTest, TheSettingsDialogSavesImportedToolsWithOk) {
  // Points discovery at the fake desktop, with Chinese names and the test's bin folder as PATH.
  // The dialog reads this process's environment.
  setenv("XDG_DATA_HOME", (D / "home").c_str(), 1);
  setenv("XDG_DATA_DIRS", (D / "data").c_str(), 1);
  setenv("LC_ALL", "zh_CN.UTF-8", 1);
  setenv("PATH", (D / "bin").c_str(), 1);
  const std::string File = D / "ToolsConfig.dat";
  // The existing tool carries an attribute unknown to this code (Future="1"). The save must keep
  // it and the tool's bytes unchanged.
  const std::string Head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LtToolsConfig UseTreeStyle=\"True\" H=\"10\" "
      "S=\"100\" V=\"200\"><Pages Caption=\"常用工具\"><ToolNode Caption=\"旧\" "
      "FileName=\"/opt/old\" "
      "WorkDir=\"\" Paramstr=\"\" Icon=\"kept-icon\" Future=\"1\"/>";
  WriteWholeFile(File, Head + "</Pages></LtToolsConfig>\n");
  TForm5 Dlg(&Owner, File);
  Dlg.SetUseTreeStyle(true);
  Dlg.SetColorScheme({10, 100, 200});
  auto Step = [&](std::function<void()> S) { Driver.WhenWaiting(std::move(S)); };
  // Row 1 of the settings list is the path page, where the import button lives.
  Step([&] {
    TRect r = Dlg.LtExpandListBox1->RowRect(1);
    Driver.Click(Dlg.LtExpandListBox1, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  });
  Step([&] {
    TPoint p = RowCentre(Dlg.ListGroup, 0);
    Driver.Click(Dlg.ListGroup, p.X, p.Y);
  });
  Step([&] { Driver.Click(Dlg.BtnImport, 5, 5); });
  Step([&] {
    if (auto* I = VisibleForm<TFormImportApps>()) ClickApp(*I, 0);
  });
  Step([&] {
    if (auto* I = VisibleForm<TFormImportApps>()) Driver.Click(I->BtnAdd, 5, 5);
  });
  // Runs after the import has returned: the list already has two tools, but the file is still the
  // old one.
  Step([&] {
    EXPECT_EQ(Dlg.ToolList->ListItems()->Count(), 2) << "the list shows the new tool at once";
    EXPECT_EQ(ReadWholeFile(File).find("终端"), std::string::npos) << "nothing saved before OK";
    Driver.Click(Dlg.OkButton(), 5, 5);
  });
  // ShowModal is what runs the queued steps. In the saved file the new tool follows the old one,
  // and apostrophes are written as &apos;.
  ASSERT_EQ(Dlg.ShowModal(), mrOk);
  EXPECT_EQ(ReadWholeFile(File),
            Head + "<ToolNode Caption=\"终端\" FileName=\"" + D / "bin/term" +
                "\" WorkDir=\"/tmp\" Paramstr=\"term -x &apos;a b&apos;\" Icon=\"test-term\"/>"
                "</Pages></LtToolsConfig>\n");
}

// A tool keeps its application's icon while its program stays, and loses it with another.
TEST_F(ImportAppsTest, ReplacingAToolsProgramDropsTheApplicationsIcon) {
  const std::string File = D / "ToolsConfig.dat";
  WriteWholeFile(File,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LtToolsConfig><Pages Caption=\"g\">"
                 "<ToolNode Caption=\"终端\" FileName=\"/opt/term\" WorkDir=\"\" Paramstr=\"\" "
                 "Icon=\"test-term\"/></Pages></LtToolsConfig>\n");
  TForm5 Dlg(&Owner, File);
  // Calls the change handlers directly instead of clicking, so the tool is selected and its fields
  // are filled in.
  Dlg.LoadGroups();
  Dlg.ListGroup->SetItemIndex(0);
  Dlg.ListGroupChange(Dlg.ListGroup, 0);
  Dlg.ToolList->SetItemIndex(0);
  Dlg.ToolListChange(Dlg.ToolList, 0);
  TLtXmlElement* Tool = Dlg.Document()->Root()->Elements(0)->Elements(0);
  Dlg.LtSkinEdit4->SetText("新标题");
  Dlg.BtnReplaceClick(nullptr);
  EXPECT_EQ(ToolIcon(Tool), "test-term") << "same program, new title";
  // A new program path removes the Icon attribute, because the icon belonged to the application.
  Dlg.LtSkinEdit1->SetText("/opt/other");
  Dlg.BtnReplaceClick(nullptr);
  EXPECT_FALSE(Tool->HasAttribute("Icon"));
  EXPECT_EQ(ToolPath(Tool), "/opt/other");
}

}  // namespace
