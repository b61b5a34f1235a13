// The uri-list a file manager hands over with dragged files.
#include <gtest/gtest.h>

#include "platform/os/UriList.h"

namespace {

// One table row: input text, expected accepted paths in order, and expected refused URIs.
struct TCase {
  const char* Name;
  std::string Text;
  std::vector<std::string> Paths;
  std::vector<std::string> RefusedUris;  // as shown to the user
};

// "mybox" is the local host name, matched without regard to case. Percent-escapes decode to raw
// bytes and are kept even when they are not UTF-8, while NUL, broken escapes, foreign hosts and
// other schemes are refused. In a refused URI as shown, NUL and control bytes become '?' and
// invalid UTF-8 becomes U+FFFD.
TEST(UriList, ParsesTheTable) {
  const TCase cases[] = {
      {"one file, LF", "file:///usr/bin/xterm\n", {"/usr/bin/xterm"}, {}},
      {"CRLF, two files", "file:///a\r\nfile:///b\r\n", {"/a", "/b"}, {}},
      {"no final line end", "file:///a", {"/a"}, {}},
      {"comments and blank lines", "# from the file manager\r\n\r\nfile:///a\n\n#x\n", {"/a"}, {}},
      {"localhost", "file://localhost/etc/hosts\n", {"/etc/hosts"}, {}},
      {"this host, any case", "file://MyBox/etc/hosts\n", {"/etc/hosts"}, {}},
      {"scheme in capitals", "FILE:///a\n", {"/a"}, {}},
      {"single slash form", "file:/tmp/x\n", {"/tmp/x"}, {}},
      {"percent-escapes are UTF-8 bytes", "file:///tmp/%E5%B2%9A%20a%25b\n", {"/tmp/岚 a%b"}, {}},
      {"escape of a newline", "file:///tmp/a%0Ab\n", {"/tmp/a\nb"}, {}},
      {"invalid UTF-8 stays bytes", "file:///tmp/%FF%FE\n", {"/tmp/\xFF\xFE"}, {}},
      {"NUL refused", "file:///tmp/a%00b\n", {}, {"file:///tmp/a%00b"}},
      {"raw NUL refused", std::string("file:///a\0b\n", 12), {}, {"file:///a?b"}},
      {"broken escape refused", "file:///tmp/a%4\n", {}, {"file:///tmp/a%4"}},
      {"bad hex refused", "file:///tmp/%zz\n", {}, {"file:///tmp/%zz"}},
      {"other host refused", "file://server/share/a\n", {}, {"file://server/share/a"}},
      {"other scheme refused",
       "https://example.com/a\nsmb://x/y\n",
       {},
       {"https://example.com/a", "smb://x/y"}},
      {"no scheme refused", "/tmp/a\n", {}, {"/tmp/a"}},
      {"host without path refused", "file://localhost\n", {}, {"file://localhost"}},
      {"refused among accepted, order kept",
       "file:///a\nhttp://x/\nfile:///b\n",
       {"/a", "/b"},
       {"http://x/"}},
      {"raw control bytes shown harmlessly",
       "ftp://a\x01\xFF"
       "b\n",
       {},
       {"ftp://a?\xEF\xBF\xBD"
        "b"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLtUriList list = LtParseUriList(c.Text, "mybox");
    EXPECT_EQ(list.Paths, c.Paths);
    std::vector<std::string> refused;
    for (const TLtUriRefusal& r : list.Refused) {
      refused.push_back(r.Uri);
      // Each refusal carries a non-empty reason.
      EXPECT_FALSE(r.Reason.empty());
    }
    EXPECT_EQ(refused, c.RefusedUris);
  }
}

// A foreign host, a foreign scheme and a NUL get three different reasons, listed in input order.
TEST(UriList, ReasonsTellTheCasesApart) {
  TLtUriList list = LtParseUriList("file://far/a\nhttp://x/a\nfile:///a%00\n", "mybox");
  ASSERT_EQ(list.Refused.size(), 3u);
  EXPECT_EQ(list.Refused[0].Reason, "不能加入其他计算机上的文件");
  EXPECT_EQ(list.Refused[1].Reason, "只能加入本机的文件或文件夹");
  EXPECT_EQ(list.Refused[2].Reason, "文件名中含有空字符");
}

// With an empty host name, only "localhost" counts as this machine, so "mybox" is refused.
TEST(UriList, WithoutAHostNameOnlyLocalhostCounts) {
  TLtUriList list = LtParseUriList("file://mybox/a\nfile://localhost/b\n", "");
  EXPECT_EQ(list.Paths, std::vector<std::string>{"/b"});
  EXPECT_EQ(list.Refused.size(), 1u);
}

// Ten thousand CRLF-terminated lines keep their order from first to last.
TEST(UriList, TenThousandFilesInOrder) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "file:///tmp/f" + std::to_string(i) + "\r\n";
  TLtUriList list = LtParseUriList(text, "mybox");
  ASSERT_EQ(list.Paths.size(), 10000u);
  EXPECT_EQ(list.Paths.front(), "/tmp/f0");
  EXPECT_EQ(list.Paths.back(), "/tmp/f9999");
}

// Text is cut to the limit and an ellipsis is added, text within the limit is kept whole, and a
// newline is shown as '?'.
TEST(UriList, PrintableTextIsCut) {
  EXPECT_EQ(LtPrintableText("abcdef", 3), "abc…");
  EXPECT_EQ(LtPrintableText("岚途", 80), "岚途");
  EXPECT_EQ(LtPrintableText("a\nb", 80), "a?b");
}

}  // namespace
