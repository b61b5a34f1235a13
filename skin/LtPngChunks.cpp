/*
 * Reads, checks and writes the chunks of a PNG file and holds its decoded pixels. A name-keyed
 * registry chooses the layer class each chunk name becomes, and unknown names fall back to a plain
 * layer that keeps the raw bytes; every layer reads its bytes through ReadData, which checks the
 * CRC. The IHDR layer owns the pixel store: a 24-bit platform bitmap for colour images, or a
 * word-padded packed index buffer of 1, 4 or 8 bits otherwise, plus a low-byte plane for 16-bit
 * samples, an alpha plane and a colour table. PLTE, gAMA and tRNS reach that header through the
 * owner, so they act on pixels only once IHDR has been loaded, and gAMA rebuilds a table read
 * before it.
 */
#include "skin/LtPngChunks.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "skin/LtPngCodec.h"
#include "skin/LtPngImage.h"

namespace {

uint16_t ReadBE16(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// The sample depths allowed for each colour type; any other pair makes PrepareImageData refuse the
// header.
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

// Bits per pixel of the in-memory store. Colour images, with or without alpha, always use 24.
// Depth 2 is widened to 4, because the packed accessors handle only 1, 4 and 8. Depth 16 is stored
// as 8, with the low bytes kept apart. Greyscale with alpha therefore stores its grey levels as
// indices into the grey table.
int StoreBitsFor(uint8_t colorType, uint8_t depth) {
  if (colorType == COLOR_RGB || colorType == COLOR_RGBALPHA) return 24;
  if (depth == 2) return 4;
  if (depth == 16) return 8;
  return depth;
}

// The registry of chunk classes.
struct TRegistryEntry {
  TLtChunkName Name;
  TLtPngLayerFactory Factory;
};

template <class T>
TLtPngLayer* Make(TLtPngImage* owner) {
  return new T(owner);
}

// Built on first use, so RegisterChunk works whatever the order of static initialisation. Its
// entries can replace any of these factories.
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

// Each Latin-1 byte equals its Unicode code point. Bytes below 0x80 stay single; others become two
// bytes, so 0xE9 becomes C3 A9.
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

// The CRC covers the four name bytes followed by the data, never the length field.
uint32_t LtPngChunkCrc(const TLtChunkName& Name, const uint8_t* Data, size_t Size) {
  uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(Name.data()), 4);
  // zlib takes lengths as uInt; chunk data never exceeds 2^31 - 1 bytes.
  // (A null buffer would make zlib answer its initial value instead.)
  if (Size == 0) return crc;
  return static_cast<uint32_t>(crc32(crc, Data, static_cast<uInt>(Size)));
}

// A name already present has its factory replaced in place, so each name has one entry and the
// first match found by CreateChunkForName is the only one.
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
  // An unknown name gets the base layer, whose SaveToStream writes the kept name and bytes back
  // unchanged.
  return new TLtPngLayer(Owner);
}

// --- the list --------------------------------------------------------------------------------

void TLtPngList::Insert(int Index, TLtPngLayer* Layer) {
  // An out-of-range index is clamped, so a negative one inserts first and anything past Count
  // appends.
  Index = std::clamp(Index, 0, Count());
  FItems.emplace(FItems.begin() + Index, Layer);
}

void TLtPngList::Remove(TLtPngLayer* Layer) {
  // A layer that is not in the list is ignored.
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

// Where a new chunk of Name belongs, so that the list keeps PNG's order. IHDR goes first and IEND
// last. PLTE, or gAMA, goes at an existing PLTE, otherwise before the image data. tRNS goes right
// after PLTE. Anything else goes before IDAT. Example: with IHDR, PLTE, IDAT and IEND at 0..3,
// both a tRNS and a tEXt go to 2; with only IHDR present, a new PLTE goes to 1.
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
    // The max keeps every chunk after IHDR; when there is no IHDR, ihdr is -1 and the bound is 0.
    return std::max(pos, ihdr + 1);
  }
  return std::max(beforeData, ihdr + 1);
}

// --- the common chunk ------------------------------------------------------------------------

