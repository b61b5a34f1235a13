// TControl: geometry, state, messages in and out, invalidation and z-order among windowless
// siblings; the size constraints; the shift state of keys and buttons.
#include "platform/ui/Controls.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "platform/ui/ControlsPrivate.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WndHook.h"

using ctl::gCaptureControl;

namespace {

// Function-local statics, so the handler and resolver exist on first use whatever order static
// objects are built in.
LtExceptionHandler& ExceptionHandler() {
  static LtExceptionHandler h;
  return h;
}
LtCursorResolver& CursorResolver() {
  static LtCursorResolver r;
  return r;
}

}  // namespace

// Builds the shift state from a mouse message's key flags; the flags carry no Alt bit, so Alt is
// read from the live key state instead.
TShiftState KeysToShiftState(WORD Keys) {
  TShiftState s;
  if (Keys & MK_SHIFT) s << ssShift;
  if (Keys & MK_CONTROL) s << ssCtrl;
  if (Keys & MK_LBUTTON) s << ssLeft;
  if (Keys & MK_RBUTTON) s << ssRight;
  if (Keys & MK_MBUTTON) s << ssMiddle;
  if (GetKeyState(VK_MENU) < 0) s << ssAlt;
  return s;
}

// For key messages, Shift and Ctrl come from the live key state and Alt from bit 29 of the key
// data, which is set when Alt was held as the key was pressed.
TShiftState KeyDataToShiftState(LPARAM KeyData) {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s << ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s << ssCtrl;
  if (KeyData & (1 << 29)) s << ssAlt;
  return s;
}

// Reads every modifier and mouse button from the live state; a negative GetKeyState result means
// the key is down.
TShiftState GetShiftState() {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s << ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s << ssCtrl;
  if (GetKeyState(VK_MENU) < 0) s << ssAlt;
  if (GetKeyState(VK_LBUTTON) < 0) s << ssLeft;
  if (GetKeyState(VK_RBUTTON) < 0) s << ssRight;
  if (GetKeyState(VK_MBUTTON) < 0) s << ssMiddle;
  return s;
}

void LtSetExceptionHandler(LtExceptionHandler Handler) {
  ExceptionHandler() = std::move(Handler);
}

// With no handler installed, the exception in flight is rethrown, so this may only be called from
// inside a catch block.
void LtHandleException(TObject* Sender) {
  if (ExceptionHandler())
    ExceptionHandler()(Sender);
  else
    throw;
}

void LtSetCursorResolver(LtCursorResolver Resolver) {
  CursorResolver() = std::move(Resolver);
}

// --- constraints -----------------------------------------------------------------------------

void TSizeConstraints::Changed() {
  if (OnChange) OnChange(this);
}
// A minimum below zero is stored as 0, and a positive maximum below the new minimum is raised to
// it: max 50, then SetMinWidth(80), leaves both at 80. A maximum of 0 means no limit.
void TSizeConstraints::SetMinWidth(int v) {
  if (v == FMinWidth) return;
  FMinWidth = std::max(0, v);
  if (FMaxWidth > 0 && FMaxWidth < FMinWidth) FMaxWidth = FMinWidth;
  Changed();
}
void TSizeConstraints::SetMinHeight(int v) {
  if (v == FMinHeight) return;
  FMinHeight = std::max(0, v);
  if (FMaxHeight > 0 && FMaxHeight < FMinHeight) FMaxHeight = FMinHeight;
  Changed();
}
void TSizeConstraints::SetMaxWidth(int v) {
  if (v == FMaxWidth) return;
  FMaxWidth = std::max(0, v);
  // A new positive maximum pulls a larger minimum down to it; setting 0 removes the upper limit
  // and leaves the minimum alone.
  if (FMaxWidth > 0 && FMinWidth > FMaxWidth) FMinWidth = FMaxWidth;
  Changed();
}
void TSizeConstraints::SetMaxHeight(int v) {
  if (v == FMaxHeight) return;
  FMaxHeight = std::max(0, v);
  if (FMaxHeight > 0 && FMinHeight > FMaxHeight) FMinHeight = FMaxHeight;
  Changed();
}
void TSizeConstraints::Assign(TPersistent* Source) {
  // Copies all four limits at once without the cross-adjustment the setters do, then reports one
  // change.
  if (auto* s = dynamic_cast<TSizeConstraints*>(Source)) {
    FMinWidth = s->FMinWidth;
    FMinHeight = s->FMinHeight;
    FMaxWidth = s->FMaxWidth;
    FMaxHeight = s->FMaxHeight;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

// --- TControl ----------------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  // Messages go through the hook chain once WindowHooks has created it; until then they go
  // straight to WndProc.
  WindowProc = [this](TMessage& M) {
    if (FWindowHooks)
      FWindowHooks->Call(M);
    else
      WndProc(M);
  };
  FFont.OnChange = [this](TObject*) {
    // FFontChanging is set while the font is copied from the parent; any other change means the
    // control no longer follows the parent's font.
    if (!FFontChanging) FParentFont = false;
    Perform(CM_FONTCHANGED);
  };
  // Re-applying the current bounds makes SetBounds clamp them to the new limits.
  FConstraints.OnChange = [this](TObject*) { SetBounds(FLeft, FTop, FWidth, FHeight); };
}

TControl::~TControl() {
  // The windowless capture record and the application are cleared of this control first, and the
  // change callbacks are cut, so nothing calls back into it during teardown.
  if (gCaptureControl == this) gCaptureControl = nullptr;
  Application->ControlDestroyed(this);
  FFont.OnChange = nullptr;
  FConstraints.OnChange = nullptr;
  if (FParent) FParent->RemoveControl(this);
}

std::string TControl::ClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // Demangles the dynamic type's name; if that fails the raw name is kept, and free on a null
  // result does nothing.
  char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = (status == 0 && d) ? d : mangled;
  std::free(d);
  return name;
}

