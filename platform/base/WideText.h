#pragma once
// Text is UTF-8 inside the program; the Windows API takes and gives UTF-16 (wchar_t there). These
// two convert at every such call, and nowhere else.
#include <string>
#include <string_view>

// Malformed UTF-8 becomes U+FFFD.
std::wstring Utf8ToWide(std::string_view utf8);
// An unpaired surrogate becomes U+FFFD.
std::string WideToUtf8(std::wstring_view wide);
