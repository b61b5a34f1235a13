#pragma once
// The expandable list box: a windowed, double-buffered, owner-drawn list of
// main items, each of which can hold child items shown indented below it
// while it is expanded; a two-level outline in list form. Rows have one
// height, a windowless bar scrolls them, one row is selected, and an
// optional header band shows column captions, lights the column under the
// pointer, resizes columns with the mouse and reports column clicks.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/LtSkinCtrlBase.h"
#include "platform/base/Classes.h"
#include "views/LtOwnedList.h"
#include "views/LtViewCommon.h"

class TLtLessScrollBar;
class TLtExpandListBox;
class TLtExpandListItems;
class TLtExpandListItem;

// --- items -------------------------------------------------------------------------------------

class TLtListBoxItem : public TPersistent {
 public:
  TLtListBoxItem();
  ~TLtListBoxItem() override;

  const std::string& Caption() const { return FCaption; }
  virtual void SetCaption(std::string_view Value);
  // Sub-item texts; a change repaints the item's row.
  TStringList* Texts() { return &FTexts; }
  // Position in the box's visible list, -1 when not shown.
  virtual int GetIndex() const { return -1; }
  virtual bool GetSelected() const { return false; }
  virtual void InvalidateRow();
  virtual TLtExpandListBox* Box() const = 0;

 protected:
  std::string FCaption;
  TStringList FTexts;
};

class TLtExpandChildItem : public TLtListBoxItem {
 public:
  explicit TLtExpandChildItem(TLtExpandListItem* AOwner) : FOwner(AOwner) {}
  TLtExpandListItem* Owner() const { return FOwner; }
  int GetIndex() const override;
  bool GetSelected() const override;
  TLtExpandListBox* Box() const override;
  // Draws this row into the box's buffer (its main item draws child rows).
  virtual void DrawRow(const TRect& R);

 private:
  TLtExpandListItem* FOwner;
};

class TLtExpandListItem : public TLtListBoxItem {
 public:
  explicit TLtExpandListItem(TLtExpandListItems* AOwner) : FOwner(AOwner) {}

  TLtExpandListItems* Owner() const { return FOwner; }
  bool Expanded() const { return FExpanded; }
  // Without children the item stays collapsed and nothing happens.
  void SetExpanded(bool Value);
  int ChildCount() const { return FChildren.Count(); }
  // Nothing outside 0 .. ChildCount() - 1.
  TLtExpandChildItem* GetChild(int Index) const { return FChildren.Get(Index); }
  // Appends a child with this item as its owner; the box follows.
  TLtExpandChildItem* AddChild(std::string_view Caption = {});

  int GetIndex() const override;
  bool GetSelected() const override;
  TLtExpandListBox* Box() const override;
  virtual void DrawChildRow(const TRect& R, TLtExpandChildItem* Child);
  virtual void DrawRow(const TRect& R);

 private:
  TLtExpandListItems* FOwner;
  bool FExpanded = false;
  TLtOwnedList<TLtExpandChildItem> FChildren;
};

class TLtExpandListItems : public TPersistent {
 public:
  explicit TLtExpandListItems(TLtExpandListBox* AOwner) : FOwner(AOwner) {}
  TLtExpandListItem* Add(std::string_view Caption = {});
  int Count() const { return FItems.Count(); }
  TLtExpandListItem* GetItem(int Index) const { return FItems.Get(Index); }
  // Frees the main items, the last first.
  void Clear();
  virtual void Changed();
  TLtExpandListBox* Owner() const { return FOwner; }
  // Grows whenever items go away (see TLtListItems::Generation).
  unsigned Generation() const { return FGeneration; }

 private:
  TLtExpandListBox* FOwner;
  TLtOwnedList<TLtExpandListItem> FItems;
  unsigned FGeneration = 0;
};

// --- columns -----------------------------------------------------------------------------------

class TLtExpandListColumns;

class TLtExpandListColumn : public TPersistent {
 public:
  explicit TLtExpandListColumn(TLtExpandListColumns* AOwner) : FOwner(AOwner) {}
  // The width, under the name the form files use; the setters only store.
  int width() const { return FWidth; }
  void Setwidth(int Value) { FWidth = Value; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(std::string_view Value) { FCaption = Value; }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value) { FAlignment = Value; }
  const TRect& CellRect() const { return FRect; }
  bool Hot() const { return FHot; }
  bool Pressed() const { return FPressed; }
  int Index() const;

 private:
  friend class TLtExpandListColumns;
  friend class TLtExpandListBox;
  TLtExpandListColumns* FOwner;
  int FWidth = 50;
  std::string FCaption;
  TAlignment FAlignment = taCenter;
  TRect FRect;
  bool FHot = false;
  bool FPressed = false;
};

