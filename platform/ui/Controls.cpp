/*
 * Builds the control tree of windowless controls painted on a parent's surface and windowed
 * controls owning a native window. A TWinControl keeps windowless and windowed children in
 * separate lists read as one index range, plus a tab list, and creates its window lazily, parents
 * first. Native messages enter through StdWndProc and pass the hook chain to WndProc, which hands
 * mouse input to windowless children, before Dispatch and DefaultHandler. Layout stacks aligned
 * children edge by edge, then moves anchored ones by how much the parent's client area changed.
 * Painting draws the window, then its windowless children over it, optionally through a dirty-area
 * buffer.
 */
#include "platform/ui/Controls.h"
#include "platform/ui/PaintBuffers.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "platform/ui/Forms.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/WndHook.h"

namespace {

// Names the windowless control that holds the mouse while the OS capture sits on its parent's
// window; null otherwise.
TControl* gCaptureControl = nullptr;
// Handed from CreateWnd to InitWndProc across CreateWindowEx, which has no other way to say which
// control the new window is for.
TWinControl* gCreationControl = nullptr;
LtExceptionHandler& ExceptionHandler() {
  static LtExceptionHandler h;
  return h;
}
LtCursorResolver& CursorResolver() {
  static LtCursorResolver r;
  return r;
}
// Window property under which each window stores the pointer to its control.
constexpr const char* kControlProp = "LtControl";

// A shared 1x1 bitmap that canvases draw into while their control has nowhere to draw.
TBitmap& ScratchSurface() {
  static TBitmap b(1, 1, pf32bit);
  return b;
}

}  // namespace

// Mouse key flags carry no Alt bit, so Alt is read from the live key state.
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

TShiftState KeyDataToShiftState(LPARAM KeyData) {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s << ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s << ssCtrl;
  // Bit 29 of key-message data is set when Alt was held as the key was pressed.
  if (KeyData & (1 << 29)) s << ssAlt;
  return s;
}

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

void LtHandleException(TObject* Sender) {
  // With no handler set, the exception in flight is rethrown, so this is only valid inside a catch
  // block, as in MainWndProc.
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
void TSizeConstraints::SetMinWidth(int v) {
  if (v == FMinWidth) return;
  // Negative input is stored as 0. A positive maximum below the new minimum is raised to it: max
  // 50, then SetMinWidth(80), leaves both at 80.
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
  // A positive maximum pulls a larger minimum down to it; 0 means no upper limit and leaves the
  // minimum as it is.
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
  if (auto* s = dynamic_cast<TSizeConstraints*>(Source)) {
    // All four limits are copied as they are, without the setters' cross-adjustment, and OnChange
    // fires once.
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
  // Once WindowHooks has built the chain, every message goes through it; before that, messages go
  // straight to WndProc.
  WindowProc = [this](TMessage& M) {
    if (FWindowHooks)
      FWindowHooks->Call(M);
    else
      WndProc(M);
  };
  FFont.OnChange = [this](TObject*) {
    // FFontChanging marks a copy from the parent; any other font change stops the control
    // following the parent's font.
    if (!FFontChanging) FParentFont = false;
    Perform(CM_FONTCHANGED);
  };
  // Re-applying the current bounds lets SetBounds clamp them to the changed limits.
  FConstraints.OnChange = [this](TObject*) { SetBounds(FLeft, FTop, FWidth, FHeight); };
}

TControl::~TControl() {
  // The capture record and the application are cleared of this control first, and the change
  // callbacks are cut, so nothing calls back into it while it is torn down.
  if (gCaptureControl == this) gCaptureControl = nullptr;
  Application->ControlDestroyed(this);
  FFont.OnChange = nullptr;
  FConstraints.OnChange = nullptr;
  if (FParent) FParent->RemoveControl(this);
}

std::string TControl::ClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // typeid on *this gives the dynamic type; if demangling fails the mangled name is returned, and
  // free on null does nothing. CreateParams uses the result as the window class name.
  char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = (status == 0 && d) ? d : mangled;
  std::free(d);
  return name;
}

void TControl::ApplyConstraints(int& W, int& H) {
  int minW = FConstraints.MinWidth(), minH = FConstraints.MinHeight();
  int maxW = FConstraints.MaxWidth(), maxH = FConstraints.MaxHeight();
  // The hook may adjust the limits for this call only. Max is applied before min, so min wins when
  // they cross: min 100, max 80 and W 90 give 80, then 100. A limit of 0 is not applied.
  ConstrainedResize(minW, minH, maxW, maxH);
  if (maxW > 0 && W > maxW) W = maxW;
  if (minW > 0 && W < minW) W = minW;
  if (maxH > 0 && H > maxH) H = maxH;
  if (minH > 0 && H < minH) H = minH;
}

void TControl::ConstrainedResize(int&, int&, int&, int&) {}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  ApplyConstraints(AWidth, AHeight);
  // Compared after clamping, so a request that the limits bring back to the current bounds does
  // nothing.
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  bool sized = AWidth != FWidth || AHeight != FHeight;
  // The old area is invalidated with erase before the fields change, so what the control leaves
  // uncovered is repainted.
  InvalidateControl(FVisible, false);
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  Invalidate();
  // When the parent's own alignment set these bounds, rebasing anchors and requesting another
  // align would feed back into that pass.
  if (!FParent || !FParent->FAligning) {
    UpdateAnchorRules();
    RequestAlign();
  }
  // Resize fires only for a size change, not for a move.
  if (sized) Resize();
}

TRect TControl::ClientRect() {
  return TRect(0, 0, FWidth, FHeight);
}

void TControl::SetClientSize(int W, int H) {
  SetBounds(FLeft, FTop, W, H);
}

TPoint TControl::ClientOrigin() {
  // Sums the positions up the parent chain; TWinControl asks its window instead once it has one.
  if (!FParent) return {FLeft, FTop};
  return FParent->ClientOrigin() + TPoint(FLeft, FTop);
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  if (AParent == this) throw EInvalidOperation("A control cannot be its own parent");
  if (FParent) FParent->RemoveControl(this);
  // InsertControl sets FParent and RemoveControl clears it.
  if (AParent) AParent->InsertControl(this);
}

void TControl::SetVisible(bool Value) {
  if (FVisible == Value) return;
  // VisibleChanging runs while the old value still holds; the change message carries the new one
  // as 1 or 0.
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
  // Each alignment resets the anchors to the edges it pins; any other alignment, alClient
  // included, pins all four.
  FAnchors = (Value == alNone || Value == alCustom) ? TAnchors{akLeft, akTop}
             : Value == alTop                       ? TAnchors{akLeft, akTop, akRight}
             : Value == alBottom                    ? TAnchors{akLeft, akRight, akBottom}
             : Value == alLeft                      ? TAnchors{akLeft, akTop, akBottom}
             : Value == alRight                     ? TAnchors{akRight, akTop, akBottom}
                                                    : TAnchors{akLeft, akTop, akRight, akBottom};
  // Anchors are used only for alNone children, so the anchor base is retaken only on moving into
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
  // Records the bounds and the parent's adjusted client size; AnchorControls later moves the
  // control by the difference from that size. Without a parent the record is marked invalid.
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
  // Compared through GetText, which for a windowed control reads the window's current text.
  if (GetText() == Value) return;
  SetTextInternal(Value);
  Perform(CM_TEXTCHANGED);
}

void TControl::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  // Turning the flag on copies the parent's font at once; turning it off keeps the current font.
  if (Value && FParent) Perform(CM_PARENTFONTCHANGED);
}

void TControl::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  // An explicit color stops the control following its parent's color.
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

