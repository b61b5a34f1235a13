#pragma once
// The program's own window frame. The form's platform caption and sizing border are removed and
// skinned controls take their place along the edges of the client area: a title bar with icon,
// caption and system buttons, thin side bars and a bottom bar. A window region cuts the corners.
// The frame controls also do the work of the missing platform frame: dragging the window by its
// title, sizing it from its edges and corners, minimising, maximising and closing.
//
// The title bar, the system buttons and the bars are units of their own, as is LtFormClient,
// which fills a form's client area with the skin's client background.

#include <string>
#include <string_view>

#include "controls/LtSkinCtrlBase.h"
#include "frame/LtFormClient.h"
#include "frame/LtSkinBar.h"
#include "frame/LtSkinSysButton.h"
#include "frame/LtSkinTitle.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WndHook.h"

// Style bits a skinned form keeps: everything but the platform caption and sizing border.
inline constexpr DWORD LtFrameStyleMask = 0xFF3BFFFF;

class TLtFrmSkin : public TComponent {
 public:
  // AOwner must be the form the frame is for.
  explicit TLtFrmSkin(TComponent* AOwner);
  ~TLtFrmSkin() override;

  // Saves the form's window style and removes the platform caption and sizing border (once).
  void Loaded();

  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  TBorderIcons BorderIcons() const;
  void SetBorderIcons(TBorderIcons Value);
  bool MaxBtmHeightStyle() const { return FMaxBtmHeightStyle; }
  void SetMaxBtmHeightStyle(bool Value);
  bool ShowSizeFlag() const { return FShowSizeFlag; }
  void SetShowSizeFlag(bool Value);

  TCustomForm* Form() const { return FForm; }
  TLtSkinTitle* Title() const { return FTitle; }
  TLtSkinBar* LeftBar() const { return FLeftBar; }
  TLtSkinBar* RightBar() const { return FRightBar; }
  TLtSkinBar* BottomBar() const { return FBottomBar; }
  TLtSkinSysButton* MinButton() const { return FMinBtn; }
  TLtSkinSysButton* CloseButton() const { return FCloseBtn; }
  TLtSkinSysButton* MaxButton() const { return FMaxBtn; }

  // Cuts the window's corners (the form's outer size).
  void ApplyWindowRegion();
  // Places the system buttons along the title and fits the caption rectangle between them.
  void LayoutButtons();

  // The corner cut and the gap between system buttons, read from the skin once.
  int ClipRgnW();
  int BtnSplit();

  // The program's own icon, shown in the title of forms without an icon of their own.
  static TIcon* FallbackIcon();

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TLtSkinTitle;
  friend class TLtSkinBar;
  // The frame's hook on the form's messages, and its handlers: those before the form's own
  // handling, then those after it.
  void FormWndProc(TMessage& Message, const TWndMethod& Next);
  void WMNCCreate(TMessage& Message);
  void CMShowingChanged(TMessage& Message);
  void WMShowWindow(TMessage& Message);
  void WMSize(TMessage& Message);
  void WMGetMinMaxInfo(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void WMSkinChange(TMessage& Message);
  void FormPaint(TObject* Sender);
  // The form's OnPaint while the frame has it; recognised again when the frame gives it back.
  struct TFormPainter {
    TLtFrmSkin* Skin;
    void operator()(TObject* Sender) const { Skin->FormPaint(Sender); }
  };
  void SysButtonClick(TObject* Sender);
  // Drops the platform caption and sizing border from an existing window and refits the client.
  void StripPlatformFrame();
  bool IsMaximized();
  bool IsSizeable() const { return FBorderStyle == bsSizeable || FBorderStyle == bsSizeToolWin; }

  TCustomForm* FForm = nullptr;
  TLtSkinTitle* FTitle = nullptr;
  TLtSkinBar* FLeftBar = nullptr;
  TLtSkinBar* FRightBar = nullptr;
  TLtSkinBar* FBottomBar = nullptr;
  TLtSkinSysButton* FMinBtn = nullptr;
  TLtSkinSysButton* FCloseBtn = nullptr;
  TLtSkinSysButton* FMaxBtn = nullptr;
  TWndProcHook FFormHook;
  TNotifyEvent FOldOnPaint;
  DWORD FOldStyle = 0;
  bool FStyleApplied = false;
  TFormBorderStyle FBorderStyle = bsSizeable;
  bool FMaxBtmHeightStyle = false;
  bool FShowSizeFlag = false;
  int FClipRgnW = 0;                           // 0 = not read yet
  int FBtnSplit = -1;                          // -1 = not read yet
  TLtControlSkinManager* FFormPart = nullptr;  // the form's own registration for repaints
};
