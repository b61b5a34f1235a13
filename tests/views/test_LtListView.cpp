/*
 * Exercises TLtListView, a list of 17-pixel rows with an optional column header, through a fixture
 * that puts a 200 by 125 list on a test form and records each index its OnChange reports. The
 * tests drive it with simulated mouse, wheel and key input through Driver. They then read back
 * geometry (Rows, HeadRect, CellRect), scroll state (TopIndex and the two bars) and pixels
 * captured by Shot. Pixels are compared against reference bitmaps painted from the same skin
 * parts. A second fixture adds a visible header with three columns, and later tests cover
 * out-of-range input, handlers that clear the list mid-event, BeginUpdate/EndUpdate batching,
 * resizing and a derived view.
 */
#include "views/LtListView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/LtLessScrollBar.h"
#include "skin/LtCommonFuncs.h"
#include "skin/LtSkinManager.h"
#include "tests/views/support_ViewTest.h"

namespace {

// 200 x 125: seven 17-pixel rows (y 0..119) and a 6-pixel band below them.
class ListViewTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    List = new TLtListView(Form);
    List->SetBounds(10, 10, 200, 125);
    List->SetParent(Form);
    // Changes receives every index OnChange reports, and the tests compare it against the exact
    // sequence of selections they expect.
    List->OnChange = [this](TObject*, int I) { Changes.push_back(I); };
    Driver.Pump();
  }

  // Appends Count items after any already present, captioned from "Item 0" upward; captions
  // restart at 0 on each call, so repeated calls give duplicate captions.
  void Fill(int Count) {
    for (int i = 0; i < Count; ++i)
      List->ListItems()->Add()->SetCaption("Item " + std::to_string(i));
  }
  // A point in the middle of row K.
  void ClickRow(int K) { Driver.Click(List, 50, 17 * K + 8); }

  // Row K spans y 17K to 17K + 17, so ClickRow's y of 17K + 8 always lands inside row K.
  TLtListView* List = nullptr;
  std::vector<int> Changes;
};

}  // namespace

// A list without SetBounds is 100 by 120, and 120 / 17 gives the 7 whole rows of PageCount with
// one pixel left over.
TEST_F(ListViewTest, StartsEmptyWithSeventeenPixelRowsAndNoBar) {
  auto* fresh = new TLtListView(Form);
  EXPECT_EQ(fresh->ItemHeight(), 17);
  EXPECT_EQ(fresh->ItemIndex(), -1);
  EXPECT_FALSE(fresh->ColumnVisible());
  EXPECT_EQ(fresh->Width(), 100);
  EXPECT_EQ(fresh->Height(), 120);
  EXPECT_EQ(fresh->PageCount(), 7);
  EXPECT_FALSE(fresh->VertBar()->Visible());
  EXPECT_FALSE(fresh->HorzBar()->Visible());
  EXPECT_EQ(fresh->Selected(), nullptr);
  EXPECT_EQ(fresh->Color(), clWhite);
  EXPECT_TRUE(fresh->DoubleBuffered());
  // Creating the list registers it with the TabControl skin part, and the check after delete shows
  // that deleting it unregisters it.
  EXPECT_TRUE(SkinManagers.FindPart("TabControl")->HasControl(fresh));
  EXPECT_FALSE(SkinManagers.FindPart("Menu")->HasControl(fresh)) << "the Menu part is only held";
  delete fresh;
  EXPECT_FALSE(SkinManagers.FindPart("TabControl")->HasControl(fresh));
}

TEST_F(ListViewTest, BarShowsOnceTheItemsOverflowThePage) {
  // 125 / 17 = 7 whole rows with a 6-pixel band left, so seven items fit and the eighth brings the
  // bar.
  ASSERT_EQ(List->PageCount(), 7);
  Fill(7);
  EXPECT_FALSE(List->VertBar()->Visible());
  EXPECT_EQ(List->Rows().front(), Rect(0, 0, 199, 17));
  List->ListItems()->Add();
  EXPECT_TRUE(List->VertBar()->Visible());
  // Max is the last item index (8 items give 7) and PageSize is the 7 whole rows.
  EXPECT_EQ(List->VertBar()->Max(), 7);
  EXPECT_EQ(List->VertBar()->PageSize(), 7);
  EXPECT_EQ(List->VertBar()->BoundsRect(), Rect(184, 0, 200, 125)) << "aligned right, 16 wide";
  EXPECT_EQ(List->Rows().front(), Rect(0, 0, 183, 17)) << "rows stop at the bar";
  // The seventh row runs from 6 * 17 = 102 to 119, leaving the band at 119 to 125 empty.
  EXPECT_EQ(List->Rows().back(), Rect(0, 102, 183, 119));

  // Scrolled down, cleared and refilled with fewer than a page: back at the top, bar gone.
  Fill(20);
  // Fill(20) on top of eight items gives 28, so position 10 is in range and TopIndex follows the
  // bar.
  List->VertBar()->SetPosition(10);
  EXPECT_EQ(List->TopIndex(), 10);
  List->ListItems()->Clear();
  Fill(3);
  EXPECT_EQ(List->TopIndex(), 0);
  EXPECT_FALSE(List->VertBar()->Visible());
}

