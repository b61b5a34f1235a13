#include "controls/LtOutLookBar.h"

#include <algorithm>

#include "controls/LtPageMove.h"
#include "controls/LtSkinCtrlBase.h"
#include "platform/gfx/TextDraw.h"
#include "platform/os/Sound.h"
#include "platform/ui/Forms.h"

namespace {

// The "OutLookbar" image: three state columns of 19 pixels, and two bands
// of 22 rows (closed pages' titles above, the open page's title below).
constexpr int kBandHeight = 22;

struct TTitleColumns {
  int CapLeft, CapRight;        // the left cap
  int MiddleLeft, MiddleRight;  // the column stretched across
  int RestLeft, RestRight;      // the right-hand part
};
constexpr TTitleColumns kNormal = {0, 4, 3, 4, 4, 19};
constexpr TTitleColumns kPressed = {19, 23, 22, 23, 23, 38};
constexpr TTitleColumns kHot = {38, 42, 42, 43, 42, 57};

// Width of the right-hand part as drawn on the title.
constexpr int kRightPart = 15;

// Posted to the bar to free the titles released while they were busy.
constexpr UINT kFreeReleasedTitles = WM_USER + 0x0A01;

// A title waiting to be placed goes below everything else.
constexpr int kFarBelow = 1 << 20;

constexpr int kDefaultColor = 15263976;  // RGB 232, 232, 232

}  // namespace

// --- TLtOutLookPageTitle ------------------------------------------------------------------------

TLtOutLookPageTitle::TLtOutLookPageTitle(TComponent* AOwner, TLtOutLookPage* Page)
    : TGraphicControl(AOwner), FPage(Page) {
  // A title has nothing to do on a double click: a quick second click is
  // just another click.
  SetControlStyle(ControlStyle() - csDoubleClicks);
}

void TLtOutLookPageTitle::Click() {
  TGraphicControl::Click();
  if (FPage != nullptr) FPage->TitleClicked();
}

void TLtOutLookPageTitle::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  FMouseDown = Button == mbLeft;
  Invalidate();
}

void TLtOutLookPageTitle::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  FMouseDown = false;
  Invalidate();
}

void TLtOutLookPageTitle::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER:
      FMouseIn = true;
      Invalidate();
      break;
    case CM_MOUSELEAVE:
      FMouseIn = false;
      Invalidate();
      break;
    default:
      break;
  }
  ++FDispatching;
  try {
    TGraphicControl::Dispatch(Message);
  } catch (...) {
    --FDispatching;
    throw;
  }
  --FDispatching;
}

void TLtOutLookPageTitle::PaintSkin(TLtControlSkinManager* Part, bool Open) {
  const TTitleColumns& c = FMouseIn ? (FMouseDown ? kPressed : kHot) : kNormal;
  const int top = Open ? kBandHeight : 0, bottom = top + kBandHeight;
  const int w = Width(), h = Height();
  TCanvas* canvas = Canvas();
  // Columns 0 and w - 1 are the bar's.
  Part->DrawPartKeyed(canvas, Rect(c.CapLeft, top, c.CapRight, bottom), false, clNone,
                      Rect(1, 0, 5, h));
  Part->DrawPartKeyed(canvas, Rect(c.MiddleLeft, top, c.MiddleRight, bottom), false, clNone,
                      Rect(5, 0, w - 1 - kRightPart, h));
  Part->DrawPartKeyed(canvas, Rect(c.RestLeft, top, c.RestRight, bottom), false, clNone,
                      Rect(w - 1 - kRightPart, 0, w - 1, h));
}

void TLtOutLookPageTitle::Paint() {
  if (FPage == nullptr) return;
  TLtOutLookBar* bar = FPage->OutLookBar();
  TLtControlSkinManager* part = bar != nullptr ? bar->SkinManager() : nullptr;
  TCanvas* canvas = Canvas();
  const TRect all = Rect(0, 0, Width(), Height());
  FPage->FPaintingTitle = true;
  try {
    if (part == nullptr || part->PartEmpty()) {
      // Without its image the title still shows where it is and what it is.
      canvas->Brush()->SetStyle(bsSolid);
      canvas->Brush()->SetColor(clRed);
      canvas->FillRect(all);
      canvas->Brush()->SetColor(clBlack);
      canvas->FrameRect(all);
    } else {
      PaintSkin(part, bar->ActivePage() == FPage);
    }
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetStyle(bsClear);
    TRect r = all;
    DrawText(canvas, FPage->Caption(), r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    if (bar != nullptr && bar->OndrawPageTitle)
      bar->OndrawPageTitle(FPage, canvas, Rect(4, 0, Width() - 4, Height()), FMouseIn, FMouseDown);
  } catch (...) {
    FPage->FPaintingTitle = false;
    throw;
  }
  FPage->FPaintingTitle = false;
}

// --- TLtOutLookPage -----------------------------------------------------------------------------

TLtOutLookPage::TLtOutLookPage(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                                csDoubleClicks, csNoDesignVisible, csReplicatable});
  SetAlign(alClient);
  SetParentColor(true);
  SetDoubleBuffered(true);
}

