#pragma once
// What the control family's sources share and nothing else sees.

#include "platform/ui/Controls.h"

namespace ctl {

// The windowless control that holds the mouse through its parent's captured window.
extern TControl* gCaptureControl;

// The window property that leads from a window back to its control.
inline constexpr const char* kControlProp = "LtControl";

}  // namespace ctl
