// The quick-launch box's matcher. The input is a query, a NUL, then the catalogue: one tool a
// line, its title, path and group separated by tabs.
//  - Finding never fails, returns at most the limit, in tier order, each entry once.
//  - Matched characters lie inside the text that matched, ascending, one per query character
//    at most, on character starts where the text is valid UTF-8.
//  - A launch history reorders hits but never changes what is found or in which tier.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/base/SysUtils.h"
#include "search/LaunchHistory.h"
#include "search/ToolSearch.h"

namespace {

std::vector<std::string_view> Split(std::string_view Text, char Separator) {
  std::vector<std::string_view> Parts;
  for (;;) {
    size_t End = Text.find(Separator);
    Parts.push_back(Text.substr(0, End));
    if (End == std::string_view::npos) return Parts;
    Text.remove_prefix(End + 1);
  }
}

void CheckOffsets(const std::vector<size_t>& Offsets, std::string_view Text, size_t From,
                  size_t QueryBytes) {
  LT_FUZZ_REQUIRE(Offsets.size() <= QueryBytes);
  for (size_t I = 0; I < Offsets.size(); ++I) {
    LT_FUZZ_REQUIRE(Offsets[I] >= From && Offsets[I] < Text.size());
    if (I > 0) LT_FUZZ_REQUIRE(Offsets[I] > Offsets[I - 1]);
    if (IsValidUtf8(Text))
      LT_FUZZ_REQUIRE((static_cast<unsigned char>(Text[Offsets[I]]) & 0xC0) != 0x80);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::string_view In(reinterpret_cast<const char*>(Data), Size);
  size_t Nul = In.find('\0');
  std::string_view Query = In.substr(0, Nul);
  std::vector<TLtSearchEntry> Entries;
  if (Nul != std::string_view::npos)
    for (std::string_view Line : Split(In.substr(Nul + 1), '\n')) {
      std::vector<std::string_view> Fields = Split(Line, '\t');
      Fields.resize(3);
      Entries.push_back({std::string(Fields[0]), std::string(Fields[1]), std::string(Fields[2])});
    }
  TLtToolSearch Search;
  Search.SetEntries(Entries);
  const size_t Limit = Entries.size() + 1;
  std::vector<TLtSearchHit> Hits = Search.Find(Query, Limit);
  LT_FUZZ_REQUIRE(Search.Find(Query, 3).size() == std::min<size_t>(3, Hits.size()));

  std::map<size_t, int> TierOf;
  int LastTier = 0;
  for (const TLtSearchHit& Hit : Hits) {
    LT_FUZZ_REQUIRE(Hit.Entry < Entries.size());
    LT_FUZZ_REQUIRE(TierOf.emplace(Hit.Entry, Hit.Tier).second);
    LT_FUZZ_REQUIRE(Hit.Tier >= LastTier && Hit.Tier <= stFuzzy);
    LastTier = Hit.Tier;
    LT_FUZZ_REQUIRE(Hit.Boost == 0);
    const TLtSearchEntry& Entry = Entries[Hit.Entry];
    LT_FUZZ_REQUIRE(Hit.Field == sfTitle || Hit.TitleMatch.empty());
    LT_FUZZ_REQUIRE(Hit.Field == sfFileName || Hit.PathMatch.empty());
    CheckOffsets(Hit.TitleMatch, Entry.Title, 0, Query.size());
    size_t Slash = Entry.Path.find_last_of("\\/:");
    CheckOffsets(Hit.PathMatch, Entry.Path, Slash == std::string::npos ? 0 : Slash + 1,
                 Query.size());
  }

  // Every tool started after the query: the same tools in the same tiers come back.
  TLtLaunchHistory History;
  for (const TLtSearchEntry& Entry : Entries) History.RecordStart(Query, Entry.Path);
  std::vector<TLtSearchHit> WithHistory = Search.Find(Query, Limit, &History);
  // (An empty query lists the started tools instead of matching.)
  LT_FUZZ_REQUIRE(WithHistory.size() == Hits.size() ||
                  TLtLaunchHistory::NormalizeQuery(Query).empty());
  for (const TLtSearchHit& Hit : WithHistory) {
    LT_FUZZ_REQUIRE(Hit.Boost >= 0 && Hit.Boost <= TLtToolSearch::MaxHistoryBoost);
    auto Found = TierOf.find(Hit.Entry);
    if (Found != TierOf.end()) LT_FUZZ_REQUIRE(Found->second == Hit.Tier);
  }
  return 0;
}
