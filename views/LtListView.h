#pragma once
// The list view: a windowed, double-buffered, owner-drawn single-selection
// list in rows of one height, scrolled by an embedded windowless bar,
// selected by click, drag and keyboard, with zebra rows, the selected row
// cut from the skin, and an optional header band of resizable columns that
// turns it into a report list drawing sub-items in columns.
//
// TLtHeadHasControl is the base of every control with such a header: it
// owns the columns, the back buffer and the header rectangle.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/LtSkinCtrlBase.h"
#include "platform/base/Classes.h"
#include "platform/gfx/ImgList.h"
#include "views/LtOwnedList.h"

class TLtLessScrollBar;
class TLtHeadHasControl;
class TLtListView;
class TLtListItems;

// --- columns -----------------------------------------------------------------------------------

class TLtListColumns;

class TLtListColumn : public TPersistent {
 public:
  explicit TLtListColumn(TLtListColumns* AOwner);

  // The width, under the name the form files use.
  int width() const { return FWidth; }
  void Setwidth(int Value);
  const std::string& Caption() const { return FCaption; }
  void SetCaption(std::string_view Value);
  // Kept for the host; nothing sizes itself from it.
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value) { FAutoSize = Value; }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value) { FAlignment = Value; }
  // The owner's back-buffer canvas.
  TCanvas* Canvas() const;
  // The header cell in back-buffer coordinates.
  const TRect& CellRect() const { return FRect; }
  int Index() const;

  // Draws the header cell into the owner's back buffer.
  virtual void DrawHeaderCell(bool Separator);

 private:
  friend class TLtListColumns;
  TLtListColumns* FOwner;
  int FWidth = 50;
  std::string FCaption;
  bool FAutoSize = false;
  TAlignment FAlignment = taCenter;
  TRect FRect;
};

class TLtListColumns : public TPersistent {
 public:
  explicit TLtListColumns(TLtHeadHasControl* AOwner) : FOwner(AOwner) {}
  ~TLtListColumns() override;

  TLtListColumn* Add();
  int Count() const { return FItems.Count(); }
  // Nothing outside 0 .. Count - 1.
  TLtListColumn* GetItem(int Index) const { return FItems.Get(Index); }
  void Clear();
  TLtHeadHasControl* Owner() const { return FOwner; }
  int IndexOf(const TLtListColumn* Column) const { return FItems.IndexOf(Column); }
  // Lays the header cells out left to right from x 0.
  void UpdateCellRects();
  int TotalWidth() const;

 private:
  TLtHeadHasControl* FOwner;
  TLtOwnedList<TLtListColumn> FItems;
};

// --- the header base ---------------------------------------------------------------------------

class TLtHeadHasControl : public TLtCustomcontrol {
 public:
  explicit TLtHeadHasControl(TComponent* AOwner);
  ~TLtHeadHasControl() override;
  std::string ClassName() const override { return "TLtHeadHasControl"; }

  TLtListColumns* Columns() { return FColumns.get(); }
  TBitmap* Buffer() { return &FBuffer; }
  const TRect& HeadRect() const { return FHeadRect; }
  int ColumnHeight() const { return FColumnHeight; }
  TFont* ColumnFont() { return &FColumnFont; }
  bool HeadSeparator() const { return FHeadSeparator; }
  virtual void SetHeadSeparator(bool Value);

  // The cell rectangles were laid out anew (a width changed, a column came).
  virtual void ColumnsChanged() {}
  // A caption changed: repaint that cell.
  void InvalidateColumn(TLtListColumn* Column);

 protected:
  // Draws the header band and its cells into the back buffer.
  virtual void DrawHeader();
  // The band's fill when the skin has no header image.
  virtual TColor HeaderColor() const { return Color(); }
  // Horizontal scroll of the band (the buffer is copied from this x on).
  virtual int HeaderScroll() const { return 0; }
  void Dispatch(TMessage& Message) override;

  std::unique_ptr<TLtListColumns> FColumns;
  TBitmap FBuffer;
  TRect FHeadRect;
  int FColumnHeight = 21;
  TFont FColumnFont;
  bool FHeadSeparator = false;
};

// --- items -------------------------------------------------------------------------------------

class TLtListItem : public TPersistent {
 public:
  explicit TLtListItem(TLtListItems* AOwner);
  ~TLtListItem() override;

