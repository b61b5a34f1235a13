#include "app/FormMain.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/CatalogueDrawing.h"
#include "app/StartUp.h"
#include "catalogue/LtXmlDoc.h"
#include "controls/LtComponent.h"
#include "controls/LtEdits.h"
#include "controls/LtLessScrollBar.h"
#include "controls/LtOutLookBar.h"
#include "controls/LtStdSkinControl.h"
#include "controls/LtTrackBar.h"
#include "controls/LtWindowLessControl.h"
#include "frame/LtMsgDlgs.h"
#include "platform/backend/headless/TestDriver.h"
#include "platform/os/FdWatch.h"
#include "skin/LtSkinManager.h"
#include "tests/support/TempFiles.h"
#include "views/LtListView.h"
#include "views/LtTreeView.h"

namespace {

const char* const Decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

std::string Tool(const std::string& Caption, const std::string& Path,
                 const std::string& WorkDir = "", const std::string& Params = "") {
  return "<ToolNode Caption=\"" + Caption + "\" FileName=\"" + Path + "\" WorkDir=\"" + WorkDir +
         "\" Paramstr=\"" + Params + "\"/>";
}

TMsgForm* Box() {
  for (HWND w : LtTopLevelWindows())
    if (auto* f = dynamic_cast<TMsgForm*>(TWinControl::FindControl(w)); f && IsWindowVisible(w))
      return f;
  return nullptr;
}

class FormMainTest : public testing::Test {
 protected:
  void SetUp() override { SkinManagers.ApplyHSV(192, 180, 241); }
  void TearDown() override {
    delete Form;
    SkinManagers.ApplyHSV(192, 180, 241);
  }

  // Writes the catalogue and opens the main window on it.
  void Open(const std::string& Root, const std::string& Groups) {
    WriteWholeFile(File, Decl + ("<LtToolsConfig " + Root + ">") + Groups + "</LtToolsConfig>\n");
    Reopen();
  }
  void Reopen() {
    delete Form;
    Form = new TForm1(nullptr, File, LoadStartCatalogue(File, SkinManagers));
    Form->AfterConstruction();
    Form->Show();
    Driver.Pump();
  }
  TLtTreeNode* Node(int Group, int Tool = -1) {
    TLtTreeNode* g = Form->TreeView()->Items()->GetItem(Group);
    return Tool < 0 ? g : g->GetItem(Tool);
  }
  // A pixel of the tree, in its client coordinates.
  TColor TreePixel(int X, int Y) {
    Driver.Pump();
    return Driver.ClientPixel(Form->TreeView()->Handle(), X, Y) & 0xFFFFFF;
  }
  // Double-clicks a tree node that must bring up a message box; closes the
  // box with Enter and returns its text.
  std::string BoxTextOfDoubleClick(TLtTreeNode* Item) {
    std::string shown;
    Driver.WhenWaiting([&] {
      if (TMsgForm* f = Box()) shown = f->CopyText();
      Driver.Key(VK_RETURN);
    });
    Form->TreeDblClick(Form->TreeView(), Item);
    return shown;
  }
  void Enter(const std::string& Text) {
    Form->SearchEdit()->SetText(Text);
    WORD key = 13;
    Form->LtSkinEdit1KeyDown(Form->SearchEdit(), key, {});
    Driver.Pump();
  }

  TLtTestDriver Driver;
  TTempDir Dir;
  std::string File = Dir / "ToolsConfig.dat";
  TForm1* Form = nullptr;
};

const std::string ThreeGroups = "<Pages Caption=\"常用\">" + Tool("Shell", "/bin/sh") +
                                Tool("Gone", "/no/such/tool") + "</Pages><Pages Caption=\"编辑\">" +
                                Tool("Cat", "/bin/cat") + "</Pages><Pages Caption=\"网络\">" +
                                Tool("Env", "/usr/bin/env") + "</Pages>";

}  // namespace

// --- layout ------------------------------------------------------------------------------------

