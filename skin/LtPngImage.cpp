/*
 * Implements a PNG graphic as a list of chunk layers. The header layer sits in slot 0 and holds
 * the pixel store, colour table, optional alpha and extra planes and key mask. Loading reads the
 * signature and then each chunk into a layer, dropping chunks that are out of place. Saving writes
 * the header again, rebuilds the palette, transparency and image data from the store, and copies
 * the other chunks in their order. Pixel access, transparency queries, drawing and the copies to
 * and from bitmaps all read the header's store through Header(). Methods that change chunks
 * recompute FTransparent with UpdateTransparentFlag.
 */
#include "skin/LtPngImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <typeinfo>

#include "platform/gfx/Gdi.h"
#include "platform/os/Resources.h"

namespace {

// The eight-byte PNG file signature. Loading stops at once without it, and saving writes it before
// anything else.
constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// Reads the big-endian length field at the start of each chunk head.
uint32_t ReadBE32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Passes over Count bytes; false when the stream ends first.
bool SkipBytes(TStream& s, uint64_t Count) {
  // A fixed buffer lets a skip of up to 2^31 - 1 + 4 bytes run in pieces without allocating; 10000
  // bytes go as 4096, 4096 and 1808.
  uint8_t buf[4096];
  while (Count > 0) {
    size_t piece = static_cast<size_t>(std::min<uint64_t>(Count, sizeof buf));
    if (s.Read(buf, piece) != piece) return false;
    Count -= piece;
  }
  return true;
}

// Only orders the coordinates, so a reversed rectangle such as (10, 0, 0, 5) draws as (0, 0, 10,
// 5) and is never mirrored.
TRect Normalised(const TRect& r) {
  return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
          std::max(r.Top, r.Bottom)};
}

// Source coordinate for the destination offsets From .. From + Count - 1 of
// a destination DestSize long: one to one when the sizes agree, otherwise
// offset i takes source start + trunc(i / f) with f = dest / source computed
// in extended precision.
void MapAxis(std::vector<int>& map, int destSize, int srcStart, int srcSize, int from, int count) {
  // map[k] belongs to destination offset from + k, so the caller can map only the visible part of
  // a long axis.
  map.resize(static_cast<size_t>(count));
  if (destSize == srcSize) {
    for (int k = 0; k < count; ++k) map[static_cast<size_t>(k)] = srcStart + from + k;
    return;
  }
  // Example: dest 200 and source 100 give f = 2. For i = 5, num = 500 and q = 2 with a remainder,
  // so the result is start + 2. For i = 6, num = 600 divides exactly, and trunc(6 / 2.0) = 3 is
  // used.
  const long double f = static_cast<long double>(destSize) / static_cast<long double>(srcSize);
  for (int k = 0; k < count; ++k) {
    const int i = from + k;
    // Exact integer arithmetic agrees with the extended-precision quotient
    // except where i / f is a whole number, which rounding may leave just
    // below it; only there is the floating-point division done.
    const int64_t num = static_cast<int64_t>(i) * srcSize;
    // Callers pass non-negative offsets and positive sizes, so truncating division here is a
    // floor.
    int64_t q = num / destSize;
    if (num % destSize == 0) q = static_cast<int64_t>(std::trunc(static_cast<long double>(i) / f));
    // The clamp keeps a far offset within int; the caller discards columns outside the image
    // anyway.
    map[static_cast<size_t>(k)] =
        static_cast<int>(std::clamp<int64_t>(srcStart + q, INT32_MIN, INT32_MAX));
  }
}

// Adding 255 before the shift makes the ends exact: a = 255 gives s and a = 0 gives d for every
// byte. Example: s = 200, d = 0, a = 128 gives 25855 >> 8 = 100.
inline uint8_t Blend(int s, int d, int a) {
  return static_cast<uint8_t>((s * a + (255 - a) * d + 255) >> 8);
}

// The file format the picture registry knows us by.
struct TPngFormatRegistration {
  // Registration runs when the static object is constructed, and unregistration runs at static
  // destruction.
  TPngFormatRegistration() { LtRegisterPngFormat(); }
  ~TPngFormatRegistration() { TPicture::UnregisterFileFormat("png"); }
};
// Its construction and destruction alone register the format.
TPngFormatRegistration gPngFormatRegistration;

}  // namespace

// Registers the "png" extension with a factory that makes a new empty TLtPngImage.
void LtRegisterPngFormat() {
  TPicture::RegisterFileFormat(
      "png", "Portable Network Graphics",
      [] { return std::unique_ptr<TGraphic>(new TLtPngImage()); }, "TLtPngImage");
}

// --- life ------------------------------------------------------------------------------------

TLtPngImage::TLtPngImage() {
  // Both gamma tables start as identity until a file gamma is built.
  ResetGamma();
}

TLtPngImage::~TLtPngImage() {
  FChunks.Clear();
}

// Leaves no header, so the transparency flag becomes false. Callers that need notification call
// Changed themselves.
void TLtPngImage::Clear() {
  FChunks.Clear();
  ResetGamma();
  UpdateTransparentFlag();
}

// The header counts only in slot 0; the loader, CreateBlank and AssignPng all put it there. The
// result is null when the list is empty or starts with another chunk.
TLtPngLayerIHDR* TLtPngImage::Header() const {
  TLtPngLayer* first = FChunks.Item(0);
  return first ? dynamic_cast<TLtPngLayerIHDR*>(first) : nullptr;
}

// --- gamma -----------------------------------------------------------------------------------

void TLtPngImage::ResetGamma() {
  // Each value maps to itself both ways, so colours pass through unchanged.
  for (int i = 0; i < 256; ++i)
    GammaTable[static_cast<size_t>(i)] = InverseGamma[static_cast<size_t>(i)] = uint8_t(i);
}

