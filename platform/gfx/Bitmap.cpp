// TBitmap: pixel storage, format conversion and the BMP/DIB reader and writer.
#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/LittleEndian.h"
#include "platform/gfx/Scale.h"

namespace {

// Upper limit for a device (scaled) edge in Allocate, where exceeding it throws, and for a file's
// width or height in ParseDib, where exceeding it makes the parse fail.
constexpr int kMaxDimension = 32768;  // refuse absurd sizes from broken files

// Row length in bytes. 32-bit rows are exactly w*4, and 24-bit rows are padded up to a multiple of
// 4 as DIB rows are: w=5 gives 15 bytes, rounded to 16. SaveToStream relies on this to write
// stored rows unchanged.
int StrideFor(int w, TPixelFormat pf) {
  if (pf == pf32bit) return w * 4;
  return ((w * 3) + 3) & ~3;
}

// Every format but pf32bit is stored as 24-bit BGR, so FPixelFormat only ever holds pf24bit or
// pf32bit.
TPixelFormat StorageFormat(TPixelFormat pf) {
  return pf == pf32bit ? pf32bit : pf24bit;
}

// Extracts a channel through a BI_BITFIELDS mask, scaled to 0..255.
struct Channel {
  // The mask as read, the position of its lowest set bit, and the length of the run of set bits
  // that starts there.
  uint32_t Mask = 0;
  int Shift = 0;
  int Bits = 0;
  // Example: 0x03E0 gives Shift 5 and Bits 5. A zero mask leaves all three at 0, and Get then
  // returns 0 for every pixel.
  void Set(uint32_t m) {
    Mask = m;
    Shift = 0;
    Bits = 0;
    if (!m) return;
    while (!((m >> Shift) & 1)) ++Shift;
    while (Shift + Bits < 32 && ((m >> (Shift + Bits)) & 1)) ++Bits;
  }
  // Channels of 8 bits or more keep their top 8 bits. Narrower ones are scaled to 0..255 with
  // rounding: for 5 bits, 31 gives (31*255+15)/31 = 255 and 16 gives 4095/31 = 132.
  int Get(uint32_t px) const {
    if (!Mask) return 0;
    uint32_t v = (px & Mask) >> Shift;
    if (Bits >= 8) return static_cast<int>(v >> (Bits - 8));
    uint32_t max = (1u << Bits) - 1;
    return static_cast<int>((v * 255 + max / 2) / max);
  }
};

}  // namespace

TBitmap::TBitmap() = default;

// The format is normalised first so that Allocate computes the stride from the storage format.
TBitmap::TBitmap(int AWidth, int AHeight, TPixelFormat APixelFormat) {
  FPixelFormat = StorageFormat(APixelFormat);
  Allocate(AWidth, AHeight, FPixelFormat, false);
}

TBitmap::~TBitmap() = default;

// Logical sizes are clamped to 0 and mapped to device sizes by the current scale. The size check
// throws before any member is touched. The new buffer is zero-filled, so any area not copied is
// black with alpha 0.
void TBitmap::Allocate(int lw, int lh, TPixelFormat pf, bool keep) {
  if (lw < 0) lw = 0;
  if (lh < 0) lh = 0;
  FLogicalWidth = lw;
  FLogicalHeight = lh;
  int w = LtScaleEdge(lw, FScale), h = LtScaleEdge(lh, FScale);
  if (w > kMaxDimension || h > kMaxDimension) throw EOutOfResources("Bitmap too large");
  int stride = StrideFor(w, pf);
  std::vector<uint8_t> px(static_cast<size_t>(stride) * h, 0);
  // Only the overlapping top-left block is copied, cw*bpp bytes per row. SetSize passes the
  // current format, so both buffers use the same pixel size.
  if (keep && !FPixels.empty()) {
    int cw = std::min(w, FWidth), ch = std::min(h, FHeight);
    int bpp = pf == pf32bit ? 4 : 3;
    for (int y = 0; y < ch; ++y)
      std::memcpy(px.data() + static_cast<size_t>(y) * stride,
                  FPixels.data() + static_cast<size_t>(y) * FStride, static_cast<size_t>(cw) * bpp);
  }
  FPixels.swap(px);
  FWidth = w;
  FHeight = h;
  FStride = stride;
  FPixelFormat = pf;
}