TLtOutLookPage::~TLtOutLookPage() {
  if (FOutLookBar != nullptr) FOutLookBar->RemovePage(this);
}

void TLtOutLookPage::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  LtNoRedrawOnResize(Params);
}

void TLtOutLookPage::SetOutLookBar(TLtOutLookBar* Bar) {
  LtMovePage(this, FOutLookBar, Bar, &TLtOutLookBar::RemovePage, &TLtOutLookBar::InsertPage);
}

int TLtOutLookPage::PageIndex() const {
  if (FOutLookBar == nullptr) return -1;
  const auto& pages = FOutLookBar->FPages;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TLtOutLookPage::Paint() {
  Canvas()->FillSolidRect(ClientRect(), SkinManagers.GetClientColor());
}

void TLtOutLookPage::Dispatch(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  // A caption changed from a title's own drawing must not start another.
  if (Message.Msg == CM_TEXTCHANGED && FTitle != nullptr && !FPaintingTitle) FTitle->Invalidate();
}

void TLtOutLookPage::TitleClicked() {
  if (FOutLookBar != nullptr && FOutLookBar->ActivePage() != this) {
    FOutLookBar->SetActivePage(this);
    LtPlaySoundResource("floader");
  }
  if (OnTitleClick) OnTitleClick(this);
}

// --- TLtOutLookBar ------------------------------------------------------------------------------

TLtOutLookBar::TLtOutLookBar(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(ControlStyle() - csAcceptsControls + csOpaque);
  SetBounds(Left(), Top(), 120, 240);
  SetColor(kDefaultColor);
  SetDoubleBuffered(true);
  FSkinManager = SkinManagers.GetPart("OutLookbar", this);
}

TLtOutLookBar::~TLtOutLookBar() {
  // Pages leave the bar as they go, last first; their titles go with them.
  while (!FPages.empty()) delete FPages.back();
  if (FSkinManager != nullptr) FSkinManager->UnregisterControl(this);
}

void TLtOutLookBar::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_CLIPCHILDREN;
  LtNoRedrawOnResize(Params);
}

TLtOutLookPage* TLtOutLookBar::Pages(int Index) const {
  if (Index < 0 || Index >= PageCount()) return nullptr;
  return FPages[static_cast<size_t>(Index)];
}

int TLtOutLookBar::ActivePageIndex() const {
  return FActivePage != nullptr ? FActivePage->PageIndex() : -1;
}

void TLtOutLookBar::SetActivePageIndex(int Index) {
  if (TLtOutLookPage* page = Pages(Index)) SetActivePage(page);
}

void TLtOutLookBar::InsertPage(TLtOutLookPage* Page) {
  FPages.push_back(Page);
  Page->FOutLookBar = this;
  // Only the open page shows; the new one shows once it is opened.
  if (Page != FActivePage) Page->SetVisible(false);
  Page->SetParent(this);
  auto* title = new TLtOutLookPageTitle(this, Page);
  title->SetTag(PageCount() - 1);
  title->SetBounds(0, kFarBelow, Width(), FPageTitleHeight);
  title->SetAlign(alBottom);
  title->SetParent(this);
  Page->FTitle = title;
  SetActivePage(Page);
}

void TLtOutLookBar::RemovePage(TLtOutLookPage* Page) {
  auto it = std::find(FPages.begin(), FPages.end(), Page);
  if (it == FPages.end()) return;
  ReleaseTitle(Page->FTitle);
  Page->FTitle = nullptr;
  Page->FOutLookBar = nullptr;
  FPages.erase(it);
  for (size_t i = 0; i < FPages.size(); ++i)
    if (FPages[i]->FTitle != nullptr) FPages[i]->FTitle->SetTag(static_cast<intptr_t>(i));
  if (Page == FActivePage) {
    FActivePage = nullptr;
    if (!FPages.empty()) SetActivePage(FPages.front());
  } else if (FActivePage != nullptr) {
    ArrangeTitles();
  }
}

void TLtOutLookBar::ReleaseTitle(TLtOutLookPageTitle* Title) {
  if (Title == nullptr) return;
  Title->FPage = nullptr;
  if (!Title->Busy()) {
    delete Title;
    return;
  }
  Title->SetVisible(false);
  FReleasedTitles.push_back(Title);
  // Without a window nothing is posted: the bar owns the title and frees
  // it at the latest with itself.
  if (HandleAllocated()) PostMessage(Handle(), kFreeReleasedTitles, 0, 0);
}

void TLtOutLookBar::FreeReleasedTitles() {
  std::vector<TLtOutLookPageTitle*> still;
  for (TLtOutLookPageTitle* title : FReleasedTitles)
    if (title->Busy())
      still.push_back(title);
    else
      delete title;
  FReleasedTitles = std::move(still);
}

