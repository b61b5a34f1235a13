/*
 * Turns query bytes into the characters the matcher compares, and sorts text characters by case
 * and by word class for scoring. The order of the tests in SearchCharClass decides which class a
 * character falls in when two tests could both apply.
 */
#include "search/SearchText.h"

#include "platform/base/SysUtils.h"

std::u32string SearchQueryChars(std::string_view Query) {
  std::u32string Chars;
  for (size_t Pos = 0; Pos < Query.size();) {
    size_t Start = Pos;
    char32_t Ch = NarrowChar(Utf8Next(Query, Pos));
    // A real U+FFFD is three bytes long and is kept. Only a U+FFFD read from a single byte, one
    // that is not UTF-8, is dropped.
    if (Ch == 0xFFFD && Pos == Start + 1) continue;  // not UTF-8
    if (Ch == U'\'' || Ch == U'\u2019') continue;
    if (Ch < 0x20 || Ch == 0x7F || (Ch >= 0x80 && Ch < 0xA0)) Ch = U' ';
    Chars.push_back(Ch);
  }
  // Trimming happens after the loop, so control characters at either end, already turned into
  // spaces, are trimmed too. A query of nothing but spaces, apostrophes or bad bytes gives an
  // empty result.
  size_t First = Chars.find_first_not_of(U' ');
  if (First == std::u32string::npos) return {};
  return Chars.substr(First, Chars.find_last_not_of(U' ') - First + 1);
}

char32_t NarrowChar(char32_t Ch) {
  // U+FF01..U+FF5E map one to one onto '!'..'~': full-width 'A' (U+FF21) becomes 0xFF21 - 0xFF01 +
  // 0x21 = 0x41.
  if (Ch >= 0xFF01 && Ch <= 0xFF5E) return Ch - 0xFF01 + 0x21;
  if (Ch == 0x3000) return U' ';  // the ideographic space
  return Ch;
}

bool IsCapital(char32_t Ch) {
  return (Ch >= U'A' && Ch <= U'Z') || (Ch >= 0xC0 && Ch <= 0xDE && Ch != 0xD7) ||
         (Ch >= 0x391 && Ch <= 0x3A9 && Ch != 0x3A2) || (Ch >= 0x400 && Ch <= 0x42F);
}

char32_t FoldCase(char32_t Ch) {
  if (!IsCapital(Ch)) return Ch;
  // The Cyrillic capitals U+400..U+40F lie 0x50 below their small forms. Every other capital lies
  // 0x20 below, so U+0410 becomes U+0430.
  return Ch >= 0x400 && Ch <= 0x40F ? Ch + 0x50 : Ch + 0x20;
}

TLtCharClass SearchCharClass(char32_t Ch) {
  if (Ch >= U'a' && Ch <= U'z') return ccLower;
  if (Ch >= U'A' && Ch <= U'Z') return ccUpper;
  if (Ch >= U'0' && Ch <= U'9') return ccDigit;
  if (Ch == U' ' || Ch == U'\t' || Ch == 0x3000) return ccWhite;
  if (Ch == U'/' || Ch == U'\\' || Ch == U',' || Ch == U':' || Ch == U';' || Ch == U'|')
    return ccDelimiter;
  if (IsHanChar(Ch)) return ccHan;
  // Latin-1, Greek and Cyrillic letters are given upper and lower classes as well, so a
  // small-to-capital change in them earns the camel-case bonus.
  if (IsCapital(Ch)) return ccUpper;
  if ((Ch >= 0xDF && Ch <= 0xFF && Ch != 0xF7) || (Ch >= 0x3B1 && Ch <= 0x3C9) ||
      (Ch >= 0x430 && Ch <= 0x45F))
    return ccLower;
  // Punctuation of ASCII, Latin-1 and the CJK symbol and full-width blocks separates words.
  if (Ch < 0x80 || (Ch >= 0xA0 && Ch <= 0xBF) || Ch == 0xD7 || Ch == 0xF7 ||
      (Ch >= 0x3000 && Ch <= 0x303F) || (Ch >= 0xFF00 && Ch <= 0xFF65) ||
      (Ch >= 0x2000 && Ch <= 0x206F))
    return ccNonWord;
  // Letters of any other script fall here. The class still counts as a word character for the
  // boundary bonuses.
  return ccLetter;
}
