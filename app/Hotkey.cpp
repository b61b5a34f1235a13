/*
 * Converts the global hotkey between its TLtHotkey form (a VK_* code and LT_MOD_* bits), the text
 * used on screen and in the catalogue, and the portal's notation, and judges which combinations
 * can serve. The tables kNamedKeys and kModifiers serve both directions: KeyName and HotkeyText
 * write names, and KeyOfName and ParseHotkey read them back. ReadHotkey and WriteHotkey keep the
 * value in the catalogue root's attribute. A value that does not parse, or that is refused, reads
 * as the default, and writing the default drops the attribute.
 */
#include "app/Hotkey.h"

#include <cctype>
#include <vector>

#include "catalogue/LtXmlDoc.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/Windows.h"

namespace {

constexpr char kAttribute[] = "Hotkey";

struct TNamedKey {
  int Key;
  const char* Name;
  const char* KeySym;  // the key's symbol name, as desktops spell shortcuts
};

// Keys with a name of their own; letters, digits and function keys are spelled out below.
constexpr TNamedKey kNamedKeys[] = {
    {VK_SPACE, "Space", "space"},
    {VK_RETURN, "Enter", "Return"},
    {VK_TAB, "Tab", "Tab"},
    {VK_BACK, "Backspace", "BackSpace"},
    {VK_INSERT, "Insert", "Insert"},
    {VK_DELETE, "Delete", "Delete"},
    {VK_HOME, "Home", "Home"},
    {VK_END, "End", "End"},
    {VK_PRIOR, "PageUp", "Page_Up"},
    {VK_NEXT, "PageDown", "Page_Down"},
    {VK_LEFT, "Left", "Left"},
    {VK_RIGHT, "Right", "Right"},
    {VK_UP, "Up", "Up"},
    {VK_DOWN, "Down", "Down"},
    {VK_PAUSE, "Pause", "Pause"},
    {VK_SNAPSHOT, "Print", "Print"},
    {0xC0, "`", "grave"},
    {0xBD, "-", "minus"},
    {0xBB, "=", "equal"},
    {0xDB, "[", "bracketleft"},
    {0xDD, "]", "bracketright"},
    {0xDC, "\\", "backslash"},
    {0xBA, ";", "semicolon"},
    {0xDE, "'", "apostrophe"},
    {0xBC, ",", "comma"},
    {0xBE, ".", "period"},
    {0xBF, "/", "slash"},
};

// Bit is the LT_MOD_* flag; Name is the spelling HotkeyText writes and ParseHotkey reads, and
// PortalName is the spelling PortalTrigger writes.
struct TNamedModifier {
  unsigned Bit;
  const char* Name;
  const char* PortalName;
};
// The order of this table fixes the order of modifiers in every text written: Ctrl, Alt, Shift,
// Super.
constexpr TNamedModifier kModifiers[] = {{LT_MOD_CONTROL, "Ctrl", "CTRL"},
                                         {LT_MOD_ALT, "Alt", "ALT"},
                                         {LT_MOD_SHIFT, "Shift", "SHIFT"},
                                         {LT_MOD_WIN, "Super", "LOGO"}};

constexpr int kLastFunctionKey = 24;

// F1 to F24, taking their VK codes as consecutive from VK_F1; F24 is VK_F1 + 23, and the upper
// bound is exclusive.
bool IsFunctionKey(int key) {
  return key >= VK_F1 && key < VK_F1 + kLastFunctionKey;
}

std::string KeyName(int key) {
  // Letters and digits are their own VK codes, so 'K' is named "K". A key found nowhere yields "",
  // which callers take as no usable key.
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, char(key));
  if (IsFunctionKey(key)) return "F" + std::to_string(key - VK_F1 + 1);
  for (const auto& k : kNamedKeys)
    if (k.Key == key) return k.Name;
  return {};
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

int KeyOfName(std::string_view name) {
  if (name.size() == 1) {
    // A single character is upper-cased first, so "k" reads as 'K'. A single character that is
    // neither a letter nor a digit falls through to the named keys, for example "-".
    unsigned char c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(name[0])));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  }
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    int n = 0;
    for (char c : name.substr(1)) {
      // The bound is checked before each digit, so a long run such as "F99999999999" stops at
      // "F99" and cannot overflow; "F25" gets through the loop but fails the range test below.
      if (c < '0' || c > '9' || n > kLastFunctionKey) return 0;
      n = n * 10 + (c - '0');
    }
    // "F0" gives n = 0 and is rejected, like "F25".
    return n >= 1 && n <= kLastFunctionKey ? VK_F1 + n - 1 : 0;
  }
  for (const auto& k : kNamedKeys)
    if (SameText(name, k.Name)) return k.Key;
  return 0;
}

}  // namespace

