// The desktop's settings block that a settings manager publishes on the X server.
//  - Reading never reads past the end and either fills in every string setting or nothing.
//  - A block that reads, read again, gives the same settings.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/backend/x11/XSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::map<std::string, std::string> First{{"kept", "when the block does not read"}};
  if (!ParseXSettings(Data, Size, First)) {
    LT_FUZZ_REQUIRE(First.size() == 1 && First.count("kept"));
    return 0;
  }
  std::map<std::string, std::string> Second;
  LT_FUZZ_REQUIRE(ParseXSettings(Data, Size, Second));
  LT_FUZZ_REQUIRE(First == Second);
  return 0;
}
