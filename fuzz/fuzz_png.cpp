// The PNG picture on any bytes: loading never raises and never touches
// memory it does not own; a picture that loaded draws (whole and in part,
// clipped) and saves, and the saved stream loads back to the same pixels
// (through a gamma table: to the nearest colours the table can give).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzCheck.h"
#include "skin/LtPngImage.h"

namespace {

// Drawing and saving cost time in proportion to the pixels; past this size
// they would only slow the search down without reaching new code.
constexpr int64_t kMaxWorkPixels = 128 * 128;

// Compared as drawing sees them: straight-alpha ARGB. Colours may differ
// by Tolerance, alpha not at all.
void RequireSamePixels(TLtPngImage& A, TLtPngImage& B, int Tolerance) {
  TBitmap PA, PB;
  A.GetArgb(PA);
  B.GetArgb(PB);
  LT_FUZZ_REQUIRE(PA.Width() == PB.Width() && PA.Height() == PB.Height());
  const size_t RowBytes = static_cast<size_t>(PA.Width()) * 4;
  for (int Y = 0; Y < PA.Height(); ++Y) {
    const uint8_t* RA = PA.ScanLine(Y);
    const uint8_t* RB = PB.ScanLine(Y);
    if (Tolerance == 0) {
      LT_FUZZ_REQUIRE(std::memcmp(RA, RB, RowBytes) == 0);
      continue;
    }
    for (size_t I = 0; I < RowBytes; ++I)
      LT_FUZZ_REQUIRE(I % 4 == 3 ? RA[I] == RB[I] : std::abs(RA[I] - RB[I]) <= Tolerance);
  }
}

// The widest gap between two neighbouring corrected values: a colour the
// gamma table does not produce is saved as the nearest one it does.
int LargestGammaStep(const TLtPngImage& Image) {
  int Step = 0;
  for (size_t I = 1; I < Image.GammaTable.size(); ++I)
    Step = std::max(Step, Image.GammaTable[I] - Image.GammaTable[I - 1]);
  return Step;
}

void SaveAndLoad(TLtPngImage& Image, TLtPngImage& Back) {
  TMemoryStream Saved;
  Image.SaveToStream(Saved);
  TReadOnlyMemoryStream In(Saved.Memory(), Saved.Bytes().size());
  Back.LoadFromStream(In);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TLtPngImage Image;
  TReadOnlyMemoryStream In(Data, Size);
  Image.LoadFromStream(In);
  if (Image.Empty() || !Image.Header()->HasStore()) return 0;
  const int W = Image.Width(), H = Image.Height();
  LT_FUZZ_REQUIRE(W > 0 && H > 0);
  if (static_cast<int64_t>(W) * H > kMaxWorkPixels) return 0;

  TBitmap Target(48, 40, pf32bit);
  TCanvas* Canvas = Target.Canvas();
  Image.Draw(Canvas, TRect(0, 0, 48, 40));
  Image.Draw(Canvas, TRect(-W / 2, -H / 2, W - W / 2, H - H / 2));
  Image.DrawPartial(Canvas, TRect(W / 3, H / 3, W, H), TRect(30, 20, 30 + W, 20 + H));

  TLtPngImage Back;
  SaveAndLoad(Image, Back);
  if (Image.GammaIsIdentity()) {
    RequireSamePixels(Image, Back, 0);
  } else {
    // Through a gamma table the first save may move a colour to its nearest
    // neighbour; from then on saving changes nothing.
    RequireSamePixels(Image, Back, LargestGammaStep(Image));
    TLtPngImage Again;
    SaveAndLoad(Back, Again);
    RequireSamePixels(Back, Again, 0);
  }
  return 0;
}
