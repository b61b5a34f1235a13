#include "skin/LtPngCodec.h"

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "skin/LtPngImage.h"

namespace {

// Compressed input is handed to the inflater in pieces of this size.
constexpr size_t kReadPiece = 65535;

int Channels(uint8_t colorType) {
  switch (colorType) {
    case COLOR_RGB:
      return 3;
    case COLOR_GRAYSCALEALPHA:
      return 2;
    case COLOR_RGBALPHA:
      return 4;
    default:
      return 1;
  }
}

// Bytes of one filtered row of `width` pixels (without the filter byte).
size_t RowBytes(int width, uint8_t colorType, uint8_t depth) {
  return (static_cast<size_t>(width) * Channels(colorType) * depth + 7) / 8;
}

// The filter's byte distance: one whole pixel, at least one byte.
size_t FilterDistance(uint8_t colorType, uint8_t depth) {
  return std::max<size_t>(1, static_cast<size_t>(Channels(colorType)) * depth / 8);
}

struct TPass {
  int X0, Y0, DX, DY;
};
constexpr TPass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr TPass kNoInterlace = {0, 0, 1, 1};

int PassSize(int size, int start, int step) {
  return size > start ? (size - start + step - 1) / step : 0;
}

uint8_t PaethPredictor(int a, int b, int c) {
  int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  if (pb <= pc) return static_cast<uint8_t>(b);
  return static_cast<uint8_t>(c);
}

#if defined(__SSE2__)
// Pixels of 2 to 8 bytes: the filters that feed on the reconstructed left
// neighbour run one whole pixel per step in SSE2 registers instead of byte
// by byte. Loads take 4 or 8 bytes whatever the pixel size, so row buffers
// carry a few bytes of slack.
template <int Bpp>
inline __m128i LoadPixel(const uint8_t* p) {
  if constexpr (Bpp <= 4) {
    int v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
  } else {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  }
}
template <int Bpp>
inline void StorePixel(uint8_t* p, __m128i v) {
  if constexpr (Bpp <= 4) {
    int x = _mm_cvtsi128_si32(v);
    std::memcpy(p, &x, Bpp);
  } else {
    uint64_t x;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&x), v);
    std::memcpy(p, &x, Bpp);
  }
}

template <int Bpp>
void UnfilterPixelsSse2(uint8_t type, uint8_t* __restrict row, const uint8_t* __restrict prev,
                        size_t n) {
  const __m128i zero = _mm_setzero_si128();
  __m128i a = zero, c = zero;  // left and upper-left, reconstructed
  switch (type) {
    case 1:
      for (size_t i = 0; i + Bpp <= n; i += Bpp) {
        a = _mm_add_epi8(a, LoadPixel<Bpp>(row + i));
        StorePixel<Bpp>(row + i, a);
      }
      break;
    case 3: {
      const __m128i one = _mm_set1_epi8(1);
      for (size_t i = 0; i + Bpp <= n; i += Bpp) {
        __m128i b = LoadPixel<Bpp>(prev + i);
        // floor((a + b) / 2): the rounding-up average minus the odd bit.
        __m128i avg = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
        a = _mm_add_epi8(avg, LoadPixel<Bpp>(row + i));
        StorePixel<Bpp>(row + i, a);
      }
      break;
    }
    case 4: {
      const __m128i ones = _mm_set1_epi16(-1);
      for (size_t i = 0; i + Bpp <= n; i += Bpp) {
        __m128i b = _mm_unpacklo_epi8(LoadPixel<Bpp>(prev + i), zero);
        __m128i a16 = _mm_unpacklo_epi8(a, zero);
        __m128i p = _mm_sub_epi16(b, c);    // b - c
        __m128i q = _mm_sub_epi16(a16, c);  // a - c
        __m128i r = _mm_add_epi16(p, q);
        __m128i pa = _mm_max_epi16(p, _mm_sub_epi16(zero, p));
        __m128i pb = _mm_max_epi16(q, _mm_sub_epi16(zero, q));
        __m128i pc = _mm_max_epi16(r, _mm_sub_epi16(zero, r));
        // a when pa <= pb and pa <= pc, else b when pb <= pc, else c.
        __m128i useA =
            _mm_andnot_si128(_mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc)), ones);
        __m128i useB = _mm_andnot_si128(_mm_or_si128(useA, _mm_cmpgt_epi16(pb, pc)), ones);
        __m128i pred = _mm_or_si128(
            _mm_and_si128(useA, a16),
            _mm_or_si128(_mm_and_si128(useB, b), _mm_andnot_si128(_mm_or_si128(useA, useB), c)));
        a = _mm_add_epi8(_mm_packus_epi16(pred, zero), LoadPixel<Bpp>(row + i));
        StorePixel<Bpp>(row + i, a);
        c = b;
      }
      break;
    }
    default:
      break;
  }
}
#endif

