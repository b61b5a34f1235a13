// DrawText: alignment, wrapping, ellipses, prefixes, tabs, measuring, clipping and background.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/FontEngine.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/TextDraw.h"
#include "tests/platform/support_Ink.h"

namespace {

class DrawTextTest : public ::testing::Test {
 protected:
  TBitmap Bmp{400, 200, pf24bit};
  TCanvas* C = nullptr;
  int LineH = 0;

  void SetUp() override {
    Bmp.Fill(clWhite);
    C = Bmp.Canvas();
    C->Font()->SetName("Tahoma");
    C->Font()->SetHeight(-11);
    C->Font()->SetColor(clBlack);
    C->Brush()->SetStyle(bsClear);
    LineH = LtFontHeight(*C->Font());
  }

  int Ink(int x, int y) const { return InkAt(Bmp, x, y); }
  TRect InkBox(const TRect& area, int threshold = 40) const {
    return ::InkBox(Bmp, area, threshold);
  }
  TRect InkBox(int threshold = 40) const {
    return InkBox(TRect(0, 0, Bmp.Width(), Bmp.Height()), threshold);
  }
  long TotalInk(const TRect& r) const { return ::TotalInk(Bmp, r); }
  // Rows of ink separated by blank rows: one band per drawn line.
  int InkBands(const TRect& area) const {
    int bands = 0;
    bool prev = false;
    for (int y = area.Top; y < area.Bottom; ++y) {
      bool any = false;
      for (int x = area.Left; x < area.Right && !any; ++x) any = Ink(x, y) > 40;
      if (any && !prev) ++bands;
      prev = any;
    }
    return bands;
  }
  int Width(const std::string& s) { return LtMeasureText(*C->Font(), s).cx; }
  TRect Calc(const std::string& s, TRect r, UINT format) {
    DrawText(C, s, r, format | DT_CALCRECT);
    return r;
  }
  void Clear() { Bmp.Fill(clWhite); }
};

}  // namespace

