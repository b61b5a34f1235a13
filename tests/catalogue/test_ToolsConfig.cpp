/*
 * Tests the tool-catalogue layer over the XML document: the default file, adding tools, reading
 * the tree-style flag and the HSV scheme with their limits, and group titles. It also covers the
 * two views of a tool and the record that tree items and bar texts share. Further tests check tool
 * validity, where the catalogue file is placed, and start-up load-or-create. Documents are built
 * in memory with Parse. OneTool wraps attributes as root, Pages, ToolNode, so that
 * Elements(0)->Elements(0) reaches the tool.
 */
#include "catalogue/ToolsConfig.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include <gtest/gtest.h>

#include "platform/base/SysUtils.h"
#include "tests/support/TempFiles.h"

namespace {

// This is the declaration the document writes when none was read.
const std::string Decl = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n";

// Malformed text throws ELtXmlError out of the calling test.
std::unique_ptr<TLtXmlDocument> Parse(const std::string& Text) {
  auto Doc = std::make_unique<TLtXmlDocument>();
  Doc->LoadFromBytes(Text, "mem");
  return Doc;
}

// The first tool of the first group of a catalogue holding one tool element.
std::unique_ptr<TLtXmlDocument> OneTool(const std::string& ToolAttributes) {
  return Parse("<LtToolsConfig><Pages><ToolNode " + ToolAttributes + "/></Pages></LtToolsConfig>");
}

}  // namespace

TEST(ToolsConfig, DefaultFileBytes) {
  // The braces are H, S, V in that order. The default catalogue has tree style on and one titled
  // group with no tools.
  auto Doc = CreateDefaultConfig({210, 40, 180});
  EXPECT_EQ(Doc->SaveToBytes(),
            Decl +
                "<LtToolsConfig UseTreeStyle=\"True\" H=\"210\" S=\"40\" V=\"180\">"
                "<Pages Caption=\"\xB3\xA3\xD3\xC3\xB9\xA4\xBE\xDF\"/></LtToolsConfig>\n");
}

TEST(ToolsConfig, GroupWithToolsBytes) {
  auto Doc = CreateDefaultConfig({0, 0, 146});
  TLtXmlElement* Group = Doc->Root()->Elements(0);
  // Each tool gets Caption, FileName, WorkDir and Paramstr in that order. Empty values are still
  // written, and quotes and ampersands are escaped.
  AddTool(Group, "Edit \"it\"", "/usr/bin/vi", "/tmp", "");
  AddTool(Group, "R&D", "/opt/r d/run", "", "-x 1");
  EXPECT_EQ(
      Doc->SaveToBytes(),
      Decl +
          "<LtToolsConfig UseTreeStyle=\"True\" H=\"0\" S=\"0\" V=\"146\">"
          "<Pages Caption=\"\xB3\xA3\xD3\xC3\xB9\xA4\xBE\xDF\">"
          "<ToolNode Caption=\"Edit &quot;it&quot;\" FileName=\"/usr/bin/vi\" WorkDir=\"/tmp\" "
          "Paramstr=\"\"/>"
          "<ToolNode Caption=\"R&amp;D\" FileName=\"/opt/r d/run\" WorkDir=\"\" Paramstr=\"-x 1\"/>"
          "</Pages></LtToolsConfig>\n");
}

TEST(ToolsConfig, RootSettings) {
  struct Case {
    std::string Attributes;
    bool Tree;
    TColorScheme Scheme;
  } Cases[] = {
      {"UseTreeStyle=\"True\" H=\"10\" S=\"20\" V=\"200\"", true, {10, 20, 200}},
      {"UseTreeStyle=\"no\"", false, {0, 0, 146}},  // missing H/S/V: 0, V clamped up
      {"UseTreeStyle=\"False\" H=\"400\" S=\"-5\" V=\"0\"", false, {359, 0, 146}},
      {"UseTreeStyle=\"1\" H=\"359\" S=\"256\" V=\"251\"", true, {359, 255, 250}},
      {"UseTreeStyle=\"\" H=\"-1\" S=\"250\" V=\"146\"", true, {0, 250, 146}},
      {"usetreestyle=\"n\" h=\"x\" s=\"1.5\" v=\" 200\"", false, {0, 0, 146}},
  };
  // From the cases, H is limited to 0..359, S to 0..255 and V to 146..250. A missing or
  // non-decimal value reads as 0 and is then clamped, so a missing V gives 146. An empty
  // UseTreeStyle falls back to true.
  for (const Case& C : Cases) {
    auto Doc = Parse("<LtToolsConfig " + C.Attributes + "></LtToolsConfig>");
    EXPECT_EQ(ReadUseTreeStyle(Doc->Root()), C.Tree) << C.Attributes;
    TColorScheme S = ReadColorScheme(Doc->Root());
    EXPECT_EQ(S.Hue, C.Scheme.Hue) << C.Attributes;
    EXPECT_EQ(S.Saturation, C.Scheme.Saturation) << C.Attributes;
    EXPECT_EQ(S.Brightness, C.Scheme.Brightness) << C.Attributes;
  }
}

