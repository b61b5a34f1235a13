#include "platform/os/PathWatch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>

#include "platform/os/FdWatch.h"

namespace {

constexpr uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                   IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

bool IsFolder(const std::string& Path) {
  struct stat st {};
  return ::stat(Path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "/a/b/c" -> "/a/b" and "c"; "/c" -> "/" and "c".
void SplitLast(const std::string& Path, std::string& Folder, std::string& Name) {
  const size_t slash = Path.find_last_of('/');
  Folder = slash == 0 ? "/" : Path.substr(0, slash);
  Name = Path.substr(slash + 1);
}

}  // namespace

TLtPathWatch::TLtPathWatch(std::function<void()> OnChange, size_t MaxFolders, int SettleMs)
    : FOnChange(std::move(OnChange)), FMaxFolders(MaxFolders), FSettleMs(SettleMs) {
  FInotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  FTimer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (FInotify < 0 || FTimer < 0) {
    StopAll();
    return;
  }
  LtFdWatches().Watch(FInotify, [this] { Readable(); });
  LtFdWatches().Watch(FTimer, [this] { Settled(); });
}

TLtPathWatch::~TLtPathWatch() {
  StopAll();
}

void TLtPathWatch::StopAll() {
  for (int fd : {FInotify, FTimer})
    if (fd >= 0) {
      LtFdWatches().Unwatch(fd);
      ::close(fd);
    }
  FInotify = FTimer = -1;
  FFolders.clear();
}

bool TLtPathWatch::Watch(const std::vector<std::string>& Paths) {
  FComplete = FInotify >= 0;
  if (FInotify < 0) return false;
  // For each path: the deepest folder on its way that exists, and the name below it that must
  // appear or go for the path to change.
  std::map<std::string, std::unordered_set<std::string>> wanted;
  std::unordered_map<std::string, bool> exists;  // folders asked about once per call
  auto isFolder = [&](const std::string& F) {
    auto it = exists.find(F);
    return it != exists.end() ? it->second : (exists[F] = IsFolder(F));
  };
  for (const std::string& path : Paths) {
    if (path.empty() || path.front() != '/') continue;
    std::string folder, name;
    SplitLast(path, folder, name);
    while (folder != "/" && !isFolder(folder)) {
      std::string up;
      SplitLast(folder, up, name);
      folder = up;
    }
    if (!wanted.count(folder) && wanted.size() >= FMaxFolders) {
      FComplete = false;
      continue;
    }
    wanted[folder].insert(name);
  }
  std::unordered_map<int, TFolder> folders;
  for (auto& [folder, names] : wanted) {
    const int wd = inotify_add_watch(FInotify, folder.c_str(), kFolderEvents);
    if (wd < 0) {
      FComplete = false;  // ENOSPC: the user's watch limit; others: the folder just went
      continue;
    }
    TFolder& f = folders[wd];
    f.Path = folder;
    f.Names.insert(names.begin(), names.end());
  }
  for (const auto& [wd, folder] : FFolders)
    if (!folders.count(wd)) inotify_rm_watch(FInotify, wd);
  FFolders = std::move(folders);
  return FComplete;
}

bool TLtPathWatch::Drain() {
  alignas(inotify_event) char buffer[16384];
  bool matters = false;
  for (;;) {
    const ssize_t n = ::read(FInotify, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
      if (ev->mask & IN_Q_OVERFLOW) {
        matters = true;  // events were lost: anything may have happened
        continue;
      }
      auto it = FFolders.find(ev->wd);
      if (it == FFolders.end()) continue;  // a watch we removed ourselves
      // The folder itself went (its watch goes with it), or a watched name came or went.
      if ((ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) ||
          (ev->len > 0 && it->second.Names.count(ev->name)))
        matters = true;
    }
  }
  return matters;
}

void TLtPathWatch::Readable() {
  if (!Drain()) return;
  // The first news of a burst: wait for it to settle before anyone looks.
  LtFdWatches().Unwatch(FInotify);
  FSettling = true;
  itimerspec when{};
  when.it_value.tv_sec = FSettleMs / 1000;
  when.it_value.tv_nsec = static_cast<long>(FSettleMs % 1000) * 1000000L + 1;
  timerfd_settime(FTimer, 0, &when, nullptr);
}

void TLtPathWatch::Settled() {
  uint64_t expirations = 0;
  if (::read(FTimer, &expirations, sizeof expirations) < 0 && errno == EAGAIN) return;
  if (!FSettling) return;
  FSettling = false;
  Drain();
  LtFdWatches().Watch(FInotify, [this] { Readable(); });
  if (FOnChange) FOnChange();
}