// True only when every entry equals its index.
bool TLtPngImage::GammaIsIdentity() const {
  for (int i = 0; i < 256; ++i)
    if (GammaTable[static_cast<size_t>(i)] != i) return false;
  return true;
}

void TLtPngImage::BuildGamma(uint32_t FileGamma) {
  // A zero gamma is ignored, and the tables keep whatever they held.
  if (FileGamma == 0) return;
  // Files of one set nearly always share a gamma; the last table built is
  // kept, which saves 256 powers per image.
  struct TCache {
    std::mutex Lock;
    uint32_t Gamma = 0;
    std::array<uint8_t, 256> Table{};
  };
  // One cache is shared by every image. The mutex guards it when images load on several threads.
  static TCache cache;
  {
    std::lock_guard<std::mutex> guard(cache.Lock);
    if (cache.Gamma == FileGamma) {
      GammaTable = cache.Table;
    } else {
      // Example: a file gamma of 45455 gives 1 / (0.45455 * 2.2), which is about 1.0, so the table
      // is nearly the identity.
      const double exponent = 1.0 / (FileGamma / 100000.0 * 2.2);
      for (int i = 0; i < 256; ++i) {
        // nearbyint rounds halves to even in the default rounding mode.
        double v = std::nearbyint(255.0 * std::pow(i / 255.0, exponent));
        // The clamp keeps the rounded value within a byte before the cast.
        GammaTable[static_cast<size_t>(i)] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
      }
      cache.Gamma = FileGamma;
      cache.Table = GammaTable;
    }
  }
  // The inverse takes every display value back to the file value whose
  // corrected value is nearest. Values the table produces map back exactly;
  // the others (colours set after loading, or tables that arrive without a
  // palette) must not keep a stale entry, which would save them far brighter
  // or darker than they are.
  std::array<int, 256> exact;
  exact.fill(-1);
  // Where several file values correct to the same display value, the highest of them is kept.
  for (int i = 0; i < 256; ++i) exact[GammaTable[static_cast<size_t>(i)]] = i;
  std::array<int, 256> below;  // nearest produced value at or below v
  // Sweeps upward, carrying the nearest produced value at or below v.
  for (int v = 0, last = -1; v < 256; ++v)
    below[static_cast<size_t>(v)] = last = exact[static_cast<size_t>(v)] >= 0 ? v : last;
  // Sweeps downward, with next as the nearest produced value at or above v. The table always
  // produces at least one value, so a nearest one exists.
  for (int v = 255, next = -1; v >= 0; --v) {
    if (exact[static_cast<size_t>(v)] >= 0) next = v;
    const int lo = below[static_cast<size_t>(v)];
    // Ties go to the lower value. Example: if only 10 and 14 are produced, v = 12 maps to 10's
    // file value and v = 13 to 14's.
    const int nearest = lo < 0 ? next : next < 0 || v - lo <= next - v ? lo : next;
    InverseGamma[static_cast<size_t>(v)] =
        static_cast<uint8_t>(exact[static_cast<size_t>(nearest)]);
  }
}

// --- loading ---------------------------------------------------------------------------------

void TLtPngImage::LoadFromStream(TStream& Stream) {
  // Clearing first means a failed load leaves an empty image instead of the old one.
  FChunks.Clear();
  ResetGamma();
  uint8_t sig[8];
  // A missing or wrong signature leaves an empty image but still signals a change.
  if (Stream.Read(sig, 8) != 8 || std::memcmp(sig, kSignature, 8) != 0) {
    UpdateTransparentFlag();
    Changed();
    return;
  }
  bool seenIdat = false, seenGamma = false;
  for (;;) {
    uint8_t head[8];
    // A truncated chunk head ends loading, and the chunks read so far stay.
    if (Stream.Read(head, 8) != 8) break;
    const uint32_t size = ReadBE32(head);
    TLtChunkName name{};
    std::memcpy(name.data(), head + 4, 4);
    const bool isHeader = name == LtChunkName("IHDR");
    // The first chunk must be IHDR. A later IHDR also stops loading.
    if (FChunks.Count() == 0 ? !isHeader : isHeader) break;  // IHDR first, and only once
    const bool isIdat = name == LtChunkName("IDAT");
    const bool isGamma = name == LtChunkName("gAMA");
    // A gamma after the image data, or a second one, is out of place: the pixels are decoded
    // with the first, and a later table would save them with another.
    if (name == LtChunkName("cHRM") || (isIdat && seenIdat) ||
        (isGamma && (seenIdat || seenGamma))) {
      // The skip covers the data and its 4-byte CRC, counted in 64 bits so a length of 0xFFFFFFFF
      // cannot wrap. A length above the format limit stops loading.
      if (size > 0x7FFFFFFFu || !SkipBytes(Stream, uint64_t(size) + 4)) break;
      continue;
    }
    seenIdat = seenIdat || isIdat;
    seenGamma = seenGamma || isGamma;
    // A chunk that fails to load stays in the list, except a header, and loading stops there.
    TLtPngLayer* layer = CreateChunkForName(name, this);
    FChunks.Add(layer);
    if (!layer->LoadFromStream(Stream, name, size)) {
      // A header that cannot be used leaves nothing to show.
      if (isHeader) FChunks.Clear();
      break;
    }
    // Anything after IEND is never read.
    if (name == LtChunkName("IEND")) break;
  }
  UpdateTransparentFlag();
  Changed();
}

// A missing resource leaves the image as it was, without clearing it.
void TLtPngImage::LoadFromResourceName(std::string_view Name) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (!LtFindResource(Name, RT_PNG, &data, &size)) return;
  TReadOnlyMemoryStream s(data, size);
  LoadFromStream(s);
}

// --- saving ----------------------------------------------------------------------------------

