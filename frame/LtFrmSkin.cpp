#include "frame/LtFrmSkin.h"

#include <algorithm>
#include <cassert>
#include <memory>

#include "frame/LtFrameParts.h"
#include "platform/base/Classes.h"
#include "platform/gfx/TextDraw.h"
#include "platform/os/Resources.h"
#include "skin/LtCommonFuncs.h"

namespace {

// Height of the tall bottom bar.
constexpr int kTallBottomHeight = 33;
// Width of the side bars.
constexpr int kSideBarWidth = 2;
// Where the caption starts when the title shows the icon, and when it does not.
constexpr int kCaptionLeftWithIcon = 28;
constexpr int kCaptionLeftPlain = 6;

}  // namespace

using namespace lt_frame;

// --- TLtFrmSkin --------------------------------------------------------------------------------

TLtFrmSkin::TLtFrmSkin(TComponent* AOwner) : TComponent(AOwner) {
  FForm = dynamic_cast<TCustomForm*>(AOwner);
  assert(FForm != nullptr && "TLtFrmSkin must be owned by a form");
  if (FForm == nullptr) throw EInvalidOperation("TLtFrmSkin must be owned by a form");
  FForm->FreeNotification(this);

  TSizeConstraints* k = FForm->Constraints();
  if (k->MinHeight() <= 30) k->SetMinHeight(31);
  if (k->MinWidth() < 130) k->SetMinWidth(130);

  FFormHook.Hook(FForm, [this](TMessage& M, const TWndMethod& Next) { FormWndProc(M, Next); });
  FOldOnPaint = std::move(FForm->OnPaint);
  FForm->OnPaint = TFormPainter{this};

  TLtSkinConfig& cfg = Cfg();
  FTitle = new TLtSkinTitle(this, FForm, this);
  FTitle->SetParent(FForm);
  FTitle->SetAlign(alTop);
  FTitle->SetHeight(cfg.GetTitleHeight());
  FLeftBar = new TLtSkinBar(this, FForm, this);
  FLeftBar->SetParent(FForm);
  FLeftBar->SetAlign(alLeft);
  FLeftBar->SetWidth(kSideBarWidth);
  FRightBar = new TLtSkinBar(this, FForm, this);
  FRightBar->SetParent(FForm);
  FRightBar->SetAlign(alRight);
  FRightBar->SetWidth(kSideBarWidth);
  FBottomBar = new TLtSkinBar(this, FForm, this);
  FBottomBar->SetParent(FForm);
  FBottomBar->SetAlign(alBottom);
  FBottomBar->SetHeight(cfg.GetBottomHeight());

  auto makeButton = [&](int kind, int width) {
    auto* b = new TLtSkinSysButton(this, kind);
    b->SetBounds(0, 0, width, SysBtnH());
    b->SetParent(FForm);
    b->OnClick = [this](TObject* Sender) { SysButtonClick(Sender); };
    return b;
  };
  FMinBtn = makeButton(1, cfg.GetMinWidth());
  FCloseBtn = makeButton(0, cfg.GetCloseWidth());
  FMaxBtn = makeButton(2, cfg.GetMaxWidth());

  // The form's body shows the skin too, so it repaints with every recolouring.
  FFormPart = SkinManagers.GetPart(kFramePart, FForm);

  // A form whose window already exists loses its platform frame now; one created later loses it
  // as its window is created.
  if (FForm->HandleAllocated()) StripPlatformFrame();
  LayoutButtons();
  FLeftBar->UpdateCursor();
  FRightBar->UpdateCursor();
}

TLtFrmSkin::~TLtFrmSkin() {
  if (FForm != nullptr) {
    FForm->RemoveFreeNotification(this);
    if (FFormPart) FFormPart->UnregisterControl(FForm);
    FFormHook.Unhook();
    // The painter goes back only while it is still ours: a handler set after it stays.
    const auto* painter = FForm->OnPaint.target<TFormPainter>();
    if (painter && painter->Skin == this) FForm->OnPaint = std::move(FOldOnPaint);
    if ((ComponentState() & csDesigning) && FStyleApplied && FForm->HandleAllocated())
      SetWindowLong(FForm->Handle(), GWL_STYLE, static_cast<LONG_PTR>(FOldStyle));
  }
  // The frame controls belong to this component; take them off the form before it goes.
  delete FTitle;
  delete FLeftBar;
  delete FRightBar;
  delete FBottomBar;
  delete FMinBtn;
  delete FCloseBtn;
  delete FMaxBtn;
}