bool TControl::MouseCapture() {
  return GetCaptureControl() == this;
}

void TControl::SetMouseCapture(bool Value) {
  // Only a change is acted on, so releasing happens only when this control holds the capture.
  if (MouseCapture() == Value) return;
  SetCaptureControl(Value ? this : nullptr);
}

TWndHookChain& TControl::WindowHooks() {
  // The chain is built on first use; from then on WindowProc routes every message through it.
  if (!FWindowHooks) FWindowHooks = std::make_unique<TWndHookChain>(this);
  return *FWindowHooks;
}

bool TControl::IsVisible() {
  // Visible only if it and every ancestor have Visible set; whether windows exist is not checked.
  for (TControl* c = this; c; c = c->FParent)
    if (!c->FVisible) return false;
  return true;
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m;
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  // Synchronous: the message runs through the same path as a native one, and its result is
  // returned.
  if (WindowProc)
    WindowProc(m);
  else
    WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& M) {
  // Unless csLButtonDown is set, a control without csDoubleClicks gets each double click as a
  // plain button down.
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
  // Extra Shift flags such as ssDouble are added to those decoded from WParam.
  if (!FControlStyle.Contains(csNoStdEvents))
    MouseDown(Button, KeysToShiftState(static_cast<WORD>(M.WParam)) + Shift, M.XPos(), M.YPos());
}

void TControl::DoMouseUp(TMessage& M, TMouseButton Button) {
  if (!FControlStyle.Contains(csNoStdEvents))
    MouseUp(Button, KeysToShiftState(static_cast<WORD>(M.WParam)), M.XPos(), M.YPos());
}

namespace {

// A changed cursor shows at once while the pointer rests on the control, not at the next move.
void ShowCursorIfUnderPointer(TControl* Control) {
  // A windowed control is its own host and a windowless one uses its parent. The cursor is
  // refreshed only when the pointer is over the host window and, for a windowless control, inside
  // its bounds. It is done by sending WM_SETCURSOR as the system would on a move.
  auto* host = dynamic_cast<TWinControl*>(Control);
  if (!host) host = Control->Parent();
  if (!host || !host->HandleAllocated() || !Control->Visible()) return;
  TPoint p;
  GetCursorPos(&p);
  HWND w = host->Handle();
  if (WindowFromPoint(p) != w) return;
  if (host != Control && !Control->BoundsRect().Contains(host->ScreenToClient(p))) return;
  SendMessage(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

}  // namespace

void TControl::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_CURSORCHANGED:
      ShowCursorIfUnderPointer(this);
      return;
    case WM_LBUTTONDOWN:
      DefaultHandler(M);
      if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
      // csClicked marks a press whose matching release may become a Click.
      if (FControlStyle.Contains(csClickEvents)) FControlState << csClicked;
      DoMouseDown(M, mbLeft, {});
      return;
    case WM_LBUTTONDBLCLK:
      DefaultHandler(M);
      if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
      // A double click does not set csClicked, so DblClick fires here and its release produces no
      // Click.
      if (FControlStyle.Contains(csClickEvents)) DblClick();
      DoMouseDown(M, mbLeft, {ssDouble});
      return;
    case WM_RBUTTONDOWN:
      DefaultHandler(M);
      // Right and middle buttons raise only mouse events; capture and clicks are for the left
      // button.
      DoMouseDown(M, mbRight, {});
      return;
    case WM_RBUTTONDBLCLK:
      DefaultHandler(M);
      DoMouseDown(M, mbRight, {ssDouble});
      return;
    case WM_MBUTTONDOWN:
      DefaultHandler(M);
      DoMouseDown(M, mbMiddle, {});
      return;
    case WM_MBUTTONDBLCLK:
      DefaultHandler(M);
      DoMouseDown(M, mbMiddle, {ssDouble});
      return;
    case WM_LBUTTONUP:
      DefaultHandler(M);
      if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
      if (FControlState.Contains(csClicked)) {
        // Cleared on every release; Click fires only when the release lands inside the client
        // rectangle, so dragging off before letting go cancels it.
        FControlState >> csClicked;
        if (ClientRect().Contains(M.Pos())) Click();
      }
      DoMouseUp(M, mbLeft);
      return;
    case WM_RBUTTONUP:
      DefaultHandler(M);
      DoMouseUp(M, mbRight);
      return;
    case WM_MBUTTONUP:
      DefaultHandler(M);
      DoMouseUp(M, mbMiddle);
      return;
    case WM_MOUSEMOVE:
      DefaultHandler(M);
      if (!FControlStyle.Contains(csNoStdEvents))
        MouseMove(KeysToShiftState(static_cast<WORD>(M.WParam)), M.XPos(), M.YPos());
      return;
    case WM_CANCELMODE:
      // Only a control holding the capture drops it and its pending click.
      if (MouseCapture()) {
        SetMouseCapture(false);
        FControlState >> csClicked;
      }
      return;
    case CM_MOUSEENTER:
      // A non-zero LParam names a child, so only 0 is this control's own enter or leave.
      if (M.LParam == 0 && OnMouseEnter) OnMouseEnter(this);
      return;
    case CM_MOUSELEAVE:
      if (M.LParam == 0 && OnMouseLeave) OnMouseLeave(this);
      return;
    case CM_HITTEST:
      M.Result = HTCLIENT;
      return;
    case CM_MOUSEWHEEL: {
      // The low word of WParam has the key flags and the high word the signed delta; Result 1
      // tells the WM_MOUSEWHEEL handling that the wheel was used.
      TShiftState shift = KeysToShiftState(LOWORD(M.WParam));
      int delta = GET_WHEEL_DELTA_WPARAM(M.WParam);
      M.Result = DoMouseWheel(shift, delta, M.Pos()) ? 1 : 0;
      return;
    }
    case CM_ENABLEDCHANGED:
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
    case CM_TEXTCHANGED:
      Invalidate();
      return;
    case CM_VISIBLECHANGED:
      // Invalidated either way; erasing is skipped only when the control is now visible and
      // opaque, so a hidden control's area is redrawn from what lies behind it.
      InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque));
      return;
    case CM_PARENTFONTCHANGED:
      if (FParentFont && FParent) {
        // Set around the copy so the font's change callback keeps FParentFont.
        FFontChanging = true;
        FFont.Assign(FParent->Font());
        FFontChanging = false;
      }
      return;
    case CM_PARENTCOLORCHANGED:
      if (FParentColor && FParent) {
        FColor = FParent->Color();
        Perform(CM_COLORCHANGED);
        // Restored after the change message so the control goes on following its parent's color.
        FParentColor = true;
      }
      return;
    // A windowless control has no window whose position changed.
    case WM_WINDOWPOSCHANGED:
      return;
    default:
      DefaultHandler(M);
  }
}

