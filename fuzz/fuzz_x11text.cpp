// Clipboard text from other programs. Of what the X11 backend reads from
// other clients, only the text conversions stand apart from a server
// connection: a STRING answer is Latin-1, and what we offer as STRING is
// converted back from UTF-8. Any bytes become valid UTF-8, and Latin-1 text
// survives the way there and back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/backend/x11/X11Clipboard.h"
#include "platform/base/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
  const std::string Utf8 = X11Latin1ToUtf8(Bytes);
  LT_FUZZ_REQUIRE(IsValidUtf8(Utf8));
  LT_FUZZ_REQUIRE(Utf8Length(Utf8) == Bytes.size());
  LT_FUZZ_REQUIRE(X11Utf8ToLatin1(Utf8) == Bytes);

  // Our own text going out as STRING: one byte per character, whatever
  // the bytes were.
  const std::string Latin1 = X11Utf8ToLatin1(Bytes);
  size_t Characters = 0;
  for (size_t Pos = 0; Pos < Bytes.size(); ++Characters) Utf8Next(Bytes, Pos);
  LT_FUZZ_REQUIRE(Latin1.size() == Characters);
  return 0;
}
