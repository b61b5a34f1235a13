/*
 * Checks the base helpers against worked cases: rounding integer scaling, trimming, ASCII-only
 * case folding, strict decimal parsing, UTF-8 decoding with replacement characters, path
 * splitting, and file and folder checks on a temporary folder with Chinese names.
 */
#include "platform/base/SysUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/base/Classes.h"

// MulDiv computes a*b/c and rounds to nearest, with halves going away from zero: 3*1/2 = 1.5 gives
// 2 and -1.5 gives -2. 135*255 = 34425, and 34425/241 is about 142.84, which gives 143.
// 2000000000*2 overflows a 32-bit int.
TEST(MulDiv, RoundsHalvesAwayFromZero) {
  struct Case {
    int a, b, c, expected;
  } cases[] = {
      {1, 1, 2, 1},         {-1, 1, 2, -1},
      {3, 1, 2, 2},         {-3, 1, 2, -2},
      {5, 1, 3, 2},         {4, 1, 3, 1},
      {-5, 1, 3, -2},       {1, -1, 2, -1},
      {1, 1, -2, -1},       {-1, -1, -2, -1},
      {135, 255, 241, 143}, {2000000000, 2, 4, 1000000000},  // needs the 64-bit intermediate
      {7, 3, 0, -1},                                         // division by zero reports -1
  };
  // The failure message shows the operands, so the failing row can be found in the table.
  for (const Case& k : cases)
    EXPECT_EQ(MulDiv(k.a, k.b, k.c), k.expected) << k.a << "*" << k.b << "/" << k.c;
}

TEST(Trim, RemovesBlanksAndControlCharactersOnly) {
  // Spaces, tabs, CR, LF and the control bytes 0x01 and 0x1F are all stripped from both ends.
  EXPECT_EQ(Trim(" \t\r\n/usr/bin/x \x01\x1f"), "/usr/bin/x");
  EXPECT_EQ(Trim("   "), "");
  // Multi-byte UTF-8 is never cut, whatever its bytes.
  EXPECT_EQ(Trim(" 常用工具 "), "常用工具");
}

// Only ASCII letters are folded. "apple" comes before "Banana" because 'a' is compared as 'b' is,
// while raw bytes would put 'B' (66) before 'a' (97). Non-ASCII bytes such as Ä and ä stay
// distinct.
TEST(TextCompare, IgnoresAsciiCaseButNotOtherText) {
  EXPECT_TRUE(SameText("UseTreeStyle", "usetreestyle"));
  EXPECT_FALSE(SameText("abc", "abcd"));
  EXPECT_LT(CompareText("apple", "Banana"), 0);
  EXPECT_EQ(CompareText("ÄB", "ÄB"), 0);
  EXPECT_FALSE(SameText("Ä", "ä"));
}

// Any leading or trailing blank, hex prefix, trailing junk, bare sign or value outside int returns
// the default 99. 2147483648 is one past INT_MAX. The minimum is written as -2147483647 - 1
// because the literal 2147483648 does not fit an int.
TEST(StrToIntDef, AcceptsOnlyPlainDecimal) {
  struct Case {
    const char* text;
    int expected;
  } cases[] = {{"42", 42},         {"-5", -5},
               {"+7", 7},          {"", 99},
               {" 1", 99},         {"1 ", 99},
               {"0x10", 99},       {"12a", 99},
               {"-", 99},          {"2147483647", 2147483647},
               {"2147483648", 99}, {"-2147483648", -2147483647 - 1}};
  for (const Case& k : cases) EXPECT_EQ(StrToIntDef(k.text, 99), k.expected) << k.text;
  // The throwing variant reports bad text with EConvertError instead of a default.
  EXPECT_THROW(StrToInt("x"), EConvertError);
}

