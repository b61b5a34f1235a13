/*
 * Implements an owner-drawn, double-buffered list with an optional column header. Columns lay out
 * their header cells left to right, and items hold a caption and sub-item texts. The view keeps
 * one page of row rectangles (FRows) that starts at item FTopIndex. Item and column changes call
 * back into the view through ItemsChanged, ColumnsChanged and InvalidateItem, which resync the
 * scroll bars, rebuild rows and invalidate only the rectangles affected. Paint draws the header
 * and visible rows into FBuffer at full content width, then copies the slice starting at the
 * horizontal scroll onto the window. BeginUpdate/EndUpdate defer painting and layout to the last
 * EndUpdate, and the items' generation counter lets drawing notice that a host handler removed
 * items.
 */
#include "views/LtListView.h"

#include <algorithm>

#include "controls/LtLessScrollBar.h"
#include "platform/gfx/Scale.h"
#include "skin/LtCommonFuncs.h"
#include "skin/LtSkinManager.h"
#include "views/LtViewCommon.h"

namespace {

// The narrowest a column can be dragged.
constexpr int kMinColumnWidth = 30;

}  // namespace

// --- TLtListColumn ------------------------------------------------------------------------------

TLtListColumn::TLtListColumn(TLtListColumns* AOwner) : FOwner(AOwner) {}

// Every cell rect is laid out again because the columns to the right shift by the width change.
// The view is then told, so its horizontal bar range follows the new total width.
void TLtListColumn::Setwidth(int Value) {
  if (Value == FWidth) return;
  FWidth = Value;
  FOwner->UpdateCellRects();
  FOwner->Owner()->ColumnsChanged();
}

// Only this column's header cell is repainted; widths and layout are untouched.
void TLtListColumn::SetCaption(std::string_view Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  FOwner->Owner()->InvalidateColumn(this);
}

TCanvas* TLtListColumn::Canvas() const {
  return FOwner->Owner()->Buffer()->Canvas();
}

int TLtListColumn::Index() const {
  return FOwner->IndexOf(this);
}

// Draws at the unscrolled cell rect in the shared back buffer, and Paint applies the scroll when
// copying. DrawHeader passes Separator false for the last column, so no divider appears at the
// header's right end.
void TLtListColumn::DrawHeaderCell(bool Separator) {
  TCanvas* c = Canvas();
  if (Separator) LtDrawHeaderSeparator(c, FRect, SkinManagers.GetFrameColor());
  // A clear brush keeps the caption from painting a background over the band drawn beneath it.
  c->Brush()->SetStyle(bsClear);
  c->SetFont(FOwner->Owner()->ColumnFont());
  LtDrawCaption(c, FCaption, FRect, FAlignment);
}

// --- TLtListColumns -----------------------------------------------------------------------------

TLtListColumns::~TLtListColumns() = default;

// The new column gets the default width and, after relayout, the rect at the right end. The view
// then resizes its horizontal bar range.
TLtListColumn* TLtListColumns::Add() {
  TLtListColumn* column = FItems.Append(std::make_unique<TLtListColumn>(this));
  UpdateCellRects();
  FOwner->ColumnsChanged();
  return column;
}

// No cell rects remain to relay. The view still resyncs its horizontal bar against a total width
// of 0.
void TLtListColumns::Clear() {
  FItems.Clear();
  FOwner->ColumnsChanged();
}

// Each cell starts where the previous one ended: widths 50 and 80 give x ranges 0..50 and 50..130,
// both as tall as the owner's header height.
void TLtListColumns::UpdateCellRects() {
  int left = 0;
  for (auto& c : FItems) {
    c->FRect = Rect(left, 0, left + c->FWidth, FOwner->ColumnHeight());
    left = c->FRect.Right;
  }
}

int TLtListColumns::TotalWidth() const {
  int total = 0;
  for (const auto& c : FItems) total += c->FWidth;
  return total;
}

// --- TLtHeadHasControl --------------------------------------------------------------------------

TLtHeadHasControl::TLtHeadHasControl(TComponent* AOwner) : TLtCustomcontrol(AOwner) {
  // The tab-control skin part supplies the header band image that DrawHeader paints.
  UseSkinPart("TabControl");
  FColumns = std::make_unique<TLtListColumns>(this);
  // The column font starts as a copy of the control font and is changed separately afterwards.
  FColumnFont.Assign(Font());
  FHeadSeparator = true;
  SetColor(RGB(237, 237, 237));
}

TLtHeadHasControl::~TLtHeadHasControl() = default;

void TLtHeadHasControl::SetHeadSeparator(bool Value) {
  if (Value == FHeadSeparator) return;
  FHeadSeparator = Value;
  // Only the header band is repainted; without a window handle there is nothing to invalidate.
  if (HandleAllocated()) InvalidateRect(Handle(), &FHeadRect, false);
}

// Cell rects are in buffer coordinates, so shifting them left by the header scroll gives window
// coordinates. For example, a cell at 200..260 with scroll 150 repaints 50..110.
void TLtHeadHasControl::InvalidateColumn(TLtListColumn* Column) {
  if (!HandleAllocated() || Column == nullptr) return;
  TRect r = Column->CellRect();
  r.Offset(-HeaderScroll(), 0);
  InvalidateRect(Handle(), &r, false);
}

