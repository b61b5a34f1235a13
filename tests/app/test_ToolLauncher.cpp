#include "app/ToolLauncher.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "platform/base/SysUtils.h"
#include "platform/os/FdWatch.h"
#include "tests/app/RecorderRecord.h"
#include "tests/support/TempFiles.h"

namespace {

using Strings = std::vector<std::string>;

// Polls for something that happens in another process; generous, because a
// loaded machine may be slow, and it returns as soon as the thing happened.
// Meanwhile it serves the descriptors the launcher's message loop would (the
// started children's pidfds), as that loop would.
template <class F>
bool Eventually(F Done) {
  for (int I = 0; I < 1000; ++I) {
    LtFdWatches().PollNow();
    if (Done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return Done();
}

int ThreadCount() {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                        std::filesystem::directory_iterator()));
}

// True when the process is gone for good: ended and reaped, no zombie.
bool Reaped(pid_t Pid) {
  siginfo_t Info{};
  return waitid(P_PID, static_cast<id_t>(Pid), &Info, WEXITED | WNOHANG | WNOWAIT) < 0 &&
         errno == ECHILD;
}

// True when this process has no children at all, running or zombie.
bool NoChildren() {
  siginfo_t Info{};
  return waitid(P_ALL, 0, &Info, WEXITED | WNOHANG | WNOWAIT) < 0 && errno == ECHILD;
}

class ToolLauncherRun : public ::testing::Test {
 protected:
  // Places a copy of the recorder at Dir/RelPath and returns its full path.
  std::string Recorder(const std::string& RelPath) {
    std::string Path = Dir / RelPath;
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
    std::filesystem::copy_file(LT_RECORDER, Path);
    chmod(Path.c_str(), 0755);
    return Path;
  }

  // Waits for the recorder at Path to have written its record and for the
  // process to have been reaped.
  TRecord Await(const std::string& Path) {
    const std::string Rec = Path + ".rec";
    EXPECT_TRUE(Eventually([&] { return FileExists(Rec); })) << "no record from " << Path;
    TRecord R = ParseRecord(ReadWholeFile(Rec));
    EXPECT_TRUE(Eventually([&] { return Reaped(R.Pid); })) << "zombie " << R.Pid;
    return R;
  }

  TTempDir Dir;
};

}  // namespace

// --- word splitting and the start plan --------------------------------------------------

TEST(ToolLauncher, SplitParameters) {
  struct Case {
    std::string Text;
    Strings Words;
  } Cases[] = {
      {"", {}},
      {"  \t ", {}},
      {"a b  c", {"a", "b", "c"}},
      {" lead trail ", {"lead", "trail"}},
      {"\"a b\" 'c d'", {"a b", "c d"}},
      {"x\"a b\"y'c'", {"xa byc"}},
      {"'say \"hi\"' \"it's\"", {"say \"hi\"", "it's"}},
      {"\"\" ''", {"", ""}},
      {"C:\\dir\\a.txt \\\\srv\\share", {"C:\\dir\\a.txt", "\\\\srv\\share"}},
      {"; $(touch x) `id` * ~ $HOME | > &",
       {";", "$(touch", "x)", "`id`", "*", "~", "$HOME", "|", ">", "&"}},
      {"\"open", {"open"}},
      {"a\nb\r\nc", {"a", "b", "c"}},
      {"岚途 \"工具 箱\"", {"岚途", "工具 箱"}},
  };
  for (const Case& C : Cases) EXPECT_EQ(SplitParameters(C.Text), C.Words) << C.Text;
}

