#include "app/LaunchHistoryFile.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "catalogue/ToolsConfig.h"
#include "platform/base/SysUtils.h"
#include "platform/os/AtomicFile.h"

const char* const LaunchHistoryFileName = "LaunchHistory.dat";

void TLaunchHistoryFile::Load() {
  FHistory.Clear();
  FKeepFile = false;
  std::ifstream in(FFileName, std::ios::binary);
  if (!in) return;
  // Read at most one byte past the limit: a huge file costs no memory, only the refusal.
  std::string text;
  text.resize(TLtLaunchHistory::MaxTextBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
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
  if (FKeepFile) return false;
  try {
    if (!ForceDirectories(ExtractFilePath(FFileName))) {
      std::fprintf(stderr, "lantu: cannot create the folder of %s\n", FFileName.c_str());
      return false;
    }
    SaveFileAtomically(FFileName, FHistory.Serialize());
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lantu: %s\n", e.what());
    return false;
  }
}
