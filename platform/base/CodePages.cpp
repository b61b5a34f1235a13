#include "platform/base/CodePages.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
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

// Eight bytes at a time while no byte has its high bit set.
size_t AsciiRunEnd(std::string_view s, size_t i) {
  const size_t n = s.size();
  while (i + 8 <= n) {
    uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    if (word & 0x8080808080808080ULL) break;
    i += 8;
  }
  while (i < n && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

}  // namespace

namespace {

// The two-byte part of GB18030 (lead 0x81..0xFE, trail 0x40..0x7E or 0x80..0xFE) holds every
// character of GBK, which is nearly every Chinese character a catalogue has. It is decoded and
// encoded through tables that iconv itself fills once, so the result is byte for byte what iconv
// gives, without an iconv call for every short run of Chinese between ASCII markup. Everything
// else (four-byte sequences, malformed bytes, characters outside the table) still goes to iconv.
class TwoByteTables {
 public:
  // One set per thread, filled as rows are met: a small catalogue fills a few rows, and a start
  // that reads one never pays for the whole table.
  static TwoByteTables& Get() {
    thread_local TwoByteTables tables;
    return tables;
  }
  // The code point of a two-byte sequence; 0 when iconv should decide.
  char16_t Decode(unsigned char lead, unsigned char trail) {
    if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE || trail == 0x7F) return 0;
    if (!FRowBuilt[lead - 0x81]) BuildRow(lead);
    return FDecode[lead - 0x81][trail - 0x40];
  }
  // The two bytes (lead << 8 | trail) of a BMP code point of a row met before; 0 when iconv
  // should decide.
  uint16_t Encode(char32_t cp) const { return cp < 0x10000 ? FEncode[cp] : 0; }

 private:
  void BuildRow(int lead) {
    FRowBuilt[lead - 0x81] = true;
    if (!FDecoder.Valid() || !FEncoder.Valid()) return;
    // The row's 190 characters in one call each way.
    std::string row;
    for (int trail = 0x40; trail <= 0xFE; ++trail)
      if (trail != 0x7F) row += {static_cast<char>(lead), static_cast<char>(trail)};
    std::u32string cps(row.size() / 2, 0);
    if (!Run(FDecoder, row.data(), row.size(), reinterpret_cast<char*>(cps.data()), cps.size() * 4))
      return;
    std::string back(row.size(), '\0');
    bool sameBack = Run(FEncoder, reinterpret_cast<const char*>(cps.data()), cps.size() * 4,
                        back.data(), back.size()) &&
                    back == row;
    for (size_t k = 0; k < cps.size(); ++k) {
      const auto trail = static_cast<unsigned char>(row[2 * k + 1]);
      const char32_t cp = cps[k];
      if (cp < 0x80 || cp >= 0x10000 || (cp >= 0xD800 && cp <= 0xDFFF)) continue;
      FDecode[lead - 0x81][trail - 0x40] = static_cast<char16_t>(cp);
      // Encoding goes by the table only where iconv encodes the character to this very pair.
      if (sameBack && FEncode[cp] == 0) FEncode[cp] = static_cast<uint16_t>(lead << 8 | trail);
    }
  }
  // Converts exactly inSize bytes into exactly outSize bytes, or fails.
  static bool Run(Converter& conv, const char* in, size_t inSize, char* out, size_t outSize) {
    iconv(conv.Handle(), nullptr, nullptr, nullptr, nullptr);
    char* i = const_cast<char*>(in);
    char* o = out;
    size_t inLeft = inSize, outLeft = outSize;
    return iconv(conv.Handle(), &i, &inLeft, &o, &outLeft) != static_cast<size_t>(-1) &&
           inLeft == 0 && outLeft == 0;
  }

  Converter FDecoder{"GB18030", "UTF-32LE"}, FEncoder{"UTF-32LE", "GB18030"};
  bool FRowBuilt[0xFE - 0x81 + 1] = {};
  char16_t FDecode[0xFE - 0x81 + 1][0xFE - 0x40 + 1] = {};
  uint16_t FEncode[0x10000] = {};
};

}  // namespace

std::string Gb18030ToUtf8(std::string_view bytes) {
  thread_local RunConverter conv("GB18030", "UTF-8");
  TwoByteTables& tables = TwoByteTables::Get();
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    size_t j = AsciiRunEnd(bytes, i);
    out.append(bytes.substr(i, j - i));
    if (j == n) break;
    i = j;
    // Two-byte characters from the table, as long as they come.
    while (i + 1 < n) {
      char16_t cp = tables.Decode(static_cast<unsigned char>(bytes[i]),
                                  static_cast<unsigned char>(bytes[i + 1]));
      if (cp == 0) break;
      // The table holds only code points from U+0080 to U+FFFF outside the surrogates.
      if (cp < 0x800) {
        const char utf8[2] = {static_cast<char>(0xC0 | (cp >> 6)),
                              static_cast<char>(0x80 | (cp & 0x3F))};
        out.append(utf8, 2);
      } else {
        const char utf8[3] = {static_cast<char>(0xE0 | (cp >> 12)),
                              static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                              static_cast<char>(0x80 | (cp & 0x3F))};
        out.append(utf8, 3);
      }
      i += 2;
    }
    if (i >= n || static_cast<unsigned char>(bytes[i]) < 0x80) continue;
    // Anything else: a lead byte and one trail byte (which may look like ASCII), or three when
    // the second byte is a digit (the four-byte form), so a run never ends inside a character.
    j = i;
    while (j < n && static_cast<unsigned char>(bytes[j]) >= 0x80 &&
           (j + 1 >= n || tables.Decode(static_cast<unsigned char>(bytes[j]),
                                        static_cast<unsigned char>(bytes[j + 1])) == 0)) {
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
  TwoByteTables& tables = TwoByteTables::Get();
  std::string out;
  out.reserve(utf8.size());
  const size_t n = utf8.size();
  size_t i = 0;
  while (i < n) {
    size_t j = AsciiRunEnd(utf8, i);
    out.append(utf8.substr(i, j - i));
    i = j;
    if (i == n) break;
    // Characters the table knows, one by one; the first it does not know starts a run for
    // iconv that ends where ASCII or a known character begins again.
    size_t runStart = std::string_view::npos;
    while (i < n && static_cast<unsigned char>(utf8[i]) >= 0x80) {
      size_t next = i;
      char32_t cp = Utf8Next(utf8, next);
      uint16_t pair = next - i >= 2 && cp != 0xFFFD ? tables.Encode(cp) : 0;
      if (pair != 0) {
        if (runStart != std::string_view::npos) {
          conv.Append(out, utf8.substr(runStart, i - runStart));
          runStart = std::string_view::npos;
        }
        const char bytes[2] = {static_cast<char>(pair >> 8), static_cast<char>(pair & 0xFF)};
        out.append(bytes, 2);
      } else if (runStart == std::string_view::npos) {
        runStart = i;
      }
      i = next;
    }
    if (runStart != std::string_view::npos) conv.Append(out, utf8.substr(runStart, i - runStart));
  }
  return out;
}
