/*
 * Reads desktop settings from the XSETTINGS property that the owner of the screen's settings
 * selection publishes. TReader moves a cursor through the byte block and checks each read against
 * the bytes still left, so a bad length fails instead of reading past the end. ParseXSettings runs
 * it over the header and then each record. ReadXSettings fetches the property bytes from the
 * selection owner and passes them to the parser. ReadXSetting looks up one string setting in that
 * result.
 */
#include "platform/backend/x11/XSettings.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/backend/x11/X11Display.h"

namespace {

class TReader {
 public:
  TReader(const uint8_t* data, size_t size, bool msbFirst)
      : FData(data), FSize(size), FMsb(msbFirst) {}
  bool Skip(size_t n) {
    // FPos never exceeds FSize, so FSize - FPos cannot wrap; comparing against it avoids the
    // overflow that FPos + n could cause.
    if (n > FSize - FPos) return false;
    FPos += n;
    return true;
  }
  bool Card8(uint32_t& v) { return Number(1, v); }
  bool Card16(uint32_t& v) { return Number(2, v); }
  bool Card32(uint32_t& v) { return Number(4, v); }
  // A string of n bytes, then padding to a multiple of four.
  bool Text(size_t n, std::string& s) {
    // Rounds up to a multiple of four, for example n 5 gives 8 and n 8 stays 8; padded < n catches
    // the wrap when n is near the top of size_t.
    size_t padded = (n + 3) & ~size_t(3);
    if (padded < n || padded > FSize - FPos) return false;
    s.assign(reinterpret_cast<const char*>(FData + FPos), n);
    FPos += padded;
    return true;
  }

 private:
  bool Number(size_t n, uint32_t& v) {
    if (n > FSize - FPos) return false;
    v = 0;
    for (size_t i = 0; i < n; ++i) {
      // With MSB first the bytes are taken in order, otherwise in reverse; for bytes 01 02 a
      // Card16 gives 0x0102 MSB-first and 0x0201 LSB-first.
      uint32_t b = FData[FPos + (FMsb ? i : n - 1 - i)];
      v = (v << 8) | b;
    }
    FPos += n;
    return true;
  }
  const uint8_t* FData;
  size_t FSize, FPos = 0;
  bool FMsb;
};

}  // namespace

bool ParseXSettings(const uint8_t* Data, size_t Size, std::map<std::string, std::string>& Strings,
                    std::map<std::string, int32_t>* Integers) {
  // The first byte gives the byte order, and only 0 (LSB first) and 1 (MSB first) are accepted; 12
  // bytes is the smallest header: order byte, three unused bytes, serial and record count.
  if (!Data || Size < 12 || Data[0] > 1) return false;
  TReader r(Data, Size, Data[0] == 1);
  uint32_t serial = 0, count = 0;
  // The serial is read only to move past it.
  if (!r.Skip(4) || !r.Card32(serial) || !r.Card32(count)) return false;
  std::map<std::string, std::string> found;
  std::map<std::string, int32_t> numbers;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t type = 0, nameLength = 0, lastChange = 0, length = 0;
    std::string name, value;
    // Each record starts with a type byte, one unused byte, a 16-bit name length, the padded name
    // and a 32-bit last-change serial.
    if (!r.Card8(type) || !r.Skip(1) || !r.Card16(nameLength) || !r.Text(nameLength, name) ||
        !r.Card32(lastChange))
      return false;
    switch (type) {
      case 0: {  // integer
        uint32_t v = 0;
        if (!r.Card32(v)) return false;
        // The 32 bits are reinterpreted as signed; a repeated name keeps the last value.
        numbers[name] = static_cast<int32_t>(v);
        break;
      }
      case 1:  // string
        if (!r.Card32(length) || !r.Text(length, value)) return false;
        found[name] = value;
        break;
      case 2:  // colour: four 16-bit channels
        // Colours are skipped by size alone, so they appear in neither map.
        if (!r.Skip(8)) return false;
        break;
      // An unknown type stops parsing, because its length cannot be known.
      default:
        return false;
    }
  }
  // The maps are replaced only after every record parsed, so a failure leaves the caller's maps
  // untouched.
  Strings = std::move(found);
  if (Integers) *Integers = std::move(numbers);
  return true;
}

std::string ReadXSetting(_XDisplay* Dpy, int Screen, const std::string& Name) {
  std::map<std::string, std::string> strings;
  std::map<std::string, int32_t> integers;
  // The name must match exactly as the map compares it.
  if (!ReadXSettings(Dpy, Screen, strings, integers)) return {};
  auto it = strings.find(Name);
  return it == strings.end() ? std::string() : it->second;
}

bool ReadXSettings(_XDisplay* Dpy, int Screen, std::map<std::string, std::string>& Strings,
                   std::map<std::string, int32_t>& Integers) {
  // For example, screen 0 gives the selection name _XSETTINGS_S0.
  std::string selection = "_XSETTINGS_S" + std::to_string(Screen);
  Window owner = XGetSelectionOwner(Dpy, XInternAtom(Dpy, selection.c_str(), False));
  if (owner == None) return false;
  Atom property = XInternAtom(Dpy, "_XSETTINGS_SETTINGS", False);
  Atom actual = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  // The manager may go away between the two requests: a vanished window is no settings.
  TX11ErrorTrap trap(Dpy);
  // The length is counted in 32-bit units, so at most 4 MiB is fetched; the requested type is the
  // settings atom itself.
  int rc = XGetWindowProperty(Dpy, owner, property, 0, 1 << 20, False, property, &actual, &format,
                              &items, &after, &data);
  // With format 8, items is the byte count handed to the parser; the property data is freed in
  // every case below.
  bool ok = trap.Check() == 0 && rc == Success && data && format == 8 &&
            ParseXSettings(data, items, Strings, &Integers);
  if (data) XFree(data);
  return ok;
}