void TLtOutLookBar::SetActivePage(TLtOutLookPage* Page) {
  if (Page == nullptr || Page == FActivePage || Page->FOutLookBar != this) return;
  TCustomForm* form = GetParentForm(this);
  // The focus must not stay on a control of the page that is about to hide.
  if (form != nullptr && form->ActiveControl() != nullptr && form->ActiveControl() != this &&
      ContainsControl(form->ActiveControl()))
    form->SetActiveControl(this);

  TLtOutLookPage* previous = FActivePage;
  Page->BringToFront();
  Page->SetVisible(true);
  Page->SetAlign(alClient);
  if (previous != nullptr) previous->SetVisible(false);
  FActivePage = Page;

  if (form != nullptr && form->ActiveControl() == this) {
    TWinControl* first = FindNextControl(nullptr, true, true, false);
    if (first != nullptr && first->CanFocus()) first->SetFocus();
  }
  ArrangeTitles();
  if (previous != nullptr && previous->FTitle != nullptr) previous->FTitle->Invalidate();
  if (Page->FTitle != nullptr) Page->FTitle->Invalidate();
  if (OnChanged) OnChanged(this);
}

void TLtOutLookBar::BeginUpdate() {
  ++FUpdateCount;
  DisableAlign();
}

void TLtOutLookBar::EndUpdate() {
  // Without its BeginUpdate it is ignored, as is the alignment it would release.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0 && FArrangePending) {
    FArrangePending = false;
    ArrangeTitles();
  }
  EnableAlign();
}

void TLtOutLookBar::ArrangeTitles() {
  if (FUpdateCount > 0) {
    FArrangePending = true;
    return;
  }
  const int open = FActivePage != nullptr ? FActivePage->PageIndex() : -1;
  DisableAlign();
  // The aligner stacks top titles by their top edges and bottom titles by
  // their bottom edges: placing them in page order first fixes the order.
  for (int i = 0; i < PageCount(); ++i) {
    TLtOutLookPageTitle* title = FPages[static_cast<size_t>(i)]->FTitle;
    if (title == nullptr) continue;
    if (i <= open) {
      title->SetAlign(alTop);
      title->SetBounds(title->Left(), i * FPageTitleHeight, title->Width(), FPageTitleHeight);
    } else {
      title->SetAlign(alBottom);
      title->SetBounds(title->Left(), kFarBelow + i * FPageTitleHeight, title->Width(),
                       FPageTitleHeight);
    }
  }
  EnableAlign();
  Realign();
}

void TLtOutLookBar::SetFrameVisible(bool Value) {
  if (FFrameVisible == Value) return;
  FFrameVisible = Value;
  Realign();
  Invalidate();
}

void TLtOutLookBar::SetPageTitleHeight(int Value) {
  if (FPageTitleHeight == Value) return;
  FPageTitleHeight = Value;
  for (TLtOutLookPage* page : FPages) {
    if (page->FTitle != nullptr) page->FTitle->SetHeight(Value);
    // The open page keeps room for a little content; a closed one no more
    // than a title.
    page->Constraints()->SetMinHeight(page == FActivePage ? Value + 20 : Value);
  }
  ArrangeTitles();
}

void TLtOutLookBar::AdjustClientRect(TRect& Rect) {
  TCustomControl::AdjustClientRect(Rect);
  Rect.Bottom -= 1;
  if (FFrameVisible) InflateRect(Rect, -1, -1);
}

void TLtOutLookBar::Paint() {
  if (!FFrameVisible) return;  // the background colour is all there is
  TCanvas* canvas = Canvas();
  const TRect all = Rect(0, 0, Width(), Height());
  canvas->FillSolidRect(all, SkinManagers.GetClientColor());
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(SkinManagers.GetFrameColor());
  canvas->FrameRect(all);
}

void TLtOutLookBar::Resize() {
  TCustomControl::Resize();
  if (!HandleAllocated()) return;
  const int w = Width(), h = Height();
  const TRect strips[] = {Rect(0, 0, 4, h), Rect(4, h - 3, w - 1, h), Rect(4, 0, w, 4),
                          Rect(w - 2, 4, w, h)};
  for (const TRect& r : strips) InvalidateRect(Handle(), &r, false);
}

void TLtOutLookBar::WMSkinChange(TMessage&) {
  Invalidate();
  // The open page paints in the skin's client colour too.
  if (FActivePage != nullptr) FActivePage->Invalidate();
}

void TLtOutLookBar::WndProc(TMessage& Message) {
  if (Message.Msg == WM_SKINCHANGE) {
    WMSkinChange(Message);
    return;
  }
  if (Message.Msg == kFreeReleasedTitles) {
    FreeReleasedTitles();
    return;
  }
  TCustomControl::WndProc(Message);
}
