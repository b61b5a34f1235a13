/*
 * Implements three windowless controls drawn on their parent's canvas: a skinned check box, a
 * skinned push or tool button with an optional glyph, and a label that can also be a link or a
 * separator line. Each control follows the pointer through CM_MOUSEENTER and CM_MOUSELEAVE in
 * Dispatch, keeps an FMouseIn flag for hover drawing, and repaints from Paint. The button paints
 * in layers: first the face from its skin part (caps and a stretched middle, or the nine-cell tool
 * frame), then the glyph and caption placed by LayoutGlyph. DrawCaption gives disabled text an
 * engraved look for all three.
 */
#include "controls/LtWindowLessControl.h"

#include <algorithm>

#include "platform/gfx/TextDraw.h"
#include "platform/ui/Forms.h"
#include "skin/GlassUtils.h"
#include "skin/LtCommonFuncs.h"
#include "skin/LtPngImage.h"

namespace {

// The link labels point with the system hand; it lives in the screen's
// cursor table from start-up on.
const bool kHandInstalled = [] {
  // Runs once while static objects are initialised, so crLtHand is set before any label can use
  // it.
  Screen->SetCursors(crLtHand, LoadCursor(nullptr, IDC_HAND));
  return true;
}();

}  // namespace

// Disabled text is drawn twice, first in Light one pixel right and down, then in Dark at the given
// place; enabled text is drawn once in Normal. DrawText takes its rectangle by reference, so each
// call gets a copy and R stays as given.
void DrawCaption(TCanvas* Canvas, const std::string& Text, const TRect& R, UINT Format,
                 bool Enabled, TColor Normal, TColor Light, TColor Dark) {
  Canvas->Brush()->SetStyle(bsClear);
  if (Enabled) {
    Canvas->Font()->SetColor(Normal);
    TRect r = R;
    DrawText(Canvas, Text, r, Format);
    return;
  }
  TRect shadow = R;
  OffsetRect(shadow, 1, 1);
  Canvas->Font()->SetColor(Light);
  DrawText(Canvas, Text, shadow, Format);
  Canvas->Font()->SetColor(Dark);
  TRect r = R;
  DrawText(Canvas, Text, r, Format);
}

namespace {

// The check box cells, in the lower row of the check/radio image.
constexpr int kBoxSize = 15;
// The four cells lie side by side at x 0, 15, 30 and 45, each kBoxSize square (see Paint).
constexpr int kBoxRow = 15;

// The skinned push face: four cells of 13 pixels, and the tool face's
// 3 x 3 frame grid (hot frame on the left, pressed frame on the right).
constexpr int kFaceCellWidth = 13;
constexpr int kDefaultCapWidth = 6;
constexpr int kDefaultButtonHeight = 21;
// These are the source x edges of the tool frame's columns. For the hot face, left is 0..7, middle
// 7..17 and right 32..39, so columns 17..32 go unused; the pressed set is the hot set moved 39
// pixels right.
constexpr int kToolColsHot[5] = {0, 7, 17, 32, 39};
constexpr int kToolColsDown[5] = {39, 46, 56, 71, 78};
// Source rows of the tool frame: top 0..6, middle 6..29, bottom 29..39.
constexpr int kToolRows[4] = {0, 6, 29, 39};

// Integer luminance 0..255 with weights summing to 256; pure white gives (77+151+28)*255>>8 = 255.
int Grey(TColor C) {
  C = ColorToRGB(C);
  return (77 * GetRValue(C) + 151 * GetGValue(C) + 28 * GetBValue(C)) >> 8;
}

}  // namespace

// --- TLtCheckBox ---------------------------------------------------------------------------------

TLtCheckBox::TLtCheckBox(TComponent* AOwner) : TLtGraphicControl(AOwner) {
  // Not opaque: only the box and the caption are drawn, the parent shows
  // through everywhere else.
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csSetCaption});
  UseSkinPart("CheckRadiobtn");
}

void TLtCheckBox::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  Invalidate();
}

void TLtCheckBox::SetLayout(TLtLayout Value) {
  FLayout = Value;
  Invalidate();
}