// Each byte of a bad sequence becomes its own U+FFFD, so the four cases yield 1, 2, 2 and 3
// replacements.
TEST(Utf8, MalformedInputDecodesToReplacementOneByteAtATime) {
  // A lone continuation byte, a truncated three-byte sequence, an overlong
  // slash and a surrogate, each followed by ASCII that must survive.
  std::u32string got = Utf8ToUtf32(
      "\x80"
      "a"
      "\xE5\xB2"
      "b"
      "\xC0\xAF"
      "c"
      "\xED\xA0\x80"
      "d");
  std::u32string want = U"\uFFFDa\uFFFD\uFFFDb\uFFFD\uFFFDc\uFFFD\uFFFD\uFFFDd";
  EXPECT_EQ(got, want);
  EXPECT_FALSE(IsValidUtf8("\xE5\xB2"));
  EXPECT_TRUE(IsValidUtf8("岚途工具箱 \xEF\xBF\xBD"));
  EXPECT_EQ(Utf32ToUtf8(Utf8ToUtf32("岚途😀")), "岚途😀");
  // Utf8Length counts code points, not bytes: two three-byte characters plus 'a' gives 3.
  EXPECT_EQ(Utf8Length("岚途a"), 3u);
}

// Backslash, slash and drive colon all split off the file name, even where backslash is no path
// delimiter. An extension is looked for only in the last component, so the dot in "a.b" is
// ignored.
TEST(Paths, FileNamePartSplitsOnEverySeparator) {
  EXPECT_EQ(ExtractFileName("C:\\Program Files\\app.exe"), "app.exe");
  EXPECT_EQ(ExtractFileName("/usr/bin/gimp"), "gimp");
  EXPECT_EQ(ExtractFileName("D:app.exe"), "app.exe");
  EXPECT_EQ(ExtractFileName("plain"), "plain");
  EXPECT_EQ(ExtractFilePath("/opt/lantu/lantu"), "/opt/lantu/");
  EXPECT_EQ(ExtractFileExt("/a.b/c.TXT"), ".TXT");
  EXPECT_EQ(ExtractFileExt("/a.b/c"), "");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp"), "/tmp/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp/"), "/tmp/");
}

// Windows takes both delimiters, and a path keeps the one it is written with.
TEST(Paths, WindowsPathsSplitOnBothDelimiters) {
#ifndef _WIN32
  GTEST_SKIP() << "on POSIX systems a backslash is part of a file name";
#else
  EXPECT_EQ(ExtractFilePath("C:\\工具\\a.exe"), "C:\\工具\\");
  EXPECT_EQ(ExtractFilePath("C:/tools/a.exe"), "C:/tools/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\tools"), "C:\\tools\\");
  // A bare drive gets a backslash added.
  EXPECT_EQ(IncludeTrailingPathDelimiter("C:"), "C:\\");
#endif
}

// Chinese names are where a system call that takes the local code page instead of Unicode fails.
TEST(Paths, FilesAndFoldersWithChineseNames) {
  // The folder is created through a u8string copy, so std::filesystem reads the bytes as UTF-8
  // whatever the narrow locale is.
  const std::string folder = testing::TempDir() + "岚途-文件夹";
  const std::string file = folder + "/工具 1.txt";
  const std::u8string folder8(folder.begin(), folder.end());
  std::filesystem::create_directories(std::filesystem::path(folder8));
  {
    TFileStream out(file, fmCreate);
    // Six bytes are the two three-byte characters, without a terminator.
    out.WriteBuffer("常用", 6);
  }
  EXPECT_EQ(ReadFileText(file), "常用");
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(DirectoryExists(file));
  EXPECT_TRUE(DirectoryExists(folder));
  EXPECT_FALSE(FileExists(folder));
  EXPECT_FALSE(FileExists(folder + "/没有.txt"));
  // An empty path is reported as missing.
  EXPECT_FALSE(FileExists(""));
  std::filesystem::remove_all(std::filesystem::path(folder8));
  EXPECT_FALSE(DirectoryExists(folder));

  // The running program itself.
  EXPECT_TRUE(FileExists(ParamStr0())) << ParamStr0();
  EXPECT_TRUE(DirectoryExists(GetCurrentDir())) << GetCurrentDir();
}
