#include "platform/base/Gb18030.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/CodePages.h"
#include "platform/base/SysUtils.h"

namespace {

std::string Encode(std::u32string_view text) {
  std::string out;
  for (char32_t cp : text) AppendGb18030(out, cp);
  return out;
}

std::u32string Decode(std::string_view bytes) {
  std::u32string out;
  for (size_t pos = 0; pos < bytes.size();) out += Gb18030Next(bytes, pos);
  return out;
}

}  // namespace

TEST(Gb18030, KnownCharactersInEveryForm) {
  struct Case {
    std::u32string Text;
    std::string Bytes;
  };
  const Case cases[] = {
      {U"岚途工具箱", "\xE1\xB0\xCD\xBE\xB9\xA4\xBE\xDF\xCF\xE4"},
      {U"a€é", "a\xA2\xE3\xA8\xA6"},
      {U"\u0080", "\x81\x30\x81\x30"},      // the first four-byte code
      {U"\u1E3F", "\xA8\xBC"},              // two bytes, where older tables gave four
      {U"\uE7C7", "\x81\x35\xF4\x37"},      // and the private-use character it swapped with
      {U"\U00020087", "\xFE\x51"},          // two bytes beyond U+FFFF
      {U"\uFFFD", "\x84\x31\xA4\x37"},      // the replacement character is a character too
      {U"\U0001F600", "\x94\x39\xFC\x36"},  // beyond the BMP: by formula
      {U"\U0010FFFF", "\xE3\x32\x9A\x35"},  // the last code point
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encode(c.Text), c.Bytes) << Utf32ToUtf8(c.Text);
    EXPECT_EQ(Decode(c.Bytes), c.Text) << Utf32ToUtf8(c.Text);
  }
}

TEST(Gb18030, WhatIsNoCharacterIsReplacedAndTheRestKept) {
  // A stray byte, a lead byte with a bad trail, a truncated four-byte code, a code past U+10FFFF.
  EXPECT_EQ(Decode("a\x80"
                   "b\xFF"),
            U"a\uFFFDb\uFFFD");
  EXPECT_EQ(Decode("\x81\x20x"), U"\uFFFD x");
  EXPECT_EQ(Decode("\x81\x30\x81"), U"\uFFFD0\uFFFD");
  EXPECT_EQ(Decode("\xFE\x39\xFE\x39"), U"\uFFFD9\uFFFD9");
  EXPECT_EQ(Encode(U"a\xD800\x110000"), "a??");
}

// The tables come from iconv; where iconv is there they must give exactly what it gives, for every
// code in both directions.
TEST(Gb18030, EveryCodeConvertsAsIconvConvertsIt) {
#ifdef _WIN32
  GTEST_SKIP()
      << "Windows converts with these tables themselves: iconv is what they are checked against";
#else
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string gb{static_cast<char>(lead), static_cast<char>(trail)};
      ASSERT_EQ(Utf32ToUtf8(Decode(gb)), ConvertEncoding(gb, "GB18030", "UTF-8"))
          << std::hex << lead << trail;
    }
  for (unsigned index = 0; index < 39420; ++index) {
    const std::string gb = {
        static_cast<char>(0x81 + index / 12600), static_cast<char>(0x30 + index / 1260 % 10),
        static_cast<char>(0x81 + index / 10 % 126), static_cast<char>(0x30 + index % 10)};
    ASSERT_EQ(Utf32ToUtf8(Decode(gb)), ConvertEncoding(gb, "GB18030", "UTF-8")) << index;
  }
  for (char32_t cp = 0x80; cp <= 0x10FFFF; cp += cp < 0x10000 ? 1 : 97) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    // iconv has no code for a few private-use characters: they become '?' here, once each.
    const std::string expected =
        ConvertEncoding(Utf32ToUtf8(std::u32string(1, cp)), "UTF-8", "GB18030");
    ASSERT_EQ(Encode(std::u32string(1, cp)), expected.starts_with('?') ? "?" : expected)
        << std::hex << unsigned(cp);
  }
#endif
}
