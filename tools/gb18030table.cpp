// Writes the GB18030 tables that the Windows build reads and writes the catalogue with, from this
// system's iconv, so that both builds turn the same bytes into the same text:
//
//   gb18030table > platform/base/Gb18030Table.cpp
//
// Two-byte codes are listed one by one (a few stand for characters beyond U+FFFF); four-byte codes
// of the Basic Multilingual Plane as runs of consecutive code points. Four-byte codes above it
// follow one formula and need no table.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// The code point of one GB18030 character, or 0 when iconv does not decode it.
char32_t Decode(iconv_t conv, const std::string& bytes) {
  iconv(conv, nullptr, nullptr, nullptr, nullptr);
  char32_t cp = 0;
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* out = reinterpret_cast<char*>(&cp);
  size_t outLeft = sizeof cp;
  if (iconv(conv, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) || inLeft || outLeft)
    return 0;
  return cp;
}

}  // namespace

int main() {
  iconv_t conv = iconv_open("UTF-32LE", "GB18030");
  if (conv == reinterpret_cast<iconv_t>(-1)) {
    std::perror("iconv_open");
    return 1;
  }
  std::printf(
      "// GB18030 as this program reads and writes it. Generated, do not edit; regenerate with\n"
      "//   build/tools/gb18030table > platform/base/Gb18030Table.cpp\n"
      "// clang-format off\n"
      "#include \"platform/base/Gb18030Table.h\"\n\n"
      "namespace LtGb18030Table {\n\n"
      "const char32_t TwoByte[LeadCount * TrailCount] = {\n");
  int column = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const char32_t cp = Decode(conv, {static_cast<char>(lead), static_cast<char>(trail)});
      std::printf("%s0x%04X,", column == 0 ? "    " : "", unsigned(cp));
      if (++column == 12) {
        std::printf("\n");
        column = 0;
      }
    }
  }
  std::printf("%s};\n\nconst FourByteRun FourByteRuns[] = {\n", column ? "\n" : "");
  // Index n is the n-th four-byte code from 81 30 81 30, each byte counting in its own range.
  int runs = 0;
  uint32_t runIndex = 0, runLength = 0;
  char32_t runStart = 0;
  for (uint32_t index = 0; index < 39420; ++index) {
    const std::string bytes = {
        static_cast<char>(0x81 + index / 12600), static_cast<char>(0x30 + index / 1260 % 10),
        static_cast<char>(0x81 + index / 10 % 126), static_cast<char>(0x30 + index % 10)};
    const char32_t cp = Decode(conv, bytes);
    if (runLength && cp == runStart + runLength && cp != 0) {
      ++runLength;
      continue;
    }
    if (runLength) {
      std::printf("    {%u, 0x%04X, %u},\n", runIndex, unsigned(runStart), runLength);
      ++runs;
    }
    runIndex = index;
    runStart = cp;
    runLength = cp ? 1 : 0;
  }
  if (runLength) {
    std::printf("    {%u, 0x%04X, %u},\n", runIndex, unsigned(runStart), runLength);
    ++runs;
  }
  std::printf("};\n\nconst size_t FourByteRunCount = %d;\n\n}  // namespace LtGb18030Table\n",
              runs);
  iconv_close(conv);
  return 0;
}
