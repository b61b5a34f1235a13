#pragma once
// The little vector painter behind the skin artwork. Shapes are signed distance functions in pixel
// units (negative inside); a surface samples them on a 4 x 4 grid per pixel with a quarter-pixel
// soft edge and accumulates premultiplied colour, then resolves to plain pixels by a box filter.
// Straight edges that lie on whole pixel lines therefore come out hard, curves come out smooth.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace art {

// A straight (not premultiplied) colour: channels 0..255, alpha 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 0;
};

inline Color C(int r, int g, int b, float a = 1.0f) {
  return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), a};
}
inline Color WithAlpha(Color c, float a) {
  return {c.r, c.g, c.b, a};
}
// Linear mix; t = 0 gives a, t = 1 gives b (alpha mixed too, colours weighted by alpha).
inline Color Mix(Color a, Color b, float t) {
  float pa = a.a * (1 - t), pb = b.a * t, alpha = pa + pb;
  if (alpha <= 0) return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 0};
  return {(a.r * pa + b.r * pb) / alpha, (a.g * pa + b.g * pb) / alpha,
          (a.b * pa + b.b * pb) / alpha, alpha};
}
// Source-over of straight colours.
inline Color Over(Color dst, Color src) {
  float a = src.a + dst.a * (1 - src.a);
  if (a <= 0) return {0, 0, 0, 0};
  return {(src.r * src.a + dst.r * dst.a * (1 - src.a)) / a,
          (src.g * src.a + dst.g * dst.a * (1 - src.a)) / a,
          (src.b * src.a + dst.b * dst.a * (1 - src.a)) / a, a};
}

using Sdf = std::function<float(float, float)>;
using Paint = std::function<Color(float, float)>;

// --- shapes -------------------------------------------------------------------------------------

