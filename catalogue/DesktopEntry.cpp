#include "catalogue/DesktopEntry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "platform/base/SysUtils.h"
#include "platform/os/IconTheme.h"

namespace {

constexpr std::string_view kBlanks = " \t\r";

std::string_view Trim(std::string_view S) {
  size_t b = S.find_first_not_of(kBlanks);
  if (b == std::string_view::npos) return {};
  return S.substr(b, S.find_last_not_of(kBlanks) - b + 1);
}

// The string escapes of values. An unknown escape keeps its backslash, so that Exec's own
// quoting (which reads backslashes again) sees it.
std::string Unescape(std::string_view V) {
  std::string Out;
  Out.reserve(V.size());
  for (size_t i = 0; i < V.size(); ++i) {
    if (V[i] != '\\' || i + 1 == V.size()) {
      Out += V[i];
      continue;
    }
    char C = V[++i];
    switch (C) {
      case 's':
        Out += ' ';
        break;
      case 'n':
        Out += '\n';
        break;
      case 't':
        Out += '\t';
        break;
      case 'r':
        Out += '\r';
        break;
      case '\\':
        Out += '\\';
        break;
      default:
        Out += '\\';
        Out += C;
    }
  }
  return Out;
}

// The locale's names to look for, most specific first: for lang_COUNTRY.ENCODING@MODIFIER,
// lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang. The encoding never counts.
std::vector<std::string> LocaleCandidates(std::string_view Locale) {
  std::string_view Mod, Country, Lang = Locale;
  if (size_t At = Lang.find('@'); At != std::string_view::npos) {
    Mod = Lang.substr(At + 1);
    Lang = Lang.substr(0, At);
  }
  if (size_t Dot = Lang.find('.'); Dot != std::string_view::npos) Lang = Lang.substr(0, Dot);
  if (size_t Bar = Lang.find('_'); Bar != std::string_view::npos) {
    Country = Lang.substr(Bar + 1);
    Lang = Lang.substr(0, Bar);
  }
  if (Lang.empty() || Lang == "C" || Lang == "POSIX") return {};
  std::string L(Lang), C = "_" + std::string(Country), M = "@" + std::string(Mod);
  std::vector<std::string> Out;
  if (!Country.empty() && !Mod.empty()) Out.push_back(L + C + M);
  if (!Country.empty()) Out.push_back(L + C);
  if (!Mod.empty()) Out.push_back(L + M);
  Out.push_back(L);
  return Out;
}

// The [Desktop Entry] group's keys (with their [locale] suffix), raw values.
using TGroup = std::map<std::string, std::string, std::less<>>;

bool ReadGroup(std::string_view Text, TGroup& Group) {
  bool Found = false, In = false;
  while (!Text.empty()) {
    size_t End = Text.find('\n');
    std::string_view Line = Trim(Text.substr(0, End));
    Text = End == std::string_view::npos ? std::string_view() : Text.substr(End + 1);
    if (Line.empty() || Line[0] == '#') continue;
    if (Line[0] == '[') {
      In = Line == "[Desktop Entry]";
      Found = Found || In;
      continue;
    }
    size_t Eq = Line.find('=');
    if (!In || Eq == std::string_view::npos) continue;
    // A key given twice counts with its last value.
    Group[std::string(Trim(Line.substr(0, Eq)))] = std::string(Trim(Line.substr(Eq + 1)));
  }
  return Found;
}

std::optional<std::string> Value(const TGroup& Group, std::string_view Key) {
  auto It = Group.find(Key);
  if (It == Group.end()) return std::nullopt;
  return Unescape(It->second);
}

std::string LocalValue(const TGroup& Group, const std::string& Key,
                       const std::vector<std::string>& Locales) {
  for (const std::string& L : Locales)
    if (auto V = Value(Group, Key + "[" + L + "]")) return *V;
  return Value(Group, Key).value_or("");
}

bool BoolValue(const TGroup& Group, std::string_view Key) {
  return Value(Group, Key).value_or("") == "true";
}

// Exec's words: blanks separate them; "..." groups with \" \` \$ \\ as escapes (any other
// backslash stays); '...' groups literally; a backslash outside quotes takes the next character
// as it is. Each word records whether it was quoted, so that an empty quoted word survives the
// field codes. False with a reason on an unbalanced quote or a trailing backslash.
struct TWord {
  std::string Text;
  bool Quoted = false;
};

bool SplitExec(std::string_view Exec, std::vector<TWord>& Words, std::string& Error) {
  std::optional<TWord> Word;
  for (size_t i = 0; i < Exec.size(); ++i) {
    char C = Exec[i];
    if (C == ' ' || C == '\t' || C == '\n' || C == '\r') {
      if (Word) Words.push_back(std::move(*Word));
      Word.reset();
      continue;
    }
    if (!Word) Word.emplace();
    if (C == '\\') {
      if (++i == Exec.size()) {
        Error = "命令行（Exec）以单个反斜杠结尾";
        return false;
      }
      Word->Text += Exec[i];
    } else if (C == '"' || C == '\'') {
      size_t Close = i + 1;
      for (; Close < Exec.size() && Exec[Close] != C; ++Close) {
        if (C == '"' && Exec[Close] == '\\' && Close + 1 < Exec.size() &&
            std::strchr("\"`$\\", Exec[Close + 1]))
          ++Close;
        Word->Text += Exec[Close];
      }
      if (Close == Exec.size()) {
        Error = "命令行（Exec）中的引号不成对";
        return false;
      }
      Word->Quoted = true;
      i = Close;
    } else {
      Word->Text += C;
    }
  }
  if (Word) Words.push_back(std::move(*Word));
  return true;
}

// Fills or drops the field codes of one word into Argv.
bool ExpandFieldCodes(const TWord& Word, const std::string& Name, const std::string& Icon,
                      const std::string& File, std::vector<std::string>& Argv, std::string& Error) {
  if (Word.Text == "%i") {
    if (!Icon.empty()) Argv.insert(Argv.end(), {"--icon", Icon});
    return true;
  }
  std::string Out;
  for (size_t i = 0; i < Word.Text.size(); ++i) {
    if (Word.Text[i] != '%') {
      Out += Word.Text[i];
      continue;
    }
    char Code = i + 1 < Word.Text.size() ? Word.Text[++i] : '\0';
    switch (Code) {
      case '%':
        Out += '%';
        break;
      case 'c':
        Out += Name;
        break;
      case 'k':
        Out += File;
        break;
      case 'f':
      case 'F':
      case 'u':
      case 'U':
      case 'i':  // no files or URLs
      case 'd':
      case 'D':
      case 'n':
      case 'N':
      case 'v':
      case 'm':
        break;  // deprecated
      default:
        Error = Code ? std::string("命令行（Exec）含有未知的字段代码 %") + Code
                     : std::string("命令行（Exec）以单个 % 结尾");
        return false;
    }
  }
  if (!Out.empty() || Word.Quoted || Word.Text.empty()) Argv.push_back(std::move(Out));
  return true;
}

// Any "../" is refused, not only a whole ".." between slashes: an icon's name never needs one.
bool ClimbsOut(std::string_view Icon) {
  return Icon == ".." || Icon.find("../") != std::string_view::npos ||
         (Icon.size() > 2 && Icon.substr(Icon.size() - 3) == "/..");
}

}  // namespace

