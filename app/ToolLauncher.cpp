#include "app/ToolLauncher.h"

#include "platform/base/SysUtils.h"

std::vector<std::string> SplitParameters(std::string_view Text) {
  std::vector<std::string> Words;
  std::string Word;
  bool InWord = false;  // a word has begun (possibly an empty quoted one)
  size_t I = 0;
  const size_t N = Text.size();
  while (I < N) {
    char C = Text[I];
    if (C == ' ' || C == '\t' || C == '\n' || C == '\r') {
      if (InWord) {
        Words.push_back(std::move(Word));
        Word.clear();
        InWord = false;
      }
      ++I;
    } else if (C == '\'' || C == '"') {
      InWord = true;
      size_t Close = Text.find(C, I + 1);
      if (Close == std::string_view::npos) Close = N;
      Word.append(Text.substr(I + 1, Close - I - 1));
      I = Close + 1;
    } else {
      InWord = true;
      Word += C;
      ++I;
    }
  }
  if (InWord) Words.push_back(std::move(Word));
  return Words;
}

TProcessStart PlanToolStart(const std::string& FileName, const std::string& WorkDir,
                            const std::string& Paramstr) {
  TProcessStart Start;
  // Blanks around a path never belong to it (the catalogue shows the tool
  // as valid by its trimmed path, so it must start by that path too).
  std::string Path = Trim(FileName);
  if (Path.empty()) return Start;

  // The launcher's current directory, not the child's, anchors a relative
  // path, so the working directory does not change which program runs.
  if (Path.find('/') != std::string::npos && Path[0] != '/')
    Path = IncludeTrailingPathDelimiter(GetCurrentDir()) + Path;
  Start.Program = Path;
  Start.SearchPath = true;  // only used when the path has no '/'

  Start.Arguments = SplitParameters(Paramstr);
  if (Start.Arguments.empty()) Start.Arguments.push_back(Path);

  Start.WorkDir = WorkDir;

  // This one program is started with nothing in its environment, PATH
  // included. (An entry "path" without '=' is what it used to get, but such
  // an entry is malformed here; an empty environment is what it amounted
  // to.)
  if (LowerCase(ExtractFileName(Path)) == "delphi32.exe") {
    Start.ReplaceEnvironment = true;
    Start.Environment.clear();
  }
  return Start;
}

pid_t StartTool(const std::string& FileName, const std::string& WorkDir,
                const std::string& Paramstr) {
  TProcessStart Start = PlanToolStart(FileName, WorkDir, Paramstr);
  if (Start.Program.empty()) return -1;
  return StartProcess(Start);
}

void RunTool(const std::string& FileName, const std::string& WorkDir, const std::string& Paramstr) {
  // A failed start is silent by design: the tree presentation has already
  // warned about a missing program or directory.
  StartTool(FileName, WorkDir, Paramstr);
}
