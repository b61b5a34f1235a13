#include "catalogue/InstalledApps.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/os/MimeGlobs.h"

namespace {

// Entries live at most a few folders deep; the bound also ends a loop of linked folders.
constexpr int kMaxDepth = 4;

void ListEntries(const std::string& Dir, const std::string& IdPrefix, int Depth,
                 std::map<std::string, std::string>& ById) {
  if (Depth > kMaxDepth) return;
  DIR* D = opendir(Dir.c_str());
  if (!D) return;
  while (dirent* E = readdir(D)) {
    std::string Name = E->d_name;
    if (Name == "." || Name == "..") continue;
    std::string Path = Dir + "/" + Name;
    struct stat St {};
    if (stat(Path.c_str(), &St) != 0) continue;
    if (S_ISDIR(St.st_mode))
      ListEntries(Path, IdPrefix + Name + "-", Depth + 1, ById);
    else if (Name.size() > 8 && Name.ends_with(".desktop"))
      ById.emplace(IdPrefix + Name, Path);  // a file of this folder beats none
  }
  closedir(D);
}

std::string RealPath(const std::string& Path) {
  if (char* Real = realpath(Path.c_str(), nullptr)) {
    std::string S = Real;
    std::free(Real);
    return S;
  }
  return {};
}

bool Named(const std::string& Program, std::string_view Name) {
  return Program == Name || Program.ends_with("/" + std::string(Name));
}

// The program an Exec line starts: its first word, except that "env NAME=value ... program"
// starts the program after the assignments. A shell running a command line ("sh -c ...") is no
// application's own program: the shell would take that application's icon.
std::string ExecProgram(const std::vector<std::string>& Argv) {
  size_t I = 0;
  if (!Argv.empty() && Named(Argv[0], "env")) {
    I = 1;
    while (I < Argv.size() && Argv[I].find('=') != std::string::npos) ++I;
  }
  if (I + 1 < Argv.size() && Argv[I + 1] == "-c") return {};
  return I < Argv.size() ? Argv[I] : std::string();
}

}  // namespace

TLtAppPlaces LtCurrentAppPlaces() {
  const char* Path = std::getenv("PATH");
  return {LtXdgDataDirs(), LtMessagesLocale(), Path ? Path : ""};
}

std::vector<TLtInstalledApp> LtReadInstalledApps(const std::vector<std::string>& DataDirs,
                                                 std::string_view Locale) {
  std::map<std::string, std::string> Files;  // id -> file, the first folder's
  for (const std::string& Dir : DataDirs) {
    std::map<std::string, std::string> Here;
    ListEntries(Dir + "/applications", "", 0, Here);
    Files.merge(Here);  // ids already known stay with the earlier folder
  }
  std::vector<TLtInstalledApp> Apps;
  for (auto& [Id, File] : Files) {
    TLtInstalledApp App{Id, File, {}};
    std::string Error;
    // An unreadable entry hides nothing: the id is simply not an application here.
    if (LtReadDesktopEntryFile(File, Locale, App.Entry, Error)) Apps.push_back(std::move(App));
  }
  return Apps;
}

bool LtAppShown(const TLtInstalledApp& App, const std::string& SearchPath) {
  const TLtDesktopEntry& E = App.Entry;
  if (E.Hidden || E.NoDisplay) return false;
  if (E.TryExec.empty()) return true;
  std::string Program = LtFindProgram(E.TryExec, SearchPath);
  return !Program.empty() && access(Program.c_str(), X_OK) == 0;
}

std::vector<TLtInstalledApp> LtShownApps(const std::vector<std::string>& DataDirs,
                                         std::string_view Locale, const std::string& SearchPath) {
  std::vector<TLtInstalledApp> Apps = LtReadInstalledApps(DataDirs, Locale);
  std::erase_if(Apps, [&](const TLtInstalledApp& A) { return !LtAppShown(A, SearchPath); });
  std::sort(Apps.begin(), Apps.end(), [](const TLtInstalledApp& A, const TLtInstalledApp& B) {
    return std::tie(A.Entry.Name, A.Id) < std::tie(B.Entry.Name, B.Id);
  });
  return Apps;
}

std::map<std::string, std::string> LtProgramIconNames(const std::vector<TLtInstalledApp>& Apps,
                                                      const std::string& SearchPath) {
  std::map<std::string, std::string> Icons;
  for (const TLtInstalledApp& App : Apps) {
    const TLtDesktopEntry& E = App.Entry;
    if (E.Hidden || !LtIsThemeIconName(E.Icon)) continue;
    for (const std::string& Program : {ExecProgram(E.Argv), E.TryExec}) {
      std::string Real = RealPath(LtFindProgram(Program, SearchPath));
      if (!Real.empty()) Icons.emplace(Real, E.Icon);
    }
  }
  return Icons;
}
