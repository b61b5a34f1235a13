#pragma once
// The table the build generates from the files under resources/.
#include <cstddef>

struct LtResourceEntry {
  const char* name;  // file name without extension, as spelled
  const char* type;  // "PNG", "WAV", "#2" (bitmap), "#14" (icon)
  const unsigned char* data;
  std::size_t size;
};

// Terminated by an entry whose name is null.
const LtResourceEntry* LtEmbeddedResources();
