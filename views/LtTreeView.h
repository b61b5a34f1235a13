#pragma once
// The owner-drawn, double-buffered tree of text nodes: the catalogue's tree
// of groups and tools. The expanded part of the node tree is flattened into
// the visible list; one page of it is laid out in rows, scrolled by an
// embedded windowless scroll bar. The selected leaf can be laid out taller
// than the other rows (the variable-height layout), so that the host can
// draw two lines of detail for it.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/LtLessScrollBar.h"
#include "platform/gfx/ImgList.h"
#include "platform/ui/Controls.h"
#include "views/LtViewCommon.h"

class TLtTreeView;
class TLtTreeNodes;
class TLtControlSkinManager;

class TLtTreeNode : public TPersistent {
 public:
  TLtTreeNode(TLtTreeNodes* AOwner, TLtTreeNode* AParent);
  // Frees the children (last first) and leaves the parent's list.
  ~TLtTreeNode() override;
  TLtTreeNode(const TLtTreeNode&) = delete;
  TLtTreeNode& operator=(const TLtTreeNode&) = delete;

  const std::string& Text() const { return FText; }
  void SetText(std::string_view Value);
  int Data() const { return FData; }
  void SetData(int Value) { FData = Value; }
  // The row rectangle in back-buffer coordinates, as last laid out or painted.
  const TRect& DisplayRect() const { return FDisplayRect; }
  void SetDisplayRect(const TRect& R) { FDisplayRect = R; }
  TLtTreeNodes* Owner() const { return FOwner; }
  TLtTreeNode* Parent() const { return FParent; }
  bool Selected() const { return FSelected; }
  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value) { FImageIndex = Value; }
  int ExpandedImageIndex() const { return FExpandedImageIndex; }
  void SetExpandedImageIndex(int Value) { FExpandedImageIndex = Value; }
  bool Valid() const { return FValid; }
  void SetValid(bool Value) { FValid = Value; }
  bool Hot() const { return FHot; }
  void SetHot(bool Value) { FHot = Value; }

  int Level() const;
  // True when every ancestor is expanded: the node has a place in the visible list.
  bool InSight() const;
  int Count() const { return static_cast<int>(FChildren.size()); }
  TLtTreeNode* GetItem(int Index) const;
  // Frees the children, last first.
  void Clear();
  // The zone left of which a click toggles the node (nodes with children).
  TRect GetExpandRect() const;

 private:
  friend class TLtTreeNodes;
  friend class TLtTreeView;
  void FreeChildren();

  std::string FText;
  std::vector<TLtTreeNode*> FChildren;  // owned
  int FData = 0;
  TRect FDisplayRect;
  TLtTreeNodes* FOwner = nullptr;
  TLtTreeNode* FParent = nullptr;
  bool FSelected = false;
  bool FExpanded = false;
  int FImageIndex = -1;
  int FExpandedImageIndex = -1;
  bool FValid = false;
  bool FHot = false;
};

class TLtTreeNodes : public TPersistent {
 public:
  explicit TLtTreeNodes(TLtTreeView* AOwner) : FOwner(AOwner) {}
  ~TLtTreeNodes() override;
  TLtTreeNodes(const TLtTreeNodes&) = delete;
  TLtTreeNodes& operator=(const TLtTreeNodes&) = delete;

  TLtTreeView* Owner() const { return FOwner; }
  // A new node under Parent (a root for nullptr), appended after its siblings.
  TLtTreeNode* AddChild(TLtTreeNode* Parent, std::string_view Text);
  int Count() const { return static_cast<int>(FRoots.size()); }
  TLtTreeNode* GetItem(int Index) const;
  // Frees every node, last root first.
  void Clear();
  // The refresh after a structural change; nothing while the view updates.
  virtual void Changed();

 private:
  friend class TLtTreeNode;
  friend class TLtTreeView;
  void FreeRoots();
  // A node is going away: the view forgets it wherever it holds it.
  void NodeDestroying(TLtTreeNode* Node);
  void NodeDestroyed();

  TLtTreeView* FOwner;
  std::vector<TLtTreeNode*> FRoots;  // owned
  int FFreeing = 0;                  // inside a Clear: one refresh at the end
};

using TNodeChangeEvent = std::function<void(TObject* Sender, TLtTreeNode* CurItem)>;
using TTreeDblClickEvent = std::function<void(TObject* Sender, TLtTreeNode* Item)>;
using TDrawNodeEvent =
    std::function<void(TObject* Sender, TBitmap* Buffer, TLtTreeNode* Item, const TRect& ItemRect,
                       bool IsItemSelected, bool& DefaultDraw)>;

class TLtTreeView : public TCustomControl {
 public:
  explicit TLtTreeView(TComponent* AOwner);
  ~TLtTreeView() override;
  std::string ClassName() const override { return "TLtTreeView"; }