TEST(ToolLauncher, StartPlan) {
  {
    TProcessStart S = PlanToolStart("/opt/a/tool", "", "");
    EXPECT_EQ(S.Program, "/opt/a/tool");
    EXPECT_EQ(S.Arguments, Strings{"/opt/a/tool"});
    EXPECT_EQ(S.WorkDir, "");
    EXPECT_FALSE(S.ReplaceEnvironment);
  }
  {
    // The parameters are the whole argument vector: "-x" stands in argv[0].
    TProcessStart S = PlanToolStart("/opt/a/tool", "/work dir", "-x 1");
    EXPECT_EQ(S.Program, "/opt/a/tool");
    EXPECT_EQ(S.Arguments, (Strings{"-x", "1"}));
    EXPECT_EQ(S.WorkDir, "/work dir");
  }
  {
    TProcessStart S = PlanToolStart("  /opt/my tool\t", "", "   ");
    EXPECT_EQ(S.Program, "/opt/my tool");
    EXPECT_EQ(S.Arguments, Strings{"/opt/my tool"});
  }
  EXPECT_EQ(PlanToolStart("bin/tool", "", "").Program, GetCurrentDir() + "/bin/tool");
  EXPECT_EQ(PlanToolStart("   ", "", "x").Program, "");

  struct EnvCase {
    const char* Path;
    bool Stripped;
  } EnvCases[] = {{"/ide/bin/DELPHI32.EXE", true},
                  {"delphi32.exe", true},
                  {"D:\\IDE\\Bin\\Delphi32.exe", true},
                  {"/ide/delphi32.exe.bak", false},
                  {"/ide/ide.exe", false},
                  {"/ide/xdelphi32.exe", false}};
  for (const EnvCase& C : EnvCases) {
    TProcessStart S = PlanToolStart(C.Path, "", "");
    EXPECT_EQ(S.ReplaceEnvironment, C.Stripped) << C.Path;
    if (C.Stripped) {
      EXPECT_TRUE(S.Environment.empty()) << C.Path;
    }
  }
}

// --- real starts, observed through the recorder -------------------------------------------

TEST_F(ToolLauncherRun, ParametersArriveLiterallyWithFirstWordAsArgv0) {
  const std::string Path = Recorder("dir with blanks/my tool;$(x)`y`*");
  const std::string Marker = Dir / "pwned";
  RunTool(Path, "",
          "first \"a b\" 'c \"d\"' ; $(touch " + Marker + ") `touch " + Marker + "` * $HOME ~ |");
  TRecord R = Await(Path);
  EXPECT_EQ(R.Argv, (Strings{"first", "a b", "c \"d\"", ";", "$(touch", Marker + ")", "`touch",
                             Marker + "`", "*", "$HOME", "~", "|"}));
  EXPECT_FALSE(FileExists(Marker));
}

TEST_F(ToolLauncherRun, WithoutParametersArgv0IsThePath) {
  const std::string Path = Recorder("a b/tool 'q'");
  RunTool(Path, "", "");
  EXPECT_EQ(Await(Path).Argv, Strings{Path});
}

TEST_F(ToolLauncherRun, BareNameIsSearchedInPath) {
  const std::string Path = Recorder("bin/lt-recorder-in-path");
  const char* OldPath = getenv("PATH");
  const std::string Saved = OldPath ? OldPath : "";
  setenv("PATH", (Dir / "bin:" + Saved).c_str(), 1);
  RunTool("lt-recorder-in-path", "", "");
  setenv("PATH", Saved.c_str(), 1);
  EXPECT_EQ(Await(Path).Argv, Strings{"lt-recorder-in-path"});
}

TEST_F(ToolLauncherRun, WorkingDirectoryBecomesTheChildsOnly) {
  const std::string Path = Recorder("tool");
  const std::string Work = Dir / "work dir ;x";
  std::filesystem::create_directories(Work);
  const std::string Before = GetCurrentDir();
  RunTool(Path, Work, "");
  EXPECT_EQ(Await(Path).Cwd, Work);
  EXPECT_EQ(GetCurrentDir(), Before);

  const std::string Path2 = Recorder("tool2");
  RunTool(Path2, "", "");
  EXPECT_EQ(Await(Path2).Cwd, Before);  // empty: the launcher's
}

