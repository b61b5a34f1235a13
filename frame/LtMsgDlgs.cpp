/*
 * Builds and shows skinned modal message boxes. CreateSkinMessageDialog measures the message and
 * the button captions with the form's canvas, sizes and centres the form, then adds an optional
 * icon, a message label and one speed button per requested kind, each tagged with its index into
 * kButtons. SkinMessageBox beeps, builds the box, makes the active form its owner, shows it
 * modally and returns its modal result. TMsgForm maps Ctrl+C to copying a text rendering of the
 * box, and Enter or Escape to OK, then Yes, then closing.
 */
#include "frame/LtMsgDlgs.h"

#include <algorithm>

#include "platform/base/SysUtils.h"
#include "platform/gfx/TextDraw.h"
#include "platform/os/EventSound.h"
#include "platform/ui/Clipbrd.h"

namespace {

// One entry per dialog type, indexed by the TMsgDlgType value; a null Caption makes
// LtMsgDlgDefaultCaption use the application title.
struct TypeInfo {
  uintptr_t Icon;  // 0: none
  const char* Caption;
  unsigned Beep;
};
constexpr TypeInfo kTypes[] = {
    {IDI_EXCLAMATION, "警告", MB_ICONHAND},
    {IDI_HAND, "错误", MB_ICONHAND},
    {IDI_ASTERISK, "信息", MB_ICONASTERISK},
    {IDI_QUESTION, "配置", MB_ICONEXCLAMATION},
    {0, nullptr, MB_OK},
};

struct ButtonInfo {
  const char* Name;
  const char* Caption;
  int Result;  // mrNone for Help
};
// Indexed by the TMsgDlgBtn value: that index is each button's Tag, and Name is the component name
// that Button() looks up, so the order must follow the enum.
constexpr ButtonInfo kButtons[] = {
    {"Yes", "是(&Y)", mrYes},
    {"No", "否(&N)", mrNo},
    {"OK", "确定", mrOk},
    {"Cancel", "取消", mrCancel},
    {"Abort", "终止(&A)", mrAbort},
    {"Retry", "重试(&R)", mrRetry},
    {"Ignore", "忽略(&I)", mrIgnore},
    {"All", "全部(&A)", mrAll},
    {"NoToAll", "全否(&O)", 9},
    {"YesToAll", "全是(&A)", 10},
    {"Help", "帮助(&H)", mrNone},
};
constexpr int kButtonKinds = sizeof kButtons / sizeof kButtons[0];

// Measured once per process, the first time each kind is shown.
int gCaptionWidths[kButtonKinds] = {};

// Any value outside 0..4 takes the last entry, so an unknown type gets no icon and the application
// title.
const TypeInfo& Type(TMsgDlgType T) {
  int i = static_cast<int>(T);
  return kTypes[i >= 0 && i < 5 ? i : 4];
}

// Builds the clipboard text of a caption; each '&' is dropped, so "&Y" becomes "Y".
std::string WithoutAmpersands(std::string_view S) {
  std::string out;
  for (char c : S)
    if (c != '&') out += c;
  return out;
}

// Halves on the screen: the box is centred with the screen's half less its own.
void CentreOnScreen(TCustomForm* F) {
  // Uses the primary screen's size: with a 1920-pixel screen and a 400-pixel box, Left is 960 -
  // 200 = 760.
  F->SetBounds(GetSystemMetrics(SM_CXSCREEN) / 2 - F->Width() / 2,
               GetSystemMetrics(SM_CYSCREEN) / 2 - F->Height() / 2, F->Width(), F->Height());
}

void PlayBeep(unsigned Kind) {
  // The desktop's sound for the kind, or the bell where no sound system can play it.
  if (!LtPlayEventSound(LtEventSoundForBeep(Kind))) MessageBeep(Kind);
}

}  // namespace

// 0 for a kind out of range or one not yet shown in any box.
int LtMsgDlgCaptionWidth(TMsgDlgBtn Kind) {
  int i = static_cast<int>(Kind);
  return i >= 0 && i < kButtonKinds ? gCaptionWidths[i] : 0;
}

std::string LtMsgDlgDefaultCaption(TMsgDlgType DlgType) {
  const TypeInfo& t = Type(DlgType);
  return t.Caption ? t.Caption : Application->Title();
}

const char* LtMsgDlgButtonCaption(TMsgDlgBtn Kind) {
  int i = static_cast<int>(Kind);
  return i >= 0 && i < kButtonKinds ? kButtons[i].Caption : "";
}

unsigned LtMsgDlgBeepKind(TMsgDlgType DlgType) {
  return Type(DlgType).Beep;
}

// --- TMsgForm
// --------------------------------------------------------------------------------------

