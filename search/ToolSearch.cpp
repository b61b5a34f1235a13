/*
 * Ranks catalogue entries against a query. SetEntries prepares match texts for each entry's title,
 * file name and group, preparing each distinct group once, and maps each path to its entries. Find
 * matches all three texts of every entry and keeps each entry's best field. It adds the launch
 * history's weight and boosts, partially sorts down to Limit hits, and matches those hits again to
 * get the byte offsets of their matched characters. The index is built in a fresh object and
 * replaces the old one only once it is complete.
 */
#include "search/ToolSearch.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/base/SysUtils.h"
#include "search/LaunchHistory.h"
#include "search/SearchMatcher.h"
#include "search/SearchText.h"

namespace {

// What the history adds: the tool last started after typing this very query, and a share for
// how often and how lately it was started (its weight runs from 0 to 2).
constexpr int RememberedBoost = 10;
constexpr double WeightBoostPerUnit = 3.0;
// The largest history boost is 10 + 3 × 2 = 16, and the assertion keeps it within MaxHistoryBoost.
static_assert(RememberedBoost + 2 * WeightBoostPerUnit <= TLtToolSearch::MaxHistoryBoost);

struct TCandidate {
  size_t Entry;
  TLtSearchField Field;
  TLtTextMatch Match;
  int Boost;
  double Weight;
  size_t TitleChars;
};

// Better first: tier, score with the history's boost, the history's weight, the tool's own
// title before its file name before its group, the shorter title, the earlier match, the
// catalogue's order.
bool Before(const TCandidate& A, const TCandidate& B) {
  // A lower tier number ranks first. Within a tier the boost is added before comparing, so a score
  // of 100 with a boost of 13 beats 110 with none.
  if (A.Match.Tier != B.Match.Tier) return A.Match.Tier < B.Match.Tier;
  int ScoreA = A.Match.Score + A.Boost, ScoreB = B.Match.Score + B.Boost;
  if (ScoreA != ScoreB) return ScoreA > ScoreB;
  if (A.Weight != B.Weight) return A.Weight > B.Weight;
  if (A.Field != B.Field) return A.Field < B.Field;
  if (A.TitleChars != B.TitleChars) return A.TitleChars < B.TitleChars;
  if (A.Match.FirstChar != B.Match.FirstChar) return A.Match.FirstChar < B.Match.FirstChar;
  // The entry index comes last, and each entry is a candidate at most once, so no two candidates
  // compare equal.
  return A.Entry < B.Entry;
}

// Picks an entry's best field by tier, then raw score; the history plays no part here.
bool BetterMatch(const TLtTextMatch& A, const TLtTextMatch& B) {
  return A.Tier != B.Tier ? A.Tier < B.Tier : A.Score > B.Score;
}

}  // namespace

struct TLtToolSearch::TIndex {
  std::vector<TLtMatchText> Titles;
  std::vector<TLtMatchText> FileNames;  // byte offsets counted in the whole path
  std::vector<TLtMatchText> Groups;     // one per distinct group name
  std::vector<size_t> GroupOf;          // per entry, its index in Groups
  std::vector<size_t> TitleChars;
  // History is keyed by path, and one path may belong to several entries, so each path maps to all
  // of them.
  std::unordered_map<std::string, std::vector<size_t>> ByPath;
};

TLtToolSearch::TLtToolSearch() : Index(std::make_unique<TIndex>()) {}
TLtToolSearch::~TLtToolSearch() = default;
TLtToolSearch::TLtToolSearch(TLtToolSearch&&) noexcept = default;
TLtToolSearch& TLtToolSearch::operator=(TLtToolSearch&&) noexcept = default;

void TLtToolSearch::SetEntries(std::vector<TLtSearchEntry> Entries) {
  Items = std::move(Entries);
  auto Fresh = std::make_unique<TIndex>();
  TIndex& X = *Fresh;
  X.Titles.resize(Items.size());
  X.FileNames.resize(Items.size());
  X.GroupOf.resize(Items.size());
  X.TitleChars.resize(Items.size());
  std::unordered_map<std::string, size_t> GroupIds;
  for (size_t E = 0; E < Items.size(); ++E) {
    const TLtSearchEntry& Entry = Items[E];
    X.Titles[E].Assign(Entry.Title, 0, MaxTextChars);
    X.TitleChars[E] = Utf8Length(Entry.Title);
    // NameStart is the path length less the file name's length: 9 - 4 = 5 for a 9-byte path ending
    // in a 4-byte name. Passing it as ByteBase makes the offsets count within the whole path.
    const size_t NameStart = Entry.Path.size() - ExtractFileName(Entry.Path).size();
    X.FileNames[E].Assign(std::string_view(Entry.Path).substr(NameStart), NameStart, MaxTextChars);
    // Only the first entry with a group name adds the group, giving it the next index. Later
    // entries with that name reuse it.
    auto [Group, Added] = GroupIds.emplace(Entry.Group, X.Groups.size());
    if (Added) X.Groups.emplace_back().Assign(Entry.Group, 0, MaxTextChars);
    X.GroupOf[E] = Group->second;
    X.ByPath[Entry.Path].push_back(E);
  }
  Index = std::move(Fresh);
}

const std::vector<TLtSearchEntry>& TLtToolSearch::Entries() const {
  return Items;
}

