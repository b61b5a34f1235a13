/*
 * Checks the PNG image class against libpng, used as a reference, and against hand-built PNG
 * streams. Chunk streams are assembled with real CRCs and zlib data, loaded through an in-memory
 * stream, and the result is read back as straight RGBA. Expected pixels come from libpng's plain
 * 8-bit decode with the program's own gamma rule applied on top. The sections cover suite
 * conformance, loading rules for damaged or unusual input, gamma handling, transparency modes,
 * drawing with blending and stretching, pixel access and resizing, copies to and from bitmaps, and
 * saving every written format so that both decoders read it back.
 */
#include "skin/LtPngImage.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/gfx/Gdi.h"
#include "platform/os/ResourceTable.h"
#include "tests/support/PngSuite.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// --- building PNG streams by hand ---------------------------------------------------------------

void PutBE32(Bytes& b, uint32_t v) {
  // Emits the high byte first (shifts 24, 16, 8, 0), the byte order PNG uses for lengths, sizes
  // and CRCs.
  for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}

// Writes the data length, the four-byte type, the data, and then the CRC. The length counts the
// data only. When badCrc is set, the lowest CRC bit is flipped so that only the checksum is wrong.
Bytes Chunk(const char* type, const Bytes& data, bool badCrc = false) {
  Bytes b;
  PutBE32(b, static_cast<uint32_t>(data.size()));
  b.insert(b.end(), type, type + 4);
  b.insert(b.end(), data.begin(), data.end());
  // The CRC covers the type and the data: it starts at offset 4, which skips the length field.
  uint32_t crc = static_cast<uint32_t>(crc32(0, b.data() + 4, static_cast<uInt>(data.size() + 4)));
  PutBE32(b, badCrc ? crc ^ 1 : crc);
  return b;
}

// Builds the 13 header bytes: width, height, depth, colour type, compression, filter and
// interlace. Byte 10 is the compression method, which one loading case overwrites.
Bytes Ihdr(uint32_t w, uint32_t h, uint8_t depth, uint8_t colorType, uint8_t interlace = 0) {
  Bytes d;
  PutBE32(d, w);
  PutBE32(d, h);
  d.insert(d.end(), {depth, colorType, 0, 0, interlace});
  return d;
}

// Uses zlib's compress, which produces a zlib-wrapped stream as IDAT data expects. The buffer is
// sized by compressBound and then trimmed. EXPECT is used because ASSERT cannot return from a
// function that returns a value.
Bytes Deflate(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  EXPECT_EQ(compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
  out.resize(size);
  return out;
}

// The fixed eight-byte PNG file signature.
Bytes Signature() {
  return {137, 80, 78, 71, 13, 10, 26, 10};
}

// Joins the parts in order into one stream, such as the signature followed by chunks.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A w x h RGB 8 image whose rows carry filter 0; pixel (x, y) = (x*40, y*40, x+y).
Bytes RgbRows(int w, int h) {
  // Each row starts with filter byte 0. For example, pixel (4, 3) is (160, 120, 7), which a
  // loading test checks. x * 40 wraps at 256 for x of 7 or more.
  Bytes raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    for (int x = 0; x < w; ++x)
      raw.insert(raw.end(), {uint8_t(x * 40), uint8_t(y * 40), uint8_t(x + y)});
  }
  return raw;
}

// Loads from a memory copy of the bytes, so every test goes through LoadFromStream.
void Load(TLtPngImage& img, const Bytes& data) {
  TMemoryStream s(data);
  img.LoadFromStream(s);
}

// Saves to a memory stream and returns the bytes written.
Bytes Save(TLtPngImage& img) {
  TMemoryStream s;
  img.SaveToStream(s);
  return s.Bytes();
}

// --- the reference decoder
// ------------------------------------------------------------------------

struct Rgba {
  int W = 0, H = 0;
  Bytes Px;  // R, G, B, A
  // Holds the raw gAMA value in units of 1/100000, or 0 when the file has no gAMA chunk.
  uint32_t Gamma = 0;
};

// The read position that ReadFn advances over one byte vector.
struct MemReader {
  const Bytes* Data;
  size_t Pos;
};

// A read that would pass the end raises png_error, which longjmps back to the setjmp in
// LibpngDecodeInto. Truncated data therefore gives false instead of reading out of range.
void ReadFn(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<MemReader*>(png_get_io_ptr(png));
  if (r->Pos + n > r->Data->size()) png_error(png, "short");
  std::memcpy(out, r->Data->data() + r->Pos, n);
  r->Pos += n;
}

// Straight 8-bit RGBA as the reference library gives it, without any gamma
// handling of its own; 16-bit samples keep their high byte.
bool LibpngDecodeInto(const Bytes& data, Rgba& out, std::vector<png_bytep>& rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  MemReader reader{&data, 0};
  // On any libpng error, control returns here, the read structures are destroyed and the decode
  // reports failure.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, ReadFn);
  // CRC errors in critical and ancillary chunks both abort the read, so the reference never
  // accepts a damaged file.
  png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  png_read_info(png, info);
  // These transforms give straight 8-bit RGBA. They expand palette, low-depth and tRNS data, keep
  // the high byte of 16-bit samples, turn grey into RGB, and add an opaque alpha where none
  // exists. They also let png_read_image undo Adam7.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  // Applies the transforms to info before the width and height are read.
  png_read_update_info(png, info);
  out.W = static_cast<int>(png_get_image_width(png, info));
  out.H = static_cast<int>(png_get_image_height(png, info));
  png_fixed_point g = 0;
  // The gamma value is only recorded; libpng is never asked to correct for it, so the caller
  // applies GammaRule itself.
  out.Gamma = png_get_gAMA_fixed(png, info, &g) ? static_cast<uint32_t>(g) : 0;
  out.Px.assign(static_cast<size_t>(out.W) * out.H * 4, 0);
  rows.resize(static_cast<size_t>(out.H));
  for (int y = 0; y < out.H; ++y)
    rows[static_cast<size_t>(y)] = out.Px.data() + static_cast<size_t>(y) * out.W * 4;
  // png_read_image writes each row through the pointers set up above, straight into Px.
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// The row-pointer vector lives here because, after a longjmp, non-volatile locals that were
// changed after setjmp in the calling function have indeterminate values.
bool LibpngDecode(const Bytes& data, Rgba& out) {
  std::vector<png_bytep> rows;  // outside the function that calls setjmp
  return LibpngDecodeInto(data, out, rows);
}

// The program's gamma rule: entry i = round(255 * (i/255)^(1 / (g/100000 * 2.2))),
// halves to even; no gAMA (or 0) is the identity.
std::array<uint8_t, 256> GammaRule(uint32_t g) {
  // With g = 100000 the exponent is 1/2.2. Entry 128 is then 255 * 0.50196^0.4545, which is about
  // 186.4 and rounds to 186. That matches the class's table in the gamma test.
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) {
    if (g == 0) {
      t[static_cast<size_t>(i)] = uint8_t(i);
      continue;
    }
    double v = 255.0 * std::pow(i / 255.0, 1.0 / (g / 100000.0 * 2.2));
    double f = std::floor(v), frac = v - f;
    // A fraction above one half rounds up and one below rounds down. An exact half goes to
    // whichever of f and f + 1 is even.
    double r = frac > 0.5 ? f + 1 : frac < 0.5 ? f : (std::fmod(f, 2.0) == 0 ? f : f + 1);
    t[static_cast<size_t>(i)] = uint8_t(r);
  }
  return t;
}

