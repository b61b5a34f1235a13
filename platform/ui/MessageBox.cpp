// The plain message box the platform offers when no skinned one is wanted.
#include <algorithm>

#include "platform/gfx/TextDraw.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowSystem.h"

// --- the plain message box
// -------------------------------------------------------------------------

namespace {

// Flat owner-drawn button with a frame that is darker when it is the default; LtMessageBox gives
// it an OnClick that sets the form's modal result.
class TLtBoxButton : public TGraphicControl {
 public:
  TLtBoxButton(TComponent* AOwner, const std::string& Caption, int Result)
      : TGraphicControl(AOwner), FResult(Result) {
    SetCaption(Caption);
    SetBounds(0, 0, 75, 23);
  }
  // The IDOK, IDCANCEL or similar value this button returns.
  int FResult;
  bool FDefault = false;

 protected:
  void Paint() override {
    TCanvas* c = Canvas();
    TRect r(0, 0, Width(), Height());
    c->FillSolidRect(r, ColorToRGB(clBtnFace));
    c->Brush()->SetColor(ColorToRGB(FDefault ? cl3DDkShadow : clBtnShadow));
    c->FrameRect(r);
    c->Font()->Assign(Font());
    c->Font()->SetColor(ColorToRGB(clBtnText));
    c->Brush()->SetStyle(bsClear);
    DrawText(c, Caption(), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
};

class TLtMessageForm : public TForm {
 public:
  using TForm::TForm;
  // Set by LtMessageBox before ShowModal; Paint draws the icon 32x32 at (12,12) and the message in
  // FTextRect.
  HICON FIconHandle = nullptr;
  std::string FMessage;
  TRect FTextRect;
  // The result for Escape, and for a close whose result is mrCancel.
  int FCancelResult = IDCANCEL;
  int FDefaultResult = IDOK;

 protected:
  void Paint() override {
    TCanvas* c = Canvas();
    if (FIconHandle) DrawIconEx(c, 12, 12, FIconHandle, 32, 32);
    c->Font()->Assign(Font());
    c->Brush()->SetStyle(bsClear);
    TRect r = FTextRect;
    DrawText(c, FMessage, r, DT_WORDBREAK | DT_NOPREFIX);
  }
};

}  // namespace

int LtMessageBox(HWND, const std::string& Text, const std::string& Caption, UINT Flags) {
  struct Btn {
    const char* Caption;
    int Result;
  };
  std::vector<Btn> buttons;
  // The low four bits choose the buttons; any other value, MB_OK included, gives a single OK
  // button.
  switch (Flags & 0xF) {
    case MB_OKCANCEL:
      buttons = {{"确定", IDOK}, {"取消", IDCANCEL}};
      break;
    case MB_ABORTRETRYIGNORE:
      buttons = {{"中止", IDABORT}, {"重试", IDRETRY}, {"忽略", IDIGNORE}};
      break;
    case MB_YESNOCANCEL:
      buttons = {{"是", IDYES}, {"否", IDNO}, {"取消", IDCANCEL}};
      break;
    case MB_YESNO:
      buttons = {{"是", IDYES}, {"否", IDNO}};
      break;
    case MB_RETRYCANCEL:
      buttons = {{"重试", IDRETRY}, {"取消", IDCANCEL}};
      break;
    default:
      buttons = {{"确定", IDOK}};
      break;
  }
  uintptr_t iconId = 0;
  // The next four bits choose the icon; with none, iconId stays 0, so there is no icon, no room
  // for one and no beep.
  switch (Flags & 0xF0) {
    case MB_ICONHAND:
      iconId = IDI_HAND;
      break;
    case MB_ICONQUESTION:
      iconId = IDI_QUESTION;
      break;
    case MB_ICONEXCLAMATION:
      iconId = IDI_EXCLAMATION;
      break;
    case MB_ICONASTERISK:
      iconId = IDI_ASTERISK;
      break;
  }
  auto* form = new TLtMessageForm(nullptr);
  // Runs OnCreate before the properties are set, as CreateForm does.
  form->AfterConstruction();
  form->SetBorderStyle(bsDialog);
  form->SetCaption(Caption);
  form->SetPosition(poScreenCenter);
  form->SetKeyPreview(true);
  form->FIconHandle = iconId ? LoadIcon(nullptr, iconId) : nullptr;
  form->FMessage = Text;
  form->Font()->Assign(Screen->MessageFont());
  // With an icon the text starts at 12 margin + 32 icon + 12 gap = 56.
  int textLeft = form->FIconHandle ? 56 : 16;
  // The text is measured on a 1x1 scratch bitmap, wrapping at 360 pixels, before the form's window
  // is needed.
  TRect calc(0, 0, 360, 0);
  {
    TBitmap scratch(1, 1, pf32bit);
    TCanvas* c = scratch.Canvas();
    c->Font()->Assign(form->Font());
    DrawText(c, Text, calc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  }
  int textH = std::max(calc.Height(), 16);
  // With an icon, short text is centred on the icon: textH 16 gives top 12+8=20, and text taller
  // than 32 starts at 12.
  int top = form->FIconHandle ? std::max(12, 12 + (32 - textH) / 2) : 16;
  form->FTextRect = Bounds(textLeft, top, calc.Width() + 2, textH);
  int contentBottom = std::max(form->FTextRect.Bottom, form->FIconHandle ? 44 : 0);
  int n = static_cast<int>(buttons.size());
  // Buttons are 75 wide with 8 between them; three give 3*75+2*8=241.
  int btnRow = n * 75 + (n - 1) * 8;
  // Wide enough for the text with margins, or for the button row with 16 on each side, and at
  // least 180.
  int clientW = std::max(textLeft + calc.Width() + 16, btnRow + 32);
  clientW = std::max(clientW, 180);
  // Below the content: 16 gap, 23 for the buttons, 12 margin.
  int clientH = contentBottom + 16 + 23 + 12;
  form->SetClientSize(clientW, clientH);
  int x = (clientW - btnRow) / 2;
  // The last button is the default cancel result, but the last IDCANCEL or IDNO button wins:
  // Yes/No gives IDNO, Yes/No/Cancel IDCANCEL, Abort/Retry/Ignore IDIGNORE.
  form->FCancelResult = buttons.back().Result;
  for (const Btn& b : buttons)
    if (b.Result == IDCANCEL || b.Result == IDNO) form->FCancelResult = b.Result;
  form->FDefaultResult = buttons.front().Result;
  for (const Btn& b : buttons) {
    auto* btn = new TLtBoxButton(form, b.Caption, b.Result);
    btn->FDefault = b.Result == form->FDefaultResult;
    btn->SetBounds(x, contentBottom + 16, 75, 23);
    btn->SetParent(form);
    btn->Font()->Assign(form->Font());
    btn->OnClick = [form, btn](TObject*) { form->SetModalResult(btn->FResult); };
    // Button width 75 plus the 8 gap.
    x += 83;
  }
  form->OnKeyDown = [form](TObject*, WORD& Key, TShiftState) {
    if (Key == VK_RETURN) form->SetModalResult(form->FDefaultResult);
    if (Key == VK_ESCAPE) form->SetModalResult(form->FCancelResult);
  };
  // When the box has no Cancel button, a close query with result mrCancel answers FCancelResult
  // instead, e.g. IDNO for a Yes/No box.
  form->OnCloseQuery = [form](TObject*, bool&) {
    if (form->ModalResult() == mrCancel && form->FCancelResult != IDCANCEL)
      form->SetModalResult(form->FCancelResult);
  };
  // The icon bits pick the beep's sound.
  if (iconId) MessageBeep(Flags & 0xF0);
  int r = IDCANCEL;
  // The form is freed on both paths; an exception from the modal loop is rethrown after freeing.
  try {
    r = form->ShowModal();
  } catch (...) {
    form->Free();
    throw;
  }
  form->Free();
  return r;
}
