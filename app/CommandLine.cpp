/*
 * Turns the argument list into a TCommandLine in one pass from left to right. Flags set a field,
 * and options with a value consume the following argument through TakeValue. The first unknown
 * option, missing value or unknown backend ends parsing with a message. A repeated option keeps
 * its last value.
 */
#include "app/CommandLine.h"

namespace {

bool TakeValue(const std::vector<std::string>& args, size_t& i, std::string& out,
               std::string& error) {
  const std::string& option = args[i];
  // The value must exist and be non-empty. Anything else is taken as it stands, so "--config
  // --help" makes "--help" the file name.
  if (i + 1 >= args.size() || args[i + 1].empty()) {
    error = option + " needs a value";
    return false;
  }
  // Advancing i here makes the caller's loop skip the value.
  out = args[++i];
  return true;
}

}  // namespace

std::optional<TCommandLine> ParseCommandLine(const std::vector<std::string>& Args,
                                             std::string& Error) {
  TCommandLine cl;
  for (size_t i = 0; i < Args.size(); ++i) {
    const std::string& a = Args[i];
    if (a == "--help" || a == "-h") {
      cl.ShowHelp = true;
    } else if (a == "--toggle") {
      cl.Toggle = true;
    } else if (a == "--version") {
      cl.ShowVersion = true;
    } else if (a == "--config") {
      if (!TakeValue(Args, i, cl.ConfigFile, Error)) return std::nullopt;
    } else if (a == "--screenshot") {
      if (!TakeValue(Args, i, cl.ScreenshotFile, Error)) return std::nullopt;
    } else if (a == "--demo-sheet") {
      if (!TakeValue(Args, i, cl.DemoSheetFile, Error)) return std::nullopt;
    } else if (a == "--backend") {
      std::string name;
      if (!TakeValue(Args, i, name, Error)) return std::nullopt;
      if (name == "headless") {
        cl.Backend = TCommandLine::TBackend::Headless;
      } else if (name == "x11") {
        cl.Backend = TCommandLine::TBackend::X11;
      } else {
        Error = "unknown backend \"" + name + "\" (use headless or x11)";
        return std::nullopt;
      }
    } else {
      Error = "unknown option \"" + a + "\"";
      return std::nullopt;
    }
  }
  // No arguments give the defaults: the automatic backend, empty file names and every flag false.
  return cl;
}

const char* CommandLineUsage() {
  return "usage: lantu [options]\n"
         "  --config FILE          use FILE as the catalogue\n"
         "  --backend headless|x11 window backend (default: x11 when DISPLAY is set)\n"
         "  --toggle               open or hide the quick-launch box of the running launcher\n"
         "                         (bind it to a shortcut in the desktop's keyboard settings)\n"
         "  --screenshot FILE.png  render the windows headlessly after start-up, save, exit\n"
         "  --demo-sheet FILE.png  draw the canvas and text demonstration sheet, save, exit\n"
         "  --help, --version\n";
}