// The box is always kBoxSize square. With the left layout in a 100 x 21 control it is
// (1,3)-(16,18); with the right layout it is (84,3)-(99,18).
TRect TLtCheckBox::BoxRect() const {
  const int w = Width(), h = Height();
  switch (FLayout) {
    case Lt_LayRight:
      return Rect(w - 16, (h - kBoxSize) / 2, w - 1, (h - kBoxSize) / 2 + kBoxSize);
    case Lt_LayTop:  // box centred on top, caption below it
      return Bounds((w - kBoxSize) / 2, 1, kBoxSize, kBoxSize);
    case Lt_LayBottom:  // caption on top, box centred below it
      return Bounds((w - kBoxSize) / 2, h - 1 - kBoxSize, kBoxSize, kBoxSize);
    case Lt_LayLeft:
    default:
      return Rect(1, (h - kBoxSize) / 2, 16, (h - kBoxSize) / 2 + kBoxSize);
  }
}

void TLtCheckBox::Paint() {
  TCanvas* canvas = Canvas();
  const int w = Width(), h = Height();
  if (FSkinManager != nullptr) {
    const bool hot = FMouseIn && Enabled();
    // Cell x in the image: checked 0, checked and hot 15, unchecked 30, unchecked and hot 45.
    const int cellX = FChecked ? (hot ? 15 : 0) : (hot ? 45 : 30);
    FSkinManager->DrawPartKeyed(canvas, Rect(cellX, kBoxRow, cellX + kBoxSize, kBoxRow + kBoxSize),
                                false, clNone, BoxRect());
  }
  if (Caption().empty()) return;
  canvas->Font()->Assign(Font());
  canvas->Brush()->SetStyle(bsClear);
  TRect r;
  UINT format = DT_WORDBREAK;
  // The caption's first line is centred by one text height. For h 21 and text 13 high, t is 4, and
  // the left layout writes into (19,4)-(w-1,17).
  const int textH = canvas->TextHeight("Hy");
  const int t = (h - textH) / 2;
  switch (FLayout) {
    case Lt_LayRight:
      // The text stops three pixels short of the box, which starts at w-16.
      r = Rect(1, t, w - 19, h - t);
      format |= DT_RIGHT;
      break;
    case Lt_LayTop:
      // The box ends at y 16, and a two-pixel gap follows before the text.
      r = Rect(1, 1 + kBoxSize + 2, w - 1, h);
      format |= DT_CENTER;
      break;
    case Lt_LayBottom:
      r = Rect(1, 0, w - 1, h - 1 - kBoxSize - 2);
      format |= DT_CENTER;
      break;
    case Lt_LayLeft:
    default:
      r = Rect(19, t, w - 1, h - t);
      break;
  }
  DrawCaption(canvas, Caption(), r, format, Enabled(), Font()->Color(), clBtnHighlight,
              clBtnShadow);
}

void TLtCheckBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The box flips on the press, so that the mouse-down event already sees
  // the new state; the click event follows only if released over the box.
  if (Button == mbLeft && Enabled()) SetChecked(!FChecked);
  TLtGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TLtCheckBox::Resize() {
  TLtGraphicControl::Resize();
  Invalidate();
}

void TLtCheckBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER:
      TLtGraphicControl::Dispatch(Message);
      // Only an active application shows hover feedback.
      if (!(ComponentState() & csDesigning) && GetActiveWindow() != nullptr && !FMouseIn &&
          Enabled()) {
        FMouseIn = true;
        Invalidate();
      }
      return;
    case CM_MOUSELEAVE:
      TLtGraphicControl::Dispatch(Message);
      // The flag is cleared even when disabled, but only an enabled box repaints, since Paint
      // never draws a disabled one hot.
      FMouseIn = false;
      if (Enabled()) Invalidate();
      return;
    case CM_ENABLEDCHANGED:
      TLtGraphicControl::Dispatch(Message);
      Invalidate();
      return;
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
      TLtGraphicControl::Dispatch(Message);
      // A font or text change before the box is placed needs no repaint.
      if (Parent() != nullptr) Invalidate();
      return;
    default:
      TLtGraphicControl::Dispatch(Message);
      return;
  }
}

// --- TLtSpeedButton ------------------------------------------------------------------------------

TLtSpeedButton::TLtSpeedButton(TComponent* AOwner)
    : TLtGraphicControl(AOwner), FGlyph(std::make_unique<TPicture>()) {
  // No platform click processing: the button decides about its click
  // itself, for any mouse button.
  SetControlStyle(TControlStyle{csCaptureMouse, csSetCaption});
  // The destructor clears this handler first, so a late change of the picture cannot reach a
  // half-destroyed button.
  FGlyph->OnChange = [this](TObject* Sender) { GlyphChanged(Sender); };
  UseSkinPart("Button");
  // The default height follows the face image: a 21-high part gives a 70 x 21 button.
  const int h = FSkinManager != nullptr && FSkinManager->PartHeight() > 0
                    ? FSkinManager->PartHeight()
                    : kDefaultButtonHeight;
  SetBounds(Left(), Top(), 70, h);
}

