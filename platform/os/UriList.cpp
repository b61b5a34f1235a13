/*
 * Turns a text/uri-list into local paths. LtParseUriList splits and trims lines and skips blanks
 * and '#' comments; ParseLine checks scheme and host; Decode undoes percent escapes. ParseLine and
 * Decode return an empty string on success and a reason otherwise. Refused lines are kept through
 * LtPrintableText so they can be shown.
 */
#include "platform/os/UriList.h"

#include <unistd.h>

#include <climits>

#include "platform/base/SysUtils.h"

namespace {

bool EqualsNoCase(std::string_view A, std::string_view B) {
  // Folds ASCII letters only; other bytes must match exactly.
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    char a = A[i], b = B[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

std::string_view TrimBlanks(std::string_view S) {
  while (!S.empty() && (S.front() == ' ' || S.front() == '\t')) S.remove_prefix(1);
  // Dropping a trailing '\r' makes CRLF lines parse like LF lines.
  while (!S.empty() && (S.back() == ' ' || S.back() == '\t' || S.back() == '\r'))
    S.remove_suffix(1);
  return S;
}

// Decodes %XX escapes into bytes. Returns an empty reason on success.
std::string Decode(std::string_view Encoded, std::string& Out) {
  Out.clear();
  Out.reserve(Encoded.size());
  for (size_t i = 0; i < Encoded.size(); ++i) {
    // A raw NUL and an encoded %00 are both refused, so a decoded path never holds a zero byte.
    if (Encoded[i] == '\0') return "文件名中含有空字符";
    if (Encoded[i] != '%') {
      Out += Encoded[i];
      continue;
    }
    // hi is read only when two characters follow the '%', and lo only when hi is valid, so "%4" at
    // the end or "%G1" gives lo < 0. For example "%2F" gives 2 * 16 + 15, the byte '/'.
    const int hi = i + 2 < Encoded.size() ? HexValue(Encoded[i + 1]) : -1;
    const int lo = hi >= 0 ? HexValue(Encoded[i + 2]) : -1;
    if (lo < 0) return "地址中的转义字符不完整";
    if (hi == 0 && lo == 0) return "文件名中含有空字符";
    Out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return {};
}

// One line: its path, or the reason it cannot be one.
std::string ParseLine(std::string_view Line, std::string_view HostName, std::string& Path) {
  const size_t colon = Line.find(':');
  if (colon == std::string_view::npos || !EqualsNoCase(Line.substr(0, colon), "file"))
    return "只能加入本机的文件或文件夹";
  std::string_view rest = Line.substr(colon + 1);
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !EqualsNoCase(host, "localhost") &&
        (HostName.empty() || !EqualsNoCase(host, HostName)))
      return "不能加入其他计算机上的文件";
    if (slash == std::string_view::npos) return "地址中没有文件路径";
    rest.remove_prefix(slash);
  }
  if (!rest.starts_with('/')) return "地址中没有文件路径";
  return Decode(rest, Path);
}

}  // namespace

TLtUriList LtParseUriList(std::string_view Text, std::string_view HostName) {
  TLtUriList result;
  std::string path;
  while (!Text.empty()) {
    const size_t end = Text.find('\n');
    std::string_view line = TrimBlanks(Text.substr(0, end));
    // A last line with no newline empties Text and ends the loop.
    Text = end == std::string_view::npos ? std::string_view() : Text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    std::string reason = ParseLine(line, HostName, path);
    if (reason.empty())
      result.Paths.push_back(path);
    else
      result.Refused.push_back({LtPrintableText(line), std::move(reason)});
  }
  return result;
}

std::string LtThisHostName() {
  char name[HOST_NAME_MAX + 1] = {};
  // Passing one byte less than the buffer keeps a zero at its end even if the name is cut.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::string LtPrintableText(std::string_view Bytes, size_t MaxChars) {
  std::string out;
  size_t pos = 0, chars = 0;
  while (pos < Bytes.size()) {
    // The limit is checked before decoding, so the ellipsis appears only when bytes remain after
    // MaxChars characters.
    if (chars == MaxChars) {
      out += "…";
      break;
    }
    char32_t c = Utf8Next(Bytes, pos);
    AppendUtf8(out, c < 0x20 || c == 0x7F ? U'?' : c);
    ++chars;
  }
  return out;
}
