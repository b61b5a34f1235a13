/*
 * Exercises the GlassUtils helpers for gradient fills, fading part of a bitmap toward a colour,
 * and greyscale conversion. Most checks run on surfaces pre-filled with a marker colour, so each
 * test can verify both the exact values written inside the target area and that every pixel
 * outside it stays unchanged. The gradient cases pin per-row and per-column values for both
 * directions, and they also cover canvas origin and clipping, empty rectangles, unknown styles and
 * a null canvas. The greyscale checks cover plain bitmaps, truecolour PNGs with alpha, palette
 * PNGs and 16-bit suite files.
 */
#include "skin/GlassUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/LtPngImage.h"
#include "tests/support/PngSuite.h"

namespace {

// Every TSurface starts out in this colour. A pixel that still reads kMarker after a helper runs
// was never written by that helper.
const TColor kMarker = RGB(1, 2, 3);

// A surface pre-filled with a marker colour, so that pixels a helper must
// not touch can be told apart.
struct TSurface {
  // Fills the whole bitmap with kMarker before any test touches it. The default 24-bit format fits
  // most cases; the fade test asks for 32 bits so that it can inspect the fourth byte of each
  // pixel.
  TSurface(int w, int h, TPixelFormat pf = pf24bit) : Bitmap(w, h, pf) { Bitmap.Fill(kMarker); }
  TCanvas* Canvas() { return Bitmap.Canvas(); }
  TColor At(int x, int y) const { return Bitmap.GetPixel(x, y); }
  TBitmap Bitmap;
};

// Builds an equal-channel colour, the shape of every expected value in the gradient and greyscale
// checks.
TColor Grey(int g) {
  return RGB(g, g, g);
}

}  // namespace

// When both colours resolve to the same value, the helper fills the rectangle even for style 0 and
// style 9. With different colours, style 0 draws nothing, so the equal-colour check must come
// before the style check.
TEST(GradientFill, EqualColoursAreAPlainFillWhateverTheStyle) {
  for (int style : {0, 2, 5, 9}) {
    TSurface s(6, 5);
    // A system colour and its plain value are equal once resolved.
    GradientFill(s.Canvas(), Rect(1, 1, 4, 3), style, 1, clBtnFace, ColorToRGB(clBtnFace));
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        // Right and bottom are exclusive: Rect(1, 1, 4, 3) covers columns 1 to 3 and rows 1 to 2.
        const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
        EXPECT_EQ(s.At(x, y), inside ? ColorToRGB(clBtnFace) : kMarker)
            << style << ": " << x << "," << y;
      }
  }
}

// The bottom row gets exactly a, and each row above moves one step toward b. For height 2 from
// black to white, the step is 255/2 = 127.5 in 16.16 fixed point, so the rows are 0 and then 127.
// The top row therefore never reaches b.
TEST(GradientFill, VerticalStartsWithABottomAndStopsOneStepShortOfBAtTheTop) {
  struct Case {
    int height;
    TColor a, b;
    std::vector<TColor> rowsTopDown;
  } cases[] = {
      {1, clRed, clBlue, {clRed}},
      {2, clBlack, clWhite, {Grey(127), Grey(0)}},
      {2, clBlack, clWindow, {Grey(127), Grey(0)}},  // system colours are resolved first
      // Red falls, green rises, blue stays: 16.16 steps of +-255/4, floored by the shift.
      {4,
       RGB(255, 0, 100),
       RGB(0, 255, 100),
       {RGB(63, 191, 100), RGB(127, 127, 100), RGB(191, 63, 100), RGB(255, 0, 100)}},
  };
  for (const Case& c : cases) {
    // Wider than the 8-pixel strip the fill starts from: every column must match.
    TSurface s(21, c.height + 2);
    // For the four-row case the red steps are -63.75 from 255, giving 191.25, 127.5 and 63.75. The
    // shift floors these to 191, 127 and 63, which are the rows listed from the bottom up.
    GradientFill(s.Canvas(), Bounds(0, 1, 20, c.height), LtGradientVertical, 1, c.a, c.b);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < 20; ++x)
        ASSERT_EQ(s.At(x, y + 1), c.rowsTopDown[y]) << "h" << c.height << " " << x << "," << y;
    // The rows just above and just below the area must still hold the marker, so the fill spilled
    // no row.
    for (int x = 0; x < 21; ++x) {
      EXPECT_EQ(s.At(x, 0), kMarker);
      EXPECT_EQ(s.At(x, c.height + 1), kMarker);
    }
    // Column 20 lies just right of the 20-wide area and must stay untouched on every row.
    for (int y = 0; y < c.height + 2; ++y) EXPECT_EQ(s.At(20, y), kMarker);
  }
}

