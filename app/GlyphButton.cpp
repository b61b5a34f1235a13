/*
 * Makes a 22 x 22 flat speed button at X, Y on Parent, owned by Owner, with Hint as its tip and
 * the PNG resource Resource as its bottom-laid glyph.
 */
#include "app/GlyphButton.h"

#include "controls/LtWindowLessControl.h"
#include "skin/LtPngImage.h"

TLtSpeedButton* NewGlyphButton(TComponent* Owner, TWinControl* Parent, const char* Resource, int X,
                               int Y, const char* Hint) {
  auto* b = new TLtSpeedButton(Owner);
  b->SetParent(Parent);
  b->SetBounds(X, Y, 22, 22);
  b->SetFlat(true);
  b->SetGlyLayout(Lt_LayBottom);
  b->SetHint(Hint);
  b->SetShowHint(true);
  TLtPngImage glyph;
  glyph.LoadFromResourceName(Resource);
  b->Glphy()->SetGraphic(&glyph);
  return b;
}
