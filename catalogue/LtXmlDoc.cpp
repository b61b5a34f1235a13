#include "catalogue/LtXmlDoc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "catalogue/LtXmlDeclaration.h"
#include "platform/base/CodePages.h"
#include "platform/os/AtomicFile.h"

namespace {

const char* const DefaultVersion = "1.0";
const char* const DefaultEncoding = "windows-1252";
// Far deeper than any catalogue; it only keeps a hostile file from
// exhausting the stack.
const int MaxDepth = 256;

bool IsUtf8Name(std::string_view Encoding) {
  return SameText(Encoding, "UTF-8") || SameText(Encoding, "UTF8");
}

// Malformed UTF-8 in a file that claims to be UTF-8 becomes U+FFFD, so that
// the rest of the program only ever sees valid text.
std::string SanitizeUtf8(std::string_view Bytes) {
  if (IsValidUtf8(Bytes)) return std::string(Bytes);
  std::string Out;
  Out.reserve(Bytes.size());
  size_t Pos = 0;
  while (Pos < Bytes.size()) AppendUtf8(Out, Utf8Next(Bytes, Pos));
  return Out;
}

const char* DescribeStatus(pugi::xml_parse_status Status) {
  switch (Status) {
    case pugi::status_bad_pi:
      return "处理指令或声明有误";
    case pugi::status_bad_comment:
      return "注释有误";
    case pugi::status_bad_cdata:
      return "CDATA 段有误";
    case pugi::status_bad_doctype:
      return "文档类型声明有误";
    case pugi::status_bad_pcdata:
      return "文本内容有误";
    case pugi::status_bad_start_element:
      return "开始标签有误";
    case pugi::status_bad_attribute:
      return "属性有误";
    case pugi::status_bad_end_element:
      return "结束标签有误";
    case pugi::status_end_element_mismatch:
      return "结束标签与开始标签不匹配";
    case pugi::status_no_document_element:
      return "没有根元素";
    case pugi::status_unrecognized_tag:
      return "无法识别的标签";
    default:
      return "无法解析";
  }
}

// The text a load parses: the file decoded to UTF-8.
std::string DecodeText(std::string_view Bytes, bool Utf8) {
  return Utf8 ? SanitizeUtf8(Bytes) : Gb18030ToUtf8(Bytes);
}

}  // namespace

// Everything a load needs while it walks pugixml's tree; positions are
// offsets into Buffer, the decoded file that pugixml parsed in place.
struct TLtXmlLoader {
  std::string_view Bytes;  // the file as read, less a byte-order mark
  bool Utf8;
  const char* Buffer;
  const std::string& SourceName;

  // The decoded file as it was before parsing; only a failing load needs it,
  // so it is decoded a second time then rather than copied on every load.
  std::string Original() const { return DecodeText(Bytes, Utf8); }

  [[noreturn]] void Fail(size_t Offset, std::string_view What) const {
    const std::string Text = Original();
    if (Offset > Text.size()) Offset = Text.size();
    size_t LineStart = Text.rfind('\n', Offset == 0 ? 0 : Offset - 1);
    LineStart = (LineStart == std::string::npos || Offset == 0) ? 0 : LineStart + 1;
    size_t Line = 1;
    for (size_t I = 0; I < LineStart; ++I)
      if (Text[I] == '\n') ++Line;
    size_t Column = Utf8Length(std::string_view(Text).substr(LineStart, Offset - LineStart)) + 1;
    throw ELtXmlError("文件“" + SourceName + "”不是格式正确的 XML（第 " + std::to_string(Line) +
                      " 行，第 " + std::to_string(Column) + " 列）：" + std::string(What));
  }

  size_t OffsetOf(const char* P) const { return static_cast<size_t>(P - Buffer); }

  // Attribute values come from pugixml undecoded, so that every reference
  // is checked here and a bad one reported where it stands. Most values
  // hold none and are taken as they stand.
  std::string Value(const char* Raw) const {
    const size_t Plain = std::strcspn(Raw, "&<");
    if (Raw[Plain] == '\0') return std::string(Raw, Plain);
    return DecodeValue(std::string_view(Raw, Plain + std::strlen(Raw + Plain)), Raw, Plain);
  }

