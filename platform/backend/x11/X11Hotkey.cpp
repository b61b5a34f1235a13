#include "platform/backend/x11/X11Hotkey.h"

#include "platform/backend/x11/X11Backend.h"
#include "platform/ui/Backend.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// The modifier mask a key of the keyboard's modifier map is bound to (0: none).
unsigned MaskOfKeySym(Display* dpy, KeySym sym) {
  KeyCode code = XKeysymToKeycode(dpy, sym);
  if (!code) return 0;
  XModifierKeymap* map = XGetModifierMapping(dpy);
  if (!map) return 0;
  unsigned mask = 0;
  for (int m = 0; m < 8 && !mask; ++m)
    for (int k = 0; k < map->max_keypermod; ++k)
      if (map->modifiermap[m * map->max_keypermod + k] == code) {
        mask = 1u << m;
        break;
      }
  XFreeModifiermap(map);
  return mask;
}

// The key code whose unshifted symbol means VirtualKey, found through the one table that turns
// symbols into virtual keys, so that both directions agree.
KeyCode KeyCodeOfVirtualKey(Display* dpy, int vk) {
  int lo = 0, hi = 0;
  XDisplayKeycodes(dpy, &lo, &hi);
  for (int code = lo; code <= hi; ++code) {
    KeySym sym = XkbKeycodeToKeysym(dpy, static_cast<KeyCode>(code), 0, 0);
    if (sym != NoSymbol && X11KeySymToVirtualKey(sym) == vk) return static_cast<KeyCode>(code);
  }
  return 0;
}

unsigned MaskOfModifiers(unsigned modifiers) {
  unsigned mask = 0;
  if (modifiers & LT_MOD_ALT) mask |= Mod1Mask;
  if (modifiers & LT_MOD_CONTROL) mask |= ControlMask;
  if (modifiers & LT_MOD_SHIFT) mask |= ShiftMask;
  if (modifiers & LT_MOD_WIN) mask |= Mod4Mask;
  return mask;
}

}  // namespace

TX11Hotkey::TX11Hotkey(TX11Display& Display) : FDisplay(Display) {
  FDisplay.AddRootWatcher(this);
}

TX11Hotkey::~TX11Hotkey() {
  Ungrab();
  FDisplay.RemoveRootWatcher(this);
}

std::vector<unsigned> TX11Hotkey::LockCombinations() const {
  Display* dpy = FDisplay.Dpy();
  std::vector<unsigned> locks{LockMask};
  for (KeySym sym : {XK_Num_Lock, XK_Scroll_Lock})
    if (unsigned m = MaskOfKeySym(dpy, sym); m && m != LockMask) locks.push_back(m);
  std::vector<unsigned> out;
  for (unsigned bits = 0; bits < (1u << locks.size()); ++bits) {
    unsigned mask = 0;
    for (size_t i = 0; i < locks.size(); ++i)
      if (bits & (1u << i)) mask |= locks[i];
    out.push_back(mask);
  }
  return out;
}

void TX11Hotkey::Ungrab() {
  if (!FKeyCode) return;
  TX11ErrorTrap trap(FDisplay.Dpy());
  // The masks of the grab itself: the modifier map may have changed since.
  for (unsigned lock : FLocks)
    XUngrabKey(FDisplay.Dpy(), static_cast<int>(FKeyCode), FMask | lock, FDisplay.Root());
  trap.Check();
  FKeyCode = 0;
  FMask = 0;
  FLocks.clear();
  FDown = false;
}

TX11Hotkey::TResult TX11Hotkey::Set(int VirtualKey, unsigned Modifiers) {
  FVirtualKey = VirtualKey;
  FModifiers = Modifiers;
  return Grab();
}

TX11Hotkey::TResult TX11Hotkey::Grab() {
  Ungrab();
  if (!FVirtualKey) return TResult::Registered;
  Display* dpy = FDisplay.Dpy();
  KeyCode code = KeyCodeOfVirtualKey(dpy, FVirtualKey);
  if (!code) return TResult::NoKey;
  const unsigned mask = MaskOfModifiers(FModifiers);
  // A grab another client holds fails with BadAccess, reported asynchronously: the trap syncs
  // and collects it instead of letting it pass as an ignored error.
  int error = 0;
  FLocks = LockCombinations();
  {
    TX11ErrorTrap trap(dpy);
    for (unsigned lock : FLocks)
      XGrabKey(dpy, code, mask | lock, FDisplay.Root(), False, GrabModeAsync, GrabModeAsync);
    error = trap.Check();
  }
  FKeyCode = code;
  FMask = mask;
  if (error == BadAccess) {
    // Some combinations may have been granted; a half-held key is worse than none.
    Ungrab();
    return TResult::Taken;
  }
  return TResult::Registered;
}

void TX11Hotkey::HandleXEvent(XEvent& Event) {
  if (Event.type == MappingNotify) {
    // The display has already refreshed its copy of the mapping. A pointer mapping moves no key.
    if (FVirtualKey && Event.xmapping.request != MappingPointer) Grab();
    return;
  }
  if (Event.type != KeyPress && Event.type != KeyRelease) return;
  if (!FKeyCode || Event.xkey.keycode != FKeyCode) return;
  if (Event.type == KeyRelease) {
    FDown = false;
    return;
  }
  // The grab covers exactly our modifiers plus any locks; button bits may ride along.
  constexpr unsigned kModifierBits = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
  if ((Event.xkey.state & kModifierBits) != (FMask & kModifierBits)) return;
  // With detectable auto-repeat a held key sends presses only: act on the first.
  if (FDown) return;
  FDown = true;
  if (OnPressed) {
    auto pressed = OnPressed;  // the handler may set another hotkey
    pressed();
  }
}