// GetArgb yields 32-bit rows with bytes in B, G, R, A order; they are reordered to R, G, B, A to
// match the reference.
Rgba Ours(TLtPngImage& img) {
  TBitmap argb;
  img.GetArgb(argb);
  Rgba out;
  out.W = argb.Width();
  out.H = argb.Height();
  for (int y = 0; y < out.H; ++y) {
    const uint8_t* p = argb.ScanLine(y);
    for (int x = 0; x < out.W; ++x, p += 4) out.Px.insert(out.Px.end(), {p[2], p[1], p[0], p[3]});
  }
  return out;
}

// First differing pixel as text, or "" when equal.
std::string Compare(const Rgba& want, const Rgba& got) {
  // A size mismatch is reported before any pixels are compared, so the loop only runs when both
  // buffers describe the same geometry.
  if (want.W != got.W || want.H != got.H)
    return "size " + std::to_string(got.W) + "x" + std::to_string(got.H) + " want " +
           std::to_string(want.W) + "x" + std::to_string(want.H);
  for (size_t i = 0; i < want.Px.size(); i += 4)
    if (std::memcmp(&want.Px[i], &got.Px[i], 4) != 0) {
      // Turns the byte offset into a pixel number and then into x and y using the expected width.
      size_t p = i / 4;
      char buf[160];
      std::snprintf(buf, sizeof buf, "pixel (%zu,%zu): got %d,%d,%d,%d want %d,%d,%d,%d",
                    p % size_t(want.W), p / size_t(want.W), got.Px[i], got.Px[i + 1], got.Px[i + 2],
                    got.Px[i + 3], want.Px[i], want.Px[i + 1], want.Px[i + 2], want.Px[i + 3]);
      return buf;
    }
  return "";
}

// A 32-bit canvas filled with one colour.
struct Surface {
  TBitmap Bmp;
  // The default grey (100, 100, 100) is the background that the blending expectations below are
  // computed over.
  explicit Surface(int w, int h, TColor fill = RGB(100, 100, 100)) : Bmp(w, h, pf32bit) {
    Bmp.Fill(fill);
  }
  TCanvas* Canvas() { return Bmp.Canvas(); }
  TColor At(int x, int y) const { return Bmp.GetPixel(x, y); }
};

// A w x h truecolour-with-alpha image from a pixel function.
template <class F>
void MakeRgba(TLtPngImage& img, int w, int h, F pixel) {
  ASSERT_TRUE(img.CreateBlank(COLOR_RGBALPHA, 8, w, h));
  for (int y = 0; y < h; ++y) {
    uint8_t* row = img.Scanline(y);
    uint8_t* a = img.AlphaScanline(y);
    for (int x = 0; x < w; ++x) {
      std::array<int, 4> p = pixel(x, y);  // R, G, B, A
      row[x * 3] = uint8_t(p[2]), row[x * 3 + 1] = uint8_t(p[1]), row[x * 3 + 2] = uint8_t(p[0]);
      a[x] = uint8_t(p[3]);
    }
  }
}

}  // namespace

// --- conformance
// ------------------------------------------------------------------------------------

TEST(LtPngImageSuite, EveryValidImageDecodesLikeTheReferenceAfterOurGamma) {
  auto files = PngSuiteNames(false);
  // More than 140 files guards against an empty or missing suite folder, which would otherwise
  // pass trivially.
  ASSERT_GT(files.size(), 140u);
  for (auto& name : files) {
    SCOPED_TRACE(name);
    Bytes data = PngSuiteBytes(name);
    Rgba want;
    ASSERT_TRUE(LibpngDecode(data, want));
    auto g = GammaRule(want.Gamma);
    for (size_t i = 0; i < want.Px.size(); i += 4)
      for (int c = 0; c < 3; ++c) want.Px[i + c] = g[want.Px[i + c]];
    TLtPngImage img;
    Load(img, data);
    ASSERT_FALSE(img.Empty());
    EXPECT_EQ(Compare(want, Ours(img)), "");
  }
}

TEST(LtPngImageSuite, InterlacedAndPlainFilesGiveTheSamePixels) {
  for (auto& name : PngSuiteNames(false)) {
    // Suite names have 'i' at index 3 for interlaced files and 'n' for plain ones. A pair is
    // compared only when the plain twin exists.
    if (name.size() < 4 || name[3] != 'i') continue;
    std::string plain = name;
    plain[3] = 'n';
    if (!fs::exists(PngSuiteFile(plain))) continue;
    SCOPED_TRACE(name);
    TLtPngImage a, b;
    Load(a, PngSuiteBytes(name));
    Load(b, PngSuiteBytes(plain));
    EXPECT_EQ(Compare(Ours(b), Ours(a)), "");
  }
}

// Damaged files must load without an exception. Damage in the signature, header, colour type or
// depth leaves the image empty, while later damage keeps the header.
TEST(LtPngImageSuite, CorruptFilesLoadQuietlyEmptyOrPartial) {
  struct Case {
    const char* File;
    bool Empty;
  };
  const Case cases[] = {
      {"xs1n0g01.png", true},  {"xs2n0g01.png", true}, {"xs4n0g01.png", true},
      {"xs7n0g01.png", true},  {"xcrn0g04.png", true}, {"xlfn0g04.png", true},  // damaged signature
      {"xhdn0g08.png", true},                                                   // header CRC
      {"xc1n0g08.png", true},  {"xc9n2c08.png", true},                          // colour types
      {"xd0n2c08.png", true},  {"xd3n2c08.png", true}, {"xd9n2c08.png", true},  // bit depths
      {"xcsn0g01.png", false},  // image data CRC: header kept
      {"xdtn0g01.png", false},  // no image data: black image
  };
  auto files = PngSuiteNames(true);
  // The case list must match the suite's corrupt files one for one, so a corrupt file with no case
  // makes this fail.
  EXPECT_EQ(files.size(), std::size(cases));
  for (auto& c : cases) {
    SCOPED_TRACE(c.File);
    TLtPngImage img;
    EXPECT_NO_THROW(Load(img, PngSuiteBytes(c.File)));
    EXPECT_EQ(img.Empty(), c.Empty);
    if (!c.Empty) {
      EXPECT_EQ(img.Width(), 32);
      // A non-null last row shows that the 32 rows were allocated from the header even though the
      // pixel data was bad or absent.
      EXPECT_NE(img.Scanline(31), nullptr);
    }
  }
  TLtPngImage none;
  Load(none, PngSuiteBytes("xdtn0g01.png"));
  // With no image data at all, the allocated pixels read as 0.
  EXPECT_EQ(none.Pixels(5, 5), 0);
}

// --- loading rules
// -----------------------------------------------------------------------------------

