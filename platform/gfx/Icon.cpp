// TIcon: ARGB images, .ico reading and writing, alpha-blended drawing.
#include <cstring>

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/LittleEndian.h"
#include "platform/gfx/Scale.h"

namespace {

// Every image an icon holds is 32-bit with the bytes B, G, R, A per pixel, which is how
// GetArgbPixel reads them, and the code below indexes pixels at x * 4 on that basis.
std::unique_ptr<TBitmap> NewArgb(int w, int h) {
  auto b = std::make_unique<TBitmap>(w, h, pf32bit);
  return b;  // zero-filled: fully transparent
}

// Nearest-pixel copy of an ARGB image to another size.
std::unique_ptr<TBitmap> ScaleArgb(const TBitmap& src, int w, int h) {
  auto out = NewArgb(w, h);
  if (src.Empty() || w <= 0 || h <= 0) return out;
  for (int y = 0; y < h; ++y) {
    // Samples the source at the centre of each destination pixel: sy = (2y+1)*srcH/(2h), so
    // shrinking 32 rows to 16 maps row 0 to 1 and row 15 to 31. The result stays below srcH, and
    // the 64-bit arithmetic keeps the product from overflowing.
    int sy = static_cast<int>((2 * static_cast<int64_t>(y) + 1) * src.Height() /
                              (2 * static_cast<int64_t>(h)));
    const uint8_t* s = src.ScanLine(sy);
    uint8_t* d = out->ScanLine(y);
    for (int x = 0; x < w; ++x) {
      int sx = static_cast<int>((2 * static_cast<int64_t>(x) + 1) * src.Width() /
                                (2 * static_cast<int64_t>(w)));
      std::memcpy(d + x * 4, s + sx * 4, 4);
    }
  }
  return out;
}

// One DIB entry of an icon file: XOR image (any depth) followed by a 1-bit AND mask, with the
// header's height counting both.
std::unique_ptr<TBitmap> DecodeDibEntry(const uint8_t* data, size_t size) {
  // 40 bytes is the smallest BITMAPINFOHEADER. hsize is the header's own size field, so a larger
  // header is accepted, but one that claims more bytes than the entry holds is refused.
  if (size < 40) return nullptr;
  uint32_t hsize = Rd32(data);
  if (hsize < 40 || hsize > size) return nullptr;
  int32_t w = static_cast<int32_t>(Rd32(data + 4));
  int32_t h2 = static_cast<int32_t>(Rd32(data + 8));
  int bpp = Rd16(data + 14);
  uint32_t clrUsed = Rd32(data + 32);
  // h2 counts the XOR image and the mask together, hence its cap of twice the width's. An h2 of 1
  // halves to 0 and is rejected on the next line.
  if (w <= 0 || w > 1024 || h2 <= 0 || h2 > 2048) return nullptr;
  int h = h2 / 2;
  if (h <= 0) return nullptr;
  // The loader gets a patched copy. The height is halved so that only the XOR rows are read, and
  // biSizeImage is zeroed because the stored value may also cover the mask.
  std::vector<uint8_t> copy(data, data + size);
  int32_t hh = h;
  std::memcpy(copy.data() + 8, &hh, 4);  // little-endian hosts only, like the rest of the file code
  std::memset(copy.data() + 20, 0, 4);   // biSizeImage
  TBitmap xorImg;
  if (!xorImg.LoadFromDib(copy.data(), copy.size())) return nullptr;
  // Only a source that was already 32-bit can have a real alpha byte, so this flag is recorded
  // before the conversion.
  bool had32 = xorImg.PixelFormat() == pf32bit;
  xorImg.SetPixelFormat(pf32bit);
  auto out = std::make_unique<TBitmap>();
  out->Assign(&xorImg);

  // A 32-bit image whose alpha bytes are all zero is treated as having no alpha and falls through
  // to the AND mask, so it is not made entirely transparent.
  bool anyAlpha = false;
  if (had32)
    for (int y = 0; y < h && !anyAlpha; ++y) {
      const uint8_t* p = out->ScanLine(y);
      for (int x = 0; x < w; ++x)
        if (p[x * 4 + 3]) {
          anyAlpha = true;
          break;
        }
    }
  if (anyAlpha) return out;

  // No alpha channel: opaque except where the AND mask says transparent.
  size_t palette = 0;
  // For 8 bpp or less the palette holds biClrUsed entries, capped at 256, or else 1 << bpp
  // entries, at 4 bytes each. For example, 4 bpp with clrUsed 0 gives 16 * 4 = 64 bytes.
  if (bpp <= 8) palette = (clrUsed ? std::min<uint32_t>(clrUsed, 256) : (1u << bpp)) * 4;
  // Rows are padded to 4 bytes. A 16-pixel row at 4 bpp takes ((64+31)/32)*4 = 8 bytes, and a
  // 16-pixel AND row takes ((16+31)/32)*4 = 4 bytes.
  size_t xorStride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
  size_t andStride = ((static_cast<size_t>(w) + 31) / 32) * 4;
  size_t andOffset = hsize + palette + xorStride * h;
  // If the entry is too short to hold the whole mask, haveMask is false and every pixel becomes
  // opaque.
  bool haveMask = andOffset + andStride * h <= size;
  for (int y = 0; y < h; ++y) {
    uint8_t* p = out->ScanLine(y);
    // DIB rows are stored bottom-up, so image row y reads mask row h-1-y. Bit 7 of each mask byte
    // is the leftmost of its eight pixels, and a set bit means transparent.
    const uint8_t* m = haveMask ? data + andOffset + andStride * (h - 1 - y) : nullptr;
    for (int x = 0; x < w; ++x) {
      bool transparent = m && ((m[x >> 3] >> (7 - (x & 7))) & 1);
      p[x * 4 + 3] = transparent ? 0 : 255;
    }
  }
  return out;
}

}  // namespace