void TControl::DefaultHandler(TMessage& M) {
  switch (M.Msg) {
    case WM_GETTEXT: {
      const std::string& t = GetText();
      char* buf = reinterpret_cast<char*>(M.LParam);
      int max = static_cast<int>(M.WParam);
      if (!buf || max <= 0) return;
      // At most WParam minus 1 bytes plus a terminator: text Hello with WParam 4 writes Hel and
      // returns 3.
      int n = std::min<int>(static_cast<int>(t.size()), max - 1);
      std::copy(t.begin(), t.begin() + n, buf);
      buf[n] = 0;
      M.Result = n;
      return;
    }
    case WM_GETTEXTLENGTH:
      M.Result = static_cast<LRESULT>(GetText().size());
      return;
    case WM_SETTEXT:
      // A null LParam stores empty text.
      FText =
          reinterpret_cast<const char*>(M.LParam) ? reinterpret_cast<const char*>(M.LParam) : "";
      M.Result = 1;
      return;
  }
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
  // Bounds are in the parent's client coordinates; TRUE asks for the background to be erased,
  // which an opaque control does not need.
  if (IsVisible && FParent && FParent->HandleAllocated()) {
    TRect r = BoundsRect();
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
    // An opaque control paints now on the parent's DC clipped to its bounds, together with the
    // windowless siblings after it in the list; any other waits for the parent's repaint, forced
    // by Update.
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
  if (!FParent) return;
  auto& l = FParent->FControls;
  // Later entries paint later and so lie on top: moving to the end brings the control forward, and
  // moving to the start sends it back.
  auto it = std::find(l.begin(), l.end(), this);
  if (it == l.end()) return;
  l.erase(it);
  if (TopMost)
    l.push_back(this);
  else
    l.insert(l.begin(), this);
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

// --- capture -------------------------------------------------------------------------------------

TControl* GetCaptureControl() {
  TControl* r = FindControl(GetCapture());
  // The OS capture names only a window; if the recorded windowless child belongs to it, that child
  // is the capture control.
  if (r && gCaptureControl && gCaptureControl->Parent() == r) r = gCaptureControl;
  return r;
}

void SetCaptureControl(TControl* Control) {
  ReleaseCapture();
  gCaptureControl = nullptr;
  if (!Control) return;
  if (auto* w = dynamic_cast<TWinControl*>(Control)) {
    SetCapture(w->Handle());
    return;
  }
  // Capture for a windowless control is taken on its parent's window; without a parent it simply
  // ends.
  if (Control->Parent()) {
    gCaptureControl = Control;
    SetCapture(Control->Parent()->Handle());
  }
}

TWinControl* FindControl(HWND Wnd) {
  return TWinControl::FindControl(Wnd);
}

TWinControl* TWinControl::FindControl(HWND Wnd) {
  if (!Wnd || !IsWindow(Wnd)) return nullptr;
  return reinterpret_cast<TWinControl*>(GetProp(Wnd, kControlProp));
}

TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled) {
  HWND w = WindowFromPoint(Pos);
  TWinControl* wc = FindControl(w);
  if (!wc) return nullptr;
  TControl* r = wc;
  TControl* c = wc->ControlAtPos(wc->ScreenToClient(Pos), AllowDisabled);
  if (c) r = c;
  return r;
}

TCustomForm* GetParentForm(TControl* Control) {
  while (Control && Control->Parent()) Control = Control->Parent();
  return dynamic_cast<TCustomForm*>(Control);
}

// --- TWinControl ---------------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
  // The brush follows the color from the start; CM_COLORCHANGED keeps them in step.
  FBrush.SetColor(FColor);
}

TWinControl::~TWinControl() {
  BeginDestroy();
  if (FParent) {
    // The owning form is told before the window and the children go.
    TCustomForm* form = GetParentForm(this);
    if (form) form->ControlDestroying(this);
  }
  // A container may have let go of this control before freeing it, so the walk up to the form
  // above can miss: no form and no screen may keep pointing at a freed control.
  for (int i = 0; i < Screen->FormCount(); ++i) Screen->Forms(i)->ForgetControl(this);
  if (Screen->ActiveControl() == this) Screen->SetActiveControlInternal(nullptr);
  // The window goes before the children are deleted; DestroyHandle takes the children's windows
  // with it.
  DestroyHandle();
  // Children are removed before being deleted, so each destructor finds FParent null and leaves
  // this control's lists alone; taking them from the end means no index shifts.
  while (ControlCount() > 0) {
    TControl* c = Controls(ControlCount() - 1);
    RemoveControl(c);
    delete c;
  }
  // Leave the parent while this is still a TWinControl: by the time the base destructor runs,
  // the dynamic type no longer says which of the parent's lists holds it.
  if (FParent) FParent->RemoveControl(this);
}

TControl* TWinControl::Controls(int Index) const {
  int n = static_cast<int>(FControls.size());
  // Windowless children take the low indices and windowed ones follow: with 2 windowless and 3
  // windowed, index 3 is FWinControls[1].
  if (Index < 0 || Index >= ControlCount()) throw EListError("Control index out of bounds");
  if (Index < n) return FControls[Index];
  return FWinControls[Index - n];
}

void TWinControl::InsertControl(TControl* AControl) {
  // A null control or one already here is ignored.
  if (!AControl || AControl->FParent == this) return;
  AControl->FParent = this;
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    FWinControls.push_back(w);
    // A windowed child also joins the tab order, at its end.
    FTabList.push_back(w);
  } else {
    FControls.push_back(AControl);
  }
  // Both messages are acted on only if the child's ParentColor and ParentFont flags are set.
  AControl->Perform(CM_PARENTCOLORCHANGED);
  AControl->Perform(CM_PARENTFONTCHANGED);
  AControl->UpdateAnchorRules();
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    // A windowed child gets a window only when the parent has one and shows, and the child is
    // visible.
    if (HandleAllocated() && w->FVisible && FShowing) w->UpdateShowing();
  } else {
    AControl->Invalidate();
  }
  AlignControl(AControl);
}

void TWinControl::RemoveControl(TControl* AControl) {
  if (!AControl || AControl->FParent != this) return;
  // A windowless child holding the capture loses it, since the capture sits on this window.
  if (gCaptureControl == AControl) SetCaptureControl(nullptr);
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    TCustomForm* form = GetParentForm(this);
    if (form) form->ControlDestroying(w);
    // The form is told before the child's window and its descendants' windows go.
    w->DestroyHandle();
    FWinControls.erase(std::remove(FWinControls.begin(), FWinControls.end(), w),
                       FWinControls.end());
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), w), FTabList.end());
  } else {
    AControl->InvalidateControl(AControl->FVisible, false);
    // A graphic child's canvas may still aim at this window's DC, so it is let go.
    if (auto* g = dynamic_cast<TGraphicControl*>(AControl)) g->ReleaseCanvas();
    FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
  }
  AControl->FParent = nullptr;
  if (!Destroying()) Realign();
}

bool TWinControl::ContainsControl(TControl* Control) {
  while (Control && Control != this) Control = Control->FParent;
  return Control == this;
}

TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls) {
  // Scanned from the highest index, so windowed children are tried before windowless ones, and
  // later, higher-stacked entries before earlier ones.
  for (int i = ControlCount() - 1; i >= 0; --i) {
    TControl* c = Controls(i);
    if (!AllowWinControls && dynamic_cast<TWinControl*>(c)) continue;
    if (!c->FVisible || !(c->FEnabled || AllowDisabled)) continue;
    TRect b = c->BoundsRect();
    if (!b.Contains(Pos)) continue;
    // CM_HITTEST gets the point relative to the child; an answer of 0 lets the point fall through
    // to controls below.
    if (c->Perform(CM_HITTEST, 0, PointToLParam(Pos - b.TopLeft())) == 0) continue;
    return c;
  }
  return nullptr;
}

void TWinControl::Broadcast(TMessage& M) {
  for (int i = 0; i < ControlCount(); ++i) {
    Controls(i)->WindowProc(M);
    // Stops at the first child that sets a non-zero result, which then stays in M.
    if (M.Result != 0) return;
  }
}

void TWinControl::EnableAlign() {
  // When the level falls to 0 or below, it is reset to 0 and the deferred layout runs.
  if (--FAlignLevel <= 0) {
    FAlignLevel = 0;
    Realign();
  }
}

void TWinControl::Realign() {
  AlignControl(nullptr);
}

