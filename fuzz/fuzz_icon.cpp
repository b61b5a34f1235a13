// Icon reading on any bytes: DIB entries with their masks and PNG entries.
// An icon that loaded draws at its own and at another size, and saves to a
// file that loads back to the same images.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzCheck.h"
#include "platform/gfx/Graphics.h"
#include "skin/LtPngImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  LtRegisterPngFormat();
  TIcon Icon;
  TReadOnlyMemoryStream In(Data, Size);
  try {
    Icon.LoadFromStream(In);
  } catch (const EInvalidGraphic&) {
    LT_FUZZ_REQUIRE(Icon.Empty());
    return 0;
  }
  LT_FUZZ_REQUIRE(Icon.ImageCount() > 0 && Icon.Image() != nullptr);

  TBitmap Target(40, 30, pf32bit);
  Icon.Draw(Target.Canvas(), TRect(0, 0, Icon.Width(), Icon.Height()));
  Icon.Draw(Target.Canvas(), TRect(5, 5, 21, 21));

  TMemoryStream Saved;
  Icon.SaveToStream(Saved);
  Saved.SetPosition(0);
  TIcon Back;
  Back.LoadFromStream(Saved);  // must not raise
  LT_FUZZ_REQUIRE(Back.ImageCount() == Icon.ImageCount());
  for (int I = 0; I < Icon.ImageCount(); ++I) {
    const TBitmap* A = Icon.ImageAt(I);
    const TBitmap* B = Back.ImageAt(I);
    LT_FUZZ_REQUIRE(A->Width() == B->Width() && A->Height() == B->Height());
    for (int Y = 0; Y < A->Height(); ++Y)
      for (int X = 0; X < A->Width(); ++X) {
        const uint8_t* PA = A->ScanLine(Y) + X * 4;
        const uint8_t* PB = B->ScanLine(Y) + X * 4;
        // A fully transparent pixel has no colour worth keeping.
        LT_FUZZ_REQUIRE(PA[3] == PB[3]);
        if (PA[3] != 0) LT_FUZZ_REQUIRE(PA[0] == PB[0] && PA[1] == PB[1] && PA[2] == PB[2]);
      }
  }
  return 0;
}