TEST(LtPngImageLoad, SignatureAndHeaderRules) {
  const Bytes idat = Chunk("IDAT", Deflate(RgbRows(3, 2)));
  const Bytes iend = Chunk("IEND", {});
  struct Case {
    const char* What;
    Bytes Data;
    bool Empty;
  };
  const Case cases[] = {
      {"no signature", Cat({Chunk("IHDR", Ihdr(3, 2, 8, 2)), idat, iend}), true},
      {"first chunk not IHDR",
       Cat({Signature(), Chunk("tEXt", {'a', 0, 'b'}), Chunk("IHDR", Ihdr(3, 2, 8, 2)), idat,
            iend}),
       true},
      {"short header", Cat({Signature(), Chunk("IHDR", Bytes(12, 0)), idat, iend}), true},
      {"width beyond 65535", Cat({Signature(), Chunk("IHDR", Ihdr(65536, 1, 8, 0)), iend}), true},
      {"too many pixels", Cat({Signature(), Chunk("IHDR", Ihdr(65535, 65535, 1, 0)), iend}), true},
      {"zero width", Cat({Signature(), Chunk("IHDR", Ihdr(0, 5, 8, 0)), iend}), true},
      {"compression method",
       Cat({Signature(),
            Chunk("IHDR",
                  [] {
                    // Sets byte 10, the compression method, to 1 while everything else stays
                    // valid.
                    auto d = Ihdr(3, 2, 8, 2);
                    d[10] = 1;
                    return d;
                  }()),
            idat, iend}),
       true},
      {"interlace method 2", Cat({Signature(), Chunk("IHDR", Ihdr(3, 2, 8, 2, 2)), idat, iend}),
       true},
      {"only the header", Cat({Signature(), Chunk("IHDR", Ihdr(3, 2, 8, 2))}), false},
      {"valid", Cat({Signature(), Chunk("IHDR", Ihdr(3, 2, 8, 2)), idat, iend}), false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.What);
    TLtPngImage img;
    Load(img, c.Data);
    EXPECT_EQ(img.Empty(), c.Empty);
    // An accepted case takes its width of 3 from the header; a rejected case leaves the width at
    // 0.
    EXPECT_EQ(img.Width(), c.Empty ? 0 : 3);
  }
}

// Reading stops at the chunk with the wrong CRC. The list holds IHDR, tEXt and the damaged pHYs,
// and nothing from IDAT or IEND.
TEST(LtPngImageLoad, WrongCrcStopsAtThatChunkKeepingThoseBefore) {
  TLtPngImage img;
  Load(img, Cat({Signature(), Chunk("IHDR", Ihdr(3, 2, 8, 2)), Chunk("tEXt", {'k', 0, 'v'}),
                 Chunk("pHYs", Bytes(9, 1), true), Chunk("IDAT", Deflate(RgbRows(3, 2))),
                 Chunk("IEND", {})}));
  ASSERT_EQ(img.Chunks().Count(), 3);
  EXPECT_EQ(img.Chunks().Item(1)->NameText(), "tEXt");
  EXPECT_EQ(img.Chunks().Item(2)->NameText(), "pHYs");
  EXPECT_EQ(img.Width(), 3);
  // The IDAT came after the damaged chunk and was never read, so the pixels stay 0.
  EXPECT_EQ(img.Pixels(2, 1), 0);  // the image data never came
}

