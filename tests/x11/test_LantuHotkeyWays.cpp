// The launcher's hotkey on a real desktop, beyond the plain X11 grab: in a Wayland session the
// desktop's portal (a fake one on a private session bus, living in this test) binds the shortcut
// and its Activated signal opens and hides the quick-launch box; a key another client holds is
// reported on the first start only, and again when the user chooses it in the settings; the
// hotkey still opens the box after the keyboard's mapping moved its key; and a query that matches
// nothing shows a grey line instead of an empty list.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/os/FdWatch.h"
#include "tests/support/FakePortal.h"
#include "tests/support/TempFiles.h"
#include "tests/support/TestBus.h"
#include "tests/x11/support_Lantu.h"

// Last: Xlib's macros (Status, Bool) would break the bus headers above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

const std::string kBoxTitle = "快速启动";
const std::string kCatalogue =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<LtToolsConfig UseTreeStyle=\"True\" H=\"0\" S=\"0\" V=\"200\">"
    "<Pages Caption=\"常用工具\"><ToolNode Caption=\"记事本\" FileName=\"/bin/true\" WorkDir=\"\" "
    "Paramstr=\"\"/></Pages></LtToolsConfig>\n";
// The box's first row, in its own coordinates.
constexpr int kRowLeft = 10, kRowTop = 40, kRowHeight = 40, kBoxWidth = 480;
// The settings dialog's navigation entry "快捷键", and the key box and "恢复默认" on its page.
const TPoint kHotkeyNavItem{47, 50 + 2 * 22 + 11};
const TPoint kKeyBox{93 + 14 + 40, 32 + 50 + 10};
const TPoint kDefaultButton{93 + 225 + 35, 32 + 49 + 10};

void PumpBus() {
  LtFdWatches().PollNow();
}

class LantuHotkeyWays : public TLantuDesktopTest {
 protected:
  void SetUp() override {
    TLantuDesktopTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    // What the launcher remembers goes to the test's folder, not to the user's.
    setenv("XDG_STATE_HOME", (Dir / "state").c_str(), 1);
    WriteWholeFile(File, kCatalogue);
  }
  void TearDown() override {
    unsetenv("XDG_STATE_HOME");
    unsetenv("WAYLAND_DISPLAY");
  }
  void Key(const char* key) { ASSERT_EQ(Xdotool({"key", key}), 0); }
  // Waits until the window with this title shows and has the keyboard (Pump runs meanwhile).
  XWin Focused(const std::string& title, const std::function<void()>& Pump = nullptr) {
    XWin w = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
          if (!w) w = FindWindowByName(FProbe, title);
          return w && WindowViewable(FProbe, w) && FocusedWindow(FProbe) == w;
        },
        15000, Pump))
        << title << " does not show with the keyboard (window: " << w
        << ", viewable: " << (w && WindowViewable(FProbe, w)) << ", focus on "
        << WindowTitle(FProbe, FocusedWindow(FProbe)) << ")";
    return w;
  }
  bool Hidden(XWin w, const std::function<void()>& Pump = nullptr) {
    return WaitUntil([&] { return !WindowViewable(FProbe, w); }, 15000, Pump);
  }
  bool Shown(const std::string& title) {
    XWin w = FindWindowByName(FProbe, title);
    return w && WindowViewable(FProbe, w);
  }
  void StartLantu() { FLantu = TChildProcess({kLantu, "--backend", "x11", "--config", File}); }
  void WaitForMainWindow() {
    FWin = WaitForWindow(FProbe, kLantuTitle);
    ASSERT_NE(FWin, 0u);
    FAt = SettledClientRect(FProbe, FWin);
  }

  TTempDir Dir;
  std::string File = Dir / "ToolsConfig.dat";
};

}  // namespace

