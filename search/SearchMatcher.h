#pragma once
// Matching one query against one text: which tier the best match falls in, its score and the
// characters it matched. TLtToolSearch runs it over every tool's texts.
//
// The score follows the usual fuzzy-finder scheme: each matched character 16, a gap -3 to
// open and -1 for each further skipped character, a bonus for a character that starts a word
// (10 after a space, 9 after a path delimiter, 8 after other punctuation and for a Han
// character, 7 at a lower-to-upper case change or where digits begin), a run of consecutive
// matches carrying its first character's bonus (at least 4) along, and the first query
// character's bonus counted twice. A Han character matched by pinyin scores per letter typed,
// like a run; a syllable cut short after more than its initial costs 3.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/Pinyin.h"

// A text prepared for matching, once per catalogue change.
struct TLtMatchText {
  struct TChar {
    char32_t Ch = 0;      // as written (full-width ASCII narrowed)
    char32_t Folded = 0;  // capitals in small letters (FoldCase)
    uint32_t Byte = 0;    // where it starts in the source string
    int8_t Bonus = 0;     // the word-start bonus of matching it
  };
  std::vector<TChar> Chars;
  // The ASCII letters and digits the text can match, pinyin included: a query needing one
  // outside it is refused without matching (bit 0..25 letters, 26..35 digits).
  uint64_t Letters = 0;

  // Prepares the first MaxChars characters of Text; Byte offsets are counted from ByteBase.
  void Assign(std::string_view Text, size_t ByteBase, size_t MaxChars);
};

// The result of a match.
struct TLtTextMatch {
  int Tier = 0;          // TLtSearchTier
  int Score = 0;         // within the tier
  size_t FirstChar = 0;  // index of the first matched character
};

// One query, prepared for matching many texts. Not shared between threads: it keeps the
// working memory of the matches it runs.
class TLtMatcher {
 public:
  // The most query characters a full match takes: they are tracked as bits of one word. A
  // longer query only matches a text it spells whole or begins (the exact and prefix tiers),
  // compared as plain characters: no pinyin, and work bounded by the text's length.
  static constexpr size_t MaxChars = 63;

  // Query: the characters as SearchQueryChars gives them.
  explicit TLtMatcher(std::u32string_view Query);
  bool Empty() const { return Query.empty(); }

  // Matches Text. On a match fills Result and, when Positions is given, the indices of the
  // matched characters (ascending), and returns true.
  bool Match(const TLtMatchText& Text, TLtTextMatch& Result,
             std::vector<uint32_t>* Positions = nullptr);

 private:
  enum TMode { mExact, mPrefix, mWordStarts, mFuzzy };
  struct TCell {
    int Score = 0;
    int8_t RunBonus = 0;  // the bonus of the first character of the run ending here
    int16_t Prev = -1;    // the previously matched character, -1 at the first
    uint8_t Length = 0;   // query characters this character consumed
  };

  std::u32string Query;
  bool MatchCase = false;
  bool Plain = false;                  // longer than MaxChars
  uint64_t Goal = 0;                   // the bit meaning "the whole query consumed"
  uint64_t NeededLetters = 0;          // as TLtMatchText::Letters
  uint64_t AsciiMask[128] = {};        // per ASCII character, the query positions holding it
  uint64_t PinyinLetterMask[26] = {};  // per letter a..z, the positions holding it in any case
  // Per syllable, per length k (1..6), the positions where the query spells its first k
  // letters.
  static constexpr int MaxSyllable = 6;
  std::vector<uint64_t> SyllableMask;  // [syllable * MaxSyllable + k - 1]
  std::vector<uint8_t> SyllableLength;
  std::vector<uint8_t>
      SyllableComplete;  // bit k-1 set: length k is the whole syllable or its initial

  std::vector<TCell> Cells;
  std::vector<uint64_t> ColumnBits;

  uint64_t CharMask(char32_t Ch) const;
  template <typename F>
  void ForEachChunk(const TLtMatchText::TChar& C, uint64_t Starts, F&& Visit) const;
  bool Reachable(const TLtMatchText& Text) const;
  bool PlainMatch(const TLtMatchText& Text, TLtTextMatch& Result,
                  std::vector<uint32_t>* Positions) const;
  bool Align(const TLtMatchText& Text, TMode Mode, TLtTextMatch& Result,
             std::vector<uint32_t>* Positions);
};