// Bytes of slack behind each row buffer for the four-byte loads above.
constexpr size_t kRowSlack = 16;

// Undoes a row filter in place; prev is the previous row of the same pass
// (all zero for the first). Unknown filter types leave the row as read.
void Unfilter(uint8_t type, uint8_t* __restrict row, const uint8_t* __restrict prev, size_t n,
              size_t bpp) {
  if (type == 2) {
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
      __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
      __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_add_epi8(r, p));
    }
#endif
    for (; i < n; ++i) row[i] = uint8_t(row[i] + prev[i]);
    return;
  }
#if defined(__SSE2__)
  if (type == 1 || type == 3 || type == 4) {
    switch (bpp) {
      case 2:
        return UnfilterPixelsSse2<2>(type, row, prev, n);
      case 3:
        return UnfilterPixelsSse2<3>(type, row, prev, n);
      case 4:
        return UnfilterPixelsSse2<4>(type, row, prev, n);
      case 6:
        return UnfilterPixelsSse2<6>(type, row, prev, n);
      case 8:
        return UnfilterPixelsSse2<8>(type, row, prev, n);
      default:
        break;
    }
  }
#endif
  switch (type) {
    case 1:
      for (size_t i = bpp; i < n; ++i) row[i] = uint8_t(row[i] + row[i - bpp]);
      break;
    case 3: {
      size_t i = 0;
      for (; i < bpp && i < n; ++i) row[i] = uint8_t(row[i] + (prev[i] >> 1));
      for (; i < n; ++i) row[i] = uint8_t(row[i] + ((row[i - bpp] + prev[i]) >> 1));
      break;
    }
    case 4: {
      size_t i = 0;
      for (; i < bpp && i < n; ++i) row[i] = uint8_t(row[i] + prev[i]);
      {
        // Each channel kept in registers along the row.
        for (size_t ch = 0; ch < bpp && ch < n; ++ch) {
          int a = row[ch], c = prev[ch];
          for (size_t j = bpp + ch; j < n; j += bpp) {
            int b = prev[j];
            int p = b - c, q = a - c;
            int pa = std::abs(p), pb = std::abs(q), pc = std::abs(p + q);
            int pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            a = uint8_t(row[j] + pred);
            row[j] = uint8_t(a);
            c = b;
          }
        }
      }
      break;
    }
    default:
      break;
  }
}

// Feeds the compressed bytes of consecutive IDAT chunks, checking each
// chunk's CRC as its data runs out.
class TIdatReader {
 public:
  TIdatReader(TStream& s, uint32_t firstSize)
      : FStream(s),
        FRemaining(firstSize),
        FBuffer(std::make_unique_for_overwrite<uint8_t[]>(kReadPiece)) {
    FCrc = crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4);
  }
  // The next piece of compressed data; 0 bytes on any read error.
  size_t Next(const uint8_t** data) {
    while (FRemaining == 0) {
      if (!FinishChunk()) return 0;
      uint8_t head[8];
      if (FStream.Read(head, 8) != 8) return 0;
      uint32_t len = LtPngReadBE32(head);
      if (std::memcmp(head + 4, "IDAT", 4) != 0 || len > kLtPngMaxChunkLength) return 0;
      FRemaining = len;
      FCrc = crc32(0, head + 4, 4);
    }
    size_t want = std::min<size_t>(FRemaining, kReadPiece);
    size_t got = FStream.Read(FBuffer.get(), want);
    if (got == 0) return 0;
    FCrc = crc32(FCrc, FBuffer.get(), static_cast<uInt>(got));
    FRemaining -= static_cast<uint32_t>(got);
    *data = FBuffer.get();
    return got;
  }
  // Passes over the rest of the current chunk and checks its CRC.
  bool FinishChunk() {
    while (FRemaining > 0) {
      size_t want = std::min<size_t>(FRemaining, kReadPiece);
      size_t got = FStream.Read(FBuffer.get(), want);
      if (got == 0) return false;
      FCrc = crc32(FCrc, FBuffer.get(), static_cast<uInt>(got));
      FRemaining -= static_cast<uint32_t>(got);
    }
    uint8_t crc[4];
    if (FStream.Read(crc, 4) != 4) return false;
    return LtPngReadBE32(crc) == FCrc;
  }

 private:
  TStream& FStream;
  uint32_t FRemaining;
  uint32_t FCrc;
  std::unique_ptr<uint8_t[]> FBuffer;  // filled before use; no need to clear it
};

