// The desktop's data files other programs write: shared-mime-info's glob and icon lists and an
// icon theme's index. The input is cut at NUL bytes into globs2, icons, generic-icons and
// index.theme texts.
//  - Reading never fails and a type found for a name is one the glob list names.
//  - Icon names exist for every type found, and every directory the index keeps has a size.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/os/IconTheme.h"
#include "platform/os/MimeGlobs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::string_view In(reinterpret_cast<const char*>(Data), Size);
  std::vector<std::string_view> Texts;
  while (Texts.size() < 4) {
    size_t Nul = In.find('\0');
    Texts.push_back(In.substr(0, Nul));
    In = Nul == std::string_view::npos ? std::string_view() : In.substr(Nul + 1);
  }
  (void)In;
  TMimeGlobs Globs;
  Globs.AddDirectory(Texts[0], Texts[1], Texts[2]);
  for (const char* Name : {"notes.txt", "a.tar.gz", "Makefile", "core", "README", "x", ""}) {
    std::string Type = Globs.TypeOfName(Name);
    if (Type.empty()) continue;
    LT_FUZZ_REQUIRE(
        std::string_view(Data ? reinterpret_cast<const char*>(Data) : "", Size).find(Type) !=
        std::string_view::npos);
    if (Type.find('/') != std::string::npos) LT_FUZZ_REQUIRE(!Globs.IconNames(Type).empty());
  }
  TIconThemeIndex Index = ParseIconThemeIndex(Texts[3]);
  for (const TIconThemeIndex::TDir& Dir : Index.Dirs) {
    LT_FUZZ_REQUIRE(Dir.Size > 0 && Dir.Scale > 0);
    for (int Size : {1, 16, 32, 48, 256, 100000}) {
      LT_FUZZ_REQUIRE(Dir.SizeDistance(Size) >= 0);
      if (Dir.MatchesSize(Size) && Dir.Type != TIconThemeIndex::TType::Threshold)
        LT_FUZZ_REQUIRE(Dir.SizeDistance(Size) == 0);
    }
  }
  return 0;
}
