/*
 * Builds and dismantles the fixture around one borderless main form. SetUp creates a backend on
 * the shared session's display, installs it and initializes the application. TearDown releases
 * these in reverse order. Pump waits up to 5 ms for X events and then drains the layer's messages;
 * Wait, Barrier and Xdotool all call it while they wait.
 */
#include "tests/x11/support_X11Layer.h"

#include "platform/ui/WindowSystem.h"

void TX11LayerTest::SetUp() {
  LT_REQUIRE_XSESSION(session);
  if (!ToolInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  FSession = session;
  std::string error;
  FBackend = TX11Backend::Create(session->DisplayName().c_str(), error);
  ASSERT_TRUE(FBackend) << error;
  LtSetBackend(FBackend.get());
  Application->Initialize();
  FForm = new TForm(nullptr);
  FForm->AfterConstruction();
  FForm->SetBorderStyle(bsNone);
  FForm->SetCaption(FTitle);
  FForm->SetBoundsRect(FBounds);
  Application->SetMainForm(FForm);
}

void TX11LayerTest::TearDown() {
  if (FForm) {
    Application->SetMainForm(nullptr);
    FForm->Free();
    FForm = nullptr;
  }
  // The barrier holds a reference to the backend's connection, so it has to go before the window
  // system and backend are reset.
  FBarrier.reset();
  if (FBackend) {
    LtResetWindowSystem();
    LtSetBackend(nullptr);
  }
}

void TX11LayerTest::Pump() {
  FBackend->WaitEvents(FBackend->NowMs() + 5);
  LtProcessAllMessages();
}

bool TX11LayerTest::Wait(const std::function<bool()>& cond, int timeoutMs) {
  return WaitUntil(cond, timeoutMs, [this] { Pump(); });
}

bool TX11LayerTest::Barrier() {
  // Created on first use and then reused, so it exists only in tests that ask for a barrier.
  if (!FBarrier) FBarrier = std::make_unique<TX11Barrier>(FBackend->Connection());
  return FBarrier->PassAfterWindowManager(FSession->Probe(), [this] { Pump(); });
}

XWin TX11LayerTest::Window() {
  return static_cast<XWin>(LtSurfaceOfWindow(FForm->Handle()));
}

int TX11LayerTest::Xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  return RunToolPumping(args, [this] { Pump(); });
}