  TLtListItems* Owner() const { return FOwner; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(std::string_view Value);
  // Sub-item texts; a change repaints the item's sub-item cells.
  TStringList* Texts() { return &FTexts; }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value) { FAlignment = Value; }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value) { FImageIndex = Value; }
  // 0 left, 1 right, 2 centred: where image and caption go together.
  int ImageAlignment() const { return FImageAlignment; }
  void SetImageAlignment(int Value) { FImageAlignment = Value; }
  bool Valid() const { return FValid; }
  void SetValid(bool Value) { FValid = Value; }
  void* Data() const { return FData; }
  void SetData(void* Value) { FData = Value; }
  bool Hot() const { return FHot; }
  void SetHot(bool Value) { FHot = Value; }
  TNotifyEvent OnLinkClick;

  int Index() const;
  // Removes the item from its collection and frees it.
  void Delete();

 private:
  friend class TLtListItems;
  void TextsChanged();

  TLtListItems* FOwner;
  std::string FCaption;
  TStringList FTexts;
  TAlignment FAlignment = taCenter;
  int FImageIndex = -1;
  int FImageAlignment = 0;
  bool FValid = false;
  void* FData = nullptr;
  bool FHot = false;
};

class TLtListItems : public TPersistent {
 public:
  explicit TLtListItems(TLtListView* AOwner) : FOwner(AOwner) {}
  ~TLtListItems() override;

  TLtListItem* Add();
  int Count() const { return FItems.Count(); }
  // Nothing outside 0 .. Count - 1.
  TLtListItem* GetItem(int Index) const { return FItems.Get(Index); }
  void Clear();
  virtual void Changed();
  TLtListView* Owner() const { return FOwner; }
  int IndexOf(const TLtListItem* Item) const { return FItems.IndexOf(Item); }
  // Every new item starts with the sub-item "启动".
  bool LaunchItems() const { return FLaunchItems; }
  void SetLaunchItems(bool Value) { FLaunchItems = Value; }
  // Copies captions, texts and flags of Source's items.
  void Assign(TPersistent* Source) override;
  // Grows whenever an item goes away, so that code holding an item across
  // a host's event can tell whether it still exists.
  unsigned Generation() const { return FGeneration; }

 private:
  friend class TLtListItem;
  void Remove(TLtListItem* Item);

  TLtListView* FOwner;
  TLtOwnedList<TLtListItem> FItems;
  bool FLaunchItems = false;
  unsigned FGeneration = 0;
};

// --- the list view -----------------------------------------------------------------------------

enum TLtViewStyle { LtVs_Report, LtVs_Icon, LtVs_Thum, LtVs_Tile };

using TNotifyClick = std::function<void(TObject* Sender, int ItemIndex)>;
using TDrawListItemEvent =
    std::function<void(TObject* Sender, TLtListItem* Item, TRect DrawRect, bool& Default)>;
using TDrawListSubItemEvent = std::function<void(TObject* Sender, TLtListItem* Item, TRect DrawRect,
                                                 int SubIndex, bool& DefaultDraw)>;

class TLtListView : public TLtHeadHasControl {
 public:
  explicit TLtListView(TComponent* AOwner);
  ~TLtListView() override;
  std::string ClassName() const override { return "TLtListView"; }
  void SetParent(TWinControl* AParent) override;

