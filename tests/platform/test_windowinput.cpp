// A press on an inactive window: what its answer to WM_MOUSEACTIVATE does to the activation and
// to the press itself.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend/headless/TestDriver.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/Windows.h"
#include "tests/support/MessageRecorder.h"

namespace {

// One row of the table: the value the window's procedure gives back for WM_MOUSEACTIVATE, whether
// the click should leave a active, and whether a should still get WM_LBUTTONDOWN.
struct MouseActivateCase {
  LRESULT Answer;
  bool Activates;
  bool DeliversPress;
};

class MouseActivateTest : public ::testing::TestWithParam<MouseActivateCase> {
 protected:
  // GetClassInfo fails only when the class is not registered yet, so the class is registered on
  // the first parameter run and reused by the three later runs.
  void SetUp() override {
    WNDCLASS wc;
    if (!GetClassInfo(nullptr, "TestActivate", &wc)) {
      wc.lpszClassName = "TestActivate";
      wc.lpfnWndProc = &DefWindowProc;
      RegisterClass(&wc);
    }
  }
  // Each window is kept in windows so TearDown destroys it even when a failed ASSERT ends the test
  // early.
  HWND Make(int X) {
    HWND h = CreateWindowEx(0, "TestActivate", "", WS_POPUP, X, 0, 100, 100, nullptr, 0, nullptr,
                            nullptr);
    windows.push_back(h);
    return h;
  }
  void TearDown() override {
    for (HWND h : windows)
      if (IsWindow(h)) DestroyWindow(h);
  }

  TLtTestDriver drv;
  std::vector<HWND> windows;
};

TEST_P(MouseActivateTest, TheAnswerDecidesActivationAndWhetherThePressArrives) {
  const MouseActivateCase& c = GetParam();
  HWND a = Make(0);
  HWND b = Make(200);
  ShowWindow(a, SW_SHOW);
  ShowWindow(b, SW_SHOW);
  // The window shown last is the active one, so the click at (50, 50) lands on a (x 0..100) while
  // b (x 200..300) holds the activation.
  ASSERT_EQ(GetActiveWindow(), b);
  WNDPROC def = reinterpret_cast<WNDPROC>(GetWindowLong(a, GWL_WNDPROC));
  // Only WM_MOUSEACTIVATE gets the case's answer. Every other message goes on to the procedure
  // that was there before, so a otherwise behaves as it did.
  WNDPROC answer = MakeObjectInstance([&](TMessage& m) {
    m.Result =
        m.Msg == WM_MOUSEACTIVATE ? c.Answer : CallWindowProc(def, a, m.Msg, m.WParam, m.LParam);
  });
  SetWindowLong(a, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(answer));
  TMessageRecorder rec(a);

  drv.Click(50, 50);
  EXPECT_EQ(GetActiveWindow(), c.Activates ? a : b);
  EXPECT_EQ(rec.Count(WM_MOUSEACTIVATE), 1);
  EXPECT_EQ(rec.Count(WM_LBUTTONDOWN), c.DeliversPress ? 1 : 0);
  EXPECT_EQ(rec.Count(WM_LBUTTONUP), 1) << "only the press is eaten, never the release";

  // Once active, a window is not asked again and every press arrives.
  if (c.Activates) {
    drv.Advance(1000);  // not a double click
    drv.Click(50, 50);
    EXPECT_EQ(rec.Count(WM_MOUSEACTIVATE), 1);
    // With MA_ACTIVATEANDEAT the first press was eaten, so after this second press the count is 1,
    // not 2.
    EXPECT_EQ(rec.Count(WM_LBUTTONDOWN), c.DeliversPress ? 2 : 1);
  }
  rec.Detach();
  // The old procedure goes back in before answer is freed, so no later message, including those
  // from DestroyWindow in TearDown, reaches a freed instance.
  SetWindowLong(a, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(def));
  FreeObjectInstance(answer);
}

INSTANTIATE_TEST_SUITE_P(Answers, MouseActivateTest,
                         ::testing::Values(MouseActivateCase{MA_ACTIVATE, true, true},
                                           MouseActivateCase{MA_ACTIVATEANDEAT, true, false},
                                           MouseActivateCase{MA_NOACTIVATE, false, true},
                                           MouseActivateCase{MA_NOACTIVATEANDEAT, false, false}));

}  // namespace