class TLtExpandListColumns : public TPersistent {
 public:
  explicit TLtExpandListColumns(TLtExpandListBox* AOwner) : FOwner(AOwner) {}
  TLtExpandListColumn* Add();
  int Count() const { return FItems.Count(); }
  TLtExpandListColumn* GetItem(int Index) const { return FItems.Get(Index); }
  void Clear() { FItems.Clear(); }
  int IndexOf(const TLtExpandListColumn* Column) const { return FItems.IndexOf(Column); }

 private:
  TLtExpandListBox* FOwner;
  TLtOwnedList<TLtExpandListColumn> FItems;
};

// --- the box -----------------------------------------------------------------------------------

using TChangeEvent = std::function<void(TObject* Sender, TLtListBoxItem* CurItem)>;
using TLtDblClickEvent = std::function<void(TObject* Sender, TLtListBoxItem* ClickItem)>;
using TDrawMainItemEvent =
    std::function<void(TObject* Sender, TBitmap* Buffer, TLtExpandListItem* Item, TRect ItemRect,
                       bool IsItemSelected, bool& DefaultDraw)>;
using TDrawChildItemEvent =
    std::function<void(TObject* Sender, TBitmap* Buffer, TLtExpandChildItem* Item, TRect ItemRect,
                       bool IsItemSelected, bool& DefaultDraw)>;
using TDrawSubItemEvent =
    std::function<void(TObject* Sender, TBitmap* Buffer, TLtListBoxItem* SubOwner, int SubIndex,
                       TRect SubRect, bool IsItemSelected, bool& DefaultDraw)>;
using TDrawColumnEvent =
    std::function<void(TObject* Sender, TCanvas* ColumnCanvas, TLtExpandListColumn* Column,
                       TRect ColumnRect, bool& DefaultDraw)>;
using TAdvDrawColumnEvent =
    std::function<void(TObject* Sender, TCanvas* ACanvas, TRect CRect, bool& DefaultDraw)>;
using TColumnClickEvent = std::function<void(TObject* Sender, TLtExpandListColumn* Column)>;
using TLtMouseDownInSubItem =
    std::function<void(TObject* Sender, TLtListBoxItem* Item, int SubItemindex,
                       const TRect& SubRect, TPoint MousePos, bool& ChangeSelected)>;

class TLtExpandListBox : public TLtCustomcontrol {
 public:
  explicit TLtExpandListBox(TComponent* AOwner);
  ~TLtExpandListBox() override;
  std::string ClassName() const override { return "TLtExpandListBox"; }
  void SetParent(TWinControl* AParent) override;

