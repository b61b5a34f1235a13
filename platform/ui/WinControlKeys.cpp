// Keys for a windowed control: the form's key preview, then the control's own key events.
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

namespace {

// Hands the key in the message to Handler, writes back what the handler left
// and reports whether it swallowed the key (set it to 0).
template <class TKey, class THandler>
bool CallKeyHandler(TMessage& M, THandler&& Handler) {
  TKey key = static_cast<TKey>(M.WParam);
  Handler(key);
  M.WParam = static_cast<WPARAM>(key);
  return key == 0;
}

}  // namespace

// A form that previews keys sees them before the focused control does.
bool TWinControl::PreviewedByForm(TMessage& M, bool (TCustomForm::*Handler)(TMessage&)) {
  TCustomForm* form = GetParentForm(this);
  return form && form != this && form->KeyPreview() && (form->*Handler)(M);
}

bool TWinControl::DoKeyDown(TMessage& M) {
  if (PreviewedByForm(M, &TCustomForm::DoKeyDown)) return true;
  if (FControlStyle.Contains(csNoStdEvents)) return false;
  return CallKeyHandler<WORD>(M, [&](WORD& Key) { KeyDown(Key, KeyDataToShiftState(M.LParam)); });
}

bool TWinControl::DoKeyUp(TMessage& M) {
  if (PreviewedByForm(M, &TCustomForm::DoKeyUp)) return true;
  if (FControlStyle.Contains(csNoStdEvents)) return false;
  return CallKeyHandler<WORD>(M, [&](WORD& Key) { KeyUp(Key, KeyDataToShiftState(M.LParam)); });
}

bool TWinControl::DoKeyPress(TMessage& M) {
  if (PreviewedByForm(M, &TCustomForm::DoKeyPress)) return true;
  if (FControlStyle.Contains(csNoStdEvents)) return false;
  return CallKeyHandler<char32_t>(M, [&](char32_t& Key) { KeyPress(Key); });
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}
void TWinControl::KeyUp(WORD& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}
void TWinControl::KeyPress(char32_t& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}
void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}
void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}
