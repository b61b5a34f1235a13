// The quick-launch box on the headless desktop, as the main window opens it: the global hotkey
// opens it on the monitor under the pointer and closes it again, typing ranks the catalogue
// (pinyin initials find Chinese titles, the matched characters in bold blue), the keys move the
// highlight and Enter starts the tool as a double-click does, and the launch history survives
// a damaged file. Enter in the main window's tree and lists starts the selected tool.
#include "app/QuickLaunch.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/FormConfig.h"
#include "app/FormMain.h"
#include "app/HotkeyPage.h"
#include "app/LaunchHistoryFile.h"
#include "app/SkinnedForm.h"
#include "app/StartUp.h"
#include "controls/LtComponent.h"
#include "controls/LtEdits.h"
#include "controls/LtNoteBook.h"
#include "controls/LtOutLookBar.h"
#include "controls/LtWindowLessControl.h"
#include "frame/LtMsgDlgs.h"
#include "platform/backend/headless/TestDriver.h"
#include "platform/os/FdWatch.h"
#include "skin/LtSkinManager.h"
#include "tests/app/RecorderRecord.h"
#include "tests/app/SettingsTestUtil.h"
#include "tests/support/TempFiles.h"
#include "views/LtExpandList.h"
#include "views/LtListView.h"
#include "views/LtTreeView.h"

namespace {

std::string Tool(const std::string& Caption, const std::string& Path,
                 const std::string& Params = "") {
  return "<ToolNode Caption=\"" + Caption + "\" FileName=\"" + Path +
         "\" WorkDir=\"\" Paramstr=\"" + Params + "\"/>";
}

bool Near(TColor a, TColor b, int tolerance) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

class QuickLaunchTest : public testing::Test {
 protected:
  void SetUp() override {
    SkinManagers.ApplyHSV(192, 180, 241);
    setenv("XDG_STATE_HOME", (Dir / "state").c_str(), 1);
    std::filesystem::copy_file(LT_RECORDER, Recorder);
    chmod(Recorder.c_str(), 0755);
  }
  void TearDown() override {
    delete Form;
    unsetenv("XDG_STATE_HOME");
  }
  void Open(bool Tree = true) {
    WriteWholeFile(File, std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
                             "<LtToolsConfig UseTreeStyle=\"" + (Tree ? "True" : "False") +
                             "\"><Pages Caption=\"常用\">" + Tool("计算器", "/usr/bin/jsq") +
                             Tool("Notepad记事本", Recorder, "记事本 --new 文 件") +
                             Tool("Gone", "/no/such/tool") + "</Pages><Pages Caption=\"编辑\">" +
                             Tool("Joe's Shell Box", "/bin/sh") + "</Pages></LtToolsConfig>\n");
    Form = new TForm1(nullptr, File, LoadStartCatalogue(File, SkinManagers));
    Form->AfterConstruction();
    Form->Show();
    Driver.Pump();
  }
  TQuickLaunchForm* QL() { return Form->QuickLaunch(); }
  std::string HitTitle(size_t I) { return QL()->Tools()[QL()->Hits()[I].Entry].Title; }
  // The recorder's record, once it has written one.
  std::string AwaitRecord() {
    const std::string rec = Recorder + ".rec";
    for (int i = 0; i < 1000 && !std::filesystem::exists(rec); ++i) {
      LtFdWatches().PollNow();
      usleep(10000);
    }
    return ReadWholeFile(rec);
  }
  std::string HistoryFile() { return Dir / "state/lantu/LaunchHistory.dat"; }

  TLtTestDriver Driver;
  TTempDir Dir;
  std::string File = Dir / "ToolsConfig.dat";
  std::string Recorder = Dir / "recorder";
  TForm1* Form = nullptr;
};

}  // namespace