TEST(LtPngImageLoad, ConsecutiveIdatChunksAreOneObjectAndDecodeWhole) {
  Bytes z = Deflate(RgbRows(5, 4));
  // Cuts the one deflate stream into thirds, each carried in its own IDAT chunk.
  size_t a = z.size() / 3, b = 2 * z.size() / 3;
  TLtPngImage img;
  Load(img, Cat({Signature(), Chunk("IHDR", Ihdr(5, 4, 8, 2)),
                 Chunk("IDAT", Bytes(z.begin(), z.begin() + a)),
                 Chunk("IDAT", Bytes(z.begin() + a, z.begin() + b)),
                 Chunk("IDAT", Bytes(z.begin() + b, z.end())), Chunk("tEXt", {'k', 0}),
                 Chunk("IEND", {})}));
  int idats = 0;
  for (int i = 0; i < img.Chunks().Count(); ++i)
    idats += img.Chunks().Item(i)->NameText() == "IDAT";
  // The three adjacent IDAT chunks are kept as one chunk object, so the list is IHDR, IDAT, tEXt,
  // IEND.
  EXPECT_EQ(idats, 1);
  EXPECT_EQ(img.Chunks().Count(), 4);  // IHDR, IDAT, tEXt, IEND
  // (4, 3) is (160, 120, 4 + 3) by RgbRows, the last pixel, so the whole stream across the three
  // chunks was inflated.
  EXPECT_EQ(img.Pixels(4, 3), RGB(160, 120, 7));
  EXPECT_EQ(img.Pixels(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(img.Pixels(1, 2), RGB(40, 80, 3));
}

TEST(LtPngImageLoad, BrokenImageDataGivesThePartDecodedSoFar) {
  Bytes z = Deflate(RgbRows(4, 6));
  // Data interrupted by another chunk: the first part decodes, the rest stays black.
  const size_t cut = z.size() / 2;
  TLtPngImage split;
  Load(split, Cat({Signature(), Chunk("IHDR", Ihdr(4, 6, 8, 2)),
                   Chunk("IDAT", Bytes(z.begin(), z.begin() + cut)), Chunk("tEXt", {'k', 0}),
                   Chunk("IDAT", Bytes(z.begin() + cut, z.end())), Chunk("IEND", {})}));
  EXPECT_EQ(split.Width(), 4);
  // (1, 0) comes from the first half of the stream and decodes as (40, 0, 1). The last row (3, 5)
  // needed the second part, which came after the tEXt, so it stays 0.
  EXPECT_EQ(split.Pixels(1, 0), RGB(40, 0, 1));
  EXPECT_EQ(split.Pixels(3, 5), 0);

  // A damaged deflate stream.
  Bytes bad = z;
  // The XOR starts at byte 2, which leaves the two-byte zlib header intact and damages only the
  // compressed data that follows.
  for (size_t i = 2; i < bad.size(); ++i) bad[i] ^= 0x5A;
  TLtPngImage broken;
  Load(broken,
       Cat({Signature(), Chunk("IHDR", Ihdr(4, 6, 8, 2)), Chunk("IDAT", bad), Chunk("IEND", {})}));
  // The header was valid, so the image keeps its size even though the pixels could not be
  // inflated.
  EXPECT_FALSE(broken.Empty());
  EXPECT_EQ(broken.Pixels(3, 5), 0);
}

TEST(LtPngImageLoad, TruncatedAndDamagedStreamsNeverFault) {
  // Every prefix and a spread of byte flips of real files: no exception,
  // no out-of-bounds access (the sanitizer build watches), sane geometry.
  for (const char* name : {"basn6a16.png", "basi3p04.png", "basi0g01.png", "tbrn2c08.png"}) {
    SCOPED_TRACE(name);
    Bytes data = PngSuiteBytes(name);
    // Tries every seventh prefix, including the empty one. GetArgb runs even on an empty image to
    // exercise that path.
    for (size_t n = 0; n < data.size(); n += 7) {
      TLtPngImage img;
      EXPECT_NO_THROW(Load(img, Bytes(data.begin(), data.begin() + static_cast<ptrdiff_t>(n))));
      // All four files are 32 pixels wide, so any image that loads must have kept the header's
      // width.
      EXPECT_TRUE(img.Empty() || img.Width() == 32);
      TBitmap sink;
      img.GetArgb(sink);
    }
    // A fixed seed makes the three random byte flips per round the same on every run.
    std::mt19937 rng(12345);
    for (int round = 0; round < 300; ++round) {
      Bytes d = data;
      for (int k = 0; k < 3; ++k) d[rng() % d.size()] = static_cast<uint8_t>(rng());
      TLtPngImage img;
      EXPECT_NO_THROW(Load(img, d));
      Surface s(40, 40);
      img.Draw(s.Canvas(), Rect(0, 0, 40, 40));
    }
  }
}

TEST(LtPngImageLoad, ResourceNameMissingLeavesImageAsItWas) {
  TLtPngImage img;
  Load(img, PngSuiteBytes("basn2c08.png"));
  TColor before = img.Pixels(7, 9);
  // An unknown resource name must not clear or alter the image already loaded.
  img.LoadFromResourceName("NoSuchResourceAnywhere");
  EXPECT_EQ(img.Width(), 32);
  EXPECT_EQ(img.Pixels(7, 9), before);
}

TEST(LtPngImageLoad, EveryEmbeddedPngResourceDecodesLikeTheReference) {
  int count = 0;
  // The resource table ends at the entry whose name is null. Only entries typed PNG are checked.
  for (const LtResourceEntry* e = LtEmbeddedResources(); e->name; ++e) {
    if (std::string(e->type) != "PNG") continue;
    SCOPED_TRACE(e->name);
    ++count;
    TLtPngImage img;
    img.LoadFromResourceName(UpperCase(e->name));  // names compare without case
    ASSERT_FALSE(img.Empty());
    Rgba want;
    ASSERT_TRUE(LibpngDecode(Bytes(e->data, e->data + e->size), want));
    auto g = GammaRule(want.Gamma);
    for (size_t i = 0; i < want.Px.size(); i += 4)
      for (int c = 0; c < 3; ++c) want.Px[i + c] = g[want.Px[i + c]];
    EXPECT_EQ(Compare(want, Ours(img)), "");
  }
  // At least one PNG resource must exist, otherwise the loop would prove nothing.
  EXPECT_GT(count, 0);
}

TEST(LtPngImageLoad, InterlacedToolButtonMatchesItsPlainEquivalent) {
  TLtPngImage interlaced;
  interlaced.LoadFromResourceName("TOOLBTN");
  ASSERT_FALSE(interlaced.Empty());
  // The resource is confirmed to be Adam7 before it is rewritten without interlacing and reloaded.
  ASSERT_EQ(interlaced.Header()->InterlaceMethod, 1);
  interlaced.SetInterlaceMethod(imNone);
  TLtPngImage plain;
  Load(plain, Save(interlaced));
  ASSERT_EQ(plain.Header()->InterlaceMethod, 0);
  EXPECT_EQ(Compare(Ours(interlaced), Ours(plain)), "");
}

TEST(LtPngImageLoad, GammaTableFollowsTheFileGamma) {
  TLtPngImage img;
  // With 45455 the exponent 1 / (0.45455 * 2.2) is within rounding of 1. Both this value and 45454
  // must leave the table as the identity.
  img.BuildGamma(45455);
  EXPECT_TRUE(img.GammaIsIdentity());
  img.ResetGamma();
  img.BuildGamma(45454);
  EXPECT_TRUE(img.GammaIsIdentity());
  img.BuildGamma(100000);  // exponent 1/2.2
  // These follow the rule in GammaRule: 64 goes to 136, and 1 goes to about 20.55, which rounds to
  // 21. InverseGamma maps 186 back to 128.
  EXPECT_EQ(img.GammaTable[128], 186);
  EXPECT_EQ(img.GammaTable[64], 136);
  EXPECT_EQ(img.GammaTable[1], 21);
  EXPECT_EQ(img.GammaTable[255], 255);
  EXPECT_EQ(img.InverseGamma[186], 128);
  // Every load starts again from the identity.
  Load(img, Cat({Signature(), Chunk("IHDR", Ihdr(3, 2, 8, 2)),
                 Chunk("IDAT", Deflate(RgbRows(3, 2))), Chunk("IEND", {})}));
  // A file without gAMA must leave the identity table, even though BuildGamma(100000) had filled
  // it before.
  EXPECT_FALSE(img.Empty());
  EXPECT_TRUE(img.GammaIsIdentity());
}

// Found by fuzzing: a colour the gamma table does not produce was saved through a stale inverse
// entry, and came back far brighter (an indexed image without a palette under gAMA 1.0 shows
// the stand-in colour cube; its blue 51 came back as 123). It now saves as its nearest neighbour,
// and saving again changes nothing.
TEST(LtPngImageSave, ColoursOutsideTheGammaTableSaveAsTheirNearestNeighbour) {
  const Bytes gamma1 = {0x00, 0x01, 0x86, 0xA0};  // 100000: exponent 1/2.2
  TLtPngImage noPalette;
  // This is an indexed image with no PLTE chunk. The row holds filter 0 followed by indices 1 and
  // 7, and index 1 reads as (0, 0, 51).
  Load(noPalette, Cat({Signature(), Chunk("IHDR", Ihdr(2, 1, 8, 3)), Chunk("gAMA", gamma1),
                       Chunk("IDAT", Deflate({0, 1, 7})), Chunk("IEND", {})}));
  ASSERT_EQ(noPalette.Pixels(0, 0), RGB(0, 0, 51));
  TLtPngImage recoloured;
  Load(recoloured, Cat({Signature(), Chunk("IHDR", Ihdr(2, 1, 8, 2)), Chunk("gAMA", gamma1),
                        Chunk("IDAT", Deflate(RgbRows(2, 1))), Chunk("IEND", {})}));
  // Under this table, outputs jump from 0 for input 0 to 21 for input 1. The values 16 and 5 fall
  // in that gap, so no table entry produces them.
  recoloured.SetPixels(0, 0, RGB(16, 51, 5));
  recoloured.SetPixels(1, 0, RGB(186, 136, 21));  // values the table produces

  // Each image is saved and reloaded twice. The first reload may move a channel by up to 10, and
  // the second must match the first exactly.
  for (TLtPngImage* img : {&noPalette, &recoloured}) {
    TLtPngImage back, again;
    Load(back, Save(*img));
    Load(again, Save(back));
    for (int x = 0; x < 2; ++x) {
      const TColor a = img->Pixels(x, 0), b = back.Pixels(x, 0);
      // The widest gap of this table is 21 (between 0 and 21): half of it at most.
      EXPECT_NEAR(GetRValue(a), GetRValue(b), 10) << x;
      EXPECT_NEAR(GetGValue(a), GetGValue(b), 10) << x;
      EXPECT_NEAR(GetBValue(a), GetBValue(b), 10) << x;
      EXPECT_EQ(again.Pixels(x, 0), b) << x;
    }
  }
  // Values the table does produce must come back unchanged.
  EXPECT_EQ(recoloured.Pixels(1, 0), RGB(186, 136, 21));
  TLtPngImage back;
  Load(back, Save(recoloured));
  EXPECT_EQ(back.Pixels(1, 0), RGB(186, 136, 21));
}

// Found by fuzzing: a second gAMA after the image data rebuilt the gamma table the pixels had not
// been decoded with, and the save wrote every colour through that table (grey 72 came back as
// 255). Only the first gAMA before the data counts; the others are dropped like any out-of-place
// chunk.
TEST(LtPngImageLoad, OnlyTheFirstGammaBeforeTheDataCounts) {
  const Bytes gamma1 = {0x00, 0x01, 0x86, 0xA0};      // 100000: exponent 1/2.2
  const Bytes gammaOther = {0xAE, 0x43, 0x6C, 0x82};  // what the fuzzer put after the data
  const Bytes idat = Chunk("IDAT", Deflate(RgbRows(3, 2)));
  TLtPngImage plain, late, twice;
  Load(plain, Cat({Signature(), Chunk("IHDR", Ihdr(3, 2, 8, 2)), Chunk("gAMA", gamma1), idat,
                   Chunk("IEND", {})}));
  Load(late, Cat({Signature(), Chunk("IHDR", Ihdr(3, 2, 8, 2)), Chunk("gAMA", gamma1), idat,
                  Chunk("gAMA", gammaOther), Chunk("IEND", {})}));
  Load(twice, Cat({Signature(), Chunk("IHDR", Ihdr(3, 2, 8, 2)), Chunk("gAMA", gamma1),
                   Chunk("gAMA", gammaOther), idat, Chunk("IEND", {})}));
  for (TLtPngImage* img : {&late, &twice}) {
    // A later gAMA, whether it comes after IDAT or as a second one before it, must leave the table
    // equal to the one built from the first gAMA alone.
    EXPECT_EQ(img->GammaTable, plain.GammaTable);
    TLtPngImage back;
    Load(back, Save(*img));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(img->Pixels(x, y), plain.Pixels(x, y)) << x << "," << y;
        EXPECT_EQ(back.Pixels(x, y), plain.Pixels(x, y)) << x << "," << y;
      }
  }
}

// --- transparency
// -------------------------------------------------------------------------------------

TEST(LtPngImageTransparency, ModesByColourTypeAndTable) {
  struct Case {
    const char* File;
    TLtPngTransparencyMode Mode;
  };
  const Case cases[] = {
      {"basn2c08.png", ptmNone},    {"basn0g04.png", ptmNone},    {"basn3p08.png", ptmNone},
      {"tbrn2c08.png", ptmBit},     {"tbbn0g04.png", ptmBit},     {"tbbn2c16.png", ptmBit},
      {"tbbn3p08.png", ptmBit},     {"tm3n3p02.png", ptmPartial}, {"basn4a08.png", ptmPartial},
      {"basn6a16.png", ptmPartial},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.File);
    TLtPngImage img;
    Load(img, PngSuiteBytes(c.File));
    EXPECT_EQ(img.TransparencyMode(), c.Mode);
    // Transparent() is true exactly when the mode is not ptmNone.
    EXPECT_EQ(img.Transparent(), c.Mode != ptmNone);
  }
}

