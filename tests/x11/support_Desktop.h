#pragma once
// The desktop the real-window tests run under, chosen with LT_TEST_DESKTOP: openbox (the
// default), fluxbox or icewm as the window manager of an Xvfb server, or one of the Wayland
// compositors weston, mutter or kwin, whose Xwayland server the tests then talk to. Also the
// pointer moves of the tests: XTEST motion, which every one of these servers takes (moving the
// pointer by warping it is not safe under Xwayland).
#include <string>
#include <vector>

#include "tests/x11/support_XSession.h"

enum class TTestDesktop { Openbox, Fluxbox, Icewm, Weston, Mutter, Kwin };

// The desktop LT_TEST_DESKTOP names; false with the reason when it names none of them.
bool TestDesktopFromEnvironment(TTestDesktop& desktop, std::string& why);
// The desktop of this test run (openbox when LT_TEST_DESKTOP names none).
TTestDesktop TestDesktop();
const char* TestDesktopName(TTestDesktop desktop);
bool IsCompositor(TTestDesktop desktop);

// Skips a test that cannot hold under a Wayland compositor, with the reason.
#define LT_SKIP_UNDER_COMPOSITOR(reason) \
  if (IsCompositor(TestDesktop()))       \
  GTEST_SKIP() << "not under " << TestDesktopName(TestDesktop()) << " (Xwayland): " << reason

// A window manager for an X server that runs already (DISPLAY). ConfigDir receives a directory
// to remove afterwards when the manager needed a configuration of its own.
TChildProcess StartWindowManager(TTestDesktop desktop, std::string& configDir);

// A Wayland compositor with Xwayland on a private runtime directory. Started, it has set
// DISPLAY (and XAUTHORITY where its Xwayland asks for one) for this process and its children.
class TCompositor {
 public:
  TCompositor() = default;
  TCompositor(const TCompositor&) = delete;
  TCompositor& operator=(const TCompositor&) = delete;
  ~TCompositor();
  bool Start(TTestDesktop desktop, std::string& why);
  const std::string& DisplayName() const { return FDisplay; }

 private:
  TChildProcess FProcess;
  std::string FRuntimeDir, FCopyDir, FDisplay;
};

// The pointer moved with XTEST to a screen point (clamped to the screen), once the server puts
// it there. False when it did not get there.
bool MovePointer(_XDisplay* dpy, int x, int y);
// Runs an xdotool command chain, each "mousemove [--sync] X Y" in it done with MovePointer in
// its turn: the exit code of the first step that fails, 0 when all succeed.
int XdotoolChain(_XDisplay* dpy, const std::vector<std::string>& args);

// The pixels of a screen rectangle put together from the top-level windows that cover it, bottom
// to top (0 where none does), for servers whose root window cannot be read: a rootless Xwayland
// keeps each window's pixels apart and composes them only on the Wayland side.
std::vector<uint32_t> ScreenshotFromWindows(_XDisplay* dpy, const TRect& r);
