// Desktop entries, which any installed package or dropped file may hold. The first byte chooses
// the locale; the rest is the file's text.
//  - Reading never fails other than with a reason, and what it accepts can be started: a name,
//    a program, and an icon that does not climb out of a folder.
//  - The tool made from an accepted entry gives back the entry's words when the launcher splits
//    its parameter text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/ToolLauncher.h"
#include "catalogue/DesktopEntry.h"
#include "fuzz/FuzzCheck.h"
#include "platform/base/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  static const char* const Locales[] = {"C", "zh_CN.UTF-8", "zh_TW@mod", "sr_RS@latin", ""};
  std::string_view Locale = Locales[Data[0] % (sizeof Locales / sizeof *Locales)];
  std::string_view Text(reinterpret_cast<const char*>(Data) + 1, Size - 1);

  TLtDesktopEntry Entry;
  std::string Error;
  if (!LtParseDesktopEntry(Text, Locale, "/apps/fuzz.desktop", Entry, Error)) {
    LT_FUZZ_REQUIRE(!Error.empty());
    return 0;
  }
  LT_FUZZ_REQUIRE(Error.empty());
  LT_FUZZ_REQUIRE(!Entry.Name.empty() && IsValidUtf8(Entry.Name));
  LT_FUZZ_REQUIRE(!Entry.Argv.empty() && !Entry.Argv[0].empty());
  LT_FUZZ_REQUIRE(Entry.Icon.find("../") == std::string::npos && Entry.Icon != ".." &&
                  !Entry.Icon.ends_with("/.."));
  if (LtIsThemeIconName(Entry.Icon)) LT_FUZZ_REQUIRE(Entry.Icon.find('/') == std::string::npos);

  // An empty search path: nothing is looked up on this machine's disk.
  TLtDesktopTool Tool = LtDesktopEntryTool(Entry, "");
  LT_FUZZ_REQUIRE(Tool.FileName == (Entry.Terminal ? "x-terminal-emulator" : Entry.Argv[0]));
  std::vector<std::string> Argv = Entry.Argv;
  if (Entry.Terminal) Argv.insert(Argv.begin(), {"x-terminal-emulator", "-e"});
  if (Argv.size() > 1)
    LT_FUZZ_REQUIRE(SplitParameters(Tool.Paramstr) == Argv);
  else
    LT_FUZZ_REQUIRE(Tool.Paramstr.empty());
  return 0;
}
