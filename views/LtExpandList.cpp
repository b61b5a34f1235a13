/*
 * Implements a list box of main items that can open to show child items, with an optional header
 * of resizable columns. Any item change goes through ItemsChanged, which rebuilds FVisible (the
 * flat list of rows), resyncs the vertical bar to get FTopIndex, and lays out one page of row
 * rects in FRows. Paint walks FRows from FTopIndex, and each item hands its drawing back to the
 * box's DrawMainRow or DrawChildRow. Host handlers called while drawing may clear the items, so
 * every drawing step compares the items' generation counter before going on. While FUpdating is
 * set, layout and painting are skipped until EndUpdate redoes the requested steps.
 */
#include "views/LtExpandList.h"

#include <algorithm>

#include "controls/LtLessScrollBar.h"
#include "platform/gfx/Scale.h"
#include "skin/LtCommonFuncs.h"
#include "skin/LtSkinManager.h"

namespace {

// The narrowest width HeaderMove lets a dragged column reach.
constexpr int kMinColumnWidth = 30;
// The narrowest the column that absorbs the box's width changes becomes.
constexpr int kMinUnlockedWidth = 25;
// Presses left of this x toggle a main item.
constexpr int kExpandZone = 14;
// Separator colour passed to LtDrawHeaderSeparator for each header cell.
const TColor kSeparatorDark = RGB(153, 153, 153);

}  // namespace

// --- items ---------------------------------------------------------------------------------------

TLtListBoxItem::TLtListBoxItem() {
  // Any change to the item's sub-item texts repaints its row; the handler is removed again in the
  // destructor.
  FTexts.OnChange = [this](TObject*) { InvalidateRow(); };
}

TLtListBoxItem::~TLtListBoxItem() {
  // Detached so that a change raised while FTexts is torn down no longer calls InvalidateRow on
  // this item.
  FTexts.OnChange = nullptr;
}

void TLtListBoxItem::SetCaption(std::string_view Value) {
  // An equal caption returns early, so nothing is repainted.
  if (Value == FCaption) return;
  FCaption = Value;
  InvalidateRow();
}

void TLtListBoxItem::InvalidateRow() {
  // While the box is updating nothing is repainted; an item off the page gets -1 from PageIndexOf,
  // and InvalidateRow then finds an empty rect and does nothing.
  TLtExpandListBox* box = Box();
  if (box != nullptr && !box->Updating()) box->InvalidateRow(box->PageIndexOf(this));
}

int TLtExpandChildItem::GetIndex() const {
  // Index in the flat visible list, -1 while the parent is collapsed.
  return Box()->VisibleIndexOf(this);
}

bool TLtExpandChildItem::GetSelected() const {
  // Selection is held as a visible index, so this compares whatever entry currently sits at that
  // index.
  return Box()->VisibleItem(Box()->ItemIndex()) == this;
}

TLtExpandListBox* TLtExpandChildItem::Box() const {
  return FOwner->Box();
}

void TLtExpandChildItem::DrawRow(const TRect& R) {
  FOwner->DrawChildRow(R, this);
}

void TLtExpandListItem::SetExpanded(bool Value) {
  // An item without children can never be expanded: the flag is forced false and nothing is
  // rebuilt or repainted.
  if (FChildren.Empty()) {
    FExpanded = false;
    return;
  }
  if (Value == FExpanded) return;
  FExpanded = Value;
  // Changed rebuilds the visible list before the whole box is repainted, so the children appear or
  // vanish in the same paint.
  FOwner->Changed();
  Box()->Invalidate();
}

TLtExpandChildItem* TLtExpandListItem::AddChild(std::string_view Caption) {
  TLtExpandChildItem* child = FChildren.Append(std::make_unique<TLtExpandChildItem>(this));
  child->SetCaption(Caption);
  // Rebuilds the visible list so that a child of an expanded item gets a row.
  FOwner->Changed();
  // Shown at once when it lands on the page.
  if (FExpanded) Box()->InvalidateListRect();
  return child;
}

int TLtExpandListItem::GetIndex() const {
  return Box()->VisibleIndexOf(this);
}

bool TLtExpandListItem::GetSelected() const {
  return Box()->VisibleItem(Box()->ItemIndex()) == this;
}

TLtExpandListBox* TLtExpandListItem::Box() const {
  return FOwner->Owner();
}

void TLtExpandListItem::DrawChildRow(const TRect& R, TLtExpandChildItem* Child) {
  Box()->DrawChildRow(Child, R);
}

// Painting goes item to box: Paint calls DrawRow, and the box draws the row with this item.
void TLtExpandListItem::DrawRow(const TRect& R) {
  Box()->DrawMainRow(this, R);
}