bool TLtPngLayer::ReadData(TStream& Stream, const TLtChunkName& ChunkName, uint32_t Size) {
  // Reads Size data bytes and then the four CRC bytes. It fails on an oversized length, a stream
  // that ends early, or a CRC mismatch. FName is set even on failure, and FData holds whatever
  // bytes arrived.
  FName = ChunkName;
  FData.clear();
  if (Size > kLtPngMaxChunkLength) return false;
  // Grow with what actually arrives, so that a huge length in a short
  // stream costs nothing.
  size_t done = 0;
  while (done < Size) {
    size_t piece = std::min<size_t>(Size - done, 1 << 16);
    FData.resize(done + piece);
    size_t got = Stream.Read(FData.data() + done, piece);
    done += got;
    // A short read trims FData to the bytes that came and fails before any CRC is read.
    if (got < piece) {
      FData.resize(done);
      return false;
    }
  }
  uint8_t crc[4];
  if (Stream.Read(crc, 4) != 4) return false;
  // The CRC is compared over the name set above and exactly the bytes kept.
  return LtPngReadBE32(crc) == LtPngChunkCrc(FName, FData.data(), FData.size());
}

bool TLtPngLayer::LoadFromStream(TStream& Stream, const TLtChunkName& ChunkName, uint32_t Size) {
  return ReadData(Stream, ChunkName, Size);
}

// Writes the big-endian length, the name, the data and the CRC of name plus data, then returns
// true; a Size of 0 writes no data bytes.
bool TLtPngLayer::WriteChunk(TStream& Stream, const TLtChunkName& Name, const uint8_t* Data,
                             size_t Size) {
  uint8_t head[8], tail[4];
  LtPngWriteBE32(head, static_cast<uint32_t>(Size));
  std::memcpy(head + 4, Name.data(), 4);
  LtPngWriteBE32(tail, LtPngChunkCrc(Name, Data, Size));
  Stream.WriteBuffer(head, 8);
  if (Size) Stream.WriteBuffer(Data, Size);
  Stream.WriteBuffer(tail, 4);
  return true;
}

bool TLtPngLayer::SaveToStream(TStream& Stream) {
  return WriteChunk(Stream, FName, FData.data(), FData.size());
}

// Copies only the name and the raw bytes; derived layers copy their parsed fields themselves. Null
// and self are ignored.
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
  // Fewer than 13 data bytes is refused. Width and height are checked against kLtPngMaxDimension
  // before they are narrowed to int.
  if (FData.size() < 13) return false;
  const uint8_t* d = FData.data();
  uint32_t w = LtPngReadBE32(d), h = LtPngReadBE32(d + 4);
  if (w > kLtPngMaxDimension || h > kLtPngMaxDimension) return false;
  Width = static_cast<int>(w);
  Height = static_cast<int>(h);
  BitDepth = d[8];
  ColorType = d[9];
  CompressionMethod = d[10];
  FilterMethod = d[11];
  InterlaceMethod = d[12];
  // Only compression 0, filter 0 and interlace 0 or 1 are accepted; colour type and depth are
  // checked by PrepareImageData.
  if (CompressionMethod != 0 || InterlaceMethod > 1 || FilterMethod != 0) return false;
  return PrepareImageData();
}

// Allocates the store for the current fields after dropping any previous one, so on every refusal
// the header is left with no store and HasStore is false. The checks are dimensions, then the
// pixel count in 64 bits, then the depth for the colour type, then the bitmap side limit for
// 24-bit stores.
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
      // Rows are padded to whole 32-bit words. Width 10 at 4 bits is 40 bits; (40 + 31) / 32 = 2
      // words gives a stride of 8 bytes.
      FStride = static_cast<int>(((static_cast<int64_t>(Width) * FStoreBpp + 31) / 32) * 4);
      FIndexed.assign(static_cast<size_t>(FStride) * Height, 0);
      FStoreBits = FIndexed.data();
    }
    // The low-byte plane has the store's stride and row count, so each low byte sits at the same
    // offset as its high byte.
    if (BitDepth == 16) FExtra.assign(static_cast<size_t>(FStride) * Height, 0);
    // Alpha is one unpadded byte per pixel, whatever the store depth.
    if (ColorType == COLOR_GRAYSCALEALPHA || ColorType == COLOR_RGBALPHA)
      FAlpha.assign(static_cast<size_t>(Width) * Height, 0);
  } catch (const std::bad_alloc&) {
    // Either kind of allocation failure leaves no half-built store.
    FreeImageData();
    return false;
  } catch (const EOutOfResources&) {
    FreeImageData();
    return false;
  }
  // The colour table is refilled for the new type, so a palette read earlier must be applied
  // again; gAMA does that.
  BuildDefaultColors();
  return true;
}