// This uses the same stepping as the vertical fill, laid along x. The rightmost column gets a
// exactly, and the leftmost column stops one step short of b.
TEST(GradientFill, HorizontalRunsFromBOnTheLeftToAOnTheRight) {
  const std::vector<TColor> columns = {RGB(63, 191, 100), RGB(127, 127, 100), RGB(191, 63, 100),
                                       RGB(255, 0, 100)};
  // Four columns, narrower than the 8-row strip's width, and taller than it.
  TSurface s(7, 12);
  GradientFill(s.Canvas(), Rect(2, 1, 6, 11), LtGradientHorizontal, 1, RGB(255, 0, 100),
               RGB(0, 255, 100));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 7; ++x) {
      // The rectangle Rect(2, 1, 6, 11) covers columns 2 to 5 and rows 1 to 10, so columns[x - 2]
      // gives the expected colour for each column.
      const bool inside = x >= 2 && x < 6 && y >= 1 && y < 11;
      EXPECT_EQ(s.At(x, y), inside ? columns[x - 2] : kMarker) << x << "," << y;
    }
}

TEST(GradientFill, HonoursTheCanvasOriginAndClip) {
  TSurface s(10, 4);
  // Logical x runs from 0 at pixel 3, so the clip rectangle Rect(0, 0, 4, 4) covers pixels 3 to 6
  // only.
  s.Canvas()->SetWindowOrg(-3, 0);  // logical 0 lands on pixel 3
  s.Canvas()->IntersectClipRect(Rect(0, 0, 4, 4));
  // The fill asks for six columns, but the clip cuts it to four. Row 0 is one step from white
  // (127), and row 1 is black.
  GradientFill(s.Canvas(), Rect(0, 0, 6, 2), LtGradientVertical, 1, clBlack, clWhite);
  for (int x = 0; x < 10; ++x) {
    const bool inside = x >= 3 && x < 7;
    EXPECT_EQ(s.At(x, 0), inside ? Grey(127) : kMarker) << x;
    EXPECT_EQ(s.At(x, 1), inside ? Grey(0) : kMarker) << x;
  }
}

// A zero width, a zero height, style 3 and style 0 all write nothing when the two colours differ.
TEST(GradientFill, DrawsNothingForEmptyAreasOrUnknownStyles) {
  struct Case {
    TRect r;
    int style;
  } cases[] = {
      {Rect(1, 1, 1, 4), LtGradientVertical},
      {Rect(1, 1, 4, 1), LtGradientHorizontal},
      {Rect(1, 1, 4, 4), 3},
      {Rect(1, 1, 4, 4), 0},
  };
  for (const Case& c : cases) {
    TSurface s(5, 5);
    GradientFill(s.Canvas(), c.r, c.style, 1, clRed, clBlue);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(s.At(x, y), kMarker);
  }
  // A null canvas must return without drawing and without faulting.
  GradientFill(nullptr, Rect(0, 0, 4, 4), LtGradientVertical, 1, clRed,
               clBlue);  // no canvas: no crash
}

// The result is colour + (pixel - colour) * (100 - percent) / 100, using C integer division. For
// red at 33%: 110 + (10 - 110) * 67 / 100 = 110 - 67 = 43. For green: 100 + 100 * 67 / 100 = 167.
TEST(FadeBitmapRect, PullsTowardTheColourByPercent) {
  struct Case {
    TColor pixel, colour;
    int percent;
    TColor expected;
  } cases[] = {
      {clBlack, clWhite, 50, Grey(128)},  // 255 + (-255 * 50 / 100), truncated toward zero
      {clBlack, clWhite, 0, clBlack},
      {clBlack, clWhite, 100, clWhite},
      {clWhite, clBlack, 50, Grey(127)},
      {RGB(10, 200, 30), RGB(110, 100, 30), 33, RGB(43, 167, 30)},
      {RGB(10, 200, 30), clHighlight, 100, ColorToRGB(clHighlight)},
  };
  for (const Case& c : cases) {
    TBitmap bmp(1, 1, pf24bit);
    bmp.SetPixel(0, 0, c.pixel);
    FadeBitmapRect(&bmp, Rect(0, 0, 1, 1), c.colour, c.percent);
    // The helper leaves the bitmap in 32-bit format even though it came in as 24-bit.
    EXPECT_EQ(bmp.PixelFormat(), pf32bit);
    EXPECT_EQ(bmp.GetPixel(0, 0), c.expected) << c.percent;
  }
}

