// The PNG picture on any bytes: loading never raises and never touches
// memory it does not own; a picture that loaded draws (whole and in part,
// clipped) and saves, and the saved stream loads back to the same pixels.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzCheck.h"
#include "skin/LtPngImage.h"

namespace {

// Drawing and saving cost time in proportion to the pixels; past this size
// they would only slow the search down without reaching new code.
constexpr int64_t kMaxWorkPixels = 128 * 128;

// Compared as drawing sees them: straight-alpha ARGB.
void RequireSamePixels(TLtPngImage& A, TLtPngImage& B) {
  TBitmap PA, PB;
  A.GetArgb(PA);
  B.GetArgb(PB);
  LT_FUZZ_REQUIRE(PA.Width() == PB.Width() && PA.Height() == PB.Height());
  const size_t RowBytes = static_cast<size_t>(PA.Width()) * 4;
  for (int Y = 0; Y < PA.Height(); ++Y)
    LT_FUZZ_REQUIRE(std::memcmp(PA.ScanLine(Y), PB.ScanLine(Y), RowBytes) == 0);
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

  TMemoryStream Saved;
  Image.SaveToStream(Saved);
  TLtPngImage Back;
  TReadOnlyMemoryStream SavedIn(Saved.Memory(), Saved.Bytes().size());
  Back.LoadFromStream(SavedIn);
  RequireSamePixels(Image, Back);
  return 0;
}
