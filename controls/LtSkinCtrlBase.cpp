#include "controls/LtSkinCtrlBase.h"

#include <algorithm>
#include <vector>

#include "platform/ui/Backend.h"
#include "platform/ui/WindowSystem.h"

namespace {

// Height of the client strip a skin change repaints by default.
constexpr int kSkinStripHeight = 18;

void Unregister(TLtControlSkinManager* part, TControl* control) {
  if (part != nullptr) part->UnregisterControl(control);
}

// The popups on the screen, oldest first. The newest holds the popup grab: a press anywhere
// else on the desktop, on another program or on the desktop itself, reaches us even while
// another program is the active one (a tray menu opened from the panel), and closes them.
std::vector<TLtPopUpControl*> gOpenPopups;

// Such a press arrives as the button's message addressed to no window of ours, the way a
// click on a window of another program would look: every open popup's hook sees it.
void PostOutsidePress(LtPointerButton Button, TPoint Screen) {
  static const UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  PostMessage(nullptr, kDown[static_cast<int>(Button)], 0, PointToLParam(Screen));
}

void UpdatePopupGrab() {
  ILtBackend* backend = LtGetBackend();
  if (backend == nullptr) return;
  LtSurface surface = 0;
  for (auto it = gOpenPopups.rbegin(); it != gOpenPopups.rend() && surface == 0; ++it)
    if ((*it)->HandleAllocated()) surface = LtSurfaceOfWindow((*it)->Handle());
  backend->SetPopupGrab(surface, surface ? ILtBackend::LtOutsidePress(PostOutsidePress) : nullptr);
}

void ForgetOpenPopup(TLtPopUpControl* popup) {
  auto it = std::find(gOpenPopups.begin(), gOpenPopups.end(), popup);
  if (it == gOpenPopups.end()) return;
  gOpenPopups.erase(it);
  UpdatePopupGrab();
}

}  // namespace

// --- TLtGraphicControl -------------------------------------------------------------

TLtGraphicControl::TLtGraphicControl(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetControlStyle(ControlStyle() + csOpaque);
}

TLtGraphicControl::~TLtGraphicControl() {
  Unregister(FSkinManager, this);
}

void TLtGraphicControl::UseSkinPart(std::string_view PartName) {
  FSkinManager = SkinManagers.GetPart(PartName, this);
}

// --- TLtCustomcontrol ------------------------------------------------------------------

TLtCustomcontrol::TLtCustomcontrol(TComponent* AOwner) : TCustomControl(AOwner) {}

TLtCustomcontrol::~TLtCustomcontrol() {
  Unregister(FSkinManager, this);
}

void TLtCustomcontrol::UseSkinPart(std::string_view PartName) {
  FSkinManager = SkinManagers.GetPart(PartName, this);
}

void TLtCustomcontrol::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  LtNoRedrawOnResize(Params);
}

void TLtCustomcontrol::InvalidateFrame() {
  if (!HandleAllocated()) return;
  const int w = Width(), h = Height();
  const TRect strips[] = {
      Rect(0, 0, 4, h),          // left
      Rect(4, h - 3, w - 2, h),  // bottom
      Rect(4, 0, w - 1, 4),      // top
      Rect(w - 2, 4, w, h),      // right
  };
  for (const TRect& r : strips) InvalidateRect(Handle(), &r, false);
}

void TLtCustomcontrol::WMSkinChange(TMessage&) {
  if (!HandleAllocated()) return;
  TRect strip = Rect(0, 0, ClientWidth(), kSkinStripHeight);
  InvalidateRect(Handle(), &strip, false);
}

void TLtCustomcontrol::WMWindowPosChanged(TMessage& Message) {
  const auto* pos = reinterpret_cast<const WINDOWPOS*>(Message.LParam);
  // The frame strips move with the edges: repaint when the control grows
  // taller or changes its width.
  if (pos != nullptr && !(pos->flags & SWP_NOSIZE) && HandleAllocated() &&
      (pos->cy > Height() || pos->cx != Width()))
    InvalidateRect(Handle(), nullptr, true);
}