TEST(LtPngImageTransparency, IndexedWithOneClearEntryIsBitTransparent) {
  // 2 x 1, palette red / green, entry 1 fully transparent.
  Bytes raw = {0, 0, 1};
  TLtPngImage img;
  Load(img,
       Cat({Signature(), Chunk("IHDR", Ihdr(2, 1, 8, 3)), Chunk("PLTE", {255, 0, 0, 0, 255, 0}),
            Chunk("tRNS", {255, 0}), Chunk("IDAT", Deflate(raw)), Chunk("IEND", {})}));
  // Every tRNS entry is either 0 or 255, so a mask is enough. The entry at 0 makes green the
  // transparent colour.
  EXPECT_EQ(img.TransparencyMode(), ptmBit);
  EXPECT_EQ(img.TransparentColor(), RGB(0, 255, 0));
  Surface s(2, 1);
  img.Draw(s.Canvas(), Rect(0, 0, 2, 1));
  EXPECT_EQ(s.At(0, 0), RGB(255, 0, 0));
  // The green pixel is masked, so the grey background shows through unchanged.
  EXPECT_EQ(s.At(1, 0), RGB(100, 100, 100));

  // One half-transparent entry needs blending, not masking.
  TLtPngImage half;
  Load(half,
       Cat({Signature(), Chunk("IHDR", Ihdr(2, 1, 8, 3)), Chunk("PLTE", {255, 0, 0, 0, 255, 0}),
            Chunk("tRNS", {255, 128}), Chunk("IDAT", Deflate(raw)), Chunk("IEND", {})}));
  // Any entry between 0 and 255 makes the mode ptmPartial.
  EXPECT_EQ(half.TransparencyMode(), ptmPartial);
}

TEST(LtPngImageTransparency, TruecolourKeyIsTheTransparentColour) {
  TLtPngImage img;
  Load(img, PngSuiteBytes("tbrn2c08.png"));
  ASSERT_EQ(img.TransparencyMode(), ptmBit);
  int keyed = 0;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x)
      if (img.IsTransparentPixel(x, y)) {
        ++keyed;
        // A keyed pixel must hold exactly the tRNS colour.
        EXPECT_EQ(img.Pixels(x, y), img.TransparentColor());
      }
  EXPECT_GT(keyed, 0);
  // Drawing leaves exactly the keyed pixels alone.
  Surface s(32, 32, RGB(1, 2, 3));
  img.Draw(s.Canvas(), Rect(0, 0, 32, 32));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      EXPECT_EQ(s.At(x, y), img.IsTransparentPixel(x, y) ? RGB(1, 2, 3) : img.Pixels(x, y));
}

