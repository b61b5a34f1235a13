/*
 * Reads the generated table: each character's index entry holds no reading, one syllable inline,
 * or, with its top bit set, an offset into the pool, where a count precedes the syllables.
 */
#include "search/Pinyin.h"

#include <cstring>

#include "search/PinyinTable.h"

TLtPinyinReadings PinyinReadings(char32_t Ch) {
  if (!IsPinyinTableChar(Ch)) return {};
  const uint16_t* Entry = &LtPinyinTable::Index[Ch - 0x4E00];
  if (*Entry == LtPinyinTable::NoReading) return {};
  // One reading is kept in the index itself, which then serves as a list of one.
  if ((*Entry & 0x8000) == 0) return {Entry, 1};
  const uint16_t* List = LtPinyinTable::Pool + (*Entry & 0x7FFF);
  return {List + 1, List[0]};
}

std::string_view PinyinSyllableText(TLtPinyinSyllable Syllable) {
  if (Syllable >= LtPinyinTable::SyllableCount) return {};
  const char* Text = LtPinyinTable::SyllableText + LtPinyinTable::SyllableStart[Syllable];
  // A syllable's spelling ends one byte before the next syllable's start, so that byte is left
  // out.
  return {Text,
          LtPinyinTable::SyllableStart[Syllable + 1] - LtPinyinTable::SyllableStart[Syllable] - 1u};
}

size_t PinyinSyllableCount() {
  return LtPinyinTable::SyllableCount;
}
