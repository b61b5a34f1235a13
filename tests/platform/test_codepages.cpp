#include "platform/base/CodePages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

TEST(CodePages, GbkCharactersMatchTheirGbkBytes) {
  // "常用工具" in GBK, the bytes the catalogue's default group is stored as.
  EXPECT_EQ(Utf8ToGb18030("常用工具"), "\xB3\xA3\xD3\xC3\xB9\xA4\xBE\xDF");
  EXPECT_EQ(Gb18030ToUtf8("\xB3\xA3\xD3\xC3\xB9\xA4\xBE\xDF"), "常用工具");
  EXPECT_EQ(Utf8ToGb18030("abc"), "abc");
}

TEST(CodePages, CharactersOutsideGbkSurviveTheRoundTrip) {
  // An emoji and a CJK Extension B character need GB18030's four-byte form.
  for (const char* text : {"😀", "𠀀", "岚途 ä € 𠀀 😀"}) {
    std::string gb = Utf8ToGb18030(text);
    EXPECT_NE(gb.find_first_not_of("?"), std::string::npos);
    EXPECT_EQ(Gb18030ToUtf8(gb), text);
  }
  EXPECT_EQ(Utf8ToGb18030("😀").size(), 4u);
}

TEST(CodePages, BadBytesBecomeReplacementsWithoutLosingTheRest) {
  EXPECT_EQ(Gb18030ToUtf8("a\xFF"
                          "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(Gb18030ToUtf8("a\xB3"), "a\xEF\xBF\xBD");  // truncated pair
  EXPECT_EQ(Utf8ToGb18030("a\x80"
                          "b"),
            "a?b");
}

// The fast paths must give exactly what iconv gives, byte for byte, in both directions.
TEST(CodePages, EveryTwoByteCharacterConvertsAsIconvConvertsIt) {
  int checked = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string gb{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string expected = ConvertEncoding(gb, "GB18030", "UTF-8");
      ASSERT_EQ(Gb18030ToUtf8(gb), expected) << std::hex << lead << " " << trail;
      ASSERT_EQ(Utf8ToGb18030(expected), ConvertEncoding(expected, "UTF-8", "GB18030"))
          << std::hex << lead << " " << trail;
      ++checked;
    }
  EXPECT_EQ(checked, 126 * 190);
}

TEST(CodePages, MixedTextConvertsAsIconvConvertsIt) {
  // ASCII, GBK, four-byte BMP characters (€ is two-byte, ・ and ￡ are not GBK), characters
  // outside the BMP, and bad bytes, shuffled into many orders.
  const std::vector<std::string> pieces = {"a",
                                           "<x y=\"1\"/>",
                                           "中",
                                           "岚途",
                                           "工具箱",
                                           "\xE2\x82\xAC",
                                           "\xEF\xBD\xA5",
                                           "\xF0\x9F\x98\x80",
                                           "\xF0\xA0\x80\x80",
                                           "é",
                                           "\xC3",
                                           "\xFF",
                                           " ",
                                           "&amp;"};
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    int length = 1 + static_cast<int>(next() % 12);
    for (int k = 0; k < length; ++k) text += pieces[(next() >> 8) % pieces.size()];
    const std::string gb = ConvertEncoding(text, "UTF-8", "GB18030");
    ASSERT_EQ(Utf8ToGb18030(text), gb) << text;
    ASSERT_EQ(Gb18030ToUtf8(gb), ConvertEncoding(gb, "GB18030", "UTF-8")) << text;
  }
}
