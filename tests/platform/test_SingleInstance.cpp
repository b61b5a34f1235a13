// One launcher per catalogue: the socket name, the real path that identifies a catalogue, and
// the conversation between a running launcher and a later start.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/os/FdWatch.h"
#include "platform/os/SingleInstance.h"
#include "tests/support/TempFiles.h"

namespace {

using TRole = TSingleInstance::TRole;

// A name no other test run on this machine uses.
std::string UniqueName(const char* what) {
  return "lantu-test/" + std::to_string(getpid()) + "/" + what;
}

// Claims Name from another thread (a later start), while this thread plays the running launcher
// through Serve, until the later start has its answer.
// Toggles counts the toggle requests served.
TRole ClaimWhileServing(TSingleInstance& first, const std::string& name, int& activations,
                        std::string& why,
                        TSingleInstance::TRequest request = TSingleInstance::TRequest::Show,
                        int* toggles = nullptr) {
  std::atomic<bool> done{false};
  TRole role = TRole::Alone;
  std::thread later([&] {
    TSingleInstance second;
    role = second.Claim(name, 5000, why, request);
    done = true;
  });
  while (!done) {
    pollfd p{first.ListenFd(), POLLIN, 0};
    if (poll(&p, 1, 20) > 0)
      first.Serve([&] { ++activations; },
                  [&] {
                    if (toggles) ++*toggles;
                  });
  }
  later.join();
  return role;
}

}  // namespace

TEST(SingleInstance, NamesTellUsersDisplaysAndCataloguesApart) {
  const std::string a = SingleInstanceName(1000, ":0", "/home/u/ToolsConfig.dat");
  EXPECT_EQ(a, "lantu/1000/:0//home/u/ToolsConfig.dat");
  EXPECT_EQ(SingleInstanceName(1000, ":0.0", "/home/u/ToolsConfig.dat"), a)
      << "screen 0 of display :0";
  EXPECT_EQ(SingleInstanceName(1000, "host:0.1", "/c"), SingleInstanceName(1000, "host:0", "/c"));
  EXPECT_NE(SingleInstanceName(1001, ":0", "/home/u/ToolsConfig.dat"), a);
  EXPECT_NE(SingleInstanceName(1000, ":1", "/home/u/ToolsConfig.dat"), a);
  EXPECT_NE(SingleInstanceName(1000, ":0", "/home/u/Other.dat"), a);

  // Over the kernel's limit the name is hashed: still within it, still telling paths apart.
  const std::string deep = "/home/u/" + std::string(200, 'd') + "/ToolsConfig.dat";
  const std::string hashed = SingleInstanceName(1000, ":0", deep);
  EXPECT_LE(hashed.size(), sizeof(sockaddr_un{}.sun_path) - 1);
  EXPECT_EQ(hashed.rfind("lantu/1000/", 0), 0u) << hashed;
  EXPECT_EQ(SingleInstanceName(1000, ":0", deep), hashed) << "the same catalogue, the same name";
  EXPECT_NE(SingleInstanceName(1000, ":0", deep + "x"), hashed);
  EXPECT_NE(SingleInstanceName(1000, ":1", deep), hashed);
}

TEST(SingleInstance, EveryWayOfNamingACatalogueIsOneIdentity) {
  TTempDir dir;
  std::filesystem::create_directory(dir / "real");
  WriteWholeFile(dir / "real/ToolsConfig.dat", "x");
  std::filesystem::create_directory_symlink(dir / "real", dir / "link");
  const std::string id = CatalogueIdentity(dir / "real/ToolsConfig.dat");
  EXPECT_EQ(id.front(), '/');
  EXPECT_EQ(CatalogueIdentity(dir / "link/ToolsConfig.dat"), id);
  EXPECT_EQ(CatalogueIdentity(dir / "real/../link/./ToolsConfig.dat"), id);
  // A first start: the file does not exist yet, its folder does.
  EXPECT_EQ(CatalogueIdentity(dir / "link/New.dat"), CatalogueIdentity(dir / "real") + "/New.dat");
  // Nothing exists: the path as given.
  EXPECT_EQ(CatalogueIdentity("/no/such/folder/x.dat"), "/no/such/folder/x.dat");
}

TEST(SingleInstance, ALaterStartHandsOverToTheRunningLauncher) {
  const std::string name = UniqueName("handover");
  TSingleInstance first;
  std::string why;
  ASSERT_EQ(first.Claim(name, 1000, why), TRole::First) << why;
  ASSERT_GE(first.ListenFd(), 0);

  int activations = 0;
  EXPECT_EQ(ClaimWhileServing(first, name, activations, why), TRole::Handed) << why;
  EXPECT_EQ(activations, 1);
  EXPECT_TRUE(why.empty());
  // Again: the running launcher keeps serving.
  EXPECT_EQ(ClaimWhileServing(first, name, activations, why), TRole::Handed) << why;
  EXPECT_EQ(activations, 2);
  // lantu --toggle asks for the quick-launch box instead.
  int toggles = 0;
  EXPECT_EQ(
      ClaimWhileServing(first, name, activations, why, TSingleInstance::TRequest::Toggle, &toggles),
      TRole::Handed)
      << why;
  EXPECT_EQ(toggles, 1);
  EXPECT_EQ(activations, 2);

  // Another catalogue is another launcher.
  TSingleInstance other;
  EXPECT_EQ(other.Claim(UniqueName("another catalogue"), 1000, why), TRole::First) << why;
}

