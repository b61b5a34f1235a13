// Block transfers (plain, stretched, keyed, from raw DIB memory), alpha blending of ARGB images,
// and the handle-style clip/origin helpers.
//
// Every transfer runs the same way: map destination columns and rows to source columns and rows
// once (nearest pixel, centre sampling), then walk the clip rectangles row by row with a row
// function chosen once for the pixel formats and the raster operation.
#include <cstring>
#include <vector>

#include "platform/gfx/Gdi.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/Scale.h"

namespace {

// A source of pixels: rows addressed top-down through a (possibly negative) stride.
struct SrcView {
  const uint8_t* Row0 = nullptr;  // row 0 (top)
  ptrdiff_t Stride = 0;
  int Bpp = 3;
  int W = 0, H = 0;    // stored pixels
  double Scale = 1.0;  // stored pixels per logical pixel
  const uint8_t* Row(int y) const { return Row0 + static_cast<ptrdiff_t>(y) * Stride; }
};

enum class Rop { Copy, And, Or, Xor, Erase, NotCopy, NotErase };

template <Rop K>
inline uint8_t Apply(uint8_t d, uint8_t s) {
  if constexpr (K == Rop::Copy) return s;
  if constexpr (K == Rop::And) return d & s;
  if constexpr (K == Rop::Or) return d | s;
  if constexpr (K == Rop::Xor) return d ^ s;
  if constexpr (K == Rop::Erase) return static_cast<uint8_t>(s & ~d);
  if constexpr (K == Rop::NotCopy) return static_cast<uint8_t>(~s);
  if constexpr (K == Rop::NotErase) return static_cast<uint8_t>(~(s | d));
}

using RowFn = void (*)(uint8_t* d, const uint8_t* s, int x0, int x1, const int* xmap, int off,
                       uint32_t key);

// xmap[x - x0] is the source column of destination column x (-1: none); with Ident the source
// column is x + off.
template <int SB, int DB, Rop K, bool Keyed, bool Ident>
void RowImpl(uint8_t* d, const uint8_t* s, int x0, int x1, const int* xmap, int off, uint32_t key) {
  if constexpr (Ident && !Keyed && K == Rop::Copy && SB == DB) {
    std::memmove(d + x0 * DB, s + (x0 + off) * SB, static_cast<size_t>(x1 - x0) * DB);
    (void)xmap;
    (void)key;
  } else {
    for (int x = x0; x < x1; ++x) {
      int sx;
      if constexpr (Ident) {
        sx = x + off;
      } else {
        sx = xmap[x - x0];
        if (sx < 0) continue;
      }
      const uint8_t* sp = s + sx * SB;
      uint8_t* dp = d + x * DB;
      if constexpr (Keyed) {
        uint32_t c = sp[0] | (sp[1] << 8) | (sp[2] << 16);
        if (c == key) continue;
      }
      if constexpr (K == Rop::Copy && SB == 4 && DB == 4) {
        std::memcpy(dp, sp, 4);
        continue;
      }
      dp[0] = Apply<K>(dp[0], sp[0]);
      dp[1] = Apply<K>(dp[1], sp[1]);
      dp[2] = Apply<K>(dp[2], sp[2]);
      if constexpr (DB == 4) dp[3] = Apply<K>(dp[3], SB == 4 ? sp[3] : 0);
    }
    (void)off;
    (void)key;
  }
}

template <int SB, int DB, Rop K>
RowFn PickKeyIdent(bool keyed, bool ident) {
  if (keyed) return ident ? &RowImpl<SB, DB, K, true, true> : &RowImpl<SB, DB, K, true, false>;
  return ident ? &RowImpl<SB, DB, K, false, true> : &RowImpl<SB, DB, K, false, false>;
}

template <int SB, int DB>
RowFn PickRop(Rop k, bool keyed, bool ident) {
  switch (k) {
    case Rop::Copy:
      return PickKeyIdent<SB, DB, Rop::Copy>(keyed, ident);
    case Rop::And:
      return PickKeyIdent<SB, DB, Rop::And>(keyed, ident);
    case Rop::Or:
      return PickKeyIdent<SB, DB, Rop::Or>(keyed, ident);
    case Rop::Xor:
      return PickKeyIdent<SB, DB, Rop::Xor>(keyed, ident);
    case Rop::Erase:
      return PickKeyIdent<SB, DB, Rop::Erase>(keyed, ident);
    case Rop::NotCopy:
      return PickKeyIdent<SB, DB, Rop::NotCopy>(keyed, ident);
    case Rop::NotErase:
      return PickKeyIdent<SB, DB, Rop::NotErase>(keyed, ident);
  }
  return nullptr;
}

RowFn PickRow(int sb, int db, Rop k, bool keyed, bool ident) {
  if (sb == 3) return db == 3 ? PickRop<3, 3>(k, keyed, ident) : PickRop<3, 4>(k, keyed, ident);
  return db == 3 ? PickRop<4, 3>(k, keyed, ident) : PickRop<4, 4>(k, keyed, ident);
}

bool SourceRop(DWORD rop, Rop& k) {
  switch (rop) {
    case SRCCOPY:
      k = Rop::Copy;
      return true;
    case SRCAND:
      k = Rop::And;
      return true;
    case SRCPAINT:
      k = Rop::Or;
      return true;
    case SRCINVERT:
      k = Rop::Xor;
      return true;
    case SRCERASE:
      k = Rop::Erase;
      return true;
    case NOTSRCCOPY:
      k = Rop::NotCopy;
      return true;
    case NOTSRCERASE:
      k = Rop::NotErase;
      return true;
    default:
      return false;
  }
}

// Raster operations that ignore the source.
bool DestOnlyRop(HDC dst, int x, int y, int w, int h, DWORD rop) {
  if (w < 0) {
    x += w;
    w = -w;
  }
  if (h < 0) {
    y += h;
    h = -h;
  }
  TRect r = Bounds(x, y, w, h);
  switch (rop) {
    case BLACKNESS:
      dst->FillSolidRect(r, clBlack);
      return true;
    case WHITENESS:
      dst->FillSolidRect(r, clWhite);
      return true;
    case DSTINVERT:
      dst->InvertRect(r);
      return true;
    default:
      return false;
  }
}

// Source index of each of n destination pixels: floor((2i + 1) * ns / (2n)), mirrored on request.
void MapAxis(std::vector<int>& map, int dstStart, int from, int to, int n, int srcStart, int ns,
             int srcLimit, bool flip) {
  map.resize(static_cast<size_t>(to - from));
  for (int d = from; d < to; ++d) {
    int i = d - dstStart;
    if (flip) i = n - 1 - i;
    int s = srcStart + (ns == n ? i
                                : static_cast<int>((2 * static_cast<int64_t>(i) + 1) * ns /
                                                   (2 * static_cast<int64_t>(n))));
    map[static_cast<size_t>(d - from)] = (s >= 0 && s < srcLimit) ? s : -1;
  }
}

bool TransferStored(TBitmap* target, const TRegion& clip, const TRect& d, bool flipX, bool flipY,
                    const SrcView& src, int xs, int ys, int ws, int hs, Rop k, bool keyed,
                    uint32_t key);
bool TransferScaled(HDC dst, const TRect& d, bool flipX, bool flipY, const SrcView& src, int xs,
                    int ys, int ws, int hs, Rop k, bool keyed, uint32_t key);

// The common transfer. (xs, ys, ws, hs) are in the source's logical pixels (top-down rows).
bool Transfer(HDC dst, int x, int y, int w, int h, const SrcView& src, int xs, int ys, int ws,
              int hs, Rop k, bool keyed, uint32_t key) {
  TBitmap* target = dst->Target();
  if (!target) return false;
  bool flipX = (w < 0) != (ws < 0);
  bool flipY = (h < 0) != (hs < 0);
  if (w < 0) {
    x += w;
    w = -w;
  }
  if (h < 0) {
    y += h;
    h = -h;
  }
  if (ws < 0) {
    xs += ws;
    ws = -ws;
  }
  if (hs < 0) {
    ys += hs;
    hs = -hs;
  }
  if (w == 0 || h == 0 || ws == 0 || hs == 0) return true;
  const TRect d = dst->LogicalToDevice(Bounds(x, y, w, h));
  if (target->Scale() != 1.0 || src.Scale != 1.0)
    return TransferScaled(dst, d, flipX, flipY, src, xs, ys, ws, hs, k, keyed, key);
  return TransferStored(target, dst->Clip(), d, flipX, flipY, src, xs, ys, ws, hs, k, keyed, key);
}

// The transfer in stored pixels of both sides: d (normalised) and clip in the target's pixels,
// (xs, ys, ws, hs) (normalised) in the source's.
bool TransferStored(TBitmap* target, const TRegion& clip, const TRect& d, bool flipX, bool flipY,
                    const SrcView& src, int xs, int ys, int ws, int hs, Rop k, bool keyed,
                    uint32_t key) {
  const int w = d.Width(), h = d.Height();
  if (w <= 0 || h <= 0 || ws <= 0 || hs <= 0) return true;
  TRect c = clip.Bounds().Intersected(d);
  if (c.IsEmpty()) return true;

  // Copying within one surface: take the source pixels first so overlapping moves stay intact.
  std::vector<uint8_t> snapshot;
  SrcView s = src;
  const size_t storedBytes = static_cast<size_t>(target->RowStride()) * target->DeviceHeight();
  if (src.Row0 >= target->Bits() && src.Row0 < target->Bits() + storedBytes) {
    snapshot.assign(target->Bits(), target->Bits() + storedBytes);
    s.Row0 = snapshot.data() + (src.Row0 - target->Bits());
  }

  bool ident = !flipX && !flipY && ws == w && hs == h;
  std::vector<int> xmap, ymap;
  MapAxis(ymap, d.Top, c.Top, c.Bottom, h, ys, hs, s.H, flipY);
  int off = xs - d.Left;
  if (ident) {
    // Columns whose source lies outside the surface are left alone.
    c.Left = std::max(c.Left, d.Left - xs);
    c.Right = std::min(c.Right, d.Left - xs + s.W);
    if (c.IsEmpty()) return true;
  } else {
    MapAxis(xmap, d.Left, c.Left, c.Right, w, xs, ws, s.W, flipX);
  }
  RowFn fn = PickRow(s.Bpp, target->BytesPerPixel(), k, keyed, ident);
  uint8_t* bits = target->Bits();
  int stride = target->RowStride();
  for (const TRect& r : clip.Rects()) {
    if (r.Top >= c.Bottom) break;
    TRect i = r.Intersected(c);
    if (i.IsEmpty()) continue;
    const int* xm = ident ? nullptr : xmap.data() + (i.Left - c.Left);
    // A plain copy makes each destination span a function of its source row alone, so a row
    // repeated by enlarging is copied from the row above instead of being mapped again.
    bool reuse = k == Rop::Copy && !keyed;
    int db = target->BytesPerPixel();
    int prevSy = -1;
    for (int yy = i.Top; yy < i.Bottom; ++yy) {
      int sy = ymap[static_cast<size_t>(yy - c.Top)];
      uint8_t* drow = bits + static_cast<ptrdiff_t>(yy) * stride;
      if (sy < 0) {
        prevSy = -1;
        continue;
      }
      if (reuse && sy == prevSy) {
        std::memcpy(drow + i.Left * db, drow - stride + i.Left * db,
                    static_cast<size_t>(i.Right - i.Left) * db);
        continue;
      }
      fn(drow, s.Row(sy), i.Left, i.Right, xm, off, key);
      prevSy = sy;
    }
  }
  return true;
}

SrcView ViewOf(HDC src) {
  SrcView v;
  TBitmap* b = src ? src->Target() : nullptr;
  if (!b || b->Empty()) return v;
  v.Row0 = b->Bits();
  v.Stride = b->RowStride();
  v.Bpp = b->BytesPerPixel();
  v.W = b->DeviceWidth();
  v.H = b->DeviceHeight();
  v.Scale = b->Scale();
  return v;
}

// One channel of an area-weighted resampling: for each of dn output pixels, the source pixels it
// covers and their weights in 1/65536ths.
struct AreaTap {
  int First = 0;
  std::vector<int> Weights;
};

std::vector<AreaTap> AreaTaps(int sn, int dn) {
  std::vector<AreaTap> taps(static_cast<size_t>(dn));
  const double step = static_cast<double>(sn) / dn;
  for (int i = 0; i < dn; ++i) {
    const double a = i * step, b = (i + 1) * step;
    AreaTap& t = taps[static_cast<size_t>(i)];
    t.First = static_cast<int>(std::floor(a));
    int last = std::min(sn - 1, static_cast<int>(std::ceil(b)) - 1);
    int total = 0;
    for (int j = t.First; j <= last; ++j) {
      const double cover = std::min(b, j + 1.0) - std::max(a, static_cast<double>(j));
      int wgt = static_cast<int>(std::lround(cover / step * 65536));
      t.Weights.push_back(wgt);
      total += wgt;
    }
    if (!t.Weights.empty()) t.Weights.front() += 65536 - total;  // weights sum to exactly 1
  }
  return taps;
}

// An image enlarged to a fractional scale: each pixel first repeated to the next whole scale,
// which keeps the hard edges of pixel art, then averaged down to the exact size, so that no
// source row or column comes out thicker than its neighbours. Returns 32-bit rows of dw x dh.
std::vector<uint8_t> SmoothEnlarge(const SrcView& src, int xs, int ys, int ws, int hs, int dw,
                                   int dh) {
  const int whole = static_cast<int>(
      std::ceil(std::max(static_cast<double>(dw) / ws, static_cast<double>(dh) / hs)));
  const int uw = ws * whole, uh = hs * whole;
  const std::vector<AreaTap> tx = AreaTaps(uw, dw), ty = AreaTaps(uh, dh);
  // Columns first (per source row), then rows: the intermediate is hs x dw.
  std::vector<int> mid(static_cast<size_t>(hs) * dw * 4);
  for (int y = 0; y < hs; ++y) {
    const uint8_t* row = src.Row(ys + y);
    for (int x = 0; x < dw; ++x) {
      const AreaTap& t = tx[static_cast<size_t>(x)];
      int acc[4] = {0, 0, 0, 0};
      for (size_t j = 0; j < t.Weights.size(); ++j) {
        const uint8_t* p = row + (xs + (t.First + static_cast<int>(j)) / whole) * src.Bpp;
        for (int ch = 0; ch < 4; ++ch) acc[ch] += (ch < src.Bpp ? p[ch] : 0) * t.Weights[j];
      }
      for (int ch = 0; ch < 4; ++ch) mid[(static_cast<size_t>(y) * dw + x) * 4 + ch] = acc[ch];
    }
  }
  std::vector<uint8_t> out(static_cast<size_t>(dw) * dh * 4);
  for (int y = 0; y < dh; ++y) {
    const AreaTap& t = ty[static_cast<size_t>(y)];
    for (int x = 0; x < dw; ++x)
      for (int ch = 0; ch < 4; ++ch) {
        int64_t acc = 0;
        for (size_t j = 0; j < t.Weights.size(); ++j)
          acc +=
              static_cast<int64_t>(
                  mid[(static_cast<size_t>((t.First + static_cast<int>(j)) / whole) * dw + x) * 4 +
                      ch]) *
              t.Weights[j];
        out[(static_cast<size_t>(y) * dw + x) * 4 + ch] =
            static_cast<uint8_t>(std::clamp<int64_t>((acc + (int64_t{1} << 31)) >> 32, 0, 255));
      }
  }
  return out;
}

// A transfer where either side is scaled: both rectangles go to stored pixels by the rounding rule
// of every drawing call. Pixels of a like-scaled source land one to one (text stays sharp); an
// unscaled image is enlarged by nearest pixel, or smoothly at fractional scales (SmoothEnlarge).
bool TransferScaled(HDC dst, const TRect& d, bool flipX, bool flipY, const SrcView& src, int xs,
                    int ys, int ws, int hs, Rop k, bool keyed, uint32_t key) {
  TBitmap* target = dst->Target();
  const TRect dd = LtScaleRect(d, target->Scale());
  const TRect sd = LtScaleRect(Bounds(xs, ys, ws, hs), src.Scale);
  const double ratio = target->Scale() / src.Scale;
  const bool fractional = ratio > 1.0 && ratio != std::floor(ratio);
  if (fractional && k == Rop::Copy && !keyed && dd.Width() > sd.Width() &&
      dd.Height() > sd.Height()) {
    // Only the part of the source inside it can be enlarged; the rest is left out as elsewhere.
    const TRect inside = sd.Intersected(TRect(0, 0, src.W, src.H));
    if (inside != sd)
      return TransferStored(target, dst->ScaledClip(), dd, flipX, flipY, src, sd.Left, sd.Top,
                            sd.Width(), sd.Height(), k, keyed, key);
    std::vector<uint8_t> smooth =
        SmoothEnlarge(src, sd.Left, sd.Top, sd.Width(), sd.Height(), dd.Width(), dd.Height());
    SrcView v;
    v.Row0 = smooth.data();
    v.Stride = static_cast<ptrdiff_t>(dd.Width()) * 4;
    v.Bpp = src.Bpp == 4 ? 4 : 3;
    if (v.Bpp == 3) {
      // Keep the row layout the 24-bit row functions expect.
      std::vector<uint8_t> packed(static_cast<size_t>(dd.Width()) * dd.Height() * 3);
      for (size_t i = 0, n = static_cast<size_t>(dd.Width()) * dd.Height(); i < n; ++i)
        std::copy(smooth.begin() + static_cast<ptrdiff_t>(i * 4),
                  smooth.begin() + static_cast<ptrdiff_t>(i * 4 + 3),
                  packed.begin() + static_cast<ptrdiff_t>(i * 3));
      smooth.swap(packed);
      v.Row0 = smooth.data();
      v.Stride = static_cast<ptrdiff_t>(dd.Width()) * 3;
    }
    v.W = dd.Width();
    v.H = dd.Height();
    return TransferStored(target, dst->ScaledClip(), dd, flipX, flipY, v, 0, 0, v.W, v.H, k, keyed,
                          key);
  }
  return TransferStored(target, dst->ScaledClip(), dd, flipX, flipY, src, sd.Left, sd.Top,
                        sd.Width(), sd.Height(), k, keyed, key);
}

uint32_t PackKey(UINT color) {
  TColor c = ColorToRGB(static_cast<TColor>(color));
  return static_cast<uint32_t>(GetBValue(c) | (GetGValue(c) << 8) | (GetRValue(c) << 16));
}

}  // namespace

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs,
                DWORD rop) {
  if (!dst) return false;
  if (DestOnlyRop(dst, x, y, w, h, rop)) return true;
  Rop k;
  if (!SourceRop(rop, k)) return false;
  SrcView v = ViewOf(src);
  if (!v.Row0) return false;
  TPoint so = src->Origin();
  return Transfer(dst, x, y, w, h, v, xs + so.X, ys + so.Y, ws, hs, k, false, 0);
}

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, DWORD rop) {
  return StretchBlt(dst, x, y, w, h, src, xs, ys, w, h, rop);
}

BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs,
                    UINT keyColor) {
  if (!dst || w <= 0 || h <= 0 || ws <= 0 || hs <= 0) return false;
  SrcView v = ViewOf(src);
  if (!v.Row0) return false;
  TPoint so = src->Origin();
  return Transfer(dst, x, y, w, h, v, xs + so.X, ys + so.Y, ws, hs, Rop::Copy, true,
                  PackKey(keyColor));
}

int SetStretchBltMode(HDC dc, int mode) {
  if (!dc) return 0;
  int old = dc->StretchBltMode();
  dc->SetStretchBltMode(mode);
  return old;
}

int StretchDIBits(HDC dc, int x, int y, int w, int h, int xs, int ys, int ws, int hs,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  if (!dc || !info || usage != DIB_RGB_COLORS) return 0;
  if (DestOnlyRop(dc, x, y, w, h, rop)) return hs < 0 ? -hs : hs;
  Rop k;
  if (!bits || !SourceRop(rop, k)) return 0;
  const BITMAPINFOHEADER& hd = info->bmiHeader;
  if (hd.biCompression != BI_RGB || (hd.biBitCount != 24 && hd.biBitCount != 32)) return 0;
  if (hd.biWidth <= 0 || hd.biHeight == 0) return 0;
  SrcView v;
  v.Bpp = hd.biBitCount / 8;
  v.W = hd.biWidth;
  v.H = hd.biHeight < 0 ? -hd.biHeight : hd.biHeight;
  ptrdiff_t stride = ((static_cast<ptrdiff_t>(v.W) * hd.biBitCount + 31) / 32) * 4;
  const uint8_t* base = static_cast<const uint8_t*>(bits);
  if (hd.biHeight > 0) {
    // Bottom-up: the first stored row is the bottom one, and ys counts from the bottom.
    v.Row0 = base + stride * (v.H - 1);
    v.Stride = -stride;
    int hsAbs = hs < 0 ? -hs : hs;
    ys = v.H - ys - hsAbs;
  } else {
    v.Row0 = base;
    v.Stride = stride;
  }
  if (!Transfer(dc, x, y, w, h, v, xs, ys, ws, hs, k, false, 0)) return 0;
  return hs < 0 ? -hs : hs;
}