TEST_F(ListViewTest, PaintsStripesTheSkinnedSelectionAndTheClientColour) {
  Fill(5);
  List->SetItemIndex(2);
  const TViewShot s = Shot(List);
  // Even rows and the area below the items use the skin's client colour; odd rows use the stripe
  // colour RGB(207, 230, 239).
  const TColor client = Rgb(SkinManagers.GetClientColor());
  // Right of the centred captions every row shows its background alone.
  const int x0 = 150, x1 = 199;
  for (int k : {0, 4})
    EXPECT_TRUE(s.All(Rect(x0, 17 * k, x1, 17 * k + 17), client)) << "even row " << k;
  for (int k : {1, 3})
    EXPECT_TRUE(s.All(Rect(x0, 17 * k, x1, 17 * k + 17), RGB(207, 230, 239))) << "odd row " << k;
  EXPECT_TRUE(s.All(Rect(0, 85, 200, 125), client)) << "below the items";

  // The selected row is the Menu image's cell (3, 18)-(5, 38) stretched over the row, to its
  // right edge.
  TBitmap ref(200, 125);
  // The reference is filled with the client colour first, so the stretched Menu cell is compared
  // over the same background the view uses.
  ref.Canvas()->FillSolidRect(Rect(0, 0, 200, 125), client);
  SkinManagers.FindPart("Menu")->DrawPart(ref.Canvas(), Rect(3, 18, 5, 38), Rect(0, 34, 200, 51));
  EXPECT_TRUE(s.Same(Rect(x0, 34, 200, 51), ref));
  // Keeps the test from passing if the reference and the shot both show only background.
  EXPECT_NE(s.At(x0, 34), client);

  // The stripe follows the item, not the row: scrolled by one, item 1 is on row 0.
  Fill(10);
  // After Fill(10) there are 15 items; with TopIndex 1 row k shows item k + 1, so rows 0 and 2
  // hold odd items 1 and 3, and row 3 holds even item 4. The sampled x range stops at 180, short
  // of the bar at 184.
  List->VertBar()->SetPosition(1);
  const TViewShot scrolled = Shot(List);
  EXPECT_TRUE(scrolled.All(Rect(x0 - 20, 0, 180, 17), RGB(207, 230, 239))) << "item 1";
  EXPECT_TRUE(scrolled.All(Rect(x0 - 20, 34, 180, 51), RGB(207, 230, 239))) << "item 3";
  EXPECT_TRUE(scrolled.All(Rect(x0 - 20, 51, 180, 68), client)) << "item 4";
}

TEST_F(ListViewTest, WithoutTheSkinTheSelectionIsSolidOrAGradient) {
  Fill(3);
  List->SetUseSkin(false);
  // With the skin and odd striping off, unselected rows show only Color (white), so the selected
  // row's fill can be checked on its own.
  List->SetShowOddColor(false);
  List->SetSelectedColorStart(RGB(200, 40, 40));
  // Equal start and end colours make the selection gradient a solid fill.
  List->SetSelectedColorEnd(RGB(200, 40, 40));
  List->SetItemIndex(1);
  TViewShot s = Shot(List);
  EXPECT_TRUE(s.All(Rect(150, 17, 200, 34), RGB(200, 40, 40)));
  EXPECT_TRUE(s.All(Rect(150, 0, 200, 17), clWhite)) << "Color fills without the skin";

  List->SetSelectedColorEnd(RGB(0, 0, 200));
  s = Shot(List);
  // Style 5 runs from the start colour at the right-most column towards the end colour.
  TBitmap ref(200, 125);
  // The reference uses GradientFill with the same two colours over the selected row; the view must
  // match it pixel for pixel from x 150 to 199.
  GradientFill(ref.Canvas(), Rect(0, 17, 200, 34), LtGradientHorizontal, 1, RGB(200, 40, 40),
               RGB(0, 0, 200));
  EXPECT_TRUE(s.Same(Rect(150, 17, 200, 34), ref));
  EXPECT_EQ(s.At(199, 20), RGB(200, 40, 40));
}

TEST_F(ListViewTest, ClicksSelectAndReportOnlyRealChanges) {
  Fill(3);
  std::vector<int> clicks;
  List->OnClick = [&](TObject*, int I) { clicks.push_back(I); };
  // Far enough apart in time not to make double clicks.
  for (int k : {1, 1, 0}) {
    ClickRow(k);
    Driver.Advance(1000);
  }
  // The repeated click on row 1 reports no second change, so OnChange fires only when the index
  // differs, while OnClick fires for all three clicks.
  EXPECT_EQ(Changes, (std::vector<int>{1, 0}));
  EXPECT_EQ(clicks, (std::vector<int>{1, 1, 0}));
  EXPECT_TRUE(List->Focused());
  // Below the last row with the bar hidden the selection stays.
  Driver.Click(List, 50, 80);
  EXPECT_EQ(List->ItemIndex(), 0);
  EXPECT_EQ(Changes.size(), 2u);
}

TEST_F(ListViewTest, ClickBelowTheRowsScrollsOneRowWhenTheBarShows) {
  Fill(20);
  // Twenty items show the bar, which makes the 6-pixel band under row 6 a scroll target.
  ClickRow(2);
  Driver.Click(List, 50, 122);  // the band below the seventh row
  // The click scrolls by one row and selects the item now on the last row: TopIndex 1 + 6 = 7.
  EXPECT_EQ(List->TopIndex(), 1);
  EXPECT_EQ(List->ItemIndex(), 7) << "the last row of the new page";
  EXPECT_EQ(Changes, (std::vector<int>{2, 7}));
}