TEST_F(FormMainTest, LayoutOfBothPresentations) {
  for (const char* style : {"True", "False"}) {
    SCOPED_TRACE(style);
    Open(std::string("UseTreeStyle=\"") + style + "\" H=\"10\" S=\"200\" V=\"220\"", ThreeGroups);
    TControl* catalogue = style[0] == 'T' ? static_cast<TControl*>(Form->TreeView())
                                          : static_cast<TControl*>(Form->OutLookBar());
    ASSERT_NE(catalogue, nullptr);
    EXPECT_EQ(catalogue->BoundsRect(), TRect(6, 92, 239, 499));
    EXPECT_EQ(Form->ClientWidth(), 245);
    EXPECT_EQ(Form->ClientHeight(), 535);
    // The lower row: 10 pixels below the catalogue, one pixel apart.
    EXPECT_EQ(Form->SettingsButton()->BoundsRect(), TRect(55, 509, 77, 531));
    EXPECT_EQ(Form->WebButton()->BoundsRect(), TRect(78, 509, 100, 531));
    EXPECT_EQ(Form->MenuButton()->Left(), 5);
    EXPECT_EQ(Form->MenuButton()->Width(), 45);
    EXPECT_FALSE(Form->ColorPanel()->Visible());
    EXPECT_EQ(GetWindowLong(Form->Handle(), GWL_STYLE) & 0x00C40000, 0);
    // A second show (back from the tray) changes neither layout nor colours.
    const TColorScheme scheme = Form->ColorScheme();
    EXPECT_EQ(scheme, (TColorScheme{10, 200, 220}));
    SkinManagers.ApplyHSV(100, 100, 200);
    Form->Hide();
    Form->Show();
    Driver.Pump();
    EXPECT_EQ(Form->SettingsButton()->Top(), 509);
    int h = -1, s = -1, v = -1;
    SkinManagers.GetCurrentHSV(h, s, v);
    EXPECT_NE(h, 10);  // FormShow did not apply the file's scheme again
  }
}

TEST_F(FormMainTest, ClockText) {
  struct {
    int Month, Day, Weekday, Hour, Minute, Second;
    const char* Text;
  } cases[] = {
      {2, 5, 0, 7, 4, 9, "3月05日   星期日  07:04:09"},
      {11, 31, 6, 23, 59, 59, "12月31日   星期六  23:59:59"},
  };
  for (const auto& c : cases) {
    std::tm t{};
    t.tm_mon = c.Month;
    t.tm_mday = c.Day;
    t.tm_wday = c.Weekday;
    t.tm_hour = c.Hour;
    t.tm_min = c.Minute;
    t.tm_sec = c.Second;
    EXPECT_EQ(ClockText(t), c.Text);
  }
}

TEST_F(FormMainTest, ClockTicksWhileShownOnly) {
  Open("UseTreeStyle=\"True\"", ThreeGroups);
  EXPECT_TRUE(Form->ClockTicking());
  Form->Hide();
  Driver.Pump();
  EXPECT_FALSE(Form->ClockTicking());
  Form->TrayIcon1DblClick(nullptr);
  Driver.Pump();
  EXPECT_TRUE(Form->Visible());
  EXPECT_TRUE(Form->ClockTicking());
  Form->ClockLabel()->SetCaption("");
  Driver.Advance(1001);  // the next whole second has come
  EXPECT_FALSE(Form->ClockLabel()->Caption().empty());
}

// --- the tree ----------------------------------------------------------------------------------

// A vertical gradient has colour A on its bottom row and runs toward B
// upward, its top row one step short of B.
void ExpectGradient(TColor Top, TColor Bottom, TColor A, TColor B, int Rows) {
  EXPECT_EQ(Bottom, A);
  for (int shift : {0, 8, 16}) {
    const int a = (A >> shift) & 0xFF, b = (B >> shift) & 0xFF, t = (Top >> shift) & 0xFF;
    EXPECT_LE(std::abs(t - b), std::abs(b - a) / Rows + 1) << std::hex << Top << " " << B;
  }
}

TEST_F(FormMainTest, TreeRowsArePaintedWithTheirGradients) {
  Open("UseTreeStyle=\"True\"", ThreeGroups);
  Enter("/bin/sh");  // expands the first group and selects its first tool
  ASSERT_EQ(Form->TreeView()->Selected(), Node(0, 0));
  const TRect sel = Node(0, 0)->DisplayRect();
  EXPECT_EQ(sel.Height(), 46);
  ExpectGradient(TreePixel(sel.Right - 3, sel.Top), TreePixel(sel.Right - 3, sel.Bottom - 1),
                 SelectedToolColorA, SelectedToolColorB, 46);
  const TRect other = Node(0, 1)->DisplayRect();
  EXPECT_EQ(other.Height(), 23);
  Driver.MoveTo(Form->TreeView(), other.Right - 3, other.Top + 5);
  EXPECT_TRUE(Node(0, 1)->Hot());
  ExpectGradient(TreePixel(other.Right - 3, other.Top),
                 TreePixel(other.Right - 3, other.Bottom - 1), HotToolColorA, HotToolColorB, 23);
  const TRect group = Node(1)->DisplayRect();
  Driver.MoveTo(Form->TreeView(), group.Right - 3, group.Top + 5);
  ExpectGradient(TreePixel(group.Right - 3, group.Top),
                 TreePixel(group.Right - 3, group.Bottom - 1), HotGroupColorA, HotGroupColorB, 23);
  // Unselected, not under the pointer: the plain background.
  Driver.MoveTo(Form->TreeView(), group.Right - 3, group.Top + 5 + 23);
  const TRect plain = Node(1)->DisplayRect();
  EXPECT_NE(TreePixel(plain.Right - 3, plain.Bottom - 1), HotGroupColorA);
}

