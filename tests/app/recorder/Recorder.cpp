// A stand-in for a catalogued program: it writes down what it was started
// with (argument vector, environment, current directory, process id) beside
// its own executable, as "<its path>.rec", and exits. Tests copy it under
// the names they need and read the record back.
//
// Record: one item after another, each "<tag> <length>\n<bytes>\n" with the
// tags A (argument), E (environment entry), C (current directory) and
// P (process id). The record is written to a temporary name and renamed, so
// a reader never sees half of it.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

extern char** environ;

static void Put(std::string& Out, char Tag, const std::string& Bytes) {
  Out += Tag;
  Out += ' ';
  Out += std::to_string(Bytes.size());
  Out += '\n';
  Out += Bytes;
  Out += '\n';
}

int main(int argc, char** argv) {
  char Self[PATH_MAX];
  ssize_t N = readlink("/proc/self/exe", Self, sizeof Self - 1);
  if (N <= 0) return 2;
  Self[N] = 0;

  std::string Out;
  for (int I = 0; I < argc; ++I) Put(Out, 'A', argv[I]);
  for (char** E = environ; E && *E; ++E) Put(Out, 'E', *E);
  char Cwd[PATH_MAX];
  Put(Out, 'C', getcwd(Cwd, sizeof Cwd) ? Cwd : "");
  Put(Out, 'P', std::to_string(getpid()));

  std::string Final = std::string(Self) + ".rec";
  std::string Temp = Final + ".part";
  FILE* F = std::fopen(Temp.c_str(), "wb");
  if (!F) return 3;
  std::fwrite(Out.data(), 1, Out.size(), F);
  if (std::fclose(F) != 0) return 4;
  return std::rename(Temp.c_str(), Final.c_str()) == 0 ? 0 : 5;
}