TEST_F(ListViewTest, DraggingFollowsThePointerRowByRow) {
  Fill(20);
  Driver.MoveTo(List, 50, 8);
  Driver.Press();
  // After the press at y 8 selects row 0, y 12 stays on row 0 and y 30 repeats row 1. Only the row
  // changes at y 25, 42 and 60 are reported, giving 1, 2 and 3.
  for (int y : {12, 25, 30, 42, 60}) Driver.MoveTo(List, 50, y);
  Driver.Release();
  EXPECT_EQ(Changes, (std::vector<int>{0, 1, 2, 3}));

  // Past the bottom each move scrolls one row.
  Changes.clear();
  // y 110 is row 6 (110 / 17 = 6). The moves to y 123 and 124 fall in the band below the rows;
  // each scrolls by one and selects the new last row, 7 and then 8.
  Driver.MoveTo(List, 50, 110);
  Driver.Press();
  Driver.MoveTo(List, 50, 123);
  Driver.MoveTo(List, 50, 124);
  Driver.Release();
  EXPECT_EQ(List->TopIndex(), 2);
  EXPECT_EQ(Changes, (std::vector<int>{6, 7, 8}));

  // TopIndex is now 2, so the press on row 0 selects item 2 and the later move to y 60 is ignored.
  List->SetCanMouseDownMove(false);
  Changes.clear();
  Driver.MoveTo(List, 50, 8);
  Driver.Press();
  Driver.MoveTo(List, 50, 60);
  Driver.Release();
  EXPECT_EQ(Changes, (std::vector<int>{2})) << "only the press selects";
}

TEST_F(ListViewTest, KeysMoveTheSelectionAndScrollByTheRules) {
  Fill(30);
  List->SetFocus();
  // Going from -1 to 0 is itself a change. That is why the final count equals the 25 steps: 24
  // keyed changes plus this one.
  List->SetItemIndex(0);
  struct Step {
    int Key;
    int Index, Top;
  };
  // Down past row 6 scrolls so the item sits on the last row (7 - 6 = 1); Up scrolls only once the
  // item leaves the top. End selects 29 with top 29 - 6 = 23. Next and Prior move the index and
  // the top together by the 7-row page, clamped to the largest top (30 - 7 = 23) and to 0.
  const Step steps[] = {
      {VK_DOWN, 1, 0},   {VK_DOWN, 2, 0},    {VK_DOWN, 3, 0},  {VK_DOWN, 4, 0},   {VK_DOWN, 5, 0},
      {VK_DOWN, 6, 0},   {VK_DOWN, 7, 1},    {VK_UP, 6, 1},    {VK_UP, 5, 1},     {VK_UP, 4, 1},
      {VK_UP, 3, 1},     {VK_UP, 2, 1},      {VK_UP, 1, 1},    {VK_UP, 0, 0},     {VK_UP, 0, 0},
      {VK_END, 29, 23},  {VK_HOME, 0, 0},    {VK_NEXT, 7, 7},  {VK_NEXT, 14, 14}, {VK_NEXT, 21, 21},
      {VK_NEXT, 23, 23}, {VK_PRIOR, 16, 16}, {VK_PRIOR, 9, 9}, {VK_PRIOR, 2, 2},  {VK_PRIOR, 0, 0},
  };
  int n = 0;
  for (const Step& st : steps) {
    Driver.Key(st.Key);
    EXPECT_EQ(List->ItemIndex(), st.Index) << "step " << n;
    EXPECT_EQ(List->TopIndex(), st.Top) << "step " << n;
    ++n;
  }
  // One OnChange per real change: every step but the second Up at the top.
  EXPECT_EQ(Changes.size(), std::size(steps));
}

TEST_F(ListViewTest, SetItemIndexScrollsOnlyPastTheRowBelowThePage) {
  Fill(20);
  List->SetItemIndex(7);  // one row below the page: stays
  EXPECT_EQ(List->TopIndex(), 0);
  // Index 8 lies past that extra row, so the list scrolls to put it on the last row: 8 - 6 = 2.
  List->SetItemIndex(8);
  EXPECT_EQ(List->TopIndex(), 2) << "item 8 sits on the last row";
  List->SetItemIndex(8);
  EXPECT_EQ(Changes, (std::vector<int>{7, 8})) << "the same index again fires nothing";
  List->SetItemIndex(0);
  EXPECT_EQ(List->TopIndex(), 2) << "above the page nothing scrolls";
}

TEST_F(ListViewTest, WheelScrollsOneRowAndStopsAtTheEnds) {
  Fill(10);
  List->SetFocus();
  Driver.MoveTo(List, 50, 50);
  // A wheel delta of -120 scrolls down by one row.
  Driver.Wheel(-120);
  EXPECT_EQ(List->TopIndex(), 1);
  Driver.Wheel(-120);
  Driver.Wheel(-120);
  Driver.Wheel(-120);
  // With 10 items the largest TopIndex is 10 - 7 = 3, so the fourth notch does nothing and the bar
  // position stays in step.
  EXPECT_EQ(List->TopIndex(), 3) << "the last page";
  EXPECT_EQ(List->VertBar()->Position(), 3);
  Driver.Wheel(120);
  EXPECT_EQ(List->TopIndex(), 2);
  List->ListItems()->Clear();
  Fill(3);
  Driver.Wheel(-120);
  EXPECT_EQ(List->TopIndex(), 0) << "everything fits";
}

