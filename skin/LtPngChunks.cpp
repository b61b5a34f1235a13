#include "skin/LtPngChunks.h"

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "skin/LtPngImage.h"

namespace {

uint32_t ReadBE32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint16_t ReadBE16(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
void WriteBE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}

// The format limits chunk lengths to 2^31 - 1.
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFFu;
// Compressed input is handed to the inflater in pieces of this size.
constexpr size_t kReadPiece = 65535;

bool ValidColorDepth(uint8_t colorType, uint8_t depth) {
  switch (colorType) {
    case COLOR_GRAYSCALE:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case COLOR_PALETTE:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case COLOR_RGB:
    case COLOR_GRAYSCALEALPHA:
    case COLOR_RGBALPHA:
      return depth == 8 || depth == 16;
    default:
      return false;
  }
}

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

int StoreBitsFor(uint8_t colorType, uint8_t depth) {
  if (colorType == COLOR_RGB || colorType == COLOR_RGBALPHA) return 24;
  if (depth == 2) return 4;
  if (depth == 16) return 8;
  return depth;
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
      uint32_t len = ReadBE32(head);
      if (std::memcmp(head + 4, "IDAT", 4) != 0 || len > kMaxChunkLength) return 0;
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
    return ReadBE32(crc) == FCrc;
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
  WriteBE32(head, static_cast<uint32_t>(size));
  std::memcpy(head + 4, "IDAT", 4);
  uint32_t crc = static_cast<uint32_t>(crc32(crc32(0, head + 4, 4), data, static_cast<uInt>(size)));
  uint8_t tail[4];
  WriteBE32(tail, crc);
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

// The registry of chunk classes.
struct TRegistryEntry {
  TLtChunkName Name;
  TLtPngLayerFactory Factory;
};

template <class T>
TLtPngLayer* Make(TLtPngImage* owner) {
  return new T(owner);
}

std::vector<TRegistryEntry>& Registry() {
  static std::vector<TRegistryEntry> registry = {
      {LtChunkName("IEND"), &Make<TLtPngLayerIEND>}, {LtChunkName("IHDR"), &Make<TLtPngLayerIHDR>},
      {LtChunkName("IDAT"), &Make<TLtPngLayerIDAT>}, {LtChunkName("PLTE"), &Make<TLtPngLayerPLTE>},
      {LtChunkName("gAMA"), &Make<TLtPngLayergAMA>}, {LtChunkName("tRNS"), &Make<TLtPngLayertRNS>},
      {LtChunkName("pHYs"), &Make<TLtPngLayerpHYs>}, {LtChunkName("tIME"), &Make<TLtPngLayertIME>},
      {LtChunkName("tEXt"), &Make<TLtPngLayertEXt>}, {LtChunkName("zTXt"), &Make<TLtPngLayerzTXt>},
  };
  return registry;
}

std::string Latin1ToUtf8(const uint8_t* p, size_t n) {
  std::string s;
  s.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    if (p[i] < 0x80) {
      s += static_cast<char>(p[i]);
    } else {
      s += static_cast<char>(0xC0 | (p[i] >> 6));
      s += static_cast<char>(0x80 | (p[i] & 0x3F));
    }
  }
  return s;
}

}  // namespace

uint32_t LtPngChunkCrc(const TLtChunkName& Name, const uint8_t* Data, size_t Size) {
  uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(Name.data()), 4);
  // zlib takes lengths as uInt; chunk data never exceeds 2^31 - 1 bytes.
  // (A null buffer would make zlib answer its initial value instead.)
  if (Size == 0) return crc;
  return static_cast<uint32_t>(crc32(crc, Data, static_cast<uInt>(Size)));
}

void RegisterChunk(const TLtChunkName& Name, TLtPngLayerFactory Factory) {
  auto& reg = Registry();
  for (auto& e : reg)
    if (e.Name == Name) {
      e.Factory = Factory;
      return;
    }
  reg.push_back({Name, Factory});
}

