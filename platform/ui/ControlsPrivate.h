#pragma once
// What the control family's sources share and nothing else sees.

#include <algorithm>
#include <vector>

#include "platform/ui/Controls.h"

namespace ctl {

// The windowless control that holds the mouse through its parent's captured window.
extern TControl* gCaptureControl;

// The window property that leads from a window back to its control.
inline constexpr const char* kControlProp = "LtControl";

// Moves Item to the top (the end) or the bottom (the front) of a back-to-front list; false when
// the list does not hold it.
template <class T>
bool MoveInStack(std::vector<T*>& List, T* Item, bool TopMost) {
  auto it = std::find(List.begin(), List.end(), Item);
  if (it == List.end()) return false;
  List.erase(it);
  if (TopMost)
    List.push_back(Item);
  else
    List.insert(List.begin(), Item);
  return true;
}

}  // namespace ctl