TLtSpeedButton::~TLtSpeedButton() {
  FGlyph->OnChange = nullptr;
}

void TLtSpeedButton::SetGlphy(TPicture* Value) {
  FGlyph->Assign(Value);
}

void TLtSpeedButton::GlyphChanged(TObject*) {
  if (Parent() != nullptr) Invalidate();
}

void TLtSpeedButton::SetGlyLayout(TLtLayout Value) {
  if (FGlyLayout == Value) return;
  FGlyLayout = Value;
  if (Parent() != nullptr) Invalidate();
}

void TLtSpeedButton::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  // Only the part in use repaints the button when the skin is recoloured.
  if (FSkinManager != nullptr) FSkinManager->UnregisterControl(this);
  FSkinManager = nullptr;
  UseSkinPart(FFlat ? "ToolBtn" : "Button");
  Invalidate();
}

void TLtSpeedButton::Click() {
  if (!Visible() || !Enabled()) return;
  if (OnClick) OnClick(this);
  // After OnClick, a set popup handler gets the screen point under the button's bottom-left
  // corner, so its menu opens just below the button.
  if (FPopupMenu) {
    const TPoint p = ClientToScreen(Point(0, Height()));
    FPopupMenu(p.X, p.Y);
  }
}

void TLtSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TLtGraphicControl::MouseDown(Button, Shift, X, Y);
  if (!Enabled()) return;
  FDown = true;
  // The platform captures only for the left button; any button may click
  // this one, so keep the release coming here for the others too (else a
  // right press released elsewhere would leave the face pressed).
  if (Button != mbLeft) SetMouseCapture(true);
  Invalidate();
}

void TLtSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TLtGraphicControl::MouseUp(Button, Shift, X, Y);
  // A non-left release ends the extra capture unless the left button is still held, whose own
  // capture must stay.
  if (Button != mbLeft && !Shift.Contains(ssLeft) && MouseCapture()) SetMouseCapture(false);
  const bool wasDown = FDown;
  FDown = false;
  Invalidate();
  // The click test uses where the cursor is now, not X and Y. Only a press this button saw can
  // click; a press released outside only lifts the face.
  TPoint p;
  GetCursorPos(&p);
  p = ScreenToClient(p);
  TRect client = ClientRect();
  if (wasDown && PtInRect(client, p)) Click();
}

void TLtSpeedButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER:
      if (Enabled()) {
        FMouseIn = true;
        Invalidate();
      }
      TLtGraphicControl::Dispatch(Message);
      return;
    case CM_MOUSELEAVE:
      // Cleared even when disabled: a button disabled under the pointer
      // must not come back hot once the pointer has gone.
      if (FMouseIn) {
        FMouseIn = false;
        Invalidate();
      }
      TLtGraphicControl::Dispatch(Message);
      return;
    case CM_ENABLEDCHANGED:
      TLtGraphicControl::Dispatch(Message);
      // A button disabled while pressed must neither stay drawn pressed nor click on release.
      if (!Enabled()) FDown = false;
      FCanvas->Font()->SetColor(Font()->Color());
      Invalidate();
      return;
    case CM_TEXTCHANGED:
      TLtGraphicControl::Dispatch(Message);
      if (Parent() != nullptr) Invalidate();
      return;
    default:
      TLtGraphicControl::Dispatch(Message);
      return;
  }
}