TLtExpandListItem* TLtExpandListItems::Add(std::string_view Caption) {
  TLtExpandListItem* item = FItems.Append(std::make_unique<TLtExpandListItem>(this));
  item->SetCaption(Caption);
  Changed();
  // Changed has already rebuilt the visible list; if the new item is not on the current page,
  // PageIndexOf gives -1 and no row is repainted.
  FOwner->InvalidateRow(FOwner->PageIndexOf(item));
  return item;
}

void TLtExpandListItems::Clear() {
  // The visible list points at the items: it is emptied before any of them
  // goes, so that nothing can reach a freed entry before the host's next
  // Changed.
  ++FGeneration;
  // The generation bump above is what Paint, DrawMainRow, DrawChildRow and DrawCells compare after
  // each handler call, so a Clear from inside a drawing handler ends those loops.
  FOwner->DropVisible();
  FItems.Clear();
}

void TLtExpandListItems::Changed() {
  // Every item-level change goes to the box's ItemsChanged, which does nothing while updating.
  FOwner->ItemsChanged();
}

// --- columns -------------------------------------------------------------------------------------

int TLtExpandListColumn::Index() const {
  return FOwner->IndexOf(this);
}

TLtExpandListColumn* TLtExpandListColumns::Add() {
  TLtExpandListColumn* column = FItems.Append(std::make_unique<TLtExpandListColumn>(this));
  // Each new column re-lays out all column rects; this is skipped while the box is updating.
  FOwner->UpdateColumnRects();
  return column;
}

// --- the box -------------------------------------------------------------------------------------

TLtExpandListBox::TLtExpandListBox(TComponent* AOwner) : TLtCustomcontrol(AOwner) {
  UseSkinPart("Menu");
  // FTabPart may be null; DrawHeader then fills the header with the column colour.
  FTabPart = SkinManagers.GetPart("TabControl", nullptr);
  // Opaque, together with WM_ERASEBKGND returning 1, because Paint covers the whole client area
  // itself.
  SetControlStyle(ControlStyle() + csOpaque - csAcceptsControls - csSetCaption);
  SetDoubleBuffered(true);
  SetColor(clWindow);
  FColumnFont.Assign(Font());
  FChildFont.Assign(Font());
  // Child rows draw with their own copy of the font in grey text.
  FChildFont.SetColor(clGrayText);
  FItems = std::make_unique<TLtExpandListItems>(this);
  FColumns = std::make_unique<TLtExpandListColumns>(this);
  SetBounds(0, 0, 120, 100);

  // Both bars share one change handler; only the vertical bar moves FTopIndex.
  LtCreateViewBars(
      this, [this](TObject* Sender) { ScrollBarChange(Sender); }, FVertBar, FHorzBar);
  // Comes after the bars exist because BuildRows reads the vertical bar's visibility and width.
  SetItemHeight(17);
}

TLtExpandListBox::~TLtExpandListBox() {
  FVertBar->OnChange = nullptr;
  FHorzBar->OnChange = nullptr;
  // FVisible holds plain pointers into the items and owns none of them.
  FVisible.clear();
}

TLtListBoxItem* TLtExpandListBox::VisibleItem(int Index) const {
  // Out-of-range indices, including -1 for no selection, give null.
  if (Index < 0 || Index >= VisibleCount()) return nullptr;
  return FVisible[static_cast<size_t>(Index)];
}

// Searches only the rows of the current page and returns the visible index: with FTopIndex 10, an
// item in the third row gives 12.
int TLtExpandListBox::PageIndexOf(const TLtListBoxItem* Item) const {
  for (int k = 0; k < static_cast<int>(FRows.size()); ++k)
    if (VisibleItem(FTopIndex + k) == Item) return FTopIndex + k;
  return -1;
}

int TLtExpandListBox::VisibleIndexOf(const TLtListBoxItem* Item) const {
  for (size_t i = 0; i < FVisible.size(); ++i)
    if (FVisible[i] == Item) return static_cast<int>(i);
  return -1;
}

// Each main item is followed by its children only when expanded: main items A (expanded, children
// a1 and a2) and B give A, a1, a2, B.
void TLtExpandListBox::RebuildVisible() {
  FVisible.clear();
  for (int i = 0; i < FItems->Count(); ++i) {
    TLtExpandListItem* item = FItems->GetItem(i);
    FVisible.push_back(item);
    if (!item->Expanded()) continue;
    for (int c = 0; c < item->ChildCount(); ++c) FVisible.push_back(item->GetChild(c));
  }
}

