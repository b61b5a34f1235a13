#pragma once
// A private X desktop for the real-window tests: Xvfb on a free display number, openbox as the
// window manager and tint2 (or trayer) as panel and tray host, all started by the tests
// themselves (LT_TEST_DESKTOP picks another window manager, or a Wayland compositor whose
// Xwayland is then the X server: support_Desktop.h), plus helpers that inspect any top-level window
// from the outside the way a window manager or panel sees it, run tools like xdotool and xclip
// without a shell, and take screenshots. Nothing here depends on how the program under test draws
// its windows.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Types.h"

struct _XDisplay;
using XWin = unsigned long;
class TCompositor;

// A child process started without a shell; killed (TERM, then KILL) when destroyed.
class TChildProcess {
 public:
  TChildProcess() = default;
  explicit TChildProcess(const std::vector<std::string>& argv, bool quiet = true);
  ~TChildProcess();
  TChildProcess(TChildProcess&& o) noexcept : FPid(o.FPid) { o.FPid = -1; }
  TChildProcess& operator=(TChildProcess&& o) noexcept;
  bool Running();
  void Stop();
  // Waits at most timeoutMs for the child to end by itself: its exit status, or -1 when it is
  // still running (it is left running) or was ended by a signal.
  int WaitExit(int timeoutMs);
  pid_t Pid() const { return FPid; }

 private:
  pid_t FPid = -1;
};

// Runs a tool to completion (at most timeoutMs) and returns its exit code (-1: could not start or
// timed out). Standard output goes to *out when given; `input` is written to its standard input.
int RunTool(const std::vector<std::string>& argv, std::string* out = nullptr, int timeoutMs = 20000,
            const std::string* input = nullptr);
bool ToolInstalled(const char* name);
// Runs the tool on another thread while `pump` keeps handling our events: needed where the tool
// waits for us (a selection request) or where events must be handled while it works (xdotool
// type remaps a spare key for each character it types and maps it back afterwards).
int RunToolPumping(const std::vector<std::string>& argv, const std::function<void()>& pump,
                   std::string* out = nullptr, int timeoutMs = 20000);

// Polls `cond` every few milliseconds, running `pump` between polls, for at most timeoutMs.
bool WaitUntil(const std::function<bool()>& cond, int timeoutMs = 15000,
               const std::function<void()>& pump = nullptr);

// An X server of a test's own, without window manager or panel (and so without a tray), that
// the test may also take away. Name() is empty when it could not start.
class TBareXServer {
 public:
  explicit TBareXServer(const char* screen = "320x240x24");
  const std::string& Name() const { return FName; }
  TChildProcess& Process() { return FServer; }

 private:
  TChildProcess FServer;
  std::string FName;
};

class TXSession {
 public:
  // The session shared by all tests of one test program, started on first use. Returns nullptr
  // with the reason in *why when it cannot run: Xvfb not installed (the test is skipped), or it
  // failed to start (the test fails).
  static TXSession* Get(std::string* why, bool* installed);

  const std::string& DisplayName() const { return FDisplayName; }
  _XDisplay* Probe() const { return FProbe; }  // the tests' own connection for inspection

  bool StartTray();  // tint2, else trayer; waits until the tray selection has an owner
  void StopTray();
  bool TrayRunning();

  ~TXSession();

 private:
  TXSession() = default;
  bool Start(std::string& why);
  std::string FDisplayName;
  bool StartServer(std::string& why);  // Xvfb
  TChildProcess FServer, FWm, FTray;
  std::unique_ptr<TCompositor> FCompositor;  // the X server is its Xwayland (LT_TEST_DESKTOP)
  _XDisplay* FProbe = nullptr;
  std::string FWmConfigDir;  // the window manager's configuration, removed at the end
};