// A group's title looks the same wherever it stands: below a missing tool's grey row as well as
// at the top of a closed tree.
TEST_F(FormMainTest, GroupTitlesKeepTheirColourBelowAMissingTool) {
  Open("UseTreeStyle=\"True\"", ThreeGroups);
  auto row = [&](TLtTreeNode* n) {
    Driver.Pump();
    const TRect r = n->DisplayRect();
    std::vector<TColor> pixels;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) pixels.push_back(TreePixel(x, y));
    return pixels;
  };
  Driver.MoveTo(Form, 1, 1);
  const std::vector<TColor> closed = row(Node(1));
  Node(0)->SetExpanded(true);  // the group's last tool, "Gone", is missing: drawn grey
  ASSERT_FALSE(Node(0, 1)->Valid());
  EXPECT_EQ(row(Node(1)), closed);
  Form->TreeView()->Invalidate();
  EXPECT_EQ(row(Node(1)), closed) << "painted again as a whole";
}

// The box around the ink of a strip of rows: the pixels that differ from the row's background,
// read at its right end (gradients run vertically, so a row's background is one colour).
struct TInk {
  TRect Box;  // empty when there is no ink
  TColor Darkest = clWhite;
};
TInk InkIn(const std::function<TColor(int, int)>& Pixel, const TRect& R, int BackgroundX) {
  TInk ink;
  for (int y = R.Top; y < R.Bottom; ++y) {
    const TColor back = Pixel(BackgroundX, y);
    for (int x = R.Left; x < R.Right; ++x) {
      const TColor p = Pixel(x, y);
      if (p == back) continue;
      ink.Box = ink.Box.IsEmpty()
                    ? TRect(x, y, x + 1, y + 1)
                    : TRect(std::min(ink.Box.Left, x), std::min(ink.Box.Top, y),
                            std::max(ink.Box.Right, x + 1), std::max(ink.Box.Bottom, y + 1));
      if (GetRValue(p) + GetGValue(p) + GetBValue(p) <
          GetRValue(ink.Darkest) + GetGValue(ink.Darkest) + GetBValue(ink.Darkest))
        ink.Darkest = p;
    }
  }
  return ink;
}

// The rows a user looks at all day. Selected: 46 pixels, the 32-pixel icon, the title on the
// first line (with "(无效)" after a missing program's), the path on the second. Not selected:
// 23 pixels, the 16-pixel icon and "title(path)" on one line. A missing program's text is grey,
// an existing one's black.
TEST_F(FormMainTest, ToolRowsShowTitlePathIconAndValidity) {
  Open("UseTreeStyle=\"True\"",
       "<Pages Caption=\"g\">" + Tool("Sh", "/bin/sh") + Tool("Sh", "/no/such/sh") + "</Pages>");
  Node(0)->SetExpanded(true);
  Driver.MoveTo(Form, 1, 1);
  auto pixel = [&](int x, int y) { return TreePixel(x, y); };
  // As the search does: the rows are laid out again once the selection is set.
  auto Select = [&](TLtTreeNode* Node) {
    Form->TreeView()->BeginUpdate();
    Form->TreeView()->SelectNode(Node);
    Form->TreeView()->EndUpdate(true, true);
    Driver.Pump();
  };
  TBitmap measure;
  measure.Canvas()->Font()->Assign(Form->TreeView()->Font());
  const int markWidth = measure.Canvas()->TextWidth(InvalidToolMark);
  // Text is smoothed onto its background: its darkest pixel is all but the text colour, black
  // for an existing program, grey for a missing one.
  auto ExpectTextColour = [](TColor Darkest, bool Valid) {
    const TColor want = Valid ? TColor(0) : ColorToRGB(clGrayText) & 0xFFFFFF;
    for (int shift : {0, 8, 16})
      EXPECT_NEAR((Darkest >> shift) & 0xFF, (want >> shift) & 0xFF, 8) << std::hex << Darkest;
  };

  struct Row {
    const char* What;
    int Tool;
    bool Valid;
  } rows[] = {{"existing", 0, true}, {"missing", 1, false}};
  int firstLineRight[2] = {0, 0};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.What);
    TLtTreeNode* node = Node(0, row.Tool);
    const std::string path = row.Valid ? "/bin/sh" : "/no/such/sh";
    // Not selected: one line and the small icon.
    Select(Node(0, 1 - row.Tool));
    TRect r = node->DisplayRect();
    ASSERT_EQ(r.Height(), 23);
    const int iconLeft = ToolIconLeft(r), textLeft16 = iconLeft + 16 + 5;
    const TInk icon16 = InkIn(pixel, TRect(r.Left, r.Top, textLeft16 - 1, r.Bottom), r.Right - 3);
    EXPECT_FALSE(icon16.Box.IsEmpty());
    EXPECT_GE(icon16.Box.Left, iconLeft);
    EXPECT_LE(icon16.Box.Height(), 16);
    const TInk line = InkIn(pixel, TRect(textLeft16, r.Top, r.Right - 3, r.Bottom), r.Right - 3);
    EXPECT_NEAR(line.Box.Width(), measure.Canvas()->TextWidth("Sh(" + path + ")"), 3);
    EXPECT_LE(line.Box.Height(), 16) << "one line";
    ExpectTextColour(line.Darkest, row.Valid);

    // Selected: two lines and the large icon.
    Select(node);
    r = node->DisplayRect();
    ASSERT_EQ(r.Height(), 46);
    const int textLeft32 = iconLeft + 32 + 5;
    const TInk icon32 = InkIn(pixel, TRect(r.Left, r.Top, textLeft32 - 1, r.Bottom), r.Right - 3);
    EXPECT_GE(icon32.Box.Left, iconLeft);
    EXPECT_GT(icon32.Box.Height(), 16);
    EXPECT_LE(icon32.Box.Height(), 32);
    const TInk title = InkIn(pixel, TRect(textLeft32, r.Top, r.Right - 3, r.Top + 23), r.Right - 3);
    const TInk second =
        InkIn(pixel, TRect(textLeft32, r.Top + 24, r.Right - 3, r.Bottom), r.Right - 3);
    EXPECT_FALSE(title.Box.IsEmpty());
    EXPECT_NEAR(second.Box.Width(), measure.Canvas()->TextWidth(path), 3);
    ExpectTextColour(title.Darkest, row.Valid);
    ExpectTextColour(second.Darkest, row.Valid);
    firstLineRight[row.Tool] = title.Box.Right;
  }
  // The same title, once with "(无效)" after it.
  EXPECT_NEAR(firstLineRight[1] - firstLineRight[0], markWidth, 2);
}

