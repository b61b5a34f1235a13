#pragma once
// Starting programs: directly, never through a shell, and never waiting.
//
// A started program runs on its own: in a session of its own (a signal to
// the launcher's terminal or process group does not reach it), with the
// default signal handling and an empty signal mask whatever the launcher
// uses, and with none of the launcher's files open except standard input,
// output and error.
//
// Reaping. Every child that StartProcess creates is followed through a
// pidfd that the message loop waits on with everything else (LtFdWatches):
// when the child ends, the loop reaps that one process id. No thread, no
// signal handler and no change of signal disposition is involved, and no
// child started by anything else in the program (or a library) is ever
// reaped behind its back, as a SIGCHLD handler calling waitpid(-1) would do.
// Without a running message loop, each start first collects the children
// that have ended. The calling thread never waits for a child.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct TProcessStart {
  // The file to execute. A path without '/' is looked up in PATH when
  // SearchPath is set (with the launcher's PATH, whatever Environment holds).
  std::string Program;
  bool SearchPath = false;
  // The argument vector the program receives, argv[0] included. Must not be
  // empty.
  std::vector<std::string> Arguments;
  // The child's current directory; empty keeps the launcher's.
  std::string WorkDir;
  // When set, the child gets exactly Environment ("NAME=value" entries)
  // instead of the launcher's environment.
  bool ReplaceEnvironment = false;
  std::vector<std::string> Environment;
  // Called once the program has ended and been reaped, from the message loop (or from a later
  // start when no loop runs), with its exit status, or 128 + the signal that ended it. Never
  // called for a start that failed, nor when something else in the program reaped the child
  // first. A helper whose failure the user must hear of (the desktop's
  // URL opener) is followed this way; catalogued tools are not.
  std::function<void(int ExitStatus)> OnExit;
};

// Starts the program and returns its process id, or -1 when it could not be
// started (missing or non-executable file, bad working directory, ...), with
// the cause in *Error when Error is given. A failed start leaves no process
// behind.
pid_t StartProcess(const TProcessStart& Start, int* Error = nullptr);

// Children started here that have not been reaped yet (still running, or ended and waiting for
// the message loop).
size_t RunningChildCount();

// Finds Program on SearchPath (colon-separated folders) when it names no folder: the first
// executable regular file; empty when there is none. Empty and relative folders are passed
// over, so that the answer never depends on the current folder. A name with '/' is returned as
// it is.
std::string LtFindProgram(const std::string& Program, const std::string& SearchPath);
