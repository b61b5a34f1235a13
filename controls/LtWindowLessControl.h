#pragma once
// The small windowless controls painted on their parent's canvas: the
// skinned check box, the speed button (skinned push face or flat tool face,
// optional glyph and caption) and the label that can also be a link or a
// two-pixel separator line.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "controls/LtSkinCtrlBase.h"
#include "platform/ui/Controls.h"

// Where a part of a control sits relative to its caption. The ordinals are
// stored in form files: keep the order.
enum TLtLayout { Lt_LayLeft, Lt_LayRight, Lt_LayTop, Lt_LayBottom };

// What a label shows. Stored by ordinal as well.
enum TLtLabelStyle { Lt_None, Lt_Link, Lt_HSplit, Lt_VSplit };

// Draws Text in R with the caption colours the skinned controls use: the
// given colour when enabled, otherwise an embossed pair, first the light
// copy one pixel down-right, then the dark one in place.
void DrawCaption(TCanvas* Canvas, const std::string& Text, const TRect& R, UINT Format,
                 bool Enabled, TColor Normal, TColor Light, TColor Dark);

// Cursor id of the hand the link labels show (installed in the screen's
// cursor table when the program starts).
inline constexpr TCursor crLtHand = 1;

// --- check box -----------------------------------------------------------------------------------

class TLtCheckBox : public TLtGraphicControl {
 public:
  explicit TLtCheckBox(TComponent* AOwner);
  std::string ClassName() const override { return "TLtCheckBox"; }

  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  TLtLayout Layout() const { return FLayout; }
  void SetLayout(TLtLayout Value);
  // The caption, under the name the form files use.
  const std::string& caption() { return Caption(); }

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Resize() override;
  void Dispatch(TMessage& Message) override;

 private:
  // Where the 15 x 15 box goes in the client area.
  TRect BoxRect() const;

  bool FChecked = false;
  TLtLayout FLayout = Lt_LayLeft;
  bool FMouseIn = false;
};

// --- speed button --------------------------------------------------------------------------------

// Shows a menu at a screen point: what a button's attached popup menu does
// when the button is clicked.
using TLtPopupProc = std::function<void(int ScreenX, int ScreenY)>;

class TLtSpeedButton : public TLtGraphicControl {
 public:
  explicit TLtSpeedButton(TComponent* AOwner);
  ~TLtSpeedButton() override;
  std::string ClassName() const override { return "TLtSpeedButton"; }

  // The glyph. Any graphic class; in practice a PNG picture with alpha.
  TPicture* Glphy() const { return FGlyph.get(); }
  void SetGlphy(TPicture* Value);
  TLtLayout GlyLayout() const { return FGlyLayout; }
  void SetGlyLayout(TLtLayout Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  // A popup menu shown under the button after each click (set by code).
  const TLtPopupProc& PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TLtPopupProc Value) { FPopupMenu = std::move(Value); }

  // Raises OnClick (only when visible and enabled), then shows the
  // attached popup menu at the button's bottom-left corner.
  void Click() override;

  // Where the glyph and the caption go for the given sizes (the glyph's
  // natural size, the caption's extent, 0 x 0 for no caption); exposed for
  // the layout checks.
  static void LayoutGlyph(TLtLayout Layout, int W, int H, int GlyphW, int GlyphH, int TextW,
                          int TextH, TRect& GlyphRect, TRect& CaptionRect);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Dispatch(TMessage& Message) override;

 private:
  void PaintFace();
  void PaintFlatFace();
  void PaintSkinFace();
  void PaintGlyph(const TRect& R);
  void GlyphChanged(TObject* Sender);

  bool FMouseIn = false;
  bool FDown = false;
  int FCapWidth = 0;
  TLtLayout FGlyLayout = Lt_LayTop;
  bool FFlat = false;
  std::unique_ptr<TPicture> FGlyph;
  TLtPopupProc FPopupMenu;
};

// --- label ---------------------------------------------------------------------------------------

class TLtLabel : public TGraphicControl {
 public:
  explicit TLtLabel(TComponent* AOwner);
  std::string ClassName() const override { return "TLtLabel"; }

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TLtLabelStyle LbStyle() const { return FLbStyle; }
  void SetLbStyle(TLtLabelStyle Value);

 protected:
  void Paint() override;
  void Dispatch(TMessage& Message) override;

 private:
  void RepaintIfPlaced();

  TAlignment FAlignment = taLeftJustify;
  TLtLabelStyle FLbStyle = Lt_None;
  bool FMouseIn = false;
};

// The scroll bar and the track bar are windowless controls of this family too.
#include "controls/LtLessScrollBar.h"
#include "controls/LtTrackBar.h"