void TWinControl::AlignControl(TControl* AControl) {
  // Skipped while align is disabled, while an align pass is running and during destruction.
  if (FAlignLevel > 0 || FAligning || Destroying()) return;
  TRect r = ClientRect();
  AlignControls(AControl, r);
}

void TWinControl::AdjustClientRect(TRect&) {}

namespace {
// Orders same-aligned siblings: higher top edges first for alTop, lower bottom edges first for
// alBottom, and likewise for left and right; other alignments keep list order.
bool InsertBefore(TControl* C1, TControl* C2, TAlign A) {
  switch (A) {
    case alTop:
      return C1->Top() < C2->Top();
    case alBottom:
      return C1->Top() + C1->Height() >= C2->Top() + C2->Height();
    case alLeft:
      return C1->Left() < C2->Left();
    case alRight:
      return C1->Left() + C1->Width() >= C2->Left() + C2->Width();
    default:
      return false;
  }
}
}  // namespace

void TWinControl::DoAlign(TAlign A, TRect& R, TControl* AControl) {
  std::vector<TControl*> list;
  // The control that asked for alignment goes first and so takes the outer edge, whatever its
  // position.
  if (AControl && AControl->FAlign == A && AControl->FVisible) list.push_back(AControl);
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (c->FAlign != A || !c->FVisible || c == AControl) continue;
    // Insertion sort: a control goes before the first entry that InsertBefore says it precedes.
    size_t j = 0;
    while (j < list.size() && !InsertBefore(c, list[j], A)) ++j;
    list.insert(list.begin() + static_cast<long>(j), c);
  }
  for (TControl* c : list) {
    // Each control gets the remaining rectangle with one side cut to its own size. With a client
    // rect of 0,0 to 200,100 and alTop heights 20 and 30, the first gets (0,0,200,20) and R.Top
    // becomes 20; the second gets (0,20,200,30) and R.Top becomes 50.
    int l = R.Left, t = R.Top, w = R.Width(), h = R.Height();
    if (A == alLeft || A == alRight) w = c->Width();
    if (A == alTop || A == alBottom) h = c->Height();
    switch (A) {
      case alTop:
        R.Top += h;
        break;
      case alBottom:
        R.Bottom -= h;
        t = R.Bottom;
        break;
      case alLeft:
        R.Left += w;
        break;
      case alRight:
        R.Right -= w;
        l = R.Right;
        break;
      // alClient takes the whole remaining rectangle without shrinking it.
      default:
        break;
    }
    c->SetBounds(l, t, w, h);
    // A control that kept another size (constraints) takes the room it really has.
    if (c->Width() != w || c->Height() != h) {
      // An alLeft control given 50 but held to 40 moves R.Left back by 10.
      switch (A) {
        case alTop:
          R.Top -= h - c->Height();
          break;
        case alBottom:
          R.Bottom += h - c->Height();
          break;
        case alLeft:
          R.Left -= w - c->Width();
          break;
        case alRight:
          R.Right += w - c->Width();
          break;
        default:
          break;
      }
    }
  }
}

void TWinControl::AnchorControls() {
  // Each anchored child moves by how far the adjusted client size differs from the size recorded
  // by UpdateAnchorRules.
  TRect r = ClientRect();
  AdjustClientRect(r);
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (c->FAlign != alNone || !c->FAnchorValid) continue;
    // Left and top alone is the default placement and needs no adjustment.
    if (c->FAnchors == TAnchors{akLeft, akTop}) continue;
    int dx = r.Width() - c->FAnchorParent.cx, dy = r.Height() - c->FAnchorParent.cy;
    TRect b = c->FAnchorBase;
    int l = b.Left, t = b.Top, w = b.Width(), h = b.Height();
    // With dx 50, left and right anchors widen the control by 50, right alone shifts it by 50, and
    // neither shifts it by 25 to stay centred; the vertical axis works the same way.
    if (c->FAnchors.Contains(akRight)) {
      if (c->FAnchors.Contains(akLeft))
        w += dx;
      else
        l += dx;
    } else if (!c->FAnchors.Contains(akLeft)) {
      l += dx / 2;
    }
    if (c->FAnchors.Contains(akBottom)) {
      if (c->FAnchors.Contains(akTop))
        h += dy;
      else
        t += dy;
    } else if (!c->FAnchors.Contains(akTop)) {
      t += dy / 2;
    }
    // Sizes that would go negative are held at 0.
    c->SetBounds(l, t, std::max(0, w), std::max(0, h));
  }
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  // FAligning is cleared on both exits; while it is set, children's SetBounds neither rebases
  // anchors nor requests align, and AlignControl returns.
  FAligning = true;
  try {
    AdjustClientRect(Rect);
    // Order matters: top and bottom bands span the full width, left and right fit between them,
    // and client fills what remains.
    DoAlign(alTop, Rect, AControl);
    DoAlign(alBottom, Rect, AControl);
    DoAlign(alLeft, Rect, AControl);
    DoAlign(alRight, Rect, AControl);
    DoAlign(alClient, Rect, AControl);
    AnchorControls();
  } catch (...) {
    FAligning = false;
    throw;
  }
  FAligning = false;
}

TRect TWinControl::ClientRect() {
  if (FHandle) {
    // With a window, the client area comes from it.
    TRect r;
    ::GetClientRect(FHandle, &r);
    return r;
  }
  // A top-level control without a window subtracts the frame its style would add: if the frame
  // adds 16 across, width 300 gives a client width of 284.
  if (!FParent) {
    TCreateParams p;
    CreateParams(p);
    TRect nc(0, 0, 0, 0);
    AdjustWindowRectEx(&nc, p.Style, FALSE, p.ExStyle);
    return TRect(0, 0, std::max(0, FWidth - nc.Width()), std::max(0, FHeight - nc.Height()));
  }
  return TRect(0, 0, FWidth, FHeight);
}

TPoint TWinControl::ClientOrigin() {
  if (FHandle) {
    TPoint p{0, 0};
    ::ClientToScreen(FHandle, &p);
    return p;
  }
  return TControl::ClientOrigin();
}

void TWinControl::SetClientSize(int W, int H) {
  // Keeps the frame: with bounds 300 wide and a client 284 wide, asking for 200 sets the width to
  // 216.
  TRect c = ClientRect();
  SetBounds(FLeft, FTop, FWidth - c.Width() + W, FHeight - c.Height() + H);
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  ApplyConstraints(AWidth, AHeight);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  bool sized = AWidth != FWidth || AHeight != FHeight;
  if (FHandle) {
    SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    // a window that refused the size keeps its own
    UpdateBounds();
  } else {
    // Without a window the fields are set directly and the layout work is done here.
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    if (sized) {
      Realign();
      Resize();
    }
  }
  if (!FParent || !FParent->FAligning) {
    UpdateAnchorRules();
    RequestAlign();
  }
}

void TWinControl::UpdateBounds() {
  if (!FHandle) return;
  TRect r;
  ::GetWindowRect(FHandle, &r);
  // A child window's screen position is turned into its parent's client coordinates.
  if (GetWindowLong(FHandle, GWL_STYLE) & WS_CHILD) {
    HWND p = ::GetParent(FHandle);
    TPoint tl = r.TopLeft();
    ::ScreenToClient(p, &tl);
    r = Bounds(tl.X, tl.Y, r.Width(), r.Height());
  }
  FLeft = r.Left;
  FTop = r.Top;
  FWidth = r.Width();
  FHeight = r.Height();
}

void TWinControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  TControl::SetParent(AParent);
}

void TWinControl::SetEnabled(bool Value) {
  TControl::SetEnabled(Value);
}

