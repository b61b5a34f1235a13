// demosheet FILE.png: draws a sheet that exercises the canvas and the text
// engine (fonts and styles, mnemonic prefixes, ellipsis, word wrap, shapes,
// stretched bitmaps and a polygon region), saves it and prints the path it
// wrote. A quick way to see at a glance that drawing works on a new machine,
// with or without a display.
#include <cstdio>
#include <exception>
#include <string>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/Regions.h"
#include "platform/gfx/TextDraw.h"
#include "skin/LtPngImage.h"

namespace {

constexpr int kDemoSheetWidth = 640;
constexpr int kDemoSheetHeight = 420;

// Sets every font property and a clear brush each time, so a heading looks the same whatever the
// previous section left on the canvas and gets no background box.
void Heading(TCanvas& c, int x, int y, const char* text) {
  c.Font()->SetName("Tahoma");
  c.Font()->SetHeight(-11);
  c.Font()->SetStyle({fsBold});
  c.Font()->SetColor(RGB(40, 96, 140));
  c.Brush()->SetStyle(bsClear);
  c.TextOut(x, y, text);
}

void DrawFonts(TCanvas& c) {
  Heading(c, 16, 12, "Fonts");
  struct Line {
    const char* name;
    int height;
    TFontStyles style;
    const char* text;
  } lines[] = {
      {"Tahoma", -11, {}, "Tahoma 11 px: The quick brown fox 岚途工具箱"},
      {"Tahoma", -11, {fsBold}, "Tahoma bold: Tools in named groups"},
      {"Tahoma", -11, {fsUnderline}, "Tahoma underlined: Settings"},
      {"宋体", -12, {}, "宋体 12 px: 常用工具 使用帮助 系统设置"},
      {"宋体", -12, {fsBold}, "宋体 bold: 岚途工具箱 关于 退出"},
      {"Tahoma", -16, {fsItalic}, "Tahoma 16 px italic"},
  };
  int y = 32;
  for (const Line& l : lines) {
    c.Font()->SetName(l.name);
    c.Font()->SetHeight(l.height);
    c.Font()->SetStyle(l.style);
    c.Font()->SetColor(clBlack);
    c.TextOut(16, y, l.text);
    // Advances by the height of the line just drawn in its own font, so the 16-pixel italic line
    // gets more room than the 11-pixel ones.
    y += c.TextHeight(l.text) + 4;
  }
}

void DrawTextLayout(TCanvas& c) {
  Heading(c, 330, 12, "DrawText");
  c.Font()->SetName("Tahoma");
  c.Font()->SetHeight(-11);
  c.Font()->SetStyle({});
  c.Font()->SetColor(clBlack);
  c.Brush()->SetStyle(bsClear);

  TRect prefix = Rect(330, 32, 620, 48);
  // Without DT_NOPREFIX the ampersand before S marks the mnemonic and the doubled ampersand draws
  // a single one.
  DrawText(c.Handle(), "Prefixes: &Settings && 帮助", prefix, DT_SINGLELINE | DT_VCENTER);

  TRect ellipsis = Rect(330, 52, 520, 68);
  c.Pen()->SetColor(RGB(200, 210, 220));
  c.Brush()->SetStyle(bsClear);
  // The frame sits one pixel outside the text box so it does not cover the text; the 190-pixel
  // width is too narrow for the path, so DT_END_ELLIPSIS must shorten it.
  c.Rectangle(ellipsis.Left - 1, ellipsis.Top - 1, ellipsis.Right + 1, ellipsis.Bottom + 1);
  DrawText(c.Handle(), "C:\\Program Files\\A very long tool path\\tool.exe", ellipsis,
           DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);

  TRect centred = Rect(330, 72, 620, 88);
  DrawText(c.Handle(), "Centred 居中", centred, DT_SINGLELINE | DT_CENTER | DT_VCENTER);

  TRect para = Rect(330, 96, 620, 180);
  c.Rectangle(para.Left - 1, para.Top - 1, para.Right + 1, para.Bottom + 1);
  // DT_WORDBREAK without DT_SINGLELINE breaks the text at words inside the 290-pixel width.
  DrawText(c.Handle(),
           "A word-wrapped paragraph: the launcher keeps a catalogue of programs in named groups "
           "and starts one on a double-click. 双击即可启动程序。",
           para, DT_WORDBREAK);
}

void DrawShapes(TCanvas& c) {
  Heading(c, 16, 196, "Shapes and lines");
  c.Pen()->SetColor(RGB(40, 96, 140));
  c.Brush()->SetStyle(bsSolid);
  c.Brush()->SetColor(RGB(214, 236, 250));
  c.Rectangle(16, 216, 96, 276);
  c.Brush()->SetColor(RGB(71, 206, 241));
  // FillRect fills with the brush only and FrameRect outlines in the brush colour, beside
  // Rectangle, which outlines with the pen and fills with the brush.
  c.FillRect(Rect(104, 216, 144, 276));
  c.Brush()->SetColor(RGB(100, 171, 202));
  c.FrameRect(Rect(152, 216, 192, 276));
  // Each line starts 8 pixels lower and ends 8 higher than the one before, so the lines cross: i =
  // 0 runs from (200, 216) to (300, 276), i = 7 from (200, 272) to (300, 220).
  for (int i = 0; i < 8; ++i) {
    c.Pen()->SetColor(RGB(30 * i, 100, 255 - 30 * i));
    c.MoveTo(200, 216 + i * 8);
    c.LineTo(300, 276 - i * 8);
  }
}

void MakeChecker(TBitmap& b) {
  b.SetPixelFormat(pf24bit);
  b.SetSize(8, 8);
  // x / 2 + y / 2 makes 2-by-2 squares: (0, 0) is white, (2, 0) blue.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      b.SetPixel(x, y, ((x / 2 + y / 2) % 2) ? RGB(71, 206, 241) : RGB(255, 255, 255));
}

void DrawImages(TCanvas& c) {
  Heading(c, 16, 292, "Stretched bitmaps");
  TBitmap checker;
  MakeChecker(checker);
  // Shows the 8-by-8 bitmap at its own size, then scaled into the two boxes, and StretchBlt copies
  // it from its own canvas 8 times wider and 12 times taller.
  c.Draw(16, 312, &checker);
  c.StretchDraw(Bounds(32, 312, 32, 32), &checker);
  c.StretchDraw(Bounds(72, 312, 96, 48), &checker);
  StretchBlt(c.Handle(), 176, 312, 64, 96, checker.Canvas()->Handle(), 0, 0, 8, 8, SRCCOPY);
}

void DrawRegion(TCanvas& c) {
  Heading(c, 330, 196, "Polygon region (alternate fill) as a clip");
  // The edges are joined in an order that makes them cross, so under the alternate fill the inner
  // pentagon is left out of the region.
  const TPoint star[] = {{420, 210}, {448, 300}, {372, 244}, {468, 244}, {392, 300}};
  TRegion clip = TRegion::FromPolygon(star, 5);
  // The rectangle minus the inner one adds a frame with a 50-by-30 hole.
  clip = clip.Union(TRegion(Rect(490, 220, 600, 290)).Subtract(TRegion(Rect(520, 240, 570, 270))));
  // Saving first lets RestoreDC(-1) drop the clip again, so the caption below is not clipped.
  c.SaveDC();
  c.SelectClipRgn(&clip);
  for (int y = 200; y < 310; y += 2) {
    c.Pen()->SetColor(RGB(71, 150 + (y - 200) / 2, 241));
    c.MoveTo(360, y);
    c.LineTo(620, y);
  }
  c.RestoreDC(-1);
  c.Font()->SetName("Tahoma");
  c.Font()->SetHeight(-11);
  c.Font()->SetStyle({});
  c.Font()->SetColor(RGB(90, 90, 90));
  c.Brush()->SetStyle(bsClear);
  c.TextOut(330, 312, "A five-point star: its centre is outside (even-odd rule).");
}

// Draws the sheet onto a pf24bit bitmap of kDemoSheetWidth x kDemoSheetHeight.
void DrawDemoSheet(TBitmap& Sheet) {
  Sheet.SetPixelFormat(pf24bit);
  Sheet.SetSize(kDemoSheetWidth, kDemoSheetHeight);
  TCanvas& c = *Sheet.Canvas();
  c.Brush()->SetStyle(bsSolid);
  c.Brush()->SetColor(RGB(240, 248, 253));
  c.FillRect(Rect(0, 0, kDemoSheetWidth, kDemoSheetHeight));
  DrawFonts(c);
  DrawTextLayout(c);
  DrawShapes(c);
  DrawImages(c);
  DrawRegion(c);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demosheet FILE.png\n");
    return 2;
  }
  LtRegisterPngFormat();
  try {
    TBitmap sheet;
    DrawDemoSheet(sheet);
    const std::string written = LtSaveImage(sheet, argv[1]);
    // An empty result means nothing was written; otherwise the path LtSaveImage returned is
    // printed.
    if (written.empty()) {
      std::fprintf(stderr, "demosheet: cannot write %s\n", argv[1]);
      return 1;
    }
    std::printf("%s\n", written.c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "demosheet: %s\n", e.what());
    return 1;
  }
}
