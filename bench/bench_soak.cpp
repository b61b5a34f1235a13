// A soak: the launcher's main window, headless, on the virtual clock for many virtual hours of
// synthetic use (by default 24 hours and about a million events): the pointer over rows, clicks,
// groups opened and closed, search text typed, recolouring drags on the colour panel, the
// settings dialog opened, edited and cancelled, the catalogue rebuilt in both presentations, and
// the window docked at the top edge, slid away and back.
//
// After the first virtual hour (every kind of event has happened by then) it records the heap in
// use (mallinfo2), the windows and timers the window system holds and the open file descriptors;
// at the end it records them again, prints both, and exits with 1 if any of them grew (the heap
// by more than kHeapSlack: allocator bookkeeping moves a little with the order of frees).
//
//   bench_soak [--hours N] [--events-per-hour N]
#include <dirent.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/FormConfig.h"
#include "app/FormMain.h"
#include "app/StartUp.h"
#include "catalogue/LtXmlDoc.h"
#include "controls/LtEdits.h"
#include "controls/LtOutLookBar.h"
#include "controls/LtStdSkinControl.h"
#include "controls/LtTrackBar.h"
#include "frame/LtFrmSkin.h"
#include "platform/backend/headless/TestDriver.h"
#include "platform/ui/WindowCensus.h"
#include "platform/ui/WindowSystem.h"
#include "skin/LtSkinManager.h"
#include "views/LtTreeView.h"

namespace {

constexpr size_t kHeapSlack = 256 * 1024;
constexpr int kGroups = 4;
constexpr int kToolsPerGroup = 6;

struct TFigures {
  size_t Heap = 0;
  TLtWindowCensus Census;
  int Files = 0;
};

int OpenFiles() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n - 1;  // the directory stream itself
}

TFigures Measure() {
  LtProcessAllMessages();
  return {mallinfo2().uordblks, LtTakeWindowCensus(), OpenFiles()};
}

void Print(const char* When, const TFigures& F) {
  std::printf("%-22s heap %10zu bytes  windows %4d  timers %3d  open files %3d\n", When, F.Heap,
              F.Census.Windows, F.Census.Timers, F.Files);
}

// A small deterministic generator: the same run every time.
struct TRandom {
  uint64_t State = 0x9E3779B97F4A7C15ull;
  int Below(int N) {
    State = State * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((State >> 33) % static_cast<uint64_t>(N));
  }
};

// A catalogue of harmless tools: a double click that happens by chance starts /bin/true.
void WriteCatalogue(const std::string& Path) {
  std::ofstream out(Path);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LtToolsConfig UseTreeStyle=\"True\">";
  for (int g = 0; g < kGroups; ++g) {
    out << "<Pages Caption=\"组 " << g << "\">";
    for (int t = 0; t < kToolsPerGroup; ++t)
      out << "<ToolNode Caption=\"工具 " << g << "-" << t
          << "\" FileName=\"/bin/true\" WorkDir=\"\" Paramstr=\"\"/>";
    out << "</Pages>";
  }
  out << "</LtToolsConfig>\n";
}

class TSoak {
 public:
  TSoak(const std::string& File, int EventsPerHour)
      : FFile(File), FStep(3600000 / EventsPerHour), FEventsPerHour(EventsPerHour) {
    FForm = new TForm1(nullptr, File, LoadStartCatalogue(File, SkinManagers));
    FForm->AfterConstruction();
    FForm->Show();
    FDriver.Pump();
    for (int i = 0; i < FForm->ComponentCount(); ++i)
      if (auto* frame = dynamic_cast<TLtFrmSkin*>(FForm->Components(i))) FTitle = frame->Title();
  }
  ~TSoak() { delete FForm; }

  // One of each kind first, so that what they build once is built before the first figures.
  void WarmUp() {
    OpenSettingsAndCancel();
    Rebuild();
    Rebuild();
    DockSlide();
    RecolourDrag();
    Search();
  }

  // The same presentation at every measurement: the tree and the bar hold different windows.
  void Settle() {
    if (!FForm->UseTreeStyle()) Rebuild();
    FDriver.MoveTo(1200, 900);
    FDriver.Advance(5000);
  }

  void RunHour() {
    for (int i = 0; i < FEventsPerHour; ++i) {
      Event(FRandom.Below(10000));
      FDriver.Advance(FStep);
    }
  }

 private:
  // Shares per ten thousand events.
  void Event(int Roll) {
    if (Roll < 4500)
      Hover();
    else if (Roll < 6500)
      ClickRow();
    else if (Roll < 7500)
      ToggleGroup();
    else if (Roll < 9300)
      Search();
    else if (Roll < 9960)
      RecolourDrag();
    else if (Roll < 9980)
      DockSlide();
    else if (Roll < 9990)
      Rebuild();
    else
      OpenSettingsAndCancel();
  }

  TControl* Items() {
    if (FForm->UseTreeStyle() && FForm->TreeView()) return FForm->TreeView();
    return FForm->OutLookBar();
  }

