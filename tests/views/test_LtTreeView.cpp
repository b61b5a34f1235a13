#include "views/LtTreeView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/headless/TestDriver.h"
#include "platform/gfx/TextDraw.h"
#include "platform/ui/Forms.h"
#include "skin/LtCommonFuncs.h"
#include "skin/LtSkinManager.h"

namespace {

using Strings = std::vector<std::string>;
const TColor kBack = RGB(226, 234, 240);

std::string Name(TLtTreeNode* Node) {
  return Node != nullptr ? Node->Text() : "nil";
}

// A form holding one 200 x 200 tree with rows 20 pixels tall, and a record
// of what the tree tells its host.
class TreeViewTest : public testing::Test {
 protected:
  void SetUp() override {
    Form = new TForm(nullptr);
    Form->SetBounds(100, 100, 320, 320);
    Form->SetColor(kBack);
    Tree = new TLtTreeView(Form);
    Tree->SetBounds(10, 10, 200, 200);
    Tree->SetParent(Form);
    Tree->SetItemHeight(20);
    Tree->OnChange = [this](TObject*, TLtTreeNode* Node) {
      Events.push_back("change " + Name(Node));
    };
    Tree->OnDblClick = [this](TObject*, TLtTreeNode* Node) {
      Events.push_back("dblclick " + Name(Node));
    };
    Tree->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int X, int Y) {
      Events.push_back("mousedown " + std::to_string(X) + "," + std::to_string(Y));
    };
    Form->Show();
    Driver.Pump();
  }
  void TearDown() override { delete Form; }

  // Groups "g0".. each holding Tools tools "g0.t0".., every group expanded.
  std::vector<TLtTreeNode*> Build(int Groups, int Tools, bool Expanded = true) {
    std::vector<TLtTreeNode*> groups;
    Tree->BeginUpdate();
    for (int g = 0; g < Groups; ++g) {
      TLtTreeNode* group = Tree->Items()->AddChild(nullptr, "g" + std::to_string(g));
      for (int t = 0; t < Tools; ++t)
        Tree->Items()->AddChild(group, "g" + std::to_string(g) + ".t" + std::to_string(t));
      group->SetExpanded(Expanded);
      groups.push_back(group);
    }
    Tree->EndUpdate(true, true);
    Driver.Pump();
    return groups;
  }
  Strings VisibleTexts() {
    Strings out;
    for (int i = 0; i < Tree->VisibleCount(); ++i) out.push_back(Tree->VisibleNode(i)->Text());
    return out;
  }
  // A single click in the tree's client coordinates, far enough from the
  // previous one not to make a double click.
  void ClickAt(int X, int Y) {
    Driver.Advance(1000);
    Driver.Click(Tree, X, Y);
  }
  std::unique_ptr<TBitmap> Shot() {
    Driver.Pump();
    auto shot = Driver.CaptureWindow(Form->Handle());
    Origin = Driver.ClientOriginInWindow(Form->Handle()) + Point(Tree->Left(), Tree->Top());
    return shot;
  }
  // A pixel of the tree in its client coordinates.
  TColor At(TBitmap& Shot, int X, int Y) {
    return Shot.Canvas()->Pixels(Origin.X + X, Origin.Y + Y) & 0xFFFFFF;
  }
  // The area the next paint will draw, in the tree's client coordinates.
  TRegion Dirty() {
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(Tree->Handle(), rgn, false);
    TRegion out = *rgn;
    DeleteObject(rgn);
    return out;
  }

  TLtTestDriver Driver;
  TForm* Form = nullptr;
  TLtTreeView* Tree = nullptr;
  TPoint Origin;
  Strings Events;
};

}  // namespace

// --- nodes and the visible list ------------------------------------------------------------------

TEST_F(TreeViewTest, TheVisibleListFollowsExpansionAndKeepsInnerStates) {
  TLtTreeNodes* items = Tree->Items();
  TLtTreeNode* a = items->AddChild(nullptr, "a");
  TLtTreeNode* a1 = items->AddChild(a, "a1");
  TLtTreeNode* a1x = items->AddChild(a1, "a1x");
  TLtTreeNode* a2 = items->AddChild(a, "a2");
  TLtTreeNode* b = items->AddChild(nullptr, "b");
  EXPECT_EQ(items->Count(), 2);
  EXPECT_EQ(items->GetItem(1), b);
  EXPECT_EQ(items->GetItem(2), nullptr);
  EXPECT_EQ(items->GetItem(-1), nullptr);
  EXPECT_EQ(a->GetItem(1), a2);
  EXPECT_EQ(a->GetItem(2), nullptr);
  EXPECT_EQ(a1x->Level(), 2);
  EXPECT_EQ(a1x->Parent(), a1);
  EXPECT_EQ(VisibleTexts(), (Strings{"a", "b"}));

  a1->SetExpanded(true);  // inside a collapsed parent: remembered, not shown
  EXPECT_EQ(VisibleTexts(), (Strings{"a", "b"}));
  a->SetExpanded(true);
  EXPECT_EQ(VisibleTexts(), (Strings{"a", "a1", "a1x", "a2", "b"}));
  a->SetExpanded(false);
  EXPECT_EQ(VisibleTexts(), (Strings{"a", "b"}));
  a->SetExpanded(true);
  EXPECT_EQ(VisibleTexts(), (Strings{"a", "a1", "a1x", "a2", "b"})) << "a1 comes back expanded";

  // A leaf cannot be expanded, and trying repaints nothing.
  Driver.Pump();
  b->SetExpanded(true);
  EXPECT_FALSE(b->Expanded());
  EXPECT_TRUE(Dirty().IsEmpty());

  // Clearing a node's children collapses it.
  a1->Clear();
  EXPECT_EQ(a1->Count(), 0);
  EXPECT_FALSE(a1->Expanded());
  EXPECT_EQ(VisibleTexts(), (Strings{"a", "a1", "a2", "b"}));
}

