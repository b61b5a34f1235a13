#pragma once
// The bases every skinned control builds on: a reference to one skin part,
// registration with it so that a recolouring reaches the control, and, for
// popups, a top-most window that never takes the focus and closes itself
// when the user clicks elsewhere or switches to another application.
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "skin/LtSkinManager.h"

// Takes the "repaint everything on resize" class styles away: a resize then
// repaints only what it uncovers.
inline void LtNoRedrawOnResize(TCreateParams& Params) {
  Params.WindowClass.style &= ~static_cast<UINT>(CS_HREDRAW | CS_VREDRAW);
}

// A windowless skinned control. It paints its whole rectangle, so its
// parent never erases behind it.
class TLtGraphicControl : public TGraphicControl {
 public:
  explicit TLtGraphicControl(TComponent* AOwner);
  ~TLtGraphicControl() override;

  TLtControlSkinManager* SkinManager() const { return FSkinManager; }

 protected:
  // Asks the global skin for the part and registers this control with it.
  void UseSkinPart(std::string_view PartName);

  TLtControlSkinManager* FSkinManager = nullptr;
};

// A windowed skinned control.
class TLtCustomcontrol : public TCustomControl {
 public:
  explicit TLtCustomcontrol(TComponent* AOwner);
  ~TLtCustomcontrol() override;

  TLtControlSkinManager* SkinManager() const { return FSkinManager; }
  // Repaints the four border strips without erasing.
  virtual void InvalidateFrame();

 protected:
  void UseSkinPart(std::string_view PartName);
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  // What depends on the skin: by default the top strip of the client area.
  virtual void WMSkinChange(TMessage& Message);

  TLtControlSkinManager* FSkinManager = nullptr;

 private:
  void WMWindowPosChanged(TMessage& Message);
};

// A popup window: shown at a screen point, top-most, never activated, and
// hidden again by an outside click or by the application losing activation.
class TLtPopUpControl : public TCustomControl {
 public:
  explicit TLtPopUpControl(TComponent* AOwner);
  ~TLtPopUpControl() override;

  bool PopupMode() const { return FPopupMode; }
  void SetPopupMode(bool Value) { FPopupMode = Value; }
  TPoint PopupPos() const { return FPopupPos; }

  void ShowPopup(int X, int Y);
  virtual void HidePopup();

 protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;

 private:
  void HookMessage(MSG& Msg, bool& Handled);
  void HookDeactivate(TObject* Sender);

  bool FPopupMode = false;
  TPoint FPopupPos;
  TApplicationEvents* FHook = nullptr;  // owned through the component model
};

class TLtSkinPopUpControl : public TLtPopUpControl {
 public:
  explicit TLtSkinPopUpControl(TComponent* AOwner);
  ~TLtSkinPopUpControl() override;

  TLtControlSkinManager* SkinManager() const { return FSkinManager; }

 protected:
  void UseSkinPart(std::string_view PartName);

  TLtControlSkinManager* FSkinManager = nullptr;
};
