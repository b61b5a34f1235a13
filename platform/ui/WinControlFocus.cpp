// Keyboard focus and tab order among windowed controls.
#include "platform/ui/Controls.h"

#include <algorithm>

#include "platform/ui/Forms.h"

bool TWinControl::Focused() {
  return FHandle && GetFocus() == FHandle;
}

bool TWinControl::CanFocus() {
  TCustomForm* form = GetParentForm(this);
  // Walks from this control up to its form, not including the form. Any hidden or disabled level
  // makes the control unfocusable.
  for (TControl* c = this; c && c != form; c = c->FParent)
    if (!c->FVisible || !c->FEnabled) return false;
  return !form || (form->Visible() && form->Enabled());
}

void TWinControl::SetFocus() {
  TCustomForm* form = GetParentForm(this);
  // Inside a form, the form does the focusing. A top-level control, or one that already has a
  // window, calls the system. A child with neither a form nor a window is left alone.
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
  return it == l.end() ? -1 : static_cast<int>(it - l.begin());
}

void TWinControl::SetTabOrder(int v) {
  if (!FParent) return;
  auto& l = FParent->FTabList;
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
  // The control is removed first, then v is clamped to the remaining size. For example, in a list
  // of three others, -5 puts it first and 99 puts it at index 3.
  v = std::clamp(v, 0, static_cast<int>(l.size()));
  l.insert(l.begin() + v, this);
}

TWinControl* TWinControl::FindNextControl(TWinControl* Cur, bool GoForward, bool CheckTabStop,
                                          bool) {
  // Flatten the tab order of every windowed descendant.
  std::vector<TWinControl*> order;
  // Depth-first: each child comes just before its own descendants.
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
    // Backward from no current control, start -1 counts as n, so k=1 lands on n-1. For example,
    // with n=4 and start=1, backward gives index 0 and forward gives index 2.
    int i = GoForward ? (start + k) % n : ((start < 0 ? n : start) - k + 2 * n) % n;
    TWinControl* w = order[i];
    // Stops on reaching Cur again or after one full lap, so Cur itself is never returned.
    if (w == Cur) break;
    if (w->CanFocus() && (!CheckTabStop || w->FTabStop)) return w;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* Cur, bool GoForward, bool CheckTabStop) {
  TWinControl* n = FindNextControl(Cur, GoForward, CheckTabStop, false);
  if (n) n->SetFocus();
}