TEST_F(ListViewTest, DoubleClickOnARowReportsTheSelection) {
  Fill(3);
  std::vector<int> dbl;
  List->OnDblClick = [&](TObject*, int I) { dbl.push_back(I); };
  // Driver.DoubleClick takes screen coordinates, so the client point is converted with
  // ClientToScreen.
  Driver.DoubleClick(List->ClientToScreen(Point(50, 25)).X, List->ClientToScreen(Point(50, 25)).Y);
  // y 100 is in row 5, beyond the three items, so no OnDblClick fires.
  Driver.DoubleClick(List->ClientToScreen(Point(50, 100)).X,
                     List->ClientToScreen(Point(50, 100)).Y);
  EXPECT_EQ(dbl, (std::vector<int>{1})) << "below the items nothing";
}

TEST_F(ListViewTest, OwnerDrawingGetsTheRowAndCanReplaceTheCaption) {
  Fill(3);
  std::vector<TRect> rects;
  // Each call gets the row rectangle inset to x 2 to 199. Clearing Default for item 1 suppresses
  // its caption, while its stripe background is still painted.
  List->OnDrawItem = [&](TObject*, TLtListItem* Item, TRect R, bool& Default) {
    rects.push_back(R);
    if (Item->Index() == 1) {
      List->Buffer()->Canvas()->FillSolidRect(Rect(R.Left, R.Top, R.Left + 10, R.Bottom), clRed);
      Default = false;
    }
  };
  const TViewShot s = Shot(List);
  EXPECT_EQ(rects,
            (std::vector<TRect>{Rect(2, 0, 199, 17), Rect(2, 17, 199, 34), Rect(2, 34, 199, 51)}));
  EXPECT_TRUE(s.All(Rect(2, 17, 12, 34), clRed));
  EXPECT_TRUE(s.All(Rect(12, 17, 199, 34), RGB(207, 230, 239))) << "no caption drawn on row 1";
  EXPECT_GT(s.CountNot(Rect(12, 0, 199, 17), SkinManagers.GetClientColor()), 0)
      << "row 0 keeps its caption";
}

// --- the header ----------------------------------------------------------------------------------

namespace {

class ListHeaderTest : public ListViewTest {
 protected:
  void SetUp() override {
    ListViewTest::SetUp();
    List->SetColumnVisible(true);
    // The three columns of 80, 60 and 40 cover 180 pixels, leaving 20 pixels of the 200-pixel
    // width on the right.
    for (int w : {80, 60, 40}) List->Columns()->Add()->Setwidth(w);
    List->Columns()->GetItem(0)->SetCaption("Name");
  }
};

}  // namespace

TEST_F(ListHeaderTest, HeaderTakesARowBandAndCellsLineUp) {
  // The 21-pixel header band comes off the height before rows are counted: (125 - 21) / 17 = 6.
  EXPECT_EQ(List->PageCount(), (125 - 21) / 17);
  EXPECT_EQ(List->Rows().front(), Rect(0, 21, 199, 38));
  EXPECT_EQ(List->HeadRect(), Rect(0, 0, 200, 21));
  // Each cell starts where the previous one ends: 80 to 140, then 140 to 180.
  EXPECT_EQ(List->Columns()->GetItem(1)->CellRect(), Rect(80, 0, 140, 21));
  EXPECT_EQ(List->Columns()->GetItem(2)->CellRect(), Rect(140, 0, 180, 21));
  EXPECT_EQ(List->Columns()->GetItem(3), nullptr);
}

TEST_F(ListHeaderTest, SeparatorsAreDottedInTheFrameColourAndWhite) {
  const TViewShot s = Shot(List);
  const TColor frame = Rgb(SkinManagers.GetFrameColor());
  // Squares at tops 5, 7, 10, 12, 15, 17 of the 21-pixel band, dark and white in turn.
  const struct {
    int Top;
    TColor C;
  } squares[] = {{5, frame}, {7, clWhite}, {10, frame}, {12, clWhite}, {15, frame}, {17, clWhite}};
  // Columns 0 and 1 end at x 80 and 140 and carry separators; column 2, ending at 180, does not.
  for (int right : {80, 140}) {
    for (const auto& q : squares)
      EXPECT_TRUE(s.All(Rect(right - 2, q.Top, right, q.Top + 2), q.C)) << right << "," << q.Top;
    EXPECT_NE(s.At(right - 2, 9), frame) << "gaps show the band";
    EXPECT_NE(s.At(right - 2, 19), clWhite) << "no square past the bottom";
  }
  EXPECT_NE(s.At(178, 5), frame) << "the last column has no separator";
  // The band is the header image's strip x 0-2, y 4.. stretched over it.
  TBitmap ref(200, 125);
  ref.Canvas()->FillSolidRect(Rect(0, 0, 200, 125), Rgb(SkinManagers.GetClientColor()));
  TLtControlSkinManager* tab = SkinManagers.FindPart("TabControl");
  // The reference stretches the TabControl part from y 4 to PartHeight - 1 over the band. x 180 to
  // 200 lies past the last column, and x 82 to 100 at y 0 to 4 lies above the separator squares,
  // so both show the band alone.
  tab->DrawPart(ref.Canvas(), Rect(0, 4, 2, tab->PartHeight() - 1), Rect(0, 0, 200, 21));
  EXPECT_TRUE(s.Same(Rect(180, 0, 200, 21), ref));
  EXPECT_TRUE(s.Same(Rect(82, 0, 100, 4), ref));
}

