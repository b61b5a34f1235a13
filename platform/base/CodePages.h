#pragma once
// Conversion between UTF-8 (all text inside the program) and the legacy
// Chinese code page the catalogue file is written in. GB18030 is used for
// it: byte-identical to GBK for every GBK character, and able to hold every
// other character, so nothing typed by a user is ever lost on saving.
#include <string>
#include <string_view>

// Bytes that do not decode become U+FFFD; conversion never fails.
std::string Gb18030ToUtf8(std::string_view bytes);
// Invalid UTF-8 input becomes '?' in the output; conversion never fails.
std::string Utf8ToGb18030(std::string_view utf8);
// Any pair of iconv encodings; bytes that do not convert become the
// replacement ("\xEF\xBF\xBD" for UTF-8 targets, '?' otherwise).
std::string ConvertEncoding(std::string_view bytes, const char* from, const char* to);