void TLtFrmSkin::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FForm) {
    // The form is going: it no longer needs repainting, and nothing of it may be touched again.
    if (FFormPart) FFormPart->UnregisterControl(FForm);
    FFormPart = nullptr;
    FForm = nullptr;
  }
  if (AComponent == FTitle) FTitle = nullptr;
  if (AComponent == FLeftBar) FLeftBar = nullptr;
  if (AComponent == FRightBar) FRightBar = nullptr;
  if (AComponent == FBottomBar) FBottomBar = nullptr;
  if (AComponent == FMinBtn) FMinBtn = nullptr;
  if (AComponent == FCloseBtn) FCloseBtn = nullptr;
  if (AComponent == FMaxBtn) FMaxBtn = nullptr;
}

void TLtFrmSkin::Loaded() {
  if (FStyleApplied || !FForm) return;
  FOldStyle = static_cast<DWORD>(GetWindowLong(FForm->Handle(), GWL_STYLE));
  StripPlatformFrame();
  FStyleApplied = true;
}

void TLtFrmSkin::StripPlatformFrame() {
  if (!FForm || !FForm->HandleAllocated()) return;
  HWND h = FForm->Handle();
  DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
  if ((style & ~LtFrameStyleMask) == 0) return;
  SetWindowLong(h, GWL_STYLE, static_cast<LONG_PTR>(style & LtFrameStyleMask));
  SetWindowPos(h, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The client area grew to the whole window: realign the frame controls to it.
  TRect cr;
  GetClientRect(h, &cr);
  FForm->Perform(WM_SIZE, IsZoomed(h) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                 MAKELPARAM(cr.Width(), cr.Height()));
}

bool TLtFrmSkin::IsMaximized() {
  return FForm && FForm->HandleAllocated() && IsZoomed(FForm->Handle());
}

int TLtFrmSkin::ClipRgnW() {
  if (FClipRgnW == 0) FClipRgnW = Cfg().GetSkinValue(kFramePart, "ClipRgnW", 3);
  return FClipRgnW;
}

int TLtFrmSkin::BtnSplit() {
  if (FBtnSplit == -1) FBtnSplit = Cfg().GetSkinValue(kFramePart, "BtnSplit", 0);
  return FBtnSplit;
}

void TLtFrmSkin::FormWndProc(TMessage& M, const TWndMethod& Next) {
  switch (M.Msg) {
    case WM_NCCREATE:
      WMNCCreate(M);
      break;
    case CM_SHOWINGCHANGED:
      CMShowingChanged(M);
      break;
    default:
      break;
  }
  Next(M);
  if (!FForm) return;
  switch (M.Msg) {
    case WM_SHOWWINDOW:
      WMShowWindow(M);
      break;
    case WM_SIZE:
      WMSize(M);
      break;
    case WM_GETMINMAXINFO:
      WMGetMinMaxInfo(M);
      break;
    case CM_TEXTCHANGED:
      CMTextChanged(M);
      break;
    case WM_SKINCHANGE:
      WMSkinChange(M);
      break;
    default:
      break;
  }
}

// A window created for the form must come without the platform's caption and sizing border:
// they go before the client area is first computed.
void TLtFrmSkin::WMNCCreate(TMessage&) {
  if (!FForm || !FForm->HandleAllocated()) return;
  HWND h = FForm->Handle();
  DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
  if (style & ~LtFrameStyleMask)
    SetWindowLong(h, GWL_STYLE, static_cast<LONG_PTR>(style & LtFrameStyleMask));
}

// The form is about to show (its OnShow runs next).
void TLtFrmSkin::CMShowingChanged(TMessage&) {
  if (!FForm || !FForm->Showing()) return;
  StripPlatformFrame();
  // Aligned first, the bottom bar stays below any other bottom-aligned control. Alignment goes
  // by position before z-order, so the bar is also put below everything for the pass to find.
  if (FBottomBar) {
    FBottomBar->SendToBack();
    FBottomBar->SetTop(FForm->ClientHeight());
  }
}

// The form's OnShow has run and its window is about to appear: shape and lay out the frame
// first, so that the window never shows with square corners.
void TLtFrmSkin::WMShowWindow(TMessage& M) {
  if (!M.WParam) return;
  ApplyWindowRegion();
  LayoutButtons();
}

void TLtFrmSkin::WMSize(TMessage&) {
  ApplyWindowRegion();
  LayoutButtons();
  if (FLeftBar) FLeftBar->UpdateCursor();
  if (FRightBar) FRightBar->UpdateCursor();
  if (FMaxBtn) FMaxBtn->Invalidate();  // maximise and restore show different glyphs
}

// A maximised form covers the work area, not the whole screen.
void TLtFrmSkin::WMGetMinMaxInfo(TMessage& M) {
  auto* mmi = reinterpret_cast<MINMAXINFO*>(M.LParam);
  const TRect wa = Screen->WorkAreaRect();
  mmi->ptMaxSize = {wa.Width(), wa.Height()};
  mmi->ptMaxPosition = {wa.Left, wa.Top};
}

void TLtFrmSkin::CMTextChanged(TMessage&) {
  if (!FTitle || !FForm->HandleAllocated()) return;
  TRect r = FTitle->CaptionRect();
  r.Offset(FTitle->Left(), FTitle->Top());
  InvalidateRect(FForm->Handle(), &r, FALSE);
}

void TLtFrmSkin::WMSkinChange(TMessage&) {
  if (FForm->HandleAllocated()) InvalidateRect(FForm->Handle(), nullptr, FALSE);
}

void TLtFrmSkin::FormPaint(TObject* Sender) {
  (void)Sender;
  if (!FForm || !FFormPart) return;
  TCanvas* c = FForm->Canvas();
  const int th = FTitle && FTitle->Visible() ? FTitle->Height() : 0;
  const int lw = FLeftBar && FLeftBar->Visible() ? FLeftBar->Width() : 0;
  const int rw = FRightBar && FRightBar->Visible() ? FRightBar->Width() : 0;
  const int cw = FForm->ClientWidth(), ch = FForm->ClientHeight();
  const int bottom = FBottomBar && FBottomBar->Visible() ? FBottomBar->Top() : ch;
  LtPaintClientBackground(FFormPart, c, Rect(lw, th, cw - rw, std::max(th, bottom)));
}

void TLtFrmSkin::ApplyWindowRegion() {
  if (!FForm || !FForm->HandleAllocated()) return;
  const int c = ClipRgnW();
  const int w = FForm->Width(), h = FForm->Height();
  const TPoint pts[8] = {Point(0, c),     Point(c, 0),         Point(w - c, 0),
                         Point(w, c),     Point(w, h - c - 1), Point(w - c - 1, h),
                         Point(c + 1, h), Point(0, h - c - 1)};
  HRGN rgn = CreatePolygonRgn(pts, 8, ALTERNATE);
  SetWindowRgn(FForm->Handle(), rgn, TRUE);  // the window owns the region from here on
}

void TLtFrmSkin::LayoutButtons() {
  if (!FForm || !FTitle || !FCloseBtn || !FMaxBtn || !FMinBtn) return;
  TRect cap;
  cap.Top = 0;
  cap.Bottom = FTitle->Height() - 2;
  cap.Left = (FBorderStyle == bsSingle || FBorderStyle == bsSizeable) ? kCaptionLeftWithIcon
                                                                      : kCaptionLeftPlain;
  const int gap = BtnSplit();
  const int closeLeft = FForm->Width() - FCloseBtn->Width() - Cfg().GetRSplit();
  FCloseBtn->SetBounds(closeLeft, 0, FCloseBtn->Width(), FCloseBtn->Height());
  cap.Right = closeLeft;
  if (FMaxBtn->Visible()) {
    const int maxLeft = closeLeft - FMaxBtn->Width() - gap;
    FMaxBtn->SetBounds(maxLeft, 0, FMaxBtn->Width(), FMaxBtn->Height());
    cap.Right -= FMaxBtn->Width();
    if (FMinBtn->Visible()) {
      FMinBtn->SetBounds(maxLeft - FMinBtn->Width() - gap, 0, FMinBtn->Width(), FMinBtn->Height());
      cap.Right -= FMinBtn->Width();
    }
  } else if (FMinBtn->Visible()) {
    FMinBtn->SetBounds(closeLeft - FMinBtn->Width() - gap, 0, FMinBtn->Width(), FMinBtn->Height());
    cap.Right -= FMinBtn->Width();
  }
  FTitle->SetCaptionRect(cap);
}

void TLtFrmSkin::SetBorderStyle(TFormBorderStyle Value) {
  FBorderStyle = Value;
  if (!FForm || !FTitle || !FLeftBar || !FRightBar || !FBottomBar || !FCloseBtn || !FMaxBtn ||
      !FMinBtn)
    return;
  const bool frame = Value != bsNone;
  const bool minMax = Value == bsSingle || Value == bsSizeable;
  FTitle->SetVisible(frame);
  FLeftBar->SetVisible(frame);
  FRightBar->SetVisible(frame);
  FBottomBar->SetVisible(frame);
  FCloseBtn->SetVisible(frame);
  FMaxBtn->SetVisible(minMax);
  FMinBtn->SetVisible(minMax);
  if (frame) {
    // Out of place on purpose, so that the alignment pass puts them back in order.
    FTitle->SetTop(-1);
    FLeftBar->SetLeft(-1);
    FBottomBar->SetLeft(-1);
    FRightBar->SetLeft(FForm->ClientWidth());
  }
  LayoutButtons();
  FLeftBar->UpdateCursor();
  FRightBar->UpdateCursor();
  FTitle->Invalidate();
}

TBorderIcons TLtFrmSkin::BorderIcons() const {
  return FForm ? FForm->BorderIcons() : TBorderIcons();
}

void TLtFrmSkin::SetBorderIcons(TBorderIcons Value) {
  if (!FForm) return;
  FForm->SetBorderIcons(Value);
  if ((FBorderStyle == bsSingle || FBorderStyle == bsSizeable) && FMaxBtn && FMinBtn) {
    FMaxBtn->SetVisible(Value.Contains(biMaximize));
    FMinBtn->SetVisible(Value.Contains(biMinimize));
  }
  LayoutButtons();
  if (FTitle) FTitle->Invalidate();
}

void TLtFrmSkin::SetMaxBtmHeightStyle(bool Value) {
  if (FMaxBtmHeightStyle == Value) return;
  FMaxBtmHeightStyle = Value;
  if (!FBottomBar) return;
  FBottomBar->SetHeight(Value ? kTallBottomHeight : Cfg().GetBottomHeight());
  FBottomBar->Invalidate();
}

void TLtFrmSkin::SetShowSizeFlag(bool Value) {
  if (FShowSizeFlag == Value) return;
  FShowSizeFlag = Value;
  if (FMaxBtmHeightStyle && FBottomBar) FBottomBar->Invalidate();
}

void TLtFrmSkin::SysButtonClick(TObject* Sender) {
  if (!FForm) return;
  if (Sender == FCloseBtn) {
    FForm->Close();
  } else if (Sender == FMinBtn) {
    if (FForm->HandleAllocated()) SendMessage(FForm->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  } else if (Sender == FMaxBtn) {
    if (FForm->WindowState() != wsNormal) {
      FForm->SetWindowState(wsNormal);
    } else {
      FForm->SetWindowState(wsMaximized);
      FForm->SetBoundsRect(Screen->WorkAreaRect());
    }
  }
}

TIcon* TLtFrmSkin::FallbackIcon() {
  // Loaded once, on first use, and kept for the whole run.
  static std::unique_ptr<TIcon> icon = [] {
    auto i = std::make_unique<TIcon>();
    LtLoadIconResource(*i, "MAINICON");  // a damaged icon leaves the title without one
    return i;
  }();
  return icon.get();
}