void TLtExpandListBox::UpdatePageCount() {
  // Before a window handle exists the outer Height is used. A partial last row is dropped: height
  // 100, header 20, item height 17 gives 80 / 17 = 4 rows.
  const int h = HandleAllocated() ? ClientHeight() : Height();
  FPageCount = std::max(0, h - (FColumnVisible ? FColumnHeight : 0)) / FItemHeight;
}

void TLtExpandListBox::UpdateColumnRects() {
  // Skipped while updating; EndUpdate with Columns set redoes it.
  if (FUpdating) return;
  int left = 0;
  for (int i = 0; i < FColumns->Count(); ++i) {
    TLtExpandListColumn* c = FColumns->GetItem(i);
    // The unlocked column takes the whole change in box width since the last layout: width 100
    // with the box growing from 300 to 340 becomes 140; a shrink of 90 gives max(10, 25) = 25.
    if (i == FUnLockColumnIndex)
      c->FWidth = std::max(c->FWidth + Width() - FLayoutWidth, kMinUnlockedWidth);
    c->FRect = Rect(left, 0, left + c->FWidth, FColumnHeight);
    left = c->FRect.Right;
  }
  FLayoutWidth = Width();
}

void TLtExpandListBox::BuildRows() {
  // Rows stop one pixel short of the vertical bar when it shows.
  const int barW = FVertBar->Visible() ? FVertBar->Width() : 0;
  if (FColumnVisible) {
    FHeadRect = Rect(0, 0, Width(), FColumnHeight);
    UpdateColumnRects();
  } else {
    FHeadRect = TRect();
  }
  const int top = FColumnVisible ? FColumnHeight : 0;
  // FRows holds exactly one page of rows, all FItemHeight tall, starting under the header; with a
  // header of 20 and items of 17, row 1 spans 37 to 54.
  FRows.resize(static_cast<size_t>(FPageCount));
  for (int k = 0; k < FPageCount; ++k)
    FRows[static_cast<size_t>(k)] =
        Rect(0, top + k * FItemHeight, Width() - 1 - barW, top + (k + 1) * FItemHeight);
}

void TLtExpandListBox::ItemsChanged() {
  if (FUpdating) return;
  RebuildVisible();
  // The bar sync returns the top index that FTopIndex takes, keeping the page and the bar in step
  // with the new count.
  FTopIndex = LtSyncViewBar(FVertBar, this, FScrollBars, VisibleCount(), FPageCount);
  BuildRows();
}

void TLtExpandListBox::ScrollBarChange(TObject* Sender) {
  // A horizontal bar change only repaints.
  if (Sender == FVertBar) FTopIndex = FVertBar->Position();
  InvalidateListRect();
}

void TLtExpandListBox::EndUpdate(bool Repaint, bool Rebuild, bool Columns, bool Relayout) {
  // Cleared first, because UpdateColumnRects and ItemsChanged return early while updating and
  // would skip the requested steps.
  FUpdating = false;
  if (Rebuild) RebuildVisible();
  if (Columns) UpdateColumnRects();
  if (Relayout) this->Relayout();
  if (Repaint) InvalidateListRect();
}

void TLtExpandListBox::SetItemIndex(int Value) {
  // Values below -1 become -1; there is no upper bound here, so an index past the end selects
  // nothing and OnChange gets null.
  Value = std::max(Value, -1);
  if (Value == FItemIndex) return;
  InvalidateRow(FItemIndex);
  InvalidateRow(Value);
  FItemIndex = Value;
  if (OnChange) OnChange(this, VisibleItem(Value));
}

TLtListBoxItem* TLtExpandListBox::GetItemAt(TPoint P) const {
  // Page row k maps to visible index FTopIndex + k; a row past the end of the list gives null.
  for (size_t k = 0; k < FRows.size(); ++k)
    if (FRows[k].Contains(P)) return VisibleItem(static_cast<int>(k) + FTopIndex);
  return nullptr;
}

TRect TLtExpandListBox::ListRect() {
  TRect r = ClientRect();
  // The list area leaves out the vertical bar.
  if (FVertBar->Visible()) r.Right -= FVertBar->Width();
  return r;
}

void TLtExpandListBox::InvalidateListRect() {
  if (!HandleAllocated() || Parent() == nullptr) return;
  TRect r = ListRect();
  InvalidateRect(Handle(), &r, false);
}

TRect TLtExpandListBox::RowRect(int VisibleIndex) const {
  const int k = VisibleIndex - FTopIndex;
  // Negative indices and rows off the current page give an empty rect, which InvalidateRow treats
  // as nothing to repaint.
  if (VisibleIndex < 0 || k < 0 || k >= static_cast<int>(FRows.size())) return TRect();
  return FRows[static_cast<size_t>(k)];
}

