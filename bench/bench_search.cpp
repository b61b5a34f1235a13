// The quick-launch box's ranking against a command-line fuzzy finder, in the same run.
//
//   Search/Find/<query>   ranks 10,000 tools (titles half Chinese, half Latin, with file names
//                         and groups) for one query of a growing sequence, keeping the best 9
//                         as the box shows them
//   Search/SetEntries     prepares the same catalogue (once per catalogue change)
//
// Then, for each query, `fzf --filter <query>` is run over the same titles (stdin from a
// file, output discarded, started without a shell) and its user CPU time taken from wait4:
// the whole process, start-up included, the median of several runs. The program prints each
// query's ratio and, last, the worst of them as `ranking / fzf: 0.NNx`. Our figure is CPU time
// per Find, as Google Benchmark measures it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/LtBenchCatalogue.h"
#include "bench/LtBenchRatio.h"
#include "search/ToolSearch.h"

extern char** environ;

namespace {

using lt_bench::Catalogue;

const char* const Queries[] = {"j", "js", "jsb", "jsbe", "jsben"};

void Search_SetEntries(benchmark::State& State) {
  for (auto _ : State) {
    TLtToolSearch Search;
    Search.SetEntries(Catalogue());
    benchmark::DoNotOptimize(Search);
  }
}

void Search_Find(benchmark::State& State, const char* Query) {
  TLtToolSearch Search;
  Search.SetEntries(Catalogue());
  for (auto _ : State) benchmark::DoNotOptimize(Search.Find(Query, 9));
}

// The user CPU seconds of one `fzf --filter Query < Titles`, or a negative value when it
// could not run.
double FzfUserSeconds(const std::string& Fzf, const std::string& Titles, const char* Query) {
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 0, Titles.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
  std::string Program = Fzf;
  std::string Filter = "--filter";
  std::string Text = Query;
  char* Argv[] = {Program.data(), Filter.data(), Text.data(), nullptr};
  // Only what fzf needs, so that a user's FZF_DEFAULT_OPTS cannot change what it does.
  std::string Path = "PATH=/usr/bin:/bin";
  char* Env[] = {Path.data(), nullptr};
  pid_t Pid = 0;
  int Error = posix_spawn(&Pid, Program.c_str(), &Actions, nullptr, Argv, Env);
  posix_spawn_file_actions_destroy(&Actions);
  if (Error != 0) return -1;
  int Status = 0;
  rusage Usage{};
  if (wait4(Pid, &Status, 0, &Usage) != Pid || !WIFEXITED(Status) || WEXITSTATUS(Status) > 1)
    return -1;  // fzf exits 1 when nothing matched
  return static_cast<double>(Usage.ru_utime.tv_sec) + Usage.ru_utime.tv_usec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RegisterBenchmark("Search/SetEntries", Search_SetEntries)
      ->Unit(benchmark::kMillisecond);
  for (const char* Query : Queries)
    benchmark::RegisterBenchmark((std::string("Search/Find/") + Query).c_str(), Search_Find, Query)
        ->Unit(benchmark::kMicrosecond);
  TLtRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  benchmark::Shutdown();

  const std::string Fzf = "/usr/bin/fzf";
  if (access(Fzf.c_str(), X_OK) != 0) {
    std::printf("fzf is not installed (apt-get install fzf): no comparison\n");
    return 0;
  }
  char Dir[] = "/tmp/lt-bench-search-XXXXXX";
  if (!mkdtemp(Dir)) return 1;
  const std::string Titles = std::string(Dir) + "/titles.txt";
  {
    std::ofstream Out(Titles, std::ios::binary);
    for (const TLtSearchEntry& Entry : Catalogue()) Out << Entry.Title << '\n';
  }
  double Worst = 0;
  bool Complete = true;
  for (const char* Query : Queries) {
    std::vector<double> Runs;
    for (int Run = 0; Run < 7; ++Run) Runs.push_back(FzfUserSeconds(Fzf, Titles, Query));
    std::sort(Runs.begin(), Runs.end());
    double FzfSeconds = Runs[Runs.size() / 2];
    auto Ours = Reporter.Times.find(std::string("Search/Find/") + Query);
    if (Runs.front() < 0 || FzfSeconds <= 0 || Ours == Reporter.Times.end()) {
      std::printf("%-8s fzf could not be measured\n", Query);
      Complete = false;
      continue;
    }
    double OursSeconds = Ours->second.second / 1e6;  // CPU time, in microseconds
    double Ratio = OursSeconds / FzfSeconds;
    Worst = std::max(Worst, Ratio);
    std::printf("%-8s ranking %8.3f ms CPU, fzf --filter %8.3f ms user CPU: %.2fx\n", Query,
                OursSeconds * 1e3, FzfSeconds * 1e3, Ratio);
  }
  unlink(Titles.c_str());
  rmdir(Dir);
  if (!Complete) return 1;
  std::printf("ranking / fzf: %.2fx\n", Worst);
  return 0;
}