  // V starts at Raw; the first Plain bytes need no decoding.
  std::string DecodeValue(std::string_view V, const char* Raw, size_t Plain) const {
    std::string Out;
    Out.reserve(V.size());
    size_t I = 0, J = Plain;
    while (true) {
      while (J < V.size() && V[J] != '&' && V[J] != '<') ++J;
      Out.append(V.substr(I, J - I));
      I = J;
      if (I == V.size()) break;
      if (V[I] == '<') Fail(OffsetOf(Raw + I), "属性值中不能出现“<”");
      size_t Semi = V.find(';', I);
      if (Semi == std::string_view::npos || Semi - I > 12)
        Fail(OffsetOf(Raw + I), "“&”后缺少实体引用");
      std::string_view Ref = V.substr(I + 1, Semi - I - 1);
      if (Ref == "amp")
        Out += '&';
      else if (Ref == "lt")
        Out += '<';
      else if (Ref == "gt")
        Out += '>';
      else if (Ref == "apos")
        Out += '\'';
      else if (Ref == "quot")
        Out += '"';
      else if (Ref.size() >= 2 && Ref[0] == '#') {
        bool Hex = Ref[1] == 'x';
        std::string_view Digits = Ref.substr(Hex ? 2 : 1);
        char32_t Cp = 0;
        bool Ok = !Digits.empty();
        for (char D : Digits) {
          int Value = (D >= '0' && D <= '9')          ? D - '0'
                      : Hex && (D >= 'a' && D <= 'f') ? D - 'a' + 10
                      : Hex && (D >= 'A' && D <= 'F') ? D - 'A' + 10
                                                      : -1;
          if (Value < 0) {
            Ok = false;
            break;
          }
          Cp = Cp * (Hex ? 16 : 10) + static_cast<char32_t>(Value);
          if (Cp > 0x10FFFF) {
            Ok = false;
            break;
          }
        }
        if (!Ok || Cp == 0 || (Cp >= 0xD800 && Cp <= 0xDFFF))
          Fail(OffsetOf(Raw + I), "无效的字符引用");
        AppendUtf8(Out, Cp);
      } else {
        Fail(OffsetOf(Raw + I), "未知的实体引用“&" + std::string(Ref) + ";”");
      }
      I = J = Semi + 1;
    }
    return Out;
  }

  void Build(pugi::xml_node Source, TLtXmlElement& Target, int Depth) const {
    if (Depth > MaxDepth) Fail(static_cast<size_t>(Source.offset_debug()), "元素嵌套过深");
    size_t Count = 0;
    for (pugi::xml_attribute A = Source.first_attribute(); A; A = A.next_attribute()) ++Count;
    auto& Attributes = Target.FAttributes;
    Attributes.reserve(Count);
    for (pugi::xml_attribute A = Source.first_attribute(); A; A = A.next_attribute()) {
      const std::string_view Name(A.name());
      // Names are compared exactly here: the file is XML, where case counts.
      for (const auto& Earlier : Attributes)
        if (Earlier.first == Name) Fail(OffsetOf(A.name()), "属性“" + std::string(Name) + "”重复");
      Attributes.emplace_back(Name, Value(A.value()));
    }
    Count = 0;
    for (pugi::xml_node Child = Source.first_child(); Child; Child = Child.next_sibling())
      if (Child.type() == pugi::node_element) ++Count;
    Target.FElements.reserve(Count);
    for (pugi::xml_node Child = Source.first_child(); Child; Child = Child.next_sibling()) {
      if (Child.type() != pugi::node_element) continue;  // element text is not kept
      Build(Child, *Target.NodeNew(Child.name()), Depth + 1);
    }
  }
};

// --- TLtXmlElement ----------------------------------------------------------------

TLtXmlElement* TLtXmlElement::Elements(int Index) const {
  if (Index < 0 || Index >= ElementCount()) return nullptr;
  return FElements[static_cast<size_t>(Index)].get();
}

