#include "catalogue/LtXmlDoc.h"

#include <gtest/gtest.h>

#include "catalogue/ToolsConfig.h"
#include "platform/base/CodePages.h"
#include "tests/support/TempFiles.h"

namespace {

const std::string Decl = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n";

std::string Reload(const std::string& Bytes) {
  TLtXmlDocument Doc;
  Doc.LoadFromBytes(Bytes, "mem.xml");
  return Doc.SaveToBytes();
}

// Text is refused, with the file's name, the line and the column in the message.
void ExpectMalformedAt(const std::string& Text, int Line, int Column) {
  TLtXmlDocument Doc;
  try {
    Doc.LoadFromBytes(Text, "/some/dir/ToolsConfig.dat");
    ADD_FAILURE() << "accepted: " << Text;
  } catch (const ELtXmlError& E) {
    const std::string M = E.Message();
    EXPECT_NE(M.find("/some/dir/ToolsConfig.dat"), std::string::npos) << M;
    EXPECT_NE(M.find("第 " + std::to_string(Line) + " 行"), std::string::npos)
        << Text << " -> " << M;
    EXPECT_NE(M.find("第 " + std::to_string(Column) + " 列"), std::string::npos)
        << Text << " -> " << M;
  }
}

}  // namespace

// --- exact text written -------------------------------------------------------------

TEST(LtXmlDoc, NewDocumentWithEmptyRootGetsSeparateEndTag) {
  TLtXmlDocument Doc;
  Doc.Root()->SetName("LtToolsConfig");
  EXPECT_EQ(Doc.SaveToBytes(), Decl + "<LtToolsConfig></LtToolsConfig>\n");
}

TEST(LtXmlDoc, TreeIsOneLineWithShortFormForChildlessElements) {
  TLtXmlDocument Doc;
  TLtXmlElement* Root = Doc.Root();
  Root->SetName("LtToolsConfig");
  Root->WriteAttributeBool("UseTreeStyle", false);
  Root->WriteAttributeInteger("H", -7);
  TLtXmlElement* G1 = Root->NodeNew("Pages");
  G1->WriteAttributeString("Caption", "A");
  TLtXmlElement* T = G1->NodeNew("ToolNode");
  T->WriteAttributeString("Caption", "vi");
  T->WriteAttributeString("Paramstr", "");
  Root->NodeNew("Pages")->WriteAttributeString("Caption", "B");
  EXPECT_EQ(Doc.SaveToBytes(),
            Decl +
                "<LtToolsConfig UseTreeStyle=\"False\" H=\"-7\"><Pages Caption=\"A\">"
                "<ToolNode Caption=\"vi\" Paramstr=\"\"/></Pages><Pages "
                "Caption=\"B\"/></LtToolsConfig>\n");
}

TEST(LtXmlDoc, FiveEscapesAndTheirReversal) {
  TLtXmlDocument Doc;
  Doc.Root()->SetName("R");
  Doc.Root()->WriteAttributeString("V", "a&b<c>d'e\"f&amp;");
  const std::string Bytes = Doc.SaveToBytes();
  EXPECT_EQ(Bytes, Decl + "<R V=\"a&amp;b&lt;c&gt;d&apos;e&quot;f&amp;amp;\"></R>\n");

  TLtXmlDocument Back;
  Back.LoadFromBytes(Bytes, "mem");
  EXPECT_EQ(Back.Root()->ReadAttributeString("V"), "a&b<c>d'e\"f&amp;");
}

// Escaping works on runs of plain text: each special character is found
// wherever it stands in a long value, next to any other byte, and the
// value reads back unchanged.
TEST(LtXmlDoc, EscapesAreFoundAtEveryPositionOfLongValues) {
  const std::pair<char, std::string> Specials[] = {
      {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'\'', "&apos;"}, {'"', "&quot;"}};
  const std::string Plain =
      "path/岚途 tool-%=?~\x7f.exe";  // ASCII, UTF-8, and a byte above each special
  for (const auto& [C, Ref] : Specials)
    for (size_t At = 0; At <= Plain.size(); ++At) {
      const std::string Value = Plain.substr(0, At) + C + Plain.substr(At) + C;
      std::string Out = "x";
      LtXmlEscape(Out, Value);
      EXPECT_EQ(Out, "x" + Plain.substr(0, At) + Ref + Plain.substr(At) + Ref) << C << " at " << At;

      // Split characters are no text to keep; the rest must read back.
      if (At < Plain.size() && (static_cast<unsigned char>(Plain[At]) & 0xC0) == 0x80) continue;
      TLtXmlDocument Doc;
      Doc.Root()->SetName("R");
      Doc.Root()->WriteAttributeString("V", Value);
      TLtXmlDocument Back;
      Back.LoadFromBytes(Doc.SaveToBytes(), "mem");
      EXPECT_EQ(Back.Root()->ReadAttributeString("V"), Value) << C << " at " << At;
    }
  std::string Out;
  LtXmlEscape(Out, Plain);
  EXPECT_EQ(Out, Plain);
}