bool TLtPngLayerIHDR::HasStore() const {
  return FStoreBits != nullptr;
}

// Empties every plane, releasing its capacity, and zeroes the stride, the depth and the colour
// table; HasStore then reports false.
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
  // Without an owner there is no gamma table, and levels are used as computed.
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
    // ColorCount is the number of indices the depth can address, so depth 1 counts 2 of the 256
    // filled entries.
    ColorCount = std::min(256, 1 << BitDepth);
  }
}

// Reads the index at X from row Y, most significant bits first. At 4 bits, even X is the high
// nibble; at 1 bit, X 0 is bit 7. Any other store depth answers 0. X and Y must lie inside the
// image.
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

// Writes only the bits of X, masking Index to the field width, so the neighbours that share the
// byte are kept; Index 0x1F at 4 bits stores 0xF.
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

// A colour store yields its Blue, Green, Red bytes directly. An indexed store goes through the
// colour table, so greyscale and palette pixels come back gamma-corrected.
TColor TLtPngLayerIHDR::PixelColor(int X, int Y) const {
  if (FStoreBpp == 24) {
    const uint8_t* p = StoreRow(Y) + X * 3;
    return RGB(p[2], p[1], p[0]);
  }
  const TLtPngColor& c = Colors[static_cast<size_t>(PixelIndex(X, Y))];
  return RGB(c.Red, c.Green, c.Blue);
}

// A colour store takes the bytes directly and clears the pixel's low bytes, so a 16-bit image
// holds exactly the set value. An indexed store picks the nearest table entry by squared distance,
// the lowest index on a tie, among the entries its depth can address.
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

// Changes the dimensions while keeping the top-left block of the old pixels. New area gets index
// 0, zero low bytes, a zero key mask and opaque alpha. It does nothing without a store, and
// refuses the sizes PrepareImageData would refuse.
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
  // SetSize has already replaced FStride for colour stores, so oldStride is meaningful only for
  // indexed stores.
  const int oldStride = FStoreBpp == 24 ? 0 : FStride;
  const int newStride =
      FStoreBpp == 24
          ? FStride
          : static_cast<int>(((static_cast<int64_t>(NewWidth) * FStoreBpp + 31) / 32) * 4);
  // Copies the first ch rows from stride os to stride ns into a zeroed plane of NewHeight rows;
  // copyBytes must fit both strides.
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
    // A copied byte can carry bits past the kept width, such as the odd pixel at 4 bits or
    // padding, so every index from cw on is zeroed in every row.
    for (int y = 0; y < NewHeight; ++y)
      for (int x = cw; x < NewWidth; ++x) SetPixelIndex(x, y, 0);
  }
  if (!FExtra.empty()) {
    // For a colour store, the old stride of the low plane is recovered from its size, because
    // FStride already holds the new bitmap's. Three low bytes are copied per kept pixel at 24
    // bits, one at 8.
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
  // The dimensions change last, because the copies above step through old rows by the old Width.
  Width = NewWidth;
  Height = NewHeight;
}

// Turns a greyscale or RGB image that has no alpha into its alpha type, with every pixel opaque.
// Palette images are left alone.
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
  LtPngWriteBE32(d, static_cast<uint32_t>(Width));
  LtPngWriteBE32(d + 4, static_cast<uint32_t>(Height));
  d[8] = BitDepth == 16 ? 8 : BitDepth;
  d[9] = ColorType;
  d[10] = 0;
  d[11] = 0;
  // Interlacing follows the owner's current setting, not the value read; without an owner the
  // image is written non-interlaced.
  d[12] = FOwner && FOwner->InterlaceMethod() == imAdam7 ? 1 : 0;
  return WriteChunk(Stream, LtChunkName("IHDR"), d, 13);
}

// Copies the header fields, builds an empty store of the same shape and copies the source's bytes
// and planes into it. A source without a store, or a failed allocation, leaves this header with
// none.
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
  // The store was built from the source's own fields, so one block of FStride times Height bytes
  // covers it.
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
  // Only whole RGB triples are accepted, at most 256 of them; a header already loaded gets the
  // entries at once.
  if (FData.size() % 3 != 0 || FData.size() / 3 > 256) return false;
  ApplyToHeader();
  return true;
}

