#include "platform/os/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// What the running launcher answers once its window is in front.
constexpr char kAnswer[] = "shown\n";
// What a later start asks for, one line each.
constexpr char kShowRequest[] = "show\n";
constexpr char kToggleRequest[] = "toggle\n";
// How long the running launcher waits for a request's line: the requester writes it right after
// connecting, so only a requester that hangs could make it wait this long.
constexpr int kRequestWaitMs = 500;

// The abstract namespace has no file to clean up but the same length limit as paths: one byte
// of sun_path goes to the leading NUL.
constexpr size_t kMaxName = sizeof(sockaddr_un{}.sun_path) - 1;

uint64_t Fnv1a(const std::string& s, uint64_t h) {
  for (unsigned char c : s) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string Hex(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

std::string WithoutScreen(const std::string& display) {
  size_t colon = display.rfind(':');
  if (colon == std::string::npos) return display;
  size_t dot = display.find('.', colon);
  return dot == std::string::npos ? display : display.substr(0, dot);
}

socklen_t AddressOf(const std::string& name, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path + 1, name.data(), name.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

bool PeerIsUs(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Waits for the running launcher's answer. True when it came.
bool AwaitAnswer(int fd, int timeoutMs) {
  std::string got;
  long long deadline = NowMs() + timeoutMs;
  for (;;) {
    long long left = deadline - NowMs();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    char buf[16];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got.append(buf, static_cast<size_t>(n));
    if (got.size() >= sizeof kAnswer - 1) return got.compare(0, sizeof kAnswer - 1, kAnswer) == 0;
  }
}

// Reads the request line of a requester (non-blocking socket). An unreadable one counts as
// "show", the request of every start.
bool IsToggleRequest(int fd) {
  std::string got;
  long long deadline = NowMs() + kRequestWaitMs;
  while (got.find('\n') == std::string::npos && got.size() < sizeof kToggleRequest) {
    long long left = deadline - NowMs();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char buf[16];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got == kToggleRequest;
}

}  // namespace

std::string SingleInstanceName(uid_t User, const std::string& Display,
                               const std::string& CataloguePath) {
  std::string prefix = "lantu/" + std::to_string(User) + "/";
  std::string key = WithoutScreen(Display) + "/" + CataloguePath;
  if (prefix.size() + key.size() <= kMaxName) return prefix + key;
  // Two independent 64-bit hashes: a clash would need both to collide, and even then the
  // running launcher only comes to the front.
  return prefix + Hex(Fnv1a(key, 0xcbf29ce484222325ull)) + Hex(Fnv1a(key, 0x84222325cbf29ce4ull));
}

std::string CatalogueIdentity(const std::string& CataloguePath) {
  if (char* real = realpath(CataloguePath.c_str(), nullptr)) {
    std::string s = real;
    std::free(real);
    return s;
  }
  size_t slash = CataloguePath.rfind('/');
  std::string dir =
      slash == std::string::npos ? "." : CataloguePath.substr(0, slash == 0 ? 1 : slash);
  std::string file = slash == std::string::npos ? CataloguePath : CataloguePath.substr(slash + 1);
  if (char* real = realpath(dir.c_str(), nullptr)) {
    std::string s = real;
    std::free(real);
    return (s == "/" ? s : s + "/") + file;
  }
  return CataloguePath;
}

TSingleInstance::~TSingleInstance() {
  if (FListen >= 0) close(FListen);
}

TSingleInstance::TRole TSingleInstance::Claim(const std::string& Name, int TimeoutMs,
                                              std::string& Why, TRequest Request) {
  Why.clear();
  sockaddr_un addr;
  socklen_t len = AddressOf(Name.substr(0, kMaxName), addr);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    Why = std::string("cannot create the single-instance socket: ") + std::strerror(errno);
    return TRole::Alone;
  }
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0) {
    if (listen(fd, 8) == 0) {
      FListen = fd;
      return TRole::First;
    }
    Why = std::string("cannot listen on the single-instance socket: ") + std::strerror(errno);
    close(fd);
    return TRole::Alone;
  }
  if (errno != EADDRINUSE) {
    Why = std::string("cannot bind the single-instance socket: ") + std::strerror(errno);
    close(fd);
    return TRole::Alone;
  }
  close(fd);
  // Somebody holds the name: knock.
  fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    Why = std::string("cannot create the single-instance socket: ") + std::strerror(errno);
    return TRole::Alone;
  }
  TRole role = TRole::Alone;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
    Why = std::string("another launcher holds this catalogue but cannot be reached (") +
          std::strerror(errno) + "); starting anyway";
  } else if (!PeerIsUs(fd)) {
    Why = "the single-instance socket of this catalogue belongs to another user; starting anyway";
  } else if (const char* line = Request == TRequest::Toggle ? kToggleRequest : kShowRequest;
             send(fd, line, std::strlen(line), MSG_NOSIGNAL) < 0 || !AwaitAnswer(fd, TimeoutMs)) {
    Why = "the running launcher for this catalogue did not answer within " +
          std::to_string(TimeoutMs) + " ms; starting anyway";
  } else {
    role = TRole::Handed;
  }
  close(fd);
  return role;
}

void TSingleInstance::Serve(const std::function<void()>& Activate,
                            const std::function<void()>& Toggle) {
  if (FListen < 0) return;
  for (;;) {
    int c = accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (c < 0) {
      if (errno == EINTR) continue;
      return;  // EAGAIN: nobody else is waiting
    }
    if (PeerIsUs(c)) {
      if (IsToggleRequest(c) && Toggle)
        Toggle();
      else
        Activate();
      // The requester waits for these few bytes; a full buffer cannot happen on a new socket,
      // and a requester that has gone away only makes the write fail.
      ssize_t ignored = send(c, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL);
      (void)ignored;
    }
    close(c);
  }
}
