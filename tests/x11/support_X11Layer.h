#pragma once
// A fixture for tests of the portable layer's own windows on the private X desktop: the layer's
// X11 backend on the session's display, one borderless main form to put controls on, and helpers
// that pump the layer while waiting or while xdotool works.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/x11/X11Backend.h"
#include "platform/ui/Forms.h"
#include "tests/x11/support_X11Barrier.h"
#include "tests/x11/support_XSession.h"

class TX11LayerTest : public ::testing::Test {
 protected:
  TX11LayerTest(std::string Title, TRect Bounds) : FTitle(std::move(Title)), FBounds(Bounds) {}
  // Skips without Xvfb or xdotool; descendants return early when IsSkipped() or HasFatalFailure().
  void SetUp() override;
  void TearDown() override;

  void Pump();
  bool Wait(const std::function<bool()>& cond, int timeoutMs = 15000);
  // The window manager is done with what it was asked so far, and every event the server had
  // for the layer by then has been handled, messages and all: after this, "nothing happened"
  // is proof.
  bool Barrier();
  XWin Window();
  int Xdotool(std::vector<std::string> args);

  TXSession* FSession = nullptr;
  std::unique_ptr<TX11Backend> FBackend;
  TForm* FForm = nullptr;

 private:
  std::string FTitle;
  TRect FBounds;
  std::unique_ptr<TX11Barrier> FBarrier;
};
