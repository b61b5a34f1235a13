// TWinControl: construction, bounds kept in step with the window, text, invalidation and
// stacking among windowed siblings.
#include "platform/ui/Controls.h"

#include <algorithm>

#include "platform/ui/ControlsPrivate.h"
#include "platform/ui/Forms.h"

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
  FBrush.SetColor(FColor);
}

TWinControl::~TWinControl() {
  BeginDestroy();
  if (FParent) {
    TCustomForm* form = GetParentForm(this);
    if (form) form->ControlDestroying(this);
  }
  // A container may have let go of this control before freeing it, so the walk up to the form
  // above can miss: no form and no screen may keep pointing at a freed control.
  for (int i = 0; i < Screen->FormCount(); ++i) Screen->Forms(i)->ForgetControl(this);
  if (Screen->ActiveControl() == this) Screen->SetActiveControlInternal(nullptr);
  DestroyHandle();
  while (ControlCount() > 0) {
    TControl* c = Controls(ControlCount() - 1);
    RemoveControl(c);
    delete c;
  }
  // Leave the parent while this is still a TWinControl: by the time the base destructor runs,
  // the dynamic type no longer says which of the parent's lists holds it.
  if (FParent) FParent->RemoveControl(this);
}

TRect TWinControl::ClientRect() {
  if (FHandle) {
    TRect r;
    ::GetClientRect(FHandle, &r);
    return r;
  }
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

void TWinControl::Invalidate() {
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
  if (FParent && !ctl::MoveInStack(FParent->FWinControls, this, TopMost)) return;
  if (FHandle)
    SetWindowPos(FHandle, TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::SetTextInternal(std::string_view Value) {
  if (FHandle) {
    std::string s(Value);
    SetWindowText(FHandle, s.c_str());
  }
  FText = Value;
}

const std::string& TWinControl::GetText() {
  if (FHandle) FText = GetWindowTextStr(FHandle);
  return FText;
}

void TWinControl::Notification(TComponent* AComponent, TOperation Operation) {
  TControl::Notification(AComponent, Operation);
}