TEST(LtXmlDoc, DeclarationIsKeptAsReadWithEmptyAttributesDropped) {
  struct Case {
    std::string In, Out;
  } Cases[] = {
      {"<?xml version=\"1.0\" encoding=\"GBK\" standalone=\"\"?><R/>",
       "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<R></R>\n"},
      {"<?xml version='1.1'?>\n<R/>", "<?xml version=\"1.1\"?>\n<R></R>\n"},
      // No declaration at all: the default one is written.
      {"<R/>", Decl + "<R></R>\n"},
  };
  for (const Case& C : Cases) EXPECT_EQ(Reload(C.In), C.Out) << C.In;
}

TEST(LtXmlDoc, LayoutOfTheInputIsNotKept) {
  // Indentation, CR LF line ends, comments and element text vanish; the
  // tree and its attribute order stay.
  std::string In =
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<!-- mine -->\r\n"
      "<LtToolsConfig  V = '3'\tH=\"1\">\r\n  <Pages Caption=\"g\">\r\n    text<ToolNode b=\"2\" "
      "a=\"1\"/>\r\n"
      "  </Pages>\r\n</LtToolsConfig>\r\n";
  EXPECT_EQ(Reload(In),
            Decl +
                "<LtToolsConfig V=\"3\" H=\"1\"><Pages Caption=\"g\"><ToolNode b=\"2\" a=\"1\"/>"
                "</Pages></LtToolsConfig>\n");
}

TEST(LtXmlDoc, RewritingAnAttributeKeepsItsPlaceAndSpelling) {
  TLtXmlDocument Doc;
  Doc.LoadFromBytes("<R UseTreeStyle=\"True\" h=\"1\" S=\"2\"/>", "mem");
  TLtXmlElement* Root = Doc.Root();
  Root->WriteAttributeInteger("H", 300);
  Root->WriteAttributeBool("usetreestyle", false);
  Root->WriteAttributeInteger("V", 200);  // new: appended
  EXPECT_EQ(Doc.SaveToBytes(),
            Decl + "<R UseTreeStyle=\"False\" h=\"300\" S=\"2\" V=\"200\"></R>\n");
}

// --- reading attributes ---------------------------------------------------------------

TEST(LtXmlDoc, AttributeNamesIgnoreCaseAndEmptyMeansDefault) {
  TLtXmlDocument Doc;
  Doc.LoadFromBytes("<R Caption=\"x\" Empty=\"\"/>", "mem");
  const TLtXmlElement* R = Doc.Root();
  EXPECT_TRUE(R->HasAttribute("CAPTION"));
  EXPECT_TRUE(R->HasAttribute("empty"));
  EXPECT_FALSE(R->HasAttribute("Missing"));
  EXPECT_EQ(R->ReadAttributeString("caption", "d"), "x");
  EXPECT_EQ(R->ReadAttributeString("Empty", "d"), "d");
  EXPECT_EQ(R->ReadAttributeString("Missing", "d"), "d");
}

TEST(LtXmlDoc, IntegersAreReadStrictlyDecimal) {
  struct Case {
    const char* Value;
    int Expected;
  } Cases[] = {{"42", 42},
               {"-5", -5},
               {"+7", 7},
               {"", 99},
               {" 4", 99},
               {"4 ", 99},
               {"0x10", 99},
               {"1e3", 99},
               {"abc", 99},
               {"12abc", 99},
               {"2147483647", 2147483647},
               {"2147483648", 99},
               {"-2147483648", -2147483647 - 1}};
  for (const Case& C : Cases) {
    TLtXmlElement E("E");
    E.WriteAttributeString("N", C.Value);
    EXPECT_EQ(E.ReadAttributeInteger("n", 99), C.Expected) << '"' << C.Value << '"';
  }
  TLtXmlElement E("E");
  EXPECT_EQ(E.ReadAttributeInteger("N", 99), 99);
}

