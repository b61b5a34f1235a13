// The launch history: decaying weights, the query memory, its bounds, and a text form that
// survives any key and refuses anything it did not write.
#include "search/LaunchHistory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(LaunchHistory, EachStartHalvesTheWeightsBeforeIt) {
  TLtLaunchHistory H;
  EXPECT_EQ(H.Weight("/a"), 0.0);
  H.RecordStart("", "/a");
  EXPECT_EQ(H.Weight("/a"), 1.0);
  H.RecordStart("", "/b");
  EXPECT_EQ(H.Weight("/a"), 0.5);
  EXPECT_EQ(H.Weight("/b"), 1.0);
  H.RecordStart("", "/a");
  EXPECT_EQ(H.Weight("/a"), 1.25);
  EXPECT_EQ(H.Weight("/b"), 0.5);
  for (int I = 0; I < 60; ++I) H.RecordStart("", "/a");
  EXPECT_LE(H.Weight("/a"), 2.0);
  EXPECT_GT(H.Weight("/a"), 1.999);
  EXPECT_EQ(H.Weight("/b"), std::ldexp(0.5, -60));  // faded, not yet forgotten
}

TEST(LaunchHistory, EveryPrefixOfAQueryRemembersItsTool) {
  TLtLaunchHistory H;
  H.RecordStart("Ji'sb", "/notepad");
  for (const char* Query : {"j", "ji", "jis", "jisb", "JIS", " ji'", "jisb\n"})
    EXPECT_EQ(H.Remembered(Query), "/notepad") << Query;
  for (const char* Query : {"", "jisbx", "s", "x"}) EXPECT_EQ(H.Remembered(Query), "") << Query;
  // The latest start wins the prefixes it shares; the others keep theirs.
  H.RecordStart("jx", "/calc");
  EXPECT_EQ(H.Remembered("j"), "/calc");
  EXPECT_EQ(H.Remembered("ji"), "/notepad");
  // Characters, not bytes: a Han query remembers whole characters only.
  H.RecordStart("记事", "/notepad");
  EXPECT_EQ(H.Remembered("记"), "/notepad");
  EXPECT_EQ(H.QueryCount(), 7u);  // j ji jis jisb jx 记 记事
}

TEST(LaunchHistory, StaysWithinItsBounds) {
  TLtLaunchHistory H;
  // Keys too long to be paths worth remembering, and empty ones, are not recorded.
  H.RecordStart("a", std::string(TLtLaunchHistory::MaxKeyBytes + 1, 'k'));
  H.RecordStart("a", "");
  EXPECT_TRUE(H.Empty());
  // A long query remembers its prefixes up to the limit.
  H.RecordStart(std::string(200, 'q'), "/q");
  EXPECT_EQ(H.QueryCount(), TLtLaunchHistory::MaxQueryBytes);
  EXPECT_EQ(H.Remembered(std::string(TLtLaunchHistory::MaxQueryBytes, 'q')), "/q");
  // Many tools: the least weighted (the oldest) give way.
  for (size_t I = 0; I < TLtLaunchHistory::MaxTools + 50; ++I)
    H.RecordStart("t" + std::to_string(I), "/tool" + std::to_string(I));
  EXPECT_EQ(H.ToolCount(), TLtLaunchHistory::MaxTools);
  EXPECT_EQ(H.Weight("/tool0"), 0.0);
  EXPECT_EQ(H.Weight("/q"), 0.0);
  EXPECT_GT(H.Weight("/tool50"), 0.0);
  EXPECT_EQ(H.Weight("/tool305"), 1.0);
  // Many queries: the oldest give way, the latest stay.
  EXPECT_LE(H.QueryCount(), TLtLaunchHistory::MaxQueries);
  for (int I = 0; I < 3000; ++I) H.RecordStart("query " + std::to_string(I), "/tool1");
  EXPECT_LE(H.QueryCount(), TLtLaunchHistory::MaxQueries);
  EXPECT_GE(H.QueryCount(), TLtLaunchHistory::MaxQueries / 2);
  EXPECT_EQ(H.Remembered("query 2999"), "/tool1");
  EXPECT_EQ(H.Remembered("query 29"), "/tool1");  // a prefix of the latest queries
  EXPECT_EQ(H.Remembered("query 10"), "");        // given way
  // The longest history still writes a text that reads back.
  TLtLaunchHistory Full;
  std::string Odd(TLtLaunchHistory::MaxKeyBytes - 8, '\x01');
  for (size_t I = 0; I < TLtLaunchHistory::MaxTools + 10; ++I)
    Full.RecordStart(std::string(TLtLaunchHistory::MaxQueryBytes - 4, '\\') + std::to_string(I),
                     Odd + std::to_string(I));
  std::string Text = Full.Serialize();
  EXPECT_LE(Text.size(), TLtLaunchHistory::MaxTextBytes);
  TLtLaunchHistory Back;
  ASSERT_TRUE(TLtLaunchHistory::Parse(Text, Back));
  EXPECT_EQ(Back.Serialize(), Text);
}

