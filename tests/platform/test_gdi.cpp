#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"

namespace {

// A source whose pixel (x, y) has red = x + 1 and green = y + 1, so a copied pixel names its
// origin.
std::unique_ptr<TBitmap> Numbered(int w, int h, TPixelFormat pf) {
  auto b = std::make_unique<TBitmap>(w, h, pf);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->SetPixel(x, y, RGB(x + 1, y + 1, 0));
  return b;
}

// Each destination pixel as "xy" of the source pixel it came from ("x,y" 1-based), or '.' for
// untouched (white) pixels.
std::vector<std::string> Origins(const TBitmap& b) {
  std::vector<std::string> rows;
  for (int y = 0; y < b.Height(); ++y) {
    std::string row;
    for (int x = 0; x < b.Width(); ++x) {
      TColor c = b.GetPixel(x, y);
      row += ' ';
      if (c == clWhite)
        row += "..";
      else
        row += std::to_string(GetRValue(c)) + std::to_string(GetGValue(c));
    }
    rows.push_back(row.substr(1));
  }
  return rows;
}

// Source column of each destination column after a one-row stretch of ws pixels to wd pixels.
std::vector<int> StretchColumns(int ws, int wd, bool mirror = false) {
  auto src = Numbered(ws, 1, pf24bit);
  TBitmap dst(wd, 1, pf24bit);
  dst.Fill(clWhite);
  if (mirror)
    StretchBlt(dst.Canvas(), wd, 0, -wd, 1, src->Canvas(), 0, 0, ws, 1, SRCCOPY);
  else
    StretchBlt(dst.Canvas(), 0, 0, wd, 1, src->Canvas(), 0, 0, ws, 1, SRCCOPY);
  std::vector<int> cols;
  for (int x = 0; x < wd; ++x)
    cols.push_back(dst.GetPixel(x, 0) == clWhite ? -1 : GetRValue(dst.GetPixel(x, 0)) - 1);
  return cols;
}

using Rows = std::vector<std::string>;

}  // namespace

TEST(Gdi, BitBltCopiesClipsAndConvertsFormats) {
  for (TPixelFormat sf : {pf24bit, pf32bit})
    for (TPixelFormat df : {pf24bit, pf32bit}) {
      auto src = Numbered(3, 3, sf);
      TBitmap dst(4, 3, df);
      dst.Fill(clWhite);
      // Partly off the destination on the left, partly outside the source at the bottom.
      EXPECT_TRUE(BitBlt(dst.Canvas(), -1, 1, 3, 3, src->Canvas(), 0, 0, SRCCOPY));
      EXPECT_EQ(Origins(dst), (Rows{".. .. .. ..", "21 31 .. ..", "22 32 .. .."})) << sf << df;
      dst.Fill(clWhite);
      // Source rectangle starting outside the source: only existing pixels arrive.
      BitBlt(dst.Canvas(), 0, 0, 4, 3, src->Canvas(), -1, 1, SRCCOPY);
      EXPECT_EQ(Origins(dst), (Rows{".. 12 22 32", ".. 13 23 33", ".. .. .. .."})) << sf << df;
    }

  // 32 -> 32 carries alpha; 24 -> 32 leaves 0.
  TBitmap a(1, 1, pf32bit), d(1, 1, pf32bit), s24(1, 1, pf24bit);
  a.ScanLine(0)[3] = 99;
  BitBlt(d.Canvas(), 0, 0, 1, 1, a.Canvas(), 0, 0, SRCCOPY);
  EXPECT_EQ(d.ScanLine(0)[3], 99);
  BitBlt(d.Canvas(), 0, 0, 1, 1, s24.Canvas(), 0, 0, SRCCOPY);
  EXPECT_EQ(d.ScanLine(0)[3], 0);
}

