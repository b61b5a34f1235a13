// The catalogue file and program starts.
//
//   Catalogue/LoadWalkSave   load, walk (every title, path and work item the
//                            main window builds) and save a catalogue of
//                            10,000 tools in 100 groups
//   Catalogue/Load, /Walk, /Save   the three steps alone
//   Catalogue/PlainParse     the same file parsed by pugixml alone
//   Catalogue/PlainParseSave parsed and written back by pugixml alone: what a
//                            load and a save cost with nothing else done
//   Catalogue/BuildTree, /BuildBar   the main window rebuilding its tree or
//                            its outlook bar from the loaded catalogue
//   Launch/RunTool           StartTool of /bin/true, until the child runs
//   Launch/BarePosixSpawn    posix_spawn of /bin/true alone
//
// Both starts return once the child has executed the program (glibc's
// posix_spawn comes back only after the exec succeeded or failed). After the
// run the ratios LoadWalkSave : PlainParse and RunTool : BarePosixSpawn are
// printed.
//
// The heap is kept from one iteration to the next, as it is in a running
// program: glibc otherwise hands freed memory back to the system or maps big
// blocks afresh depending on its sliding thresholds, and an iteration then
// pays page faults for memory the previous one gave back. Whether that
// happens flips with small changes in allocation sizes, not with the work
// measured, so both sides of each ratio run with the thresholds fixed high.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <pugixml.hpp>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "app/FormMain.h"
#include "app/StartUp.h"
#include "app/ToolLauncher.h"
#include "catalogue/LtXmlDoc.h"
#include "catalogue/ToolsConfig.h"
#include "platform/backend/headless/TestDriver.h"
#include "platform/os/FdWatch.h"
#include "skin/LtSkinManager.h"

extern char** environ;