TEST(LtXmlDoc, BooleansAreReadFromTheFirstCharacter) {
  struct Case {
    const char* Value;
    bool Default, Expected;
  } Cases[] = {{"True", false, true}, {"yes", false, true},   {"T", false, true},
               {"Y", false, true},    {"False", true, false}, {"no", true, false},
               {"f", true, false},    {"N", true, false},     {"1", true, true},
               {"1", false, false},   {"", true, true},       {"", false, false},
               {"0", true, true},     {" True", false, false}};
  for (const Case& C : Cases) {
    TLtXmlElement E("E");
    E.WriteAttributeString("B", C.Value);
    EXPECT_EQ(E.ReadAttributeBool("B", C.Default), C.Expected) << '"' << C.Value << '"';
  }
}

TEST(LtXmlDoc, NumericCharacterReferencesAreDecoded) {
  TLtXmlDocument Doc;
  Doc.LoadFromBytes("<R V=\"&#65;&#x4E2D;&#xe9;&#233;&#10;\"/>", "mem");
  EXPECT_EQ(Doc.Root()->ReadAttributeString("V"), "A中éé\n");
}

// --- children ---------------------------------------------------------------------------

TEST(LtXmlDoc, ChildrenByIndexDeleteAndExchange) {
  TLtXmlDocument Doc;
  Doc.LoadFromBytes("<R><a/><b/><c/><d/></R>", "mem");
  TLtXmlElement* R = Doc.Root();
  auto Names = [&] {
    std::string S;
    for (int I = 0; I < R->ElementCount(); ++I) S += R->Elements(I)->Name();
    return S;
  };
  EXPECT_EQ(R->Elements(-1), nullptr);
  EXPECT_EQ(R->Elements(4), nullptr);
  EXPECT_EQ(R->Elements(2)->Parent(), R);

  R->ExchangeElements(0, 3);
  EXPECT_EQ(Names(), "dbca");
  R->ExchangeElements(1, 4);  // out of range: ignored
  R->ExchangeElements(-1, 0);
  EXPECT_EQ(Names(), "dbca");

  R->ElementDelete(1);
  EXPECT_EQ(Names(), "dca");
  R->ElementDelete(7);
  EXPECT_EQ(Names(), "dca");
  EXPECT_EQ(R->IndexOf(R->Elements(2)), 2);

  R->Elements(0)->NodeNew("x");
  EXPECT_EQ(Doc.SaveToBytes(), Decl + "<R><d><x/></d><c/><a/></R>\n");
}

// --- encodings -------------------------------------------------------------------------------

TEST(LtXmlDoc, TextIsGb18030OnDiskAndRoundTrips) {
  TLtXmlDocument Doc;
  Doc.Root()->SetName("R");
  // GBK characters, and ones GBK lacks (euro sign, an emoji): GB18030 holds all.
  Doc.Root()->WriteAttributeString("C", "常用工具€😀");
  const std::string Bytes = Doc.SaveToBytes();
  EXPECT_EQ(Bytes,
            Decl + "<R C=\"\xB3\xA3\xD3\xC3\xB9\xA4\xBE\xDF\xA2\xE3\x94\x39\xFC\x36\"></R>\n");

  TLtXmlDocument Back;
  Back.LoadFromBytes(Bytes, "mem");
  EXPECT_EQ(Back.Root()->ReadAttributeString("C"), "常用工具€😀");
  EXPECT_EQ(Back.SaveToBytes(), Bytes);  // read back byte for byte
}

// Bytes that are not GB18030 turn into U+FFFD exactly as the general
// conversion turns them, wherever they stand among good characters.
TEST(LtXmlDoc, BadGb18030BytesAreReplacedLikeTheGeneralConversion) {
  const std::string Cases[] = {"\xB3",
                               "\xB3\xFF\xB3\xA3",
                               "\x81\x30",
                               "\x81\x30\x81\xB3"
                               "A",
                               "\xFF\xFF"
                               "ab",
                               "\x80\xB3\xA3",
                               "a\xB3\x7F",
                               "\x81\x30\x81\x30\x81",
                               "\xB3\xA3\xD3"};
  for (const std::string& Raw : Cases) {
    TLtXmlDocument Doc;
    Doc.LoadFromBytes("<R V=\"" + Raw + "\" W=\"x\"/>", "mem");
    EXPECT_EQ(Doc.Root()->ReadAttributeString("V"), Gb18030ToUtf8(Raw));
    EXPECT_EQ(Doc.Root()->ReadAttributeString("W"), "x");
  }
}

TEST(LtXmlDoc, Utf8DeclarationIsReadAndWrittenAsUtf8) {
  const std::string In = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<R C=\"岚途\"></R>\n";
  TLtXmlDocument Doc;
  Doc.LoadFromBytes(In, "mem");
  EXPECT_TRUE(Doc.Utf8());
  EXPECT_EQ(Doc.Root()->ReadAttributeString("C"), "岚途");
  EXPECT_EQ(Doc.SaveToBytes(), In);
}