TEST_F(QuickLaunchTest, HotkeyOpensTheBoxOnThePointersMonitorAndClosesIt) {
  Open();
  // Split once the main window stands at its place, on the right-hand half.
  Driver.Backend().SetMonitors({TRect(0, 0, 640, 1024), TRect(640, 0, 1280, 1024)});
  EXPECT_EQ(Form->HotkeyResult(), ILtBackend::LtHotkeyResult::Registered);
  // Keys nobody registered go nowhere.
  EXPECT_FALSE(Driver.PressHotkey(VK_SPACE, LT_MOD_CONTROL));

  Driver.MoveTo(900, 300);
  ASSERT_TRUE(Driver.PressHotkey(VK_SPACE, LT_MOD_ALT));
  ASSERT_TRUE(QL()->Visible());
  EXPECT_EQ(QL()->Left(), 640 + (640 - QL()->Width()) / 2);
  EXPECT_GE(QL()->Top(), 0);
  EXPECT_EQ(GetFocus(), QL()->QueryEdit()->Handle()) << "the box takes the keyboard";
  EXPECT_EQ(QL()->QueryEdit()->Text(), "");

  Driver.PressHotkey(VK_SPACE, LT_MOD_ALT);
  EXPECT_FALSE(QL()->Visible()) << "pressed again, it hides";

  // Reopened on the other monitor, with the query of before gone; Esc hides it.
  Driver.MoveTo(100, 100);
  Driver.PressHotkey(VK_SPACE, LT_MOD_ALT);
  ASSERT_TRUE(QL()->Visible());
  EXPECT_EQ(QL()->Left(), (640 - QL()->Width()) / 2);
  Driver.Type("jsb");
  Driver.Key(VK_ESCAPE);
  EXPECT_FALSE(QL()->Visible());
  Driver.PressHotkey(VK_SPACE, LT_MOD_ALT);
  EXPECT_EQ(QL()->QueryEdit()->Text(), "");
  EXPECT_TRUE(QL()->Hits().empty()) << "an empty query without history lists nothing";

  // A click on the main window puts it away.
  Driver.Click(Form->TreeView(), 100, 300);
  EXPECT_FALSE(QL()->Visible());

  // The tray menu's entry opens it too.
  ASSERT_NE(Form->QuickLaunchItem(), nullptr);
  Form->QuickLaunchItem()->OnClick(Form->QuickLaunchItem());
  Driver.Pump();
  EXPECT_TRUE(QL()->Visible());
}

TEST_F(QuickLaunchTest, TypingRanksAndTheRowsShowTheMatch) {
  Open();
  Driver.PressHotkey(VK_SPACE, LT_MOD_ALT);
  Driver.Type("jsb");
  ASSERT_GE(QL()->Hits().size(), 1u);
  EXPECT_EQ(HitTitle(0), "Notepad记事本");
  EXPECT_EQ(QL()->Highlighted(), 0);

  // Every keystroke refreshes the list.
  Driver.Key(VK_BACK);
  Driver.Key(VK_BACK);
  ASSERT_GE(QL()->Hits().size(), 3u) << "j matches 计算器, 记事本 and Joe's";

  Driver.Type("sq");
  ASSERT_GE(QL()->Hits().size(), 1u);
  EXPECT_EQ(HitTitle(0), "计算器");
  Driver.Key(VK_BACK);
  Driver.Key(VK_BACK);
  Driver.Type("sb");
  Driver.Pump();

  // Pixels: the highlighted row carries the selection's yellow, the next one does not.
  HWND box = QL()->Handle();
  const TRect row0 = QL()->RowRect(0), row1 = QL()->RowRect(1);
  auto yellow = [&](const TRect& r) {
    TColor c = Driver.ClientPixel(box, r.Right - 3, r.Top + r.Height() / 2) & 0xFFFFFF;
    return Near(c, RGB(253, 242, 198), 12) || Near(c, RGB(252, 236, 175), 12);
  };
  EXPECT_TRUE(yellow(row0));
  EXPECT_FALSE(yellow(row1));

  // The box is recoloured with the skin like every window: its edge in the frame colour.
  const TColor edge = Driver.ClientPixel(box, 0, 200) & 0xFFFFFF;
  EXPECT_EQ(edge, SkinManagers.GetFrameColor() & 0xFFFFFF);
  SkinManagers.ApplyHSV(30, 200, 220);
  Driver.Pump();
  EXPECT_EQ(Driver.ClientPixel(box, 0, 200) & 0xFFFFFF, SkinManagers.GetFrameColor() & 0xFFFFFF);
  EXPECT_NE(Driver.ClientPixel(box, 0, 200) & 0xFFFFFF, edge);
  SkinManagers.ApplyHSV(192, 180, 241);
  Driver.Pump();

  // The emphasis: bold blue ink only over 记事本, black ink only over "Notepad".
  TBitmap measure(10, 10, pf24bit);
  UseSongFont(measure.Canvas()->Font());
  const int textLeft = row0.Left + 46;
  const int split = textLeft + measure.Canvas()->TextWidth("Notepad");
  int blueLeft = 0, blueRight = 0, blackRight = 0;
  for (int y = row0.Top + 3; y < row0.Top + 21; ++y)
    for (int x = textLeft; x < row0.Right; ++x) {
      TColor c = Driver.ClientPixel(box, x, y) & 0xFFFFFF;
      if (Near(c, RGB(0, 84, 196), 40)) {
        ++(x < split ? blueLeft : blueRight);
      } else if (Near(c, clBlack, 40)) {
        if (x >= split) ++blackRight;
      }
    }
  EXPECT_EQ(blueLeft, 0);
  EXPECT_GT(blueRight, 30);
  EXPECT_EQ(blackRight, 0);
}

