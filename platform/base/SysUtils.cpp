/*
 * String, number and UTF-8 helpers over byte strings: case folding and comparison touch only ASCII
 * letters, and integers parse without locale. Every UTF-8 walk goes through Utf8Next, whose
 * one-byte step on bad input lets IsValidUtf8, Utf8Length and Utf8ToUtf32 reach the end of any
 * bytes. The path helpers split on PathDelimiters, except ExtractFileName and ExtractFileExt,
 * which split on '\\', '/' and ':' on every system.
 */
#include "platform/base/SysUtils.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

bool IsBlank(unsigned char c) {
  return c <= 0x20;
}

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::string Trim(std::string_view s) {
  size_t i = 0, n = s.size();
  while (i < n && IsBlank(static_cast<unsigned char>(s[i]))) ++i;
  while (n > i && IsBlank(static_cast<unsigned char>(s[n - 1]))) --n;
  // Empty or all-blank input gives an empty string, as the first loop already reaches n.
  return std::string(s.substr(i, n - i));
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AsciiLower(c);
  return r;
}

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AsciiUpper(c);
  return r;
}

int CompareText(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Bytes are compared as unsigned after folding, so every non-ASCII byte sorts after every
    // ASCII one.
    unsigned char x = static_cast<unsigned char>(AsciiLower(a[i]));
    unsigned char y = static_cast<unsigned char>(AsciiLower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // A proper prefix sorts first: "ab" against "abc" gives -1.
  return a.size() < b.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) {
  // Names looked up are mostly spelt as stored: one memcmp settles those.
  return a.size() == b.size() && (a == b || CompareText(a, b) == 0);
}

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long num = static_cast<long long>(a) * b;
  long long den = c;
  // A negative divisor moves its sign to the numerator, so den / 2 below is a nonnegative half.
  if (den < 0) {
    num = -num;
    den = -den;
  }
  // Round half away from zero: add half the divisor to the magnitude.
  long long q = num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
  // Example: 7 * 1 / 2 gives (7 + 1) / 2 = 4, and -7 * 1 / 2 gives -4. A quotient outside int also
  // gives -1.
  if (q > INT_MAX || q < INT_MIN) return -1;
  return static_cast<int>(q);
}

std::string IntToStr(long long value) {
  return std::to_string(value);
}

bool TryStrToInt(std::string_view s, int& value) {
  size_t i = 0;
  bool negative = false;
  // Only one sign is taken; a sign alone, like "-", fails at the next check.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
    // Stopping past INT_MAX + 1 keeps v from overflowing on long digit strings while still letting
    // the most negative int through.
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) v = -v;
  // A positive INT_MAX + 1 is rejected here, after the sign is applied.
  if (v > INT_MAX || v < INT_MIN) return false;
  value = static_cast<int>(v);
  return true;
}

int StrToIntDef(std::string_view s, int def) {
  int v;
  return TryStrToInt(s, v) ? v : def;
}

int StrToInt(std::string_view s) {
  int v;
  if (!TryStrToInt(s, v))
    throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
  return v;
}

char32_t Utf8Next(std::string_view s, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = byte(pos);
  if (c < 0x80) {
    ++pos;
    return c;
  }
  int extra;
  char32_t cp;
  char32_t min;
  if ((c & 0xE0) == 0xC0) {
    extra = 1, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3, cp = c & 0x07, min = 0x10000;
  } else {
    ++pos;
    return 0xFFFD;
  }
  // The last byte of the sequence must lie inside s: for a two-byte lead at pos, pos + 1 must be
  // below s.size().
  if (pos + static_cast<size_t>(extra) >= s.size()) {  // truncated sequence
    ++pos;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    unsigned char t = byte(pos + k);
    if ((t & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (t & 0x3F);
  }
  // Overlong forms such as C0 80 (cp 0, below min 0x80), leads F5 to F7 (above U+10FFFF) and
  // encoded surrogates all end here.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += extra + 1;
  return cp;
}

std::u32string Utf8ToUtf32(std::string_view s) {
  std::u32string r;
  r.reserve(s.size());
  // Each malformed byte yields its own U+FFFD, so the result can be as long as s, which the
  // reserve covers.
  for (size_t pos = 0; pos < s.size();) r.push_back(Utf8Next(s, pos));
  return r;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Values that are no character are written as U+FFFD rather than as invalid bytes.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Utf32ToUtf8(std::u32string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char32_t cp : s) AppendUtf8(r, cp);
  return r;
}

bool IsValidUtf8(std::string_view s) {
  for (size_t pos = 0; pos < s.size();) {
    size_t start = pos;
    if (Utf8Next(s, pos) == 0xFFFD) {
      // A real U+FFFD is three bytes EF BF BD; a decoding error consumes one.
      if (pos - start == 1) return false;
    }
  }
  return true;
}

size_t Utf8Length(std::string_view s) {
  size_t n = 0;
  for (size_t pos = 0; pos < s.size(); ++n) Utf8Next(s, pos);
  return n;
}

std::string ExtractFileName(std::string_view path) {
  size_t i = path.find_last_of("\\/:");
  return std::string(i == std::string_view::npos ? path : path.substr(i + 1));
}

std::string ExtractFilePath(std::string_view path) {
  size_t i = path.find_last_of(PathDelimiters);
  return i == std::string_view::npos ? std::string() : std::string(path.substr(0, i + 1));
}

std::string ExtractFileExt(std::string_view path) {
  size_t i = path.find_last_of("./\\:");
  // The last '.', '/', '\\' or ':' decides: "dir.v2/file" has no extension, while "file.tar.gz"
  // gives ".gz".
  if (i == std::string_view::npos || path[i] != '.') return {};
  return std::string(path.substr(i));
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
  std::string r(path);
  const size_t last = r.find_last_of(PathDelimiters);
  // The delimiter the path already uses, so that a path written with '/' on Windows stays one.
  if (last == std::string::npos || last + 1 != r.size())
    r.push_back(last == std::string::npos ? PathDelimiters[0] : r[last]);
  // An empty path becomes the system's first delimiter alone, and "C:/dir" on Windows becomes
  // "C:/dir/".
  return r;
}
