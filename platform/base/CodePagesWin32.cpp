#include "platform/base/CodePages.h"

#include "platform/base/Gb18030.h"
#include "platform/base/SysUtils.h"

// Windows has no iconv: the two encodings the program meets are converted character by character,
// GB18030 from its tables, so that both builds read and write the very same bytes.
namespace {

enum class TEncoding { Utf8, Gb18030 };

TEncoding EncodingNamed(const char* name) {
  if (SameText(name, "UTF-8") || SameText(name, "UTF8")) return TEncoding::Utf8;
  if (SameText(name, "GB18030")) return TEncoding::Gb18030;
  throw EConvertError(std::string("No conversion for ") + name);
}

}  // namespace

std::string ConvertEncoding(std::string_view bytes, const char* from, const char* to) {
  const TEncoding source = EncodingNamed(from), target = EncodingNamed(to);
  std::string out;
  out.reserve(bytes.size() * 2);
  for (size_t pos = 0; pos < bytes.size();) {
    const size_t start = pos;
    const char32_t cp = source == TEncoding::Utf8 ? Utf8Next(bytes, pos) : Gb18030Next(bytes, pos);
    // A byte that starts no character (as opposed to a real U+FFFD) becomes the replacement.
    if (cp == 0xFFFD && pos - start == 1)
      out += target == TEncoding::Utf8 ? "\xEF\xBF\xBD" : "?";
    else if (target == TEncoding::Utf8)
      AppendUtf8(out, cp);
    else
      AppendGb18030(out, cp);
  }
  return out;
}

std::string Gb18030ToUtf8(std::string_view bytes) {
  return ConvertEncoding(bytes, "GB18030", "UTF-8");
}

std::string Utf8ToGb18030(std::string_view utf8) {
  return ConvertEncoding(utf8, "UTF-8", "GB18030");
}
