/*
 * Tests the tools settings dialog TForm5 against a catalogue file. The catalogue's root holds the
 * tree-style and H/S/V attributes, and each Pages group holds ToolNode tools. FormConfigTest
 * writes the catalogue, then Run opens the dialog with the colour scheme the main window shows.
 * Run queues each step for one modal wait, whether the dialog's own or a box's, and copies the
 * scheme and tree style back only on OK. ToolEditTest calls the handlers directly on a dialog that
 * is never shown. The checks cover the exact bytes saved, XML escaping, a failed save, cancelled
 * colour previews, and the enabling of buttons.
 */
#include "app/FormConfig.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "SettingsTestUtil.h"
#include "app/InputTool.h"
#include "controls/LtEdits.h"
#include "controls/LtNoteBook.h"
#include "controls/LtTrackBar.h"
#include "controls/LtWindowLessControl.h"
#include "frame/LtMsgDlgs.h"
#include "platform/backend/headless/TestDriver.h"
#include "platform/os/AtomicFile.h"
#include "skin/LtSkinManager.h"
#include "tests/support/TempFiles.h"
#include "views/LtExpandList.h"

namespace {

const char* const kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The same builder makes both the input file and the expected output, so a save can be compared
// byte for byte.
std::string Catalogue(const std::string& Root, const std::string& Groups) {
  return std::string(kDecl) + "<LtToolsConfig " + Root + ">" + Groups + "</LtToolsConfig>\n";
}

const std::string kRoot = "UseTreeStyle=\"True\" H=\"10\" S=\"100\" V=\"200\"";
const std::string kGroups =
    "<Pages Caption=\"常用工具\"><ToolNode Caption=\"编辑器\" FileName=\"/opt/nowhere/editor\" "
    "WorkDir=\"/tmp/\" "
    "Paramstr=\"-n\"/></Pages><Pages Caption=\"网络\"/>";

class FormConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    File = Dir / "ToolsConfig.dat";
    Original = Catalogue(kRoot, kGroups);
    WriteWholeFile(File, Original);
    Owner.SetBounds(100, 100, 245, 535);
    Owner.Show();
    Driver.Pump();
  }
  // The hook is cleared even when a test fails midway, so later tests save normally.
  void TearDown() override { SetSaveFaultHook(nullptr); }

  // Opens the dialog as the main window would and runs Steps while it is shown, one per wait of
  // a modal loop (the dialog's own, then any box or question it opens).
  int Run(std::vector<std::function<void(TForm5&)>> Steps, TColorScheme Shown = {10, 100, 200}) {
    TForm5 dlg(&Owner, File);
    // Shown stands for the scheme the main window is using, and by default it matches kRoot's
    // H/S/V.
    dlg.SetUseTreeStyle(true);
    dlg.SetColorScheme(Shown);
    for (auto& s : Steps) Driver.WhenWaiting([&dlg, s] { s(dlg); });
    int result = dlg.ShowModal();
    // On Cancel, Scheme and Tree keep their earlier values.
    if (result == mrOk) {
      Scheme = dlg.ColorScheme();
      Tree = dlg.UseTreeStyle();
    }
    return result;
  }
  // RowCentre gives list coordinates, and Click takes the control and coordinates relative to it.
  void ClickRow(TLtListView* List, int Index) {
    TPoint p = RowCentre(List, Index);
    Driver.Click(List, p.X, p.Y);
  }
  void ShowPage(TForm5& D, int Index) {
    TRect r = D.LtExpandListBox1->RowRect(Index);
    Driver.Click(D.LtExpandListBox1, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  void ShowPathPage(TForm5& D) { ShowPage(D, 1); }
  // The text is cleared first, then the edit gets a click for focus, so that the typed keys
  // replace the text instead of adding to it.
  void TypeInto(TLtSkinEdit* Edit, const std::string& Text) {
    Edit->SetText("");
    Driver.Click(Edit, 5, 5);
    Driver.Type(Text);
  }

  TLtTestDriver Driver;
  TTempDir Dir;
  std::string File;
  std::string Original;
  TForm Owner{nullptr};
  TColorScheme Scheme;
  bool Tree = true;
};

TEST_F(FormConfigTest, OkWritesSettingsAndEveryEditInOneSave) {
  // The first tool's leading and trailing spaces are trimmed, and its title comes from the file
  // name. Moving the second tool up puts it before the first.
  int result = Run({
      [&](TForm5& d) { ShowPathPage(d); },
      [&](TForm5& d) { ClickRow(d.ListGroup, 1); },
      [&](TForm5& d) { TypeInto(d.LtSkinEdit1, "  /opt/a&b<c>'d\".sh "); },
      [&](TForm5& d) { TypeInto(d.LtSkinEdit2, "/opt/"); },
      [&](TForm5& d) { Driver.Click(d.BtnAdd, 5, 5); },
      [&](TForm5& d) { TypeInto(d.LtSkinEdit1, "/opt/第二"); },
      [&](TForm5& d) { TypeInto(d.LtSkinEdit4, "二号 😀"); },
      [&](TForm5& d) { Driver.Click(d.BtnAdd, 5, 5); },
      [&](TForm5& d) { Driver.Click(d.LtSpeedButton1, 5, 5); },  // the second tool moves up
      [&](TForm5& d) { ShowPage(d, 0); },
      [&](TForm5& d) { Driver.Click(d.LtCheckBox1, 5, 5); },
      [&](TForm5& d) {
        // The saturation is 255 minus the bar position, so 55 gives 200 (and 100 gives 155 below).
        d.SBar->SetPosition(55);
        Driver.Click(d.OkButton(), 5, 5);
      },
  });
  ASSERT_EQ(result, mrOk);
  EXPECT_FALSE(Tree);
  EXPECT_EQ(Scheme, (TColorScheme{10, 200, 200}));
  // Quotes, apostrophes, ampersands and angle brackets are escaped in both the title and the path,
  // and the work folder typed for the first tool carries over to the second.
  EXPECT_EQ(
      ReadWholeFile(File),
      Catalogue(
          "UseTreeStyle=\"False\" H=\"10\" S=\"200\" V=\"200\"",
          "<Pages Caption=\"常用工具\"><ToolNode Caption=\"编辑器\" "
          "FileName=\"/opt/nowhere/editor\" "
          "WorkDir=\"/tmp/\" Paramstr=\"-n\"/></Pages><Pages Caption=\"网络\">"
          "<ToolNode Caption=\"二号 😀\" FileName=\"/opt/第二\" WorkDir=\"/opt/\" Paramstr=\"\"/>"
          "<ToolNode Caption=\"a&amp;b&lt;c&gt;&apos;d&quot;.sh\" "
          "FileName=\"/opt/a&amp;b&lt;c&gt;&apos;d&quot;.sh\" "
          "WorkDir=\"/opt/\" Paramstr=\"\"/></Pages>"));
}

TEST_F(FormConfigTest, CancelLeavesTheFileAndPutsTheColoursBack) {
  // A known scheme is applied first so that the frame colour has a fixed value to come back to.
  SkinManagers.ApplyHSV(10, 100, 200);
  const TColor frameBefore = SkinManagers.GetFrameColor();
  TColor previewFrame = frameBefore;
  int result = Run({
      [&](TForm5& d) { ShowPathPage(d); },
      [&](TForm5& d) { ClickRow(d.ListGroup, 0); },
      [&](TForm5& d) { Driver.Click(d.BtnDeleteInvalidate, 5, 5); },
      [&](TForm5& d) {
        EXPECT_EQ(d.ToolList->ListItems()->Count(), 0);
        // Moving the hue bar recolours the skin at once, before OK.
        d.HBar->SetPosition(200);  // live preview
        previewFrame = SkinManagers.GetFrameColor();
        Driver.Click(d.CancelButton(), 5, 5);
      },
  });
  EXPECT_EQ(result, mrCancel);
  EXPECT_NE(previewFrame, frameBefore);
  // Cancel puts the skin back and writes nothing, even though the missing editor was deleted.
  EXPECT_EQ(SkinManagers.GetFrameColor(), frameBefore);
  EXPECT_EQ(ReadWholeFile(File), Original);
}

TEST_F(FormConfigTest, OkWithoutChangesRewritesTheSameFile) {
  // With no edits, the writer reproduces the declaration, attribute order and layout exactly.
  EXPECT_EQ(Run({[&](TForm5& d) { Driver.Click(d.OkButton(), 5, 5); }}), mrOk);
  EXPECT_EQ(ReadWholeFile(File), Original);
  EXPECT_TRUE(Tree);
  EXPECT_EQ(Scheme, (TColorScheme{10, 100, 200}));
}

// The saturation bar reaches down to 5; a scheme saved with less keeps it until the user moves
// that bar, whatever happens to the others.
TEST_F(FormConfigTest, ASaturationBelowTheBarSurvivesMovingTheHue) {
  // Each case moves one bar, picked through a pointer to a TForm5 member. With H at 200, S stays
  // at 2. With SBar at 100, S becomes 255 − 100 = 155.
  struct {
    TLtTrackBar* TForm5::*Bar;
    int Position;
    TColorScheme Expected;
  } cases[] = {
      {&TForm5::HBar, 200, {200, 2, 200}},
      {&TForm5::SBar, 100, {10, 155, 200}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run({[&](TForm5& d) {
                    (d.*c.Bar)->SetPosition(c.Position);
                    Driver.Click(d.OkButton(), 5, 5);
                  }},
                  {10, 2, 200}),
              mrOk);
    EXPECT_EQ(Scheme, c.Expected);
  }
}

TEST_F(FormConfigTest, AFailedSaveKeepsTheOldFileAndTheDialogOpen) {
  std::string shown;
  bool stillOpen = false;
  // Only the write step fails, with ENOSPC.
  SetSaveFaultHook([](TSaveStep Step) { return Step == ssWrite ? ENOSPC : 0; });
  int result = Run({
      [&](TForm5& d) { ShowPathPage(d); },
      [&](TForm5& d) { ClickRow(d.ListGroup, 0); },
      [&](TForm5& d) { TypeInto(d.LtSkinEdit1, "/opt/new"); },
      [&](TForm5& d) { Driver.Click(d.BtnAdd, 5, 5); },
      [&](TForm5& d) { Driver.Click(d.OkButton(), 5, 5); },
      [&](TForm5&) {
        TMsgForm* box = VisibleForm<TMsgForm>();
        ASSERT_NE(box, nullptr);
        // The caption and the message are joined with "|", so the expectations below check the
        // caption and require a non-empty message.
        shown = box->Caption() + "|" + box->MessageLabel()->Caption();
        Driver.Key(VK_RETURN);
      },
      [&](TForm5& d) {
        // After the error box closes, the dialog is still shown and the file still holds the old
        // content.
        stillOpen = d.Visible();
        EXPECT_EQ(ReadWholeFile(File), Original);
        SetSaveFaultHook(nullptr);  // space was freed: OK again saves what was typed
        Driver.Click(d.OkButton(), 5, 5);
      },
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_NE(shown.find("错误|"), std::string::npos) << shown;
  EXPECT_GT(shown.size(), std::string("错误|").size());
  EXPECT_EQ(result, mrOk);
  // The second OK saves the tool that was added before the failed save.
  EXPECT_NE(ReadWholeFile(File).find("FileName=\"/opt/new\""), std::string::npos);
}

TEST_F(FormConfigTest, GroupButtonsShowOnlyOnThePathPage) {
  std::vector<bool> seen;
  Run({
      [&](TForm5& d) {
        // The group buttons are hidden on the first page. Row 1 shows the path page and makes
        // LtNoteBook2 the active notebook.
        seen.push_back(d.LtSpeedButton5->Visible());
        ShowPathPage(d);
      },
      [&](TForm5& d) {
        seen.push_back(d.LtSpeedButton5->Visible() && d.LtSpeedButton6->Visible() &&
                       d.LtSpeedButton7->Visible());
        seen.push_back(d.LtNoteBookList1->ActiveNoteBook() == d.LtNoteBook2);
        ShowPage(d, 0);
      },
      [&](TForm5& d) {
        seen.push_back(d.LtSpeedButton5->Visible() || d.LtSpeedButton6->Visible() ||
                       d.LtSpeedButton7->Visible());
        Driver.Click(d.CancelButton(), 5, 5);
      },
  });
  EXPECT_EQ(seen, (std::vector<bool>{false, true, true, false}));
}

// Group names: what each answer to the name question does to the list and the file.
TEST_F(FormConfigTest, GroupNamesTable) {
  struct Case {
    const char* name;
    TLtSpeedButton* TForm5::*button;
    int select;
    const char* answer;
    bool errorBox;
    std::string groups;  // the groups' captions after OK
  };
  // Button 5 adds a group and button 6 renames the selected one. An added name is trimmed. Adding
  // a name already in the list, or a blank one, leaves the list unchanged with no box. Renaming to
  // any existing name, even the group's own, brings up the error box.
  const std::vector<Case> cases = {
      {"add", &TForm5::LtSpeedButton5, 0, " 新组 ", false, "常用工具,网络,新组"},
      {"add an existing name, other case", &TForm5::LtSpeedButton5, 0, "网络", false,
       "常用工具,网络"},
      {"add blank", &TForm5::LtSpeedButton5, 0, "   ", false, "常用工具,网络"},
      {"rename", &TForm5::LtSpeedButton6, 1, "工具&<>", false, "常用工具,工具&<>"},
      {"rename to another group's name", &TForm5::LtSpeedButton6, 1, "常用工具", true,
       "常用工具,网络"},
      {"rename to its own name", &TForm5::LtSpeedButton6, 1, "网络", true, "常用工具,网络"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts again from the original file, because OK saved the one before.
    WriteWholeFile(File, Original);
    bool box = false;
    std::string captions;
    std::vector<std::function<void(TForm5&)>> steps = {
        [&](TForm5& d) { ShowPathPage(d); }, [&](TForm5& d) { ClickRow(d.ListGroup, c.select); },
        [&](TForm5& d) { Driver.Click(d.*c.button, 5, 5); },
        [&](TForm5&) {
          // The name question must be up before anything is typed.
          TForm2* ask = VisibleForm<TForm2>();
          ASSERT_NE(ask, nullptr);
          Driver.Type(c.answer);
          Driver.Key(VK_RETURN);
        }};
    // The step for the box is queued only when a box is expected, so the order of the modal waits
    // matches.
    if (c.errorBox)
      steps.push_back([&](TForm5&) {
        TMsgForm* m = VisibleForm<TMsgForm>();
        box =
            m && m->MessageLabel()->Caption() == "您添加的组项已经存在！" && m->Caption() == "错误";
        Driver.Key(VK_RETURN);
      });
    steps.push_back([&](TForm5& d) {
      for (int i = 0; i < d.ListGroup->ListItems()->Count(); ++i)
        captions += (i ? "," : "") + d.ListGroup->ListItems()->GetItem(i)->Caption();
      Driver.Click(d.OkButton(), 5, 5);
    });
    ASSERT_EQ(Run(steps), mrOk);
    EXPECT_EQ(box, c.errorBox);
    EXPECT_EQ(captions, c.groups);
    TLtXmlDocument saved;
    saved.LoadFromFile(File);
    std::string fileGroups;
    // The saved file is read back, so the groups' order and their unescaped titles must match the
    // list.
    for (int i = 0; i < saved.Root()->ElementCount(); ++i)
      fileGroups += (i ? "," : "") + GroupTitle(saved.Root()->Elements(i));
    EXPECT_EQ(fileGroups, c.groups);
  }
}

// The tool edits, run on the handlers of a dialog that is not shown.
class ToolEditTest : public FormConfigTest {
 protected:
  void SetUp() override {
    FormConfigTest::SetUp();
    // The dialog is built without ShowModal, and its groups are loaded by hand. Group 0 is
    // selected so the tool handlers have a group to work on.
    D = std::make_unique<TForm5>(&Owner, File);
    D->LoadGroups();
    D->ListGroup->SetItemIndex(0);
  }
  void Add(const std::string& Path, const std::string& Title = "") {
    D->LtSkinEdit1->SetText(Path);
    D->LtSkinEdit4->SetText(Title);
    // With an empty title, the tool is named after the path's last part, for example a.exe from
    // C:\a.exe.
    D->BtnAddClick(nullptr);
  }
  std::string Tools() {
    std::string s;
    // Each list row's Data must be the XML element at the same index, so the list and the document
    // stay in step.
    TLtXmlElement* g = D->Document()->Root()->Elements(D->ListGroup->ItemIndex());
    for (int i = 0; i < D->ToolList->ListItems()->Count(); ++i) {
      TLtListItem* it = D->ToolList->ListItems()->GetItem(i);
      EXPECT_EQ(it->Data(), g->Elements(i));
      s += (i ? "," : "") + it->Caption() + "=" + ConfigToolPath(g->Elements(i));
    }
    return s;
  }
  std::unique_ptr<TForm5> D;
};

TEST_F(ToolEditTest, AddingAPathTwiceSelectsTheFirst) {
  Add("C:\\a.exe");
  Add("/usr/bin/x", "x");
  // This path is the first one again, apart from case and spaces. It is not added, and row 1
  // (a.exe, after the editor) is selected instead.
  Add(" c:\\A.EXE ");
  EXPECT_EQ(Tools(), "编辑器=/opt/nowhere/editor,a.exe=C:\\a.exe,x=/usr/bin/x");
  EXPECT_EQ(D->ToolList->ItemIndex(), 1);
}

TEST_F(ToolEditTest, MoveReplaceAndDeleteChangeOnlyTheirTool) {
  Add("/opt/one");
  D->LtSpeedButton1Click(nullptr);  // up, to the top
  D->LtSpeedButton1Click(nullptr);  // already first: nothing
  EXPECT_EQ(Tools(), "one=/opt/one,编辑器=/opt/nowhere/editor");
  EXPECT_EQ(D->ToolList->ItemIndex(), 0);
  D->LtSkinEdit1->SetText("");
  D->BtnReplaceClick(nullptr);  // empty path: ignored
  // A path with no separator is its own title, so the 4000-character path appears as both the
  // caption and the path.
  D->LtSkinEdit1->SetText(std::string(4000, 'p'));
  D->LtSkinEdit4->SetText("");
  D->BtnReplaceClick(nullptr);
  EXPECT_EQ(Tools(),
            std::string(4000, 'p') + "=" + std::string(4000, 'p') + ",编辑器=/opt/nowhere/editor");
  D->LtSpeedButton2Click(nullptr);
  D->LtSpeedButton2Click(nullptr);  // already last
  // Moving down twice leaves the tool at 1, the last row.
  EXPECT_EQ(D->ToolList->ItemIndex(), 1);
  D->BtnDeleteClick(nullptr);
  EXPECT_EQ(Tools(), "编辑器=/opt/nowhere/editor");
  // The tool buttons follow what is selected now, not the index of the removed row.
  EXPECT_EQ(D->BtnDelete->Enabled(), D->ToolList->Selected() != nullptr);
  EXPECT_EQ(D->BtnReplace->Enabled(), D->ToolList->Selected() != nullptr);
}

TEST_F(ToolEditTest, DeletingInvalidPathsRemovesEveryMissingProgram) {
  const std::string real = Dir / "real";
  WriteWholeFile(real, "x");
  Add(Dir / "gone1");
  Add(Dir / "gone2");
  Add(Dir / "gone3");
  Add(real);
  D->BtnDeleteInvalidateClick(nullptr);
  // The editor's path /opt/nowhere/editor does not exist either, so only "real" is left.
  EXPECT_EQ(Tools(), "real=" + real);
}

TEST_F(ToolEditTest, DeletingTheLastGroupDisablesTheToolButtons) {
  // Button 7 deletes the selected group. Group 0 is selected again before the second delete
  // instead of relying on the selection after a removal.
  D->LtSpeedButton7Click(nullptr);
  ASSERT_EQ(D->ListGroup->ListItems()->Count(), 1);
  EXPECT_TRUE(D->BtnAdd->Enabled());
  D->ListGroup->SetItemIndex(0);
  D->LtSpeedButton7Click(nullptr);
  EXPECT_EQ(D->ListGroup->ListItems()->Count(), 0);
  EXPECT_EQ(D->Document()->Root()->ElementCount(), 0);
  EXPECT_FALSE(D->BtnAdd->Enabled());
  EXPECT_FALSE(D->BtnDeleteInvalidate->Enabled());
  EXPECT_FALSE(D->BtnReplace->Enabled());
  EXPECT_FALSE(D->BtnDelete->Enabled());
  Add("/opt/x");  // no group: refused
  EXPECT_EQ(D->ToolList->ListItems()->Count(), 0);
}

TEST_F(ToolEditTest, BrowsingFillsTheTitleOnlyWhenItIsEmpty) {
  // The browse hook returns a fixed path. The dialog then fills the path and its folder (with a
  // trailing slash) and clears the parameters.
  D->OnBrowseFile = [](TForm*, const std::string&) { return std::string("/opt/tools/run.sh"); };
  for (auto [title, expected] : {std::pair{"  ", "run.sh"}, std::pair{"Mine", "Mine"}}) {
    D->LtSkinEdit4->SetText(title);
    D->LtSkinEdit3->SetText("-x");
    D->LtSpeedButton3Click(nullptr);
    EXPECT_EQ(D->LtSkinEdit1->Text(), "/opt/tools/run.sh");
    EXPECT_EQ(D->LtSkinEdit2->Text(), "/opt/tools/");
    EXPECT_EQ(D->LtSkinEdit3->Text(), "");
    // A title of spaces counts as empty and is replaced with "run.sh", while "Mine" is kept.
    EXPECT_EQ(D->LtSkinEdit4->Text(), expected);
  }
}

TEST_F(FormConfigTest, AnUnreadableCatalogueRaisesAndMakesNoDialog) {
  WriteWholeFile(File, "<LtToolsConfig><Pages");
  // The constructor throws for a truncated catalogue and for a missing file, so no dialog exists.
  EXPECT_THROW(TForm5(&Owner, File), ELtXmlError);
  EXPECT_THROW(TForm5(&Owner, Dir / "missing.dat"), EFOpenError);
}

// Another program changes the file while the dialog is open: OK writes the dialog's document.
TEST_F(FormConfigTest, OkWritesTheDialogsDocumentOverAChangedFile) {
  Run({[&](TForm5& d) {
    // The dialog saves the document it loaded at the start, so the other program's change is
    // overwritten with the original content.
    WriteWholeFile(File, Catalogue(kRoot, "<Pages Caption=\"别的程序\"/>"));
    Driver.Click(d.OkButton(), 5, 5);
  }});
  EXPECT_EQ(ReadWholeFile(File), Original);
}

}  // namespace

namespace {

TEST_F(FormConfigTest, PicturesOfBothPages) {
  std::vector<std::string> pages;
  Run({[&](TForm5& d) {
         SaveForDocs(Driver, d.Handle(), "settings-system.png");
         // The system page shows the tree-style box, and selecting tool row 0 fills the path edit
         // with its file name.
         pages.push_back(d.LtCheckBox1->Caption());
         ShowPathPage(d);
       },
       [&](TForm5& d) { ClickRow(d.ListGroup, 0); }, [&](TForm5& d) { ClickRow(d.ToolList, 0); },
       [&](TForm5& d) {
         pages.push_back(d.LtSkinEdit1->Text());
         SaveForDocs(Driver, d.Handle(), "settings-paths.png");
         Driver.Click(d.CancelButton(), 5, 5);
       }});
  EXPECT_EQ(pages, (std::vector<std::string>{"树结构样式", "/opt/nowhere/editor"}));
}

}  // namespace

namespace {

// The selected navigation row: a highlight with rounded corners (the corner pixel white, the one
// inside it in the frame colour) and white text; the other row has no highlight.
TEST_F(FormConfigTest, NavigationRowsAreDrawnByTheDialog) {
  std::vector<TColor> px;
  TColor frame = 0;
  Run({[&](TForm5& d) {
    std::unique_ptr<TBitmap> shot = Driver.CaptureWindow(d.Handle());
    // The top byte is masked off here and for every pixel, so only RGB is compared.
    frame = SkinManagers.GetFrameColor() & 0xFFFFFF;
    TRect row0 = d.LtExpandListBox1->RowRect(0), row1 = d.LtExpandListBox1->RowRect(1);
    // The list's offset inside the dialog's client area maps row rectangles onto the captured
    // picture.
    TPoint o = d.LtExpandListBox1->ClientOrigin() - d.ClientOrigin();
    auto at = [&](int x, int y) { return shot->Canvas()->Pixels(o.X + x, o.Y + y) & 0xFFFFFF; };
    px = {at(row0.Left + 2, row0.Top + 2), at(row0.Right - 2, row0.Bottom - 2),
          at(row0.Left + 3, row0.Top + 3), at(row0.Right - 3, row0.Bottom - 3),
          at(row1.Left + 2, row1.Top + 2)};
    Driver.Click(d.CancelButton(), 5, 5);
  }});
  ASSERT_EQ(px.size(), 5u);
  // Two pixels in from each corner of the selected row lie outside the rounded highlight, so they
  // are white. Three pixels in lie inside it, so they have the frame colour.
  EXPECT_EQ(px[0], 0xFFFFFF);
  EXPECT_EQ(px[1], 0xFFFFFF);
  EXPECT_EQ(px[2], frame);
  EXPECT_EQ(px[3], frame);
  EXPECT_NE(px[4], frame);
}

}  // namespace