TLtXmlElement* TLtXmlElement::NodeNew(std::string_view AName) {
  FElements.push_back(std::make_unique<TLtXmlElement>(AName, this));
  return FElements.back().get();
}

int TLtXmlElement::IndexOf(const TLtXmlElement* Element) const {
  for (size_t I = 0; I < FElements.size(); ++I)
    if (FElements[I].get() == Element) return static_cast<int>(I);
  return -1;
}

void TLtXmlElement::ElementDelete(int Index) {
  if (Index < 0 || Index >= ElementCount()) return;
  FElements.erase(FElements.begin() + Index);
}

void TLtXmlElement::ExchangeElements(int Index1, int Index2) {
  if (Index1 < 0 || Index1 >= ElementCount() || Index2 < 0 || Index2 >= ElementCount()) return;
  std::swap(FElements[static_cast<size_t>(Index1)], FElements[static_cast<size_t>(Index2)]);
}

const std::pair<std::string, std::string>* TLtXmlElement::FindAttribute(
    std::string_view AName) const {
  for (const auto& A : FAttributes)
    if (SameText(A.first, AName)) return &A;
  return nullptr;
}

const std::string& TLtXmlElement::AttributeName(int Index) const {
  static const std::string Empty;
  return Index < 0 || Index >= AttributeCount() ? Empty
                                                : FAttributes[static_cast<size_t>(Index)].first;
}

const std::string& TLtXmlElement::AttributeValue(int Index) const {
  static const std::string Empty;
  return Index < 0 || Index >= AttributeCount() ? Empty
                                                : FAttributes[static_cast<size_t>(Index)].second;
}

bool TLtXmlElement::HasAttribute(std::string_view AName) const {
  return FindAttribute(AName) != nullptr;
}

std::string TLtXmlElement::ReadAttributeString(std::string_view AName,
                                               std::string_view Default) const {
  return std::string(ReadAttributeView(AName, Default));
}

std::string_view TLtXmlElement::ReadAttributeView(std::string_view AName,
                                                  std::string_view Default) const {
  const auto* A = FindAttribute(AName);
  if (A == nullptr || A->second.empty()) return Default;
  return A->second;
}

int TLtXmlElement::ReadAttributeInteger(std::string_view AName, int Default) const {
  const auto* A = FindAttribute(AName);
  return A == nullptr ? Default : StrToIntDef(A->second, Default);
}

bool TLtXmlElement::ReadAttributeBool(std::string_view AName, bool Default) const {
  const auto* A = FindAttribute(AName);
  if (A == nullptr || A->second.empty()) return Default;
  switch (A->second[0]) {
    case 'T':
    case 't':
    case 'Y':
    case 'y':
      return true;
    case 'F':
    case 'f':
    case 'N':
    case 'n':
      return false;
    default:
      return Default;
  }
}

void TLtXmlElement::WriteAttributeString(std::string_view AName, std::string_view Value) {
  auto* A = const_cast<std::pair<std::string, std::string>*>(FindAttribute(AName));
  if (A != nullptr)
    A->second = Value;
  else
    FAttributes.emplace_back(AName, Value);
}

void TLtXmlElement::WriteAttributeInteger(std::string_view AName, int Value) {
  WriteAttributeString(AName, std::to_string(Value));
}

void TLtXmlElement::WriteAttributeBool(std::string_view AName, bool Value) {
  WriteAttributeString(AName, Value ? "True" : "False");
}

bool TLtXmlElement::AttributeDelete(std::string_view AName) {
  for (auto It = FAttributes.begin(); It != FAttributes.end(); ++It)
    if (SameText(It->first, AName)) {
      FAttributes.erase(It);
      return true;
    }
  return false;
}

// --- TLtXmlDocument ----------------------------------------------------------------

TLtXmlDocument::TLtXmlDocument() {
  Clear();
}

TLtXmlDocument::~TLtXmlDocument() = default;

void TLtXmlDocument::Clear() {
  FDeclaration = {{"version", DefaultVersion}, {"encoding", DefaultEncoding}};
  FRoot = std::make_unique<TLtXmlElement>("");
  FUtf8 = false;
}