  TLtListItems* ListItems() { return FItems.get(); }
  void SetListItems(TLtListItems* Value) { FItems->Assign(Value); }
  int ItemHeight() const { return FItemHeight; }
  virtual void SetItemHeight(int Value);
  bool ColumnVisible() const { return FColumnVisible; }
  virtual void SetColumnVisible(bool Value);
  virtual void SetColumnHeight(int Value);
  TColor ColumnColor() const { return FColumnColor; }
  void SetColumnColor(TColor Value);
  void SetColumnFont(TFont* Value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  TImageList* ImageList() const { return FImageList; }
  void SetImageList(TImageList* Value);
  TLtViewStyle ViewStyle() const { return FViewStyle; }
  void SetViewStyle(TLtViewStyle Value);
  bool ShowFrame() const { return FShowFrame; }
  void SetShowFrame(bool Value);
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor Value);
  bool CanMouseDownMove() const { return FCanMouseDownMove; }
  void SetCanMouseDownMove(bool Value) { FCanMouseDownMove = Value; }
  TColor OddColor() const { return FOddColor; }
  void SetOddColor(TColor Value);
  bool ShowOddColor() const { return FShowOddColor; }
  void SetShowOddColor(bool Value);
  TColor SelectedColorStart() const { return FSelectedColorStart; }
  void SetSelectedColorStart(TColor Value);
  TColor SelectedColorEnd() const { return FSelectedColorEnd; }
  void SetSelectedColorEnd(TColor Value);
  TLtListItem* Selected() const { return FItems->GetItem(FItemIndex); }
  void SetSelected(TLtListItem* Value);
  TFont* SelectFont() { return &FSelectFont; }
  void SetSelectFont(TFont* Value);
  bool UseSkin() const { return FUseSkin; }
  void SetUseSkin(bool Value);

  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int Value);
  int TopIndex() const { return FTopIndex; }
  int PageCount() const { return FPageCount; }
  bool AllowSelect() const { return FAllowSelect; }
  int UpdateCount() const { return FUpdateCount; }
  // The row rectangles of the page, row 0 first.
  const std::vector<TRect>& Rows() const { return FRows; }
  TLtLessScrollBar* VertBar() const { return FVertBar; }
  TLtLessScrollBar* HorzBar() const { return FHorzBar; }

  // Between these nothing paints and an Add only appends; the last EndUpdate lays
  // the list out once (bar range, rows, top, selection) and repaints it.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  // Item index of the first row holding the point, -1 for none.
  int GetItemAt(TPoint P) const;
  // The index of an item shown on the page, -1 when it is not there.
  int PageIndexOf(const TLtListItem* Item) const;
  // The rows' area: the client less the vertical bar while it shows.
  TRect ListRect();
  void InvalidateListRect();
  // The rectangle of item Index on the page (empty when it is not there);
  // the caption cell alone with Caption and columns.
  TRect ItemRect(int Index, bool Caption = false) const;
  void InvalidateItem(int Index, bool Caption = false);
  void InvalidateSubItems(int Index);

  void ColumnsChanged() override;
  // Runs after every Add: bar, rows, and no selection for an empty list.
  // Inside an update it only notes the change for EndUpdate.
  void ItemsChanged();
  // The items were cleared inside an update: EndUpdate shows the list from its top.
  void ItemsClearedInUpdate() { FItemsChangedInUpdate = FClearedInUpdate = true; }

  TNotifyClick OnChange;
  TNotifyClick OnClick;  // hides the platform's plain click event
  TNotifyClick OnDblClick;
  TDrawListItemEvent OnDrawItem;
  TDrawListSubItemEvent OnDrawSubItem;

  void Click() override;
  void DblClick() override;

 protected:
  // A scroll bar moved (both bars' OnChange).
  virtual void ScrollBarChange(TObject* Sender);
  virtual void BuildRows();
  void InvalidateFrame() override;
  TColor HeaderColor() const override { return FColumnColor; }
  int HeaderScroll() const override;
  void AdjustClientRect(TRect& Rect) override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Dispatch(TMessage& Message) override;
  void WMSkinChange(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Before the list's own resize handling.
  virtual void BeforeResize() {}

  void SetAllowSelect(bool Value) { FAllowSelect = Value; }
  void UpdatePageCount();
  void SyncVertBar();
  void SyncHorzBar();
  // The item rows drawing: background, image, caption, sub-items.
  void DrawItem(int Index);
  void MouseSelect(int X, int Y);
  void ColumnResize(int X, int Y);
  bool KeyNavigate(WORD Key);
  void WMSize(TMessage& Message);
  int BarWidth() const;

  std::unique_ptr<TLtListItems> FItems;
  int FItemHeight = 17;
  bool FColumnVisible = false;
  TColor FColumnColor = RGB(25, 45, 69);
  TScrollStyle FScrollBars = ssBoth;
  TImageList* FImageList = nullptr;
  TLtViewStyle FViewStyle = LtVs_Report;
  bool FShowFrame = false;
  TColor FFrameColor = clBlack;
  bool FCanMouseDownMove = true;
  TColor FOddColor = RGB(207, 230, 239);
  bool FShowOddColor = true;
  TColor FSelectedColorStart = RGB(99, 145, 181);
  TColor FSelectedColorEnd = clBlack;
  TFont FSelectFont;
  bool FUseSkin = true;
  TLtControlSkinManager* FMenuPart = nullptr;  // held, not registered

  int FItemIndex = -1;
  bool FAllowSelect = true;
  int FUpdateCount = 0;
  bool FItemsChangedInUpdate = false;
  bool FClearedInUpdate = false;
  int FTopIndex = 0;
  int FPageCount = 0;
  std::vector<TRect> FRows;
  TLtLessScrollBar* FVertBar = nullptr;  // owned through the component model
  TLtLessScrollBar* FHorzBar = nullptr;

  bool FMouseDown = false;
  bool FDragging = false;
  int FResizeColumn = -1;
  int FLastX = 0, FLastY = 0;
  int FLastHeight = 100;
};

// A two-column list whose items each start with the sub-item "启动" and
// whose first column takes the width the second leaves. Rows are never drawn
// selected. The second column is meant for a link per item, shown only while
// a flag is on that nothing turns on, so it stays blank.
class TLtGameCheckView : public TLtListView {
 public:
  explicit TLtGameCheckView(TComponent* AOwner);
  std::string ClassName() const override { return "TLtGameCheckView"; }

 protected:
  void BeforeResize() override;
};