// Skips the test when Xvfb is not installed, fails it when the desktop cannot be started.
#define LT_REQUIRE_XSESSION(var)                                 \
  std::string var##_why;                                         \
  bool var##_installed = false;                                  \
  TXSession* var = TXSession::Get(&var##_why, &var##_installed); \
  if (!var && !var##_installed) GTEST_SKIP() << var##_why;       \
  ASSERT_NE(var, nullptr) << var##_why

// --- looking at windows from outside ------------------------------------------------------------

unsigned long ProbeAtom(_XDisplay* dpy, const char* name);
std::vector<std::string> NetWmState(_XDisplay* dpy, XWin w);  // atom names
std::vector<XWin> ClientList(_XDisplay* dpy, bool stacking);  // bottom to top when stacking
std::string WindowType(_XDisplay* dpy, XWin w);               // first _NET_WM_WINDOW_TYPE name
// The frame the window manager put around the window: its outer rectangle in root coordinates
// (the window's own when not reparented).
TRect FrameRect(_XDisplay* dpy, XWin w);
TRect ClientRect(_XDisplay* dpy, XWin w);                // the window itself, root coordinates
std::vector<long> FrameExtents(_XDisplay* dpy, XWin w);  // _NET_FRAME_EXTENTS
bool WindowViewable(_XDisplay* dpy, XWin w);
// Where a window ends up once it is placed: its root rectangle once it is viewable and stays put
// across a round trip through the window manager (see WindowManagerBarrier), empty after
// timeoutMs. `pump` keeps an in-process program's events handled meanwhile.
TRect SettledClientRect(_XDisplay* dpy, XWin w, const std::function<void()>& pump = nullptr,
                        int timeoutMs = 10000);
bool WindowIconified(_XDisplay* dpy, XWin w);  // WM_STATE says IconicState
XWin FocusedWindow(_XDisplay* dpy);
// Whether some client holds the pointer grabbed (another client could not take it now).
bool PointerGrabbed(_XDisplay* dpy);
// The deepest window under the pointer, for failure messages of pointer tests.
XWin WindowUnderPointer(_XDisplay* dpy);
void DropKeyboardFocus(_XDisplay* dpy);  // no window has the keyboard afterwards
// Gives every character of `utf8` that no key produces a spare key of its own, before any typing
// starts. xdotool would otherwise remap one spare key for each such character as it types, and a
// program that reads a key press after the next remapping sees another character, or none. The
// keys stay bound for the rest of the session. False when there are not enough spare keys.
bool BindKeysForText(_XDisplay* dpy, const std::string& utf8);
std::vector<TSize> NetWmIconSizes(
    _XDisplay* dpy,
    XWin w);  // the images of _NET_WM_ICON           // the window with the keyboard focus
// The first window, anywhere in the tree (tray icons sit inside the panel), whose WM_CLASS
// instance name is `instance`; 0 when there is none.
XWin FindWindowByInstance(_XDisplay* dpy, const std::string& instance);
// Pixels on screen (0x00RRGGBB), rows top-down, as a screenshot of the root window shows them.
std::vector<uint32_t> Screenshot(_XDisplay* dpy, const TRect& r);
// The same through the xwd tool, to check we match what outside tools see (empty on failure).
std::vector<uint32_t> ScreenshotXwd(const std::string& display, const TRect& r);
XWin FindWindowByName(_XDisplay* dpy, const std::string& name);
std::string WindowTitle(_XDisplay* dpy, XWin w);  // _NET_WM_NAME, UTF-8
XWin SelectionOwner(_XDisplay* dpy, const char* selection);
// The topmost mapped override-redirect window (a popup menu, a hint): 0 when none is shown.
XWin TopmostPopup(_XDisplay* dpy);
// Sends a 32-bit client message of `type` about window `about` with data l0..l4 to window `to`
// (to its owner when `mask` is 0, else to whoever selected `mask` there) and flushes it.
void SendClientMessage(_XDisplay* dpy, XWin to, XWin about, unsigned long type,
                       const std::vector<long>& data, long mask = 0);

// --- pictures
// -------------------------------------------------------------------------------------

// A deterministic picture with distinct colours everywhere (B,G,R,A rows, stride w*4).
std::vector<uint8_t> TestPattern(int w, int h, int variant);
// The 0x00RRGGBB pixels of rectangle r of such a B,G,R,A picture, rows top-down.
std::vector<uint32_t> PictureRgb(const std::vector<uint8_t>& bgra, int w, const TRect& r);
// Counts pixels that differ (0 = identical); compares up to the shorter length and counts the rest.
size_t CountDifferences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

// --- driving another program's window
// ---------------------------------------------------------------

// Waits until a managed top-level window with this _NET_WM_NAME (UTF-8) is mapped; 0 on timeout.
XWin WaitForWindow(_XDisplay* dpy, const std::string& title, int timeoutMs = 20000);
// The pixels of a PNG file (0x00RRGGBB, rows top-down) through ImageMagick's convert, so that a
// headless rendering saved by the program can be compared with a screenshot. Empty on failure.
std::vector<uint32_t> ReadPngRgb(const std::string& path, int* width, int* height);