// The bar's items: the 16-pixel icon at x 8, the caption 2 pixels right of it, and the selected
// item on the selection gradient.
TEST_F(FormMainTest, BarItemsShowIconAndCaption) {
  Open("UseTreeStyle=\"False\"",
       "<Pages Caption=\"g\">" + Tool("Shell", "/bin/sh") + Tool("Cat", "/bin/cat") + "</Pages>");
  auto* list = dynamic_cast<TLtListView*>(Form->OutLookBar()->Pages(0)->Controls(0));
  ASSERT_NE(list, nullptr);
  list->SetItemIndex(1);
  Driver.MoveTo(Form, 1, 1);
  Driver.Pump();
  auto pixel = [&](int x, int y) { return Driver.ClientPixel(list->Handle(), x, y) & 0xFFFFFF; };
  TBitmap measure;
  measure.Canvas()->Font()->Assign(list->Font());
  for (int i : {0, 1}) {
    SCOPED_TRACE(i);
    const TRect r = list->ItemRect(i);
    ASSERT_FALSE(r.IsEmpty());
    const int right = r.Right - 3;
    const TInk icon = InkIn(pixel, TRect(r.Left, r.Top, 8 + 16, r.Bottom), right);
    EXPECT_GE(icon.Box.Left, 8);
    EXPECT_LE(icon.Box.Height(), 16);
    EXPECT_FALSE(icon.Box.IsEmpty());
    const TInk caption = InkIn(pixel, TRect(8 + 16 + 2, r.Top, right, r.Bottom), right);
    EXPECT_NEAR(caption.Box.Width(), measure.Canvas()->TextWidth(i ? "Cat" : "Shell"), 3);
  }
  // The selected item's background lies between the gradient's two colours; the other's not.
  auto onGradient = [&](const TRect& r) {
    const TColor p = pixel(r.Right - 3, (r.Top + r.Bottom) / 2);
    for (int shift : {0, 8, 16}) {
      const int v = (p >> shift) & 0xFF, a = (SelectedToolColorA >> shift) & 0xFF,
                b = (SelectedToolColorB >> shift) & 0xFF;
      if (v < std::min(a, b) || v > std::max(a, b)) return false;
    }
    return true;
  };
  EXPECT_TRUE(onGradient(list->ItemRect(1)));
  EXPECT_FALSE(onGradient(list->ItemRect(0)));
}