TLtPngLayer* CreateChunkForName(const TLtChunkName& Name, TLtPngImage* Owner) {
  for (auto& e : Registry())
    if (e.Name == Name) return e.Factory(Owner);
  return new TLtPngLayer(Owner);
}

// --- the list --------------------------------------------------------------------------------

void TLtPngList::Insert(int Index, TLtPngLayer* Layer) {
  Index = std::clamp(Index, 0, Count());
  FItems.emplace(FItems.begin() + Index, Layer);
}

void TLtPngList::Remove(TLtPngLayer* Layer) {
  int i = IndexOf(Layer);
  if (i >= 0) FItems.erase(FItems.begin() + i);
}

void TLtPngList::Clear() {
  while (!FItems.empty()) FItems.pop_back();
}

int TLtPngList::IndexOf(const TLtPngLayer* Layer) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == Layer) return static_cast<int>(i);
  return -1;
}

int TLtPngList::PositionFor(const TLtChunkName& Name) const {
  auto find = [&](const char(&n)[5]) {
    for (size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i]->Name() == LtChunkName(n)) return static_cast<int>(i);
    return -1;
  };
  const int ihdr = find("IHDR"), plte = find("PLTE"), idat = find("IDAT"), iend = find("IEND");
  const int end = iend >= 0 ? iend : Count();
  const int beforeData = idat >= 0 ? idat : end;
  if (Name == LtChunkName("IHDR")) return 0;
  if (Name == LtChunkName("IEND")) return Count();
  if (Name == LtChunkName("tRNS")) return plte >= 0 ? plte + 1 : beforeData;
  if (Name == LtChunkName("PLTE") || Name == LtChunkName("gAMA")) {
    int pos = plte >= 0 ? plte : beforeData;
    return std::max(pos, ihdr + 1);
  }
  return std::max(beforeData, ihdr + 1);
}

// --- the common chunk ------------------------------------------------------------------------

bool TLtPngLayer::ReadData(TStream& Stream, const TLtChunkName& ChunkName, uint32_t Size) {
  FName = ChunkName;
  FData.clear();
  if (Size > kMaxChunkLength) return false;
  // Grow with what actually arrives, so that a huge length in a short
  // stream costs nothing.
  size_t done = 0;
  while (done < Size) {
    size_t piece = std::min<size_t>(Size - done, 1 << 16);
    FData.resize(done + piece);
    size_t got = Stream.Read(FData.data() + done, piece);
    done += got;
    if (got < piece) {
      FData.resize(done);
      return false;
    }
  }
  uint8_t crc[4];
  if (Stream.Read(crc, 4) != 4) return false;
  return ReadBE32(crc) == LtPngChunkCrc(FName, FData.data(), FData.size());
}

bool TLtPngLayer::LoadFromStream(TStream& Stream, const TLtChunkName& ChunkName, uint32_t Size) {
  return ReadData(Stream, ChunkName, Size);
}

bool TLtPngLayer::WriteChunk(TStream& Stream, const TLtChunkName& Name, const uint8_t* Data,
                             size_t Size) {
  uint8_t head[8], tail[4];
  WriteBE32(head, static_cast<uint32_t>(Size));
  std::memcpy(head + 4, Name.data(), 4);
  WriteBE32(tail, LtPngChunkCrc(Name, Data, Size));
  Stream.WriteBuffer(head, 8);
  if (Size) Stream.WriteBuffer(Data, Size);
  Stream.WriteBuffer(tail, 4);
  return true;
}

bool TLtPngLayer::SaveToStream(TStream& Stream) {
  return WriteChunk(Stream, FName, FData.data(), FData.size());
}

void TLtPngLayer::Assign(const TLtPngLayer* Source) {
  if (!Source || Source == this) return;
  FName = Source->FName;
  FData = Source->FData;
}

// --- IHDR and the pixel store ------------------------------------------------------------------

TLtPngLayerIHDR::TLtPngLayerIHDR(TLtPngImage* AOwner) : TLtPngLayer(AOwner) {
  FName = LtChunkName("IHDR");
}

TLtPngLayerIHDR::~TLtPngLayerIHDR() {
  FreeImageData();
}