TEST_F(QuickLaunchTest, KeysMoveTheHighlightAndEnterStartsTheTool) {
  Open();
  Driver.PressHotkey(VK_SPACE, LT_MOD_ALT);
  Driver.Type("j");
  const int n = static_cast<int>(QL()->Hits().size());
  ASSERT_GE(n, 3);
  struct Step {
    int Key;
    std::initializer_list<int> Modifiers;
    int Highlighted;
  };
  const Step steps[] = {{VK_DOWN, {}, 1},       {'N', {VK_CONTROL}, 2}, {VK_UP, {}, 1},
                        {'P', {VK_CONTROL}, 0}, {VK_UP, {}, n - 1},     {VK_DOWN, {}, 0}};
  for (const Step& s : steps) {
    Driver.Key(s.Key, s.Modifiers);
    EXPECT_EQ(QL()->Highlighted(), s.Highlighted) << s.Key;
  }
  EXPECT_EQ(QL()->QueryEdit()->Text(), "j") << "Ctrl+N/P typed nothing";

  while (HitTitle(static_cast<size_t>(QL()->Highlighted())) != "Notepad记事本") Driver.Key(VK_DOWN);
  Driver.Key(VK_RETURN);
  EXPECT_FALSE(QL()->Visible());
  TRecord r = ParseRecord(AwaitRecord());
  EXPECT_EQ(r.Argv, (std::vector<std::string>{"记事本", "--new", "文", "件"}));

  // The start is remembered, apart from the catalogue: an empty query now lists it first.
  TLtLaunchHistory saved;
  ASSERT_TRUE(TLtLaunchHistory::Parse(ReadWholeFile(HistoryFile()), saved));
  EXPECT_GT(saved.Weight(Recorder), 0.0);
  EXPECT_EQ(ReadWholeFile(File).find("recorder\" Hotkey"), std::string::npos);
  Driver.PressHotkey(VK_SPACE, LT_MOD_ALT);
  ASSERT_FALSE(QL()->Hits().empty());
  EXPECT_EQ(HitTitle(0), "Notepad记事本");
}

// The box starts tools exactly as a double-click does: a tool whose program is missing brings
// the same warning.
TEST_F(QuickLaunchTest, AMissingProgramIsRefusedAsOnADoubleClick) {
  Open();
  Driver.PressHotkey(VK_SPACE, LT_MOD_ALT);
  Driver.Type("gone");
  ASSERT_FALSE(QL()->Hits().empty());
  std::string shown;
  Driver.WhenWaiting([&] {
    if (TMsgForm* f = VisibleForm<TMsgForm>()) shown = f->CopyText();
    Driver.Key(VK_RETURN);
  });
  Driver.Key(VK_RETURN);
  EXPECT_NE(shown.find("该文件不存在，执行命令无效"), std::string::npos) << shown;
}

TEST_F(QuickLaunchTest, ADamagedHistoryIsIgnoredAndReplaced) {
  std::filesystem::create_directories(Dir / "state/lantu");
  for (const std::string& bad : {std::string("garbage\n"), std::string(3 * 1024 * 1024, 'x')}) {
    WriteWholeFile(HistoryFile(), bad);
    Open();
    Driver.PressHotkey(VK_SPACE, LT_MOD_ALT);
    Driver.Type("jsb");
    ASSERT_FALSE(QL()->Hits().empty());
    Driver.Key(VK_RETURN);
    TLtLaunchHistory saved;
    EXPECT_TRUE(TLtLaunchHistory::Parse(ReadWholeFile(HistoryFile()), saved));
    EXPECT_GT(saved.Weight(Recorder), 0.0);
    AwaitRecord();
    std::filesystem::remove(Recorder + ".rec");
    delete Form;
    Form = nullptr;
  }
}