// Compares logical sizes, so an unchanged size neither reallocates nor calls Changed. Existing
// pixels are kept where they still fit.
void TBitmap::SetSize(int AWidth, int AHeight) {
  if (AWidth == FLogicalWidth && AHeight == FLogicalHeight) return;
  Allocate(AWidth, AHeight, FPixelFormat, true);
  Changed();
}

// The scale is rounded before it is compared. The pixels are reallocated without keeping contents,
// and an existing canvas is re-targeted, which resets its origins, clip and saved states.
void TBitmap::SetScale(double AScale) {
  AScale = LtRoundScale(AScale);
  if (AScale == FScale) return;
  FScale = AScale;
  Allocate(FLogicalWidth, FLogicalHeight, FPixelFormat, false);
  if (FCanvas) FCanvas->SetTarget(this);
  Changed();
}

// Converts row by row into a buffer with the new stride. Going to 32 bits sets every alpha byte to
// 0, and going to 24 bits drops alpha.
void TBitmap::SetPixelFormat(TPixelFormat v) {
  TPixelFormat pf = StorageFormat(v);
  if (pf == FPixelFormat) return;
  int stride = StrideFor(FWidth, pf);
  std::vector<uint8_t> px(static_cast<size_t>(stride) * FHeight, 0);
  for (int y = 0; y < FHeight; ++y) {
    const uint8_t* s = FPixels.data() + static_cast<size_t>(y) * FStride;
    uint8_t* d = px.data() + static_cast<size_t>(y) * stride;
    if (pf == pf32bit) {
      for (int x = 0; x < FWidth; ++x, s += 3, d += 4) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = 0;
      }
    } else {
      for (int x = 0; x < FWidth; ++x, s += 4, d += 3) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
      }
    }
  }
  FPixels.swap(px);
  FStride = stride;
  FPixelFormat = pf;
  Changed();
}

// Row is a device row (0..FHeight-1), not a logical one.
uint8_t* TBitmap::ScanLine(int Row) {
  if (Row < 0 || Row >= FHeight) throw EInvalidGraphicOperation("Scan line index out of range");
  return FPixels.data() + static_cast<size_t>(Row) * FStride;
}

const uint8_t* TBitmap::ScanLine(int Row) const {
  if (Row < 0 || Row >= FHeight) throw EInvalidGraphicOperation("Scan line index out of range");
  return FPixels.data() + static_cast<size_t>(Row) * FStride;
}

// Created on first use and owned by the bitmap. Draw calls it too, so drawing a bitmap creates its
// canvas.
TCanvas* TBitmap::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>(this);
  return FCanvas.get();
}

// Takes logical coordinates and maps them to the stored pixel; anything outside the logical size
// reads as clBlack. Stored bytes are B, G, R, hence the reversed RGB call.
TColor TBitmap::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= FLogicalWidth || y >= FLogicalHeight) return clBlack;
  x = LtScaleEdge(x, FScale), y = LtScaleEdge(y, FScale);
  const uint8_t* p = FPixels.data() + static_cast<size_t>(y) * FStride + x * BytesPerPixel();
  return RGB(p[2], p[1], p[0]);
}

// Writes are silently dropped outside the logical size.
void TBitmap::SetPixel(int x, int y, TColor c) {
  if (x < 0 || y < 0 || x >= FLogicalWidth || y >= FLogicalHeight) return;
  // On a scaled bitmap one logical pixel covers a block of stored pixels, so a temporary canvas
  // fills the whole block.
  if (FScale != 1.0) {
    TCanvas(this).FillSolidRect(Rect(x, y, x + 1, y + 1), c);
    return;
  }
  c = ColorToRGB(c);
  uint8_t* p = FPixels.data() + static_cast<size_t>(y) * FStride + x * BytesPerPixel();
  p[0] = static_cast<uint8_t>(GetBValue(c));
  p[1] = static_cast<uint8_t>(GetGValue(c));
  p[2] = static_cast<uint8_t>(GetRValue(c));
  if (FPixelFormat == pf32bit) p[3] = 0;
}

