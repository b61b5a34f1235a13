#include "skin/HSVLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

struct Rgb {
  int R, G, B;
};
struct Hsv {
  int H, S, V;
};

TRGBTriple Triple(const Rgb& c) {
  return MakeRGBTriple(c.R, c.G, c.B);
}

Hsv ToHsv(const Rgb& c) {
  Hsv out{-1, -1, -1};
  RGBToHSV(Triple(c), out.H, out.S, out.V);
  return out;
}

Rgb ToRgb(const Hsv& c) {
  TRGBTriple t = MakeRGBTriple(1, 2, 3);
  HSVToRGB(c.H, c.S, c.V, t);
  return {t.rgbtRed, t.rgbtGreen, t.rgbtBlue};
}

}  // namespace

TEST(HSVLibrary, TripleKeepsLowBytesInBlueGreenRedOrder) {
  // The recolouring walks 24-bit rows as arrays of triples, so the layout
  // must be exactly the bytes of a pixel.
  static_assert(sizeof(TRGBTriple) == 3);
  const TRGBTriple t = MakeRGBTriple(0x147, -1, 256);
  uint8_t bytes[3];
  std::memcpy(bytes, &t, 3);
  EXPECT_EQ(bytes[0], 0x00);  // Blue: low byte of 256
  EXPECT_EQ(bytes[1], 0xFF);  // Green: low byte of -1
  EXPECT_EQ(bytes[2], 0x47);  // Red: low byte of 0x147
}

TEST(HSVLibrary, RGBToHSVCases) {
  struct Case {
    Rgb in;
    Hsv out;
  } cases[] = {
      {{255, 0, 0}, {0, 255, 255}},       // red
      {{0, 255, 0}, {120, 255, 255}},     // green
      {{0, 0, 255}, {240, 255, 255}},     // blue
      {{255, 255, 0}, {60, 255, 255}},    // yellow
      {{0, 0, 0}, {0, 0, 0}},             // black
      {{255, 255, 255}, {0, 0, 255}},     // white
      {{128, 128, 128}, {0, 0, 128}},     // mid grey
      {{71, 206, 241}, {192, 180, 241}},  // the skin's reference pixel
      {{200, 50, 200}, {300, 191, 200}},  // Red and Blue tie: Red formula, hue near the top
      {{200, 81, 80}, {1, 153, 200}},     // hue 0.5 rounds away from zero to 1
      {{200, 80, 81}, {359, 153, 200}},   // hue -0.5 rounds to -1, i.e. 359
      {{2, 1, 1}, {0, 128, 2}},           // saturation 127.5 rounds up
      {{10, 20, 10}, {120, 128, 20}},     // Green maximum
      {{0, 255, 128}, {150, 255, 255}},   // Green maximum, hue between
  };
  for (const Case& c : cases) {
    const Hsv got = ToHsv(c.in);
    EXPECT_EQ(got.H, c.out.H) << c.in.R << "," << c.in.G << "," << c.in.B;
    EXPECT_EQ(got.S, c.out.S) << c.in.R << "," << c.in.G << "," << c.in.B;
    EXPECT_EQ(got.V, c.out.V) << c.in.R << "," << c.in.G << "," << c.in.B;
  }
}

TEST(HSVLibrary, PackedTripleHasRedInTheHighByte) {
  int h = -1, s = -1, v = -1;
  RGBToHSV(0x47CEF1u, h, s, v);  // R 71, G 206, B 241
  EXPECT_EQ(h, 192);
  EXPECT_EQ(s, 180);
  EXPECT_EQ(v, 241);
}

TEST(HSVLibrary, HSVToRGBCases) {
  struct Case {
    Hsv in;
    Rgb out;
  } cases[] = {
      {{0, 255, 255}, {255, 0, 0}},
      {{360, 255, 255}, {255, 0, 0}},      // 360 means 0
      {{30, 255, 255}, {255, 128, 0}},     // sector 0: V t p
      {{90, 255, 255}, {128, 255, 0}},     // sector 1: q V p
      {{150, 255, 255}, {0, 255, 128}},    // sector 2: p V t
      {{210, 255, 255}, {0, 128, 255}},    // sector 3: p q V
      {{270, 255, 255}, {128, 0, 255}},    // sector 4: t p V
      {{330, 255, 255}, {255, 0, 128}},    // sector 5: V p q
      {{100, 128, 200}, {134, 200, 100}},  // truncating divisions
      {{192, 180, 241}, {71, 207, 241}},
      {{30, 0, 200}, {200, 200, 200}},   // no saturation: hue ignored
      {{400, 0, 200}, {200, 200, 200}},  // ... even out of range
      {{-1, 255, 255}, {0, 0, 0}},       // out of range with saturation: black
      {{-30, 100, 200}, {0, 0, 0}},
      {{361, 255, 255}, {0, 0, 0}},
      {{720, 255, 255}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Rgb got = ToRgb(c.in);
    EXPECT_EQ(got.R, c.out.R) << c.in.H << "," << c.in.S << "," << c.in.V;
    EXPECT_EQ(got.G, c.out.G) << c.in.H << "," << c.in.S << "," << c.in.V;
    EXPECT_EQ(got.B, c.out.B) << c.in.H << "," << c.in.S << "," << c.in.V;
  }
}

TEST(HSVLibrary, ThereAndBackDriftsByOneOnTheReferencePixel) {
  int h, s, v;
  RGBToHSV(MakeRGBTriple(71, 206, 241), h, s, v);
  TRGBTriple back{};
  HSVToRGB(h, s, v, back);
  const TRGBTriple expected = MakeRGBTriple(71, 207, 241);
  EXPECT_EQ(std::memcmp(&back, &expected, sizeof back), 0);
}

TEST(HSVLibrary, EveryColourGivesATripleInRange) {
  // Walk the whole colour cube: the hue never reaches 360, V is the largest
  // byte, and only greys have no saturation.
  for (int r = 0; r < 256; ++r)
    for (int g = 0; g < 256; ++g)
      for (int b = 0; b < 256; ++b) {
        int h, s, v;
        RGBToHSV(MakeRGBTriple(r, g, b), h, s, v);
        const bool grey = r == g && g == b;
        if (h < 0 || h > 359 || v != std::max({r, g, b}) || (s == 0) != grey || s > 255 ||
            (grey && h != 0)) {
          ADD_FAILURE() << r << "," << g << "," << b << " -> " << h << "," << s << "," << v;
          return;
        }
      }
}
