#pragma once
// Two plain windowless controls: a text label and a picture.

#include <memory>
#include <string>

#include "platform/ui/Controls.h"

// Text drawn on the parent's surface. "&X" underlines X unless ShowAccelChar is off.
class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* AOwner);
  std::string ClassName() const override { return "TLabel"; }

  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool Value);
  // The DrawText format the label paints with.
  UINT TextFormat() const;
  void Dispatch(TMessage& Message) override;

 protected:
  void Paint() override;

 private:
  bool FWordWrap = false;
  bool FTransparent = false;
  bool FShowAccelChar = true;
};

// A picture drawn at its natural size in the top-left corner (stretched when Stretch is on).
class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* AOwner);
  ~TImage() override;
  std::string ClassName() const override { return "TImage"; }

  TPicture* Picture() { return FPicture.get(); }
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);

 protected:
  void Paint() override;

 private:
  std::unique_ptr<TPicture> FPicture;
  bool FStretch = false;
};