// Paints the skin part over the band when it has an image, otherwise fills the band with
// HeaderColor. Each cell then draws on top, with a separator after every cell except the last.
void TLtHeadHasControl::DrawHeader() {
  TCanvas* c = FBuffer.Canvas();
  TLtControlSkinManager* tab = FSkinManager;
  if (tab != nullptr && !tab->PartEmpty())
    tab->DrawPart(c, Rect(0, 4, 2, tab->PartHeight() - 1), FHeadRect);
  else
    c->FillSolidRect(FHeadRect, ColorToRGB(HeaderColor()));
  const int n = FColumns->Count();
  for (int i = 0; i < n; ++i) FColumns->GetItem(i)->DrawHeaderCell(FHeadSeparator && i < n - 1);
}

void TLtHeadHasControl::Dispatch(TMessage& Message) {
  TLtCustomcontrol::Dispatch(Message);
  // The base handles WM_SIZE first; TLtListView::Dispatch calls this before its own WMSize.
  if (Message.Msg == WM_SIZE) FColumns->UpdateCellRects();
}

// --- TLtListItem ---------------------------------------------------------------------------------

TLtListItem::TLtListItem(TLtListItems* AOwner) : FOwner(AOwner) {
  // Any edit of the sub-item texts repaints this item's sub-item cells, if the item is on the
  // page.
  FTexts.OnChange = [this](TObject*) { TextsChanged(); };
}

TLtListItem::~TLtListItem() {
  // Detached so the string list cannot call back into an item whose destruction is under way.
  FTexts.OnChange = nullptr;
}

void TLtListItem::SetCaption(std::string_view Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  // Inside an update nothing is repainted, so there is no row to look for.
  TLtListView* view = FOwner->Owner();
  // PageIndexOf gives -1 for an item off the page. ItemRect turns that into an empty rect, which
  // InvalidateItem skips.
  if (view->UpdateCount() == 0) view->InvalidateItem(view->PageIndexOf(this), true);
}

void TLtListItem::TextsChanged() {
  // Items that are not on the page find no row, so nothing repaints.
  const int i = FOwner->Owner()->PageIndexOf(this);
  if (i >= 0) FOwner->Owner()->InvalidateSubItems(i);
}

int TLtListItem::Index() const {
  return FOwner->IndexOf(this);
}

void TLtListItem::Delete() {
  // The row is invalidated before Remove, because Remove frees the item and PageIndexOf could no
  // longer find it.
  if (FOwner->Owner()->UpdateCount() == 0)
    FOwner->Owner()->InvalidateItem(FOwner->Owner()->PageIndexOf(this));
  FOwner->Remove(this);
}

// --- TLtListItems --------------------------------------------------------------------------------

TLtListItems::~TLtListItems() = default;

TLtListItem* TLtListItems::Add() {
  auto created = std::make_unique<TLtListItem>(this);
  // The text is added before the item joins the list, so its change callback finds no row and
  // repaints nothing.
  if (FLaunchItems) created->Texts()->Add("启动");
  TLtListItem* item = FItems.Append(std::move(created));
  // Either lays out bar, rows and selection now, or marks the change for EndUpdate when inside an
  // update.
  Changed();
  // A row added while the list shows appears at once.
  FOwner->InvalidateItem(Count() - 1);
  return item;
}

void TLtListItems::Clear() {
  // Bumped so a DrawItem waiting on a host handler sees that its item is gone and stops touching
  // it.
  ++FGeneration;
  FItems.Clear();
  // Inside an update the list is laid out again at EndUpdate even when nothing is added
  // after the clear. Outside one the next Add does it: a handler may clear the list while
  // the list is busy with a click or a paint, and must not start a selection change there.
  if (FOwner->UpdateCount() != 0) FOwner->ItemsClearedInUpdate();
}

void TLtListItems::Changed() {
  FOwner->ItemsChanged();
}

void TLtListItems::Remove(TLtListItem* Item) {
  // The generation grows only when the item really was in the list.
  if (FItems.Remove(Item)) ++FGeneration;
}

void TLtListItems::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TLtListItems*>(Source);
  // Self-assignment must return here, because the Clear below would destroy the very items being
  // copied.
  if (src == nullptr || src == this) return;
  Clear();
  for (const auto& source : src->FItems) {
    TLtListItem* from = source.get();
    // Fields are set directly, so no per-item repaints fire; a single Changed and one list repaint
    // follow the copy. Hot and OnLinkClick keep their defaults.
    auto item = std::make_unique<TLtListItem>(this);
    item->FCaption = from->FCaption;
    item->FTexts.Assign(&from->FTexts);
    item->FAlignment = from->FAlignment;
    item->FImageIndex = from->FImageIndex;
    item->FImageAlignment = from->FImageAlignment;
    item->FValid = from->FValid;
    item->FData = from->FData;
    FItems.Append(std::move(item));
  }
  Changed();
  FOwner->InvalidateListRect();
}

// --- TLtListView ---------------------------------------------------------------------------------

TLtListView::TLtListView(TComponent* AOwner) : TLtHeadHasControl(AOwner) {
  // Opaque because Paint covers every client pixel itself.
  SetControlStyle(ControlStyle() + csOpaque - csAcceptsControls - csSetCaption);
  SetDoubleBuffered(true);
  SetColor(clWhite);
  FSelectFont.Assign(Font());
  // The menu skin part draws the selected row and supplies the frame color while the skin is in
  // use.
  FMenuPart = SkinManagers.GetPart("Menu", nullptr);
  FItems = std::make_unique<TLtListItems>(this);
  SetBounds(0, 0, 100, 120);

  // Fills FVertBar and FHorzBar; both bars report their changes to ScrollBarChange.
  LtCreateViewBars(
      this, [this](TObject* Sender) { ScrollBarChange(Sender); }, FVertBar, FHorzBar);

  // A form that says 21 is not stored, so every new list starts at 17.
  FItemHeight = 21;
  // Because the field now differs from 17, this call takes its full path and sets the page count,
  // bar and rows for the starting height.
  SetItemHeight(17);
}