TEST_F(ListHeaderTest, SubItemsAreDrawnInTheirColumnsCells) {
  TLtListItem* item = List->ListItems()->Add();
  item->SetCaption("a");
  item->Texts()->Add("b");
  item->Texts()->Add("c");
  // Three texts against two sub-item columns: the third text has no column and is never passed to
  // OnDrawSubItem.
  item->Texts()->Add("beyond the columns");
  struct Sub {
    int Index;
    TRect R;
    bool operator==(const Sub&) const = default;
  };
  std::vector<Sub> subs;
  std::vector<TRect> captions;
  List->OnDrawItem = [&](TObject*, TLtListItem*, TRect R, bool&) { captions.push_back(R); };
  List->OnDrawSubItem = [&](TObject*, TLtListItem*, TRect R, int I, bool& Default) {
    subs.push_back({I, R});
    // Default stays true for sub-item 0 and becomes false for sub-item 1, whose cell is then left
    // in the client colour.
    Default = I != 1;
  };
  const TViewShot s = Shot(List);
  // With the header shown, the caption gets the first cell (0 to 79) rather than the inset 2 to
  // 199. Each sub-item gets its column's cell with the right edge one pixel in.
  EXPECT_EQ(captions, (std::vector<TRect>{Rect(0, 21, 79, 38)}));
  EXPECT_EQ(subs, (std::vector<Sub>{{0, Rect(80, 21, 139, 38)}, {1, Rect(140, 21, 179, 38)}}));
  EXPECT_GT(s.CountNot(Rect(80, 21, 139, 38), SkinManagers.GetClientColor()), 0)
      << "sub-item 0 drawn";
  EXPECT_TRUE(s.All(Rect(140, 21, 179, 38), SkinManagers.GetClientColor()))
      << "sub-item 1 left to the host";
}

TEST_F(ListHeaderTest, DraggingAGripResizesTheColumnDownToThirty) {
  Fill(3);
  List->SetItemIndex(1);
  // x 79 is one pixel left of column 0's right edge at 80, inside the grip, so the cursor becomes
  // crHSplit.
  Driver.MoveTo(List, 79, 10);
  EXPECT_EQ(List->Cursor(), crHSplit);
  Driver.Press();
  Driver.MoveTo(List, 100, 10);
  // Dragging to x 100 makes the width 101, one more than the pointer x, and column 1 shifts right
  // to 101 to 161.
  EXPECT_EQ(List->Columns()->GetItem(0)->width(), 101);
  EXPECT_EQ(List->Columns()->GetItem(1)->CellRect(), Rect(101, 0, 161, 21));
  Driver.MoveTo(List, 20, 10);
  // Dragging to x 20 would give 21, but the width stops at 30.
  EXPECT_EQ(List->Columns()->GetItem(0)->width(), 30);
  Driver.Release();
  EXPECT_EQ(List->Cursor(), crDefault);
  EXPECT_EQ(List->ItemIndex(), 1) << "pressing a grip selects nothing";
  Driver.MoveTo(List, 50, 10);
  EXPECT_EQ(List->Cursor(), crDefault);
}

TEST_F(ListHeaderTest, ColumnsWiderThanTheViewBringTheHorizontalBar) {
  Fill(3);
  EXPECT_FALSE(List->HorzBar()->Visible());
  // 80 + 60 + 200 = 340 pixels of columns exceed the 200-pixel view, so the horizontal bar appears
  // with Max 340 and the header widens to match.
  List->Columns()->GetItem(2)->Setwidth(200);  // total 340
  EXPECT_TRUE(List->HorzBar()->Visible());
  EXPECT_EQ(List->HorzBar()->Max(), 340);
  EXPECT_EQ(List->HorzBar()->PageSize(), 195);
  EXPECT_EQ(List->HeadRect().Right, 340);
  const TViewShot before = Shot(List);
  // Position 80 moves the column area left by 80 pixels, so after.At(x) equals before.At(x + 80)
  // across the header band.
  List->HorzBar()->SetPosition(80);
  const TViewShot after = Shot(List);
  // The buffer is copied from x 80 on: column 1's cell moved to the left edge.
  for (int x = 0; x < 60; ++x)
    for (int y = 0; y < 21; ++y) ASSERT_EQ(after.At(x, y), before.At(x + 80, y)) << x << "," << y;
}

// --- bad input -----------------------------------------------------------------------------------

