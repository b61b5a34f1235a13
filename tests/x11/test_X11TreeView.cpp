// The catalogue tree on a real X desktop, driven by real pointer input: the wheel scrolls it,
// dragging the thumb scrolls it, holding the lower arrow repeats, a click selects a tool and
// its row grows to two lines, a double click toggles a group; and the window then shows
// exactly the pixels the headless backend draws for the same state.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/backend/headless/TestDriver.h"
#include "platform/backend/x11/X11Backend.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowSystem.h"
#include "tests/x11/support_X11Barrier.h"
#include "tests/x11/support_XSession.h"
#include "views/LtTreeView.h"

namespace {

const std::string kTitle = "岚途树视图测试";

// The test form: a tree of 6 groups with 8 tools each, rows 23 pixels and the selected tool
// 46, in a borderless window. Built the same way on both backends.
struct TTreeForm {
  TForm* Form = nullptr;
  TLtTreeView* Tree = nullptr;
  std::vector<TLtTreeNode*> Groups;

  TTreeForm() {
    Form = new TForm(nullptr);
    Form->AfterConstruction();
    Form->SetBorderStyle(bsNone);
    Form->SetCaption(kTitle);
    Form->SetBounds(200, 150, 245, 300);
    Form->SetColor(clWhite);
    Tree = new TLtTreeView(Form);
    Tree->SetBounds(5, 5, 235, 290);
    Tree->SetParent(Form);
    Tree->SetItemHeight(23);
    Tree->SetSelectHeight(46);
    Tree->BeginUpdate();
    for (int g = 0; g < 6; ++g) {
      TLtTreeNode* group = Tree->Items()->AddChild(nullptr, "工具组 " + std::to_string(g + 1));
      for (int t = 0; t < 8; ++t)
        Tree->Items()->AddChild(group,
                                "工具 " + std::to_string(g + 1) + "-" + std::to_string(t + 1));
      group->SetExpanded(true);
      Groups.push_back(group);
    }
    Tree->EndUpdate(true, true);
  }
};

// A window's pf32bit pixels as 0x00RRGGBB, rows top-down.
std::vector<uint32_t> Pixels(const TBitmap& Bmp) {
  const auto* bits = Bmp.Bits();
  return PictureRgb(
      std::vector<uint8_t>(bits, bits + static_cast<size_t>(Bmp.Width()) * Bmp.Height() * 4),
      Bmp.Width(), Rect(0, 0, Bmp.Width(), Bmp.Height()));
}

// What a run leaves behind, to be rebuilt headlessly.
struct TTreeState {
  std::vector<bool> Expanded;
  int SelectedGroup = -1, SelectedTool = -1;
  int TopIndex = 0;
};

class X11TreeViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LT_REQUIRE_XSESSION(session);
    if (!ToolInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    FSession = session;
    std::string error;
    FBackend = TX11Backend::Create(session->DisplayName().c_str(), error);
    ASSERT_TRUE(FBackend) << error;
    LtSetBackend(FBackend.get());
    Application->Initialize();
    FView = std::make_unique<TTreeForm>();
    Application->SetMainForm(FView->Form);
  }
  void TearDown() override { EndX(); }
  void EndX() {
    if (FView) {
      Application->SetMainForm(nullptr);
      FView->Form->Free();
      FView.reset();
    }
    FBarrier.reset();
    if (FBackend) {
      LtResetWindowSystem();
      LtSetBackend(nullptr);
      FBackend.reset();
    }
  }
  void Pump() {
    FBackend->WaitEvents(FBackend->NowMs() + 5);
    LtProcessAllMessages();
  }
  bool Wait(const std::function<bool()>& cond, int timeoutMs = 15000) {
    return WaitUntil(cond, timeoutMs, [this] { Pump(); });
  }
  // Every event the server had for the tree's window so far has been handled (see TX11Barrier).
  bool Barrier() {
    if (!FBarrier) FBarrier = std::make_unique<TX11Barrier>(FBackend->Connection());
    return FBarrier->PassAfterWindowManager(FSession->Probe(), [this] { Pump(); });
  }
  int Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return RunToolPumping(args, [this] { Pump(); });
  }
  XWin Window() { return static_cast<XWin>(LtSurfaceOfWindow(FView->Form->Handle())); }
  // A point of the tree (its client coordinates) on the screen, as X has placed the window.
  TPoint OnScreen(int X, int Y) {
    TRect w = ClientRect(FSession->Probe(), Window());
    return Point(w.Left + FView->Tree->Left() + X, w.Top + FView->Tree->Top() + Y);
  }
  int MoveTo(TPoint P) {
    return Xdotool({"mousemove", "--sync", std::to_string(P.X), std::to_string(P.Y)});
  }

  TXSession* FSession = nullptr;
  std::unique_ptr<TX11Backend> FBackend;
  std::unique_ptr<TTreeForm> FView;
  std::unique_ptr<TX11Barrier> FBarrier;
};