TLtListView::~TLtListView() {
  // The bars go with the component model; they must not call back into a
  // list that is half destroyed.
  FVertBar->OnChange = nullptr;
  FHorzBar->OnChange = nullptr;
  // Removes this view's free notification from the image list before the view is gone.
  SetImageList(nullptr);
}

int TLtListView::BarWidth() const {
  return FVertBar->Visible() ? FVertBar->Width() : 0;
}

// The horizontal bar's position is the buffer x from which Paint copies. A hidden bar counts as 0
// so that a leftover position cannot shift the view.
int TLtListView::HeaderScroll() const {
  return FHorzBar->Visible() ? FHorzBar->Position() : 0;
}

// Counts whole rows only. For example, height 120, header 21 and item height 17 give 99 / 17 = 5
// rows, and the partial row at the bottom is not part of the page. A header taller than the
// control clamps to 0 rows.
void TLtListView::UpdatePageCount() {
  const bool header = FColumnVisible && FViewStyle == LtVs_Report;
  const int h = Height() - (header ? FColumnHeight : 0);
  FPageCount = std::max(0, h) / FItemHeight;
}

void TLtListView::BuildRows() {
  // Inside an update EndUpdate reaches this through ItemsChanged. With the horizontal bar shown,
  // the header band spans the whole scrollable width plus the vertical bar.
  if (FUpdateCount != 0) return;
  if (FColumnVisible) {
    FHeadRect = Rect(0, 0, Width(), FColumnHeight);
    if (FHorzBar->Visible()) FHeadRect.Right = FHorzBar->Max() + BarWidth();
  } else {
    FHeadRect = TRect();
  }
  const int top = FColumnVisible ? FColumnHeight : 0;
  const int right = Width() - 1 - BarWidth();
  // FRows always holds exactly one rect per page row, and other methods use its size as the page
  // bound.
  FRows.resize(static_cast<size_t>(FPageCount));
  // With header 21 and item height 17, row 0 spans 21..38 and row 1 spans 38..55. Each row ends
  // one pixel left of the vertical bar.
  for (int k = 0; k < FPageCount; ++k)
    FRows[static_cast<size_t>(k)] =
        Rect(0, top + k * FItemHeight, right, top + (k + 1) * FItemHeight);
}

void TLtListView::SyncVertBar() {
  // The top index becomes whatever the shared bar helper returns after sizing the bar for the item
  // count and page.
  FTopIndex = LtSyncViewBar(FVertBar, this, FScrollBars, FItems->Count(), FPageCount);
}

void TLtListView::SyncHorzBar() {
  const int total = FColumns->TotalWidth();
  const int visible = Width() - BarWidth();
  // The bar stays hidden when the columns fit with 5 pixels to spare, or when the style has no
  // horizontal bar. Example: width 300 with a 16-wide vertical bar gives visible 284. A total of
  // 279 fits. A total of 280 shows the bar with range 0..280 and page 279, keeping the current
  // position.
  if (visible - 5 >= total || !(FScrollBars == ssHorizontal || FScrollBars == ssBoth)) {
    FHorzBar->SetVisible(false);
  } else {
    FHorzBar->SetVisible(true);
    FHorzBar->SetParams(0, total, FHorzBar->Position(), visible - 5);
    FHorzBar->Invalidate();
  }
  // The header band covers the full column width plus the bar while scrolled, otherwise the
  // control width.
  if (FColumnVisible) FHeadRect.Right = FHorzBar->Visible() ? total + BarWidth() : Width();
}

void TLtListView::ItemsChanged() {
  // Inside an update an Add only appends: the bar, the rows and the selection
  // follow once, at EndUpdate.
  if (FUpdateCount != 0) {
    FItemsChangedInUpdate = true;
    return;
  }
  // The vertical bar goes first: its visibility sets BarWidth, which BuildRows uses for the row
  // width.
  SyncVertBar();
  BuildRows();
  // An empty list drops any selection.
  if (FItems->Count() == 0) SetItemIndex(-1);
  SyncHorzBar();
}

void TLtListView::ColumnsChanged() {
  SyncHorzBar();
}

void TLtListView::ScrollBarChange(TObject* Sender) {
  // The vertical bar moves the top index. The horizontal one only changes HeaderScroll, which is
  // read at paint time.
  if (Sender == FVertBar) FTopIndex = FVertBar->Position();
  InvalidateListRect();
}

void TLtListView::EndUpdate() {
  // An EndUpdate without its BeginUpdate is ignored: a negative count would
  // stop the list from ever painting again.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount != 0) return;
  if (FItemsChangedInUpdate) {
    FItemsChangedInUpdate = false;
    // A list cleared and refilled starts at the top, as it does when the same adds run
    // outside an update (the first few fit on the page and send the bar home).
    if (FClearedInUpdate) FVertBar->SetPosition(0);
    FClearedInUpdate = false;
    // FUpdateCount is already 0 here, so this pass lays out the bar, rows and selection in full.
    ItemsChanged();
  }
  // Repaints even with no item change, because painting and item invalidation were suppressed
  // during the update.
  InvalidateListRect();
}