TEST_F(ListViewTest, OutOfRangeIndexesHaveDefinedResults) {
  Fill(5);
  EXPECT_EQ(List->ListItems()->GetItem(-1), nullptr);
  EXPECT_EQ(List->ListItems()->GetItem(5), nullptr);
  EXPECT_EQ(List->Columns()->GetItem(0), nullptr);
  // An index past the end is stored as given; Selected stays nullptr and no row is painted
  // selected.
  List->SetItemIndex(1000);
  EXPECT_EQ(List->ItemIndex(), 1000) << "an index only";
  EXPECT_EQ(List->Selected(), nullptr);
  EXPECT_EQ(List->TopIndex(), 0) << "nothing to scroll to";
  // No row is drawn selected.
  const TViewShot s = Shot(List);
  for (int k = 0; k < 5; ++k)
    EXPECT_TRUE(s.All(Rect(160, 17 * k, 199, 17 * k + 17),
                      k % 2 ? RGB(207, 230, 239) : Rgb(SkinManagers.GetClientColor())));
  List->SetFocus();
  Driver.Key(VK_UP);
  EXPECT_EQ(List->ItemIndex(), 4) << "Up brings a stale index back to the last item";
  // A negative index collapses to -1.
  List->SetItemIndex(-7);
  EXPECT_EQ(List->ItemIndex(), -1);
  List->SetSelected(nullptr);
  EXPECT_EQ(List->ItemIndex(), -1);
  // The five items end at y 85, so y 100 hits no item; y 20 is in row 1.
  EXPECT_EQ(List->GetItemAt(Point(50, 100)), -1);
  EXPECT_EQ(List->GetItemAt(Point(50, 20)), 1);

  // Keys on an empty list select nothing.
  List->ListItems()->Clear();
  Changes.clear();
  for (int key : {VK_HOME, VK_END, VK_NEXT, VK_PRIOR, VK_DOWN, VK_UP}) Driver.Key(key);
  EXPECT_TRUE(Changes.empty());
}

TEST_F(ListViewTest, ClearingInsideItsOwnHandlersIsSafe) {
  Fill(12);
  // From OnChange during a click.
  List->OnChange = [&](TObject*, int I) {
    Changes.push_back(I);
    List->ListItems()->Clear();
  };
  ClickRow(3);
  // The clearing handler runs once during the click and the list ends empty; the Shot then paints
  // the empty list.
  EXPECT_EQ(Changes, (std::vector<int>{3}));
  EXPECT_EQ(List->ListItems()->Count(), 0);
  Shot(List);
  // From the drawing handler in the middle of a paint.
  List->OnChange = nullptr;
  Fill(12);
  int drawn = 0;
  List->OnDrawItem = [&](TObject*, TLtListItem* Item, TRect, bool&) {
    ++drawn;
    if (Item->Index() == 2) List->ListItems()->Clear();
  };
  List->Invalidate();
  const TViewShot s = Shot(List);
  // Items 0, 1 and 2 reach the handler; the Clear during item 2 ends the paint, so no fourth item
  // is drawn.
  EXPECT_EQ(drawn, 3);
  EXPECT_EQ(List->ListItems()->Count(), 0);
  // Deleting the selected item under the pointer: the row goes, the index stays an index.
  List->OnDrawItem = nullptr;
  Fill(3);
  ClickRow(1);
  Driver.MoveTo(List, 50, 25);
  List->ListItems()->GetItem(1)->Delete();
  EXPECT_EQ(List->ListItems()->Count(), 2);
  // The index stays 1 and now names the former item 2, which moved into position 1.
  EXPECT_EQ(List->ItemIndex(), 1);
  EXPECT_EQ(List->Selected(), List->ListItems()->GetItem(1));
  Shot(List);
}

TEST_F(ListViewTest, UnpairedEndUpdateIsIgnored) {
  Fill(3);
  // An EndUpdate with no matching BeginUpdate leaves UpdateCount at 0 rather than below it, so the
  // later pair still balances and painting resumes.
  List->EndUpdate();
  EXPECT_EQ(List->UpdateCount(), 0);
  List->BeginUpdate();
  List->BeginUpdate();
  List->EndUpdate();
  EXPECT_EQ(List->UpdateCount(), 1);
  List->EndUpdate();
  EXPECT_EQ(List->UpdateCount(), 0);
  List->SetItemIndex(1);
  const TViewShot s = Shot(List);
  EXPECT_NE(s.At(170, 20), Rgb(SkinManagers.GetClientColor())) << "still painting";
}

TEST_F(ListViewTest, AnAddRepaintsItsRowAnUpdateRepaintsOnceAtItsEnd) {
  Fill(3);
  Driver.Pump();
  TRect update;
  // GetUpdateRect reports the window's pending invalid region; FALSE asks it not to erase. Pump
  // has just emptied the region.
  ASSERT_FALSE(GetUpdateRect(List->Handle(), &update, FALSE));
  List->ListItems()->Add();
  ASSERT_TRUE(GetUpdateRect(List->Handle(), &update, FALSE));
  // The fourth item is row 3, y 51 to 68, and only that row is invalidated.
  EXPECT_EQ(update, Rect(0, 51, 199, 68)) << "the new row alone";
  Driver.Pump();

  List->BeginUpdate();
  for (int i = 0; i < 10; ++i) List->ListItems()->Add()->SetCaption("more");
  EXPECT_FALSE(GetUpdateRect(List->Handle(), &update, FALSE))
      << "nothing repaints inside the update";
  EXPECT_FALSE(List->VertBar()->Visible()) << "the bar follows at EndUpdate";
  List->EndUpdate();
  EXPECT_TRUE(List->VertBar()->Visible());
  // 3 + 1 + 10 = 14 items give Max 13.
  EXPECT_EQ(List->VertBar()->Max(), 13);
  EXPECT_EQ(List->Rows().front(), Rect(0, 0, 183, 17)) << "rows laid out for the bar";
  ASSERT_TRUE(GetUpdateRect(List->Handle(), &update, FALSE));
  EXPECT_EQ(update, Rect(0, 0, 200, 125)) << "the rows and the bar that came";
}

