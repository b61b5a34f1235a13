/*
 * Keeps a tree of nodes, flattens the expanded part of it into a visible list, and lays that list
 * out as a page of rows that is painted, scrolled and hit-tested. TLtTreeNodes holds the root
 * nodes, and each TLtTreeNode holds its children as raw pointers that are freed by hand. A node
 * being freed calls back through its owner into the view, which drops its selected and hot
 * pointers, marks the visible list stale and advances FGeneration. Structural changes go through
 * TLtTreeNodes::Changed and are held back while the view's update count is above zero; EndUpdate
 * with Rebuild catches up on them. Rows are either a page of equal rows or, when VariableLayout()
 * holds, a layout in which a selected leaf gets FSelectHeight.
 */
#include "views/LtTreeView.h"

#include <algorithm>

#include "platform/ui/PaintBuffers.h"
#include "skin/LtCommonFuncs.h"
#include "skin/LtSkinManager.h"

namespace {

// Pixels added to a node's left offset per tree level, so a level 2 node is shifted 12.
constexpr int kIndent = 6;
// Side of the square expand glyph, which is also centred vertically in its row.
constexpr int kExpandBox = 9;
// Colour keyed out of node images fetched from the image list.
constexpr TColor kImageKey = 0xFF00FF;
// The "Menu" image rows the selection highlight is cut from.
constexpr int kHighlightTop = 18;
// The same 18..38 band feeds both the left and the right cap of the highlight.
constexpr int kHighlightBottom = 38;

}  // namespace

// --- TLtTreeNode ---------------------------------------------------------------------------------

TLtTreeNode::TLtTreeNode(TLtTreeNodes* AOwner, TLtTreeNode* AParent)
    : FOwner(AOwner), FParent(AParent) {}

// The children are freed before the owner is told, so nothing below this node can outlive it.
TLtTreeNode::~TLtTreeNode() {
  // Each child is popped from FChildren before it is deleted, so the child's own search of its
  // sibling list finds nothing to erase.
  FreeChildren();
  // A node with no owner is never reported to a view.
  if (FOwner == nullptr) return;
  // The view must drop its selected and hot pointers while this node is still whole.
  FOwner->NodeDestroying(this);
  // The node is erased from whichever list holds it: its parent's children, or the roots.
  std::vector<TLtTreeNode*>& siblings = FParent != nullptr ? FParent->FChildren : FOwner->FRoots;
  auto it = std::find(siblings.begin(), siblings.end(), this);
  // When the node is freed through FreeChildren or FreeRoots it was popped already, so the search
  // fails and nothing is erased.
  if (it != siblings.end()) siblings.erase(it);
  // This keeps the rule that a childless node is never expanded, which SetExpanded also enforces.
  if (FParent != nullptr && FParent->FChildren.empty()) FParent->FExpanded = false;
  FOwner->NodeDestroyed();
}

// The child destructors' reports to the owner are held back by FFreeing, so the caller can
// announce the change once. The counter nests, because each child runs its own FreeChildren.
// Children go last first.
void TLtTreeNode::FreeChildren() {
  if (FChildren.empty()) return;
  // FOwner is dereferenced here; nodes made by AddChild always have one.
  ++FOwner->FFreeing;
  while (!FChildren.empty()) {
    TLtTreeNode* child = FChildren.back();
    FChildren.pop_back();
    delete child;
  }
  --FOwner->FFreeing;
}

// An empty node returns without collapsing it or reporting a change. Otherwise all descendants go,
// the node collapses, and one Changed follows.
void TLtTreeNode::Clear() {
  if (FChildren.empty()) return;
  FreeChildren();
  FExpanded = false;
  FOwner->Changed();
}

// A new caption changes no row layout, so only the node's own rectangle is repainted, and nothing
// is repainted during an update.
void TLtTreeNode::SetText(std::string_view Value) {
  if (FText == Value) return;
  FText = Value;
  TLtTreeView* view = FOwner->Owner();
  if (view->UpdateCount() == 0) view->InvalidateNode(this);
}

// A childless node is forced to stay collapsed whatever is asked.
void TLtTreeNode::SetExpanded(bool Value) {
  if (FChildren.empty()) {
    FExpanded = false;
    return;
  }
  if (FExpanded == Value) return;
  FExpanded = Value;
  // Changed rebuilds the visible list unless an update is running. The repaint of the whole window
  // below happens either way.
  FOwner->Changed();
  FOwner->Owner()->InvalidateNode(nullptr);
}

// True when every ancestor is expanded, so a root is always in sight. The scroll position plays no
// part.
bool TLtTreeNode::InSight() const {
  for (const TLtTreeNode* p = FParent; p != nullptr; p = p->FParent)
    if (!p->FExpanded) return false;
  return true;
}

