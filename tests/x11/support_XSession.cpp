/*
 * Starts and inspects the private X desktop that the real-window tests share. Child processes are
 * started with posix_spawnp, never through a shell. RunTool adds pipes for a tool's output and
 * input, and RunToolPumping runs it on a worker thread while the caller's pump keeps handling
 * events. TXSession::Get starts one session per test program on its first call: an Xvfb server (or
 * a compositor's Xwayland), a probe connection with X errors ignored, a window manager that must
 * announce itself, and a tray host that must own the tray selection. The inspection helpers read
 * properties and the window tree through such a connection.
 */
#include "tests/x11/support_XSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <thread>

#include "platform/base/SysUtils.h"
#include "tests/x11/support_Desktop.h"
#include "tests/x11/support_WmBarrier.h"

// Passed to every child, so tools inherit the test's environment, including the DISPLAY that
// StartServer sets.
extern char** environ;

namespace {

// A monotonic clock, so wall-clock changes cannot stretch or cut short any timeout measured
// against it.
long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The pointers point into argv's strings, so they stay valid only while argv lives unchanged; the
// trailing null ends the list for posix_spawnp.
std::vector<char*> Argv(const std::vector<std::string>& argv) {
  std::vector<char*> v;
  for (const std::string& a : argv) v.push_back(const_cast<char*>(a.c_str()));
  v.push_back(nullptr);
  return v;
}

// Waits for a child at most timeoutMs; true when it exited (status in *status).
bool WaitChild(pid_t pid, int timeoutMs, int* status) {
  long long end = NowMs() + timeoutMs;
  for (;;) {
    pid_t r = waitpid(pid, status, WNOHANG);
    if (r == pid) return true;
    // A failing waitpid (for example, a child already reaped) counts as exited so callers do not
    // spin; *status then keeps what the caller put there.
    if (r < 0) return true;
    if (NowMs() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Returning 0 keeps Xlib from running its default handler, which would end the process, so a
// request on a window that has just vanished only fails.
int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

// --- processes
// -------------------------------------------------------------------------------------

TChildProcess::TChildProcess(const std::vector<std::string>& argv, bool quiet) {
  // With quiet, standard output and error go to /dev/null, otherwise the child shares ours; if
  // spawning fails FPid stays -1, and Running and Stop do nothing.
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (quiet) {
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  }
  auto args = Argv(argv);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) == 0) FPid = pid;
  posix_spawn_file_actions_destroy(&fa);
}

TChildProcess& TChildProcess::operator=(TChildProcess&& o) noexcept {
  if (this != &o) {
    // The child this object held before is stopped first, so at most one child is owned at a time.
    Stop();
    FPid = o.FPid;
    o.FPid = -1;
  }
  return *this;
}

TChildProcess::~TChildProcess() {
  Stop();
}

bool TChildProcess::Running() {
  if (FPid <= 0) return false;
  int status = 0;
  // Reaps a child that has ended, so the pid is forgotten and a later Stop never signals a reused
  // pid.
  if (waitpid(FPid, &status, WNOHANG) == FPid) {
    FPid = -1;
    return false;
  }
  return true;
}

void TChildProcess::Stop() {
  if (FPid <= 0) return;
  kill(FPid, SIGTERM);
  int status = 0;
  // TERM first with 3 s to end, then KILL and a blocking wait, so no zombie is left behind.
  if (!WaitChild(FPid, 3000, &status)) {
    kill(FPid, SIGKILL);
    waitpid(FPid, &status, 0);
  }
  FPid = -1;
}

int TChildProcess::WaitExit(int timeoutMs) {
  if (FPid <= 0) return -1;
  int status = 0;
  // On timeout FPid is kept and the child keeps running; otherwise the pid is forgotten, whether
  // it exited or was killed by a signal.
  if (!WaitChild(FPid, timeoutMs, &status)) return -1;
  FPid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunTool(const std::vector<std::string>& argv, std::string* out, int timeoutMs,
            const std::string* input) {
  int outPipe[2] = {-1, -1}, inPipe[2] = {-1, -1};
  // O_CLOEXEC keeps the pipe ends out of the child, except the ones duplicated onto 0 and 1, since
  // a duplicated descriptor does not keep the flag.
  if (pipe2(outPipe, O_CLOEXEC) != 0) return -1;
  if (input && pipe2(inPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return -1;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Without a reader, standard output goes nowhere: a tool that leaves a background process
  // behind (xclip -i) would otherwise keep the pipe open.
  if (out)
    posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
  else
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  // Standard error is always discarded.
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  if (input)
    posix_spawn_file_actions_adddup2(&fa, inPipe[0], 0);
  else
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  auto args = Argv(argv);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // Our copy of the write end must be closed, or read would never see end of file once the child
  // closes its own.
  close(outPipe[1]);
  if (input) close(inPipe[0]);
  if (rc != 0) {
    close(outPipe[0]);
    if (input) close(inPipe[1]);
    return -1;
  }
  if (input) {
    // Small inputs only: the pipe buffer holds them without blocking.
    ssize_t ignored = write(inPipe[1], input->data(), input->size());
    (void)ignored;
    close(inPipe[1]);
  }
  std::string data;
  long long end = NowMs() + timeoutMs;
  // Reads until end of file, a read error or the deadline; output read before a timeout is kept
  // for the wait below.
  for (;;) {
    pollfd p{outPipe[0], POLLIN, 0};
    long long left = end - NowMs();
    if (left <= 0) break;
    if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buf[4096];
    ssize_t n = read(outPipe[0], buf, sizeof buf);
    if (n <= 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  close(outPipe[0]);
  int status = 0;
  // The child gets whatever is left of the timeout, but at least 100 ms, to exit after its output
  // ends; for example, output that closes at 19950 of 20000 ms still leaves 100 ms. Otherwise it
  // is killed, *out is left alone and the result is -1.
  if (!WaitChild(pid, static_cast<int>(std::max(100LL, end - NowMs())), &status)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  if (out) *out = data;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunToolPumping(const std::vector<std::string>& argv, const std::function<void()>& pump,
                   std::string* out, int timeoutMs) {
  // The lambda captures by reference, which holds because result.get() runs before returning. The
  // loop calls pump without sleeping, so pump itself must block briefly.
  auto result = std::async(std::launch::async, [&] { return RunTool(argv, out, timeoutMs); });
  while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) pump();
  return result.get();
}

bool ToolInstalled(const char* name) {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // Each PATH entry is tried in turn; an empty entry, as in "/usr/bin:", gives "/name" rather than
  // the current directory, and the loop ends once start passes the end.
  while (start <= p.size()) {
    size_t end = p.find(':', start);
    if (end == std::string::npos) end = p.size();
    std::string file = p.substr(start, end - start) + "/" + name;
    if (access(file.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

bool WaitUntil(const std::function<bool()>& cond, int timeoutMs,
               const std::function<void()>& pump) {
  long long end = NowMs() + timeoutMs;
  for (;;) {
    // cond is checked after each pump and at least once even with a zero timeout; only without a
    // pump does the loop sleep 10 ms between polls.
    if (pump) pump();
    if (cond()) return true;
    if (NowMs() >= end) return false;
    if (!pump) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// --- the session ---------------------------------------------------------------------------------

namespace {}  // namespace

TXSession* TXSession::Get(std::string* why, bool* installed) {
  // The statics make the start happen at most once per process: a failed start is remembered and
  // its reason is handed to every later caller.
  static std::unique_ptr<TXSession> session;
  static bool tried = false;
  static std::string reason;
  TTestDesktop desktop = TestDesktop();
  // Without a compositor the server is Xvfb; for a compositor it is the compositor's own binary,
  // which also needs Xwayland.
  const char* server = !IsCompositor(desktop)          ? "Xvfb"
                       : desktop == TTestDesktop::Kwin ? "kwin_wayland"
                                                       : TestDesktopName(desktop);
  *installed = ToolInstalled(server) && (!IsCompositor(desktop) || ToolInstalled("Xwayland"));
  // Checked on every call, so a missing server skips each test instead of failing it.
  if (!*installed) {
    *why = std::string(server) +
           " is not installed (apt-get install xvfb openbox tint2 xdotool xclip x11-apps; for "
           "LT_TEST_DESKTOP also fluxbox icewm weston mutter kwin-wayland xwayland)";
    return nullptr;
  }
  if (!tried) {
    tried = true;
    std::unique_ptr<TXSession> s(new TXSession());
    if (s->Start(reason)) session = std::move(s);
  }
  if (!session) *why = reason;
  return session.get();
}

bool TXSession::Start(std::string& why) {
  TTestDesktop desktop = TTestDesktop::Openbox;
  // Openbox unless the environment names another desktop; an invalid choice fails with the reason
  // set there.
  if (!TestDesktopFromEnvironment(desktop, why)) return false;
  // A compositor has no separate window manager binary, so only xdotool is required then.
  const char* wm = IsCompositor(desktop) ? "xdotool" : TestDesktopName(desktop);
  for (const char* tool : {wm, "xdotool"})
    if (!ToolInstalled(tool)) {
      why = std::string(tool) + " is not installed; the real-window tests need it";
      return false;
    }
  if (IsCompositor(desktop)) {
    FCompositor = std::make_unique<TCompositor>();
    if (!FCompositor->Start(desktop, why)) return false;
    FDisplayName = FCompositor->DisplayName();
  } else if (!StartServer(why)) {
    return false;
  }
  // Opened only after the server has reported its display, so the connection cannot race its
  // start.
  FProbe = XOpenDisplay(FDisplayName.c_str());
  if (!FProbe) {
    why = "cannot connect to " + FDisplayName;
    return false;
  }
  // Xlib's error handler is process-wide, so this also covers every other connection in the test
  // program.
  XSetErrorHandler(IgnoreErrors);

  // A compositor is its own window manager.
  if (!IsCompositor(desktop)) FWm = StartWindowManager(desktop, FWmConfigDir);
  Display* d = FProbe;
  Atom check = ProbeAtom(d, "_NET_SUPPORTING_WM_CHECK");
  // The window manager counts as started once the root's _NET_SUPPORTING_WM_CHECK holds one
  // window; this is polled without a pump for up to 15 s.
  bool managed = WaitUntil(
      [&] {
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format,
                           &n, &after, &data);
        bool ok = data && n == 1;
        if (data) XFree(data);
        return ok;
      },
      15000);
  if (!managed) {
    why = std::string(TestDesktopName(desktop)) + " did not start its window manager";
    return false;
  }
  // Not every compositor's Xwayland takes a panel: tests that need the tray say so there.
  if (!StartTray() && !IsCompositor(desktop)) {
    // The tray is required only on an X desktop with its own window manager; with a compositor the
    // session runs on without it.
    why = "no tray host (tint2 or trayer) could be started";
    return false;
  }
  return true;
}

bool TXSession::StartServer(std::string& why) {
  // Xvfb picks a free display number itself and tells us through a pipe.
  int fds[2];
  if (pipe(fds) != 0) {
    why = "pipe failed";
    return false;
  }
  // Only the read end is marked close-on-exec: Xvfb must inherit the write end whose number it is
  // given.
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  FServer = TChildProcess({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                           "1280x1024x24", "-nolisten", "tcp", "-noreset"});
  // With our write end closed, read sees end of file if Xvfb dies before writing.
  close(fds[1]);
  std::string number;
  long long end = NowMs() + 15000;
  // Ends on a newline, end of file, Xvfb's exit or after 15 s, with 200 ms polls so that an exit
  // is noticed.
  while (NowMs() < end) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 200) > 0) {
      char buf[32];
      ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<size_t>(n));
      if (number.find('\n') != std::string::npos) break;
    }
    if (!FServer.Running()) break;
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  // The number has its trailing newline and spaces trimmed, so "1\n" becomes ":1"; nothing read
  // means the server did not come up.
  if (number.empty()) {
    why = "Xvfb did not start";
    return false;
  }
  FDisplayName = ":" + number;
  // Set in our environment, so later tools started by RunTool and TChildProcess connect to this
  // server.
  setenv("DISPLAY", FDisplayName.c_str(), 1);
  return true;
}

TBareXServer::TBareXServer(const char* screen) {
  int fds[2];
  if (pipe(fds) != 0) return;
  // The server picks a free display number and writes it to the pipe once it accepts clients.
  FServer = TChildProcess(
      {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"});
  // The read below blocks with no timeout; if Xvfb dies, its write end closes and the loop ends
  // with no newline.
  close(fds[1]);
  std::string number;
  char buf[16];
  ssize_t n = 0;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) {
    number.append(buf, static_cast<size_t>(n));
    if (number.find('\n') != std::string::npos) break;
  }
  close(fds[0]);
  // A name is set only when a full line arrived, so Name() stays empty when the server did not
  // start.
  if (size_t end = number.find('\n'); end != std::string::npos) {
    std::string name(1, ':');
    FName = name.append(number, 0, end);
  }
}

bool TXSession::TrayRunning() {
  // The tray host is whoever owns the screen-0 system tray selection.
  return SelectionOwner(FProbe, "_NET_SYSTEM_TRAY_S0") != 0;
}

bool TXSession::StartTray() {
  // A tray already present (left running or provided by the compositor) is accepted without
  // starting one.
  if (TrayRunning()) return true;
  if (ToolInstalled("tint2")) {
    FTray = TChildProcess({"tint2"});
    if (WaitUntil([&] { return TrayRunning(); }, 10000)) return true;
    // A host that did not take the selection within 10 s is stopped before the next one is tried.
    FTray.Stop();
  }
  if (ToolInstalled("trayer")) {
    FTray =
        TChildProcess({"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
                       "--height", "24", "--SetDockType", "true", "--SetPartialStrut", "true"});
    if (WaitUntil([&] { return TrayRunning(); }, 10000)) return true;
    FTray.Stop();
  }
  return false;
}

void TXSession::StopTray() {
  FTray.Stop();
  // Waits up to 5 s for the selection to lose its owner; the outcome is not reported.
  WaitUntil([&] { return !TrayRunning(); }, 5000);
}

TXSession::~TXSession() {
  // Clients are stopped before the probe and server go, and the compositor last; errors removing
  // the configuration are ignored through ec.
  FTray.Stop();
  FWm.Stop();
  if (FProbe) XCloseDisplay(FProbe);
  FServer.Stop();
  FCompositor.reset();
  std::error_code ec;
  if (!FWmConfigDir.empty()) std::filesystem::remove_all(FWmConfigDir, ec);
}

// --- looking at windows ------------------------------------------------------------------------

unsigned long ProbeAtom(Display* dpy, const char* name) {
  // With only_if_exists False the atom is created when missing, so a name always yields an atom.
  return XInternAtom(dpy, name, False);
}

namespace {
std::vector<unsigned long> Longs(Display* dpy, XWin w, const char* prop, Atom type) {
  std::vector<unsigned long> out;
  Atom actual = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  // Asks for up to 1<<16 items of the given type; a missing property or one of another type or
  // format leaves the result empty.
  if (XGetWindowProperty(dpy, w, ProbeAtom(dpy, prop), 0, 1 << 16, False, type, &actual, &format,
                         &n, &after, &data) == Success &&
      data && format == 32) {
    // Xlib hands back format-32 items as one long each in memory, so they are read as unsigned
    // long whatever the platform's width.
    auto* v = reinterpret_cast<unsigned long*>(data);
    out.assign(v, v + n);
  }
  if (data) XFree(data);
  return out;
}

std::string AtomName(Display* dpy, unsigned long a) {
  char* s = XGetAtomName(dpy, a);
  std::string r = s ? s : "";
  if (s) XFree(s);
  return r;
}
}  // namespace

std::vector<std::string> NetWmState(Display* dpy, XWin w) {
  XSync(dpy, False);
  std::vector<std::string> out;
  for (unsigned long a : Longs(dpy, w, "_NET_WM_STATE", XA_ATOM)) out.push_back(AtomName(dpy, a));
  return out;
}

std::vector<XWin> ClientList(Display* dpy, bool stacking) {
  XSync(dpy, False);
  return Longs(dpy, DefaultRootWindow(dpy),
               stacking ? "_NET_CLIENT_LIST_STACKING" : "_NET_CLIENT_LIST", XA_WINDOW);
}

std::string WindowType(Display* dpy, XWin w) {
  auto v = Longs(dpy, w, "_NET_WM_WINDOW_TYPE", XA_ATOM);
  // Only the first, preferred type is returned; empty when the property is unset.
  return v.empty() ? "" : AtomName(dpy, v[0]);
}

TRect ClientRect(Display* dpy, XWin w) {
  XWindowAttributes a{};
  // A window that no longer exists gives an empty rectangle; the ignored X error does not end the
  // test.
  if (!XGetWindowAttributes(dpy, w, &a)) return {};
  int x = 0, y = 0;
  Window child = 0;
  // The size excludes the border; only the origin is translated into root coordinates.
  XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
  return Bounds(x, y, a.width, a.height);
}

TRect FrameRect(Display* dpy, XWin w) {
  Window root = DefaultRootWindow(dpy), cur = w;
  for (;;) {
    Window r = 0, parent = 0;
    Window* children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, cur, &r, &parent, &children, &n)) return {};
    if (children) XFree(children);
    // Climbs parents until the window is a child of the root, which is the frame a reparenting
    // window manager added, or the window itself.
    if (parent == root || parent == 0) break;
    cur = parent;
  }
  XWindowAttributes a{};
  if (!XGetWindowAttributes(dpy, cur, &a)) return {};
  int bw = a.border_width;
  // x and y give the outer corner of the border, so the border counts on both sides: 200x100 with
  // border 1 gives 202x102.
  return Bounds(a.x, a.y, a.width + 2 * bw, a.height + 2 * bw);
}

std::vector<long> FrameExtents(Display* dpy, XWin w) {
  std::vector<long> out;
  for (unsigned long v : Longs(dpy, w, "_NET_FRAME_EXTENTS", XA_CARDINAL))
    out.push_back(static_cast<long>(v));
  return out;
}

bool WindowViewable(Display* dpy, XWin w) {
  XWindowAttributes a{};
  return XGetWindowAttributes(dpy, w, &a) && a.map_state == 2;  // IsViewable
}

std::vector<TSize> NetWmIconSizes(Display* dpy, XWin w) {
  std::vector<TSize> sizes;
  std::vector<unsigned long> v = Longs(dpy, w, "_NET_WM_ICON", XA_CARDINAL);
  // _NET_WM_ICON packs each image as width, height and width*height pixels. For example, 16x16
  // then 32x32 moves i from 0 to 258 to 1284; the first malformed or truncated entry stops the
  // scan.
  for (size_t i = 0; i + 2 <= v.size();) {
    TSize s{static_cast<int>(v[i]), static_cast<int>(v[i + 1])};
    size_t pixels = static_cast<size_t>(s.cx) * static_cast<size_t>(s.cy);
    // pixels is compared with what remains after the two size fields, which cannot underflow
    // because the loop requires i + 2 <= v.size().
    if (s.cx <= 0 || s.cy <= 0 || pixels > v.size() - i - 2) break;  // malformed
    sizes.push_back(s);
    i += 2 + pixels;
  }
  return sizes;
}

void DropKeyboardFocus(Display* dpy) {
  // With focus None, key events are discarded until something takes focus.
  XSetInputFocus(dpy, None, RevertToNone, CurrentTime);
  XSync(dpy, False);
}

bool BindKeysForText(Display* dpy, const std::string& utf8) {
  int minCode = 0, maxCode = 0, perCode = 0;
  XDisplayKeycodes(dpy, &minCode, &maxCode);
  KeySym* map =
      XGetKeyboardMapping(dpy, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
  if (!map) return false;
  // The map is a copy with perCode symbols per key, starting at minCode; symsOf points at one
  // key's row.
  auto symsOf = [&](int code) { return map + static_cast<size_t>(code - minCode) * perCode; };
  auto bound = [&](KeySym sym) {
    for (int code = minCode; code <= maxCode; ++code)
      if (std::find(symsOf(code), symsOf(code) + perCode, sym) != symsOf(code) + perCode)
        return true;
    return false;
  };
  bool ok = true;
  int spare = maxCode;
  for (size_t pos = 0; pos < utf8.size();) {
    char32_t cp = Utf8Next(utf8, pos);
    // Latin-1 code points are their own keysyms, and others use the Unicode keysym range, so é
    // (0xE9) stays 0xE9.
    KeySym sym = cp < 0x100 ? static_cast<KeySym>(cp) : 0x01000000 | static_cast<KeySym>(cp);
    // Characters any key already produces at any level are skipped, which also skips repeats of
    // one bound just before.
    if (bound(sym)) continue;
    // A key that produces nothing at any level is free; look from the top, where keymaps are empty.
    while (spare >= minCode && std::any_of(symsOf(spare), symsOf(spare) + perCode,
                                           [](KeySym k) { return k != NoSymbol; }))
      --spare;
    // No empty key remains: the result is false, but keys bound so far stay bound.
    if (spare < minCode) {
      ok = false;
      break;
    }
    std::vector<KeySym> syms(static_cast<size_t>(perCode), NoSymbol);
    syms[0] = sym;
    if (perCode > 1) syms[1] = sym;  // the same with Shift held
    XChangeKeyboardMapping(dpy, spare, perCode, syms.data(), 1);
    // The local copy is updated too, so the next search skips this key and bound() finds the
    // character.
    std::copy(syms.begin(), syms.end(), symsOf(spare));
  }
  XFree(map);
  // The sync makes the new mapping reach the server before any typing starts.
  XSync(dpy, False);
  return ok;
}

TRect SettledClientRect(Display* dpy, XWin w, const std::function<void()>& pump, int timeoutMs) {
  // The window manager places a window before it maps it, and moves it later only for a request
  // it has handled by the time it answers a round trip: a window that is where it was before the
  // round trip has arrived.
  TRect settled;
  WaitUntil(
      [&] {
        if (!WindowViewable(dpy, w)) return false;
        const TRect before = ClientRect(dpy, w);
        // A barrier that times out counts as not yet settled, and WaitUntil tries again until
        // timeoutMs runs out, leaving the empty rectangle.
        if (!WindowManagerBarrier(dpy, pump, 5000)) return false;
        if (ClientRect(dpy, w) != before || !WindowViewable(dpy, w)) return false;
        settled = before;
        return true;
      },
      timeoutMs, pump);
  return settled;
}

bool PointerGrabbed(Display* dpy) {
  // A grab on the root succeeds only when no other client holds the pointer, so a successful one
  // is released at once.
  int rc = XGrabPointer(dpy, DefaultRootWindow(dpy), False, ButtonPressMask, GrabModeAsync,
                        GrabModeAsync, None, None, CurrentTime);
  if (rc == GrabSuccess) XUngrabPointer(dpy, CurrentTime);
  XSync(dpy, False);
  // Only AlreadyGrabbed counts as grabbed; other failures such as a frozen or unviewable grab
  // report false.
  return rc == AlreadyGrabbed;
}

XWin WindowUnderPointer(Display* dpy) {
  Window w = DefaultRootWindow(dpy);
  for (;;) {
    Window root = 0, child = 0;
    int rx, ry, x, y;
    unsigned mask;
    // Each query names the child holding the pointer, so the walk descends until there is none, or
    // a query fails, and returns the last window reached.
    if (!XQueryPointer(dpy, w, &root, &child, &rx, &ry, &x, &y, &mask) || !child) return w;
    w = child;
  }
}

XWin FocusedWindow(Display* dpy) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy, &focus, &revert);
  // Besides a window this can be None or PointerRoot.
  return focus;
}

bool WindowIconified(Display* dpy, XWin w) {
  Atom wmState = ProbeAtom(dpy, "WM_STATE");
  // The WM_STATE property has WM_STATE as its type, and its first field is the state.
  std::vector<unsigned long> st = Longs(dpy, w, "WM_STATE", wmState);
  return !st.empty() && st[0] == IconicState;
}

XWin FindWindowByInstance(Display* dpy, const std::string& instance) {
  // Walks the whole tree, unmanaged windows included, through a stack, so the last child listed,
  // the topmost, is searched first.
  std::vector<XWin> todo{DefaultRootWindow(dpy)};
  while (!todo.empty()) {
    XWin w = todo.back();
    todo.pop_back();
    XClassHint hint{};
    if (XGetClassHint(dpy, w, &hint)) {
      bool match = hint.res_name && instance == hint.res_name;
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
      if (match) return w;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &n)) {
      todo.insert(todo.end(), children, children + n);
      if (children) XFree(children);
    }
  }
  return 0;
}

std::vector<uint32_t> Screenshot(Display* dpy, const TRect& r) {
  XSync(dpy, False);
  std::vector<uint32_t> out;
  XImage* img = XGetImage(dpy, DefaultRootWindow(dpy), r.Left, r.Top, r.Width(), r.Height(),
                          AllPlanes, ZPixmap);
  // When the root image cannot be read, falls back to ScreenshotFromWindows.
  if (!img) return ScreenshotFromWindows(dpy, r);
  out.reserve(static_cast<size_t>(r.Width()) * r.Height());
  for (int y = 0; y < r.Height(); ++y)
    for (int x = 0; x < r.Width(); ++x)
      out.push_back(static_cast<uint32_t>(XGetPixel(img, x, y)) & 0xFFFFFF);
  XDestroyImage(img);
  return out;
}

std::vector<uint32_t> ScreenshotXwd(const std::string& display, const TRect& r) {
  std::string data;
  if (RunTool({"xwd", "-root", "-silent", "-display", display}, &data, 20000) != 0) return {};
  // Reads past the end of the output give 0, so a short dump fails the checks below.
  auto be32 = [&](size_t off) -> uint32_t {
    if (off + 4 > data.size()) return 0;
    auto* p = reinterpret_cast<const unsigned char*>(data.data() + off);
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
  };
  // The XWD header: 25 big-endian 32-bit fields, then the window name, then the colour table.
  uint32_t headerSize = be32(0), width = be32(16), height = be32(20), byteOrder = be32(28),
           bpp = be32(44), bpl = be32(48), ncolors = be32(76);
  // Only 32-bit pixels are read; the header holds at least the 25 fields of 4 bytes.
  if (bpp != 32 || headerSize < 100) return {};
  // Pixels start after the header and ncolors colour entries of 12 bytes each: 108 and 256 give
  // 3180.
  size_t pixels = headerSize + static_cast<size_t>(ncolors) * 12;
  if (pixels + static_cast<size_t>(bpl) * height > data.size()) return {};
  std::vector<uint32_t> out;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      // Parts of r outside the dump come back as 0, keeping one value per pixel of r.
      if (x < 0 || y < 0 || x >= static_cast<int>(width) || y >= static_cast<int>(height)) {
        out.push_back(0);
        continue;
      }
      auto* p = reinterpret_cast<const unsigned char*>(data.data() + pixels +
                                                       static_cast<size_t>(y) * bpl + x * 4);
      uint32_t v =
          byteOrder == 0
              ? (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0]
              : (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
      out.push_back(v & 0xFFFFFF);
    }
  return out;
}

std::string WindowTitle(Display* dpy, XWin w) {
  Atom actual = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  // Reads at most 1024 items of UTF8_STRING; for format 8, n counts bytes, and a title of another
  // type gives an empty string.
  XGetWindowProperty(dpy, w, ProbeAtom(dpy, "_NET_WM_NAME"), 0, 1024, False,
                     ProbeAtom(dpy, "UTF8_STRING"), &actual, &format, &n, &after, &data);
  std::string s = data ? std::string(reinterpret_cast<char*>(data), n) : "";
  if (data) XFree(data);
  return s;
}

XWin FindWindowByName(Display* dpy, const std::string& name) {
  // Only windows in the window manager's client list are searched; the first exact title match
  // wins.
  for (XWin w : ClientList(dpy, false))
    if (WindowTitle(dpy, w) == name) return w;
  return 0;
}

XWin SelectionOwner(Display* dpy, const char* selection) {
  return XGetSelectionOwner(dpy, ProbeAtom(dpy, selection));
}

XWin TopmostPopup(Display* dpy) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  // Only direct children of the root are looked at; override-redirect windows bypass the window
  // manager, so its client list never has them.
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n)) return 0;
  XWin found = 0;
  // XQueryTree lists the children bottom to top.
  for (unsigned i = n; i-- > 0 && !found;) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(dpy, children[i], &a) && a.override_redirect &&
        a.map_state == IsViewable)
      found = children[i];
  }
  if (children) XFree(children);
  return found;
}

void SendClientMessage(Display* dpy, XWin to, XWin about, unsigned long type,
                       const std::vector<long>& data, long mask) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = about;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  // At most five values are sent; the rest stay zero.
  for (size_t i = 0; i < data.size() && i < 5; ++i) e.xclient.data.l[i] = data[i];
  // propagate is False, so the event is not passed on to ancestors; XFlush sends it without
  // waiting for the server.
  XSendEvent(dpy, to, False, mask, &e);
  XFlush(dpy);
}

// --- pictures
// --------------------------------------------------------------------------------------

std::vector<uint8_t> TestPattern(int w, int h, int variant) {
  // Every byte wraps mod 256; variant shifts each channel so that two variants differ.
  std::vector<uint8_t> p(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* q = &p[(static_cast<size_t>(y) * w + x) * 4];
      q[0] = static_cast<uint8_t>(x * 5 + variant * 31);
      q[1] = static_cast<uint8_t>(y * 3 + variant * 17);
      // For x 1, y 2 and variant 1, B is 36, G 23 and R 62, while alpha is always 0.
      q[2] = static_cast<uint8_t>((x ^ y) + variant * 59);
      q[3] = 0;
    }
  return p;
}

std::vector<uint32_t> PictureRgb(const std::vector<uint8_t>& bgra, int w, const TRect& r) {
  std::vector<uint32_t> out;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      // r must lie within the picture, since nothing clips it; the B,G,R bytes become 0xRRGGBB.
      const uint8_t* q = &bgra[(static_cast<size_t>(y) * w + x) * 4];
      out.push_back((uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0]);
    }
  return out;
}

