/*
 * Exercises the graphics layer: colour mapping, TBitmap storage and format changes, BMP and DIB
 * reading and writing, exact canvas drawing, clipping and SaveDC, the picture format registry,
 * icons and text. Most checks draw into a white TBitmap and compare it, row by row, with strings
 * produced by Pic through a colour legend. MakeDib and WithFileHeader build DIB and BMP bytes in
 * memory, so the readers can be fed many header variants without files. The format registry is
 * static state shared by all tests: every test that registers a format unregisters it before
 * returning, and the PNG icon test expects no "png" reader at its start.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"

namespace {

// A bitmap as text, one character per pixel, through a colour legend ('?' for anything else).
std::vector<std::string> Pic(const TBitmap& b, const std::map<TColor, char>& legend) {
  // Each pixel is looked up exactly, so a near colour such as a blended or gray pixel shows as '?'
  // and makes the comparison fail visibly.
  std::vector<std::string> rows;
  for (int y = 0; y < b.Height(); ++y) {
    std::string row;
    for (int x = 0; x < b.Width(); ++x) {
      auto it = legend.find(b.GetPixel(x, y));
      row += it == legend.end() ? '?' : it->second;
    }
    rows.push_back(row);
  }
  return rows;
}

const std::map<TColor, char> kLegend = {
    {clWhite, '.'}, {clBlack, '#'}, {clRed, 'r'}, {clBlue, 'b'}, {clLime, 'g'}};

using Rows = std::vector<std::string>;

// --- a small DIB writer for reader tests ---
void Put16(std::vector<uint8_t>& v, uint16_t x) {
  // Little-endian: 0x1234 is written as 0x34, then 0x12.
  v.push_back(x & 0xFF);
  v.push_back(x >> 8);
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  // Little-endian, lowest byte first, the byte order DIB headers use.
  for (int i = 0; i < 4; ++i) v.push_back((x >> (8 * i)) & 0xFF);
}

// Header fields MakeDib writes; the defaults describe a plain 40-byte, 24-bit, bottom-up image.
struct DibLayout {
  int HeaderSize = 40;  // 40, 108 (V4) or 124 (V5)
  int Bpp = 24;
  bool TopDown = false;
  uint32_t Compression = BI_RGB;
  std::vector<uint32_t> Masks;    // R, G, B, A for BI_BITFIELDS
  std::vector<uint32_t> Palette;  // 0x00RRGGBB
};

// Pixels are given top-down as 0x00RRGGBB (or palette indexes for <= 8 bits, or raw values for
// bit-field formats).
std::vector<uint8_t> MakeDib(const DibLayout& s, int w, int h, const std::vector<uint32_t>& px) {
  // Writes the BITMAPINFOHEADER fields in their fixed order: size, width, height, planes, bit
  // count, compression, image size, two resolutions, colours used, colours important.
  std::vector<uint8_t> v;
  Put32(v, s.HeaderSize);
  Put32(v, w);
  // A top-down image has a negative height; -2 cast to uint32_t is 0xFFFFFFFE, which the reader
  // sees as -2 again.
  Put32(v, s.TopDown ? static_cast<uint32_t>(-h) : h);
  Put16(v, 1);
  Put16(v, s.Bpp);
  Put32(v, s.Compression);
  // Image size is left 0, so the length of the bits has to come from width, height and depth.
  Put32(v, 0);
  // 2835 pixels per metre on both axes, roughly 72 dpi.
  Put32(v, 2835);
  Put32(v, 2835);
  // biClrUsed is the number of palette entries actually written, which may exceed what the depth
  // can index.
  Put32(v, static_cast<uint32_t>(s.Palette.size()));
  Put32(v, 0);
  // V4 and V5 headers hold the four masks right after the first 40 bytes; the rest is zero-filled
  // up to 108 or 124 bytes.
  if (s.HeaderSize > 40) {
    for (size_t i = 0; i < 4; ++i) Put32(v, i < s.Masks.size() ? s.Masks[i] : 0);
    while (v.size() < static_cast<size_t>(s.HeaderSize)) v.push_back(0);
  } else if (s.Compression == BI_BITFIELDS) {
    // A 40-byte header with BI_BITFIELDS is followed by three masks before any colour table, so
    // Masks needs at least three entries here.
    for (size_t i = 0; i < 3; ++i) Put32(v, s.Masks[i]);
  }
  // Put32 of 0x00RRGGBB yields B, G, R, 0, the RGBQUAD byte order.
  for (uint32_t c : s.Palette) Put32(v, c);
  // Rows are padded to whole 32-bit words: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3
  // words, 12 bytes; 9 pixels at 1 bit take one word, 4 bytes.
  size_t stride = ((static_cast<size_t>(w) * s.Bpp + 31) / 32) * 4;
  for (int r = 0; r < h; ++r) {
    // r is the order rows appear in the data; bottom-up images store the last picture row first.
    int y = s.TopDown ? r : h - 1 - r;
    std::vector<uint8_t> row(stride, 0);
    for (int x = 0; x < w; ++x) {
      // px is always given top-down, whatever the stored row order.
      uint32_t p = px[static_cast<size_t>(y) * w + x];
      switch (s.Bpp) {
        case 1:
          // Leftmost pixel in the high bit: x = 0 sets bit 7 of byte 0, x = 8 sets bit 7 of byte
          // 1.
          row[x / 8] |= static_cast<uint8_t>((p & 1) << (7 - x % 8));
          break;
        case 4:
          // Even x goes in the high nibble, odd x in the low one.
          row[x / 2] |= static_cast<uint8_t>((p & 15) << (x % 2 ? 0 : 4));
          break;
        case 8:
          row[x] = static_cast<uint8_t>(p);
          break;
        case 16:
          // 16-bit values are raw, written little-endian; their meaning comes from the masks.
          row[x * 2] = p & 0xFF;
          row[x * 2 + 1] = (p >> 8) & 0xFF;
          break;
        case 24:
          // 0x00RRGGBB is stored as B, G, R.
          row[x * 3] = p & 0xFF;
          row[x * 3 + 1] = (p >> 8) & 0xFF;
          row[x * 3 + 2] = (p >> 16) & 0xFF;
          break;
        case 32:
          // All four bytes little-endian, so the top byte of the value lands in the fourth (alpha
          // or reserved) byte.
          for (int k = 0; k < 4; ++k) row[x * 4 + k] = (p >> (8 * k)) & 0xFF;
          break;
      }
    }
    v.insert(v.end(), row.begin(), row.end());
  }
  return v;
}

// Prepends the 14-byte BITMAPFILEHEADER and puts gap bytes of 0xEE between the header plus colour
// table and the bits; a reader that ignored bfOffBits would take the filler as pixels.
std::vector<uint8_t> WithFileHeader(const std::vector<uint8_t>& dib, size_t bitsOffsetInDib,
                                    size_t gap = 0) {
  std::vector<uint8_t> f = {'B', 'M'};
  // bfSize counts the file header, the DIB and the gap.
  Put32(f, static_cast<uint32_t>(14 + dib.size() + gap));
  Put32(f, 0);
  // bfOffBits is measured from the start of the file, so it adds the 14 header bytes and the gap.
  Put32(f, static_cast<uint32_t>(14 + bitsOffsetInDib + gap));
  f.insert(f.end(), dib.begin(), dib.begin() + bitsOffsetInDib);
  f.insert(f.end(), gap, 0xEE);
  f.insert(f.end(), dib.begin() + bitsOffsetInDib, dib.end());
  return f;
}

}  // namespace

// System colour constants resolve to fixed RGB values; a plain RGB passes through, and 0x02123456
// loses its top byte.
TEST(Colors, SystemColoursAndPlainColours) {
  struct {
    TColor In, Out;
  } cases[] = {
      {clBtnFace, RGB(240, 240, 240)},   {clHighlight, RGB(0, 120, 215)},
      {clGrayText, RGB(109, 109, 109)},  {clWindow, clWhite},
      {clBtnShadow, RGB(160, 160, 160)}, {clBtnHighlight, clWhite},
      {clWindowText, clBlack},           {clHighlightText, clWhite},
      {clOlive, RGB(128, 128, 0)},       {clNavy, RGB(0, 0, 128)},
      {RGB(1, 2, 3), RGB(1, 2, 3)},      {0x02123456, 0x123456},
  };
  // On failure the input is streamed in hex, where the system-colour flag byte is readable.
  for (auto& c : cases) EXPECT_EQ(ColorToRGB(c.In), c.Out) << std::hex << c.In;
  EXPECT_EQ(GetRValue(RGB(10, 20, 30)), 10);
  EXPECT_EQ(GetGValue(RGB(10, 20, 30)), 20);
  EXPECT_EQ(GetBValue(RGB(10, 20, 30)), 30);
  TFont f;
  f.SetSize(8);
  // Font sizes and heights convert as at 96 pixels per inch with rounding: 8 * 96 / 72 = 10.67
  // gives -11, and 12 * 72 / 96 = 9.
  EXPECT_EQ(f.Height(), -11);
  f.SetHeight(-12);
  EXPECT_EQ(f.Size(), 9);
}

TEST(Bitmap, StorageLayoutResizeAndFormats) {
  TBitmap b(5, 3, pf24bit);
  EXPECT_EQ(b.RowStride(), 16);  // 15 bytes padded to 16
  EXPECT_EQ(b.ScanLine(1) - b.ScanLine(0), 16);
  b.SetPixel(4, 2, RGB(1, 2, 3));
  b.SetPixel(0, 0, clRed);
  const uint8_t* p = b.ScanLine(2) + 12;  // top-down rows, B,G,R bytes
  EXPECT_EQ(p[0], 3);
  EXPECT_EQ(p[1], 2);
  EXPECT_EQ(p[2], 1);
  // Row 3 of a 3-row bitmap is out of range and throws instead of returning a pointer.
  EXPECT_THROW(b.ScanLine(3), EInvalidGraphicOperation);

  // Growing keeps the top-left content and clears the rest; shrinking cuts.
  b.SetSize(7, 4);
  EXPECT_EQ(b.GetPixel(4, 2), RGB(1, 2, 3));
  EXPECT_EQ(b.GetPixel(0, 0), clRed);
  // The added area is zeroed bytes, which read as black.
  EXPECT_EQ(b.GetPixel(6, 3), clBlack);
  // Shrinking to 1 x 1 keeps only the top-left pixel.
  b.SetSize(1, 1);
  EXPECT_EQ(b.GetPixel(0, 0), clRed);

  // 24 -> 32 keeps colours and leaves alpha 0; 32 -> 24 drops alpha; others store as 24.
  TBitmap c(2, 1, pf24bit);
  c.SetPixel(1, 0, RGB(9, 8, 7));
  c.SetPixelFormat(pf32bit);
  // Two pixels of 4 bytes, 8 bytes a row with no padding needed.
  EXPECT_EQ(c.RowStride(), 8);
  // Pixel 1 starts at byte 4: blue 7 there, red 9 at byte 6, alpha 0 at byte 7.
  EXPECT_EQ(c.ScanLine(0)[4], 7);
  EXPECT_EQ(c.ScanLine(0)[6], 9);
  EXPECT_EQ(c.ScanLine(0)[7], 0);
  // A non-zero alpha before converting again, so the later colour check covers a pixel with alpha
  // set.
  c.ScanLine(0)[7] = 200;
  c.SetPixelFormat(pf8bit);
  EXPECT_EQ(c.PixelFormat(), pf24bit);
  EXPECT_EQ(c.GetPixel(1, 0), RGB(9, 8, 7));

  // The transparent colour follows the bottom-left pixel until fixed.
  TBitmap t(3, 3, pf24bit);
  // With top-down rows the bottom-left pixel of a 3 x 3 bitmap is (0, 2).
  t.Fill(clWhite);
  t.SetPixel(0, 2, clLime);
  EXPECT_EQ(t.TransparentColor(), clLime);
  t.SetTransparentColor(clRed);
  EXPECT_EQ(t.TransparentColor(), clRed);
  // clDefault hands the transparent colour back to the bottom-left pixel.
  t.SetTransparentColor(clDefault);
  EXPECT_EQ(t.TransparentColor(), clLime);
}

TEST(Bitmap, BmpRoundTripKeepsPixels) {
  for (TPixelFormat pf : {pf24bit, pf32bit}) {
    TBitmap b(3, 2, pf);
    const TColor colours[6] = {clRed, clLime, clBlue, RGB(1, 2, 3), clWhite, RGB(250, 128, 7)};
    for (int i = 0; i < 6; ++i) b.SetPixel(i % 3, i / 3, colours[i]);
    if (pf == pf32bit) b.ScanLine(1)[3] = 77;  // alpha travels through 32-bit files
    TMemoryStream m;
    b.SaveToStream(m);
    // 54 is the 14-byte file header plus the 40-byte info header; 3 pixels take 9 bytes padded to
    // 12 at 24 bits and exactly 12 at 32 bits, times 2 rows.
    EXPECT_EQ(m.Size(), 54 + 24);  // both formats: 12-byte rows
    m.SetPosition(0);
    TBitmap r;
    r.LoadFromStream(m);
    ASSERT_EQ(r.Width(), 3);
    ASSERT_EQ(r.Height(), 2);
    EXPECT_EQ(r.PixelFormat(), pf);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r.GetPixel(i % 3, i / 3), colours[i]) << i;
    if (pf == pf32bit) {
      EXPECT_EQ(r.ScanLine(1)[3], 77);
    }
  }
  // Two bitmaps back to back in one stream: each read stops at its own end.
  TBitmap a(1, 1), b(2, 1);
  a.SetPixel(0, 0, clRed);
  b.SetPixel(1, 0, clBlue);
  TMemoryStream m;
  a.SaveToStream(m);
  b.SaveToStream(m);
  m.SetPosition(0);
  TBitmap ra, rb;
  ra.LoadFromStream(m);
  rb.LoadFromStream(m);
  EXPECT_EQ(ra.GetPixel(0, 0), clRed);
  EXPECT_EQ(rb.Width(), 2);
  EXPECT_EQ(rb.GetPixel(1, 0), clBlue);
}

TEST(Bitmap, ReadsEveryDibVariant) {
  // The same 3 x 2 picture (top row red, green, blue; bottom row white, black, red) in many forms.
  const Rows expected = {"rgb", ".#r"};
  // Pixels top-down as 0x00RRGGBB; the two reds make the bottom-right pixel match the top-left.
  const std::vector<uint32_t> rgb = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0xFF0000};
  const std::vector<uint32_t> pal = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000};
  // Palette indexes for the same picture; index 0 is reused for the final red.
  const std::vector<uint32_t> idx = {0, 1, 2, 3, 4, 0};
  struct Case {
    const char* Name;
    DibLayout Layout;
    std::vector<uint32_t> Px;
  } cases[] = {
      {"24 bottom-up", {40, 24, false, BI_RGB, {}, {}}, rgb},
      {"24 top-down", {40, 24, true, BI_RGB, {}, {}}, rgb},
      {"32 bottom-up", {40, 32, false, BI_RGB, {}, {}}, rgb},
      {"8 palette", {40, 8, false, BI_RGB, {}, pal}, idx},
      {"4 palette", {40, 4, true, BI_RGB, {}, pal}, idx},
      {"32 V5 bitfields", {124, 32, false, BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF, 0}, {}}, rgb},
      {"32 info bitfields", {40, 32, false, BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF}, {}}, rgb},
      {"24 V4", {108, 24, false, BI_RGB, {}, {}}, rgb},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> dib = MakeDib(c.Layout, 3, 2, c.Px);
    TBitmap b;
    ASSERT_TRUE(b.LoadFromDib(dib.data(), dib.size())) << c.Name;
    EXPECT_EQ(Pic(b, kLegend), expected) << c.Name;
    // As a file, with a gap between the colour table and the bits that bfOffBits skips.
    size_t bitsAt = dib.size() - ((3 * c.Layout.Bpp + 31) / 32) * 4 * 2;
    std::vector<uint8_t> file = WithFileHeader(dib, bitsAt, 6);
    TMemoryStream m(file);
    TBitmap f;
    f.LoadFromStream(m);
    EXPECT_EQ(Pic(f, kLegend), expected) << c.Name << " (file)";
  }
  // 1-bit: two colours.
  std::vector<uint8_t> mono =
      MakeDib({40, 1, false, BI_RGB, {}, {0x000000, 0xFFFFFF}}, 9, 1, {1, 0, 1, 1, 0, 0, 1, 0, 1});
  TBitmap m1;
  ASSERT_TRUE(m1.LoadFromDib(mono.data(), mono.size()));
  EXPECT_EQ(Pic(m1, kLegend), Rows{".#..##.#."});
  // A colour table longer than the depth can index (found by fuzzing: it was stored past the
  // end of the two-entry palette): the extra entries are skipped, the bits follow them.
  std::vector<uint8_t> longTable =
      MakeDib({40, 1, false, BI_RGB, {}, {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF}}, 9, 1,
              {1, 0, 1, 1, 0, 0, 1, 0, 1});
  TBitmap m2;
  ASSERT_TRUE(m2.LoadFromDib(longTable.data(), longTable.size()));
  EXPECT_EQ(Pic(m2, kLegend), Rows{".#..##.#."});
}

TEST(Bitmap, RejectsBrokenFilesWithoutCrashing) {
  std::vector<uint8_t> good =
      MakeDib({40, 24, false, BI_RGB, {}, {}}, 3, 2, std::vector<uint32_t>(6, 0));
  std::vector<std::vector<uint8_t>> bad;
  bad.push_back({});
  bad.push_back(std::vector<uint8_t>(good.begin(), good.end() - 1));  // truncated bits
  auto huge = good;
  // Bytes 4 to 7 are biWidth, little-endian: 0x7FFFFFFF.
  huge[4] = 0xFF, huge[5] = 0xFF, huge[6] = 0xFF, huge[7] = 0x7F;  // absurd width
  bad.push_back(huge);
  auto rle = good;
  // Offset 16 is the low byte of biCompression; 1 is BI_RLE8.
  rle[16] = 1;  // RLE8
  bad.push_back(rle);
  auto zeroBpp = good;
  // Offset 14 is the low byte of biBitCount; its high byte is already 0, so the depth becomes 0.
  zeroBpp[14] = 0;
  bad.push_back(zeroBpp);
  for (size_t i = 0; i < bad.size(); ++i) {
    TBitmap b(2, 2);
    EXPECT_FALSE(b.LoadFromDib(bad[i].data(), bad[i].size())) << i;
    EXPECT_EQ(b.Width(), 2) << "a failed load leaves the bitmap alone";
  }
  // A stream that starts with 'PK' rather than 'BM'.
  TMemoryStream notBmp(std::vector<uint8_t>{'P', 'K', 3, 4, 0, 0, 0, 0});
  TBitmap b(2, 2);
  // The stream loader throws where LoadFromDib returns false, and it leaves the bitmap empty
  // rather than untouched.
  EXPECT_THROW(b.LoadFromStream(notBmp), EInvalidGraphic);
  EXPECT_TRUE(b.Empty());
}

TEST(Canvas, ShapesAreExact) {
  TBitmap b(7, 6, pf24bit);
  TCanvas* c = b.Canvas();
  struct Case {
    const char* Name;
    std::function<void(TCanvas*)> Draw;
    Rows Expected;
  } cases[] = {
      {"FillRect",
       [](TCanvas* c) {
         c->Brush()->SetColor(clBlack);
         // The right and bottom edges are excluded: Rect(1, 1, 4, 3) covers columns 1 to 3 and
         // rows 1 to 2.
         c->FillRect(Rect(1, 1, 4, 3));
       },
       {".......", ".###...", ".###...", ".......", ".......", "......."}},
      {"FillRect clear brush",
       [](TCanvas* c) {
         c->Brush()->SetStyle(bsClear);
         c->FillRect(Rect(0, 0, 7, 6));
       },
       {".......", ".......", ".......", ".......", ".......", "......."}},
      {"FrameRect",
       [](TCanvas* c) {
         c->Brush()->SetColor(clBlack);
         // FrameRect draws a one-pixel border inside the rectangle in the brush colour, not the
         // pen's.
         c->FrameRect(Rect(1, 1, 6, 5));
       },
       {".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."}},
      {"Rectangle pen + brush",
       [](TCanvas* c) {
         c->Pen()->SetColor(clBlack);
         c->Brush()->SetColor(clRed);
         // The pen outlines, the brush fills the inside; the right and bottom edges are again
         // excluded.
         c->Rectangle(1, 1, 6, 5);
       },
       {".......", ".#####.", ".#rrr#.", ".#rrr#.", ".#####.", "......."}},
      {"Rectangle swapped corners, clear brush",
       [](TCanvas* c) {
         c->Brush()->SetStyle(bsClear);
         // Swapped corners give the same rectangle as (1, 1, 6, 5).
         c->Rectangle(6, 5, 1, 1);
       },
       {".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."}},
      {"Rectangle without pen",
       [](TCanvas* c) {
         c->Pen()->SetStyle(psClear);
         c->Brush()->SetColor(clRed);
         // With no pen the fill stops one pixel short on the right and bottom: columns 1 to 4,
         // rows 1 to 3.
         c->Rectangle(1, 1, 6, 5);
       },
       {".......", ".rrrr..", ".rrrr..", ".rrrr..", ".......", "......."}},
      {"Lines exclude their end point",
       [](TCanvas* c) {
         // Lines in all four directions; (0,0) to (4,0) inks x 0 to 3 only, and (6,1) to (2,1)
         // inks 6 down to 3.
         c->MoveTo(0, 0);
         c->LineTo(4, 0);
         c->MoveTo(6, 1);
         c->LineTo(2, 1);
         c->MoveTo(0, 2);
         c->LineTo(0, 5);
         c->MoveTo(6, 5);
         c->LineTo(6, 2);
       },
       {"####...", "...####", "#......", "#.....#", "#.....#", "......#"}},
      {"Diagonal and shallow lines",
       [](TCanvas* c) {
         c->MoveTo(0, 0);
         c->LineTo(4, 4);
         c->MoveTo(1, 5);
         // A shallow line from (1,5) to (6,3) climbs two rows over five columns, ending before
         // (6,3).
         c->LineTo(6, 3);
       },
       {"#......", ".#.....", "..#....", "...#.#.", "...##..", ".##...."}},
      {"Dotted pen",
       [](TCanvas* c) {
         // The dot pattern over seven pixels gives three on, three off, then one on.
         c->Pen()->SetStyle(psDot);
         c->MoveTo(0, 0);
         c->LineTo(7, 0);
       },
       {"###...#", ".......", ".......", ".......", ".......", "......."}},
      {"Pixels",
       [](TCanvas* c) {
         c->SetPixels(2, 3, clBlue);
         // Points outside the surface, on either side, are ignored.
         c->SetPixels(9, 9, clBlue);
         c->SetPixels(-1, 0, clBlue);
       },
       {".......", ".......", ".......", "..b....", ".......", "......."}},
      {"Window origin",
       [](TCanvas* c) {
         // Logical (x, y) then maps to device (x + 2, y + 1), so Rect(-1, -1, 1, 1) fills device
         // columns 1 to 2, rows 0 to 1.
         c->MoveWindowOrg(2, 1);
         c->Brush()->SetColor(clBlack);
         c->FillRect(Rect(-1, -1, 1, 1));
       },
       {".##....", ".##....", ".......", ".......", ".......", "......."}},
      {"Polygon: even-odd fill, then the outline",
       [](TCanvas* c) {
         c->Brush()->SetColor(clRed);
         TPoint pts[3] = {{1, 1}, {5, 1}, {1, 5}};
         // The triangle interior is filled first, then the pen draws the closed outline over it.
         c->Polygon(pts, 3);
       },
       {".......", ".#####.", ".#rr#..", ".#r#...", ".##....", ".#....."}},
      {"Pen XOR twice restores",
       [](TCanvas* c) {
         // XOR with white inverts each pixel; row 3 is drawn twice and returns to white, row 2
         // once and turns black.
         c->Pen()->SetMode(pmXor);
         c->Pen()->SetColor(clWhite);
         c->MoveTo(0, 2);
         c->LineTo(7, 2);
         c->MoveTo(0, 3);
         c->LineTo(7, 3);
         c->MoveTo(0, 3);
         c->LineTo(7, 3);
       },
       {".......", ".......", "#######", ".......", ".......", "......."}},
  };
  // Pen, brush, origin and pixels all persist on the canvas, so every case starts from the same
  // reset state.
  for (const Case& cs : cases) {
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetMode(pmCopy);
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clWhite);
    c->SetWindowOrg(0, 0);
    b.Fill(clWhite);
    cs.Draw(c);
    EXPECT_EQ(Pic(b, kLegend), cs.Expected) << cs.Name;
  }
  // The last case leaves row 2 black, and Pixels reads back through the canvas.
  EXPECT_EQ(c->Pixels(3, 2), clBlack);
  EXPECT_EQ(c->Pixels(7, 0), -1) << "outside the surface";
}

TEST(Canvas, DrawingOn32BitSurfacesClearsAlphaAndSaveRestoreDC) {
  TBitmap b(4, 4, pf32bit);
  // Every byte, alpha included, starts as 0xAB.
  std::memset(b.Bits(), 0xAB, static_cast<size_t>(b.RowStride()) * 4);
  TCanvas* c = b.Canvas();
  c->Brush()->SetColor(clRed);
  c->FillRect(Rect(0, 0, 2, 1));
  // Red in byte 2 and alpha cleared in byte 3; byte 11, the alpha of pixel 2, is outside the
  // filled rectangle and stays 0xAB.
  EXPECT_EQ(b.ScanLine(0)[2], 255);
  EXPECT_EQ(b.ScanLine(0)[3], 0);
  EXPECT_EQ(b.ScanLine(0)[11], 0xAB);

  // SaveDC returns a level; RestoreDC brings back brush, origin and clip, and the level is used
  // up, so the second restore fails.
  int level = c->SaveDC();
  c->IntersectClipRect(Rect(0, 0, 1, 1));
  c->SetWindowOrg(5, 5);
  c->Brush()->SetColor(clBlue);
  EXPECT_TRUE(c->RestoreDC(level));
  EXPECT_EQ(c->Brush()->Color(), clRed);
  EXPECT_EQ(c->Origin(), Point(0, 0));
  EXPECT_EQ(c->ClipRect(), Rect(0, 0, 4, 4));
  EXPECT_FALSE(c->RestoreDC(level));

  // The system clip (the window layer's paint region) survives SelectClipRgn(nullptr).
  TRegion sys(Rect(2, 2, 4, 4));
  c->SetSystemClip(&sys);
  c->SelectClipRgn(nullptr);
  c->FillRect(Rect(0, 0, 4, 4));
  // Pixel (1, 1) lies outside the system clip and keeps its 0xAB bytes.
  EXPECT_EQ(b.GetPixel(1, 1), RGB(0xAB, 0xAB, 0xAB));
  EXPECT_EQ(b.GetPixel(3, 3), clRed);
  EXPECT_EQ(c->ClipRect(), Rect(2, 2, 4, 4));
}

TEST(Picture, RegistryPicksGraphicByExtension) {
  TBitmap src(2, 2);
  src.Fill(clBlue);
  // An upper-case extension, so the registry lookup has to ignore case.
  std::string path = std::string(LT_BINARY_DIR) + "/test_graphics_picture.BMP";
  src.SaveToFile(path);

  TPicture pic;
  int changes = 0;
  // OnChange counts notifications; loading raises at least one.
  pic.OnChange = [&](TObject*) { ++changes; };
  pic.LoadFromFile(path);
  ASSERT_NE(dynamic_cast<TBitmap*>(pic.Graphic()), nullptr);
  EXPECT_EQ(pic.Bitmap()->GetPixel(1, 1), clBlue);
  EXPECT_GE(changes, 1);
  // An extension no format is registered for throws instead of leaving an empty picture.
  EXPECT_THROW(pic.LoadFromFile(std::string(LT_BINARY_DIR) + "/nothing.xyz"), EInvalidGraphic);

  // A registered class is found by extension and by class name.
  struct TDot : TBitmap {
    std::string ClassName() const override { return "TDot"; }
  };
  // Registers the TDot factory under extension "DOT" and class name "TDot".
  TPicture::RegisterFileFormat(
      "DOT", "Dots", [] { return std::unique_ptr<TGraphic>(new TDot()); }, "TDot");
  // Lookups ignore case and accept the extension with or without its leading dot.
  EXPECT_TRUE(TPicture::IsRegisteredExtension(".dot"));
  EXPECT_NE(dynamic_cast<TDot*>(TPicture::CreateGraphicForExtension("dot").get()), nullptr);
  EXPECT_NE(dynamic_cast<TDot*>(TPicture::CreateGraphicForClassName("tdot").get()), nullptr);
  // Removed again so the static registry holds no entry from this test.
  TPicture::UnregisterFileFormat("dot");
  EXPECT_EQ(TPicture::CreateGraphicForExtension("dot"), nullptr);

  TPicture copy;
  copy.Assign(&pic);
  // Assign gives the copy its own graphic object holding the same pixels.
  ASSERT_NE(copy.Graphic(), pic.Graphic());
  EXPECT_EQ(copy.Bitmap()->GetPixel(0, 0), clBlue);
  // The saved file is deleted once the picture has been read and copied.
  std::remove(path.c_str());
}

TEST(Icon, ReadsIcoEntriesAndBlendsOntoCanvas) {
  // Build an icon with a 16 x 16 image holding half-transparent red and a 2 x 2 24-bit entry
  // with an AND mask, write it, read it back.
  TIcon icon;
  icon.SetSize(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) icon.SetArgbPixel(x, y, x < 8 ? 0x80FF0000u : 0x00000000u);
  TMemoryStream m;
  icon.SaveToStream(m);
  m.SetPosition(0);
  TIcon back;
  back.LoadFromStream(m);
  ASSERT_EQ(back.Width(), 16);
  EXPECT_EQ(back.GetArgbPixel(3, 5), 0x80FF0000u);
  EXPECT_EQ(back.GetArgbPixel(12, 5) >> 24, 0u);

  // Drawing blends: 50% red over white.
  TBitmap canvas(16, 16, pf24bit);
  canvas.Fill(clWhite);
  canvas.Canvas()->Draw(0, 0, &back);
  // Alpha 128 over white: green and blue are 255 * (255 - 128) / 255 = 127, and red stays 255.
  EXPECT_EQ(canvas.GetPixel(3, 5), RGB(255, 127, 127));
  EXPECT_EQ(canvas.GetPixel(12, 5), clWhite);

  // A hand-made .ico with one 24-bit 2 x 2 entry: pixel (1,0) masked out.
  std::vector<uint8_t> ico = {0, 0, 1, 0, 1, 0};
  std::vector<uint8_t> entry;
  Put32(entry, 40);
  Put32(entry, 2);
  // An icon DIB's height covers the colour image and the AND mask together, so a 2-pixel-high
  // image is given as 4.
  Put32(entry, 4);
  Put16(entry, 1);
  Put16(entry, 24);
  for (int i = 0; i < 6; ++i) Put32(entry, 0);
  // XOR rows bottom-up, 8 bytes each (6 + pad): bottom row blue, blue; top row green, red.
  std::vector<uint8_t> bottom = {255, 0, 0, 255, 0, 0, 0, 0}, top = {0, 255, 0, 0, 0, 255, 0, 0};
  entry.insert(entry.end(), bottom.begin(), bottom.end());
  entry.insert(entry.end(), top.begin(), top.end());
  // AND rows bottom-up, 4 bytes each: top row's second pixel transparent.
  std::vector<uint8_t> andRows = {0, 0, 0, 0, 0x40, 0, 0, 0};
  entry.insert(entry.end(), andRows.begin(), andRows.end());
  // ICONDIRENTRY: 2 x 2, no palette, planes 1, 24 bits, then the data size and offset 22 (6-byte
  // directory plus one 16-byte entry).
  ico.insert(ico.end(), {2, 2, 0, 0, 1, 0, 24, 0});
  Put32(ico, static_cast<uint32_t>(entry.size()));
  Put32(ico, 22);
  ico.insert(ico.end(), entry.begin(), entry.end());
  TMemoryStream im(ico);
  TIcon small;
  small.LoadFromStream(im);
  ASSERT_EQ(small.Width(), 2);
  // Colour pixels without a mask bit come back opaque.
  EXPECT_EQ(small.GetArgbPixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(small.GetArgbPixel(1, 0) >> 24, 0u);
  EXPECT_EQ(small.GetArgbPixel(1, 1), 0xFF0000FFu);

  // The directory claims five entries, but the stream ends after two bytes.
  TMemoryStream junk(std::vector<uint8_t>{0, 0, 1, 0, 5, 0, 1, 2});
  EXPECT_THROW(small.LoadFromStream(junk), EInvalidGraphic);
}

TEST(Canvas, TextCallsPaintTheCellAndClip) {
  TBitmap b(80, 24, pf24bit);
  b.Fill(clWhite);
  TCanvas* c = b.Canvas();
  c->Brush()->SetColor(clRed);
  c->Font()->SetColor(clBlack);
  TSize ext = c->TextExtent("Hi");
  ASSERT_GT(ext.cx, 0);
  ASSERT_GT(ext.cy, 0);
  EXPECT_EQ(c->TextWidth("Hi"), ext.cx);
  EXPECT_EQ(c->TextHeight("Hi"), ext.cy);
  c->TextOut(3, 2, "Hi");
  // A solid brush paints exactly the text cell; the pen position moves to its end.
  EXPECT_EQ(b.GetPixel(3 + ext.cx - 1, 2), clRed);
  EXPECT_EQ(b.GetPixel(3, 2 + ext.cy - 1), clRed);
  EXPECT_EQ(b.GetPixel(2, 2), clWhite);
  EXPECT_EQ(b.GetPixel(3 + ext.cx, 2), clWhite);
  EXPECT_EQ(b.GetPixel(3, 2 + ext.cy), clWhite);
  EXPECT_EQ(c->PenPos(), Point(3 + ext.cx, 2));
  int ink = 0;
  for (int y = 2; y < 2 + ext.cy; ++y)
    for (int x = 3; x < 3 + ext.cx; ++x) ink += b.GetPixel(x, y) != clRed;
  EXPECT_GT(ink, 0) << "the glyphs are drawn over the cell";

  // TextRect clips to its rectangle and leaves the canvas clip as it was; a clear brush paints
  // nothing.
  b.Fill(clWhite);
  c->Brush()->SetStyle(bsClear);
  c->TextRect(Rect(0, 0, 6, 24), 0, 0, "WWWWWW");
  bool outside = false, inside = false;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 80; ++x) {
      bool inked = b.GetPixel(x, y) != clWhite;
      (x < 6 ? inside : outside) |= inked;
    }
  EXPECT_TRUE(inside);
  EXPECT_FALSE(outside);
  EXPECT_FALSE(c->HasClipRgn());
  EXPECT_EQ(c->ClipRect(), Rect(0, 0, 80, 24));
}

namespace {

// Stands in for the PNG reader: the "file" is the 8-byte signature and one alpha byte; the image
// is 3 x 3 red with that alpha.
class TFakePng : public TGraphic {
 public:
  // Width and height stay 0 until a load has set the alpha.
  int Width() const override { return FAlpha < 0 ? 0 : 3; }
  int Height() const override { return FAlpha < 0 ? 0 : 3; }
  void SetWidth(int) override {}
  void SetHeight(int) override {}
  void Draw(TCanvas*, const TRect&) override {}
  void LoadFromStream(TStream& s) override {
    uint8_t b[9];
    // Only the 8-byte signature plus one alpha byte is read; a shorter stream throws, which is how
    // the second icon entry fails.
    if (s.Read(b, 9) != 9) throw EInvalidGraphic("short");
    FAlpha = b[8];
  }
  void SaveToStream(TStream&) override {}
  // Fills 3 x 3 red in B, G, R, A byte order, with the loaded alpha.
  void GetArgb(TBitmap& d) override {
    d.SetPixelFormat(pf32bit);
    d.SetSize(3, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) {
        uint8_t* p = d.ScanLine(y) + x * 4;
        p[0] = 0, p[1] = 0, p[2] = 255, p[3] = static_cast<uint8_t>(FAlpha);
      }
  }
  std::string ClassName() const override { return "TFakePng"; }

 private:
  int FAlpha = -1;
};

}  // namespace

TEST(Icon, PngCompressedEntriesGoThroughTheRegistry) {
  // Two entries: a PNG-compressed 3 x 3 one and a broken PNG one that is skipped.
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 200};
  std::vector<uint8_t> ico = {0, 0, 1, 0, 2, 0};
  // First entry: 3 x 3, 32 bits, 9 bytes at offset 38 (6-byte directory plus two 16-byte entries).
  ico.insert(ico.end(), {3, 3, 0, 0, 1, 0, 32, 0});
  Put32(ico, static_cast<uint32_t>(png.size()));
  Put32(ico, 6 + 32);
  // The second entry points at the same data but claims only its 8 signature bytes.
  ico.insert(ico.end(), {4, 4, 0, 0, 1, 0, 32, 0});
  Put32(ico, 8);
  Put32(ico, 6 + 32);  // the signature alone: the reader throws
  ico.insert(ico.end(), png.begin(), png.end());

  {
    // Without a PNG reader the file has no usable entry.
    TMemoryStream m(ico);
    TIcon icon;
    // Both entries are PNG, and with no "png" reader registered neither can be decoded.
    EXPECT_THROW(icon.LoadFromStream(m), EInvalidGraphic);
  }
  // The fake reader is reached through the registry by extension "png".
  TPicture::RegisterFileFormat(
      "png", "Fake", [] { return std::unique_ptr<TGraphic>(new TFakePng()); }, "TFakePng");
  TMemoryStream m(ico);
  TIcon icon;
  icon.LoadFromStream(m);
  // Unregistered right after the load, so no later test finds the fake reader.
  TPicture::UnregisterFileFormat("png");
  EXPECT_EQ(icon.ImageCount(), 1);
  EXPECT_EQ(icon.Width(), 3);
  // Only the first entry survives: alpha 0xC8 over red.
  EXPECT_EQ(icon.GetArgbPixel(2, 2), 0xC8FF0000u);
}