TIcon::TIcon() = default;
TIcon::~TIcon() = default;

// FCurrent is -1 while no image is held and otherwise indexes FImages. Width, Height and Image all
// report the image it selects.
int TIcon::Width() const {
  return FCurrent >= 0 ? FImages[FCurrent]->Width() : 0;
}
int TIcon::Height() const {
  return FCurrent >= 0 ? FImages[FCurrent]->Height() : 0;
}

// Selects the image of exactly this size, or adds a transparent one if there is none. Changed
// fires only when the selection or the list actually changes, and non-positive sizes are ignored.
void TIcon::SetSize(int AWidth, int AHeight) {
  if (AWidth <= 0 || AHeight <= 0) return;
  for (size_t i = 0; i < FImages.size(); ++i) {
    if (FImages[i]->Width() == AWidth && FImages[i]->Height() == AHeight) {
      if (FCurrent != static_cast<int>(i)) {
        FCurrent = static_cast<int>(i);
        Changed();
      }
      return;
    }
  }
  FImages.push_back(NewArgb(AWidth, AHeight));
  FCurrent = static_cast<int>(FImages.size()) - 1;
  Changed();
}

TBitmap* TIcon::Image() {
  return FCurrent >= 0 ? FImages[FCurrent].get() : nullptr;
}
const TBitmap* TIcon::Image() const {
  return FCurrent >= 0 ? FImages[FCurrent].get() : nullptr;
}

// Unlike SetSize, this creates nothing and leaves the selection as it is, returning nullptr when
// no image has that size.
TBitmap* TIcon::ImageOfSize(int AWidth, int AHeight) {
  for (auto& b : FImages)
    if (b->Width() == AWidth && b->Height() == AHeight) return b.get();
  return nullptr;
}

// Outside the image, or when the icon has no image, this returns 0, which is the same value as a
// transparent black pixel. The bytes B, G, R, A are packed as 0xAARRGGBB.
uint32_t TIcon::GetArgbPixel(int x, int y) const {
  const TBitmap* b = Image();
  if (!b || x < 0 || y < 0 || x >= b->Width() || y >= b->Height()) return 0;
  const uint8_t* p = b->ScanLine(y) + x * 4;
  return (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[1]) << 8) | p[0];
}

void TIcon::SetArgbPixel(int x, int y, uint32_t argb) {
  TBitmap* b = Image();
  if (!b || x < 0 || y < 0 || x >= b->Width() || y >= b->Height()) return;
  uint8_t* p = b->ScanLine(y) + x * 4;
  p[0] = argb & 0xFF;
  p[1] = (argb >> 8) & 0xFF;
  p[2] = (argb >> 16) & 0xFF;
  p[3] = (argb >> 24) & 0xFF;
}

// The source is converted to an ARGB copy. An existing image of the same size is replaced rather
// than duplicated, which keeps one image per size, and the added image becomes the current one.
void TIcon::AddImage(const TBitmap& Source) {
  if (Source.Empty()) return;
  auto img = std::make_unique<TBitmap>();
  const_cast<TBitmap&>(Source).GetArgb(*img);
  for (size_t i = 0; i < FImages.size(); ++i) {
    if (FImages[i]->Width() == img->Width() && FImages[i]->Height() == img->Height()) {
      FImages[i] = std::move(img);
      FCurrent = static_cast<int>(i);
      Changed();
      return;
    }
  }
  FImages.push_back(std::move(img));
  FCurrent = static_cast<int>(FImages.size()) - 1;
  Changed();
}

void TIcon::Clear() {
  FImages.clear();
  FCurrent = -1;
  Changed();
}

void TIcon::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (ACanvas) DrawTo(*ACanvas, Rect);
}

