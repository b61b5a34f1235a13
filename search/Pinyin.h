#pragma once
// The Mandarin readings of the unified Han characters U+4E00..U+9FFF, toneless and in lower case
// ("ü" written "v", as input methods type it), from a table generated out of the Unicode Han
// database by tools/pinyintable.cpp.
#include <cstddef>
#include <cstdint>
#include <string_view>

// A toneless syllable, by its index in the table's sorted list of syllables.
using TLtPinyinSyllable = uint16_t;

// The readings of Ch, most common first, each once. Empty for a character outside
// U+4E00..U+9FFF or one the database gives no reading.
struct TLtPinyinReadings {
  const TLtPinyinSyllable* First = nullptr;
  size_t Count = 0;
  const TLtPinyinSyllable* begin() const { return First; }
  const TLtPinyinSyllable* end() const { return First + Count; }
  bool empty() const { return Count == 0; }
};
TLtPinyinReadings PinyinReadings(char32_t Ch);

// The spelling of a syllable ("xing"); empty for an index past the table.
std::string_view PinyinSyllableText(TLtPinyinSyllable Syllable);
// How many distinct syllables the table holds (indices run from 0 to this, exclusive).
size_t PinyinSyllableCount();

// True for the characters the table covers (whether or not they have a reading).
inline bool IsPinyinTableChar(char32_t Ch) {
  return Ch >= 0x4E00 && Ch <= 0x9FFF;
}