TEST_F(TreeViewTest, DefaultsOfANewView) {
  TLtTreeView tree(nullptr);
  EXPECT_EQ(tree.Width(), 120);
  EXPECT_EQ(tree.Height(), 100);
  EXPECT_EQ(tree.ItemHeight(), 17);
  EXPECT_EQ(tree.PageCount(), 100 / 17);
  EXPECT_EQ(tree.RowCount(), 5);
  EXPECT_EQ(tree.SelectHeight(), 0);
  EXPECT_EQ(tree.ScrollBars(), ssBoth);
  EXPECT_TRUE(tree.ShowSelected());
  EXPECT_FALSE(tree.ShowExpand());
  EXPECT_TRUE(tree.FrameVisible());
  EXPECT_EQ(tree.FrameColor(), 11117733);
  EXPECT_TRUE(tree.UseFrameSkin());
  EXPECT_EQ(tree.BkgrndStyle(), VS_Fill);
  EXPECT_TRUE(tree.DoubleBuffered());
  EXPECT_EQ(tree.HotIndex(), -1);
  EXPECT_FALSE(tree.VertScrollBar()->Visible());
  EXPECT_FALSE(tree.HorzScrollBar()->Visible());
  EXPECT_EQ(tree.VertScrollBar()->Kind(), sbVertical);
  EXPECT_TRUE(SkinManagers.FindPart("SkinForm")->HasControl(&tree));
  tree.SetUseFrameSkin(false);
  EXPECT_FALSE(SkinManagers.FindPart("SkinForm")->HasControl(&tree));
  tree.SetUseFrameSkin(true);
  EXPECT_TRUE(SkinManagers.FindPart("SkinForm")->HasControl(&tree));
}

// A node added out of sight changes no row: the layout stays, only its
// parent's row repaints (it may now draw itself as expandable), and it shows
// once its branch opens. One added in sight lays the list out again.
TEST_F(TreeViewTest, ANodeAddedOutOfSightRepaintsOnlyItsParentsRow) {
  std::vector<TLtTreeNode*> groups = Build(3, 1, false);
  TLtTreeNode* inner = Tree->Items()->AddChild(groups[2]->GetItem(0), "g2.t0.x");
  groups[2]->GetItem(0)->SetExpanded(true);  // inside the collapsed g2: remembered only
  Driver.Pump();
  ASSERT_TRUE(Dirty().IsEmpty());

  Tree->Items()->AddChild(groups[1], "g1.t1");
  EXPECT_EQ(VisibleTexts(), (Strings{"g0", "g1", "g2"}));
  EXPECT_EQ(Dirty(), TRegion(Rect(0, 20, 199, 40)));
  Driver.Pump();
  Tree->Items()->AddChild(inner, "g2.t0.x.y");  // its parent is out of sight too: nothing repaints
  EXPECT_TRUE(Dirty().IsEmpty());

  groups[1]->SetExpanded(true);
  EXPECT_EQ(VisibleTexts(), (Strings{"g0", "g1", "g1.t0", "g1.t1", "g2"}));
  Tree->Items()->AddChild(groups[1], "g1.t2");
  EXPECT_EQ(VisibleTexts(), (Strings{"g0", "g1", "g1.t0", "g1.t1", "g1.t2", "g2"}));
  groups[2]->SetExpanded(true);
  EXPECT_EQ(VisibleTexts(),
            (Strings{"g0", "g1", "g1.t0", "g1.t1", "g1.t2", "g2", "g2.t0", "g2.t0.x"}));
}

// --- layouts -------------------------------------------------------------------------------------

