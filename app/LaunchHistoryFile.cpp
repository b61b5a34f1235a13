/*
 * Loads the launch history from its state file into FHistory and writes it back whole. FKeepFile
 * records whether the file on disk must stay untouched, and Save depends on Load having set it.
 */
#include "app/LaunchHistoryFile.h"

#include <cstdio>

#include "app/StateFile.h"

const char* const LaunchHistoryFileName = "LaunchHistory.dat";

void TLaunchHistoryFile::Load() {
  // Clearing first means that every early return or unreadable status leaves an empty history.
  FHistory.Clear();
  FKeepFile = false;
  std::string text;
  if (!ReadStateFile(FFileName, TLtLaunchHistory::MaxTextBytes, text)) return;
  TLtLaunchHistory read;
  switch (TLtLaunchHistory::Read(text, read)) {
    case TLtHistoryStatus::Ok:
      FHistory = std::move(read);
      break;
    case TLtHistoryStatus::Newer:
      FKeepFile = true;
      std::fprintf(stderr, "lantu: %s was written by a newer version; it is left as it is\n",
                   FFileName.c_str());
      break;
    case TLtHistoryStatus::Damaged:
    case TLtHistoryStatus::TooLarge:
      std::fprintf(stderr, "lantu: %s cannot be read; a new launch history replaces it\n",
                   FFileName.c_str());
      break;
  }
}

bool TLaunchHistoryFile::Save() {
  // A file from a newer version is never overwritten, so Save reports false.
  if (FKeepFile) return false;
  return SaveStateFile(FFileName, FHistory.Serialize());
}
