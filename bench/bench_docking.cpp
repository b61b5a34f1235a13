// The cost of one step of the docking slide (a timer message, the new position worked out, the
// window moved and presented) on the launcher's skinned 245 x 535 window, against repainting
// that window once, measured in the same run.
#include <benchmark/benchmark.h>

#include "frame/LtFrmHideShow.h"
#include "frame/LtFrmSkin.h"
#include "platform/backend/headless/TestDriver.h"
#include "platform/ui/WindowSystem.h"

namespace {

struct TDockedForm {
  TLtTestDriver Driver;
  TForm* Form;
  TLtFrmHideShow* Dock;
  TDockedForm() {
    Form = new TForm(nullptr);
    Form->SetBounds(500, 200, 245, 535);
    new TLtFrmSkin(Form);
    Dock = new TLtFrmHideShow(Form);
    Dock->SetStepCount(10);
    Form->Show();
    Driver.Pump();
    TRect r(540, -2, 785, 533);
    Driver.MoveTo(640, 10);
    SendMessage(Form->Handle(), WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
    SetWindowPos(Form->Handle(), nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER);
    Driver.MoveTo(640, 100);
    Driver.Advance(20);
  }
  ~TDockedForm() { delete Form; }
  // Starts the next slide: away from the shown window, or onto the strip of the hidden one.
  void NextSlide() {
    if (Dock->Hiding()) {
      Driver.MoveTo(640, 1);
    } else {
      Driver.MoveTo(640, 900);
      while (Dock->AtRest()) Driver.Advance(LtNextTimerDue() - Driver.Now());
    }
  }
};

void BM_DockAnimationStep(benchmark::State& state) {
  TDockedForm d;
  for (auto _ : state) {
    if (d.Dock->AtRest()) {
      state.PauseTiming();
      d.Driver.Advance(5);  // the tick that stops the finished slide
      d.NextSlide();
      state.ResumeTiming();
    }
    d.Driver.Advance(d.Dock->StepInterval());
  }
}
BENCHMARK(BM_DockAnimationStep);

// Reference: the same window repainted as a whole once.
void BM_RepaintDockedForm(benchmark::State& state) {
  TDockedForm d;
  for (auto _ : state) {
    InvalidateRect(d.Form->Handle(), nullptr, TRUE);
    d.Driver.Pump();
  }
}
BENCHMARK(BM_RepaintDockedForm);

}  // namespace

BENCHMARK_MAIN();