TEST_F(FormMainTest, RowGeometry) {
  // The marks and icons of a 23-pixel row starting at x 0 line up at x 9.
  EXPECT_EQ(GroupMarkRect(TRect(0, 0, 200, 23), false), TRect(9, 7, 14, 16));
  EXPECT_EQ(GroupMarkRect(TRect(0, 0, 200, 23), true), TRect(7, 9, 16, 14));
  EXPECT_EQ(ToolIconLeft(TRect(0, 0, 200, 23)), 9);
  EXPECT_EQ(ToolIconLeft(TRect(2, 0, 200, 23)), 10);
}

TEST_F(FormMainTest, ClickOnAGroupTogglesItAndOnAToolDoesNot) {
  Open("UseTreeStyle=\"True\"", ThreeGroups);
  EXPECT_FALSE(Node(0)->Expanded());
  TRect r = Node(0)->DisplayRect();
  Driver.Click(Form->TreeView(), r.Left + 40, r.Top + 5);
  EXPECT_TRUE(Node(0)->Expanded());
  r = Node(0, 0)->DisplayRect();
  Driver.Click(Form->TreeView(), r.Left + 40, r.Top + 5);
  EXPECT_TRUE(Node(0)->Expanded());
  EXPECT_FALSE(Node(1)->Expanded());
  r = Node(0)->DisplayRect();
  Driver.Click(Form->TreeView(), r.Left + 40, r.Top + 5);
  EXPECT_FALSE(Node(0)->Expanded());
}

TEST_F(FormMainTest, SearchMatchesPathsByteWise) {
  Open("UseTreeStyle=\"True\"", ThreeGroups);
  struct Case {
    const char* Text;
    int Group, Tool;  // -1: nothing found
  } cases[] = {
      {"env", 2, 0},    {"ENV", -1, -1}, {"Shell", -1, -1},
      {"  cat ", 1, 0}, {"/bin/", 0, 0}, {"such", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    Form->TreeView()->SelectNode(nullptr);
    for (int g = 0; g < 3; ++g) Node(g)->SetExpanded(false);
    Enter(c.Text);
    if (c.Group < 0) {
      EXPECT_EQ(Form->TreeView()->Selected(), nullptr);
      for (int g = 0; g < 3; ++g) EXPECT_FALSE(Node(g)->Expanded());
    } else {
      EXPECT_EQ(Form->TreeView()->Selected(), Node(c.Group, c.Tool));
      EXPECT_TRUE(Node(c.Group)->Expanded());
    }
  }
  // Enter again finds the same tool; an empty text does nothing.
  Enter("bin");
  EXPECT_EQ(Form->TreeView()->Selected(), Node(0, 0));
  Enter("bin");
  EXPECT_EQ(Form->TreeView()->Selected(), Node(0, 0));
  Enter("   ");
  EXPECT_EQ(Form->TreeView()->Selected(), Node(0, 0));
}

TEST_F(FormMainTest, BarSearchOpensThePageAndSelectsTheItem) {
  Open("UseTreeStyle=\"False\"", ThreeGroups);
  TLtOutLookBar* bar = Form->OutLookBar();
  ASSERT_EQ(bar->PageCount(), 3);
  Enter("env");
  EXPECT_EQ(bar->ActivePageIndex(), 2);
  auto* list = dynamic_cast<TLtListView*>(bar->Pages(2)->Controls(0));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->ItemIndex(), 0);
  Enter("nothing-like-it");
  EXPECT_EQ(bar->ActivePageIndex(), 2);
}

TEST_F(FormMainTest, RebuildsSwitchPresentationsAndKeepEachGroupOnce) {
  Open("UseTreeStyle=\"False\"", ThreeGroups);
  TLtXmlDocument doc;
  doc.LoadFromFile(File);
  Form->BuildCatalogue(&doc);
  Form->BuildCatalogue(&doc);
  ASSERT_NE(Form->OutLookBar(), nullptr);
  EXPECT_EQ(Form->OutLookBar()->PageCount(), 3);
  EXPECT_EQ(Form->OutLookBar()->Pages(1)->Caption(), "编辑");
  Form->SetUseTreeStyle(true);
  Form->BuildCatalogue(&doc);
  EXPECT_EQ(Form->OutLookBar(), nullptr);
  ASSERT_NE(Form->TreeView(), nullptr);
  Node(0)->SetExpanded(true);
  Form->SetUseTreeStyle(false);
  Form->BuildCatalogue(&doc);
  Form->SetUseTreeStyle(true);
  Form->BuildCatalogue(&doc);
  EXPECT_EQ(Form->TreeView()->Items()->Count(), 3);
  for (int g = 0; g < 3; ++g) EXPECT_FALSE(Node(g)->Expanded());
  EXPECT_EQ(Form->WorkItems()->Count(), 4);
  Driver.Pump();
}

// --- launching ----------------------------------------------------------------------------------