// The inflated image data, handed out row by row. Short rows are served
// from a staging buffer that zlib fills in large pieces (its fast path needs
// room to write); long rows are inflated straight into place.
class TInflater {
 public:
  explicit TInflater(TIdatReader& reader) : FReader(reader) { FReady = inflateInit(&FZ) == Z_OK; }
  ~TInflater() {
    if (FReady) inflateEnd(&FZ);
  }
  bool Ready() const { return FReady; }

  // Fills dst with the next n bytes; false at any error or when the data
  // ends first.
  bool Read(uint8_t* dst, size_t n) {
    while (n > 0) {
      if (FPos < FLen) {
        size_t k = std::min(n, FLen - FPos);
        std::memcpy(dst, FStage.get() + FPos, k);
        FPos += k, dst += k, n -= k;
        continue;
      }
      if (n >= kDirect) return Inflate(dst, n, true);
      if (!FStage) FStage = std::make_unique_for_overwrite<uint8_t[]>(kStage);
      size_t got = kStage;
      if (!Inflate(FStage.get(), got, false)) return false;
      FPos = 0;
      FLen = got;
    }
    return true;
  }

 private:
  static constexpr size_t kStage = 32768;
  static constexpr size_t kDirect = 4096;

  // all: fill exactly `size` bytes; otherwise stop as soon as some output
  // exists and report its length in `size`.
  bool Inflate(uint8_t* out, size_t& size, bool all) {
    if (FEnded) return false;
    FZ.next_out = out;
    FZ.avail_out = static_cast<uInt>(size);
    for (;;) {
      if (FZ.avail_in == 0) {
        const uint8_t* data = nullptr;
        size_t got = FReader.Next(&data);
        if (got == 0) return false;
        FZ.next_in = const_cast<Bytef*>(data);
        FZ.avail_in = static_cast<uInt>(got);
      }
      int ret = inflate(&FZ, Z_NO_FLUSH);
      const size_t produced = size - FZ.avail_out;
      if (ret == Z_STREAM_END) {
        FEnded = true;
        if (all && FZ.avail_out > 0) return false;  // the data ended before the image
        size = produced;
        return produced > 0;
      }
      if (ret != Z_OK && !(ret == Z_BUF_ERROR && FZ.avail_in == 0)) return false;
      if (FZ.avail_out == 0 || (!all && produced > 0)) {
        size = produced;
        return true;
      }
    }
  }

  TIdatReader& FReader;
  z_stream FZ{};
  bool FReady = false;
  bool FEnded = false;
  std::unique_ptr<uint8_t[]> FStage;
  size_t FPos = 0, FLen = 0;
};

// Puts decoded rows into the header's store.
class TRowConverter {
 public:
  TRowConverter(TLtPngLayerIHDR& h, const TLtPngImage& img)
      : H(h), Gamma(img.GammaTable.data()), Identity(img.GammaIsIdentity()) {
    auto* t = img.Chunks().ItemFromClass<TLtPngLayertRNS>();
    if (h.ColorType == COLOR_RGB && t && t->BitTransparency) {
      Keyed = true;
      for (int c = 0; c < 3; ++c) Key[c] = t->Sample(c);
      h.KeyMask.assign(static_cast<size_t>(h.Width) * h.Height, 0);
    }
  }