// Counts ancestors: a root is 0.
int TLtTreeNode::Level() const {
  int level = 0;
  for (const TLtTreeNode* p = FParent; p != nullptr; p = p->FParent) ++level;
  return level;
}

TLtTreeNode* TLtTreeNode::GetItem(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FChildren[static_cast<size_t>(Index)];
}

// This is the hit area WMLButtonDown tests against. Example: a level 2 node with Left 1 starts at
// 1 + 12 + 3 = 16. With expand boxes the area ends at 25. With no boxes and no images it has zero
// width.
TRect TLtTreeNode::GetExpandRect() const {
  const TLtTreeView* view = FOwner->Owner();
  const int left = FDisplayRect.Left + Level() * kIndent + 3;
  int right = left;
  if (view->ShowExpand())
    right = left + kExpandBox;
  else if (view->Images() != nullptr)
    right = left + view->ImageWidth();
  // Centred in the row: for a row 17 high, top is Top + (17 - 9) / 2 = Top + 4.
  const int top = FDisplayRect.Top + (FDisplayRect.Height() - kExpandBox) / 2;
  return Rect(left, top, right, top + kExpandBox);
}

// --- TLtTreeNodes --------------------------------------------------------------------------------

TLtTreeNodes::~TLtTreeNodes() {
  // Roots go last first, with each subtree freed depth first.
  FreeRoots();
}

// The text is copied, and the node goes at the end of its sibling list. A null Parent makes a
// root. A foreign parent returns nullptr and creates nothing.
TLtTreeNode* TLtTreeNodes::AddChild(TLtTreeNode* Parent, std::string_view Text) {
  // A parent from another view's tree would tie the two trees together.
  if (Parent != nullptr && Parent->FOwner != this) return nullptr;
  // Giving the node an owner means its destructor will report to this view.
  auto* node = new TLtTreeNode(this, Parent);
  node->FText = Text;
  (Parent != nullptr ? Parent->FChildren : FRoots).push_back(node);
  // A node under a collapsed branch changes no row: the visible list and the
  // layout stay as they are, and only the parent's row may now draw itself
  // as expandable. Filling a collapsed group node by node stays linear.
  if (Parent != nullptr && !node->InSight()) {
    // Nothing is repainted during an update or when the parent itself is folded away.
    if (FOwner->UpdateCount() == 0 && Parent->InSight()) FOwner->InvalidateNode(Parent);
    return node;
  }
  // During an update Changed does nothing; EndUpdate with Rebuild picks the new node up.
  Changed();
  return node;
}

TLtTreeNode* TLtTreeNodes::GetItem(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FRoots[static_cast<size_t>(Index)];
}

// FreeRoots does not call Changed itself. Clear does, and the view's own Clear and destructor
// reset their state by hand.
void TLtTreeNodes::FreeRoots() {
  ++FFreeing;
  while (!FRoots.empty()) {
    TLtTreeNode* root = FRoots.back();
    FRoots.pop_back();
    delete root;
  }
  --FFreeing;
}

void TLtTreeNodes::Clear() {
  if (FRoots.empty()) return;
  FreeRoots();
  Changed();
}

// All structural changes are dropped while the view counts updates, so the update must end with
// Rebuild to show them.
void TLtTreeNodes::Changed() {
  if (FOwner->UpdateCount() > 0) return;
  FOwner->StructureChanged();
}

void TLtTreeNodes::NodeDestroying(TLtTreeNode* Node) {
  FOwner->NodeDestroying(Node);
}

void TLtTreeNodes::NodeDestroyed() {
  // A node the host deleted on its own: the rows must not keep showing it.
  if (FFreeing == 0) Changed();
}

// --- TLtTreeView: construction -------------------------------------------------------------------

TLtTreeView::TLtTreeView(TComponent* AOwner) : TCustomControl(AOwner) {
  // The view paints itself from a buffer each time; see Paint.
  SetDoubleBuffered(true);
  // Default size is 120 by 100, and the current position is kept.
  SetBounds(Left(), Top(), 120, 100);
  FFormPart = SkinManagers.GetPart("SkinForm", this);
  FMenuPart = SkinManagers.GetPart("Menu", nullptr);

  // The view never scrolls sideways; the horizontal bar exists for hosts that look for it.
  LtCreateViewBars(
      this, [this](TObject* Sender) { ScrollBarChange(Sender); }, FVertBar, FHorzBar);

  // Zeroing first makes sure the equality check in SetItemHeight cannot skip the page count and
  // row setup.
  FItemHeight = 0;
  SetItemHeight(17);
}

// The bars are detached first, so changes to them during teardown no longer reach ScrollBarChange.
TLtTreeView::~TLtTreeView() {
  FVertBar->OnChange = nullptr;
  FHorzBar->OnChange = nullptr;
  if (FFormPart != nullptr) FFormPart->UnregisterControl(this);
  // The nodes tell the view about their going; free them while it is whole.
  FItems.FreeRoots();
  FVisible.clear();
}