// Copies the entries into the header's colour table through the gamma table, reordered to Blue,
// Green, Red, and sets ColorCount to their number. It acts only on a palette header that has a
// store.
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

// Replaces the raw bytes with up to 256 triples in file order, Red, Green, Blue. The header's
// table changes only when ApplyToHeader runs.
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
  // With a header that has a store, the data goes straight to the decoder and FData stays empty.
  // Otherwise the chunk is kept raw, and an oversized length is refused by ReadData.
  if (!h || !h->HasStore() || Size > kLtPngMaxChunkLength) return ReadData(Stream, ChunkName, Size);
  return LtPngReadImageData(Stream, Size, *h, *FOwner);
}

// Encodes the current store rather than any bytes read, and fails when there is no store.
bool TLtPngLayerIDAT::SaveToStream(TStream& Stream) {
  TLtPngLayerIHDR* h = FOwner ? FOwner->Header() : nullptr;
  if (!h || !h->HasStore()) return false;
  return LtPngWriteImageData(Stream, *h, *FOwner);
}

// --- tRNS ----------------------------------------------------------------------------------

TLtPngLayertRNS::TLtPngLayertRNS(TLtPngImage* AOwner) : TLtPngLayer(AOwner) {
  FName = LtChunkName("tRNS");
  // Every entry starts opaque, so a short table leaves the rest opaque.
  PaletteValues.fill(255);
}

bool TLtPngLayertRNS::LoadFromStream(TStream& Stream, const TLtChunkName& ChunkName,
                                     uint32_t Size) {
  // Resets the table first, so a failed read leaves no old transparency behind.
  PaletteValues.fill(255);
  BitTransparency = false;
  TableSize = 0;
  if (!ReadData(Stream, ChunkName, Size)) return false;
  // The raw bytes go into PaletteValues as read, up to 256 of them. For greyscale and RGB they are
  // 16-bit samples that Sample reads back.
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
    // Values 255, 0, 255 can be masked; 255, 128 or 0, 0 need blending.
    BitTransparency = below == 1 && zeros == 1;
  }
  return true;
}

// The Index-th big-endian 16-bit sample of the raw table. It answers 0 once the pair would run
// past the 256 bytes, so Index 128 and above give 0.
uint16_t TLtPngLayertRNS::Sample(int Index) const {
  const size_t i = static_cast<size_t>(Index) * 2;
  if (i + 1 >= PaletteValues.size()) return 0;
  return static_cast<uint16_t>((PaletteValues[i] << 8) | PaletteValues[i + 1]);
}

// The colour to key out. Greyscale looks its sample up in the grey table, RGB passes each sample
// through gamma, and a palette gives its first fully transparent entry. The answer is clNone with
// no store or no such entry.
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

// Makes every entry opaque, clamps TableSize to 0..256 and rewrites FData to match.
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

// Writes from the parsed values, not FData. A palette table is cut to the palette's and the
// header's entry counts. Greyscale and RGB samples are scaled to 8 bits for a 16-bit image.
// Without a header nothing is written and true is returned.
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
        // 0x1234 becomes 0x0012, matching the 8-bit depth that the IHDR layer writes.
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
  // A zero gamma, or a chunk shorter than four bytes, leaves the owner's gamma table as it is.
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
  // The big-endian stored value, as PNG keeps it (gamma times 100000), or 0 when the chunk is
  // short.
  return FData.size() >= 4 ? LtPngReadBE32(FData.data()) : 0;
}

bool TLtPngLayerpHYs::LoadFromStream(TStream& Stream, const TLtChunkName& ChunkName,
                                     uint32_t Size) {
  if (!ReadData(Stream, ChunkName, Size)) return false;
  // A short chunk keeps the earlier field values; tIME below does the same.
  if (FData.size() >= 9) {
    PPUnitX = LtPngReadBE32(FData.data());
    PPUnitY = LtPngReadBE32(FData.data() + 4);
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
  // The keyword runs up to the first zero byte and the text follows it; with no zero byte, the
  // whole chunk is the keyword.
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
  // start is the first deflated byte, after the keyword, its zero and the method byte. A missing
  // method byte, or a method other than 0, leaves the text empty.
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
  // Inflates 4 KiB at a time until the stream ends, fails or reaches kMaxText. The limit is
  // checked between pieces, so the text can exceed it by less than one piece. A stream stopped by
  // the limit or by an error leaves Text empty.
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
