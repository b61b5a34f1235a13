#pragma once
// The skinned frame's side bars and bottom bar, which also size the window from its edges.
#include <string>

#include "controls/LtSkinCtrlBase.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

class TLtFrmSkin;

// A side bar (alLeft, alRight) or the bottom bar (alBottom); its role follows from its alignment.
class TLtSkinBar : public TLtGraphicControl {
 public:
  TLtSkinBar(TComponent* AOwner, TCustomForm* AForm, TLtFrmSkin* AFrmSkin);
  std::string ClassName() const override { return "TLtSkinBar"; }

  // Side bars: the sizing cursor while the window can be sized from here, else the default.
  void UpdateCursor();

 protected:
  void Paint() override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  friend class TLtFrmSkin;
  int TitleLeftR();
  bool SizingAllowed();
  void PaintTallBottom(TCanvas* C, int W, int H);

  TCustomForm* FForm;
  TLtFrmSkin* FFrmSkin;
  int FTitleLeftR = 0;  // 0 = not read yet
};
