/*
 * Reads the XML declaration at the start of a text into its attributes and its length, or into an
 * error with the offset where it went wrong. ReadXmlDeclaration walks the text once with one
 * position, checking each attribute name against the fixed order of Names through NameIndex and
 * the Next cursor, and each value with the small character tests. A text that does not open with
 * "<?xml" followed by a blank or "?" comes back untouched, with no error. Encoding() then looks up
 * the kept encoding value, empty when there is none.
 */
#include "catalogue/LtXmlDeclaration.h"

#include "platform/base/SysUtils.h"

namespace {

bool IsBlank(char C) {
  return C == ' ' || C == '\t' || C == '\r' || C == '\n';
}

bool IsLetter(char C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

bool IsDigit(char C) {
  return C >= '0' && C <= '9';
}

// version: "1." and at least one digit.
bool IsVersionNumber(std::string_view V) {
  // "1.0" and "1.10" pass; "1." and "2.0" fail.
  if (V.size() < 3 || V[0] != '1' || V[1] != '.') return false;
  for (char C : V.substr(2))
    if (!IsDigit(C)) return false;
  return true;
}

// encoding: a letter, then letters, digits, '.', '_' and '-'.
bool IsEncodingName(std::string_view V) {
  if (V.empty() || !IsLetter(V[0])) return false;
  for (char C : V)
    if (!IsLetter(C) && !IsDigit(C) && C != '.' && C != '_' && C != '-') return false;
  return true;
}

// The attributes a declaration may hold, in the only order they may come.
const char* const Names[] = {"version", "encoding", "standalone"};
constexpr int NameCount = 3;

int NameIndex(std::string_view Name) {
  for (int I = 0; I < NameCount; ++I)
    if (Name == Names[I]) return I;
  return -1;
}

}  // namespace

std::string TLtXmlDeclaration::Encoding() const {
  for (const auto& [Name, Value] : Attributes)
    if (Name == "encoding") return Value;
  return {};
}

TLtXmlDeclaration ReadXmlDeclaration(std::string_view Text) {
  TLtXmlDeclaration Decl;
  // "<?xml" followed by a blank or "?" opens a declaration; "<?xml-..." and
  // the like are processing instructions of other names.
  if (Text.size() < 6 || !SameText(Text.substr(0, 5), "<?xml") ||
      !(IsBlank(Text[5]) || Text[5] == '?'))
    return Decl;
  size_t Pos = 0;
  // Any failure also drops the attributes gathered so far, so a failed read never carries a
  // partial declaration.
  auto Fail = [&](size_t At, std::string What) {
    Decl.Error = "XML 声明有误：" + std::move(What);
    Decl.ErrorOffset = At;
    Decl.Attributes.clear();
    return Decl;
  };
  // Reached only when the first five characters passed the earlier SameText test but do not match
  // exactly, as with "<?XML".
  if (Text.substr(0, 5) != "<?xml") return Fail(2, "须以小写的“<?xml”开头");
  Pos = 5;

  int Next = 0;  // index into Names of the first attribute still allowed
  while (true) {
    const size_t BlankStart = Pos;
    while (Pos < Text.size() && IsBlank(Text[Pos])) ++Pos;
    if (Text.substr(Pos, 2) == "?>") break;
    if (Pos >= Text.size()) return Fail(Pos, "缺少结尾的“?>”");
    const size_t NameStart = Pos;
    while (Pos < Text.size() && (IsLetter(Text[Pos]) || IsDigit(Text[Pos]) || Text[Pos] == '.' ||
                                 Text[Pos] == '_' || Text[Pos] == '-' || Text[Pos] == ':'))
      ++Pos;
    const std::string Name(Text.substr(NameStart, Pos - NameStart));
    if (Name.empty() || !(IsLetter(Name[0]) || Name[0] == '_' || Name[0] == ':'))
      return Fail(NameStart, "此处应为属性名或“?>”");
    // Catches names that directly follow the previous value, as in version="1.0"encoding="UTF-8".
    if (BlankStart == NameStart) return Fail(NameStart, "属性之前缺少空白");
    const int Index = NameIndex(Name);
    if (Index < 0) return Fail(NameStart, "未知的属性“" + Name + "”");
    if (Pos < Text.size() && !IsBlank(Text[Pos]) && Text[Pos] != '=')
      return Fail(Pos, "属性名“" + Name + "”之后有无效字符");
    // With Next as the lowest index still allowed, "encoding" as the first attribute fails here,
    // and a repeated version (0 < 1) or encoding after standalone (1 < 3) fails just below.
    if (Next == 0 && Index != 0) return Fail(NameStart, "第一个属性必须是 version");
    if (Index < Next)
      return Fail(NameStart,
                  "属性“" + Name + "”重复或次序不对（应依次为 version、encoding、standalone）");

    while (Pos < Text.size() && IsBlank(Text[Pos])) ++Pos;
    if (Pos >= Text.size() || Text[Pos] != '=') return Fail(Pos, "属性“" + Name + "”之后缺少“=”");
    ++Pos;
    while (Pos < Text.size() && IsBlank(Text[Pos])) ++Pos;
    if (Pos >= Text.size() || (Text[Pos] != '"' && Text[Pos] != '\''))
      return Fail(Pos, "属性值须放在引号中");
    const char Quote = Text[Pos];
    const size_t ValueStart = Pos + 1;
    // The value ends at the next copy of its own quote, so '"' may appear inside a value quoted
    // with '.
    const size_t Close = Text.find(Quote, ValueStart);
    if (Close == std::string_view::npos) return Fail(Pos, "属性值缺少结束的引号");
    const std::string_view Value = Text.substr(ValueStart, Close - ValueStart);
    Pos = Close + 1;

    bool Ok;
    if (Index == 0)
      Ok = IsVersionNumber(Value);
    else if (Index == 1)
      Ok = Value.empty() || IsEncodingName(Value);
    else
      Ok = Value.empty() || Value == "yes" || Value == "no";
    if (!Ok) return Fail(ValueStart, "属性“" + Name + "”的值无效");
    // An empty encoding or standalone still moves Next but is not kept, so Encoding() returns
    // empty for encoding="".
    if (!Value.empty()) Decl.Attributes.emplace_back(Name, Value);
    // Setting Next to Index + 1 lets encoding be skipped: version followed by standalone is
    // accepted.
    Next = Index + 1;
  }
  if (Next == 0) return Fail(Pos, "缺少 version 属性");
  // For <?xml version="1.0"?> the loop stops with Pos at the "?" (index 19), so Length is 21, the
  // whole text.
  Decl.Length = Pos + 2;
  return Decl;
}