TEST(LtXmlDoc, Utf8ByteOrderMarkIsHonouredAndNamedInTheDeclaration) {
  TLtXmlDocument Doc;
  Doc.LoadFromBytes("\xEF\xBB\xBF<R C=\"岚途\"/>", "mem");
  EXPECT_EQ(Doc.Root()->ReadAttributeString("C"), "岚途");
  const std::string Out = Doc.SaveToBytes();
  EXPECT_EQ(Out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R C=\"岚途\"></R>\n");
  TLtXmlDocument Back;
  Back.LoadFromBytes(Out, "mem");
  EXPECT_EQ(Back.Root()->ReadAttributeString("C"), "岚途");
}

// --- files that are not well-formed ------------------------------------------------------

TEST(LtXmlDoc, MalformedTextNamesFileLineAndColumn) {
  struct Case {
    std::string Text;
    int Line, Column;
  } Cases[] = {
      {"<R>\n  <Pages></Page>\n</R>", 2, 12},          // end tag does not match
      {"<R a=\"1\"\n b=\"x&y\"/>", 2, 6},              // bare ampersand
      {"<R a=\"&bogus;\"/>", 1, 7},                    // unknown entity
      {"<R a=\"&#0;\"/>", 1, 7},                       // no such character
      {"<R a=\"x<y\"/>", 1, 8},                        // '<' in a value
      {"<R a=\"1\" a=\"2\"/>", 1, 10},                 // duplicate attribute
      {"<R/><S/>", 1, 6},                              // second root
      {"<R/>junk", 1, 5},                              // text after the root
      {"", 1, 1},                                      // no root at all
      {"<R a=\"\xB3\xA3\xD3\xC3\" b=\"&\"/>", 1, 14},  // columns count characters
      {"<R>", 1, 3},                                   // never closed
  };
  for (const Case& C : Cases) ExpectMalformedAt(C.Text, C.Line, C.Column);
}

// A damaged declaration must not choose how the file is read (found by
// fuzzing: "Mencoding\xD4" after a byte-order mark was kept, written back in
// front of encoding="UTF-8", and the next read took the file as GB18030).
TEST(LtXmlDoc, DeclarationThatIsNotWellFormedMakesTheFileMalformed) {
  const std::string Bom = "\xEF\xBB\xBF";
  struct Case {
    std::string Text;
    int Line, Column;
  } Cases[] = {
      {Bom + "<?xml Mencoding\xD4=\"1\"?><Config></Config>", 1, 7},  // the 42-byte case
      {"<?xml version=\"1.0\" encodng=\"UTF-8\"?><R/>", 1, 21},      // unknown attribute
      {"<?xml version=\"1.0\" version=\"1.0\"?><R/>", 1, 21},        // repeated
      {"<?xml version=\"1.0\" encoding=\"GBK\" encoding=\"UTF-8\"?><R/>", 1, 36},
      {"<?xml version=\"1.0\" standalone=\"no\" encoding=\"UTF-8\"?><R/>", 1, 37},  // order
      {"<?xml encoding=\"UTF-8\" version=\"1.0\"?><R/>", 1, 7},  // version must come first
      {"<?xml encoding=\"UTF-8\"?><R/>", 1, 7},                  // no version at all
      {"<?xml?><R/>", 1, 6},
      {"<?xml version=\"1.0\" 1encoding=\"UTF-8\"?><R/>", 1, 21},  // not an XML name
      {"<?xml version=\"1.0\" enc\xD4oding=\"UTF-8\"?><R/>", 1, 21},
      {"<?xml version=\"1.0\"encoding=\"UTF-8\"?><R/>", 1, 20},  // no blank between
      {"<?xml version=\"1.0\" encoding=UTF-8?><R/>", 1, 30},     // no quotes
      {"<?xml version=\"1.0\" encoding=\"UTF-8?><R/>", 1, 30},   // quote never closed
      {"<?xml version=\"2.0\"?><R/>", 1, 16},                    // not a 1.x version
      {"<?xml version=\"1.0\xD4\"?><R/>", 1, 16},
      {"<?xml version=\"1.0\" encoding=\"UTF 8\"?><R/>", 1, 31},  // not an encoding name
      {"<?xml version=\"1.0\" standalone=\"maybe\"?><R/>", 1, 33},
      {"<?xml version=\"1.0\"\n  encoding=\"UTF-8\" ?\n><R/>", 2, 20},  // no "?>"
      {"<?XML version=\"1.0\"?><R/>", 1, 3},
      {"<?xml version=\"1.0\"?><?xml version=\"1.0\"?><R/>", 1, 22},  // a second one
      {"<?xml version=\"1.0\"?>\n<R/><?xml version=\"1.0\"?>", 2, 5},
      {"\n<?xml version=\"1.0\"?><R/>", 2, 1},  // not at the very start
      {Bom + " <?xml version=\"1.0\" encoding=\"UTF-8\"?><R/>", 1, 2},
  };
  TTempDir Dir;
  const std::string File = Dir / "ToolsConfig.dat";
  for (const Case& C : Cases) {
    ExpectMalformedAt(C.Text, C.Line, C.Column);
    // At start-up too: refused, and the file left exactly as it was.
    WriteWholeFile(File, C.Text);
    EXPECT_THROW(LoadOrCreateConfig(File, {1, 1, 150}), ELtXmlError) << C.Text;
    EXPECT_EQ(ReadWholeFile(File), C.Text);
  }
}

