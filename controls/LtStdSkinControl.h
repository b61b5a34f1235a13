#pragma once
// The skinned panel: a windowed container with a one-pixel frame in the
// non-client area, optionally cut corners, and a background in the skin's
// colours, repainted whenever the skin is recoloured.
#include "controls/LtSkinCtrlBase.h"

class TLtPanel : public TLtCustomcontrol {
 public:
  explicit TLtPanel(TComponent* AOwner);
  std::string ClassName() const override { return "TLtPanel"; }

  // Cut corners, and children kept one pixel inside the client area.
  bool ClipRgn() const { return FClipRgn; }
  void SetClipRgn(bool Value);
  bool ShowFrame() const { return FShowFrame; }
  void SetShowFrame(bool Value);
  // The frame colour when the skin's is not used.
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor Value);
  // Frame and background from the skin instead of FrameColor and Color.
  bool UseSkinFrame() const { return FUseSkinFrame; }
  void SetUseSkinFrame(bool Value);

  // The colours the panel paints with now.
  TColor CurrentFrameColor();
  TColor CurrentBackColor();

  void AdjustClientRect(TRect& Rect) override;

 protected:
  void CreateWnd() override;
  void Paint() override;
  void WndProc(TMessage& Message) override;
  void WMSkinChange(TMessage& Message) override;

 private:
  void WMNCCalcSize(TMessage& Message);
  void WMNCPaint(TMessage& Message);
  void WMSize(TMessage& Message);
  void CMBorderChanged(TMessage& Message);
  // The window's outline: an octagon with cut corners, or the rectangle.
  void UpdateShape();
  void InvalidateClient();

  bool FClipRgn = true;
  bool FShowFrame = true;
  TColor FFrameColor = 9785600;  // RGB 0, 81, 149
  bool FUseSkinFrame = true;
};
