#include "controls/LtComponent.h"

#include <algorithm>

#include "controls/LtWindowLessControl.h"
#include "platform/base/SysUtils.h"
#include "platform/gfx/Regions.h"
#include "platform/gfx/Scale.h"
#include "platform/gfx/TextDraw.h"
#include "platform/ui/Forms.h"
#include "skin/GlassUtils.h"

namespace {

constexpr const char* kPart = "Menu";
constexpr int kRowHeight = 20;
constexpr int kSeparatorHeight = 4;
// A submenu opens once the pointer has rested this long on its item.
constexpr UINT kSubMenuDelayMs = 200;
// Room around a caption: the icon column, the text's own margins, and the
// submenu arrow of an item with children.
constexpr int kTextRoom = 26;
constexpr int kArrowRoom = 6;

bool IsSeparatorCaption(const std::string& Caption) {
  return SameText(Caption, "-");
}

// Where a window of W x H goes so that it stays on the desktop.
TPoint KeepOnDesktop(TPoint P, int W, int H) {
  const TRect desk = Screen->DesktopRect();
  P.X = std::max(desk.Left, std::min(P.X, desk.Right - W));
  P.Y = std::max(desk.Top, std::min(P.Y, desk.Bottom - H));
  return P;
}

// Each window has a number of its own, so that a release message that
// outlives its window never frees another that took over the handle.
unsigned gNextSerial = 1;

}  // namespace

// --- TLtMenuItem -------------------------------------------------------------------------------

TLtMenuItem::~TLtMenuItem() {
  if (FSubWindow != nullptr) FSubWindow->CloseWindow();
  Clear();
  if (FParentWindow != nullptr) FParentWindow->ItemGone(this);
}

TLtMenuItem* TLtMenuItem::Add() {
  FItems.push_back(std::make_unique<TLtMenuItem>());
  TLtMenuItem* child = FItems.back().get();
  child->FParent = this;
  if (FSubWindow != nullptr) {
    child->FParentWindow = FSubWindow;
    FSubWindow->ItemsChanged();
  }
  return child;
}

void TLtMenuItem::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return;
  // Out of the list first, so that the window it leaves lays out what remains.
  std::unique_ptr<TLtMenuItem> gone = std::move(FItems[static_cast<size_t>(Index)]);
  FItems.erase(FItems.begin() + Index);
  gone.reset();
}

void TLtMenuItem::Clear() {
  for (int i = Count() - 1; i >= 0; --i) Delete(i);
}

TLtMenuItem* TLtMenuItem::Items(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FItems[static_cast<size_t>(Index)].get();
}

int TLtMenuItem::IndexOf(const TLtMenuItem* Item) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[static_cast<size_t>(i)].get() == Item) return i;
  return -1;
}

bool TLtMenuItem::HasVisibleChildren() const {
  return std::any_of(FItems.begin(), FItems.end(), [](const auto& c) { return c->FVisible; });
}

void TLtMenuItem::SetCaption(std::string_view Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  Relayout();
}

void TLtMenuItem::SetImageIndex(int Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  if (FParentWindow != nullptr && FParentWindow->HandleAllocated())
    InvalidateRect(FParentWindow->Handle(), &FItemRect, false);
}

void TLtMenuItem::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  Relayout();
  if (FParent != nullptr) FParent->Relayout();  // the arrow of the parent may come or go
}

void TLtMenuItem::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Relayout();
}

void TLtMenuItem::Relayout() {
  if (FParentWindow != nullptr) FParentWindow->ItemsChanged();
}

// --- TLtMenu -----------------------------------------------------------------------------------

TLtMenu::TLtMenu(TComponent* AOwner) : TComponent(AOwner), FItems(std::make_unique<TLtMenuItem>()) {
  FSkinManager = SkinManagers.GetPart(kPart, nullptr);
  FOwnImageList = new TImageList(this);
  FImageList = FOwnImageList;
}

TLtMenu::~TLtMenu() {
  CloseUp();
  // The closed windows still belong to the menu; they let go of the items when closing, so the
  // tree can go before them.
  FItems.reset();
}

void TLtMenu::Popup(int X, int Y) {
  CloseUp();
  if (!FItems->HasVisibleChildren()) return;
  auto* window = new TLtMenuPopWindow(this);
  window->Open(this, FItems.get(), true, false, Point(X, Y));
}