namespace {

const int GroupCount = 100;
const int ToolsPerGroup = 100;

struct TFixture {
  std::string Dir;
  std::string File;
  std::string OutFile;
  TFixture() {
    char Pattern[] = "/tmp/lt-bench-catalogue-XXXXXX";
    Dir = mkdtemp(Pattern);
    File = Dir + "/ToolsConfig.dat";
    OutFile = Dir + "/Saved.dat";
    auto Doc = CreateDefaultConfig({200, 30, 180});
    TLtXmlElement* Root = Doc->Root();
    Root->ElementDelete(0);
    for (int G = 0; G < GroupCount; ++G) {
      TLtXmlElement* Group = AddGroup(Root, "工具组 " + std::to_string(G));
      for (int T = 0; T < ToolsPerGroup; ++T) {
        std::string N = std::to_string(G * ToolsPerGroup + T);
        AddTool(Group, "编辑器 & 工具 " + N, "/opt/tools/group " + std::to_string(G) + "/tool-" + N,
                "/home/user/projects/" + N, "tool-" + N + " --config \"/etc/tool " + N + ".conf\"");
      }
    }
    Doc->SaveToFile(File);
  }
  ~TFixture() {
    unlink(File.c_str());
    unlink(OutFile.c_str());
    rmdir(Dir.c_str());
  }
};

TFixture& Fixture() {
  static TFixture F;
  return F;
}

// What the main window does with every tool while building its tree.
size_t Walk(const TLtXmlDocument& Doc) {
  size_t Bytes = 0;
  const TLtXmlElement* Root = Doc.Root();
  benchmark::DoNotOptimize(ReadUseTreeStyle(Root));
  benchmark::DoNotOptimize(ReadColorScheme(Root));
  for (int G = 0; G < Root->ElementCount(); ++G) {
    const TLtXmlElement* Group = Root->Elements(G);
    Bytes += GroupTitle(Group).size();
    for (int T = 0; T < Group->ElementCount(); ++T) {
      const TLtXmlElement* Tool = Group->Elements(T);
      Bytes += ToolTitle(Tool).size() + ToolPath(Tool).size();
      std::unique_ptr<TWorkItem> Item(NewWorkItem(Tool));
      Bytes += Item->Paramstr.size();
    }
  }
  return Bytes;
}

void Catalogue_LoadWalkSave(benchmark::State& State) {
  TFixture& F = Fixture();
  for (auto _ : State) {
    TLtXmlDocument Doc;
    Doc.LoadFromFile(F.File);
    benchmark::DoNotOptimize(Walk(Doc));
    Doc.SaveToFile(F.OutFile);
  }
}

void Catalogue_Load(benchmark::State& State) {
  TFixture& F = Fixture();
  for (auto _ : State) {
    TLtXmlDocument Doc;
    Doc.LoadFromFile(F.File);
    benchmark::DoNotOptimize(Doc.Root());
  }
}

void Catalogue_Walk(benchmark::State& State) {
  TLtXmlDocument Doc;
  Doc.LoadFromFile(Fixture().File);
  for (auto _ : State) benchmark::DoNotOptimize(Walk(Doc));
}

void Catalogue_Save(benchmark::State& State) {
  TFixture& F = Fixture();
  TLtXmlDocument Doc;
  Doc.LoadFromFile(F.File);
  for (auto _ : State) Doc.SaveToFile(F.OutFile);
}

void Catalogue_PlainParse(benchmark::State& State) {
  TFixture& F = Fixture();
  for (auto _ : State) {
    pugi::xml_document Doc;
    pugi::xml_parse_result R = Doc.load_file(F.File.c_str());
    if (!R) State.SkipWithError("parse failed");
    benchmark::DoNotOptimize(Doc.first_child());
  }
}

void Catalogue_PlainParseSave(benchmark::State& State) {
  TFixture& F = Fixture();
  for (auto _ : State) {
    pugi::xml_document Doc;
    pugi::xml_parse_result R = Doc.load_file(F.File.c_str());
    if (!R || !Doc.save_file(F.OutFile.c_str(), "", pugi::format_raw))
      State.SkipWithError("parse or save failed");
  }
}

// The main window (headless) rebuilding a presentation from the loaded document.
void BuildViews(benchmark::State& State, bool Tree) {
  static TLtTestDriver Driver;
  TFixture& F = Fixture();
  TLtXmlDocument Doc;
  Doc.LoadFromFile(F.File);
  auto Form = std::make_unique<TForm1>(nullptr, F.File, LoadStartCatalogue(F.File, SkinManagers));
  Form->AfterConstruction();
  Form->SetUseTreeStyle(Tree);
  for (auto _ : State) Form->BuildCatalogue(&Doc);
}
void Catalogue_BuildTree(benchmark::State& State) {
  BuildViews(State, true);
}
void Catalogue_BuildBar(benchmark::State& State) {
  BuildViews(State, false);
}

// Both sides are timed from the request until the child runs (spawning returns once the child
// has exec'd), leave the child running meanwhile, and have it reaped outside the timing once it
// ended: the launcher's child the way its message loop does it, the bare one with waitpid.
void AwaitEnd(pid_t Pid) {
  siginfo_t Info{};
  while (waitid(P_PID, static_cast<id_t>(Pid), &Info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
}

void Launch_RunTool(benchmark::State& State) {
  for (auto _ : State) {
    pid_t Pid = StartTool("/bin/true", "", "");
    State.PauseTiming();
    if (Pid < 0) State.SkipWithError("start failed");
    AwaitEnd(Pid);
    LtFdWatches().PollNow();
    State.ResumeTiming();
  }
}

void Launch_BarePosixSpawn(benchmark::State& State) {
  char Prog[] = "/bin/true";
  char* Argv[] = {Prog, nullptr};
  for (auto _ : State) {
    pid_t Pid;
    int Rc = posix_spawn(&Pid, Prog, nullptr, nullptr, Argv, environ);
    State.PauseTiming();
    if (Rc != 0) State.SkipWithError("spawn failed");
    AwaitEnd(Pid);
    waitpid(Pid, nullptr, 0);
    State.ResumeTiming();
  }
}

// Prints the normal table and remembers each run's time per iteration.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::pair<double, double>> Times;  // real, CPU
  void ReportRuns(const std::vector<Run>& Runs) override {
    for (const Run& R : Runs)
      if (!R.error_occurred)
        Times[R.benchmark_name()] = {R.GetAdjustedRealTime(), R.GetAdjustedCPUTime()};
    ConsoleReporter::ReportRuns(Runs);
  }
  // Real time is what a user waits for; CPU time is steadier on a busy
  // machine (for a start it leaves out the child's side).
  void Ratio(const char* A, const char* B) {
    if (Times.count(A) && Times.count(B) && Times[B].first > 0 && Times[B].second > 0)
      std::printf("%-24s : %-22s = %.2f real, %.2f CPU\n", A, B, Times[A].first / Times[B].first,
                  Times[A].second / Times[B].second);
  }
};

}  // namespace

BENCHMARK(Catalogue_LoadWalkSave)->Unit(benchmark::kMillisecond);
BENCHMARK(Catalogue_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(Catalogue_Walk)->Unit(benchmark::kMillisecond);
BENCHMARK(Catalogue_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(Catalogue_PlainParse)->Unit(benchmark::kMillisecond);
BENCHMARK(Catalogue_PlainParseSave)->Unit(benchmark::kMillisecond);
BENCHMARK(Catalogue_BuildTree)->Unit(benchmark::kMillisecond);
BENCHMARK(Catalogue_BuildBar)->Unit(benchmark::kMillisecond);
BENCHMARK(Launch_RunTool)->Unit(benchmark::kMicrosecond);
BENCHMARK(Launch_BarePosixSpawn)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  Reporter.Ratio("Catalogue_LoadWalkSave", "Catalogue_PlainParse");
  Reporter.Ratio("Catalogue_PlainParseSave", "Catalogue_PlainParse");
  Reporter.Ratio("Catalogue_Load", "Catalogue_PlainParse");
  Reporter.Ratio("Catalogue_BuildTree", "Catalogue_PlainParse");
  Reporter.Ratio("Catalogue_BuildBar", "Catalogue_PlainParse");
  Reporter.Ratio("Launch_RunTool", "Launch_BarePosixSpawn");
  benchmark::Shutdown();
  return 0;
}