void TLtPngImage::SaveToStream(TStream& Stream) {
  // Without a header or store nothing is written, not even the signature.
  TLtPngLayerIHDR* h = Header();
  if (!h || !h->HasStore()) return;
  Stream.WriteBuffer(kSignature, 8);
  h->SaveToStream(Stream);
  // The header as it was read, to tell whether the format of the samples changed.
  const auto& raw = h->Data();
  // Bytes 8 and 9 of IHDR data are bit depth and colour type. 16-bit is never the same format,
  // because the samples are written with 8 bits.
  const bool sameFormat =
      raw.size() >= 13 && raw[8] == h->BitDepth && raw[9] == h->ColorType && h->BitDepth != 16;
  const bool indexed = h->ColorType == COLOR_PALETTE;
  bool wrotePalette = false, wroteData = false;
  // Writes at most once, and only for indexed images. The table holds gamma-corrected colours, so
  // InverseGamma turns them back into file values. TLtPngColor is ordered Blue, Green, Red.
  auto writePalette = [&] {
    if (wrotePalette || !indexed) return;
    TLtPngLayerPLTE plte(this);
    std::vector<TLtPngColor> entries;
    for (int i = 0; i < h->ColorCount; ++i) {
      TLtPngColor c = h->Colors[static_cast<size_t>(i)];
      entries.push_back({InverseGamma[c.Blue], InverseGamma[c.Green], InverseGamma[c.Red], 0});
    }
    plte.SetEntries(entries);
    plte.SaveToStream(Stream);
    wrotePalette = true;
  };
  // The palette goes first so PLTE always comes before IDAT. The data is written from the store by
  // a fresh IDAT layer, not copied from the one read.
  auto writeData = [&] {
    if (wroteData) return;
    writePalette();
    TLtPngLayerIDAT idat(this);
    idat.SaveToStream(Stream);
    wroteData = true;
  };
  // Starts at 1 because the header was written above.
  for (int i = 1; i < FChunks.Count(); ++i) {
    TLtPngLayer* c = FChunks.Item(i);
    const TLtChunkName& n = c->Name();
    // IEND is written once at the end. A stray IHDR is never copied.
    if (n == LtChunkName("IEND") || n == LtChunkName("IHDR")) continue;
    // Only the first IDAT layer writes; wroteData turns the rest into no-ops.
    if (dynamic_cast<TLtPngLayerIDAT*>(c)) {
      writeData();
    } else if (auto* plte = dynamic_cast<TLtPngLayerPLTE*>(c)) {
      // A palette after the data, or a second one, is dropped.
      if (wroteData || wrotePalette) continue;
      if (indexed) {
        writePalette();  // from the colour table, which may have been replaced
      } else if (h->ColorType == COLOR_RGB || h->ColorType == COLOR_RGBALPHA) {
        // Truecolour images copy a read PLTE as it stands. Greyscale images drop it.
        plte->SaveToStream(Stream);  // a suggested palette
      }
    } else if (dynamic_cast<TLtPngLayertRNS*>(c)) {
      // tRNS must come before the data and after the palette, so one after the data is dropped and
      // the palette is forced out first.
      if (wroteData) continue;
      writePalette();
      c->SaveToStream(Stream);
    } else if (typeid(*c) != typeid(TLtPngLayer)) {
      c->SaveToStream(Stream);
    } else if (sameFormat || (n[3] & 0x20)) {
      // Unknown chunks that are not safe to copy (last letter upper case)
      // may describe the samples; they only survive an unchanged format.
      c->SaveToStream(Stream);
    }
  }
  // The image data is always written, even when the list has no IDAT layer.
  writeData();
  static const TLtChunkName iend = LtChunkName("IEND");
  // IEND is made as a plain base layer with only its name set.
  TLtPngLayer end(this);
  end.SetName(iend);
  end.SaveToStream(Stream);
}

// --- geometry --------------------------------------------------------------------------------

int TLtPngImage::Width() const {
  // Zero when there is no header or store.
  TLtPngLayerIHDR* h = Header();
  return h && h->HasStore() ? h->Width : 0;
}

int TLtPngImage::Height() const {
  TLtPngLayerIHDR* h = Header();
  return h && h->HasStore() ? h->Height : 0;
}

// Non-positive and unchanged widths are ignored, and the height is kept.
void TLtPngImage::SetWidth(int Value) {
  TLtPngLayerIHDR* h = Header();
  if (!h || Value <= 0 || Value == h->Width) return;
  h->Resize(Value, h->Height);
  Changed();
}

void TLtPngImage::SetHeight(int Value) {
  TLtPngLayerIHDR* h = Header();
  if (!h || Value <= 0 || Value == h->Height) return;
  h->Resize(h->Width, Value);
  Changed();
}

// The value is kept within 0 to 9. Example: 12 becomes 9.
void TLtPngImage::SetCompressionLevel(int Value) {
  FCompressionLevel = std::clamp(Value, 0, 9);
}

void TLtPngImage::SetMaxIdatSize(uint32_t Value) {
  // Bounded by the format's chunk-length limit. Example: 100 becomes 256.
  FMaxIdatSize = std::clamp<uint32_t>(Value, 256, 0x7FFFFFFFu);
}

bool TLtPngImage::CreateBlank(uint8_t ColorType, uint8_t BitDepth, int AWidth, int AHeight) {
  // Clearing first means a failure leaves an empty image. Changed is not called here;
  // AssignBitmap's callers call it.
  Clear();
  auto* h = new TLtPngLayerIHDR(this);
  FChunks.Add(h);
  h->Width = AWidth, h->Height = AHeight, h->BitDepth = BitDepth, h->ColorType = ColorType;
  // 16-bit blanks are refused, like a header whose store cannot be prepared.
  if (BitDepth == 16 || !h->PrepareImageData()) {
    Clear();
    return false;
  }
  // Indexed blanks get a PLTE with the header's first ColorCount table entries, so saving and the
  // colour table agree.
  if (ColorType == COLOR_PALETTE) {
    auto* plte = FChunks.Add<TLtPngLayerPLTE>(this, LtChunkName("PLTE"));
    std::vector<TLtPngColor> entries(h->Colors.begin(), h->Colors.begin() + h->ColorCount);
    plte->SetEntries(entries);
  }
  // IDAT and IEND layers give SaveToStream an order to follow.
  FChunks.Add<TLtPngLayerIDAT>(this, LtChunkName("IDAT"));
  FChunks.Add<TLtPngLayerIEND>(this, LtChunkName("IEND"));
  UpdateTransparentFlag();
  return true;
}