void TLtListView::SetItemIndex(int Value) {
  // Values below -1 become -1, while values past the end are kept. Example of the scroll: top 0,
  // page 5 and index 9 set the bar to 5, making item 9 the last row.
  Value = std::max(Value, -1);
  if (Value == FItemIndex) return;
  FItemIndex = Value;
  // Only an item that exists is scrolled to; a stale index stays an index.
  if (Value > FTopIndex + FPageCount && Value < FItems->Count())
    FVertBar->SetPosition(Value - FPageCount + 1);
  // With selection off, the index still changes, but nothing repaints and OnChange is not raised.
  if (!FAllowSelect) return;
  InvalidateListRect();
  if (OnChange) OnChange(this, Value);
}

void TLtListView::SetSelected(TLtListItem* Value) {
  SetItemIndex(Value ? FItems->IndexOf(Value) : -1);
}

int TLtListView::GetItemAt(TPoint P) const {
  for (size_t k = 0; k < FRows.size(); ++k)
    if (FRows[k].Contains(P)) {
      // Row k of the page shows item FTopIndex + k. A point over a row below the last item gives
      // -1.
      const int i = static_cast<int>(k) + FTopIndex;
      return i < FItems->Count() ? i : -1;
    }
  return -1;
}

int TLtListView::PageIndexOf(const TLtListItem* Item) const {
  // Scans only the page slots, so the cost follows the page size, not the item count.
  for (int k = 0; k < static_cast<int>(FRows.size()); ++k)
    if (FItems->GetItem(FTopIndex + k) == Item) return FTopIndex + k;
  return -1;
}

TRect TLtListView::ListRect() {
  return Rect(0, 0, Width() - BarWidth(), Height());
}

void TLtListView::InvalidateListRect() {
  if (!HandleAllocated()) return;
  TRect r = ListRect();
  InvalidateRect(Handle(), &r, false);
}

TRect TLtListView::ItemRect(int Index, bool Caption) const {
  const int k = Index - FTopIndex;
  // Example: index 12 with top 10 is row 2. Indexes above or below the page give an empty rect.
  if (Index < 0 || k < 0 || k >= static_cast<int>(FRows.size())) return TRect();
  TRect r = FRows[static_cast<size_t>(k)];
  TLtListColumn* first = FColumns->GetItem(0);
  // The caption cell is the first column's cell less its 1-pixel right edge.
  if (Caption && first != nullptr) {
    r.Left = first->CellRect().Left;
    r.Right = first->CellRect().Right - 1;
  }
  r.Offset(-HeaderScroll(), 0);
  return r;
}

void TLtListView::InvalidateItem(int Index, bool Caption) {
  // Nothing is invalidated during an update, because EndUpdate repaints the whole list anyway.
  if (!HandleAllocated() || FUpdateCount != 0) return;
  TRect r = ItemRect(Index, Caption);
  if (!r.IsEmpty()) InvalidateRect(Handle(), &r, false);
}

void TLtListView::InvalidateSubItems(int Index) {
  TLtListColumn* second = FColumns->GetItem(1);
  // Needs at least two columns. The rect spans from the second column's left edge to the last
  // column's right edge, in window coordinates.
  if (!HandleAllocated() || second == nullptr || FUpdateCount != 0) return;
  TRect r = ItemRect(Index);
  if (r.IsEmpty()) return;
  r.Left = second->CellRect().Left - HeaderScroll();
  r.Right = FColumns->GetItem(FColumns->Count() - 1)->CellRect().Right - HeaderScroll();
  InvalidateRect(Handle(), &r, false);
}

void TLtListView::InvalidateFrame() {
  if (!HandleAllocated()) return;
  const int cw = ClientWidth(), ch = ClientHeight();
  // Repaints only the four border strips rather than the whole control.
  const TRect strips[] = {Rect(0, 0, 4, ch), Rect(4, ch - 3, cw - 1, ch), Rect(4, 0, cw, 4),
                          Rect(cw - 2, 4, cw, ch)};
  for (const TRect& r : strips) InvalidateRect(Handle(), &r, false);
}

// --- painting ------------------------------------------------------------------------------------

void TLtListView::Paint() {
  // Nothing is drawn during an update.
  if (FUpdateCount != 0) return;
  const int cw = ClientWidth(), ch = ClientHeight();
  const int scroll = HeaderScroll();
  // The buffer is as wide as the scrolled content. Example: bar max 500, a 16-wide vertical bar,
  // client 300 and scroll 100 give max(516, 400) = 516.
  int bw = cw;
  if (FHorzBar->Visible())
    bw = std::max(FHorzBar->Max() + (FVertBar->Visible() ? FVertBar->Width() : 6), scroll + cw);
  // Copied onto the window: drawn at its scale so that text stays sharp.
  if (FBuffer.Scale() != LtDisplayScale()) FBuffer.SetScale(LtDisplayScale());
  // The buffer is resized only when needed, and never to zero so that an empty client still has a
  // bitmap.
  if (FBuffer.Width() != bw || FBuffer.Height() != ch)
    FBuffer.SetSize(std::max(bw, 1), std::max(ch, 1));
  TCanvas* c = FBuffer.Canvas();
  c->FillSolidRect(Rect(0, 0, FBuffer.Width(), FBuffer.Height()),
                   FUseSkin ? SkinManagers.GetClientColor() : ColorToRGB(Color()));
  if (FColumnVisible) DrawHeader();
  // Draws only page rows that hold items; rows below the last item keep the background.
  for (int k = 0; k < FPageCount && FTopIndex + k < FItems->Count(); ++k) DrawItem(FTopIndex + k);
  // Header and rows are copied from x = scroll, so they scroll together.
  Canvas()->CopyRect(Rect(0, 0, cw, ch), c, Rect(scroll, 0, scroll + cw, ch));
  // The frame is drawn straight onto the window after the copy, so it never scrolls.
  if (FShowFrame) {
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(FUseSkin && FMenuPart != nullptr ? SkinManagers.GetFrameColor()
                                                                 : FFrameColor);
    Canvas()->FrameRect(Rect(0, 0, Width(), Height()));
  }
}