HWND TWinControl::Handle() {
  HandleNeeded();
  return FHandle;
}

void TWinControl::HandleNeeded() {
  if (FHandle) return;
  // The parent's window comes first, since CreateParams needs it as the owner window.
  if (FParent) FParent->HandleNeeded();
  CreateHandle();
}

void TWinControl::CreateHandle() {
  if (FHandle) return;
  CreateWnd();
  if (FParent && FHandle) {
    // keep the window stacking in step with the child list (later children on top)
    auto& l = FParent->FWinControls;
    auto it = std::find(l.begin(), l.end(), this);
    // Placed behind the first later sibling that has a window, or on top when none has.
    HWND after = HWND_TOP;
    for (auto j = it + 1; j != l.end() && it != l.end(); ++j)
      if ((*j)->FHandle) {
        after = (*j)->FHandle;
        break;
      }
    SetWindowPos(FHandle, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // Anchor bases are retaken now that ClientRect comes from the window.
  for (int i = 0; i < ControlCount(); ++i) Controls(i)->UpdateAnchorRules();
}

void TWinControl::CreateParams(TCreateParams& P) {
  P.Caption = FText;
  P.Style = WS_CHILD | WS_CLIPSIBLINGS;
  // A control accepting children clips them out of its own painting.
  if (FControlStyle.Contains(csAcceptsControls)) {
    P.Style |= WS_CLIPCHILDREN;
    P.ExStyle |= WS_EX_CONTROLPARENT;
  }
  if (!FEnabled) P.Style |= WS_DISABLED;
  if (FTabStop) P.Style |= WS_TABSTOP;
  P.X = FLeft;
  P.Y = FTop;
  P.Width = FWidth;
  P.Height = FHeight;
  P.WndParent = FParent ? FParent->Handle() : nullptr;
  // CreateWnd registers the class with InitWndProc in place of this procedure, which becomes the
  // default handler.
  P.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  P.WindowClass.lpfnWndProc = &DefWindowProc;
  P.WindowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  P.WinClassName = ClassName();
}

LRESULT TWinControl::InitWndProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
  // Runs on the new window's first message. It claims the pending control, clears the slot so no
  // other window takes it, binds the window through the property and swaps in StdWndProc for later
  // messages.
  TWinControl* c = gCreationControl;
  gCreationControl = nullptr;
  if (!c) return DefWindowProc(Wnd, Msg, W, L);
  c->FHandle = Wnd;
  SetProp(Wnd, kControlProp, reinterpret_cast<uintptr_t>(c));
  SetWindowLong(Wnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&StdWndProc));
  // The first message itself is handled normally through StdWndProc.
  return StdWndProc(Wnd, Msg, W, L);
}

LRESULT TWinControl::StdWndProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
  TWinControl* c = FindControl(Wnd);
  // Messages for a window not bound to a control get default handling.
  if (!c) return DefWindowProc(Wnd, Msg, W, L);
  TMessage m;
  m.Msg = Msg;
  m.WParam = W;
  m.LParam = L;
  // Native messages go through MainWndProc so exceptions are caught.
  c->MainWndProc(m);
  return m.Result;
}

void TWinControl::MainWndProc(TMessage& M) {
  // Exceptions stop here and go to LtHandleException.
  try {
    if (WindowProc)
      WindowProc(M);
    else
      WndProc(M);
  } catch (...) {
    LtHandleException(this);
  }
}

void TWinControl::CreateWnd() {
  TCreateParams p;
  CreateParams(p);
  // A child window needs a parent window; CreateParams supplies it unless there is no parent.
  if ((p.Style & WS_CHILD) && !p.WndParent)
    throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  FDefWndProc = p.WindowClass.lpfnWndProc ? p.WindowClass.lpfnWndProc : &DefWindowProc;
  WNDCLASS existing;
  // Each class name is registered once, with InitWndProc, so the first message binds the window;
  // the class's own procedure is kept in FDefWndProc.
  if (!GetClassInfo(nullptr, p.WinClassName.c_str(), &existing)) {
    WNDCLASS wc = p.WindowClass;
    wc.lpfnWndProc = &InitWndProc;
    wc.lpszClassName = p.WinClassName.c_str();
    RegisterClass(&wc);
  }
  // Cleared on every exit so a later window cannot claim this control.
  gCreationControl = this;
  try {
    CreateWindowHandle(p);
  } catch (...) {
    gCreationControl = nullptr;
    throw;
  }
  gCreationControl = nullptr;
  if (!FHandle) throw EOutOfResources("Error creating window");
  // If InitWndProc never ran, the window is not bound yet.
  if (!FindControl(FHandle)) {
    // the class was registered by someone else: subclass the window now
    FDefWndProc = reinterpret_cast<WNDPROC>(GetWindowLong(FHandle, GWL_WNDPROC));
    SetProp(FHandle, kControlProp, reinterpret_cast<uintptr_t>(this));
    SetWindowLong(FHandle, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&StdWndProc));
  }
  // FLastClientSize starts at the real client size, so WM_SIZE realigns only on an actual change.
  UpdateBounds();
  TRect c;
  ::GetClientRect(FHandle, &c);
  FLastClientSize = c.Size();
}

void TWinControl::CreateWindowHandle(const TCreateParams& P) {
  HWND h = CreateWindowEx(P.ExStyle, P.WinClassName.c_str(), P.Caption.c_str(), P.Style, P.X, P.Y,
                          P.Width, P.Height, P.WndParent, 0, nullptr, P.Param);
  if (h) FHandle = h;
}

void TWinControl::DestroyWnd() {
  if (!FHandle) return;
  // The text is saved first so a recreated window gets it back through CreateParams.
  FText = GetWindowTextStr(FHandle);
  ::DestroyWindow(FHandle);
  FHandle = nullptr;
}

void TWinControl::ReleaseChildCanvases() {
  // Every canvas in the subtree is let go, since each may aim at a window about to be destroyed.
  ReleaseCanvas();
  for (TControl* c : FControls)
    if (auto* g = dynamic_cast<TGraphicControl*>(c)) g->ReleaseCanvas();
  for (TWinControl* w : FWinControls) w->ReleaseChildCanvases();
}

void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  // Children's windows go first; the flag is set for the whole teardown.
  FDestroyingHandle = true;
  for (TWinControl* w : FWinControls) w->DestroyHandle();
  ReleaseChildCanvases();
  DestroyWnd();
  FShowing = false;
  FDestroyingHandle = false;
}

void TWinControl::RecreateWnd() {
  if (!FHandle) return;
  // Showing and focus are recorded before destroying. The window comes back only if it was showing
  // or the control is top-level, and it gets focus back only if it had it.
  bool showing = FShowing;
  bool focused = Focused();
  DestroyHandle();
  if (showing || !FParent) UpdateShowing();
  if (FHandle && focused) ::SetFocus(FHandle);
}

void TWinControl::UpdateShowing() {
  // Callers make sure the parent shows; a hidden control hides its window, its children keep
  // their own state for when it shows again.
  bool show = FVisible;
  // A visible control creates its window first, then updates its windowed children from a copy of
  // the list, which their handling may change.
  if (show) {
    if (!FHandle) CreateHandle();
    std::vector<TWinControl*> kids = FWinControls;
    for (TWinControl* w : kids) w->UpdateShowing();
  }
  // CM_SHOWINGCHANGED is sent only for an actual change on an existing window.
  if (FHandle && FShowing != show) {
    FShowing = show;
    Perform(CM_SHOWINGCHANGED);
  }
}

bool TWinControl::Focused() {
  return FHandle && GetFocus() == FHandle;
}