// --- transparency ----------------------------------------------------------------------------

TLtPngTransparencyMode TLtPngImage::TransparencyMode() const {
  TLtPngLayerIHDR* h = Header();
  if (!h || !h->HasStore()) return ptmNone;
  auto* trns = FChunks.ItemFromClass<TLtPngLayertRNS>();
  // Alpha colour types count as partial even when every pixel is opaque.
  switch (h->ColorType) {
    case COLOR_GRAYSCALEALPHA:
    case COLOR_RGBALPHA:
      return ptmPartial;
    case COLOR_PALETTE:
      if (!trns) return ptmNone;
      return trns->BitTransparency ? ptmBit : ptmPartial;
    default:
      // Greyscale and truecolour are keyed only with a tRNS marked as bit transparency.
      return trns && trns->BitTransparency ? ptmBit : ptmNone;
  }
}

TColor TLtPngImage::TransparentColor() const {
  // ptmBit always implies a tRNS layer, so the lookup below cannot come back empty.
  if (TransparencyMode() != ptmBit) return clNone;
  return FChunks.ItemFromClass<TLtPngLayertRNS>()->TransparentColor();
}

void TLtPngImage::UpdateTransparentFlag() {
  // The cached flag must be refreshed after any change to the header or the tRNS layer.
  FTransparent = TransparencyMode() != ptmNone;
}

namespace {

// What a ptmBit image's transparent pixels hold in the store, ready for a
// fast per-pixel test.
struct TBitKey {
  // False unless the image is in ptmBit mode and the key can occur.
  bool Active = false;
  int Index = -1;       // greyscale (up to 8 bits) and indexed: the store index
  uint16_t Grey16 = 0;  // greyscale 16: the full sample
  uint8_t Rgb[3] = {};  // truecolour: store bytes Blue, Green, Red
  uint8_t Low[3] = {};  // truecolour 16: the extra plane's bytes

  TBitKey(const TLtPngImage& img) {
    // In any other mode the key stays inactive and matches nothing.
    if (img.TransparencyMode() != ptmBit) return;
    TLtPngLayerIHDR* h = img.Header();
    auto* t = img.Chunks().ItemFromClass<TLtPngLayertRNS>();
    const uint8_t* g = img.GammaTable.data();
    Active = true;
    switch (h->ColorType) {
      // Greyscale samples are compared as read, with no gamma mapping.
      case COLOR_GRAYSCALE:
        if (h->BitDepth == 16)
          Grey16 = t->Sample(0);
        else
          Index = t->Sample(0);
        break;
      case COLOR_RGB:
        // tRNS holds red, green, blue while the store holds blue, green, red, so channel c takes
        // sample 2 - c.
        for (int c = 0; c < 3; ++c) {
          uint16_t s = t->Sample(2 - c);
          if (h->BitDepth == 16) {
            // The high byte goes to the main plane and the low byte to the extra plane, both
            // through GammaTable.
            Rgb[c] = g[s >> 8];
            Low[c] = g[s & 0xFF];
          } else {
            // At 8 bits a sample above 255 cannot occur, so the key is switched off.
            Rgb[c] = s > 255 ? 0 : g[s];
            if (s > 255) Active = false;  // a value no 8-bit pixel can have
          }
        }
        break;
      default:
        // The key is the first table entry with alpha 0. Without one, Index stays -1.
        for (int i = 0; i < t->TableSize; ++i)
          if (t->PaletteValues[static_cast<size_t>(i)] == 0) {
            Index = i;
            break;
          }
        break;
    }
  }

  bool Matches(TLtPngLayerIHDR& h, int x, int y) const {
    if (!Active) return false;
    switch (h.ColorType) {
      case COLOR_GRAYSCALE:
        // A 16-bit grey sample is rebuilt from the main byte (high) and the extra byte (low).
        if (h.BitDepth == 16) return ((h.StoreRow(y)[x] << 8) | h.ExtraRow(y)[x]) == Grey16;
        return h.PixelIndex(x, y) == Index;
      case COLOR_RGB: {
        // A non-empty key mask takes the place of the colour comparison; it is indexed y * Width +
        // x.
        if (!h.KeyMask.empty()) return h.KeyMask[static_cast<size_t>(y) * h.Width + x] != 0;
        const uint8_t* p = h.StoreRow(y) + x * 3;
        if (p[0] != Rgb[0] || p[1] != Rgb[1] || p[2] != Rgb[2]) return false;
        if (h.BitDepth != 16) return true;
        const uint8_t* e = h.ExtraRow(y) + x * 3;
        return e[0] == Low[0] && e[1] == Low[1] && e[2] == Low[2];
      }
      default:
        return h.PixelIndex(x, y) == Index;
    }
  }
};

}  // namespace

// Builds a key on each call, so loops over many pixels build one TBitKey themselves, as
// CreateAlpha and DrawBlended do. Outside the image the result is false.
bool TLtPngImage::IsTransparentPixel(int X, int Y) const {
  TLtPngLayerIHDR* h = Header();
  if (!h || !h->HasStore() || X < 0 || Y < 0 || X >= h->Width || Y >= h->Height) return false;
  return TBitKey(*this).Matches(*h, X, Y);
}

