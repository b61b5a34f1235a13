#include "tests/x11/support_Desktop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace fs = std::filesystem;

namespace {

struct TDesktopName {
  TTestDesktop Desktop;
  const char* Name;
};
constexpr TDesktopName kDesktops[] = {
    {TTestDesktop::Openbox, "openbox"}, {TTestDesktop::Fluxbox, "fluxbox"},
    {TTestDesktop::Icewm, "icewm"},     {TTestDesktop::Weston, "weston"},
    {TTestDesktop::Mutter, "mutter"},   {TTestDesktop::Kwin, "kwin"},
};

// The parent of a process, from /proc (0 when it is gone).
pid_t ParentOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name in parentheses may hold spaces: the fields go on after the last ')'.
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  char state = 0;
  int parent = 0;
  if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) != 2) return 0;
  return parent;
}

bool DescendsFrom(pid_t pid, pid_t ancestor) {
  for (int depth = 0; pid > 1 && depth < 64; ++depth, pid = ParentOf(pid))
    if (pid == ancestor) return true;
  return false;
}

std::vector<pid_t> DescendantsOf(pid_t ancestor) {
  std::vector<pid_t> out;
  for (const fs::directory_entry& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    pid_t pid = static_cast<pid_t>(std::stoi(name));
    if (pid != ancestor && DescendsFrom(pid, ancestor)) out.push_back(pid);
  }
  return out;
}

// The X display a compositor (or a process it started) serves: the lowest display whose lock
// file names one of them. A compositor takes its display numbers itself and says which only
// in its log, so the lock files are where to look.
std::optional<int> DisplayServedBy(pid_t compositor) {
  std::optional<int> found;
  for (const fs::directory_entry& e : fs::directory_iterator("/tmp")) {
    int number = -1;
    const std::string name = e.path().filename().string();
    if (std::sscanf(name.c_str(), ".X%d-lock", &number) != 1 || number < 0) continue;
    std::ifstream in(e.path());
    long pid = 0;
    if (!(in >> pid) || !DescendsFrom(static_cast<pid_t>(pid), compositor)) continue;
    if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(number))) continue;
    if (!found || number < *found) found = number;
  }
  return found;
}

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string WithoutLinesStarting(const std::string& text, const std::string& start) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    if (text.compare(at, start.size(), start) != 0) out.append(text, at, end - at);
    at = end;
  }
  return out;
}

// The stock configurations of these window managers open their window menu on Alt+Space, the
// launcher's default global hotkey. The tests' desktop leaves that key to the launcher (a key
// another program holds is tested on its own, with a grab of the test's). Empty when there is no
// stock file to adapt: openbox then runs on its own defaults.
std::string WriteOpenboxConfig(const std::string& dir) {
  std::string rc = ReadFile("/etc/xdg/openbox/rc.xml");
  if (rc.empty()) return {};
  size_t at = rc.find("<keybind key=\"A-space\">");
  if (at != std::string::npos) {
    size_t end = rc.find("</keybind>", at);
    if (end != std::string::npos) rc.erase(at, end + std::strlen("</keybind>") - at);
  }
  std::string file = dir + "/rc.xml";
  std::ofstream(file, std::ios::binary) << rc;
  return file;
}