TEST_F(TreeViewTest, UniformRowsAndTheBarAppearWhenTheListOverflows) {
  Build(2, 3);  // 8 rows fit in 10
  EXPECT_EQ(Tree->PageCount(), 10);
  EXPECT_FALSE(Tree->VertScrollBar()->Visible());
  EXPECT_EQ(Tree->Row(0), Rect(0, 0, 199, 20));
  EXPECT_EQ(Tree->Row(9), Rect(0, 180, 199, 200));

  Tree->Items()->AddChild(Tree->Items()->GetItem(1), "g1.t3");
  Tree->Items()->AddChild(Tree->Items()->GetItem(1), "g1.t4");
  Tree->Items()->AddChild(Tree->Items()->GetItem(1), "g1.t5");  // 11 rows
  TLtLessScrollBar* bar = Tree->VertScrollBar();
  ASSERT_TRUE(bar->Visible());
  // Inside the one-pixel frame, at the right.
  EXPECT_EQ(bar->BoundsRect(), Rect(183, 1, 199, 199));
  EXPECT_EQ(bar->Max(), 10);
  EXPECT_EQ(bar->PageSize(), 10);
  EXPECT_EQ(Tree->Row(0), Rect(0, 0, 183, 20)) << "rows end before the bar";

  // The wheel scrolls one row; on the last page it pushes the bar to its end.
  Driver.MoveTo(Tree, 50, 50);
  Driver.Wheel(-120);
  EXPECT_EQ(Tree->TopIndex(), 1);
  EXPECT_EQ(bar->Position(), 1);
  Driver.Wheel(-120);
  EXPECT_EQ(Tree->TopIndex(), 1);
  EXPECT_EQ(bar->Position(), 1) << "Max 10 less page 10 plus 1: already there";
  Driver.Wheel(120);
  EXPECT_EQ(Tree->TopIndex(), 0);
  Driver.Wheel(120);
  EXPECT_EQ(Tree->TopIndex(), 0);

  // Collapsing while scrolled to the bottom brings the page back with it.
  Driver.Wheel(-120);
  Tree->Items()->GetItem(1)->SetExpanded(false);
  EXPECT_FALSE(bar->Visible());
  EXPECT_EQ(Tree->TopIndex(), 0);
  EXPECT_EQ(Tree->GetNodeAt(Point(50, 30))->Text(), "g0.t0");
}

TEST_F(TreeViewTest, TheSelectedLeafGrowsInTheVariableHeightLayout) {
  Tree->SetItemHeight(23);
  Tree->SetSelectHeight(46);
  auto groups = Build(3, 3);  // 12 rows
  EXPECT_TRUE(Tree->VariableLayout());
  // No selection: 200 div 23 + 1 = 9 rows a page.
  EXPECT_EQ(Tree->PageCount(), 9);
  EXPECT_EQ(Tree->Row(0), Rect(1, 1, 183, 24));
  EXPECT_EQ(Tree->Row(2), Rect(1, 47, 183, 70));

  ClickAt(50, 30);  // g0.t0
  ASSERT_EQ(Name(Tree->Selected()), "g0.t0");
  EXPECT_EQ(Events, (Strings{"change g0.t0", "mousedown 50,30"}));
  EXPECT_EQ(Tree->PageCount(), (200 - 46) / 23 + 1 + 1);
  EXPECT_EQ(Tree->Row(1), Rect(1, 24, 183, 70)) << "the selected leaf is two rows tall";
  EXPECT_EQ(Tree->Row(2), Rect(1, 70, 183, 93)) << "rows below move down by one row";
  EXPECT_EQ(Tree->VisibleNode(1)->DisplayRect(), Tree->Row(1));

  ClickAt(50, 10);  // a group keeps its height when selected
  EXPECT_EQ(Name(Tree->Selected()), "g0");
  EXPECT_EQ(Tree->Row(1), Rect(1, 24, 183, 47));
  EXPECT_EQ(Tree->PageCount(), 200 / 23 + 1);

  // Scrolling lays the page out again from the new top.
  Tree->VertScrollBar()->SetPosition(2);
  EXPECT_EQ(Tree->TopIndex(), 2);
  EXPECT_EQ(Tree->VisibleNode(2)->DisplayRect(), Rect(1, 1, 183, 24));
  // The bar's range is count with a page of PageCount: the last top row is
  // count - PageCount + 1.
  EXPECT_EQ(Tree->VertScrollBar()->Max(), 12);
  Tree->VertScrollBar()->SetPosition(100);
  EXPECT_EQ(Tree->TopIndex(), 12 - Tree->PageCount() + 1);
}

TEST_F(TreeViewTest, WithoutAVerticalBarTheWheelStillScrollsTheRows) {
  Tree->SetScrollBars(ssNone);
  Build(2, 5);  // 12 rows, 10 a page
  EXPECT_FALSE(Tree->VertScrollBar()->Visible());
  Driver.MoveTo(Tree, 50, 50);
  Driver.Wheel(-120);
  Driver.Wheel(-120);
  Driver.Wheel(-120);
  EXPECT_EQ(Tree->TopIndex(), 2) << "down to the last page, not past it";
  EXPECT_EQ(Tree->GetNodeAt(Point(50, 10))->Text(), "g0.t1");
  Driver.Wheel(120);
  EXPECT_EQ(Tree->TopIndex(), 1);

  // With a bar allowed but hidden (everything fits) the wheel does nothing.
  Tree->SetScrollBars(ssBoth);
  Tree->Items()->GetItem(1)->SetExpanded(false);
  EXPECT_EQ(Tree->TopIndex(), 0);
  Driver.Wheel(-120);
  EXPECT_EQ(Tree->TopIndex(), 0);
}

