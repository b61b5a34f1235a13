#pragma once
// The horizontal colour slider: a six-pixel track filled with the hue
// spectrum or a two-colour gradient, and the skin's thumb that the user drags.
// The colour-scheme panels use three of them for hue, saturation and
// brightness.
#include "controls/LtSkinCtrlBase.h"
#include "platform/ui/Controls.h"

// What the track shows. The ordinals are stored in form files: keep the order.
enum TLtHSVStyle {
  HSV_None,  // gradient from StartColor to EndColor
  HSV_H,     // the hue spectrum; the range becomes 0..359
  HSV_SV,    // the gradient again; the range becomes 0..255
};

class TLtTrackBar : public TLtGraphicControl {
 public:
  explicit TLtTrackBar(TComponent* AOwner);
  std::string ClassName() const override { return "TLtTrackBar"; }

  TLtHSVStyle HSVStyle() const { return FHSVStyle; }
  void SetHSVStyle(TLtHSVStyle Value);
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor Value);
  TColor StartColor() const { return FStartColor; }
  void SetStartColor(TColor Value);
  TColor EndColor() const { return FEndColor; }
  void SetEndColor(TColor Value);
  int Max() const { return FMax; }
  void SetMax(int Value);
  int Min() const { return FMin; }
  void SetMin(int Value);
  int Position() const { return FPosition; }
  // Clamped to Min..Max; raises OnChange only when the value really changes.
  void SetPosition(int Value);

  // x of the thumb's centre in client coordinates.
  int ThumbCentre() const { return FThumbCentre; }

  void SetParent(TWinControl* AParent) override;

  TNotifyEvent OnChange;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Resize() override;

 private:
  int ThumbWidth() const;
  int ThumbHeight() const;
  void PlaceThumb();
  void RepaintIfPlaced();
  void PaintHueTrack(TCanvas* Canvas, const TRect& Track);
  void PaintGradientTrack(TCanvas* Canvas, const TRect& Track);

  TLtHSVStyle FHSVStyle = HSV_None;
  TColor FFrameColor = 7171437;  // RGB 109, 109, 109
  TColor FStartColor = 5715969;  // RGB 1, 56, 87
  TColor FEndColor = 14854465;   // RGB 65, 169, 226
  int FMax = 100;
  int FMin = 0;
  int FPosition = 0;
  int FThumbCentre = 5;
  bool FDragging = false;
  int FLastX = 0;
};
