#pragma once
// The combinations the user has already been told another program holds, kept in the per-user
// state folder beside the launch history. Window managers give Alt+Space to their window menu
// on most desktops, so without this memory the same warning would greet every start. Like the
// history it is a convenience: a missing or damaged file only means the warning comes once more.
#include <string>
#include <vector>

#include "app/Hotkey.h"

extern const char* const HotkeyConflictFileName;  // "HotkeyConflicts.dat"

class THotkeyConflictFile {
 public:
  // How many combinations are remembered; the oldest is forgotten first.
  static constexpr size_t MaxEntries = 16;
  // Files larger than this are not read (nobody writes one; a damaged file might be anything).
  static constexpr size_t MaxBytes = 4096;

  // Reads FileName (one combination a line, as HotkeyText writes it); never throws.
  explicit THotkeyConflictFile(std::string FileName);

  bool Told(const TLtHotkey& Hotkey) const;
  // Remembers Hotkey and writes the file at once (atomically); false, with the reason on
  // stderr, when it could not be written.
  bool Remember(const TLtHotkey& Hotkey);

 private:
  std::string FFileName;
  std::vector<TLtHotkey> FTold;
};
