// Files dropped onto the launcher become tools; the main window keeps its "missing" marks live.
#include "app/ToolDrop.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "app/FormConfig.h"
#include "app/FormMain.h"
#include "app/ImportApps.h"
#include "app/StartUp.h"
#include "app/ToolWatch.h"
#include "catalogue/ToolsConfig.h"
#include "controls/LtOutLookBar.h"
#include "frame/LtMsgDlgs.h"
#include "platform/backend/headless/TestDriver.h"
#include "platform/os/FdWatch.h"
#include "skin/LtSkinManager.h"
#include "tests/support/TempFiles.h"
#include "views/LtExpandList.h"
#include "views/LtListView.h"
#include "views/LtTreeView.h"

namespace fs = std::filesystem;

namespace {

// Every catalogue these tests write starts with this declaration, so comparing whole files byte
// for byte also covers the header the launcher saves.
const char* const kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// A shebang line plus mode 0755 makes the path a runnable program; the marks tests later recreate
// it this way to turn a tool valid again.
void MakeExecutable(const std::string& Path) {
  WriteWholeFile(Path, "#!/bin/sh\n");
  chmod(Path.c_str(), 0755);
}

// One entry of a uri-list: the absolute path already starts with '/', giving three slashes, and
// CRLF separates entries as that list format requires.
std::string Uri(const std::string& Path) {
  return "file://" + Path + "\r\n";
}

class ToolDropTest : public testing::Test {
 protected:
  void SetUp() override {
    // The Chinese locale makes the desktop entry's Name[zh_CN] win over Name, which the expected
    // caption 看图 depends on; TearDown removes it again.
    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    MakeExecutable(Dir / "prog");
    WriteWholeFile(Dir / "notes.txt", "text");
    fs::create_directory(Dir / "folder");
    // Exec carries a %U field code; the expected tool shows it stripped, with the first word as
    // FileName and the rest as Paramstr.
    WriteWholeFile(Dir / "app.desktop",
                   "[Desktop Entry]\nType=Application\nName=Viewer\nName[zh_CN]=看图\n"
                   "Exec=/usr/bin/env --flag %U\nIcon=viewer\n");
    // No [Desktop Entry] group at all, so this entry appears among the paths that are refused.
    WriteWholeFile(Dir / "broken.desktop", "Name=No group\n");
  }
  void TearDown() override { unsetenv("LC_ALL"); }
  TTempDir Dir;
};

TEST_F(ToolDropTest, EachKindOfPathBecomesItsTool) {
  // The search path is passed in, not read from the environment, so opening plain files and
  // folders resolves to /usr/bin/xdg-open on any machine.
  const std::string path = "/usr/bin:/bin";
  struct {
    std::string Path;
    TLtDesktopTool Tool;
  } cases[] = {
      {Dir / "prog", {"prog", Dir / "prog", Dir.Path() + "/", "", ""}},
      {Dir / "app.desktop", {"看图", "/usr/bin/env", "", "/usr/bin/env --flag", "viewer"}},
      {Dir / "notes.txt",
       {"notes.txt", "/usr/bin/xdg-open", Dir.Path() + "/",
        "/usr/bin/xdg-open " + Dir / "notes.txt", ""}},
      {Dir / "folder/",
       {"folder", "/usr/bin/xdg-open", Dir.Path() + "/", "/usr/bin/xdg-open " + Dir / "folder",
        ""}},
  };
  // A program runs itself from its own folder with a trailing slash; files and folders go to
  // xdg-open with their path as the parameter, and a folder's trailing slash is dropped from both
  // caption and parameter.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    TLtDesktopTool tool;
    std::string error;
    ASSERT_TRUE(MakeDroppedTool(c.Path, path, tool, error)) << error;
    EXPECT_EQ(tool.Caption, c.Tool.Caption);
    EXPECT_EQ(tool.FileName, c.Tool.FileName);
    EXPECT_EQ(tool.WorkDir, c.Tool.WorkDir);
    EXPECT_EQ(tool.Paramstr, c.Tool.Paramstr);
    EXPECT_EQ(tool.Icon, c.Tool.Icon);
  }
}

