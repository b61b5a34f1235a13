#pragma once
// The skinned popup menu that stands in for the platform's menus: a tree of
// items held by a non-visual TLtMenu, shown in skinned popup windows. The
// top level opens at a screen point; hovering an item with children opens a
// further window for them after a short delay. Windows exist only while they
// are shown: each opening builds them afresh from the skin.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/LtSkinCtrlBase.h"
#include "platform/gfx/ImgList.h"

class TLtMenu;
class TLtMenuItem;
class TLtMenuPopWindow;

using TDrawMenuItemEvent = std::function<void(TObject* Sender, TCanvas* Canvas,
                                              const TRect& ItemRect, TLtMenuItem* MenuItem)>;

// One entry of a menu and the list of its children. A caption of exactly
// "-" makes a separator. An item frees its children; a child that is freed
// while a window shows it leaves that window at once.
class TLtMenuItem : public TPersistent {
 public:
  TLtMenuItem() = default;
  ~TLtMenuItem() override;
  TLtMenuItem(const TLtMenuItem&) = delete;
  TLtMenuItem& operator=(const TLtMenuItem&) = delete;

  // Appends a new child and returns it.
  TLtMenuItem* Add();
  // Frees the child at Index; out of range does nothing.
  void Delete(int Index);
  // Frees every child, the last first.
  void Clear();
  int Count() const { return static_cast<int>(FItems.size()); }
  // The child at Index, nullptr out of range.
  TLtMenuItem* Items(int Index) const;
  int IndexOf(const TLtMenuItem* Item) const;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(std::string_view Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);

  // Set while a window shows the item.
  const TRect& ItemRect() const { return FItemRect; }
  bool Selected() const { return FSelected; }
  bool IsSeparator() const { return FIsSeparator; }
  bool SubOpen() const { return FSubOpen; }
  TLtMenuPopWindow* SubWindow() const { return FSubWindow; }
  TLtMenuPopWindow* ParentWindow() const { return FParentWindow; }
  TLtMenuItem* Parent() const { return FParent; }
  // Whether any child would be shown.
  bool HasVisibleChildren() const;

  // Raised when the item, a leaf, is clicked; Sender is the item.
  TNotifyEvent OnClick;

 private:
  friend class TLtMenuPopWindow;
  // The window showing the item lays itself out again after a change of size.
  void Relayout();

  std::vector<std::unique_ptr<TLtMenuItem>> FItems;
  std::string FCaption;
  TRect FItemRect;
  bool FSelected = false;
  bool FIsSeparator = false;
  TLtMenuPopWindow* FSubWindow = nullptr;
  TLtMenuPopWindow* FParentWindow = nullptr;
  bool FSubOpen = false;
  TLtMenuItem* FParent = nullptr;
  int FImageIndex = -1;
  bool FVisible = true;
  bool FEnabled = true;
};

class TLtMenu : public TComponent {
 public:
  explicit TLtMenu(TComponent* AOwner);
  ~TLtMenu() override;

  // The invisible root: its children are the top-level entries.
  TLtMenuItem* Items() const { return FItems.get(); }
  // Icons for the items' ImageIndex: an empty list of the menu's own unless
  // another is set (not owned then; nullptr shows no icons).
  TImageList* ImageList() const { return FImageList; }
  void SetImageList(TImageList* Value) { FImageList = Value; }
  // Kept for forms that set them; the windows always draw the items themselves.
  bool OwneDraw() const { return FOwneDraw; }
  void SetOwneDraw(bool Value) { FOwneDraw = Value; }
  TDrawMenuItemEvent OnDrawItem;
  // Raised when the top-level window closes, whatever closed it.
  TNotifyEvent OnHide;

  // Opens the top-level window at a screen point, kept on the screen (to the
  // left of and above the point where it would pass the right or bottom
  // edge). A menu without a visible item opens nothing. An open menu closes
  // first.
  void Popup(int X, int Y);
  // Closes the top-level window (and every window opened from it), if open.
  void CloseUp();
  // The open top-level window, nullptr when closed.
  TLtMenuPopWindow* Window() const { return FWindow; }
  TLtControlSkinManager* SkinManager() const { return FSkinManager; }

 private:
  friend class TLtMenuPopWindow;
  std::unique_ptr<TLtMenuItem> FItems;
  TImageList* FImageList = nullptr;
  TImageList* FOwnImageList = nullptr;  // owned through the component model
  bool FOwneDraw = false;
  TLtMenuPopWindow* FWindow = nullptr;
  TLtControlSkinManager* FSkinManager = nullptr;
};

// A window showing the children of one item. Clicking it never takes the
// focus from the program's windows.
class TLtMenuPopWindow : public TLtSkinPopUpControl {
 public:
  explicit TLtMenuPopWindow(TComponent* AOwner);
  ~TLtMenuPopWindow() override;
  std::string ClassName() const override { return "TLtMenuPopWindow"; }

  // Closes the window: see CloseWindow.
  void HidePopup() override;

  TLtMenuItem* Item() const { return FItem; }
  TLtMenu* Menu() const { return FMenu; }
  bool IsRoot() const { return FIsRoot; }
  bool IsSubMenu() const { return FIsSubMenu; }
  int HotIndex() const { return FHotIndex; }
  TLtMenuItem* HotItem() const { return FHotItem; }

  // Metrics from the "Menu" section of the skin configuration, read once.
  int IconWidth();
  int TopBottomMargin();
  int CornerCut();
  int CheckRectTop();
  int CheckRectLeft();

  // Width the items need, and their rectangles (the window's height follows).
  int CalcWidth();
  int LayoutItems(int Width);

  // Shows the window for Item's children at a screen point, kept on the
  // screen; IsRoot marks a menu's top-level window.
  void Open(TLtMenu* Menu, TLtMenuItem* Item, bool IsRoot, bool IsSubMenu, TPoint At);
  // Raises the menu's OnHide for a top-level window, hides the window, closes
  // the window opened from its hot item and lets go of its items; the window
  // frees itself once the message that closed it has been handled.
  void CloseWindow();

 protected:
  void Paint() override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Resize() override;
  void WndProc(TMessage& Message) override;

 private:
  friend class TLtMenuItem;
  void WMTimer(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void WMRelease(TMessage& Message);
  void OpenSubMenu(int Index);
  // The pointer's item changed, or an item was freed or changed size.
  void SetHot(int Index);
  void ItemGone(TLtMenuItem* Item);
  void ItemsChanged();
  void DrawItem(TCanvas* Canvas, TLtMenuItem* Item);
  int Metric(int& Cache, const char* Key, int Fallback);

  TLtMenuItem* FItem = nullptr;
  TLtMenu* FMenu = nullptr;
  bool FIsRoot = false;
  bool FIsSubMenu = false;
  bool FClosed = false;
  int FHotIndex = -1;
  TLtMenuItem* FHotItem = nullptr;
  TBitmap FBuffer;
  unsigned FSerial;
  int FIconWidth = -1;
  int FMargin = -1;
  int FCornerCut = -1;
  int FCheckRectTop = -1;
  int FCheckRectLeft = -1;
};
