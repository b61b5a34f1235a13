#pragma once
// Driving the launcher program itself on the test desktop: starting it on a catalogue, its
// window next to its headless twin (`lantu --screenshot` renders the same start-up without a
// display, and a real window must show exactly those pixels), and clicks in a window's own
// coordinates through xdotool.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/x11/support_XSession.h"

// The launcher's window as its headless twin draws it (row-major 0x00RRGGBB); empty when the
// rendering failed. `args` go to the launcher before --screenshot (e.g. --config FILE).
struct THeadlessShot {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
};
THeadlessShot LantuHeadlessShot(const std::vector<std::string>& args = {});

// Waits until the window shows exactly the headless pixels, apart from the cut corners of its
// shape (what lies beneath shows there) and the clock line (the two pictures may be a second
// apart).
bool ShowsTheHeadlessPixels(_XDisplay* probe, XWin win, const THeadlessShot& headless);

// The launcher's program, and its main window's title.
extern const std::string kLantu;
extern const std::string kLantuTitle;

int Xdotool(std::vector<std::string> args);

// A round trip through the launcher's own event loop: the window manager's _NET_WM_PING, sent to
// the launcher's window and answered to the root window. Once the answer is back, the launcher
// has read every event the server queued for it before the ping. False when it did not answer
// within timeoutMs.
bool AnswersPing(const std::string& display, XWin win, int timeoutMs = 15000);

// The main window's "菜单" button at the bottom left, in window coordinates, and where its menu's
// rows start below the menu's top (20-pixel rows below a 3-pixel margin: 关于, 帮助, 系统设置,
// 导入应用程序, 快速启动, a 4-pixel line, 退出), 10 pixels down.
const TPoint kMenuButton{5 + 22, 535 - 27 + 10};
constexpr int kSettingsRowTop = 3 + 2 * 20 + 10;
constexpr int kExitRowTop = 3 + 5 * 20 + 4 + 10;

// A test that starts the launcher on a catalogue.
class TLantuDesktopTest : public testing::Test {
 protected:
  // Stops the launcher and waits until the server has let go of it, so that the next test's
  // launcher finds its hotkey free and no window of this one's left.
  ~TLantuDesktopTest() override;
  void SetUp() override;
  // Starts the launcher on the catalogue and waits until its window shows what its headless
  // twin draws for the same catalogue.
  void Start(const std::string& catalogue);
  // Starts the launcher on the catalogue and waits for its window, without a headless twin
  // (which on a new path would create the file itself).
  void Launch(const std::string& catalogue);
  // Clicks (count times) at x, y of a window, in its own coordinates; the main window's when
  // no window is named.
  void Click(int x, int y, int count = 1, XWin win = 0);
  // The pointer off the window, so that no row is hot while pictures are compared.
  void PointerAway();
  // Types text with xdotool into the window with the keyboard; characters no key produces get
  // keys of their own first (see BindKeysForText).
  void Type(const std::string& text);
  // Waits for the topmost popup (a menu) and clicks its row that starts `top` pixels below its
  // top edge.
  void ClickPopupRow(int top);

  TXSession* FSession = nullptr;
  _XDisplay* FProbe = nullptr;
  TChildProcess FLantu;
  XWin FWin = 0;
  TRect FAt;  // the main window, in root coordinates
};
