// The cost of a colour-scheme slider step: every skin part is reloaded from
// the resources and shifted to the new colour, then the main window repaints.
// The phases are measured on their own and together so that their shares can
// be read off: reload only, reload and shift, repaint only, and the whole step.
// A slider drag stays smooth when the whole step costs well under a frame.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "app/FormMain.h"
#include "app/StartUp.h"
#include "platform/backend/headless/TestDriver.h"
#include "skin/LtSkinManager.h"

namespace {

// Every part the program draws with, so that a recolour has all of them to do.
const char* const kParts[] = {"SkinForm",      "SystemButton", "Button",     "ToolBtn",
                              "CheckRadiobtn", "trackbarDrag", "ScrollBar",  "Edit",
                              "Menu",          "OutLookbar",   "TabControl", "Combobox"};

// The main window on the catalogue it creates when there is none, in a
// folder of its own that goes with the scene.
struct TScene {
  TLtTestDriver Driver;
  std::string Dir;
  std::string File;
  TForm1* Form = nullptr;
  TScene() {
    char pattern[] = "/tmp/lt-bench-recolour-XXXXXX";
    Dir = mkdtemp(pattern);
    File = Dir + "/ToolsConfig.dat";
    for (const char* name : kParts) SkinManagers.GetPart(name, nullptr);
    Form = new TForm1(nullptr, File, LoadStartCatalogue(File, SkinManagers));
    Form->AfterConstruction();
    Form->Show();
    Driver.Pump();
  }
  ~TScene() {
    delete Form;
    unlink(File.c_str());
    rmdir(Dir.c_str());
  }
};

TScene& Scene() {
  static TScene scene;
  return scene;
}

// A walk over the slider ranges, different on every step.
struct THSVWalk {
  int i = 0;
  void Next(int& H, int& S, int& V) {
    ++i;
    H = (i * 37) % 360;
    S = 150 + (i * 7) % 80;
    V = 180 + (i * 11) % 70;
  }
};

void Finish(benchmark::State& state) {
  SkinManagers.ApplyHSV(192, 180, 241);
  Scene().Driver.Pump();
  state.counters["parts"] = SkinManagers.PartCount();
}

// Decoding: each part read again from its resource.
void BM_ReloadOnly(benchmark::State& state) {
  Scene();
  for (auto _ : state) {
    for (const char* name : kParts) {
      TLtControlSkinManager* part = SkinManagers.FindPart(name);
      if (part) {
        part->BeginUpdate();
        part->LoadFromResource();
        part->EndUpdate();
      }
    }
  }
  Finish(state);
}
BENCHMARK(BM_ReloadOnly)->Unit(benchmark::kMicrosecond);

// Decoding and recolouring: the skin's own call, nothing repainted.
void BM_ReloadAndShift(benchmark::State& state) {
  Scene();
  THSVWalk walk;
  for (auto _ : state) {
    int h, s, v;
    walk.Next(h, s, v);
    SkinManagers.ApplyHSV(h, s, v);
  }
  Finish(state);
}
BENCHMARK(BM_ReloadAndShift)->Unit(benchmark::kMicrosecond);

// Repainting: the whole main window, frame and children, painted again with
// the skin as it is.
void BM_RepaintOnly(benchmark::State& state) {
  TScene& scene = Scene();
  for (auto _ : state) {
    RedrawWindow(scene.Form->Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    scene.Driver.Pump();
  }
  Finish(state);
}
BENCHMARK(BM_RepaintOnly)->Unit(benchmark::kMicrosecond);

// The whole slider step: recolour, then the repaint the skin change causes.
void BM_ApplyHSVAndRepaint(benchmark::State& state) {
  TScene& scene = Scene();
  THSVWalk walk;
  for (auto _ : state) {
    int h, s, v;
    walk.Next(h, s, v);
    SkinManagers.ApplyHSV(h, s, v);
    scene.Driver.Pump();
  }
  Finish(state);
}
BENCHMARK(BM_ApplyHSVAndRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