bool TLtPngLayerIHDR::LoadFromStream(TStream& Stream, const TLtChunkName& ChunkName,
                                     uint32_t Size) {
  if (!ReadData(Stream, ChunkName, Size)) return false;
  if (FData.size() < 13) return false;
  const uint8_t* d = FData.data();
  uint32_t w = ReadBE32(d), h = ReadBE32(d + 4);
  if (w > kLtPngMaxDimension || h > kLtPngMaxDimension) return false;
  Width = static_cast<int>(w);
  Height = static_cast<int>(h);
  BitDepth = d[8];
  ColorType = d[9];
  CompressionMethod = d[10];
  FilterMethod = d[11];
  InterlaceMethod = d[12];
  if (CompressionMethod != 0 || InterlaceMethod > 1 || FilterMethod != 0) return false;
  return PrepareImageData();
}

bool TLtPngLayerIHDR::PrepareImageData() {
  FreeImageData();
  if (Width <= 0 || Height <= 0 || Width > kLtPngMaxDimension || Height > kLtPngMaxDimension)
    return false;
  if (static_cast<int64_t>(Width) * Height > kLtPngMaxPixels) return false;
  if (!ValidColorDepth(ColorType, BitDepth)) return false;
  FStoreBpp = StoreBitsFor(ColorType, BitDepth);
  // Colour stores live in a platform bitmap, which has a size limit of its own.
  if (FStoreBpp == 24 && (Width > kLtPngMaxBitmapSide || Height > kLtPngMaxBitmapSide))
    return false;
  try {
    if (FStoreBpp == 24) {
      FBitmap = std::make_unique<TBitmap>(Width, Height, pf24bit);
      FStoreBits = FBitmap->Bits();
      FStride = FBitmap->RowStride();
    } else {
      FStride = static_cast<int>(((static_cast<int64_t>(Width) * FStoreBpp + 31) / 32) * 4);
      FIndexed.assign(static_cast<size_t>(FStride) * Height, 0);
      FStoreBits = FIndexed.data();
    }
    if (BitDepth == 16) FExtra.assign(static_cast<size_t>(FStride) * Height, 0);
    if (ColorType == COLOR_GRAYSCALEALPHA || ColorType == COLOR_RGBALPHA)
      FAlpha.assign(static_cast<size_t>(Width) * Height, 0);
  } catch (const std::bad_alloc&) {
    FreeImageData();
    return false;
  } catch (const EOutOfResources&) {
    FreeImageData();
    return false;
  }
  BuildDefaultColors();
  return true;
}

bool TLtPngLayerIHDR::HasStore() const {
  return FStoreBits != nullptr;
}

void TLtPngLayerIHDR::FreeImageData() {
  FBitmap.reset();
  FIndexed.clear();
  FIndexed.shrink_to_fit();
  FExtra.clear();
  FExtra.shrink_to_fit();
  FAlpha.clear();
  FAlpha.shrink_to_fit();
  KeyMask.clear();
  KeyMask.shrink_to_fit();
  FStoreBits = nullptr;
  FStride = 0;
  FStoreBpp = 0;
  ColorCount = 0;
  Colors = {};
}

void TLtPngLayerIHDR::BuildDefaultColors() {
  Colors = {};
  ColorCount = 0;
  const uint8_t* g = FOwner ? FOwner->GammaTable.data() : nullptr;
  if (ColorType == COLOR_GRAYSCALE || ColorType == COLOR_GRAYSCALEALPHA) {
    const int n = BitDepth >= 8 ? 256 : 1 << BitDepth;
    for (int i = 0; i < n; ++i) {
      int level = MulDiv(i, 255, n - 1);
      uint8_t v = g ? g[level] : static_cast<uint8_t>(level);
      Colors[static_cast<size_t>(i)] = {v, v, v, 0};
    }
    ColorCount = n;
  } else if (ColorType == COLOR_PALETTE) {
    // Until the palette arrives: a 6 x 6 x 6 colour cube plus a grey ramp.
    int i = 0;
    for (int r = 0; r < 6; ++r)
      for (int gg = 0; gg < 6; ++gg)
        for (int b = 0; b < 6; ++b)
          Colors[static_cast<size_t>(i++)] = {uint8_t(b * 51), uint8_t(gg * 51), uint8_t(r * 51),
                                              0};
    for (int k = 0; i < 256; ++i, ++k) {
      uint8_t v = static_cast<uint8_t>(MulDiv(k, 255, 39));
      Colors[static_cast<size_t>(i)] = {v, v, v, 0};
    }
    ColorCount = std::min(256, 1 << BitDepth);
  }
}