  // One row of `count` pixels of a pass, placed at x0, x0 + dx, ... of store row y.
  void Put(const uint8_t* src, int y, int x0, int dx, int count) {
    uint8_t* dst = H.StoreRow(y);
    uint8_t* extra = H.ExtraRow(y);
    uint8_t* alpha = H.AlphaRow(y);
    const uint8_t* g = Gamma;
    switch (H.ColorType) {
      case COLOR_RGB:
      case COLOR_RGBALPHA: {
        const bool hasAlpha = H.ColorType == COLOR_RGBALPHA;
        if (Keyed) MarkKey(src, y, x0, dx, count);
        if (H.BitDepth == 8) {
          const int step = hasAlpha ? 4 : 3;
          if (Identity && dx == 1 && hasAlpha) {
            // R,G,B,A in, B,G,R out: a byte swap per pixel and one 4-byte
            // store (whose fourth byte the next pixel overwrites).
            int i = 0;
            uint8_t* d = dst + x0 * 3;
            for (; i + 1 < count; ++i, src += 4, d += 3) {
              uint32_t v;
              std::memcpy(&v, src, 4);
              v = __builtin_bswap32(v) >> 8;
              std::memcpy(d, &v, 4);
              alpha[x0 + i] = src[3];
            }
            if (i < count) d[0] = src[2], d[1] = src[1], d[2] = src[0], alpha[x0 + i] = src[3];
          } else if (Identity) {
            for (int i = 0, x = x0; i < count; ++i, x += dx, src += step) {
              uint8_t* d = dst + x * 3;
              d[0] = src[2], d[1] = src[1], d[2] = src[0];
              if (hasAlpha) alpha[x] = src[3];
            }
          } else {
            for (int i = 0, x = x0; i < count; ++i, x += dx, src += step) {
              uint8_t* d = dst + x * 3;
              d[0] = g[src[2]], d[1] = g[src[1]], d[2] = g[src[0]];
              if (hasAlpha) alpha[x] = src[3];
            }
          }
        } else {
          const int step = hasAlpha ? 8 : 6;
          for (int i = 0, x = x0; i < count; ++i, x += dx, src += step) {
            uint8_t* d = dst + x * 3;
            uint8_t* e = extra + x * 3;
            d[0] = g[src[4]], d[1] = g[src[2]], d[2] = g[src[0]];
            e[0] = g[src[5]], e[1] = g[src[3]], e[2] = g[src[1]];
            if (hasAlpha) alpha[x] = src[6];
          }
        }
        break;
      }
      case COLOR_GRAYSCALEALPHA:
        if (H.BitDepth == 8) {
          for (int i = 0, x = x0; i < count; ++i, x += dx, src += 2)
            dst[x] = src[0], alpha[x] = src[1];
        } else {
          for (int i = 0, x = x0; i < count; ++i, x += dx, src += 4)
            dst[x] = src[0], extra[x] = src[1], alpha[x] = src[2];
        }
        break;
      default:  // greyscale and indexed
        if (H.BitDepth == 16) {
          for (int i = 0, x = x0; i < count; ++i, x += dx, src += 2)
            dst[x] = src[0], extra[x] = src[1];
        } else if (dx == 1 && H.BitDepth != 2) {
          std::memcpy(dst, src, (static_cast<size_t>(count) * H.BitDepth + 7) / 8);
        } else {
          const int depth = H.BitDepth, mask = (1 << depth) - 1;
          for (int i = 0, x = x0; i < count; ++i, x += dx) {
            int bit = i * depth;
            int v = (src[bit >> 3] >> (8 - depth - (bit & 7))) & mask;
            H.SetPixelIndex(x, y, v);
          }
        }
        break;
    }
  }

 private:
  void MarkKey(const uint8_t* src, int y, int x0, int dx, int count) {
    uint8_t* mask = H.KeyMask.data() + static_cast<size_t>(y) * H.Width;
    for (int i = 0, x = x0; i < count; ++i, x += dx) {
      bool match;
      if (H.BitDepth == 16) {
        const uint8_t* p = src + i * 6;
        match = ((p[0] << 8) | p[1]) == Key[0] && ((p[2] << 8) | p[3]) == Key[1] &&
                ((p[4] << 8) | p[5]) == Key[2];
      } else {
        const uint8_t* p = src + i * 3;
        match = p[0] == Key[0] && p[1] == Key[1] && p[2] == Key[2];
      }
      mask[x] = match;
    }
  }

  TLtPngLayerIHDR& H;
  const uint8_t* Gamma;
  bool Identity;
  bool Keyed = false;
  uint16_t Key[3] = {};
};

bool WriteIdatChunk(TStream& s, const uint8_t* data, size_t size) {
  uint8_t head[8];
  LtPngWriteBE32(head, static_cast<uint32_t>(size));
  std::memcpy(head + 4, "IDAT", 4);
  uint32_t crc = static_cast<uint32_t>(crc32(crc32(0, head + 4, 4), data, static_cast<uInt>(size)));
  uint8_t tail[4];
  LtPngWriteBE32(tail, crc);
  s.WriteBuffer(head, 8);
  s.WriteBuffer(data, size);
  s.WriteBuffer(tail, 4);
  return true;
}

