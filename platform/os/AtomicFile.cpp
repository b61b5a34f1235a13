#include "platform/os/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/base/SysUtils.h"

namespace {

TSaveFaultHook& FaultHook() {
  static TSaveFaultHook Hook;
  return Hook;
}

// errno of an injected failure, or 0.
int Injected(TSaveStep Step) {
  const TSaveFaultHook& Hook = FaultHook();
  return Hook ? Hook(Step) : 0;
}

std::string SaveMessage(const std::string& FileName, int Error) {
  return "无法保存文件“" + FileName + "”：" + std::strerror(Error);
}

// Where the bytes really go: the target of a symbolic link, so that saving
// through a link updates the linked file instead of replacing the link.
std::string ResolveTarget(const std::string& FileName) {
  struct stat St {};
  if (lstat(FileName.c_str(), &St) != 0 || !S_ISLNK(St.st_mode)) return FileName;
  char Buffer[PATH_MAX];
  if (realpath(FileName.c_str(), Buffer) != nullptr) return Buffer;
  return FileName;  // a dangling link: it is replaced like a missing file
}

int CreateTemporary(const std::string& Target, std::string& TempName) {
  static std::atomic<unsigned> Counter{0};
  const std::string Dir = ExtractFilePath(Target);
  const std::string Base = Target.substr(Dir.size());
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    TempName = Dir + "." + Base + ".tmp-" + std::to_string(getpid()) + "-" +
               std::to_string(Counter.fetch_add(1));
    // 0666 lets the process umask decide, as for any new file.
    int Fd = open(TempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (Fd >= 0 || errno != EEXIST) return Fd;
  }
  errno = EEXIST;
  return -1;
}

bool WriteAll(int Fd, std::string_view Bytes) {
  size_t Done = 0;
  while (Done < Bytes.size()) {
    ssize_t N = write(Fd, Bytes.data() + Done, Bytes.size() - Done);
    if (N < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    Done += static_cast<size_t>(N);
  }
  return true;
}

// The rename itself must reach the disk too, or a crash right after the
// save could bring back the old file.
void SyncDirectory(const std::string& Target) {
  const std::string Dir = ExtractFilePath(Target);
  int Fd = open(Dir.empty() ? "." : Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) return;
  fsync(Fd);  // best effort: the data itself is already safe
  close(Fd);
}

}  // namespace

void SetSaveFaultHook(TSaveFaultHook Hook) {
  FaultHook() = std::move(Hook);
}

void SaveFileAtomically(const std::string& FileName, std::string_view Bytes) {
  const std::string Target = ResolveTarget(FileName);
  std::string TempName;

  int Error = Injected(ssCreate);
  int Fd = -1;
  if (Error == 0) {
    Fd = CreateTemporary(Target, TempName);
    if (Fd < 0) Error = errno;
  }
  if (Error != 0) throw EFCreateError(SaveMessage(FileName, Error));

  auto Fail = [&](int Err, bool Create) {
    if (Fd >= 0) close(Fd);
    unlink(TempName.c_str());
    if (Create) throw EFCreateError(SaveMessage(FileName, Err));
    throw EWriteError(SaveMessage(FileName, Err));
  };

  // Keep the permissions of the file being replaced (a catalogue someone
  // made private stays private).
  struct stat Old {};
  if (stat(Target.c_str(), &Old) == 0) fchmod(Fd, Old.st_mode & 07777);

  if ((Error = Injected(ssWrite)) != 0) Fail(Error, false);
  if (!WriteAll(Fd, Bytes)) Fail(errno, false);
  if ((Error = Injected(ssSync)) != 0) Fail(Error, false);
  if (fsync(Fd) != 0) Fail(errno, false);
  int Closed = close(Fd);
  Fd = -1;
  if (Closed != 0) Fail(errno, false);
  if ((Error = Injected(ssRename)) != 0) Fail(Error, true);
  if (rename(TempName.c_str(), Target.c_str()) != 0) Fail(errno, true);
  SyncDirectory(Target);
}