// --- mouse ---------------------------------------------------------------------------------------

TEST_F(TreeViewTest, ClicksSelectDeselectAndScroll) {
  auto groups = Build(1, 3);  // 4 rows, no bar
  ClickAt(50, 30);
  EXPECT_EQ(Name(Tree->Selected()), "g0.t0");
  EXPECT_TRUE(Tree->Selected()->Selected());
  ClickAt(50, 30);   // the same node again: no change event
  ClickAt(50, 150);  // below the last node without a bar: nothing selected
  EXPECT_EQ(Tree->Selected(), nullptr);
  EXPECT_FALSE(groups[0]->GetItem(0)->Selected());
  EXPECT_EQ(Events, (Strings{"change g0.t0", "mousedown 50,30", "mousedown 50,30", "change nil",
                             "mousedown 50,150"}));

  // With the bar: a click below the boundary row scrolls one row and selects
  // the page's last node.
  Tree->Clear(true);
  Build(2, 5);  // 12 rows, 10 a page
  Events.clear();
  Tree->SetHeight(205);  // leaves 5 pixels below the last full row
  Driver.Pump();
  ClickAt(50, 202);
  EXPECT_EQ(Tree->TopIndex(), 1);
  EXPECT_EQ(Name(Tree->Selected()), Tree->VisibleNode(10)->Text());
  EXPECT_EQ(Events, (Strings{"change g1.t3", "mousedown 50,202"}));

  // A click on a group left of its expand zone toggles it and still selects it.
  Tree->Clear(true);
  Tree->SetShowExpand(true);
  groups = Build(2, 2);
  Events.clear();
  ClickAt(5, 10);  // zone of g0: x 3 .. 12
  EXPECT_FALSE(groups[0]->Expanded());
  EXPECT_EQ(Tree->Selected(), groups[0]);
  EXPECT_EQ(Events, (Strings{"change g0", "mousedown 5,10"}));
  ClickAt(30, 10);  // right of the zone: only selects
  EXPECT_FALSE(groups[0]->Expanded());
}

TEST_F(TreeViewTest, DoubleClicksToggleGroupsAndNameTheNode) {
  auto groups = Build(2, 2);
  const TPoint group = Driver.ScreenPoint(Tree, 60, 10), leaf = Driver.ScreenPoint(Tree, 60, 30);
  Driver.Advance(1000);
  Driver.DoubleClick(group.X, group.Y);
  EXPECT_FALSE(groups[0]->Expanded());
  EXPECT_EQ(Events, (Strings{"change g0", "mousedown 60,10", "dblclick g0"}))
      << "no second mouse-down for the double click";
  Driver.Advance(1000);
  Driver.DoubleClick(group.X, group.Y);
  EXPECT_TRUE(groups[0]->Expanded());

  Events.clear();
  Driver.Advance(1000);
  Driver.DoubleClick(leaf.X, leaf.Y);
  EXPECT_EQ(Events, (Strings{"change g0.t0", "mousedown 60,30", "dblclick g0.t0"}));
  EXPECT_FALSE(groups[0]->GetItem(0)->Expanded());

  Events.clear();
  Driver.Advance(1000);
  const TPoint empty = Driver.ScreenPoint(Tree, 60, 150);
  Driver.DoubleClick(empty.X, empty.Y);
  EXPECT_EQ(Events, (Strings{"change nil", "mousedown 60,150"}))
      << "a double click on no node names nothing";
}

TEST_F(TreeViewTest, WithoutShowSelectedClicksSelectSilentlyAndDrawNoHighlight) {
  Build(1, 3);
  Tree->SetShowSelected(false);
  auto before = Shot();
  ClickAt(50, 30);
  EXPECT_EQ(Name(Tree->Selected()), "g0.t0");
  EXPECT_EQ(Events, (Strings{"mousedown 50,30"}));
  auto after = Shot();
  for (int y = 20; y < 40; ++y)
    for (int x = 1; x < 199; ++x) ASSERT_EQ(At(*after, x, y), At(*before, x, y)) << x << "," << y;
}

