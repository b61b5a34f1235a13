#pragma once
// The PNG picture: every skin image, button glyph and arrow of the program is
// one. It decodes PNG streams (every colour type, bit depth and interlace),
// keeps the pixels in a store the recolouring code can walk row by row, and
// draws itself onto a canvas with per-pixel alpha blending, whole or from a
// source rectangle. It also writes PNG streams.
//
// Malformed data never raises: the image ends up empty (bad signature, bad
// header) or holds what was decoded before the fault.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/gfx/Graphics.h"
#include "skin/LtPngChunks.h"

enum TLtPngTransparencyMode { ptmNone, ptmBit, ptmPartial };

// Row filters of the format, as a set for the writer.
enum TLtPngFilter : unsigned {
  pngfNone = 1,
  pngfSub = 2,
  pngfUp = 4,
  pngfAverage = 8,
  pngfPaeth = 16
};
using TLtPngFilters = unsigned;
inline constexpr TLtPngFilters pngfAll = pngfNone | pngfSub | pngfUp | pngfAverage | pngfPaeth;

enum TLtPngInterlace { imNone, imAdam7 };

class TLtPngImage : public TGraphic {
 public:
  TLtPngImage();
  ~TLtPngImage() override;

  // --- loading and saving ---
  void LoadFromStream(TStream& Stream) override;
  // Loads the embedded resource of that name and type "PNG"; a missing
  // resource leaves the image as it was.
  void LoadFromResourceName(std::string_view Name);
  void SaveToStream(TStream& Stream) override;

  // --- geometry and state ---
  int Width() const override;
  int Height() const override;
  // Resizes keeping the top-left pixels; sizes <= 0 are ignored.
  void SetWidth(int Value) override;
  void SetHeight(int Value) override;
  bool Empty() const override { return FChunks.Count() == 0; }
  void SetTransparent(bool) override {}  // derived from the image data
  TLtPngTransparencyMode TransparencyMode() const;
  // The colour the bit-transparent pixels have (ptmBit images); clNone otherwise.
  TColor TransparentColor() const;
  // True when pixel (X, Y) is the transparent value of a ptmBit image.
  bool IsTransparentPixel(int X, int Y) const;

  // Gives the image an alpha channel: greyscale and truecolour images get
  // an opaque alpha plane, indexed images an all-opaque transparency table.
  void CreateAlpha();

  // --- pixel access (row 0 = top) ---
  // The colour bytes of a row in the store: Blue, Green, Red per pixel for
  // truecolour images, indices for greyscale and indexed ones. Null out of range.
  uint8_t* Scanline(int Row);
  // The row of the alpha plane; null for images without one.
  uint8_t* AlphaScanline(int Row);
  // The low bytes of 16-bit samples, laid out like Scanline; null otherwise.
  uint8_t* ExtraScanline(int Row);
  // Colour at (X, Y); 0 outside the image.
  TColor Pixels(int X, int Y) const;
  // Ignored outside the image. Indexed stores take the nearest table colour.
  void SetPixels(int X, int Y, TColor Value);
  // Alpha at (X, Y) as drawing uses it: the alpha plane, the transparency
  // table of indexed images, 0 for the transparent value of ptmBit images,
  // 255 otherwise (and 0 outside the image).
  uint8_t PixelAlpha(int X, int Y) const;

  // Draws on the pixel store. Greyscale and indexed images are first turned
  // into truecolour ones, since a canvas needs a colour surface.
  TCanvas* Canvas();

  // The colour table of greyscale and indexed stores (empty for truecolour).
  std::vector<TColor> Palette() const;
  // Replaces the colour table of an indexed image (at most 256 entries;
  // the PLTE chunk follows). Ignored for other images.
  void SetPalette(const std::vector<TColor>& Colors);

  // --- drawing ---
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;
  void DrawPartial(TCanvas* ACanvas, const TRect& Source, const TRect& Dest);

  void Assign(TPersistent* Source) override;
  // Copies into another PNG image or a bitmap (size, pixels, and for ptmBit
  // images the transparent colour; ptmPartial images give a 32-bit bitmap
  // with straight alpha).
  void AssignTo(TPersistent* Dest) override;
  void GetArgb(TBitmap& Dest) override;
  std::string ClassName() const override { return "TLtPngImage"; }

  // --- chunks ---
  TLtPngList& Chunks() { return FChunks; }
  const TLtPngList& Chunks() const { return FChunks; }
  // The header chunk (the first chunk); null when empty.
  TLtPngLayerIHDR* Header() const;

  // --- gamma (identity unless a gAMA chunk said otherwise) ---
  std::array<uint8_t, 256> GammaTable;
  std::array<uint8_t, 256> InverseGamma;
  bool GammaIsIdentity() const;
  void ResetGamma();
  // Builds both tables for a file gamma in 1/100000 units (0 is ignored).
  void BuildGamma(uint32_t FileGamma);

  // --- writing defaults ---
  int CompressionLevel() const { return FCompressionLevel; }
  void SetCompressionLevel(int Value);  // clamped to 0..9
  TLtPngFilters Filters() const { return FFilters; }
  // With more than one filter, each row takes the one whose output looks
  // cheapest to compress. An empty set means pngfNone.
  void SetFilters(TLtPngFilters Value) { FFilters = Value ? Value & pngfAll : pngfNone; }
  uint32_t MaxIdatSize() const { return FMaxIdatSize; }
  void SetMaxIdatSize(uint32_t Value);  // clamped to 256..2^31-1
  TLtPngInterlace InterlaceMethod() const { return FInterlaceMethod; }
  void SetInterlaceMethod(TLtPngInterlace Value) { FInterlaceMethod = Value; }

  // Empties the image.
  void Clear();
  // Makes a new, zeroed image (8 bits per sample; BitDepth for greyscale
  // and indexed may be 1, 2, 4 or 8). False (and empty) for bad arguments.
  bool CreateBlank(uint8_t ColorType, uint8_t BitDepth, int AWidth, int AHeight);
  // Call after changing pixels through Scanline to fire OnChange.
  void Modified() { Changed(); }

 private:
  void AssignPng(const TLtPngImage& Source);
  void AssignBitmap(TBitmap& Source);
  void DrawBlended(TCanvas* ACanvas, TRect Source, TRect Dest);
  void UpdateTransparentFlag();
  void ConvertToTruecolour();

  TLtPngList FChunks;
  int FCompressionLevel = 7;
  TLtPngFilters FFilters = pngfSub;
  uint32_t FMaxIdatSize = 65535;
  TLtPngInterlace FInterlaceMethod = imNone;
  std::unique_ptr<TBitmap> FBlendBuffer;
};

// Registers the picture format "png" (done at start-up; calling it again is harmless).
void LtRegisterPngFormat();
