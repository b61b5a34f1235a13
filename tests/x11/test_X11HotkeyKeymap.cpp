// The global hotkey follows the keyboard's mapping: when the key's symbol moves to another key
// code (another layout, xmodmap), the grab moves with it and the combination still fires.
#include <gtest/gtest.h>

#include <string>

#include "platform/backend/x11/X11Backend.h"
#include "platform/ui/Windows.h"
#include "tests/x11/support_Lantu.h"
#include "tests/x11/support_XSession.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// A key code the keyboard leaves without a symbol; 0 when there is none.
int SpareKeyCode(Display* dpy) {
  int lo = 0, hi = 0;
  XDisplayKeycodes(dpy, &lo, &hi);
  for (int code = hi; code >= lo; --code)
    if (XkbKeycodeToKeysym(dpy, static_cast<KeyCode>(code), 0, 0) == NoSymbol) return code;
  return 0;
}

int Xmodmap(const std::string& expression) {
  return RunTool({"xmodmap", "-e", expression});
}

}  // namespace

TEST(X11HotkeyKeymap, TheGrabFollowsTheKeyToItsNewCode) {
  LT_REQUIRE_XSESSION(session);
  Display* probe = session->Probe();
  std::string error;
  auto backend = TX11Backend::Create(nullptr, error);
  ASSERT_NE(backend, nullptr) << error;
  Display* dpy = static_cast<Display*>(backend->Connection().Dpy());
  int pressed = 0;
  ASSERT_EQ(backend->SetGlobalHotkey('H', LT_MOD_CONTROL | LT_MOD_ALT, [&] { ++pressed; }),
            ILtBackend::LtHotkeyResult::Registered);
  // Everything the server sent before now is in the backend's hands once this returns.
  auto settle = [&] {
    XSync(dpy, False);
    backend->PollEvents();
  };

  const int old = XKeysymToKeycode(probe, XK_h);
  const int spare = SpareKeyCode(probe);
  ASSERT_NE(old, 0);
  ASSERT_NE(spare, 0) << "no free key code to move h to";
  // h moves to the spare code; its old key types nothing any more.
  ASSERT_EQ(Xmodmap("keycode " + std::to_string(spare) + " = h H"), 0);
  ASSERT_EQ(Xmodmap("keycode " + std::to_string(old) + " ="), 0);
  settle();
  ASSERT_EQ(XKeysymToKeycode(dpy, XK_h), spare) << "the backend did not see the new mapping";

  ASSERT_EQ(Xdotool({"key", "ctrl+alt+h"}), 0);  // xdotool presses h's key: the spare code
  const bool fired = WaitUntil([&] { return pressed == 1; }, 10000, [&] { backend->PollEvents(); });

  // The keyboard as it was, and the grab back on the old code.
  Xmodmap("keycode " + std::to_string(old) + " = h H");
  Xmodmap("keycode " + std::to_string(spare) + " =");
  settle();
  EXPECT_TRUE(fired) << "the hotkey did not follow h to key code " << spare;
  ASSERT_EQ(Xdotool({"key", "ctrl+alt+h"}), 0);
  EXPECT_TRUE(WaitUntil([&] { return pressed == 2; }, 10000, [&] { backend->PollEvents(); }))
      << "the hotkey did not come back to key code " << old;
  backend->SetGlobalHotkey(0, 0, nullptr);
}