TEST_F(TreeViewTest, HotTrackingRepaintsOnlyTheTwoRowsInvolved) {
  Build(1, 5);
  Driver.MoveTo(Tree, 50, 30);
  EXPECT_EQ(Tree->HotIndex(), 1);
  EXPECT_TRUE(Tree->VisibleNode(1)->Hot());
  Driver.Pump();
  ASSERT_TRUE(Dirty().IsEmpty());
  // Straight to the window, so that the dirty area can be read before the
  // paint that would clear it.
  Tree->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(50, 70));
  EXPECT_EQ(Tree->HotIndex(), 3);
  EXPECT_FALSE(Tree->VisibleNode(1)->Hot());
  EXPECT_TRUE(Tree->VisibleNode(3)->Hot());
  EXPECT_EQ(Dirty(), TRegion(Rect(0, 20, 199, 40)).Union(TRegion(Rect(0, 60, 199, 80))));
  Driver.Pump();
  Tree->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(60, 75));  // same row: nothing
  EXPECT_TRUE(Dirty().IsEmpty());
  Tree->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(60, 150));  // below the last node
  EXPECT_EQ(Tree->HotIndex(), -1);
  EXPECT_EQ(Dirty(), TRegion(Rect(0, 60, 199, 80)));
  Driver.Pump();
  Driver.MoveTo(Tree, 50, 30);
  Driver.LeaveWindows();
  EXPECT_EQ(Tree->HotIndex(), -1);
  EXPECT_FALSE(Tree->VisibleNode(1)->Hot());
}

// --- painting ------------------------------------------------------------------------------------

TEST_F(TreeViewTest, PaintsBackgroundFrameSelectionAndExpandBoxFromTheSkin) {
  Tree->SetShowExpand(true);
  TLtTreeNode* group = Tree->Items()->AddChild(nullptr, "");
  TLtTreeNode* leaf = Tree->Items()->AddChild(group, "");
  Tree->Items()->AddChild(nullptr, "");
  group->SetExpanded(true);
  ClickAt(50, 30);
  ASSERT_EQ(Tree->Selected(), leaf);
  auto shot = Shot();

  const TColor client = ColorToRGB(SkinManagers.GetClientColor()) & 0xFFFFFF;
  EXPECT_EQ(At(*shot, 100, 150), client);
  TLtControlSkinManager* form = SkinManagers.FindPart("SkinForm");
  const TColor frame = MixColor(form->GetPixel(0, 6), form->GetPixel(1, 6), 67) & 0xFFFFFF;
  for (TPoint p : {Point(0, 0), Point(0, 100), Point(199, 199), Point(100, 0), Point(100, 199),
                   Point(199, 50)})
    EXPECT_EQ(At(*shot, p.X, p.Y), frame) << p.X << "," << p.Y;

  // The highlight of row 1 (y 20 .. 40): three slices of the "Menu" image.
  TBitmap expected(200, 20, pf32bit);
  expected.Canvas()->FillSolidRect(Rect(0, 0, 200, 20), client);
  TLtControlSkinManager* menu = SkinManagers.FindPart("Menu");
  const int mw = menu->PartWidth();
  menu->DrawPart(expected.Canvas(), Rect(0, 18, 6, 38), Rect(3, 0, 10, 20));
  menu->DrawPart(expected.Canvas(), Rect(3, 18, 5, 38), Rect(10, 0, 191, 20));
  menu->DrawPart(expected.Canvas(), Rect(mw - 6, 18, mw, 38), Rect(191, 0, 197, 20));
  for (int y = 0; y < 20; ++y)
    for (int x = 1; x < 199; ++x)
      ASSERT_EQ(At(*shot, x, 20 + y), expected.Canvas()->Pixels(x, y) & 0xFFFFFF) << x << "," << y;

  // The expand boxes: g (expanded) shows a minus, the childless second root none.
  const TColor pen = RGB(153, 153, 204);
  EXPECT_EQ(At(*shot, 3, 5), pen);  // box (3, 5) - (12, 14)
  EXPECT_EQ(At(*shot, 11, 13), pen);
  EXPECT_EQ(At(*shot, 5, 9), pen) << "the minus";
  EXPECT_EQ(At(*shot, 10, 9), 0xFFFFFF) << "line ends are left out";
  EXPECT_EQ(At(*shot, 7, 7), 0xFFFFFF) << "no vertical bar while expanded";
  EXPECT_EQ(At(*shot, 3, 45), client) << "a root without children has no box";
  group->SetExpanded(false);
  shot = Shot();
  EXPECT_EQ(At(*shot, 7, 7), pen) << "the plus while collapsed";
  EXPECT_EQ(At(*shot, 7, 12), 0xFFFFFF);
}

TEST_F(TreeViewTest, AnAmpersandInANameIsShownAsItIs) {
  // Eight ampersands: read as mnemonics they would draw as four.
  Tree->Items()->AddChild(nullptr, "&&&&&&&&");
  auto shot = Shot();
  const TColor back = At(*shot, 150, 10);
  int right = -1;
  for (int x = 1; x < 199; ++x)
    for (int y = 1; y < 20; ++y)
      if (At(*shot, x, y) != back) right = x;
  TCanvas* canvas = Tree->Canvas();
  canvas->Font()->Assign(Tree->Font());
  const int textLeft = 3 + 2;  // a root without images: glyph edge 3, two pixels on
  EXPECT_GT(right, textLeft + canvas->TextWidth("&&&&&&&"));
}

