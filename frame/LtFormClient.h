#pragma once
// A form's client area painted with the skin's client background.
#include <string>

#include "controls/LtSkinCtrlBase.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

// A client-area container painted with the skin's client background.
class LtFormClient : public TLtCustomcontrol {
 public:
  explicit LtFormClient(TComponent* AOwner);
  std::string ClassName() const override { return "LtFormClient"; }

 protected:
  void Paint() override;
  void WMSkinChange(TMessage& Message) override;
};

// Paints the skin's client background over R of a canvas: an 18-pixel gradient strip at the top
// of R, then the client fill below it.
void LtPaintClientBackground(TLtControlSkinManager* Part, TCanvas* Canvas, const TRect& R);
