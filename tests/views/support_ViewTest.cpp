/*
 * Implements the view tests' shared fixture and pixel checks. SetUp resets the skin's colours and
 * shows a 400 x 320 form for each test. Shot pumps pending messages before capturing a control's
 * window, so the pixels include every queued paint. The TViewShot checks compare only the low 24
 * bits of each pixel, which drops alpha from both sides.
 */
#include "tests/views/support_ViewTest.h"

#include <cstdlib>

#include "skin/LtSkinManager.h"

bool TViewShot::All(const TRect& R, TColor C) const {
  return CountNot(R, C) == 0;
}

// Ref is read at the same client coordinates as the shot, so it must reach at least R's right and
// bottom edges.
bool TViewShot::Same(const TRect& R, const TBitmap& Ref) const {
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x)
      if (At(x, y) != (Ref.GetPixel(x, y) & 0xFFFFFF)) return false;
  return true;
}

int TViewShot::CountNot(const TRect& R, TColor C) const {
  int n = 0;
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x)
      if (At(x, y) != Rgb(C)) ++n;
  return n;
}

void ViewTest::SetUp() {
  // The shipped colour scheme, whatever an earlier test left.
  SkinManagers.ApplyHSV(192, 180, 241);
  Form = new TForm(nullptr);
  Form->SetBounds(100, 100, 400, 320);
  Form->Show();
  Driver.Pump();
}

void ViewTest::TearDown() {
  delete Form;
}

TViewShot ViewTest::Shot(TWinControl* View) {
  Driver.Pump();
  TViewShot s;
  s.Bitmap = Driver.CaptureWindow(View->Handle());
  return s;
}

void ViewTest::SaveForDocs(TWinControl* View, const char* Name) {
  const char* update = std::getenv("LT_UPDATE_DOCS");
  // Any value other than exactly "1", or no variable at all, leaves docs/ untouched and the test
  // passes without writing.
  if (update == nullptr || std::string(update) != "1") return;
  const std::string path = std::string(LT_SOURCE_DIR) + "/docs/" + Name;
  EXPECT_EQ(Driver.SaveWindow(View->Handle(), path), path);
}