TMsgForm::TMsgForm(TComponent* AOwner) : TForm(AOwner) {
  // The box uses the system's message font, white on the form; the label and buttons later switch
  // to black.
  NONCLIENTMETRICS ncm;
  SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
  Font()->SetName(ncm.lfMessageFont.lfFaceName);
  Font()->SetHeight(ncm.lfMessageFont.lfHeight);
  Font()->SetColor(clWhite);
  SetKeyPreview(true);
  // With bsDialog the skin shows its title and close button but hides minimise and maximise.
  FFrmSkin = new TLtFrmSkin(this);
  FFrmSkin->SetBorderStyle(bsDialog);
}

TLtSpeedButton* TMsgForm::Button(TMsgDlgBtn Kind) const {
  int i = static_cast<int>(Kind);
  // Null for kinds not on this box, even where a component of that name could exist.
  if (i < 0 || i >= kButtonKinds || !FButtons.Contains(Kind)) return nullptr;
  return dynamic_cast<TLtSpeedButton*>(FindComponent(kButtons[i].Name));
}

std::string TMsgForm::CopyText() {
  // Caption, message and button captions, each between lines of 27 dashes; buttons follow kButtons
  // order, each followed by three spaces.
  const std::string divider = std::string(27, '-') + "\r\n";
  std::string buttons;
  for (int i = 0; i < kButtonKinds; ++i)
    if (FButtons.Contains(static_cast<TMsgDlgBtn>(i)))
      buttons += WithoutAmpersands(kButtons[i].Caption) + "   ";
  std::string msg = FMessage ? FMessage->Caption() : std::string();
  return divider + Caption() + "\r\n" + divider + msg + "\r\n" + divider + buttons + "\r\n" +
         divider;
}

void TMsgForm::FormKeyDown(TObject*, WORD& Key, TShiftState Shift) {
  if (Shift == TShiftState{ssCtrl} && (Key == 'C' || Key == 'c')) {
    PlayBeep(MB_OK);
    if (!Clipboard()->TrySetAsText(CopyText())) throw Exception("无法打开剪切板");
    return;
  }
  // Enter and Escape both press OK if present, else Yes, else close the box.
  if ((Key == VK_RETURN || Key == VK_ESCAPE) && Shift.Empty()) {
    if (TLtSpeedButton* b = Button(mbOK))
      b->Click();
    else if (TLtSpeedButton* y = Button(mbYes))
      y->Click();
    else
      Close();
  }
}

void TMsgForm::ButtonClick(TObject* Sender) {
  auto* b = dynamic_cast<TControl*>(Sender);
  // Tag holds the kButtons index set when the button was built; anything else is ignored.
  if (!b || b->Tag() < 0 || b->Tag() >= kButtonKinds) return;
  // Help has no modal result; with no help system behind it, it does nothing.
  if (int r = kButtons[b->Tag()].Result; r != mrNone) SetModalResult(r);
}

// --- building and showing
// --------------------------------------------------------------------------

