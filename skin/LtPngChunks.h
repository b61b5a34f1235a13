#pragma once
// The chunks a PNG image is made of. An image keeps its chunks in file order;
// each chunk object keeps its raw bytes (so that unknown chunks can be written
// back) and, for the chunks the picture needs, what it decoded from them.
// The header chunk also owns the decoded pixel store.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Classes.h"
#include "platform/gfx/Graphics.h"

class TLtPngImage;

using TLtChunkName = std::array<char, 4>;

constexpr TLtChunkName LtChunkName(const char (&s)[5]) {
  return {s[0], s[1], s[2], s[3]};
}

// Colour types as the file format numbers them.
enum : uint8_t {
  COLOR_GRAYSCALE = 0,
  COLOR_RGB = 2,
  COLOR_PALETTE = 3,
  COLOR_GRAYSCALEALPHA = 4,
  COLOR_RGBALPHA = 6,
};

// Largest image the loader accepts: 65535 on either side, as the format's
// header allows here, and at most this many pixels in all, so that a few
// bytes of hostile header cannot make us reserve gigabytes.
inline constexpr int kLtPngMaxDimension = 65535;
inline constexpr int64_t kLtPngMaxPixels = int64_t(1) << 26;
// Truecolour pixels are kept in a platform bitmap, whose sides are limited.
inline constexpr int kLtPngMaxBitmapSide = 32768;

struct TLtPngColor {
  uint8_t Blue = 0, Green = 0, Red = 0, Reserved = 0;
};

// Any chunk: its type, its raw data and the image it belongs to. Chunk types
// without a class of their own are kept as this, so they survive a save.
class TLtPngLayer : public TObject {
 public:
  explicit TLtPngLayer(TLtPngImage* AOwner) : FOwner(AOwner) {}

  const TLtChunkName& Name() const { return FName; }
  std::string NameText() const { return std::string(FName.data(), 4); }
  const std::vector<uint8_t>& Data() const { return FData; }
  uint32_t DataSize() const { return static_cast<uint32_t>(FData.size()); }
  TLtPngImage* Owner() const { return FOwner; }

  // Reads Size bytes of data and the CRC behind them. True only when the
  // CRC matches and the chunk's own checks pass; never raises for bad data.
  virtual bool LoadFromStream(TStream& Stream, const TLtChunkName& ChunkName, uint32_t Size);
  // Writes the whole chunk: length, type, data, CRC.
  virtual bool SaveToStream(TStream& Stream);
  // Takes over another chunk of the same class.
  virtual void Assign(const TLtPngLayer* Source);

  void SetName(const TLtChunkName& AName) { FName = AName; }

 protected:
  // The common part of a load: data plus CRC check.
  bool ReadData(TStream& Stream, const TLtChunkName& ChunkName, uint32_t Size);
  static bool WriteChunk(TStream& Stream, const TLtChunkName& Name, const uint8_t* Data,
                         size_t Size);

  TLtChunkName FName{};
  std::vector<uint8_t> FData;
  TLtPngImage* FOwner;
};

// IHDR: the image's geometry and, once loaded, its pixel store.
//
// The store keeps the colour bytes the way a device-independent bitmap does:
// rows padded to a multiple of 4 bytes; truecolour as Blue, Green, Red;
// greyscale and indexed images as 1, 4 or 8 bit indices into a colour table
// (2-bit samples widen to 4 bits, 16-bit ones keep their high byte here and
// their low byte in an extra plane of the same layout). Images with an alpha
// channel add an alpha plane of Width x Height bytes, top row first.
// Row 0 is the top row everywhere.
class TLtPngLayerIHDR : public TLtPngLayer {
 public:
  explicit TLtPngLayerIHDR(TLtPngImage* AOwner);
  ~TLtPngLayerIHDR() override;

  bool LoadFromStream(TStream& Stream, const TLtChunkName& ChunkName, uint32_t Size) override;
  bool SaveToStream(TStream& Stream) override;
  void Assign(const TLtPngLayer* Source) override;

  int Width = 0;
  int Height = 0;
  uint8_t BitDepth = 0;
  uint8_t ColorType = 0;
  uint8_t CompressionMethod = 0;
  uint8_t FilterMethod = 0;
  uint8_t InterlaceMethod = 0;