TEST_F(LantuHotkeyWays, InAWaylandSessionThePortalsShortcutOpensAndHidesTheBox) {
  TPrivateBus bus;
  ASSERT_TRUE(bus.Running()) << "dbus-daemon did not start";
  TFakePortal portal({});
  ASSERT_TRUE(PumpBusUntil([&] { return portal.Ready(); }));
  setenv("WAYLAND_DISPLAY", "wayland-lantu-test", 1);
  StartLantu();
  ASSERT_TRUE(WaitUntil([&] { return portal.Bound().size() == 1; }, 15000, PumpBus))
      << "the launcher did not bind its shortcut";
  EXPECT_EQ(portal.RegisteredAppIds(), (std::vector<std::string>{"lantu"}));
  EXPECT_EQ(portal.Bound()[0].Id, "toggle");
  EXPECT_EQ(portal.Bound()[0].Description, "打开快速启动");
  EXPECT_EQ(portal.Bound()[0].PreferredTrigger, "ALT+space");
  WaitForMainWindow();

  const std::string session = portal.Bound()[0].Session;
  portal.Activate(session, "toggle");
  XWin box = Focused(kBoxTitle, PumpBus);
  ASSERT_NE(box, 0u);
  Type("jsb");
  portal.Activate(session, "toggle");
  EXPECT_TRUE(Hidden(box, PumpBus)) << "pressed again, the shortcut hides the box";
  // The window manager hands the keyboard back to the main window before the next press, as
  // it has done by the time a person presses again.
  ASSERT_TRUE(WaitUntil([&] { return FocusedWindow(FProbe) == FWin; }, 15000, PumpBus));
  portal.Activate(session, "toggle");
  EXPECT_NE(Focused(kBoxTitle, PumpBus), 0u);
  EXPECT_TRUE(portal.Faults().empty()) << portal.Faults()[0];
}

TEST_F(LantuHotkeyWays, AHeldKeyIsToldOnTheFirstStartOnlyAndAgainWhenChosen) {
  // Another client holds Alt+Space for the whole test, whatever way it ends.
  struct THeldKey {
    _XDisplay* Dpy;
    unsigned long Root;
    int Code;
    explicit THeldKey(_XDisplay* D)
        : Dpy(D), Root(DefaultRootWindow(D)), Code(XKeysymToKeycode(D, XK_space)) {
      XGrabKey(Dpy, Code, Mod1Mask, Root, False, GrabModeAsync, GrabModeAsync);
      XSync(Dpy, False);
    }
    ~THeldKey() {
      XUngrabKey(Dpy, Code, Mod1Mask, Root);
      XSync(Dpy, False);
    }
  } held(FProbe);

  StartLantu();
  XWin message = Focused("消息");
  ASSERT_NE(message, 0u) << "the held key was not reported";
  Key("Return");
  ASSERT_TRUE(Hidden(message));
  WaitForMainWindow();
  FLantu.Stop();

  // The second start says nothing: a box shown at start would still be up, unanswered, when the
  // quick-launch box (asked for after the start) appears.
  StartLantu();
  WaitForMainWindow();
  ASSERT_EQ(RunTool({kLantu, "--toggle", "--config", File}), 0);
  XWin box = Focused(kBoxTitle);
  ASSERT_NE(box, 0u);
  EXPECT_FALSE(Shown("消息")) << "told again at the second start";
  Key("Escape");
  ASSERT_TRUE(Hidden(box));

  // Chosen in the settings (another key first, then the held one again), it is told again.
  auto chooseInSettings = [&](const char* keys) {
    Click(kMenuButton.X, kMenuButton.Y);
    ClickPopupRow(kSettingsRowTop);
    XWin dialog = Focused("工具设置");
    ASSERT_NE(dialog, 0u);
    Click(kHotkeyNavItem.X, kHotkeyNavItem.Y, 1, dialog);
    if (keys) {
      Click(kKeyBox.X, kKeyBox.Y, 1, dialog);
      Key(keys);
    } else {
      Click(kDefaultButton.X, kDefaultButton.Y, 1, dialog);
    }
    const TRect d = ClientRect(FProbe, dialog);
    Click(d.Width() - 115 + 22, d.Height() - 27 + 10, 1, dialog);  // OK
    ASSERT_TRUE(Hidden(dialog));
  };
  chooseInSettings("ctrl+alt+k");
  // The held key cannot be pressed (its holder takes it): 恢复默认 brings it back.
  chooseInSettings(nullptr);
  message = Focused("消息");
  ASSERT_NE(message, 0u) << "a held key chosen in the settings is told";
  Key("Return");
  EXPECT_TRUE(Hidden(message));
}

