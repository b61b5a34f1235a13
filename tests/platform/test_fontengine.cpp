// The font engine: lookup by name with fallback, metrics, glyph rendering, styles, decorations,
// clipping, and robustness against malformed UTF-8. Relies on the fonts the test setup installs:
// Tahoma (regular and bold), WenQuanYi Micro Hei and the DejaVu family.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/FontEngine.h"
#include "platform/gfx/Graphics.h"
#include "tests/platform/support_Ink.h"

namespace {

// A white canvas and helpers to look at the ink drawn on it.
struct Sheet {
  TBitmap Bmp;
  explicit Sheet(int w = 320, int h = 80, TPixelFormat pf = pf24bit) : Bmp(w, h, pf) {
    Bmp.Fill(clWhite);
  }
  TCanvas& Canvas() { return *Bmp.Canvas(); }

  int Ink(int x, int y) const { return InkAt(Bmp, x, y); }
  long TotalInk(const TRect& r) const { return ::TotalInk(Bmp, r); }
  long TotalInk() const { return TotalInk(TRect(0, 0, Bmp.Width(), Bmp.Height())); }
  TRect InkBox(const TRect& area, int threshold = 40) const {
    return ::InkBox(Bmp, area, threshold);
  }
  TRect InkBox(int threshold = 40) const {
    return InkBox(TRect(0, 0, Bmp.Width(), Bmp.Height()), threshold);
  }
  // The ink inside box as a grid of darkness values, for comparing shapes drawn at different
  // places.
  std::vector<int> Crop(const TRect& box) const {
    std::vector<int> out;
    for (int y = box.Top; y < box.Bottom; ++y)
      for (int x = box.Left; x < box.Right; ++x) out.push_back(Ink(x, y));
    return out;
  }
};

// Fonts are not copyable; this hands one around by value.
struct FontRef {
  std::unique_ptr<TFont> Font = std::make_unique<TFont>();
  operator const TFont&() const { return *Font; }
};

FontRef MakeFont(const std::string& name, int height, TFontStyles style = {}) {
  FontRef f;
  f.Font->SetName(name);
  f.Font->SetHeight(height);
  f.Font->SetStyle(style);
  f.Font->SetColor(clBlack);
  return f;
}

std::string FileName(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

}  // namespace

TEST(FontEngine, NamesResolveToInstalledFaces) {
  struct Case {
    const char* Name;
    TFontStyles Style;
    const char* Family;
    const char* File;  // nullptr: any
  };
  const Case cases[] = {
      {"Tahoma", {}, "Tahoma", "tahoma.ttf"},
      {"tahoma", {}, "Tahoma", "tahoma.ttf"},
      {"Tahoma", {fsBold}, "Tahoma", "tahomabd.ttf"},
      {"MS Sans Serif", {}, "Tahoma", "tahoma.ttf"},
      {"宋体", {}, "WenQuanYi Micro Hei", nullptr},
      {"SimSun", {}, "WenQuanYi Micro Hei", nullptr},
      {"新宋体", {fsBold}, "WenQuanYi Micro Hei", nullptr},
      {"DejaVu Sans", {}, "DejaVu Sans", "DejaVuSans.ttf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const LtFontInstance* inst = LtGetFontInstance(MakeFont(c.Name, -11, c.Style));
    EXPECT_EQ(LtPrimaryFamily(inst), c.Family);
    if (c.File) {
      EXPECT_EQ(FileName(LtFaceFileFor(inst, 'A')), c.File);
    }
  }
  // The real bold face is used where there is one; a face without bold is emboldened.
  EXPECT_FALSE(LtIsSyntheticBold(LtGetFontInstance(MakeFont("Tahoma", -11, {fsBold}))));
  EXPECT_TRUE(LtIsSyntheticBold(LtGetFontInstance(MakeFont("宋体", -12, {fsBold}))));
  EXPECT_TRUE(LtIsSyntheticItalic(LtGetFontInstance(MakeFont("Tahoma", -11, {fsItalic}))));
  EXPECT_FALSE(LtIsSyntheticItalic(LtGetFontInstance(MakeFont("DejaVu Sans", -11, {fsItalic}))));
}

TEST(FontEngine, UnknownFontFallsBackToASansFaceAndDraws) {
  for (const char* name : {"No Such Font 12345", ""}) {
    SCOPED_TRACE(name);
    FontRef f = MakeFont(name, -11);
    EXPECT_FALSE(LtPrimaryFamily(LtGetFontInstance(f)).empty());
    Sheet s;
    LtDrawTextLine(s.Canvas(), 4, 4, "Fallback", f, clBlack);
    EXPECT_GT(s.TotalInk(), 1000);
    EXPECT_GT(LtMeasureText(f, "Fallback").cx, 30);
  }
}

TEST(FontEngine, HeightsFollowTheFontsCellMetrics) {
  // Tahoma with an 11-pixel character height has the classic 13-pixel cell: 11 above the
  // baseline, 2 below.
  LtFontMetrics m = LtGetFontMetrics(MakeFont("Tahoma", -11));
  EXPECT_EQ(m.Ascent, 11);
  EXPECT_EQ(m.Descent, 2);
  EXPECT_EQ(m.Height, 13);
  EXPECT_EQ(m.InternalLeading, 2);
  EXPECT_EQ(LtFontHeight(MakeFont("Tahoma", -11)), 13);
  // A positive height is the cell height: Height 13 is the same font as -11.
  EXPECT_EQ(LtFontHeight(MakeFont("Tahoma", 13)), 13);
  EXPECT_EQ(LtEmPixels(LtGetFontInstance(MakeFont("Tahoma", 13))), 11);
  EXPECT_EQ(LtFontHeight(MakeFont("Tahoma", 40)), 40);
  // Heights grow with the size, and measuring reports the line height.
  EXPECT_LT(LtFontHeight(MakeFont("Tahoma", -11)), LtFontHeight(MakeFont("Tahoma", -16)));
  EXPECT_EQ(LtMeasureText(MakeFont("Tahoma", -16), "x").cy, LtFontHeight(MakeFont("Tahoma", -16)));
  // Absurd heights are clamped instead of overflowing or exhausting memory.
  for (int wild : {INT32_MIN, INT32_MAX}) {
    FontRef f = MakeFont("Tahoma", wild);
    EXPECT_GT(LtFontHeight(f), 100);
    EXPECT_LE(LtFontHeight(f), 1000);
  }
  // Points at 96 dpi: 9 pt is a 12-pixel character height.
  TFont pt;
  pt.SetName("宋体");
  pt.SetSize(9);
  EXPECT_EQ(LtEmPixels(LtGetFontInstance(pt)), 12);
}

TEST(FontEngine, DrawnInkStaysInsideTheMeasuredCell) {
  const std::vector<std::string> texts = {"Hello World", "Tahoma gjpqy", "1234567890", "岚途工具箱",
                                          "Mixed 中文 text"};
  for (int height : {-11, -12, -16}) {
    FontRef f = MakeFont("Tahoma", height);
    for (const std::string& t : texts) {
      SCOPED_TRACE(t + " @" + std::to_string(height));
      Sheet s(400, 80);
      const int x = 20, y = 20;
      LtDrawTextLine(s.Canvas(), x, y, t, f, clBlack);
      TSize ext = LtMeasureText(f, t);
      TRect ink = s.InkBox();
      ASSERT_FALSE(ink.IsEmpty());
      EXPECT_GE(ink.Left, x - 1);
      EXPECT_LE(ink.Right, x + ext.cx + 1);
      EXPECT_GE(ink.Top, y);
      // The cell's descent is rounded like the classic metrics; a descender may reach one row
      // below.
      EXPECT_LE(ink.Bottom, y + ext.cy + 1);
      // Ink covers most of the measured width (no glyph silently left out).
      EXPECT_GE(ink.Width(), ext.cx - 4);
    }
  }
}

TEST(FontEngine, ChineseInALatinFontIsDrawnFromTheFallbackFace) {
  const std::string text = "岚途工具箱";
  FontRef tahoma = MakeFont("Tahoma", -12);
  FontRef cjk = MakeFont("WenQuanYi Micro Hei", -12);
  const LtFontInstance* inst = LtGetFontInstance(tahoma);
  EXPECT_EQ(FileName(LtFaceFileFor(inst, U'岚')), "wqy-microhei.ttc");

  Sheet a(200, 40), b(200, 40);
  LtDrawTextLine(a.Canvas(), 10, 10, text, tahoma, clBlack);
  LtDrawTextLine(b.Canvas(), 10, 10, text, cjk, clBlack);
  EXPECT_EQ(LtMeasureText(tahoma, text).cx, LtMeasureText(cjk, text).cx);
  // Same glyph shapes as the Chinese face draws them itself (the baseline may sit elsewhere).
  TRect ia = a.InkBox(0), ib = b.InkBox(0);
  ASSERT_FALSE(ia.IsEmpty());
  EXPECT_EQ(ia.Size(), ib.Size());
  EXPECT_EQ(a.Crop(ia), b.Crop(ib));

  // Five different, well-inked characters rather than five missing-glyph boxes.
  const int adv = LtCharAdvance(inst, U'岚');
  std::vector<std::vector<int>> cells;
  for (int i = 0; i < 5; ++i) {
    TRect cell(10 + i * adv, 0, 10 + (i + 1) * adv, 40);
    EXPECT_GT(a.TotalInk(cell), 255 * 12) << "character " << i;
    cells.push_back(a.Crop(cell));
  }
  for (int i = 0; i < 5; ++i)
    for (int j = i + 1; j < 5; ++j) EXPECT_NE(cells[i], cells[j]) << i << " vs " << j;
}

TEST(FontEngine, BoldIsWiderAndHeavier) {
  for (const char* name : {"Tahoma", "宋体"}) {
    SCOPED_TRACE(name);
    const std::string text = std::string(name) == "Tahoma" ? "Bold Text" : "粗体文字";
    FontRef regular = MakeFont(name, -12), bold = MakeFont(name, -12, {fsBold});
    EXPECT_GT(LtMeasureText(bold, text).cx, LtMeasureText(regular, text).cx);
    Sheet r, b;
    LtDrawTextLine(r.Canvas(), 5, 5, text, regular, clBlack);
    LtDrawTextLine(b.Canvas(), 5, 5, text, bold, clBlack);
    EXPECT_GT(b.TotalInk(), r.TotalInk() * 12 / 10);
  }
}

TEST(FontEngine, SyntheticItalicLeansRight) {
  // A vertical stem: in italic its top is further right than its bottom.
  auto centroid = [](const Sheet& s, int y0, int y1) {
    long sum = 0, weight = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < s.Bmp.Width(); ++x) {
        sum += static_cast<long>(s.Ink(x, y)) * x;
        weight += s.Ink(x, y);
      }
    return weight ? static_cast<double>(sum) / weight : 0.0;
  };
  Sheet up, it;
  FontRef f = MakeFont("Tahoma", -24), fi = MakeFont("Tahoma", -24, {fsItalic});
  LtDrawTextLine(up.Canvas(), 10, 10, "l", f, clBlack);
  LtDrawTextLine(it.Canvas(), 10, 10, "l", fi, clBlack);
  TRect box = it.InkBox();
  ASSERT_FALSE(box.IsEmpty());
  int third = box.Height() / 3;
  double lean =
      centroid(it, box.Top, box.Top + third) - centroid(it, box.Bottom - third, box.Bottom);
  EXPECT_GT(lean, 2.0);
  TRect ubox = up.InkBox();
  EXPECT_NEAR(centroid(up, ubox.Top, ubox.Top + third),
              centroid(up, ubox.Bottom - third, ubox.Bottom), 0.5);
}

TEST(FontEngine, UnderlineAndStrikeOutRowsSpanTheText) {
  FontRef plain = MakeFont("Tahoma", -11);
  const std::string text = "Under line";
  const int x = 10, y = 10, width = LtMeasureText(plain, text).cx;
  const LtFontMetrics m = LtGetFontMetrics(plain);
  auto fullRows = [&](const Sheet& s) {
    std::vector<int> rows;
    for (int row = y; row < y + m.Height; ++row) {
      bool full = true;
      for (int col = x; col < x + width; ++col) full = full && s.Ink(col, row) > 128;
      if (full) rows.push_back(row - y);
    }
    return rows;
  };
  Sheet p, u, st;
  LtDrawTextLine(p.Canvas(), x, y, text, plain, clBlack);
  LtDrawTextLine(u.Canvas(), x, y, text, MakeFont("Tahoma", -11, {fsUnderline}), clBlack);
  LtDrawTextLine(st.Canvas(), x, y, text, MakeFont("Tahoma", -11, {fsStrikeOut}), clBlack);
  EXPECT_TRUE(fullRows(p).empty());
  // The underline lies below the baseline and inside the cell; the strike-out through the x-height.
  std::vector<int> ul = fullRows(u), so = fullRows(st);
  ASSERT_EQ(ul.size(), 1u);
  EXPECT_GE(ul[0], m.Ascent);
  EXPECT_LT(ul[0], m.Height);
  ASSERT_EQ(so.size(), 1u);
  EXPECT_GT(so[0], 2);
  EXPECT_LT(so[0], m.Ascent - 1);
  // Nothing beyond the text's advance.
  EXPECT_LT(u.Ink(x + width + 1, y + ul[0]), 40);
}

TEST(FontEngine, ColourAndSurfaceFormats) {
  for (TPixelFormat pf : {pf24bit, pf32bit}) {
    Sheet s(200, 40, pf);
    LtDrawTextLine(s.Canvas(), 5, 5, "Red", MakeFont("Tahoma", -16), clRed);
    TRect box = s.InkBox(20);
    ASSERT_FALSE(box.IsEmpty());
    // The most strongly covered pixel is the pure colour.
    int best = 0, bx = 0, by = 0;
    for (int y = box.Top; y < box.Bottom; ++y)
      for (int x = box.Left; x < box.Right; ++x)
        if (s.Ink(x, y) > best) best = s.Ink(x, y), bx = x, by = y;
    EXPECT_EQ(s.Bmp.GetPixel(bx, by), clRed);
  }
  // System colours are resolved before drawing.
  Sheet s;
  LtDrawTextLine(s.Canvas(), 5, 5, "Text", MakeFont("Tahoma", -16), clWindowText);
  TRect box = s.InkBox();
  int darkest = 0;
  for (int y = box.Top; y < box.Bottom; ++y)
    for (int x = box.Left; x < box.Right; ++x) darkest = std::max(darkest, s.Ink(x, y));
  EXPECT_EQ(darkest,
            255 - (GetRValue(ColorToRGB(clWindowText)) + GetGValue(ColorToRGB(clWindowText)) +
                   GetBValue(ColorToRGB(clWindowText))) /
                      3);
}

TEST(FontEngine, ClipRegionAndWindowOriginAreHonoured) {
  FontRef f = MakeFont("Tahoma", -16);
  const std::string text = "Clipped text here";
  Sheet full, clipped, moved;
  LtDrawTextLine(full.Canvas(), 10, 10, text, f, clBlack);
  clipped.Canvas().IntersectClipRect(TRect(0, 0, 60, 80));
  LtDrawTextLine(clipped.Canvas(), 10, 10, text, f, clBlack);
  EXPECT_EQ(clipped.TotalInk(TRect(60, 0, 320, 80)), 0);
  EXPECT_EQ(clipped.Crop(TRect(0, 0, 60, 80)), full.Crop(TRect(0, 0, 60, 80)));

  // A window origin of (-30, -7) puts logical (10, 10) at device (40, 17).
  moved.Canvas().SetWindowOrg(-30, -7);
  LtDrawTextLine(moved.Canvas(), 10, 10, text, f, clBlack);
  TRect a = full.InkBox(0), b = moved.InkBox(0);
  EXPECT_EQ(b.Offsetted(-30, -7), a);
  EXPECT_EQ(moved.Crop(b), full.Crop(a));
}

TEST(FontEngine, MalformedUtf8DrawsReplacementCharacters) {
  FontRef f = MakeFont("Tahoma", -11);
  const LtFontInstance* inst = LtGetFontInstance(f);
  const int repl = LtCharAdvance(inst, 0xFFFD);
  EXPECT_GT(repl, 0);
  struct Case {
    std::string Bytes;
    std::string Valid;  // the readable part
    int Replacements;
  };
  const Case cases[] = {
      {"\xff"
       "abc",
       "abc", 1},
      {"ab\xc3", "ab", 1},  // truncated two-byte sequence at the end
      {"a\xe5\xb2"
       "b",
       "ab", 2},  // truncated three-byte sequence inside
      {"\xc0\xaf"
       "x",
       "x", 2},                           // overlong encoding of '/'
      {"\xed\xa0\x80", "", 3},            // encoded surrogate
      {std::string("a\0b", 3), "ab", 0},  // NUL is a control character: no room
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Valid);
    EXPECT_EQ(LtMeasureText(f, c.Bytes).cx, LtMeasureText(f, c.Valid).cx + c.Replacements * repl);
    Sheet s;
    LtDrawTextLine(s.Canvas(), 5, 5, c.Bytes, f, clBlack);
    TRect ink = s.InkBox();
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_LE(ink.Right, 5 + LtMeasureText(f, c.Bytes).cx + 1);
  }
}

TEST(FontEngine, RepeatedDrawingUsesTheCaches) {
  FontRef f = MakeFont("Tahoma", -13);
  Sheet s;
  LtDrawTextLine(s.Canvas(), 5, 5, "Cache me 缓存", f, clBlack);
  LtTextCacheStats before = LtGetTextCacheStats();
  for (int i = 0; i < 10; ++i) LtDrawTextLine(s.Canvas(), 5, 5 + i, "Cache me 缓存", f, clBlack);
  LtTextCacheStats after = LtGetTextCacheStats();
  EXPECT_EQ(after.GlyphsRendered, before.GlyphsRendered);
  EXPECT_EQ(after.FacesOpened, before.FacesOpened);
}

TEST(FontEngine, ControlCharactersTakeNoRoom) {
  FontRef f = MakeFont("Tahoma", -11);
  EXPECT_EQ(LtMeasureText(f, "a\tb\r\n").cx, LtMeasureText(f, "ab").cx);
  EXPECT_EQ(LtMeasureText(f, "").cx, 0);
  EXPECT_EQ(LtMeasureText(f, "").cy, 13);
}
