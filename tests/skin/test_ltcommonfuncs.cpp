#include "skin/LtCommonFuncs.h"

#include <gtest/gtest.h>

#include "platform/backend/headless/TestDriver.h"

TEST(MixColor, MovesTheFirstColourTowardTheSecond) {
  struct Case {
    TColor c1, c2;
    int percent;
    TColor expected;
  } cases[] = {
      {RGB(25, 85, 95), RGB(137, 214, 255), 67, RGB(100, 171, 202)},  // the skin's frame colour
      {RGB(25, 85, 95), RGB(137, 214, 255), 0, RGB(25, 85, 95)},
      {RGB(25, 85, 95), RGB(137, 214, 255), 100, RGB(137, 214, 255)},
      // Falling channels truncate toward zero: 255 - 170.85 gives 85, not 84.
      {RGB(255, 255, 255), RGB(0, 0, 0), 67, RGB(85, 85, 85)},
      {RGB(0, 100, 200), RGB(255, 0, 100), 50, RGB(127, 50, 150)},
      // System colours are resolved before mixing.
      {clBlack, clWindow, 100, ColorToRGB(clWindow)},
      {clHighlight, clHighlight, 30, ColorToRGB(clHighlight)},
  };
  for (const Case& c : cases) EXPECT_EQ(MixColor(c.c1, c.c2, c.percent), c.expected) << c.percent;
}

TEST(ColorToRGBBytes, SplitsPlainAndSystemColours) {
  uint8_t r = 0, g = 0, b = 0;
  ColorToRGBBytes(RGB(10, 20, 30), r, g, b);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(g, 20);
  EXPECT_EQ(b, 30);
  ColorToRGBBytes(clBtnFace, r, g, b);
  const TColor face = ColorToRGB(clBtnFace);
  EXPECT_EQ(r, GetRValue(face));
  EXPECT_EQ(g, GetGValue(face));
  EXPECT_EQ(b, GetBValue(face));
}

TEST(TransparentCopy, LeavesOutTheKeyColourAndStretches) {
  const TColor marker = RGB(1, 2, 3);
  const TColor key = clFuchsia;
  // Source 2 x 1: a keyed pixel and a red one, at offset (1, 1) of a larger surface.
  TBitmap src(4, 3);
  src.Fill(clGreen);
  src.SetPixel(1, 1, key);
  src.SetPixel(2, 1, clRed);

  TBitmap dst(6, 3);
  dst.Fill(marker);
  TransparentCopy(dst.Canvas(), src.Canvas(), Rect(1, 0, 5, 2), key, Rect(1, 1, 3, 2));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) {
      // Each source pixel covers two columns and two rows of the destination.
      const TColor expected = (y < 2 && x >= 3 && x < 5) ? clRed : marker;
      EXPECT_EQ(dst.GetPixel(x, y), expected) << x << "," << y;
    }
}

TEST(TransparentCopy, ResolvesASystemKeyColour) {
  TBitmap src(2, 1);
  src.SetPixel(0, 0, ColorToRGB(clBtnFace));
  src.SetPixel(1, 0, clBlue);
  TBitmap dst(2, 1);
  dst.Fill(clWhite);
  TransparentCopy(dst.Canvas(), src.Canvas(), Rect(0, 0, 2, 1), clBtnFace, Rect(0, 0, 2, 1));
  EXPECT_EQ(dst.GetPixel(0, 0), clWhite);
  EXPECT_EQ(dst.GetPixel(1, 0), clBlue);
}

TEST(IsMouseButtonDown, FollowsThePrimaryButton) {
  TLtTestDriver driver;
  driver.MoveTo(100, 100);
  EXPECT_FALSE(IsMouseButtonDown());
  driver.Press(LtPointerButton::Left);
  EXPECT_TRUE(IsMouseButtonDown());
  driver.Release(LtPointerButton::Left);
  EXPECT_FALSE(IsMouseButtonDown());
  // The secondary button is not the one that presses skinned buttons.
  driver.Press(LtPointerButton::Right);
  EXPECT_FALSE(IsMouseButtonDown());
  driver.Release(LtPointerButton::Right);
}