TEST_F(FormMainTest, DoubleClicksStartToolsOrExplainWhyNot) {
  const std::string recorder = Dir / "rec tool";
  std::filesystem::copy_file(LT_RECORDER, recorder);
  chmod(recorder.c_str(), 0755);
  const std::string work = Dir / "work";
  std::filesystem::create_directory(work);
  Open("UseTreeStyle=\"True\"",
       "<Pages Caption=\"g\">" + Tool("Rec", recorder, work, "first --x") +
           Tool("Gone", "/no/such/tool") + Tool("BadDir", "/bin/true", "/no/such/dir") +
           Tool("Padded", " " + recorder + "\t", work, "second") + "</Pages>");
  Node(0)->SetExpanded(true);
  Driver.Pump();

  // A missing program: the warning, nothing started; a missing working
  // directory: the warning, then the start is tried.
  EXPECT_NE(BoxTextOfDoubleClick(Node(0, 1)).find("该文件不存在，执行命令无效"), std::string::npos);
  EXPECT_NE(BoxTextOfDoubleClick(Node(0, 2)).find("指定的工作目录无效"), std::string::npos);

  // A group: nothing at all.
  Form->TreeDblClick(Form->TreeView(), Node(0));
  EXPECT_EQ(Box(), nullptr);

  // The recorder, through a real double click on its row.
  const std::string cwd = std::filesystem::current_path().string();
  const TRect r = Node(0, 0)->DisplayRect();
  Driver.DoubleClick(Driver.ScreenPoint(Form->TreeView(), r.Left + 60, r.Top + 5).X,
                     Driver.ScreenPoint(Form->TreeView(), r.Left + 60, r.Top + 5).Y);
  const std::string rec = recorder + ".rec";
  // The recorder writes its record and exits; the launcher collects it from its loop.
  auto record = [&] {
    for (int i = 0; i < 500 && !std::filesystem::exists(rec); ++i) {
      LtFdWatches().PollNow();
      usleep(10000);
    }
    return ReadWholeFile(rec);
  };
  const std::string bytes = record();
  EXPECT_NE(bytes.find("A 5\nfirst\nA 3\n--x\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("C " + std::to_string(work.size()) + "\n" + work + "\n"), std::string::npos)
      << bytes;

  // A path with blanks around it is shown valid (the trimmed path exists), so it starts from the
  // trimmed path too, as in the bar.
  std::filesystem::remove(rec);
  Form->TreeDblClick(Form->TreeView(), Node(0, 3));
  EXPECT_NE(record().find("A 6\nsecond\n"), std::string::npos);
  std::filesystem::current_path(cwd);
}

// --- the colour panel ---------------------------------------------------------------------------

TEST_F(FormMainTest, ColourPanelWritesOnlyChangesAndKeepsTheRestOfTheFile) {
  Open("UseTreeStyle=\"True\" H=\"100\" S=\"150\" V=\"200\" Extra=\"keep\"", ThreeGroups);
  const std::string before = ReadWholeFile(File);
  // Open and close without a change; then move and move back: nothing written.
  Form->LtSpeedButton1Click(nullptr);
  EXPECT_TRUE(Form->ColorPanel()->Visible());
  EXPECT_EQ(Form->HueBar()->Position(), 100);
  EXPECT_EQ(Form->SaturationBar()->Position(), 105);
  EXPECT_EQ(Form->BrightnessBar()->Position(), 200);
  Form->LtSpeedButton1Click(nullptr);
  EXPECT_EQ(ReadWholeFile(File), before);
  Form->LtSpeedButton1Click(nullptr);
  Form->HueBar()->SetPosition(300);
  Form->HueBar()->SetPosition(100);
  Form->LtSpeedButton1Click(nullptr);
  EXPECT_EQ(ReadWholeFile(File), before);

  // An edit made elsewhere since start-up survives the panel's save.
  std::string edited = before;
  edited.replace(edited.find("Cat"), 3, "Dog");
  WriteWholeFile(File, edited);
  Form->LtSpeedButton1Click(nullptr);
  Form->HueBar()->SetPosition(250);
  Form->LtSpeedButton1Click(nullptr);
  std::string expected = edited;
  expected.replace(expected.find("H=\"100\""), 7, "H=\"250\"");
  EXPECT_EQ(ReadWholeFile(File), expected);
  EXPECT_EQ(Form->ColorScheme(), (TColorScheme{250, 150, 200}));

  // Brightness stays within its range.
  Form->BrightnessBar()->SetPosition(10);
  EXPECT_EQ(Form->BrightnessBar()->Position(), 146);
  Form->BrightnessBar()->SetPosition(400);
  EXPECT_EQ(Form->BrightnessBar()->Position(), 250);
}

// A stored saturation below 5 has no bar position; moving the hue alone neither shows nor
// saves another saturation.
TEST_F(FormMainTest, ColourPanelKeepsASaturationNoBarPositionStandsFor) {
  for (int saturation : {0, 4, 5, 255}) {
    SCOPED_TRACE(saturation);
    const std::string s = std::to_string(saturation);
    Open("UseTreeStyle=\"True\" H=\"0\" S=\"" + s + "\" V=\"146\"", ThreeGroups);
    Form->LtSpeedButton1Click(nullptr);
    Form->HueBar()->SetPosition(90);
    const TColor shown = SkinManagers.GetFrameColor();
    SkinManagers.ApplyHSV(90, saturation, 146);
    EXPECT_EQ(shown, SkinManagers.GetFrameColor()) << "applied while the panel is open";
    Form->LtSpeedButton1Click(nullptr);
    EXPECT_NE(ReadWholeFile(File).find("H=\"90\" S=\"" + s + "\" V=\"146\""), std::string::npos)
        << ReadWholeFile(File);
  }
}

// What the panel shows is what the next start shows: the saturation bar's
// position survives the file and a restart, pixel for pixel.
TEST_F(FormMainTest, SchemeFromThePanelLooksTheSameAfterARestart) {
  Open("UseTreeStyle=\"True\" H=\"0\" S=\"0\" V=\"146\"", ThreeGroups);
  Form->LtSpeedButton1Click(nullptr);
  Form->HueBar()->SetPosition(33);
  Form->SaturationBar()->SetPosition(60);
  Form->BrightnessBar()->SetPosition(231);
  Driver.Pump();
  auto live = Driver.CaptureWindow(Form->Handle());
  Form->LtSpeedButton1Click(nullptr);  // closes and saves
  Driver.Pump();
  auto closed = Driver.CaptureWindow(Form->Handle());

  SkinManagers.ApplyHSV(192, 180, 241);
  Reopen();
  auto restarted = Driver.CaptureWindow(Form->Handle());
  ASSERT_EQ(closed->Width(), restarted->Width());
  ASSERT_EQ(closed->Height(), restarted->Height());
  // The frame's title bar (the clock line below it changes with time).
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < closed->Width(); ++x)
      ASSERT_EQ(closed->Canvas()->Pixels(x, y), restarted->Canvas()->Pixels(x, y)) << x << "," << y;
  EXPECT_EQ(live->Canvas()->Pixels(30, 5), restarted->Canvas()->Pixels(30, 5));
  Form->LtSpeedButton1Click(nullptr);
  EXPECT_EQ(Form->SaturationBar()->Position(), 60);
  Form->LtSpeedButton1Click(nullptr);
}

// --- menu and tray ------------------------------------------------------------------------------

TEST_F(FormMainTest, MenuButtonAndTrayOpenTheSameMenu) {
  Open("UseTreeStyle=\"True\"", ThreeGroups);
  TLtMenuItem* root = Form->Menu()->Items();
  ASSERT_EQ(root->Count(), 7);
  const char* captions[] = {"关于", "帮助", "系统设置", "导入应用程序", "快速启动", "-", "退出"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(root->Items(i)->Caption(), captions[i]);
  ASSERT_EQ(root->Items(1)->Count(), 3);
  EXPECT_EQ(root->Items(1)->Items(0)->Caption(), "使用帮助");

  Driver.Click(Form->MenuButton(), 10, 10);
  EXPECT_NE(Form->Menu()->Window(), nullptr);
  // The tray's right button: the open menu closes first, then opens at the point.
  Form->TrayMouseDown(nullptr, mbRight, {}, 1200, 1000);
  Driver.Pump();
  ASSERT_NE(Form->Menu()->Window(), nullptr);
  Form->TrayMouseDown(nullptr, mbLeft, {}, 1200, 1000);
  EXPECT_NE(Form->Menu()->Window(), nullptr);
  Form->Menu()->CloseUp();

  // "退出" closes the window.
  Form->MenuItemClick(Form->ExitItem());
  Driver.Pump();
  EXPECT_FALSE(Form->Visible());
}

// --- bad input ----------------------------------------------------------------------------------

TEST_F(FormMainTest, OddToolsAreDrawnSearchedAndStartedWithoutHarm) {
  std::string many;
  for (int i = 0; i < 1000; ++i)
    many += Tool("t" + std::to_string(i), "/opt/many/tool" + std::to_string(i));
  const std::string longTitle(10000, 'x');
  Open("UseTreeStyle=\"True\"", "<Pages Caption=\"odd\">" + Tool("empty", "") +
                                    Tool("rel", "relative/prog") + Tool("bytes", "/tmp/\xff\xfe") +
                                    Tool(longTitle, "/dev/null") + Tool("dir", "/tmp") +
                                    "</Pages><Pages Caption=\"many\">" + many + "</Pages>");
  for (int g = 0; g < 2; ++g) Node(g)->SetExpanded(true);
  for (int t = 0; t < 5; ++t) {
    Form->TreeView()->BeginUpdate();
    Form->TreeView()->SelectNode(Node(0, t));
    Form->TreeView()->EndUpdate(true, true);
    Driver.Pump();
  }
  Enter("tool999");
  EXPECT_EQ(Form->TreeView()->Selected(), Node(1, 999));
  Enter("relative");
  EXPECT_EQ(Form->TreeView()->Selected(), Node(0, 1));
  // A relative path (from the launcher's directory), a device and a
  // directory are no program files: each is refused with the warning.
  for (int t : {1, 3, 4}) {
    EXPECT_NE(BoxTextOfDoubleClick(Node(0, t)).find("该文件不存在，执行命令无效"),
              std::string::npos)
        << t;
    EXPECT_EQ(Box(), nullptr);
  }

  Form->SetUseTreeStyle(false);
  TLtXmlDocument doc;
  doc.LoadFromFile(File);
  Form->BuildCatalogue(&doc);
  Driver.Pump();
  Enter("\xff");
  EXPECT_EQ(Form->OutLookBar()->ActivePageIndex(), 0);
  auto* list = dynamic_cast<TLtListView*>(Form->OutLookBar()->Pages(0)->Controls(0));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->ItemIndex(), 2);
  Form->ListViewDblClick(list, 0);  // empty path: nothing starts, no message
  EXPECT_EQ(Box(), nullptr);

  // The long list's scroll bar stands inside its right edge, as long as the
  // list, once the whole catalogue is in.
  Form->OutLookBar()->SetActivePageIndex(1);
  auto* manyList = dynamic_cast<TLtListView*>(Form->OutLookBar()->Pages(1)->Controls(0));
  ASSERT_NE(manyList, nullptr);
  TLtLessScrollBar* bar = nullptr;
  for (int i = 0; i < manyList->ControlCount(); ++i)
    if (auto* b = dynamic_cast<TLtLessScrollBar*>(manyList->Controls(i));
        b && b->Kind() == sbVertical)
      bar = b;
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->Visible());
  EXPECT_EQ(bar->Max(), 999);
  EXPECT_EQ(bar->Left() + bar->Width(), manyList->ClientRect().Right);
  EXPECT_EQ(bar->Height(), manyList->ClientRect().Height());
}

