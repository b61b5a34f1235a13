/*
 * A modal dialog that asks for one line of text: SetUpDialog builds the skinned frame and its
 * client, then the constructor places a label, an edit and two buttons. The buttons and the Enter
 * and Esc keys end the modal loop only by setting the modal result. AskGroupName owns the dialog
 * for one ShowModal call and copies the edit's text out only when the result is mrOk.
 */
#include "app/InputTool.h"

#include <memory>

#include "app/SkinnedForm.h"
#include "controls/LtEdits.h"
#include "controls/LtWindowLessControl.h"
#include "frame/LtFrmSkin.h"

TForm2::TForm2(TComponent* Owner) : TForm(Owner) {
  FClient = SetUpDialog(this, "输入", &FFrmSkin, 262, 84);

  // Positions count from the form's top-left corner; OK and Cancel sit on the bottom strip.
  const int dx = FClient->Left(), dy = FClient->Top();
  // The label and the edit are children of FClient, so the client's offset is subtracted from
  // their form positions; the buttons are children of the form itself and take form coordinates
  // unchanged.
  LtLabel1 = NewLabel(this, FClient, 8 - dx, 35 - dy, 100, 17, "请输入组名称：");
  EdtTitle = new TLtSkinEdit(this);
  EdtTitle->SetParent(FClient);
  EdtTitle->SetBounds(5 - dx, 58 - dy, 260, 20);
  LtSpeedButton1 = NewButton(this, this, 102, 90, 70, 21, "确定");
  LtSpeedButton2 = NewButton(this, this, 190, 90, 70, 21, "取消");
  LtSpeedButton1->OnClick = [this](TObject* S) { LtSpeedButton1Click(S); };
  LtSpeedButton2->OnClick = [this](TObject* S) { LtSpeedButton2Click(S); };
  SetKeyPreview(true);
  OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) { FormKeyDown(Key, Shift); };
  SetActiveControl(EdtTitle);
  OnCreate = [this](TObject* S) { FormCreate(S); };
}

void TForm2::FormCreate(TObject*) {}

std::string TForm2::Text() {
  return EdtTitle->Text();
}

void TForm2::LtSpeedButton1Click(TObject*) {
  SetModalResult(mrOk);
}

void TForm2::LtSpeedButton2Click(TObject*) {
  SetModalResult(mrCancel);
}

void TForm2::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  UseSkinnedWindowStyle(Params);
}

void TForm2::FormKeyDown(WORD& Key, TShiftState Shift) {
  // Enter answers, Esc cancels, wherever the focus is.
  if (Shift.Empty() && (Key == VK_RETURN || Key == VK_ESCAPE)) {
    SetModalResult(Key == VK_RETURN ? mrOk : mrCancel);
    // Zeroing Key consumes the press, so the focused edit does not also handle Enter or Esc.
    Key = 0;
  }
}

bool AskGroupName(TComponent* Owner, std::string& Name) {
  // The unique_ptr frees the dialog on both return paths; Text is read before that happens.
  auto dlg = std::make_unique<TForm2>(Owner);
  if (dlg->ShowModal() != mrOk) return false;
  Name = dlg->Text();
  return true;
}
