#include "platform/base/Gb18030.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "platform/base/Gb18030Table.h"

namespace {

using namespace LtGb18030Table;

// Linear indexes of four-byte codes: U+10000 and up follow each other from this one.
const uint32_t SupplementaryIndex = 189000;
const uint32_t FourByteIndexCount = 126 * 10 * 126 * 10;

bool IsDigit(unsigned char b) {
  return b >= 0x30 && b <= 0x39;
}
bool IsLead(unsigned char b) {
  return b >= 0x81 && b <= 0xFE;
}

int TrailColumn(unsigned char trail) {
  if (trail >= 0x40 && trail <= 0x7E) return trail - 0x40;
  if (trail >= 0x80 && trail <= 0xFE) return trail - 0x41;
  return -1;
}

char32_t FourByteCodePoint(uint32_t index) {
  if (index >= SupplementaryIndex)
    return index - SupplementaryIndex < 0x100000 ? 0x10000 + (index - SupplementaryIndex) : 0;
  // The last run starting at or before the index.
  const FourByteRun* end = FourByteRuns + FourByteRunCount;
  const FourByteRun* run = std::upper_bound(
      FourByteRuns, end, index, [](uint32_t i, const FourByteRun& r) { return i < r.Index; });
  if (run == FourByteRuns) return 0;
  --run;
  return index - run->Index < run->Length ? run->First + (index - run->Index) : 0;
}

// The code of every character beyond ASCII that has one in the tables: two bytes (lead << 8 |
// trail) below 0x10000, otherwise a four-byte code's linear index plus 0x10000. Characters beyond
// U+FFFF are only here when they have a two-byte code. Made once, on first use.
const std::unordered_map<char32_t, uint32_t>& TableCodes() {
  static const std::unordered_map<char32_t, uint32_t> codes = [] {
    std::unordered_map<char32_t, uint32_t> c;
    c.reserve(65536);
    for (const FourByteRun* r = FourByteRuns; r != FourByteRuns + FourByteRunCount; ++r)
      for (uint32_t k = 0; k < r->Length; ++k) c[r->First + k] = 0x10000 + r->Index + k;
    // Two-byte codes win where a character has both forms, as the shorter one is the usual one.
    for (int row = 0; row < LeadCount; ++row)
      for (int col = 0; col < TrailCount; ++col) {
        const char32_t cp = TwoByte[row * TrailCount + col];
        const int trail = col < 0x3F ? 0x40 + col : 0x41 + col;
        if (cp) c[cp] = static_cast<uint32_t>((0x81 + row) << 8 | trail);
      }
    return c;
  }();
  return codes;
}

void AppendFourByte(std::string& out, uint32_t index) {
  out += static_cast<char>(0x81 + index / 12600);
  out += static_cast<char>(0x30 + index / 1260 % 10);
  out += static_cast<char>(0x81 + index / 10 % 126);
  out += static_cast<char>(0x30 + index % 10);
}

}  // namespace

char32_t Gb18030Next(std::string_view s, size_t& pos) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b1 = at(pos);
  if (b1 < 0x80) {
    ++pos;
    return b1;
  }
  char32_t cp = 0;
  size_t length = 1;
  if (IsLead(b1) && pos + 1 < s.size()) {
    const unsigned char b2 = at(pos + 1);
    if (TrailColumn(b2) >= 0) {
      cp = TwoByte[(b1 - 0x81) * TrailCount + TrailColumn(b2)];
      length = 2;
    } else if (IsDigit(b2) && pos + 3 < s.size() && IsLead(at(pos + 2)) && IsDigit(at(pos + 3))) {
      const uint32_t index = (b1 - 0x81) * 12600u + (b2 - 0x30) * 1260u +
                             (at(pos + 2) - 0x81) * 10u + (at(pos + 3) - 0x30);
      cp = index < FourByteIndexCount ? FourByteCodePoint(index) : 0;
      length = 4;
    }
  }
  if (cp == 0) {
    ++pos;
    return 0xFFFD;
  }
  pos += length;
  return cp;
}

void AppendGb18030(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
    return;
  }
  const auto& codes = TableCodes();
  const auto found = codes.find(cp);
  const uint32_t code = found == codes.end() ? 0 : found->second;
  if (code == 0 && cp >= 0x10000 && cp <= 0x10FFFF) {
    AppendFourByte(out, SupplementaryIndex + (cp - 0x10000));
  } else if (code == 0) {
    out += '?';
  } else if (code < 0x10000) {
    out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
  } else {
    AppendFourByte(out, code - 0x10000);
  }
}