TEST(LtPngImageTransparency, CreateAlphaGivesOpaqueAlphaAndKeepsKeyedPixelsClear) {
  TLtPngImage plain;
  Load(plain, PngSuiteBytes("basn2c08.png"));
  ASSERT_EQ(plain.TransparencyMode(), ptmNone);
  ASSERT_EQ(plain.AlphaScanline(0), nullptr);
  TColor before = plain.Pixels(3, 4);
  // CreateAlpha turns a fully opaque image into ptmPartial with an alpha plane of all 255, and it
  // leaves the colours unchanged.
  plain.CreateAlpha();
  EXPECT_EQ(plain.TransparencyMode(), ptmPartial);
  EXPECT_EQ(plain.Pixels(3, 4), before);
  for (int y = 0; y < 32; ++y) {
    const uint8_t* a = plain.AlphaScanline(y);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(std::all_of(a, a + 32, [](uint8_t v) { return v == 255; }));
  }

  TLtPngImage keyed;
  Load(keyed, PngSuiteBytes("tbrn2c08.png"));
  std::vector<bool> clear;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) clear.push_back(keyed.IsTransparentPixel(x, y));
  keyed.CreateAlpha();
  EXPECT_EQ(keyed.TransparencyMode(), ptmPartial);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      EXPECT_EQ(keyed.AlphaScanline(y)[x], clear[size_t(y * 32 + x)] ? 0 : 255);

  TLtPngImage indexed;
  Load(indexed, PngSuiteBytes("basn3p04.png"));
  indexed.CreateAlpha();
  EXPECT_EQ(indexed.TransparencyMode(), ptmPartial);
  auto* t = indexed.Chunks().ItemFromClass<TLtPngLayertRNS>();
  ASSERT_NE(t, nullptr);
  // For an indexed image, CreateAlpha adds a tRNS chunk instead of an alpha plane, here with 16
  // bytes, and the pixels stay opaque.
  EXPECT_EQ(t->DataSize(), 16u);
  EXPECT_EQ(indexed.PixelAlpha(10, 10), 255);
}

// --- drawing
// ----------------------------------------------------------------------------------------

TEST(LtPngImageDraw, BlendFormulaAndItsEnds) {
  TLtPngImage img;
  MakeRgba(img, 3, 1, [](int x, int) {
    static const std::array<int, 4> px[3] = {
        {200, 200, 200, 128}, {10, 20, 30, 0}, {10, 20, 30, 255}};
    return px[x];
  });
  Surface s(3, 1);
  img.Draw(s.Canvas(), Rect(0, 0, 3, 1));
  EXPECT_EQ(s.At(0, 0), RGB(150, 150, 150));  // (200*128 + 127*100 + 255) >> 8
  // Alpha 0 leaves the background as it was, and alpha 255 gives the source colour exactly.
  EXPECT_EQ(s.At(1, 0), RGB(100, 100, 100));
  EXPECT_EQ(s.At(2, 0), RGB(10, 20, 30));
}

TEST(LtPngImageDraw, EmptyAndReversedRectangles) {
  TLtPngImage img;
  MakeRgba(img, 4, 4, [](int x, int y) { return std::array<int, 4>{x * 60, y * 60, 9, 255}; });
  Surface none(8, 8);
  // A zero-width rectangle draws nothing.
  img.Draw(none.Canvas(), Rect(2, 2, 2, 6));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(none.At(x, y), RGB(100, 100, 100));
  Surface a(8, 8), b(8, 8);
  img.Draw(a.Canvas(), Rect(1, 2, 5, 6));
  // Swapped corners draw the same as the normalised rectangle.
  img.Draw(b.Canvas(), Rect(5, 6, 1, 2));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(a.At(x, y), b.At(x, y));
  // Device (4, 5) is the fourth column and fourth row of a 4 x 4 area that holds a 4 x 4 source,
  // so it shows source (3, 3), which is (180, 180, 9).
  EXPECT_EQ(a.At(4, 5), RGB(180, 180, 9));
}

TEST(LtPngImageDraw, PartialSourceOneToOneDoubledAndHalved) {
  TLtPngImage img;
  MakeRgba(img, 8, 2, [](int x, int y) { return std::array<int, 4>{x * 30, y * 100, 0, 255}; });
  Surface s(16, 3);
  // Same size: pixel for pixel.
  img.DrawPartial(s.Canvas(), Rect(2, 0, 6, 1), Rect(0, 0, 4, 1));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(s.At(x, 0), RGB((x + 2) * 30, 0, 0));
  // Twice as wide: each source column twice.
  img.DrawPartial(s.Canvas(), Rect(2, 1, 6, 2), Rect(0, 1, 8, 2));
  for (int x = 0; x < 8; ++x) EXPECT_EQ(s.At(x, 1), RGB((2 + x / 2) * 30, 100, 0));
  // Half as wide: every second column, starting with the first.
  img.DrawPartial(s.Canvas(), Rect(0, 0, 8, 1), Rect(0, 2, 4, 3));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(s.At(x, 2), RGB(x * 2 * 30, 0, 0));
  EXPECT_EQ(s.At(4, 2), RGB(100, 100, 100));
}

// For example, with w = 3 the factor f is 0.06, and column 1 shows source column trunc(1 / 0.06) =
// 16, whose red channel is 80.
TEST(LtPngImageDraw, StretchPicksColumnsByTheTruncatedQuotient) {
  // Destination column i shows source column trunc(i / (W / Sw)), the
  // quotient taken in extended precision, for shrinking and growing alike.
  const int sw = 50;
  TLtPngImage img;
  MakeRgba(img, sw, 1, [](int x, int) { return std::array<int, 4>{x * 5, 0, 0, 255}; });
  for (int w = 1; w <= 160; ++w) {
    Surface s(w, 1);
    img.Draw(s.Canvas(), Rect(0, 0, w, 1));
    const long double f = static_cast<long double>(w) / sw;
    for (int i = 0; i < w; ++i) {
      int col = static_cast<int>(std::trunc(static_cast<long double>(i) / f));
      ASSERT_EQ(s.At(i, 0), RGB(col * 5, 0, 0)) << "width " << w << " column " << i;
    }
  }
}

TEST(LtPngImageDraw, HugeDestinationOnlyCostsTheVisiblePart) {
  TLtPngImage img;
  MakeRgba(img, 4, 1, [](int x, int) { return std::array<int, 4>{x * 60, 0, 0, 255}; });
  Surface s(10, 2);
  // 40000 columns per source column: the visible 10 all show column 2.
  EXPECT_NO_THROW(img.Draw(s.Canvas(), Rect(-80000, 0, 80000, 1000000)));
  for (int x = 0; x < 10; ++x) EXPECT_EQ(s.At(x, 1), RGB(120, 0, 0));
}

TEST(LtPngImageDraw, OpaqueImagesHonourTheSourceRectangleToo) {
  TLtPngImage img;
  Load(img, PngSuiteBytes("basn2c08.png"));
  ASSERT_EQ(img.TransparencyMode(), ptmNone);
  Surface s(4, 4);
  // Bounds(10, 12, 4, 4) selects a 4 x 4 source block starting at (10, 12), and it is drawn
  // unscaled.
  img.DrawPartial(s.Canvas(), Bounds(10, 12, 4, 4), Rect(0, 0, 4, 4));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(s.At(x, y), img.Pixels(10 + x, 12 + y));
}