TEST_F(TreeViewTest, OnDrawNodeGetsTheBufferAndCanReplaceTheDrawing) {
  Build(1, 2);
  std::vector<std::pair<std::string, TRect>> calls;
  Tree->OnDrawNode = [&](TObject*, TBitmap* Buffer, TLtTreeNode* Item, const TRect& R,
                         bool Selected, bool& Default) {
    calls.push_back({Item->Text() + (Selected ? "*" : ""), R});
    if (Item->Text() == "g0.t1") {
      Buffer->Canvas()->FillSolidRect(R, RGB(200, 10, 20));
      Default = false;
    }
  };
  ClickAt(50, 30);
  Driver.Pump();
  calls.clear();
  Tree->Invalidate();
  auto shot = Shot();
  EXPECT_EQ(calls, (std::vector<std::pair<std::string, TRect>>{{"g0", Rect(0, 0, 199, 20)},
                                                               {"g0.t0*", Rect(0, 20, 199, 40)},
                                                               {"g0.t1", Rect(0, 40, 199, 60)}}));
  EXPECT_EQ(At(*shot, 100, 50), RGB(200, 10, 20));
  EXPECT_EQ(At(*shot, 198, 50), RGB(200, 10, 20)) << "nothing drawn over it";
}

// --- updates -------------------------------------------------------------------------------------

TEST_F(TreeViewTest, UpdatesNestAndAnExtraEndUpdateIsHarmless) {
  Tree->BeginUpdate();
  Tree->BeginUpdate();
  TLtTreeNode* a = Tree->Items()->AddChild(nullptr, "a");
  TLtTreeNode* b = Tree->Items()->AddChild(nullptr, "b");
  Tree->SelectNode(a);
  Tree->SelectNode(b);
  Tree->EndUpdate(true, true);
  EXPECT_EQ(Tree->UpdateCount(), 1);
  EXPECT_EQ(Tree->VisibleCount(), 0) << "not rebuilt while an update is open";
  Tree->EndUpdate(true, true);
  EXPECT_EQ(Tree->UpdateCount(), 0);
  EXPECT_EQ(VisibleTexts(), (Strings{"a", "b"}));
  EXPECT_FALSE(a->Selected());
  EXPECT_TRUE(b->Selected());
  EXPECT_EQ(Tree->Selected(), b);

  Tree->EndUpdate(false, false);
  EXPECT_EQ(Tree->UpdateCount(), 0);
  Tree->BeginUpdate();
  EXPECT_EQ(Tree->UpdateCount(), 1);
  Tree->EndUpdate(false, true);
}

// --- bad input -----------------------------------------------------------------------------------

TEST_F(TreeViewTest, RemovingTheSelectedAndHotNodeUnderThePointer) {
  auto groups = Build(2, 3);
  ClickAt(50, 30);
  Driver.MoveTo(Tree, 50, 30);
  TLtTreeNode* victim = Tree->Selected();
  ASSERT_EQ(Name(victim), "g0.t0");
  ASSERT_EQ(Tree->HotIndex(), 1);
  delete victim;
  EXPECT_EQ(Tree->Selected(), nullptr);
  EXPECT_EQ(Tree->HotIndex(), -1);
  EXPECT_EQ(groups[0]->Count(), 2);
  EXPECT_EQ(VisibleTexts(), (Strings{"g0", "g0.t1", "g0.t2", "g1", "g1.t0", "g1.t1", "g1.t2"}));
  Driver.MoveTo(Tree, 52, 31);
  Driver.Pump();
  EXPECT_EQ(Tree->HotIndex(), 1);
  EXPECT_EQ(Name(Tree->VisibleNode(1)), "g0.t1");

  // A whole group with the selected child in it.
  ClickAt(50, 30);
  ASSERT_EQ(Name(Tree->Selected()), "g0.t1");
  groups[0]->Clear();
  EXPECT_EQ(Tree->Selected(), nullptr);
  EXPECT_EQ(VisibleTexts(), (Strings{"g0", "g1", "g1.t0", "g1.t1", "g1.t2"}));
  Driver.MoveTo(Tree, 50, 70);
  ClickAt(50, 70);
  EXPECT_EQ(Name(Tree->Selected()), "g1.t1");
}