TEST_F(QuickLaunchTest, AHotkeyHeldElsewhereIsReportedOnceNamingTheKey) {
  Driver.Backend().SetHotkeyHeldElsewhere(VK_SPACE, LT_MOD_ALT);
  std::string shown;
  Driver.WhenWaiting([&] {
    if (TMsgForm* f = VisibleForm<TMsgForm>()) shown = f->CopyText();
    Driver.Key(VK_RETURN);
  });
  Open();
  EXPECT_NE(shown.find("Alt+Space"), std::string::npos) << shown;
  EXPECT_EQ(Form->HotkeyResult(), ILtBackend::LtHotkeyResult::Taken);
  EXPECT_FALSE(Driver.PressHotkey(VK_SPACE, LT_MOD_ALT));
  // The settings page says so too.
  std::string status;
  Driver.WhenWaiting([&] {
    TForm5* dialog = VisibleForm<TForm5>();
    ASSERT_NE(dialog, nullptr);
    status = dialog->HotkeyPage()->StatusLabel()->Caption();
    Driver.Click(dialog->CancelButton(), 5, 5);
  });
  Form->OpenSettings();
  EXPECT_NE(status.find("Alt+Space 已被其他程序占用"), std::string::npos) << status;

  // Once: trying the same key again says nothing more (no message box waits for an answer).
  Driver.Backend().ClearWaitSteps();
  EXPECT_EQ(Form->SetHotkey({VK_SPACE, LT_MOD_ALT}), ILtBackend::LtHotkeyResult::Taken);
  // Another key works.
  EXPECT_EQ(Form->SetHotkey({'K', LT_MOD_CONTROL | LT_MOD_ALT}),
            ILtBackend::LtHotkeyResult::Registered);
  EXPECT_TRUE(Driver.PressHotkey('K', LT_MOD_CONTROL | LT_MOD_ALT));
  EXPECT_TRUE(QL()->Visible());
}

TEST_F(QuickLaunchTest, AQueryThatMatchesNothingSaysSoInAGreyLineThatCannotBePicked) {
  Open();
  Driver.PressHotkey(VK_SPACE, LT_MOD_ALT);
  Driver.Type("jsbq");
  Driver.Pump();
  ASSERT_TRUE(QL()->Hits().empty());
  EXPECT_EQ(QL()->Highlighted(), -1);

  // The ink of the first row: grey only, as wide as the words, none in the rows below.
  HWND box = QL()->Handle();
  const TRect row0 = QL()->RowRect(0);
  const TColor paper = Driver.ClientPixel(box, row0.Right - 3, row0.Top + 2) & 0xFFFFFF;
  const TColor grey = ColorToRGB(clGrayText) & 0xFFFFFF;
  int left = row0.Right, right = row0.Left - 1, other = 0;
  for (int y = row0.Top; y < row0.Bottom + 3 * TQuickLaunchForm::RowHeight; ++y)
    for (int x = row0.Left; x < row0.Right; ++x) {
      const TColor c = Driver.ClientPixel(box, x, y) & 0xFFFFFF;
      if (c == paper) continue;
      if (y < row0.Bottom && Near(c, grey, 60)) {
        left = std::min(left, x);
        right = std::max(right, x);
      } else {
        ++other;
      }
    }
  TBitmap measure(10, 10, pf24bit);
  UseSongFont(measure.Canvas()->Font());
  EXPECT_EQ(other, 0) << "no other ink: no yellow row, no icon, no path";
  EXPECT_EQ(left, row0.Left + 46);
  EXPECT_NEAR(right - left + 1, measure.Canvas()->TextWidth(TQuickLaunchForm::NothingFoundText), 2);

  // Nothing to pick: a click does not highlight the line, Enter starts nothing and the box
  // stays for the query to be mended.
  Driver.Click(QL(), row0.Left + 60, row0.Top + 10);
  EXPECT_EQ(QL()->Highlighted(), -1);
  Driver.Key(VK_RETURN);
  EXPECT_TRUE(QL()->Visible());
  EXPECT_FALSE(std::filesystem::exists(Recorder + ".rec"));
  Driver.Key(VK_BACK);
  ASSERT_FALSE(QL()->Hits().empty());
  EXPECT_EQ(QL()->Highlighted(), 0);
}

