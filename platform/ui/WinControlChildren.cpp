// A windowed control's children: the child lists, hit-testing among them, alignment and
// anchors.
#include "platform/ui/Controls.h"

#include <algorithm>

#include "platform/ui/ControlsPrivate.h"
#include "platform/ui/Forms.h"

using ctl::gCaptureControl;

// Non-windowed children come first in the index order, then windowed ones; with 2 graphic and 3
// windowed children, index 3 is FWinControls[1]. Any index outside that range throws.
TControl* TWinControl::Controls(int Index) const {
  int n = static_cast<int>(FControls.size());
  if (Index < 0 || Index >= ControlCount()) throw EListError("Control index out of bounds");
  if (Index < n) return FControls[Index];
  return FWinControls[Index - n];
}

void TWinControl::InsertControl(TControl* AControl) {
  // A null control, or one that is already a child of this control, is ignored.
  if (!AControl || AControl->FParent == this) return;
  AControl->FParent = this;
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    FWinControls.push_back(w);
    // Windowed children are also appended to the end of the tab order.
    FTabList.push_back(w);
  } else {
    FControls.push_back(AControl);
  }
  // The child takes the parent's colour and font, and its anchor rules are recorded, before it is
  // aligned.
  AControl->Perform(CM_PARENTCOLORCHANGED);
  AControl->Perform(CM_PARENTFONTCHANGED);
  AControl->UpdateAnchorRules();
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    // A windowed child's window is shown only when this control has a handle, the child is visible
    // and this control is showing.
    if (HandleAllocated() && w->FVisible && FShowing) w->UpdateShowing();
  } else {
    AControl->Invalidate();
  }
  AlignControl(AControl);
}

void TWinControl::RemoveControl(TControl* AControl) {
  if (!AControl || AControl->FParent != this) return;
  // Capture is released if the removed control holds it.
  if (gCaptureControl == AControl) SetCaptureControl(nullptr);
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    TCustomForm* form = GetParentForm(this);
    // The form is told before the child's handle is destroyed.
    if (form) form->ControlDestroying(w);
    w->DestroyHandle();
    FWinControls.erase(std::remove(FWinControls.begin(), FWinControls.end(), w),
                       FWinControls.end());
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), w), FTabList.end());
  } else {
    AControl->InvalidateControl(AControl->FVisible, false);
    if (auto* g = dynamic_cast<TGraphicControl*>(AControl)) g->ReleaseCanvas();
    FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
  }
  AControl->FParent = nullptr;
  // There is no realignment while this control is being destroyed.
  if (!Destroying()) Realign();
}

bool TWinControl::ContainsControl(TControl* Control) {
  while (Control && Control != this) Control = Control->FParent;
  return Control == this;
}

TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls) {
  // The search runs from the last index back, so windowed children, and later children, win over
  // earlier ones. CM_HITTEST gets the point relative to the child, and a result of 0 lets the
  // point fall through to controls below.
  for (int i = ControlCount() - 1; i >= 0; --i) {
    TControl* c = Controls(i);
    if (!AllowWinControls && dynamic_cast<TWinControl*>(c)) continue;
    if (!c->FVisible || !(c->FEnabled || AllowDisabled)) continue;
    TRect b = c->BoundsRect();
    if (!b.Contains(Pos)) continue;
    if (c->Perform(CM_HITTEST, 0, PointToLParam(Pos - b.TopLeft())) == 0) continue;
    return c;
  }
  return nullptr;
}

void TWinControl::Broadcast(TMessage& M) {
  for (int i = 0; i < ControlCount(); ++i) {
    Controls(i)->WindowProc(M);
    // Stops at the first child that sets a nonzero Result.
    if (M.Result != 0) return;
  }
}

void TWinControl::EnableAlign() {
  // Calls nest, the level never drops below 0, and the realignment happens only when the outermost
  // call ends.
  if (--FAlignLevel <= 0) {
    FAlignLevel = 0;
    Realign();
  }
}

void TWinControl::Realign() {
  AlignControl(nullptr);
}

void TWinControl::AlignControl(TControl* AControl) {
  // FAligning stops the re-entry that children's SetBounds calls would otherwise cause.
  if (FAlignLevel > 0 || FAligning || Destroying()) return;
  TRect r = ClientRect();
  AlignControls(AControl, r);
}

// This base version leaves the rect unchanged.
void TWinControl::AdjustClientRect(TRect&) {}

namespace {
// Orders the children by their current position: for top, a smaller top comes first; for bottom, a
// lower bottom edge comes first, and with ">=" on ties the newer one goes before.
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
  // The control that triggered alignment takes the first slot in its list, ahead of the sorted
  // ones.
  if (AControl && AControl->FAlign == A && AControl->FVisible) list.push_back(AControl);
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (c->FAlign != A || !c->FVisible || c == AControl) continue;
    size_t j = 0;
    while (j < list.size() && !InsertBefore(c, list[j], A)) ++j;
    list.insert(list.begin() + static_cast<long>(j), c);
  }
  for (TControl* c : list) {
    // Each control gets the rest of R, keeping its own width for left and right or its own height
    // for top and bottom, and R shrinks by that size. For example, in R = (0, 0, 200, 100), alTop
    // controls of heights 20 and 30 go to tops 0 and 20, leaving R.Top at 50.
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
      default:
        break;
    }
    c->SetBounds(l, t, w, h);
    // A control that kept another size (constraints) takes the room it really has.
    if (c->Width() != w || c->Height() != h) {
      // For example, an alLeft control given w = 50 that keeps a width of 40 moves R.Left back by
      // 10.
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
  TRect r = ClientRect();
  AdjustClientRect(r);
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (c->FAlign != alNone || !c->FAnchorValid) continue;
    // Controls anchored left and top keep their bounds, so they are skipped.
    if (c->FAnchors == TAnchors{akLeft, akTop}) continue;
    // dx and dy are the change in client size since the anchor base was recorded. With dx = 40,
    // right plus left stretches the width by 40, right alone moves the control 40, and neither
    // moves it 20, keeping it centred.
    int dx = r.Width() - c->FAnchorParent.cx, dy = r.Height() - c->FAnchorParent.cy;
    TRect b = c->FAnchorBase;
    int l = b.Left, t = b.Top, w = b.Width(), h = b.Height();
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
    // A shrinking client area can make sizes negative, so they are clamped to 0.
    c->SetBounds(l, t, std::max(0, w), std::max(0, h));
  }
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  // Alignment runs in the order top, bottom, left, right, client, then anchors. FAligning is
  // cleared even when an exception escapes, so a later alignment is not blocked.
  FAligning = true;
  try {
    AdjustClientRect(Rect);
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