bool LtParseDesktopEntry(std::string_view Text, std::string_view Locale,
                         const std::string& FileForFieldCodes, TLtDesktopEntry& Out,
                         std::string& Error) {
  Out = {};
  if (Text.size() > kLtDesktopEntryMaxSize) {
    Error = "桌面项文件太大（超过 1 MB）";
    return false;
  }
  if (Text.find('\0') != std::string_view::npos || !IsValidUtf8(Text)) {
    Error = "桌面项文件不是 UTF-8 文本";
    return false;
  }
  TGroup Group;
  if (!ReadGroup(Text, Group)) {
    Error = "文件中没有 [Desktop Entry] 组";
    return false;
  }
  std::string Type = Value(Group, "Type").value_or("");
  if (Type != "Application") {
    Error = Type.empty() ? "桌面项没有类型（Type）" : "桌面项不是应用程序（Type=" + Type + "）";
    return false;
  }
  const std::vector<std::string> Locales = LocaleCandidates(Locale);
  Out.Name = LocalValue(Group, "Name", Locales);
  if (Out.Name.empty()) {
    Error = "桌面项没有名称（Name）";
    return false;
  }
  Out.Icon = LocalValue(Group, "Icon", Locales);
  if (ClimbsOut(Out.Icon)) {
    Error = "桌面项的图标名“" + Out.Icon + "”指向别的文件夹";
    return false;
  }
  Out.TryExec = Value(Group, "TryExec").value_or("");
  Out.Path = Value(Group, "Path").value_or("");
  Out.Terminal = BoolValue(Group, "Terminal");
  Out.Hidden = BoolValue(Group, "Hidden");
  Out.NoDisplay = BoolValue(Group, "NoDisplay");

  std::vector<TWord> Words;
  if (!SplitExec(Value(Group, "Exec").value_or(""), Words, Error)) return false;
  for (const TWord& Word : Words)
    if (!ExpandFieldCodes(Word, Out.Name, Out.Icon, FileForFieldCodes, Out.Argv, Error))
      return false;
  if (Out.Argv.empty() || Out.Argv[0].empty()) {
    Error = "桌面项没有命令行（Exec）";
    return false;
  }
  return true;
}