TEST(LtPngImageDraw, GreyAlphaAndIndexedTablesBlendThroughTheColourTable) {
  // Grey with alpha: level 200 at alpha 128 over 100.
  Bytes raw = {0, 200, 128, 200, 0};
  TLtPngImage grey;
  Load(grey, Cat({Signature(), Chunk("IHDR", Ihdr(2, 1, 8, 4)), Chunk("IDAT", Deflate(raw)),
                  Chunk("IEND", {})}));
  Surface s(2, 1);
  grey.Draw(s.Canvas(), Rect(0, 0, 2, 1));
  // (200 * 128 + 127 * 100 + 255) >> 8 = 150, as in the RGBA blend. The second pixel has alpha 0
  // and leaves the background.
  EXPECT_EQ(s.At(0, 0), RGB(150, 150, 150));
  EXPECT_EQ(s.At(1, 0), RGB(100, 100, 100));

  Bytes idx = {0, 0, 1};
  TLtPngImage pal;
  Load(pal,
       Cat({Signature(), Chunk("IHDR", Ihdr(2, 1, 8, 3)), Chunk("PLTE", {200, 0, 0, 0, 0, 200}),
            Chunk("tRNS", {128, 64}), Chunk("IDAT", Deflate(idx)), Chunk("IEND", {})}));
  Surface t(2, 1);
  pal.Draw(t.Canvas(), Rect(0, 0, 2, 1));
  // Entry 0 is (200, 0, 0) at alpha 128. Red blends to 150, while green and blue are (127 * 100 +
  // 255) >> 8 = 50. For entry 1 at alpha 64, the background weight is 255 - 64 = 191.
  EXPECT_EQ(t.At(0, 0), RGB(150, 50, 50));
  EXPECT_EQ(t.At(1, 0),
            RGB((191 * 100 + 255) >> 8, (191 * 100 + 255) >> 8, (200 * 64 + 191 * 100 + 255) >> 8));
}

TEST(LtPngImageDraw, RespectsCanvasOriginAndClip) {
  TLtPngImage img;
  MakeRgba(img, 2, 2, [](int, int) { return std::array<int, 4>{255, 0, 0, 255}; });
  Surface s(6, 6);
  s.Canvas()->SetWindowOrg(-2, -2);  // logical (0,0) is device (2,2)
  // The clip covers logical x 0 and y 0 to 1, so of the 2 x 2 image only device (2, 2) and (2, 3)
  // can be painted.
  s.Canvas()->IntersectClipRect(Rect(0, 0, 1, 2));
  img.Draw(s.Canvas(), Rect(0, 0, 2, 2));
  EXPECT_EQ(s.At(2, 2), RGB(255, 0, 0));
  EXPECT_EQ(s.At(3, 2), RGB(100, 100, 100));  // clipped away
  EXPECT_EQ(s.At(0, 0), RGB(100, 100, 100));
}

// --- pixels, geometry, copies
// ---------------------------------------------------------------------

TEST(LtPngImagePixels, ReadsWritesAndBounds) {
  TLtPngImage img;
  Load(img, PngSuiteBytes("basn3p08.png"));
  // Coordinates outside the image read as 0, and SetPixels outside it does nothing.
  EXPECT_EQ(img.Pixels(-1, 0), 0);
  EXPECT_EQ(img.Pixels(0, 32), 0);
  img.SetPixels(40, 40, clRed);  // ignored
  EXPECT_EQ(img.Scanline(32), nullptr);
  EXPECT_EQ(img.AlphaScanline(0), nullptr);
  auto pal = img.Palette();
  ASSERT_FALSE(pal.empty());
  // On an indexed image, setting a palette colour stores that colour's index, here 5, in the
  // scanline.
  img.SetPixels(1, 1, pal[5]);
  EXPECT_EQ(img.Pixels(1, 1), pal[5]);
  EXPECT_EQ(img.Scanline(1)[1], 5);

  // The canvas needs a colour surface: an indexed image becomes truecolour
  // with the same pixels first, and drawing then lands in the image.
  TColor kept = img.Pixels(20, 20);
  // Asking for a canvas converts the indexed image to RGB and keeps every pixel, so drawing on the
  // canvas changes the image's own data.
  TCanvas* c = img.Canvas();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(img.Header()->ColorType, COLOR_RGB);
  EXPECT_EQ(img.Pixels(20, 20), kept);
  c->FillSolidRect(Rect(0, 0, 4, 4), RGB(9, 8, 7));
  EXPECT_EQ(img.Pixels(3, 3), RGB(9, 8, 7));
  EXPECT_EQ(img.Pixels(20, 20), kept);

  TLtPngImage rgb;
  Load(rgb, PngSuiteBytes("basn2c08.png"));
  rgb.SetPixels(2, 3, RGB(1, 2, 3));
  EXPECT_EQ(rgb.Pixels(2, 3), RGB(1, 2, 3));
  const uint8_t* row = rgb.Scanline(3);
  // Pixel 2 occupies bytes 6 to 8, in blue, green, red order.
  EXPECT_EQ(row[6], 3);  // Blue, Green, Red
  EXPECT_EQ(row[8], 1);
}

TEST(LtPngImagePixels, ResizeKeepsTopLeftAndOpaqueNewAlpha) {
  for (const char* name : {"basn6a08.png", "basn3p02.png", "basn0g01.png", "basn2c16.png"}) {
    SCOPED_TRACE(name);
    TLtPngImage img;
    Load(img, PngSuiteBytes(name));
    Rgba before = Ours(img);
    img.SetWidth(40);
    img.SetHeight(20);
    // A width of 0 and a negative height are ignored, so the size stays 40 x 20.
    img.SetWidth(0);  // ignored
    img.SetHeight(-3);
    ASSERT_EQ(img.Width(), 40);
    ASSERT_EQ(img.Height(), 20);
    Rgba after = Ours(img);
    // The height dropped from 32 to 20 and the width grew from 32 to 40. Source rows 0 to 19 and
    // columns 0 to 31 must be unchanged at the top left.
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 32; ++x)
        ASSERT_EQ(0, std::memcmp(&after.Px[size_t(y * 40 + x) * 4],
                                 &before.Px[size_t(y * 32 + x) * 4], 4));
    if (img.AlphaScanline(0)) {
      // When the image has an alpha plane, columns added by the resize are opaque.
      EXPECT_EQ(img.AlphaScanline(5)[35], 255);
    }
    EXPECT_EQ(Save(img).empty(), false);
  }
}

TEST(LtPngImageCopy, AssignCopiesChunksAndPixelsDeeply) {
  TLtPngImage src;
  Load(src, PngSuiteBytes("tbbn3p08.png"));
  src.SetCompressionLevel(3);
  TLtPngImage copy;
  copy.Assign(&src);
  ASSERT_EQ(copy.Chunks().Count(), src.Chunks().Count());
  for (int i = 0; i < src.Chunks().Count(); ++i) {
    EXPECT_EQ(copy.Chunks().Item(i)->NameText(), src.Chunks().Item(i)->NameText());
    const auto& copied = *copy.Chunks().Item(i);
    const auto& original = *src.Chunks().Item(i);
    // Each copied chunk has the same dynamic class as its source, not just the same name.
    EXPECT_EQ(typeid(copied), typeid(original));
  }
  EXPECT_EQ(copy.CompressionLevel(), 3);
  EXPECT_EQ(copy.TransparencyMode(), src.TransparencyMode());
  EXPECT_EQ(Compare(Ours(src), Ours(copy)), "");
  // Changing the copy's pixel data leaves the source as it was, so the rows are not shared.
  copy.Scanline(0)[0] ^= 0xFF;
  EXPECT_NE(copy.Scanline(0)[0], src.Scanline(0)[0]);

  // Assigning null empties the image and resets its width.
  copy.Assign(nullptr);
  EXPECT_TRUE(copy.Empty());
  EXPECT_EQ(copy.Width(), 0);
}