void TLtSpeedButton::PaintSkinFace() {
  if (FSkinManager == nullptr) return;
  // The cap width is read from the skin configuration on the first paint; 0 means it has not been
  // read yet.
  if (FCapWidth == 0)
    FCapWidth = SkinManagers.Config().GetSkinValue("Button", "LeftRSplit", kDefaultCapWidth);
  const int c = FCapWidth, w = Width(), h = Height();
  // The image's top-left pixel is the transparent key for both caps.
  const TColor key = FSkinManager->GetPixel(0, 0);
  // Each cell is a cap of c, one middle column and another cap of c, so the default cap of 6 makes
  // 13. s picks 0 at rest, 13 hot and 26 pressed, and pressed wins over hot.
  const int s =
      FDown && Enabled() ? 2 * kFaceCellWidth : (FMouseIn && Enabled() ? kFaceCellWidth : 0);
  TCanvas* canvas = Canvas();
  const int partH = FSkinManager->PartHeight();
  // The face image is as tall as a standard button; a taller button keeps
  // the image's top and bottom edges and stretches its middle row.
  struct Band {
    int srcTop, srcBottom, dstTop, dstBottom;
  };
  Band bands[3];
  int bandCount = 0;
  // A button no taller than the image, or an image under three rows, is drawn as a single band of
  // the button's height.
  if (h <= partH || partH < 3) {
    bands[bandCount++] = {0, h, 0, h};
  } else {
    const int mid = partH / 2;
    bands[bandCount++] = {0, mid, 0, mid};
    // For a 21-high image on a 30-high button, mid is 10. Rows 0..10 are copied as they are, row
    // 10 stretches over 10..20, and rows 11..21 land on 20..30.
    bands[bandCount++] = {mid, mid + 1, mid, h - (partH - mid - 1)};
    bands[bandCount++] = {mid + 1, partH, h - (partH - mid - 1), h};
  }
  for (int i = 0; i < bandCount; ++i) {
    const Band& b = bands[i];
    // The left cap is keyed, the single middle column stretches unkeyed across c..w-c, and the
    // right cap is keyed.
    FSkinManager->DrawPartKeyed(canvas, Rect(s, b.srcTop, s + c, b.srcBottom), false, key,
                                Rect(0, b.dstTop, c, b.dstBottom));
    FSkinManager->DrawPart(canvas, Rect(s + c, b.srcTop, s + c + 1, b.srcBottom),
                           Rect(c, b.dstTop, w - c, b.dstBottom));
    FSkinManager->DrawPartKeyed(canvas, Rect(s + c + 1, b.srcTop, s + 2 * c + 1, b.srcBottom),
                                false, key, Rect(w - c, b.dstTop, w, b.dstBottom));
  }
}

void TLtSpeedButton::PaintFlatFace() {
  if (FSkinManager == nullptr || !Enabled()) return;
  if (!FDown && !FMouseIn) return;  // at rest the tool face is invisible
  // Source columns of the frame: left (0, 1), middle (1, 2), right (3, 4).
  const int* cols = FDown ? kToolColsDown : kToolColsHot;
  const int srcLeft[3] = {cols[0], cols[1], cols[3]};
  const int srcRight[3] = {cols[1], cols[2], cols[4]};
  const int w = Width(), h = Height();
  // The destination keeps 7-pixel side columns, a 6-high top row and a 10-high bottom row,
  // matching the source cells. On a 70 x 21 button the middle cell is 7..63 by 6..11.
  const int dstCols[4] = {0, 7, w - 7, w};
  const int dstRows[4] = {0, 6, h - 10, h};
  TCanvas* canvas = Canvas();
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const TRect dst = Rect(dstCols[col], dstRows[row], dstCols[col + 1], dstRows[row + 1]);
      // A button too small for the frame yields empty cells, which are skipped.
      if (dst.IsEmpty()) continue;
      FSkinManager->DrawPartKeyed(
          canvas, Rect(srcLeft[col], kToolRows[row], srcRight[col], kToolRows[row + 1]), false,
          clNone, dst);
    }
  }
}

void TLtSpeedButton::PaintFace() {
  if (FFlat)
    PaintFlatFace();
  else
    PaintSkinFace();
}

