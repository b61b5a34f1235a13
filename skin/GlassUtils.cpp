#include "skin/GlassUtils.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Scale.h"
#include "skin/LtPngImage.h"

namespace {

uint8_t ClampByte(int v) {
  return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

int Grey(int r, int g, int b) {
  return (77 * r + 151 * g + 28 * b) >> 8;
}

// The colours of a gradient of n steps: step 0 is the far end (one step
// short of B), step n - 1 is exactly A. Each channel is accumulated in 16.16
// fixed point so that the steps come out the same as the classic drawing.
struct TGradientSteps {
  TGradientSteps(TColor A, TColor B, int n) {
    const int a[3] = {GetRValue(A), GetGValue(A), GetBValue(A)};
    const int b[3] = {GetRValue(B), GetGValue(B), GetBValue(B)};
    for (int c = 0; c < 3; ++c) {
      Start[c] = static_cast<int64_t>(a[c]) * 65536;
      Step[c] = static_cast<int64_t>(b[c] - a[c]) * 65536 / n;  // truncates toward zero
    }
    Count = n;
  }
  // Blue, Green, Red bytes of the i-th pixel counted from the far end.
  void At(int i, uint8_t* bgr) const {
    const int64_t k = Count - 1 - i;
    for (int c = 0; c < 3; ++c)
      bgr[2 - c] = ClampByte(static_cast<int>((Start[c] + k * Step[c]) >> 16));
  }
  int64_t Start[3];
  int64_t Step[3];
  int Count;
};

}  // namespace

void GradientFill(TCanvas* Canvas, const TRect& R, int Style, int /*Colors*/, TColor A, TColor B) {
  if (!Canvas) return;
  A = ColorToRGB(A);
  B = ColorToRGB(B);
  if (A == B) {
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(A);
    Canvas->FillRect(R);
    return;
  }
  const int w = std::abs(R.Right - R.Left);
  const int h = std::abs(R.Bottom - R.Top);
  if (w == 0 || h == 0) return;
  if (Style != LtGradientVertical && Style != LtGradientHorizontal) return;

  // Computed straight into a scratch bitmap, then copied in one block so
  // the canvas's clip and origin apply as to any other drawing.
  TBitmap buffer(w, h, pf24bit);
  if (Style == LtGradientVertical) {
    const TGradientSteps steps(A, B, h);
    for (int y = 0; y < h; ++y) {
      uint8_t bgr[3];
      steps.At(y, bgr);
      uint8_t* row = buffer.ScanLine(y);
      for (int x = 0; x < w; ++x, row += 3) std::copy(bgr, bgr + 3, row);
    }
  } else {
    const TGradientSteps steps(A, B, w);
    uint8_t* first = buffer.ScanLine(0);
    for (int x = 0; x < w; ++x) steps.At(x, first + 3 * x);
    for (int y = 1; y < h; ++y) std::copy(first, first + 3 * w, buffer.ScanLine(y));
  }
  BitBlt(Canvas->Handle(), R.Left, R.Top, w, h, buffer.Canvas()->Handle(), 0, 0, SRCCOPY);
}

void FadeBitmapRect(TBitmap* Bitmap, const TRect& R, TColor Color, int Percent) {
  if (!Bitmap) return;
  if (Bitmap->PixelFormat() != pf32bit) Bitmap->SetPixelFormat(pf32bit);
  // Right and Bottom are exclusive, as everywhere else: fading the row
  // below the rectangle would leave a highlighted line on the next item.
  // A screen buffer may be scaled: R is logical, the rows are stored pixels.
  const TRect S = LtScaleRect(R, Bitmap->Scale());
  const int top = std::max(S.Top, 0);
  const int bottom = std::min(S.Bottom, Bitmap->DeviceHeight());
  const int left = std::max(S.Left, 0);
  const int right = std::min(S.Right, Bitmap->DeviceWidth());
  if (top >= bottom || left >= right) return;
  Color = ColorToRGB(Color);
  const int k[3] = {GetBValue(Color), GetGValue(Color), GetRValue(Color)};  // byte order of a pixel
  const int keep = 100 - Percent;
  for (int y = top; y < bottom; ++y) {
    uint8_t* p = Bitmap->ScanLine(y) + 4 * left;
    for (int x = left; x < right; ++x, p += 4)
      for (int c = 0; c < 3; ++c) p[c] = ClampByte(k[c] + (p[c] - k[c]) * keep / 100);
  }
  Bitmap->Modified();
}

void GrayscaleBitmap(TBitmap* Bitmap) {
  if (!Bitmap) return;
  if (Bitmap->PixelFormat() != pf24bit) Bitmap->SetPixelFormat(pf24bit);
  for (int y = 0; y < Bitmap->Height(); ++y) {
    uint8_t* p = Bitmap->ScanLine(y);
    for (int x = 0; x < Bitmap->Width(); ++x, p += 3) {
      const uint8_t g = static_cast<uint8_t>(Grey(p[2], p[1], p[0]));
      p[0] = p[1] = p[2] = g;
    }
  }
  Bitmap->Modified();
}

void GrayscalePng(TLtPngImage* Png) {
  if (!Png || Png->Empty()) return;
  const TLtPngLayerIHDR* header = Png->Header();
  if (!header) return;
  switch (header->ColorType) {
    case COLOR_RGB:
    case COLOR_RGBALPHA:
      for (int y = 0; y < Png->Height(); ++y) {
        uint8_t* p = Png->Scanline(y);
        uint8_t* low = Png->ExtraScanline(y);  // 16-bit samples keep their low bytes here
        if (!p) continue;
        for (int x = 0; x < Png->Width(); ++x, p += 3) {
          if (low) {
            const int r = p[2] << 8 | low[2], g = p[1] << 8 | low[1], b = p[0] << 8 | low[0];
            const int grey = Grey(r, g, b);
            p[0] = p[1] = p[2] = static_cast<uint8_t>(grey >> 8);
            low[0] = low[1] = low[2] = static_cast<uint8_t>(grey & 0xFF);
            low += 3;
          } else {
            p[0] = p[1] = p[2] = static_cast<uint8_t>(Grey(p[2], p[1], p[0]));
          }
        }
      }
      break;
    case COLOR_PALETTE: {
      // The store holds indices here; greying them would pick unrelated
      // table entries, so the table itself is greyed.
      std::vector<TColor> colors = Png->Palette();
      for (TColor& c : colors) {
        const int g = Grey(GetRValue(c), GetGValue(c), GetBValue(c));
        c = RGB(g, g, g);
      }
      Png->SetPalette(colors);
      break;
    }
    default:
      return;  // greyscale images are grey already
  }
  Png->Modified();
}
