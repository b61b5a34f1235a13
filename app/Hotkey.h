#pragma once
// The global hotkey as the user sets it: a key with modifiers, its text in the catalogue and on
// screen ("Alt+Space", "Ctrl+Alt+K"), and which combinations cannot serve.
#include <string>
#include <string_view>

#include "platform/ui/Backend.h"

class TLtXmlElement;

struct TLtHotkey {
  int Key = 0;             // a VK_* code; 0: no hotkey
  unsigned Modifiers = 0;  // LT_MOD_* bits
  bool operator==(const TLtHotkey&) const = default;
};

// Alt+Space: what users of launchers on other desktops try first, and free of the keys Chinese
// input methods switch with (Ctrl+Space, Shift, Super+Space).
TLtHotkey DefaultHotkey();

// "Ctrl+Alt+Shift+Super+Key" with the modifiers in that order; "" for no key.
std::string HotkeyText(const TLtHotkey& Hotkey);
// The reverse of HotkeyText; modifier names and the key name are read without regard to case,
// blanks around the parts are ignored. False for anything else (the hotkey is then untouched).
bool ParseHotkey(std::string_view Text, TLtHotkey& Hotkey);

// The combination in the notation desktops share for shortcuts ("CTRL+ALT+k", "ALT+space"):
// modifiers CTRL, ALT, SHIFT, LOGO, then the key's symbol name; "" for no key.
std::string PortalTrigger(const TLtHotkey& Hotkey);

// Why a combination cannot be the global hotkey (in the user's words), or "" when it can: a key
// is needed besides the modifiers; a key without Ctrl, Alt or Super would be taken from every
// program's typing (the function keys excepted); input methods switch with Ctrl+Space,
// Shift+Space and Super+Space.
std::string HotkeyProblem(const TLtHotkey& Hotkey);

// How the hotkey reaches the program in this session: a key grab on the X11 root window, the
// desktop's global-shortcuts portal, or neither (then a shortcut the user binds in the desktop's
// own settings to `lantu --toggle` is the way).
enum class THotkeyWay { X11Grab, Portal, ToggleCommand };

// The catalogue keeps the hotkey as the root's "Hotkey" attribute, only when it is not the
// default, so that a catalogue nobody changed keeps its bytes. A missing, unreadable or unusable
// value reads as the default.
TLtHotkey ReadHotkey(const TLtXmlElement* Root);
void WriteHotkey(TLtXmlElement* Root, const TLtHotkey& Hotkey);