// The saturation bar shows 255 - S; every position the bar can take survives
// a store and a read back, and stored values out of the bar's reach land on
// its nearest end.
TEST(ToolsConfig, SaturationBarRoundTrip) {
  // The position is 255 - S, limited to the bar's 0..250. For example, S=0 gives 255, then 250.
  // S=256 is first clamped to 255 and so gives 0.
  struct Case {
    int Saturation, Position;
  } Cases[] = {{255, 0}, {5, 250}, {0, 250}, {128, 127}, {256, 0}, {-3, 250}};
  for (const Case& C : Cases)
    EXPECT_EQ(SaturationToBarPosition(C.Saturation), C.Position) << C.Saturation;
  // Every bar position must give a saturation already in range that maps back to the same
  // position.
  for (int Position = 0; Position <= kSaturationBarMax; ++Position) {
    const int Stored = BarPositionToSaturation(Position);
    ASSERT_EQ(Stored, ClampSaturation(Stored)) << Position;
    EXPECT_EQ(SaturationToBarPosition(Stored), Position);
  }
  // Positions outside the bar are clamped first: -10 acts as 0 and gives 255, and 300 acts as 250
  // and gives 5.
  EXPECT_EQ(BarPositionToSaturation(-10), 255);
  EXPECT_EQ(BarPositionToSaturation(300), 5);
}

TEST(ToolsConfig, EmptyRootIsAnEmptyCatalogue) {
  auto Doc = Parse(Decl + "<LtToolsConfig UseTreeStyle=\"True\"></LtToolsConfig>\n");
  EXPECT_EQ(Doc->Root()->ElementCount(), 0);
}

TEST(ToolsConfig, GroupTitles) {
  auto Doc = Parse(
      "<LtToolsConfig><Pages Caption=\" a \"/><Pages/><Pages Caption=\"\"/><Other caption=\"b\"/>"
      "</LtToolsConfig>");
  const TLtXmlElement* R = Doc->Root();
  // The caption is kept untrimmed. A missing or empty caption gives the fixed untitled text, and
  // the element's name is not checked.
  EXPECT_EQ(GroupTitle(R->Elements(0)), " a ");
  EXPECT_EQ(GroupTitle(R->Elements(1)), "无标题");
  EXPECT_EQ(GroupTitle(R->Elements(2)), "无标题");
  EXPECT_EQ(GroupTitle(R->Elements(3)), "b");  // element names are not checked
}

