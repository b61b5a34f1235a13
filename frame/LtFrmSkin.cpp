#include "frame/LtFrmSkin.h"

#include <algorithm>
#include <cassert>
#include <memory>

#include "platform/base/Classes.h"
#include "platform/gfx/TextDraw.h"
#include "platform/os/Resources.h"
#include "skin/LtCommonFuncs.h"

namespace {

constexpr const char* kFramePart = "SkinForm";
constexpr const char* kButtonPart = "SystemButton";

// Height of the tall bottom bar and of the gradient strip below the title.
constexpr int kTallBottomHeight = 33;
constexpr int kClientStripHeight = 18;
// Width of the side bars.
constexpr int kSideBarWidth = 2;
// Where the caption starts when the title shows the icon, and when it does not.
constexpr int kCaptionLeftWithIcon = 28;
constexpr int kCaptionLeftPlain = 6;
// Sizing commands for WM_SYSCOMMAND: the low four bits name the edge.
constexpr WPARAM kSizeLeft = 0xF001;
constexpr WPARAM kSizeRight = 0xF002;
constexpr WPARAM kSizeTop = 0xF003;
constexpr WPARAM kSizeTopLeft = 0xF004;
constexpr WPARAM kSizeTopRight = 0xF005;
constexpr WPARAM kSizeBottom = 0xF006;
constexpr WPARAM kSizeBottomLeft = 0xF007;
constexpr WPARAM kSizeBottomRight = 0xF008;

TLtSkinConfig& Cfg() {
  return SkinManagers.Config();
}
int SysBtnH() {
  // The frame's metrics, buttons' included, live on the frame part; the button image has none.
  return Cfg().GetSkinValue(kFramePart, "SysBtnH", 18);
}

// A control's cursor shows at once when the pointer is over it, not only at the next move.
void ShowCursorNow(TControl* Control) {
  if (Screen->Cursor() != crDefault || GetCapture() != nullptr) return;
  TPoint p;
  GetCursorPos(&p);
  if (FindDragTarget(p, false) != Control) return;
  TCursor cur = Control->Cursor();
  ::SetCursor(Screen->Cursors(cur == crDefault ? crArrow : cur));
}

void SetCursorNow(TControl* Control, TCursor Cursor) {
  if (Control->Cursor() == Cursor) return;
  Control->SetCursor(Cursor);
  ShowCursorNow(Control);
}

// Sizing goes straight to the platform's own handling of the form's window.
void StartSizing(TCustomForm* Form, WPARAM Command) {
  if (Form == nullptr || !Form->HandleAllocated()) return;
  ReleaseCapture();
  DefWindowProc(Form->Handle(), WM_SYSCOMMAND, Command, 0);
}

}  // namespace

void LtPaintClientBackground(TLtControlSkinManager* Part, TCanvas* Canvas, const TRect& R) {
  if (Part == nullptr || Canvas == nullptr || R.IsEmpty()) return;
  const int th = Cfg().GetTitleHeight();
  TRect strip = Rect(R.Left, R.Top, R.Right, std::min(R.Bottom, R.Top + kClientStripHeight));
  GradientFill(Canvas, strip, LtGradientVertical, 1, Part->GetPixel(2, th + 17),
               Part->GetPixel(3, th + 2));
  if (R.Bottom > strip.Bottom)
    Part->DrawPart(Canvas, Rect(2, th + 17, 5, th + 18),
                   Rect(R.Left, strip.Bottom, R.Right, R.Bottom));
}

// --- TLtSkinTitle ------------------------------------------------------------------------------

TLtSkinTitle::TLtSkinTitle(TComponent* AOwner, TCustomForm* AForm, TLtFrmSkin* AFrmSkin)
    : TLtGraphicControl(AOwner), FForm(AForm), FFrmSkin(AFrmSkin) {
  UseSkinPart(kFramePart);
}

