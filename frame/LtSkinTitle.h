#pragma once
// The skinned frame's title bar: icon, caption, system buttons' place, and the top edge and
// corners for sizing; dragging it moves the window.
#include <string>

#include "controls/LtSkinCtrlBase.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

class TLtFrmSkin;

// The title bar: icon, caption, and the top edge and corners for sizing.
class TLtSkinTitle : public TLtGraphicControl {
 public:
  TLtSkinTitle(TComponent* AOwner, TCustomForm* AForm, TLtFrmSkin* AFrmSkin);
  std::string ClassName() const override { return "TLtSkinTitle"; }

  // Where the caption is drawn (title coordinates).
  const TRect& CaptionRect() const { return FCaptionRect; }
  void SetCaptionRect(const TRect& R) { FCaptionRect = R; }
  bool DragEnabled() const { return FDragEnabled; }

 protected:
  void Paint() override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DblClick() override;

 private:
  friend class TLtFrmSkin;
  int TitleLeftR();
  bool SizingAllowed();

  TCustomForm* FForm;
  TLtFrmSkin* FFrmSkin;
  TRect FCaptionRect;
  int FTitleLeftR = 0;  // 0 = not read yet
  bool FDragEnabled = true;
};