// Writes the store's rows as filtered, deflated IDAT chunks.
class TImageEncoder {
 public:
  TImageEncoder(TLtPngLayerIHDR& h, const TLtPngImage& img, uint8_t colorType, uint8_t depth)
      : H(h), Img(img), CT(colorType), Depth(depth) {
    auto* t = img.Chunks().ItemFromClass<TLtPngLayertRNS>();
    if (colorType == COLOR_RGB && t && t->BitTransparency) {
      HasKey = true;
      // The key as written: 8 bits per sample.
      for (int c = 0; c < 3; ++c)
        Key[c] = uint8_t(h.BitDepth == 16 ? t->Sample(c) >> 8 : t->Sample(c));
    }
  }

  bool Write(TStream& s) {
    z_stream z{};
    if (deflateInit(&z, Img.CompressionLevel()) != Z_OK) return false;
    const size_t chunkMax = Img.MaxIdatSize();
    std::vector<uint8_t> out(chunkMax);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    bool ok = true;
    auto flush = [&](int mode) {
      for (;;) {
        int r = deflate(&z, mode);
        if (r == Z_STREAM_ERROR) return false;
        if (z.avail_out == 0) {
          if (!WriteIdatChunk(s, out.data(), out.size())) return false;
          z.next_out = out.data();
          z.avail_out = static_cast<uInt>(out.size());
          continue;
        }
        if (mode == Z_FINISH ? r == Z_STREAM_END : z.avail_in == 0) return true;
      }
    };
    const size_t rowMax = RowBytes(H.Width, CT, Depth);
    const size_t bpp = FilterDistance(CT, Depth);
    std::vector<uint8_t> raw(rowMax), prev(rowMax), best(rowMax + 1), trial(rowMax + 1);
    const bool adam7 = Img.InterlaceMethod() == imAdam7;
    for (int p = 0; p < (adam7 ? 7 : 1) && ok; ++p) {
      const TPass pass = adam7 ? kAdam7[p] : kNoInterlace;
      const int pw = PassSize(H.Width, pass.X0, pass.DX), ph = PassSize(H.Height, pass.Y0, pass.DY);
      if (pw == 0 || ph == 0) continue;
      const size_t n = RowBytes(pw, CT, Depth);
      std::fill(prev.begin(), prev.begin() + static_cast<ptrdiff_t>(n), uint8_t(0));
      for (int r = 0; r < ph && ok; ++r) {
        Extract(pass.Y0 + r * pass.DY, pass.X0, pass.DX, pw, raw.data());
        ChooseFilter(raw.data(), prev.data(), n, bpp, best.data(), trial.data());
        z.next_in = best.data();
        z.avail_in = static_cast<uInt>(n + 1);
        ok = flush(Z_NO_FLUSH);
        std::swap(raw, prev);
      }
    }
    if (ok) ok = flush(Z_FINISH);
    if (ok && z.avail_out < out.size())
      ok = WriteIdatChunk(s, out.data(), out.size() - z.avail_out);
    deflateEnd(&z);
    return ok;
  }

 private:
  void Extract(int y, int x0, int dx, int count, uint8_t* out) {
    const uint8_t* inv = Img.InverseGamma.data();
    const uint8_t* src = H.StoreRow(y);
    const uint8_t* alpha = H.AlphaRow(y);
    switch (CT) {
      case COLOR_RGB:
      case COLOR_RGBALPHA:
        for (int i = 0, x = x0; i < count; ++i, x += dx) {
          const uint8_t* p = src + x * 3;
          uint8_t* o = out;
          *out++ = inv[p[2]], *out++ = inv[p[1]], *out++ = inv[p[0]];
          if (CT == COLOR_RGBALPHA) *out++ = alpha ? alpha[x] : 255;
          if (HasKey) {
            // Keyed pixels are written as the key; any other pixel that
            // would come out as the key moves by one step in blue.
            const bool keyed = H.KeyMask.empty()
                                   ? (o[0] == Key[0] && o[1] == Key[1] && o[2] == Key[2])
                                   : H.KeyMask[static_cast<size_t>(y) * H.Width + x] != 0;
            if (keyed) {
              o[0] = Key[0], o[1] = Key[1], o[2] = Key[2];
            } else if (o[0] == Key[0] && o[1] == Key[1] && o[2] == Key[2]) {
              o[2] = o[2] > 0 ? o[2] - 1 : 1;
            }
          }
        }
        break;
      case COLOR_GRAYSCALEALPHA:
        for (int i = 0, x = x0; i < count; ++i, x += dx) {
          *out++ = static_cast<uint8_t>(H.PixelIndex(x, y));
          *out++ = alpha ? alpha[x] : 255;
        }
        break;
      default: {
        if (Depth == 8) {
          for (int i = 0, x = x0; i < count; ++i, x += dx)
            *out++ = static_cast<uint8_t>(H.PixelIndex(x, y));
        } else {
          std::memset(out, 0, RowBytes(count, CT, Depth));
          for (int i = 0, x = x0; i < count; ++i, x += dx) {
            int bit = i * Depth;
            out[bit >> 3] |= static_cast<uint8_t>(H.PixelIndex(x, y) << (8 - Depth - (bit & 7)));
          }
        }
        break;
      }
    }
  }

