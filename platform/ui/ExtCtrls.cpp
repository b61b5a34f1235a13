/*
 * Implements a text label and a picture that draw on the parent's surface. Each setter stores the
 * new value and invalidates only when the value actually changes, and Paint redraws entirely from
 * the stored state.
 */
#include "platform/ui/ExtCtrls.h"

#include "platform/gfx/TextDraw.h"

// --- TLabel
// ----------------------------------------------------------------------------------------

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetControlStyle(ControlStyle() + csOpaque + csReplicatable);
  SetBounds(0, 0, 65, 17);
}

void TLabel::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  Invalidate();
}

void TLabel::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  // A transparent label must drop csOpaque so whatever lies beneath it is painted first; Paint
  // then skips the background fill.
  SetControlStyle(Value ? ControlStyle() - csOpaque : ControlStyle() + csOpaque);
  Invalidate();
}

void TLabel::SetShowAccelChar(bool Value) {
  if (FShowAccelChar == Value) return;
  FShowAccelChar = Value;
  Invalidate();
}

UINT TLabel::TextFormat() const {
  // For example, with WordWrap on and ShowAccelChar off the format is DT_EXPANDTABS | DT_WORDBREAK
  // | DT_NOPREFIX, so "&File" prints the ampersand.
  return DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0) | (FShowAccelChar ? 0 : DT_NOPREFIX);
}

void TLabel::Dispatch(TMessage& M) {
  // Base handling runs first, then a caption or font change repaints the label with the new text.
  TGraphicControl::Dispatch(M);
  if (M.Msg == CM_TEXTCHANGED || M.Msg == CM_FONTCHANGED) Invalidate();
}

void TLabel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  if (!FTransparent) {
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
  }
  // A clear brush keeps the text from painting a box over the fill or, when transparent, over the
  // parent.
  c->Brush()->SetStyle(bsClear);
  c->Font()->Assign(Font());
  DrawText(c, Caption(), r, TextFormat());
}

// --- TImage
// ----------------------------------------------------------------------------------------

TImage::TImage(TComponent* AOwner)
    : TGraphicControl(AOwner), FPicture(std::make_unique<TPicture>()) {
  SetControlStyle(ControlStyle() + csReplicatable);
  SetBounds(0, 0, 105, 105);
  // Any change to the picture, such as assigning a new graphic, repaints the image.
  FPicture->OnChange = [this](TObject*) { Invalidate(); };
}

TImage::~TImage() = default;

void TImage::SetStretch(bool Value) {
  if (FStretch == Value) return;
  FStretch = Value;
  Invalidate();
}

void TImage::Paint() {
  TGraphic* g = FPicture->Graphic();
  // No picture or an empty one draws nothing, leaving the area unpainted.
  if (!g || g->Empty()) return;
  if (FStretch)
    Canvas()->StretchDraw(ClientRect(), g);
  else
    Canvas()->Draw(0, 0, g);
}