TEST_F(TreeViewTest, ClearingTheViewInsideItsOwnHandlers) {
  Build(2, 3);
  Tree->OnChange = [&](TObject*, TLtTreeNode*) { Tree->Clear(true); };
  ClickAt(50, 30);
  EXPECT_EQ(Tree->Selected(), nullptr);
  EXPECT_EQ(Tree->VisibleCount(), 0);
  Driver.Pump();

  Build(2, 3);
  Tree->OnChange = nullptr;
  Tree->OnDblClick = [&](TObject*, TLtTreeNode*) { Tree->Items()->Clear(); };
  const TPoint p = Driver.ScreenPoint(Tree, 50, 30);
  Driver.Advance(1000);
  Driver.DoubleClick(p.X, p.Y);
  EXPECT_EQ(Tree->Items()->Count(), 0);
  EXPECT_EQ(Tree->Selected(), nullptr);

  Build(2, 3);
  int drawn = 0;
  Tree->OnDrawNode = [&](TObject*, TBitmap*, TLtTreeNode*, const TRect&, bool, bool&) {
    ++drawn;
    Tree->Items()->Clear();
  };
  Tree->Invalidate();
  Driver.Pump();
  EXPECT_EQ(drawn, 1) << "the paint stops at the first node once the list is gone";
  EXPECT_EQ(Tree->VisibleCount(), 0);
  Tree->OnDrawNode = nullptr;
  ClickAt(50, 30);
  EXPECT_EQ(Tree->Selected(), nullptr);
}

TEST_F(TreeViewTest, LookupsOutsideTheListAnswerNothing) {
  Build(1, 2);
  EXPECT_EQ(Tree->VisibleNode(3), nullptr);
  EXPECT_EQ(Tree->VisibleNode(-1), nullptr);
  EXPECT_EQ(Tree->GetNodeAt(Point(50, 70)), nullptr) << "a row with no node";
  EXPECT_EQ(Tree->GetNodeAt(Point(-5, 10)), nullptr);
  EXPECT_EQ(Tree->GetNodeAt(Point(50, 500)), nullptr);
  EXPECT_EQ(Tree->Row(99), TRect());
  // Selecting a node of another view is refused.
  TLtTreeView other(nullptr);
  TLtTreeNode* stranger = other.Items()->AddChild(nullptr, "x");
  Tree->SelectNode(stranger);
  EXPECT_EQ(Tree->Selected(), nullptr);
  EXPECT_FALSE(stranger->Selected());
  EXPECT_EQ(Tree->Items()->AddChild(stranger, "y"), nullptr)
      << "a parent from another view is refused";
  EXPECT_EQ(stranger->Count(), 0);
  // A zero row height is taken as one pixel rather than dividing by zero.
  Tree->SetItemHeight(0);
  EXPECT_EQ(Tree->ItemHeight(), 1);
}

// --- narrow repaints and the skin
// -----------------------------------------------------------------

TEST_F(TreeViewTest, ChangesRepaintOnlyWhatTheyTouch) {
  Build(1, 3);
  ClickAt(50, 30);
  Driver.Pump();
  Tree->VisibleNode(2)->SetText("renamed");
  EXPECT_EQ(Dirty(), TRegion(Rect(0, 40, 199, 60)));
  Driver.Pump();
  Tree->VisibleNode(2)->SetData(7);
  EXPECT_TRUE(Dirty().IsEmpty());

  // A selection change in the uniform layout: the two rows.
  Tree->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 70));
  Tree->Perform(WM_LBUTTONUP, 0, MAKELPARAM(50, 70));
  EXPECT_EQ(Name(Tree->Selected()), "g0.t2");
  EXPECT_EQ(Dirty(), TRegion(Rect(0, 20, 199, 40)).Union(TRegion(Rect(0, 60, 199, 80))));
  Driver.Pump();

  // The frame: four strips three pixels wide.
  Tree->SetFrameColor(clRed);
  EXPECT_EQ(Dirty(), TRegion(Rect(0, 0, 200, 200)).Subtract(TRegion(Rect(3, 3, 197, 197))));
  Driver.Pump();
  Tree->SetFrameColor(clRed);
  EXPECT_TRUE(Dirty().IsEmpty()) << "no change, no repaint";

  // Recolouring the skin repaints the view.
  int h = 0, s = 0, v = 0;
  SkinManagers.GetCurrentHSV(h, s, v);
  SkinManagers.ApplyHSV((h + 40) % 360, s, v);
  EXPECT_EQ(Dirty(), TRegion(Rect(0, 0, 200, 200)));
  SkinManagers.ApplyHSV(h, s, v);
}

