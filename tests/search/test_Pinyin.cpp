// The pinyin table: readings of characters users type most, and the committed table being
// exactly what the generator makes of the Unicode data.
#include "search/Pinyin.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The generator is built where the Unicode data is read: on POSIX systems.
#ifdef LT_PINYIN_GENERATOR
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace {

std::vector<std::string> Readings(char32_t Ch) {
  std::vector<std::string> Out;
  for (TLtPinyinSyllable S : PinyinReadings(Ch)) Out.emplace_back(PinyinSyllableText(S));
  return Out;
}

TEST(Pinyin, ReadingsMostCommonFirst) {
  struct TCase {
    char32_t Ch;
    std::vector<std::string> Expected;
  } const Cases[] = {
      {U'记', {"ji"}},
      {U'一', {"yi"}},
      {U'行', {"xing", "hang", "heng"}},
      {U'长', {"zhang", "chang"}},
      {U'女', {"nv", "ru"}},
      {U'〇', {}},  // U+3007, before the table
      {U'㐀', {}},  // extension A, not covered
      {U'A', {}},
      {0x9FFF, {}},  // in range, no reading
      {0x110000, {}},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(Readings(Case.Ch), Case.Expected) << std::hex << static_cast<unsigned>(Case.Ch);
}

TEST(Pinyin, SyllablesAreSortedAndPlain) {
  ASSERT_GT(PinyinSyllableCount(), 400u);
  for (size_t S = 0; S < PinyinSyllableCount(); ++S) {
    std::string_view Text = PinyinSyllableText(static_cast<TLtPinyinSyllable>(S));
    ASSERT_FALSE(Text.empty());
    EXPECT_LE(Text.size(), 6u) << Text;
    EXPECT_EQ(Text.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string_view::npos) << Text;
    if (S > 0) {
      EXPECT_LT(PinyinSyllableText(static_cast<TLtPinyinSyllable>(S - 1)), Text);
    }
  }
  EXPECT_EQ(PinyinSyllableText(static_cast<TLtPinyinSyllable>(PinyinSyllableCount())), "");
}

#ifdef LT_PINYIN_GENERATOR
// Runs the generator on the Unicode data, without a shell, its output into a file.
std::string Generate(const std::string& Source, const std::string& Output) {
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 1, Output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string Program = LT_PINYIN_GENERATOR;
  char* Argv[] = {Program.data(), const_cast<char*>(Source.c_str()), nullptr};
  pid_t Pid = 0;
  int Error = posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv, environ);
  posix_spawn_file_actions_destroy(&Actions);
  if (Error != 0) return "cannot start the generator";
  int Status = 0;
  waitpid(Pid, &Status, 0);
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) return "the generator failed";
  return "";
}

std::string ReadFile(const std::string& Name) {
  std::ifstream In(Name, std::ios::binary);
  std::ostringstream Text;
  Text << In.rdbuf();
  return Text.str();
}
#endif

TEST(Pinyin, CommittedTableIsWhatTheGeneratorMakes) {
#ifndef LT_PINYIN_GENERATOR
  GTEST_SKIP() << "the generator was not built (libbz2 missing)";
#else
  const std::string Source = "/usr/share/unicode/Unihan_Readings.txt.bz2";
  if (access(Source.c_str(), R_OK) != 0) GTEST_SKIP() << Source << " is absent (unicode-data)";
  const std::string Output = std::string(LT_BINARY_DIR) + "/search-PinyinTable.cpp";
  ASSERT_EQ(Generate(Source, Output), "");
  const std::string Generated = ReadFile(Output);
  unlink(Output.c_str());
  // A different release of the data names itself in the first line: say so, then compare.
  const std::string Committed = ReadFile(std::string(LT_SOURCE_DIR) + "/search/PinyinTable.cpp");
  EXPECT_EQ(Generated.substr(0, Generated.find('\n')), Committed.substr(0, Committed.find('\n')));
  EXPECT_TRUE(Generated == Committed) << "regenerate search/PinyinTable.cpp (see its first lines)";
#endif
}

}  // namespace