std::string MakeTempDir(const char* prefix) {
  std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

// Sets an environment variable for the children started while it lives, and puts it back.
class TScopedEnv {
 public:
  TScopedEnv(const char* name, const char* value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~TScopedEnv() {
    if (FOld)
      setenv(FName, FOld->c_str(), 1);
    else
      unsetenv(FName);
  }

 private:
  const char* FName;
  std::optional<std::string> FOld;
};

}  // namespace

bool TestDesktopFromEnvironment(TTestDesktop& desktop, std::string& why) {
  const char* env = std::getenv("LT_TEST_DESKTOP");
  if (!env || !*env) {
    desktop = TTestDesktop::Openbox;
    return true;
  }
  for (const TDesktopName& d : kDesktops)
    if (std::strcmp(env, d.Name) == 0) {
      desktop = d.Desktop;
      return true;
    }
  why = std::string("LT_TEST_DESKTOP=") + env +
        " names no desktop the tests know (openbox, fluxbox, icewm, weston, mutter, kwin)";
  return false;
}

TTestDesktop TestDesktop() {
  TTestDesktop desktop = TTestDesktop::Openbox;
  std::string why;
  TestDesktopFromEnvironment(desktop, why);
  return desktop;
}

const char* TestDesktopName(TTestDesktop desktop) {
  for (const TDesktopName& d : kDesktops)
    if (d.Desktop == desktop) return d.Name;
  return "?";
}

bool IsCompositor(TTestDesktop desktop) {
  return desktop == TTestDesktop::Weston || desktop == TTestDesktop::Mutter ||
         desktop == TTestDesktop::Kwin;
}

TChildProcess StartWindowManager(TTestDesktop desktop, std::string& configDir) {
  configDir = MakeTempDir("lt-wm");
  switch (desktop) {
    case TTestDesktop::Fluxbox: {
      // Its own configuration file, so that it never writes one into the user's home, and its
      // stock keys but for Alt+Space (its window menu).
      std::string keys = configDir + "/keys", init = configDir + "/init";
      std::ofstream(keys) << WithoutLinesStarting(ReadFile("/etc/X11/fluxbox/keys"), "Mod1 space ");
      std::ofstream(init) << "session.keyFile: " << keys << "\n";
      return TChildProcess({"fluxbox", "-rc", init});
    }
    case TTestDesktop::Icewm: {
      std::string prefs = configDir + "/preferences";
      std::ofstream(prefs) << "KeyWinMenu=\"\"\n";
      return TChildProcess({"icewm", "--config=" + prefs});
    }
    default: {
      std::string rc = configDir.empty() ? std::string() : WriteOpenboxConfig(configDir);
      return rc.empty() ? TChildProcess({"openbox", "--sm-disable"})
                        : TChildProcess({"openbox", "--sm-disable", "--config-file", rc});
    }
  }
}

bool TCompositor::Start(TTestDesktop desktop, std::string& why) {
  // A runtime directory of its own: its Wayland socket and Xwayland's authority file go there
  // and nowhere else, so that they are easy to find and to remove.
  FRuntimeDir = MakeTempDir("lt-wayland");
  if (FRuntimeDir.empty()) {
    why = "cannot make a runtime directory";
    return false;
  }
  std::vector<std::string> argv;
  const std::string socket = "lt-test-wayland";
  switch (desktop) {
    case TTestDesktop::Weston:
      // No idle time: its screen lock would cover every window after a few minutes.
      argv = {"weston",        "--backend=headless-backend.so",
              "--use-pixman",  "--xwayland",
              "--idle-time=0", "--socket=" + socket,
              "--width=1280",  "--height=1024"};
      break;
    case TTestDesktop::Mutter:
      // Mutter wants a session bus of its own.
      argv = {"dbus-run-session",  "--",        "mutter",
              "--headless",        "--wayland", "--wayland-display=" + socket,
              "--virtual-monitor", "1280x1024"};
      break;
    case TTestDesktop::Kwin: {
      // The installed binary carries a file capability that a test run cannot grant; a copy
      // without it runs, as long as its name still ends in kwin_wayland.
      FCopyDir = MakeTempDir("lt-kwin");
      std::error_code ec;
      fs::copy_file("/usr/bin/kwin_wayland", FCopyDir + "/kwin_wayland", ec);
      if (ec) {
        why = "cannot copy kwin_wayland: " + ec.message();
        return false;
      }
      argv = {FCopyDir + "/kwin_wayland",
              "--virtual",
              "--width",
              "1280",
              "--height",
              "1024",
              "--xwayland",
              "--no-lockscreen",
              "--socket",
              socket};
      break;
    }
    default:
      why = std::string(TestDesktopName(desktop)) + " is no Wayland compositor";
      return false;
  }
  {
    TScopedEnv runtime("XDG_RUNTIME_DIR", FRuntimeDir.c_str());
    // Started inside another session, each would run nested in it instead of headless.
    TScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
    FProcess = TChildProcess(argv);
  }
  std::optional<int> number;
  if (!WaitUntil(
          [&] {
            return (number = DisplayServedBy(FProcess.Pid())).has_value() || !FProcess.Running();
          },
          30000) ||
      !number) {
    why = std::string(TestDesktopName(desktop)) + " did not open an Xwayland display";
    return false;
  }
  FDisplay = ":" + std::to_string(*number);
  setenv("DISPLAY", FDisplay.c_str(), 1);
  // Mutter's Xwayland takes clients with the cookie it writes into the runtime directory.
  for (const fs::directory_entry& e : fs::directory_iterator(FRuntimeDir))
    if (e.is_regular_file() &&
        e.path().filename().string().find("Xwaylandauth") != std::string::npos)
      setenv("XAUTHORITY", e.path().c_str(), 1);
  return true;
}

TCompositor::~TCompositor() {
  // Mutter runs under dbus-run-session, and each compositor has Xwayland and helpers of its
  // own: the whole tree goes.
  if (FProcess.Pid() > 0)
    for (pid_t pid : DescendantsOf(FProcess.Pid())) kill(pid, SIGTERM);
  FProcess.Stop();
  std::error_code ec;
  if (!FRuntimeDir.empty()) fs::remove_all(FRuntimeDir, ec);
  if (!FCopyDir.empty()) fs::remove_all(FCopyDir, ec);
}

bool MovePointer(Display* dpy, int x, int y) {
  x = std::clamp(x, 0, XDisplayWidth(dpy, DefaultScreen(dpy)) - 1);
  y = std::clamp(y, 0, XDisplayHeight(dpy, DefaultScreen(dpy)) - 1);
  XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
  XSync(dpy, False);
  return WaitUntil(
      [&] {
        Window root = 0, child = 0;
        int rx = -1, ry = -1, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &rx, &ry, &wx, &wy, &mask);
        return rx == x && ry == y;
      },
      5000);
}