TEST(Gdi, BitBltWithinOneSurfaceAndThroughOriginsAndClip) {
  auto b = Numbered(4, 2, pf24bit);
  // Overlapping move to the right: every pixel comes from the original, not from a moved copy.
  BitBlt(b->Canvas(), 1, 0, 3, 2, b->Canvas(), 0, 0, SRCCOPY);
  EXPECT_EQ(Origins(*b), (Rows{"11 11 21 31", "12 12 22 32"}));

  // Both canvases' origins apply; the destination's clip region applies, the source's does not.
  auto src = Numbered(4, 4, pf24bit);
  src->Canvas()->SetWindowOrg(1, 1);  // logical (0,0) = device (-1,-1)
  src->Canvas()->IntersectClipRect(Rect(5, 5, 6, 6));
  TBitmap dst(4, 4, pf32bit);
  dst.Fill(clWhite);
  TCanvas* dc = dst.Canvas();
  dc->MoveWindowOrg(1, 0);  // logical (0,0) = device (1,0)
  TRegion clip = TRegion::FromRects({Rect(0, 0, 4, 1), Rect(0, 2, 2, 4)});
  dc->SelectClipRgn(&clip);
  BitBlt(dc, 0, 0, 3, 4, src->Canvas(), 2, 2, SRCCOPY);  // source device (1,1)..(3,4)
  EXPECT_EQ(Origins(dst), (Rows{".. 22 32 42", ".. .. .. ..", ".. 24 .. ..", ".. .. .. .."}));
}

TEST(Gdi, StretchMapsNearestPixelCentres) {
  struct {
    int Ws, Wd;
    bool Mirror;
    std::vector<int> Cols;
  } cases[] = {
      {2, 4, false, {0, 0, 1, 1}}, {4, 2, false, {1, 3}},      {3, 2, false, {0, 2}},
      {2, 3, false, {0, 1, 1}},    {5, 3, false, {0, 2, 4}},   {3, 7, false, {0, 0, 1, 1, 1, 2, 2}},
      {4, 4, true, {3, 2, 1, 0}},  {2, 4, true, {1, 1, 0, 0}},
  };
  for (auto& c : cases)
    EXPECT_EQ(StretchColumns(c.Ws, c.Wd, c.Mirror), c.Cols) << c.Ws << "->" << c.Wd;

  // Rows follow the same rule; CopyRect is the canvas's way to the same call.
  auto src = Numbered(2, 2, pf24bit);
  TBitmap dst(4, 3, pf24bit);
  dst.Fill(clWhite);
  dst.Canvas()->CopyRect(Rect(0, 0, 4, 3), src->Canvas(), Rect(0, 0, 2, 2));
  EXPECT_EQ(Origins(dst), (Rows{"11 11 21 21", "12 12 22 22", "12 12 22 22"}));
}

TEST(Gdi, RasterOperationsCombineWithTheDestination) {
  struct {
    DWORD Rop;
    TColor Expected;
  } cases[] = {
      {SRCCOPY, RGB(0x0F, 0xF0, 0x33)},
      {SRCAND, RGB(0x0A, 0xA0, 0x22)},
      {SRCPAINT, RGB(0xAF, 0xF5, 0x77)},
      {SRCINVERT, RGB(0xA5, 0x55, 0x55)},
      {NOTSRCCOPY, RGB(0xF0, 0x0F, 0xCC)},
      {BLACKNESS, clBlack},
      {WHITENESS, clWhite},
      {DSTINVERT, RGB(0x55, 0x5A, 0x99)},
  };
  for (auto& c : cases) {
    TBitmap src(1, 1), dst(1, 1);
    src.SetPixel(0, 0, RGB(0x0F, 0xF0, 0x33));
    dst.SetPixel(0, 0, RGB(0xAA, 0xA5, 0x66));
    EXPECT_TRUE(BitBlt(dst.Canvas(), 0, 0, 1, 1, src.Canvas(), 0, 0, c.Rop)) << std::hex << c.Rop;
    EXPECT_EQ(dst.GetPixel(0, 0), c.Expected) << std::hex << c.Rop;
  }
}