TEST_F(TreeViewTest, PlainColoursABackgroundPictureAndNodeImages) {
  Build(1, 2);
  Tree->SetUseFrameSkin(false);
  Tree->SetFrameColor(RGB(10, 20, 30));
  auto shot = Shot();
  EXPECT_EQ(At(*shot, 100, 150), 0xFFFFFF);
  EXPECT_EQ(At(*shot, 0, 100), RGB(10, 20, 30));

  // A tiled picture; the selected row is pulled halfway to the highlight.
  TBitmap picture(8, 8);
  picture.Canvas()->FillSolidRect(Rect(0, 0, 8, 8), RGB(100, 150, 200));
  Tree->SetBackGround(&picture);
  ClickAt(50, 30);
  shot = Shot();
  EXPECT_EQ(At(*shot, 150, 150), RGB(100, 150, 200));
  const TColor hl = ColorToRGB(clHighlight);
  auto half = [](int c, int k) { return k + (c - k) * 50 / 100; };
  EXPECT_EQ(At(*shot, 150, 22),
            RGB(half(100, GetRValue(hl)), half(150, GetGValue(hl)), half(200, GetBValue(hl))));
  Tree->SetBkgrndStyle(VS_None);
  shot = Shot();
  EXPECT_EQ(At(*shot, 150, 150), 0xFFFFFF);

  // Images: 16 pixels in rows of 20 are centred vertically, three pixels in
  // from the indentation of a leaf.
  TImageList images(nullptr);
  images.SetSize(16, 16);
  TBitmap red(16, 16);
  red.Canvas()->FillSolidRect(Rect(0, 0, 16, 16), RGB(220, 30, 30));
  images.Add(&red);
  Tree->SetBackGround(nullptr);
  Tree->SetImages(&images);
  EXPECT_EQ(Tree->ImageWidth(), 16);
  Tree->VisibleNode(2)->SetImageIndex(0);  // g0.t1 in row 2, level 1
  Tree->Invalidate();
  shot = Shot();
  const int x0 = 6 + 3, y0 = 40 + 2;
  EXPECT_EQ(At(*shot, x0, y0), RGB(220, 30, 30));
  EXPECT_EQ(At(*shot, x0 + 15, y0 + 15), RGB(220, 30, 30));
  EXPECT_NE(At(*shot, x0 + 16, y0 + 8), RGB(220, 30, 30));
  EXPECT_NE(At(*shot, x0 + 8, y0 - 1), RGB(220, 30, 30));
  // The expand zone of a group grows by the image width.
  EXPECT_EQ(Tree->VisibleNode(0)->GetExpandRect().Right, 3 + 16);
}

// The picture in the README: a tree as the launcher shows it, the selected
// tool two rows tall with its path on the second line, scrolled down a little.
TEST(TreeViewPicture, ATreeWithATwoLineRowAndAScrolledBar) {
  TLtTestDriver driver;
  auto* form = new TForm(nullptr);
  form->AfterConstruction();
  form->SetBorderStyle(bsNone);
  form->SetBounds(100, 100, 245, 262);
  form->SetColor(SkinManagers.GetClientColor());
  auto* tree = new TLtTreeView(form);
  tree->SetBounds(8, 8, 229, 246);
  tree->SetParent(form);
  tree->SetItemHeight(23);
  tree->SetSelectHeight(46);
  tree->SetShowExpand(true);
  const std::vector<std::pair<std::string, std::vector<std::string>>> catalogue = {
      {"常用工具", {"记事本", "计算器", "终端", "文件管理器", "截图工具", "画图"}},
      {"开发工具", {"代码编辑器", "调试器", "版本管理"}},
      {"网络工具", {"浏览器", "下载工具"}}};
  TLtTreeNode* selected = nullptr;
  tree->BeginUpdate();
  for (const auto& [group, tools] : catalogue) {
    TLtTreeNode* g = tree->Items()->AddChild(nullptr, group);
    for (const std::string& t : tools) {
      TLtTreeNode* n = tree->Items()->AddChild(g, t);
      if (t == "截图工具") selected = n;
    }
    g->SetExpanded(true);
  }
  tree->SelectNode(selected);
  tree->EndUpdate(true, true);
  // The host draws the selected tool itself: the highlight, its title and,
  // on the second line, the program it starts.
  tree->OnDrawNode = [&](TObject*, TBitmap* Buffer, TLtTreeNode* Item, const TRect& R,
                         bool Selected, bool& Default) {
    if (!Selected) return;
    Default = false;
    TCanvas* c = Buffer->Canvas();
    LtDrawMenuSelection(SkinManagers.GetPart("Menu", nullptr), c,
                        Rect(3, R.Top, R.Right - 2, R.Bottom));
    c->Font()->Assign(tree->Font());
    c->Brush()->SetStyle(bsClear);
    const int left = R.Left + Item->Level() * 6 + 14;
    TRect line1 = Rect(left, R.Top, R.Right, R.Top + 23),
          line2 = Rect(left, R.Top + 23, R.Right, R.Bottom);
    c->Font()->SetColor(clWhite);
    DrawText(c, Item->Text(), line1, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    c->Font()->SetColor(RGB(220, 232, 244));
    DrawText(c, "/usr/bin/gnome-screenshot", line2, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  };
  form->Show();
  tree->VertScrollBar()->SetPosition(2);
  driver.Pump();

  EXPECT_EQ(tree->TopIndex(), 2);
  EXPECT_TRUE(tree->VertScrollBar()->Visible());
  EXPECT_EQ(selected->DisplayRect().Height(), 46);
  EXPECT_EQ(tree->GetNodeAt(Point(60, selected->DisplayRect().Top + 40)), selected);

  const char* update = std::getenv("LT_UPDATE_DOCS");
  if (update != nullptr && std::string(update) == "1") {
    const std::string path = std::string(LT_SOURCE_DIR) + "/docs/view-tree.png";
    EXPECT_EQ(driver.SaveWindow(form->Handle(), path), path);
  }
  delete form;
}
