// Bitmap reading on any bytes, as a BMP file and as a bare DIB (the form
// resources and icon entries use). A bitmap that loaded draws, and saves to
// a file that loads back to the same pixels.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzCheck.h"
#include "platform/gfx/Graphics.h"

namespace {

void RequireSamePixels(const TBitmap& A, const TBitmap& B) {
  LT_FUZZ_REQUIRE(A.Width() == B.Width() && A.Height() == B.Height());
  LT_FUZZ_REQUIRE(A.PixelFormat() == B.PixelFormat());
  const size_t RowBytes = static_cast<size_t>(A.Width()) * A.BytesPerPixel();
  for (int Y = 0; Y < A.Height(); ++Y)
    LT_FUZZ_REQUIRE(std::memcmp(A.ScanLine(Y), B.ScanLine(Y), RowBytes) == 0);
}

void Exercise(TBitmap& Bmp) {
  if (Bmp.Empty()) return;
  TBitmap Target(40, 30, pf32bit);
  Bmp.Draw(Target.Canvas(), TRect(-3, -2, 37, 28));
  Target.Canvas()->StretchDraw(TRect(0, 0, 7, 5), &Bmp);

  TMemoryStream Saved;
  Bmp.SaveToStream(Saved);
  Saved.SetPosition(0);
  TBitmap Back;
  Back.LoadFromStream(Saved);  // must not raise
  RequireSamePixels(Bmp, Back);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  {
    TBitmap Bmp;
    TReadOnlyMemoryStream In(Data, Size);
    try {
      Bmp.LoadFromStream(In);
    } catch (const EInvalidGraphic&) {
      LT_FUZZ_REQUIRE(Bmp.Empty());
    }
    Exercise(Bmp);
  }
  {
    TBitmap Dib;
    if (Dib.LoadFromDib(Data, Size))
      Exercise(Dib);
    else
      LT_FUZZ_REQUIRE(Dib.Empty());
  }
  return 0;
}
