#pragma once
// The form `lantu` shows until the main window exists: the skinned frame with
// the main window's size, font and button row, plus one of each small control
// so that the whole look (and a live recolour) can be judged at a glance.
#include <string>

#include "platform/ui/Forms.h"

class TLtFrmSkin;
class LtFormClient;
class TLtSpeedButton;
class TLtCheckBox;
class TLtLabel;
class TTrayIcon;

class TPreviewForm : public TForm {
 public:
  explicit TPreviewForm(TComponent* Owner);
  std::string ClassName() const override { return "TPreviewForm"; }

  // The text of the clock line: a fixed moment, so that pictures of the form
  // are the same on every run.
  static constexpr const char* DemoClockText = "12月05日 星期六 09:30:00";

  TLtFrmSkin* FrmSkin() const { return FFrmSkin; }
  LtFormClient* Client() const { return FClient; }
  TLtLabel* ClockLabel() const { return FClock; }
  // The flat glyph buttons of the top row, left to right: envelope, penguin,
  // web globe, browser globe, magnifier, gear, palette.
  TLtSpeedButton* const* GlyphButtons() const { return FGlyphButtons; }
  static constexpr int GlyphButtonCount = 7;
  TLtSpeedButton* OkButton() const { return FOk; }
  TLtSpeedButton* DisabledButton() const { return FDisabled; }
  TLtSpeedButton* SettingsButton() const { return FSettings; }
  TLtCheckBox* CheckBox() const { return FCheck; }
  TLtCheckBox* CheckBox2() const { return FCheck2; }
  TLtLabel* LinkLabel() const { return FLink; }
  TLtLabel* SplitLabel() const { return FSplit; }
  // The program's notification-area icon: minimising hides the form there and a double click
  // on the icon brings it back (or hides it again).
  TTrayIcon* TrayIcon() const { return FTrayIcon; }
  void ToggleFromTray();

 protected:
  void CreateParams(TCreateParams& Params) override;

 private:
  TLtSpeedButton* AddGlyphButton(int Index, const char* Resource, int X, int Y, const char* Hint);
  TLtLabel* AddLabel(int X, int Y, int W, int H, const char* Caption);

  TLtFrmSkin* FFrmSkin = nullptr;
  LtFormClient* FClient = nullptr;
  TLtLabel* FClock = nullptr;
  TLtSpeedButton* FGlyphButtons[GlyphButtonCount] = {};
  TLtSpeedButton* FOk = nullptr;
  TLtSpeedButton* FDisabled = nullptr;
  TLtSpeedButton* FSettings = nullptr;
  TLtCheckBox* FCheck = nullptr;
  TLtCheckBox* FCheck2 = nullptr;
  TLtLabel* FLink = nullptr;
  TLtLabel* FSplit = nullptr;
  TTrayIcon* FTrayIcon = nullptr;
};