// How the main window and the settings dialog see one tool element.
TEST(ToolsConfig, ToolValues) {
  struct Case {
    std::string Attributes;
    std::string Path, Title;              // main window
    std::string ConfigPath, ConfigTitle;  // settings dialog
  } Cases[] = {
      {"Caption=\"Editor\" FileName=\"/usr/bin/vi\"", "/usr/bin/vi", "Editor", "/usr/bin/vi",
       "Editor"},
      {"Caption=\"  Editor \t\" FileName=\"  /usr/bin/vi\n\"", "/usr/bin/vi", "Editor",
       "  /usr/bin/vi\n", "  Editor \t"},
      {"Caption=\"   \" FileName=\"/usr/bin/vi\"", "/usr/bin/vi", "vi", "/usr/bin/vi", "   "},
      {"Caption=\"\" FileName=\"C:\\Tools\\a.exe\"", "C:\\Tools\\a.exe", "a.exe",
       "C:\\Tools\\a.exe", "a.exe"},
      {"FileName=\"D:a.exe\"", "D:a.exe", "a.exe", "D:a.exe", "a.exe"},
      {"Caption=\"t\"", "未知信息", "t", "UnKnown", "t"},
      {"", "未知信息", "未知信息", "UnKnown", "UnKnown"},
      {"FileName=\"\"", "未知信息", "未知信息", "UnKnown", "UnKnown"},
      {"caption=\"x\" filename=\"/a/b\"", "/a/b", "x", "/a/b", "x"},
      {"FileName=\"/usr/lib/\"", "/usr/lib/", "/usr/lib/", "/usr/lib/", ""},
      // An empty caption stands for the file-name part trimmed; a missing one for it as it is.
      {"Caption=\"\" FileName=\"/opt/ x\"", "/opt/ x", "x", "/opt/ x", " x"},
      {"FileName=\"/opt/ x\"", "/opt/ x", " x", "/opt/ x", " x"},
  };
  // The main-window view trims and falls back to the file-name part when the caption is blank. The
  // dialog view keeps the raw text and falls back only for an empty caption. For Caption="   ",
  // the title is "vi" in the window but "   " in the dialog.
  for (const Case& C : Cases) {
    auto Doc = OneTool(C.Attributes);
    const TLtXmlElement* Tool = Doc->Root()->Elements(0)->Elements(0);
    EXPECT_EQ(ToolPath(Tool), C.Path) << C.Attributes;
    EXPECT_EQ(ToolTitle(Tool), C.Title) << C.Attributes;
    EXPECT_EQ(ConfigToolPath(Tool), C.ConfigPath) << C.Attributes;
    EXPECT_EQ(ConfigToolTitle(Tool), C.ConfigTitle) << C.Attributes;
  }
}

// One record per tool: the tree keeps it as its work item, the bar as a title and three texts,
// and both give back the same record. The path is trimmed, the directory and parameters raw.
TEST(ToolsConfig, ToolRecordIsTheSameInBothShapes) {
  struct Case {
    const char* Attributes;
    TToolRecord Expected;
  } Cases[] = {
      {"Caption=\" Ls \" FileName=\" /bin/ls \" WorkDir=\" /tmp \" Paramstr=\" ls -l \"",
       {"Ls", "/bin/ls", " /tmp ", " ls -l "}},
      {"", {"未知信息", "未知信息", "", ""}},
  };
  for (const Case& C : Cases) {
    auto Doc = OneTool(C.Attributes);
    const TLtXmlElement* Tool = Doc->Root()->Elements(0)->Elements(0);
    EXPECT_EQ(ReadToolRecord(Tool), C.Expected) << C.Attributes;
    // The work item is owned here and is read as a TToolRecord, so the tree's copy can be compared
    // field by field.
    std::unique_ptr<TWorkItem> Item(NewWorkItem(Tool));
    EXPECT_EQ(static_cast<const TToolRecord&>(*Item), C.Expected) << C.Attributes;
    TStringList Texts;
    // The stale entry checks that ToolToTexts replaces the list rather than appending to it.
    Texts.Add("left over");
    ToolToTexts(C.Expected, &Texts);
    ASSERT_EQ(Texts.Count(), 3);
    EXPECT_EQ(Texts.Strings(0), C.Expected.FileName);
    // The title travels apart from the three texts, and they must join back into the same record.
    EXPECT_EQ(ToolFromTexts(C.Expected.Title, &Texts), C.Expected) << C.Attributes;
  }
  // A list item with fewer texts (filled by hand) reads the missing ones as empty.
  TStringList One;
  One.Add("/bin/true");
  EXPECT_EQ(ToolFromTexts("t", &One), (TToolRecord{"t", "/bin/true", "", ""}));
}

TEST(ToolsConfig, ValidMeansAFileExistsAtThePath) {
  TTempDir Dir;
  WriteWholeFile(Dir / "tool", "x");
  // Only an existing non-directory passes, and the unknown-path text never does.
  EXPECT_TRUE(ToolValid(Dir / "tool"));
  EXPECT_FALSE(ToolValid(Dir / "missing"));
  EXPECT_FALSE(ToolValid(Dir.Path()));  // a directory is no program
  EXPECT_FALSE(ToolValid("未知信息"));
}