TEST_F(LantuHotkeyWays, AQueryThatMatchesNothingShowsAGreyLine) {
  StartLantu();
  WaitForMainWindow();
  Key("alt+space");
  XWin box = Focused(kBoxTitle);
  ASSERT_NE(box, 0u);
  Type("qxqx");
  // The first row: grey ink, and none of the selection's yellow.
  auto inkOfRow = [&](bool& grey, bool& yellow) {
    const TRect r = ClientRect(FProbe, box);
    std::vector<uint32_t> px = Screenshot(
        FProbe, Bounds(r.Left + kRowLeft, r.Top + kRowTop, kBoxWidth - 2 * kRowLeft, kRowHeight));
    grey = yellow = false;
    for (uint32_t p : px) {
      const int red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
      if (red == green && green == blue && red >= 96 && red <= 176) grey = true;
      if (red >= 245 && green >= 230 && green <= 248 && blue >= 165 && blue <= 205) yellow = true;
    }
  };
  bool grey = false, yellow = true;
  EXPECT_TRUE(WaitUntil([&] {
    inkOfRow(grey, yellow);
    return grey && !yellow;
  })) << "grey ink: "
      << grey << ", yellow: " << yellow;
  // Enter on nothing starts nothing and leaves the box for the query to be mended: the keys
  // after it still reach the box, whose first row then is a tool's, highlighted.
  Key("Return");
  ASSERT_EQ(Xdotool({"key", "BackSpace", "BackSpace", "BackSpace", "BackSpace"}), 0);
  Type("jsb");
  EXPECT_TRUE(WaitUntil([&] {
    inkOfRow(grey, yellow);
    return yellow;
  })) << "the box did not stay for the query (viewable: "
      << WindowViewable(FProbe, box) << ", focus on " << WindowTitle(FProbe, FocusedWindow(FProbe))
      << ")";
}

TEST_F(LantuHotkeyWays, TheHotkeyStillOpensTheBoxAfterTheKeyboardMappingMovedItsKey) {
  StartLantu();
  WaitForMainWindow();
  const int old = XKeysymToKeycode(FProbe, XK_space);
  int spare = 0, lo = 0, hi = 0;
  XDisplayKeycodes(FProbe, &lo, &hi);
  for (int code = hi; code >= lo && !spare; --code)
    if (XkbKeycodeToKeysym(FProbe, static_cast<KeyCode>(code), 0, 0) == NoSymbol) spare = code;
  ASSERT_NE(spare, 0) << "no free key code to move space to";
  ASSERT_EQ(RunTool({"xmodmap", "-e", "keycode " + std::to_string(spare) + " = space"}), 0);
  ASSERT_EQ(RunTool({"xmodmap", "-e", "keycode " + std::to_string(old) + " ="}), 0);
  // The launcher has followed once it holds Alt on the new code: another client's grab of it
  // then fails (a round trip through the server, no guessing at time).
  const unsigned long root = DefaultRootWindow(FProbe);
  static bool refused = false;
  auto heldByLauncher = [&] {
    refused = false;
    XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent* e) {
      if (e->error_code == BadAccess) refused = true;
      return 0;
    });
    XGrabKey(FProbe, spare, Mod1Mask, root, False, GrabModeAsync, GrabModeAsync);
    XSync(FProbe, False);
    XSetErrorHandler(before);
    if (!refused) {
      XUngrabKey(FProbe, spare, Mod1Mask, root);
      XSync(FProbe, False);
    }
    return refused;
  };
  const bool followed = WaitUntil(heldByLauncher);
  if (followed) Key("alt+space");
  XWin box = followed ? Focused(kBoxTitle) : 0;
  RunTool({"xmodmap", "-e", "keycode " + std::to_string(old) + " = space"});
  RunTool({"xmodmap", "-e", "keycode " + std::to_string(spare) + " ="});
  ASSERT_TRUE(followed) << "the launcher did not grab the key's new code";
  EXPECT_NE(box, 0u) << "Alt+Space on the key's new code did not open the box";
}
