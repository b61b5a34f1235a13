#include "platform/base/WideText.h"

#include <gtest/gtest.h>

#include <string>

TEST(WideText, TextRoundTripsThroughTheSystemsWideStrings) {
  for (const char* text : {"", "abc", "岚途工具箱", "C:\\工具\\a b.exe", "😀 𠀀"}) {
    const std::wstring wide = Utf8ToWide(text);
    EXPECT_EQ(WideToUtf8(wide), text);
  }
  EXPECT_EQ(Utf8ToWide("岚途"), L"岚途");
  // Beyond U+FFFF: a surrogate pair where wchar_t is 16 bits, one unit where it is 32.
  EXPECT_EQ(Utf8ToWide("😀").size(), sizeof(wchar_t) == 2 ? 2u : 1u);
}

TEST(WideText, BrokenInputBecomesReplacementCharacters) {
  EXPECT_EQ(Utf8ToWide("a\xFF"
                       "b"),
            L"a\uFFFDb");
  // A lone surrogate (which Windows file names may hold) comes out as U+FFFD, never as bytes that
  // are no UTF-8.
  EXPECT_EQ(WideToUtf8(std::wstring{L'a', static_cast<wchar_t>(0xD800), L'b'}), "a\uFFFDb");
  EXPECT_EQ(WideToUtf8(std::wstring{static_cast<wchar_t>(0xDC00)}), "\uFFFD");
}
