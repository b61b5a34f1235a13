/*
 * Checks the hotkey text functions and the catalogue attribute in memory, with no window shown.
 * ParseHotkey turns user text into a TLtHotkey, and HotkeyText writes it back in one fixed
 * notation. HotkeyProblem returns an empty string only for combinations that can serve. ReadHotkey
 * and WriteHotkey keep the hotkey on the catalogue's root element. PortalTrigger spells a
 * combination in the desktop's shortcut notation.
 */
#include "app/Hotkey.h"

#include <gtest/gtest.h>

#include "catalogue/LtXmlDoc.h"
#include "platform/ui/Windows.h"

namespace {

std::unique_ptr<TLtXmlDocument> Parse(const std::string& Text) {
  auto Doc = std::make_unique<TLtXmlDocument>();
  Doc->LoadFromBytes(Text, "mem");
  return Doc;
}

}  // namespace

TEST(Hotkey, TextAndBack) {
  struct Case {
    const char* Text;
    TLtHotkey Hotkey;
    const char* Canonical;  // what HotkeyText writes
  };
  // Parsing ignores letter case and spaces around '+'. The canonical order puts Ctrl before Alt
  // and Shift before Super. VK_F1 + 11 is F12, so "Super+Shift+F12" comes back as
  // "Shift+Super+F12".
  const Case cases[] = {
      {"Alt+Space", {VK_SPACE, LT_MOD_ALT}, "Alt+Space"},
      {"ctrl + alt + k", {'K', LT_MOD_CONTROL | LT_MOD_ALT}, "Ctrl+Alt+K"},
      {"Super+Shift+F12", {VK_F1 + 11, LT_MOD_WIN | LT_MOD_SHIFT}, "Shift+Super+F12"},
      {"F24", {VK_F1 + 23, 0}, "F24"},
      {"Ctrl+`", {0xC0, LT_MOD_CONTROL}, "Ctrl+`"},
      {"Alt+pageup", {VK_PRIOR, LT_MOD_ALT}, "Alt+PageUp"},
      {"Ctrl+7", {'7', LT_MOD_CONTROL}, "Ctrl+7"},
  };
  // Each text is parsed, compared with the expected key, then written back, so a single case
  // covers both directions.
  for (const Case& c : cases) {
    TLtHotkey got;
    ASSERT_TRUE(ParseHotkey(c.Text, got)) << c.Text;
    EXPECT_EQ(got, c.Hotkey) << c.Text;
    EXPECT_EQ(HotkeyText(got), c.Canonical) << c.Text;
  }
}

TEST(Hotkey, MalformedTextLeavesTheHotkeyAlone) {
  // Cases cover an empty key or modifier around '+', a repeated or unknown modifier, function
  // numbers outside F1..F24 including one with too many digits, an unknown key name, and modifiers
  // with no key.
  for (const char* text : {"", "Alt+", "+Space", "Alt+Alt+Space", "Hyper+Space", "Alt+F25",
                           "Alt+F0", "Alt+Spacebar", "Ctrl+Alt", "Alt+F99999999999"}) {
    // Seeded with Alt+Q, so a failed parse can be seen to leave the output untouched.
    TLtHotkey got{'Q', LT_MOD_ALT};
    EXPECT_FALSE(ParseHotkey(text, got)) << text;
    EXPECT_EQ(got, (TLtHotkey{'Q', LT_MOD_ALT})) << text;
  }
}

