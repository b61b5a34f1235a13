// Drawing on scaled surfaces: the rounding rule shared by every primitive, images enlarged by
// nearest pixel or smoothly, like-scaled copies one to one, and the choice of the scale.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/Scale.h"
#include "platform/ui/DisplayScale.h"

namespace {

std::unique_ptr<TBitmap> Scaled(int w, int h, double scale, TColor fill = clWhite) {
  auto b = std::make_unique<TBitmap>(0, 0, pf32bit);
  b->SetScale(scale);
  b->SetSize(w, h);
  b->Fill(fill);
  return b;
}

TColor Stored(const TBitmap& b, int x, int y) {
  const uint8_t* p = b.ScanLine(y) + x * b.BytesPerPixel();
  return RGB(p[2], p[1], p[0]);
}

// The stored pixels of one row as letters: each colour of `palette` by its index, '?' otherwise.
std::string StoredRow(const TBitmap& b, int y, const std::vector<TColor>& palette) {
  std::string s;
  for (int x = 0; x < b.DeviceWidth(); ++x) {
    const TColor c = Stored(b, x, y);
    char ch = '?';
    for (size_t i = 0; i < palette.size(); ++i)
      if (palette[i] == c) ch = static_cast<char>('a' + i);
    s += ch;
  }
  return s;
}

}  // namespace

TEST(Scale, RoundsToQuarterStepsBetweenOneAndFour) {
  struct Case {
    double Raw, Want;
  } cases[] = {{1, 1},          {1.5, 1.5}, {2, 2}, {1.98, 2}, {1.3, 1.25}, {1.125, 1.25},
               {192.0 / 96, 2}, {0.5, 1},   {0, 1}, {7, 4},    {NAN, 1},    {-2, 1}};
  for (const Case& c : cases) EXPECT_EQ(LtRoundScale(c.Raw), c.Want) << c.Raw;
}