  void Hover() {
    TControl* c = Items();
    FDriver.MoveTo(c, FRandom.Below(c->Width()), FRandom.Below(c->Height()));
  }

  void ClickRow() {
    TControl* c = Items();
    FDriver.Click(c, FRandom.Below(c->Width()), FRandom.Below(c->Height()));
  }

  void ToggleGroup() {
    if (TLtTreeView* tree = FForm->TreeView(); tree && FForm->UseTreeStyle()) {
      TLtTreeNode* g = tree->Items()->GetItem(FRandom.Below(kGroups));
      g->SetExpanded(!g->Expanded());
      FDriver.Pump();
    } else {
      ClickRow();  // the bar opens a group by a click on its heading
    }
  }

  void Search() {
    static const char* const kWords[] = {"工具", "1-2", "shell", "组 3", "t", "无此工具"};
    TLtSkinEdit* edit = FForm->SearchEdit();
    FDriver.Click(edit, 5, 5);
    edit->SetText("");
    FDriver.Type(kWords[FRandom.Below(6)]);
    FDriver.Key(VK_BACK);
  }

  void RecolourDrag() {
    if (!FForm->ColorPanel()->Visible()) {
      FForm->LtSpeedButton1Click(nullptr);
      FDriver.Pump();
    }
    TLtTrackBar* bar = FForm->HueBar();
    const int y = bar->Height() / 2;
    FDriver.MoveTo(bar, 4 + FRandom.Below(bar->Width() - 8), y);
    FDriver.Press();
    FDriver.MoveTo(bar, 4 + FRandom.Below(bar->Width() - 8), y);
    FDriver.Release();
  }

  // Settings opened, a field edited, then cancelled: nothing may stay behind.
  void OpenSettingsAndCancel() {
    FDriver.WhenWaiting([this] { FDriver.Type("x"); });
    FDriver.WhenWaiting([this] {
      for (HWND w : LtTopLevelWindows())
        if (auto* f = dynamic_cast<TForm5*>(TWinControl::FindControl(w)))
          f->SetModalResult(mrCancel);
    });
    FForm->OpenSettings();
    FDriver.Pump();
  }

  void Rebuild() {
    FForm->SetUseTreeStyle(!FForm->UseTreeStyle());
    TLtXmlDocument doc;
    doc.LoadFromFile(FFile);
    FForm->BuildCatalogue(&doc);
    FDriver.Pump();
  }

  // Dragged to the top edge it docks; the pointer away slides it out, back at the edge slides
  // it in; dragged down again it is free.
  void DockSlide() {
    DragTitleTo(640, 5);
    FDriver.MoveTo(640, 800);
    FDriver.Advance(3000);
    FDriver.MoveTo(640, 1);
    FDriver.Advance(1000);
    DragTitleTo(640, 300);
    FDriver.Advance(500);
  }

  void DragTitleTo(int X, int Y) {
    FDriver.MoveTo(FTitle, 100, 15);
    const TPoint from = FDriver.ScreenPoint(FTitle, 100, 15);
    FDriver.WhenWaiting([=, this] { FDriver.MoveTo((from.X + X) / 2, (from.Y + Y) / 2); });
    FDriver.WhenWaiting([=, this] { FDriver.MoveTo(X, Y); });
    FDriver.WhenWaiting([this] { FDriver.Release(); });
    FDriver.Press();
    FDriver.Pump();
  }

  TLtTestDriver FDriver;
  std::string FFile;
  int FStep;
  int FEventsPerHour;
  TForm1* FForm = nullptr;
  TControl* FTitle = nullptr;
  TRandom FRandom;
};

}  // namespace

int main(int argc, char** argv) {
  int hours = 24, perHour = 42000;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--hours")
      hours = std::atoi(argv[i + 1]);
    else if (option == "--events-per-hour")
      perHour = std::atoi(argv[i + 1]);
  }
  if (hours < 2 || perHour < 100) {
    std::fprintf(stderr, "usage: bench_soak [--hours N>=2] [--events-per-hour N>=100]\n");
    return 2;
  }
  char pattern[] = "/tmp/lt-bench-soak-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string file = dir + "/ToolsConfig.dat";
  WriteCatalogue(file);
  int status = 0;
  {
    TSoak soak(file, perHour);
    soak.WarmUp();
    soak.RunHour();
    soak.Settle();
    const TFigures first = Measure();
    Print("after 1 virtual hour", first);
    for (int h = 1; h < hours; ++h) soak.RunHour();
    soak.Settle();
    const TFigures last = Measure();
    Print(("after " + std::to_string(hours) + " virtual hours").c_str(), last);
    std::printf("%lld events\n", static_cast<long long>(hours) * perHour);
    if (last.Heap > first.Heap + kHeapSlack || last.Census.Windows > first.Census.Windows ||
        last.Census.Timers > first.Census.Timers || last.Files > first.Files) {
      std::printf("something grew\n");
      status = 1;
    }
  }
  unlink(file.c_str());
  rmdir(dir.c_str());
  return status;
}