// --- alpha blending ------------------------------------------------------------------------------

namespace {
inline uint8_t Div255(unsigned v) {
  v += 128;
  return static_cast<uint8_t>((v + (v >> 8)) >> 8);
}
}  // namespace

void AlphaBlendArgb(TCanvas& Canvas, int x, int y, const TBitmap& Source, const TRect& SrcRect,
                    int Opacity) {
  TBitmap* target = Canvas.Target();
  if (!target || Source.PixelFormat() != pf32bit || Opacity <= 0) return;
  if (Opacity > 255) Opacity = 255;
  TRect sr = SrcRect.Intersected(Rect(0, 0, Source.Width(), Source.Height()));
  if (sr.IsEmpty()) return;
  // Keep the destination position of the part of SrcRect that survived.
  x += sr.Left - SrcRect.Left;
  y += sr.Top - SrcRect.Top;
  const bool scaled = target->Scale() != 1.0 || Source.Scale() != 1.0;
  const TRegion& clip = scaled ? Canvas.ScaledClip() : Canvas.Clip();
  TRect d = Canvas.LogicalToDevice(Bounds(x, y, sr.Width(), sr.Height()));
  // On a scaled side both rectangles go to stored pixels, and each target pixel takes the source
  // pixel its centre falls on.
  std::vector<int> xmap, ymap;
  if (scaled) {
    d = LtScaleRect(d, target->Scale());
    sr = LtScaleRect(sr, Source.Scale());
  }
  TRect c = clip.Bounds().Intersected(d);
  if (c.IsEmpty()) return;
  if (scaled) {
    MapAxis(xmap, d.Left, c.Left, c.Right, d.Width(), sr.Left, sr.Width(), Source.DeviceWidth(),
            false);
    MapAxis(ymap, d.Top, c.Top, c.Bottom, d.Height(), sr.Top, sr.Height(), Source.DeviceHeight(),
            false);
  }
  int db = target->BytesPerPixel();
  uint8_t* bits = target->Bits();
  int stride = target->RowStride();
  auto blend = [Opacity, db](uint8_t* p, const uint8_t* s) {
    unsigned a = Opacity == 255 ? s[3] : Div255(s[3] * static_cast<unsigned>(Opacity));
    if (a == 0) return;
    if (a == 255) {
      p[0] = s[0];
      p[1] = s[1];
      p[2] = s[2];
      if (db == 4) p[3] = 255;
      return;
    }
    unsigned na = 255 - a;
    p[0] = Div255(s[0] * a + p[0] * na);
    p[1] = Div255(s[1] * a + p[1] * na);
    p[2] = Div255(s[2] * a + p[2] * na);
    if (db == 4) p[3] = static_cast<uint8_t>(a + Div255(p[3] * na));
  };
  for (const TRect& r : clip.Rects()) {
    if (r.Top >= c.Bottom) break;
    TRect i = r.Intersected(c);
    if (i.IsEmpty()) continue;
    for (int yy = i.Top; yy < i.Bottom; ++yy) {
      uint8_t* p = bits + static_cast<ptrdiff_t>(yy) * stride + i.Left * db;
      if (!scaled) {
        const uint8_t* s = Source.Bits() +
                           static_cast<ptrdiff_t>(sr.Top + yy - d.Top) * Source.RowStride() +
                           (sr.Left + i.Left - d.Left) * 4;
        for (int xx = i.Left; xx < i.Right; ++xx, s += 4, p += db) blend(p, s);
        continue;
      }
      const int sy = ymap[static_cast<size_t>(yy - c.Top)];
      if (sy < 0) continue;
      const uint8_t* srow = Source.Bits() + static_cast<ptrdiff_t>(sy) * Source.RowStride();
      for (int xx = i.Left; xx < i.Right; ++xx, p += db) {
        const int sx = xmap[static_cast<size_t>(xx - c.Left)];
        if (sx >= 0) blend(p, srow + sx * 4);
      }
    }
  }
}

