#pragma once
// Dragging a skinned form by its title with the headless driver, as a person does: the title
// grabbed 100 pixels from the window's left (15 down), the pointer moved to (X, Y) in two moves
// inside the layer's move loop, then released.
#include "frame/LtFrmSkin.h"
#include "platform/backend/headless/TestDriver.h"

inline void DragTitleTo(TLtTestDriver& Driver, TLtFrmSkin* Skin, int X, int Y) {
  Driver.MoveTo(Skin->Title(), 100, 15);
  TPoint from = Driver.ScreenPoint(Skin->Title(), 100, 15);
  Driver.WhenWaiting([=, &Driver] { Driver.MoveTo((from.X + X) / 2, (from.Y + Y) / 2); });
  Driver.WhenWaiting([=, &Driver] { Driver.MoveTo(X, Y); });
  Driver.WhenWaiting([&Driver] { Driver.Release(); });
  Driver.Press();
}