void TLtListView::DrawItem(int Index) {
  const int k = Index - FTopIndex;
  // An index outside the page, or one with no item, draws nothing.
  if (k < 0 || k >= static_cast<int>(FRows.size())) return;
  TLtListItem* item = FItems->GetItem(Index);
  if (item == nullptr) return;
  const unsigned generation = FItems->Generation();
  // A host's handler may clear the list; nothing of the item is touched after that.
  auto gone = [&] { return FItems->Generation() != generation; };

  TCanvas* c = FBuffer.Canvas();
  TRect r = FRows[static_cast<size_t>(k)];
  const bool selected = Index == FItemIndex && FAllowSelect;
  c->SetFont(selected ? &FSelectFont : Font());
  // Saved so that each cell can restore the font color after a handler changes it.
  const TColor fontColor = c->Font()->Color();

  TRect fill = r;
  // Backgrounds run to the buffer's right edge, past the row's end, so a scrolled row is filled
  // all the way across.
  fill.Right = FBuffer.Width();
  // A gradient is used when the two selection colors differ, otherwise a solid fill. Odd items (1,
  // 3, ...) get the zebra color, and even items keep Paint's background.
  if (selected) {
    if (FUseSkin && FMenuPart != nullptr)
      LtDrawMenuSelection(FMenuPart, c, fill);
    else if (FSelectedColorStart != FSelectedColorEnd)
      GradientFill(c, fill, LtGradientHorizontal, 1, FSelectedColorStart, FSelectedColorEnd);
    else
      c->FillSolidRect(fill, ColorToRGB(FSelectedColorStart));
  } else if (FShowOddColor && Index % 2 == 1) {
    c->FillSolidRect(fill, ColorToRGB(FOddColor));
  }
  c->Brush()->SetStyle(bsClear);
  r.Left += 2;

  // An image is drawn only when the item has an index and an image list is set.
  const bool image = item->ImageIndex() != -1 && FImageList != nullptr;
  const int imageW = image ? FImageList->Width() : 0;
  const int imageH = image ? FImageList->Height() : 0;
  // Moves Cell.Left so that content W wide sits where the item's image alignment says.
  auto place = [&](TRect& Cell, int W) {
    // Right alignment ends the content 2 pixels from the cell's right. Centred alignment moves
    // Left by (100 - 40 - 2) / 2 = 29 for a 100-wide cell and 40-wide content. Alignment 0 or any
    // other value indents by 4.
    switch (item->ImageAlignment()) {
      case 1:
        Cell.Left = Cell.Right - W - 2;
        break;
      case 2:
        Cell.Left += (Cell.Width() - W - 2) / 2;
        break;
      default:
        Cell.Left += 4;
        break;
    }
  };
  // Centres the image vertically: item height 21 with a 16-high image starts 2 pixels below the
  // row top.
  const int imageTop = r.Top + (FItemHeight - imageH) / 2;

  TLtListColumn* first = FColumns->GetItem(0);
  // Without columns, the whole row is a single cell.
  if (first == nullptr) {
    bool draw = true;
    // The handler may set draw false to take over the drawing. It gets a copy of the rect, so its
    // edits do not move the default drawing.
    if (OnDrawItem) OnDrawItem(this, item, r, draw);
    if (gone()) return;
    if (draw) {
      if (image) {
        place(r, std::min(c->TextWidth(item->Caption()) + imageW, r.Width() - 4));
        FImageList->Draw(c, r.Left + 6, imageTop, item->ImageIndex());
        r.Left += 6 + imageW + 2;
        LtDrawCaption(c, item->Caption(), r, taLeftJustify);
      } else {
        r.Left += 6;
        LtDrawCaption(c, item->Caption(), r, item->Alignment());
      }
    }
    c->Font()->SetColor(fontColor);
    return;
  }

  // The caption cell is the first column's cell less 1 pixel on the right, over the row's height.
  TRect cell = Rect(first->CellRect().Left, r.Top, first->CellRect().Right - 1, r.Bottom);
  bool draw = true;
  if (OnDrawItem) OnDrawItem(this, item, cell, draw);
  if (gone()) return;
  if (draw) {
    if (image) {
      // The content is the text plus the image, capped at the cell width less 4.
      place(cell, std::min(c->TextWidth(item->Caption()) + imageW, cell.Width() - 4));
      FImageList->Draw(c, cell.Left, imageTop, item->ImageIndex());
      cell.Left += imageW + 3;
    } else {
      // Without an image only the text is placed, then indented 6 more pixels.
      place(cell, c->TextWidth(item->Caption()));
      cell.Left += 6;
    }
    LtDrawCaption(c, item->Caption(), cell, taLeftJustify);
  }
  // Sub-item s goes in column s + 1, so at most Count - 1 texts show. For example, 3 texts with 2
  // columns draw one sub-item.
  const int subs = std::min(item->Texts()->Count(), FColumns->Count() - 1);
  for (int s = 0; s < subs; ++s) {
    const TRect& head = FColumns->GetItem(s + 1)->CellRect();
    const TRect sub = Rect(head.Left, r.Top, head.Right - 1, r.Bottom);
    bool drawSub = true;
    if (OnDrawSubItem) OnDrawSubItem(this, item, sub, s, drawSub);
    if (gone()) return;
    // Checked again because the handler may have shortened the item's texts.
    if (drawSub && s < item->Texts()->Count())
      LtDrawCaption(c, item->Texts()->Strings(s), sub, item->Alignment());
    // Restored per cell, so a handler's color change affects only its own cell.
    c->Font()->SetColor(fontColor);
  }
  c->Font()->SetColor(fontColor);
}