void TIcon::DrawTo(TCanvas& ACanvas, const TRect& Rect) const {
  if (FImages.empty() || Rect.IsEmpty()) return;
  const int w = Rect.Width(), h = Rect.Height();
  // On a scaled canvas the image that fills the rectangle's device pixels is the one to take
  // (a 32-pixel image for a 16-pixel icon at 2x), drawn pixel for pixel.
  const double scale = ACanvas.Scale();
  const int dw = LtScaleEdge(w, scale), dh = LtScaleEdge(h, scale);
  const TBitmap* best = nullptr;
  for (auto& b : FImages)
    if (b->Width() == dw && b->Height() == dh) best = b.get();
  std::unique_ptr<TBitmap> resized;
  if (!best) {
    // No image of that size: scale the smallest one at least as large (or the largest).
    for (auto& b : FImages) {
      bool big = b->Width() >= dw && b->Height() >= dh;
      if (!best)
        best = b.get();
      else {
        bool bestBig = best->Width() >= dw && best->Height() >= dh;
        if (big && (!bestBig || b->Width() < best->Width()))
          best = b.get();
        else if (!big && !bestBig && b->Width() > best->Width())
          best = b.get();
      }
    }
    resized = ScaleArgb(*best, dw, dh);
    best = resized.get();
  }
  // At scale 1, dw and dh equal w and h, so the chosen image is blended directly.
  if (scale == 1.0) {
    AlphaBlendArgb(ACanvas, Rect.Left, Rect.Top, *best, ::Rect(0, 0, w, h));
    return;
  }
  // The device-sized pixels are copied into a bitmap that carries the canvas scale and the logical
  // size w by h. The row copy expects this bitmap to have dw by dh pixels.
  TBitmap device(0, 0, pf32bit);
  device.SetScale(scale);
  device.SetSize(w, h);
  for (int y = 0; y < dh; ++y)
    std::memcpy(device.ScanLine(y), best->ScanLine(y), static_cast<size_t>(dw) * 4);
  AlphaBlendArgb(ACanvas, Rect.Left, Rect.Top, device, ::Rect(0, 0, w, h));
}

void TIcon::LoadFromStream(TStream& Stream) {
  // The rest of the stream is read in one go. Less than 6 bytes or more than 64 MiB is refused
  // before anything is allocated, and data shrinks to whatever Read actually returned.
  int64_t size = Stream.Size() - Stream.Position();
  if (size < 6 || size > (64 << 20)) throw EInvalidGraphic("Icon image is not valid");
  std::vector<uint8_t> data(static_cast<size_t>(size));
  data.resize(Stream.Read(data.data(), data.size()));
  // The icon is emptied before the throw, so a failed load never leaves earlier images in place.
  auto fail = [this]() {
    FImages.clear();
    FCurrent = -1;
    Changed();
    throw EInvalidGraphic("Icon image is not valid");
  };
  // The header is a reserved 0, a type of 1 (icon) or 2 (cursor), and an entry count, and each
  // directory record that follows is 16 bytes.
  if (data.size() < 6 || Rd16(data.data()) != 0 ||
      (Rd16(data.data() + 2) != 1 && Rd16(data.data() + 2) != 2))
    fail();
  int count = Rd16(data.data() + 4);
  if (count == 0 || 6 + static_cast<size_t>(count) * 16 > data.size()) fail();
  std::vector<std::unique_ptr<TBitmap>> images;
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = data.data() + 6 + i * 16;
    // Each record holds the entry's byte count at offset 8 and its file offset at 12. An entry
    // that points outside the data is skipped, not treated as an error, and the check is written
    // so that offset + bytes cannot overflow.
    uint32_t bytes = Rd32(e + 8), offset = Rd32(e + 12);
    if (offset >= data.size() || bytes > data.size() - offset) continue;
    const uint8_t* img = data.data() + offset;
    std::unique_ptr<TBitmap> bmp;
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes >= 8 && std::memcmp(img, kPng, 8) == 0) {
      std::unique_ptr<TGraphic> png = TPicture::CreateGraphicForExtension("png");
      if (!png) continue;  // no PNG reader in this program: skip the entry
      try {
        TReadOnlyMemoryStream ms(img, bytes);
        png->LoadFromStream(ms);
        bmp = std::make_unique<TBitmap>();
        png->GetArgb(*bmp);
      } catch (const Exception&) {
        continue;
      }
    } else {
      bmp = DecodeDibEntry(img, bytes);
    }
    if (!bmp || bmp->Empty()) continue;
    // A later entry of the same size replaces an earlier one only when it is deeper (32-bit wins).
    bool dup = false;
    for (auto& b : images)
      if (b->Width() == bmp->Width() && b->Height() == bmp->Height()) {
        int depth = Rd16(e + 6);
        if (depth >= 32) b = std::move(bmp);
        dup = true;
        break;
      }
    if (!dup) images.push_back(std::move(bmp));
  }
  if (images.empty()) fail();
  FImages = std::move(images);
  FCurrent = 0;
  // The current image is the 32x32 one if present, otherwise the first entry kept.
  for (size_t i = 0; i < FImages.size(); ++i)
    if (FImages[i]->Width() == 32 && FImages[i]->Height() == 32) FCurrent = static_cast<int>(i);
  Changed();
}