TEST_F(ToolDropTest, PathsThatCannotBeToolsSayWhy) {
  // A name with a line break and one with the byte 0xFF, which is not valid UTF-8, both exist on
  // disk yet must still be refused.
  WriteWholeFile(Dir / "line\nbreak", "x");
  WriteWholeFile(Dir / "bad\xFF", "x");
  const std::string bad[] = {Dir / "missing", Dir / "line\nbreak", Dir / "bad\xFF",
                             Dir / "broken.desktop"};
  for (const std::string& p : bad) {
    SCOPED_TRACE(p);
    TLtDesktopTool tool;
    std::string error;
    EXPECT_FALSE(MakeDroppedTool(p, "/usr/bin", tool, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(ToolDropTest, AddingKeepsWhatIsThereAndFindsDuplicates) {
  TLtXmlDocument doc;
  doc.Root()->SetName("LtToolsConfig");
  AddGroup(doc.Root(), "g");
  // Both paths become tools in group 0; Select is 1 because it points at the last tool added, and
  // the desktop entry's icon is stored as an attribute.
  TDropOutcome first =
      AddDroppedTools(doc.Root(), 0, {Dir / "prog", Dir / "app.desktop"}, "/usr/bin");
  EXPECT_EQ(first.Group, 0);
  EXPECT_EQ(first.Added, 2);
  EXPECT_EQ(first.Select, 1);
  EXPECT_EQ(doc.Root()->Elements(0)->Elements(1)->ReadAttributeString("Icon"), "viewer");
  // Again: nothing new, the existing tool is the one to select.
  TDropOutcome again = AddDroppedTools(doc.Root(), 0, {Dir / "prog"}, "/usr/bin");
  EXPECT_EQ(again.Added, 0);
  EXPECT_EQ(again.Select, 0);
  // No such group: a new one, made only for paths that become tools.
  TDropOutcome none = AddDroppedTools(doc.Root(), 7, {Dir / "missing"}, "/usr/bin");
  // Group 7 does not exist and the only path fails, so no group is made: Group stays -1 and the
  // root still holds one element.
  EXPECT_EQ(none.Group, -1);
  EXPECT_EQ(none.Errors.size(), 1u);
  EXPECT_EQ(doc.Root()->ElementCount(), 1);
  // Here one path succeeds, so a new group is appended at index 1 under NewGroupCaption and Added
  // counts only prog.
  TDropOutcome fresh = AddDroppedTools(doc.Root(), -1, {Dir / "missing", Dir / "prog"}, "/usr/bin");
  EXPECT_EQ(fresh.Group, 1);
  EXPECT_EQ(GroupTitle(doc.Root()->Elements(1)), NewGroupCaption);
  EXPECT_EQ(fresh.Added, 1);
}

TEST_F(ToolDropTest, TheReportListsAFewAndCountsTheRest) {
  std::vector<std::string> errors;
  // One refused URI plus 20 errors gives 21 in the header; the text names 8 of them and counts the
  // other 13, and with no input at all the report is empty, meaning no box is shown.
  for (int i = 0; i < 20; ++i) errors.push_back("e" + std::to_string(i));
  const std::string text = DropReport({{"http://x/", "只能加入本机的文件或文件夹"}}, errors);
  EXPECT_EQ(text.find("以下 21 项未能加入："), 0u) << text;
  EXPECT_NE(text.find("http://x/：只能加入本机的文件或文件夹"), std::string::npos);
  EXPECT_NE(text.find("……另有 13 项"), std::string::npos);
  EXPECT_EQ(DropReport({}, {}), "");
}

// --- the main window --------------------------------------------------------------------------

TMsgForm* Box() {
  // The first visible message form among the top-level windows is the box a drop brought up.
  for (HWND w : LtTopLevelWindows())
    if (auto* f = dynamic_cast<TMsgForm*>(TWinControl::FindControl(w)); f && IsWindowVisible(w))
      return f;
  return nullptr;
}

class MainWindowDropTest : public ToolDropTest {
 protected:
  // Group 一 holds one tool and group 二 is empty; Head ends with group 二's opening tag, so a tool
  // dropped there is expected as Head + tool + Tail.
  void Open(bool Tree) {
    Head = std::string(kDecl) + "<LtToolsConfig UseTreeStyle=\"" + (Tree ? "True" : "False") +
           "\" H=\"1\" S=\"2\" V=\"200\"><Pages Caption=\"一\"><ToolNode Caption=\"sh\" "
           "FileName=\"/bin/sh\" WorkDir=\"\" Paramstr=\"\"/></Pages><Pages Caption=\"二\">";
    Tail = "</Pages></LtToolsConfig>\n";
    // As the launcher writes it: the empty group in short form.
    Original = Head.substr(0, Head.size() - 1) + "/></LtToolsConfig>\n";
    WriteWholeFile(File, Original);
    // Building, showing and pumping gives the rows real rectangles before TreeRow measures them.
    Form = std::make_unique<TForm1>(nullptr, File, LoadStartCatalogue(File, SkinManagers));
    Form->AfterConstruction();
    Form->Show();
    Driver.Pump();
  }
  // A point 40 pixels into the row and halfway down it, converted to screen coordinates for the
  // drop.
  TPoint TreeRow(int Index) {
    TLtTreeNode* g = Form->TreeView()->Items()->GetItem(Index);
    const TRect r = g->DisplayRect();
    return Driver.ScreenPoint(Form->TreeView(), r.Left + 40, (r.Top + r.Bottom) / 2);
  }
  // Drops, answering the message box a drop may bring up; returns its text.
  std::string Drop(TPoint At, const std::string& UriList) {
    std::string shown;
    // Registered before the drop so that a box opened during it is read and closed with Return; if
    // no box appears, the result stays empty.
    Driver.WhenWaiting([&] {
      if (TMsgForm* f = Box()) shown = f->CopyText();
      Driver.Key(VK_RETURN);
    });
    Driver.DropFiles(At, UriList);
    Driver.Pump();
    return shown;
  }
  std::string ToolXml(const std::string& Caption, const std::string& FileName,
                      const std::string& WorkDir, const std::string& Paramstr) {
    return "<ToolNode Caption=\"" + Caption + "\" FileName=\"" + FileName + "\" WorkDir=\"" +
           WorkDir + "\" Paramstr=\"" + Paramstr + "\"/>";
  }

  TLtTestDriver Driver;
  std::string File = Dir / "ToolsConfig.dat";
  std::string Head, Tail, Original;
  std::unique_ptr<TForm1> Form;
};

TEST_F(MainWindowDropTest, ADropOnAGroupRowIsSavedAtOnceAndSelected) {
  Open(true);
  Form->TreeView()->Items()->GetItem(0)->SetExpanded(true);
  Driver.Pump();
  EXPECT_NE(LtDropTargetAt(TreeRow(1)), nullptr);
  // The list opens with a '#' comment line, which uri-lists allow and which must be skipped
  // without a complaint.
  EXPECT_EQ(Drop(TreeRow(1), "# dragged\r\n" + Uri(Dir / "prog")), "");
  const std::string tool = ToolXml("prog", Dir / "prog", Dir.Path() + "/", "");
  EXPECT_EQ(ReadWholeFile(File), Head + tool + Tail);
  TLtTreeNode* selected = Form->TreeView()->Selected();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->Text(), "prog");
  EXPECT_EQ(selected->Parent(), Form->TreeView()->Items()->GetItem(1));
  // Saving and rebuilding the tree must keep group 0 expanded.
  EXPECT_TRUE(Form->TreeView()->Items()->GetItem(0)->Expanded()) << "open groups stay open";

  // The same again: the file is not touched, the tool is selected.
  const auto stamp = fs::last_write_time(File);
  // Clearing the selection first proves that the repeated drop itself selects the existing tool.
  Form->TreeView()->SelectNode(nullptr);
  EXPECT_EQ(Drop(TreeRow(1), Uri(Dir / "prog")), "");
  // The same path finds its duplicate, so no write happens and the modification time is unchanged.
  EXPECT_EQ(fs::last_write_time(File), stamp);
  ASSERT_NE(Form->TreeView()->Selected(), nullptr);
  EXPECT_EQ(Form->TreeView()->Selected()->Text(), "prog");
}

TEST_F(MainWindowDropTest, RefusedEntriesAreExplainedAndTheFileIsLeftAlone) {
  Open(true);
  const std::string before = ReadWholeFile(File);
  // A web URI, a file URI with a remote host, one with an encoded NUL, and a missing local file:
  // all four are refused, so nothing is saved.
  const std::string shown =
      Drop(TreeRow(0), "http://example.com/a\r\nfile://elsewhere/x\r\nfile:///a%00b\r\n" +
                           Uri(Dir / "missing"));
  EXPECT_NE(shown.find("以下 4 项未能加入"), std::string::npos) << shown;
  EXPECT_NE(shown.find("不能加入其他计算机上的文件"), std::string::npos) << shown;
  EXPECT_EQ(ReadWholeFile(File), before);
}

TEST_F(MainWindowDropTest, TenThousandFilesArriveInOneSave) {
  Open(true);
  fs::create_directory(Dir / "many");
  std::string uris;
  for (int i = 0; i < 10000; ++i) {
    const std::string p = Dir / ("many/f" + std::to_string(i));
    WriteWholeFile(p, "");
    uris += Uri(p);
  }
  EXPECT_EQ(Drop(TreeRow(0), uris), "");
  TLtXmlDocument doc;
  doc.LoadFromFile(File);
  // 10,000 new files plus the existing sh tool make 10001 children, both in the saved file and in
  // the tree.
  EXPECT_EQ(doc.Root()->Elements(0)->ElementCount(), 10001);
  EXPECT_EQ(Form->TreeView()->Items()->GetItem(0)->Count(), 10001);
}

TEST_F(MainWindowDropTest, ABarDropGoesToThePageUnderThePointer) {
  Open(false);
  TLtOutLookBar* bar = Form->OutLookBar();
  // The bar opens on page 1, so the drop target, page 0, is closed; dropping on its title must add
  // the tool there and also activate it.
  ASSERT_EQ(bar->ActivePageIndex(), 1);
  // The title of the closed first page, not the open one.
  TLtOutLookPageTitle* title = bar->Pages(0)->Title();
  const TPoint at = Driver.ScreenPoint(title, title->Width() / 2, title->Height() / 2);
  EXPECT_EQ(Drop(at, Uri(Dir / "notes.txt")), "");
  EXPECT_EQ(bar->ActivePageIndex(), 0);
  TLtDesktopTool tool;
  std::string error;
  // The tool is computed with the process PATH, and the window must produce the same FileName and
  // Paramstr.
  ASSERT_TRUE(MakeDroppedTool(Dir / "notes.txt", getenv("PATH"), tool, error));
  std::string expected = Original;
  const std::string split = "</Pages><Pages Caption=\"二\"/>";
  // The tool goes at the end of group 一's children, and group 二 keeps its short form.
  expected.insert(expected.find(split),
                  ToolXml("notes.txt", tool.FileName, Dir.Path() + "/", tool.Paramstr));
  EXPECT_EQ(ReadWholeFile(File), expected);
}

TEST_F(MainWindowDropTest, NoGroupAtAllMakesANewOne) {
  WriteWholeFile(File,
                 std::string(kDecl) + "<LtToolsConfig UseTreeStyle=\"True\"></LtToolsConfig>\n");
  Form = std::make_unique<TForm1>(nullptr, File, LoadStartCatalogue(File, SkinManagers));
  Form->AfterConstruction();
  Form->Show();
  Driver.Pump();
  // With no group at all, any point in the tree takes the drop and a group 新建组 is created, written
  // in long form around the tool.
  EXPECT_EQ(Drop(Driver.ScreenPoint(Form->TreeView(), 50, 50), Uri(Dir / "prog")), "");
  EXPECT_EQ(ReadWholeFile(File),
            std::string(kDecl) + "<LtToolsConfig UseTreeStyle=\"True\"><Pages Caption=\"新建组\">" +
                ToolXml("prog", Dir / "prog", Dir.Path() + "/", "") + "</Pages></LtToolsConfig>\n");
}

// --- the settings dialog ----------------------------------------------------------------------

TEST_F(MainWindowDropTest, TheDialogsToolListTakesDropsUntilOk) {
  Open(true);
  const std::string before = ReadWholeFile(File);
  // The dialog works on its own copy of the catalogue; Cancel later closes it without saving.
  TForm5 dlg(Form.get(), File);
  dlg.SetUseTreeStyle(true);
  std::string listed;
  Driver.WhenWaiting([&] {
    // The callbacks are registered in the order they should act while ShowModal waits: open the
    // path page, choose group 0 and drop, then check and cancel.
    const TRect r = dlg.LtExpandListBox1->RowRect(1);  // the path page
    Driver.Click(dlg.LtExpandListBox1, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  });
  Driver.WhenWaiting([&] {
    dlg.ListGroup->SetItemIndex(0);
    // The main window is disabled under the modal dialog: it takes no drops meanwhile.
    EXPECT_EQ(LtDropTargetAt(Driver.ScreenPoint(Form->TreeView(), 50, 50)), nullptr);
    Driver.DropFiles(Driver.ScreenPoint(dlg.ToolList, 20, 20), Uri(Dir / "prog"));
  });
  Driver.WhenWaiting([&] {
    TLtListView* list = dlg.ToolList;
    listed = list->Selected() ? list->Selected()->Caption() : "";
    // The dialog's document now holds sh and prog in group 0, while the file on disk is unchanged.
    EXPECT_EQ(dlg.Document()->Root()->Elements(0)->ElementCount(), 2);
    EXPECT_EQ(ReadWholeFile(File), before) << "nothing is saved before OK";
    dlg.SetModalResult(mrCancel);
  });
  dlg.ShowModal();
  EXPECT_EQ(listed, "prog");
}

// --- live "missing" marks ---------------------------------------------------------------------

// Runs the message loop's descriptors until Done (the watch reports through them).
bool RunUntil(TLtTestDriver& Driver, const std::function<bool()>& Done) {
  // A 10-second limit makes a missing watch event fail the assertion instead of hanging the test.
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Done()) {
    if (std::chrono::steady_clock::now() > guard) return false;
    std::vector<pollfd> fds;
    LtFdWatches().AppendPollFds(fds);
    // Waits on the descriptors of the registered fd watches for at most a second, so Done is
    // checked again even when no event arrives; Pump then dispatches what came in.
    poll(fds.data(), fds.size(), 1000);
    Driver.Pump();
  }
  return true;
}

TEST_F(MainWindowDropTest, MarksFollowTheProgramInBothPresentations) {
  for (bool tree : {true, false}) {
    SCOPED_TRACE(tree ? "tree" : "bar");
    Open(tree);
    // The second group: its tree row, or the bar's open page.
    Drop(tree ? TreeRow(1) : Driver.ScreenPoint(Form->OutLookBar(), 100, 150), Uri(Dir / "prog"));
    auto valid = [&] {
      if (tree) {
        TLtTreeNode* node = Form->TreeView()->Items()->GetItem(1)->GetItem(0);
        return node && node->Valid();
      }
      auto* list = dynamic_cast<TLtListView*>(Form->OutLookBar()->Pages(1)->Controls(0));
      return list && list->ListItems()->GetItem(0)->Valid();
    };
    ASSERT_TRUE(valid());
    fs::remove(Dir / "prog");
    // Removing the program must clear the mark through the watch alone, with no repaint or reload
    // in the test.
    ASSERT_TRUE(RunUntil(Driver, [&] { return !valid(); }));
    MakeExecutable(Dir / "prog");
    ASSERT_TRUE(RunUntil(Driver, [&] { return valid(); }));
    // The window is destroyed before the next round reopens the same file.
    Form.reset();
  }
}

TEST_F(MainWindowDropTest, PastTheWatchBoundMarksAreCheckedWhenShown) {
  std::string groups;
  // 300 tools, each in its own folder, put the last one past the number of places watched.
  for (int i = 0; i < 300; ++i) {
    const std::string folder = Dir / ("d" + std::to_string(i));
    fs::create_directory(folder);
    MakeExecutable(folder + "/p");
    groups += "<ToolNode FileName=\"" + folder + "/p\"/>";
  }
  WriteWholeFile(File, std::string(kDecl) + "<LtToolsConfig><Pages Caption=\"g\">" + groups +
                           "</Pages></LtToolsConfig>\n");
  Form = std::make_unique<TForm1>(nullptr, File, LoadStartCatalogue(File, SkinManagers));
  Form->AfterConstruction();
  Form->Show();
  Driver.Pump();
  TLtTreeNode* last = Form->TreeView()->Items()->GetItem(0)->GetItem(299);
  ASSERT_TRUE(last->Valid());
  fs::remove(Dir / "d299/p");
  // No watch event reaches tool 299, so hiding and showing again must check the mark anew.
  Form->Hide();
  Form->Show();
  Driver.Pump();
  EXPECT_FALSE(Form->TreeView()->Items()->GetItem(0)->GetItem(299)->Valid());
}

}  // namespace
