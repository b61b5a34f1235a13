#pragma once
// Strings, numbers, paths and the exception family that everything above
// the platform layer uses. Text is UTF-8 std::string throughout.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

// The root of every error the program raises on purpose. Handlers that
// escape to the message loop are shown to the user with Message().
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  const std::string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

#define LT_DECLARE_EXCEPTION(Name, Base) \
  class Name : public Base {             \
   public:                               \
    using Base::Base;                    \
  };

LT_DECLARE_EXCEPTION(EListError, Exception)
LT_DECLARE_EXCEPTION(EConvertError, Exception)
LT_DECLARE_EXCEPTION(EInvalidOperation, Exception)
LT_DECLARE_EXCEPTION(EInvalidArgument, Exception)
LT_DECLARE_EXCEPTION(EOutOfResources, Exception)
LT_DECLARE_EXCEPTION(EStreamError, Exception)
LT_DECLARE_EXCEPTION(EReadError, EStreamError)
LT_DECLARE_EXCEPTION(EWriteError, EStreamError)
LT_DECLARE_EXCEPTION(EFOpenError, EStreamError)
LT_DECLARE_EXCEPTION(EFCreateError, EStreamError)
LT_DECLARE_EXCEPTION(EInOutError, Exception)
LT_DECLARE_EXCEPTION(EAssertionFailed, Exception)

// --- trimming and comparison -------------------------------------------------

// Blanks and control characters (every byte up to and including 0x20) are
// trimmed, so that a path typed with a stray tab or newline still works.
// Multi-byte UTF-8 sequences never contain such bytes, so this is safe on
// any UTF-8 text.
std::string Trim(std::string_view s);

// ASCII letters only: the file format's names and Boolean words are ASCII,
// and folding anything else would change Chinese text.
std::string LowerCase(std::string_view s);
std::string UpperCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);  // <0, 0, >0

// --- numbers -----------------------------------------------------------------

// a * b / c through a 64-bit intermediate, rounded to the nearest integer
// with halves away from zero; -1 when c is 0, as the platform call does.
int MulDiv(int a, int b, int c);

std::string IntToStr(long long value);
// A plain decimal integer with an optional sign and nothing else around it;
// anything else (empty, blanks, letters, overflow) gives the default.
int StrToIntDef(std::string_view s, int def);
bool TryStrToInt(std::string_view s, int& value);
int StrToInt(std::string_view s);  // raises EConvertError

// --- UTF-8 ---------------------------------------------------------------------

// Decodes one code point at s[pos], advancing pos. Malformed, overlong,
// surrogate or truncated sequences decode to U+FFFD and consume one byte,
// so every byte string can be walked to its end.
char32_t Utf8Next(std::string_view s, size_t& pos);
std::u32string Utf8ToUtf32(std::string_view s);
void AppendUtf8(std::string& out, char32_t cp);
std::string Utf32ToUtf8(std::u32string_view s);
bool IsValidUtf8(std::string_view s);
// Number of code points, with malformed bytes counted one each.
size_t Utf8Length(std::string_view s);

// --- paths ---------------------------------------------------------------------

// Everything after the last '\\', '/' or ':' (the catalogue holds paths
// written on other systems too).
std::string ExtractFileName(std::string_view path);
// The characters that end a folder's name in a path, the one this system writes first ("/", or
// "\\/" on Windows, which accepts both).
extern const char PathDelimiters[];
// Everything up to and including the last path delimiter (empty when there is none).
std::string ExtractFilePath(std::string_view path);
std::string ExtractFileExt(std::string_view path);  // with the dot
std::string IncludeTrailingPathDelimiter(std::string_view path);
bool FileExists(const std::string& path);  // a regular file (or link to one)
bool DirectoryExists(const std::string& path);
std::string GetCurrentDir();
// The full path of the running executable.
std::string ParamStr0();