int TLtSkinTitle::TitleLeftR() {
  if (FTitleLeftR == 0) FTitleLeftR = Cfg().GetSkinValue(kFramePart, "TitleLeftR", 8);
  return FTitleLeftR;
}

bool TLtSkinTitle::SizingAllowed() {
  return FFrmSkin && FFrmSkin->IsSizeable() && !FFrmSkin->IsMaximized();
}

void TLtSkinTitle::Paint() {
  TCanvas* c = Canvas();
  const int w = Width(), h = Height();
  if (FSkinManager) {
    const int l = TitleLeftR(), th = Cfg().GetTitleHeight(), pw = FSkinManager->PartWidth();
    FSkinManager->DrawPart(c, Rect(0, 0, l, th), Rect(0, 0, l, h));
    FSkinManager->DrawPart(c, Rect(l, 0, l + 2, th), Rect(l, 0, w - l, h));
    FSkinManager->DrawPart(c, Rect(pw - l, 0, pw, th), Rect(w - l, 0, w, h));
  }
  if (!FFrmSkin || !FForm) return;
  const TFormBorderStyle bs = FFrmSkin->BorderStyle();
  if (bs == bsSingle || bs == bsSizeable) {
    TIcon* icon = FForm->Icon()->Empty() ? TLtFrmSkin::FallbackIcon() : FForm->Icon();
    const int top = (h - 16) / 2;
    if (icon && !icon->Empty()) c->StretchDraw(Rect(7, top, 23, top + 16), icon);
  }
  c->Font()->Assign(Font());
  c->Font()->SetStyle(c->Font()->Style() + fsBold);
  c->Brush()->SetStyle(bsClear);
  const std::string& text = FForm->Caption();
  const UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
  TRect shadow = FCaptionRect;
  shadow.Offset(0, 1);
  c->Font()->SetColor(clBlack);
  DrawText(c->Handle(), text, shadow, fmt);
  TRect r = FCaptionRect;
  c->Font()->SetColor(clWhite);
  DrawText(c->Handle(), text, r, fmt);
}

void TLtSkinTitle::MouseMove(TShiftState Shift, int X, int Y) {
  TLtGraphicControl::MouseMove(Shift, X, Y);
  TCursor cur = crDefault;
  if (SizingAllowed()) {
    const int w = Width();
    if (X < 5 && Y < 5)
      cur = crSizeNWSE;
    else if (w - X < 8 && Y < 8)
      cur = crSizeNESW;
    else if (Y < 3)
      cur = crSizeNS;
    else if (X < 3 || X > w - 3)
      cur = crSizeWE;
  }
  SetCursorNow(this, cur);
}

void TLtSkinTitle::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TLtGraphicControl::MouseDown(Button, Shift, X, Y);
  // The platform's move and size loops follow the primary button only.
  if (Button != mbLeft || !FForm || !FForm->HandleAllocated() || !FFrmSkin) return;
  ReleaseCapture();
  TCursor cur = SizingAllowed() ? Cursor() : crDefault;
  switch (cur) {
    case crSizeWE:
      StartSizing(FForm, X < 3 ? kSizeLeft : kSizeRight);
      break;
    case crSizeNS:
      StartSizing(FForm, kSizeTop);
      break;
    case crSizeNWSE:
      StartSizing(FForm, kSizeTopLeft);
      break;
    case crSizeNESW:
      StartSizing(FForm, kSizeTopRight);
      break;
    default:
      if (FDragEnabled && !FFrmSkin->IsMaximized())
        SendMessage(FForm->Handle(), WM_SYSCOMMAND, SC_DRAGMOVE, 0);
      break;
  }
}

void TLtSkinTitle::DblClick() {
  TLtGraphicControl::DblClick();
  if (FFrmSkin && FFrmSkin->IsSizeable() && FFrmSkin->MaxButton()) FFrmSkin->MaxButton()->Click();
}

