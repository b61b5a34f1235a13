#pragma once
// GB18030 one character at a time, from tables made from iconv: for systems without the code page
// (Windows has it, but not every system that runs Windows programs does).
#include <string>
#include <string_view>

// Decodes the character at s[pos] and advances pos past it. A byte that starts no valid character
// decodes to U+FFFD and is skipped alone, so that the characters after it are kept.
char32_t Gb18030Next(std::string_view s, size_t& pos);
// Appends cp's bytes; '?' for what is no character (a surrogate, beyond U+10FFFF).
void AppendGb18030(std::string& out, char32_t cp);
