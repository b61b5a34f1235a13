// The standard message icons (exclamation, hand/error, asterisk/information, question,
// application), drawn by the program itself at 32 x 32 and 16 x 16 with smooth edges.
#include <cmath>
#include <map>
#include <memory>

#include "platform/ui/Windows.h"

namespace {

// Channels and alpha run from 0 to 1; colour is kept straight (not premultiplied), which is why
// Over divides by the resulting alpha.
struct Rgba {
  double r, g, b, a;
};

// Coverage of a pixel by a shape, sampled 4 x 4 per pixel.
template <class Inside>
double Coverage(int x, int y, double scale, Inside&& inside) {
  int hits = 0;
  // Samples sit at the centres of a 4 x 4 grid of sub-cells and are mapped into 32-unit space by
  // dividing by scale; at size 16 (scale 0.5), pixel (0, 0) samples from 0.25 to 1.75 units.
  for (int sy = 0; sy < 4; ++sy)
    for (int sx = 0; sx < 4; ++sx) {
      double px = (x + (sx + 0.5) / 4.0) / scale, py = (y + (sy + 0.5) / 4.0) / scale;
      if (inside(px, py)) ++hits;
    }
  return hits / 16.0;
}

// Source-over compositing in which the source alpha is first scaled by the pixel's coverage, so a
// 50% covered pixel blends half of an opaque colour.
void Over(Rgba& dst, const Rgba& src, double cov) {
  double a = src.a * cov;
  double outA = a + dst.a * (1 - a);
  // Both layers are fully transparent here, so the pixel is reset instead of dividing by zero.
  if (outA <= 0) {
    dst = {0, 0, 0, 0};
    return;
  }
  dst.r = (src.r * a + dst.r * dst.a * (1 - a)) / outA;
  dst.g = (src.g * a + dst.g * dst.a * (1 - a)) / outA;
  dst.b = (src.b * a + dst.b * dst.a * (1 - a)) / outA;
  dst.a = outA;
}

bool InCircle(double x, double y, double cx, double cy, double r) {
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

bool InTriangle(double x, double y) {
  // apex (16, 2), base (1, 29)-(31, 29) in 32-unit space
  if (y > 29 || y < 2) return false;
  // The half width grows linearly from 0 at the apex to 15 at the base; at y = 15.5 it is 13.5 /
  // 27 * 15 = 7.5, so x runs from 8.5 to 23.5.
  double half = (y - 2) / 27.0 * 15.0;
  return x >= 16 - half && x <= 16 + half;
}

bool InSegment(double x, double y, double x0, double y0, double x1, double y1, double w) {
  double dx = x1 - x0, dy = y1 - y0;
  // Projects the point onto the segment, and the clamp of t to [0, 1] gives round ends; the point
  // is inside when its distance is at most w / 2, with both sides compared squared.
  double t = ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy);
  t = std::fmax(0, std::fmin(1, t));
  double px = x0 + t * dx - x, py = y0 + t * dy - y;
  return px * px + py * py <= w * w / 4;
}

// The glyph inside each icon, in 32-unit space.
bool Glyph(uintptr_t id, double x, double y) {
  // Unknown ids, including the application icon, get no glyph; the hand's glyph is an X made of
  // two diagonal strokes, and the question mark's arc drops its lower-left quarter.
  switch (id) {
    case IDI_EXCLAMATION:
      return (x >= 14.5 && x <= 17.5 && y >= 9 && y <= 21) || InCircle(x, y, 16, 25, 1.9);
    case IDI_HAND:
      return InSegment(x, y, 10.5, 10.5, 21.5, 21.5, 3.2) ||
             InSegment(x, y, 21.5, 10.5, 10.5, 21.5, 3.2);
    case IDI_ASTERISK:
      return (x >= 14.3 && x <= 17.7 && y >= 13 && y <= 25) || InCircle(x, y, 16, 8.5, 2.1) ||
             (x >= 12.5 && x <= 17.7 && y >= 13 && y <= 15) ||
             (x >= 12.5 && x <= 19.5 && y >= 23.5 && y <= 25.5);
    case IDI_QUESTION: {
      bool arc = InCircle(x, y, 16, 12, 6.5) && !InCircle(x, y, 16, 12, 3.4) && !(y > 12 && x < 16);
      return arc || (x >= 14.3 && x <= 17.7 && y >= 16 && y <= 21) || InCircle(x, y, 16, 25, 2);
    }
    default:
      return false;
  }
}

// Each pixel is built by compositing, in order, the outer shape in the darker edge colour, the
// inner shape in the body colour, and then the glyph; the glyph is white on every icon except the
// exclamation, where it is black.
std::unique_ptr<TBitmap> Render(uintptr_t id, int size) {
  auto bmp = std::make_unique<TBitmap>(size, size, pf32bit);
  double scale = size / 32.0;
  Rgba body{0, 0, 0, 1}, glyph{1, 1, 1, 1};
  switch (id) {
    case IDI_EXCLAMATION:
      body = {1.0, 0.82, 0.10, 1};
      glyph = {0, 0, 0, 1};
      break;
    case IDI_HAND:
      body = {0.85, 0.10, 0.10, 1};
      break;
    case IDI_ASTERISK:
      body = {0.12, 0.38, 0.85, 1};
      break;
    case IDI_QUESTION:
      body = {0.12, 0.38, 0.85, 1};
      break;
    default:
      body = {0.25, 0.45, 0.75, 1};
      break;
  }
  // The edge is the body colour at 60% brightness, and it shows only where the inner shape leaves
  // a rim.
  Rgba edge{body.r * 0.6, body.g * 0.6, body.b * 0.6, 1};
  for (int y = 0; y < size; ++y) {
    uint8_t* row = bmp->ScanLine(y);
    for (int x = 0; x < size; ++x) {
      Rgba px{0, 0, 0, 0};
      if (id == IDI_EXCLAMATION) {
        Over(px, edge, Coverage(x, y, scale, [](double a, double b) { return InTriangle(a, b); }));
        Over(px, body, Coverage(x, y, scale, [](double a, double b) {
               // Stretches the triangle about its base by 27 / 24.5, which moves the apex down: b
               // = 4.5 maps to (4.5 - 29) * 27 / 24.5 + 29 = 2. The b and a bounds then pull in
               // the base and sides, leaving an edge-coloured rim.
               return InTriangle(a, (b - 29) * 27.0 / 24.5 + 29) && b < 28 && a > 2.8 && a < 29.2;
             }));
      } else if (id == IDI_HAND || id == IDI_ASTERISK || id == IDI_QUESTION) {
        Over(px, edge,
             Coverage(x, y, scale, [](double a, double b) { return InCircle(a, b, 16, 16, 15); }));
        Over(px, body, Coverage(x, y, scale, [](double a, double b) {
               return InCircle(a, b, 16, 16, 13.8);
             }));
      } else {
        // A window shape: a 2..30 by 4..28 frame in the edge colour, a white client area from y 9
        // to 27, and a title bar in the body colour from y 5 to 8.
        Over(px, edge, Coverage(x, y, scale, [](double a, double b) {
               return a >= 2 && a <= 30 && b >= 4 && b <= 28;
             }));
        Over(px, {1, 1, 1, 1}, Coverage(x, y, scale, [](double a, double b) {
               return a >= 3 && a <= 29 && b >= 9 && b <= 27;
             }));
        Over(px, body, Coverage(x, y, scale, [](double a, double b) {
               return a >= 3 && a <= 29 && b >= 5 && b <= 8;
             }));
      }
      Over(px, glyph, Coverage(x, y, scale, [id](double a, double b) { return Glyph(id, a, b); }));
      // Each pixel takes four bytes, stored in the order blue, green, red, alpha.
      row[x * 4 + 0] = static_cast<uint8_t>(std::lround(px.b * 255));
      row[x * 4 + 1] = static_cast<uint8_t>(std::lround(px.g * 255));
      row[x * 4 + 2] = static_cast<uint8_t>(std::lround(px.r * 255));
      row[x * 4 + 3] = static_cast<uint8_t>(std::lround(px.a * 255));
    }
  }
  return bmp;
}

}  // namespace

HICON LtSystemIcon(uintptr_t Id) {
  // Each icon is rendered once and kept in this map for the rest of the program; the returned
  // handle points into the map, so callers must not free it.
  static std::map<uintptr_t, std::unique_ptr<TIcon>> cache;
  switch (Id) {
    case IDI_APPLICATION:
    case IDI_HAND:
    case IDI_QUESTION:
    case IDI_EXCLAMATION:
    case IDI_ASTERISK:
    case IDI_WINLOGO:
      break;
    default:
      return nullptr;
  }
  // IDI_WINLOGO shares the application icon's cache entry, so both ids return the same handle.
  if (Id == IDI_WINLOGO) Id = IDI_APPLICATION;
  auto& slot = cache[Id];
  if (!slot) {
    slot = std::make_unique<TIcon>();
    // The icon holds the 16 and 32 pixel images, in that order, and reports a 32 x 32 size.
    slot->AddImage(*Render(Id, 16));
    slot->AddImage(*Render(Id, 32));
    slot->SetSize(32, 32);
  }
  return slot.get();
}
