#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/base/WideText.h"
#include "platform/base/WinApi.h"

const char PathDelimiters[] = "\\/";

namespace {

// The attributes of a path, or INVALID_FILE_ATTRIBUTES when there is nothing there.
DWORD AttributesOf(const std::string& path) {
  return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(Utf8ToWide(path).c_str());
}

// Calls that fill a buffer and report the length they need.
template <typename Call>
std::string GrowingBuffer(Call call) {
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    const DWORD n = call(buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) return WideToUtf8(std::wstring_view(buf.data(), n));
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

bool FileExists(const std::string& path) {
  const DWORD a = AttributesOf(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
  const DWORD a = AttributesOf(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string GetCurrentDir() {
  return GrowingBuffer([](wchar_t* buf, DWORD size) { return GetCurrentDirectoryW(size, buf); });
}

std::string ParamStr0() {
  // A path that does not fit is cut and reported with the full size, as one that fits exactly.
  return GrowingBuffer([](wchar_t* buf, DWORD size) {
    const DWORD n = GetModuleFileNameW(nullptr, buf, size);
    return n >= size ? size : n;
  });
}
