/*
 * Implements TFileStream on a Win32 file handle kept as an integer, with the same mode mapping,
 * error messages and short-count results as the POSIX build, so callers need not tell the two
 * apart.
 */
#include <algorithm>

#include "platform/base/Classes.h"
#include "platform/base/WideText.h"
#include "platform/base/WinApi.h"

namespace {

HANDLE Handle(intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

// The system's own words for the last error, as the POSIX build shows strerror's.
std::string LastErrorText() {
  const DWORD code = GetLastError();
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // FormatMessageW allocates the text itself and returns its length in characters; Trim drops any
  // blanks or line break around it before LocalFree releases the buffer.
  std::string reason = n ? Trim(WideToUtf8(std::wstring_view(text, n))) : std::string();
  if (text) LocalFree(text);
  // An empty or failed lookup falls back to the numeric code, as "error N".
  return reason.empty() ? "error " + IntToStr(code) : reason;
}

}  // namespace

TFileStream::TFileStream(const std::string& FileName, TFileMode Mode) : FFileName(FileName) {
  const DWORD access = Mode == fmCreate          ? GENERIC_WRITE
                       : Mode == fmOpenReadWrite ? GENERIC_READ | GENERIC_WRITE
                                                 : GENERIC_READ;
  // Others may read, write and even rename or delete the file meanwhile, as on POSIX systems.
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  // fmCreate uses CREATE_ALWAYS, which makes a new file or empties an existing one; every other
  // mode needs the file to exist already.
  HANDLE h =
      CreateFileW(Utf8ToWide(FileName).c_str(), access, share, nullptr,
                  Mode == fmCreate ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const std::string reason = LastErrorText();
    if (Mode == fmCreate) throw EFCreateError("Cannot create file \"" + FileName + "\": " + reason);
    throw EFOpenError("Cannot open file \"" + FileName + "\": " + reason);
  }
  // The handle is stored only after success; a failed open throws from the constructor, so the
  // destructor never runs on it.
  FHandle = reinterpret_cast<intptr_t>(h);
}

TFileStream::~TFileStream() {
  if (Handle(FHandle) != INVALID_HANDLE_VALUE) CloseHandle(Handle(FHandle));
}

size_t TFileStream::Read(void* Buffer, size_t Count) {
  size_t done = 0;
  while (done < Count) {
    DWORD n = 0;
    // ReadFile takes a 32-bit count, so each call asks for at most 1 GiB; a 3 GiB request needs at
    // least three calls.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(Count - done, 1u << 30));
    // A failure or zero bytes read (end of file) stops the loop, and the partial count is
    // returned.
    if (!ReadFile(Handle(FHandle), static_cast<char*>(Buffer) + done, chunk, &n, nullptr) || n == 0)
      break;
    done += n;
  }
  return done;
}

size_t TFileStream::Write(const void* Buffer, size_t Count) {
  size_t done = 0;
  while (done < Count) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(Count - done, 1u << 30));
    if (!WriteFile(Handle(FHandle), static_cast<const char*>(Buffer) + done, chunk, &n, nullptr) ||
        n == 0)
      break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  const DWORD method = Origin == soBeginning ? FILE_BEGIN
                       : Origin == soCurrent ? FILE_CURRENT
                                             : FILE_END;
  LARGE_INTEGER distance, position;
  distance.QuadPart = Offset;
  // Returns the new position from the start of the file, or -1 when the call fails, as lseek does.
  return SetFilePointerEx(Handle(FHandle), distance, &position, method) ? position.QuadPart : -1;
}

bool TFileStream::Flush() {
  return FlushFileBuffers(Handle(FHandle)) != 0;
}