TEST(SingleInstance, ALauncherThatDoesNotAnswerIsGivenUpOn) {
  const std::string name = UniqueName("hung");
  TSingleInstance first;
  std::string why;
  ASSERT_EQ(first.Claim(name, 1000, why), TRole::First);
  // The first one never serves, as if its message loop hung (or it were still starting).
  TSingleInstance second;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(second.Claim(name, 300, why), TRole::Alone);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_NE(why.find("did not answer"), std::string::npos) << why;
  EXPECT_GE(waited, std::chrono::milliseconds(300)) << "it waited for the answer";
  EXPECT_EQ(second.ListenFd(), -1) << "the name stays with the first";
}

TEST(SingleInstance, AStaleLauncherNeverBlocksAStart) {
  const std::string name = UniqueName("stale");
  // A launcher that crashed while holding the name.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    TSingleInstance crashed;
    std::string why;
    char c = crashed.Claim(name, 1000, why) == TRole::First ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    pause();  // killed below, never closing anything itself
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(ready[0]);
  close(ready[1]);

  TSingleInstance next;
  std::string why;
  EXPECT_EQ(next.Claim(name, 1000, why), TRole::First) << why;

  // And one that closed down properly.
  TSingleInstance* previous = new TSingleInstance;
  const std::string name2 = UniqueName("closed");
  ASSERT_EQ(previous->Claim(name2, 1000, why), TRole::First);
  delete previous;
  TSingleInstance after;
  EXPECT_EQ(after.Claim(name2, 1000, why), TRole::First) << why;
}

// Anybody may bind any abstract name: a launcher must neither hand over to another user's
// socket nor come to the front for another user's knock.
TEST(SingleInstance, OtherUsersAreNeitherTrustedNorServed) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to play another user";
  const std::string name = UniqueName("other user");
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (setuid(65534) != 0) _exit(3);
    TSingleInstance squatter;
    std::string why;
    char c = squatter.Claim(name, 1000, why) == TRole::First ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    // Answer like a launcher would, to show the refusal is about the owner, not the answer.
    for (;;) {
      pollfd p[2] = {{squatter.ListenFd(), POLLIN, 0}, {done[0], POLLIN, 0}};
      poll(p, 2, -1);
      if (p[1].revents) break;
      squatter.Serve([] {});
    }
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  TSingleInstance us;
  std::string why;
  EXPECT_EQ(us.Claim(name, 1000, why), TRole::Alone);
  EXPECT_NE(why.find("another user"), std::string::npos) << why;
  (void)!write(done[1], "x", 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // The other way round: our launcher, another user knocking.
  const std::string ours = UniqueName("ours");
  TSingleInstance first;
  ASSERT_EQ(first.Claim(ours, 1000, why), TRole::First);
  pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (setuid(65534) != 0) _exit(3);
    TSingleInstance knocker;
    std::string childWhy;
    _exit(knocker.Claim(ours, 2000, childWhy) == TRole::Alone ? 0 : 4);
  }
  int activations = 0;
  for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
    pollfd p{first.ListenFd(), POLLIN, 0};
    if (poll(&p, 1, 20) > 0) first.Serve([&] { ++activations; });
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the other user's start was turned away";
  EXPECT_EQ(activations, 0);
  close(ready[0]);
  close(ready[1]);
  close(done[0]);
  close(done[1]);
}

// The running launcher hears the knock through its message loop.
TEST(SingleInstance, TheMessageLoopServesTheSocket) {
  THeadlessBackend backend;
  LtSetBackend(&backend);
  const std::string name = UniqueName("loop");
  TSingleInstance first;
  std::string why;
  ASSERT_EQ(first.Claim(name, 1000, why), TRole::First);
  int activations = 0;
  LtFdWatches().Watch(first.ListenFd(), [&] { first.Serve([&] { ++activations; }); });

  std::atomic<bool> done{false};
  TRole role = TRole::Alone;
  std::thread later([&] {
    TSingleInstance second;
    std::string laterWhy;
    role = second.Claim(name, 5000, laterWhy);
    done = true;
  });
  while (!done) {
    backend.PollEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  later.join();
  EXPECT_EQ(role, TRole::Handed);
  EXPECT_EQ(activations, 1);
  LtFdWatches().Unwatch(first.ListenFd());
  LtSetBackend(nullptr);
}