// --- mouse and keys ------------------------------------------------------------------------------

void TLtListView::MouseSelect(int X, int Y) {
  // Sets FItemIndex directly, so SetItemIndex's scrolling does not run. The result is clamped to
  // the last item, and OnChange fires only when the index moved and selection is allowed.
  const int count = FItems->Count();
  if (count == 0) return;
  const int old = FItemIndex;
  FItemIndex =
      LtPickRow(FRows, FVertBar, Point(X, Y), count, FPageCount, FTopIndex, FItemIndex, FItemIndex);
  if (CanFocus()) SetFocus();
  InvalidateListRect();
  if (FItemIndex > count - 1) FItemIndex = count - 1;
  if (FAllowSelect && FItemIndex != old && OnChange) OnChange(this, FItemIndex);
}

void TLtListView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    FMouseDown = true;
    // A press on a column's grip starts resizing it and selects nothing.
    const bool grip = Cursor() == crHSplit && FColumnVisible && FHeadRect.Contains(Point(X, Y));
    if (FItems->Count() > 0 && !grip) {
      if (CanFocus()) SetFocus();
      MouseSelect(X, Y);
    }
  }
  TLtHeadHasControl::MouseDown(Button, Shift, X, Y);
}

void TLtListView::MouseMove(TShiftState Shift, int X, int Y) {
  // The split cursor is dropped while no button is held. ColumnResize sets it again whenever the
  // pointer rests on a grip.
  TLtHeadHasControl::MouseMove(Shift, X, Y);
  if (Cursor() == crHSplit && !FMouseDown) SetCursor(crDefault);
  // Over the header, moves go to column resizing. Below it, a held button with drag-select allowed
  // reselects the row under the pointer.
  if (FColumnVisible && FHeadRect.Contains(Point(X, Y))) {
    ColumnResize(X, Y);
  } else if (FMouseDown && FCanMouseDownMove) {
    FDragging = true;
    MouseSelect(X, Y);
  }
}

void TLtListView::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TLtHeadHasControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  // Releasing the left button ends both drag-selecting and any column resize.
  FMouseDown = false;
  FDragging = false;
  SetCursor(crDefault);
}

// Works in two phases keyed on the cursor. Without the split cursor, it looks for a grip: the 2
// pixels just left of each cell's right edge in window coordinates. A hit records the column and
// the starting x.
void TLtListView::ColumnResize(int X, int Y) {
  if (!FColumnVisible) return;
  if (Cursor() != crHSplit) {
    const int scroll = HeaderScroll();
    for (int i = 0; i < FColumns->Count(); ++i) {
      const TRect& cell = FColumns->GetItem(i)->CellRect();
      if (Rect(cell.Right - scroll - 2, cell.Top, cell.Right - scroll, cell.Bottom)
              .Contains(Point(X, Y))) {
        FResizeColumn = i;
        SetCursor(crHSplit);
        FLastX = X;
        FLastY = Y;
        return;
      }
    }
    return;
  }
  TLtListColumn* column = FColumns->GetItem(FResizeColumn);
  if (!FMouseDown || column == nullptr) return;
  // Each move adds X - FLastX, floored at kMinColumnWidth. Example: width 80, last x 200 and x 215
  // give 95. FLastX then moves, so the same distance is never counted twice.
  const int w = std::max(column->width() + X - FLastX, kMinColumnWidth);
  FLastX = X;
  column->Setwidth(w);
  InvalidateListRect();
}

void TLtListView::Click() {
  if (!Focused() && CanFocus()) SetFocus();
  // The index reported is the one the preceding mouse press already set.
  if (OnClick) OnClick(this, FItemIndex);
}

void TLtListView::DblClick() {
  TPoint p;
  // Uses the current cursor position and fires only over a row that holds an item. It reports the
  // index set by the preceding press.
  GetCursorPos(&p);
  if (GetItemAt(ScreenToClient(p)) != -1 && OnDblClick) OnDblClick(this, FItemIndex);
}

