#include "skin/HSVLibrary.h"

#include <algorithm>

#include "platform/base/SysUtils.h"

void RGBToHSV(const TRGBTriple& rgb, int& H, int& S, int& V) {
  const int R = rgb.rgbtRed;
  const int G = rgb.rgbtGreen;
  const int B = rgb.rgbtBlue;
  V = std::max({R, G, B});
  const int d = V - std::min({R, G, B});
  S = V == 0 ? 0 : MulDiv(d, 255, V);
  if (S == 0) {
    // Grey: black, white and every level between have no hue.
    H = 0;
    return;
  }
  // Red is tested first, so a tie between Red and Blue lands near 360
  // rather than after 240; the recolouring relies on that order.
  if (R == V)
    H = MulDiv(G - B, 60, d);
  else if (G == V)
    H = 120 + MulDiv(B - R, 60, d);
  else
    H = 240 + MulDiv(R - G, 60, d);
  if (H < 0) H += 360;
}

void RGBToHSV(uint32_t packedRgb, int& H, int& S, int& V) {
  RGBToHSV(
      MakeRGBTriple(static_cast<int>((packedRgb >> 16) & 0xFF),
                    static_cast<int>((packedRgb >> 8) & 0xFF), static_cast<int>(packedRgb & 0xFF)),
      H, S, V);
}

void HSVToRGB(int H, int S, int V, TRGBTriple& rgb) {
  if (S == 0) {
    rgb = MakeRGBTriple(V, V, V);
    return;
  }
  if (H == 360) H = 0;
  if (H < 0 || H > 360) {
    // Out of range with a saturation: there is no sensible hue, so black.
    rgb = MakeRGBTriple(0, 0, 0);
    return;
  }
  const int f = H % 60;
  const int sector = H / 60;
  const int p = V - (S * V) / 255;
  const int q = V - (S * V * f) / kHSVSectorDivisor;
  const int t = V - (S * V * (60 - f)) / kHSVSectorDivisor;
  switch (sector) {
    case 0:
      rgb = MakeRGBTriple(V, t, p);
      break;
    case 1:
      rgb = MakeRGBTriple(q, V, p);
      break;
    case 2:
      rgb = MakeRGBTriple(p, V, t);
      break;
    case 3:
      rgb = MakeRGBTriple(p, q, V);
      break;
    case 4:
      rgb = MakeRGBTriple(t, p, V);
      break;
    case 5:
      rgb = MakeRGBTriple(V, p, q);
      break;
    default:
      rgb = MakeRGBTriple(0, 0, 0);
      break;
  }
}

TRGBTriple MakeRGBTriple(int R, int G, int B) {
  TRGBTriple rgb{};
  rgb.rgbtRed = static_cast<uint8_t>(R & 0xFF);
  rgb.rgbtGreen = static_cast<uint8_t>(G & 0xFF);
  rgb.rgbtBlue = static_cast<uint8_t>(B & 0xFF);
  return rgb;
}
