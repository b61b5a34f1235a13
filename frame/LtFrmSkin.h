#pragma once
// The program's own window frame. The form's platform caption and sizing border are removed and
// skinned controls take their place along the edges of the client area: a title bar with icon,
// caption and system buttons, thin side bars and a bottom bar. A window region cuts the corners.
// The frame controls also do the work of the missing platform frame: dragging the window by its
// title, sizing it from its edges and corners, minimising, maximising and closing.
//
// LtFormClient fills a form's client area with the skin's client background.

#include <string>
#include <string_view>

#include "controls/LtSkinCtrlBase.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WndHook.h"

class TLtFrmSkin;

// Style bits a skinned form keeps: everything but the platform caption and sizing border.
inline constexpr DWORD LtFrameStyleMask = 0xFF3BFFFF;

// The title bar: icon, caption, and the top edge and corners for sizing.
class TLtSkinTitle : public TLtGraphicControl {
 public:
  TLtSkinTitle(TComponent* AOwner, TCustomForm* AForm, TLtFrmSkin* AFrmSkin);
  std::string ClassName() const override { return "TLtSkinTitle"; }

  // Where the caption is drawn (title coordinates).
  const TRect& CaptionRect() const { return FCaptionRect; }
  void SetCaptionRect(const TRect& R) { FCaptionRect = R; }
  bool DragEnabled() const { return FDragEnabled; }

 protected:
  void Paint() override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DblClick() override;

 private:
  friend class TLtFrmSkin;
  int TitleLeftR();
  bool SizingAllowed();

  TCustomForm* FForm;
  TLtFrmSkin* FFrmSkin;
  TRect FCaptionRect;
  int FTitleLeftR = 0;  // 0 = not read yet
  bool FDragEnabled = true;
};

// A system button: 0 close, 1 minimise, 2 maximise / restore.
class TLtSkinSysButton : public TLtGraphicControl {
 public:
  TLtSkinSysButton(TComponent* AOwner, int AKind);
  std::string ClassName() const override { return "TLtSkinSysButton"; }

  int Kind() const { return FKind; }
  bool Hot() const { return FHot; }
  bool Pressed() const { return FPressed; }
  void Dispatch(TMessage& Message) override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  int FKind;
  bool FHot = false;
  bool FPressed = false;
};

// A side bar (alLeft, alRight) or the bottom bar (alBottom); its role follows from its alignment.
class TLtSkinBar : public TLtGraphicControl {
 public:
  TLtSkinBar(TComponent* AOwner, TCustomForm* AForm, TLtFrmSkin* AFrmSkin);
  std::string ClassName() const override { return "TLtSkinBar"; }

  // Side bars: the sizing cursor while the window can be sized from here, else the default.
  void UpdateCursor();

 protected:
  void Paint() override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  friend class TLtFrmSkin;
  int TitleLeftR();
  bool SizingAllowed();
  void PaintTallBottom(TCanvas* C, int W, int H);

  TCustomForm* FForm;
  TLtFrmSkin* FFrmSkin;
  int FTitleLeftR = 0;  // 0 = not read yet
};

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

// A client-area container painted with the skin's client background.
class LtFormClient : public TLtCustomcontrol {
 public:
  explicit LtFormClient(TComponent* AOwner);
  std::string ClassName() const override { return "LtFormClient"; }

 protected:
  void Paint() override;
  void WMSkinChange(TMessage& Message) override;
};

// Paints the skin's client background over R of a canvas: an 18-pixel gradient strip at the top
// of R, then the client fill below it.
void LtPaintClientBackground(TLtControlSkinManager* Part, TCanvas* Canvas, const TRect& R);