bool TLtListView::KeyNavigate(WORD Key) {
  const int count = FItems->Count();
  // On an empty list there is nothing to select: the keys go on as usual.
  if (count == 0) return false;
  TLtLessScrollBar* bar = FVertBar;
  const bool shown = bar->Visible();
  const bool hiddenScroll = shown || FScrollBars == ssNone || FScrollBars == ssHorizontal;
  switch (Key) {
    // With the bar shown, Page Up goes back one page, or to 0 when the top is within a page of the
    // start. The selection then takes the top index as it stands.
    case VK_PRIOR:
      if (shown)
        bar->SetPosition(FTopIndex - FPageCount < 0 ? 0 : bar->Position() - bar->PageSize());
      SetItemIndex(FTopIndex);
      return true;
    case VK_NEXT:
      // Example: top 10 and page 5 with 18 items is less than 20, so the bar goes to its maximum.
      // With 50 items it advances by one page.
      if (shown)
        bar->SetPosition(count < FTopIndex + 2 * FPageCount ? bar->Max()
                                                            : bar->Position() + bar->PageSize());
      SetItemIndex(FTopIndex);
      return true;
    case VK_END:
      if (shown) bar->SetPosition(bar->Max());
      SetItemIndex(count - 1);
      return true;
    case VK_HOME:
      if (shown) bar->SetPosition(0);
      SetItemIndex(0);
      return true;
    case VK_UP:
      // Scrolls up one row when the selection sits on the top row and the list is not at its
      // start.
      if (hiddenScroll && FItemIndex == FTopIndex && FTopIndex != 0)
        bar->SetPosition(bar->Position() - 1);
      // A stale index past the end comes back to the last item.
      if (FItemIndex > 0) SetItemIndex(std::min(FItemIndex - 1, count - 1));
      return true;
    case VK_DOWN:
      // Scrolls down one row when the selection is at or below the page's last row. An index of -1
      // moves to item 0.
      if (hiddenScroll && FItemIndex >= FTopIndex + FPageCount - 1)
        bar->SetPosition(bar->Position() + 1);
      if (FItemIndex < count - 1) SetItemIndex(FItemIndex + 1);
      return true;
    default:
      return false;
  }
}

// --- messages ------------------------------------------------------------------------------------

void TLtListView::WMSize(TMessage&) {
  // Runs before any layout, so subclasses can size columns first, even before a handle exists.
  BeforeResize();
  if (!HandleAllocated()) return;
  const int count = FItems->Count();
  // A change of width only keeps the page count, and relays cells, rows and the horizontal bar.
  if (Height() == FLastHeight) {
    FColumns->UpdateCellRects();
    BuildRows();
    SyncHorzBar();
  } else {
    UpdatePageCount();
    // When every item fits, the top returns to 0. When the page runs past the end, the top steps
    // up one: count 20, top 16 and new page 5 give 20 < 21, so the top becomes 15.
    if (count <= FPageCount)
      FTopIndex = 0;
    else if (count < FTopIndex + FPageCount)
      --FTopIndex;
    ItemsChanged();
    FLastHeight = Height();
  }
  Invalidate();
}

void TLtListView::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND:
      // Claims the background as erased, because Paint covers every pixel.
      Message.Result = 1;
      return;
    case WM_SIZE:
      TLtHeadHasControl::Dispatch(Message);
      WMSize(Message);
      return;
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
      // Font and color changes only need a full repaint and are not passed on.
      Invalidate();
      return;
    case CM_MOUSEWHEEL:
      // A wheel or key that the list uses is consumed. Anything else goes to the base.
      if (LtWheelScroll(FVertBar, FScrollBars, GET_WHEEL_DELTA_WPARAM(Message.WParam),
                        FItems->Count(), FTopIndex, FPageCount)) {
        InvalidateListRect();
        Message.Result = 1;
        return;
      }
      break;
    case CN_KEYDOWN:
      if (KeyNavigate(static_cast<WORD>(Message.WParam))) {
        Message.Result = 1;
        return;
      }
      break;
    default:
      break;
  }
  TLtHeadHasControl::Dispatch(Message);
}

void TLtListView::WMSkinChange(TMessage&) {
  // With the skin, everything repaints; without it, only the frame strips do.
  if (FUseSkin)
    Invalidate();
  else
    InvalidateFrame();
}

void TLtListView::SetParent(TWinControl* AParent) {
  TLtHeadHasControl::SetParent(AParent);
  // Realigned under the new parent so that the bars take their places.
  if (AParent != nullptr) Realign();
}

void TLtListView::AdjustClientRect(TRect& Rect) {
  TLtHeadHasControl::AdjustClientRect(Rect);
  // The frame takes one pixel on each side, so aligned children sit inside it.
  if (FShowFrame) InflateRect(Rect, -1, -1);
}

// --- properties ----------------------------------------------------------------------------------

void TLtListView::SetItemHeight(int Value) {
  // Ignored outside the report style. The height is clamped to at least the image height and 1, so
  // page counts never divide by zero.
  if (FViewStyle != LtVs_Report) return;
  if (FImageList != nullptr) Value = std::max(Value, FImageList->Height());
  Value = std::max(Value, 1);
  if (Value == FItemHeight) return;
  FItemHeight = Value;
  const int oldPage = FPageCount;
  UpdatePageCount();
  // Example: height 120 with no header gives 7 rows at 17 and 6 rows at 20, so the bar resyncs. An
  // unchanged count only rebuilds the rows.
  if (FPageCount != oldPage) {
    SyncVertBar();
    BuildRows();
    if (FItems->Count() == 0) SetItemIndex(-1);
  } else {
    BuildRows();
  }
  Invalidate();
}