void TControl::ApplyConstraints(int& W, int& H) {
  int minW = FConstraints.MinWidth(), minH = FConstraints.MinHeight();
  int maxW = FConstraints.MaxWidth(), maxH = FConstraints.MaxHeight();
  // The hook may tighten or loosen the limits for this call only. Max is applied before min, so
  // min wins when they cross: min 100, max 80 and W 90 give 80, then 100.
  ConstrainedResize(minW, minH, maxW, maxH);
  if (maxW > 0 && W > maxW) W = maxW;
  if (minW > 0 && W < minW) W = minW;
  if (maxH > 0 && H > maxH) H = maxH;
  if (minH > 0 && H < minH) H = minH;
}

void TControl::ConstrainedResize(int&, int&, int&, int&) {}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  ApplyConstraints(AWidth, AHeight);
  // Compared after clamping, so a request that the limits reduce to the current bounds does
  // nothing.
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  bool sized = AWidth != FWidth || AHeight != FHeight;
  // The old area is invalidated with erasing before the fields change, so the parent repaints what
  // the control leaves uncovered.
  InvalidateControl(FVisible, false);
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  Invalidate();
  // While the parent is aligning, its layout set these bounds; rebasing anchors or asking for
  // another align here would feed back into that pass.
  if (!FParent || !FParent->FAligning) {
    UpdateAnchorRules();
    RequestAlign();
  }
  if (sized) Resize();
}

TRect TControl::ClientRect() {
  return TRect(0, 0, FWidth, FHeight);
}

void TControl::SetClientSize(int W, int H) {
  SetBounds(FLeft, FTop, W, H);
}

TPoint TControl::ClientOrigin() {
  if (!FParent) return {FLeft, FTop};
  // Adds this control's position to each parent's client origin, up to a control with no parent.
  return FParent->ClientOrigin() + TPoint(FLeft, FTop);
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  if (AParent == this) throw EInvalidOperation("A control cannot be its own parent");
  if (FParent) FParent->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

void TControl::SetVisible(bool Value) {
  if (FVisible == Value) return;
  VisibleChanging();
  FVisible = Value;
  Perform(CM_VISIBLECHANGED, Value ? 1 : 0);
  RequestAlign();
}

void TControl::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetAlign(TAlign Value) {
  if (FAlign == Value) return;
  TAlign old = FAlign;
  FAlign = Value;
  FAnchors = (Value == alNone || Value == alCustom) ? TAnchors{akLeft, akTop}
             : Value == alTop                       ? TAnchors{akLeft, akTop, akRight}
             : Value == alBottom                    ? TAnchors{akLeft, akRight, akBottom}
             : Value == alLeft                      ? TAnchors{akLeft, akTop, akBottom}
             : Value == alRight                     ? TAnchors{akRight, akTop, akBottom}
                                                    : TAnchors{akLeft, akTop, akRight, akBottom};
  // Anchors are used only for alNone controls, so the anchor base is retaken only on moving into
  // or out of alNone.
  if (old == alNone || Value == alNone) UpdateAnchorRules();
  RequestAlign();
}

void TControl::SetAnchors(TAnchors Value) {
  if (FAnchors == Value) return;
  FAnchors = Value;
  UpdateAnchorRules();
}

void TControl::UpdateAnchorRules() {
  FAnchorBase = BoundsRect();
  if (FParent) {
    TRect r = FParent->ClientRect();
    FParent->AdjustClientRect(r);
    FAnchorParent = {r.Width(), r.Height()};
    FAnchorValid = true;
  } else {
    FAnchorValid = false;
  }
}

const std::string& TControl::GetText() {
  return FText;
}
void TControl::SetTextInternal(std::string_view Value) {
  FText = Value;
}

void TControl::SetText(std::string_view Value) {
  if (GetText() == Value) return;
  SetTextInternal(Value);
  Perform(CM_TEXTCHANGED);
}

void TControl::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  if (Value && FParent) Perform(CM_PARENTFONTCHANGED);
}