// The order is the alpha plane, then the palette's transparency table, then the colour key as 0 or
// 255. Outside the image the result is 0.
uint8_t TLtPngImage::PixelAlpha(int X, int Y) const {
  TLtPngLayerIHDR* h = Header();
  if (!h || !h->HasStore() || X < 0 || Y < 0 || X >= h->Width || Y >= h->Height) return 0;
  if (const uint8_t* a = h->AlphaRow(Y)) return a[X];
  auto* t = FChunks.ItemFromClass<TLtPngLayertRNS>();
  if (h->ColorType == COLOR_PALETTE && t)
    return t->PaletteValues[static_cast<size_t>(h->PixelIndex(X, Y))];
  return IsTransparentPixel(X, Y) ? 0 : 255;
}

// Only greyscale, truecolour and indexed images are changed. Alpha types return without signalling
// a change.
void TLtPngImage::CreateAlpha() {
  TLtPngLayerIHDR* h = Header();
  if (!h || !h->HasStore()) return;
  auto* trns = FChunks.ItemFromClass<TLtPngLayertRNS>();
  switch (h->ColorType) {
    case COLOR_GRAYSCALE:
    case COLOR_RGB: {
      // Pixels that were transparent by colour key stay transparent.
      std::vector<std::pair<int, int>> keyed;
      // Keyed pixels are collected before the plane is added and tRNS removed, because the key is
      // read from tRNS.
      if (TransparencyMode() == ptmBit) {
        TBitKey key(*this);
        for (int y = 0; y < h->Height; ++y)
          for (int x = 0; x < h->Width; ++x)
            if (key.Matches(*h, x, y)) keyed.emplace_back(x, y);
      }
      h->AddAlphaPlane();
      for (auto [x, y] : keyed) h->AlphaRow(y)[x] = 0;
      // The alpha plane now holds what the mask described.
      h->KeyMask.clear();
      if (trns) FChunks.Remove(trns);  // no longer meaningful with an alpha channel
      break;
    }
    case COLOR_PALETTE: {
      // Example: a 4-bit image with 3 table entries keeps entries 0 to 2, makes 3 to 255 opaque,
      // and gets TableSize 16.
      if (!trns) trns = FChunks.Add<TLtPngLayertRNS>(this, LtChunkName("tRNS"));
      // Entries the table already had keep their transparency.
      const int keep = trns->TableSize;
      for (int i = keep; i < 256; ++i) trns->PaletteValues[static_cast<size_t>(i)] = 255;
      trns->TableSize = 1 << h->BitDepth;
      // A table that is no longer bit transparency makes the mode ptmPartial.
      trns->BitTransparency = false;
      trns->SyncData();
      break;
    }
    default:
      return;
  }
  UpdateTransparentFlag();
  Changed();
}

// --- pixels ----------------------------------------------------------------------------------

uint8_t* TLtPngImage::Scanline(int Row) {
  // Null for a row outside the image, as in the two methods below.
  TLtPngLayerIHDR* h = Header();
  if (!h || !h->HasStore() || Row < 0 || Row >= h->Height) return nullptr;
  return h->StoreRow(Row);
}

uint8_t* TLtPngImage::AlphaScanline(int Row) {
  TLtPngLayerIHDR* h = Header();
  if (!h || !h->HasStore() || Row < 0 || Row >= h->Height) return nullptr;
  // Also null when the image has no alpha plane.
  return h->AlphaRow(Row);
}

uint8_t* TLtPngImage::ExtraScanline(int Row) {
  TLtPngLayerIHDR* h = Header();
  if (!h || !h->HasStore() || Row < 0 || Row >= h->Height) return nullptr;
  return h->ExtraRow(Row);
}

TColor TLtPngImage::Pixels(int X, int Y) const {
  TLtPngLayerIHDR* h = Header();
  // Returns 0 outside the image.
  if (!h || !h->HasStore() || X < 0 || Y < 0 || X >= h->Width || Y >= h->Height) return 0;
  return h->PixelColor(X, Y);
}

void TLtPngImage::SetPixels(int X, int Y, TColor Value) {
  TLtPngLayerIHDR* h = Header();
  if (!h || !h->HasStore() || X < 0 || Y < 0 || X >= h->Width || Y >= h->Height) return;
  h->SetPixelColor(X, Y, Value);
  // Keeps the key mask in step: an entry is set when the new colour equals the transparent colour,
  // which is clNone outside ptmBit.
  if (!h->KeyMask.empty())
    h->KeyMask[static_cast<size_t>(Y) * h->Width + X] = ColorToRGB(Value) == TransparentColor();
}

std::vector<TColor> TLtPngImage::Palette() const {
  std::vector<TColor> out;
  TLtPngLayerIHDR* h = Header();
  // Empty for a 24-bit store; greyscale images give their grey table.
  if (!h || !h->HasStore() || h->StoreBitsPerPixel() == 24) return out;
  for (int i = 0; i < h->ColorCount; ++i) {
    const TLtPngColor& c = h->Colors[static_cast<size_t>(i)];
    out.push_back(RGB(c.Red, c.Green, c.Blue));
  }
  return out;
}

