#pragma once
// The global hotkey on X11: a passive key grab on the root window. The server sends the grabbed
// key to us whichever window has the focus, but only for the exact modifier state grabbed, so
// the combination is grabbed once for every state of the lock modifiers (Caps, Num and Scroll
// Lock), which would otherwise make the key dead while a lock is on.

#include <functional>
#include <vector>

#include "platform/backend/x11/X11Display.h"

class TX11Hotkey : public TX11EventTarget {
 public:
  enum class TResult { Registered, Taken, NoKey };

  explicit TX11Hotkey(TX11Display& Display);
  ~TX11Hotkey() override;
  TX11Hotkey(const TX11Hotkey&) = delete;
  TX11Hotkey& operator=(const TX11Hotkey&) = delete;

  // Grabs VirtualKey (a VK_* code) with the LT_MOD_* Modifiers, giving up the previous grab.
  // Taken: another client grabs any of the combinations (BadAccess); nothing stays grabbed then.
  // VirtualKey 0 only gives up the grab.
  TResult Set(int VirtualKey, unsigned Modifiers);
  std::function<void()> OnPressed;

  void HandleXEvent(_XEvent& Event) override;

 private:
  void Ungrab();
  // Grabs the combination as the keyboard maps it now.
  TResult Grab();
  // The X modifier masks of every combination of the lock modifiers.
  std::vector<unsigned> LockCombinations() const;

  TX11Display& FDisplay;
  int FVirtualKey = 0;
  unsigned FModifiers = 0;
  unsigned FKeyCode = 0;
  unsigned FMask = 0;            // the X modifier mask of the combination, locks left out
  std::vector<unsigned> FLocks;  // the lock masks grabbed with it
  bool FDown = false;  // pressed and not yet released: later presses are the key repeating
};