// Rectangle (l, t)-(r, b) with rounded corners of radius rad (0 = square).
inline Sdf Box(float l, float t, float r, float b, float rad = 0) {
  return [=](float x, float y) {
    float cx = (l + r) / 2, cy = (t + b) / 2, hx = (r - l) / 2 - rad, hy = (b - t) / 2 - rad;
    float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - rad;
  };
}
// Rectangle with its own radius per corner: top-left, top-right, bottom-right, bottom-left.
inline Sdf Box4(float l, float t, float r, float b, float tl, float tr, float br, float bl) {
  return [=](float x, float y) {
    float cx = (l + r) / 2, cy = (t + b) / 2;
    float rad = x < cx ? (y < cy ? tl : bl) : (y < cy ? tr : br);
    float hx = (r - l) / 2 - rad, hy = (b - t) / 2 - rad;
    float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - rad;
  };
}
inline Sdf Circle(float cx, float cy, float rad) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - rad; };
}
inline Sdf Ellipse(float cx, float cy, float rx, float ry) {
  // A good-enough distance for gently elliptic shapes.
  return [=](float x, float y) {
    float dx = (x - cx) / rx, dy = (y - cy) / ry;
    float k = std::sqrt(dx * dx + dy * dy);
    return (k - 1) * std::min(rx, ry);
  };
}
// A line segment with round ends, half width hw.
inline Sdf Capsule(float x0, float y0, float x1, float y1, float hw) {
  return [=](float x, float y) {
    float px = x - x0, py = y - y0, bx = x1 - x0, by = y1 - y0;
    float h = std::clamp((px * bx + py * by) / (bx * bx + by * by), 0.0f, 1.0f);
    return std::hypot(px - bx * h, py - by * h) - hw;
  };
}
struct Pt {
  float x, y;
};
// A closed polygon (any winding), filled even-odd.
inline Sdf Polygon(std::vector<Pt> p) {
  return [p = std::move(p)](float x, float y) {
    float d = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
      float ex = p[j].x - p[i].x, ey = p[j].y - p[i].y, wx = x - p[i].x, wy = y - p[i].y;
      float h = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
      d = std::min(d, std::hypot(wx - ex * h, wy - ey * h));
      if ((p[i].y > y) != (p[j].y > y) &&
          x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
        inside = !inside;
    }
    return inside ? -d : d;
  };
}
inline Sdf Union(Sdf a, Sdf b) {
  return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
inline Sdf Intersect(Sdf a, Sdf b) {
  return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}
inline Sdf Subtract(Sdf a, Sdf b) {
  return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
// The shape grown (d > 0) or shrunk (d < 0) by d pixels.
inline Sdf Grow(Sdf a, float d) {
  return [=](float x, float y) { return a(x, y) - d; };
}
// A band of width w running just inside the outline of a (from the edge inward).
inline Sdf InnerStroke(Sdf a, float w) {
  return [=](float x, float y) {
    float d = a(x, y);
    return std::max(d, -(d + w));
  };
}
// A band of width w centred on the outline.
inline Sdf Stroke(Sdf a, float w) {
  return [=](float x, float y) { return std::fabs(a(x, y)) - w / 2; };
}
inline Sdf Translate(Sdf a, float dx, float dy) {
  return [=](float x, float y) { return a(x - dx, y - dy); };
}
inline Sdf Rotate(Sdf a, float cx, float cy, float radians) {
  float c = std::cos(radians), s = std::sin(radians);
  return [=](float x, float y) {
    float dx = x - cx, dy = y - cy;
    return a(cx + dx * c + dy * s, cy - dx * s + dy * c);
  };
}

// --- paints -------------------------------------------------------------------------------------

struct Stop {
  float at;
  Color c;
};
inline Color Ramp(const std::vector<Stop>& s, float v) {
  if (v <= s.front().at) return s.front().c;
  for (size_t i = 1; i < s.size(); ++i)
    if (v <= s[i].at)
      return Mix(s[i - 1].c, s[i].c, (v - s[i - 1].at) / std::max(1e-6f, s[i].at - s[i - 1].at));
  return s.back().c;
}
inline Paint Solid(Color c) {
  return [=](float, float) { return c; };
}
// Vertical ramp: stops at y positions (pixel units; a pixel row y is sampled near y + 0.5).
inline Paint VGrad(std::vector<Stop> s) {
  return [s = std::move(s)](float, float y) { return Ramp(s, y); };
}
inline Paint HGrad(std::vector<Stop> s) {
  return [s = std::move(s)](float x, float) { return Ramp(s, x); };
}
inline Paint Radial(float cx, float cy, float rad, std::vector<Stop> s) {
  return
      [=, s = std::move(s)](float x, float y) { return Ramp(s, std::hypot(x - cx, y - cy) / rad); };
}
// --- images -------------------------------------------------------------------------------------

// Plain pixels: straight RGBA bytes, row 0 at the top.
struct Pixel {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};
inline Pixel ToPixel(Color c) {
  auto q = [](float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
  return {q(c.r), q(c.g), q(c.b), q(c.a * 255)};
}
inline Color ToColor(Pixel p) {
  return C(p.r, p.g, p.b, p.a / 255.0f);
}

class Image {
 public:
  Image() = default;
  Image(int w, int h) : W(w), H(h), Px(static_cast<size_t>(w) * h) {}
  int W = 0, H = 0;
  std::vector<Pixel> Px;

  bool In(int x, int y) const { return x >= 0 && y >= 0 && x < W && y < H; }
  Pixel Get(int x, int y) const { return In(x, y) ? Px[static_cast<size_t>(y) * W + x] : Pixel{}; }
  void Set(int x, int y, Pixel p) {
    if (In(x, y)) Px[static_cast<size_t>(y) * W + x] = p;
  }
  void Set(int x, int y, Color c) { Set(x, y, ToPixel(c)); }
  void SetRect(int l, int t, int r, int b, Color c) {
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) Set(x, y, c);
  }
  // Composites c over pixel (x, y).
  void Blend(int x, int y, Color c) {
    if (In(x, y)) Set(x, y, Over(ToColor(Get(x, y)), c));
  }
  // Composites src over this image with src's top-left at (x, y).
  void Draw(const Image& src, int x, int y, float opacity = 1.0f) {
    for (int j = 0; j < src.H; ++j)
      for (int i = 0; i < src.W; ++i) {
        Color c = ToColor(src.Get(i, j));
        c.a *= opacity;
        Blend(x + i, y + j, c);
      }
  }
  // Copies a block unchanged.
  void Copy(const Image& src, int sx, int sy, int w, int h, int x, int y) {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) Set(x + i, y + j, src.Get(sx + i, sy + j));
  }
  // Every pixel composited over an opaque backdrop.
  void Flatten(Color backdrop) {
    for (auto& p : Px) p = ToPixel(Over(WithAlpha(backdrop, 1), ToColor(p)));
  }
};

// A surface sampled 4 x 4 per pixel, premultiplied.
class Surface {
 public:
  static constexpr int S = 4;
  Surface(int w, int h) : W(w), H(h), A(static_cast<size_t>(w) * h * S * S) {}
  int W, H;

  // Source-over of paint p through the coverage of shape s (times opacity).
  void Fill(const Sdf& s, const Paint& p, float opacity = 1.0f) {
    ForEach([&](float x, float y, Acc& d) {
      float cov = Coverage(s(x, y)) * opacity;
      if (cov <= 0) return;
      Color c = p(x, y);
      float a = c.a * cov;
      d.r = c.r * a + d.r * (1 - a);
      d.g = c.g * a + d.g * (1 - a);
      d.b = c.b * a + d.b * (1 - a);
      d.a = a + d.a * (1 - a);
    });
  }
  void Fill(const Sdf& s, Color c, float opacity = 1.0f) { Fill(s, Solid(c), opacity); }
  // Paints colour only where something is already drawn (source-atop): highlights on shapes.
  void Atop(const Sdf& s, const Paint& p, float opacity = 1.0f) {
    ForEach([&](float x, float y, Acc& d) {
      float cov = Coverage(s(x, y)) * opacity;
      if (cov <= 0 || d.a <= 0) return;
      Color c = p(x, y);
      float a = c.a * cov;
      // Premultiplied source-atop: the colour lands only on what is there, the alpha stays.
      d.r = c.r * a * d.a + d.r * (1 - a);
      d.g = c.g * a * d.a + d.g * (1 - a);
      d.b = c.b * a * d.a + d.b * (1 - a);
    });
  }
  Image Resolve() const {
    Image out(W, H);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        Acc sum;
        for (int j = 0; j < S; ++j)
          for (int i = 0; i < S; ++i) {
            const Acc& a = A[Index(x * S + i, y * S + j)];
            sum.r += a.r, sum.g += a.g, sum.b += a.b, sum.a += a.a;
          }
        float n = S * S;
        Color c;
        c.a = sum.a / n;
        if (c.a > 0) c.r = sum.r / n / c.a, c.g = sum.g / n / c.a, c.b = sum.b / n / c.a;
        out.Set(x, y, c);
      }
    return out;
  }

 private:
  struct Acc {
    float r = 0, g = 0, b = 0, a = 0;
  };
  static float Coverage(float d) { return std::clamp(0.5f - d * S, 0.0f, 1.0f); }
  size_t Index(int sx, int sy) const { return static_cast<size_t>(sy) * W * S + sx; }
  template <class F>
  void ForEach(F&& f) {
    for (int sy = 0; sy < H * S; ++sy)
      for (int sx = 0; sx < W * S; ++sx) f((sx + 0.5f) / S, (sy + 0.5f) / S, A[Index(sx, sy)]);
  }
  std::vector<Acc> A;
};

}  // namespace art
