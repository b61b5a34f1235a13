#pragma once
// Integer hue / saturation / value arithmetic behind the skin's colour scheme.
// Every skin pixel goes through RGBToHSV, is shifted, and comes back through
// HSVToRGB, so the rounding here decides the recoloured bytes: RGBToHSV
// rounds to nearest, HSVToRGB truncates. A round trip may therefore move a
// channel by one; recolouring always restarts from the resource pixels, so
// the drift never builds up.
//
// H is in whole degrees 0..359 (360 is accepted as input and means 0),
// S and V are 0..255; V is the largest of the three colour bytes.
#include <cstdint>

// One pixel of a 24-bit bitmap row: Blue, Green, Red, three bytes, no padding.
struct TRGBTriple {
  uint8_t rgbtBlue;
  uint8_t rgbtGreen;
  uint8_t rgbtRed;
};
static_assert(sizeof(TRGBTriple) == 3);

// Sixty degrees times 255: scales the position inside a hue sector.
inline constexpr int kHSVSectorDivisor = 15300;

void RGBToHSV(const TRGBTriple& rgb, int& H, int& S, int& V);
// The triple packed in one value: Red in bits 16..23, Green 8..15, Blue 0..7.
void RGBToHSV(uint32_t packedRgb, int& H, int& S, int& V);
void HSVToRGB(int H, int S, int V, TRGBTriple& rgb);
// Keeps the low byte of each argument.
TRGBTriple MakeRGBTriple(int R, int G, int B);
