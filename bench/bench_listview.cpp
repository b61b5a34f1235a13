// The list view at scale. Painting must cost what the rows on screen cost,
// not what the list holds: a full paint of 10,000 items is compared with the
// same view holding 10 (goal: at most 1.2 times). Selecting a row and
// scrolling by one row are measured with the paint they cause; each must
// stay well inside a 60 Hz frame (16.7 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/LtBenchRatio.h"
#include "controls/LtLessScrollBar.h"
#include "platform/backend/headless/TestDriver.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowSystem.h"
#include "views/LtListView.h"

namespace {

// A page of one of the bar's lists: 245 wide, ten 21-pixel rows.
struct TListBench {
  TLtTestDriver Driver;
  TForm* Form = nullptr;
  TLtListView* List = nullptr;

  explicit TListBench(int Count) {
    Form = new TForm(nullptr);
    Form->AfterConstruction();
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(100, 100, 245, 300);
    List = new TLtListView(Form);
    List->SetBounds(0, 0, 245, 10 * 21);
    List->SetParent(Form);
    List->SetItemHeight(21);
    List->BeginUpdate();
    for (int i = 0; i < Count; ++i) {
      TLtListItem* item = List->ListItems()->Add();
      item->SetCaption("工具 " + std::to_string(i));
      item->Texts()->Add("/usr/bin/tool" + std::to_string(i));
    }
    List->EndUpdate();
    List->SetItemIndex(3);
    Form->Show();
    Driver.Pump();
  }
  ~TListBench() { Form->Free(); }

  void PaintNow() {
    UpdateWindow(List->Handle());
    LtPresentAll();
  }
};

void List_FullPaint(benchmark::State& State) {
  TListBench b(static_cast<int>(State.range(0)));
  for (auto _ : State) {
    b.List->Invalidate();
    b.PaintNow();
  }
}

void List_SelectRow(benchmark::State& State) {
  TListBench b(10000);
  int i = 0;
  for (auto _ : State) {
    b.List->SetItemIndex(b.List->TopIndex() + (i++ % 10));
    b.PaintNow();
  }
}

void List_ScrollOneRow(benchmark::State& State) {
  TListBench b(10000);
  int step = 1;
  for (auto _ : State) {
    TLtLessScrollBar* bar = b.List->VertBar();
    if (bar->Position() >= 100) step = -1;
    if (bar->Position() <= 0) step = 1;
    bar->SetPosition(bar->Position() + step);
    b.PaintNow();
  }
}

}  // namespace

BENCHMARK(List_FullPaint)->Arg(10000)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(List_SelectRow)->Unit(benchmark::kMicrosecond);
BENCHMARK(List_ScrollOneRow)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TLtRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  Reporter.Ratio("List_FullPaint/10000", "List_FullPaint/10");
  benchmark::Shutdown();
  return 0;
}