bool TWinControl::CanFocus() {
  TCustomForm* form = GetParentForm(this);
  // Every control from this one up to, but not including, the form must be visible and enabled;
  // then the form itself must be.
  for (TControl* c = this; c && c != form; c = c->FParent)
    if (!c->FVisible || !c->FEnabled) return false;
  // With no form above, the chain up to the top decides alone.
  return !form || (form->Visible() && form->Enabled());
}

void TWinControl::SetFocus() {
  TCustomForm* form = GetParentForm(this);
  // Inside a form, the form moves focus; a top-level control, or one that already has a window, is
  // focused directly.
  if (form && form != this) {
    form->FocusControl(this);
  } else if (FHandle || !FParent) {
    ::SetFocus(Handle());
  }
}

int TWinControl::TabOrder() const {
  if (!FParent) return -1;
  auto& l = FParent->FTabList;
  auto it = std::find(l.begin(), l.end(), this);
  // Position in the parent's tab list, or -1 without a parent or an entry.
  return it == l.end() ? -1 : static_cast<int>(it - l.begin());
}

void TWinControl::SetTabOrder(int v) {
  if (!FParent) return;
  auto& l = FParent->FTabList;
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
  // Removed, then reinserted at the clamped position: with [A, B, C], C with 0 gives [C, A, B],
  // and any value past the end appends.
  v = std::clamp(v, 0, static_cast<int>(l.size()));
  l.insert(l.begin() + v, this);
}