TEST(Scale, UserOverrideBeatsTheDesktopAndNonsenseIsPassedOver) {
  struct Case {
    const char* Override;
    double Desktop, Want;
  } cases[] = {
      {nullptr, 0, 1}, {nullptr, 2, 2}, {"", 1.5, 1.5},   {"2", 1, 2},    {"1.5", 2, 1.5},
      {"abc", 2, 2},   {"2x", 0, 1},    {"-1", 1.5, 1.5}, {"1.98", 0, 2}, {"9", 0, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LtChooseDisplayScale(c.Override, c.Desktop), c.Want)
        << (c.Override ? c.Override : "(none)") << " / " << c.Desktop;
}

TEST(Scale, LogicalSizesStayAndStoredPixelsFollowTheScale) {
  auto bOwner = Scaled(245, 535, 2);
  TBitmap& b = *bOwner;
  EXPECT_EQ(b.Width(), 245);
  EXPECT_EQ(b.Height(), 535);
  EXPECT_EQ(b.DeviceWidth(), 490);
  EXPECT_EQ(b.DeviceHeight(), 1070);
  b.SetScale(1.5);
  EXPECT_EQ(b.DeviceWidth(), 368);  // 367.5 rounded
  EXPECT_EQ(b.DeviceHeight(), 803);
}

TEST(Scale, FillsCoverTheBlockOfTheirRoundedEdges) {
  // One logical pixel at 2x is a 2x2 block; the clip stays logical.
  auto bOwner = Scaled(4, 2, 2);
  TBitmap& b = *bOwner;
  b.Canvas()->FillSolidRect(Rect(1, 0, 3, 1), clRed);
  const std::vector<TColor> pal{clWhite, clRed};
  EXPECT_EQ(StoredRow(b, 0, pal), "aabbbbaa");
  EXPECT_EQ(StoredRow(b, 1, pal), "aabbbbaa");
  EXPECT_EQ(StoredRow(b, 2, pal), "aaaaaaaa");
  b.Canvas()->IntersectClipRect(Rect(0, 0, 2, 2));
  b.Canvas()->FillSolidRect(Rect(0, 1, 4, 2), clBlue);
  EXPECT_EQ(StoredRow(b, 3, {clWhite, clRed, clBlue}), "ccccaaaa");
}

TEST(Scale, NeighbouringPartsShareTheirEdgesAtFractionalScales) {
  // Three slices of a nine-slice, one logical pixel each, side by side: at 1.5x their stored
  // widths differ (2, 1, 2) but together they cover every pixel exactly once.
  for (double scale : {1.25, 1.5, 1.75, 2.5}) {
    auto bOwner = Scaled(9, 1, scale);
    TBitmap& b = *bOwner;
    const TColor parts[3] = {clRed, clLime, clBlue};
    for (int i = 0; i < 9; ++i) b.Canvas()->FillSolidRect(Rect(i, 0, i + 1, 1), parts[i % 3]);
    const std::string row = StoredRow(b, 0, {clWhite, clRed, clLime, clBlue});
    EXPECT_EQ(row.find('a'), std::string::npos) << scale << ": a gap in " << row;
    EXPECT_EQ(static_cast<int>(row.size()), LtScaleEdge(9, scale));
  }
}

TEST(Scale, ImagesEnlargeByNearestPixelAtWholeScales) {
  TBitmap image(2, 2, pf24bit);
  image.SetPixel(0, 0, clRed);
  image.SetPixel(1, 0, clLime);
  image.SetPixel(0, 1, clBlue);
  image.SetPixel(1, 1, clBlack);
  for (double scale : {2.0, 3.0}) {
    auto bOwner = Scaled(4, 3, scale);
    TBitmap& b = *bOwner;
    BitBlt(b.Canvas(), 1, 1, 2, 2, image.Canvas(), 0, 0, SRCCOPY);
    const int s = static_cast<int>(scale);
    for (int y = 0; y < b.DeviceHeight(); ++y)
      for (int x = 0; x < b.DeviceWidth(); ++x) {
        const int lx = x / s - 1, ly = y / s - 1;
        const TColor want =
            lx >= 0 && lx < 2 && ly >= 0 && ly < 2 ? image.GetPixel(lx, ly) : clWhite;
        ASSERT_EQ(Stored(b, x, y), want) << scale << " at " << x << "," << y;
      }
  }
}

TEST(Scale, ImagesAtFractionalScalesAreSmoothedWithoutLosingInk) {
  // A one-pixel black line across white: nearest pixel alone would make it 1 or 2 pixels thick
  // depending on where it lands; enlarged to 2x and averaged down it keeps exactly 1.5 pixels of
  // ink wherever it is.
  for (int at : {0, 1, 2, 3}) {
    TBitmap line(1, 6, pf24bit);
    line.Fill(clWhite);
    line.SetPixel(0, at, clBlack);
    auto bOwner = Scaled(1, 6, 1.5);
    TBitmap& b = *bOwner;
    StretchBlt(b.Canvas(), 0, 0, 1, 6, line.Canvas(), 0, 0, 1, 6, SRCCOPY);
    long ink = 0;
    for (int y = 0; y < b.DeviceHeight(); ++y) ink += 255 - GetRValue(Stored(b, 0, y));
    EXPECT_NEAR(ink, 255 * 1.5, 2) << "line at " << at;
  }
}

TEST(Scale, LikeScaledCopiesLandOneToOne) {
  // A paint buffer and the window it is copied to share the scale: no stored pixel is resampled,
  // or text drawn in the buffer would blur.
  for (double scale : {1.5, 2.0}) {
    auto srcOwner = Scaled(5, 3, scale);
    TBitmap& src = *srcOwner;
    for (int y = 0; y < src.DeviceHeight(); ++y)
      for (int x = 0; x < src.DeviceWidth(); ++x) {
        uint8_t* p = src.ScanLine(y) + x * 4;
        p[0] = static_cast<uint8_t>(x * 20), p[1] = static_cast<uint8_t>(y * 30), p[2] = 7;
      }
    auto dstOwner = Scaled(5, 3, scale, clBlack);
    TBitmap& dst = *dstOwner;
    BitBlt(dst.Canvas(), 0, 0, 5, 3, src.Canvas(), 0, 0, SRCCOPY);
    for (int y = 0; y < dst.DeviceHeight(); ++y)
      for (int x = 0; x < dst.DeviceWidth(); ++x)
        ASSERT_EQ(Stored(dst, x, y), Stored(src, x, y)) << scale << " at " << x << "," << y;
  }
}

TEST(Scale, LinesAndPixelsDrawWholeBlocks) {
  auto bOwner = Scaled(4, 4, 2);
  TBitmap& b = *bOwner;
  TCanvas* c = b.Canvas();
  c->Pen()->SetColor(clRed);
  c->MoveTo(0, 1);
  c->LineTo(4, 1);
  c->MoveTo(0, 0);
  c->LineTo(3, 3);  // diagonal: (0,0), (1,1), (2,2)
  c->SetPixels(3, 3, clBlue);
  const std::vector<TColor> pal{clWhite, clRed, clBlue};
  EXPECT_EQ(StoredRow(b, 0, pal), "bbaaaaaa");
  EXPECT_EQ(StoredRow(b, 2, pal), "bbbbbbbb");
  EXPECT_EQ(StoredRow(b, 3, pal), "bbbbbbbb");
  EXPECT_EQ(StoredRow(b, 4, pal), "aaaabbaa");
  EXPECT_EQ(StoredRow(b, 6, pal), "aaaaaacc");
  EXPECT_EQ(c->Pixels(3, 3), clBlue);
  EXPECT_EQ(b.GetPixel(2, 2), clRed);
}

namespace {

int StoredInk(const TBitmap& b, int x, int y) {
  const TColor c = Stored(b, x, y);
  return 255 - (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
}

// The box of stored pixels darker than a faint grey.
TRect StoredInkBox(const TBitmap& b) {
  TRect box(b.DeviceWidth(), b.DeviceHeight(), 0, 0);
  for (int y = 0; y < b.DeviceHeight(); ++y)
    for (int x = 0; x < b.DeviceWidth(); ++x)
      if (StoredInk(b, x, y) > 40) {
        box.Left = std::min(box.Left, x), box.Top = std::min(box.Top, y);
        box.Right = std::max(box.Right, x + 1), box.Bottom = std::max(box.Bottom, y + 1);
      }
  return box;
}

}  // namespace

TEST(Scale, TextIsDrawnAtTheLargerSizeNotStretched) {
  const char* const text = "岚途工具箱 Tahoma 11";
  auto oneOwner = Scaled(200, 20, 1);
  auto twoOwner = Scaled(200, 20, 2);
  TBitmap &one = *oneOwner, &two = *twoOwner;
  for (TBitmap* b : {&one, &two}) {
    b->Canvas()->Font()->SetName("Tahoma");
    b->Canvas()->Font()->SetHeight(-11);
    b->Canvas()->Font()->SetColor(clBlack);
    b->Canvas()->Brush()->SetStyle(bsClear);
    b->Canvas()->TextOut(2, 2, text);
  }
  // Measuring stays logical: layouts do not move with the scale.
  EXPECT_EQ(two.Canvas()->TextWidth(text), one.Canvas()->TextWidth(text));
  const TRect a = StoredInkBox(one), b = StoredInkBox(two);
  ASSERT_FALSE(a.IsEmpty());
  EXPECT_NEAR(b.Height(), 2.0 * a.Height(), 2.0);
  EXPECT_NEAR(b.Width(), 2.0 * a.Width(), 0.1 * a.Width());
  EXPECT_NEAR(b.Top, 2.0 * a.Top, 2.0);
  // A stretched 1x rendering consists of uniform 2x2 blocks; glyphs rasterised at 22 pixels have
  // strokes and edges inside the blocks.
  int inked = 0, split = 0;
  for (int y = b.Top & ~1; y < b.Bottom; y += 2)
    for (int x = b.Left & ~1; x < b.Right; x += 2) {
      const TColor c = Stored(two, x, y);
      const bool uniform = Stored(two, x + 1, y) == c && Stored(two, x, y + 1) == c &&
                           Stored(two, x + 1, y + 1) == c;
      if (StoredInk(two, x, y) > 40 || !uniform) ++inked;
      if (!uniform) ++split;
    }
  ASSERT_GT(inked, 0);
  EXPECT_GT(split * 2, inked) << split << " of " << inked << " inked blocks are not uniform";
}