TEST_F(ListViewTest, TwentyThousandItemsAddedInOneUpdateLandWhole) {
  Fill(30);
  List->SetItemIndex(25);
  // Index 25 of 30 scrolls so it sits on the last row: 25 - 6 = 19.
  ASSERT_EQ(List->TopIndex(), 19);
  std::vector<std::string> drawn;
  List->OnDrawItem = [&](TObject*, TLtListItem* Item, TRect, bool&) {
    drawn.push_back(Item->Caption());
  };
  auto captions = [](int From, int To) {
    std::vector<std::string> v;
    for (int i = From; i <= To; ++i) v.push_back("Entry " + std::to_string(i));
    return v;
  };
  Changes.clear();

  List->BeginUpdate();
  List->ListItems()->Clear();
  for (int i = 0; i < 20000; ++i)
    List->ListItems()->Add()->SetCaption("Entry " + std::to_string(i));
  List->EndUpdate();
  EXPECT_EQ(List->ListItems()->Count(), 20000);
  EXPECT_TRUE(List->VertBar()->Visible());
  // Max is 20000 - 1, the last item index.
  EXPECT_EQ(List->VertBar()->Max(), 19999);
  EXPECT_EQ(List->VertBar()->PageSize(), 7);
  EXPECT_EQ(List->VertBar()->Position(), 0);
  EXPECT_EQ(List->TopIndex(), 0) << "a refilled list starts at its top";
  EXPECT_EQ(List->Rows().back(), Rect(0, 102, 183, 119));
  EXPECT_EQ(List->ItemIndex(), 25) << "the index stays an index";
  // Neither the Clear nor the refill inside the update reported a change, though index 25 now
  // names a different item.
  EXPECT_TRUE(Changes.empty());
  drawn.clear();
  Shot(List);
  // Only the seven visible rows are drawn, Entry 0 through Entry 6, not all 20000.
  EXPECT_EQ(drawn, captions(0, 6));

  List->SetFocus();
  Driver.Pump();
  drawn.clear();
  Driver.Key(VK_END);
  EXPECT_EQ(List->ItemIndex(), 19999);
  // End scrolls so item 19999 sits on the last row: 19999 - 6 = 19993.
  EXPECT_EQ(List->TopIndex(), 19993);
  EXPECT_EQ(List->Selected()->Caption(), "Entry 19999");
  Shot(List);
  // The last paint shows the last page.
  ASSERT_GE(drawn.size(), 7u);
  // drawn may also hold earlier paints, so only its last seven entries are compared.
  EXPECT_EQ(std::vector<std::string>(drawn.end() - 7, drawn.end()), captions(19993, 19999));

  // An update that ends empty leaves no bar and no selection behind.
  List->BeginUpdate();
  List->ListItems()->Clear();
  List->EndUpdate();
  EXPECT_FALSE(List->VertBar()->Visible());
  EXPECT_EQ(List->TopIndex(), 0);
  EXPECT_EQ(List->ItemIndex(), -1);
  // Clearing within an update resets the index to -1 and reports that change.
  EXPECT_EQ(Changes.back(), -1);
}

TEST_F(ListViewTest, GameCheckViewStartsItemsWithTheLaunchTextAndNeverSelects) {
  auto* game = new TLtGameCheckView(Form);
  game->SetBounds(220, 10, 150, 120);
  game->SetParent(Form);
  TLtListItem* item = game->ListItems()->Add();
  ASSERT_EQ(item->Texts()->Count(), 1);
  // Each item added to this view starts with one sub-item text holding this literal.
  EXPECT_EQ(item->Texts()->Strings(0), "启动");
  EXPECT_EQ(game->Columns()->Count(), 2);
  EXPECT_EQ(game->ScrollBars(), ssVertical);
  // Column 0 takes the view width less 30: 150 - 30 = 120.
  EXPECT_EQ(game->Columns()->GetItem(0)->width(), 150 - 30);
  int changes = 0;
  game->OnChange = [&](TObject*, int) { ++changes; };
  Driver.Click(game, 20, 8);
  EXPECT_EQ(game->ItemIndex(), 0);
  // The click leaves the index at 0 without calling OnChange.
  EXPECT_EQ(changes, 0);
}

TEST_F(ListViewTest, DocsPicture) {
  // Enlarged to 240 by 150: (150 - 21) / 17 = 7 rows cannot hold eight items, so the vertical bar
  // shows, while 85 + 130 = 215 pixels of columns fit the width.
  List->SetBounds(10, 10, 240, 150);
  List->SetColumnVisible(true);
  List->SetShowFrame(true);
  const char* names[][2] = {{"Editor", "/usr/bin/gedit"},   {"Terminal", "/usr/bin/xterm"},
                            {"Calculator", "/usr/bin/bc"},  {"Browser", "/usr/bin/firefox"},
                            {"Files", "/usr/bin/nautilus"}, {"Mail", "/usr/bin/thunderbird"},
                            {"Notes", "/usr/bin/xed"},      {"Music", "/usr/bin/rhythmbox"}};
  TLtListColumn* c0 = List->Columns()->Add();
  c0->SetCaption("名称");
  c0->Setwidth(85);
  TLtListColumn* c1 = List->Columns()->Add();
  c1->SetCaption("路径");
  c1->Setwidth(130);
  for (auto& n : names) {
    TLtListItem* it = List->ListItems()->Add();
    it->SetCaption(n[0]);
    it->SetAlignment(taLeftJustify);
    it->Texts()->Add(n[1]);
  }
  List->SetItemIndex(2);
  const TViewShot s = Shot(List);
  EXPECT_TRUE(List->VertBar()->Visible());
  EXPECT_FALSE(List->HorzBar()->Visible());
  SaveForDocs(List, "view-list.png");
}