void TLtPngImage::SetPalette(const std::vector<TColor>& Colors) {
  TLtPngLayerIHDR* h = Header();
  // Only indexed images take a palette, and an empty list changes nothing.
  if (!h || !h->HasStore() || h->ColorType != COLOR_PALETTE || Colors.empty()) return;
  const int n = static_cast<int>(std::min<size_t>(Colors.size(), 256));
  std::vector<TLtPngColor> raw;
  // Entries past n are zeroed. The colour table keeps display values, and PLTE gets file values
  // through InverseGamma.
  h->Colors = {};
  for (int i = 0; i < n; ++i) {
    TColor c = ColorToRGB(Colors[static_cast<size_t>(i)]);
    h->Colors[static_cast<size_t>(i)] = {uint8_t(GetBValue(c)), uint8_t(GetGValue(c)),
                                         uint8_t(GetRValue(c)), 0};
    raw.push_back({InverseGamma[static_cast<size_t>(GetBValue(c))],
                   InverseGamma[static_cast<size_t>(GetGValue(c))],
                   InverseGamma[static_cast<size_t>(GetRValue(c))], 0});
  }
  h->ColorCount = n;
  auto* plte = FChunks.ItemFromClass<TLtPngLayerPLTE>();
  if (!plte) plte = FChunks.Add<TLtPngLayerPLTE>(this, LtChunkName("PLTE"));
  plte->SetEntries(raw);
  UpdateTransparentFlag();
  Changed();
}

// Greyscale and indexed images become 8-bit truecolour with alpha when any transparency exists. A
// 16-bit truecolour store is left alone.
void TLtPngImage::ConvertToTruecolour() {
  TLtPngLayerIHDR* h = Header();
  if (!h || !h->HasStore() || h->StoreBitsPerPixel() == 24) return;
  const int w = h->Width, hh = h->Height;
  const bool alpha = TransparencyMode() != ptmNone;
  // Colours and alphas are read before PrepareImageData rebuilds the store for the new format.
  // Keyed pixels get alpha 0 through PixelAlpha.
  std::vector<TColor> colours(static_cast<size_t>(w) * hh);
  std::vector<uint8_t> alphas(alpha ? colours.size() : 0);
  for (int y = 0; y < hh; ++y)
    for (int x = 0; x < w; ++x) {
      colours[static_cast<size_t>(y) * w + x] = h->PixelColor(x, y);
      if (alpha) alphas[static_cast<size_t>(y) * w + x] = PixelAlpha(x, y);
    }
  h->ColorType = alpha ? COLOR_RGBALPHA : COLOR_RGB;
  h->BitDepth = 8;
  if (!h->PrepareImageData()) return;
  for (int y = 0; y < hh; ++y) {
    uint8_t* row = h->StoreRow(y);
    for (int x = 0; x < w; ++x) {
      TColor c = colours[static_cast<size_t>(y) * w + x];
      row[x * 3] = uint8_t(GetBValue(c)), row[x * 3 + 1] = uint8_t(GetGValue(c)),
              row[x * 3 + 2] = uint8_t(GetRValue(c));
    }
    if (alpha)
      std::memcpy(h->AlphaRow(y), alphas.data() + static_cast<size_t>(y) * w,
                  static_cast<size_t>(w));
  }
  // PLTE and tRNS are removed, since the palette, table or key they described now lives in the
  // pixels.
  if (auto* p = FChunks.ItemFromClass<TLtPngLayerPLTE>()) FChunks.Remove(p);
  if (auto* t = FChunks.ItemFromClass<TLtPngLayertRNS>()) FChunks.Remove(t);
  UpdateTransparentFlag();
}

TCanvas* TLtPngImage::Canvas() {
  // Converts first so the header's bitmap can serve as the drawing surface.
  ConvertToTruecolour();
  TLtPngLayerIHDR* h = Header();
  if (h && h->Bitmap()) return h->Bitmap()->Canvas();
  // An empty image still hands out a canvas; drawing on it changes nothing.
  if (!FBlendBuffer) FBlendBuffer = std::make_unique<TBitmap>();
  if (FBlendBuffer->Width() != 0) FBlendBuffer->SetSize(0, 0);
  return FBlendBuffer->Canvas();
}

// --- drawing ---------------------------------------------------------------------------------

void TLtPngImage::Draw(TCanvas* ACanvas, const TRect& Rect) {
  // Draws the whole image into Rect.
  DrawPartial(ACanvas, TRect(0, 0, Width(), Height()), Rect);
}

void TLtPngImage::DrawPartial(TCanvas* ACanvas, const TRect& Source, const TRect& Dest) {
  if (!ACanvas || Empty() || !Header()->HasStore()) return;
  DrawBlended(ACanvas, Normalised(Source), Normalised(Dest));
}

