#include "platform/os/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>

#include "platform/os/FdWatch.h"

extern char** environ;

namespace {

using TExitHandler = std::function<void(int)>;

// A started child that has not been reaped yet, and who wants to hear how it ended.
struct TChild {
  int Fd;  // its pidfd; -1 without one
  pid_t Pid;
  TExitHandler OnExit;
};

// Children still running, each with its pidfd. The descriptor becomes readable when the child
// ends; the message loop watches it (LtFdWatches) and reaps that one child by its id.
std::mutex ChildrenLock;
std::vector<TChild> Children;
// Children without a pidfd (a kernel without pidfd_open, or no descriptor left): collected
// without blocking at every later start.
std::vector<TChild> Unwatched;

int PidfdOpen(pid_t Pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, Pid, 0));
#else
  (void)Pid;
  errno = ENOSYS;
  return -1;
#endif
}

// Reaps the child if it has ended, with its exit status (128 + signal when a signal ended it) in
// *Status. True when it is gone: reaped, or not ours to wait for any more (Status stays -1).
bool Collect(pid_t Pid, int* Status) {
  int Rc, Raw = 0;
  *Status = -1;
  while ((Rc = waitpid(Pid, &Raw, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (Rc == Pid) {
    if (WIFEXITED(Raw)) *Status = WEXITSTATUS(Raw);
    if (WIFSIGNALED(Raw)) *Status = 128 + WTERMSIG(Raw);
  }
  return Rc == Pid || Rc < 0;
}

// The handlers run once the list is unlocked: they may start programs themselves. A status lost
// to someone else's wait is not reported: nobody knows how that child ended.
void Report(std::vector<std::pair<TExitHandler, int>>& Ended) {
  for (auto& [OnExit, Status] : Ended)
    if (OnExit && Status >= 0) OnExit(Status);
}

void Reap(int Fd) {
  std::vector<std::pair<TExitHandler, int>> Ended;
  {
    std::lock_guard<std::mutex> Guard(ChildrenLock);
    auto It = std::find_if(Children.begin(), Children.end(),
                           [Fd](const TChild& C) { return C.Fd == Fd; });
    if (It == Children.end()) return;
    int Status;
    if (!Collect(It->Pid, &Status)) return;  // woken too early: keep watching
    Ended.emplace_back(std::move(It->OnExit), Status);
    Children.erase(It);
  }
  LtFdWatches().Unwatch(Fd);
  close(Fd);
  Report(Ended);
}

// Without a message loop nobody hears the pidfds: every start first collects what has ended.
void CollectFinished() {
  std::vector<int> Ready;
  std::vector<std::pair<TExitHandler, int>> Ended;
  {
    std::lock_guard<std::mutex> Guard(ChildrenLock);
    std::erase_if(Unwatched, [&](TChild& C) {
      int Status;
      if (!Collect(C.Pid, &Status)) return false;
      Ended.emplace_back(std::move(C.OnExit), Status);
      return true;
    });
    for (const TChild& C : Children) {
      pollfd P{C.Fd, POLLIN, 0};
      if (poll(&P, 1, 0) > 0) Ready.push_back(C.Fd);
    }
  }
  Report(Ended);
  for (int Fd : Ready) Reap(Fd);
}

void Watch(pid_t Pid, TExitHandler OnExit) {
  int Fd = PidfdOpen(Pid);
  std::lock_guard<std::mutex> Guard(ChildrenLock);
  if (Fd < 0) {
    Unwatched.push_back({-1, Pid, std::move(OnExit)});
    return;
  }
  fcntl(Fd, F_SETFD, FD_CLOEXEC);
  Children.push_back({Fd, Pid, std::move(OnExit)});
  LtFdWatches().Watch(Fd, [Fd] { Reap(Fd); });
}

}  // namespace

size_t RunningChildCount() {
  std::lock_guard<std::mutex> Guard(ChildrenLock);
  return Children.size() + Unwatched.size();
}

pid_t StartProcess(const TProcessStart& Start, int* Error) {
  CollectFinished();
  auto Fail = [&](int Code) {
    if (Error) *Error = Code;
    return static_cast<pid_t>(-1);
  };
  if (Start.Program.empty() || Start.Arguments.empty()) return Fail(EINVAL);

  std::vector<char*> Argv;
  for (const std::string& A : Start.Arguments) Argv.push_back(const_cast<char*>(A.c_str()));
  Argv.push_back(nullptr);
  std::vector<char*> Envp;
  if (Start.ReplaceEnvironment) {
    for (const std::string& E : Start.Environment) Envp.push_back(const_cast<char*>(E.c_str()));
    Envp.push_back(nullptr);
  }

  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  int Rc = 0;
  if (!Start.WorkDir.empty())
    Rc = posix_spawn_file_actions_addchdir_np(&Actions, Start.WorkDir.c_str());
  // The launcher's own files (display connection, catalogue, ...) are none
  // of the child's business.
  if (Rc == 0) Rc = posix_spawn_file_actions_addclosefrom_np(&Actions, 3);

  posix_spawnattr_t Attr;
  posix_spawnattr_init(&Attr);
  sigset_t Mask, Defaults;
  sigemptyset(&Mask);
  sigfillset(&Defaults);
  posix_spawnattr_setsigmask(&Attr, &Mask);
  posix_spawnattr_setsigdefault(&Attr, &Defaults);
  posix_spawnattr_setflags(&Attr,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

  pid_t Pid = -1;
  if (Rc == 0) {
    char* const* Env = Start.ReplaceEnvironment ? Envp.data() : environ;
    bool Search = Start.SearchPath && Start.Program.find('/') == std::string::npos;
    // glibc reports a failed chdir or exec as the result here and has then
    // already collected the child, so a failed start leaves nothing behind.
    Rc = Search ? posix_spawnp(&Pid, Start.Program.c_str(), &Actions, &Attr, Argv.data(), Env)
                : posix_spawn(&Pid, Start.Program.c_str(), &Actions, &Attr, Argv.data(), Env);
  }
  posix_spawnattr_destroy(&Attr);
  posix_spawn_file_actions_destroy(&Actions);
  if (Rc != 0) return Fail(Rc);

  Watch(Pid, Start.OnExit);
  if (Error) *Error = 0;
  return Pid;
}

std::string LtFindProgram(const std::string& Program, const std::string& SearchPath) {
  if (Program.find('/') != std::string::npos) return Program;
  if (Program.empty()) return {};
  size_t Start = 0;
  while (Start <= SearchPath.size()) {
    size_t Colon = SearchPath.find(':', Start);
    std::string Dir = SearchPath.substr(Start, Colon - Start);
    // An empty or relative entry would make the result depend on the current folder.
    if (!Dir.empty() && Dir[0] == '/') {
      std::string Candidate = Dir + "/" + Program;
      struct stat St {};
      if (stat(Candidate.c_str(), &St) == 0 && S_ISREG(St.st_mode) &&
          access(Candidate.c_str(), X_OK) == 0)
        return Candidate;
    }
    if (Colon == std::string::npos) break;
    Start = Colon + 1;
  }
  return {};
}