TMsgForm* CreateSkinMessageDialog(const std::string& Msg, TMsgDlgType DlgType,
                                  TMsgDlgButtons Buttons) {
  // No owner: the caller deletes the form, and any failure while building deletes it before
  // rethrowing.
  auto* f = new TMsgForm(nullptr);
  try {
    f->SetBorderStyle(bsNone);
    TCanvas* c = f->Canvas();
    c->Font()->Assign(f->Font());
    f->OnKeyDown = [f](TObject* S, WORD& K, TShiftState Sh) { f->FormKeyDown(S, K, Sh); };

    // cx is the average letter width and cy the line height; margins and sizes are in quarters of
    // cx and eighths of cy. With cx = 7 and cy = 16: horzMargin 14, vertMargin 16, minimum
    // buttonWidth MulDiv(50, 7, 4) = 88.
    const int cx = c->TextWidth("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
    const int cy = c->TextHeight("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int horzMargin = MulDiv(8, cx, 4), vertMargin = MulDiv(8, cy, 8);
    const int horzSpacing = MulDiv(10, cx, 4), vertSpacing = MulDiv(10, cy, 8);
    int buttonWidth = MulDiv(50, cx, 4);
    int n = 0;
    for (int i = 0; i < kButtonKinds; ++i) {
      if (!Buttons.Contains(static_cast<TMsgDlgBtn>(i))) continue;
      ++n;
      if (gCaptionWidths[i] == 0) {
        TRect r(0, 0, 0, 0);
        DrawText(c, kButtons[i].Caption, r, DT_CALCRECT | DT_SINGLELINE);
        // Caption width plus 35, measured once and kept for later boxes; the widest requested
        // caption sets every button's width.
        gCaptionWidths[i] = r.Width() + 35;
      }
      buttonWidth = std::max(buttonWidth, gCaptionWidths[i]);
    }
    const int buttonHeight = MulDiv(14, cy, 8), buttonSpacing = MulDiv(4, cx, 4);

    // The message wraps at half the screen width; DT_CALCRECT sets the height it needs.
    TRect text(0, 0, GetSystemMetrics(SM_CXSCREEN) / 2, 0);
    DrawText(c, Msg, text, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    // A message taller than the screen is cut so that the box and its buttons stay on the screen
    // (Ctrl+C still copies all of it).
    const int chrome = buttonHeight + vertSpacing + 2 * vertMargin + 30;
    // Screen height 1080 and chrome 100 leave at most 980 pixels of message.
    text.Bottom =
        text.Top + std::min(text.Height(), std::max(0, GetSystemMetrics(SM_CYSCREEN) - chrome));

    const TypeInfo& type = Type(DlgType);
    int iconTextWidth = text.Width(), iconTextHeight = text.Height();
    if (type.Icon) {
      iconTextWidth += horzSpacing + 32;
      iconTextHeight = std::max(iconTextHeight, 32);
    }
    // n buttons of equal width with n - 1 gaps between them; no buttons gives 0.
    const int groupWidth = n > 0 ? buttonWidth * n + buttonSpacing * (n - 1) : 0;
    const int clientWidth = std::max(iconTextWidth, groupWidth) + 2 * horzMargin + 10;
    const int clientHeight = iconTextHeight + buttonHeight + vertSpacing + 2 * vertMargin + 30;
    f->SetClientSize(clientWidth, clientHeight);
    CentreOnScreen(f);
    f->SetCaption(LtMsgDlgDefaultCaption(DlgType));

    if (type.Icon) {
      auto* image = new TImage(f);
      image->SetName("Image");
      image->SetBounds(horzMargin + 5, (clientHeight - 44) / 2, 32, 32);
      image->Picture()->SetGraphic(LoadIcon(nullptr, type.Icon));
      image->SetParent(f);
    }

    auto* label = new TLabel(f);
    label->SetName("Message");
    label->SetWordWrap(true);
    label->SetTransparent(true);
    label->Font()->Assign(f->Font());
    label->Font()->SetColor(clBlack);
    label->SetCaption(Msg);
    // iconTextWidth - text.Width() is the icon and its spacing, or 0 without an icon, so the text
    // starts right of the icon.
    label->SetBounds(iconTextWidth + horzMargin - text.Width() + 5,
                     (clientHeight - text.Height()) / 2, text.Width(), text.Height());
    label->SetParent(f);
    f->FMessage = label;

    // Starts the row so that the button group is centred in the client area.
    int x = (clientWidth - groupWidth) / 2;
    for (int i = 0; i < kButtonKinds; ++i) {
      if (!Buttons.Contains(static_cast<TMsgDlgBtn>(i))) continue;
      auto* b = new TLtSpeedButton(f);
      b->SetName(kButtons[i].Name);
      b->SetTag(i);
      b->SetCaption(kButtons[i].Caption);
      b->Font()->Assign(f->Font());
      b->Font()->SetColor(clBlack);
      // Each button keeps its own default height here; buttonHeight only sized the client area.
      b->SetBounds(x, clientHeight - b->Height() - 15, buttonWidth, b->Height());
      b->OnClick = [f](TObject* S) { f->ButtonClick(S); };
      b->SetParent(f);
      x += buttonWidth + buttonSpacing;
    }
    // Set last: Button() and CopyText see only the buttons actually built.
    f->FButtons = Buttons;
  } catch (...) {
    delete f;
    throw;
  }
  return f;
}

int SkinMessageBox(const std::string& Msg, const std::string& Caption, TMsgDlgType DlgType,
                   TMsgDlgButtons Buttons) {
  // Read before the box is built or shown.
  TCustomForm* ownerForm = Screen->ActiveForm();
  HWND owner = ownerForm && ownerForm->HandleAllocated() ? ownerForm->Handle() : nullptr;
  PlayBeep(LtMsgDlgBeepKind(DlgType));
  std::unique_ptr<TMsgForm> f(CreateSkinMessageDialog(Msg, DlgType, Buttons));
  f->SetShowHint(true);
  if (!Caption.empty()) f->SetCaption(Caption);
  CentreOnScreen(f.get());
  f->FrmSkin()->ApplyWindowRegion();
  // Makes the active form the box's owner window.
  if (owner) SetWindowLong(f->Handle(), GWL_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  int result = f->ShowModal();
  // The form that was active gets its activation back before the box goes.
  if (owner && IsWindow(owner)) SendMessage(owner, CM_ACTIVATE, 0, 0);
  return result;
}
