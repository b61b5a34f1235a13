// Text drawing speed: one line of Latin and of Chinese text, and a word-wrapped paragraph, all
// with warm caches (the first call of each benchmark loads the fonts).

#include <benchmark/benchmark.h>

#include <string>

#include "platform/gfx/FontEngine.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/TextDraw.h"

namespace {

// A 400 x 200 32-bit bitmap filled white, its canvas set to black Tahoma at height -11 with a
// clear brush; every drawing benchmark below draws onto one of these.
struct Surface {
  TBitmap Bmp{400, 200, pf32bit};
  TCanvas* C;
  Surface() {
    Bmp.Fill(clWhite);
    C = Bmp.Canvas();
    C->Font()->SetName("Tahoma");
    C->Font()->SetHeight(-11);
    C->Font()->SetColor(clBlack);
    C->Brush()->SetStyle(bsClear);
  }
};

void BM_TextOutLatin20(benchmark::State& state) {
  Surface s;
  const std::string text = "Lantu Toolbox v1.0 !";  // 20 characters
  for (auto _ : state) {
    s.C->TextOut(10, 10, text);
    // Keeps the compiler from dropping the bitmap writes as unused, so each iteration's drawing is
    // counted.
    benchmark::ClobberMemory();
  }
  // Items are characters, so the rate reads as characters per second; the count must follow the
  // string if it changes.
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_TextOutLatin20);

void BM_TextOutChinese(benchmark::State& state) {
  Surface s;
  // The font is changed after the Surface is built, so this benchmark alone draws in this face at
  // height -12.
  s.C->Font()->SetName("宋体");
  s.C->Font()->SetHeight(-12);
  const std::string text = "岚途工具箱常用工具设置路径";  // 13 characters
  for (auto _ : state) {
    s.C->TextOut(10, 10, text);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 13);
}
BENCHMARK(BM_TextOutChinese);

// The same 13 characters left in the Surface's Tahoma, to be read against BM_TextOutChinese.
void BM_TextOutChineseInTahoma(benchmark::State& state) {
  Surface s;
  const std::string text = "岚途工具箱常用工具设置路径";
  for (auto _ : state) {
    s.C->TextOut(10, 10, text);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 13);
}
BENCHMARK(BM_TextOutChineseInTahoma);

void BM_MeasureLatin20(benchmark::State& state) {
  // A default font and no canvas: measuring only, nothing drawn.
  TFont f;
  const std::string text = "Lantu Toolbox v1.0 !";
  for (auto _ : state) benchmark::DoNotOptimize(LtMeasureText(f, text));
}
BENCHMARK(BM_MeasureLatin20);

void BM_DrawTextWordWrap(benchmark::State& state) {
  Surface s;
  const std::string para =
      "The launcher keeps a catalogue of programs sorted into groups and starts any of them on a "
      "double-click. 工具目录保存在程序所在的文件夹中，找不到时会自动创建。 Every skin graphic is "
      "recoloured at run time from a hue, saturation and brightness triple.";
  for (auto _ : state) {
    // The rectangle is made again on every iteration, so each call gets the same 240 x 180 box.
    TRect r(10, 10, 250, 190);
    benchmark::DoNotOptimize(DrawText(s.C, para, r, DT_WORDBREAK | DT_EXPANDTABS));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawTextWordWrap);

void BM_DrawTextEllipsis(benchmark::State& state) {
  Surface s;
  const std::string text =
      "A tool title that is too long for its row (C:/Program Files/Tools/tool.exe)";
  for (auto _ : state) {
    TRect r(10, 10, 200, 30);
    // One line in a 190 x 20 box, which the title is meant to overflow so that it ends in an
    // ellipsis.
    benchmark::DoNotOptimize(DrawText(s.C, text, r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS));
  }
}
BENCHMARK(BM_DrawTextEllipsis);

}  // namespace

BENCHMARK_MAIN();