// Every mode goes through the same path: the destination pixels are copied
// into a 32-bit buffer, the image is composed onto it with direct byte
// access, and the buffer is copied back. Opaque pixels replace, keyed
// pixels (ptmBit) are left alone, partial ones are blended.
void TLtPngImage::DrawBlended(TCanvas* ACanvas, TRect S, TRect D) {
  // The path is the same for every transparency mode: opaque pixels replace, keyed pixels are left
  // alone, and partial pixels are blended.
  if (D.IsEmpty() || S.IsEmpty()) return;
  // Only the part of the destination the canvas can show is composed, so a
  // huge or mostly hidden rectangle costs no more than the visible pixels.
  TRect V;
  if (!IntersectRect(V, D, ACanvas->ClipRect())) return;
  const int W = V.Width(), H = V.Height();
  TLtPngLayerIHDR& h = *Header();
  std::vector<int> mapX, mapY;
  // Example: D spans 0 to 200, S spans 0 to 100 and V spans 50 to 150. Then from = 50, W = 100,
  // and mapX[0] is source column 25.
  MapAxis(mapX, D.Width(), S.Left, S.Width(), V.Left - D.Left, W);
  MapAxis(mapY, D.Height(), S.Top, S.Height(), V.Top - D.Top, H);
  // Destination columns whose source column lies inside the image.
  int x0 = 0, x1 = W;
  while (x0 < W && (mapX[static_cast<size_t>(x0)] < 0 || mapX[static_cast<size_t>(x0)] >= h.Width))
    ++x0;
  while (x1 > x0 &&
         (mapX[static_cast<size_t>(x1 - 1)] < 0 || mapX[static_cast<size_t>(x1 - 1)] >= h.Width))
    --x1;
  if (x0 >= x1) return;

  // The buffer is kept between draws and resized only when the visible size changes.
  if (!FBlendBuffer) FBlendBuffer = std::make_unique<TBitmap>();
  TBitmap& buf = *FBlendBuffer;
  if (buf.PixelFormat() != pf32bit) buf.SetPixelFormat(pf32bit);
  if (buf.Width() != W || buf.Height() != H) buf.SetSize(W, H);
  TCanvas* bc = buf.Canvas();
  // The background is copied in so blending and skipped pixels see what was on the canvas.
  BitBlt(bc, 0, 0, W, H, ACanvas, V.Left, V.Top, SRCCOPY);

  const TLtPngTransparencyMode mode = TransparencyMode();
  const bool truecolour = h.StoreBitsPerPixel() == 24;
  const TBitKey key(*this);
  auto* trns = FChunks.ItemFromClass<TLtPngLayertRNS>();
  const bool indexedAlpha = h.ColorType == COLOR_PALETTE && mode == ptmPartial && trns;
  // With equal widths, mapX is consecutive, so the fast path walks pointers.
  const bool oneToOne = D.Width() == S.Width();

  for (int y = 0; y < H; ++y) {
    const int sy = mapY[static_cast<size_t>(y)];
    // Rows outside the image keep the background already in the buffer.
    if (sy < 0 || sy >= h.Height) continue;
    uint8_t* dst = buf.ScanLine(y);
    const uint8_t* src = h.StoreRow(sy);
    const uint8_t* alpha = h.AlphaRow(sy);
    if (truecolour && alpha) {
      if (oneToOne) {
        const int sx0 = mapX[static_cast<size_t>(x0)];
        const uint8_t* s = src + sx0 * 3;
        const uint8_t* a = alpha + sx0;
        uint8_t* d = dst + x0 * 4;
        for (int x = x0; x < x1; ++x, s += 3, ++a, d += 4) {
          const int av = *a;
          // Fully transparent pixels leave the background untouched.
          if (av == 0) continue;
          if (av == 255) {
            d[0] = s[0], d[1] = s[1], d[2] = s[2];
          } else {
            d[0] = Blend(s[0], d[0], av), d[1] = Blend(s[1], d[1], av),
            d[2] = Blend(s[2], d[2], av);
          }
        }
      } else {
        for (int x = x0; x < x1; ++x) {
          const int sx = mapX[static_cast<size_t>(x)];
          const int av = alpha[sx];
          if (av == 0) continue;
          const uint8_t* s = src + sx * 3;
          uint8_t* d = dst + x * 4;
          if (av == 255) {
            d[0] = s[0], d[1] = s[1], d[2] = s[2];
          } else {
            d[0] = Blend(s[0], d[0], av), d[1] = Blend(s[1], d[1], av),
            d[2] = Blend(s[2], d[2], av);
          }
        }
      }
    } else if (truecolour) {
      for (int x = x0; x < x1; ++x) {
        const int sx = mapX[static_cast<size_t>(x)];
        if (key.Active && key.Matches(h, sx, sy)) continue;
        const uint8_t* s = src + sx * 3;
        uint8_t* d = dst + x * 4;
        d[0] = s[0], d[1] = s[1], d[2] = s[2];
      }
    } else {
      // Greyscale and indexed: the colour comes from the table; greyscale
      // with alpha and indexed with a transparency table always blend.
      for (int x = x0; x < x1; ++x) {
        const int sx = mapX[static_cast<size_t>(x)];
        // The colour comes from the header's table for both greyscale and indexed images.
        const int index = h.PixelIndex(sx, sy);
        const TLtPngColor& c = h.Colors[static_cast<size_t>(index)];
        uint8_t* d = dst + x * 4;
        if (alpha || indexedAlpha) {
          // The alpha plane wins when there is one; otherwise the table entry for the pixel's
          // index is used.
          const int av = alpha ? alpha[sx] : trns->PaletteValues[static_cast<size_t>(index)];
          d[0] = Blend(c.Blue, d[0], av), d[1] = Blend(c.Green, d[1], av),
          d[2] = Blend(c.Red, d[2], av);
        } else {
          if (key.Active && key.Matches(h, sx, sy)) continue;
          d[0] = c.Blue, d[1] = c.Green, d[2] = c.Red;
        }
      }
    }
  }
  // The composed buffer replaces the visible part of the canvas.
  BitBlt(ACanvas, V.Left, V.Top, W, H, bc, 0, 0, SRCCOPY);
}

// --- copying ---------------------------------------------------------------------------------

void TLtPngImage::Assign(TPersistent* Source) {
  // A null source clears the image.
  if (!Source) {
    Clear();
    Changed();
    return;
  }
  if (Source == this) return;
  if (auto* png = dynamic_cast<TLtPngImage*>(Source)) {
    AssignPng(*png);
    Changed();
  } else if (auto* bmp = dynamic_cast<TBitmap*>(Source)) {
    AssignBitmap(*bmp);
    Changed();
  } else {
    // Other sources go to the base class.
    TGraphic::Assign(Source);
  }
}

void TLtPngImage::AssignPng(const TLtPngImage& Source) {
  // Settings and both gamma tables are copied so the pixels save exactly as in the source.
  FChunks.Clear();
  FCompressionLevel = Source.FCompressionLevel;
  FFilters = Source.FFilters;
  FMaxIdatSize = Source.FMaxIdatSize;
  FInterlaceMethod = Source.FInterlaceMethod;
  GammaTable = Source.GammaTable;
  InverseGamma = Source.InverseGamma;
  for (int i = 0; i < Source.FChunks.Count(); ++i) {
    const TLtPngLayer* src = Source.FChunks.Item(i);
    // Each chunk is made anew by name and then takes the source layer's content.
    TLtPngLayer* copy = CreateChunkForName(src->Name(), this);
    FChunks.Add(copy);
    copy->Assign(src);
  }
  // A copied header without a store leaves nothing to show, so every chunk is dropped.
  if (TLtPngLayerIHDR* h = Header(); h && !h->HasStore()) FChunks.Clear();
  UpdateTransparentFlag();
}