TEST_F(QuickLaunchTest, EnterInTheMainWindowStartsTheSelectedTool) {
  for (bool tree : {true, false}) {
    SCOPED_TRACE(tree ? "tree" : "bar");
    Open(tree);
    if (tree) {
      TLtTreeNode* group = Form->TreeView()->Items()->GetItem(0);
      group->SetExpanded(true);
      Form->TreeView()->SelectNode(group->GetItem(1));
      Form->TreeView()->SetFocus();
    } else {
      TLtListView* list = nullptr;
      TLtOutLookPage* page = Form->OutLookBar()->Pages(0);
      Form->OutLookBar()->SetActivePageIndex(0);
      for (int i = 0; i < page->ControlCount() && !list; ++i)
        list = dynamic_cast<TLtListView*>(page->Controls(i));
      ASSERT_NE(list, nullptr);
      list->SetItemIndex(1);
      list->SetFocus();
    }
    Driver.Pump();
    Driver.Key(VK_RETURN);
    TRecord r = ParseRecord(AwaitRecord());
    EXPECT_EQ(r.Argv, (std::vector<std::string>{"记事本", "--new", "文", "件"}));
    std::filesystem::remove(Recorder + ".rec");
    delete Form;
    Form = nullptr;
  }
}

TEST(QuickLaunchFolder, FolderUrls) {
  EXPECT_EQ(ToolFolderUrl("/usr/bin/env"), "file:///usr/bin");
  EXPECT_EQ(ToolFolderUrl("/env"), "file:///");
  EXPECT_EQ(ToolFolderUrl("/opt/工具 箱/a#b?/x"),
            "file:///opt/%E5%B7%A5%E5%85%B7%20%E7%AE%B1/a%23b%3F");
  EXPECT_EQ(ToolFolderUrl("env"), "");
  EXPECT_EQ(ToolFolderUrl("bin/env"), "");
  EXPECT_EQ(ToolFolderUrl(""), "");
}

// The settings dialog's third page takes the hotkey from the keys pressed in its box; OK writes
// it into the catalogue and the new combination opens the box at once, the old one no longer.
TEST_F(QuickLaunchTest, TheSettingsPageSetsTheHotkeyByPressingIt) {
  Open();
  TForm5* dialog = nullptr;
  std::string refusal;
  Driver.WhenWaiting([&] {
    dialog = VisibleForm<TForm5>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->LtExpandListBox1->ListItems()->Count(), 3);
    dialog->LtExpandListBox1->SetItemIndex(2);
    dialog->HotkeyPage()->KeyBox()->SetFocus();
    Driver.Key(VK_SPACE, {VK_CONTROL});
  });
  Driver.WhenWaiting([&] {
    EXPECT_EQ(dialog->LtNoteBookList1->ActiveNoteBookIndex(), 2);
    refusal = dialog->HotkeyPage()->StatusLabel()->Caption();
    EXPECT_EQ(dialog->Hotkey(), DefaultHotkey()) << "Ctrl+Space belongs to the input method";
    Driver.Key('K', {VK_CONTROL, VK_MENU});
  });
  Driver.WhenWaiting([&] {
    EXPECT_EQ(dialog->HotkeyPage()->KeyBox()->Text(), "Ctrl+Alt+K");
    EXPECT_EQ(dialog->HotkeyPage()->StatusLabel()->Caption(), "");
    Driver.Click(dialog->OkButton(), 5, 5);
  });
  Form->OpenSettings();
  EXPECT_EQ(refusal, HotkeyProblem({VK_SPACE, LT_MOD_CONTROL}));
  EXPECT_NE(ReadWholeFile(File).find(" Hotkey=\"Ctrl+Alt+K\""), std::string::npos);
  EXPECT_FALSE(Driver.PressHotkey(VK_SPACE, LT_MOD_ALT));
  EXPECT_TRUE(Driver.PressHotkey('K', LT_MOD_CONTROL | LT_MOD_ALT));
  EXPECT_TRUE(QL()->Visible());
}