TEST(Gdi, TransparentBltLeavesOutTheKeyColour) {
  TBitmap src(2, 2, pf24bit);
  src.SetPixel(0, 0, clRed);
  src.SetPixel(1, 0, clFuchsia);
  src.SetPixel(0, 1, clFuchsia);
  src.SetPixel(1, 1, clBlue);
  TBitmap dst(4, 4, pf24bit);
  dst.Fill(clWhite);
  EXPECT_TRUE(TransparentBlt(dst.Canvas(), 0, 0, 4, 4, src.Canvas(), 0, 0, 2, 2, clFuchsia));
  std::vector<std::string> rows;
  for (int y = 0; y < 4; ++y) {
    std::string r;
    for (int x = 0; x < 4; ++x) {
      TColor c = dst.GetPixel(x, y);
      r += c == clRed ? 'r' : c == clBlue ? 'b' : c == clWhite ? '.' : '?';
    }
    rows.push_back(r);
  }
  EXPECT_EQ(rows, (Rows{"rr..", "rr..", "..bb", "..bb"}));

  // A transparent bitmap drawn on a canvas keys on its transparent colour (bottom-left pixel).
  src.SetTransparent(true);
  dst.Fill(clWhite);
  dst.Canvas()->Draw(1, 1, &src);
  EXPECT_EQ(dst.GetPixel(1, 1), clRed);
  EXPECT_EQ(dst.GetPixel(2, 1), clWhite) << "the key is the bottom-left colour, fuchsia";
  EXPECT_EQ(dst.GetPixel(2, 2), clBlue);
  src.SetPixel(0, 1, clBlue);
  dst.Fill(clWhite);
  dst.Canvas()->Draw(1, 1, &src);
  EXPECT_EQ(dst.GetPixel(2, 1), clFuchsia) << "now blue is the key";
  EXPECT_EQ(dst.GetPixel(2, 2), clWhite);
}

TEST(Gdi, StretchDIBitsReadsBothRowOrders) {
  // A 3 x 2 image: top row red, green, blue; bottom row white, black, red.
  const TColor top[3] = {clRed, clLime, clBlue}, bottom[3] = {clWhite, clBlack, clRed};
  for (int bpp : {24, 32})
    for (bool topDown : {false, true}) {
      int stride = ((3 * bpp + 31) / 32) * 4;
      std::vector<uint8_t> bits(stride * 2, 0);
      for (int row = 0; row < 2; ++row) {
        const TColor* line = (row == 0) == topDown ? top : bottom;
        for (int x = 0; x < 3; ++x) {
          uint8_t* p = bits.data() + row * stride + x * (bpp / 8);
          p[0] = GetBValue(line[x]);
          p[1] = GetGValue(line[x]);
          p[2] = GetRValue(line[x]);
        }
      }
      BITMAPINFO bi{};
      bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      bi.bmiHeader.biWidth = 3;
      bi.bmiHeader.biHeight = topDown ? -2 : 2;
      bi.bmiHeader.biPlanes = 1;
      bi.bmiHeader.biBitCount = static_cast<WORD>(bpp);
      bi.bmiHeader.biCompression = BI_RGB;
      TBitmap dst(6, 4, pf32bit);
      dst.Fill(clGray);
      EXPECT_EQ(StretchDIBits(dst.Canvas(), 0, 0, 6, 4, 0, 0, 3, 2, bits.data(), &bi,
                              DIB_RGB_COLORS, SRCCOPY),
                2);
      for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(dst.GetPixel(x, 0), top[x / 2]) << bpp << topDown << x;
        EXPECT_EQ(dst.GetPixel(x, 1), top[x / 2]);
        EXPECT_EQ(dst.GetPixel(x, 3), bottom[x / 2]);
      }
      // A source sub-rectangle: the right column of the bottom row. For bottom-up images the
      // source y counts from the bottom.
      dst.Fill(clGray);
      StretchDIBits(dst.Canvas(), 0, 0, 1, 1, 2, topDown ? 1 : 0, 1, 1, bits.data(), &bi,
                    DIB_RGB_COLORS, SRCCOPY);
      EXPECT_EQ(dst.GetPixel(0, 0), clRed);
      EXPECT_EQ(dst.GetPixel(1, 0), clGray);
    }
  BITMAPINFO bad{};
  bad.bmiHeader.biWidth = 1;
  bad.bmiHeader.biHeight = 1;
  bad.bmiHeader.biBitCount = 8;
  uint8_t px[4] = {};
  TBitmap dst(1, 1);
  EXPECT_EQ(StretchDIBits(dst.Canvas(), 0, 0, 1, 1, 0, 0, 1, 1, px, &bad, DIB_RGB_COLORS, SRCCOPY),
            0);
}
