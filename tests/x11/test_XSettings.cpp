// The desktop's settings through XSETTINGS: the reader takes well-formed blocks in both byte
// orders, refuses everything else without reading past the end, and the backend finds a
// running settings manager's icon theme.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "platform/backend/x11/X11Backend.h"
#include "platform/backend/x11/XSettings.h"
#include "tests/x11/support_XSession.h"

namespace {

// Builds a settings block the way a settings manager writes it.
class TBlock {
 public:
  // Byte 0 is the byte-order flag, 0 for least significant first and 1 for most, then three pad
  // bytes; the serial and the setting count follow as 4-byte fields, so the count always sits at
  // bytes 8 to 11.
  explicit TBlock(bool msb) : FMsb(msb) {
    Bytes = {static_cast<uint8_t>(msb ? 1 : 0), 0, 0, 0};
    Put(4, 7);  // serial
    Put(4, 0);  // count, filled in by Add
  }
  TBlock& String(const std::string& name, const std::string& value) {
    Head(1, name);
    Put(4, value.size());
    Text(value);
    return Count();
  }
  TBlock& Integer(const std::string& name, int32_t v) {
    Head(0, name);
    Put(4, static_cast<uint32_t>(v));
    return Count();
  }
  TBlock& Colour(const std::string& name) {
    Head(2, name);
    for (int i = 0; i < 4; ++i) Put(2, 0x1234);
    return Count();
  }
  std::vector<uint8_t> Bytes;

 private:
  // Appends the low n bytes of v in the block's byte order: Put(2, 0x1234) writes 34 12 least
  // significant first and 12 34 most significant first.
  void Put(int n, uint32_t v) {
    for (int i = 0; i < n; ++i) {
      int shift = 8 * (FMsb ? n - 1 - i : i);
      Bytes.push_back(static_cast<uint8_t>(v >> shift));
    }
  }
  void Text(const std::string& s) {
    // Pads the whole block to a multiple of 4; every earlier field ends on a 4-byte boundary, so
    // this pads just the string: the 17-byte name becomes 20 bytes and an empty value adds
    // nothing.
    Bytes.insert(Bytes.end(), s.begin(), s.end());
    while (Bytes.size() % 4) Bytes.push_back(0);
  }
  // Each setting starts with its type (0 integer, 1 string, 2 colour here), one pad byte, the
  // 2-byte name length, the padded name and a 4-byte serial.
  void Head(uint8_t type, const std::string& name) {
    Bytes.push_back(type);
    Bytes.push_back(0);
    Put(2, name.size());
    Text(name);
    Put(4, 3);  // last change serial
  }
  // Rewrites the count in place after each setting, so the block is complete after any number of
  // chained calls.
  TBlock& Count() {
    ++FCount;
    for (int i = 0; i < 4; ++i)
      Bytes[8 + i] = static_cast<uint8_t>(FCount >> (8 * (FMsb ? 3 - i : i)));
    return *this;
  }
  bool FMsb;
  uint32_t FCount = 0;
};

}  // namespace

TEST(XSettings, WellFormedBlocksInBothByteOrders) {
  for (bool msb : {false, true}) {
    TBlock b(msb);
    // The colour makes the parser skip four 16-bit values and still land on the next setting; -1
    // checks the sign survives and the empty value checks a zero length.
    b.Integer("Net/DoubleClickTime", 400)
        .String("Net/IconThemeName", "Papirus-Dark")
        .Colour("Gtk/Colour")
        .String("Net/ThemeName", "Adwaita")
        .Integer("Xft/DPI", -1)
        .String("Empty", "");
    std::map<std::string, std::string> strings;
    std::map<std::string, int32_t> integers;
    ASSERT_TRUE(ParseXSettings(b.Bytes.data(), b.Bytes.size(), strings, &integers))
        << "msb " << msb;
    // The colour lands in neither map.
    EXPECT_EQ(strings, (std::map<std::string, std::string>{{"Net/IconThemeName", "Papirus-Dark"},
                                                           {"Net/ThemeName", "Adwaita"},
                                                           {"Empty", ""}}));
    EXPECT_EQ(integers,
              (std::map<std::string, int32_t>{{"Net/DoubleClickTime", 400}, {"Xft/DPI", -1}}));
  }
}

