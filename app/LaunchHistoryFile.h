#pragma once
// The launch history on disk: read once at start, written whole (atomically) after each start
// from the quick-launch box. The history is a convenience, so nothing about its file may stop
// the launcher: a damaged, truncated or oversized file is ignored and replaced at the next
// save; one written by a newer version is left alone (this run remembers in memory only).
#include <string>

#include "search/LaunchHistory.h"

extern const char* const LaunchHistoryFileName;  // "LaunchHistory.dat"

class TLaunchHistoryFile {
 public:
  explicit TLaunchHistoryFile(std::string FileName) : FFileName(std::move(FileName)) {}

  const std::string& FileName() const { return FFileName; }
  TLtLaunchHistory& History() { return FHistory; }
  const TLtLaunchHistory& History() const { return FHistory; }

  // Reads the file; a missing or unusable one leaves an empty history. Never throws.
  void Load();
  // Writes the history; false (the reason on stderr) when it could not be written. Never
  // throws: a full disk must not turn a tool's start into an error.
  bool Save();

 private:
  std::string FFileName;
  TLtLaunchHistory FHistory;
  bool FKeepFile = false;  // the file is a newer version's: never overwrite it
};
