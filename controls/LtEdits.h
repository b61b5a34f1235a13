#pragma once
// The program's single-line text box. TLtCustomEdit adds to the platform's
// mask edit a read-only mode that filters the editing messages (the window
// itself stays writable), text centred vertically with a small left margin,
// Enter and Esc handed to the form, and the skinned menu as its context
// menu. TLtSkinEdit draws the skinned two-pixel border in the non-client
// area, lights it up under the pointer, and aligns the text.
#include <string>

#include "controls/LtComponent.h"
#include "platform/ui/StdCtrls.h"

class TLtCustomEdit : public TCustomMaskEdit {
 public:
  explicit TLtCustomEdit(TComponent* AOwner);
  ~TLtCustomEdit() override;
  std::string ClassName() const override { return "TLtCustomEdit"; }

  // Blocks typing, deleting, cutting, pasting and clearing; selecting and
  // copying still work.
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  // The menu built for the last context request (owned), nullptr before one.
  TLtMenu* ContextMenu() const { return FContextMenu; }
  // Where the text is laid out: the client area, its top moved down to centre
  // one line of the font.
  void CentreText();
  void SetParent(TWinControl* AParent) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void WndProc(TMessage& Message) override;

 private:
  void WMChar(TMessage& Message);
  void WMKeyDown(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMSetFont(TMessage& Message);
  void WMContextMenu(TMessage& Message);
  void BuildContextMenu();

  bool FReadOnly = false;
  bool FSelecting = false;
  TLtMenu* FContextMenu = nullptr;
};

class TLtSkinEdit : public TLtCustomEdit {
 public:
  explicit TLtSkinEdit(TComponent* AOwner);
  ~TLtSkinEdit() override;
  std::string ClassName() const override { return "TLtSkinEdit"; }

  TAlignment Alignment() const { return EditAlignment(); }
  void SetAlignment(TAlignment Value) { SetEditAlignment(Value); }
  bool MouseIn() const { return FMouseIn; }
  TLtControlSkinManager* SkinManager() const { return FSkinManager; }
  void Invalidate() override;

 protected:
  void WndProc(TMessage& Message) override;

 private:
  void WMNCCalcSize(TMessage& Message);
  void WMNCPaint(TMessage& Message);
  void WMSize(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void WMSkinChange(TMessage& Message);
  void RepaintFrame();

  bool FMouseIn = false;
  TLtControlSkinManager* FSkinManager = nullptr;
};
