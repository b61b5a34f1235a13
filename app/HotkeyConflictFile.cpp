/*
 * Keeps the hotkeys the user has already been warned about in a small state file, oldest first.
 * The constructor reads the file once into FTold. Told searches that list. Remember moves a hotkey
 * to the end, drops the oldest beyond MaxEntries and rewrites the whole file.
 */
#include "app/HotkeyConflictFile.h"

#include <algorithm>

#include "app/StateFile.h"

const char* const HotkeyConflictFileName = "HotkeyConflicts.dat";

THotkeyConflictFile::THotkeyConflictFile(std::string FileName) : FFileName(std::move(FileName)) {
  std::string text;
  // A file that cannot be read, or that is larger than MaxBytes, leaves the list empty.
  if (!ReadStateFile(FFileName, MaxBytes, text) || text.size() > MaxBytes) return;
  size_t start = 0;
  while (start < text.size() && FTold.size() < MaxEntries) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    TLtHotkey hotkey;
    // Lines that do not read as a combination (damage, a newer version's entries) are skipped.
    if (ParseHotkey(std::string_view(text).substr(start, end - start), hotkey) && !Told(hotkey))
      FTold.push_back(hotkey);
    start = end + 1;
  }
}

bool THotkeyConflictFile::Told(const TLtHotkey& Hotkey) const {
  return std::find(FTold.begin(), FTold.end(), Hotkey) != FTold.end();
}

bool THotkeyConflictFile::Remember(const TLtHotkey& Hotkey) {
  FTold.erase(std::remove(FTold.begin(), FTold.end(), Hotkey), FTold.end());
  FTold.push_back(Hotkey);
  if (FTold.size() > MaxEntries) FTold.erase(FTold.begin());
  std::string text;
  for (const TLtHotkey& h : FTold) text += HotkeyText(h) + "\n";
  return SaveStateFile(FFileName, text);
}
