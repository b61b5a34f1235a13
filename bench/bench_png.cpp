// PNG decoding and alpha drawing speed.
//
// Decoding is measured against the reference PNG library on the same data in
// the same run: every PngSuite image, and a 1024 x 1024 truecolour+alpha
// image written by our own encoder. The library reads rows only (no
// colour conversion), which is the least work it can do, so a ratio of 1.0
// or below means we keep up with it while also building our pixel store.
// Drawing blends the largest skin part size (119 x 54) onto a canvas.
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "skin/LtPngImage.h"

namespace {

using Bytes = std::vector<uint8_t>;

const std::vector<Bytes>& SuiteFiles() {
  static std::vector<Bytes> files = [] {
    std::vector<Bytes> out;
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(LT_SHARED_DIR "/pngsuite")) {
      std::string n = e.path().filename().string();
      if (e.path().extension() == ".png" && n[0] != 'x') names.push_back(e.path().string());
    }
    std::sort(names.begin(), names.end());
    for (auto& n : names) out.push_back(ReadFileBytes(n));
    return out;
  }();
  return files;
}

// Smooth gradients with a little texture and soft alpha edges, like artwork.
const Bytes& LargeImage() {
  static Bytes data = [] {
    TLtPngImage img;
    const int n = 1024;
    img.CreateBlank(COLOR_RGBALPHA, 8, n, n);
    for (int y = 0; y < n; ++y) {
      uint8_t* row = img.Scanline(y);
      uint8_t* a = img.AlphaScanline(y);
      for (int x = 0; x < n; ++x) {
        int tex = ((x * 7 + y * 13) ^ (x * y)) & 7;
        row[x * 3] = uint8_t((x / 4 + tex) & 0xFF);
        row[x * 3 + 1] = uint8_t((y / 4 + tex) & 0xFF);
        row[x * 3 + 2] = uint8_t(((x + y) / 8) & 0xFF);
        double d = std::hypot(x - n / 2.0, y - n / 2.0);
        a[x] = uint8_t(std::clamp(512.0 - d, 0.0, 255.0));
      }
    }
    img.SetFilters(pngfAll);
    img.SetCompressionLevel(6);
    TMemoryStream s;
    img.SaveToStream(s);
    return s.Bytes();
  }();
  return data;
}

void DecodeOurs(const Bytes& data) {
  TLtPngImage img;
  TReadOnlyMemoryStream s(data.data(), data.size());
  img.LoadFromStream(s);
  benchmark::DoNotOptimize(img.Scanline(0));
}

struct MemReader {
  const Bytes* Data;
  size_t Pos;
};

void ReadFn(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<MemReader*>(png_get_io_ptr(png));
  if (r->Pos + n > r->Data->size()) png_error(png, "short");
  std::memcpy(out, r->Data->data() + r->Pos, n);
  r->Pos += n;
}

// The buffers live in the caller, so that nothing is constructed between
// setjmp and a possible longjmp.
void DecodeLibpngInto(const Bytes& data, Bytes& pixels, std::vector<png_bytep>& rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  MemReader reader{&data, 0};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return;
  }
  png_set_read_fn(png, &reader, ReadFn);
  png_read_info(png, info);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  pixels.resize(rowBytes * h);
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + y * rowBytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  benchmark::DoNotOptimize(pixels.data());
}

// Each decode gets a fresh pixel buffer, as ours does: a decoded image is a new image.
void DecodeLibpng(const Bytes& data) {
  Bytes pixels;
  std::vector<png_bytep> rows;
  DecodeLibpngInto(data, pixels, rows);
}

void BM_Suite_Ours(benchmark::State& state) {
  for (auto _ : state)
    for (auto& f : SuiteFiles()) DecodeOurs(f);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(SuiteFiles().size()));
}

void BM_Suite_Libpng(benchmark::State& state) {
  for (auto _ : state)
    for (auto& f : SuiteFiles()) DecodeLibpng(f);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(SuiteFiles().size()));
}

void BM_Rgba1024_Ours(benchmark::State& state) {
  const Bytes& data = LargeImage();
  for (auto _ : state) DecodeOurs(data);
  state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}

void BM_Rgba1024_Libpng(benchmark::State& state) {
  const Bytes& data = LargeImage();
  for (auto _ : state) DecodeLibpng(data);
  state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}

// The largest skin part blended onto a window-sized back buffer.
void BM_Blend119x54(benchmark::State& state) {
  TLtPngImage part;
  part.CreateBlank(COLOR_RGBALPHA, 8, 119, 54);
  for (int y = 0; y < 54; ++y) {
    uint8_t* row = part.Scanline(y);
    uint8_t* a = part.AlphaScanline(y);
    for (int x = 0; x < 119; ++x) {
      row[x * 3] = uint8_t(x * 2), row[x * 3 + 1] = uint8_t(y * 4), row[x * 3 + 2] = 90;
      // Opaque middle, soft border, clear corners: like a button face.
      int edge = std::min(std::min(x, 118 - x), std::min(y, 53 - y));
      a[x] = uint8_t(edge >= 4 ? 255 : edge * 60);
    }
  }
  TBitmap back(245, 535, pf32bit);
  back.Fill(RGB(240, 240, 240));
  const bool stretch = state.range(0) != 0;
  const TRect dest = stretch ? Bounds(10, 20, 200, 80) : Bounds(10, 20, 119, 54);
  for (auto _ : state) part.Draw(back.Canvas(), dest);
  state.SetItemsProcessed(state.iterations() * dest.Width() * dest.Height());
  state.SetLabel(stretch ? "stretched to 200x80, pixels/s" : "one to one, pixels/s");
}

BENCHMARK(BM_Suite_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Suite_Libpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rgba1024_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rgba1024_Libpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blend119x54)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Prints the ours / library time ratio of each decoding pair after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (auto& r : runs)
      if (r.iterations > 0) Times[r.benchmark_name()] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* pair : {"Suite", "Rgba1024"}) {
      std::string ours = std::string("BM_") + pair + "_Ours",
                  lib = std::string("BM_") + pair + "_Libpng";
      if (Times.count(ours) && Times.count(lib) && Times[lib] > 0)
        std::printf("%s decode CPU time, ours / reference library: %.2f\n", pair,
                    Times[ours] / Times[lib]);
    }
  }
  std::map<std::string, double> Times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