  // (Re)builds a zeroed store for the current fields; false when the
  // fields do not describe a valid image or it would be too large.
  bool PrepareImageData();
  bool HasStore() const;
  // 24, 8, 4 or 1.
  int StoreBitsPerPixel() const { return FStoreBpp; }
  int StoreStride() const { return FStride; }
  uint8_t* StoreRow(int Row) { return FStoreBits + static_cast<size_t>(Row) * FStride; }
  const uint8_t* StoreRow(int Row) const { return FStoreBits + static_cast<size_t>(Row) * FStride; }
  // Null unless the bit depth is 16.
  uint8_t* ExtraRow(int Row) {
    return FExtra.empty() ? nullptr : FExtra.data() + static_cast<size_t>(Row) * FStride;
  }
  // Null unless the colour type carries alpha (4 and 6).
  uint8_t* AlphaRow(int Row) {
    return FAlpha.empty() ? nullptr : FAlpha.data() + static_cast<size_t>(Row) * Width;
  }
  const uint8_t* AlphaRow(int Row) const {
    return FAlpha.empty() ? nullptr : FAlpha.data() + static_cast<size_t>(Row) * Width;
  }
  bool HasAlpha() const { return !FAlpha.empty(); }

  // Truecolour images with a colour key: 1 for each pixel whose file value
  // was the key. Gamma correction can make other pixels look like the key in
  // the store, so the decision is made on the file's own values. Empty when
  // the key was not known while decoding (then the store colours decide).
  std::vector<uint8_t> KeyMask;

  // Colour table of greyscale and indexed stores.
  std::array<TLtPngColor, 256> Colors{};
  int ColorCount = 0;
  // Fills the grey ramp (greyscale) or the halftone table (indexed, until
  // PLTE arrives), through the image's gamma table.
  void BuildDefaultColors();

  // The colour bitmap behind truecolour stores; the canvas of the image
  // draws into it. Null for indexed stores.
  TBitmap* Bitmap() const { return FBitmap.get(); }

  // Reads the colour of one pixel (inside the image).
  TColor PixelColor(int X, int Y) const;
  void SetPixelColor(int X, int Y, TColor Color);
  // The store's index at (X, Y) for indexed stores.
  int PixelIndex(int X, int Y) const;
  void SetPixelIndex(int X, int Y, int Index);
  // Grows or shrinks the store, keeping the top-left pixels; new alpha is opaque.
  void Resize(int NewWidth, int NewHeight);
  // Gives the store an opaque alpha plane (colour type 0 -> 4, 2 -> 6).
  void AddAlphaPlane();
  void FreeImageData();

 private:
  friend class TLtPngLayerIDAT;
  std::unique_ptr<TBitmap> FBitmap;  // truecolour stores
  std::vector<uint8_t> FIndexed;     // indexed stores
  uint8_t* FStoreBits = nullptr;
  int FStride = 0;
  int FStoreBpp = 0;
  std::vector<uint8_t> FExtra;
  std::vector<uint8_t> FAlpha;
};

// PLTE: up to 256 entries; they become the store's colour table.
class TLtPngLayerPLTE : public TLtPngLayer {
 public:
  using TLtPngLayer::TLtPngLayer;
  bool LoadFromStream(TStream& Stream, const TLtChunkName& ChunkName, uint32_t Size) override;
  void Assign(const TLtPngLayer* Source) override;
  int Count() const { return static_cast<int>(FData.size() / 3); }
  // Copies the entries (through the image's gamma table) into the store.
  void ApplyToHeader() const;
  // Replaces the entries (raw, before gamma) and the chunk bytes.
  void SetEntries(const std::vector<TLtPngColor>& Entries);
};

// IDAT: its load decodes the image data (this and the following IDAT
// chunks) into the header's store; its save encodes the store.
class TLtPngLayerIDAT : public TLtPngLayer {
 public:
  using TLtPngLayer::TLtPngLayer;
  bool LoadFromStream(TStream& Stream, const TLtChunkName& ChunkName, uint32_t Size) override;
  bool SaveToStream(TStream& Stream) override;
};

// tRNS: the transparency table (indexed) or the one transparent grey or
// colour value (greyscale, truecolour) in its first bytes.
class TLtPngLayertRNS : public TLtPngLayer {
 public:
  explicit TLtPngLayertRNS(TLtPngImage* AOwner);
  bool LoadFromStream(TStream& Stream, const TLtChunkName& ChunkName, uint32_t Size) override;
  bool SaveToStream(TStream& Stream) override;
  void Assign(const TLtPngLayer* Source) override;

  std::array<uint8_t, 256> PaletteValues;
  // Set when exactly one pixel value is fully transparent and everything
  // else opaque: greyscale and truecolour always, indexed when one entry is 0
  // and all the others 255.
  bool BitTransparency = false;
  // How many table entries the chunk holds (written back on save).
  int TableSize = 0;