void TLtSpeedButton::LayoutGlyph(TLtLayout Layout, int W, int H, int GlyphW, int GlyphH, int TextW,
                                 int TextH, TRect& GlyphRect, TRect& CaptionRect) {
  const int gw = std::min(GlyphW, W), gh = std::min(GlyphH, H);
  // Horizontal or vertical placement of the glyph centred across the
  // layout direction.
  auto centreY = [&](int& top, int& bottom) {
    if (gh < H) {
      top = (H - gh) / 2;
      bottom = top + gh;
    } else {
      top = 0;
      bottom = H;
    }
  };
  auto centreX = [&](int& left, int& right) {
    if (gw < W) {
      left = (W - gw) / 2;
      right = left + gw;
    } else {
      left = 0;
      right = W;
    }
  };
  switch (Layout) {
    case Lt_LayLeft: {
      // Glyph, a two-pixel gap and the text are centred as one run. With W 70, glyph 16 and text
      // 30 the run is 48, the glyph sits at 11..27 and the caption at 29..59.
      const int t = TextW > 0 ? gw + 2 + TextW : gw;
      const int x0 = t < W ? (W - t) / 2 : 0;
      GlyphRect.Left = x0;
      GlyphRect.Right = x0 + gw;
      centreY(GlyphRect.Top, GlyphRect.Bottom);
      CaptionRect = Rect(GlyphRect.Right + 2, 0, GlyphRect.Right + 2 + TextW, H);
      break;
    }
    case Lt_LayRight: {
      const int t = TextW > 0 ? gw + 2 + TextW : gw;
      // With the same sizes, r is 57, the glyph sits at 39..55 and the caption at 9..39; the
      // caption never starts left of 2.
      const int r = t < W ? (W - t) / 2 + t - 2 : W;
      GlyphRect.Left = r - gw - 2;
      GlyphRect.Right = r - 2;
      centreY(GlyphRect.Top, GlyphRect.Bottom);
      const int left = 2 > GlyphRect.Left - TextW ? 2 : GlyphRect.Left - TextW;
      CaptionRect = Rect(left, 0, GlyphRect.Left, H);
      break;
    }
    case Lt_LayTop: {
      const int t = TextH > 0 ? gh + 2 + TextH : gh;
      // If glyph, gap and text do not fit, the glyph keeps the top and leaves TextH+2 pixels at
      // the bottom for the caption.
      if (t < H) {
        GlyphRect.Top = (H - t) / 2;
        GlyphRect.Bottom = GlyphRect.Top + gh;
      } else {
        GlyphRect.Top = 0;
        GlyphRect.Bottom = TextH > 0 ? H - TextH - 2 : H;
      }
      centreX(GlyphRect.Left, GlyphRect.Right);
      CaptionRect = Rect(0, GlyphRect.Bottom + 2, W, GlyphRect.Bottom + 2 + TextH);
      break;
    }
    case Lt_LayBottom:
    default: {
      // The caption comes first in the centred band and the glyph takes the rest of it, stretched
      // by PaintGlyph. For H 40, glyph 16 and text 13, the band is 4..35, the caption 4..19 and
      // the glyph 19..35.
      const int t = TextH > 0 ? gh + 2 + TextH : gh;
      int bandTop = 0, bandBottom = H;
      if (t < H) {
        bandTop = (H - t) / 2;
        bandBottom = bandTop + t;
      }
      centreX(GlyphRect.Left, GlyphRect.Right);
      CaptionRect = Rect(0, bandTop, W, TextH > 0 ? bandTop + TextH + 2 : bandTop);
      GlyphRect.Top = CaptionRect.Bottom;
      GlyphRect.Bottom = bandBottom;
      break;
    }
  }
}

void TLtSpeedButton::PaintGlyph(const TRect& R) {
  TGraphic* g = FGlyph->Graphic();
  TCanvas* canvas = Canvas();
  if (Enabled()) {
    canvas->StretchDraw(R, g);
    return;
  }
  // A disabled glyph is drawn from a grey copy, so FGlyph itself is untouched. Pictures that are
  // neither PNG nor bitmap are drawn unchanged.
  if (auto* png = dynamic_cast<TLtPngImage*>(g)) {
    TLtPngImage grey;
    grey.Assign(png);
    GrayscalePng(&grey);
    canvas->StretchDraw(R, &grey);
  } else if (auto* bmp = dynamic_cast<TBitmap*>(g)) {
    TBitmap grey;
    grey.Assign(bmp);
    GrayscaleBitmap(&grey);
    // The key greys along with the pixels, so that the background the
    // glyph was drawn on still drops out.
    const int k = Grey(bmp->TransparentColor());
    TransparentCopy(canvas, grey.Canvas(), R, RGB(k, k, k),
                    Rect(0, 0, grey.Width(), grey.Height()));
  } else {
    canvas->StretchDraw(R, g);
  }
}

void TLtSpeedButton::Paint() {
  PaintFace();
  TCanvas* canvas = Canvas();
  canvas->Font()->Assign(Font());
  const int w = Width(), h = Height();
  const std::string& caption = Caption();
  // Without a glyph the caption keeps this inset rectangle; otherwise LayoutGlyph replaces it.
  TRect captionRect = Rect(2, 3, w - 3, h - 3);
  TGraphic* g = FGlyph->Graphic();
  if (g != nullptr && !g->Empty()) {
    TSize text{0, 0};
    if (!caption.empty()) text = canvas->TextExtent(caption);
    TRect glyphRect;
    LayoutGlyph(FGlyLayout, w, h, g->Width(), g->Height(), text.cx, text.cy, glyphRect,
                captionRect);
    if (!glyphRect.IsEmpty()) PaintGlyph(glyphRect);
  }
  if (caption.empty()) return;
  DrawCaption(canvas, caption, captionRect,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, Enabled(), Font()->Color(),
              clWhite, clGray);
}