// This pairs with FreeNotification in SetImages, so a freed image list is never drawn from.
void TLtTreeView::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

void TLtTreeView::AdjustClientRect(TRect& R) {
  TCustomControl::AdjustClientRect(R);
  // The bar sits inside the frame.
  if (FFrameVisible) R = Rect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
}

// --- properties ----------------------------------------------------------------------------------

void TLtTreeView::SetItemHeight(int Value) {
  // The height never drops below 1, which keeps the divisions by FItemHeight from dividing by
  // zero.
  Value = std::max(1, Value);
  if (Value == FItemHeight) return;
  FItemHeight = Value;
  // The client height is used once a window exists, and the outer height before that.
  const int h = HandleAllocated() ? ClientHeight() : Height();
  // Example: h 100, item 17, select 34 gives (100 - 34) / 17 + 1 = 4 rows; without a taller
  // selection it is 100 / 17 = 5.
  FPageCount =
      FSelectHeight > FItemHeight ? (h - FSelectHeight) / FItemHeight + 1 : h / FItemHeight;
  BuildUniformRows();
  if (VariableLayout()) RunVariableLayout();
}

void TLtTreeView::SetSelectHeight(int Value) {
  if (Value == FSelectHeight) return;
  FSelectHeight = Value;
  if (VariableLayout()) {
    RunVariableLayout();
    return;
  }
  // Back to equal rows: the page is counted and laid out the uniform way.
  if (FUpdateCount > 0) return;
  ComputeUniformPageCount();
  SyncScrollBar();
  BuildUniformRows();
  InvalidateWhole();
}

void TLtTreeView::SetShowSelected(bool Value) {
  if (Value == FShowSelected) return;
  FShowSelected = Value;
  InvalidateListArea();
}

void TLtTreeView::SetShowExpand(bool Value) {
  if (Value == FShowExpand) return;
  FShowExpand = Value;
  InvalidateListArea();
}

void TLtTreeView::SetFrameVisible(bool Value) {
  if (Value == FFrameVisible) return;
  FFrameVisible = Value;
  // Realign lets AdjustClientRect add or remove the one-pixel inset.
  Realign();
  InvalidateFrameStrips();
}

void TLtTreeView::SetFrameColor(TColor Value) {
  if (Value == FFrameColor) return;
  FFrameColor = Value;
  InvalidateFrameStrips();
}

void TLtTreeView::SetUseFrameSkin(bool Value) {
  if (Value == FUseFrameSkin) return;
  FUseFrameSkin = Value;
  // The frame skin part is told whether to treat this control as skinned.
  if (FFormPart != nullptr) {
    if (FUseFrameSkin)
      FFormPart->RegisterControl(this);
    else
      FFormPart->UnregisterControl(this);
  }
  InvalidateFrameStrips();
  // The background colour comes from the same switch.
  InvalidateListArea();
}

void TLtTreeView::SetBackGround(TBitmap* Value) {
  // A null or empty bitmap removes the background. Anything else is copied into the view's own
  // bitmap.
  if (Value == nullptr || Value->Empty()) {
    FBackGround.reset();
  } else {
    if (!FBackGround) FBackGround = std::make_unique<TBitmap>();
    FBackGround->Assign(Value);
  }
  InvalidateListArea();
}

void TLtTreeView::SetBkgrndStyle(TLtViewBackStyle Value) {
  if (Value == FBkgrndStyle) return;
  FBkgrndStyle = Value;
  InvalidateListArea();
}

void TLtTreeView::SetImages(TImageList* Value) {
  if (Value == FImages) return;
  if (FImages != nullptr) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (FImages != nullptr) {
    FImages->FreeNotification(this);
    // Images are capped at the item height: 24-wide images in 17-pixel rows draw 17 wide.
    FImageWidth = std::min(FImages->Width(), FItemHeight);
  }
  InvalidateListArea();
}

// --- the visible list ----------------------------------------------------------------------------

std::vector<TLtTreeNode*>& TLtTreeView::Visible() {
  // The list is rebuilt only on demand after a node was destroyed; every caller goes through here
  // or through RebuildVisible.
  if (FVisibleStale) RebuildVisible();
  return FVisible;
}

int TLtTreeView::VisibleCount() {
  return static_cast<int>(Visible().size());
}

TLtTreeNode* TLtTreeView::VisibleNode(int Index) {
  std::vector<TLtTreeNode*>& visible = Visible();
  if (Index < 0 || Index >= static_cast<int>(visible.size())) return nullptr;
  return visible[static_cast<size_t>(Index)];
}

