#include "platform/os/Process.h"

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>

extern char** environ;

namespace {

// Children whose watcher thread could not be created (the system ran out of
// threads); they are collected, without blocking, on every later start.
std::mutex PendingLock;
std::vector<pid_t> Pending;

void CollectPending() {
  std::lock_guard<std::mutex> Guard(PendingLock);
  std::erase_if(Pending, [](pid_t Pid) {
    int Rc = waitpid(Pid, nullptr, WNOHANG);
    return Rc == Pid || (Rc < 0 && errno != EINTR);
  });
}

void* WatchOne(void* Arg) {
  const pid_t Pid = static_cast<pid_t>(reinterpret_cast<intptr_t>(Arg));
  while (waitpid(Pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return nullptr;
}

void Watch(pid_t Pid) {
  pthread_attr_t Attr;
  pthread_attr_init(&Attr);
  pthread_attr_setdetachstate(&Attr, PTHREAD_CREATE_DETACHED);
  // The watcher does nothing but wait: a small stack is plenty.
  pthread_attr_setstacksize(&Attr, std::max<size_t>(PTHREAD_STACK_MIN, 64 * 1024));
  // Signals meant for the program keep going to its other threads.
  sigset_t All, Old;
  sigfillset(&All);
  pthread_sigmask(SIG_SETMASK, &All, &Old);
  pthread_t Thread;
  int Rc =
      pthread_create(&Thread, &Attr, WatchOne, reinterpret_cast<void*>(static_cast<intptr_t>(Pid)));
  pthread_sigmask(SIG_SETMASK, &Old, nullptr);
  pthread_attr_destroy(&Attr);
  if (Rc != 0) {
    std::lock_guard<std::mutex> Guard(PendingLock);
    Pending.push_back(Pid);
  }
}

}  // namespace

pid_t StartProcess(const TProcessStart& Start, int* Error) {
  CollectPending();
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

  Watch(Pid);
  if (Error) *Error = 0;
  return Pid;
}
