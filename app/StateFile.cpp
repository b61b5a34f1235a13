/*
 * Bounded reads and non-raising writes for small per-user state files. A read stops one byte past
 * the limit. A write makes the folder first and turns every failure into false with a line on
 * stderr.
 */
#include "app/StateFile.h"

#include <cstdio>
#include <fstream>

#include "catalogue/ToolsConfig.h"
#include "platform/base/SysUtils.h"
#include "platform/os/AtomicFile.h"

bool ReadStateFile(const std::string& FileName, size_t MaxBytes, std::string& Text) {
  Text.clear();
  std::ifstream in(FileName, std::ios::binary);
  if (!in) return false;
  // One byte past the limit is enough to know: a huge file costs no memory, only the refusal.
  Text.resize(MaxBytes + 1);
  in.read(Text.data(), static_cast<std::streamsize>(Text.size()));
  // gcount is what was actually read. A 10-byte file with MaxBytes 100 leaves Text at 10 bytes; a
  // 500-byte file leaves 101, which tells the caller the file is too large.
  Text.resize(static_cast<size_t>(in.gcount()));
  return true;
}

bool SaveStateFile(const std::string& FileName, std::string_view Bytes) {
  try {
    if (!ForceDirectories(ExtractFilePath(FileName))) {
      std::fprintf(stderr, "lantu: cannot create the folder of %s\n", FileName.c_str());
      return false;
    }
    SaveFileAtomically(FileName, Bytes);
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lantu: %s\n", e.what());
    return false;
  }
}