// Each image is written as a 32-bit DIB followed by an AND mask, with type 1 in the header, and
// PNG entries are never written.
void TIcon::SaveToStream(TStream& Stream) {
  std::vector<uint8_t> out;
  Wr16(out, 0);
  Wr16(out, 1);
  Wr16(out, static_cast<uint16_t>(FImages.size()));
  std::vector<std::vector<uint8_t>> entries;
  for (auto& b : FImages) {
    std::vector<uint8_t> e;
    int w = b->Width(), h = b->Height();
    size_t andStride = ((static_cast<size_t>(w) + 31) / 32) * 4;
    Wr32(e, 40);
    Wr32(e, static_cast<uint32_t>(w));
    // The height is doubled to cover the mask, and the image size is the pixel bytes plus the mask
    // bytes. For 16x16 that is 1024 + 4*16 = 1088.
    Wr32(e, static_cast<uint32_t>(h * 2));
    Wr16(e, 1);
    Wr16(e, 32);
    Wr32(e, 0);
    Wr32(e, static_cast<uint32_t>(w * h * 4 + andStride * h));
    Wr32(e, 0);
    Wr32(e, 0);
    Wr32(e, 0);
    Wr32(e, 0);
    for (int y = h - 1; y >= 0; --y) {
      const uint8_t* row = b->ScanLine(y);
      e.insert(e.end(), row, row + w * 4);
    }
    // Rows are written bottom-up, and a mask bit is set wherever alpha is 0, so a reader that
    // ignores alpha still sees the transparent pixels.
    for (int y = h - 1; y >= 0; --y) {
      std::vector<uint8_t> mask(andStride, 0);
      const uint8_t* row = b->ScanLine(y);
      for (int x = 0; x < w; ++x)
        if (row[x * 4 + 3] == 0) mask[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      e.insert(e.end(), mask.begin(), mask.end());
    }
    entries.push_back(std::move(e));
  }
  // Image data starts after the 6-byte header and the 16-byte records, and each offset is a
  // running sum. With two images the first starts at 6 + 32 = 38.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * FImages.size());
  for (size_t i = 0; i < FImages.size(); ++i) {
    int w = FImages[i]->Width(), h = FImages[i]->Height();
    // A dimension of 256 or more is written as 0, which the icon format reads as 256.
    out.push_back(static_cast<uint8_t>(w >= 256 ? 0 : w));
    out.push_back(static_cast<uint8_t>(h >= 256 ? 0 : h));
    out.push_back(0);
    out.push_back(0);
    Wr16(out, 1);
    Wr16(out, 32);
    Wr32(out, static_cast<uint32_t>(entries[i].size()));
    Wr32(out, offset);
    offset += static_cast<uint32_t>(entries[i].size());
  }
  for (auto& e : entries) out.insert(out.end(), e.begin(), e.end());
  Stream.WriteBuffer(out.data(), out.size());
}

// With no image, Dest becomes an empty 32-bit bitmap.
void TIcon::GetArgb(TBitmap& Dest) {
  const TBitmap* b = Image();
  if (!b) {
    Dest.SetPixelFormat(pf32bit);
    Dest.SetSize(0, 0);
    return;
  }
  Dest.Assign(const_cast<TBitmap*>(b));
}

void TIcon::Assign(const TIcon& Source) {
  if (&Source == this) return;
  FImages.clear();
  for (const auto& b : Source.FImages) {
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(*b);
    FImages.push_back(std::move(copy));
  }
  // The selection is copied along with the images, so both icons select the same size.
  FCurrent = Source.FCurrent;
  Changed();
}

void TIcon::Assign(TPersistent* Source) {
  if (auto* i = dynamic_cast<TIcon*>(Source)) {
    Assign(*i);
    return;
  }
  // Any other graphic becomes an icon with one image taken from its ARGB form. An empty graphic
  // leaves the icon with no image and FCurrent at -1, and anything that is not a graphic goes to
  // the base class.
  if (auto* g = dynamic_cast<TGraphic*>(Source)) {
    TBitmap argb;
    g->GetArgb(argb);
    FImages.clear();
    FCurrent = -1;
    if (!argb.Empty()) {
      auto img = std::make_unique<TBitmap>();
      img->Assign(&argb);
      FImages.push_back(std::move(img));
      FCurrent = 0;
    }
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}
