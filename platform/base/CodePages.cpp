#include "platform/base/CodePages.h"

#include <iconv.h>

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

std::string Gb18030ToUtf8(std::string_view bytes) { return ConvertEncoding(bytes, "GB18030", "UTF-8"); }

std::string Utf8ToGb18030(std::string_view utf8) { return ConvertEncoding(utf8, "UTF-8", "GB18030"); }