// Declarations that are well-formed keep reading as they did, and what is
// saved reads back to the same bytes.
TEST(LtXmlDoc, WellFormedDeclarationsReadAndSaveStably) {
  const std::string Bom = "\xEF\xBB\xBF";
  struct Case {
    std::string In, Out;
  } Cases[] = {
      // An editor that saved as UTF-8 left the old declaration behind.
      {Bom + "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<R C=\"岚途\"/>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R C=\"岚途\"></R>\n"},
      // The encoding the mark implies goes where a declaration must have it.
      {Bom + "<?xml version=\"1.0\" standalone=\"yes\"?><R C=\"岚途\"/>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<R C=\"岚途\"></R>\n"},
      {"<?xml version = '1.0'\r\n\tencoding\t=\t'utf-8'  standalone='no' ?>\r\n<R C=\"岚途\"/>",
       "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<R C=\"岚途\"></R>\n"},
      {"<?xml version=\"1.10\" encoding=\"\"?><R/>", "<?xml version=\"1.10\"?>\n<R></R>\n"},
      // Other processing instructions are not declarations.
      {"<?xml-stylesheet href=\"a\"?><R/>", Decl + "<R></R>\n"},
  };
  for (const Case& C : Cases) {
    const std::string Out = Reload(C.In);
    EXPECT_EQ(Out, C.Out) << C.In;
    EXPECT_EQ(Reload(Out), Out) << C.In;
  }
}

TEST(LtXmlDoc, HostileNestingIsRefusedNotRecursedInto) {
  std::string Deep;
  for (int I = 0; I < 100000; ++I) Deep += "<a>";
  for (int I = 0; I < 100000; ++I) Deep += "</a>";
  TLtXmlDocument Doc;
  EXPECT_THROW(Doc.LoadFromBytes(Deep, "deep.xml"), ELtXmlError);
}

TEST(LtXmlDoc, FailedLoadKeepsDocumentAndFile) {
  TTempDir Dir;
  const std::string File = Dir / "ToolsConfig.dat";
  const std::string Broken = "<LtToolsConfig><Pages Caption=\"a\"></LtToolsConfig>\n";
  WriteWholeFile(File, Broken);

  TLtXmlDocument Doc;
  Doc.LoadFromBytes("<Keep x=\"1\"/>", "mem");
  EXPECT_THROW(Doc.LoadFromFile(File), ELtXmlError);
  EXPECT_EQ(Doc.Root()->Name(), "Keep");
  EXPECT_EQ(ReadWholeFile(File), Broken);

  EXPECT_THROW(Doc.LoadFromFile(Dir / "missing.dat"), EFOpenError);
  EXPECT_THROW(Doc.LoadFromFile(Dir.Path()), EFOpenError);
  EXPECT_EQ(Doc.Root()->Name(), "Keep");
}

TEST(LtXmlDoc, FileRoundTripIsByteForByte) {
  TTempDir Dir;
  const std::string File = Dir / "ToolsConfig.dat";
  const std::string Bytes =
      Decl +
      "<LtToolsConfig UseTreeStyle=\"True\" H=\"1\" S=\"2\" V=\"3\"><Pages Caption=\""
      "\xB3\xA3\xD3\xC3\xB9\xA4\xBE\xDF\"><ToolNode Caption=\"a &amp; b\" FileName=\"/bin/x\" "
      "WorkDir=\"\" Paramstr=\"x &quot;y&quot;\"/></Pages></LtToolsConfig>\n";
  WriteWholeFile(File, Bytes);
  TLtXmlDocument Doc;
  Doc.LoadFromFile(File);
  Doc.SaveToFile(File);
  EXPECT_EQ(ReadWholeFile(File), Bytes);
}