TEST_F(ToolLauncherRun, Delphi32GetsAnEmptyEnvironmentOthersInherit) {
  setenv("LT_LAUNCHER_MARKER", "seen", 1);
  const std::string Delphi = Recorder("ide/DELPHI32.EXE");
  const std::string Other = Recorder("ide/delphi32.exe.bak");
  RunTool(Delphi, "", "delphi32 -ns");
  RunTool(Other, "", "");
  TRecord D = Await(Delphi);
  TRecord O = Await(Other);
  unsetenv("LT_LAUNCHER_MARKER");
  EXPECT_EQ(D.Argv, (Strings{"delphi32", "-ns"}));
  EXPECT_TRUE(D.Env.empty()) << D.Env.size() << " entries";
  EXPECT_NE(std::find(O.Env.begin(), O.Env.end(), "LT_LAUNCHER_MARKER=seen"), O.Env.end());
}

TEST_F(ToolLauncherRun, FailedStartsAreSilentAndLeaveNoProcess) {
  ASSERT_TRUE(Eventually(NoChildren));
  const std::string Path = Recorder("tool");
  const std::string NotExec = Dir / "plain.txt";
  WriteWholeFile(NotExec, "#!/bin/sh\ntouch " + (Dir / "ran") + "\n");
  const std::string NoMagic = Dir / "nomagic";
  WriteWholeFile(NoMagic, "touch " + (Dir / "ran") + "\n");  // would run only through a shell
  chmod(NoMagic.c_str(), 0755);

  struct Case {
    std::string File, WorkDir, Params;
  } Cases[] = {
      {Dir / "missing", "", ""},
      {Dir / "missing", "", "missing -x"},
      {"no-such-program-lt-xyz", "", ""},
      {Path, Dir / "no such dir", ""},
      {NotExec, "", ""},
      {NoMagic, "", ""},
      {"", "", "x"},
      {"未知信息", "", ""},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(StartTool(C.File, C.WorkDir, C.Params), -1) << C.File;
    EXPECT_NO_THROW(RunTool(C.File, C.WorkDir, C.Params));
  }
  EXPECT_TRUE(NoChildren());
  EXPECT_FALSE(FileExists(Path + ".rec"));
  EXPECT_FALSE(FileExists(Dir / "ran"));
}

TEST(ToolLauncher, NeverWaitsAndReapsWhenTheChildEnds) {
  pid_t Pid = StartTool("sleep", "", "sleep 30");
  ASSERT_GT(Pid, 0);
  // Back while the child still runs: nobody waited for it.
  EXPECT_EQ(kill(Pid, 0), 0);
  EXPECT_FALSE(Reaped(Pid));
  // It runs in a session of its own, apart from the launcher's.
  EXPECT_EQ(getsid(Pid), Pid);
  kill(Pid, SIGKILL);
  EXPECT_TRUE(Eventually([&] { return Reaped(Pid); }));
}

// An ended child is reaped by the message loop, when it hears the child's
// pidfd: no thread waits for it.
TEST(ToolLauncher, TheMessageLoopReapsWithoutAThreadPerChild) {
  const int Threads = ThreadCount();
  const size_t Before = RunningChildCount();
  pid_t Pid = StartTool("sleep", "", "sleep 30");
  ASSERT_GT(Pid, 0);
  EXPECT_EQ(ThreadCount(), Threads);
  EXPECT_EQ(RunningChildCount(), Before + 1);
  kill(Pid, SIGKILL);
  // Ended, but nobody has served the loop yet: still a zombie, still counted.
  siginfo_t Info{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(Pid), &Info, WEXITED | WNOWAIT), 0);
  EXPECT_EQ(RunningChildCount(), Before + 1);
  EXPECT_TRUE(Eventually([&] { return Reaped(Pid); }));
  EXPECT_EQ(RunningChildCount(), Before);
}

TEST(ToolLauncher, ChildrenStartedElsewhereAreLeftAlone) {
  // A child the launcher did not start stays the business of whoever did.
  pid_t Other = fork();
  if (Other == 0) _exit(7);
  ASSERT_GT(Other, 0);
  pid_t Mine = StartTool("true", "", "");
  ASSERT_GT(Mine, 0);
  EXPECT_TRUE(Eventually([&] { return Reaped(Mine); }));
  int Status = 0;
  ASSERT_EQ(waitpid(Other, &Status, 0), Other);
  EXPECT_TRUE(WIFEXITED(Status));
  EXPECT_EQ(WEXITSTATUS(Status), 7);
}