bool LtReadDesktopEntryFile(const std::string& File, std::string_view Locale, TLtDesktopEntry& Out,
                            std::string& Error) {
  int Fd = open(File.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (Fd < 0) {
    Error = "无法打开文件“" + File + "”：" + std::strerror(errno);
    return false;
  }
  struct stat St {};
  std::string Text;
  bool Ok = fstat(Fd, &St) == 0 && S_ISREG(St.st_mode);
  if (!Ok) Error = "“" + File + "”不是普通文件";
  if (Ok && St.st_size > static_cast<off_t>(kLtDesktopEntryMaxSize)) {
    Error = "桌面项文件太大（超过 1 MB）";
    Ok = false;
  }
  // Read one byte past the limit: a file that grew after fstat is still refused by the parser.
  char Buf[16384];
  while (Ok && Text.size() <= kLtDesktopEntryMaxSize) {
    ssize_t N = read(Fd, Buf, sizeof Buf);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) {
      Error = "无法读取文件“" + File + "”：" + std::strerror(errno);
      Ok = false;
    }
    if (N <= 0) break;
    Text.append(Buf, static_cast<size_t>(N));
  }
  close(Fd);
  return Ok && LtParseDesktopEntry(Text, Locale, File, Out, Error);
}

std::string LtMessagesLocale() {
  for (const char* Name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* V = std::getenv(Name); V && *V) return V;
  return {};
}

bool LtIsThemeIconName(std::string_view Icon) {
  return LtIsIconName(Icon);
}

std::string LtQuoteParameters(const std::vector<std::string>& Words) {
  std::string Out;
  for (const std::string& W : Words) {
    if (!Out.empty()) Out += ' ';
    if (!W.empty() && W.find_first_of(" \t\r\n'\"") == std::string::npos) {
      Out += W;
    } else if (W.find('\'') == std::string::npos) {
      Out += "'" + W + "'";
    } else if (W.find('"') == std::string::npos) {
      Out += "\"" + W + "\"";
    } else {
      // Both kinds of quote: single quotes around everything but the single quotes themselves,
      // which go in double quotes; adjacent pieces join into one word.
      size_t Start = 0;
      while (Start <= W.size()) {
        size_t Q = W.find('\'', Start);
        std::string_view Piece = std::string_view(W).substr(Start, Q - Start);
        if (!Piece.empty()) Out += "'" + std::string(Piece) + "'";
        if (Q == std::string::npos) break;
        Out += "\"'\"";
        Start = Q + 1;
      }
    }
  }
  return Out;
}

TLtDesktopTool LtDesktopEntryTool(const TLtDesktopEntry& Entry, const std::string& SearchPath) {
  std::vector<std::string> Argv = Entry.Argv;
  if (Entry.Terminal) Argv.insert(Argv.begin(), {"x-terminal-emulator", "-e"});
  TLtDesktopTool Tool;
  Tool.Caption = Entry.Name;
  Tool.WorkDir = Entry.Path;
  Tool.Icon = Entry.Icon;
  if (Argv.empty()) return Tool;
  Tool.FileName = LtFindProgram(Argv[0], SearchPath);
  // A program not installed here keeps its name: the tool shows as missing rather than vanish.
  if (Tool.FileName.empty()) Tool.FileName = Argv[0];
  // The launcher takes the parameter text as the whole argument vector, its first word the
  // program's own name, as the entry wrote it.
  if (Argv.size() > 1) Tool.Paramstr = LtQuoteParameters(Argv);
  return Tool;
}