// One check for a whole build answers as ToolValid does path by path, also
// once a folder has been found missing or found to be a file.
TEST(ToolsConfig, ValidityOfManyToolsAgreesWithToolValid) {
  TTempDir Dir;
  ASSERT_EQ(mkdir((Dir / "bin").c_str(), 0755), 0);
  WriteWholeFile(Dir / "bin/a", "x");
  WriteWholeFile(Dir / "plain", "x");
  const std::string Paths[] = {
      Dir / "bin/a",   Dir / "bin/b", Dir / "gone/a", Dir / "gone/b",       Dir / "plain/a",
      Dir / "plain",   Dir / "bin",   Dir / "bin/",   Dir / "bin/../plain", "/",
      "relative-tool", "未知信息",    Dir / "gone/a", Dir / "bin/a",
  };
  TToolValidity Valid;
  // The last two paths repeat earlier ones, and plain/a treats a file as a folder. Both views must
  // still agree on each.
  for (const std::string& P : Paths) EXPECT_EQ(Valid(P), ToolValid(P)) << P;
  EXPECT_TRUE(Valid(Dir / "bin/a"));
  EXPECT_TRUE(Valid(Dir / "bin/../plain"));
}

TEST(ToolsConfig, TitleWithSpecialCharactersRoundTrips) {
  TTempDir Dir;
  const std::string File = Dir / "ToolsConfig.dat";
  auto Doc = CreateDefaultConfig({1, 2, 150});
  AddTool(Doc->Root()->Elements(0), "A & \"B\" <岚途>", "/bin/true", "", "");
  SaveConfig(*Doc, File);
  const std::string Bytes = ReadWholeFile(File);
  EXPECT_NE(Bytes.find("Caption=\"A &amp; &quot;B&quot; &lt;\xE1\xB0\xCD\xBE&gt;\""),
            std::string::npos);

  TLtXmlDocument Back;
  Back.LoadFromFile(File);
  EXPECT_EQ(ToolTitle(Back.Root()->Elements(0)->Elements(0)), "A & \"B\" <岚途>");
}

// --- location ---------------------------------------------------------------------------------

TEST(ToolsConfig, Location) {
  struct Case {
    const char* Name;
    std::string Override, Xdg, Home;
    bool ExeDirWritable;
    std::string Expected;
    std::string ExeDir = "/opt/lantu/";
  } Cases[] = {
      {"beside the executable", "", "/xdg", "/home/u", true, "/opt/lantu/ToolsConfig.dat"},
      {"exe dir read-only: XDG", "", "/xdg", "/home/u", false, "/xdg/lantu/ToolsConfig.dat"},
      {"XDG with slash", "", "/xdg/", "/home/u", false, "/xdg/lantu/ToolsConfig.dat"},
      {"no XDG: ~/.config", "", "", "/home/u", false, "/home/u/.config/lantu/ToolsConfig.dat"},
      {"relative XDG ignored", "", "rel/cfg", "/home/u", false,
       "/home/u/.config/lantu/ToolsConfig.dat"},
      {"override wins", "/etc/my.dat", "/xdg", "/home/u", true, "/etc/my.dat"},
      {"override wins over XDG", "/etc/my.dat", "/xdg", "/home/u", false, "/etc/my.dat"},
      {"relative override", "sub/my.dat", "", "/home/u", true, GetCurrentDir() + "/sub/my.dat"},
      // Root can write /usr/bin, but an installed program must not keep its catalogue there.
      {"installed, writable", "", "/xdg", "/home/u", true, "/xdg/lantu/ToolsConfig.dat",
       "/usr/bin/"},
      {"installed in /usr/local", "", "", "/root", true, "/root/.config/lantu/ToolsConfig.dat",
       "/usr/local/bin/"},
      {"a folder merely named usr", "", "/xdg", "/home/u", true, "/home/u/usr/ToolsConfig.dat",
       "/home/u/usr/"},
  };
  // Order of choice: an override, made absolute against the current folder; then the executable's
  // folder, if writable and not under /usr/; then an absolute XDG_CONFIG_HOME plus lantu; then
  // Home/.config/lantu.
  for (const Case& C : Cases) {
    TConfigPlaces P;
    P.ExeDir = C.ExeDir;
    P.ConfigOverride = C.Override;
    P.XdgConfigHome = C.Xdg;
    P.Home = C.Home;
    std::string Asked;
    // The callback records which folder was asked about, so the test can see whether the
    // executable's folder was consulted.
    P.DirWritable = [&](const std::string& D) {
      Asked = D;
      return C.ExeDirWritable;
    };
    EXPECT_EQ(LocateConfigFile(P), C.Expected) << C.Name;
    // The executable's folder is asked about only when there is no override and it is not under
    // /usr/. /home/u/usr/ does not start with "/usr/", so it is asked.
    if (C.Override.empty() && C.ExeDir.rfind("/usr/", 0) != 0) {
      EXPECT_EQ(Asked, C.ExeDir) << C.Name;
    }
  }
}

