// The quick-launch box's answer to a keystroke: from the key to the repainted box on the screen
// (headless), over the benchmark catalogue of 10,000 tools. Each step is one key of the cycle
// j, s, b, Backspace x 3: the character reaches the edit, the catalogue is ranked for the new
// query, the list is invalidated, painted and presented.
//
//   QuickLaunch/KeyToRepaint   one such keystroke
//   QuickLaunch/Repaint        the reference: a repaint of the whole box showing the nine rows
//                              of "js", without any ranking
//
// The last lines give the keystroke against one frame at 60 Hz (16.7 ms, the goal: within one
// frame) and against the reference repaint.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "app/QuickLaunch.h"
#include "bench/LtBenchCatalogue.h"
#include "bench/LtBenchRatio.h"
#include "controls/LtEdits.h"
#include "platform/backend/headless/TestDriver.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/Windows.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

// The box opened over the benchmark catalogue, with the driver it runs on.
struct TBox {
  TLtTestDriver Driver;
  TQuickLaunchForm* Form = nullptr;
  TBox() {
    Form = new TQuickLaunchForm(nullptr, nullptr);
    Form->OnListTools = [] { return lt_bench::Catalogue(); };
    Form->Open();
    Driver.Pump();
  }
  ~TBox() { delete Form; }
  bool Presented(int Before) { return Driver.Backend().PresentCount() > Before; }
};

void QuickLaunch_KeyToRepaint(benchmark::State& State) {
  TBox box;
  // A letter arrives as the text the keyboard produced; Backspace as the key itself.
  const char* const keys[] = {"j", "s", "b", nullptr, nullptr, nullptr};
  size_t next = 0;
  for (auto _ : State) {
    const int presents = box.Driver.Backend().PresentCount();
    // Each call pumps: the character, the ranking, the paint, the present.
    if (keys[next])
      box.Driver.Type(keys[next]);
    else
      box.Driver.Key(VK_BACK);
    next = (next + 1) % std::size(keys);
    if (!box.Presented(presents)) {
      State.SkipWithError("the keystroke was not presented");
      break;
    }
  }
  if (box.Form->QueryEdit()->Text().size() > 3) State.SkipWithError("the keys did not type");
}

void QuickLaunch_Repaint(benchmark::State& State) {
  TBox box;
  box.Driver.Type("js");
  if (box.Form->Hits().size() != TQuickLaunchForm::MaxRows) {
    State.SkipWithError("the reference shows fewer rows than the box can");
    return;
  }
  for (auto _ : State) {
    const int presents = box.Driver.Backend().PresentCount();
    RedrawWindow(box.Form->Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    box.Driver.Pump();
    if (!box.Presented(presents)) {
      State.SkipWithError("the repaint was not presented");
      break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RegisterBenchmark("QuickLaunch/KeyToRepaint", QuickLaunch_KeyToRepaint)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("QuickLaunch/Repaint", QuickLaunch_Repaint)
      ->Unit(benchmark::kMillisecond);
  TLtRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  auto key = reporter.Times.find("QuickLaunch/KeyToRepaint");
  if (key == reporter.Times.end()) return 1;
  reporter.Ratio("QuickLaunch/KeyToRepaint", "QuickLaunch/Repaint");
  // Times are in the benchmark's unit, milliseconds.
  std::printf("key to repainted box: %.2f ms real, %.2f ms CPU\n", key->second.first,
              key->second.second);
  // CPU time, as the other figures: on a loaded machine the wall clock mostly measures the load.
  std::printf("repaint / 60 Hz frame: %.2fx CPU (%.2fx real)\n", key->second.second / kFrameMs,
              key->second.first / kFrameMs);
  return 0;
}