// What the history says of each entry, looked up once per tool it knows rather than once per
// entry.
struct TLtToolSearch::THistoryView {
  std::vector<double> Weights;
  std::vector<int> Boosts;

  THistoryView(const TIndex& X, size_t Count, const TLtLaunchHistory* History,
               std::string_view Query) {
    // With no history both vectors stay empty, and Weight and Boost return 0 for every entry.
    if (!History || History->Empty()) return;
    Weights.assign(Count, 0.0);
    Boosts.assign(Count, 0);
    History->ForEachTool([&](std::string_view Key, double Weight) {
      auto Found = X.ByPath.find(std::string(Key));
      if (Found == X.ByPath.end()) return;
      for (size_t E : Found->second) {
        Weights[E] = Weight;
        // The weight is capped at 2, then scaled and rounded: a weight of 1.5 gives lround(4.5) =
        // 5.
        Boosts[E] = static_cast<int>(std::lround(WeightBoostPerUnit * std::min(Weight, 2.0)));
      }
    });
    std::string_view Key = History->Remembered(Query);
    // The remembered tool gets a further 10, so a remembered tool of weight 1 has a boost of 3 +
    // 10 = 13.
    if (auto Found = X.ByPath.find(std::string(Key)); !Key.empty() && Found != X.ByPath.end())
      for (size_t E : Found->second) Boosts[E] += RememberedBoost;
  }
  double Weight(size_t E) const { return Weights.empty() ? 0.0 : Weights[E]; }
  int Boost(size_t E) const { return Boosts.empty() ? 0 : Boosts[E]; }
};

std::vector<TLtSearchHit> TLtToolSearch::Find(std::string_view Query, size_t Limit,
                                              const TLtLaunchHistory* History) const {
  std::vector<TLtSearchHit> Hits;
  if (Limit == 0 || Items.empty()) return Hits;
  const TIndex& X = *Index;
  const std::u32string Chars = SearchQueryChars(Query);
  const THistoryView Memory(X, Items.size(), History, Query);
  TLtMatcher Matcher(Chars);

  std::vector<TCandidate> Found;
  // An empty query lists only tools with history weight. They all sit in the exact tier with score
  // and boost 0, so Before orders them by weight.
  if (Chars.empty()) {
    // Nothing typed: what the user starts, most used first.
    for (size_t E = 0; E < Items.size(); ++E)
      if (Memory.Weight(E) > 0)
        Found.push_back({E, sfTitle, {stExact, 0, 0}, 0, Memory.Weight(E), X.TitleChars[E]});
  } else {
    // Each distinct group once per query.
    std::vector<int8_t> GroupDone(X.Groups.size(), 0);
    std::vector<TLtTextMatch> GroupMatch(X.Groups.size());
    for (size_t E = 0; E < Items.size(); ++E) {
      // Any records whether some field has matched yet, so the first match found replaces the
      // empty placeholder.
      TCandidate Best{E, sfTitle, {}, Memory.Boost(E), Memory.Weight(E), X.TitleChars[E]};
      bool Any = false;
      auto Consider = [&](TLtSearchField Field, const TLtTextMatch& M) {
        if (!Any || BetterMatch(M, Best.Match)) {
          Best.Field = Field;
          Best.Match = M;
          Any = true;
        }
      };
      TLtTextMatch M;
      if (Matcher.Match(X.Titles[E], M)) Consider(sfTitle, M);
      if (Matcher.Match(X.FileNames[E], M)) Consider(sfFileName, M);
      const size_t G = X.GroupOf[E];
      // GroupDone holds 0 for untried, 1 for matched and -1 for not matched. A group shared by
      // many entries is matched only once per query.
      if (!GroupDone[G]) GroupDone[G] = Matcher.Match(X.Groups[G], GroupMatch[G]) ? 1 : -1;
      if (GroupDone[G] > 0) Consider(sfGroup, GroupMatch[G]);
      if (Any) Found.push_back(Best);
    }
  }

  const size_t Count = std::min(Limit, Found.size());
  std::partial_sort(Found.begin(), Found.begin() + static_cast<std::ptrdiff_t>(Count), Found.end(),
                    Before);
  Found.resize(Count);

  // The matched characters, for the few hits shown.
  std::vector<uint32_t> Positions;
  for (const TCandidate& C : Found) {
    TLtSearchHit& Hit = Hits.emplace_back();
    Hit.Entry = C.Entry;
    Hit.Tier = C.Match.Tier;
    Hit.Score = C.Match.Score;
    Hit.Boost = C.Boost;
    Hit.Field = C.Field;
    // Offsets are worked out only for the hits returned. Groups and empty-query hits get none.
    if (Chars.empty() || C.Field == sfGroup) continue;
    const TLtMatchText& Text = C.Field == sfTitle ? X.Titles[C.Entry] : X.FileNames[C.Entry];
    TLtTextMatch M;
    if (Matcher.Match(Text, M, &Positions)) {
      std::vector<size_t>& Offsets = C.Field == sfTitle ? Hit.TitleMatch : Hit.PathMatch;
      // Positions are character indices, and Byte turns them into byte offsets: into the title, or
      // into the whole path for a file name.
      for (uint32_t P : Positions) Offsets.push_back(Text.Chars[P].Byte);
    }
  }
  return Hits;
}