TEST(ToolsConfig, CurrentPlacesUseTheExecutableAndEnvironment) {
  // This uses the real executable and environment, and expects the test binary to sit in a
  // writable build tree.
  TConfigPlaces P = CurrentConfigPlaces();
  EXPECT_EQ(P.ExeDir, ExtractFilePath(ParamStr0()));
  EXPECT_TRUE(P.DirWritable(P.ExeDir));  // the build tree
  EXPECT_EQ(LocateConfigFile(P), P.ExeDir + "ToolsConfig.dat");
}

TEST(ToolsConfig, SavingCreatesThePerUserDirectory) {
  TTempDir Dir;
  TConfigPlaces P;
  P.ExeDir = "/usr/bin/";
  P.XdgConfigHome = Dir / "config";
  // Nothing is writable, so the XDG folder is chosen.
  P.DirWritable = [](const std::string&) { return false; };
  const std::string File = LocateConfigFile(P);
  ASSERT_EQ(File, Dir / "config/lantu/ToolsConfig.dat");

  // Saving makes the missing lantu folder with mode 0700.
  SaveConfig(*CreateDefaultConfig({5, 6, 160}), File);
  struct stat St {};
  ASSERT_EQ(stat((Dir / "config/lantu").c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0700u);
  TLtXmlDocument Back;
  Back.LoadFromFile(File);
  EXPECT_EQ(ReadColorScheme(Back.Root()), (TColorScheme{5, 6, 160}));
  EXPECT_EQ(GroupTitle(Back.Root()->Elements(0)), "常用工具");
}

TEST(ToolsConfig, StartUpCreatesOnlyAMissingFile) {
  TTempDir Dir;
  const std::string File = Dir / "ToolsConfig.dat";
  bool Created = false;
  // Created is set only when the file was missing. The file written then equals the default
  // catalogue's bytes.
  auto Doc = LoadOrCreateConfig(File, {7, 8, 150}, &Created);
  EXPECT_TRUE(Created);
  EXPECT_EQ(ReadWholeFile(File), CreateDefaultConfig({7, 8, 150})->SaveToBytes());

  // An existing file is read, not replaced, even with another scheme.
  Doc->Root()->WriteAttributeInteger("H", 99);
  SaveConfig(*Doc, File);
  // An existing file wins, and the default scheme passed in is ignored.
  auto Again = LoadOrCreateConfig(File, {1, 1, 150}, &Created);
  EXPECT_FALSE(Created);
  EXPECT_EQ(ReadColorScheme(Again->Root()).Hue, 99);

  // A broken file raises and stays exactly as it was.
  const std::string Broken = "<LtToolsConfig><Pages></LtToolsConfig>";
  WriteWholeFile(File, Broken);
  // A file that does not parse throws and is never overwritten.
  EXPECT_THROW(LoadOrCreateConfig(File, {1, 1, 150}), ELtXmlError);
  EXPECT_EQ(ReadWholeFile(File), Broken);

  // A dangling link is not a missing file: nothing is written through it.
  const std::string Link = Dir / "link.dat";
  // A link to a missing target raises EFOpenError instead of creating the target.
  ASSERT_EQ(symlink((Dir / "gone/target.dat").c_str(), Link.c_str()), 0);
  EXPECT_THROW(LoadOrCreateConfig(Link, {1, 1, 150}), EFOpenError);
}
