// Block transfers on a surface the size of the main window's client area (245 x 535).
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"

namespace {

// Both surfaces have these dimensions, so one full copy moves 245 × 535 = 131,075 pixels.
constexpr int kW = 245, kH = 535;

// Every pixel is set through SetPixel so the copies work on varied data, not a flat colour; this
// slow setup runs before the timed loop.
std::unique_ptr<TBitmap> Surface(int w, int h, TPixelFormat pf) {
  auto b = std::make_unique<TBitmap>(w, h, pf);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->SetPixel(x, y, RGB(x * 7, y * 3, x ^ y));
  return b;
}

// Any argument other than 32 yields a 24-bit surface.
TPixelFormat Format(int64_t bits) {
  return bits == 32 ? pf32bit : pf24bit;
}

// Args: source bits, destination bits.
void BM_BitBlt(benchmark::State& state) {
  // Mixed pairs such as {24, 32} make the blit convert formats as well as copy.
  auto src = Surface(kW, kH, Format(state.range(0)));
  auto dst = Surface(kW, kH, Format(state.range(1)));
  for (auto _ : state) {
    BitBlt(dst->Canvas(), 0, 0, kW, kH, src->Canvas(), 0, 0, SRCCOPY);
    // Touching the destination bits keeps the compiler from treating the copy as dead work.
    benchmark::DoNotOptimize(dst->Bits());
  }
  // Counting pixels makes the report a pixel rate, so runs of different sizes can be compared.
  state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_BitBlt)->Args({24, 24})->Args({32, 32})->Args({24, 32})->Args({32, 24});

// The same copy through a clip region of two rectangles (a window with a child cut out).
void BM_BitBltClipped(benchmark::State& state) {
  auto src = Surface(kW, kH, pf32bit);
  auto dst = Surface(kW, kH, pf32bit);
  // The clip is the whole surface minus an inner rectangle, leaving a frame, yet the item count
  // below still uses the full area.
  TRegion clip = TRegion(Rect(0, 0, kW, kH)).Subtract(TRegion(Rect(20, 100, 225, 500)));
  // The clip is selected once, before timing, so only the clipped copy is measured.
  dst->Canvas()->SelectClipRgn(&clip);
  for (auto _ : state) {
    BitBlt(dst->Canvas(), 0, 0, kW, kH, src->Canvas(), 0, 0, SRCCOPY);
    benchmark::DoNotOptimize(dst->Bits());
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_BitBltClipped);

// Args: bits per pixel (both sides), scale in percent (200 = twice as large, 50 = half).
void BM_StretchBlt(benchmark::State& state) {
  TPixelFormat pf = Format(state.range(0));
  // The scale is applied with integer arithmetic: 200 gives 490 × 1070, and 50 gives 122 × 267
  // because 122.5 is truncated.
  int dw = static_cast<int>(kW * state.range(1) / 100),
      dh = static_cast<int>(kH * state.range(1) / 100);
  auto src = Surface(kW, kH, pf);
  auto dst = Surface(dw, dh, pf);
  for (auto _ : state) {
    StretchBlt(dst->Canvas(), 0, 0, dw, dh, src->Canvas(), 0, 0, kW, kH, SRCCOPY);
    benchmark::DoNotOptimize(dst->Bits());
  }
  // Destination pixels are counted here, so an enlarging run reports four times as many items per
  // copy as a 100% copy would.
  state.SetItemsProcessed(state.iterations() * dw * dh);
}
BENCHMARK(BM_StretchBlt)->Args({24, 200})->Args({24, 50})->Args({32, 200})->Args({32, 50});

// The source is 24-bit and the target 32-bit, so the colour-keyed copy also converts formats.
void BM_TransparentBlt(benchmark::State& state) {
  auto src = Surface(kW, kH, pf24bit);
  auto dst = Surface(kW, kH, pf32bit);
  for (auto _ : state) {
    TransparentBlt(dst->Canvas(), 0, 0, kW, kH, src->Canvas(), 0, 0, kW, kH, clFuchsia);
    benchmark::DoNotOptimize(dst->Bits());
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_TransparentBlt);

void BM_FillRect(benchmark::State& state) {
  auto dst = Surface(kW, kH, pf32bit);
  TCanvas* c = dst->Canvas();
  // The brush colour is set once, outside the loop, so only the fill is timed.
  c->Brush()->SetColor(clBtnFace);
  for (auto _ : state) {
    c->FillRect(Rect(0, 0, kW, kH));
    benchmark::DoNotOptimize(dst->Bits());
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_FillRect);

}  // namespace

// Expands to a standard main that parses the benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();