// The first row is built pixel by pixel and copied to every other row. Only FWidth*bpp bytes are
// copied, so row padding is left as it was. Unlike the setters, this does not call Changed.
void TBitmap::Fill(TColor c) {
  c = ColorToRGB(c);
  uint8_t b = static_cast<uint8_t>(GetBValue(c)), g = static_cast<uint8_t>(GetGValue(c)),
          r = static_cast<uint8_t>(GetRValue(c));
  if (FHeight == 0 || FWidth == 0) return;
  uint8_t* row0 = FPixels.data();
  int bpp = BytesPerPixel();
  for (int x = 0; x < FWidth; ++x) {
    row0[x * bpp] = b;
    row0[x * bpp + 1] = g;
    row0[x * bpp + 2] = r;
    if (bpp == 4) row0[x * 4 + 3] = 0;
  }
  for (int y = 1; y < FHeight; ++y)
    std::memcpy(row0 + static_cast<size_t>(y) * FStride, row0, FWidth * bpp);
}

void TBitmap::SetTransparentMode(TTransparentMode v) {
  if (v == FTransparentMode) return;
  // Auto mode drops a fixed colour, so TransparentColor goes back to sampling the image.
  if (v == tmAuto) FTransparentColor = clDefault;
  FTransparentMode = v;
  Changed();
}

// A fixed mode with a real colour wins. Otherwise the colour is the bottom-left logical pixel, and
// an empty bitmap has none (clDefault).
TColor TBitmap::TransparentColor() const {
  if (FTransparentMode == tmFixed && FTransparentColor != clDefault) return FTransparentColor;
  if (FWidth == 0 || FHeight == 0) return clDefault;
  return GetPixel(0, FLogicalHeight - 1);
}

void TBitmap::SetTransparentColor(TColor v) {
  // clDefault is the way to return to automatic mode.
  if (v == clDefault) {
    FTransparentMode = tmAuto;
    FTransparentColor = clDefault;
  } else {
    FTransparentMode = tmFixed;
    FTransparentColor = v;
  }
  Changed();
}

// The whole bitmap, in logical units, is stretched to Rect. Transparent bitmaps go through
// TransparentBlt with the key resolved to plain RGB.
void TBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (!ACanvas || Empty()) return;
  TCanvas* src = Canvas();
  if (Transparent()) {
    TransparentBlt(ACanvas, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), src, 0, 0,
                   FLogicalWidth, FLogicalHeight,
                   static_cast<UINT>(ColorToRGB(TransparentColor())));
  } else {
    StretchBlt(ACanvas, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), src, 0, 0, FLogicalWidth,
               FLogicalHeight, ACanvas->CopyMode());
  }
}

// Copies the pixels, scale and transparency settings, but not the canvas. Assigning a bitmap to
// itself does nothing.
void TBitmap::Assign(const TBitmap& Source) {
  if (&Source == this) return;
  FWidth = Source.FWidth;
  FHeight = Source.FHeight;
  FLogicalWidth = Source.FLogicalWidth;
  FLogicalHeight = Source.FLogicalHeight;
  FScale = Source.FScale;
  FStride = Source.FStride;
  FPixelFormat = Source.FPixelFormat;
  FPixels = Source.FPixels;
  FTransparent = Source.FTransparent;
  FTransparentMode = Source.FTransparentMode;
  FTransparentColor = Source.FTransparentColor;
  Changed();
}