TEST_F(DrawTextTest, SingleLineAlignmentIsSymmetricAndFlush) {
  const std::string text = "Centred caption";
  const int w = Width(text);
  TRect r(20, 20, 220, 60);
  DrawText(C, text, r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  TRect ink = InkBox();
  ASSERT_FALSE(ink.IsEmpty());
  // The cell is centred to the pixel; the ink inside it only differs by side bearings.
  const int cellLeft = 20 + (200 - w) / 2;
  EXPECT_NEAR(ink.Left - cellLeft, 1, 1);
  EXPECT_NEAR((ink.Left - r.Left) - (r.Right - ink.Right), 0, 3);
  const int cellTop = 20 + (40 - LineH) / 2;
  EXPECT_GE(ink.Top, cellTop);
  EXPECT_LE(ink.Bottom, cellTop + LineH);

  Clear();
  DrawText(C, text, r, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
  ink = InkBox();
  EXPECT_GE(ink.Right, r.Right - 2);
  EXPECT_LE(ink.Right, r.Right);
  EXPECT_LE(ink.Bottom, r.Bottom);
  EXPECT_GE(ink.Top, r.Bottom - LineH);

  Clear();
  DrawText(C, text, r, DT_SINGLELINE | DT_LEFT | DT_TOP);
  ink = InkBox();
  EXPECT_GE(ink.Left, r.Left);
  EXPECT_LE(ink.Left, r.Left + 2);
  EXPECT_GE(ink.Top, r.Top);
}

TEST_F(DrawTextTest, ReturnValueIsTextHeightOrOffsetToItsBottom) {
  TRect r(0, 10, 200, 50);
  EXPECT_EQ(DrawText(C, "one", r, DT_SINGLELINE), LineH);
  EXPECT_EQ(DrawText(C, "one\ntwo\r\nthree", r, 0), 3 * LineH);
  EXPECT_EQ(DrawText(C, "one", r, DT_SINGLELINE | DT_VCENTER), (40 - LineH) / 2 + LineH);
  EXPECT_EQ(DrawText(C, "one", r, DT_SINGLELINE | DT_BOTTOM), 40);
  EXPECT_EQ(DrawText(C, "", r, 0), 0);
  // A line break at the very end adds no line; an empty line in the middle counts.
  EXPECT_EQ(DrawText(C, "one\n", r, 0), LineH);
  EXPECT_EQ(DrawText(C, "one\n\nthree", r, 0), 3 * LineH);
  // Without a surface DrawText still measures.
  TCanvas bare;
  bare.Font()->Assign(C->Font());
  TRect m(0, 0, 100, 0);
  EXPECT_EQ(DrawText(&bare, "abc", m, DT_CALCRECT | DT_SINGLELINE), LineH);
  EXPECT_EQ(m.Right, Width("abc"));
  EXPECT_EQ(DrawText(nullptr, "abc", m, 0), 0);
}

TEST_F(DrawTextTest, EndEllipsisFitsAndEndsWithDots) {
  const std::string text = "A rather long caption that cannot fit";
  TRect r(10, 10, 90, 30);
  const int dotsW = Width("...");
  TRect calc = Calc(text, r, DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_LE(calc.Width(), r.Width());
  EXPECT_GT(calc.Width(), r.Width() - Width("W") - 1);
  DrawText(C, text, r, DT_SINGLELINE | DT_END_ELLIPSIS);
  TRect ink = InkBox();
  ASSERT_FALSE(ink.IsEmpty());
  EXPECT_LE(ink.Right, r.Right);
  // The last dotsW pixels of the drawn line are three separate dots sitting on the baseline.
  const int lineRight = r.Left + calc.Width();
  const int baseline = r.Top + LtGetFontMetrics(*C->Font()).Ascent;
  TRect dots = InkBox(TRect(lineRight - dotsW, r.Top, lineRight, r.Bottom));
  ASSERT_FALSE(dots.IsEmpty());
  EXPECT_GE(dots.Top, baseline - 3);
  EXPECT_LE(dots.Bottom, baseline + 1);
  int runs = 0;
  bool prev = false;
  for (int x = lineRight - dotsW; x < lineRight; ++x) {
    bool any = false;
    for (int y = dots.Top; y < dots.Bottom; ++y) any = any || Ink(x, y) > 40;
    if (any && !prev) ++runs;
    prev = any;
  }
  EXPECT_EQ(runs, 3);
  // Text that fits is left alone.
  EXPECT_EQ(Calc("Short", r, DT_SINGLELINE | DT_END_ELLIPSIS).Width(), Width("Short"));
  // Chinese is cut on character boundaries just the same.
  TRect cjk = Calc("岚途工具箱岚途工具箱岚途工具箱", r, DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_LE(cjk.Width(), r.Width());
  EXPECT_GT(cjk.Width(), dotsW);
}

TEST_F(DrawTextTest, PathEllipsisKeepsTheFileName) {
  const std::string path = "/usr/local/share/applications/some/deep/folder/program.exe";
  TRect r(10, 10, 180, 30);
  TRect calc = Calc(path, r, DT_SINGLELINE | DT_PATH_ELLIPSIS);
  EXPECT_LE(calc.Width(), r.Width());
  // The shortened text still ends with the whole file name.
  DrawText(C, path, r, DT_SINGLELINE | DT_PATH_ELLIPSIS);
  const int tailW = Width("/program.exe");
  TBitmap expect(400, 200, pf24bit);
  expect.Fill(clWhite);
  TCanvas* e = expect.Canvas();
  e->Font()->Assign(C->Font());
  e->Brush()->SetStyle(bsClear);
  e->TextOut(10 + calc.Width() - tailW, 10, "/program.exe");
  for (int y = 10; y < 10 + LineH; ++y)
    for (int x = 10 + calc.Width() - tailW; x < 10 + calc.Width(); ++x)
      ASSERT_EQ(Bmp.GetPixel(x, y), expect.GetPixel(x, y)) << x << "," << y;
}

TEST_F(DrawTextTest, WordWrapBreaksAtSpacesWithinTheWidth) {
  const std::string para =
      "The quick brown fox jumps over the lazy dog and keeps on running far away";
  TRect r(10, 10, 110, 190);
  TRect calc = Calc(para, r, DT_WORDBREAK);
  const int lines = calc.Height() / LineH;
  EXPECT_EQ(calc.Height() % LineH, 0);
  EXPECT_GE(lines, 4);
  EXPECT_LE(calc.Width(), r.Width());
  EXPECT_EQ(DrawText(C, para, r, DT_WORDBREAK), calc.Height());
  EXPECT_EQ(InkBands(r), lines);
  TRect ink = InkBox();
  EXPECT_LE(ink.Right, r.Right);
  EXPECT_LE(ink.Bottom, r.Top + calc.Height());
  // Greedy breaking: a width exactly that of two words keeps them together, one pixel less does
  // not.
  const int two = Width("aaa bbb");
  EXPECT_EQ(Calc("aaa bbb", TRect(0, 0, two, 0), DT_WORDBREAK).Height(), LineH);
  EXPECT_EQ(Calc("aaa bbb", TRect(0, 0, two - 1, 0), DT_WORDBREAK).Height(), 2 * LineH);
  EXPECT_EQ(Calc("aaa bbb", TRect(0, 0, two - 1, 0), DT_WORDBREAK).Width(), Width("aaa"));
  // Chinese breaks between characters; closing punctuation stays with the character before it.
  const int ch = Width("岚");
  EXPECT_EQ(Calc("岚途工具箱岚途工具箱", TRect(0, 0, 3 * ch, 0), DT_WORDBREAK).Height(), 4 * LineH);
  EXPECT_EQ(Calc("岚途，工具", TRect(0, 0, 2 * ch, 0), DT_WORDBREAK).Height(), 3 * LineH);
  // ... and an opening bracket stays with the character after it.
  ASSERT_EQ(Width("（"), ch);
  EXPECT_EQ(Calc("岚（工具", TRect(0, 0, 2 * ch, 0), DT_WORDBREAK).Height(), 3 * LineH);
  // A word wider than the rectangle is not cut: it overflows, and measuring says so.
  const std::string word = "Unbreakableverylongword";
  TRect wide = Calc("x " + word + " y", TRect(0, 0, 40, 0), DT_WORDBREAK);
  EXPECT_EQ(wide.Height(), 3 * LineH);
  EXPECT_EQ(wide.Width(), Width(word));
  // Explicit line breaks are kept, and wrapping happens inside each paragraph.
  EXPECT_EQ(Calc("aaa bbb\nccc", TRect(0, 0, two - 1, 0), DT_WORDBREAK).Height(), 3 * LineH);
}

TEST_F(DrawTextTest, CalcRectMatchesTheDrawnExtent) {
  const std::vector<std::pair<std::string, UINT>> cases = {
      {"gjpqy Measured", DT_SINGLELINE},
      {"First line\nSecond, longer line gjp", 0},
      {"Wrapped text that needs a few lines gjp", DT_WORDBREAK},
      {"&Prefix gjp", DT_SINGLELINE},
      {"岚途工具箱 gjp", DT_SINGLELINE},
  };
  for (const auto& [text, format] : cases) {
    SCOPED_TRACE(text);
    Clear();
    TRect r(20, 20, 140, 180);
    TRect calc = Calc(text, r, format);
    EXPECT_EQ(calc.Left, 20);
    EXPECT_EQ(calc.Top, 20);
    DrawText(C, text, r, format);
    TRect ink = InkBox();
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_GE(ink.Left, calc.Left);
    EXPECT_LE(ink.Right, calc.Right + 1);
    EXPECT_GE(ink.Right, calc.Right - 3);
    EXPECT_LE(ink.Bottom, calc.Bottom);
    EXPECT_GE(ink.Bottom, calc.Bottom - 2);  // descenders reach the last line's bottom
  }
}

TEST_F(DrawTextTest, PrefixesAreMeasuredAndDrawnAsShown) {
  EXPECT_EQ(Calc("&Open", TRect(0, 0, 200, 0), DT_SINGLELINE).Width(), Width("Open"));
  EXPECT_EQ(Calc("A&&B", TRect(0, 0, 200, 0), DT_SINGLELINE).Width(), Width("A&B"));
  EXPECT_EQ(Calc("&Open", TRect(0, 0, 200, 0), DT_SINGLELINE | DT_NOPREFIX).Width(),
            Width("&Open"));
  EXPECT_EQ(Calc("Trailing&", TRect(0, 0, 200, 0), DT_SINGLELINE).Width(), Width("Trailing"));

  // "&Yes": the Y is underlined, nothing else is.
  const LtFontMetrics m = LtGetFontMetrics(*C->Font());
  TRect r(10, 10, 200, 40);
  DrawText(C, "&Yes", r, DT_SINGLELINE);
  const int row = 10 + m.Ascent + m.UnderlineOffset;
  const int yW = Width("Y");
  for (int x = 10; x < 10 + yW; ++x) EXPECT_GT(Ink(x, row), 128) << x;
  for (int x = 10 + yW + 1; x < 10 + Width("Yes"); ++x) EXPECT_LT(Ink(x, row), 40) << x;

  // "&&" draws the ampersand itself, identical to plain "A&B" drawn without prefix handling.
  Clear();
  DrawText(C, "A&&B", r, DT_SINGLELINE);
  TBitmap plain(400, 200, pf24bit);
  plain.Fill(clWhite);
  plain.Canvas()->Font()->Assign(C->Font());
  plain.Canvas()->Brush()->SetStyle(bsClear);
  TRect r2 = r;
  DrawText(plain.Canvas(), "A&B", r2, DT_SINGLELINE | DT_NOPREFIX);
  for (int y = 10; y < 10 + LineH; ++y)
    for (int x = 10; x < 10 + Width("A&B") + 2; ++x)
      ASSERT_EQ(Bmp.GetPixel(x, y), plain.GetPixel(x, y));

  // DT_HIDEPREFIX removes the '&' but draws no underline.
  Clear();
  DrawText(C, "&Yes", r, DT_SINGLELINE | DT_HIDEPREFIX);
  for (int x = 10; x < 10 + yW; ++x) EXPECT_LT(Ink(x, row), 128) << x;
}

TEST_F(DrawTextTest, TabsExpandToEightAverageCharacters) {
  const int tab = 8 * LtGetFontMetrics(*C->Font()).AveCharWidth;
  ASSERT_GT(tab, 16);
  EXPECT_EQ(Calc("a\tb", TRect(0, 0, 300, 0), DT_SINGLELINE | DT_EXPANDTABS).Width(),
            tab + Width("b"));
  EXPECT_EQ(Calc("a\t\tb", TRect(0, 0, 300, 0), DT_SINGLELINE | DT_EXPANDTABS).Width(),
            2 * tab + Width("b"));
  // Without the flag a tab takes no room.
  EXPECT_EQ(Calc("a\tb", TRect(0, 0, 300, 0), DT_SINGLELINE).Width(), Width("ab"));
  // The text after the tab is drawn at the tab stop.
  TRect r(10, 10, 300, 40);
  DrawText(C, "a\tH", r, DT_SINGLELINE | DT_EXPANDTABS);
  TRect after = InkBox(TRect(10 + Width("a") + 1, 0, 400, 200));
  ASSERT_FALSE(after.IsEmpty());
  EXPECT_GE(after.Left, 10 + tab);
  EXPECT_LE(after.Left, 10 + tab + 2);
}

TEST_F(DrawTextTest, ClipsToTheRectangleUnlessNoClip) {
  const std::string text = "This text is much wider than its box";
  TRect r(10, 10, 60, 20);  // narrower and lower than the text
  DrawText(C, text, r, DT_SINGLELINE);
  TRect ink = InkBox(0);
  ASSERT_FALSE(ink.IsEmpty());
  EXPECT_TRUE(r.Contains(ink));
  // The canvas's own clip is left as it was.
  EXPECT_EQ(C->ClipRect(), TRect(0, 0, 400, 200));

  Clear();
  DrawText(C, text, r, DT_SINGLELINE | DT_NOCLIP);
  ink = InkBox();
  EXPECT_GT(ink.Right, 60 + 50);
  EXPECT_GT(ink.Bottom, 20);
  // The canvas clip still applies with DT_NOCLIP.
  Clear();
  C->IntersectClipRect(TRect(0, 0, 40, 200));
  DrawText(C, text, r, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_LE(InkBox(0).Right, 40);
}

TEST_F(DrawTextTest, SolidBrushPaintsTheLineBackground) {
  TRect r(10, 10, 200, 60);
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(clYellow);
  DrawText(C, "Opaque", r, DT_SINGLELINE);
  const int w = Width("Opaque");
  // The text cell is painted, the rest of the rectangle is not.
  EXPECT_EQ(Bmp.GetPixel(10, 10), clYellow);
  EXPECT_EQ(Bmp.GetPixel(10 + w - 1, 10 + LineH - 1), clYellow);
  EXPECT_EQ(Bmp.GetPixel(10 + w + 1, 12), clWhite);
  EXPECT_EQ(Bmp.GetPixel(12, 10 + LineH + 1), clWhite);

  Clear();
  C->Brush()->SetStyle(bsClear);
  DrawText(C, "Opaque", r, DT_SINGLELINE);
  EXPECT_EQ(Bmp.GetPixel(10, 10), clWhite);
}

TEST_F(DrawTextTest, MultipleLinesStackAndAlignIndividually) {
  TRect r(10, 10, 210, 190);
  DrawText(C, "short\r\na much longer line", r, DT_CENTER);
  TRect first = InkBox(TRect(0, 10, 400, 10 + LineH));
  TRect second = InkBox(TRect(0, 10 + LineH, 400, 10 + 2 * LineH));
  ASSERT_FALSE(first.IsEmpty());
  ASSERT_FALSE(second.IsEmpty());
  EXPECT_NEAR((first.Left + first.Right) / 2.0, 110, 2.5);
  EXPECT_NEAR((second.Left + second.Right) / 2.0, 110, 2.5);
  EXPECT_EQ(InkBands(r), 2);
  // With DT_SINGLELINE the same text stays on one line.
  EXPECT_EQ(Calc("short\r\na much longer line", r, DT_SINGLELINE).Height(), LineH);
}

TEST_F(DrawTextTest, MalformedUtf8NeverBreaksLayout) {
  const std::string bad = "ok \xff\xfe bad \xe5\xb2 end\xc3";
  TRect r(10, 10, 80, 190);
  TRect calc = Calc(bad, r, DT_WORDBREAK);
  EXPECT_GE(calc.Height(), LineH);
  EXPECT_GT(DrawText(C, bad, r, DT_WORDBREAK | DT_END_ELLIPSIS), 0);
  EXPECT_FALSE(InkBox().IsEmpty());
}
