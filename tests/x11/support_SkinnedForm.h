#pragma once
// A fixture for real-desktop tests of the window frame and its behaviours: the portable layer on
// the X11 backend of the shared test desktop, and one always-on-top skinned form of the
// launcher's size, shown and on the screen.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "frame/LtFrmSkin.h"
#include "platform/backend/x11/X11Backend.h"
#include "platform/ui/WindowSystem.h"
#include "tests/x11/support_X11Barrier.h"
#include "tests/x11/support_XSession.h"

class TX11SkinnedFormTest : public ::testing::Test {
 protected:
  // Shows the form at Bounds with Caption; the panel is started first when Panel is set.
  void ShowForm(const TRect& Bounds, const std::string& Caption, bool Panel) {
    LT_REQUIRE_XSESSION(session);
    if (!ToolInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    FSession = session;
    if (Panel) {
      ASSERT_TRUE(FSession->TrayRunning() || FSession->StartTray());
    }
    std::string error;
    FBackend = TX11Backend::Create(session->DisplayName().c_str(), error);
    ASSERT_TRUE(FBackend) << error;
    LtSetBackend(FBackend.get());
    FForm = new TForm(nullptr);
    FForm->AfterConstruction();
    FForm->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
    FSkin = new TLtFrmSkin(FForm);
    FForm->SetCaption(Caption);
    SetWindowPos(FForm->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    BeforeShow();
    FForm->Show();
    ASSERT_TRUE(Wait([&] { return WindowViewable(FSession->Probe(), Window()); }));
  }
  virtual void BeforeShow() {}
  void TearDown() override {
    FBarrier.reset();
    delete FForm;
    if (FBackend) {
      LtResetWindowSystem();
      LtSetBackend(nullptr);
    }
  }
  void Pump() {
    FBackend->WaitEvents(FBackend->NowMs() + 5);
    LtProcessAllMessages();
  }
  bool Wait(const std::function<bool()>& Cond, int TimeoutMs = 15000) {
    return WaitUntil(Cond, TimeoutMs, [this] { Pump(); });
  }
  // The window manager is done with what it was asked so far, and every event the server had
  // for the form by then has been handled, messages and all (see TX11Barrier).
  bool Barrier() {
    if (!FBarrier) FBarrier = std::make_unique<TX11Barrier>(FBackend->Connection());
    return FBarrier->PassAfterWindowManager(FSession->Probe(), [this] { Pump(); });
  }
  XWin Window() { return static_cast<XWin>(LtSurfaceOfWindow(FForm->Handle())); }
  // Where the X server has the form (root coordinates).
  TRect OnScreen() { return ClientRect(FSession->Probe(), Window()); }

  TXSession* FSession = nullptr;
  std::unique_ptr<TX11Backend> FBackend;
  TForm* FForm = nullptr;
  TLtFrmSkin* FSkin = nullptr;
  std::unique_ptr<TX11Barrier> FBarrier;
};