void TLtExpandListBox::InvalidateRow(int VisibleIndex) {
  if (!HandleAllocated() || Parent() == nullptr) return;
  // One row and the line drawn along its bottom edge.
  TRect r = RowRect(VisibleIndex);
  if (r.IsEmpty()) return;
  r.Bottom += 1;
  InvalidateRect(Handle(), &r, false);
}

void TLtExpandListBox::InvalidateFrame() {
  if (!HandleAllocated() || Parent() == nullptr) return;
  const int w = Width(), h = Height();
  // Left and top strips of 4 px, bottom of 3 px and right of 2 px: the frame area along each edge
  // without the interior.
  const TRect strips[] = {Rect(0, 0, 4, h), Rect(4, h - 3, w - 1, h), Rect(4, 0, w, 4),
                          Rect(w - 2, 4, w, h)};
  for (const TRect& r : strips) InvalidateRect(Handle(), &r, false);
}

void TLtExpandListBox::InvalidateColumn(int Index) {
  TLtExpandListColumn* c = FColumns->GetItem(Index);
  // An out-of-range index gives a null column, so nothing is repainted.
  if (c == nullptr || !HandleAllocated()) return;
  InvalidateRect(Handle(), &c->CellRect(), false);
}

// --- painting ------------------------------------------------------------------------------------

TColor TLtExpandListBox::FrameColorNow() {
  return LtViewFrameColor(FSkinManager, FFrameColor);
}

void TLtExpandListBox::Paint() {
  // No painting while updating; EndUpdate with Repaint set asks for it again.
  if (FUpdating) return;
  const int w = ClientWidth(), h = ClientHeight();
  // Copied onto the window: drawn at its scale so that text stays sharp.
  if (FBuffer.Scale() != LtDisplayScale()) FBuffer.SetScale(LtDisplayScale());
  if (FBuffer.Width() != w || FBuffer.Height() != h)
    FBuffer.SetSize(std::max(w, 1), std::max(h, 1));
  TCanvas* c = FBuffer.Canvas();
  const int head = FColumnVisible ? FColumnHeight : 0;
  const TColor fill = FSkinManager != nullptr ? SkinManagers.GetClientColor() : clWhite;
  LtDrawViewBackground(c, Rect(0, head, w, h), &FBackGround, FBkgrndStyle, fill);
  if (FColumnVisible) DrawHeader();
  const unsigned generation = FItems->Generation();
  // Bounded by both the page and the list end; rows below the last entry keep the background.
  for (int k = 0; k < FPageCount && FTopIndex + k < VisibleCount(); ++k) {
    TLtListBoxItem* entry = FVisible[static_cast<size_t>(FTopIndex + k)];
    const TRect& r = FRows[static_cast<size_t>(k)];
    // Anything that is not a main item is drawn as a child.
    if (auto* main = dynamic_cast<TLtExpandListItem*>(entry))
      main->DrawRow(r);
    else
      static_cast<TLtExpandChildItem*>(entry)->DrawRow(r);
    // A host's drawing handler cleared the list: what is left is background.
    if (FItems->Generation() != generation) break;
  }
  // The page is built in the buffer and copied in one step; the frame is then drawn straight on
  // the window canvas over it.
  Canvas()->CopyRect(Rect(0, 0, w, h), c, Rect(0, 0, w, h));
  if (FFrameVisible) {
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(FrameColorNow());
    Canvas()->FrameRect(ClientRect());
  }
}

void TLtExpandListBox::DrawHeader() {
  TCanvas* c = FBuffer.Canvas();
  const bool image = FTabPart != nullptr && !FTabPart->PartEmpty();
  if (image)
    FTabPart->DrawPart(c, Rect(0, 4, 2, FTabPart->PartHeight() - 1), FHeadRect);
  else
    c->FillSolidRect(FHeadRect, ColorToRGB(FColumnColor));
  bool draw = true;
  // This handler can veto the whole header, which skips the cells and also the frame around the
  // header.
  if (OnAdvDrawColumn) OnAdvDrawColumn(this, c, FHeadRect, draw);
  if (!draw) return;
  for (int i = 0; i < FColumns->Count(); ++i) {
    TLtExpandListColumn* col = FColumns->GetItem(i);
    bool drawCell = true;
    // A per-cell veto skips only that cell's separator and caption; the loop goes on.
    if (OnDrawColumn) OnDrawColumn(this, c, col, col->CellRect(), drawCell);
    // The handler may have cleared the columns.
    if (FColumns->GetItem(i) != col) break;
    if (!drawCell) continue;
    // The hot highlight is drawn only from the skin image and not while the column is pressed.
    if (col->FHot && !col->FPressed && image)
      FTabPart->DrawPart(c, Rect(5, 0, 6, FTabPart->PartHeight()), col->CellRect());
    LtDrawHeaderSeparator(c, col->CellRect(), kSeparatorDark);
    c->Brush()->SetStyle(bsClear);
    c->SetFont(&FColumnFont);
    LtDrawCaption(c, col->Caption(), col->CellRect(), col->Alignment());
  }
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(FrameColorNow());
  c->FrameRect(FHeadRect);
}

