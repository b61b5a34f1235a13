// Mouse capture for windowed and windowless controls, and finding the control behind a window
// or a screen point.
#include "platform/ui/Controls.h"
#include "platform/ui/ControlsPrivate.h"
#include "platform/ui/Forms.h"

// Set only while a windowless control holds the capture: the OS capture then sits on its parent's
// window, and this says which child it is for.
TControl* ctl::gCaptureControl = nullptr;

using ctl::gCaptureControl;
using ctl::kControlProp;

bool TControl::MouseCapture() {
  return GetCaptureControl() == this;
}

void TControl::SetMouseCapture(bool Value) {
  if (MouseCapture() == Value) return;
  SetCaptureControl(Value ? this : nullptr);
}

TControl* GetCaptureControl() {
  TControl* r = FindControl(GetCapture());
  // The OS knows only the window; when the recorded windowless child belongs to that window, that
  // child is the capturing control.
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
  // A windowless control without a parent has no window to capture through, so the capture simply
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
  // The control pointer was stored as a window property when the window was created or subclassed.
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