TEST(LtPngImageCopy, BitmapsBothWays) {
  TBitmap bmp(5, 3, pf24bit);
  bmp.Fill(RGB(10, 20, 30));
  bmp.SetPixel(1, 1, RGB(255, 0, 255));
  TLtPngImage img;
  img.Assign(&bmp);
  EXPECT_EQ(img.Width(), 5);
  // A plain 24-bit bitmap becomes an opaque image.
  EXPECT_EQ(img.TransparencyMode(), ptmNone);
  EXPECT_EQ(img.Pixels(1, 1), RGB(255, 0, 255));
  EXPECT_EQ(img.Pixels(4, 2), RGB(10, 20, 30));

  bmp.SetTransparentColor(RGB(255, 0, 255));
  bmp.SetTransparent(true);
  img.Assign(&bmp);
  // A bitmap with a transparent colour becomes a colour-keyed image, so only (1, 1) is
  // transparent.
  EXPECT_EQ(img.TransparencyMode(), ptmBit);
  EXPECT_TRUE(img.IsTransparentPixel(1, 1));
  EXPECT_FALSE(img.IsTransparentPixel(0, 0));

  TBitmap back;
  // Copying back gives a bitmap that carries the same key colour and the transparent flag.
  img.AssignTo(&back);
  EXPECT_EQ(back.Width(), 5);
  EXPECT_EQ(back.GetPixel(4, 2), RGB(10, 20, 30));
  EXPECT_TRUE(back.Transparent());
  EXPECT_EQ(back.TransparentColor(), RGB(255, 0, 255));

  TLtPngImage alpha;
  MakeRgba(alpha, 2, 1, [](int x, int) { return std::array<int, 4>{50, 60, 70, x ? 10 : 255}; });
  TBitmap argb;
  alpha.AssignTo(&argb);
  EXPECT_EQ(argb.PixelFormat(), pf32bit);
  // Byte 7 is the alpha of pixel 1, at 4 bytes per pixel with alpha at offset 3.
  EXPECT_EQ(argb.ScanLine(0)[7], 10);
  TLtPngImage again;
  again.Assign(&argb);
  EXPECT_EQ(again.TransparencyMode(), ptmPartial);
  // A 32-bit bitmap reads back as ptmPartial with its alpha bytes in the alpha plane.
  EXPECT_EQ(again.AlphaScanline(0)[1], 10);
}

TEST(LtPngImageCopy, RegisteredAsThePngPictureFormat) {
  // The class must be found both by the file extension and by its class name.
  auto g = TPicture::CreateGraphicForExtension("PNG");
  ASSERT_NE(g, nullptr);
  EXPECT_NE(dynamic_cast<TLtPngImage*>(g.get()), nullptr);
  auto byName = TPicture::CreateGraphicForClassName("TLtPngImage");
  EXPECT_NE(dynamic_cast<TLtPngImage*>(byName.get()), nullptr);
}

// --- writing
// ----------------------------------------------------------------------------------------

TEST(LtPngImageSave, EveryWrittenFormatReadsBackInBothDecoders) {
  struct Case {
    uint8_t ColorType, Depth;
    TLtPngInterlace Interlace;
    TLtPngFilters Filters;
  };
  const Case cases[] = {
      {COLOR_RGB, 8, imNone, pngfSub},           {COLOR_RGB, 8, imAdam7, pngfAll},
      {COLOR_RGBALPHA, 8, imNone, pngfAll},      {COLOR_RGBALPHA, 8, imAdam7, pngfPaeth},
      {COLOR_GRAYSCALE, 8, imNone, pngfUp},      {COLOR_GRAYSCALE, 1, imAdam7, pngfAll},
      {COLOR_GRAYSCALE, 2, imNone, pngfAverage}, {COLOR_GRAYSCALEALPHA, 8, imAdam7, pngfAll},
      {COLOR_PALETTE, 8, imNone, pngfAll},       {COLOR_PALETTE, 4, imAdam7, pngfNone},
  };
  std::mt19937 rng(7);
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << int(c.ColorType) << "/" << int(c.Depth) << "/" << c.Interlace);
    for (auto [w, h] : {std::pair{1, 1}, std::pair{13, 7}, std::pair{33, 20}}) {
      TLtPngImage img;
      ASSERT_TRUE(img.CreateBlank(c.ColorType, c.Depth, w, h));
      // Palette and grey images get 1 << depth distinct indices, for example 16 at depth 4. The
      // other colour types take 8-bit samples.
      const int levels =
          c.ColorType == COLOR_PALETTE || c.ColorType == COLOR_GRAYSCALE ? 1 << c.Depth : 256;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // Smooth areas with noise: gives every filter something to do.
          if (c.ColorType == COLOR_RGB || c.ColorType == COLOR_RGBALPHA) {
            img.SetPixels(x, y, RGB(x * 7, y * 11, int(rng() % 256)));
          } else {
            img.Chunks();  // indices directly
            TLtPngLayerIHDR* hd = img.Header();
            // The index is (x + y + a random step from 0 to 2) mod levels: a smooth ramp with
            // noise.
            hd->SetPixelIndex(x, y, int((x + y + rng() % 3) % levels));
          }
          if (uint8_t* a = img.AlphaScanline(y)) a[x] = uint8_t(rng());
        }
      img.SetInterlaceMethod(c.Interlace);
      img.SetFilters(c.Filters);
      // Larger images need more than 300 bytes of data, so they are split over several IDAT
      // chunks.
      img.SetMaxIdatSize(300);  // several IDAT chunks for the larger sizes
      Bytes data = Save(img);
      TLtPngImage back;
      Load(back, data);
      ASSERT_FALSE(back.Empty());
      EXPECT_EQ(back.Header()->InterlaceMethod, c.Interlace == imAdam7 ? 1 : 0);
      // The image must survive the round trip through the class itself, and libpng must also
      // decode the written bytes to the same pixels.
      EXPECT_EQ(Compare(Ours(img), Ours(back)), "");
      Rgba ref;
      ASSERT_TRUE(LibpngDecode(data, ref));
      EXPECT_EQ(Compare(Ours(img), ref), "");
    }
  }
}

TEST(LtPngImageSave, SuiteImagesSurviveARoundTrip) {
  for (const char* name : {"basn3p02.png", "tbbn3p08.png", "tbrn2c08.png", "basn0g16.png",
                           "g25n3p04.png", "ctzn0g04.png", "basi6a16.png"}) {
    SCOPED_TRACE(name);
    TLtPngImage img;
    Load(img, PngSuiteBytes(name));
    Bytes data = Save(img);
    TLtPngImage back;
    Load(back, data);
    // Saving must keep the transparency mode as well as the pixels, and libpng must accept the
    // written stream.
    EXPECT_EQ(back.TransparencyMode(), img.TransparencyMode());
    EXPECT_EQ(Compare(Ours(img), Ours(back)), "");
    Rgba ref;
    EXPECT_TRUE(LibpngDecode(data, ref));
  }
}