int TLtPngLayerIHDR::PixelIndex(int X, int Y) const {
  const uint8_t* row = StoreRow(Y);
  switch (FStoreBpp) {
    case 8:
      return row[X];
    case 4:
      return (row[X >> 1] >> ((X & 1) ? 0 : 4)) & 0x0F;
    case 1:
      return (row[X >> 3] >> (7 - (X & 7))) & 1;
    default:
      return 0;
  }
}

void TLtPngLayerIHDR::SetPixelIndex(int X, int Y, int Index) {
  uint8_t* row = StoreRow(Y);
  switch (FStoreBpp) {
    case 8:
      row[X] = static_cast<uint8_t>(Index);
      break;
    case 4: {
      int shift = (X & 1) ? 0 : 4;
      row[X >> 1] =
          static_cast<uint8_t>((row[X >> 1] & ~(0x0F << shift)) | ((Index & 0x0F) << shift));
      break;
    }
    case 1: {
      int shift = 7 - (X & 7);
      row[X >> 3] = static_cast<uint8_t>((row[X >> 3] & ~(1 << shift)) | ((Index & 1) << shift));
      break;
    }
    default:
      break;
  }
}

TColor TLtPngLayerIHDR::PixelColor(int X, int Y) const {
  if (FStoreBpp == 24) {
    const uint8_t* p = StoreRow(Y) + X * 3;
    return RGB(p[2], p[1], p[0]);
  }
  const TLtPngColor& c = Colors[static_cast<size_t>(PixelIndex(X, Y))];
  return RGB(c.Red, c.Green, c.Blue);
}

void TLtPngLayerIHDR::SetPixelColor(int X, int Y, TColor Color) {
  Color = ColorToRGB(Color);
  const int r = GetRValue(Color), g = GetGValue(Color), b = GetBValue(Color);
  if (FStoreBpp == 24) {
    uint8_t* p = StoreRow(Y) + X * 3;
    p[0] = uint8_t(b), p[1] = uint8_t(g), p[2] = uint8_t(r);
    if (uint8_t* e = ExtraRow(Y)) e[X * 3] = e[X * 3 + 1] = e[X * 3 + 2] = 0;
    return;
  }
  int best = 0, bestDist = INT32_MAX;
  const int n = std::min(ColorCount, 1 << std::min(FStoreBpp, 8));
  for (int i = 0; i < n; ++i) {
    const TLtPngColor& c = Colors[static_cast<size_t>(i)];
    int dr = c.Red - r, dg = c.Green - g, db = c.Blue - b;
    int dist = dr * dr + dg * dg + db * db;
    if (dist < bestDist) bestDist = dist, best = i;
  }
  SetPixelIndex(X, Y, best);
  if (uint8_t* e = ExtraRow(Y)) e[X] = 0;
}