void TLtMenu::CloseUp() {
  if (FWindow != nullptr) FWindow->CloseWindow();
}

// --- TLtMenuPopWindow --------------------------------------------------------------------------

TLtMenuPopWindow::TLtMenuPopWindow(TComponent* AOwner)
    : TLtSkinPopUpControl(AOwner), FSerial(gNextSerial++) {
  SetPopupMode(true);
  UseSkinPart(kPart);
  SetVisible(false);
  // A press on an item must not hold the pointer: dragging on into a submenu with the button
  // down still tracks the items under the pointer, and the release there chooses one.
  SetControlStyle(ControlStyle() - csCaptureMouse);
  Font()->SetName("宋体");
  Font()->SetSize(9);
  FBuffer.SetPixelFormat(pf24bit);
}

TLtMenuPopWindow::~TLtMenuPopWindow() {
  if (FMenu != nullptr && FMenu->FWindow == this) FMenu->FWindow = nullptr;
  if (FItem == nullptr) return;
  for (int i = 0; i < FItem->Count(); ++i)
    if (FItem->Items(i)->FParentWindow == this) FItem->Items(i)->FParentWindow = nullptr;
  if (FItem->FSubWindow == this) {
    FItem->FSubWindow = nullptr;
    FItem->FSubOpen = false;
  }
}

int TLtMenuPopWindow::Metric(int& Cache, const char* Key, int Fallback) {
  if (Cache < 0) Cache = SkinManagers.Config().GetSkinValue(kPart, Key, Fallback);
  return Cache;
}

int TLtMenuPopWindow::IconWidth() {
  return Metric(FIconWidth, "IconW", 29);
}
int TLtMenuPopWindow::TopBottomMargin() {
  return Metric(FMargin, "TopBottomH", 3);
}
int TLtMenuPopWindow::CornerCut() {
  return Metric(FCornerCut, "ClipRgnW", 3);
}
int TLtMenuPopWindow::CheckRectTop() {
  return Metric(FCheckRectTop, "CheckRectT", 18);
}
int TLtMenuPopWindow::CheckRectLeft() {
  return Metric(FCheckRectLeft, "CheckRectL", 8);
}

int TLtMenuPopWindow::CalcWidth() {
  if (FItem == nullptr) return 0;
  TCanvas* canvas = FBuffer.Canvas();
  canvas->Font()->Assign(Font());
  int width = 0;
  for (int i = 0; i < FItem->Count(); ++i) {
    TLtMenuItem* item = FItem->Items(i);
    if (!item->Visible()) continue;
    int w = canvas->TextWidth(item->Caption()) + IconWidth() + kTextRoom;
    if (item->HasVisibleChildren()) w += kArrowRoom;
    width = std::max(width, w);
  }
  return width;
}

int TLtMenuPopWindow::LayoutItems(int Width) {
  const int margin = TopBottomMargin();
  int y = margin;
  if (FItem == nullptr) return 2 * margin;
  for (int i = 0; i < FItem->Count(); ++i) {
    TLtMenuItem* item = FItem->Items(i);
    if (!item->Visible()) {
      item->FItemRect = TRect();
      continue;
    }
    item->FIsSeparator = IsSeparatorCaption(item->Caption());
    const int h = item->FIsSeparator ? kSeparatorHeight : kRowHeight;
    item->FItemRect = Rect(1, y, Width - 1, y + h);
    y += h;
  }
  return y + margin;
}

void TLtMenuPopWindow::Open(TLtMenu* Menu, TLtMenuItem* Item, bool IsRoot, bool IsSubMenu,
                            TPoint At) {
  FMenu = Menu;
  FItem = Item;
  FIsRoot = IsRoot;
  FIsSubMenu = IsSubMenu;
  for (int i = 0; i < Item->Count(); ++i) {
    Item->Items(i)->FParentWindow = this;
    Item->Items(i)->FSelected = false;
  }
  const int w = CalcWidth();
  const int h = LayoutItems(w);
  const TRect desk = Screen->DesktopRect();
  if (IsRoot) {
    // Where the menu would pass the right or bottom edge it opens to the left of and above the
    // point instead (a tray icon at the bottom of the screen opens it upward).
    if (At.X + w > desk.Right) At.X -= w;
    if (At.Y + h > desk.Bottom) At.Y -= h;
    Menu->FWindow = this;
  }
  At = KeepOnDesktop(At, w, h);
  SetBounds(At.X, At.Y, w, h);
  HandleNeeded();
  Resize();
  ShowPopup(At.X, At.Y);
}

