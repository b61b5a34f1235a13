#pragma once
// Reads back what the recorder program (tests/app/recorder) wrote down: its argument vector,
// environment, current directory and process id.
#include <sys/types.h>

#include <string>
#include <vector>

struct TRecord {
  std::vector<std::string> Argv, Env;
  std::string Cwd;
  pid_t Pid = 0;
};

// Each item is "<tag> <length>\n<bytes>\n"; tags A, E, C and P.
inline TRecord ParseRecord(const std::string& Bytes) {
  TRecord R;
  size_t Pos = 0;
  while (Pos < Bytes.size()) {
    char Tag = Bytes[Pos];
    size_t Nl = Bytes.find('\n', Pos);
    size_t Len = std::stoul(Bytes.substr(Pos + 2, Nl - Pos - 2));
    std::string Value = Bytes.substr(Nl + 1, Len);
    Pos = Nl + 1 + Len + 1;
    switch (Tag) {
      case 'A':
        R.Argv.push_back(Value);
        break;
      case 'E':
        R.Env.push_back(Value);
        break;
      case 'C':
        R.Cwd = Value;
        break;
      case 'P':
        R.Pid = static_cast<pid_t>(std::stol(Value));
        break;
    }
  }
  return R;
}
