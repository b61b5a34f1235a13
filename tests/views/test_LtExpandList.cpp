/*
 * Exercises TLtExpandListBox through the headless driver. ExpandListTest puts a 200 x 125 box on
 * the shared form and records each OnChange caption. Fill builds main items and children, and RowY
 * and ClickAt turn row numbers into presses. ExpandHeaderTest adds three columns and records
 * column clicks. The tests check the visible list, selection, scrolling, the header's hot, pressed
 * and resizing states, painted pixels against skin parts, and handlers that clear the list while
 * it is in use.
 */
#include "views/LtExpandList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/LtLessScrollBar.h"
#include "skin/LtCommonFuncs.h"
#include "skin/LtSkinManager.h"
#include "tests/views/support_ViewTest.h"

namespace {

// 200 x 125 with the 17-pixel header: six rows, y 17..119.
class ExpandListTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    Box = new TLtExpandListBox(Form);
    Box->SetBounds(10, 10, 200, 125);
    Box->SetParent(Form);
    // Changes keeps every report in order; a null item, meaning the selection was cleared, is
    // recorded as "nil" so tests can compare whole sequences.
    Box->OnChange = [this](TObject*, TLtListBoxItem* I) {
      Changes.push_back(I ? I->Caption() : "nil");
    };
    Driver.Pump();
  }

  // Main items "M0".."Mn-1"; main item i gets Children[i] children "Ci.j".
  void Fill(const std::vector<int>& Children) {
    // Fill({2, 0, 1}) gives M0 with C0.0 and C0.1, M1 with none, and M2 with C2.0; every main item
    // starts collapsed.
    for (size_t i = 0; i < Children.size(); ++i) {
      TLtExpandListItem* m = Box->ListItems()->Add("M" + std::to_string(i));
      for (int j = 0; j < Children[i]; ++j)
        m->AddChild("C" + std::to_string(i) + "." + std::to_string(j));
    }
  }
  std::vector<std::string> Visible() const {
    std::vector<std::string> v;
    // Captions of the rows the box lists now, main and child items mixed in display order.
    for (int i = 0; i < Box->VisibleCount(); ++i) v.push_back(Box->VisibleItem(i)->Caption());
    return v;
  }
  // Vertical middle of row K: a 17-pixel header, 17 pixels per row, plus 8. RowY(0) is 25, RowY(1)
  // is 42 and RowY(5) is 110, the last full row; row 6 would start at 119.
  int RowY(int K) const { return 17 + 17 * K + 8; }
  void ClickAt(int X, int Y) {
    Driver.Click(Box, X, Y);
    Driver.Advance(1000);  // never a double click with the next one
  }

  TLtExpandListBox* Box = nullptr;
  std::vector<std::string> Changes;
};

}  // namespace

TEST_F(ExpandListTest, CreationDefaults) {
  // No bounds or parent are given, so Width and Height are the control's own defaults. Creation
  // registers the box with the Menu skin part and deletion removes it.
  auto* fresh = new TLtExpandListBox(Form);
  EXPECT_EQ(fresh->ItemHeight(), 17);
  EXPECT_TRUE(fresh->ColumnVisible());
  EXPECT_EQ(fresh->ColumnHeight(), 17);
  EXPECT_EQ(fresh->ColumnColor(), clBtnFace);
  EXPECT_EQ(fresh->UnLockColumnIndex(), -1);
  EXPECT_TRUE(fresh->ShowSelected());
  EXPECT_TRUE(fresh->FrameVisible());
  EXPECT_EQ(fresh->FrameColor(), 11117733);
  EXPECT_FALSE(fresh->CanMouseDownMove());
  EXPECT_EQ(fresh->ChildFont()->Color(), clGrayText);
  EXPECT_EQ(fresh->MainItemLineColor(), clBlue);
  EXPECT_EQ(fresh->ChildItemLineColor(), clGrayText);
  EXPECT_EQ(fresh->ItemIndex(), -1);
  EXPECT_EQ(fresh->Width(), 120);
  EXPECT_EQ(fresh->Height(), 100);
  EXPECT_EQ(fresh->BkgrndStyle(), VS_Fill);
  EXPECT_TRUE(SkinManagers.FindPart("Menu")->HasControl(fresh));
  EXPECT_FALSE(SkinManagers.FindPart("TabControl")->HasControl(fresh));
  delete fresh;
  EXPECT_FALSE(SkinManagers.FindPart("Menu")->HasControl(fresh));
}

