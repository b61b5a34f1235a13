// The text/uri-list a drag source hands over with dropped files.
//  - Parsing never fails; every path is absolute and holds no NUL byte.
//  - Every line that is not blank or a comment is either a path or a refusal, and what a
//    refusal shows is valid UTF-8 without control characters.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/base/SysUtils.h"
#include "platform/os/UriList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::string_view In(Data ? reinterpret_cast<const char*>(Data) : "", Size);
  TLtUriList List = LtParseUriList(In, "host");
  size_t Lines = 0;
  for (size_t Pos = 0; Pos <= In.size();) {
    size_t End = In.find('\n', Pos);
    std::string_view Line = In.substr(Pos, End == std::string_view::npos ? In.npos : End - Pos);
    while (!Line.empty() && (Line.front() == ' ' || Line.front() == '\t')) Line.remove_prefix(1);
    while (!Line.empty() && (Line.back() == ' ' || Line.back() == '\t' || Line.back() == '\r'))
      Line.remove_suffix(1);
    if (!Line.empty() && Line.front() != '#') ++Lines;
    if (End == std::string_view::npos) break;
    Pos = End + 1;
  }
  LT_FUZZ_REQUIRE(List.Paths.size() + List.Refused.size() == Lines);
  for (const std::string& Path : List.Paths) {
    LT_FUZZ_REQUIRE(!Path.empty() && Path.front() == '/');
    LT_FUZZ_REQUIRE(Path.find('\0') == std::string::npos);
  }
  for (const TLtUriRefusal& R : List.Refused) {
    LT_FUZZ_REQUIRE(IsValidUtf8(R.Uri) && !R.Reason.empty());
    for (unsigned char C : R.Uri) LT_FUZZ_REQUIRE(C >= 0x20 && C != 0x7F);
  }
  return 0;
}