void TLtMenuPopWindow::OpenSubMenu(int Index) {
  TLtMenuItem* item = FItem->Items(Index);
  auto* sub = new TLtMenuPopWindow(this);
  item->FSubWindow = sub;
  item->FSubOpen = true;
  // The size first: where the window goes depends on it.
  sub->FItem = item;
  sub->FMenu = FMenu;
  const int w = sub->CalcWidth();
  const int h = sub->LayoutItems(w);
  const TRect desk = Screen->DesktopRect();
  const TRect& r = item->FItemRect;
  const int margin = TopBottomMargin();
  // To the right, its first row level with the item; to the left of this window where the
  // desktop ends. Where it would pass the bottom it goes above this window, which it then
  // covers nothing of (kept on the desktop by Open).
  int x = r.Right + Left() + 1;
  if (x + w > desk.Right) x = Left() - w;
  int y = r.Top + Top() - margin;
  if (y + h > desk.Bottom) y = Top() - h;
  sub->Open(FMenu, item, false, true, Point(x, y));
  // The next tick finds the window open and stops.
  SetTimer(Handle(), static_cast<UINT_PTR>(Index), kSubMenuDelayMs, nullptr);
}

void TLtMenuPopWindow::CloseWindow() {
  if (FClosed) return;
  FClosed = true;
  if (FIsRoot && FMenu != nullptr && FMenu->FWindow == this) {
    FMenu->FWindow = nullptr;
    if (FMenu->OnHide) FMenu->OnHide(FMenu);
  }
  TLtSkinPopUpControl::HidePopup();
  if (FItem != nullptr) {
    for (int i = 0; i < FItem->Count(); ++i) {
      TLtMenuItem* child = FItem->Items(i);
      if (child->FSubWindow != nullptr) child->FSubWindow->CloseWindow();
      child->FSelected = false;
      if (child->FParentWindow == this) child->FParentWindow = nullptr;
    }
    if (FItem->FSubWindow == this) {
      FItem->FSubWindow = nullptr;
      FItem->FSubOpen = false;
    }
  }
  FHotIndex = -1;
  FHotItem = nullptr;
  FItem = nullptr;
  FMenu = nullptr;
  // Not now: the message that closed the window may be one of its own.
  if (HandleAllocated()) PostMessage(Handle(), CM_RELEASE, FSerial, 0);
}

void TLtMenuPopWindow::HidePopup() {
  CloseWindow();
}

void TLtMenuPopWindow::SetHot(int Index) {
  if (FItem == nullptr) return;
  bool changed = false;
  for (int i = 0; i < FItem->Count(); ++i) {
    TLtMenuItem* item = FItem->Items(i);
    if (i == Index) {
      changed |= !item->FSelected;
      item->FSelected = true;
    } else if (item->FSelected) {
      item->FSelected = false;
      if (item->FSubWindow != nullptr) item->FSubWindow->CloseWindow();
      changed = true;
    }
  }
  FHotIndex = Index;
  FHotItem = FItem->Items(Index);
  // Every move over an item with children starts its delay again: the submenu opens once the
  // pointer rests.
  if (FHotItem != nullptr && FHotItem->HasVisibleChildren() && HandleAllocated())
    SetTimer(Handle(), static_cast<UINT_PTR>(Index), kSubMenuDelayMs, nullptr);
  if (changed) Invalidate();
}

void TLtMenuPopWindow::MouseMove(TShiftState Shift, int X, int Y) {
  TLtSkinPopUpControl::MouseMove(Shift, X, Y);
  if (FItem == nullptr) return;
  int hot = -1;
  for (int i = 0; i < FItem->Count() && hot < 0; ++i) {
    TLtMenuItem* item = FItem->Items(i);
    if (item->Visible() && item->Enabled() && item->FItemRect.Contains(Point(X, Y))) hot = i;
  }
  SetHot(hot);
}