int XdotoolChain(Display* dpy, const std::vector<std::string>& args) {
  std::vector<std::string> pending{"xdotool"};
  auto flush = [&] {
    int rc = pending.size() > 1 ? RunTool(pending) : 0;
    pending.resize(1);
    return rc;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "mousemove") {
      pending.push_back(args[i]);
      continue;
    }
    size_t at = i + 1;
    while (at < args.size() && args[at] == "--sync") ++at;
    if (at + 1 >= args.size()) return 1;  // xdotool would refuse it too
    if (int rc = flush()) return rc;
    if (!MovePointer(dpy, std::stoi(args[at]), std::stoi(args[at + 1]))) return 1;
    i = at + 1;
  }
  return flush();
}

std::vector<uint32_t> ScreenshotFromWindows(Display* dpy, const TRect& r) {
  std::vector<uint32_t> out(static_cast<size_t>(std::max(0, r.Width())) * std::max(0, r.Height()));
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  XSync(dpy, False);
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n)) return out;
  for (unsigned i = 0; i < n; ++i) {  // bottom to top
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable ||
        a.c_class != InputOutput)
      continue;
    const TRect at = Bounds(a.x + a.border_width, a.y + a.border_width, a.width, a.height);
    const TRect part = at.Intersected(r);
    if (part.IsEmpty()) continue;
    XImage* img = XGetImage(dpy, children[i], part.Left - at.Left, part.Top - at.Top,
                            static_cast<unsigned>(part.Width()),
                            static_cast<unsigned>(part.Height()), AllPlanes, ZPixmap);
    if (!img) continue;
    for (int y = 0; y < part.Height(); ++y)
      for (int x = 0; x < part.Width(); ++x)
        out[static_cast<size_t>(part.Top - r.Top + y) * r.Width() + (part.Left - r.Left + x)] =
            static_cast<uint32_t>(XGetPixel(img, x, y)) & 0xFFFFFF;
    XDestroyImage(img);
  }
  if (children) XFree(children);
  return out;
}