  static uint8_t Predict(int filter, const uint8_t* raw, const uint8_t* prev, size_t i,
                         size_t bpp) {
    int a = i >= bpp ? raw[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
    switch (filter) {
      case 1:
        return uint8_t(a);
      case 2:
        return uint8_t(b);
      case 3:
        return uint8_t((a + b) >> 1);
      case 4:
        return PaethPredictor(a, b, c);
      default:
        return 0;
    }
  }

  // Applies every filter of the set and keeps the one with the smallest sum
  // of absolute (signed) output bytes: a cheap, well-tried guess at what
  // deflates best.
  void ChooseFilter(const uint8_t* raw, const uint8_t* prev, size_t n, size_t bpp, uint8_t* best,
                    uint8_t* trial) {
    const TLtPngFilters set = Img.Filters();
    uint64_t bestCost = UINT64_MAX;
    for (int f = 0; f < 5; ++f) {
      if (!(set & (1u << f))) continue;
      uint8_t* dst = bestCost == UINT64_MAX ? best : trial;
      dst[0] = uint8_t(f);
      uint64_t cost = 0;
      for (size_t i = 0; i < n; ++i) {
        uint8_t v = uint8_t(raw[i] - Predict(f, raw, prev, i, bpp));
        dst[i + 1] = v;
        cost += static_cast<uint64_t>(std::abs(static_cast<int8_t>(v)));
      }
      if (dst == best) {
        bestCost = cost;
      } else if (cost < bestCost) {
        bestCost = cost;
        std::memcpy(best, trial, n + 1);
      }
    }
  }

  TLtPngLayerIHDR& H;
  const TLtPngImage& Img;
  uint8_t CT, Depth;
  bool HasKey = false;
  uint8_t Key[3] = {};
};
}  // namespace

bool LtPngReadImageData(TStream& Stream, uint32_t Size, TLtPngLayerIHDR& Header,
                        const TLtPngImage& Image) {
  TLtPngLayerIHDR* h = &Header;
  TIdatReader reader(Stream, Size);
  TInflater inflater(reader);
  if (!inflater.Ready()) return false;

  const bool adam7 = h->InterlaceMethod == 1;
  const size_t rowMax = RowBytes(h->Width, h->ColorType, h->BitDepth);
  const size_t bpp = FilterDistance(h->ColorType, h->BitDepth);
  // The two row buffers (current and previous, each with its filter byte).
  std::vector<uint8_t> cur(rowMax + 1 + kRowSlack), prev(rowMax + 1 + kRowSlack);
  TRowConverter convert(*h, Image);
  bool ok = true;

  for (int p = 0; p < (adam7 ? 7 : 1) && ok; ++p) {
    const TPass pass = adam7 ? kAdam7[p] : kNoInterlace;
    const int pw = PassSize(h->Width, pass.X0, pass.DX), ph = PassSize(h->Height, pass.Y0, pass.DY);
    if (pw == 0 || ph == 0) continue;
    const size_t n = RowBytes(pw, h->ColorType, h->BitDepth);
    std::fill(prev.begin(), prev.begin() + static_cast<ptrdiff_t>(n + 1), uint8_t(0));
    for (int r = 0; r < ph && ok; ++r) {
      if (!inflater.Read(cur.data(), n + 1)) {
        ok = false;
        break;
      }
      Unfilter(cur[0], cur.data() + 1, prev.data() + 1, n, bpp);
      convert.Put(cur.data() + 1, pass.Y0 + r * pass.DY, pass.X0, pass.DX, pw);
      std::swap(cur, prev);
    }
  }
  if (!ok) return false;
  return reader.FinishChunk();
}

bool LtPngWriteImageData(TStream& Stream, TLtPngLayerIHDR& Header, const TLtPngImage& Image) {
  TImageEncoder enc(Header, Image, Header.ColorType, Header.BitDepth == 16 ? 8 : Header.BitDepth);
  return enc.Write(Stream);
}
