#include "platform/base/CodePages.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/base/SysUtils.h"

namespace {

// One conversion descriptor, closed on every path.
class Converter {
 public:
  Converter(const char* from, const char* to) : FHandle(iconv_open(to, from)) {}
  ~Converter() {
    if (Valid()) iconv_close(FHandle);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool Valid() const { return FHandle != reinterpret_cast<iconv_t>(-1); }
  iconv_t Handle() const { return FHandle; }

 private:
  iconv_t FHandle;
};

bool IsUtf8Name(const char* name) {
  return SameText(name, "UTF-8") || SameText(name, "UTF8");
}

}  // namespace

std::string ConvertEncoding(std::string_view bytes, const char* from, const char* to) {
  const std::string replacement = IsUtf8Name(to) ? "\xEF\xBF\xBD" : "?";
  Converter conv(from, to);
  if (!conv.Valid()) throw EConvertError(std::string("No conversion from ") + from + " to " + to);

  std::string out;
  out.reserve(bytes.size() * 2);
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char buf[4096];
  while (inLeft > 0) {
    char* o = buf;
    size_t oLeft = sizeof buf;
    size_t r = iconv(conv.Handle(), &in, &inLeft, &o, &oLeft);
    out.append(buf, static_cast<size_t>(o - buf));
    if (r != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL (truncated at the end): replace one byte and go on.
    // A UTF-8 source skips a whole malformed sequence's lead byte only, which
    // keeps the following valid characters intact.
    out += replacement;
    ++in;
    --inLeft;
    iconv(conv.Handle(), nullptr, nullptr, nullptr, nullptr);
  }
  // Flush any shift state.
  char* o = buf;
  size_t oLeft = sizeof buf;
  iconv(conv.Handle(), nullptr, nullptr, &o, &oLeft);
  out.append(buf, static_cast<size_t>(o - buf));
  return out;
}

namespace {

// Text at the file boundary is mostly ASCII markup and paths, which read the
// same in every encoding involved. Only the runs of other bytes go through
// iconv, on a descriptor kept per thread; a run that does not convert
// cleanly goes through the general conversion, which replaces what it must.
class RunConverter {
 public:
  RunConverter(const char* from, const char* to) : FFrom(from), FTo(to), FConv(from, to) {}

  void Append(std::string& out, std::string_view run) {
    if (!TryAppend(out, run)) out += ConvertEncoding(run, FFrom, FTo);
  }

 private:
  bool TryAppend(std::string& out, std::string_view run) {
    if (!FConv.Valid()) return false;
    iconv(FConv.Handle(), nullptr, nullptr, nullptr, nullptr);
    const size_t start = out.size();
    out.resize(start + run.size() * 2 + 8);  // 2 GB18030 bytes -> 3 UTF-8; 3 UTF-8 -> 2..4
    char* in = const_cast<char*>(run.data());
    size_t inLeft = run.size();
    char* o = out.data() + start;
    size_t oLeft = out.size() - start;
    size_t r = iconv(FConv.Handle(), &in, &inLeft, &o, &oLeft);
    if (r == static_cast<size_t>(-1) || inLeft != 0) {
      out.resize(start);
      return false;
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return true;
  }

  const char* FFrom;
  const char* FTo;
  Converter FConv;
};

size_t AsciiRunEnd(std::string_view s, size_t i) {
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

}  // namespace

std::string Gb18030ToUtf8(std::string_view bytes) {
  thread_local RunConverter conv("GB18030", "UTF-8");
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    size_t j = AsciiRunEnd(bytes, i);
    out.append(bytes.substr(i, j - i));
    if (j == n) break;
    // Multi-byte characters: a lead byte and one trail byte (which may look
    // like ASCII), or three when the second byte is a digit (the four-byte
    // form), so a run never ends inside a character.
    i = j;
    while (j < n && static_cast<unsigned char>(bytes[j]) >= 0x80) {
      const bool fourByte = j + 1 < n && bytes[j + 1] >= '0' && bytes[j + 1] <= '9';
      j += fourByte ? 4 : 2;
    }
    j = std::min(j, n);
    conv.Append(out, bytes.substr(i, j - i));
    i = j;
  }
  return out;
}

std::string Utf8ToGb18030(std::string_view utf8) {
  thread_local RunConverter conv("UTF-8", "GB18030");
  std::string out;
  out.reserve(utf8.size());
  const size_t n = utf8.size();
  size_t i = 0;
  while (i < n) {
    size_t j = AsciiRunEnd(utf8, i);
    out.append(utf8.substr(i, j - i));
    i = j;
    // Every byte of a UTF-8 multi-byte sequence is >= 0x80.
    while (j < n && static_cast<unsigned char>(utf8[j]) >= 0x80) ++j;
    if (j == i) continue;
    conv.Append(out, utf8.substr(i, j - i));
    i = j;
  }
  return out;
}