void TLtXmlDocument::LoadFromFile(const std::string& FileName) {
  int Fd = open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) throw EFOpenError("无法打开文件“" + FileName + "”：" + std::strerror(errno));
  struct stat St {};
  if (fstat(Fd, &St) == 0 && S_ISDIR(St.st_mode)) {
    close(Fd);
    throw EFOpenError("无法打开文件“" + FileName + "”：" + std::strerror(EISDIR));
  }
  // Read straight into the string; one byte more than the size seen, so
  // that the end shows without growing it, and growing only for a file
  // that grew meanwhile.
  std::string Bytes(St.st_size > 0 ? static_cast<size_t>(St.st_size) + 1 : 65536, '\0');
  size_t Used = 0;
  while (true) {
    if (Used == Bytes.size()) Bytes.resize(Bytes.size() * 2);
    ssize_t N = read(Fd, Bytes.data() + Used, Bytes.size() - Used);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) {
      int Error = errno;
      close(Fd);
      throw EReadError("无法读取文件“" + FileName + "”：" + std::strerror(Error));
    }
    if (N == 0) break;
    Used += static_cast<size_t>(N);
  }
  Bytes.resize(Used);
  close(Fd);
  LoadFromBytes(Bytes, FileName);
}

void TLtXmlDocument::LoadFromBytes(std::string_view Bytes, const std::string& SourceName) {
  bool Bom = Bytes.substr(0, 3) == "\xEF\xBB\xBF";
  if (Bom) Bytes.remove_prefix(3);
  const TLtXmlDeclaration Decl = ReadXmlDeclaration(Bytes);
  bool Utf8 = Bom || IsUtf8Name(Decl.Encoding());
  std::string Buffer = DecodeText(Bytes, Utf8);  // pugixml parses it in place
  TLtXmlLoader Loader{Bytes, Utf8, Buffer.data(), SourceName};
  if (!Decl.Error.empty()) Loader.Fail(Decl.ErrorOffset, Decl.Error);
  // The declaration is read already; blanks in its place keep every offset
  // and leave pugixml only declarations that stand anywhere else.
  Buffer.replace(0, Decl.Length, Decl.Length, ' ');
  pugi::xml_document Doc;
  pugi::xml_parse_result Result =
      Doc.load_buffer_inplace(Buffer.data(), Buffer.size(),
                              pugi::parse_declaration | pugi::parse_fragment, pugi::encoding_utf8);
  if (!Result) {
    const size_t Offset = static_cast<size_t>(Result.offset);
    // pugixml reports an element left open at the end of the text as a
    // mismatch too; only a real end tag stands right after "</".
    if (Result.status == pugi::status_end_element_mismatch &&
        !(Offset >= 2 && Offset <= Buffer.size() &&
          Loader.Original().compare(Offset - 2, 2, "</") == 0))
      Loader.Fail(Offset, "元素没有结束标签");
    Loader.Fail(Offset, DescribeStatus(Result.status));
  }

  pugi::xml_node RootSource;
  for (pugi::xml_node Node : Doc.children()) {
    switch (Node.type()) {
      case pugi::node_declaration:
        // pugixml places the node at its name; the declaration starts at "<?".
        Loader.Fail(static_cast<size_t>(Node.offset_debug()) - 2,
                    "XML 声明只能出现在文件开头，且只能有一个");
      case pugi::node_element:
        if (RootSource) Loader.Fail(static_cast<size_t>(Node.offset_debug()), "根元素之后还有元素");
        RootSource = Node;
        break;
      case pugi::node_pcdata:
        Loader.Fail(Loader.OffsetOf(Node.value()), "元素之外出现文本");
      default:
        break;
    }
  }
  if (!RootSource) Loader.Fail(Buffer.size(), "没有根元素");

  auto Root = std::make_unique<TLtXmlElement>(RootSource.name());
  Loader.Build(RootSource, *Root, 0);

  std::vector<std::pair<std::string, std::string>> Declaration = Decl.Attributes;
  if (Decl.Length == 0) Declaration = {{"version", DefaultVersion}, {"encoding", DefaultEncoding}};
  if (Bom) {
    // The byte-order mark is not written back, so the declaration has to
    // say UTF-8 for the next read to see the same text. The encoding
    // follows the version, where a declaration must have it.
    bool Named = false;
    for (auto& [Name, Value] : Declaration)
      if (Name == "encoding") {
        Value = "UTF-8";
        Named = true;
      }
    if (!Named) Declaration.emplace(Declaration.begin() + 1, "encoding", "UTF-8");
  }

  FDeclaration = std::move(Declaration);
  FRoot = std::move(Root);
  FUtf8 = Utf8;
}

