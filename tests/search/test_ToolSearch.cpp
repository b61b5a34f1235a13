#include "search/ToolSearch.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Titles(const TLtToolSearch& Search, std::string_view Query) {
  std::vector<std::string> Out;
  for (const TLtSearchHit& Hit : Search.Find(Query, 20))
    Out.push_back(Search.Entries()[Hit.Entry].Title);
  return Out;
}

TEST(ToolSearch, PinyinFindsChineseTitles) {
  TLtToolSearch Search;
  Search.SetEntries({{"计算器", "/usr/bin/calc", "系统"},
                     {"记事本", "/usr/bin/notepad", "系统"},
                     {"命令行工具", "/usr/bin/cmd", "系统"}});
  for (const char* Query : {"jsb", "jishiben", "jishib", "jsben", "ji'shi'ben"})
    EXPECT_EQ(Titles(Search, Query).at(0), "记事本") << Query;
  EXPECT_EQ(Titles(Search, "mlhgj").at(0), "命令行工具");
}

}  // namespace
