#include <gtest/gtest.h>

#include "platform/gfx/Gdi.h"
#include "platform/gfx/ImgList.h"

TEST(ImageList, AddCutsCellsAndMasks) {
  TImageList list;
  list.SetSize(2, 2);
  // A strip of three 2 x 2 images: red, green, blue, each with its top-right pixel white.
  TBitmap strip(6, 2, pf24bit);
  const TColor colours[3] = {clRed, clLime, clBlue};
  for (int i = 0; i < 3; ++i) {
    strip.Canvas()->Brush()->SetColor(colours[i]);
    strip.Canvas()->FillRect(Bounds(i * 2, 0, 2, 2));
    strip.SetPixel(i * 2 + 1, 0, clWhite);
  }
  EXPECT_EQ(list.AddMasked(&strip, clWhite), 0);
  EXPECT_EQ(list.Count(), 3);

  TBitmap mask(2, 2, pf24bit);
  mask.Fill(clBlack);
  mask.SetPixel(0, 1, clWhite);  // white = transparent
  TBitmap one(2, 2, pf24bit);
  one.Fill(clNavy);
  EXPECT_EQ(list.Add(&one, &mask), 3);

  TBitmap dst(8, 2, pf24bit);
  dst.Fill(clGray);
  for (int i = 0; i < 4; ++i) list.Draw(dst.Canvas(), i * 2, 0, i);
  const TColor expected[2][8] = {
      {clRed, clGray, clLime, clGray, clBlue, clGray, clNavy, clNavy},
      {clRed, clRed, clLime, clLime, clBlue, clBlue, clGray, clNavy},
  };
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(dst.GetPixel(x, y), expected[y][x]) << x << "," << y;

  // Out of range draws nothing; GetBitmap flattens onto a background colour.
  list.Draw(dst.Canvas(), 0, 0, 9);
  EXPECT_EQ(dst.GetPixel(0, 0), clRed);
  TBitmap got;
  EXPECT_TRUE(list.GetBitmap(0, &got, clYellow));
  EXPECT_EQ(got.GetPixel(1, 0), clYellow);
  EXPECT_EQ(got.GetPixel(1, 1), clRed);
  EXPECT_FALSE(list.GetBitmap(4, &got));

  list.Delete(1);
  EXPECT_EQ(list.Count(), 3);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(ImageList, IconsKeepAlphaAndDisabledImagesAreEmbossed) {
  TImageList list;
  list.SetSize(4, 4);
  TIcon icon;
  icon.SetSize(4, 4);
  // A 2 x 2 black square at (1,1) and a white pixel at (0,0); the rest transparent.
  for (int y = 1; y < 3; ++y)
    for (int x = 1; x < 3; ++x) icon.SetArgbPixel(x, y, 0xFF000000u);
  icon.SetArgbPixel(0, 0, 0xFFFFFFFFu);
  icon.SetArgbPixel(3, 3, 0x70000000u);  // mostly transparent black
  EXPECT_EQ(list.AddIcon(&icon), 0);

  TBitmap dst(5, 5, pf24bit);
  dst.Fill(clWhite);
  list.Draw(dst.Canvas(), 0, 0, 0, true);
  EXPECT_EQ(dst.GetPixel(1, 1), clBlack);
  EXPECT_EQ(dst.GetPixel(3, 0), clWhite);
  EXPECT_EQ(dst.GetPixel(3, 3), RGB(143, 143, 143));

  // Disabled: the non-white opaque shape in the shadow colour, its highlight copy peeking out
  // one pixel down-right, white and mostly transparent pixels left out.
  dst.Fill(clBlue);
  list.Draw(dst.Canvas(), 0, 0, 0, false);
  const TColor sh = ColorToRGB(clBtnShadow), hi = ColorToRGB(clBtnHighlight);
  EXPECT_EQ(dst.GetPixel(0, 0), clBlue);
  EXPECT_EQ(dst.GetPixel(1, 1), sh);
  EXPECT_EQ(dst.GetPixel(2, 2), sh);
  EXPECT_EQ(dst.GetPixel(3, 3), hi);
  EXPECT_EQ(dst.GetPixel(3, 1), clBlue);
  EXPECT_EQ(dst.GetPixel(3, 2), hi);
  EXPECT_EQ(dst.GetPixel(4, 4), clBlue);
}