void TLtPngLayerIHDR::Resize(int NewWidth, int NewHeight) {
  if (!HasStore() || NewWidth <= 0 || NewHeight <= 0) return;
  if (NewWidth > kLtPngMaxDimension || NewHeight > kLtPngMaxDimension ||
      static_cast<int64_t>(NewWidth) * NewHeight > kLtPngMaxPixels)
    return;
  if (FStoreBpp == 24 && (NewWidth > kLtPngMaxBitmapSide || NewHeight > kLtPngMaxBitmapSide))
    return;
  const int cw = std::min(Width, NewWidth), ch = std::min(Height, NewHeight);
  if (FStoreBpp == 24) {
    FBitmap->SetSize(NewWidth, NewHeight);  // keeps the top-left pixels
    FStoreBits = FBitmap->Bits();
    FStride = FBitmap->RowStride();
  }
  const int oldStride = FStoreBpp == 24 ? 0 : FStride;
  const int newStride =
      FStoreBpp == 24
          ? FStride
          : static_cast<int>(((static_cast<int64_t>(NewWidth) * FStoreBpp + 31) / 32) * 4);
  auto moveRows = [&](std::vector<uint8_t>& plane, int os, int ns, size_t copyBytes) {
    std::vector<uint8_t> next(static_cast<size_t>(ns) * NewHeight, 0);
    for (int y = 0; y < ch; ++y)
      std::memcpy(next.data() + static_cast<size_t>(y) * ns,
                  plane.data() + static_cast<size_t>(y) * os, copyBytes);
    plane.swap(next);
  };
  if (FStoreBpp != 24) {
    // Whole bytes are copied, then the bits beyond the kept width cleared.
    moveRows(FIndexed, oldStride, newStride, std::min<size_t>(oldStride, newStride));
    FStoreBits = FIndexed.data();
    FStride = newStride;
    for (int y = 0; y < NewHeight; ++y)
      for (int x = cw; x < NewWidth; ++x) SetPixelIndex(x, y, 0);
  }
  if (!FExtra.empty()) {
    const int os = FStoreBpp == 24 ? static_cast<int>(FExtra.size() / Height) : oldStride;
    moveRows(FExtra, os, FStride, static_cast<size_t>(cw) * (FStoreBpp / 8));
  }
  if (!KeyMask.empty()) {
    std::vector<uint8_t> next(static_cast<size_t>(NewWidth) * NewHeight, 0);
    for (int y = 0; y < ch; ++y)
      std::memcpy(next.data() + static_cast<size_t>(y) * NewWidth,
                  KeyMask.data() + static_cast<size_t>(y) * Width, static_cast<size_t>(cw));
    KeyMask.swap(next);
  }
  if (!FAlpha.empty()) {
    std::vector<uint8_t> next(static_cast<size_t>(NewWidth) * NewHeight, 255);
    for (int y = 0; y < ch; ++y)
      std::memcpy(next.data() + static_cast<size_t>(y) * NewWidth,
                  FAlpha.data() + static_cast<size_t>(y) * Width, static_cast<size_t>(cw));
    FAlpha.swap(next);
  }
  Width = NewWidth;
  Height = NewHeight;
}

void TLtPngLayerIHDR::AddAlphaPlane() {
  if (!HasStore() || !FAlpha.empty()) return;
  if (ColorType == COLOR_GRAYSCALE)
    ColorType = COLOR_GRAYSCALEALPHA;
  else if (ColorType == COLOR_RGB)
    ColorType = COLOR_RGBALPHA;
  else
    return;
  FAlpha.assign(static_cast<size_t>(Width) * Height, 255);
}

bool TLtPngLayerIHDR::SaveToStream(TStream& Stream) {
  // Writing keeps 8 bits per sample, except for greyscale and indexed
  // images of fewer bits, which keep their depth.
  uint8_t d[13];
  WriteBE32(d, static_cast<uint32_t>(Width));
  WriteBE32(d + 4, static_cast<uint32_t>(Height));
  d[8] = BitDepth == 16 ? 8 : BitDepth;
  d[9] = ColorType;
  d[10] = 0;
  d[11] = 0;
  d[12] = FOwner && FOwner->InterlaceMethod() == imAdam7 ? 1 : 0;
  return WriteChunk(Stream, LtChunkName("IHDR"), d, 13);
}

void TLtPngLayerIHDR::Assign(const TLtPngLayer* Source) {
  auto* src = dynamic_cast<const TLtPngLayerIHDR*>(Source);
  if (!src || src == this) return;
  TLtPngLayer::Assign(Source);
  Width = src->Width, Height = src->Height, BitDepth = src->BitDepth, ColorType = src->ColorType;
  CompressionMethod = src->CompressionMethod, FilterMethod = src->FilterMethod;
  InterlaceMethod = src->InterlaceMethod;
  if (!src->HasStore() || !PrepareImageData()) {
    FreeImageData();
    return;
  }
  std::memcpy(FStoreBits, src->FStoreBits, static_cast<size_t>(FStride) * Height);
  FExtra = src->FExtra;
  FAlpha = src->FAlpha;
  KeyMask = src->KeyMask;
  Colors = src->Colors;
  ColorCount = src->ColorCount;
}

