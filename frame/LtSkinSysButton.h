#pragma once
// The skinned frame's system buttons: close, minimise, maximise / restore.
#include <string>

#include "controls/LtSkinCtrlBase.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

// A system button: 0 close, 1 minimise, 2 maximise / restore.
class TLtSkinSysButton : public TLtGraphicControl {
 public:
  TLtSkinSysButton(TComponent* AOwner, int AKind);
  std::string ClassName() const override { return "TLtSkinSysButton"; }

  int Kind() const { return FKind; }
  bool Hot() const { return FHot; }
  bool Pressed() const { return FPressed; }
  void Dispatch(TMessage& Message) override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  int FKind;
  bool FHot = false;
  bool FPressed = false;
};
