/*
 * Tests the desktop-entry reader, in which LtParseDesktopEntry turns an entry's text into a
 * TLtDesktopEntry for a given locale and file path, or refuses it with a reason.
 * LtReadDesktopEntryFile does the same for a file on disk after checking what kind of file it is
 * and how large it is. LtDesktopEntryTool turns a parsed entry into a launcher tool: it finds the
 * program through LtFindProgram on a search path and quotes the remaining words into a parameter
 * string. The last test runs a Python peer that uses GLib over the installed entries and requires
 * the same name, icon, folder and argument words.
 */
#include "catalogue/DesktopEntry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/TempFiles.h"

namespace {

using Strings = std::vector<std::string>;

// Prefixes the group header and Type=Application, since the refusal cases show that an entry
// lacking either is refused, so each case needs to give only its own keys.
std::string Entry(std::string_view Keys) {
  return "[Desktop Entry]\nType=Application\n" + std::string(Keys);
}

// Parses text that must be accepted and prints the reason and the text when it is not; the locale
// defaults to C, so untranslated keys are used unless a case passes another locale.
TLtDesktopEntry Parse(std::string_view Text, std::string_view Locale = "C",
                      const std::string& File = "/apps/t.desktop") {
  TLtDesktopEntry Out;
  std::string Error;
  EXPECT_TRUE(LtParseDesktopEntry(Text, Locale, File, Out, Error)) << Error << "\n" << Text;
  return Out;
}

// The opposite of Parse: the text must be refused, and the caller checks the returned reason by
// substring.
std::string Refusal(std::string_view Text) {
  TLtDesktopEntry Out;
  std::string Error;
  EXPECT_FALSE(LtParseDesktopEntry(Text, "C", "/apps/t.desktop", Out, Error)) << Text;
  return Error;
}

TEST(DesktopEntry, NameFollowsTheLocaleMatchingRules) {
  // Gives a key for each locale form (plain, language, language_COUNTRY, a modifier on either, and
  // a country of another language), so each case below can select exactly one of them.
  const std::string Text = Entry(
      "Exec=x\nName=Plain\nName[zh]=Zh\nName[zh_CN]=ZhCN\nName[zh_CN@mod]=ZhCNMod\n"
      "Name[zh@mod]=ZhMod\nName[de_DE]=De\n");
  struct Case {
    const char* Locale;
    const char* Name;
  } Cases[] = {
      {"zh_CN.UTF-8@mod", "ZhCNMod"},  // lang_COUNTRY@MODIFIER first, the encoding ignored
      {"zh_CN.UTF-8", "ZhCN"},
      {"zh_CN", "ZhCN"},
      {"zh_TW.UTF-8", "Zh"},   // another country falls back to the language
      {"zh_TW@mod", "ZhMod"},  // ... keeping the modifier
      {"de_AT", "Plain"},      // de_DE is no match for de_AT, and there is no [de]
      {"C", "Plain"},
      {"POSIX", "Plain"},
      {"", "Plain"},
  };
  for (const Case& C : Cases) EXPECT_EQ(Parse(Text, C.Locale).Name, C.Name) << C.Locale;
}

TEST(DesktopEntry, ReadsTheEntryGroupOnlyWithItsEscapes) {
  // Only the [Desktop Entry] group is read, so the action group's Name and Hidden after it must
  // not override these values. The comment line before the group, the CRLF endings, the blanks
  // around = and the line with no = must all still parse.
  TLtDesktopEntry E = Parse(
      "# comment\n[Desktop Entry]\r\nType = Application\r\nName=My\\sTool\\tA\\\\B\n"
      "Exec=prog\nTryExec=/opt/my tool/prog\nPath=/opt/my\\stool\nIcon=my-tool\n"
      "Icon[zh_CN]=my-tool-zh\nTerminal=true\nHidden=false\nNoDisplay=true\nX-Odd\n\n"
      "[Desktop Action new]\nName=Other\nExec=other %U\nHidden=true\n",
      "zh_CN.UTF-8");
  EXPECT_EQ(E.Name, "My Tool\tA\\B");
  EXPECT_EQ(E.Argv, Strings{"prog"});
  EXPECT_EQ(E.TryExec, "/opt/my tool/prog");
  EXPECT_EQ(E.Path, "/opt/my tool");
  // The locale selects Icon[zh_CN] over the plain Icon, the same way it selects Name.
  EXPECT_EQ(E.Icon, "my-tool-zh");
  EXPECT_TRUE(E.Terminal);
  EXPECT_FALSE(E.Hidden);
  EXPECT_TRUE(E.NoDisplay);
  // A key given twice counts with its last value; only "true" is true.
  EXPECT_TRUE(Parse(Entry("Name=n\nExec=x\nHidden=false\nHidden=true\n")).Hidden);
  EXPECT_FALSE(Parse(Entry("Name=n\nExec=x\nHidden=True\n")).Hidden);
}

TEST(DesktopEntry, ExecIsSplitByItsQuotingWithFieldCodesHandled) {
  // Exec values as written in the file (so "\\" is one backslash after the value's escapes).
  struct Case {
    const char* Exec;
    Strings Argv;
  } Cases[] = {
      {"gedit %U", {"gedit"}},
      {"  prog   a\tb  ", {"prog", "a", "b"}},
      {"prog %f %F %u %U %d %D %n %N %v %m", {"prog"}},
      {"prog --name=%c --file %k", {"prog", "--name=Tool Name", "--file", "/apps/t.desktop"}},
      {"prog %i", {"prog", "--icon", "tool-icon"}},
      {"prog 100%% %%f", {"prog", "100%", "%f"}},
      {"prog --open=%u", {"prog", "--open="}},
      {"\"/opt/my app/run\" \"say \\\\\"hi\\\\\" \\\\$HOME\" 'a b'",
       {"/opt/my app/run", "say \"hi\" $HOME", "a b"}},
      {"prog \"\" ''", {"prog", "", ""}},  // quoted empty words stay
      {"prog \"%f\"", {"prog", ""}},       // ... even when their code goes
      {"prog \"back\\\\slash\" \\\\$x", {"prog", "back\\slash", "$x"}},  // \s is kept in "..."
      {"sh -c 'echo \"$1\"' x", {"sh", "-c", "echo \"$1\"", "x"}},
      {"prog\\sa", {"prog", "a"}},  // \s is a value escape: the blank then separates words
      {"pre\"fix\"'ed' next", {"prefixed", "next"}},
  };
  // Each Exec value is placed in an entry with both a Name and an Icon, so %c becomes the single
  // word Tool Name and %i becomes the two words --icon tool-icon, while %k becomes the default
  // file path that Parse supplies.
  for (const Case& C : Cases) {
    TLtDesktopEntry E =
        Parse(Entry("Name=Tool Name\nIcon=tool-icon\nExec=" + std::string(C.Exec) + "\n"));
    EXPECT_EQ(E.Argv, C.Argv) << C.Exec;
  }
  // Without an icon, %i goes.
  EXPECT_EQ(Parse(Entry("Name=n\nExec=prog %i x\n")).Argv, (Strings{"prog", "x"}));
  // Without a file, %k goes.
  EXPECT_EQ(Parse(Entry("Name=n\nExec=prog %k x\n"), "C", "").Argv, (Strings{"prog", "x"}));
}

TEST(DesktopEntry, RefusesWhatItCannotStartWithAReason) {
  struct Case {
    std::string Text;
    const char* Reason;
  } Cases[] = {
      {"", "没有 [Desktop Entry] 组"},
      {"[Desktop Action x]\nType=Application\nName=n\nExec=x\n", "没有 [Desktop Entry] 组"},
      {"[Desktop Entry]\nName=n\nExec=x\n", "没有类型（Type）"},
      {"[Desktop Entry]\nType=Link\nName=n\nURL=http://x\n", "不是应用程序（Type=Link）"},
      {Entry("Exec=x\n"), "没有名称（Name）"},
      {Entry("Name=n\n"), "没有命令行（Exec）"},
      {Entry("Name=n\nExec=%f %U\n"), "没有命令行（Exec）"},
      {Entry("Name=n\nExec=\"\" a\n"), "没有命令行（Exec）"},
      {Entry("Name=n\nExec=prog \"unbalanced\n"), "引号不成对"},
      {Entry("Name=n\nExec=prog 'unbalanced\n"), "引号不成对"},
      {Entry("Name=n\nExec=prog \"a\\\\\"\n"), "引号不成对"},
      {Entry("Name=n\nExec=prog a\\\\\n"), "以单个反斜杠结尾"},
      {Entry("Name=n\nExec=prog %x\n"), "未知的字段代码 %x"},
      {Entry("Name=n\nExec=prog 50%\n"), "以单个 % 结尾"},
      {Entry("Name=n\nExec=x\nIcon=../../etc/passwd\n"), "指向别的文件夹"},
      {Entry("Name=n\nExec=x\nIcon=/usr/share/icons/../../../etc/x.png\n"), "指向别的文件夹"},
      {Entry("Name=n\nExec=x\nIcon=..\n"), "指向别的文件夹"},
      {Entry("Name=\xE5\xB2\n\nExec=x\n"), "不是 UTF-8 文本"},
      {Entry("Name=\xC0\xAF\nExec=x\n"), "不是 UTF-8 文本"},  // an overlong '/'
      {Entry(std::string("Name=a\0b\nExec=x\n", 17)), "不是 UTF-8 文本"},
      {Entry("Name=n\nExec=x\nComment=" + std::string(kLtDesktopEntryMaxSize, 'a') + "\n"), "太大"},
  };
  // Refusal runs a second time only to print the actual reason when the expected substring is
  // missing; in the last case, the Comment line alone pushes the text past kLtDesktopEntryMaxSize.
  for (const Case& C : Cases)
    EXPECT_NE(Refusal(C.Text).find(C.Reason), std::string::npos)
        << C.Text.substr(0, 80) << "\nreason: " << Refusal(C.Text);
  // Names that only look like climbing out are names.
  EXPECT_EQ(Parse(Entry("Name=n\nExec=x\nIcon=a..b\n")).Icon, "a..b");
}

TEST(DesktopEntry, ReadsFilesBoundedAndRefusesWhatIsNotAFile) {
  TTempDir Dir;
  WriteWholeFile(Dir / "ok.desktop", Entry("Name=Ok\nExec=prog %k\n"));
  TLtDesktopEntry E;
  std::string Error;
  ASSERT_TRUE(LtReadDesktopEntryFile(Dir / "ok.desktop", "C", E, Error)) << Error;
  // %k expands to the path the entry was read from.
  EXPECT_EQ(E.Argv, (Strings{"prog", Dir / "ok.desktop"}));

  // Ten megabytes: refused from its size, not read into memory.
  {
    // The file is closed at the end of this block, before the reader opens it, and ftruncate sets
    // its length without writing its bytes.
    std::unique_ptr<FILE, int (*)(FILE*)> Big(fopen((Dir / "big.desktop").c_str(), "w"), fclose);
    ASSERT_TRUE(Big);
    ASSERT_EQ(ftruncate(fileno(Big.get()), 10 << 20), 0);
  }
  EXPECT_FALSE(LtReadDesktopEntryFile(Dir / "big.desktop", "C", E, Error));
  EXPECT_NE(Error.find("太大"), std::string::npos) << Error;

  // A FIFO would block a plain read for ever; a folder is not an entry.
  ASSERT_EQ(mkfifo((Dir / "fifo.desktop").c_str(), 0600), 0);
  EXPECT_FALSE(LtReadDesktopEntryFile(Dir / "fifo.desktop", "C", E, Error));
  EXPECT_NE(Error.find("不是普通文件"), std::string::npos) << Error;
  // The temporary folder itself must be refused; its reason is not checked here.
  EXPECT_FALSE(LtReadDesktopEntryFile(Dir.Path(), "C", E, Error));
  // A missing file fails at opening, with a reason of its own.
  EXPECT_FALSE(LtReadDesktopEntryFile(Dir / "missing.desktop", "C", E, Error));
  EXPECT_NE(Error.find("无法打开文件"), std::string::npos) << Error;
}

TEST(DesktopEntry, ThemeIconNamesNeverNameAPath) {
  // a..b climbs nowhere and the parser keeps it as an Icon value, yet it still does not count as a
  // theme icon name; the other three do.
  for (const char* Good : {"xterm", "org.gnome.Terminal", "utilities-terminal", "a..b"})
    EXPECT_EQ(LtIsThemeIconName(Good), std::string_view(Good) != "a..b") << Good;
  // An empty name, a file path, parent references, a slash and a line break each disqualify a
  // theme icon name.
  for (const char* Bad : {"", "/usr/share/pixmaps/x.png", "../x", "..", "a/b", "x\ny"})
    EXPECT_FALSE(LtIsThemeIconName(Bad)) << Bad;
}

TEST(DesktopEntry, ToolsRunTheProgramFoundOnThePathWithTheirWordsQuoted) {
  TTempDir Dir;
  std::filesystem::create_directories(Dir / "bin");
  for (const char* Name : {"prog", "x-terminal-emulator"}) {
    WriteWholeFile(Dir / "bin" + "/" + Name, "#!/bin/sh\n");
    chmod((Dir / "bin" + "/" + Name).c_str(), 0755);
  }
  WriteWholeFile(Dir / "bin/plain", "not executable");
  // The search path contains a relative entry, a missing folder and an empty entry before the
  // folder that holds the programs, and the program must still be found in Dir/bin.
  const std::string SearchPath = "relative:" + Dir / "missing" + "::" + Dir / "bin";

  TLtDesktopEntry E;
  E.Name = "工具";
  // Paramstr repeats the first word and then quotes each word as a shell would read it: blanks in
  // single quotes, a lone apostrophe in double quotes, a word with both split into quoted pieces
  // around "'", and an empty word as ''.
  E.Argv = {"prog", "a b", "it's", "say \"it's\"", ""};
  E.Path = "/work dir";
  E.Icon = "tool";
  TLtDesktopTool T = LtDesktopEntryTool(E, SearchPath);
  EXPECT_EQ(T.Caption, "工具");
  EXPECT_EQ(T.FileName, Dir / "bin/prog");
  EXPECT_EQ(T.WorkDir, "/work dir");
  EXPECT_EQ(T.Icon, "tool");
  EXPECT_EQ(T.Paramstr, "prog 'a b' \"it's\" 'say \"it'\"'\"'s\"' ''");

  E.Argv = {"prog"};
  // When there are no words after the program, Paramstr is empty, so the launcher passes the found
  // path as argv[0].
  EXPECT_EQ(LtDesktopEntryTool(E, SearchPath).Paramstr, "");
  // A terminal entry makes the terminal program found on the search path the FileName, and the
  // entry's words follow its -e option.
  E.Terminal = true;
  T = LtDesktopEntryTool(E, SearchPath);
  EXPECT_EQ(T.FileName, Dir / "bin/x-terminal-emulator");
  EXPECT_EQ(T.Paramstr, "x-terminal-emulator -e prog");

  // Not found: the name as written, so the tool shows as missing; a path stays as it is.
  EXPECT_EQ(LtFindProgram("plain", SearchPath), "");
  // An absolute path is returned as written, without any search.
  EXPECT_EQ(LtFindProgram("/opt/x", SearchPath), "/opt/x");
  E.Terminal = false;
  E.Argv = {"absent"};
  EXPECT_EQ(LtDesktopEntryTool(E, SearchPath).FileName, "absent");
}

// --- against GLib's reader, on the entries installed on this machine ----------------------

std::string Unhex(const std::string& Hex) {
  // Decodes one field of the peer's output, two hex digits per byte; the field "=" stands for an
  // empty value, because fields are split at whitespace and an empty field could not be read. A
  // trailing odd digit is ignored.
  if (Hex == "=") return {};
  std::string Out;
  for (size_t i = 0; i + 1 < Hex.size(); i += 2)
    Out += static_cast<char>(std::stoi(Hex.substr(i, 2), nullptr, 16));
  return Out;
}

// Collects the regular .desktop files under Dir at any depth; an error, such as a missing folder,
// ends the walk and keeps what was already found.
void ListEntries(const std::filesystem::path& Dir, Strings& Out) {
  std::error_code Ec;
  for (auto It = std::filesystem::recursive_directory_iterator(Dir, Ec);
       !Ec && It != std::filesystem::recursive_directory_iterator(); It.increment(Ec))
    if (It->path().extension() == ".desktop" && It->is_regular_file()) Out.push_back(It->path());
}

TEST(DesktopEntry, AgreesWithGLibOnEveryInstalledEntry) {
  Strings Files;
  ListEntries("/usr/share/applications", Files);
  ListEntries(LT_SOURCE_DIR "/data", Files);
  ASSERT_GE(Files.size(), 8u) << "too few installed entries for the comparison to mean much";

  // The peer runs in a Chinese locale so that translated names are compared too.
  std::string Command =
      "env -u LANGUAGE -u LC_MESSAGES LC_ALL=zh_CN.UTF-8 /usr/bin/python3 " LT_SOURCE_DIR
      "/tests/catalogue/glib_desktop_entries.py";
  for (const std::string& F : Files) Command += " '" + F + "'";
  // popen runs the command through the shell, and all of its output is read before pclose, whose
  // status must be 0.
  std::unique_ptr<FILE, int (*)(FILE*)> Pipe(popen(Command.c_str(), "r"), pclose);
  ASSERT_TRUE(Pipe);
  std::string Output;
  char Buf[4096];
  while (size_t N = fread(Buf, 1, sizeof Buf, Pipe.get())) Output.append(Buf, N);
  // release hands the stream to this pclose, so the unique_ptr does not close it a second time.
  ASSERT_EQ(pclose(Pipe.release()), 0) << "the GLib peer failed:\n" << Output;

  int Compared = 0, Localised = 0;
  std::istringstream Lines(Output);
  std::string Line;
  // Each line describes one entry: its path, name, icon, working folder and then its argument
  // words, all hex encoded.
  while (std::getline(Lines, Line)) {
    std::istringstream Fields(Line);
    Strings Hex, Peer;
    for (std::string Field; Fields >> Field;) Hex.push_back(Field);
    if (Hex.size() == 2 && Hex[1] == "-") continue;  // GLib refused it
    // Four fixed fields plus at least one argument word make the minimum of five.
    ASSERT_GE(Hex.size(), 5u) << Line;
    for (const std::string& Field : Hex) Peer.push_back(Unhex(Field));
    TLtDesktopEntry E;
    std::string Error;
    ASSERT_TRUE(LtReadDesktopEntryFile(Peer[0], "zh_CN.UTF-8", E, Error))
        << Peer[0] << ": " << Error;
    EXPECT_EQ(E.Name, Peer[1]) << Peer[0];
    EXPECT_EQ(E.Icon, Peer[2]) << Peer[0];
    EXPECT_EQ(E.Path, Peer[3]) << Peer[0];
    EXPECT_EQ(E.Argv, Strings(Peer.begin() + 4, Peer.end())) << Peer[0];
    ++Compared;
    // Counts the entries that carry some zh translation, so the test shows that the locale choice
    // was actually exercised.
    if (ReadWholeFile(Peer[0]).find("Name[zh") != std::string::npos) ++Localised;
  }
  EXPECT_GE(Compared, 8) << Output;
  EXPECT_GE(Localised, 2) << "no translated names among the installed entries";
}

}  // namespace