// Pre-order: a node comes before its shown children. Example: roots A (expanded, children A1 and
// A2) and B give A, A1, A2, B. FHotIndex is found again along the way.
void TLtTreeView::RebuildVisible() {
  FVisible.clear();
  FVisibleStale = false;
  FHotIndex = -1;
  // Depth first without recursion: deep trees must not exhaust the stack.
  std::vector<std::pair<const std::vector<TLtTreeNode*>*, size_t>> stack;
  stack.push_back({&FItems.FRoots, 0});
  while (!stack.empty()) {
    auto& [list, next] = stack.back();
    if (next == list->size()) {
      stack.pop_back();
      continue;
    }
    // next is advanced before any push_back, because a push can move the entries and leave list
    // and next dangling.
    TLtTreeNode* node = (*list)[next++];
    if (node == FHotNode) FHotIndex = static_cast<int>(FVisible.size());
    FVisible.push_back(node);
    if (node->FExpanded && !node->FChildren.empty()) stack.push_back({&node->FChildren, 0});
  }
  // A hot node that went out of sight is no longer under the pointer.
  if (FHotNode != nullptr && FHotIndex < 0) {
    FHotNode->FHot = false;
    FHotNode = nullptr;
  }
}

// The list is only marked stale, because the node is still in its sibling list at this point, and
// a rebuild now would keep it. FGeneration tells Paint and DrawNode that nodes went away.
void TLtTreeView::NodeDestroying(TLtTreeNode* Node) {
  if (FSelected == Node) FSelected = nullptr;
  if (FHotNode == Node) {
    FHotNode = nullptr;
    FHotIndex = -1;
  }
  FVisibleStale = true;
  ++FGeneration;
}

// A rebuilt list may be shorter than before, so the bar and the rows follow it.
void TLtTreeView::StructureChanged() {
  RebuildVisible();
  if (VariableLayout()) {
    RunVariableLayout();
    return;
  }
  SyncScrollBar();
  BuildUniformRows();
  InvalidateWhole();
}

// --- layout --------------------------------------------------------------------------------------

TRect TLtTreeView::Row(int Index) const {
  // An empty rectangle is returned for an index outside the page.
  if (Index < 0 || Index >= RowCount()) return TRect();
  return FRows[static_cast<size_t>(Index)];
}

void TLtTreeView::ComputeUniformPageCount() {
  const int h = HandleAllocated() ? ClientHeight() : Height();
  // Unlike SetItemHeight, this count ignores FSelectHeight.
  FPageCount = h / FItemHeight;
}

void TLtTreeView::BuildUniformRows() {
  FRows.clear();
  // Example: width 120 and a 16-wide visible bar give right = 103.
  const int right = Width() - 1 - (FVertBar->Visible() ? FVertBar->Width() : 0);
  for (int k = 0; k < FPageCount; ++k)
    FRows.push_back(Rect(0, k * FItemHeight, right, (k + 1) * FItemHeight));
}

void TLtTreeView::SyncScrollBar() {
  const int count = VisibleCount();
  // The bar appears only when the nodes overflow the page and FScrollBars allows a vertical bar.
  if (FPageCount < count && (FScrollBars == ssVertical || FScrollBars == ssBoth)) {
    FVertBar->SetVisible(true);
    FVertBar->SetLeft(Width());
    Realign();
    // Range 0 .. count - 1, with the page as its page size.
    FVertBar->SetParams(0, count - 1, FVertBar->Position(), FPageCount);
    FVertBar->Invalidate();
    // SetParams clamps the position without telling anyone: the rows follow
    // it, or a shortened list would leave the page scrolled past its end.
    FTopIndex = FVertBar->Position();
  } else {
    // With no bar the page always starts at the first node.
    FVertBar->SetPosition(0);
    FVertBar->SetVisible(false);
    FTopIndex = 0;
  }
}

// Example: h 100, item 17, select 34 and a selected leaf give (66 / 17 + 1) + 1 = 5; without that
// leaf it is 5 + 1 = 6. One row beyond the page is laid out, so a part row shows at the bottom.
void TLtTreeView::RunVariableLayout() {
  if (FUpdateCount > 0) return;
  std::vector<TLtTreeNode*>& visible = Visible();
  const int count = static_cast<int>(visible.size());
  // Only a selected leaf grows; a selected parent keeps the item height.
  const bool selectedLeaf = FSelected != nullptr && FSelected->FChildren.empty();
  const int h = Height();
  FPageCount = (selectedLeaf ? (h - FSelectHeight) / FItemHeight + 1 : h / FItemHeight) + 1;
  FRows.clear();
  const bool barVisible = FPageCount < count;
  FVertBar->SetVisible(barVisible);
  // The page starts where the bar can put it, so that the rows laid out
  // below are the ones the bar shows.
  FTopIndex = barVisible ? std::clamp(FTopIndex, 0, std::max(0, count - FPageCount + 1)) : 0;
  const int right = Width() - 1 - (barVisible ? FVertBar->Width() : 0);
  // Rows start one pixel in, inside the frame.
  int y = 1;
  // Up to FPageCount + 1 rows are laid out, as the test uses <=.
  for (int i = FTopIndex; i - FTopIndex <= FPageCount && i < count; ++i) {
    TLtTreeNode* node = visible[static_cast<size_t>(i)];
    const int rowHeight = node == FSelected && selectedLeaf ? FSelectHeight : FItemHeight;
    const TRect r = Rect(1, y, right, y + rowHeight);
    FRows.push_back(r);
    // The node keeps its rectangle, which DrawNode and InvalidateNode use.
    node->FDisplayRect = r;
    y = r.Bottom;
  }
  // Unlike SyncScrollBar, this range runs up to count.
  if (barVisible) FVertBar->SetParams(0, count, FTopIndex, FPageCount);
  InvalidateWhole();
}