// A null source empties the bitmap, other bitmaps copy directly, other graphics are rasterised,
// and everything else goes to TGraphic::Assign.
void TBitmap::Assign(TPersistent* Source) {
  if (!Source) {
    Allocate(0, 0, FPixelFormat, false);
    Changed();
    return;
  }
  if (auto* b = dynamic_cast<TBitmap*>(Source)) {
    Assign(*b);
    return;
  }
  if (auto* g = dynamic_cast<TGraphic*>(Source)) {
    // Any other graphic: its pixels drawn on the current format (alpha kept for pf32bit targets).
    TBitmap argb;
    // GetArgb delivers 32-bit pixels. They are adopted at scale 1 and converted back only when
    // this bitmap was 24-bit, which drops the alpha.
    g->GetArgb(argb);
    TPixelFormat pf = FPixelFormat;
    FWidth = FLogicalWidth = argb.FWidth;
    FHeight = FLogicalHeight = argb.FHeight;
    FScale = 1.0;
    FStride = argb.FStride;
    FPixelFormat = pf32bit;
    FPixels = std::move(argb.FPixels);
    if (pf != pf32bit) SetPixelFormat(pf);
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

// Dest ends up as an opaque-or-keyed 32-bit copy with its own transparency turned off. Turning off
// Dest's transparency does not affect the Transparent() read below, which is this bitmap's.
void TBitmap::GetArgb(TBitmap& Dest) {
  Dest.Assign(this);
  Dest.SetTransparent(false);
  bool was32 = FPixelFormat == pf32bit;
  Dest.SetPixelFormat(pf32bit);
  // A 32-bit bitmap whose alpha bytes are all 0 was drawn by plain drawing calls: it is opaque.
  bool anyAlpha = false;
  // A 24-bit source is never scanned: its conversion gave alpha 0 everywhere, and the next loop
  // makes such pixels opaque.
  if (was32)
    for (int y = 0; y < Dest.DeviceHeight() && !anyAlpha; ++y) {
      const uint8_t* p = Dest.ScanLine(y);
      for (int x = 0; x < Dest.DeviceWidth(); ++x)
        if (p[x * 4 + 3]) {
          anyAlpha = true;
          break;
        }
    }
  // -1 means no key. Otherwise every pixel equal to the key gets alpha 0, even when the bitmap
  // carried its own alpha.
  TColor key = Transparent() ? ColorToRGB(TransparentColor()) : -1;
  for (int y = 0; y < Dest.DeviceHeight(); ++y) {
    uint8_t* p = Dest.ScanLine(y);
    for (int x = 0; x < Dest.DeviceWidth(); ++x, p += 4) {
      if (!anyAlpha) p[3] = 255;
      if (key >= 0 && RGB(p[2], p[1], p[0]) == key) p[3] = 0;
    }
  }
}

// --- BMP reading ---------------------------------------------------------------------------------

namespace {

// Parses a DIB (header, colour table, bits) into Out. BitsOffset, when non-zero, is where the bits
// start (from a file header's bfOffBits); otherwise they follow the colour table.
bool ParseDib(TBitmap& Out, const uint8_t* Data, size_t Size, size_t BitsOffset) {
  // 12 bytes is the smallest header, the core one.
  if (!Data || Size < 12) return false;
  uint32_t hsize = Rd32(Data);
  int64_t w, h;
  int bpp;
  uint32_t compression = BI_RGB, clrUsed = 0;
  size_t palEntry = 4;
  Channel chR, chG, chB, chA;
  bool haveMasks = false;
  // The core header has an unsigned 16-bit width and a signed 16-bit height, and its colour table
  // has 3-byte entries.
  if (hsize == 12) {  // core header
    w = Rd16(Data + 4);
    h = static_cast<int16_t>(Rd16(Data + 6));
    bpp = Rd16(Data + 10);
    palEntry = 3;
  } else if (hsize >= 40 && hsize <= Size) {
    w = static_cast<int32_t>(Rd32(Data + 4));
    h = static_cast<int32_t>(Rd32(Data + 8));
    bpp = Rd16(Data + 14);
    compression = Rd32(Data + 16);
    clrUsed = Rd32(Data + 32);
    // Masks always start at byte 40. A plain info header takes 3 masks, or 4 with compression 6. A
    // longer header fixes the count by its size: 56 bytes or more give 4, otherwise 3.
    if (compression == BI_BITFIELDS || compression == 6 /* BI_ALPHABITFIELDS */) {
      // Masks live in the V4/V5 header, or follow a plain info header.
      size_t mo = 40;
      size_t nmasks = compression == 6 ? 4 : 3;
      if (hsize >= 52) nmasks = hsize >= 56 ? 4 : 3;
      if (mo + nmasks * 4 > Size) return false;
      chR.Set(Rd32(Data + mo));
      chG.Set(Rd32(Data + mo + 4));
      chB.Set(Rd32(Data + mo + 8));
      if (nmasks == 4) chA.Set(Rd32(Data + mo + 12));
      haveMasks = true;
    } else if (compression != BI_RGB) {
      return false;  // RLE and embedded JPEG/PNG are not used by the program
    }
  } else {
    return false;
  }
  // A negative height marks rows stored top to bottom.
  bool topDown = h < 0;
  if (topDown) h = -h;
  if (w <= 0 || h <= 0 || w > kMaxDimension || h > kMaxDimension) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  // 16-bit data without masks uses 5-5-5 channels.
  if (bpp == 16 && !haveMasks) {
    chR.Set(0x7C00);
    chG.Set(0x03E0);
    chB.Set(0x001F);
    haveMasks = true;
  }
  // Masks only make sense for 16- and 32-bit pixels.
  if (haveMasks && bpp != 16 && bpp != 32) return false;

  // After a 40-byte header, the masks themselves take 12 or 16 bytes before the colour table.
  size_t offset = hsize;
  if (compression == BI_BITFIELDS && hsize == 40) offset += 12;
  if (compression == 6 && hsize == 40) offset += 16;
  std::vector<RGBQUAD> palette;
  // The table length is clrUsed or 2^bpp, capped at 256. The stored palette always has 2^bpp
  // entries, zero-filled, so every index read from the bits is valid; entries past n stay black.
  if (bpp <= 8) {
    size_t n = clrUsed ? clrUsed : (1u << bpp);
    if (n > 256) n = 256;
    if (offset + n * palEntry > Size) return false;
    palette.resize(1u << bpp, RGBQUAD{0, 0, 0, 0});
    // A table longer than the depth can index is skipped past, not stored.
    for (size_t i = 0; i < std::min(n, palette.size()); ++i) {
      const uint8_t* p = Data + offset + i * palEntry;
      palette[i] = {p[0], p[1], p[2], 0};
    }
    offset += n * palEntry;
  }
  // The file's bit offset is honoured only if it does not point back into the header or table and
  // lies inside the data.
  if (BitsOffset >= offset && BitsOffset < Size) offset = BitsOffset;
  {
    // Source rows are padded to 32 bits: w=5 at 4 bpp is 20 bits, giving 4 bytes. The size check
    // is written as a subtraction so that srcStride*h is not compared against an overflowing sum.
    size_t srcStride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
    if (offset > Size || srcStride * h > Size - offset) return false;
    const uint8_t* bits = Data + offset;
    // 32-bit data keeps alpha unless masks were given without an alpha mask. Everything else is
    // stored as 24-bit.
    bool alpha32 = bpp == 32 && (!haveMasks || chA.Mask != 0);
    TPixelFormat pf = alpha32 ? pf32bit : pf24bit;
    TBitmap tmp;
    // The format is set before the size so that Allocate builds the buffer in the final format at
    // once.
    tmp.SetPixelFormat(pf);
    tmp.SetSize(static_cast<int>(w), static_cast<int>(h));
    for (int y = 0; y < h; ++y) {
      // Bottom-up files are read from the last source row, so that tmp row 0 is always the top.
      const uint8_t* s = bits + srcStride * (topDown ? y : (h - 1 - y));
      uint8_t* d = tmp.ScanLine(y);
      int dbpp = tmp.BytesPerPixel();
      for (int x = 0; x < w; ++x, d += dbpp) {
        int b, g, r, a = 0;
        if (bpp <= 8) {
          int idx;
          if (bpp == 8)
            idx = s[x];
          else if (bpp == 4)
            idx = (s[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
          else
            idx = (s[x >> 3] >> (7 - (x & 7))) & 1;
          // In 4-bit data the high nibble is the left pixel, and in 1-bit data the most
          // significant bit is.
          const RGBQUAD& q = palette[idx];
          b = q.rgbBlue, g = q.rgbGreen, r = q.rgbRed;
        } else if (bpp == 24) {
          b = s[x * 3], g = s[x * 3 + 1], r = s[x * 3 + 2];
        } else if (haveMasks) {
          uint32_t px = bpp == 16 ? Rd16(s + x * 2) : Rd32(s + x * 4);
          r = chR.Get(px), g = chG.Get(px), b = chB.Get(px), a = chA.Get(px);
        } else {
          b = s[x * 4], g = s[x * 4 + 1], r = s[x * 4 + 2], a = s[x * 4 + 3];
        }
        d[0] = static_cast<uint8_t>(b);
        d[1] = static_cast<uint8_t>(g);
        d[2] = static_cast<uint8_t>(r);
        if (dbpp == 4) d[3] = static_cast<uint8_t>(a);
      }
    }
    // Loading replaces the pixels, not the transparency settings.
    tmp.SetTransparent(Out.Transparent());
    if (Out.TransparentMode() == tmFixed) tmp.SetTransparentColor(Out.TransparentColor());
    Out.Assign(&tmp);
    return true;
  }
}

}  // namespace

// A bare DIB: the bits follow the colour table.
bool TBitmap::LoadFromDib(const uint8_t* Data, size_t Size) {
  return ParseDib(*this, Data, Size, 0);
}

// With a "BM" file header and room for at least a core header, bfOffBits is made relative to the
// DIB by subtracting the 14 header bytes. A value of 14 or less becomes 0, meaning "after the
// table". Data without the header is parsed as a bare DIB.
bool TBitmap::LoadFromBmpData(const uint8_t* Data, size_t Size) {
  if (!Data) return false;
  if (Size >= 14 + 12 && Data[0] == 'B' && Data[1] == 'M') {
    // bfOffBits says where the bits are (writers may leave a gap after the colour table).
    uint32_t offBits = Rd32(Data + 10);
    size_t bitsOffset = offBits > 14 ? offBits - 14 : 0;
    return ParseDib(*this, Data + 14, Size - 14, bitsOffset);
  }
  return LoadFromDib(Data, Size);
}

// Every failure leaves the bitmap empty, calls Changed and throws EInvalidGraphic.
void TBitmap::LoadFromStream(TStream& Stream) {
  auto fail = [this]() {
    Allocate(0, 0, FPixelFormat, false);
    Changed();
    throw EInvalidGraphic("Bitmap image is not valid");
  };
  int64_t avail = Stream.Size() - Stream.Position();
  // At least a file header plus a core header must remain, and no more than fits in int32.
  if (avail < 14 + 12 || avail > std::numeric_limits<int32_t>::max()) fail();
  std::vector<uint8_t> data(14);
  if (Stream.Read(data.data(), 14) != 14 || data[0] != 'B' || data[1] != 'M') fail();
  // Read as far as the file header says, so that a bitmap embedded in a larger stream leaves the
  // stream right behind it; a size field that cannot be right means "the rest of the stream".
  uint32_t fileSize = Rd32(data.data() + 2);
  // Example: a header size of 1000 with 5000 bytes available reads 1000 bytes. A header size of 0
  // reads all 5000.
  size_t total = (fileSize >= 14 + 12 && fileSize <= avail) ? fileSize : static_cast<size_t>(avail);
  data.resize(total);
  // A short read shrinks the buffer to what arrived. ParseDib then fails if the bits are
  // incomplete.
  size_t got = Stream.Read(data.data() + 14, total - 14);
  data.resize(14 + got);
  if (!LoadFromBmpData(data.data(), data.size())) fail();
}

// Writes the stored (device) pixels as an uncompressed bottom-up BMP with a 14-byte file header
// and a 40-byte info header, and no colour table. 32-bit alpha bytes are written as stored.
void TBitmap::SaveToStream(TStream& Stream) {
  int bpp = FPixelFormat == pf32bit ? 32 : 24;
  uint32_t stride = static_cast<uint32_t>(StrideFor(FWidth, FPixelFormat));
  uint32_t imageSize = stride * static_cast<uint32_t>(FHeight);
  std::vector<uint8_t> out;
  out.reserve(54 + imageSize);
  out.push_back('B');
  out.push_back('M');
  Wr32(out, 54 + imageSize);
  Wr16(out, 0);
  Wr16(out, 0);
  Wr32(out, 54);
  Wr32(out, 40);
  Wr32(out, static_cast<uint32_t>(FWidth));
  Wr32(out, static_cast<uint32_t>(FHeight));
  Wr16(out, 1);
  Wr16(out, static_cast<uint16_t>(bpp));
  Wr32(out, BI_RGB);
  Wr32(out, imageSize);
  // Pixels per metre.
  Wr32(out, 3780);  // 96 dpi
  Wr32(out, 3780);
  Wr32(out, 0);
  Wr32(out, 0);
  // Because StrideFor gives the stored stride, each stored row is already a padded BMP row.
  for (int y = FHeight - 1; y >= 0; --y) {
    const uint8_t* row = FPixels.data() + static_cast<size_t>(y) * FStride;
    out.insert(out.end(), row, row + stride);
  }
  Stream.WriteBuffer(out.data(), out.size());
}
