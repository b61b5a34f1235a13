// The headless backend itself: the desktop composition, determinism, saving screenshots, the
// stall guard, and the message recorder.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/backend/headless/TestDriver.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/MessageRecorder.h"

namespace {

class THello : public TForm {
 public:
  using TForm::TForm;

 protected:
  // Draws text and a red block at client (10,40) sized 40 x 20; the headless test finds the form
  // on the desktop through that block's pixels.
  void Paint() override {
    Canvas()->Font()->SetHeight(-14);
    Canvas()->Font()->SetColor(clNavy);
    // A clear brush keeps TextOut from filling a box behind the text.
    Canvas()->Brush()->SetStyle(bsClear);
    Canvas()->TextOut(10, 10, "岚途工具箱 Lantu");
    Canvas()->FillSolidRect(Bounds(10, 40, 40, 20), clRed);
  }
};

// Builds the same form, caption, bounds and edit in the same order every time, so two separate
// runs can be compared pixel for pixel; the caller owns the form and ends it with Free.
std::unique_ptr<TForm> BuildScene() {
  auto f = std::make_unique<THello>(nullptr);
  f->AfterConstruction();
  f->SetCaption("Headless");
  f->SetBounds(50, 60, 260, 160);
  // The form is the edit's owner, and SetParent places the edit inside the form's client area.
  auto* e = new TEdit(f.get());
  e->SetBounds(10, 70, 200, 21);
  e->SetText("编辑框 text");
  e->SetParent(f.get());
  f->Show();
  return f;
}

TEST(Headless, DesktopShowsWindowsOverBackgroundAndTaskbarDeterministically) {
  std::unique_ptr<TBitmap> first, second;
  {
    // Each run has its own driver, so the second capture starts from a fresh desktop rather than
    // from the first run's state.
    TLtTestDriver drv;
    auto f = BuildScene();
    first = drv.CaptureDesktop();
    EXPECT_EQ(first->Width(), 1280);
    EXPECT_EQ(first->Height(), 1024);
    // (5,5) lies outside the form, which starts at (50,60), so it shows the bare background; row
    // 1020 sits in the taskbar along the bottom of the 1024-row desktop.
    EXPECT_EQ(first->GetPixel(5, 5), drv.Backend().DesktopColor());
    EXPECT_EQ(first->GetPixel(5, 1020), drv.Backend().TaskbarColor());
    // Client (20,50) falls inside the red block, which spans x 10..49 and y 40..59.
    TPoint red = f->ClientToScreen(Point(20, 50));
    EXPECT_EQ(first->GetPixel(red.X, red.Y), clRed);
    std::string path = std::string(LT_BINARY_DIR) + "/headless_scene.png";
    std::string written = drv.SaveDesktop(path);
    // An empty result means nothing was written; the returned path is then opened to prove the
    // file exists.
    ASSERT_FALSE(written.empty());
    FILE* fp = std::fopen(written.c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    std::fclose(fp);
    f->Free();
    // Free has destroyed the form, so release stops the unique_ptr from deleting it a second time.
    f.release();
  }
  {
    TLtTestDriver drv;
    auto f = BuildScene();
    second = drv.CaptureDesktop();
    f->Free();
    f.release();
  }
  bool same = true;
  // The outer condition checks same, so the first differing pixel ends both loops.
  for (int y = 0; y < first->Height() && same; ++y)
    for (int x = 0; x < first->Width(); ++x)
      if (first->GetPixel(x, y) != second->GetPixel(x, y)) {
        same = false;
        break;
      }
  EXPECT_TRUE(same) << "the same steps give the same pixels";
}

TEST(Headless, AWaitThatNothingCanEndIsReportedInsteadOfHanging) {
  TLtTestDriver drv;
  auto* f = new TForm(nullptr);
  f->AfterConstruction();
  // Nothing here can set a modal result: no other window, timer or input. The driver throws rather
  // than spin, and the form is left non-modal.
  EXPECT_THROW(f->ShowModal(), EHeadlessStall);
  EXPECT_FALSE(f->Modal());
  f->Free();
}

TEST(Headless, RecorderSeesMessagesInOrderAndTimersAdvanceTheClockInsideLoops) {
  TLtTestDriver drv;
  auto* f = new TForm(nullptr);
  f->AfterConstruction();
  f->SetBorderStyle(bsNone);
  f->SetBounds(0, 0, 100, 100);
  f->Show();
  TMessageRecorder rec(f->Handle());
  InvalidateRect(f->Handle(), nullptr, TRUE);
  SetTimer(f->Handle(), 5, 100, nullptr);
  // Advancing exactly the 100 ms interval makes timer 5 due.
  drv.Advance(100);
  // Only the three listed kinds are kept; the erase comes after the paint because it is sent while
  // the paint is handled.
  EXPECT_EQ(rec.Messages({WM_PAINT, WM_ERASEBKGND, WM_TIMER}),
            (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND, WM_TIMER}));
  // a modal loop with only a timer to wait for lets the virtual clock run to it
  auto* dlg = new TForm(nullptr);
  dlg->AfterConstruction();
  int ticks = 0;
  // A bare message window counts ticks and ends the dialog's modal loop on the third one.
  HWND tw = AllocateHWnd([&](TMessage& m) {
    if (m.Msg == WM_TIMER && ++ticks == 3) dlg->SetModalResult(mrOk);
  });
  SetTimer(tw, 1, 250, nullptr);
  uint64_t t0 = drv.Now();
  EXPECT_EQ(dlg->ShowModal(), mrOk);
  // Three ticks at 250 ms each give 750 ms of virtual time, which the modal loop jumps through
  // instead of waiting.
  EXPECT_EQ(drv.Now() - t0, 750u);
  DeallocateHWnd(tw);
  dlg->Free();
  f->Free();
}

}  // namespace