TEST(Hotkey, CombinationsThatCannotServe) {
  struct Case {
    TLtHotkey Hotkey;
    bool Usable;
  };
  // Usable means HotkeyProblem returned an empty string. A key with no modifier or only Shift is
  // refused for letters but accepted for F9. Space needs Alt or Ctrl+Alt.
  const Case cases[] = {
      {DefaultHotkey(), true},
      {{VK_SPACE, LT_MOD_CONTROL}, false},  // input methods switch with these three
      {{VK_SPACE, LT_MOD_SHIFT}, false},
      {{VK_SPACE, LT_MOD_WIN}, false},
      {{VK_SPACE, LT_MOD_CONTROL | LT_MOD_ALT}, true},
      {{'K', 0}, false},  // would take the letter from all typing
      {{'K', LT_MOD_SHIFT}, false},
      {{VK_F1 + 8, 0}, true},
      {{VK_SHIFT, LT_MOD_CONTROL}, false},  // modifiers only
      {{0, LT_MOD_ALT}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HotkeyProblem(c.Hotkey).empty(), c.Usable) << HotkeyText(c.Hotkey);
}

TEST(Hotkey, DefaultIsAltSpace) {
  EXPECT_EQ(HotkeyText(DefaultHotkey()), "Alt+Space");
}

// A catalogue nobody changed keeps its bytes; only a changed hotkey is written, and going back
// to the default takes the attribute away again.
TEST(Hotkey, CatalogueAttributeOnlyWhenChanged) {
  // Has no Hotkey attribute and declares windows-1252, so writing the default must reproduce these
  // bytes exactly.
  const std::string plain =
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
      "<LtToolsConfig UseTreeStyle=\"True\" H=\"1\" S=\"2\" V=\"150\"><Pages "
      "Caption=\"g\"/></LtToolsConfig>\n";
  auto doc = Parse(plain);
  EXPECT_EQ(ReadHotkey(doc->Root()), DefaultHotkey());
  WriteHotkey(doc->Root(), DefaultHotkey());
  EXPECT_EQ(doc->SaveToBytes(), plain);

  // The attribute is appended after the existing ones. Reading the saved text back gives the same
  // combination.
  WriteHotkey(doc->Root(), {'K', LT_MOD_CONTROL | LT_MOD_ALT});
  const std::string changed =
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
      "<LtToolsConfig UseTreeStyle=\"True\" H=\"1\" S=\"2\" V=\"150\" Hotkey=\"Ctrl+Alt+K\"><Pages "
      "Caption=\"g\"/></LtToolsConfig>\n";
  EXPECT_EQ(doc->SaveToBytes(), changed);
  EXPECT_EQ(ReadHotkey(Parse(changed)->Root()), (TLtHotkey{'K', LT_MOD_CONTROL | LT_MOD_ALT}));

  // Writing the default again removes the attribute, so the bytes match the untouched file.
  WriteHotkey(doc->Root(), DefaultHotkey());
  EXPECT_EQ(doc->SaveToBytes(), plain);
}

TEST(Hotkey, UnusableStoredValueReadsAsDefault) {
  // Some values fail to parse and others parse but are refused (Ctrl+Space, a bare K). Both kinds
  // read as the default rather than as an error.
  for (const char* value : {"", "garbage", "Ctrl+Space", "K", "Alt+"}) {
    auto doc = Parse(std::string("<LtToolsConfig Hotkey=\"") + value + "\"></LtToolsConfig>");
    EXPECT_EQ(ReadHotkey(doc->Root()), DefaultHotkey()) << value;
  }
  // The lower-case attribute name is still read, so matching the attribute name ignores case.
  EXPECT_EQ(ReadHotkey(Parse("<LtToolsConfig hotkey=\"Alt+F2\"></LtToolsConfig>")->Root()),
            (TLtHotkey{VK_F1 + 1, LT_MOD_ALT}));
}

TEST(Hotkey, PortalTriggerUsesTheDesktopsShortcutNotation) {
  // Modifiers are upper case with Super spelled LOGO, and key names follow the desktop's key names
  // ("space", "Page_Up", "grave"). A combination with no key gives an empty trigger.
  const std::pair<TLtHotkey, const char*> cases[] = {
      {{VK_SPACE, LT_MOD_ALT}, "ALT+space"},
      {{'K', LT_MOD_CONTROL | LT_MOD_ALT}, "CTRL+ALT+k"},
      {{VK_F1 + 11, LT_MOD_WIN | LT_MOD_SHIFT}, "SHIFT+LOGO+F12"},
      {{'7', LT_MOD_CONTROL}, "CTRL+7"},
      {{VK_PRIOR, LT_MOD_ALT}, "ALT+Page_Up"},
      {{VK_RETURN, LT_MOD_WIN}, "LOGO+Return"},
      {{0xC0, LT_MOD_CONTROL}, "CTRL+grave"},
      {{0xDC, LT_MOD_CONTROL}, "CTRL+backslash"},
      {{0, LT_MOD_ALT}, ""},
  };
  for (const auto& [hotkey, trigger] : cases)
    EXPECT_EQ(PortalTrigger(hotkey), trigger) << HotkeyText(hotkey);
}
