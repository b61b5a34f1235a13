// Parameter splitting and start planning on any text (no program is ever
// started here). The first bytes choose how the input is cut into a path,
// a working directory and a parameter text.
//  - Words quoted one character at a time and joined by blanks split back
//    into the same words, so nothing in a word is lost or merged.
//  - A plan starts the trimmed path, with the split parameters (or the path
//    alone) as its argument vector, in the working directory as given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/ToolLauncher.h"
#include "fuzz/FuzzCheck.h"
#include "platform/base/SysUtils.h"

namespace {

// Each character in quotes of its own, the other kind for quotes; an empty
// word as a pair of quotes.
std::string Quote(const std::vector<std::string>& Words) {
  std::string Out;
  for (const std::string& Word : Words) {
    if (!Out.empty()) Out += ' ';
    if (Word.empty()) Out += "''";
    for (char C : Word) {
      const char Q = C == '\'' ? '"' : '\'';
      Out += Q;
      Out += C;
      Out += Q;
    }
  }
  return Out;
}

bool IsBlank(char C) {
  return C == ' ' || C == '\t' || C == '\r' || C == '\n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 2) return 0;
  std::string_view Text(reinterpret_cast<const char*>(Data + 2), Size - 2);
  const size_t Cut1 = Data[0] % (Text.size() + 1);
  const size_t Cut2 = Cut1 + Data[1] % (Text.size() - Cut1 + 1);
  const std::string Path(Text.substr(0, Cut1));
  const std::string WorkDir(Text.substr(Cut1, Cut2 - Cut1));
  const std::string Paramstr(Text.substr(Cut2));

  const std::vector<std::string> Words = SplitParameters(Paramstr);
  for (const std::string& Word : Words)
    if (Paramstr.find_first_of("'\"") == std::string::npos)
      for (char C : Word) LT_FUZZ_REQUIRE(!IsBlank(C));
  LT_FUZZ_REQUIRE(SplitParameters(Quote(Words)) == Words);

  const TProcessStart Start = PlanToolStart(Path, WorkDir, Paramstr);
  const std::string Trimmed = Trim(Path);
  if (Trimmed.empty()) {
    LT_FUZZ_REQUIRE(Start.Program.empty());
    return 0;
  }
  LT_FUZZ_REQUIRE(Start.Program.size() >= Trimmed.size());
  LT_FUZZ_REQUIRE(
      Start.Program.compare(Start.Program.size() - Trimmed.size(), Trimmed.size(), Trimmed) == 0);
  LT_FUZZ_REQUIRE(Start.WorkDir == WorkDir);
  if (Words.empty())
    LT_FUZZ_REQUIRE(Start.Arguments == std::vector<std::string>{Start.Program});
  else
    LT_FUZZ_REQUIRE(Start.Arguments == Words);
  return 0;
}