TEST_F(ListViewTest, ImagesSitAfterTheCaptionShiftOfTheirAlignment) {
  TImageList images(Form);
  TBitmap red(16, 16);
  red.Fill(clRed);
  images.Add(&red);
  List->SetImageList(&images);
  // With striping off, row 1 has a plain background, so only the red image differs from it.
  List->SetShowOddColor(false);
  for (int align : {0, 2}) {
    TLtListItem* item = List->ListItems()->Add();
    item->SetImageIndex(0);
    item->SetImageAlignment(align);
  }
  const TViewShot s = Shot(List);
  // Alignment 0: row left 2, + 4, then the image 6 further in; the 16-pixel image is centred in 17
  // rows.
  EXPECT_TRUE(s.All(Rect(12, 0, 28, 16), clRed));
  EXPECT_NE(s.At(11, 5), clRed);
  EXPECT_NE(s.At(28, 5), clRed);
  // Alignment 2 (no caption): 2 + (197 - 16 - 2) / 2 = 91, then + 6.
  EXPECT_TRUE(s.All(Rect(97, 17, 113, 33), clRed));
  EXPECT_NE(s.At(96, 20), clRed);
  EXPECT_NE(s.At(113, 20), clRed);
  // images is a local, so the view is pointed away from it before the test ends.
  List->SetImageList(nullptr);
}

TEST_F(ListViewTest, ResizingRelaysRowsAndKeepsTheLastPageFull) {
  Fill(20);
  List->SetItemIndex(2);
  // Wider, same height: rows, hit-testing and the selection span the new width.
  List->SetWidth(300);
  EXPECT_EQ(List->Rows().front(), Rect(0, 0, 283, 17));
  EXPECT_EQ(List->GetItemAt(Point(270, 40)), 2);
  EXPECT_EQ(List->VertBar()->Left(), 284);
  const TViewShot s = Shot(List);
  EXPECT_NE(s.At(270, 40), Rgb(SkinManagers.GetClientColor()))
      << "the selection reaches the new edge";
  // Scrolled to the end, then taller by three rows: the page stays full, the bar agrees.
  List->VertBar()->SetPosition(List->VertBar()->Max());
  // 20 items with a 7-row page give a last TopIndex of 20 - 7 = 13.
  ASSERT_EQ(List->TopIndex(), 13);
  // 176 pixels hold 176 / 17 = 10 rows. Keeping the last page full pulls TopIndex back to 20 - 10
  // = 10, and the bar position follows.
  List->SetHeight(125 + 3 * 17);
  EXPECT_EQ(List->PageCount(), 10);
  EXPECT_EQ(List->TopIndex(), 10);
  EXPECT_EQ(List->VertBar()->Position(), 10);
  // 400 / 17 = 23 rows hold all 20 items, so TopIndex returns to 0 and the bar hides.
  List->SetHeight(400);
  EXPECT_EQ(List->TopIndex(), 0);
  EXPECT_FALSE(List->VertBar()->Visible());
}

TEST_F(ListViewTest, AssigningItemsCopiesThem) {
  auto* other = new TLtListView(Form);
  TLtListItem* a = other->ListItems()->Add();
  a->SetCaption("a");
  a->Texts()->Add("sub");
  a->SetValid(true);
  a->SetImageIndex(3);
  other->ListItems()->Add()->SetCaption("b");
  Fill(5);
  // The five items already in List are replaced by the two from other, not appended to.
  List->SetListItems(other->ListItems());
  // Deleting other before reading the copies shows that List holds its own items, owned by its own
  // collection.
  delete other;
  ASSERT_EQ(List->ListItems()->Count(), 2);
  TLtListItem* copy = List->ListItems()->GetItem(0);
  EXPECT_EQ(copy->Caption(), "a");
  EXPECT_EQ(copy->Texts()->Strings(0), "sub");
  EXPECT_TRUE(copy->Valid());
  EXPECT_EQ(copy->ImageIndex(), 3);
  EXPECT_EQ(copy->Owner(), List->ListItems());
  EXPECT_EQ(List->ListItems()->GetItem(1)->Caption(), "b");
  Shot(List);
}

TEST_F(ListViewTest, RecolouringTheSkinRepaintsTheList) {
  Fill(3);
  List->SetItemIndex(1);
  const TColor before = Shot(List).At(190, 25);
  // ApplyHSV recolours the shared skin, and the list repaints so the selection pixel at (190, 25)
  // changes.
  SkinManagers.ApplyHSV(0, 180, 241);
  const TViewShot s = Shot(List);
  EXPECT_NE(s.At(190, 25), before);
  TBitmap ref(200, 125);
  SkinManagers.FindPart("Menu")->DrawPart(ref.Canvas(), Rect(3, 18, 5, 38), Rect(0, 17, 200, 34));
  EXPECT_TRUE(s.Same(Rect(150, 17, 200, 34), ref)) << "the selection from the recoloured skin";
  // Row 0 is unselected and even, so it shows the recoloured client colour.
  EXPECT_EQ(s.At(190, 5), Rgb(SkinManagers.GetClientColor()));
}
