// What a resize repaints: only the client area the window gained, unless its class asks for a
// whole repaint when that dimension changes. The frame always repaints, so a window that only
// shrank still gets a paint, with none of its client area in it.
#include <gtest/gtest.h>

#include <string>

#include "platform/backend/headless/TestDriver.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/Windows.h"

namespace {

struct ResizeCase {
  const char* Name;
  UINT ClassStyle;
  int Width, Height;  // the new size of a 200 x 100 window
  TRect Painted;
};

class ResizeRepaintTest : public ::testing::TestWithParam<ResizeCase> {
 protected:
  TLtTestDriver drv;
};

TEST_P(ResizeRepaintTest, PaintsTheGainedAreaOrTheWholeWindow) {
  const ResizeCase& c = GetParam();
  std::string cls = std::string("TestResize") + c.Name;
  WNDCLASS wc;
  wc.lpszClassName = cls.c_str();
  wc.style = c.ClassStyle;
  wc.lpfnWndProc = &DefWindowProc;
  RegisterClass(&wc);
  HWND w =
      CreateWindowEx(0, cls.c_str(), "", WS_POPUP, 10, 10, 200, 100, nullptr, 0, nullptr, nullptr);
  ShowWindow(w, SW_SHOW);
  drv.Pump();
  std::vector<TRect> painted;
  WNDPROC def = reinterpret_cast<WNDPROC>(GetWindowLong(w, GWL_WNDPROC));
  WNDPROC log = MakeObjectInstance([&](TMessage& m) {
    if (m.Msg == WM_PAINT) {
      PAINTSTRUCT ps;
      BeginPaint(w, &ps);
      painted.push_back(ps.rcPaint);
      EndPaint(w, &ps);
      return;
    }
    m.Result = CallWindowProc(def, w, m.Msg, m.WParam, m.LParam);
  });
  SetWindowLong(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(log));

  SetWindowPos(w, nullptr, 0, 0, c.Width, c.Height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  drv.Pump();
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0], c.Painted);
  DestroyWindow(w);
  FreeObjectInstance(log);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ResizeRepaintTest,
    ::testing::Values(ResizeCase{"WiderPlain", 0, 230, 100, TRect(200, 0, 230, 100)},
                      ResizeCase{"TallerPlain", 0, 200, 120, TRect(0, 100, 200, 120)},
                      ResizeCase{"NarrowerPlain", 0, 150, 100, TRect()},
                      ResizeCase{"WiderHRedraw", CS_HREDRAW, 230, 100, TRect(0, 0, 230, 100)},
                      ResizeCase{"NarrowerHRedraw", CS_HREDRAW, 150, 100, TRect(0, 0, 150, 100)},
                      ResizeCase{"TallerHRedraw", CS_HREDRAW, 200, 120, TRect(0, 100, 200, 120)},
                      ResizeCase{"TallerVRedraw", CS_VREDRAW, 200, 120, TRect(0, 0, 200, 120)},
                      ResizeCase{"WiderVRedraw", CS_VREDRAW, 230, 100, TRect(200, 0, 230, 100)}),
    [](const ::testing::TestParamInfo<ResizeCase>& i) { return std::string(i.param.Name); });

}  // namespace
