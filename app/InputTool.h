#pragma once
// The small dialog that asks for a group name ("输入"): one edit, OK and
// Cancel. It is created for one question and freed after it.
#include <string>

#include "platform/ui/Forms.h"

class TLtFrmSkin;
class LtFormClient;
class TLtLabel;
class TLtSkinEdit;
class TLtSpeedButton;

class TForm2 : public TForm {
 public:
  explicit TForm2(TComponent* Owner);
  std::string ClassName() const override { return "TForm2"; }

  // The edit's text as typed (the caller trims it).
  std::string Text();

  TLtFrmSkin* FrmSkin() const { return FFrmSkin; }
  TLtLabel* LtLabel1 = nullptr;
  TLtSkinEdit* EdtTitle = nullptr;
  TLtSpeedButton* LtSpeedButton1 = nullptr;  // "确定"
  TLtSpeedButton* LtSpeedButton2 = nullptr;  // "取消"

  void FormCreate(TObject* Sender);
  void LtSpeedButton1Click(TObject* Sender);
  void LtSpeedButton2Click(TObject* Sender);

 protected:
  void CreateParams(TCreateParams& Params) override;

 private:
  void FormKeyDown(WORD& Key, TShiftState Shift);

  TLtFrmSkin* FFrmSkin = nullptr;
  LtFormClient* FClient = nullptr;
};

// Asks for a group name above Owner; true with the text (untrimmed) when the
// user pressed OK.
bool AskGroupName(TComponent* Owner, std::string& Name);
