// Opening the skinned menu: from TLtMenu::Popup to its first frame presented (the launcher's
// own menu of seven entries), against a reference measured in the same run: a plain popup
// window of the same size that fills itself with one colour.
#include <benchmark/benchmark.h>

#include "controls/LtComponent.h"
#include "platform/backend/headless/TestDriver.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowSystem.h"

namespace {

TLtMenu* BuildMenu(TComponent* Owner) {
  auto* menu = new TLtMenu(Owner);
  for (const char* caption : {"关于", "帮助", "系统设置", "-", "退出"})
    menu->Items()->Add()->SetCaption(caption);
  TLtMenuItem* help = menu->Items()->Items(1);
  for (const char* caption : {"使用帮助", "发送邮件", "QQ联系"}) help->Add()->SetCaption(caption);
  return menu;
}

class TPlainPopup : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;

 protected:
  void CreateParams(TCreateParams& Params) override {
    TCustomControl::CreateParams(Params);
    Params.Style = WS_POPUP;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  }
  void Paint() override { Canvas()->FillSolidRect(ClientRect(), clWhite); }
};

// Runs Open, then everything the message loop does until the frame is on the screen.
template <class Open, class Close>
void MeasureFirstFrame(benchmark::State& state, TLtTestDriver& drv, Open open, Close close) {
  for (auto _ : state) {
    const int presents = drv.Backend().PresentCount();
    open();
    LtProcessAllMessages();
    if (drv.Backend().PresentCount() == presents) {
      state.SkipWithError("nothing was presented");
      break;
    }
    state.PauseTiming();
    close();
    drv.Pump();
    state.ResumeTiming();
  }
}

void BM_MenuPopupToFirstFrame(benchmark::State& state) {
  TLtTestDriver drv;
  TForm owner(nullptr);
  TLtMenu* menu = BuildMenu(&owner);
  drv.Pump();
  MeasureFirstFrame(
      state, drv, [&] { menu->Popup(400, 300); }, [&] { menu->CloseUp(); });
}
BENCHMARK(BM_MenuPopupToFirstFrame)->Unit(benchmark::kMicrosecond);

void BM_ReferencePlainPopupToFirstFrame(benchmark::State& state) {
  TLtTestDriver drv;
  TForm owner(nullptr);
  // The menu's own size, so that both present the same number of pixels.
  TLtMenu* menu = BuildMenu(&owner);
  menu->Popup(400, 300);
  const TRect size = menu->Window()->BoundsRect();
  menu->CloseUp();
  drv.Pump();
  TPlainPopup* popup = nullptr;
  MeasureFirstFrame(
      state, drv,
      [&] {
        popup = new TPlainPopup(&owner);
        popup->SetVisible(false);
        popup->SetBounds(size.Left, size.Top, size.Width(), size.Height());
        SetWindowPos(popup->Handle(), HWND_TOPMOST, size.Left, size.Top, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE);
      },
      [&] { delete popup; });
}
BENCHMARK(BM_ReferencePlainPopupToFirstFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
