/*
 * Implements TFileStream over a POSIX file descriptor: the constructor opens the file or throws,
 * Read and Write loop until the count is done or the call stops, and Seek and Flush pass straight
 * to lseek and fsync.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/base/Classes.h"

TFileStream::TFileStream(const std::string& FileName, TFileMode Mode) : FFileName(FileName) {
  // fmCreate empties an existing file; any mode other than fmCreate and fmOpenReadWrite opens
  // read-only.
  int flags = Mode == fmCreate          ? (O_WRONLY | O_CREAT | O_TRUNC)
              : Mode == fmOpenReadWrite ? O_RDWR
                                        : O_RDONLY;
  // O_CLOEXEC keeps the descriptor out of programs started through exec; 0644 applies only when
  // the file is created.
  FHandle = ::open(FileName.c_str(), flags | O_CLOEXEC, 0644);
  if (FHandle < 0) {
    // errno is read at once, before building the message can change it.
    std::string reason = std::strerror(errno);
    if (Mode == fmCreate) throw EFCreateError("Cannot create file \"" + FileName + "\": " + reason);
    throw EFOpenError("Cannot open file \"" + FileName + "\": " + reason);
  }
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

size_t TFileStream::Read(void* Buffer, size_t Count) {
  size_t done = 0;
  while (done < Count) {
    ssize_t n = ::read(FHandle, static_cast<char*>(Buffer) + done, Count - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero (end of file) or an error ends the loop, and the caller sees a count shorter than
    // asked.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

size_t TFileStream::Write(const void* Buffer, size_t Count) {
  size_t done = 0;
  while (done < Count) {
    ssize_t n = ::write(FHandle, static_cast<const char*>(Buffer) + done, Count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
  return ::lseek(FHandle, Offset, whence);
}

bool TFileStream::Flush() {
  return ::fsync(FHandle) == 0;
}