void TLtListView::SetColumnVisible(bool Value) {
  if (Value == FColumnVisible) return;
  FColumnVisible = Value;
  // The header changes both the number of rows and where they start.
  UpdatePageCount();
  BuildRows();
  InvalidateListRect();
}

void TLtListView::SetColumnHeight(int Value) {
  // Negative heights become 0. The cells, page and rows follow, but nothing is repainted here.
  Value = std::max(Value, 0);
  if (Value == FColumnHeight) return;
  FColumnHeight = Value;
  FColumns->UpdateCellRects();
  UpdatePageCount();
  BuildRows();
}

void TLtListView::SetColumnColor(TColor Value) {
  if (Value == FColumnColor) return;
  FColumnColor = Value;
  // Only the header band is repainted, and only while it shows.
  if (FColumnVisible && FColumnHeight > 0 && HandleAllocated())
    InvalidateRect(Handle(), &FHeadRect, false);
}

void TLtListView::SetColumnFont(TFont* Value) {
  FColumnFont.Assign(Value);
  if (FColumnVisible && FColumnHeight > 0 && HandleAllocated())
    InvalidateRect(Handle(), &FHeadRect, false);
}

void TLtListView::SetScrollBars(TScrollStyle Value) {
  if (Value == FScrollBars) return;
  FScrollBars = Value;
  // The vertical bar depends on the style, and its width changes the row width, so rows are
  // rebuilt.
  SyncVertBar();
  BuildRows();
  if (FItems->Count() == 0) SetItemIndex(-1);
}

void TLtListView::SetImageList(TImageList* Value) {
  if (Value == FImageList) return;
  // The free notification lets Notification drop the pointer when the image list is destroyed. It
  // is removed from the old list first.
  if (FImageList != nullptr) FImageList->RemoveFreeNotification(this);
  FImageList = Value;
  if (FImageList == nullptr) return;
  FImageList->FreeNotification(this);
  // A taller image list raises the item height, though only in the report style.
  if (FItemHeight < FImageList->Height()) SetItemHeight(FImageList->Height());
}

void TLtListView::Notification(TComponent* AComponent, TOperation Operation) {
  TLtHeadHasControl::Notification(AComponent, Operation);
  // Cleared so drawing never reaches a destroyed image list.
  if (Operation == opRemove && AComponent == FImageList) FImageList = nullptr;
}

void TLtListView::SetViewStyle(TLtViewStyle Value) {
  if (Value == FViewStyle) return;
  FViewStyle = Value;
  // The header shows only in the report style, and only that style rebuilds rows.
  FColumnVisible = Value == LtVs_Report;
  UpdatePageCount();
  if (Value == LtVs_Report) BuildRows();
  InvalidateListRect();
}

void TLtListView::SetShowFrame(bool Value) {
  if (Value == FShowFrame) return;
  FShowFrame = Value;
  // The bars re-align inside the frame.
  Realign();
  InvalidateFrame();
}

void TLtListView::SetFrameColor(TColor Value) {
  if (Value == FFrameColor) return;
  FFrameColor = Value;
  InvalidateFrame();
}

void TLtListView::SetOddColor(TColor Value) {
  if (Value == FOddColor) return;
  FOddColor = Value;
  // Repainted only while the zebra rows show.
  if (FShowOddColor) InvalidateListRect();
}

void TLtListView::SetShowOddColor(bool Value) {
  if (Value == FShowOddColor) return;
  FShowOddColor = Value;
  InvalidateListRect();
}

void TLtListView::SetSelectedColorStart(TColor Value) {
  if (Value == FSelectedColorStart) return;
  FSelectedColorStart = Value;
  Invalidate();
}

void TLtListView::SetSelectedColorEnd(TColor Value) {
  if (Value == FSelectedColorEnd) return;
  FSelectedColorEnd = Value;
  Invalidate();
}

void TLtListView::SetSelectFont(TFont* Value) {
  FSelectFont.Assign(Value);
  // Only the selected row uses this font, so only that row repaints.
  if (FAllowSelect) InvalidateItem(FItemIndex);
}

void TLtListView::SetUseSkin(bool Value) {
  if (Value == FUseSkin) return;
  FUseSkin = Value;
  // The menu part is fetched again when the skin is turned on and dropped when it is turned off.
  // Paint and DrawItem then use the view's own colors.
  FMenuPart = Value ? SkinManagers.GetPart("Menu", nullptr) : nullptr;
  Invalidate();
}

// --- TLtGameCheckView ----------------------------------------------------------------------------

TLtGameCheckView::TLtGameCheckView(TComponent* AOwner) : TLtListView(AOwner) {
  // With selection off, no row draws selected and OnChange never fires.
  SetAllowSelect(false);
  FItems->SetLaunchItems(true);
  FColumns->Add();
  FColumns->Add();
  // Vertical only, so SyncHorzBar never shows the horizontal bar.
  SetScrollBars(ssVertical);
  FItemHeight = 21;  // the field only: the rows follow at the next layout
  // The link cell is the view's own; with its flag off it stays blank.
  OnDrawSubItem = [](TObject*, TLtListItem*, TRect, int, bool& DefaultDraw) {
    DefaultDraw = false;
  };
}

void TLtGameCheckView::BeforeResize() {
  // The first column takes the client width less 30 and the vertical bar: client 300 with a
  // 16-wide bar gives 254.
  if (TLtListColumn* first = FColumns->GetItem(0)) first->Setwidth(ClientWidth() - 30 - BarWidth());
}