TEST(XSettings, BrokenBlocksAreRefusedWhole) {
  TBlock b(false);
  b.String("Net/IconThemeName", "Papirus").Integer("X", 1);
  // The map starts with one entry, so a failing parse that filled anything in would change its
  // size.
  std::map<std::string, std::string> strings{{"kept", "as it was"}};
  // Every truncation, including inside a length field.
  for (size_t n = 0; n < b.Bytes.size(); ++n)
    EXPECT_FALSE(ParseXSettings(b.Bytes.data(), n, strings)) << "cut at " << n;
  EXPECT_EQ(strings.size(), 1u) << "nothing filled in on failure";

  std::vector<uint8_t> wrongOrder = b.Bytes;
  // Neither byte-order value.
  wrongOrder[0] = 2;
  EXPECT_FALSE(ParseXSettings(wrongOrder.data(), wrongOrder.size(), strings));
  std::vector<uint8_t> tooMany = b.Bytes;
  // A count of 0xFFFFFFFF promises far more settings than the bytes hold.
  tooMany[8] = 0xFF, tooMany[9] = 0xFF, tooMany[10] = 0xFF, tooMany[11] = 0xFF;
  EXPECT_FALSE(ParseXSettings(tooMany.data(), tooMany.size(), strings));
  std::vector<uint8_t> badType = b.Bytes;
  // Byte 12 is the first setting's type.
  badType[12] = 9;
  EXPECT_FALSE(ParseXSettings(badType.data(), badType.size(), strings));
  std::vector<uint8_t> hugeString = b.Bytes;
  // The string's length field (after the 12-byte header, type, pad, name length, the padded
  // 17-byte name and the serial) claims 4 GiB.
  size_t lengthAt = 12 + 4 + 20 + 4;
  for (int i = 0; i < 4; ++i) hugeString[lengthAt + i] = 0xFF;
  EXPECT_FALSE(ParseXSettings(hugeString.data(), hugeString.size(), strings));
  EXPECT_FALSE(ParseXSettings(nullptr, 0, strings));
}

TEST(XSettings, TheBackendAsksTheRunningSettingsManager) {
  LT_REQUIRE_XSESSION(session);
  std::string error;
  auto backend = TX11Backend::Create(session->DisplayName().c_str(), error);
  ASSERT_TRUE(backend) << error;
  EXPECT_EQ(backend->DesktopSetting("Net/IconThemeName"), "") << "no settings manager yet";

  // Play a settings manager on the tests' own connection.
  Display* dpy = session->Probe();
  Window manager = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  TBlock b(false);
  b.String("Net/IconThemeName", "Papirus").Integer("Net/CursorBlink", 1);
  Atom settings = XInternAtom(dpy, "_XSETTINGS_SETTINGS", False);
  XChangeProperty(dpy, manager, settings, settings, 8, PropModeReplace, b.Bytes.data(),
                  static_cast<int>(b.Bytes.size()));
  Atom selection =
      XInternAtom(dpy, ("_XSETTINGS_S" + std::to_string(DefaultScreen(dpy))).c_str(), False);
  // Owning the screen's selection with the property already set makes this window the running
  // manager; XSync makes sure the server has both before the backend asks.
  XSetSelectionOwner(dpy, selection, manager, CurrentTime);
  XSync(dpy, False);
  EXPECT_EQ(backend->DesktopSetting("Net/IconThemeName"), "Papirus");
  EXPECT_EQ(backend->DesktopSetting("Net/CursorBlink"), "") << "only strings";

  // Destroying the owner window gives up the selection, so the backend must find no manager rather
  // than repeat its earlier answer.
  XDestroyWindow(dpy, manager);
  XSync(dpy, False);
  EXPECT_EQ(backend->DesktopSetting("Net/IconThemeName"), "") << "the manager went away";
}