void TControl::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  FParentColor = false;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool Value) {
  if (FParentColor == Value) return;
  FParentColor = Value;
  if (Value && FParent) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  Perform(CM_CURSORCHANGED);
}

TWndHookChain& TControl::WindowHooks() {
  if (!FWindowHooks) FWindowHooks = std::make_unique<TWndHookChain>(this);
  return *FWindowHooks;
}

bool TControl::IsVisible() {
  for (TControl* c = this; c; c = c->FParent)
    if (!c->FVisible) return false;
  return true;
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m;
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  if (WindowProc)
    WindowProc(m);
  else
    WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& M) {
  if (M.Msg >= WM_MOUSEFIRST && M.Msg <= WM_MOUSELAST && M.Msg != WM_MOUSEWHEEL &&
      !FControlState.Contains(csLButtonDown)) {
    if (!FControlStyle.Contains(csDoubleClicks)) {
      if (M.Msg == WM_LBUTTONDBLCLK) M.Msg = WM_LBUTTONDOWN;
      if (M.Msg == WM_RBUTTONDBLCLK) M.Msg = WM_RBUTTONDOWN;
      if (M.Msg == WM_MBUTTONDBLCLK) M.Msg = WM_MBUTTONDOWN;
    }
  }
  Dispatch(M);
}

void TControl::DoMouseDown(TMessage& M, TMouseButton Button, TShiftState Shift) {
  if (!FControlStyle.Contains(csNoStdEvents))
    MouseDown(Button, KeysToShiftState(static_cast<WORD>(M.WParam)) + Shift, M.XPos(), M.YPos());
}

void TControl::DoMouseUp(TMessage& M, TMouseButton Button) {
  if (!FControlStyle.Contains(csNoStdEvents))
    MouseUp(Button, KeysToShiftState(static_cast<WORD>(M.WParam)), M.XPos(), M.YPos());
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}
void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}
bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
  return handled;
}
void TControl::Click() {
  if (OnClick) OnClick(this);
}
void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}
void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::RequestAlign() {
  if (FParent) FParent->AlignControl(this);
}

void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
  if (IsVisible && FParent && FParent->HandleAllocated()) {
    TRect r = BoundsRect();
    // Bounds are in the parent's client coordinates; an opaque control asks for no background
    // erase.
    InvalidateRect(FParent->Handle(), &r, IsOpaque ? FALSE : TRUE);
  }
}

void TControl::Invalidate() {
  InvalidateControl(FVisible, FControlStyle.Contains(csOpaque));
}

void TControl::Update() {
  if (FParent && FParent->HandleAllocated()) FParent->Update();
}

void TControl::Repaint() {
  if (FVisible && FParent && FParent->HandleAllocated()) {
    // An opaque control is painted at once on the parent's DC clipped to its bounds, drawing it
    // and the windowless siblings after it in the list; others go through invalidate and update.
    if (FControlStyle.Contains(csOpaque)) {
      HDC dc = GetDC(FParent->Handle());
      IntersectClipRect(dc, FLeft, FTop, FLeft + FWidth, FTop + FHeight);
      FParent->PaintControls(dc, this);
      ReleaseDC(FParent->Handle(), dc);
    } else {
      Invalidate();
      Update();
    }
  }
}

void TControl::SetZOrder(bool TopMost) {
  // Repaints only when MoveInStack reported that it moved the control.
  if (!FParent || !ctl::MoveInStack(FParent->FControls, this, TopMost)) return;
  Invalidate();
}

void TControl::BringToFront() {
  SetZOrder(true);
}
void TControl::SendToBack() {
  SetZOrder(false);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
}
