// The file chooser on a folder of 20,000 files.
//
//   FileChooser/OpenFolder   the chooser opens the folder: reads it, sorts it (folders first,
//                            natural order), fills its list and paints the first page
//   FileChooser/ReadFolder   reading and sorting alone, without the dialog's list
//   FileChooser/PlainListing readdir of the same folder and a plain std::sort of the names
//
// After the run the ratio OpenFolder : PlainListing is printed: what the dialog adds to the
// listing the file system gives anyway; ReadFolder : PlainListing shows how much of that is
// the natural-order sort and the folder test.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LtBenchRatio.h"
#include "app/FileChooser.h"
#include "platform/backend/headless/TestDriver.h"

namespace {

struct TFolder {
  std::string Dir;
  TFolder() {
    char pattern[] = "/tmp/lt-bench-chooser-XXXXXX";
    Dir = mkdtemp(pattern);
    for (int i = 0; i < 20000; ++i) std::ofstream(Dir + "/file " + std::to_string(i) + ".txt");
  }
  ~TFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
};

TFolder& Folder() {
  static TFolder f;
  return f;
}

void BM_OpenFolder(benchmark::State& State) {
  TLtTestDriver driver;
  TFileChooser chooser(nullptr, Folder().Dir + "/file 1.txt");
  chooser.Show();
  driver.Pump();
  for (auto _ : State) {
    chooser.OpenFolder(Folder().Dir);
    driver.Pump();
  }
}
BENCHMARK(BM_OpenFolder)->Name("FileChooser/OpenFolder")->Unit(benchmark::kMillisecond);

void BM_ReadFolder(benchmark::State& State) {
  for (auto _ : State) {
    std::vector<TFolderEntry> entries = ReadFolder(Folder().Dir);
    benchmark::DoNotOptimize(entries.data());
  }
}
BENCHMARK(BM_ReadFolder)->Name("FileChooser/ReadFolder")->Unit(benchmark::kMillisecond);

void BM_PlainListing(benchmark::State& State) {
  for (auto _ : State) {
    std::vector<std::string> names;
    DIR* d = opendir(Folder().Dir.c_str());
    while (dirent* e = readdir(d)) names.emplace_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    benchmark::DoNotOptimize(names.data());
  }
}
BENCHMARK(BM_PlainListing)->Name("FileChooser/PlainListing")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TLtRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.Ratio("FileChooser/OpenFolder", "FileChooser/PlainListing");
  reporter.Ratio("FileChooser/ReadFolder", "FileChooser/PlainListing");
  benchmark::Shutdown();
  return 0;
}