// Gives the index of the last row a click or hover can map to a node, or -1 with no rows or no
// nodes. Example: 3 nodes, page 5, 5 rows gives 2; 10 nodes, page 5, 5 rows gives 4.
int TLtTreeView::BoundaryRow() {
  const int n = VisibleCount(), p = FPageCount, r = RowCount();
  if (r == 0 || n == 0) return -1;
  int row;
  if (n <= p)
    row = n < r - 1 ? n - 1 : r - 1;
  else
    row = p < r ? p - 1 : r - 1;
  return std::clamp(row, 0, r - 1);
}

// --- updates -------------------------------------------------------------------------------------

void TLtTreeView::EndUpdate(bool Repaint, bool Rebuild) {
  // Updates nest: only the outermost EndUpdate does the work, and extra calls cannot push the
  // count below zero.
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount > 0) return;
  if (Rebuild) {
    RebuildVisible();
    if (!VariableLayout()) {
      SyncScrollBar();
      BuildUniformRows();
    }
  }
  if (VariableLayout()) RunVariableLayout();
  if (Repaint) InvalidateListArea();
}

// Pointers are dropped before freeing. The emptied list is then correct, so it is not marked
// stale. The bar and the rows are not resynced here.
void TLtTreeView::Clear(bool Repaint) {
  FSelected = nullptr;
  FHotIndex = -1;
  FHotNode = nullptr;
  FItems.FreeRoots();
  FVisible.clear();
  FVisibleStale = false;
  ++FGeneration;
  if (Repaint) InvalidateWhole();
}

// Keeps the node's flag and the view's pointer in step. It neither repaints nor raises OnChange.
void TLtTreeView::MarkSelected(TLtTreeNode* Node) {
  if (Node == FSelected) return;
  if (FSelected != nullptr) FSelected->FSelected = false;
  FSelected = Node;
  if (FSelected != nullptr) FSelected->FSelected = true;
}

void TLtTreeView::SelectNode(TLtTreeNode* Node) {
  // Only nodes of this view can be selected here.
  if (Node != nullptr && Node->FOwner != &FItems) return;
  MarkSelected(Node);
}

// Row k shows visible index k + FTopIndex. A point outside every row, or on a row past the last
// node, gives nullptr.
TLtTreeNode* TLtTreeView::GetNodeAt(TPoint P) {
  for (int k = 0; k < RowCount(); ++k) {
    if (!PtInRect(FRows[static_cast<size_t>(k)], P)) continue;
    return VisibleNode(k + FTopIndex);
  }
  return nullptr;
}

// --- invalidation --------------------------------------------------------------------------------

TRect TLtTreeView::ListArea() {
  TRect r = ClientRect();
  if (FVertBar->Visible()) r.Right -= FVertBar->Width();
  return r;
}

void TLtTreeView::InvalidateNode(TLtTreeNode* Node) {
  if (!HandleAllocated()) return;
  if (Node == nullptr) {
    // A null rectangle invalidates the whole window; the background is never erased, as Paint
    // covers it.
    InvalidateRect(Handle(), nullptr, false);
    return;
  }
  InvalidateRect(Handle(), &Node->FDisplayRect, false);
}

void TLtTreeView::InvalidateListArea() {
  if (!CanInvalidate()) return;
  const TRect r = ListArea();
  InvalidateRect(Handle(), &r, false);
}

void TLtTreeView::InvalidateWhole() {
  if (CanInvalidate()) InvalidateRect(Handle(), nullptr, false);
}

// Four 3-pixel strips along the top, left, bottom and right edges, which is where the frame is
// drawn.
void TLtTreeView::InvalidateFrameStrips() {
  if (!CanInvalidate()) return;
  const int w = Width(), h = Height();
  const TRect strips[] = {Rect(0, 0, w, 3), Rect(0, 0, 3, h), Rect(0, h - 3, w, h),
                          Rect(w - 3, 0, w, h)};
  for (const TRect& r : strips) InvalidateRect(Handle(), &r, false);
}

