/*
 * Applies the shipped HSV triple to every skin manager at once.
 */
#include "tests/support/SkinColours.h"

#include "skin/LtSkinManager.h"

void TShippedSkinColours::Apply() {
  SkinManagers.ApplyHSV(kShippedH, kShippedS, kShippedV);
}
