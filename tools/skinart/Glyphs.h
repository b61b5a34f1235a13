#pragma once
// Button glyphs, the program icon and the page-switch sound. All our own drawings: simple shapes
// with a light top and a darker edge, so they read at 16 pixels on the light client background.
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/skinart/Palette.h"
#include "tools/skinart/Raster.h"

namespace art {

inline constexpr float kPi = 3.14159265358979f;

// A shape with an outline: the outline colour fills the shape, the paint fills it shrunk by w.
inline void Outlined(Surface& s, const Sdf& shape, Color edge, const Paint& body, float w = 1.0f) {
  s.Fill(shape, edge);
  s.Fill(Grow(shape, -w), body);
}

// Colour palette, 14 x 14: a cream board with a thumb hole and four dabs of paint.
inline Image DrawGlyphPalette() {
  Surface s(14, 14);
  Sdf board = Subtract(Ellipse(7, 7.2f, 6.4f, 6.0f), Circle(9.4f, 10.0f, 1.5f));
  board = Subtract(board, Circle(13.6f, 10.8f, 2.4f));
  Outlined(s, board, C(150, 108, 58),
           Radial(5, 4, 9, {{0, C(255, 240, 206)}, {1, C(226, 186, 126)}}));
  struct Dab {
    float x, y;
    Color c;
  };
  const Dab dabs[] = {{4.0f, 5.0f, C(226, 52, 44)},
                      {7.3f, 3.5f, C(248, 196, 30)},
                      {10.4f, 5.2f, C(54, 170, 72)},
                      {4.3f, 8.8f, C(40, 118, 218)}};
  for (const Dab& d : dabs) {
    s.Fill(Circle(d.x, d.y, 1.45f), d.c);
    s.Fill(Circle(d.x - 0.45f, d.y - 0.45f, 0.55f), C(255, 255, 255, 0.75f));
  }
  return s.Resolve();
}

// Letter envelope, 14 x 11.
inline Image DrawGlyphMail() {
  Surface s(14, 11);
  Sdf paper = Box(0, 0, 14, 11, 1.0f);
  Outlined(s, paper, C(70, 112, 150), VGrad({{1, C(255, 255, 255)}, {10, C(214, 230, 243)}}));
  // The flap: a V from the top corners to the middle, and the two lower folds.
  s.Fill(Intersect(Union(Capsule(1.2f, 1.4f, 7, 6.2f, 0.55f), Capsule(12.8f, 1.4f, 7, 6.2f, 0.55f)),
                   Grow(paper, -0.5f)),
         C(70, 112, 150));
  s.Fill(Intersect(
             Union(Capsule(1.2f, 9.8f, 5.2f, 5.6f, 0.45f), Capsule(12.8f, 9.8f, 8.8f, 5.6f, 0.45f)),
             Grow(paper, -0.5f)),
         C(120, 156, 186));
  return s.Resolve();
}

// Gear wheel, 16 x 16.
inline Image DrawGlyphGear() {
  Surface s(16, 16);
  const float cx = 8, cy = 8;
  Sdf gear = Circle(cx, cy, 5.3f);
  for (int i = 0; i < 8; ++i) {
    float a = i * kPi / 4;
    gear = Union(gear, Rotate(Box(cx - 1.35f, cy - 7.6f, cx + 1.35f, cy - 3, 0.5f), cx, cy, a));
  }
  gear = Subtract(gear, Circle(cx, cy, 2.2f));
  Outlined(s, gear, C(58, 78, 98),
           Radial(5.5f, 4.5f, 11,
                  {{0, C(236, 242, 248)}, {0.6f, C(170, 188, 206)}, {1, C(120, 140, 162)}}));
  s.Fill(Stroke(Circle(cx, cy, 2.7f), 0.8f), C(70, 90, 110, 0.6f));
  return s.Resolve();
}

// A friendly chat penguin (our own figure), 16 x 16.
inline Image DrawGlyphChat() {
  Surface s(16, 16);
  Color black = C(28, 34, 44), orange = C(250, 160, 30);
  // Feet first, under the body.
  s.Fill(Ellipse(5.4f, 14.6f, 2.2f, 1.1f), orange);
  s.Fill(Ellipse(10.6f, 14.6f, 2.2f, 1.1f), orange);
  // Body and flippers.
  s.Fill(Ellipse(8, 8.6f, 5.3f, 6.4f), Radial(6, 5, 9, {{0, C(70, 78, 92)}, {1, black}}));
  s.Fill(Ellipse(2.9f, 10.2f, 1.3f, 3.0f), black);
  s.Fill(Ellipse(13.1f, 10.2f, 1.3f, 3.0f), black);
  // White face and belly.
  s.Fill(Ellipse(8, 10.4f, 3.7f, 4.3f), VGrad({{6, C(255, 255, 255)}, {15, C(218, 226, 236)}}));
  s.Fill(Ellipse(6.3f, 5.6f, 1.6f, 1.9f), pal::White);
  s.Fill(Ellipse(9.7f, 5.6f, 1.6f, 1.9f), pal::White);
  s.Fill(Circle(6.7f, 5.9f, 0.8f), black);
  s.Fill(Circle(9.3f, 5.9f, 0.8f), black);
  // Beak.
  s.Fill(Ellipse(8, 8.0f, 2.0f, 1.05f), orange);
  s.Fill(Box(6.4f, 7.9f, 9.6f, 8.3f), C(200, 110, 20, 0.8f));
  return s.Resolve();
}

// Web globe, 16 x 16: a blue sphere with white meridians. The sphere is centred on a pixel centre
// so that the grid lines fall on whole pixels and stay crisp.
inline Image DrawGlyphWeb() {
  Surface s(16, 16);
  const float cx = 7.5f, cy = 7.5f, r = 7.0f;
  Sdf ball = Circle(cx, cy, r);
  Outlined(s, ball, C(16, 78, 150),
           Radial(5.0f, 4.4f, 10.0f,
                  {{0, C(170, 226, 255)}, {0.55f, C(60, 150, 230)}, {1, C(22, 92, 180)}}));
  Sdf inside = Grow(ball, -1.0f);
  Color line = C(255, 255, 255, 0.8f);
  s.Fill(Intersect(Stroke(Ellipse(cx, cy, 3.0f, r - 0.5f), 1.0f), inside), line);
  s.Fill(Intersect(Box(7, 0, 8, 16), inside), line);
  s.Fill(Intersect(Box(0, 7, 16, 8), inside), line);
  s.Fill(Intersect(Union(Box(0, 3, 16, 4), Box(0, 11, 16, 12)), inside), WithAlpha(line, 0.55f));
  s.Fill(Ellipse(5.2f, 4.2f, 2.2f, 1.3f), C(255, 255, 255, 0.4f));
  return s.Resolve();
}

// A second browser: a green-blue globe inside an orange orbit ring, 16 x 16.
inline Image DrawGlyphBrowser() {
  Surface s(16, 16);
  const float cx = 8, cy = 8.2f;
  Sdf ring = Rotate(Stroke(Ellipse(cx, cy, 7.3f, 2.9f), 1.25f), cx, cy, -0.55f);
  Sdf back = Intersect(ring, Box(0, 0, 16, cy));  // the part of the orbit behind the globe
  s.Fill(Rotate(back, cx, cy, 0), C(214, 110, 24));
  Sdf ball = Circle(cx, cy, 5.6f);
  Outlined(s, ball, C(14, 96, 110),
           Radial(6.2f, 5.6f, 8.5f,
                  {{0, C(170, 244, 226)}, {0.55f, C(40, 176, 170)}, {1, C(16, 110, 140)}}));
  Sdf land = Intersect(Union(Ellipse(6.2f, 7.0f, 2.4f, 1.7f), Ellipse(9.6f, 10.4f, 1.8f, 1.4f)),
                       Grow(ball, -1));
  s.Fill(land, C(120, 200, 90, 0.9f));
  Sdf front = Intersect(ring, Box(0, cy, 16, 16));
  s.Fill(front, VGrad({{cy, C(255, 196, 60)}, {16, C(232, 122, 20)}}));
  s.Fill(Ellipse(6.4f, 5.4f, 1.8f, 1.0f), C(255, 255, 255, 0.5f));
  return s.Resolve();
}

// Magnifying glass, 15 x 15.
inline Image DrawGlyphSearch() {
  Surface s(15, 15);
  const float cx = 6.0f, cy = 6.0f;
  s.Fill(Capsule(9.4f, 9.4f, 13.2f, 13.2f, 1.75f), C(40, 52, 66));
  s.Fill(Capsule(9.6f, 9.6f, 12.8f, 12.8f, 0.7f), C(120, 136, 152, 0.8f));
  s.Fill(Circle(cx, cy, 4.0f),
         Radial(4.5f, 4.5f, 5, {{0, C(232, 248, 255, 0.85f)}, {1, C(150, 210, 245, 0.7f)}}));
  s.Fill(Stroke(Circle(cx, cy, 4.7f), 1.6f), VGrad({{1, C(120, 150, 178)}, {11, C(44, 70, 98)}}));
  s.Fill(Stroke(Circle(cx, cy, 2.6f), 0.8f), C(255, 255, 255, 0.0f));
  s.Fill(Intersect(Stroke(Circle(cx, cy, 2.7f), 0.9f), Box(0, 0, cx, cy)), C(255, 255, 255, 0.85f));
  return s.Resolve();
}

// Blue arrow pointing up (16 x 16); the down arrow is its mirror image.
inline Image DrawGlyphArrow(bool up) {
  Surface s(16, 16);
  auto Y = [&](float y) { return up ? y : 16 - y; };
  Sdf arrow =
      Polygon({{8, Y(1)}, {15, Y(8)}, {11, Y(8)}, {11, Y(15)}, {5, Y(15)}, {5, Y(8)}, {1, Y(8)}});
  Outlined(s, arrow, C(16, 78, 156),
           HGrad({{3, C(130, 206, 252)}, {8, C(70, 160, 236)}, {13, C(30, 108, 206)}}));
  // A light bevel down the left side.
  s.Atop(Intersect(Grow(arrow, -1), Box(0, 0, 8, 16)), Solid(C(255, 255, 255, 0.25f)));
  return s.Resolve();
}

// The program icon at size n (16 or 32): a glass sky tile with two mountain peaks standing in a
// band of mist (the program's name speaks of misty mountains and a journey).
inline Image DrawAppIcon(int n) {
  Surface s(n, n);
  float k = n / 32.0f;
  Sdf tile = Box(1 * k, 1 * k, 31 * k, 31 * k, 6 * k);
  s.Fill(tile, C(20, 96, 146));
  Sdf inner = Grow(tile, -1.0f);
  s.Fill(inner, VGrad({{0, C(156, 228, 252)},
                       {15 * k, C(76, 202, 243)},
                       {15.01f * k, C(34, 168, 224)},
                       {31 * k, C(64, 198, 245)}}));
  // A pale sun behind the peaks.
  s.Fill(Intersect(Circle(24 * k, 8.5f * k, 2.8f * k), inner), C(255, 250, 214, 0.9f));
  // Far peak (right), then near peak (left), each with a snow cap.
  Sdf farPeak = Polygon({{13 * k, 27 * k}, {21.5f * k, 12 * k}, {30 * k, 27 * k}});
  Sdf nearPeak = Polygon({{2 * k, 27 * k}, {11.5f * k, 8 * k}, {21 * k, 27 * k}});
  s.Fill(Intersect(farPeak, inner), VGrad({{12 * k, C(92, 160, 206)}, {27 * k, C(60, 128, 184)}}));
  s.Fill(Intersect(Intersect(farPeak, Box(0, 0, 32 * k, 17.5f * k)), inner), C(250, 253, 255));
  s.Fill(Intersect(nearPeak, inner), VGrad({{8 * k, C(52, 132, 190)}, {27 * k, C(22, 88, 150)}}));
  s.Fill(Intersect(Intersect(nearPeak, Box(0, 0, 32 * k, 14.5f * k)), inner), pal::White);
  // A shadow down the near peak's right flank gives it some depth.
  s.Fill(Intersect(
             Intersect(nearPeak, Polygon({{11.5f * k, 8 * k}, {21 * k, 27 * k}, {13 * k, 27 * k}})),
             inner),
         C(10, 50, 90, 0.3f));
  // Mist across the feet of the mountains.
  s.Fill(Intersect(Box(0, 21 * k, 32 * k, 31 * k), inner),
         VGrad({{22 * k, C(255, 255, 255, 0.0f)},
                {25.5f * k, C(255, 255, 255, 0.8f)},
                {31 * k, C(230, 246, 253, 0.92f)}}));
  // Glass sheen on the upper half.
  s.Fill(Intersect(Box(0, 0, 32 * k, 15 * k), inner), C(255, 255, 255, 0.12f));
  return s.Resolve();
}

// The page-switch sound: a soft tick followed by a short airy sweep, 16-bit mono at 22050 Hz,
// about 0.17 seconds. Deterministic (a fixed noise state), so regenerating gives the same file.
inline std::vector<uint8_t> MakeFloaderWav() {
  const int rate = 22050;
  const int count = rate * 17 / 100;
  std::vector<float> v(count, 0.0f);
  uint32_t noiseState = 0x2545F491u;
  auto noise = [&]() {
    noiseState = noiseState * 1664525u + 1013904223u;
    return static_cast<float>((noiseState >> 8) & 0xFFFF) / 32768.0f - 1.0f;
  };
  float low = 0, band = 0;
  for (int i = 0; i < count; ++i) {
    float t = static_cast<float>(i) / rate;
    // Tick: a short falling sine blip.
    float f = 1900.0f - 9000.0f * std::min(t, 0.08f);
    float tick = std::sin(2 * kPi * f * t) * std::exp(-t * 140.0f) * 0.45f;
    // Whoosh: noise through a sweeping resonant filter, rising then fading.
    float cutoff = 0.05f + 0.25f * (t / 0.17f);
    float n = noise();
    low += cutoff * band;
    float high = n - low - 0.6f * band;
    band += cutoff * high;
    float env = std::sin(kPi * std::min(1.0f, t / 0.17f)) * std::exp(-t * 9.0f);
    float whoosh = band * env * 0.34f;
    // Short fades at both ends keep the edges click-free.
    float edge = std::min(1.0f, std::min(i / 40.0f, (count - 1 - i) / 200.0f));
    v[i] = (tick + whoosh) * edge;
  }
  std::vector<uint8_t> out;
  auto put32 = [&](uint32_t x) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(x >> (8 * k)));
  };
  auto put16 = [&](uint16_t x) {
    out.push_back(static_cast<uint8_t>(x));
    out.push_back(static_cast<uint8_t>(x >> 8));
  };
  uint32_t dataBytes = static_cast<uint32_t>(count) * 2;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  put32(36 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(16);
  put16(1);  // PCM
  put16(1);  // mono
  put32(rate);
  put32(rate * 2);
  put16(2);
  put16(16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put32(dataBytes);
  for (float x : v)
    put16(static_cast<uint16_t>(
        static_cast<int16_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 30000))));
  return out;
}

}  // namespace art
