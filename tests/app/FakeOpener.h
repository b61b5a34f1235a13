#pragma once
// A stand-in for the desktop's opener (xdg-open), for tests that put its folder first on PATH.
// It writes down its arguments as "<count>\n<arg>\n..." in xdg-open.rec beside itself and exits
// with the status it reads from xdg-open.answer: a file, or a FIFO the test writes to when the
// opener is to finish.
#include <sys/stat.h>

#include <string>

#include "tests/support/TempFiles.h"

inline void InstallFakeOpener(const TTempDir& Dir) {
  WriteWholeFile(Dir / "xdg-open",
                 "#!/bin/sh\n"
                 "printf '%s\\n' \"$#\" \"$@\" > \"$0.rec.tmp\" && mv \"$0.rec.tmp\" \"$0.rec\"\n"
                 "read status < \"$0.answer\"\n"
                 "exit \"$status\"\n");
  chmod((Dir / "xdg-open").c_str(), 0755);
}
