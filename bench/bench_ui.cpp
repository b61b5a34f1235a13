// Window-system throughput: routing 10,000 pointer moves over a form with 50 controls, and
// repainting a whole 245 x 535 form (the launcher's main window size).
#include <benchmark/benchmark.h>

#include "platform/backend/headless/TestDriver.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowSystem.h"

namespace {

// A windowed-less tile that fills its whole rectangle, yellow while Hot and its own colour
// otherwise, then draws text over it with a clear brush; it is marked opaque because Paint covers
// every pixel of it.
class TTile : public TGraphicControl {
 public:
  TTile(TComponent* Owner, TColor C) : TGraphicControl(Owner), FFill(C) {
    SetControlStyle(ControlStyle() + csOpaque);
  }
  int Hot = 0;

 protected:
  void Paint() override {
    Canvas()->FillSolidRect(TRect(0, 0, Width(), Height()), Hot ? clYellow : FFill);
    Canvas()->Brush()->SetStyle(bsClear);
    Canvas()->TextOut(2, 2, "工具");
  }
  // Both enter and leave set Hot and invalidate, so each time the pointer crosses a tile's edge
  // the mouse benchmark also pays for a repaint; the message still reaches the base dispatch
  // afterwards.
  void Dispatch(TMessage& M) override {
    if (M.Msg == CM_MOUSEENTER || M.Msg == CM_MOUSELEAVE) {
      Hot = M.Msg == CM_MOUSEENTER;
      Invalidate();
    }
    TGraphicControl::Dispatch(M);
  }
  TColor FFill;
};

class TPane : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;

 protected:
  void Paint() override { Canvas()->FillSolidRect(ClientRect(), clSilver); }
};

TForm* BuildForm(int controls) {
  auto* f = new TForm(nullptr);
  f->AfterConstruction();
  f->SetBorderStyle(bsNone);
  f->SetBounds(100, 100, 245, 535);
  for (int i = 0; i < controls; ++i) {
    // Five columns: every fifth control (column 4) is a windowed TPane, so 50 controls give 40
    // tiles and 10 panes. The last row, 9, starts at 5 + 9 * 52 = 473 and ends at 521, inside the
    // 535-pixel height.
    int col = i % 5, row = i / 5;
    TControl* c;
    if (i % 5 == 4)
      c = new TPane(f);
    else
      c = new TTile(f, RGB(40 * col, 20 * row, 120));
    c->SetBounds(5 + col * 47, 5 + row * 52, 44, 48);
    c->SetParent(f);
  }
  f->Show();
  return f;
}

void BM_MouseMoves10k(benchmark::State& state) {
  TLtTestDriver drv;
  TForm* f = BuildForm(50);
  drv.Pump();
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      // The offsets of 100 match the form's position, and the steps of 7 and 13 wrap within its
      // 245 x 535 size, so every point falls on the form: i = 0 gives (100, 100), i = 1 gives
      // (107, 113).
      int x = 100 + (i * 7) % 245, y = 100 + (i * 13) % 535;
      drv.MoveTo(x, y);
    }
  }
  // kIsRate divides the total of 10,000 moves per iteration by the measured time, giving moves per
  // second.
  state.counters["moves_per_s"] =
      benchmark::Counter(10000.0 * state.iterations(), benchmark::Counter::kIsRate);
  f->Free();
}
BENCHMARK(BM_MouseMoves10k)->Unit(benchmark::kMillisecond);

void BM_Repaint245x535(benchmark::State& state) {
  TLtTestDriver drv;
  TForm* f = BuildForm(static_cast<int>(state.range(0)));
  drv.Pump();
  for (auto _ : state) {
    f->Invalidate();
    for (int i = 0; i < f->ControlCount(); ++i) f->Controls(i)->Invalidate();
    UpdateWindow(f->Handle());
    // Each TPane has its own handle and update region, so it is updated on its own after the form.
    for (int i = 0; i < f->ControlCount(); ++i)
      if (auto* w = dynamic_cast<TWinControl*>(f->Controls(i))) UpdateWindow(w->Handle());
    LtPresentAll();
  }
  f->Free();
}
// Arg 0 times the bare form alone; Arg 50 times the full grid of tiles and panes.
BENCHMARK(BM_Repaint245x535)->Arg(0)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
