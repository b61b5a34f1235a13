#pragma once
// The launcher's few command-line options.
#include <optional>
#include <string>
#include <vector>

struct TCommandLine {
  enum class TBackend { Automatic, Headless, X11 };

  std::string ConfigFile;  // --config FILE; empty = the default location
  TBackend Backend = TBackend::Automatic;
  std::string ScreenshotFile;  // --screenshot FILE.png
  std::string DemoSheetFile;   // --demo-sheet FILE.png
  bool Toggle = false;         // --toggle: open or hide the running launcher's quick-launch box
  bool ShowHelp = false;
  bool ShowVersion = false;
};

// Parses argv (without argv[0]). On a mistake returns nothing and puts a
// one-line message for the user into Error.
std::optional<TCommandLine> ParseCommandLine(const std::vector<std::string>& Args,
                                             std::string& Error);

const char* CommandLineUsage();