void TLtExpandListBox::DrawSelection(const TRect& R) {
  TCanvas* c = FBuffer.Canvas();
  // Skinned boxes use the menu selection with white text; otherwise a plain highlight fill, or
  // with a background image a 50 fade toward the highlight so the picture shows through.
  if (FSkinManager != nullptr) {
    c->Font()->SetColor(clWhite);
    LtDrawMenuSelection(FSkinManager, c, R);
  } else if (FBackGround.Empty()) {
    c->FillSolidRect(R, ColorToRGB(clHighlight));
  } else {
    FadeBitmapRect(&FBuffer, R, clHighlight, 50);
  }
}

void TLtExpandListBox::DrawMainRow(TLtExpandListItem* Item, const TRect& R) {
  TCanvas* c = FBuffer.Canvas();
  // Captured before any handler runs, so a Clear inside it is seen.
  const unsigned generation = FItems->Generation();
  const bool selected = VisibleItem(FItemIndex) == Item;
  TLtExpandListColumn* first = FColumns->GetItem(0);
  if (OnDrawMainItemEvent) {
    TRect e = R;
    // With split rows, the handler gets only the first column's width.
    if (FSplitMainItem && first != nullptr) e.Right = e.Left + first->width();
    bool draw = true;
    OnDrawMainItemEvent(this, &FBuffer, Item, e, selected, draw);
    // A veto, or a Clear inside the handler, returns before the default drawing touches the item.
    if (!draw || FItems->Generation() != generation) return;
  }
  c->SetFont(Font());
  if (selected && FShowSelected) DrawSelection(R);
  c->Brush()->SetStyle(bsClear);
  int textLeft = 2;
  if (Item->ChildCount() > 0) {
    // A 9 px expand box centred in the row, 3 px in; the caption then starts 14 px in.
    LtDrawExpandBox(c, R.Left + 3, R.Top + (R.Height() - 9) / 2, Item->Expanded());
    textLeft = R.Left + 14;
  }
  if (!FSplitMainItem || first == nullptr) {
    LtDrawCaption(c, Item->Caption(), Rect(textLeft, R.Top, R.Right, R.Bottom), taLeftJustify);
  } else {
    // DrawCells runs sub-item handlers, and a Clear there stops before the line is drawn.
    DrawCells(Item, R, textLeft, selected, generation);
    if (FItems->Generation() != generation) return;
  }
  // The line sits on the row's bottom edge, which is why InvalidateRow grows its rect by one.
  c->Pen()->SetColor(FMainItemLineColor);
  c->MoveTo(R.Left, R.Bottom);
  c->LineTo(R.Right, R.Bottom);
}

void TLtExpandListBox::DrawChildRow(TLtExpandChildItem* Item, const TRect& R) {
  TCanvas* c = FBuffer.Canvas();
  const unsigned generation = FItems->Generation();
  const bool selected = VisibleItem(FItemIndex) == Item;
  TLtExpandListColumn* first = FColumns->GetItem(0);
  if (OnDrawChildItemEvent) {
    TRect e = R;
    if (FSplitMainItem && first != nullptr) e.Right = e.Left + first->width();
    bool draw = true;
    OnDrawChildItemEvent(this, &FBuffer, Item, e, selected, draw);
    if (!draw || FItems->Generation() != generation) return;
  }
  c->SetFont(&FChildFont);
  if (selected && FShowSelected) DrawSelection(R);
  c->Brush()->SetStyle(bsClear);
  const int textLeft = R.Left + 15;
  // Child rows split into cells whenever a first column exists, whether or not FSplitMainItem is
  // set.
  if (first == nullptr) {
    LtDrawCaption(c, Item->Caption(), Rect(textLeft, R.Top, R.Right, R.Bottom), taLeftJustify);
  } else {
    DrawCells(Item, R, textLeft, selected, generation);
    if (FItems->Generation() != generation) return;
  }
  c->Pen()->SetColor(FChildItemLineColor);
  // The child line is inset 5 px on the left and stops 1 px before the right.
  c->MoveTo(R.Left + 5, R.Bottom);
  c->LineTo(R.Right - 1, R.Bottom);
}