TLtHotkey DefaultHotkey() {
  return {VK_SPACE, LT_MOD_ALT};
}

std::string HotkeyText(const TLtHotkey& Hotkey) {
  std::string key = KeyName(Hotkey.Key);
  // A key with no name gives "" even when modifiers are set, so no text ends in a bare "+".
  if (key.empty()) return {};
  std::string text;
  for (const auto& m : kModifiers)
    if (Hotkey.Modifiers & m.Bit) text += std::string(m.Name) + "+";
  return text + key;
}

bool ParseHotkey(std::string_view Text, TLtHotkey& Hotkey) {
  // Split at '+', but a '+' that stands where the key's name belongs cannot be meant: no key is
  // named "+" (it is "=" on the keyboard), so a plain split is enough.
  std::vector<std::string_view> parts;
  size_t start = 0;
  // The loop runs to i == size so that the last part is pushed too. "Ctrl+Alt+K" gives three
  // parts; an empty text gives one empty part, which KeyOfName rejects.
  for (size_t i = 0; i <= Text.size(); ++i)
    if (i == Text.size() || Text[i] == '+') {
      parts.push_back(Trimmed(Text.substr(start, i - start)));
      start = i + 1;
    }
  TLtHotkey out;
  // Every part but the last must be a modifier named once; an unknown name or a repeat, as in
  // "Alt+Alt+K", fails.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    unsigned bit = 0;
    for (const auto& m : kModifiers)
      if (SameText(parts[i], m.Name)) bit = m.Bit;
    if (!bit || (out.Modifiers & bit)) return false;
    out.Modifiers |= bit;
  }
  out.Key = KeyOfName(parts.back());
  if (!out.Key) return false;
  // Hotkey is assigned only after every check has passed, so on failure the caller's value is left
  // as it was.
  Hotkey = out;
  return true;
}

std::string HotkeyProblem(const TLtHotkey& Hotkey) {
  // The order matters: a missing key is reported before the input-method and typing checks.
  if (KeyName(Hotkey.Key).empty()) return "请在修饰键之外再按一个键";
  // Only Space with exactly one of these modifiers is refused; Ctrl+Alt+Space passes, and
  // Alt+Space, the default, is not listed.
  if (Hotkey.Key == VK_SPACE &&
      (Hotkey.Modifiers == LT_MOD_CONTROL || Hotkey.Modifiers == LT_MOD_SHIFT ||
       Hotkey.Modifiers == LT_MOD_WIN))
    return "输入法用这个组合键切换，请换一个";
  // Shift alone does not count: Shift+K and a bare Space are refused, while F5 and Shift+F5 are
  // accepted.
  if (!(Hotkey.Modifiers & (LT_MOD_CONTROL | LT_MOD_ALT | LT_MOD_WIN)) &&
      !IsFunctionKey(Hotkey.Key))
    return "请加上 Ctrl、Alt 或 Super，否则打字时会被占用";
  return {};
}

std::string PortalTrigger(const TLtHotkey& Hotkey) {
  std::string key;
  // Letters are lower-cased, so 'K' gives "k"; digits and function keys keep their KeyName
  // spelling.
  if (Hotkey.Key >= 'A' && Hotkey.Key <= 'Z')
    key = std::string(1, char(Hotkey.Key - 'A' + 'a'));
  else if ((Hotkey.Key >= '0' && Hotkey.Key <= '9') || IsFunctionKey(Hotkey.Key))
    key = KeyName(Hotkey.Key);
  // A named key's symbol name replaces whatever was found above, giving "space" or "Page_Up".
  for (const auto& k : kNamedKeys)
    if (k.Key == Hotkey.Key) key = k.KeySym;
  if (key.empty()) return {};
  std::string text;
  for (const auto& m : kModifiers)
    if (Hotkey.Modifiers & m.Bit) text += std::string(m.PortalName) + "+";
  return text + key;
}

TLtHotkey ReadHotkey(const TLtXmlElement* Root) {
  TLtHotkey hotkey;
  // A null root, text that ParseHotkey rejects, or a combination HotkeyProblem refuses all read as
  // the default.
  if (!Root || !ParseHotkey(Root->ReadAttributeView(kAttribute), hotkey) ||
      !HotkeyProblem(hotkey).empty())
    return DefaultHotkey();
  return hotkey;
}

void WriteHotkey(TLtXmlElement* Root, const TLtHotkey& Hotkey) {
  // Writing the default removes the attribute, and ReadHotkey turns the missing value back into
  // the default.
  if (Hotkey == DefaultHotkey())
    Root->AttributeDelete(kAttribute);
  else
    Root->WriteAttributeString(kAttribute, HotkeyText(Hotkey));
}
