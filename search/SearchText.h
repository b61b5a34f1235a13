#pragma once
// The characters of the search: how a query is read and how text characters are told apart
// for matching (case, width) and for scoring (word starts).
#include <string>
#include <string_view>

// The query's characters as matched: bytes that are not UTF-8 are dropped (they cannot have
// been meant), control characters become spaces, apostrophes (an input method's syllable marks) are
// dropped, full-width ASCII forms become ASCII, and spaces at either end are trimmed.
std::u32string SearchQueryChars(std::string_view Query);

// Full-width ASCII forms (what an input method types in full-width mode) as ASCII; any other
// character as it is.
char32_t NarrowChar(char32_t Ch);
// The small form of a capital of the Latin (ASCII and Latin-1), Greek or Cyrillic alphabet, any
// other character as it is.
char32_t FoldCase(char32_t Ch);
// True for a capital that FoldCase changes: a query holding one matches case.
bool IsCapital(char32_t Ch);
// The unified Han characters a pinyin syllable can spell.
inline bool IsHanChar(char32_t Ch) {
  return Ch >= 0x4E00 && Ch <= 0x9FFF;
}

// Character classes for the word-start bonuses of the fuzzy score.
enum TLtCharClass { ccWhite, ccDelimiter, ccNonWord, ccLower, ccUpper, ccDigit, ccLetter, ccHan };
TLtCharClass SearchCharClass(char32_t Ch);