void TLtMenuPopWindow::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TLtSkinPopUpControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  TLtMenuItem* item = FHotItem;
  // Submenus open by hovering only.
  if (item == nullptr || !item->Enabled() || item->IsSeparator() || item->HasVisibleChildren())
    return;
  TLtMenuPopWindow* top = this;
  while (top->FItem != nullptr && top->FItem->FParentWindow != nullptr)
    top = top->FItem->FParentWindow;
  TNotifyEvent onClick = item->OnClick;  // a handler of OnHide may change the menu
  top->CloseWindow();
  item->FSelected = false;
  if (onClick) onClick(item);
}

void TLtMenuPopWindow::Resize() {
  TLtSkinPopUpControl::Resize();
  if (!HandleAllocated()) return;
  const int w = Width(), h = Height(), c = CornerCut();
  const TPoint octagon[] = {Point(0, c),     Point(c, 0),         Point(w - c, 0),
                            Point(w, c),     Point(w, h - c - 1), Point(w - c - 1, h),
                            Point(c + 1, h), Point(0, h - c - 1)};
  SetWindowRgn(Handle(), CreatePolygonRgn(octagon, 8, ALTERNATE), TRUE);
}

void TLtMenuPopWindow::ItemsChanged() {
  if (FClosed || FItem == nullptr) return;
  if (!FItem->HasVisibleChildren()) {
    CloseWindow();
    return;
  }
  if (FHotItem != nullptr && (!FHotItem->Visible() || !FHotItem->Enabled())) SetHot(-1);
  const int w = CalcWidth();
  const int h = LayoutItems(w);
  const TPoint at = KeepOnDesktop(Point(Left(), Top()), w, h);
  SetBounds(at.X, at.Y, w, h);
  Invalidate();
}

void TLtMenuPopWindow::ItemGone(TLtMenuItem* Item) {
  if (Item == FHotItem) {
    FHotItem = nullptr;
    FHotIndex = -1;
  } else if (FHotItem != nullptr) {
    FHotIndex = FItem != nullptr ? FItem->IndexOf(FHotItem) : -1;
  }
  ItemsChanged();
}

void TLtMenuPopWindow::DrawItem(TCanvas* Canvas, TLtMenuItem* Item) {
  TLtControlSkinManager* part = FSkinManager;
  const TRect& r = Item->FItemRect;
  const int iw = IconWidth(), ct = CheckRectTop(), cl = CheckRectLeft();
  TColor text = Font()->Color();
  if (Item->FIsSeparator) {
    if (part != nullptr) {
      part->DrawPart(Canvas, Rect(0, 38, 6, 40), Rect(iw + 3, r.Top + 1, iw + 9, r.Bottom - 1));
      part->DrawPart(Canvas, Rect(6, 38, 9, 40),
                     Rect(iw + 9, r.Top + 1, r.Right - 4, r.Bottom - 1));
    }
    return;
  }
  if (Item->FSelected) {
    if (part != nullptr) {
      part->DrawPart(Canvas, Rect(0, ct, 6, ct + kRowHeight), Rect(3, r.Top, 10, r.Bottom));
      part->DrawPart(Canvas, Rect(3, ct, cl, ct + kRowHeight),
                     Rect(10, r.Top, r.Right - 8, r.Bottom));
      part->DrawPart(Canvas, Rect(44, ct, 50, ct + kRowHeight),
                     Rect(r.Right - 8, r.Top, r.Right - 2, r.Bottom));
    }
    text = clWhite;
  }
  TImageList* images = FMenu != nullptr ? FMenu->ImageList() : nullptr;
  if (Item->ImageIndex() != -1 && images != nullptr) {
    const int x = 4 + (iw - 4 - images->Width()) / 2;
    const int y = r.Top + (r.Height() - images->Height()) / 2;
    images->Draw(Canvas, x, y, Item->ImageIndex(), Item->Enabled());
  }
  Canvas->Font()->Assign(Font());
  DrawCaption(Canvas, Item->Caption(), Rect(iw + 4, r.Top, r.Right, r.Bottom),
              DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS, Item->Enabled(), text, clBtnHighlight,
              clBtnShadow);
  if (Item->HasVisibleChildren() && part != nullptr)
    part->DrawPartKeyed(Canvas, Rect(cl + 16, ct, cl + 20, ct + 7), true, part->GetPixel(0, 0),
                        Rect(r.Right - 10, r.Top + 6, r.Right - 6, r.Top + 13));
}

