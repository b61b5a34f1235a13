// The global hotkey of the X11 backend against a real server: it fires for the combination
// whatever the lock keys, once per press even when the key is held, and a combination another
// client holds is reported as taken with nothing of it left grabbed.
#include <gtest/gtest.h>

#include "platform/backend/x11/X11Backend.h"
#include "platform/ui/Windows.h"
#include "tests/x11/support_Lantu.h"
#include "tests/x11/support_XSession.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

class X11Hotkey : public testing::Test {
 protected:
  void SetUp() override {
    LT_REQUIRE_XSESSION(session);
    FProbe = session->Probe();
    std::string error;
    FBackend = TX11Backend::Create(nullptr, error);
    ASSERT_NE(FBackend, nullptr) << error;
  }
  // Pumps the backend until the hotkey has fired Count times in all.
  bool FiredTimes(int Count) {
    return WaitUntil([&] { return FPressed >= Count; }, 10000, [&] { FBackend->PollEvents(); });
  }
  ILtBackend::LtHotkeyResult Set(int Key, unsigned Modifiers) {
    return FBackend->SetGlobalHotkey(Key, Modifiers, [this] { ++FPressed; });
  }

  _XDisplay* FProbe = nullptr;
  std::unique_ptr<TX11Backend> FBackend;
  int FPressed = 0;
};

}  // namespace

TEST_F(X11Hotkey, FiresOncePerPressWhateverTheLocks) {
  ASSERT_EQ(Set('H', LT_MOD_CONTROL | LT_MOD_ALT), ILtBackend::LtHotkeyResult::Registered);
  ASSERT_EQ(Xdotool({"key", "ctrl+alt+h"}), 0);
  ASSERT_TRUE(FiredTimes(1));
  // With Num Lock and Caps Lock on, the same keys still reach us.
  ASSERT_EQ(Xdotool({"key", "Num_Lock", "Caps_Lock"}), 0);
  ASSERT_EQ(Xdotool({"key", "ctrl+alt+h"}), 0);
  EXPECT_TRUE(FiredTimes(2));
  ASSERT_EQ(Xdotool({"key", "Num_Lock", "Caps_Lock"}), 0);

  // Held: further presses without a release are the key repeating. The full press after them
  // arrives last, so when it has fired, a repeat would have fired before it.
  ASSERT_EQ(Xdotool({"keydown", "ctrl+alt+h", "keydown", "h", "keydown", "h", "keyup", "h", "keyup",
                     "ctrl+alt", "key", "ctrl+alt+h"}),
            0);
  ASSERT_TRUE(FiredTimes(4));
  XSync(static_cast<Display*>(FBackend->Connection().Dpy()), False);
  FBackend->PollEvents();
  EXPECT_EQ(FPressed, 4);

  // Given up, the keys reach nobody of ours.
  ASSERT_EQ(Set(0, 0), ILtBackend::LtHotkeyResult::Registered);
  ASSERT_EQ(Xdotool({"key", "ctrl+alt+h"}), 0);
  XSync(static_cast<Display*>(FBackend->Connection().Dpy()), False);
  FBackend->PollEvents();
  EXPECT_EQ(FPressed, 4);
}

TEST_F(X11Hotkey, ACombinationHeldElsewhereIsTakenAndNothingStaysGrabbed) {
  Display* probe = FProbe;
  const Window root = DefaultRootWindow(probe);
  const int j = XKeysymToKeycode(probe, XK_j);
  XGrabKey(probe, j, ControlMask | Mod1Mask, root, False, GrabModeAsync, GrabModeAsync);
  XSync(probe, False);
  EXPECT_EQ(Set('J', LT_MOD_CONTROL | LT_MOD_ALT), ILtBackend::LtHotkeyResult::Taken);
  XUngrabKey(probe, j, ControlMask | Mod1Mask, root);
  XSync(probe, False);

  // The lock variants the backend may have been granted before the refusal were given back:
  // another client can take each of them.
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  int errors = 0;
  static int* counter = nullptr;
  counter = &errors;
  XErrorHandler old = XSetErrorHandler([](Display*, XErrorEvent*) {
    ++*counter;
    return 0;
  });
  for (unsigned lock : {0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)})
    XGrabKey(other, j, ControlMask | Mod1Mask | lock, root, False, GrabModeAsync, GrabModeAsync);
  XSync(other, False);
  XSetErrorHandler(old);
  EXPECT_EQ(errors, 0);
  XCloseDisplay(other);

  // Free again, the combination can be had.
  EXPECT_EQ(Set('J', LT_MOD_CONTROL | LT_MOD_ALT), ILtBackend::LtHotkeyResult::Registered);
  EXPECT_EQ(Set(0, 0), ILtBackend::LtHotkeyResult::Registered);
}

TEST_F(X11Hotkey, AKeyTheKeyboardLacksIsUnsupported) {
  EXPECT_EQ(Set(VK_F1 + 23, LT_MOD_ALT), ILtBackend::LtHotkeyResult::Unsupported)
      << "Xvfb's keyboard has no F24";
}