  TLtExpandListItems* ListItems() { return FItems.get(); }
  TLtExpandListColumns* Columns() { return FColumns.get(); }
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int Value);
  bool ColumnVisible() const { return FColumnVisible; }
  void SetColumnVisible(bool Value);
  int ColumnHeight() const { return FColumnHeight; }
  void SetColumnHeight(int Value);
  TColor ColumnColor() const { return FColumnColor; }
  void SetColumnColor(TColor Value);
  TFont* ColumnFont() { return &FColumnFont; }
  void SetColumnFont(TFont* Value);
  int UnLockColumnIndex() const { return FUnLockColumnIndex; }
  void SetUnLockColumnIndex(int Value) { FUnLockColumnIndex = Value; }
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value) { FScrollBars = Value; }
  bool ShowSelected() const { return FShowSelected; }
  void SetShowSelected(bool Value);
  bool FrameVisible() const { return FFrameVisible; }
  void SetFrameVisible(bool Value);
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor Value);
  TBitmap* BackGround() { return &FBackGround; }
  void SetBackGround(TBitmap* Value) { FBackGround.Assign(Value); }
  TLtViewBackStyle BkgrndStyle() const { return FBkgrndStyle; }
  void SetBkgrndStyle(TLtViewBackStyle Value);
  bool CanMouseDownMove() const { return FCanMouseDownMove; }
  void SetCanMouseDownMove(bool Value) { FCanMouseDownMove = Value; }
  TFont* ChildFont() { return &FChildFont; }
  void SetChildFont(TFont* Value) { FChildFont.Assign(Value); }
  TColor MainItemLineColor() const { return FMainItemLineColor; }
  void SetMainItemLineColor(TColor Value);
  TColor ChildItemLineColor() const { return FChildItemLineColor; }
  void SetChildItemLineColor(TColor Value);
  bool SplitMainItem() const { return FSplitMainItem; }
  void SetSplitMainItem(bool Value);

  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int Value);
  int TopIndex() const { return FTopIndex; }
  int PageCount() const { return FPageCount; }
  bool Updating() const { return FUpdating; }
  // The visible list: each main item, then its children while it is expanded.
  int VisibleCount() const { return static_cast<int>(FVisible.size()); }
  TLtListBoxItem* VisibleItem(int Index) const;
  int VisibleIndexOf(const TLtListBoxItem* Item) const;
  // The visible index of an entry shown on the page, -1 when it is not there.
  int PageIndexOf(const TLtListBoxItem* Item) const;
  const std::vector<TRect>& Rows() const { return FRows; }
  const TRect& HeadRect() const { return FHeadRect; }
  TBitmap* Buffer() { return &FBuffer; }
  TLtLessScrollBar* VertBar() const { return FVertBar; }
  int HotColumn() const { return FHotColumn; }
  int PressedColumn() const { return FPressedColumn; }

  void BeginUpdate() { FUpdating = true; }
  void EndUpdate(bool Repaint, bool Rebuild, bool Columns, bool Relayout);
  TLtListBoxItem* GetItemAt(TPoint P) const;
  TRect ListRect();
  void InvalidateListRect();
  // The row of a visible-list entry on the page, empty when it is not there.
  TRect RowRect(int VisibleIndex) const;
  void InvalidateRow(int VisibleIndex);
  void InvalidateFrame() override;
  // Structural change: visible list, bar, rows.
  void ItemsChanged();
  void RebuildVisible();
  // Forgets every entry (the items are about to go).
  void DropVisible() { FVisible.clear(); }
  // The main-row and child-row drawing (items hand over to these).
  void DrawMainRow(TLtExpandListItem* Item, const TRect& R);
  void DrawChildRow(TLtExpandChildItem* Item, const TRect& R);

  TChangeEvent OnChange;
  TLtDblClickEvent OnDblClick;  // hides the platform's plain event
  TDrawMainItemEvent OnDrawMainItemEvent;
  TDrawChildItemEvent OnDrawChildItemEvent;
  TDrawSubItemEvent OnDrawSubItemEvent;
  TDrawColumnEvent OnDrawColumn;
  TAdvDrawColumnEvent OnAdvDrawColumn;
  TColumnClickEvent OnColumnClick;
  TLtMouseDownInSubItem OnMouseDownInSubItem;

 protected:
  virtual void BuildRows();
  virtual void ScrollBarChange(TObject* Sender);
  virtual void DrawHeader();
  void UpdateColumnRects();
  void AdjustClientRect(TRect& Rect) override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Dispatch(TMessage& Message) override;
  void WMSkinChange(TMessage& Message) override;

 private:
  friend class TLtExpandListColumns;
  void UpdatePageCount();
  void Relayout();
  void MouseSelect(int X, int Y);
  void MouseDownInSubItem(int X, int Y, bool& ChangeSelected);
  void HeaderMove(int X, int Y);
  void SetHotColumn(int Index);
  void InvalidateColumn(int Index);
  void ForgetHotColumn();
  void WMLButtonDown(TMessage& Message);
  void WMLButtonDblClk(TMessage& Message);
  // Caption and sub-items of a row with columns, from TextLeft on.
  void DrawCells(TLtListBoxItem* Item, const TRect& R, int TextLeft, bool Selected,
                 unsigned Generation);
  TColor FrameColorNow();
  // The highlight of a selected row (and white text on the skinned one).
  void DrawSelection(const TRect& R);

  std::unique_ptr<TLtExpandListItems> FItems;
  std::unique_ptr<TLtExpandListColumns> FColumns;
  int FItemHeight = 0;
  bool FColumnVisible = true;
  int FColumnHeight = 17;
  TColor FColumnColor = clBtnFace;
  TFont FColumnFont;
  int FUnLockColumnIndex = -1;
  TScrollStyle FScrollBars = ssBoth;
  bool FShowSelected = true;
  bool FFrameVisible = true;
  TColor FFrameColor = RGB(165, 164, 169);
  TBitmap FBackGround;
  TLtViewBackStyle FBkgrndStyle = VS_Fill;
  bool FCanMouseDownMove = false;
  TFont FChildFont;
  TColor FMainItemLineColor = clBlue;
  TColor FChildItemLineColor = clGrayText;
  bool FSplitMainItem = false;
  TLtControlSkinManager* FTabPart = nullptr;  // held, not registered

  std::vector<TLtListBoxItem*> FVisible;
  int FItemIndex = -1;
  int FTopIndex = 0;
  int FPageCount = 0;
  std::vector<TRect> FRows;
  TRect FHeadRect;
  bool FUpdating = false;
  bool FMouseDown = false;
  bool FDragging = false;
  int FHotColumn = -1;
  int FPressedColumn = -1;
  int FResizeColumn = -1;
  bool FResized = false;
  int FLastX = 0, FLastY = 0;
  int FLayoutWidth = 120;
  TLtLessScrollBar* FVertBar = nullptr;  // owned through the component model
  TLtLessScrollBar* FHorzBar = nullptr;  // never shown
  TBitmap FBuffer;
};
