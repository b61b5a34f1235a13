#include "platform/base/CodePages.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(Gb18030ToUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(Gb18030ToUtf8("a\xB3"), "a\xEF\xBF\xBD");  // truncated pair
  EXPECT_EQ(Utf8ToGb18030("a\x80" "b"), "a?b");
}