void TLtCustomcontrol::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SKINCHANGE:
      WMSkinChange(Message);
      return;
    case WM_WINDOWPOSCHANGED:
      WMWindowPosChanged(Message);
      break;
    default:
      break;
  }
  TCustomControl::WndProc(Message);
}

// --- TLtPopUpControl -------------------------------------------------------------------

TLtPopUpControl::TLtPopUpControl(TComponent* AOwner) : TCustomControl(AOwner) {
  FHook = new TApplicationEvents(this);
  FHook->OnMessage = [this](MSG& Msg, bool& Handled) { HookMessage(Msg, Handled); };
  FHook->OnDeactivate = [this](TObject* Sender) { HookDeactivate(Sender); };
  SetControlStyle(ControlStyle() + csAcceptsControls + csNoDesignVisible + csReplicatable -
                  csSetCaption);
}

TLtPopUpControl::~TLtPopUpControl() {
  // The hook must not call back into a popup that is half destroyed.
  FHook->OnMessage = nullptr;
  FHook->OnDeactivate = nullptr;
  ForgetOpenPopup(this);
}

void TLtPopUpControl::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  if (!FPopupMode) return;
  Params.Style = WS_POPUP;
  Params.ExStyle = WS_EX_TOOLWINDOW;  // no taskbar button
  Params.WindowClass.style |= CS_SAVEBITS | CS_BYTEALIGNWINDOW;
}

void TLtPopUpControl::ShowPopup(int X, int Y) {
  if (ComponentState() & csDesigning) return;
  SetWindowPos(Handle(), HWND_TOPMOST, X, Y, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE);
  FPopupPos =
      FPopupMode || Parent() == nullptr ? Point(X, Y) : Parent()->ClientToScreen(Point(X, Y));
  SetVisible(true);
  if (FPopupMode) {
    auto it = std::find(gOpenPopups.begin(), gOpenPopups.end(), this);
    if (it != gOpenPopups.end()) gOpenPopups.erase(it);
    gOpenPopups.push_back(this);
    UpdatePopupGrab();
  }
}

void TLtPopUpControl::HidePopup() {
  if (HandleAllocated())
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  SetVisible(false);
  ForgetOpenPopup(this);
}

void TLtPopUpControl::WndProc(TMessage& Message) {
  if (Message.Msg == WM_MOUSEACTIVATE) {
    // Clicking a popup never activates it: the owner keeps the focus.
    Message.Result = MA_NOACTIVATE;
    return;
  }
  TCustomControl::WndProc(Message);
}

void TLtPopUpControl::HookMessage(MSG& Msg, bool&) {
  if (!FPopupMode) return;
  if (Msg.message != WM_NCLBUTTONDOWN && Msg.message != WM_LBUTTONDOWN &&
      Msg.message != WM_RBUTTONDOWN)
    return;
  if (!HandleAllocated() || Msg.hwnd == Handle() || !Visible()) return;
  // A click on another window of the same kind (a sub-menu) keeps this one. A press the popup
  // grab took from another program comes addressed to no window, whose class is none of ours.
  if (!SameText(GetClassNameStr(Msg.hwnd), GetClassNameStr(Handle()))) HidePopup();
}

void TLtPopUpControl::HookDeactivate(TObject*) {
  if (FPopupMode && Visible()) HidePopup();
}

// --- TLtSkinPopUpControl -------------------------------------------------------------------

TLtSkinPopUpControl::TLtSkinPopUpControl(TComponent* AOwner) : TLtPopUpControl(AOwner) {}

TLtSkinPopUpControl::~TLtSkinPopUpControl() {
  Unregister(FSkinManager, this);
}

void TLtSkinPopUpControl::UseSkinPart(std::string_view PartName) {
  FSkinManager = SkinManagers.GetPart(PartName, this);
}
