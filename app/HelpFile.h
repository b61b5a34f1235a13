#pragma once
// Where the launcher's README is, for "使用帮助". An installed launcher finds it in the
// documentation folder of its installation (<prefix>/share/doc/lantu/README.md, reached from
// the program's own folder, so a copy installed under another prefix finds its own); the program
// built in a source tree, run from where the build put it, shows that tree's README.
#include <functional>
#include <string>

struct THelpPlaces {
  std::string ExeDir;         // the running program's folder
  std::string DocDirFromBin;  // the documentation folder relative to the program's folder
  std::string BuildExeDir;    // where the build put the program
  std::string SourceDir;      // the source tree it was built from
  std::function<bool(const std::string& Path)> Exists;
};

// The places of this program: /proc/self/exe's folder and what the build recorded.
THelpPlaces CurrentHelpPlaces();

// The README to show: the installed one when it is there, else the source tree's when the
// program runs from its build folder; otherwise the installed path, which the caller reports as
// missing.
std::string LocateHelpFile(const THelpPlaces& Places);