// --- pixels, clip and origin helpers -------------------------------------------------------------

COLORREF GetPixel(HDC dc, int x, int y) {
  if (!dc) return CLR_INVALID;
  TColor c = dc->Pixels(x, y);
  return c < 0 ? CLR_INVALID : static_cast<COLORREF>(c);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  if (!dc || !dc->PtVisible(x, y)) return CLR_INVALID;
  dc->SetPixels(x, y, static_cast<TColor>(color));
  return static_cast<COLORREF>(ColorToRGB(static_cast<TColor>(color)));
}

int SelectClipRgn(HDC dc, HRGN rgn) {
  return dc ? dc->SelectClipRgn(rgn) : RGN_ERROR;
}
int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode) {
  return dc ? dc->ExtSelectClipRgn(rgn, mode) : RGN_ERROR;
}
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  return dc ? dc->IntersectClipRect({left, top, right, bottom}) : RGN_ERROR;
}
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  return dc ? dc->ExcludeClipRect({left, top, right, bottom}) : RGN_ERROR;
}
int GetClipRgn(HDC dc, HRGN rgn) {
  if (!dc || !rgn) return -1;
  return dc->GetClipRgn(*rgn) ? 1 : 0;
}

void MoveWindowOrg(HDC dc, int dx, int dy) {
  if (dc) dc->MoveWindowOrg(dx, dy);
}
int SaveDC(HDC dc) {
  return dc ? dc->SaveDC() : 0;
}
BOOL RestoreDC(HDC dc, int index) {
  return dc && dc->RestoreDC(index);
}
