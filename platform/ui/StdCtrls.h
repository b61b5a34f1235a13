#pragma once
// The single-line text edit. Its editing behaviour (caret, selection, undo, clipboard, scrolling)
// sits where a native edit window's procedure would: in DefaultHandler. Descendants therefore
// filter input by handling a message and not passing it on (a read-only filter on WM_CHAR, for
// example), exactly as they would with a native edit.
//
// Positions (EM_GETSEL, SelStart, ...) count characters (Unicode code points), not bytes.

#include <string>

#include "platform/ui/Controls.h"

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TEditBorderStyle { ebsNone, ebsSingle };

class TCustomEdit : public TWinControl {
 public:
  explicit TCustomEdit(TComponent* AOwner);
  ~TCustomEdit() override;

  int SelStart() const;
  void SetSelStart(int Value);
  int SelLength() const;
  void SetSelLength(int Value);
  std::string SelText() const;
  void SetSelText(const std::string& Value);
  void SelectAll();
  void ClearSelection();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void Undo();
  bool CanUndo() const { return FCanUndo; }
  void ClearUndo() { FCanUndo = false; }

  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int Value);
  char32_t PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(char32_t Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool Value) { FAutoSelect = Value; }
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase Value);
  TAlignment EditAlignment() const { return FEditAlignment; }
  void SetEditAlignment(TAlignment Value);
  TEditBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TEditBorderStyle Value);
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  // The formatting rectangle (client coordinates) the text is laid out in, margins applied.
  TRect TextRect();
  // The horizontal scroll offset of the text in pixels.
  int ScrollOffset() const { return FScrollX; }
  // Client x of the caret.
  int CaretX();

  TNotifyEvent OnChange;

  void DefaultHandler(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void DoEnter() override;
  virtual void Change();
  const std::string& GetText() override;
  void SetTextInternal(std::string_view Value) override;

 private:
  std::u32string Display() const;
  int PosFromX(int X);
  int PrefixWidth(int Index);
  void SetSel(int Anchor, int Caret);
  void ReplaceSelection(std::u32string_view Text, bool Typing);
  void DeleteRange(int From, int To);
  void SaveUndo(bool Typing);
  void ScrollToCaret();
  void ShowCaretNow();
  void PaintEdit(HDC DC);
  bool IsWordChar(char32_t c) const;
  void Edited();
  void StartBlink();
  bool ReadOnlyNow() const;
  int TextLength() const;
  int WordLeftOf(int P) const;
  int WordRightOf(int P) const;
  void Backspace();

  // The edit's answer to each message it handles; each says whether it answered the message
  // fully, else the message goes on to the default handling every window has.
  bool EditMessage(TMessage& M);
  // painting, text and focus
  bool WMPaint(TMessage& M);
  bool WMGetDlgCode(TMessage& M);
  bool WMSetText(TMessage& M);
  bool WMGetTextLength(TMessage& M);
  bool WMGetText(TMessage& M);
  bool WMSetFocus(TMessage& M);
  bool WMKillFocus(TMessage& M);
  bool WMTimer(TMessage& M);
  bool WMSize(TMessage& M);
  bool WMSetFont(TMessage& M);
  // mouse
  bool WMLButtonDown(TMessage& M);
  bool WMLButtonDblClk(TMessage& M);
  bool WMMouseMove(TMessage& M);
  bool WMLButtonUp(TMessage& M);
  bool WMCaptureChanged(TMessage& M);
  bool WMSetCursor(TMessage& M);
  // keys
  bool WMKeyDown(TMessage& M);
  bool WMChar(TMessage& M);
  // clipboard and undo
  bool WMCopy(TMessage& M);
  bool WMCut(TMessage& M);
  bool WMClear(TMessage& M);
  bool WMPaste(TMessage& M);
  bool WMUndo(TMessage& M);
  bool EMUndoBuffer(TMessage& M);
  // the edit control's own messages
  bool EMGetSel(TMessage& M);
  bool EMSetSel(TMessage& M);
  bool EMReplaceSel(TMessage& M);
  bool EMRect(TMessage& M);
  bool EMMargins(TMessage& M);
  bool EMLimitText(TMessage& M);
  bool EMModify(TMessage& M);
  bool EMSetReadOnly(TMessage& M);
  bool EMPasswordChar(TMessage& M);

  std::u32string FEditText;
  std::string FTextCache;
  int FAnchor = 0;
  int FCaret = 0;
  int FMaxLength = 0;
  char32_t FPasswordChar = 0;
  bool FReadOnly = false;
  bool FAutoSelect = true;
  bool FHideSelection = true;
  TEditCharCase FCharCase = ecNormal;
  TAlignment FEditAlignment = taLeftJustify;
  TEditBorderStyle FBorderStyle = ebsSingle;
  bool FModified = false;
  // undo: the state before the last change
  bool FCanUndo = false;
  std::u32string FUndoText;
  int FUndoAnchor = 0, FUndoCaret = 0;
  bool FTypingRun = false;
  // layout
  bool FRectSet = false;
  TRect FRect;
  int FLeftMargin = 0, FRightMargin = 0;
  int FScrollX = 0;
  bool FSelecting = false;
  bool FCaretOn = true;
};

// The classic mask edit with no mask support: EditMask is kept but never applied.
class TCustomMaskEdit : public TCustomEdit {
 public:
  using TCustomEdit::TCustomEdit;
  const std::string& EditMask() const { return FEditMask; }
  void SetEditMask(const std::string& Value) { FEditMask = Value; }

 private:
  std::string FEditMask;
};

class TEdit : public TCustomEdit {
 public:
  using TCustomEdit::TCustomEdit;
};

class TMaskEdit : public TCustomMaskEdit {
 public:
  using TCustomMaskEdit::TCustomMaskEdit;
};