void TLtExpandListBox::DrawCells(TLtListBoxItem* Item, const TRect& R, int TextLeft, bool Selected,
                                 unsigned Generation) {
  TCanvas* c = FBuffer.Canvas();
  TLtExpandListColumn* first = FColumns->GetItem(0);
  // Callers make sure the first column exists; it holds the caption, from TextLeft to its right
  // edge.
  int left = R.Left + first->width();
  LtDrawCaption(c, Item->Caption(), Rect(TextLeft, R.Top, left, R.Bottom), first->Alignment());
  const TColor ink = c->Font()->Color();
  // Sub-item b - 1 goes into column b. With 3 texts and 2 columns n is 2, so only text 0 is drawn,
  // in column 1.
  const int n = std::min(Item->Texts()->Count() + 1, FColumns->Count());
  for (int b = 1; b < n; ++b) {
    TLtExpandListColumn* col = FColumns->GetItem(b);
    const TRect cell = Rect(left, R.Top, left + col->width(), R.Bottom);
    // The cell position advances even when drawing is vetoed, so later cells stay in their
    // columns.
    left = cell.Right;
    bool draw = true;
    if (OnDrawSubItemEvent) OnDrawSubItemEvent(this, &FBuffer, Item, b - 1, cell, Selected, draw);
    if (FItems->Generation() != Generation) return;
    // Each sub-item takes the alignment of the column it is drawn in.
    if (draw && b - 1 < Item->Texts()->Count() && FColumns->GetItem(b) == col)
      LtDrawCaption(c, Item->Texts()->Strings(b - 1), cell, col->Alignment());
    // The ink is restored after each cell because a handler may change the font colour.
    c->Font()->SetColor(ink);
  }
}

// --- mouse ---------------------------------------------------------------------------------------

void TLtExpandListBox::MouseSelect(int X, int Y) {
  const int count = VisibleCount();
  // An empty list leaves the selection as it is.
  if (count == 0) return;
  const int old = FItemIndex;
  FItemIndex =
      LtPickRow(FRows, FVertBar, Point(X, Y), count, FPageCount, FTopIndex, FItemIndex, -1);
  InvalidateListRect();
  // The picked index is capped at the last entry.
  if (FItemIndex > count - 1) FItemIndex = count - 1;
  // OnChange fires only when the selection is shown and has changed.
  if (FShowSelected && FItemIndex != old && OnChange) OnChange(this, VisibleItem(FItemIndex));
}

void TLtExpandListBox::MouseDownInSubItem(int X, int Y, bool& ChangeSelected) {
  const TPoint p = Point(X, Y);
  for (size_t k = 0; k < FRows.size(); ++k) {
    const TRect& row = FRows[k];
    if (!row.Contains(p)) continue;
    // Capped at the last entry, so rows below the end of the list report the last entry.
    TLtListBoxItem* entry =
        VisibleItem(std::min(FTopIndex + static_cast<int>(k), VisibleCount() - 1));
    int sub = -1;
    TRect subRect = row;
    if (FColumns->Count() > 0) {
      int left = row.Left;
      bool found = false;
      for (int i = 0; i < FColumns->Count(); ++i) {
        const TRect cell = Rect(left, row.Top, left + FColumns->GetItem(i)->width(), row.Bottom);
        left = cell.Right;
        if (cell.Contains(p)) {
          // Column 0 holds the caption and gives -1; column 1 gives sub-item 0.
          sub = i - 1;
          subRect = cell;
          found = true;
          break;
        }
      }
      // A press right of every column gets a zero-width rect at their right end, with sub-item -1.
      if (!found) subRect = Rect(left, row.Top, left, row.Bottom);
    }
    // The handler can clear ChangeSelected to keep the selection from moving.
    OnMouseDownInSubItem(this, entry, sub, subRect, p, ChangeSelected);
    return;
  }
}

void TLtExpandListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Only the left button holds the box "down": a right click must not leave
  // it dragging or resizing after the button is up again.
  if (Button == mbLeft) FMouseDown = true;
  if (CanFocus()) SetFocus();
  // HeaderMove sets FHotColumn while the pointer is over a header cell, so a press with a hot
  // column is a header press.
  if (FColumns->GetItem(FHotColumn) != nullptr) {
    // A press on the header selects nothing; only the left button presses the column, because
    // only its release lets the column go again.
    if (Button == mbLeft) {
      FPressedColumn = FHotColumn;
      FColumns->GetItem(FPressedColumn)->FPressed = true;
      InvalidateColumn(FPressedColumn);
    }
  } else if (VisibleCount() > 0 && Button == mbLeft) {
    bool change = true;
    if (OnMouseDownInSubItem) MouseDownInSubItem(X, Y, change);
    if (change) MouseSelect(X, Y);
  }
  TLtCustomcontrol::MouseDown(Button, Shift, X, Y);
}

