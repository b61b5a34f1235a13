// The cost of one drag step on a colour-scheme slider that recolours the
// whole skin, as the colour panel does on every pointer move: the move
// reaches the hue bar, its OnChange applies the new hue to every skin part,
// and the window (the main window's size, holding the panel with its three
// sliders and an outlook bar with three pages) repaints what changed.
//
// Figures are given as a fraction of a 60 Hz frame (16.7 ms): "of_frame".
// A drag keeps up with the pointer when a step costs well under a frame;
// the goal is a quarter. Two references run alongside: the same drag step
// with an OnChange that does nothing (only the slider repaints), and a full
// repaint of the window without any recolouring.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "controls/LtOutLookBar.h"
#include "controls/LtStdSkinControl.h"
#include "controls/LtTrackBar.h"
#include "platform/backend/headless/TestDriver.h"
#include "platform/ui/Forms.h"
#include "skin/LtSkinManager.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60;

const char* const kParts[] = {"SkinForm", "SystemButton", "Button",     "ToolBtn",    "CheckRadiobtn", "trackbarDrag",
                              "ScrollBar", "Edit",        "Menu",       "OutLookbar", "TabControl",    "Combobox"};

struct TScene {
  TLtTestDriver Driver;
  TForm* Form = nullptr;
  TLtTrackBar* Bars[3] = {};
  TLtOutLookBar* Outlook = nullptr;
  bool Recolour = true;

  TScene() {
    // The main window holds controls of every part: all of them are
    // recoloured on each step, not just the few these controls use.
    for (const char* name : kParts) SkinManagers.GetPart(name, nullptr);
    Form = new TForm(nullptr);
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(300, 100, 245, 535);
    auto* panel = new TLtPanel(Form);
    panel->SetBounds(6, 4, 233, 84);
    panel->SetParent(Form);
    const struct {
      TLtHSVStyle Style;
      int Min, Max, Position;
    } bars[] = {{HSV_H, 0, 359, 192}, {HSV_SV, 0, 250, 180}, {HSV_SV, 146, 250, 241}};
    for (int i = 0; i < 3; ++i) {
      auto* bar = new TLtTrackBar(Form);
      bar->SetHSVStyle(bars[i].Style);
      bar->SetBounds(30, 6 + i * 25, 172, 19);
      bar->SetParent(panel);
      bar->SetMin(bars[i].Min);
      bar->SetMax(bars[i].Max);
      bar->SetPosition(bars[i].Position);
      bar->OnChange = [this](TObject*) { Changed(); };
      Bars[i] = bar;
    }
    Outlook = new TLtOutLookBar(Form);
    Outlook->SetParent(Form);
    Outlook->SetBounds(6, 92, 233, 407);
    Outlook->SetFrameVisible(true);
    for (const char* caption : {"常用工具", "Office", "Games"}) {
      auto* page = new TLtOutLookPage(Form);
      page->SetOutLookBar(Outlook);
      page->SetCaption(caption);
    }
    Form->Show();
    Driver.Pump();
    // Hold the hue thumb.
    Driver.MoveTo(Bars[0], Bars[0]->ThumbCentre(), 9);
    Driver.Press();
  }
  ~TScene() {
    Driver.Release();
    delete Form;
  }
  void Changed() {
    if (Recolour) SkinManagers.ApplyHSV(Bars[0]->Position(), Bars[1]->Position(), Bars[2]->Position());
  }
};

TScene& Scene() {
  static TScene scene;
  return scene;
}

// Back and forth over the middle of the hue bar, a few pixels a move, as a
// hand drags.
struct TSweep {
  int Step = 0;
  int Next() {
    Step = (Step + 1) % 60;
    return 40 + (Step < 30 ? Step : 60 - Step) * 3;
  }
};

// Wall-clock and processor time of the whole loop, per iteration, as a
// fraction of a frame.
struct TFrameClock {
  std::chrono::steady_clock::time_point Wall = std::chrono::steady_clock::now();
  std::clock_t Cpu = std::clock();
  void Report(benchmark::State& state) const {
    const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - Wall).count();
    const double cpu = static_cast<double>(std::clock() - Cpu) / CLOCKS_PER_SEC;
    state.counters["of_frame_wall"] = wall / n / kFrameSeconds;
    state.counters["of_frame_cpu"] = cpu / n / kFrameSeconds;
  }
};

void Finish() {
  Scene().Recolour = true;
  SkinManagers.ApplyHSV(192, 180, 241);
  Scene().Driver.Pump();
}

void DragSteps(benchmark::State& state, bool Recolour) {
  TScene& scene = Scene();
  scene.Recolour = Recolour;
  TSweep sweep;
  TFrameClock clock;
  for (auto _ : state) scene.Driver.MoveTo(scene.Bars[0], sweep.Next(), 9);  // pumps: paints included
  clock.Report(state);
  Finish();
}

// The real thing: a move, the whole skin recoloured, the window repainted.
void BM_DragStepRecolouringTheSkin(benchmark::State& state) { DragSteps(state, true); }
BENCHMARK(BM_DragStepRecolouringTheSkin)->Unit(benchmark::kMicrosecond);

// Reference: the same move with a listener that does nothing.
void BM_DragStepOnly(benchmark::State& state) { DragSteps(state, false); }
BENCHMARK(BM_DragStepOnly)->Unit(benchmark::kMicrosecond);

// Reference: the whole window painted again, skin unchanged.
void BM_FullRepaint(benchmark::State& state) {
  TScene& scene = Scene();
  TFrameClock clock;
  for (auto _ : state) {
    RedrawWindow(scene.Form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    scene.Driver.Pump();
  }
  clock.Report(state);
  Finish();
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