// --- pictures for the README (LT_UPDATE_DOCS=1) --------------------------------------------------

TEST_F(FormMainTest, PicturesForTheReadme) {
  const char* update = std::getenv("LT_UPDATE_DOCS");
  if (!update || std::string(update) != "1")
    GTEST_SKIP() << "LT_UPDATE_DOCS=1 renders the pictures";
  const std::string docs = std::string(LT_SOURCE_DIR) + "/docs/";
  const std::string groups =
      "<Pages Caption=\"常用工具\">" + Tool("终端", "/usr/bin/xterm") +
      Tool("文本编辑", "/usr/bin/gedit") + Tool("计算器", "/usr/bin/gnome-calculator") +
      "</Pages><Pages Caption=\"开发\">" + Tool("Shell", "/bin/sh") +
      Tool("Python", "/usr/bin/python3") + "</Pages><Pages Caption=\"网络\">" +
      Tool("Firefox", "/usr/bin/firefox") + "</Pages>";
  Open("UseTreeStyle=\"True\" H=\"192\" S=\"180\" V=\"241\"", groups);
  Enter("/bin/sh");
  Form->ClockLabel()->SetCaption("12月05日   星期六  09:30:00");
  Driver.Pump();
  EXPECT_EQ(Driver.SaveWindow(Form->Handle(), docs + "main-tree.png"), docs + "main-tree.png");
  Driver.Click(Form->MenuButton(), 10, 10);
  ASSERT_NE(Form->Menu()->Window(), nullptr);
  EXPECT_EQ(Driver.SaveWindow(Form->Menu()->Window()->Handle(), docs + "main-menu.png"),
            docs + "main-menu.png");
  Form->Menu()->CloseUp();

  Open("UseTreeStyle=\"False\" H=\"192\" S=\"180\" V=\"241\"", groups);
  Form->ClockLabel()->SetCaption("12月05日   星期六  09:30:00");
  Driver.Pump();
  EXPECT_EQ(Driver.SaveWindow(Form->Handle(), docs + "main-bar.png"), docs + "main-bar.png");

  Open("UseTreeStyle=\"True\" H=\"20\" S=\"150\" V=\"230\"", groups);
  Form->LtSpeedButton1Click(nullptr);
  Form->ClockLabel()->SetCaption("12月05日   星期六  09:30:00");
  Driver.Pump();
  EXPECT_EQ(Driver.SaveWindow(Form->Handle(), docs + "main-recoloured.png"),
            docs + "main-recoloured.png");
}