// --- PLTE ----------------------------------------------------------------------------------

bool TLtPngLayerPLTE::LoadFromStream(TStream& Stream, const TLtChunkName& ChunkName,
                                     uint32_t Size) {
  if (!ReadData(Stream, ChunkName, Size)) return false;
  if (FData.size() % 3 != 0 || FData.size() / 3 > 256) return false;
  ApplyToHeader();
  return true;
}

void TLtPngLayerPLTE::ApplyToHeader() const {
  TLtPngLayerIHDR* h = FOwner ? FOwner->Header() : nullptr;
  if (!h || !h->HasStore() || h->ColorType != COLOR_PALETTE) return;
  const uint8_t* g = FOwner->GammaTable.data();
  const int n = std::min(Count(), 256);
  h->Colors = {};
  for (int i = 0; i < n; ++i) {
    const uint8_t* p = FData.data() + i * 3;
    h->Colors[static_cast<size_t>(i)] = {g[p[2]], g[p[1]], g[p[0]], 0};
  }
  h->ColorCount = n;
}

void TLtPngLayerPLTE::SetEntries(const std::vector<TLtPngColor>& Entries) {
  const size_t n = std::min<size_t>(Entries.size(), 256);
  FName = LtChunkName("PLTE");
  FData.resize(n * 3);
  for (size_t i = 0; i < n; ++i) {
    FData[i * 3] = Entries[i].Red;
    FData[i * 3 + 1] = Entries[i].Green;
    FData[i * 3 + 2] = Entries[i].Blue;
  }
}

void TLtPngLayerPLTE::Assign(const TLtPngLayer* Source) {
  TLtPngLayer::Assign(Source);
}

// --- IDAT ----------------------------------------------------------------------------------