TEST(LaunchHistory, TextRoundTripsAnyKey) {
  TLtLaunchHistory H;
  H.RecordStart("jsb", "/usr/bin/记事本");
  H.RecordStart("a\tb", "C:\\Tools\\tab\there\nnew\\x41line");
  H.RecordStart("bad", "/opt/\xff\xfe\x01\x7f");
  H.RecordStart("jsb", "/usr/bin/记事本");
  std::string Text = H.Serialize();
  TLtLaunchHistory Back;
  ASSERT_TRUE(TLtLaunchHistory::Parse(Text, Back));
  EXPECT_EQ(Back.Serialize(), Text);
  EXPECT_EQ(Back.Weight("/usr/bin/记事本"), H.Weight("/usr/bin/记事本"));
  EXPECT_EQ(Back.Weight("C:\\Tools\\tab\there\nnew\\x41line"), 0.25);
  EXPECT_EQ(Back.Weight("/opt/\xff\xfe\x01\x7f"), 0.5);
  EXPECT_EQ(Back.Remembered("a b"), "C:\\Tools\\tab\there\nnew\\x41line");  // the tab typed
  EXPECT_EQ(Back.Remembered("js"), "/usr/bin/记事本");
  // Starts after reading go on from where the text left off.
  Back.RecordStart("x", "/opt/\xff\xfe\x01\x7f");
  H.RecordStart("x", "/opt/\xff\xfe\x01\x7f");
  EXPECT_EQ(Back.Serialize(), H.Serialize());
  // An empty history too.
  ASSERT_TRUE(TLtLaunchHistory::Parse(TLtLaunchHistory().Serialize(), Back));
  EXPECT_TRUE(Back.Empty());
}

TEST(LaunchHistory, RefusesWhatItDidNotWriteAndKeepsWhatItHad) {
  TLtLaunchHistory H;
  H.RecordStart("ab", "/a");
  H.RecordStart("c", "/c");
  const std::string Good = H.Serialize();
  ASSERT_EQ(Good,
            "lantu-launch-history 1\nstarts\t2\ntool\t0.5\t/a\ntool\t1\t/c\n"
            "query\t1\ta\t/a\nquery\t1\tab\t/a\nquery\t0\tc\t/c\nend\n");
  using enum TLtHistoryStatus;
  struct TCase {
    std::string Text;
    TLtHistoryStatus Status;
  };
  const TCase Cases[] = {
      {"", Damaged},
      {"lantu-launch-history 2\nwhatever may come\n", Newer},
      {"lantu-launch-history 99999999999999999999\n", Damaged},
      {"lantu-launch-history 0\nstarts\t0\nend\n", Damaged},
      {"something else 1\nstarts\t0\nend\n", Damaged},
      {"lantu-launch-history 1\r\nstarts\t0\r\nend\r\n", Damaged},
      {"lantu-launch-history 1\nend\n", Damaged},
      {"lantu-launch-history 1\nstarts\t-1\nend\n", Damaged},
      {"lantu-launch-history 1\nstarts\t2\ntool\tnan\t/a\nend\n", Damaged},
      {"lantu-launch-history 1\nstarts\t2\ntool\t-1\t/a\nend\n", Damaged},
      {"lantu-launch-history 1\nstarts\t2\ntool\t3\t/a\nend\n", Damaged},
      {"lantu-launch-history 1\nstarts\t2\ntool\t1\t\nend\n", Damaged},
      {"lantu-launch-history 1\nstarts\t2\ntool\t1\t/a\ntool\t1\t/a\nend\n", Damaged},
      {"lantu-launch-history 1\nstarts\t2\ntool\t1\t/a\\x4\nend\n", Damaged},
      {"lantu-launch-history 1\nstarts\t2\ntool\t1\t/a\\n\nend\n", Damaged},
      {"lantu-launch-history 1\nstarts\t2\ntool\t1\t/a\textra\nend\n", Damaged},
      {"lantu-launch-history 1\nstarts\t2\nquery\t2\ta\t/a\nend\n", Damaged},
      {"lantu-launch-history 1\nstarts\t2\nquery\t0\t\t/a\nend\n", Damaged},
      {"lantu-launch-history 1\nstarts\t2\nfuture\t1\nend\n", Damaged},
      {"lantu-launch-history 1\nstarts\t2\nend\nend\n", Damaged},
      {Good + "tool\t1\t/b\n", Damaged},  // something after the end
      {"lantu-launch-history 1\nstarts\t0\nend\n", Ok},
  };
  for (const TCase& Case : Cases) {
    TLtLaunchHistory Out = H;
    EXPECT_EQ(TLtLaunchHistory::Read(Case.Text, Out), Case.Status) << Case.Text.substr(0, 60);
    if (Case.Status != Ok) {
      EXPECT_EQ(Out.Serialize(), Good) << Case.Text.substr(0, 60);
    }
  }
  {
    TLtLaunchHistory Out = H;
    std::string Huge = Good;
    Huge.resize(100 * 1024 * 1024, 'x');
    EXPECT_EQ(TLtLaunchHistory::Read(Huge, Out), TooLarge);
    EXPECT_EQ(Out.Serialize(), Good);
  }
  // Cut anywhere, the text is refused whole.
  for (size_t Length = 0; Length < Good.size(); ++Length) {
    TLtLaunchHistory Out = H;
    EXPECT_FALSE(TLtLaunchHistory::Parse(Good.substr(0, Length), Out)) << Length;
    EXPECT_EQ(Out.Serialize(), Good);
  }
  // Too many records for the bounds is damage, not a reason to grow.
  std::string Many = "lantu-launch-history 1\nstarts\t1\n";
  for (size_t I = 0; I <= TLtLaunchHistory::MaxTools; ++I)
    Many += "tool\t1e-10\t/t" + std::to_string(I) + "\n";
  EXPECT_FALSE(TLtLaunchHistory::Parse(Many + "end\n", H));
}

}  // namespace