size_t CountDifferences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  // Extra pixels count as differences: sizes 4 and 6 with one unequal pixel in the common part
  // give 3.
  size_t n = std::min(a.size(), b.size()), diff = std::max(a.size(), b.size()) - n;
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) ++diff;
  return diff;
}

// --- driving another program's window
// --------------------------------------------------------------

XWin WaitForWindow(Display* dpy, const std::string& title, int timeoutMs) {
  XWin found = 0;
  WaitUntil(
      [&] {
        found = FindWindowByName(dpy, title);
        return found != 0 && WindowViewable(dpy, found);
      },
      timeoutMs);
  // Checked again after the wait, so a window found only as the time ran out but not yet viewable
  // still gives 0.
  return found && WindowViewable(dpy, found) ? found : 0;
}

std::vector<uint32_t> ReadPngRgb(const std::string& path, int* width, int* height) {
  std::string size;
  // The size comes from identify first, so the raw output can be checked against width*height*3.
  if (RunTool({"identify", "-format", "%w %h", path}, &size) != 0) return {};
  int w = 0, h = 0;
  if (std::sscanf(size.c_str(), "%d %d", &w, &h) != 2 || w <= 0 || h <= 0) return {};
  std::string raw;
  // Raw 8-bit R,G,B triples go to standard output; a size mismatch gives an empty result.
  if (RunTool({"convert", path, "-depth", "8", "rgb:-"}, &raw) != 0 ||
      raw.size() != static_cast<size_t>(w) * h * 3)
    return {};
  std::vector<uint32_t> out(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < out.size(); ++i) {
    auto* p = reinterpret_cast<const unsigned char*>(raw.data() + i * 3);
    out[i] = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  }
  // The width and height are reported only on success and only when their pointers are given.
  if (width) *width = w;
  if (height) *height = h;
  return out;
}
