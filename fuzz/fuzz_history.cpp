// The launch history file, which the program reads back at every start.
//  - Reading never fails, and refuses whole (leaving the history as it was) or accepts.
//  - What it accepts is within the bounds, writes back to the same bytes, and keeps working:
//    further starts stay within the bounds and their text reads back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "search/LaunchHistory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::string_view In(reinterpret_cast<const char*>(Data), Size);
  TLtLaunchHistory Before;
  Before.RecordStart("keep", "/kept");
  const std::string Kept = Before.Serialize();
  TLtLaunchHistory History = Before;
  if (!TLtLaunchHistory::Parse(In, History)) {
    LT_FUZZ_REQUIRE(History.Serialize() == Kept);
    return 0;
  }
  LT_FUZZ_REQUIRE(History.ToolCount() <= TLtLaunchHistory::MaxTools);
  LT_FUZZ_REQUIRE(History.QueryCount() <= TLtLaunchHistory::MaxQueries);
  const std::string Text = History.Serialize();
  TLtLaunchHistory Again;
  LT_FUZZ_REQUIRE(TLtLaunchHistory::Parse(Text, Again));
  LT_FUZZ_REQUIRE(Again.Serialize() == Text);
  History.ForEachTool([](std::string_view Key, double Weight) {
    LT_FUZZ_REQUIRE(!Key.empty() && Weight > 0 && Weight <= 2);
  });
  for (int I = 0; I < 4; ++I) History.RecordStart(In.substr(0, 80), In.substr(0, 20 + I));
  LT_FUZZ_REQUIRE(History.ToolCount() <= TLtLaunchHistory::MaxTools);
  LT_FUZZ_REQUIRE(History.QueryCount() <= TLtLaunchHistory::MaxQueries);
  LT_FUZZ_REQUIRE(TLtLaunchHistory::Parse(History.Serialize(), Again));
  return 0;
}