// --- scrolling -----------------------------------------------------------------------------------

void TLtTreeView::ScrollBarChange(TObject* Sender) {
  // Under the variable layout the rows depend on which nodes are on the page, so they are laid out
  // again.
  if (Sender == FVertBar && FTopIndex != FVertBar->Position()) {
    FTopIndex = FVertBar->Position();
    if (VariableLayout()) RunVariableLayout();
  }
  InvalidateListArea();
}

void TLtTreeView::WMMouseWheel(TMessage& Message) {
  // The wheel message is marked handled even at design time.
  Message.Result = 1;
  if (ComponentState() & csDesigning) return;
  LtWheelScroll(FVertBar, FScrollBars, GET_WHEEL_DELTA_WPARAM(Message.WParam), VisibleCount(),
                FTopIndex, FPageCount);
}

// --- mouse ---------------------------------------------------------------------------------------

void TLtTreeView::RepaintSelection(TLtTreeNode* Old) {
  // Under the variable layout the selected leaf changes row heights, so the page is laid out
  // again. With equal rows, only the old and new rows repaint.
  if (VariableLayout()) {
    RunVariableLayout();
    InvalidateListArea();
    return;
  }
  if (Old != nullptr) InvalidateNode(Old);
  if (FSelected != nullptr) InvalidateNode(FSelected);
}

void TLtTreeView::SelectAt(int X, int Y) {
  const int boundary = BoundaryRow();
  if (boundary < 0) return;
  TLtTreeNode* old = FSelected;
  const TPoint p = Point(X, Y);
  // boundary >= 0 means rows exist, so FRows.front() below is valid too.
  if (Y > FRows[static_cast<size_t>(boundary)].Bottom) {
    // Below the last row that can hold a node: one row further down, and
    // the node now at the bottom of the page (or nothing without a bar).
    TLtTreeNode* target = nullptr;
    if (FVertBar->Visible()) {
      FVertBar->SetPosition(FVertBar->Position() + 1);
      // Example: top 4 and page 5 select index 8, capped at the last visible node.
      target = VisibleNode(std::min(FTopIndex + FPageCount - 1, VisibleCount() - 1));
    }
    MarkSelected(target);
    if (FSelected != old) {
      if (VariableLayout()) RunVariableLayout();
      InvalidateListArea();
    }
  } else if (Y < FRows.front().Top) {
    if (FVertBar->Visible()) {
      FVertBar->SetPosition(FVertBar->Position() - 1);
      RepaintSelection(old);
    }
  } else {
    for (int k = 0; k < RowCount(); ++k) {
      const TRect& row = FRows[static_cast<size_t>(k)];
      if (!PtInRect(row, p)) continue;
      // The index is capped, so a row past the end selects the last node.
      TLtTreeNode* target = VisibleNode(std::min(k + FTopIndex, VisibleCount() - 1));
      MarkSelected(target);
      if (FSelected != old) {
        // The rows of the uniform layout are exact; the node learns its
        // place now rather than at the next paint.
        if (!VariableLayout() && FSelected != nullptr && k + FTopIndex < VisibleCount())
          FSelected->FDisplayRect = row;
        RepaintSelection(old);
      }
      break;
    }
  }
  // OnChange fires only when ShowSelected is set and the selection really moved.
  if (FShowSelected && FSelected != old && OnChange) OnChange(this, FSelected);
}

void TLtTreeView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Only the left button selects, and only when there are nodes.
  if (Button == mbLeft && VisibleCount() > 0) SelectAt(X, Y);
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TLtTreeView::WMLButtonDown(TMessage& Message) {
  if (CanFocus()) SetFocus();
  const TPoint p = Message.Pos();
  TLtTreeNode* node = GetNodeAt(p);
  // A click left of the expand area's right edge on a node with children toggles it and selects
  // it. The base handler is not called in that case.
  if (node != nullptr && !node->FChildren.empty() && p.X < node->GetExpandRect().Right) {
    node->SetExpanded(!node->FExpanded);
    // SetExpanded has already rebuilt the visible list, so the selection is looked up in the new
    // rows.
    MouseDown(mbLeft, TShiftState{}, p.X, p.Y);
    return;
  }
  TCustomControl::WndProc(Message);
}

// A childless node stays collapsed, since SetExpanded forces it, but OnDblClick fires for it
// still.
void TLtTreeView::WMLButtonDblClk(TMessage& Message) {
  TLtTreeNode* node = GetNodeAt(Message.Pos());
  if (node == nullptr) return;
  node->SetExpanded(!node->FExpanded);
  if (OnDblClick) OnDblClick(this, node);
}