void TLtExpandListBox::MouseMove(TShiftState Shift, int X, int Y) {
  TLtCustomcontrol::MouseMove(Shift, X, Y);
  // The split cursor is dropped once the button is up.
  if (Cursor() == crHSplit && !FMouseDown) SetCursor(crDefault);
  // A resize in progress keeps going through HeaderMove even when the pointer leaves the header.
  if ((FColumnVisible && FHeadRect.Contains(Point(X, Y))) || FResized) {
    HeaderMove(X, Y);
  } else if (FMouseDown && FCanMouseDownMove) {
    FDragging = true;
    MouseSelect(X, Y);
  } else {
    ForgetHotColumn();
  }
}

void TLtExpandListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TLtCustomcontrol::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  FMouseDown = false;
  FDragging = false;
  // A release that ends a column resize does not count as a click.
  const bool resized = FResized;
  FResized = false;
  TLtExpandListColumn* pressed = FColumns->GetItem(FPressedColumn);
  FPressedColumn = -1;
  if (pressed == nullptr) return;
  pressed->FPressed = false;
  InvalidateColumn(pressed->Index());
  // A column click needs the release inside the pressed cell.
  if (!resized && pressed->CellRect().Contains(Point(X, Y)) && OnColumnClick)
    OnColumnClick(this, pressed);
}

void TLtExpandListBox::SetHotColumn(int Index) {
  // The old hot column loses its state and the new one gains it, each repainted; -1 or an invalid
  // index only clears.
  if (Index == FHotColumn) return;
  if (TLtExpandListColumn* old = FColumns->GetItem(FHotColumn)) {
    old->FHot = false;
    InvalidateColumn(FHotColumn);
  }
  FHotColumn = Index;
  if (TLtExpandListColumn* now = FColumns->GetItem(Index)) {
    now->FHot = true;
    InvalidateColumn(Index);
  }
}

void TLtExpandListBox::ForgetHotColumn() {
  SetHotColumn(-1);
}

void TLtExpandListBox::HeaderMove(int X, int Y) {
  if (!FColumnVisible) return;
  const TPoint p = Point(X, Y);
  // Without the split cursor this is hover: the last 2 px of a cell arm a resize of that column.
  if (Cursor() != crHSplit) {
    for (int i = 0; i < FColumns->Count(); ++i) {
      const TRect& cell = FColumns->GetItem(i)->CellRect();
      if (!cell.Contains(p)) continue;
      SetHotColumn(i);
      if (Rect(cell.Right - 2, cell.Top, cell.Right, cell.Bottom).Contains(p)) {
        SetCursor(crHSplit);
        FResizeColumn = i;
        FLastX = X;
        FLastY = Y;
      }
      return;
    }
    ForgetHotColumn();
    return;
  }
  TLtExpandListColumn* column = FColumns->GetItem(FResizeColumn);
  // Resizing happens only while the button is held.
  if (!FMouseDown || column == nullptr) return;
  FResized = true;
  // Width 80 dragged 30 px left becomes 50, dragged 70 px left stops at 30; FLastX then makes the
  // next move relative to here.
  column->FWidth = std::max(column->FWidth + X - FLastX, kMinColumnWidth);
  FLastX = X;
  UpdateColumnRects();
  InvalidateListRect();
}

void TLtExpandListBox::WMLButtonDown(TMessage& Message) {
  const TPoint p = Message.Pos();
  // Presses right of the expand zone take the default path.
  if (p.X > kExpandZone) {
    TLtCustomcontrol::Dispatch(Message);
    return;
  }
  // A press in the zone toggles the main item under it and then goes on as a normal left press at
  // the same point.
  if (auto* main = dynamic_cast<TLtExpandListItem*>(GetItemAt(p)))
    main->SetExpanded(!main->Expanded());
  MouseDown(mbLeft, {}, p.X, p.Y);
}

void TLtExpandListBox::WMLButtonDblClk(TMessage& Message) {
  TLtListBoxItem* entry = GetItemAt(Message.Pos());
  if (entry == nullptr) return;
  // A double click toggles a main item; child items are only reported.
  if (auto* main = dynamic_cast<TLtExpandListItem*>(entry)) main->SetExpanded(!main->Expanded());
  if (OnDblClick) OnDblClick(this, entry);
}

// --- messages ------------------------------------------------------------------------------------

void TLtExpandListBox::Relayout() {
  if (!HandleAllocated()) return;
  UpdatePageCount();
  const int count = VisibleCount();
  // If everything fits, the top is 0; if the page runs past the end, the top steps back one row:
  // 20 entries, page 5, top 17 gives 16.
  if (count <= FPageCount)
    FTopIndex = 0;
  else if (count < FTopIndex + FPageCount)
    --FTopIndex;
  BuildRows();
  // ItemsChanged rebuilds the list and resyncs the bar, which again sets FTopIndex.
  ItemsChanged();
  // With a header the whole window repaints, since the column rects may have moved.
  if (FColumnVisible) InvalidateRect(Handle(), nullptr, false);
}

void TLtExpandListBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND:
      // The background is never erased; Paint covers it.
      Message.Result = 1;
      return;
    case WM_SIZE:
      TLtCustomcontrol::Dispatch(Message);
      Relayout();
      return;
    case WM_LBUTTONDOWN:
      WMLButtonDown(Message);
      return;
    case WM_LBUTTONDBLCLK:
      WMLButtonDblClk(Message);
      return;
    case CM_MOUSELEAVE:
      // The hot column is cleared and the message still goes to the base class.
      ForgetHotColumn();
      break;
    case CM_MOUSEWHEEL:
      // The wheel is consumed only when LtWheelScroll reports that it scrolled.
      if (LtWheelScroll(FVertBar, FScrollBars, GET_WHEEL_DELTA_WPARAM(Message.WParam),
                        VisibleCount(), FTopIndex, FPageCount)) {
        Message.Result = 1;
        return;
      }
      break;
    default:
      break;
  }
  TLtCustomcontrol::Dispatch(Message);
}

void TLtExpandListBox::WMSkinChange(TMessage&) {
  Invalidate();
}

void TLtExpandListBox::SetParent(TWinControl* AParent) {
  TLtCustomcontrol::SetParent(AParent);
  if (AParent != nullptr) Realign();
}

void TLtExpandListBox::AdjustClientRect(TRect& Rect) {
  TLtCustomcontrol::AdjustClientRect(Rect);
  // A visible frame takes one pixel from each side of the client area.
  if (FFrameVisible) InflateRect(Rect, -1, -1);
}

// --- properties ----------------------------------------------------------------------------------

void TLtExpandListBox::SetItemHeight(int Value) {
  // At least 1, so UpdatePageCount never divides by zero.
  Value = std::max(Value, 1);
  if (Value == FItemHeight) return;
  FItemHeight = Value;
  UpdatePageCount();
  BuildRows();
}

void TLtExpandListBox::SetColumnVisible(bool Value) {
  if (Value == FColumnVisible) return;
  FColumnVisible = Value;
  UpdatePageCount();
  BuildRows();
  InvalidateListRect();
}

void TLtExpandListBox::SetColumnHeight(int Value) {
  Value = std::max(Value, 0);
  if (Value == FColumnHeight) return;
  FColumnHeight = Value;
  UpdatePageCount();
  BuildRows();
  InvalidateListRect();
}

void TLtExpandListBox::SetColumnColor(TColor Value) {
  if (Value == FColumnColor) return;
  FColumnColor = Value;
  // Only the header area is repainted, and only when it shows.
  if (FColumnVisible && FColumnHeight > 0 && HandleAllocated())
    InvalidateRect(Handle(), &FHeadRect, false);
}

void TLtExpandListBox::SetColumnFont(TFont* Value) {
  // Assigned every time; there is no equality check.
  FColumnFont.Assign(Value);
  if (FColumnVisible && FColumnHeight > 0 && HandleAllocated())
    InvalidateRect(Handle(), &FHeadRect, false);
}

void TLtExpandListBox::SetShowSelected(bool Value) {
  if (Value == FShowSelected) return;
  FShowSelected = Value;
  Invalidate();
}

void TLtExpandListBox::SetFrameVisible(bool Value) {
  if (Value == FFrameVisible) return;
  FFrameVisible = Value;
  // Realign because AdjustClientRect depends on the frame.
  Realign();
  InvalidateFrame();
}

void TLtExpandListBox::SetFrameColor(TColor Value) {
  if (Value == FFrameColor) return;
  FFrameColor = Value;
  InvalidateFrame();
}

void TLtExpandListBox::SetBkgrndStyle(TLtViewBackStyle Value) {
  if (Value == FBkgrndStyle) return;
  FBkgrndStyle = Value;
  InvalidateListRect();
}

void TLtExpandListBox::SetMainItemLineColor(TColor Value) {
  if (Value == FMainItemLineColor) return;
  FMainItemLineColor = Value;
  InvalidateListRect();
}

void TLtExpandListBox::SetChildItemLineColor(TColor Value) {
  if (Value == FChildItemLineColor) return;
  FChildItemLineColor = Value;
  InvalidateListRect();
}

void TLtExpandListBox::SetSplitMainItem(bool Value) {
  if (Value == FSplitMainItem) return;
  FSplitMainItem = Value;
  // Split mode changes how main rows lay out their cells.
  InvalidateListRect();
}
