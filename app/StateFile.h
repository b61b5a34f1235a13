#pragma once
// Files in the per-user state folder (the launch history, the warnings already given): what the
// program remembers of its use. None of them may stop the launcher, so reading refuses a file
// past a size without reading it whole, and writing reports failure instead of raising.
#include <string>
#include <string_view>

// Reads FileName into Text, but never more than MaxBytes + 1 bytes: a Text longer than MaxBytes
// means the file is too large. False when the file cannot be opened.
bool ReadStateFile(const std::string& FileName, size_t MaxBytes, std::string& Text);
// Writes Bytes as FileName in one atomic step, making its folder first; false, with the reason
// on stderr, when it could not be written.
bool SaveStateFile(const std::string& FileName, std::string_view Bytes);