// --- TLtSkinSysButton --------------------------------------------------------------------------

TLtSkinSysButton::TLtSkinSysButton(TComponent* AOwner, int AKind)
    : TLtGraphicControl(AOwner), FKind(AKind) {
  UseSkinPart(kButtonPart);
  // The button follows the pointer without holding it: leaving it while pressed shows it raised.
  SetControlStyle(ControlStyle() - csCaptureMouse);
}

void TLtSkinSysButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER:
      FHot = true;
      FPressed = IsMouseButtonDown();
      Invalidate();
      break;
    case CM_MOUSELEAVE:
      FHot = false;
      FPressed = IsMouseButtonDown();
      Invalidate();
      break;
    default:
      break;
  }
  TLtGraphicControl::Dispatch(Message);
}

void TLtSkinSysButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  FPressed = true;
  Invalidate();
  TLtGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TLtSkinSysButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  FPressed = false;
  Invalidate();
  TLtGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TLtSkinSysButton::Paint() {
  if (!FSkinManager) return;
  const int minW = Cfg().GetMinWidth(), maxW = Cfg().GetMaxWidth();
  int col = 0;
  switch (FKind) {
    case 0:
      col = minW + maxW * 2;
      break;
    case 1:
      col = 0;
      break;
    default: {
      TCustomForm* form = GetParentForm(this);
      bool zoomed = form && form->HandleAllocated() && IsZoomed(form->Handle());
      col = zoomed ? minW : minW + maxW;
      break;
    }
  }
  const int bh = SysBtnH();
  const int row = (FHot && FPressed) ? 2 : (FHot ? 1 : 0);
  const TRect cr = ClientRect();
  FSkinManager->DrawPart(Canvas(), Bounds(col, row * bh, cr.Width(), bh), cr);
}

// --- TLtSkinBar --------------------------------------------------------------------------------

TLtSkinBar::TLtSkinBar(TComponent* AOwner, TCustomForm* AForm, TLtFrmSkin* AFrmSkin)
    : TLtGraphicControl(AOwner), FForm(AForm), FFrmSkin(AFrmSkin) {
  UseSkinPart(kFramePart);
}

int TLtSkinBar::TitleLeftR() {
  if (FTitleLeftR == 0) FTitleLeftR = Cfg().GetSkinValue(kFramePart, "TitleLeftR", 8);
  return FTitleLeftR;
}

bool TLtSkinBar::SizingAllowed() {
  return FFrmSkin && FFrmSkin->IsSizeable() && !FFrmSkin->IsMaximized();
}

void TLtSkinBar::UpdateCursor() {
  if (Align() != alLeft && Align() != alRight) return;
  SetCursorNow(this, SizingAllowed() ? crSizeWE : crDefault);
}

void TLtSkinBar::Paint() {
  if (!FSkinManager) return;
  TCanvas* c = Canvas();
  const int w = Width(), h = Height();
  switch (Align()) {
    case alLeft:
      FSkinManager->DrawPart(c, Rect(0, 10, 2, 11), Rect(0, 0, w, h));
      break;
    case alRight:
      FSkinManager->DrawPart(c, Rect(17, 10, 19, 11), Rect(0, 0, w, h));
      break;
    case alBottom:
      if (FFrmSkin && FFrmSkin->MaxBtmHeightStyle()) {
        PaintTallBottom(c, w, h);
      } else {
        // The slices are 8 rows high; a lower bar shows their bottom rows, so that the outer
        // edge and the rounded corners always meet the window's edge and its cut corners.
        const int l = TitleLeftR(), top = h - 8;
        FSkinManager->DrawPart(c, Rect(0, 49, l, 57), Rect(0, top, l, top + 8));
        FSkinManager->DrawPart(c, Rect(l, 49, l + 2, 57), Rect(l, top, w - l, top + 8));
        FSkinManager->DrawPart(c, Rect(10, 49, 19, 57), Rect(w - 9, top, w, top + 8));
      }
      break;
    default:
      break;
  }
}