TWinControl* TWinControl::FindNextControl(TWinControl* Cur, bool GoForward, bool CheckTabStop,
                                          bool) {
  // Flatten the tab order of every windowed descendant.
  std::vector<TWinControl*> order;
  // Depth first, each windowed control before its own children, in tab-list order.
  std::function<void(TWinControl*)> collect = [&](TWinControl* p) {
    for (TWinControl* w : p->FTabList) {
      order.push_back(w);
      collect(w);
    }
  };
  collect(this);
  if (order.empty()) return nullptr;
  int n = static_cast<int>(order.size());
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (order[i] == Cur) start = i;
  for (int k = 1; k <= n; ++k) {
    // Steps around the flattened list from Cur. With 5 entries and Cur at 1, forward visits 2, 3,
    // 4, 0 and backward visits 0, 4, 3, 2. When Cur is absent, forward starts at 0 and backward at
    // the last entry.
    int i = GoForward ? (start + k) % n : ((start < 0 ? n : start) - k + 2 * n) % n;
    TWinControl* w = order[i];
    // Reaching Cur again means the loop came full circle.
    if (w == Cur) break;
    if (w->CanFocus() && (!CheckTabStop || w->FTabStop)) return w;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* Cur, bool GoForward, bool CheckTabStop) {
  TWinControl* n = FindNextControl(Cur, GoForward, CheckTabStop, false);
  if (n) n->SetFocus();
}

void TWinControl::Invalidate() {
  // Covers the whole client area, windowless children included, and is erased unless the control
  // is opaque.
  if (FHandle) InvalidateRect(FHandle, nullptr, FControlStyle.Contains(csOpaque) ? FALSE : TRUE);
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

void TWinControl::Update() {
  if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::SetZOrder(bool TopMost) {
  // A top-level control only restacks its window.
  if (!FParent) {
    if (FHandle)
      SetWindowPos(FHandle, TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return;
  }
  auto& l = FParent->FWinControls;
  auto it = std::find(l.begin(), l.end(), this);
  if (it == l.end()) return;
  l.erase(it);
  // The list order follows the window order, last being topmost, as CreateHandle assumes.
  if (TopMost)
    l.push_back(this);
  else
    l.insert(l.begin(), this);
  if (FHandle)
    SetWindowPos(FHandle, TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::SetTextInternal(std::string_view Value) {
  // With a window, the window holds the text; FText is kept too for when there is none.
  if (FHandle) {
    std::string s(Value);
    SetWindowText(FHandle, s.c_str());
  }
  FText = Value;
}

const std::string& TWinControl::GetText() {
  // Refreshed from the window on every read.
  if (FHandle) FText = GetWindowTextStr(FHandle);
  return FText;
}

void TWinControl::Notification(TComponent* AComponent, TOperation Operation) {
  TControl::Notification(AComponent, Operation);
}

void TWinControl::PaintWindow(HDC DC) {
  // The window's own painting is the default handling of WM_PAINT with the DC in WParam.
  TMessage m;
  m.Msg = WM_PAINT;
  m.WParam = reinterpret_cast<WPARAM>(DC);
  DefaultHandler(m);
}

void TWinControl::PaintControls(HDC DC, TControl* First) {
  size_t start = 0;
  // Starts at First when it is among the windowless children; otherwise all are painted.
  if (First) {
    auto it = std::find(FControls.begin(), FControls.end(), First);
    if (it != FControls.end()) start = static_cast<size_t>(it - FControls.begin());
  }
  // A copy, since painting a child may change the list; a child that left during painting is
  // skipped.
  std::vector<TControl*> list(FControls.begin() + static_cast<long>(start), FControls.end());
  for (TControl* c : list) {
    if (!c->FVisible || c->FParent != this) continue;
    if (!DC->RectVisible(c->BoundsRect())) continue;
    // Each child paints at 0,0 in its own coordinates, clipped to its size; the saved state is
    // restored before the next one.
    int saved = DC->SaveDC();
    DC->MoveWindowOrg(c->FLeft, c->FTop);
    DC->IntersectClipRect(TRect(0, 0, c->FWidth, c->FHeight));
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    DC->RestoreDC(saved);
  }
}

void TWinControl::PaintHandler(TMessage& M) {
  PAINTSTRUCT ps;
  HDC dc = reinterpret_cast<HDC>(M.WParam);
  // Without a supplied DC this begins and ends the paint itself, on both normal and exceptional
  // exit.
  bool own = dc == nullptr;
  if (own) dc = BeginPaint(Handle(), &ps);
  try {
    int saved = dc->SaveDC();
    bool any = false;
    // Opaque windowless children are cut out of the clip so the window does not paint beneath
    // them; if they cover all of it, PaintWindow is skipped.
    for (TControl* c : FControls)
      if (c->FVisible && c->FControlStyle.Contains(csOpaque)) {
        dc->ExcludeClipRect(c->BoundsRect());
        any = true;
      }
    if (!any || !dc->Clip().IsEmpty()) PaintWindow(dc);
    // The clip is restored before the children paint over the window.
    dc->RestoreDC(saved);
    PaintControls(dc, nullptr);
  } catch (...) {
    if (own) EndPaint(FHandle, &ps);
    throw;
  }
  if (own) EndPaint(FHandle, &ps);
}

void TWinControl::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_SETFOCUS: {
      TCustomForm* form = GetParentForm(this);
      // A form that refuses the control as its focused one swallows the focus message.
      if (form && form != this && !form->SetFocusedControl(this)) return;
      break;
    }
    case WM_KILLFOCUS:
      if (FControlState.Contains(csFocusing)) return;
      break;
    case WM_NCHITTEST:
      TControl::WndProc(M);
      // A transparent hit over a windowless child becomes a client hit, so this window receives
      // the mouse for it.
      if (M.Result == HTTRANSPARENT && ControlAtPos(ScreenToClient(M.Pos()), false))
        M.Result = HTCLIENT;
      return;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: {
      // Mouse messages for a windowless child go to it, in its own coordinates.
      TControl* c = nullptr;
      // While this window holds the capture, only its recorded windowless child gets the messages;
      // otherwise the child under the point does. With the child at (10, 20), a click at (15, 25)
      // reaches it as (5, 5).
      if (FHandle && GetCapture() == FHandle) {
        if (gCaptureControl && gCaptureControl->FParent == this) c = gCaptureControl;
      } else {
        c = ControlAtPos(M.Pos(), false);
      }
      if (c) {
        TPoint p = M.Pos() - c->BoundsRect().TopLeft();
        M.Result = c->Perform(M.Msg, M.WParam, PointToLParam(p));
        // A right-button release that the child left at 0 still gets default handling, with the
        // original coordinates.
        if (M.Result == 0 && FHandle && M.Msg == WM_RBUTTONUP)
          DefWindowProc(FHandle, M.Msg, M.WParam, M.LParam);
        return;
      }
      break;
    }
    case WM_CANCELMODE:
      // The windowless child holding the capture is told too.
      if (FHandle && GetCapture() == FHandle && gCaptureControl && gCaptureControl->FParent == this)
        gCaptureControl->Perform(WM_CANCELMODE);
      break;
  }
  TControl::WndProc(M);
}

void TWinControl::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_PAINT:
      // Buffered only when the system asked for the paint (no DC given) and a window exists.
      if (FDoubleBuffered && M.WParam == 0 && FHandle) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(FHandle, &ps);
        TRegion clip = dc->Clip();
        TPoint o = dc->Origin();
        clip.Offset(-o.X, -o.Y);  // client coordinates
        clip = clip.Intersect(ClientRect());
        // Only the part being repainted is buffered: a hover change repaints a row or two, and a
        // buffer the size of the whole control would be allocated, filled and copied for nothing.
        // The buffer's canvas keeps client coordinates through its window origin.
        const TRect box = clip.Bounds();
        if (!clip.IsEmpty()) {
          TPaintBuffer mem(box.Width(), box.Height(), true);
          TCanvas* mdc = mem.Bitmap().Canvas();
          // With a box from (40, 100) to (240, 130), the buffer is 200 by 30 and client point (40,
          // 100) lands on its pixel (0, 0).
          mdc->SetWindowOrg(box.Left, box.Top);
          TRegion memClip = clip;
          memClip.Offset(-box.Left, -box.Top);  // clip regions are in the buffer's pixels
          mdc->SelectClipRgn(&memClip);
          // Both parameters carry the buffer canvas, which marks the erase as the buffered one.
          Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(mdc), reinterpret_cast<LPARAM>(mdc));
          TMessage pm;
          pm.Msg = WM_PAINT;
          pm.WParam = reinterpret_cast<WPARAM>(mdc);
          try {
            PaintHandler(pm);
          } catch (...) {
            EndPaint(FHandle, &ps);
            throw;
          }
          mdc->SelectClipRgn(nullptr);
          // Only the box is copied back to the window.
          BitBlt(dc, box.Left, box.Top, box.Width(), box.Height(), mdc, box.Left, box.Top, SRCCOPY);
        }
        EndPaint(FHandle, &ps);
      } else {
        PaintHandler(M);
      }
      return;
    case WM_ERASEBKGND: {
      // A buffered control erases only the buffer; any other erase is reported done without
      // drawing.
      if (!FDoubleBuffered || M.WParam == static_cast<WPARAM>(M.LParam)) {
        auto* dc = reinterpret_cast<HDC>(M.WParam);
        dc->FillSolidRect(ClientRect(), ColorToRGB(FColor));
      }
      M.Result = 1;
      return;
    }
    case WM_SIZE: {
      // Realigns only when the client size really changed; Resize is not raised for minimizing.
      UpdateBounds();
      DefaultHandler(M);
      TRect c = ClientRect();
      if (c.Size() != FLastClientSize) {
        FLastClientSize = c.Size();
        Realign();
      }
      if (M.WParam != SIZE_MINIMIZED) Resize();
      return;
    }
    case WM_MOVE:
      UpdateBounds();
      DefaultHandler(M);
      return;
    case WM_WINDOWPOSCHANGED:
      DefaultHandler(M);
      return;
    case WM_SETFOCUS:
      DefaultHandler(M);
      DoEnter();
      return;
    case WM_KILLFOCUS:
      DefaultHandler(M);
      DoExit();
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (!DoKeyDown(M)) DefaultHandler(M);
      return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (!DoKeyUp(M)) DefaultHandler(M);
      return;
    case WM_CHAR:
      if (!DoKeyPress(M)) DefaultHandler(M);
      return;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN: {
      // Result 1 means the key was used as a navigation or dialog key; 0 lets it through to the
      // control.
      M.Result = 1;
      // CM_CHILDKEY climbs from parent to parent; a non-zero answer on the way takes the key.
      if (Perform(CM_CHILDKEY, M.WParam, reinterpret_cast<LPARAM>(this)) != 0) return;
      LRESULT mask = 0;
      switch (M.WParam) {
        case VK_TAB:
          mask = DLGC_WANTTAB;
          break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
          mask = DLGC_WANTARROWS;
          break;
        case VK_RETURN:
        case VK_EXECUTE:
        case VK_ESCAPE:
        case VK_CANCEL:
          mask = DLGC_WANTALLKEYS;
          break;
      }
      // A navigation key goes to the form only if the control claims it neither through
      // CM_WANTSPECIALKEY nor through the matching WM_GETDLGCODE bit.
      if (mask != 0 && Perform(CM_WANTSPECIALKEY, M.WParam, M.LParam) == 0 &&
          (Perform(WM_GETDLGCODE) & mask) == 0) {
        TCustomForm* form = GetParentForm(this);
        if (form && form->Perform(CM_DIALOGKEY, M.WParam, M.LParam) != 0) return;
      }
      M.Result = 0;
      return;
    }
    case CN_CHAR: {
      M.Result = 1;
      TCustomForm* form = GetParentForm(this);
      // A control without DLGC_WANTCHARS lets the form try the character first.
      if ((Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) == 0 && form &&
          form->Perform(CM_DIALOGCHAR, M.WParam, M.LParam) != 0)
        return;
      M.Result = 0;
      return;
    }
    case CM_CHILDKEY:
      if (FParent) FParent->WindowProc(M);
      return;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
      // Offered to the children until one answers non-zero.
      Broadcast(M);
      return;
    case WM_GETDLGCODE:
      DefaultHandler(M);
      return;
    case WM_MOUSEWHEEL: {
      // Wheel positions are in screen coordinates; the child under the pointer gets the wheel
      // first, then this control, then default handling.
      TPoint p = ScreenToClient(M.Pos());
      TControl* c = ControlAtPos(p, false);
      if (c && c->Perform(CM_MOUSEWHEEL, M.WParam, M.LParam) != 0) {
        M.Result = 1;
        return;
      }
      if (Perform(CM_MOUSEWHEEL, M.WParam, M.LParam) != 0) {
        M.Result = 1;
        return;
      }
      DefaultHandler(M);
      return;
    }
    case WM_SETCURSOR: {
      // Only for this window's own client area. A screen-wide cursor other than crDefault wins;
      // otherwise the windowless child under the pointer, then this control.
      if (static_cast<SHORT>(M.LParamLo()) == HTCLIENT &&
          reinterpret_cast<HWND>(M.WParam) == FHandle) {
        TCursor cur = Screen->Cursor();
        if (cur == crDefault) {
          TPoint p;
          GetCursorPos(&p);
          TControl* c = ControlAtPos(ScreenToClient(p), false);
          if (c) cur = c->FCursor;
          if (cur == crDefault) cur = FCursor;
        }
        if (cur != crDefault) {
          ::SetCursor(Screen->Cursors(cur));
          M.Result = 1;
          return;
        }
      }
      DefaultHandler(M);
      return;
    }
    case WM_NCDESTROY:
      DefaultHandler(M);
      // Unbinding stops FindControl from mapping the dead handle to this control.
      if (FHandle) RemoveProp(FHandle, kControlProp);
      FHandle = nullptr;
      FShowing = false;
      return;
    case CM_SHOWINGCHANGED:
      // Shows or hides without moving, restacking or activating.
      if (FHandle)
        SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                     (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOMOVE | SWP_NOSIZE |
                         SWP_NOZORDER | SWP_NOACTIVATE);
      return;
    case CM_VISIBLECHANGED:
      if (!FVisible && FParent) {
        // A control being hidden is reported to its form as if destroyed.
        TCustomForm* form = GetParentForm(this);
        if (form) form->ControlDestroying(this);
      }
      // Showing is updated only when the parent shows or there is no parent.
      if (!FParent || FParent->FShowing) UpdateShowing();
      return;
    case CM_ENABLEDCHANGED:
      if (FHandle) EnableWindow(FHandle, FEnabled ? TRUE : FALSE);
      Invalidate();
      return;
    case CM_COLORCHANGED:
      FBrush.SetColor(FColor);
      Invalidate();
      // Each child decides from its own ParentColor flag whether to follow.
      for (int i = 0; i < ControlCount(); ++i) Controls(i)->Perform(CM_PARENTCOLORCHANGED);
      return;
    case CM_FONTCHANGED:
      Invalidate();
      for (int i = 0; i < ControlCount(); ++i) Controls(i)->Perform(CM_PARENTFONTCHANGED);
      return;
    case CM_TEXTCHANGED:
      return;
    case CM_INVALIDATE:
      Invalidate();
      return;
  }
  TControl::Dispatch(M);
}

