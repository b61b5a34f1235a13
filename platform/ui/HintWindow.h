#pragma once
// The small window that shows a hint (tooltip) near the pointer: a topmost popup that never takes
// the keyboard focus, sized to its text, drawn in the system's info colours.

#include <string>

#include "platform/ui/Controls.h"

class THintWindow : public TCustomControl {
 public:
  explicit THintWindow(TComponent* AOwner);

  // The window rectangle the text needs (at the origin), at most MaxWidth wide; long hints wrap.
  TRect CalcHintRect(int MaxWidth, const std::string& Hint);
  // Shows the hint in Rect (screen coordinates), moved inside the screen's work area.
  void ActivateHint(TRect Rect, const std::string& Hint);
  // Hides the window.
  void ReleaseHint();
  bool Active() const { return FActive; }
  const std::string& Text() const { return FHintText; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;

 private:
  std::string FHintText;
  bool FActive = false;
};

// The short part of a hint: the text before the first '|' (the rest is for a status line).
std::string GetShortHint(const std::string& Hint);
