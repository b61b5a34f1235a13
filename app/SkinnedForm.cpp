/*
 * Gives every skinned dialog the same font, frame, client background and size, and places labels
 * and speed buttons on a parent. SetUpDialog runs these steps in order: caption and position,
 * font, frame, client, then size. The sizing step comes last because it measures the space left
 * below the client, so the client must already exist and fill the form.
 */
#include "app/SkinnedForm.h"

#include "controls/LtWindowLessControl.h"
#include "frame/LtFrmSkin.h"

namespace {
// The window style bits a skinned form keeps (no platform caption, no sizing border).
constexpr DWORD kSkinnedStyleMask = 0xFF3BFFFF;
}  // namespace

void UseDialogFont(TFont* Font) {
  Font->SetName("Tahoma");
  Font->SetHeight(-11);
}

void UseSongFont(TFont* Font) {
  Font->SetName("宋体");
  Font->SetHeight(-12);
  Font->SetColor(clBlack);
}

TLtFrmSkin* NewDialogFrame(TForm* Form) {
  auto* skin = new TLtFrmSkin(Form);
  skin->SetBorderStyle(bsDialog);
  skin->SetMaxBtmHeightStyle(true);
  return skin;
}

LtFormClient* NewFormClient(TForm* Form) {
  auto* client = new LtFormClient(Form);
  client->SetParent(Form);
  client->SetAlign(alClient);
  return client;
}

void SetDialogClientSize(TForm* Form, LtFormClient* Client, int Width, int Height) {
  Form->SetClientWidth(Width);
  // The space between the client's bottom and the form's client bottom is kept. Example:
  // ClientHeight 300, client Top 0, Height 260 gives a strip of 40, so a Height of 200 sets
  // ClientHeight to 240.
  const int bottomStrip = Form->ClientHeight() - (Client->Top() + Client->Height());
  Form->SetClientHeight(Height + bottomStrip);
}

LtFormClient* SetUpDialog(TForm* Form, std::string_view Caption, TLtFrmSkin** Frame, int Width,
                          int Height) {
  Form->SetCaption(Caption);
  Form->SetPosition(poOwnerFormCenter);
  UseDialogFont(Form->Font());
  *Frame = NewDialogFrame(Form);
  LtFormClient* client = NewFormClient(Form);
  SetDialogClientSize(Form, client, Width, Height);
  return client;
}

void UseSkinnedWindowStyle(TCreateParams& Params) {
  // The mask only clears bits and never sets any; style bits outside it pass through unchanged.
  Params.Style &= kSkinnedStyleMask;
  Params.WinClassName = "LtForm";
}

TLtLabel* NewLabel(TComponent* Owner, TWinControl* Parent, int X, int Y, int W, int H,
                   std::string_view Caption) {
  auto* l = new TLtLabel(Owner);
  l->SetParent(Parent);
  l->SetBounds(X, Y, W, H);
  l->SetCaption(Caption);
  return l;
}

TLtSpeedButton* NewButton(TComponent* Owner, TWinControl* Parent, int X, int Y, int W, int H,
                          std::string_view Caption) {
  auto* b = new TLtSpeedButton(Owner);
  b->SetParent(Parent);
  b->SetBounds(X, Y, W, H);
  b->SetCaption(Caption);
  return b;
}