// --- TLtLabel ------------------------------------------------------------------------------------

TLtLabel::TLtLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csSetCaption});
  SetBounds(Left(), Top(), 100, 17);
}

void TLtLabel::RepaintIfPlaced() {
  if (Parent() != nullptr) Invalidate();
}

void TLtLabel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  // A separator line does not depend on the alignment.
  if (FLbStyle == Lt_None || FLbStyle == Lt_Link) RepaintIfPlaced();
}

void TLtLabel::SetLbStyle(TLtLabelStyle Value) {
  if (FLbStyle == Value) return;
  FLbStyle = Value;
  // Separators force the thin side to two pixels, room for the dark line and the white one beside
  // it.
  if (FLbStyle == Lt_HSplit) SetHeight(2);
  if (FLbStyle == Lt_VSplit) SetWidth(2);
  // Leaving link style drops the hover state and the hand cursor, which a link otherwise clears
  // only on CM_MOUSELEAVE.
  if (FLbStyle != Lt_Link && FMouseIn) {
    FMouseIn = false;
    SetCursor(crDefault);
  }
  RepaintIfPlaced();
}

void TLtLabel::Paint() {
  TCanvas* canvas = Canvas();
  const int w = Width(), h = Height();
  switch (FLbStyle) {
    case Lt_HSplit:
    case Lt_VSplit: {
      const bool horizontal = FLbStyle == Lt_HSplit;
      canvas->Pen()->SetStyle(psSolid);
      canvas->Pen()->SetWidth(1);
      canvas->Pen()->SetColor(SkinManagers.GetFrameColor());
      canvas->MoveTo(0, 0);
      // The dark line runs in the skin's frame colour along the top or left edge, then a white one
      // a pixel further in.
      canvas->LineTo(horizontal ? w : 0, horizontal ? 0 : h);
      canvas->Pen()->SetColor(clWhite);
      canvas->MoveTo(horizontal ? 0 : 1, horizontal ? 1 : 0);
      canvas->LineTo(horizontal ? w : 1, horizontal ? 1 : h);
      return;
    }
    case Lt_None:
    case Lt_Link:
    default: {
      canvas->Font()->Assign(Font());
      TColor color = Font()->Color();
      if (FLbStyle == Lt_Link) {
        canvas->Font()->SetStyle(TFontStyles{fsUnderline});
        // A hovered, enabled link takes the skin's frame colour. A disabled one is drawn engraved
        // by DrawCaption, which then ignores color.
        if (Enabled() && FMouseIn) color = SkinManagers.GetFrameColor();
      }
      UINT format = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
      if (FAlignment == taRightJustify) format |= DT_RIGHT;
      if (FAlignment == taCenter) format |= DT_CENTER;
      DrawCaption(canvas, Caption(), Rect(0, 0, w, h), format, Enabled(), color, clBtnHighlight,
                  clBtnShadow);
      return;
    }
  }
}

void TLtLabel::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER:
      if (FLbStyle == Lt_Link && Enabled()) {
        FMouseIn = true;
        // Only an enabled link points with the hand; a plain label keeps its cursor and gets no
        // hover state.
        SetCursor(crLtHand);
        Invalidate();
      }
      TGraphicControl::Dispatch(Message);  // raises OnMouseEnter
      return;
    case CM_MOUSELEAVE:
      if (FLbStyle == Lt_Link) {
        FMouseIn = false;
        SetCursor(crDefault);
        if (Enabled()) Invalidate();
      }
      TGraphicControl::Dispatch(Message);  // raises OnMouseLeave
      return;
    case CM_ENABLEDCHANGED:
      TGraphicControl::Dispatch(Message);
      // A disabled link neither points with the hand nor stays highlighted.
      if (!Enabled() && FMouseIn) {
        FMouseIn = false;
        SetCursor(crDefault);
      }
      RepaintIfPlaced();
      return;
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
      TGraphicControl::Dispatch(Message);
      RepaintIfPlaced();
      return;
    default:
      TGraphicControl::Dispatch(Message);
      return;
  }
}