TEST_F(X11TreeViewTest, RealInputScrollsSelectsAndTogglesAndThePixelsMatchTheHeadlessRendering) {
  TLtTreeView* tree = FView->Tree;
  TLtLessScrollBar* bar = tree->VertScrollBar();
  FView->Form->Show();
  ASSERT_TRUE(Wait([&] { return WindowViewable(FSession->Probe(), Window()); }));
  ASSERT_EQ(Xdotool({"windowactivate", "--sync", std::to_string(Window())}), 0);
  ASSERT_TRUE(bar->Visible()) << "54 rows overflow the page";
  const int lastTop = tree->VisibleCount() - tree->PageCount() + 1;

  // The wheel: three notches towards the user, three rows down.
  ASSERT_EQ(MoveTo(OnScreen(80, 100)), 0);
  // Notches need no pause between them (the tool's default would wait 100 ms after each).
  ASSERT_EQ(Xdotool({"click", "--repeat", "3", "--delay", "0", "5"}), 0);
  EXPECT_TRUE(Wait([&] { return tree->TopIndex() == 3; }, 5000)) << tree->TopIndex();
  ASSERT_EQ(Xdotool({"click", "--repeat", "3", "--delay", "0", "4"}), 0);
  EXPECT_TRUE(Wait([&] { return tree->TopIndex() == 0; }, 5000)) << tree->TopIndex();

  // Dragging the thumb: to the bottom of the track shows the last page, back to the top the first.
  bar->UpdateLayout();
  const TPoint thumb =
      bar->Part(TLtLessScrollBar::kThumb).Rect.CenterPoint() + Point(bar->Left(), bar->Top());
  const TPoint from = OnScreen(thumb.X, thumb.Y);
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(from.X), std::to_string(from.Y),
                     "mousedown", "1", "mousemove", "--sync", std::to_string(from.X),
                     std::to_string(from.Y + 60), "mousemove", "--sync", std::to_string(from.X),
                     std::to_string(from.Y + 400), "mouseup", "1"}),
            0);
  EXPECT_TRUE(Wait([&] { return tree->TopIndex() == lastTop; }, 5000))
      << tree->TopIndex() << " of " << lastTop;
  bar->UpdateLayout();
  const TPoint low =
      bar->Part(TLtLessScrollBar::kThumb).Rect.CenterPoint() + Point(bar->Left(), bar->Top());
  const TPoint back = OnScreen(low.X, low.Y);
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(back.X), std::to_string(back.Y),
                     "mousedown", "1", "mousemove", "--sync", std::to_string(back.X),
                     std::to_string(back.Y - 400), "mouseup", "1"}),
            0);
  EXPECT_TRUE(Wait([&] { return tree->TopIndex() == 0; }, 5000)) << tree->TopIndex();

  // Holding the lower arrow: one row at once, then more after half a second, until released.
  const TRect arrow = bar->Part(TLtLessScrollBar::kSecondArrow).Rect;
  ASSERT_EQ(
      MoveTo(OnScreen(bar->Left() + arrow.CenterPoint().X, bar->Top() + arrow.CenterPoint().Y)), 0);
  ASSERT_EQ(Xdotool({"mousedown", "1"}), 0);
  EXPECT_TRUE(Wait([&] { return tree->TopIndex() >= 1; }, 5000));
  EXPECT_TRUE(Wait([&] { return tree->TopIndex() >= 5; }, 5000)) << "the arrow did not repeat";
  ASSERT_EQ(Xdotool({"mouseup", "1"}), 0);
  ASSERT_TRUE(Barrier());
  const int held = tree->TopIndex();
  // Time itself is the point here: a repeat that outlived the release would have fired within
  // this long.
  Wait([] { return false; }, 300);
  EXPECT_EQ(tree->TopIndex(), held) << "the repeat goes on after the release";
  ASSERT_EQ(Xdotool({"click", "--repeat", "30", "--delay", "0", "4"}), 0);
  ASSERT_TRUE(Wait([&] { return tree->TopIndex() == 0; }, 5000));

  // A click on a tool selects it and its row grows to two lines.
  TLtTreeNode* tool = FView->Groups[0]->GetItem(2);  // row 3
  // Past the double-click time since the last press, so that this click is a single one.
  Wait([] { return false; }, 600);
  ASSERT_EQ(MoveTo(OnScreen(80, tool->DisplayRect().Top + 10)), 0);
  ASSERT_EQ(Xdotool({"click", "1"}), 0);
  ASSERT_TRUE(Wait([&] { return tree->Selected() == tool; }, 5000));
  EXPECT_EQ(tool->DisplayRect().Height(), 46);
  EXPECT_EQ(FView->Groups[0]->GetItem(3)->DisplayRect().Top, tool->DisplayRect().Bottom);

  // A double click on a group toggles it. (The group above the tall row: its first click
  // selects the group, the tool shrinks back, and the rows below it move up.)
  TLtTreeNode* group = FView->Groups[0];
  const int groupTop = group->DisplayRect().Top;
  // Past the double-click time since the click on the tool, so that only the next two pair.
  Wait([] { return false; }, 600);
  ASSERT_EQ(MoveTo(OnScreen(80, groupTop + 10)), 0);
  // The two clicks must fall within the double-click time: 80 ms apart keeps them well inside
  // it, the tool's default delay too close to it on a loaded machine.
  ASSERT_EQ(Xdotool({"click", "--repeat", "2", "--delay", "80", "1"}), 0);
  EXPECT_TRUE(Wait([&] { return !group->Expanded(); }, 5000)) << "the group did not collapse";

  // The state as it stands, then the pointer away so that nothing is hot.
  ASSERT_EQ(Xdotool({"mousemove", "--sync", "2", "2"}), 0);
  ASSERT_TRUE(Barrier());
  TTreeState state;
  for (TLtTreeNode* g : FView->Groups) state.Expanded.push_back(g->Expanded());
  for (size_t g = 0; g < FView->Groups.size(); ++g) {
    if (FView->Groups[g] == tree->Selected()) state.SelectedGroup = static_cast<int>(g);
    for (int t = 0; t < FView->Groups[g]->Count(); ++t)
      if (FView->Groups[g]->GetItem(t) == tree->Selected()) {
        state.SelectedGroup = static_cast<int>(g);
        state.SelectedTool = t;
      }
  }
  EXPECT_EQ(state.SelectedGroup, 0) << "the double-clicked group is selected";
  state.TopIndex = tree->TopIndex();
  const TRect win = ClientRect(FSession->Probe(), Window());
  ASSERT_EQ(win.Width(), 245);
  ASSERT_EQ(win.Height(), 300);
  // What the screen shows once it has caught up with the window's last paint.
  std::vector<uint32_t> shown;
  EXPECT_TRUE(Wait(
      [&] {
        shown = Screenshot(FSession->Probe(), win);
        return CountDifferences(shown, Pixels(*LtWindowPixels(FView->Form->Handle()))) == 0;
      },
      5000))
      << "the screen does not show the window's pixels";
  EndX();

  // The same state drawn headlessly.
  std::vector<uint32_t> headless;
  {
    TLtTestDriver driver;
    TTreeForm view;
    view.Tree->BeginUpdate();
    for (size_t g = 0; g < view.Groups.size(); ++g) view.Groups[g]->SetExpanded(state.Expanded[g]);
    if (state.SelectedGroup >= 0) {
      TLtTreeNode* g = view.Groups[static_cast<size_t>(state.SelectedGroup)];
      view.Tree->SelectNode(state.SelectedTool >= 0 ? g->GetItem(state.SelectedTool) : g);
    }
    view.Tree->EndUpdate(true, true);
    view.Form->Show();
    view.Tree->VertScrollBar()->SetPosition(state.TopIndex);
    driver.Pump();
    headless = Pixels(*driver.CaptureWindow(view.Form->Handle()));
    view.Form->Free();
  }
  ASSERT_EQ(shown.size(), 245u * 300u);
  ASSERT_EQ(headless.size(), shown.size());
  EXPECT_EQ(CountDifferences(shown, headless), 0u)
      << "the window differs from the headless rendering";
}

}  // namespace
