#pragma once
// What the view tests share: a form to hold the view, the view's pixels as
// painted, and saving a picture into docs/ when asked to refresh them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/backend/headless/TestDriver.h"
#include "platform/ui/Forms.h"

// A control's own pixels (its window, client coordinates).
struct TViewShot {
  std::unique_ptr<TBitmap> Bitmap;
  TColor At(int X, int Y) const { return Bitmap->GetPixel(X, Y) & 0xFFFFFF; }
  // Every pixel of R has colour C.
  bool All(const TRect& R, TColor C) const;
  // Pixels of R equal to the pixels of Ref at the same places.
  bool Same(const TRect& R, const TBitmap& Ref) const;
  // Pixels of R that are not colour C.
  int CountNot(const TRect& R, TColor C) const;
};

class ViewTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  TViewShot Shot(TWinControl* View);
  // Writes the view's pixels to docs/Name when LT_UPDATE_DOCS=1.
  void SaveForDocs(TWinControl* View, const char* Name);

  TLtTestDriver Driver;
  TForm* Form = nullptr;
};

// Plain RGB of a colour as the pixels hold it.
inline TColor Rgb(TColor C) {
  return ColorToRGB(C) & 0xFFFFFF;
}