namespace {

// The five characters written as references, looked up by byte.
constexpr auto EscapeTable = [] {
  std::array<bool, 256> T{};
  for (unsigned char C : {'&', '<', '>', '\'', '"'}) T[C] = true;
  return T;
}();

bool NeedsEscape(char C) {
  return EscapeTable[static_cast<unsigned char>(C)];
}

// Whether any of the eight bytes of W is C (the classic zero-byte test on W ^ C...C).
constexpr bool HasByte(uint64_t W, unsigned char C) {
  constexpr uint64_t Ones = 0x0101010101010101ULL;
  const uint64_t X = W ^ (Ones * C);
  return ((X - Ones) & ~X & (Ones << 7)) != 0;
}

// Where the next character to escape is at or after I, or the end: eight
// bytes at a time, as values are mostly long runs of plain text.
size_t NextEscape(std::string_view Value, size_t I) {
  const size_t N = Value.size();
  while (I + 8 <= N) {
    uint64_t W;
    std::memcpy(&W, Value.data() + I, 8);
    if (HasByte(W, '&') || HasByte(W, '<') || HasByte(W, '>') || HasByte(W, '\'') ||
        HasByte(W, '"'))
      break;
    I += 8;
  }
  while (I < N && !NeedsEscape(Value[I])) ++I;
  return I;
}

}  // namespace

void LtXmlEscape(std::string& Out, std::string_view Value) {
  // Values are mostly plain text: the runs between special characters go
  // out in one append each.
  const size_t N = Value.size();
  size_t I = 0;
  while (true) {
    const size_t J = NextEscape(Value, I);
    Out.append(Value.data() + I, J - I);
    if (J == N) return;
    switch (Value[J]) {
      case '&':
        Out += "&amp;";
        break;
      case '<':
        Out += "&lt;";
        break;
      case '>':
        Out += "&gt;";
        break;
      case '\'':
        Out += "&apos;";
        break;
      default:
        Out += "&quot;";
        break;
    }
    I = J + 1;
  }
}

namespace {

void WriteStartTag(std::string& Out, const TLtXmlElement& E) {
  Out += '<';
  Out += E.Name();
  for (int I = 0; I < E.AttributeCount(); ++I) {
    Out += ' ';
    Out += E.AttributeName(I);
    Out += "=\"";
    LtXmlEscape(Out, E.AttributeValue(I));
    Out += '"';
  }
}

void WriteElement(std::string& Out, const TLtXmlElement& E, bool IsRoot) {
  WriteStartTag(Out, E);
  if (E.ElementCount() == 0 && !IsRoot) {
    Out += "/>";
    return;
  }
  Out += '>';
  for (int I = 0; I < E.ElementCount(); ++I) WriteElement(Out, *E.Elements(I), false);
  Out += "</";
  Out += E.Name();
  Out += '>';
}

}  // namespace

std::string TLtXmlDocument::SaveToBytes() const {
  std::string Out = "<?xml";
  for (const auto& [Name, Value] : FDeclaration) {
    if (Value.empty()) continue;
    Out += ' ';
    Out += Name;
    Out += "=\"";
    LtXmlEscape(Out, Value);
    Out += '"';
  }
  Out += "?>\n";
  WriteElement(Out, *FRoot, true);
  Out += '\n';
  return FUtf8 ? Out : Utf8ToGb18030(Out);
}

void TLtXmlDocument::SaveToFile(const std::string& FileName) const {
  SaveFileAtomically(FileName, SaveToBytes());
}