  // The transparent sample values of greyscale (Values[0]) and truecolour
  // (Red, Green, Blue) images, at full precision.
  uint16_t Sample(int Index) const;
  // The colour that the bit-transparent pixels have in the store.
  TColor TransparentColor() const;
  // Makes it an all-opaque table of 256 entries (see TLtPngImage::CreateAlpha).
  void SetOpaqueTable(int Entries);
  // The raw bytes from the table, for saving.
  void SyncData();
};

// gAMA: the file's gamma (1/100000 units); builds the image's gamma table.
class TLtPngLayergAMA : public TLtPngLayer {
 public:
  using TLtPngLayer::TLtPngLayer;
  bool LoadFromStream(TStream& Stream, const TLtChunkName& ChunkName, uint32_t Size) override;
  uint32_t Gamma() const;
};

// pHYs: physical pixel size; kept, not used for drawing.
class TLtPngLayerpHYs : public TLtPngLayer {
 public:
  using TLtPngLayer::TLtPngLayer;
  bool LoadFromStream(TStream& Stream, const TLtChunkName& ChunkName, uint32_t Size) override;
  uint32_t PPUnitX = 0, PPUnitY = 0;
  uint8_t UnitType = 0;
};

// tIME: last modification time; kept, not used.
class TLtPngLayertIME : public TLtPngLayer {
 public:
  using TLtPngLayer::TLtPngLayer;
  bool LoadFromStream(TStream& Stream, const TLtChunkName& ChunkName, uint32_t Size) override;
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};

// tEXt: a keyword and its text (Latin-1 in the file, UTF-8 here).
class TLtPngLayertEXt : public TLtPngLayer {
 public:
  using TLtPngLayer::TLtPngLayer;
  bool LoadFromStream(TStream& Stream, const TLtChunkName& ChunkName, uint32_t Size) override;
  std::string Keyword, Text;
};

// zTXt: a tEXt whose text is deflated.
class TLtPngLayerzTXt : public TLtPngLayertEXt {
 public:
  using TLtPngLayertEXt::TLtPngLayertEXt;
  bool LoadFromStream(TStream& Stream, const TLtChunkName& ChunkName, uint32_t Size) override;
};

class TLtPngLayerIEND : public TLtPngLayer {
 public:
  using TLtPngLayer::TLtPngLayer;
};

// The chunk class registry: a chunk type maps to the class that loads it.
using TLtPngLayerFactory = TLtPngLayer* (*)(TLtPngImage* Owner);
void RegisterChunk(const TLtChunkName& Name, TLtPngLayerFactory Factory);
// A new chunk object of the class registered for Name (TLtPngLayer when none).
TLtPngLayer* CreateChunkForName(const TLtChunkName& Name, TLtPngImage* Owner);

// The chunks of one image, in file order, owned by the list.
class TLtPngList : public TObject {
 public:
  ~TLtPngList() override { Clear(); }
  int Count() const { return static_cast<int>(FItems.size()); }
  TLtPngLayer* Item(int Index) const {
    return Index >= 0 && Index < Count() ? FItems[static_cast<size_t>(Index)].get() : nullptr;
  }
  void Add(TLtPngLayer* Layer) { FItems.emplace_back(Layer); }
  void Insert(int Index, TLtPngLayer* Layer);
  void Remove(TLtPngLayer* Layer);
  // Frees the chunks, the last first.
  void Clear();
  int IndexOf(const TLtPngLayer* Layer) const;

  // The first chunk of class T, or null.
  template <class T>
  T* ItemFromClass() const {
    for (auto& p : FItems)
      if (auto* t = dynamic_cast<T*>(p.get())) return t;
    return nullptr;
  }
  // Creates a chunk of class T (type Name) and puts it where the format
  // wants it: IHDR first, IEND last, PLTE before IDAT, tRNS after PLTE or
  // else before the first IDAT, gAMA before PLTE and IDAT, others before IDAT.
  template <class T>
  T* Add(TLtPngImage* Owner, const TLtChunkName& Name) {
    T* t = new T(Owner);
    t->SetName(Name);
    Insert(PositionFor(Name), t);
    return t;
  }

 private:
  int PositionFor(const TLtChunkName& Name) const;
  std::vector<std::unique_ptr<TLtPngLayer>> FItems;
};

// CRC-32 of a chunk type followed by its data.
uint32_t LtPngChunkCrc(const TLtChunkName& Name, const uint8_t* Data, size_t Size);