void TLtTreeView::ClearHot() {
  if (FHotNode != nullptr) {
    FHotNode->FHot = false;
    // The row is repainted only when the hot node is on the current page.
    const int k = FHotIndex - FTopIndex;
    if (k >= 0 && k < RowCount() && HandleAllocated())
      InvalidateRect(Handle(), &FRows[static_cast<size_t>(k)], false);
  }
  FHotNode = nullptr;
  FHotIndex = -1;
}

void TLtTreeView::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  const TPoint p = Point(X, Y);
  // While the pointer stays in the hot row, nothing changes and nothing repaints.
  const int hotRow = FHotIndex - FTopIndex;
  if (FHotNode != nullptr && hotRow >= 0 && hotRow < RowCount() &&
      PtInRect(FRows[static_cast<size_t>(hotRow)], p))
    return;
  const int boundary = BoundaryRow();
  if (boundary < 0) return;
  // Below the last usable row, nothing is hot.
  if (Y >= FRows[static_cast<size_t>(boundary)].Bottom) {
    ClearHot();
    return;
  }
  // Only the row left and the row entered repaint.
  ClearHot();
  const int count = VisibleCount();
  // VisibleCount above already rebuilt a stale list, so reading FVisible directly is current. The
  // count bound keeps the index inside it.
  for (int k = 0; k < RowCount() && FTopIndex + k < count; ++k) {
    const TRect& row = FRows[static_cast<size_t>(k)];
    if (!PtInRect(row, p)) continue;
    FHotIndex = FTopIndex + k;
    FHotNode = FVisible[static_cast<size_t>(FHotIndex)];
    FHotNode->FHot = true;
    if (HandleAllocated()) InvalidateRect(Handle(), &row, false);
    break;
  }
}

void TLtTreeView::CMMouseLeave(TMessage&) {
  ClearHot();
}

// --- messages ------------------------------------------------------------------------------------

void TLtTreeView::WMSize(TMessage&) {
  // Nothing is laid out before the window exists.
  if (!HandleAllocated()) return;
  if (VariableLayout()) {
    RunVariableLayout();
    return;
  }
  ComputeUniformPageCount();
  const int count = VisibleCount();
  // When the last page would come up short, the view steps up one row. Example: 10 nodes, page 5,
  // top 6: 10 < 11 gives top 5.
  if (count > FPageCount && count < FTopIndex + FPageCount) FTopIndex = std::max(0, FTopIndex - 1);
  if (count <= FPageCount) FTopIndex = 0;
  SyncScrollBar();
  BuildUniformRows();
}

void TLtTreeView::WMSkinChange(TMessage&) {
  InvalidateWhole();
}

void TLtTreeView::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    // The background is never erased, because Paint fills the whole client from its buffer.
    case WM_ERASEBKGND:
      Message.Result = 1;
      return;
    case WM_LBUTTONDOWN:
      WMLButtonDown(Message);
      return;
    case WM_LBUTTONDBLCLK:
      WMLButtonDblClk(Message);
      return;
    case WM_MOUSEWHEEL:
      WMMouseWheel(Message);
      return;
    case WM_SKINCHANGE:
      WMSkinChange(Message);
      return;
    // The base class handles the resize first, so the new size is in place for WMSize.
    case WM_SIZE:
      TCustomControl::WndProc(Message);
      WMSize(Message);
      return;
    case CM_MOUSELEAVE:
      TCustomControl::WndProc(Message);
      CMMouseLeave(Message);
      return;
    default:
      TCustomControl::WndProc(Message);
      return;
  }
}

// --- painting ------------------------------------------------------------------------------------

void TLtTreeView::DrawImage(int Index, int X0, const TRect& R) {
  // A failed fetch draws nothing. Images narrower than the row draw as a square centred in it.
  // Example: w 12 in a 17 row starts 2 pixels down. Otherwise the image fills the item height less
  // a one-pixel margin.
  if (!FImages->GetBitmap(Index, &FScratch, kImageKey)) return;
  const int w = FImageWidth;
  const TRect dest = w < FItemHeight
                         ? Bounds(X0, R.Top + (R.Height() - w) / 2, w, w)
                         : Rect(X0, R.Top + 1, X0 + FItemHeight - 2, R.Top + FItemHeight - 1);
  TransparentCopy(FBuffer->Canvas(), FScratch.Canvas(), dest, kImageKey,
                  Rect(0, 0, FScratch.Width(), FScratch.Height()));
}