void TLtMenuPopWindow::Paint() {
  const int w = Width(), h = Height();
  if (w <= 0 || h <= 0) return;
  // Copied onto the window: drawn at its scale so that text stays sharp.
  if (FBuffer.Scale() != LtDisplayScale()) FBuffer.SetScale(LtDisplayScale());
  if (FBuffer.Width() != w || FBuffer.Height() != h) FBuffer.SetSize(w, h);
  TCanvas* c = FBuffer.Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clWhite);
  c->FillRect(Rect(0, 0, w, h));
  const int iw = IconWidth();
  if (TLtControlSkinManager* part = FSkinManager) {
    // The frame: corners and bands from the image's 50 x 40 layout, stretched to the window.
    part->DrawPart(c, Rect(0, 0, 8, 8), Rect(0, 0, 8, 8));
    part->DrawPart(c, Rect(8, 0, iw, 8), Rect(8, 0, iw, 8));
    part->DrawPart(c, Rect(iw, 0, 42, 8), Rect(iw, 0, w - 8, 8));
    part->DrawPart(c, Rect(42, 0, 50, 8), Rect(w - 8, 0, w, 8));
    part->DrawPart(c, Rect(0, 6, 3, 9), Rect(0, 8, 3, h - 10));
    part->DrawPart(c, Rect(47, 6, 50, 9), Rect(w - 3, 8, w, h - 10));
    part->DrawPart(c, Rect(0, 8, 8, 18), Rect(0, h - 10, 8, h));
    part->DrawPart(c, Rect(8, 8, iw, 18), Rect(8, h - 10, iw, h));
    part->DrawPart(c, Rect(iw, 8, 42, 18), Rect(iw, h - 10, w - 8, h));
    part->DrawPart(c, Rect(42, 8, 50, 18), Rect(w - 8, h - 10, w, h));
    // The icon column and the text area, each a gradient from its top colour down.
    GradientFill(c, Rect(3, 8, iw, h - 10), LtGradientVertical, 1, part->GetPixel(5, 9),
                 part->GetPixel(4, 7));
    GradientFill(c, Rect(iw, 8, w - 3, h - 10), LtGradientVertical, 1, part->GetPixel(29, 9),
                 part->GetPixel(29, 7));
  }
  if (FItem != nullptr)
    for (int i = 0; i < FItem->Count(); ++i)
      if (FItem->Items(i)->Visible()) DrawItem(c, FItem->Items(i));
  Canvas()->Draw(0, 0, &FBuffer);
}

void TLtMenuPopWindow::WMTimer(TMessage& Message) {
  const int index = static_cast<int>(Message.WParam);
  KillTimer(Handle(), Message.WParam);
  if (!Visible() || FItem == nullptr) return;
  TLtMenuItem* item = FItem->Items(index);
  if (item == nullptr || !item->FSelected || item->FSubWindow != nullptr ||
      !item->HasVisibleChildren())
    return;
  OpenSubMenu(index);
}

void TLtMenuPopWindow::CMMouseLeave(TMessage&) {
  if (FClosed) return;
  // A pending submenu whose window is gone gives up its highlight; an open one keeps it.
  if (FHotItem != nullptr && FHotItem->FSubWindow != nullptr && !FHotItem->FSubWindow->Visible()) {
    FHotItem->FSelected = false;
    Invalidate();
  }
  if (FIsSubMenu && FItem != nullptr && !FItem->FSelected) CloseWindow();
}

void TLtMenuPopWindow::WMRelease(TMessage& Message) {
  if (FClosed && Message.WParam == FSerial) delete this;
}

void TLtMenuPopWindow::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_TIMER:
      WMTimer(Message);
      return;
    case WM_ERASEBKGND:
      Message.Result = 1;  // Paint covers every pixel
      return;
    case CM_MOUSELEAVE:
      TLtSkinPopUpControl::WndProc(Message);
      CMMouseLeave(Message);
      return;
    case CM_RELEASE:
      WMRelease(Message);
      return;
    default:
      break;
  }
  TLtSkinPopUpControl::WndProc(Message);
}
