// The ranking rules of the quick-launch box, as tables of catalogues, queries and the order or
// the scores that must come out.
#include "search/ToolSearch.h"

#include <gtest/gtest.h>

#include "search/LaunchHistory.h"

namespace {

TLtToolSearch SearchOf(const std::vector<std::string>& Titles) {
  std::vector<TLtSearchEntry> Entries;
  for (const std::string& Title : Titles) Entries.push_back({Title, "/opt/" + Title, "Tools"});
  TLtToolSearch Search;
  Search.SetEntries(std::move(Entries));
  return Search;
}

std::vector<std::string> Found(const TLtToolSearch& Search, std::string_view Query,
                               const TLtLaunchHistory* History = nullptr) {
  std::vector<std::string> Titles;
  for (const TLtSearchHit& Hit : Search.Find(Query, 50, History))
    Titles.push_back(Search.Entries()[Hit.Entry].Title);
  return Titles;
}

TLtSearchHit Only(const std::vector<TLtSearchHit>& Hits) {
  EXPECT_EQ(Hits.size(), 1u);
  return Hits.empty() ? TLtSearchHit() : Hits[0];
}

using TTitles = std::vector<std::string>;

// Each row: a catalogue (in catalogue order), a query, and the titles found, best first.
struct TOrderCase {
  const char* Rule;
  TTitles Catalogue;
  const char* Query;
  TTitles Expected;
};

const TOrderCase OrderCases[] = {
    {"tiers: exact, prefix, word starts, fuzzy",
     {"Neovim", "Visual Improved Mode", "vimdiff", "vim", "mvi"},
     "vim",
     {"vim", "vimdiff", "Visual Improved Mode", "Neovim"}},
    {"a camel-case start is a word start", {"xfooyb", "FooBar"}, "fb", {"FooBar", "xfooyb"}},
    {"a digit after letters starts a word", {"xkz2", "app2"}, "a2", {"app2"}},
    {"fuzzy: a run beats scattered letters", {"xaxxbxxc", "xxabc"}, "abc", {"xxabc", "xaxxbxxc"}},
    {"fuzzy: a short gap beats a long one", {"xaxxxxxxb", "xaxb"}, "ab", {"xaxb", "xaxxxxxxb"}},
    {"fuzzy: a word start beats a mid-word letter", {"xxab", "xx ab"}, "ab", {"xx ab", "xxab"}},
    {"ties: the shorter title first", {"ab-long", "ab-x"}, "ab", {"ab-x", "ab-long"}},
    {"ties: then the earlier match", {"y x ab", "x ab y"}, "ab", {"x ab y", "y x ab"}},
    {"ties: then catalogue order", {"ab cd", "ab cd"}, "cd", {"ab cd", "ab cd"}},
    {"nothing found", {"Firefox", "Chrome"}, "zq", {}},
    // Pinyin: the whole syllable or its start, each reading, each Han character a word.
    {"jsb", {"计算器", "记事本", "命令行工具"}, "jsb", {"记事本"}},
    {"jishiben", {"计算器", "记事本", "命令行工具"}, "jishiben", {"记事本"}},
    {"jishib", {"计算器", "记事本", "命令行工具"}, "jishib", {"记事本"}},
    {"jsben", {"计算器", "记事本", "命令行工具"}, "jsben", {"记事本"}},
    {"a syllable on its way", {"计算器", "记事本"}, "jishibe", {"记事本"}},
    {"apostrophes ignored", {"计算器", "记事本"}, "ji'shi'ben", {"记事本"}},
    {"mlhgj", {"计算器", "记事本", "命令行工具"}, "mlhgj", {"命令行工具"}},
    {"行 as hang", {"银行", "行走"}, "yh", {"银行"}},
    {"行 as xing", {"银行", "行走"}, "xz", {"行走"}},
    {"长 as zhang", {"长城", "校长"}, "xiaozhang", {"校长"}},
    {"长 as chang", {"长城", "校长"}, "cc", {"长城"}},
    {"zh as an initial", {"长城", "校长"}, "xzh", {"校长"}},
    {"Han typed as Han", {"记事本", "命令行工具"}, "行", {"命令行工具"}},
    {"mixed Han and Latin", {"QQ音乐", "网易云音乐"}, "qqyy", {"QQ音乐"}},
    {"pinyin exact before Latin prefix",
     {"JSBeautifier", "记事本"},
     "jsb",
     {"记事本", "JSBeautifier"}},
    {"full-width letters", {"记事本", "Notepad"}, "ｎｏｔｅ", {"Notepad"}},
    {"full-width title", {"ＡＢＣ工具"}, "abc", {"ＡＢＣ工具"}},
    // Smart case.
    {"lower case matches either case",
     {"firefox", "FireFox", "FIREFOX"},
     "ff",
     {"FireFox", "firefox", "FIREFOX"}},
    {"a capital matches case", {"firefox", "FireFox", "FIREFOX"}, "FF", {"FireFox", "FIREFOX"}},
    {"a capital anywhere turns case on", {"foofar", "fooFar"}, "fF", {"fooFar"}},
    {"pinyin ignores case", {"记事本"}, "JSB", {"记事本"}},
    {"Cyrillic folds too", {"Проводник", "Браузер"}, "пров", {"Проводник"}},
    // Scripts the table does not cover match as themselves.
    {"Hangul", {"메모장", "계산기"}, "메모", {"메모장"}},
    {"Han outside U+4E00..U+9FFF", {"㐀工具", "工具"}, "㐀", {"㐀工具"}},
    {"emoji", {"🚀 Launch", "Rocket"}, "🚀", {"🚀 Launch"}},
};

TEST(ToolSearch, OrdersByTierScoreAndTies) {
  for (const TOrderCase& Case : OrderCases)
    EXPECT_EQ(Found(SearchOf(Case.Catalogue), Case.Query), Case.Expected) << Case.Rule;
}

// The scores of the fuzzy-finder scheme, worked out by hand from its rules: a match 16, a gap
// -3 to open and -1 to extend, 10 at a start after a space (and at the text's start), 9 after a
// delimiter, 8 after punctuation and for a Han character, 7 at a camel-case or digit start,
// a run carrying its first bonus (at least 4), the first query character's bonus doubled.
struct TScoreCase {
  const char* Title;
  const char* Query;
  int Tier;
  int Score;
};

const TScoreCase ScoreCases[] = {
    {"a", "a", stExact, 16 + 2 * 10},
    {"ab", "ab", stExact, (16 + 2 * 10) + (16 + 10)},
    {"a b", "ab", stWordStarts, (16 + 2 * 10) - 3 + (16 + 10)},
    {"axxb", "ab", stFuzzy, (16 + 2 * 10) - 3 - 1 + 16},
    {"fooBar", "fb", stWordStarts, (16 + 2 * 10) - 3 - 1 + (16 + 7)},
    {"a1", "a1", stExact, (16 + 2 * 10) + (16 + 10)},
    {"xa/b", "b", stWordStarts, 16 + 2 * 9},
    {"x-b", "b", stWordStarts, 16 + 2 * 8},
    {"xab", "ab", stFuzzy, 16 + (16 + 4)},
    {"记", "ji", stExact, 2 * 16 + 2 * 10 + 10},
    {"记事本", "jsb", stExact, (16 + 2 * 10) + (16 + 10) + (16 + 10)},
    {"x记", "j", stWordStarts, 16 + 2 * 8},
    // Stopping inside a syllable after its initial costs as much as opening a gap.
    {"行", "xin", stPrefix, 3 * 16 + 2 * 10 + 2 * 10 - 3},
};

TEST(ToolSearch, ScoresLikeTheFuzzyFinderScheme) {
  for (const TScoreCase& Case : ScoreCases) {
    TLtToolSearch Search;
    Search.SetEntries({{Case.Title, "/opt/other", "Group"}});
    TLtSearchHit Hit = Only(Search.Find(Case.Query, 10));
    EXPECT_EQ(Hit.Tier, Case.Tier) << Case.Title << " / " << Case.Query;
    EXPECT_EQ(Hit.Score, Case.Score) << Case.Title << " / " << Case.Query;
  }
}

TEST(ToolSearch, MatchesFileNameAndGroupAfterTheTitle) {
  TLtToolSearch Search;
  Search.SetEntries({{"zz", "/usr/bin/foo", "Misc"},
                     {"foo", "/usr/bin/zz", "Misc"},
                     {"Editor", "/usr/bin/ed", "foo"},
                     {"Other", "C:\\Tools\\bar.exe", "Misc"}});
  std::vector<TLtSearchHit> Hits = Search.Find("foo", 10);
  ASSERT_EQ(Hits.size(), 3u);
  // All three exact with equal scores: the title before the file name before the group, even
  // though the file name's tool has the shorter title and comes first in the catalogue.
  EXPECT_EQ(Hits[0].Entry, 1u);
  EXPECT_EQ(Hits[0].Field, sfTitle);
  EXPECT_EQ(Hits[0].TitleMatch, (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(Hits[1].Entry, 0u);
  EXPECT_EQ(Hits[1].Field, sfFileName);
  EXPECT_TRUE(Hits[1].TitleMatch.empty());
  EXPECT_EQ(Hits[1].PathMatch, (std::vector<size_t>{9, 10, 11}));  // within the whole path
  EXPECT_EQ(Hits[2].Entry, 2u);
  EXPECT_EQ(Hits[2].Field, sfGroup);
  // A Windows path's file name is its last part too.
  EXPECT_EQ(Only(Search.Find("bar.exe", 10)).PathMatch,
            (std::vector<size_t>{9, 10, 11, 12, 13, 14, 15}));
}

TEST(ToolSearch, ReportsMatchedCharactersAsByteOffsets) {
  TLtToolSearch Search;
  Search.SetEntries({{"命令行工具", "/a", ""}, {"Go 记事本 Pro", "/b", ""}});
  EXPECT_EQ(Only(Search.Find("mlhgj", 10)).TitleMatch, (std::vector<size_t>{0, 3, 6, 9, 12}));
  EXPECT_EQ(Only(Search.Find("jsbpro", 10)).TitleMatch, (std::vector<size_t>{3, 6, 9, 13, 14, 15}));
  // A syllable typed whole still marks its one character.
  EXPECT_EQ(Only(Search.Find("jishiben", 10)).TitleMatch, (std::vector<size_t>{3, 6, 9}));
}

TEST(ToolSearch, LimitsTheHits) {
  TLtToolSearch Search = SearchOf({"a1", "a2", "a3", "a4"});
  EXPECT_EQ(Search.Find("a", 2).size(), 2u);
  EXPECT_EQ(Search.Find("a", 0).size(), 0u);
  EXPECT_EQ(Found(Search, "a"), (TTitles{"a1", "a2", "a3", "a4"}));
}

TEST(ToolSearch, HistoryReordersOnlyNearEqualMatches) {
  // Equal prefix matches: the tool started after typing "n" comes first.
  TLtToolSearch Search = SearchOf({"Nmap", "Nano", "Notepad"});
  TLtLaunchHistory History;
  History.RecordStart("no", "/opt/Notepad");
  EXPECT_EQ(Found(Search, "n", &History), (TTitles{"Notepad", "Nmap", "Nano"}));
  EXPECT_EQ(Found(Search, "N", &History).front(), "Notepad");  // remembered whatever the case
  // Weight alone, without the query: the tool started more often and more lately first.
  TLtLaunchHistory Often;
  Often.RecordStart("x", "/opt/Nmap");
  Often.RecordStart("x", "/opt/Nano");
  Often.RecordStart("x", "/opt/Nano");
  EXPECT_EQ(Found(Search, "n", &Often), (TTitles{"Nano", "Nmap", "Notepad"}));

  // Never into a better tier: an exact match stays ahead of a fuzzy one started every day.
  TLtToolSearch Tiers = SearchOf({"xaxd", "ad"});
  TLtLaunchHistory Fuzzy;
  for (int I = 0; I < 20; ++I) Fuzzy.RecordStart("ad", "/opt/xaxd");
  EXPECT_EQ(Found(Tiers, "ad", &Fuzzy), (TTitles{"ad", "xaxd"}));

  // Within a tier, a clearly better match stays ahead (here by 19 points)...
  TLtToolSearch Fuzzies = SearchOf({"xaceq", "xabcqqqqqqe"});
  TLtLaunchHistory Weak;
  for (int I = 0; I < 20; ++I) Weak.RecordStart("ace", "/opt/xabcqqqqqqe");
  EXPECT_EQ(Found(Fuzzies, "ace", &Weak), (TTitles{"xaceq", "xabcqqqqqqe"}));
  // ...but a nearly equal one (8 points) gives way.
  TLtToolSearch Near = SearchOf({"xa-c", "xabc"});
  TLtLaunchHistory Started;
  Started.RecordStart("ac", "/opt/xabc");
  EXPECT_EQ(Found(Near, "ac"), (TTitles{"xa-c", "xabc"}));
  EXPECT_EQ(Found(Near, "ac", &Started), (TTitles{"xabc", "xa-c"}));
}

TEST(ToolSearch, EmptyQueryListsWhatTheUserStarts) {
  TLtToolSearch Search = SearchOf({"Nmap", "Nano", "Notepad"});
  EXPECT_EQ(Search.Find("", 10).size(), 0u);  // without a history, nothing
  TLtLaunchHistory History;
  History.RecordStart("x", "/opt/Notepad");
  History.RecordStart("x", "/opt/Nmap");
  History.RecordStart("x", "/opt/gone");  // no longer in the catalogue
  EXPECT_EQ(Found(Search, "", &History), (TTitles{"Nmap", "Notepad"}));
  EXPECT_EQ(Found(Search, " ' ", &History), (TTitles{"Nmap", "Notepad"}));
}

TEST(ToolSearch, BadInputIsAnsweredQuietly) {
  std::string Long300(300, 'a');
  TLtToolSearch Search;
  Search.SetEntries({{"记事本", "/usr/bin/notepad", "系统"},
                     {Long300, "/opt/long", ""},
                     {"bad\xff\xfe title", "/opt/\xc3", "\xe4\xb8"},
                     {"", "", ""}});
  // Control characters and bytes that are not UTF-8 in the query.
  EXPECT_EQ(Found(Search, "jsb\n"), (TTitles{"记事本"}));
  EXPECT_EQ(Found(Search, "\tj\xff\xc0sb"), (TTitles{"记事本"}));
  EXPECT_EQ(Found(Search, "\x01\x7f"), TTitles{});
  EXPECT_EQ(Only(Search.Find("title", 10)).TitleMatch, (std::vector<size_t>{6, 7, 8, 9, 10}));
  // A long query is matched as plain text against the start of a text; a pasted page finds
  // nothing and takes no longer than a scan.
  std::string Long100(100, 'a');
  EXPECT_EQ(Only(Search.Find(Long100, 10)).Tier, stPrefix);
  EXPECT_EQ(Search.Find(std::string(10000, 'a'), 10).size(), 0u);
  std::string Page;
  for (int I = 0; I < 1000; ++I) Page += "jsb记事本\x01\xff";
  EXPECT_EQ(Search.Find(Page, 10).size(), 0u);
  // No tools at all.
  TLtToolSearch Empty;
  TLtLaunchHistory History;
  History.RecordStart("jsb", "/usr/bin/notepad");
  EXPECT_EQ(Empty.Find("jsb", 10, &History).size(), 0u);
  EXPECT_EQ(Empty.Find("", 10, &History).size(), 0u);
  Empty.SetEntries({});
  EXPECT_EQ(Empty.Find("a", 10).size(), 0u);
}

}  // namespace