void TLtPngImage::AssignBitmap(TBitmap& Source) {
  // An empty bitmap leaves the image empty.
  Clear();
  const int w = Source.Width(), hh = Source.Height();
  if (w <= 0 || hh <= 0) return;
  // A 32-bit bitmap whose alpha bytes say something keeps them; plain
  // drawing leaves alpha at 0, which means "no alpha" here.
  bool useAlpha = false;
  // Every row is scanned until one non-zero alpha byte is found.
  if (Source.PixelFormat() == pf32bit)
    for (int y = 0; y < hh && !useAlpha; ++y) {
      const uint8_t* row = Source.ScanLine(y);
      for (int x = 0; x < w; ++x)
        if (row[x * 4 + 3] != 0) {
          useAlpha = true;
          break;
        }
    }
  if (!CreateBlank(useAlpha ? COLOR_RGBALPHA : COLOR_RGB, 8, w, hh)) return;
  TLtPngLayerIHDR* h = Header();
  // Bitmap pixels are blue, green, red, like the store. Alpha is read only when the store has an
  // alpha plane.
  const int bpp = Source.BytesPerPixel();
  for (int y = 0; y < hh; ++y) {
    const uint8_t* s = Source.ScanLine(y);
    uint8_t* d = h->StoreRow(y);
    uint8_t* a = h->AlphaRow(y);
    for (int x = 0; x < w; ++x) {
      d[x * 3] = s[x * bpp], d[x * 3 + 1] = s[x * bpp + 1], d[x * 3 + 2] = s[x * bpp + 2];
      if (a) a[x] = s[x * bpp + 3];
    }
  }
  // tRNS for truecolour holds three 16-bit big-endian samples in the order red, green, blue. Each
  // high byte is 0 and each low byte is the channel, 6 bytes in all.
  if (!useAlpha && Source.Transparent()) {
    // A transparent bitmap's key colour becomes the image's transparent colour.
    TColor key = ColorToRGB(Source.TransparentColor());
    auto* t = FChunks.Add<TLtPngLayertRNS>(this, LtChunkName("tRNS"));
    const int rgb[3] = {GetRValue(key), GetGValue(key), GetBValue(key)};
    for (int c = 0; c < 3; ++c) {
      t->PaletteValues[static_cast<size_t>(c * 2)] = 0;
      t->PaletteValues[static_cast<size_t>(c * 2 + 1)] = static_cast<uint8_t>(rgb[c]);
    }
    t->TableSize = 6;
    t->BitTransparency = true;
    t->SyncData();
  }
  UpdateTransparentFlag();
}

void TLtPngImage::AssignTo(TPersistent* Dest) {
  // Another PNG takes a copy through its own Assign.
  if (auto* png = dynamic_cast<TLtPngImage*>(Dest)) {
    png->Assign(this);
    return;
  }
  auto* bmp = dynamic_cast<TBitmap*>(Dest);
  if (!bmp) {
    TGraphic::AssignTo(Dest);
    return;
  }
  const TLtPngTransparencyMode mode = TransparencyMode();
  // Partial transparency needs alpha, so only a 32-bit bitmap keeps it.
  if (mode == ptmPartial) {
    // Alpha survives as a straight-alpha 32-bit bitmap.
    GetArgb(*bmp);
    bmp->Modified();
    return;
  }
  // Otherwise the bitmap is 24-bit, built through Pixels.
  bmp->SetPixelFormat(pf24bit);
  bmp->SetSize(Width(), Height());
  for (int y = 0; y < Height(); ++y) {
    uint8_t* d = bmp->ScanLine(y);
    for (int x = 0; x < Width(); ++x) {
      TColor c = Pixels(x, y);
      d[x * 3] = uint8_t(GetBValue(c)), d[x * 3 + 1] = uint8_t(GetGValue(c)),
            d[x * 3 + 2] = uint8_t(GetRValue(c));
    }
  }
  // A colour key becomes the bitmap's transparent colour.
  if (mode == ptmBit) {
    bmp->SetTransparentColor(TransparentColor());
    bmp->SetTransparent(true);
  }
  bmp->Modified();
}

void TLtPngImage::GetArgb(TBitmap& Dest) {
  // The bitmap is sized even for an empty image, which gives 0 by 0.
  Dest.SetPixelFormat(pf32bit);
  Dest.SetSize(Width(), Height());
  TLtPngLayerIHDR* h = Header();
  if (!h || !h->HasStore()) return;
  TBitKey key(*this);
  auto* trns = FChunks.ItemFromClass<TLtPngLayertRNS>();
  const bool indexedTable = h->ColorType == COLOR_PALETTE && trns;
  for (int y = 0; y < h->Height; ++y) {
    uint8_t* d = Dest.ScanLine(y);
    const uint8_t* a = h->AlphaRow(y);
    for (int x = 0; x < h->Width; ++x, d += 4) {
      TColor c = h->PixelColor(x, y);
      d[0] = uint8_t(GetBValue(c)), d[1] = uint8_t(GetGValue(c)), d[2] = uint8_t(GetRValue(c));
      // The alpha order matches PixelAlpha: the plane, then the palette table, then the key.
      // Colours are not multiplied by alpha.
      if (a)
        d[3] = a[x];
      else if (indexedTable)
        d[3] = trns->PaletteValues[static_cast<size_t>(h->PixelIndex(x, y))];
      else
        d[3] = key.Active && key.Matches(*h, x, y) ? 0 : 255;
    }
  }
}