  TLtTreeNodes* Items() { return &FItems; }
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int Value);
  int SelectHeight() const { return FSelectHeight; }
  void SetSelectHeight(int Value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value) { FScrollBars = Value; }
  bool ShowSelected() const { return FShowSelected; }
  void SetShowSelected(bool Value);
  bool ShowExpand() const { return FShowExpand; }
  void SetShowExpand(bool Value);
  bool FrameVisible() const { return FFrameVisible; }
  void SetFrameVisible(bool Value);
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor Value);
  bool UseFrameSkin() const { return FUseFrameSkin; }
  void SetUseFrameSkin(bool Value);
  // The background picture, assigned by copy (nullptr or an empty bitmap: none).
  TBitmap* BackGround() { return FBackGround.get(); }
  void SetBackGround(TBitmap* Value);
  TLtViewBackStyle BkgrndStyle() const { return FBkgrndStyle; }
  void SetBkgrndStyle(TLtViewBackStyle Value);
  TImageList* Images() const { return FImages; }
  void SetImages(TImageList* Value);

  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate(bool Repaint, bool Rebuild);
  int UpdateCount() const { return FUpdateCount; }
  void Clear(bool Repaint);
  void SelectNode(TLtTreeNode* Node);
  TLtTreeNode* Selected() const { return FSelected; }
  TLtTreeNode* GetNodeAt(TPoint P);
  void InvalidateNode(TLtTreeNode* Node);

  // The view's state as laid out (read access for hosts and checks).
  bool VariableLayout() const { return FSelectHeight > FItemHeight; }
  int TopIndex() const { return FTopIndex; }
  int PageCount() const { return FPageCount; }
  int HotIndex() const { return FHotIndex; }
  int VisibleCount();
  TLtTreeNode* VisibleNode(int Index);
  int RowCount() const { return static_cast<int>(FRows.size()); }
  TRect Row(int Index) const;
  TLtLessScrollBar* VertScrollBar() const { return FVertBar; }
  TLtLessScrollBar* HorzScrollBar() const { return FHorzBar; }
  // The client area less the visible vertical bar.
  TRect ListArea();
  int ImageWidth() const { return FImageWidth; }

  TNodeChangeEvent OnChange;
  // Hides the platform's notify-style double-click event: this one names the node.
  TTreeDblClickEvent OnDblClick;
  TDrawNodeEvent OnDrawNode;

 protected:
  friend class TLtTreeNodes;
  friend class TLtTreeNode;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void AdjustClientRect(TRect& Rect) override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void WndProc(TMessage& Message) override;
  virtual void BuildUniformRows();
  virtual void ScrollBarChange(TObject* Sender);

 private:
  void WMSize(TMessage& Message);
  void WMLButtonDown(TMessage& Message);
  void WMLButtonDblClk(TMessage& Message);
  void WMMouseWheel(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void WMSkinChange(TMessage& Message);

  std::vector<TLtTreeNode*>& Visible();
  void RebuildVisible();
  void NodeDestroying(TLtTreeNode* Node);
  void StructureChanged();
  void ComputeUniformPageCount();
  void SyncScrollBar();
  void RunVariableLayout();
  int BoundaryRow();
  void SelectAt(int X, int Y);
  void MarkSelected(TLtTreeNode* Node);
  void RepaintSelection(TLtTreeNode* Old);
  void ClearHot();
  void DrawNode(TLtTreeNode* Node);
  void DrawImage(int Index, int X0, const TRect& R);
  void InvalidateListArea();
  void InvalidateFrameStrips();
  void InvalidateWhole();
  bool CanInvalidate() { return HandleAllocated() && Parent() != nullptr; }

  TLtTreeNodes FItems{this};
  int FItemHeight = 17;
  int FSelectHeight = 0;
  TScrollStyle FScrollBars = ssBoth;
  bool FShowSelected = true;
  bool FShowExpand = false;
  bool FFrameVisible = true;
  TColor FFrameColor = 11117733;
  bool FUseFrameSkin = true;
  std::unique_ptr<TBitmap> FBackGround;
  TLtViewBackStyle FBkgrndStyle = VS_Fill;
  TImageList* FImages = nullptr;

  int FUpdateCount = 0;
  std::vector<TLtTreeNode*> FVisible;
  bool FVisibleStale = false;
  // Bumped whenever nodes go away, so that a loop calling out to the host
  // notices that the list it walks has changed under it.
  unsigned FGeneration = 0;
  std::vector<TRect> FRows;
  int FTopIndex = 0;
  int FPageCount = 0;
  TLtTreeNode* FSelected = nullptr;
  int FHotIndex = -1;
  TLtTreeNode* FHotNode = nullptr;  // the node at FHotIndex, kept across rebuilds of the list
  int FImageWidth = 0;
  TLtLessScrollBar* FVertBar = nullptr;  // owned through the component model
  TLtLessScrollBar* FHorzBar = nullptr;
  TLtControlSkinManager* FFormPart = nullptr;
  TLtControlSkinManager* FMenuPart = nullptr;
  TBitmap* FBuffer = nullptr;  // the back buffer, while a paint runs
  TBitmap FScratch;
};
