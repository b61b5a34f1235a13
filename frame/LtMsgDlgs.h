#pragma once
// The program's message box: a modal, skinned form with an optional system icon, a word-wrapped
// message and a row of skinned buttons, centred on the screen and owned by the active form.
// Enter and Esc press OK (or Yes) when the box has one and close it otherwise; Ctrl+C copies the
// whole box as text. Each type plays its sound as the box appears.

#include <string>

#include "controls/LtWindowLessControl.h"
#include "frame/LtFrmSkin.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp
};
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

class TMsgForm : public TForm {
 public:
  explicit TMsgForm(TComponent* AOwner);
  std::string ClassName() const override { return "TMsgForm"; }

  TLabel* MessageLabel() const { return FMessage; }
  TLtFrmSkin* FrmSkin() const { return FFrmSkin; }
  TMsgDlgButtons Buttons() const { return FButtons; }
  // The button of a kind (named "Yes", "No", "OK" ...), nullptr when the box has none.
  TLtSpeedButton* Button(TMsgDlgBtn Kind) const;
  // The box as Ctrl+C puts it on the clipboard.
  std::string CopyText();

 private:
  friend TMsgForm* CreateSkinMessageDialog(const std::string& Msg, TMsgDlgType DlgType,
                                           TMsgDlgButtons Buttons);
  void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void ButtonClick(TObject* Sender);

  TLabel* FMessage = nullptr;
  TLtFrmSkin* FFrmSkin = nullptr;
  TMsgDlgButtons FButtons;
};

// Builds the box (not shown, no owner); the caller shows it and frees it.
TMsgForm* CreateSkinMessageDialog(const std::string& Msg, TMsgDlgType DlgType,
                                  TMsgDlgButtons Buttons);

// Plays the type's sound, shows the box modally, centred, owned by the active form, and returns
// the modal result of the button chosen (2 when closed without one). An empty Caption keeps the
// type's own caption.
int SkinMessageBox(const std::string& Msg, const std::string& Caption, TMsgDlgType DlgType,
                   TMsgDlgButtons Buttons);

// Per button kind, the width its caption needs (+ 35), measured the first time the kind shows;
// 0 until then.
int LtMsgDlgCaptionWidth(TMsgDlgBtn Kind);
// The box's caption when none is passed, and its button captions, as shown.
std::string LtMsgDlgDefaultCaption(TMsgDlgType DlgType);
const char* LtMsgDlgButtonCaption(TMsgDlgBtn Kind);
// The message beep kind of a box type.
unsigned LtMsgDlgBeepKind(TMsgDlgType DlgType);