TEST(FadeBitmapRect, StaysInsideTheRectangleAndTheBitmap) {
  TSurface s(6, 5, pf32bit);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x)
      s.Bitmap.ScanLine(y)[4 * x + 3] = 77;                    // the fourth byte is not a colour
  // The helper clamps the rectangle to the bitmap, so only columns 2 to 4 of rows 3 and 4 change.
  // Byte 3 of every pixel keeps 77.
  FadeBitmapRect(&s.Bitmap, Rect(2, 3, 5, 40), clWhite, 100);  // Bottom far beyond the last row
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 2 && x < 5 && y >= 3;
      EXPECT_EQ(s.At(x, y), inside ? clWhite : kMarker) << x << "," << y;
      EXPECT_EQ(s.Bitmap.ScanLine(y)[4 * x + 3], 77) << x << "," << y;
    }

  // The row at Bottom belongs to the next item and stays as it is.
  TSurface t(2, 4);
  // Top 1 and bottom 2 select exactly one row, row 1.
  FadeBitmapRect(&t.Bitmap, Rect(0, 1, 2, 2), clWhite, 100);
  for (int x = 0; x < 2; ++x) {
    EXPECT_EQ(t.At(x, 0), kMarker);
    EXPECT_EQ(t.At(x, 1), clWhite);
    EXPECT_EQ(t.At(x, 2), kMarker);
  }

  // Rectangles starting beyond the bitmap change nothing.
  TSurface u(3, 3);
  // A top equal to the bitmap height leaves no rows to change.
  FadeBitmapRect(&u.Bitmap, Rect(0, 3, 3, 9), clWhite, 100);
  // A right edge of 0 leaves no columns to change, even though the rectangle reaches into the
  // bitmap vertically.
  FadeBitmapRect(&u.Bitmap, Rect(-5, -5, 0, 3), clWhite, 100);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(u.At(x, y), kMarker);
}

TEST(GrayscaleBitmap, WeightsTheChannels) {
  TBitmap bmp(5, 1, pf32bit);
  const TColor in[] = {clRed, clLime, clBlue, clWhite, RGB(100, 50, 200)};
  // For example, RGB(100, 50, 200) gives 7700 + 7550 + 5600 = 20850, and 20850 >> 8 = 81. Pure red
  // gives 19635 >> 8 = 76.
  const int grey[] = {76, 150, 27, 255, 81};  // (77 R + 151 G + 28 B) >> 8
  for (int x = 0; x < 5; ++x) bmp.SetPixel(x, 0, in[x]);
  GrayscaleBitmap(&bmp);
  // The conversion leaves the bitmap in 24-bit format.
  EXPECT_EQ(bmp.PixelFormat(), pf24bit);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(bmp.GetPixel(x, 0), Grey(grey[x])) << x;
}

// The colour channels are weighted as in the bitmap case, while the separate alpha plane keeps 0,
// 128 and 255 unchanged.
TEST(GrayscalePng, GreysTheColoursAndKeepsTheAlpha) {
  TLtPngImage png;
  ASSERT_TRUE(png.CreateBlank(COLOR_RGBALPHA, 8, 3, 1));
  png.SetPixels(0, 0, clRed);
  png.SetPixels(1, 0, clWhite);
  png.SetPixels(2, 0, RGB(100, 50, 200));
  const uint8_t alpha[] = {0, 128, 255};
  std::copy(alpha, alpha + 3, png.AlphaScanline(0));
  GrayscalePng(&png);
  const int grey[] = {76, 255, 81};
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(png.Pixels(x, 0), Grey(grey[x])) << x;
    EXPECT_EQ(png.AlphaScanline(0)[x], alpha[x]) << x;
  }
}

// A palette image is greyed by rewriting its palette entries; the index bytes are left as they
// are. Blue weighs 28 * 255 >> 8 = 27, and red weighs 76.
TEST(GrayscalePng, GreysAPaletteImageThroughItsTable) {
  TLtPngImage png;
  ASSERT_TRUE(png.CreateBlank(COLOR_PALETTE, 8, 2, 1));
  png.SetPalette({clRed, clBlue});
  png.Scanline(0)[0] = 1;
  png.Scanline(0)[1] = 0;
  GrayscalePng(&png);
  // The indices still point at the same entries, now grey.
  EXPECT_EQ(png.Scanline(0)[0], 1);
  EXPECT_EQ(png.Scanline(0)[1], 0);
  EXPECT_EQ(png.Pixels(0, 0), Grey(27));
  EXPECT_EQ(png.Pixels(1, 0), Grey(76));
}

// These are 16-bit suite files, one truecolour and one with alpha. After conversion, every pixel
// must have equal channels and the same alpha as before.
TEST(GrayscalePng, SixteenBitImagesComeOutGrey) {
  for (const char* file : {"basn2c16.png", "basn6a16.png"}) {
    TLtPngImage png;
    png.LoadFromFile(PngSuiteFile(file));
    ASSERT_FALSE(png.Empty()) << file;
    // Alpha is recorded before the conversion so that it can be compared pixel by pixel
    // afterwards.
    std::vector<uint8_t> alphaBefore;
    for (int y = 0; y < png.Height(); ++y)
      for (int x = 0; x < png.Width(); ++x) alphaBefore.push_back(png.PixelAlpha(x, y));
    GrayscalePng(&png);
    size_t i = 0;
    for (int y = 0; y < png.Height(); ++y)
      for (int x = 0; x < png.Width(); ++x, ++i) {
        const TColor c = png.Pixels(x, y);
        ASSERT_TRUE(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c))
            << file << " " << x << "," << y;
        ASSERT_EQ(png.PixelAlpha(x, y), alphaBefore[i]) << file << " " << x << "," << y;
      }
  }
}