TEST_F(ExpandListTest, ExpandingInsertsTheChildrenBelowTheirMainItem) {
  Fill({2, 0, 1});
  EXPECT_EQ(Visible(), (std::vector<std::string>{"M0", "M1", "M2"}));
  // M1 has no children, so expanding it is refused.
  Box->ListItems()->GetItem(1)->SetExpanded(true);
  EXPECT_FALSE(Box->ListItems()->GetItem(1)->Expanded()) << "no children, stays collapsed";
  Box->SetItemIndex(1);
  // M1 is selected at index 1; expanding M0 inserts two rows above it, the index stays 1 and now
  // names C0.0, so the selected item changes rather than the number.
  Box->ListItems()->GetItem(0)->SetExpanded(true);
  EXPECT_EQ(Visible(), (std::vector<std::string>{"M0", "C0.0", "C0.1", "M1", "M2"}));
  EXPECT_EQ(Box->ItemIndex(), 1) << "the index keeps its number";
  EXPECT_EQ(Box->ListItems()->GetItem(0)->GetChild(0)->GetIndex(), 1);
  EXPECT_TRUE(Box->ListItems()->GetItem(0)->GetChild(0)->GetSelected());
  Box->ListItems()->GetItem(2)->SetExpanded(true);
  // Collapsed children leave the visible list and report index -1; C2.0 follows M2 as the last
  // row.
  Box->ListItems()->GetItem(0)->SetExpanded(false);
  EXPECT_EQ(Visible(), (std::vector<std::string>{"M0", "M1", "M2", "C2.0"}));
  EXPECT_EQ(Box->ListItems()->GetItem(0)->GetChild(0)->GetIndex(), -1);
}

TEST_F(ExpandListTest, PressesInTheExpandZoneToggleAndSelect) {
  Fill({2, 0});
  // The press on M0's box both expands it and selects it, giving the first OnChange.
  ClickAt(10, RowY(0));
  EXPECT_TRUE(Box->ListItems()->GetItem(0)->Expanded());
  EXPECT_EQ(Box->ItemIndex(), 0);
  ClickAt(14, RowY(0));
  EXPECT_FALSE(Box->ListItems()->GetItem(0)->Expanded()) << "x 14 is still in the zone";
  ClickAt(15, RowY(0));
  EXPECT_FALSE(Box->ListItems()->GetItem(0)->Expanded()) << "x 15 only selects";
  // The press at x 14 collapsed M0 again, so row 1 is M1. The press at x 15 reselected M0, which
  // reports nothing.
  ClickAt(60, RowY(1));
  EXPECT_EQ(Changes, (std::vector<std::string>{"M0", "M1"}));

  std::vector<std::string> dbl;
  Box->OnDblClick = [&](TObject*, TLtListBoxItem* I) { dbl.push_back(I->Caption()); };
  const TPoint main = Box->ClientToScreen(Point(60, RowY(0)));
  // DoubleClick takes screen coordinates, hence ClientToScreen. A double click on M0's text
  // toggles it from collapsed to expanded and fires OnDblClick.
  Driver.DoubleClick(main.X, main.Y);
  EXPECT_TRUE(Box->ListItems()->GetItem(0)->Expanded());
  // A second's gap keeps the next double click from pairing with this one.
  Driver.Advance(1000);
  const TPoint child = Box->ClientToScreen(Point(60, RowY(1)));
  Driver.DoubleClick(child.X, child.Y);
  EXPECT_TRUE(Box->ListItems()->GetItem(0)->Expanded()) << "a child toggles nothing";
  Driver.Advance(1000);
  // With M0 expanded the list holds four rows, so row 5 is empty and its double click reports no
  // item.
  const TPoint empty = Box->ClientToScreen(Point(60, RowY(5)));
  Driver.DoubleClick(empty.X, empty.Y);
  EXPECT_EQ(dbl, (std::vector<std::string>{"M0", "C0.0"}));
}

TEST_F(ExpandListTest, ClickBelowTheRowsClearsTheSelectionWithoutABar) {
  Fill({0, 0});
  // Two items fill rows 0 and 1 only, so row 4 is empty; pressing there clears the selection and
  // reports nil.
  ClickAt(60, RowY(1));
  ClickAt(60, RowY(4));
  EXPECT_EQ(Box->ItemIndex(), -1);
  EXPECT_EQ(Changes, (std::vector<std::string>{"M1", "nil"}));
}