void TLtTreeView::DrawNode(TLtTreeNode* Node) {
  const TRect r = Node->FDisplayRect;
  TCanvas* c = FBuffer->Canvas();
  // Rows share one buffer: each starts from the tree's font, whatever the row before left.
  c->Font()->Assign(Font());
  // Clearing defaultDraw in the handler skips the built-in drawing.
  if (OnDrawNode) {
    bool defaultDraw = true;
    const unsigned generation = FGeneration;
    OnDrawNode(this, FBuffer, Node, r, Node->FSelected, defaultDraw);
    // A handler that removed nodes may have freed this one.
    if (!defaultDraw || generation != FGeneration) return;
  }
  const bool highlighted = Node->FSelected && FShowSelected;
  if (highlighted) {
    // With the skin, the highlight is built from a 6-pixel left cap, a middle piece and a 6-pixel
    // right cap. Over a background bitmap the row is faded towards clHighlight instead.
    if (!FBackGround) {
      if (FMenuPart != nullptr) {
        const int mw = FMenuPart->PartWidth();
        FMenuPart->DrawPart(c, Rect(0, kHighlightTop, 6, kHighlightBottom),
                            Rect(3, r.Top, 10, r.Bottom));
        LtDrawMenuSelection(FMenuPart, c, Rect(10, r.Top, r.Right - 8, r.Bottom));
        FMenuPart->DrawPart(c, Rect(mw - 6, kHighlightTop, mw, kHighlightBottom),
                            Rect(r.Right - 8, r.Top, r.Right - 2, r.Bottom));
      }
    } else {
      FadeBitmapRect(FBuffer, r, clHighlight, 50);
    }
  }
  const int indent = Node->Level() * kIndent;
  const int w = FImageWidth;
  int textLeft;
  // Example: a level 1 leaf at left 0 with expand boxes and 16-wide images draws its image at 20
  // and its text at 38. A leaf without an image keeps the same gap, so captions line up.
  if (Node->FChildren.empty()) {
    if (FImages != nullptr && Node->FImageIndex != -1) {
      const int x0 = r.Left + indent + (FShowExpand ? 14 : 3);
      DrawImage(Node->FImageIndex, x0, r);
      textLeft = x0 + w + 2;
    } else {
      textLeft = r.Left + indent + w + 14;
    }
  } else {
    // A parent's glyph starts three pixels past its indent; the image and the text follow it.
    int glyphRight = r.Left + indent + 3;
    if (FShowExpand) {
      const int x = r.Left + indent + 3, y = r.Top + (r.Height() - kExpandBox) / 2;
      LtDrawExpandBox(c, x, y, Node->FExpanded);
      glyphRight = x + kExpandBox;
    }
    // An expanded parent can show a different image.
    const int index = Node->FExpanded ? Node->FExpandedImageIndex : Node->FImageIndex;
    if (FImages != nullptr && index != -1) {
      const int x0 = glyphRight + 2;
      DrawImage(index, x0, r);
      textLeft = x0 + w + 2;
    } else {
      textLeft = glyphRight + w + 2;
    }
  }
  // A clear brush lets the caption sit over the background and the highlight.
  c->Brush()->SetStyle(bsClear);
  // White only on the highlight: without it white text would vanish.
  if (highlighted) c->Font()->SetColor(clWhite);
  LtDrawCaption(c, Node->FText, Rect(textLeft, r.Top, r.Right, r.Bottom), taLeftJustify);
}

void TLtTreeView::Paint() {
  // Nothing is painted during an update.
  if (FUpdateCount > 0) return;
  const TRect client = ClientRect();
  const int w = client.Width(), h = client.Height();
  if (w <= 0 || h <= 0) return;
  // A buffer for this paint only: the view keeps none between paints.
  TPaintBuffer buffer(w, h, false);
  FBuffer = &buffer.Bitmap();
  // FBuffer points into this paint's buffer, so it is reset on every exit, early ones included.
  struct TEndOfPaint {
    TBitmap*& Buffer;
    ~TEndOfPaint() { Buffer = nullptr; }
  } endOfPaint{FBuffer};
  // Without the frame skin the background is white.
  LtDrawViewBackground(FBuffer->Canvas(), Rect(0, 0, w, h), FBackGround.get(), FBkgrndStyle,
                       FUseFrameSkin ? SkinManagers.GetClientColor() : clWhite);

  std::vector<TLtTreeNode*>& visible = Visible();
  const bool uniform = !VariableLayout();
  const unsigned generation = FGeneration;
  for (int k = 0; k < FPageCount && k < RowCount(); ++k) {
    const int i = FTopIndex + k;
    if (i >= static_cast<int>(visible.size())) break;
    TLtTreeNode* node = visible[static_cast<size_t>(i)];
    // Equal rows give nodes their rectangles only here, at paint time.
    if (uniform) node->FDisplayRect = FRows[static_cast<size_t>(k)];
    DrawNode(node);
    // A drawing handler that removed nodes ends this paint; the removal
    // has already asked for the next one.
    if (generation != FGeneration) break;
  }

  TCanvas* canvas = Canvas();
  // The frame is drawn on the real canvas, over the copied buffer.
  canvas->CopyRect(client, FBuffer->Canvas(), client);
  if (FFrameVisible) {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(LtViewFrameColor(FUseFrameSkin ? FFormPart : nullptr, FFrameColor));
    canvas->FrameRect(client);
  }
}