bool TLtPngLayerIDAT::LoadFromStream(TStream& Stream, const TLtChunkName& ChunkName,
                                     uint32_t Size) {
  FName = ChunkName;
  FData.clear();
  TLtPngLayerIHDR* h = FOwner ? FOwner->Header() : nullptr;
  if (!h || !h->HasStore() || Size > kMaxChunkLength) return ReadData(Stream, ChunkName, Size);

  TIdatReader reader(Stream, Size);
  TInflater inflater(reader);
  if (!inflater.Ready()) return false;

  const bool adam7 = h->InterlaceMethod == 1;
  const size_t rowMax = RowBytes(h->Width, h->ColorType, h->BitDepth);
  const size_t bpp = FilterDistance(h->ColorType, h->BitDepth);
  // The two row buffers (current and previous, each with its filter byte).
  std::vector<uint8_t> cur(rowMax + 1 + kRowSlack), prev(rowMax + 1 + kRowSlack);
  TRowConverter convert(*h, *FOwner);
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

bool TLtPngLayerIDAT::SaveToStream(TStream& Stream) {
  TLtPngLayerIHDR* h = FOwner ? FOwner->Header() : nullptr;
  if (!h || !h->HasStore()) return false;
  TImageEncoder enc(*h, *FOwner, h->ColorType, h->BitDepth == 16 ? 8 : h->BitDepth);
  return enc.Write(Stream);
}

// --- tRNS ----------------------------------------------------------------------------------

TLtPngLayertRNS::TLtPngLayertRNS(TLtPngImage* AOwner) : TLtPngLayer(AOwner) {
  FName = LtChunkName("tRNS");
  PaletteValues.fill(255);
}

bool TLtPngLayertRNS::LoadFromStream(TStream& Stream, const TLtChunkName& ChunkName,
                                     uint32_t Size) {
  PaletteValues.fill(255);
  BitTransparency = false;
  TableSize = 0;
  if (!ReadData(Stream, ChunkName, Size)) return false;
  TableSize = static_cast<int>(std::min<size_t>(FData.size(), 256));
  std::copy_n(FData.begin(), TableSize, PaletteValues.begin());
  TLtPngLayerIHDR* h = FOwner ? FOwner->Header() : nullptr;
  if (!h) return true;
  if (h->ColorType == COLOR_GRAYSCALE || h->ColorType == COLOR_RGB) {
    BitTransparency = true;
  } else if (h->ColorType == COLOR_PALETTE) {
    // One fully transparent entry among opaque ones can be drawn by
    // masking; any other table needs blending.
    int below = 0, zeros = 0;
    for (int i = 0; i < TableSize; ++i) {
      below += PaletteValues[static_cast<size_t>(i)] < 255;
      zeros += PaletteValues[static_cast<size_t>(i)] == 0;
    }
    BitTransparency = below == 1 && zeros == 1;
  }
  return true;
}

uint16_t TLtPngLayertRNS::Sample(int Index) const {
  const size_t i = static_cast<size_t>(Index) * 2;
  if (i + 1 >= PaletteValues.size()) return 0;
  return static_cast<uint16_t>((PaletteValues[i] << 8) | PaletteValues[i + 1]);
}

TColor TLtPngLayertRNS::TransparentColor() const {
  TLtPngLayerIHDR* h = FOwner ? FOwner->Header() : nullptr;
  if (!h || !h->HasStore()) return clNone;
  const uint8_t* g = FOwner->GammaTable.data();
  // The byte the store holds for a sample: the high byte at depth 16.
  auto stored = [&](int i) { return h->BitDepth == 16 ? Sample(i) >> 8 : Sample(i) & 0xFF; };
  switch (h->ColorType) {
    case COLOR_GRAYSCALE: {
      const TLtPngColor& c = h->Colors[static_cast<size_t>(stored(0))];
      return RGB(c.Red, c.Green, c.Blue);
    }
    case COLOR_RGB:
      return RGB(g[stored(0)], g[stored(1)], g[stored(2)]);
    case COLOR_PALETTE:
      for (int i = 0; i < TableSize; ++i)
        if (PaletteValues[static_cast<size_t>(i)] == 0) {
          const TLtPngColor& c = h->Colors[static_cast<size_t>(i)];
          return RGB(c.Red, c.Green, c.Blue);
        }
      return clNone;
    default:
      return clNone;
  }
}

void TLtPngLayertRNS::SetOpaqueTable(int Entries) {
  PaletteValues.fill(255);
  TableSize = std::clamp(Entries, 0, 256);
  BitTransparency = false;
  SyncData();
}

void TLtPngLayertRNS::SyncData() {
  FName = LtChunkName("tRNS");
  FData.assign(PaletteValues.begin(), PaletteValues.begin() + TableSize);
}

bool TLtPngLayertRNS::SaveToStream(TStream& Stream) {
  TLtPngLayerIHDR* h = FOwner ? FOwner->Header() : nullptr;
  if (!h) return true;
  std::vector<uint8_t> d;
  switch (h->ColorType) {
    case COLOR_PALETTE: {
      // Never more entries than the palette has.
      int n = TableSize;
      if (auto* plte = FOwner->Chunks().ItemFromClass<TLtPngLayerPLTE>())
        n = std::min(n, plte->Count());
      n = std::min(n, h->ColorCount);
      d.assign(PaletteValues.begin(), PaletteValues.begin() + n);
      break;
    }
    case COLOR_GRAYSCALE:
    case COLOR_RGB: {
      const int count = h->ColorType == COLOR_RGB ? 3 : 1;
      for (int i = 0; i < count; ++i) {
        uint16_t v = Sample(i);
        if (h->BitDepth == 16) v = v >> 8;  // written at 8 bits
        d.push_back(uint8_t(v >> 8));
        d.push_back(uint8_t(v));
      }
      break;
    }
    default:
      return true;  // images with an alpha channel carry no tRNS
  }
  return WriteChunk(Stream, LtChunkName("tRNS"), d.data(), d.size());
}

void TLtPngLayertRNS::Assign(const TLtPngLayer* Source) {
  auto* src = dynamic_cast<const TLtPngLayertRNS*>(Source);
  if (!src || src == this) return;
  TLtPngLayer::Assign(Source);
  PaletteValues = src->PaletteValues;
  BitTransparency = src->BitTransparency;
  TableSize = src->TableSize;
}

// --- gAMA, pHYs, tIME, tEXt, zTXt ---------------------------------------------------------------

bool TLtPngLayergAMA::LoadFromStream(TStream& Stream, const TLtChunkName& ChunkName,
                                     uint32_t Size) {
  if (!ReadData(Stream, ChunkName, Size)) return false;
  if (FOwner && Gamma() != 0) {
    FOwner->BuildGamma(Gamma());
    // A palette or grey table read before this chunk follows the new gamma.
    if (TLtPngLayerIHDR* h = FOwner->Header(); h && h->HasStore()) {
      h->BuildDefaultColors();
      if (auto* plte = FOwner->Chunks().ItemFromClass<TLtPngLayerPLTE>()) plte->ApplyToHeader();
    }
  }
  return true;
}

uint32_t TLtPngLayergAMA::Gamma() const {
  return FData.size() >= 4 ? ReadBE32(FData.data()) : 0;
}

bool TLtPngLayerpHYs::LoadFromStream(TStream& Stream, const TLtChunkName& ChunkName,
                                     uint32_t Size) {
  if (!ReadData(Stream, ChunkName, Size)) return false;
  if (FData.size() >= 9) {
    PPUnitX = ReadBE32(FData.data());
    PPUnitY = ReadBE32(FData.data() + 4);
    UnitType = FData[8];
  }
  return true;
}

bool TLtPngLayertIME::LoadFromStream(TStream& Stream, const TLtChunkName& ChunkName,
                                     uint32_t Size) {
  if (!ReadData(Stream, ChunkName, Size)) return false;
  if (FData.size() >= 7) {
    Year = ReadBE16(FData.data());
    Month = FData[2], Day = FData[3], Hour = FData[4], Minute = FData[5], Second = FData[6];
  }
  return true;
}

bool TLtPngLayertEXt::LoadFromStream(TStream& Stream, const TLtChunkName& ChunkName,
                                     uint32_t Size) {
  if (!ReadData(Stream, ChunkName, Size)) return false;
  auto sep = std::find(FData.begin(), FData.end(), uint8_t(0));
  Keyword = Latin1ToUtf8(FData.data(), static_cast<size_t>(sep - FData.begin()));
  Text = sep == FData.end() ? std::string()
                            : Latin1ToUtf8(&*sep + 1, static_cast<size_t>(FData.end() - sep - 1));
  return true;
}

bool TLtPngLayerzTXt::LoadFromStream(TStream& Stream, const TLtChunkName& ChunkName,
                                     uint32_t Size) {
  if (!ReadData(Stream, ChunkName, Size)) return false;
  Keyword.clear();
  Text.clear();
  auto sep = std::find(FData.begin(), FData.end(), uint8_t(0));
  Keyword = Latin1ToUtf8(FData.data(), static_cast<size_t>(sep - FData.begin()));
  // keyword, 0, compression method, deflated text
  size_t start = static_cast<size_t>(sep - FData.begin()) + 2;
  if (start > FData.size() || FData[start - 1] != 0) return true;
  // The text is unused by the program; a bad stream just leaves it empty,
  // and it is never inflated beyond a sane size.
  constexpr size_t kMaxText = 1 << 20;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return true;
  std::vector<uint8_t> out;
  uint8_t buf[4096];
  z.next_in = FData.data() + start;
  z.avail_in = static_cast<uInt>(FData.size() - start);
  int ret = Z_OK;
  while (ret == Z_OK && out.size() < kMaxText) {
    z.next_out = buf;
    z.avail_out = sizeof buf;
    ret = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
  }
  inflateEnd(&z);
  if (ret == Z_STREAM_END) Text = Latin1ToUtf8(out.data(), out.size());
  return true;
}