TEST_F(ExpandListTest, BarScrollsAndPressesBelowTheRowsScrollByOne) {
  Fill({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // Ten rows against a band from y 17 to 119 fit six at a time; Max is the last index, 9, and
  // PageSize is the six rows.
  ASSERT_EQ(Box->PageCount(), 6);
  EXPECT_TRUE(Box->VertBar()->Visible());
  EXPECT_EQ(Box->VertBar()->Max(), 9);
  EXPECT_EQ(Box->VertBar()->PageSize(), 6);
  // The row stops at x 183, leaving the box's right side to the bar.
  EXPECT_EQ(Box->Rows().front(), Rect(0, 17, 183, 34));
  // y 121 lies below the sixth full row but inside the box. The press scrolls one row and selects
  // item 6, the one scrolled into the last row.
  ClickAt(60, 121);
  EXPECT_EQ(Box->TopIndex(), 1);
  EXPECT_EQ(Box->ItemIndex(), 6);
  Box->SetFocus();
  Driver.MoveTo(Box, 60, 60);
  // A wheel step of -120 scrolls one row down; the three steps up from 2 stop at 0.
  Driver.Wheel(-120);
  EXPECT_EQ(Box->TopIndex(), 2);
  Driver.Wheel(120);
  Driver.Wheel(120);
  Driver.Wheel(120);
  EXPECT_EQ(Box->TopIndex(), 0);
}

// Without a vertical bar allowed, the wheel still scrolls, and a later change of the list (an
// item expanded) keeps the rows where the user scrolled them instead of jumping to the top.
TEST_F(ExpandListTest, WithoutAVerticalBarAChangeKeepsTheScrolledPosition) {
  // Both styles deny a vertical bar. The list is cleared and refilled each round, so the second
  // round starts from top 0.
  for (TScrollStyle style : {ssNone, ssHorizontal}) {
    SCOPED_TRACE(static_cast<int>(style));
    Box->SetScrollBars(style);
    Box->ListItems()->Clear();
    // Ten main items, with M8 holding two children to expand later.
    Fill({0, 0, 0, 0, 0, 0, 0, 0, 2, 0});
    EXPECT_FALSE(Box->VertBar()->Visible());
    Driver.MoveTo(Box, 60, 60);
    Driver.Wheel(-120);
    Driver.Wheel(-120);
    ASSERT_EQ(Box->TopIndex(), 2);
    // Expanding M8 adds two rows below the scrolled position; TopIndex must stay at 2.
    Box->ListItems()->GetItem(8)->SetExpanded(true);
    EXPECT_EQ(Box->TopIndex(), 2);
    EXPECT_FALSE(Box->VertBar()->Visible());
  }
}

TEST_F(ExpandListTest, SetItemIndexFiresOnlyOnChangeOfTheIndex) {
  Fill({0, 0, 0});
  Box->SetShowSelected(false);
  Box->SetItemIndex(2);
  // Setting the same index again reports nothing, and 7 is beyond the three items, so it clears
  // the selection and reports nil.
  Box->SetItemIndex(2);
  Box->SetItemIndex(7);
  EXPECT_EQ(Changes, (std::vector<std::string>{"M2", "nil"})) << "fires even without the highlight";
  EXPECT_EQ(Box->TopIndex(), 0) << "never scrolls";
  // Clicks change the selection but tell nobody while ShowSelected is off.
  ClickAt(60, RowY(0));
  EXPECT_EQ(Box->ItemIndex(), 0);
  // Still the two reports from SetItemIndex: the click added none.
  EXPECT_EQ(Changes.size(), 2u);
}

TEST_F(ExpandListTest, MouseDownInSubItemReportsTheCellAndCanKeepTheSelection) {
  // Three columns of 60, 50 and 40 span x 0..60, 60..110 and 110..150.
  for (int w : {60, 50, 40}) Box->Columns()->Add()->Setwidth(w);
  Box->Columns()->GetItem(0)->Setwidth(60);
  Fill({0, 0});
  struct Hit {
    std::string Item;
    int Sub;
    TRect R;
    bool operator==(const Hit&) const = default;
  };
  std::vector<Hit> hits;
  bool keep = false;
  Box->OnMouseDownInSubItem = [&](TObject*, TLtListBoxItem* I, int Sub, const TRect& R, TPoint,
                                  bool& Change) {
    hits.push_back({I->Caption(), Sub, R});
    if (keep) Change = false;
  };
  int downs = 0;
  Box->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
  ClickAt(30, RowY(0));
  ClickAt(70, RowY(1));
  ClickAt(130, RowY(0));
  ClickAt(170, RowY(1));
  // x 30 is in column 0, which is the main item's own text, so Sub is -1. Columns 1 and 2 give
  // subs 0 and 1 with their cell rectangles. x 170 is right of every column and gives Sub -1 with
  // an empty rectangle at x 150.
  EXPECT_EQ(hits, (std::vector<Hit>{{"M0", -1, Rect(0, 17, 60, 34)},
                                    {"M1", 0, Rect(60, 34, 110, 51)},
                                    {"M0", 1, Rect(110, 17, 150, 34)},
                                    {"M1", -1, Rect(150, 34, 150, 51)}}));
  EXPECT_EQ(Box->ItemIndex(), 1);
  // From here the handler sets Change to false, so the press on M0 must leave M1 selected.
  keep = true;
  ClickAt(70, RowY(0));
  EXPECT_EQ(Box->ItemIndex(), 1) << "the handler kept the selection";
  // Four presses before and one after: every press reaches OnMouseDown, whatever the hook decided.
  EXPECT_EQ(downs, 5) << "OnMouseDown still fires";
}

TEST_F(ExpandListTest, DrawsExpandBoxesLinesSelectionAndFrame) {
  Fill({2, 0});
  TViewShot s = Shot(Box);
  // The pen colour of the expand box's border and of its plus sign.
  const TColor pen = RGB(153, 153, 204);
  // The collapsed box of row 0 at (3, 21): border, white inside, a plus.
  EXPECT_TRUE(s.All(Rect(3, 21, 12, 22), pen));
  EXPECT_TRUE(s.All(Rect(3, 29, 12, 30), pen));
  EXPECT_TRUE(s.All(Rect(3, 21, 4, 30), pen));
  EXPECT_TRUE(s.All(Rect(5, 25, 10, 26), pen)) << "the minus";
  EXPECT_TRUE(s.All(Rect(7, 23, 8, 28), pen)) << "the vertical bar while collapsed";
  EXPECT_EQ(s.At(5, 23), clWhite);
  // Row 0's line lies on y 34 from the left edge; nothing draws over it right of the text.
  EXPECT_TRUE(s.All(Rect(1, 34, 150, 35), clBlue)) << "main line";
  // The same 9 x 9 square in row 1 has no pen pixel, so all 81 differ.
  EXPECT_EQ(s.CountNot(Rect(3, 38, 12, 47), pen), 81) << "M1 has no box";
  // The selected row (M1, row 1) is cut from the Menu skin, over the line above it.
  Box->SetItemIndex(1);
  s = Shot(Box);
  // Reference for row 1: the client colour, then the Menu part's source strip (3, 18)-(5, 38)
  // stretched over the row from y 34. The comparison starts at x 120, right of M1's text.
  TBitmap ref(200, 125);
  ref.Canvas()->FillSolidRect(Rect(0, 0, 200, 125), Rgb(SkinManagers.GetClientColor()));
  SkinManagers.FindPart("Menu")->DrawPart(ref.Canvas(), Rect(3, 18, 5, 38), Rect(0, 34, 199, 51));
  EXPECT_TRUE(s.Same(Rect(120, 35, 199, 51), ref));
  // Frame: two thirds from the Menu image's pixel (0, 6) to (1, 6).
  TLtControlSkinManager* menu = SkinManagers.FindPart("Menu");
  // The frame runs along the top and bottom edges and along the header's lower edge at y 16.
  const TColor frame = Rgb(MixColor(menu->GetPixel(0, 6), menu->GetPixel(1, 6), 67));
  EXPECT_TRUE(s.All(Rect(0, 0, 200, 1), frame));
  EXPECT_TRUE(s.All(Rect(0, 124, 200, 125), frame));
  EXPECT_TRUE(s.All(Rect(1, 16, 199, 17), frame)) << "the header's own frame";

  // Expanding M0 turns its plus into a minus and puts C0.0 and C0.1 in rows 1 and 2.
  Box->ListItems()->GetItem(0)->SetExpanded(true);
  s = Shot(Box);
  EXPECT_TRUE(s.All(Rect(5, 25, 10, 26), pen));
  EXPECT_EQ(s.At(7, 23), clWhite) << "expanded: no vertical bar";
  // Child rows: the line starts 5 pixels in and stops one short of the row's end.
  EXPECT_TRUE(s.All(Rect(5, 51, 198, 52), Rgb(clGrayText)));
  EXPECT_NE(s.At(4, 51), Rgb(clGrayText));
  EXPECT_NE(s.At(198, 51), Rgb(clGrayText));
}

TEST_F(ExpandListTest, HostDrawingReplacesRows) {
  Fill({1, 0});
  // Rows are M0, C0.0 and M1; selecting index 1 below makes C0.0 the selected row.
  Box->ListItems()->GetItem(0)->SetExpanded(true);
  struct Call {
    std::string Item;
    TRect R;
    bool Selected;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  Box->OnDrawMainItemEvent = [&](TObject*, TBitmap* Buffer, TLtExpandListItem* I, TRect R, bool Sel,
                                 bool& Def) {
    calls.push_back({I->Caption(), R, Sel});
    Buffer->Canvas()->FillSolidRect(R, clRed);
    // Def false keeps the box from drawing M0's line, expand box and text itself; the red fill is
    // all that remains.
    Def = false;
  };
  // This handler leaves Def as it came, so the child still draws its own row after the call is
  // recorded.
  Box->OnDrawChildItemEvent = [&](TObject*, TBitmap*, TLtExpandChildItem* I, TRect R, bool Sel,
                                  bool&) {
    calls.push_back({I->Caption(), R, Sel});
  };
  Box->SetItemIndex(1);
  const TViewShot s = Shot(Box);
  // Every row rectangle is 199 wide, ends at x 199, and follows the 17-pixel header in display
  // order.
  EXPECT_EQ(calls, (std::vector<Call>{{"M0", Rect(0, 17, 199, 34), false},
                                      {"C0.0", Rect(0, 34, 199, 51), true},
                                      {"M1", Rect(0, 51, 199, 68), false}}));
  EXPECT_TRUE(s.All(Rect(1, 17, 199, 34), clRed)) << "no line, no box, no text";
  EXPECT_NE(s.At(150, 40), clRed) << "the child drew itself";
}

// --- header --------------------------------------------------------------------------------------

namespace {

class ExpandHeaderTest : public ExpandListTest {
 protected:
  void SetUp() override {
    ExpandListTest::SetUp();
    // The columns span x 0..60, 60..110 and 110..150. Items are added after the columns, so each
    // row is built against them.
    for (int w : {60, 50, 40}) Box->Columns()->Add()->Setwidth(w);
    Box->Columns()->GetItem(0)->Setwidth(60);
    Box->EndUpdate(true, false, true, false);
    // Clicks records each clicked column's index in order.
    Box->OnColumnClick = [this](TObject*, TLtExpandListColumn* C) { Clicks.push_back(C->Index()); };
    Fill({0, 0, 0});
  }
  std::vector<int> Clicks;
};

}  // namespace

TEST_F(ExpandHeaderTest, HotColumnFollowsThePointerAndShowsTheHotStrip) {
  EXPECT_EQ(Box->Columns()->GetItem(1)->CellRect(), Rect(60, 0, 110, 17));
  Driver.MoveTo(Box, 80, 8);
  EXPECT_EQ(Box->HotColumn(), 1);
  EXPECT_TRUE(Box->Columns()->GetItem(1)->Hot());
  const TViewShot s = Shot(Box);
  TLtControlSkinManager* tab = SkinManagers.FindPart("TabControl");
  TBitmap ref(200, 125);
  ref.Canvas()->FillSolidRect(Rect(0, 0, 200, 125), Rgb(SkinManagers.GetClientColor()));
  // Reference header: the client colour with the TabControl part's strip (0, 4)-(2, height - 1)
  // stretched across the 17-pixel band. hot adds the part's column 5 over column 1's cell.
  tab->DrawPart(ref.Canvas(), Rect(0, 4, 2, tab->PartHeight() - 1), Rect(0, 0, 200, 17));
  TBitmap hot(200, 125);
  hot.Assign(&ref);
  tab->DrawPart(hot.Canvas(), Rect(5, 0, 6, tab->PartHeight()), Rect(60, 0, 110, 17));
  // Each check stays one pixel inside the cell, clear of its edges.
  EXPECT_TRUE(s.Same(Rect(61, 1, 66, 16), hot)) << "the hot cell";
  EXPECT_TRUE(s.Same(Rect(1, 1, 6, 16), ref)) << "a cold cell";
  EXPECT_TRUE(s.Same(Rect(152, 1, 198, 16), ref)) << "right of the columns";

  Driver.MoveTo(Box, 20, 8);
  EXPECT_EQ(Box->HotColumn(), 0);
  EXPECT_FALSE(Box->Columns()->GetItem(1)->Hot());
  // y 60 is below the header band, so no column is hot.
  Driver.MoveTo(Box, 20, 60);
  EXPECT_EQ(Box->HotColumn(), -1);
  Driver.MoveTo(Box, 170, 8);
  EXPECT_EQ(Box->HotColumn(), -1) << "right of every column";
  Driver.MoveTo(Box, 20, 8);
  // Leaving the windows clears the hot state the pointer set on column 0.
  Driver.LeaveWindows();
  EXPECT_FALSE(Box->Columns()->GetItem(0)->Hot());
}

TEST_F(ExpandHeaderTest, ColumnClicksAndResizing) {
  ClickAt(80, 8);
  EXPECT_EQ(Clicks, (std::vector<int>{1}));
  // The press landed in the header band, so no row is selected.
  EXPECT_EQ(Box->ItemIndex(), -1) << "a header press selects nothing";
  // Pressed on column 0, released over column 1: no click.
  Driver.MoveTo(Box, 20, 8);
  Driver.Press();
  Driver.MoveTo(Box, 80, 8);
  Driver.Release();
  EXPECT_EQ(Clicks, (std::vector<int>{1}));

  Driver.Advance(1000);
  // x 59 is one pixel inside column 0's right edge, which shows the split cursor and starts a
  // resize on press.
  Driver.MoveTo(Box, 59, 8);
  EXPECT_EQ(Box->Cursor(), crHSplit);
  Driver.Press();
  Driver.MoveTo(Box, 90, 8);
  // The pointer moved 31 pixels from x 59 to 90, so the width goes from 60 to 91.
  EXPECT_EQ(Box->Columns()->GetItem(0)->width(), 91);
  Driver.MoveTo(Box, 5, 60);  // resizing goes on outside the band
  // A 54-pixel move left would give 6, but the width stops at 30; column 1 then moves to 30..80.
  EXPECT_EQ(Box->Columns()->GetItem(0)->width(), 30);
  EXPECT_EQ(Box->Columns()->GetItem(1)->CellRect(), Rect(30, 0, 80, 17));
  Driver.MoveTo(Box, 20, 8);
  Driver.Release();
  // The press began a resize, so the release over column 0 is not a column click.
  EXPECT_EQ(Clicks, (std::vector<int>{1})) << "no click after a resize";
}

// The right button over the header selects nothing and leaves no column pressed (and so drawn
// without its hot strip) once it is up again.
TEST_F(ExpandHeaderTest, TheRightButtonPressesNoColumn) {
  Driver.MoveTo(Box, 80, 8);
  // With the pointer over column 1, the right button press and release leaves no column pressed
  // and reports no column click.
  Driver.Click(LtPointerButton::Right);
  EXPECT_EQ(Box->PressedColumn(), -1);
  EXPECT_FALSE(Box->Columns()->GetItem(1)->Pressed());
  EXPECT_EQ(Box->ItemIndex(), -1);
  EXPECT_TRUE(Clicks.empty());
  // A left click afterwards is an ordinary column click.
  Driver.Click();
  EXPECT_EQ(Clicks, (std::vector<int>{1}));
  EXPECT_EQ(Box->PressedColumn(), -1);
}

TEST_F(ExpandHeaderTest, TheUnlockedColumnAbsorbsWidthChanges) {
  // Column 1 takes every change of the box's width. At 230, 30 pixels wider, it grows from 50 to
  // 80 and column 2 moves to 140..180.
  Box->SetUnLockColumnIndex(1);
  Box->SetWidth(230);
  EXPECT_EQ(Box->Columns()->GetItem(1)->width(), 80);
  EXPECT_EQ(Box->Columns()->GetItem(2)->CellRect(), Rect(140, 0, 180, 17));
  Box->SetWidth(100);
  // Shrinking to 100 would take 130 pixels from column 1.
  EXPECT_EQ(Box->Columns()->GetItem(1)->width(), 25) << "never narrower than 25";
}

TEST_F(ExpandHeaderTest, ColumnHeightChangesTheBandAndThePage) {
  Box->SetColumnHeight(40);
  // A 40-pixel header leaves 85 pixels, which is five whole rows; the rows start at y 40.
  EXPECT_EQ(Box->PageCount(), (125 - 40) / 17);
  EXPECT_EQ(Box->Rows().front().Top, 40);
  EXPECT_EQ(Box->HeadRect(), Rect(0, 0, 200, 40));
  EXPECT_EQ(Box->Columns()->GetItem(0)->CellRect().Bottom, 40);
  Box->SetColumnVisible(false);
  // Without the header all 125 pixels are rows, seven whole ones from y 0.
  EXPECT_EQ(Box->PageCount(), 125 / 17);
  EXPECT_EQ(Box->Rows().front().Top, 0);
}

TEST_F(ExpandHeaderTest, SplitMainItemDrawsSubItemsInTheirColumns) {
  Box->SetSplitMainItem(true);
  TLtExpandListItem* m = Box->ListItems()->GetItem(0);
  m->Texts()->Add("x");
  m->Texts()->Add("y");
  // Only two columns follow column 0, so "beyond" has no cell and must not be drawn.
  m->Texts()->Add("beyond");
  struct Sub {
    int Index;
    TRect R;
    bool operator==(const Sub&) const = default;
  };
  std::vector<Sub> subs;
  std::vector<TRect> mains;
  Box->OnDrawSubItemEvent = [&](TObject*, TBitmap*, TLtListBoxItem* I, int Sub, TRect R, bool,
                                bool&) {
    if (I == m) subs.push_back({Sub, R});
  };
  Box->OnDrawMainItemEvent = [&](TObject*, TBitmap*, TLtExpandListItem* I, TRect R, bool, bool&) {
    if (I == m) mains.push_back(R);
  };
  Shot(Box);
  // Split, the main item's own text stays within column 0, x 0..60, and texts 0 and 1 take columns
  // 1 and 2.
  EXPECT_EQ(mains, (std::vector<TRect>{Rect(0, 17, 60, 34)}));
  EXPECT_EQ(subs, (std::vector<Sub>{{0, Rect(60, 17, 110, 34)}, {1, Rect(110, 17, 150, 34)}}));
}

// --- bad input -----------------------------------------------------------------------------------

TEST_F(ExpandListTest, OutOfRangeLookupsGiveNothing) {
  Fill({1});
  // One main item with one child: index 1 and child 1 are past the end, and no columns exist yet.
  EXPECT_EQ(Box->ListItems()->GetItem(-1), nullptr);
  EXPECT_EQ(Box->ListItems()->GetItem(1), nullptr);
  EXPECT_EQ(Box->ListItems()->GetItem(0)->GetChild(1), nullptr);
  EXPECT_EQ(Box->Columns()->GetItem(0), nullptr);
  EXPECT_EQ(Box->VisibleItem(5), nullptr);
  // y 100 is below the single visible row.
  EXPECT_EQ(Box->GetItemAt(Point(50, 100)), nullptr);
  // Index 40 names no item, so the report carries no item, and -3 leaves the index at -1.
  Box->SetItemIndex(40);
  EXPECT_EQ(Changes, (std::vector<std::string>{"nil"}));
  Box->SetItemIndex(-3);
  EXPECT_EQ(Box->ItemIndex(), -1);
  // Painting and a click after the bad indexes still work and select M0.
  Shot(Box);
  ClickAt(60, RowY(0));
  EXPECT_EQ(Box->ItemIndex(), 0);
}

TEST_F(ExpandListTest, ClearingInsideItsOwnHandlersIsSafe) {
  Fill({2, 2, 0});
  // Rows are M0, C0.0, C0.1, M1 and M2; row 1 is C0.0.
  Box->ListItems()->GetItem(0)->SetExpanded(true);
  // From OnChange in the middle of a click.
  Box->OnChange = [&](TObject*, TLtListBoxItem* I) {
    Changes.push_back(I ? I->Caption() : "nil");
    Box->ListItems()->Clear();
  };
  // OnChange runs in the middle of the press on C0.0 and empties the list before the press
  // finishes.
  ClickAt(60, RowY(1));
  EXPECT_EQ(Changes, (std::vector<std::string>{"C0.0"}));
  EXPECT_EQ(Box->VisibleCount(), 0) << "no entry left pointing at a freed item";
  Shot(Box);
  // A press on the emptied box must not touch the freed rows.
  ClickAt(60, RowY(0));
  // From a double click's handler.
  Box->OnChange = nullptr;
  Fill({1});
  Box->OnDblClick = [&](TObject*, TLtListBoxItem*) { Box->ListItems()->Clear(); };
  const TPoint p = Box->ClientToScreen(Point(60, RowY(0)));
  // The handler clears the list while the box is still processing its double click.
  Driver.DoubleClick(p.X, p.Y);
  EXPECT_EQ(Box->ListItems()->Count(), 0);
  Driver.Advance(1000);
  // From the drawing handler in the middle of a paint.
  Fill({0, 0, 0, 0});
  int drawn = 0;
  Box->OnDrawMainItemEvent = [&](TObject*, TBitmap*, TLtExpandListItem* I, TRect, bool, bool&) {
    ++drawn;
    if (I->Caption() == "M1") Box->ListItems()->Clear();
  };
  Box->Invalidate();
  Shot(Box);
  // Four rows are painted in order, but the handler clears the list while drawing M1, so painting
  // stops after two calls.
  EXPECT_EQ(drawn, 2);
  // From the sub-item hook during a press.
  Box->OnDrawMainItemEvent = nullptr;
  Fill({0, 0});
  Box->OnMouseDownInSubItem = [&](TObject*, TLtListBoxItem*, int, const TRect&, TPoint, bool&) {
    Box->ListItems()->Clear();
  };
  // The hook runs before the press changes the selection; once it has emptied the list, the index
  // stays 0 instead of moving to M1.
  ClickAt(60, RowY(1));
  EXPECT_EQ(Box->ItemIndex(), 0) << "nothing left to select";
  Shot(Box);
}

TEST_F(ExpandListTest, RemovingTheHotColumnUnderThePointer) {
  for (int w : {60, 50}) Box->Columns()->Add()->Setwidth(w);
  Box->EndUpdate(true, false, true, false);
  Fill({0});
  // x 80 is in column 1, 60..110, and becomes hot; the press makes it the pressed column too.
  Driver.MoveTo(Box, 80, 8);
  ASSERT_EQ(Box->HotColumn(), 1);
  Driver.Press();
  ASSERT_EQ(Box->PressedColumn(), 1);
  // The columns go away while column 1 is still pressed.
  Box->Columns()->Clear();
  int clicks = 0;
  Box->OnColumnClick = [&](TObject*, TLtExpandListColumn*) { ++clicks; };
  Driver.MoveTo(Box, 85, 8);
  Driver.Release();
  // The column the press began on no longer exists, so the release reports no click and clears the
  // pressed state.
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(Box->PressedColumn(), -1);
  Shot(Box);
  // The selected main item removed while the pointer rests on its row.
  Box->SetItemIndex(0);
  Driver.MoveTo(Box, 60, RowY(0));
  // M0 is removed with the pointer resting on its row; the next move must not reach the freed
  // item.
  Box->ListItems()->Clear();
  Driver.MoveTo(Box, 62, RowY(0));
  EXPECT_EQ(Box->GetItemAt(Point(60, RowY(0))), nullptr);
  Shot(Box);
}

TEST_F(ExpandListTest, DocsPicture) {
  Box->SetBounds(10, 10, 240, 150);
  Box->SetItemHeight(20);
  TLtExpandListColumn* c0 = Box->Columns()->Add();
  // Two columns of 140 and 98 fill the 240-pixel box except for two pixels.
  c0->SetCaption("分组");
  c0->Setwidth(140);
  c0->SetAlignment(taLeftJustify);
  TLtExpandListColumn* c1 = Box->Columns()->Add();
  c1->SetCaption("工具");
  c1->Setwidth(98);
  Box->EndUpdate(true, false, true, false);
  Box->SetSplitMainItem(true);
  const char* groups[] = {"常用工具", "Development", "Office"};
  const char* tools[][3] = {
      {"Editor", "Terminal", "Calculator"}, {"Compiler", "Debugger", ""}, {"", "", ""}};
  for (int g = 0; g < 3; ++g) {
    TLtExpandListItem* m = Box->ListItems()->Add(groups[g]);
    int n = 0;
    // Only non-empty names become children. Each child's sub-text is a path, and the group's
    // sub-text is its child count, so Office shows 0.
    for (const char* t : tools[g])
      if (*t) {
        m->AddChild(t)->Texts()->Add("/usr/bin");
        ++n;
      }
    m->Texts()->Add(std::to_string(n));
  }
  Box->ListItems()->GetItem(0)->SetExpanded(true);
  // With the first group expanded, index 2 is its second child, "Terminal".
  Box->SetItemIndex(2);
  // x 160 falls in column 1, x 140..238, which makes it the hot column in the picture.
  Driver.MoveTo(Box, 160, 8);
  const TViewShot s = Shot(Box);
  EXPECT_EQ(Box->HotColumn(), 1);
  SaveForDocs(Box, "view-expandlist.png");
}

TEST_F(ExpandListTest, BackgroundPictureTilesStretchesOrIsIgnored) {
  // 3 x 3: red top-left pixel, green elsewhere.
  TBitmap pic(3, 3);
  pic.Fill(clLime);
  pic.SetPixel(0, 0, clRed);
  Box->SetBackGround(&pic);
  Box->SetFrameVisible(false);
  EXPECT_EQ(Shot(Box).At(100, 60), Rgb(SkinManagers.GetClientColor()))
      << "a new picture waits for the host's repaint";
  Box->Invalidate();
  TViewShot s = Shot(Box);
  // Tiled from the top of the rows (y 17).
  for (TPoint p : {Point(0, 17), Point(3, 17), Point(0, 20), Point(198, 119)})
    EXPECT_EQ(s.At(p.X, p.Y), clRed) << p.X << "," << p.Y;
  for (TPoint p : {Point(1, 17), Point(0, 18), Point(4, 21)})
    EXPECT_EQ(s.At(p.X, p.Y), clLime) << p.X << "," << p.Y;
  Box->SetBkgrndStyle(VS_Stretch);
  s = Shot(Box);
  // The rows' band is 200 x 108. Stretched three to one, each source pixel covers about 66 x 36,
  // so red fills x 0..65 and y 17..52.
  EXPECT_TRUE(s.All(Rect(0, 17, 66, 52), clRed)) << "the red pixel grows to a third of the band";
  EXPECT_TRUE(s.All(Rect(67, 53, 200, 125), clLime));
  Box->SetBkgrndStyle(VS_None);
  s = Shot(Box);
  // VS_None paints no picture; the rows' band is plain white.
  EXPECT_TRUE(s.All(Rect(0, 17, 200, 125), clWhite));
}

TEST_F(ExpandListTest, DraggingMovesTheSelectionOnlyWhenAllowed) {
  Fill({0, 0, 0, 0});
  Driver.MoveTo(Box, 60, RowY(0));
  Driver.Press();
  Driver.MoveTo(Box, 60, RowY(2));
  Driver.Release();
  // CanMouseDownMove is off, so the press selects M0 and the drag to row 2 changes nothing.
  EXPECT_EQ(Changes, (std::vector<std::string>{"M0"})) << "a new box does not drag";
  Driver.Advance(1000);
  Box->SetCanMouseDownMove(true);
  Changes.clear();
  Driver.MoveTo(Box, 60, RowY(0));
  Driver.Press();
  // M0 is already selected, so the press reports nothing. The repeated move over row 1 reports
  // once, and rows 2 and 3 follow.
  for (int k : {1, 1, 2, 3}) Driver.MoveTo(Box, 60, RowY(k));
  Driver.Release();
  EXPECT_EQ(Changes, (std::vector<std::string>{"M1", "M2", "M3"}));
  // A right click leaves nothing held: moving afterwards selects nothing.
  Changes.clear();
  // Right click at the last position, row 3.
  Driver.Click(LtPointerButton::Right);
  Driver.MoveTo(Box, 60, RowY(0));
  EXPECT_TRUE(Changes.empty());
}

TEST_F(ExpandListTest, RecolouringTheSkinRepaintsTheBox) {
  Fill({0, 0});
  Box->SetItemIndex(0);
  const TViewShot before = Shot(Box);
  // Changing only the hue recolours the skin, and the box must repaint without being told.
  SkinManagers.ApplyHSV(0, 180, 241);
  const TViewShot s = Shot(Box);
  // y 25 is in row 0, the selected row, whose highlight is cut from the recoloured skin.
  EXPECT_NE(s.At(150, 25), before.At(150, 25));
  EXPECT_EQ(s.At(150, 60), Rgb(SkinManagers.GetClientColor()));
  // y 60 is below the two rows, where the client colour shows; x 0 is the left frame.
  EXPECT_EQ(s.At(0, 60), Rgb(SkinManagers.GetFrameColor()));
}
