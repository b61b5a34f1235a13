#include "tests/x11/support_Lantu.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/x11/support_Desktop.h"

const std::string kLantu = LT_BINARY_DIR "/app/lantu";
const std::string kLantuTitle = "岚途工具箱";

namespace {

// The cut corners of the window region: 3, 2 and 1 pixels on the top and bottom rows of each
// side.
bool InCutCorner(int x, int y, int w, int h) {
  int row = y < 3 ? y : (h - 1 - y < 3 ? h - 1 - y : -1);
  if (row < 0) return false;
  int cut = 3 - row;
  return x < cut || x >= w - cut;
}

bool InClockLine(int y) {
  return y >= 24 && y < 50;
}

}  // namespace

THeadlessShot LantuHeadlessShot(const std::vector<std::string>& args) {
  THeadlessShot s;
  std::string path = testing::TempDir() + "lantu-headless-" + std::to_string(getpid()) + ".png";
  std::vector<std::string> argv = {kLantu};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.insert(argv.end(), {"--screenshot", path});
  if (RunTool(argv) != 0) return s;
  s.Pixels = ReadPngRgb(path, &s.Width, &s.Height);
  unlink(path.c_str());
  return s;
}

bool ShowsTheHeadlessPixels(_XDisplay* probe, XWin win, const THeadlessShot& headless) {
  return WaitUntil([&] {
    TRect r = ClientRect(probe, win);
    if (r.Width() != headless.Width || r.Height() != headless.Height) return false;
    std::vector<uint32_t> real = Screenshot(probe, r);
    if (real.size() != headless.Pixels.size()) return false;
    for (int y = 0; y < r.Height(); ++y)
      for (int x = 0; x < r.Width(); ++x) {
        size_t i = static_cast<size_t>(y) * r.Width() + x;
        if (!InCutCorner(x, y, r.Width(), r.Height()) && !InClockLine(y) &&
            real[i] != headless.Pixels[i])
          return false;
      }
    return true;
  });
}

int Xdotool(std::vector<std::string> args) {
  std::string why;
  bool installed = false;
  TXSession* session = TXSession::Get(&why, &installed);
  return session ? XdotoolChain(session->Probe(), args) : -1;
}

bool AnswersPing(const std::string& display, XWin win, int timeoutMs) {
  // A connection of its own: the answer comes to everyone who listens on the root window.
  Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return false;
  Window root = DefaultRootWindow(dpy);
  XSelectInput(dpy, root, SubstructureNotifyMask);
  Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
  Atom ping = XInternAtom(dpy, "_NET_WM_PING", False);
  // The time stamp tells our ping from the window manager's own.
  const long stamp = 0x4C54 + static_cast<long>(getpid() & 0xFFFF);
  SendClientMessage(dpy, win, win, protocols,
                    {static_cast<long>(ping), stamp, static_cast<long>(win)});
  bool answered = WaitUntil(
      [&] {
        XEvent got;
        while (XCheckTypedEvent(dpy, ClientMessage, &got))
          if (got.xclient.message_type == protocols &&
              static_cast<Atom>(got.xclient.data.l[0]) == ping && got.xclient.data.l[1] == stamp &&
              static_cast<XWin>(got.xclient.data.l[2]) == win)
            return true;
        return false;
      },
      timeoutMs);
  XCloseDisplay(dpy);
  return answered;
}

TLantuDesktopTest::~TLantuDesktopTest() {
  FLantu.Stop();
  // The process is gone, but the server drops its connection (its windows, its key grabs) only
  // when it next reads from it: until the window is gone, a new launcher could find the hotkey
  // still grabbed. XGetWindowAttributes is a round trip, so each poll asks the server afresh.
  if (FProbe && FWin) {
    WaitUntil([&] {
      XWindowAttributes a;
      return !XGetWindowAttributes(FProbe, FWin, &a);
    });
  }
}

void TLantuDesktopTest::SetUp() {
  LT_REQUIRE_XSESSION(session);
  FSession = session;
  FProbe = session->Probe();
}

void TLantuDesktopTest::Start(const std::string& catalogue) {
  THeadlessShot headless = LantuHeadlessShot({"--config", catalogue});
  ASSERT_FALSE(headless.Pixels.empty());
  Launch(catalogue);
  ASSERT_TRUE(ShowsTheHeadlessPixels(FProbe, FWin, headless));
}

void TLantuDesktopTest::Launch(const std::string& catalogue) {
  FLantu = TChildProcess({kLantu, "--backend", "x11", "--config", catalogue});
  FWin = WaitForWindow(FProbe, kLantuTitle);
  ASSERT_NE(FWin, 0u) << "the launcher's window did not appear";
  FAt = SettledClientRect(FProbe, FWin);
  ASSERT_FALSE(FAt.IsEmpty());
  PointerAway();
}

void TLantuDesktopTest::Click(int x, int y, int count, XWin win) {
  const TRect at = win ? ClientRect(FProbe, win) : FAt;
  // The clicks of a double click must fall within the double-click time: 80 ms apart keeps them
  // well inside it (a single click does not wait at all).
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(at.Left + x), std::to_string(at.Top + y),
                     "click", "--repeat", std::to_string(count), "--delay", "80", "1"}),
            0);
}

void TLantuDesktopTest::Type(const std::string& text) {
  ASSERT_TRUE(BindKeysForText(FProbe, text));
  ASSERT_EQ(Xdotool({"type", text}), 0);
}

void TLantuDesktopTest::PointerAway() {
  ASSERT_EQ(Xdotool({"mousemove", "--sync", "1", "1"}), 0);
}

void TLantuDesktopTest::ClickPopupRow(int top) {
  XWin menu = 0;
  // Other override-redirect windows (a panel's 1 x 1 helpers) may be topmost until the menu
  // maps.
  ASSERT_TRUE(WaitUntil([&] {
    menu = TopmostPopup(FProbe);
    return menu != 0 && ClientRect(FProbe, menu).Width() > 1;
  })) << "no menu opened";
  const TRect r = SettledClientRect(FProbe, menu);
  ASSERT_FALSE(r.IsEmpty());
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(r.Left + 30),
                     std::to_string(r.Top + top), "click", "1"}),
            0)
      << "menu at " << r.Left << "," << r.Top << " " << r.Width() << "x" << r.Height();
}