void TLtSkinBar::PaintTallBottom(TCanvas* c, int w, int h) {
  TLtControlSkinManager* p = FSkinManager;
  const int l = TitleLeftR();
  // lower edge
  p->DrawPart(c, Rect(0, 59, l, 65), Rect(0, h - 6, l, h));
  p->DrawPart(c, Rect(l, 59, l + 2, 65), Rect(l, h - 6, w - l, h));
  p->DrawPart(c, Rect(10, 59, 19, 65), Rect(w - 9, h - 6, w, h));
  // side edges and the top line
  p->DrawPart(c, Rect(0, 57, 2, 58), Rect(0, 0, 2, h - 6));
  p->DrawPart(c, Rect(17, 10, 19, 11), Rect(w - 2, 0, w, h - 6));
  p->DrawPart(c, Rect(3, 56, 4, 59), Rect(2, 0, w - 2, 3));
  // body
  GradientFill(c, Rect(2, 3, w - 2, h - 6), LtGradientVertical, 1, p->GetPixel(3, 60),
               p->GetPixel(3, 58));
  if (FFrmSkin && FFrmSkin->ShowSizeFlag())
    p->DrawPartKeyed(c, Rect(9, 41, 17, 49), true, p->GetPixel(0, 0), Rect(w - 12, 21, w - 4, 29));
}

void TLtSkinBar::MouseMove(TShiftState Shift, int X, int Y) {
  TLtGraphicControl::MouseMove(Shift, X, Y);
  if (Align() != alBottom) {
    UpdateCursor();
    return;
  }
  TCursor cur = crDefault;
  if (SizingAllowed()) {
    const int w = Width(), h = Height();
    const bool tall = FFrmSkin->MaxBtmHeightStyle();
    if (tall && Y < h - 4 && (X <= 4 || X > w - 4))
      cur = crSizeWE;
    else if (X <= 4)
      cur = crSizeNESW;
    else if (X > w - 4)
      cur = crSizeNWSE;
    else if (X < w - 4 && Y >= h - 3)
      cur = crSizeNS;
  }
  SetCursorNow(this, cur);
}

void TLtSkinBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TLtGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !SizingAllowed()) return;
  const TCursor cur = Cursor();
  if (Align() == alLeft || Align() == alRight) {
    if (cur == crSizeWE) StartSizing(FForm, Align() == alRight ? kSizeRight : kSizeLeft);
    return;
  }
  if (Align() != alBottom) return;
  switch (cur) {
    case crSizeWE:
      StartSizing(FForm, X <= 3 ? kSizeLeft : kSizeRight);
      break;
    case crSizeNWSE:
      StartSizing(FForm, kSizeBottomRight);
      break;
    case crSizeNS:
      StartSizing(FForm, kSizeBottom);
      break;
    case crSizeNESW:
      StartSizing(FForm, kSizeBottomLeft);
      break;
    default:
      // The size grip corner sizes whether or not the grip is drawn.
      if (FFrmSkin->MaxBtmHeightStyle() && X > Width() - 12 && Y >= Height() - 12)
        StartSizing(FForm, kSizeBottomRight);
      break;
  }
}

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

// --- LtFormClient ------------------------------------------------------------------------------

LtFormClient::LtFormClient(TComponent* AOwner) : TLtCustomcontrol(AOwner) {
  SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                                csOpaque, csDoubleClicks, csReplicatable});
  SetDoubleBuffered(true);
  UseSkinPart(kFramePart);
}

void LtFormClient::Paint() {
  const TRect cr = ClientRect();
  LtPaintClientBackground(FSkinManager, Canvas(), cr);
}

void LtFormClient::WMSkinChange(TMessage&) {
  if (HandleAllocated()) InvalidateRect(Handle(), nullptr, FALSE);
}
