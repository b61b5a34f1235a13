// Per-pixel costs of the skin: the colour-scheme sliders recolour every
// loaded part on each position change, and bars and panels repaint their
// gradients on every paint.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "platform/gfx/Graphics.h"
#include "skin/GlassUtils.h"
#include "skin/HSVLibrary.h"

namespace {

// One recolouring pass over a 119 x 54 image (the largest skin part), the
// way a slider move shifts every pixel.
void BM_RecolourLargestPart(benchmark::State& state) {
  std::vector<TRGBTriple> pixels(119 * 54);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] =
        MakeRGBTriple(static_cast<int>(i * 7), static_cast<int>(i * 13), static_cast<int>(i * 29));
  const std::vector<TRGBTriple> source = pixels;
  const int dh = -40, ds = 20, dv = -10;
  for (auto _ : state) {
    pixels = source;
    for (TRGBTriple& p : pixels) {
      int h, s, v;
      RGBToHSV(p, h, s, v);
      HSVToRGB(std::clamp(h + dh, 0, 359), std::clamp(s + ds, 0, 255), std::clamp(v + dv, 0, 255),
               p);
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pixels.size()));
}
BENCHMARK(BM_RecolourLargestPart);

// A full-height vertical gradient the size of the main window's client area.
void BM_GradientFillVertical(benchmark::State& state) {
  TBitmap target(245, 535);
  for (auto _ : state) {
    GradientFill(target.Canvas(), Rect(0, 0, 245, 535), LtGradientVertical, 1, RGB(240, 248, 253),
                 RGB(100, 171, 202));
    benchmark::DoNotOptimize(target.ScanLine(0));
  }
  state.SetItemsProcessed(state.iterations() * 245 * 535);
}
BENCHMARK(BM_GradientFillVertical);

void BM_FadeSelectionRow(benchmark::State& state) {
  TBitmap target(245, 535, pf32bit);
  for (auto _ : state) {
    FadeBitmapRect(&target, Rect(0, 100, 245, 118), clHighlight, 50);
    benchmark::DoNotOptimize(target.ScanLine(100));
  }
  state.SetItemsProcessed(state.iterations() * 245 * 18);
}
BENCHMARK(BM_FadeSelectionRow);

}  // namespace

BENCHMARK_MAIN();
