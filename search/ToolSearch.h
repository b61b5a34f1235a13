#pragma once
// Finding a tool from a few typed letters: the ranking behind the quick-launch box.
//
// Every tool is matched by its title, the file name of its path and its group's name. A hit
// falls in the first tier that fits:
//   0 exact      the query spells the whole text
//   1 prefix     the query spells the start of the text
//   2 starts     each run of matched characters begins a word (after a space or punctuation,
//                a lower-to-upper case change, a letter-digit change) or is a Han character
//   3 fuzzy      the query's characters appear in order anywhere
// Within a tier the score counts matched characters, bonuses for word starts and runs and
// penalties for gaps (see SearchMatcher.h). Equal scores go to the tool the history weighs
// more, then a match in the title before one in the file name before one in the group, then
// the shorter title, then the earlier match, then catalogue order.
//
// Letters match either case unless the query has a capital. A Han character matches its
// pinyin, a whole syllable or the start of one (its initial, or more while a syllable is being
// typed), for every reading it has: "jsb", "jishiben" and "jsben" find 记事本, and so does
// "jishibe" on the way. Pinyin ignores case. Apostrophes in the query are ignored, and so are
// bytes that are not UTF-8; full-width letters match their ASCII forms.
//
// The launch history, when given, moves a tool the user starts often, or started after typing
// the same letters, ahead of matches of nearly the same quality: never into a better tier, and
// never past a match that is clearly better.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TLtLaunchHistory;

struct TLtSearchEntry {
  std::string Title;
  std::string Path;   // the program; its file name is matched, and it keys the history
  std::string Group;  // the group's name
};

enum TLtSearchTier { stExact = 0, stPrefix = 1, stWordStarts = 2, stFuzzy = 3 };
// Which text of the entry matched.
enum TLtSearchField { sfTitle, sfFileName, sfGroup };

struct TLtSearchHit {
  size_t Entry = 0;  // index into the entries given to SetEntries
  int Tier = stFuzzy;
  int Score = 0;  // the match's own score within its tier; higher is better
  int Boost = 0;  // what the launch history added (0..MaxHistoryBoost); ranking uses Score+Boost
  TLtSearchField Field = sfTitle;
  // Byte offsets (UTF-8, each the start of a character) of the matched characters of the
  // title when Field is sfTitle, else empty.
  std::vector<size_t> TitleMatch;
  // Byte offsets of the matched characters within Path when Field is sfFileName, else empty.
  std::vector<size_t> PathMatch;
};

class TLtToolSearch {
 public:
  // The most a launch history can add to a score: about one matched character's worth.
  static constexpr int MaxHistoryBoost = 16;
  // A query longer than this (after dropping apostrophes and surrounding spaces) is compared
  // as plain text only (the whole text or its start, no pinyin, no fuzzy matching), so a pasted
  // page never costs more than a scan.
  static constexpr size_t MaxQueryChars = 63;
  // Text past this many characters of a title, file name or group is not matched.
  static constexpr size_t MaxTextChars = 256;

  TLtToolSearch();
  ~TLtToolSearch();
  TLtToolSearch(TLtToolSearch&&) noexcept;
  TLtToolSearch& operator=(TLtToolSearch&&) noexcept;

  // Prepares the catalogue for matching (once per catalogue change, not per keystroke).
  void SetEntries(std::vector<TLtSearchEntry> Entries);
  const std::vector<TLtSearchEntry>& Entries() const;

  // The best Limit hits for Query, best first. An empty query (or one of only spaces and
  // apostrophes) lists the tools the history remembers, most used first, with Tier stExact and
  // Score 0; without a history it finds nothing. Any bytes are accepted: invalid UTF-8 and
  // control characters simply match nothing they do not spell.
  std::vector<TLtSearchHit> Find(std::string_view Query, size_t Limit,
                                 const TLtLaunchHistory* History = nullptr) const;

 private:
  struct TIndex;
  struct THistoryView;
  std::vector<TLtSearchEntry> Items;
  std::unique_ptr<TIndex> Index;
};
