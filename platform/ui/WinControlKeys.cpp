// Keys for a windowed control: the form's key preview, then the control's own key events; the
// keys a control does not want become the form's dialog keys.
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

void TWinControl::WMKeyDown(TMessage& M) {
  if (!DoKeyDown(M)) DefaultHandler(M);
}

void TWinControl::WMKeyUp(TMessage& M) {
  if (!DoKeyUp(M)) DefaultHandler(M);
}

void TWinControl::WMChar(TMessage& M) {
  if (!DoKeyPress(M)) DefaultHandler(M);
}

// Tab, the arrows, Enter and Esc the control does not ask for go to its form as dialog keys;
// Result 1 says the key was used up.
void TWinControl::CNKeyDown(TMessage& M) {
  M.Result = 1;
  if (Perform(CM_CHILDKEY, M.WParam, reinterpret_cast<LPARAM>(this)) != 0) return;
  LRESULT mask = 0;
  switch (M.WParam) {
    case VK_TAB:
      mask = DLGC_WANTTAB;
      break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      mask = DLGC_WANTARROWS;
      break;
    case VK_RETURN:
    case VK_EXECUTE:
    case VK_ESCAPE:
    case VK_CANCEL:
      mask = DLGC_WANTALLKEYS;
      break;
  }
  if (mask != 0 && Perform(CM_WANTSPECIALKEY, M.WParam, M.LParam) == 0 &&
      (Perform(WM_GETDLGCODE) & mask) == 0) {
    TCustomForm* form = GetParentForm(this);
    if (form && form->Perform(CM_DIALOGKEY, M.WParam, M.LParam) != 0) return;
  }
  M.Result = 0;
}

void TWinControl::CNChar(TMessage& M) {
  M.Result = 1;
  TCustomForm* form = GetParentForm(this);
  if ((Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) == 0 && form &&
      form->Perform(CM_DIALOGCHAR, M.WParam, M.LParam) != 0)
    return;
  M.Result = 0;
}

// A key a child reports goes up the parents until one takes it.
void TWinControl::CMChildKey(TMessage& M) {
  if (FParent) FParent->WindowProc(M);
}