void TWinControl::DefaultHandler(TMessage& M) {
  if (FHandle) {
    // With a window, the class's own procedure kept by CreateWnd answers; without one, the
    // windowless text handling does.
    M.Result = CallWindowProc(FDefWndProc ? FDefWndProc : &DefWindowProc, FHandle, M.Msg, M.WParam,
                              M.LParam);
    return;
  }
  TControl::DefaultHandler(M);
}

namespace {

// Hands the key in the message to Handler, writes back what the handler left
// and reports whether it swallowed the key (set it to 0).
template <class TKey, class THandler>
bool CallKeyHandler(TMessage& M, THandler&& Handler) {
  TKey key = static_cast<TKey>(M.WParam);
  // The handler may change the key or set it to 0: a KeyDown that sets VK_RETURN to 0 makes this
  // return true, and the caller skips default handling.
  Handler(key);
  M.WParam = static_cast<WPARAM>(key);
  return key == 0;
}

}  // namespace

// A form that previews keys sees them before the focused control does.
bool TWinControl::PreviewedByForm(TMessage& M, bool (TCustomForm::*Handler)(TMessage&)) {
  TCustomForm* form = GetParentForm(this);
  // True only when the form previews keys, is not this control, and its handler consumes the key.
  return form && form != this && form->KeyPreview() && (form->*Handler)(M);
}

bool TWinControl::DoKeyDown(TMessage& M) {
  if (PreviewedByForm(M, &TCustomForm::DoKeyDown)) return true;
  // csNoStdEvents leaves the key to default handling without raising key events.
  if (FControlStyle.Contains(csNoStdEvents)) return false;
  return CallKeyHandler<WORD>(M, [&](WORD& Key) { KeyDown(Key, KeyDataToShiftState(M.LParam)); });
}

bool TWinControl::DoKeyUp(TMessage& M) {
  if (PreviewedByForm(M, &TCustomForm::DoKeyUp)) return true;
  if (FControlStyle.Contains(csNoStdEvents)) return false;
  return CallKeyHandler<WORD>(M, [&](WORD& Key) { KeyUp(Key, KeyDataToShiftState(M.LParam)); });
}

bool TWinControl::DoKeyPress(TMessage& M) {
  if (PreviewedByForm(M, &TCustomForm::DoKeyPress)) return true;
  if (FControlStyle.Contains(csNoStdEvents)) return false;
  return CallKeyHandler<char32_t>(M, [&](char32_t& Key) { KeyPress(Key); });
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}
void TWinControl::KeyUp(WORD& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}
void TWinControl::KeyPress(char32_t& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}
void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}
void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

// --- TGraphicControl
// -------------------------------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::ReleaseCanvas() {
  if (!FPainting) FCanvas->SetTarget(nullptr);
}

TCanvas* TGraphicControl::Canvas() {
  // While painting, the canvas already aims at the paint DC and is returned unchanged.
  if (FPainting) return FCanvas.get();
  if (FParent && FParent->HandleAllocated() && FParent->Showing()) {
    HDC dc = GetDC(FParent->Handle());
    // Outside painting, the parent's DC is moved to the control's top-left and clipped to its
    // size.
    dc->MoveWindowOrg(FLeft, FTop);
    dc->IntersectClipRect(TRect(0, 0, FWidth, FHeight));
    FCanvas->AdoptDC(*dc);
    ReleaseDC(FParent->Handle(), dc);
  } else if (!FCanvas->Target()) {
    FCanvas->SetTarget(&ScratchSurface());
    TRegion none;
    FCanvas->SetSystemClip(&none);
  }
  return FCanvas.get();
}

void TGraphicControl::Dispatch(TMessage& M) {
  if (M.Msg == WM_PAINT) {
    auto* dc = reinterpret_cast<HDC>(M.WParam);
    // Windowless controls paint only on a DC their parent supplies, so a paint without one is
    // dropped.
    if (!dc) return;
    FCanvas->AdoptDC(*dc);
    // FPainting keeps Canvas and ReleaseCanvas from retargeting during Paint; on both exits the
    // canvas is detached.
    FPainting = true;
    try {
      Paint();
    } catch (...) {
      FPainting = false;
      FCanvas->SetTarget(nullptr);
      throw;
    }
    FPainting = false;
    FCanvas->SetTarget(nullptr);
    return;
  }
  TControl::Dispatch(M);
}

// --- TCustomControl
// --------------------------------------------------------------------------------

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {}

TCustomControl::~TCustomControl() {
  // the window goes before the canvas that may point into its pixels
  DestroyHandle();
}

void TCustomControl::ReleaseCanvas() {
  if (!FPainting) FCanvas->SetTarget(nullptr);
}

TCanvas* TCustomControl::Canvas() {
  if (FPainting) return FCanvas.get();
  // Only a showing window is drawn on directly.
  if (FHandle && FShowing) {
    HDC dc = GetDC(FHandle);
    FCanvas->AdoptDC(*dc);
    ReleaseDC(FHandle, dc);
  } else if (!FCanvas->Target()) {
    FCanvas->SetTarget(&ScratchSurface());
    TRegion none;
    FCanvas->SetSystemClip(&none);
  }
  return FCanvas.get();
}

void LtPaintThroughCanvas(TCanvas& Canvas, HDC DC, bool& Painting,
                          const std::function<void()>& Paint) {
  // The canvas is detached on both normal and exceptional exit, so it never keeps aiming at a DC
  // after painting.
  Canvas.AdoptDC(*DC);
  Painting = true;
  try {
    Paint();
  } catch (...) {
    Painting = false;
    Canvas.SetTarget(nullptr);
    throw;
  }
  Painting = false;
  Canvas.SetTarget(nullptr);
}

void TCustomControl::PaintWindow(HDC DC) {
  LtPaintThroughCanvas(*FCanvas, DC, FPainting, [this] { Paint(); });
}
