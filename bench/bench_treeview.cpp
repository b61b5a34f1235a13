// The catalogue tree at scale. Painting must cost what the rows on screen
// cost, not what the tree holds: a full paint of 10,000 tools in 100
// expanded groups is compared with the same view holding 10 tools (goal: at
// most 1.2 times). Expanding or collapsing a group, selecting a row (which
// lays the variable-height page out again) and scrolling by one row are each
// measured with the paint they cause; each must stay well inside a 60 Hz
// frame (16.7 ms).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/LtBenchRatio.h"
#include "platform/backend/headless/TestDriver.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowSystem.h"
#include "views/LtTreeView.h"

namespace {

// The launcher's tree: rows 23 pixels, the selected tool 46, a page of
// eleven rows so that ten tools under one group fill it exactly.
struct TTreeBench {
  TLtTestDriver Driver;
  TForm* Form = nullptr;
  TLtTreeView* Tree = nullptr;
  std::vector<TLtTreeNode*> Groups;

  TTreeBench(int GroupCount, int ToolsPerGroup) {
    Form = new TForm(nullptr);
    Form->AfterConstruction();
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(100, 100, 245, 300);
    Tree = new TLtTreeView(Form);
    Tree->SetBounds(0, 0, 245, 11 * 23 + 2);
    Tree->SetParent(Form);
    Tree->SetItemHeight(23);
    Tree->SetSelectHeight(46);
    Tree->BeginUpdate();
    for (int g = 0; g < GroupCount; ++g) {
      TLtTreeNode* group = Tree->Items()->AddChild(nullptr, "常用工具 " + std::to_string(g));
      for (int t = 0; t < ToolsPerGroup; ++t)
        Tree->Items()->AddChild(group, "工具 " + std::to_string(g) + "." + std::to_string(t));
      group->SetExpanded(true);
      Groups.push_back(group);
    }
    Tree->SelectNode(Groups[0]->GetItem(ToolsPerGroup / 2));
    Tree->EndUpdate(true, true);
    Form->Show();
    Driver.Pump();
  }
  ~TTreeBench() { Form->Free(); }

  void PaintNow() {
    UpdateWindow(Tree->Handle());
    LtPresentAll();
  }
};

void Tree_FullPaint(benchmark::State& State) {
  TTreeBench b(static_cast<int>(State.range(0)), static_cast<int>(State.range(1)));
  for (auto _ : State) {
    InvalidateRect(b.Tree->Handle(), nullptr, false);
    b.PaintNow();
  }
  State.counters["rows"] = b.Tree->VisibleCount();
}

void Tree_ToggleGroup(benchmark::State& State) {
  TTreeBench b(100, 100);
  TLtTreeNode* group = b.Groups[50];
  for (auto _ : State) {
    group->SetExpanded(!group->Expanded());
    b.PaintNow();
  }
}

void Tree_SelectRow(benchmark::State& State) {
  TTreeBench b(100, 100);
  b.Tree->VertScrollBar()->SetPosition(5000);
  b.Driver.Pump();
  int i = 0;
  for (auto _ : State) {
    // Rows 3 and 5 in turn: every press moves the tall row.
    const int y = (i++ % 2 ? 3 : 5) * 23 + 10;
    b.Tree->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, y));
    b.Tree->Perform(WM_LBUTTONUP, 0, MAKELPARAM(60, y));
    b.PaintNow();
  }
}

void Tree_ScrollOneRow(benchmark::State& State) {
  TTreeBench b(100, 100);
  TLtLessScrollBar* bar = b.Tree->VertScrollBar();
  bar->SetPosition(5000);
  b.Driver.Pump();
  int i = 0;
  for (auto _ : State) {
    bar->SetPosition(bar->Position() + (i++ % 2 ? -1 : 1));
    b.PaintNow();
  }
}

}  // namespace

BENCHMARK(Tree_FullPaint)->Args({100, 100})->Args({1, 10})->Unit(benchmark::kMicrosecond);
BENCHMARK(Tree_ToggleGroup)->Unit(benchmark::kMicrosecond);
BENCHMARK(Tree_SelectRow)->Unit(benchmark::kMicrosecond);
BENCHMARK(Tree_ScrollOneRow)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TLtRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  Reporter.Ratio("Tree_FullPaint/100/100", "Tree_FullPaint/1/10");
  benchmark::Shutdown();
  return 0;
}
