/*
 * Maps the catalogue's XML tree to settings and tool records, and decides where the catalogue
 * lives. The root carries the tree-style flag and the colour scheme. "Pages" elements hold
 * "ToolNode" elements, and each reader falls back to a fixed default when an attribute is missing
 * or empty. Locating is two steps: CurrentConfigPlaces takes a snapshot of the environment, then
 * LocateConfigFile and LocateStateDir work from that snapshot alone. LoadOrCreateConfig then loads
 * the file, or writes a default one only when the file is absent.
 */
#include "catalogue/ToolsConfig.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/base/SysUtils.h"

// UnknownToolPath is the fallback path for display and validity checks; UnknownToolPathConfig is
// the fallback for ConfigToolPath.
const char* const DefaultGroupCaption = "常用工具";
const char* const UnknownToolPath = "未知信息";
const char* const UnknownToolPathConfig = "UnKnown";
const char* const UntitledGroupCaption = "无标题";
const char* const ConfigFileName = "ToolsConfig.dat";

int ClampHue(int Value) {
  return std::clamp(Value, 0, 359);
}
int ClampSaturation(int Value) {
  return std::clamp(Value, 0, 255);
}
// The bar runs opposite to saturation: saturation 255 gives position 0, and saturation 200 gives
// 55 when kSaturationBarMax is at least 55.
int SaturationToBarPosition(int Saturation) {
  return std::clamp(255 - Saturation, 0, kSaturationBarMax);
}

// The position is clamped before inverting, so position 0 gives saturation 255.
int BarPositionToSaturation(int Position) {
  return ClampSaturation(255 - std::clamp(Position, 0, kSaturationBarMax));
}

int ClampBrightness(int Value) {
  return std::clamp(Value, 146, 250);
}

// A component changes only when its bar no longer shows what the stored value maps to. Example:
// stored hue 400 shows as 359, so HuePosition 359 keeps 400, while 358 stores 358.
TColorScheme SchemeFromBars(const TColorScheme& Shown, int HuePosition, int SaturationPosition,
                            int BrightnessPosition) {
  TColorScheme s = Shown;
  if (HuePosition != ClampHue(Shown.Hue)) s.Hue = ClampHue(HuePosition);
  if (SaturationPosition != SaturationToBarPosition(Shown.Saturation))
    s.Saturation = BarPositionToSaturation(SaturationPosition);
  if (BrightnessPosition != ClampBrightness(Shown.Brightness))
    s.Brightness = ClampBrightness(BrightnessPosition);
  return s;
}

// Missing, empty or unrecognised values give true.
bool ReadUseTreeStyle(const TLtXmlElement* Root) {
  return Root->ReadAttributeBool("UseTreeStyle", true);
}

// A missing or non-numeric V reads as 0 and is clamped up to 146; H and S become 0.
TColorScheme ReadColorScheme(const TLtXmlElement* Root) {
  TColorScheme S;
  S.Hue = ClampHue(Root->ReadAttributeInteger("H", 0));
  S.Saturation = ClampSaturation(Root->ReadAttributeInteger("S", 0));
  S.Brightness = ClampBrightness(Root->ReadAttributeInteger("V", 0));
  return S;
}

// Values are written unclamped. An existing H, S or V keeps its position, so the saved attribute
// order stays stable.
void WriteColorScheme(TLtXmlElement* Root, const TColorScheme& Scheme) {
  Root->WriteAttributeInteger("H", Scheme.Hue);
  Root->WriteAttributeInteger("S", Scheme.Saturation);
  Root->WriteAttributeInteger("V", Scheme.Brightness);
}

std::string GroupTitle(const TLtXmlElement* Group) {
  return Group->ReadAttributeString("Caption", UntitledGroupCaption);
}

// Trimmed, unlike WorkDir and Paramstr, which are returned as stored.
std::string ToolPath(const TLtXmlElement* Tool) {
  return Trim(Tool->ReadAttributeView("FileName", UnknownToolPath));
}

// A caption that is not blank wins. A caption of only blanks falls through and yields the
// untrimmed file-name part, because the check below sees it as non-empty.
std::string ToolTitle(const TLtXmlElement* Tool) {
  const std::string_view Caption = Tool->ReadAttributeView("Caption");
  if (!Caption.empty()) {
    std::string Title = Trim(Caption);
    if (!Title.empty()) return Title;
  }
  const std::string Path = ToolPath(Tool);
  // Example: FileName "/opt/x/tool " trims to "/opt/x/tool", giving "tool".
  std::string FilePart = ExtractFileName(Path);
  // A path ending in a separator has no file-name part; showing the path
  // beats an empty, unclickable-looking row.
  if (FilePart.empty()) FilePart = Path;
  // A caption given but empty stands for the file-name part, trimmed.
  if (Caption.empty() && Tool->HasAttribute("Caption")) {
    std::string Title = Trim(FilePart);
    if (!Title.empty()) return Title;
  }
  return FilePart;
}

std::string ToolWorkDir(const TLtXmlElement* Tool) {
  return Tool->ReadAttributeString("WorkDir");
}

std::string ToolParamstr(const TLtXmlElement* Tool) {
  return Tool->ReadAttributeString("Paramstr");
}

std::string ToolIcon(const TLtXmlElement* Tool) {
  return Trim(Tool->ReadAttributeString("Icon"));
}

TToolRecord ReadToolRecord(const TLtXmlElement* Tool) {
  return {ToolTitle(Tool), ToolPath(Tool), ToolWorkDir(Tool), ToolParamstr(Tool)};
}

// Returns a new heap object built from ReadToolRecord.
TWorkItem* NewWorkItem(const TLtXmlElement* Tool) {
  return new TWorkItem(ReadToolRecord(Tool));
}

// Puts three lines in a fixed order, FileName, WorkDir, Paramstr, which ToolFromTexts reads back
// by index.
void ToolToTexts(const TToolRecord& Tool, TStringList* Texts) {
  Texts->Clear();
  Texts->Add(Tool.FileName);
  Texts->Add(Tool.WorkDir);
  Texts->Add(Tool.Paramstr);
}

TToolRecord ToolFromTexts(const std::string& Title, const TStringList* Texts) {
  // Missing lines read as empty and extra lines are ignored; the title comes only from Title.
  auto text = [Texts](int I) { return I < Texts->Count() ? Texts->Strings(I) : std::string(); };
  return {Title, text(0), text(1), text(2)};
}

bool ToolValid(const std::string& TrimmedPath) {
  return FileExists(TrimmedPath);
}

// Each folder's existence is looked up once per object and cached, so a folder created later still
// counts as missing here.
bool TToolValidity::operator()(const std::string& TrimmedPath) {
  // Nothing exists inside a folder that does not (or is no folder, or
  // cannot be searched): the file's own lookup would fail the same way.
  const size_t Slash = TrimmedPath.rfind('/');
  // A path with no slash, or only the leading one as in "/x", skips the folder check.
  if (Slash != std::string::npos && Slash > 0) {
    const std::string_view Folder = std::string_view(TrimmedPath).substr(0, Slash);
    auto It = FFolderExists.find(Folder);
    if (It == FFolderExists.end()) {
      std::string Name(Folder);
      const bool Exists = DirectoryExists(Name);
      It = FFolderExists.emplace(std::move(Name), Exists).first;
    }
    if (!It->second) return false;
  }
  return ToolValid(TrimmedPath);
}

// Untrimmed, with a fallback different from ToolPath's; ConfigToolTitle keeps a blank caption as
// it is.
std::string ConfigToolPath(const TLtXmlElement* Tool) {
  return Tool->ReadAttributeString("FileName", UnknownToolPathConfig);
}

std::string ConfigToolTitle(const TLtXmlElement* Tool) {
  std::string Caption = Tool->ReadAttributeString("Caption");
  return Caption.empty() ? ExtractFileName(ConfigToolPath(Tool)) : Caption;
}

TLtXmlElement* AddGroup(TLtXmlElement* Root, std::string_view Caption) {
  TLtXmlElement* Group = Root->NodeNew("Pages");
  Group->WriteAttributeString("Caption", Caption);
  return Group;
}

// All four attributes are written even when empty; reading them back gives each reader's default.
TLtXmlElement* AddTool(TLtXmlElement* Group, std::string_view Caption, std::string_view FileName,
                       std::string_view WorkDir, std::string_view Paramstr) {
  TLtXmlElement* Tool = Group->NodeNew("ToolNode");
  Tool->WriteAttributeString("Caption", Caption);
  Tool->WriteAttributeString("FileName", FileName);
  Tool->WriteAttributeString("WorkDir", WorkDir);
  Tool->WriteAttributeString("Paramstr", Paramstr);
  return Tool;
}

// The root's attribute order is UseTreeStyle, then H, S, V, and saved bytes follow that order.
std::unique_ptr<TLtXmlDocument> CreateDefaultConfig(const TColorScheme& Scheme) {
  auto Doc = std::make_unique<TLtXmlDocument>();
  TLtXmlElement* Root = Doc->Root();
  Root->SetName("LtToolsConfig");
  Root->WriteAttributeBool("UseTreeStyle", true);
  AddGroup(Root, DefaultGroupCaption);
  WriteColorScheme(Root, Scheme);
  return Doc;
}

// --- location ------------------------------------------------------------------------------

namespace {

// An unset variable and an empty one both give "".
std::string EnvOrEmpty(const char* Name) {
  const char* V = std::getenv(Name);
  return V ? V : "";
}

// HOME comes first, then the password database; the result is empty when neither gives a
// directory.
std::string HomeDir() {
  std::string Home = EnvOrEmpty("HOME");
  if (!Home.empty()) return Home;
  if (const passwd* Pw = getpwuid(getuid()); Pw != nullptr && Pw->pw_dir != nullptr)
    return Pw->pw_dir;
  return {};
}

bool IsAbsolute(std::string_view Path) {
  return !Path.empty() && Path[0] == '/';
}

}  // namespace

// Creates missing parents first. Example: "/a/b/c/" strips to "/a/b/c" and recurses on "/a/b". An
// empty Dir (a bare file name) needs nothing. EEXIST counts as success, and on failure errno stays
// set for SaveConfig.
bool ForceDirectories(const std::string& Dir) {
  if (Dir.empty() || DirectoryExists(Dir)) return true;
  std::string Parent = Dir;
  while (Parent.size() > 1 && Parent.back() == '/') Parent.pop_back();
  size_t Slash = Parent.rfind('/');
  if (Slash != std::string::npos && Slash > 0 && !ForceDirectories(Parent.substr(0, Slash)))
    return false;
  return mkdir(Dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// Only this function reads the process and environment; the Locate functions take any
// TConfigPlaces.
TConfigPlaces CurrentConfigPlaces(const std::string& ConfigOverride) {
  TConfigPlaces P;
  P.ExeDir = ExtractFilePath(ParamStr0());
  P.ConfigOverride = ConfigOverride;
  P.XdgConfigHome = EnvOrEmpty("XDG_CONFIG_HOME");
  P.XdgStateHome = EnvOrEmpty("XDG_STATE_HOME");
  P.Home = HomeDir();
  P.DirWritable = [](const std::string& Dir) { return access(Dir.c_str(), W_OK) == 0; };
  return P;
}

// Order: the override (relative to the current directory unless absolute), then the program's
// folder, then the XDG or ~/.config folder.
std::string LocateConfigFile(const TConfigPlaces& Places) {
  if (!Places.ConfigOverride.empty()) {
    if (IsAbsolute(Places.ConfigOverride)) return Places.ConfigOverride;
    return IncludeTrailingPathDelimiter(GetCurrentDir()) + Places.ConfigOverride;
  }
  // A copy of the program in a folder of its own carries its catalogue along; an installed one
  // (under /usr, which root can write too) keeps one catalogue per user.
  bool Installed = Places.ExeDir.rfind("/usr/", 0) == 0;
  // A null DirWritable skips the program's folder.
  if (!Installed && !Places.ExeDir.empty() && Places.DirWritable &&
      Places.DirWritable(Places.ExeDir))
    return IncludeTrailingPathDelimiter(Places.ExeDir) + ConfigFileName;
  // Relative values of XDG_CONFIG_HOME are to be ignored, as the base
  // directory rules say.
  std::string Base = IsAbsolute(Places.XdgConfigHome)
                         ? Places.XdgConfigHome
                         : IncludeTrailingPathDelimiter(Places.Home) + ".config";
  return IncludeTrailingPathDelimiter(Base) + "lantu/" + ConfigFileName;
}

// State sits beside the program only when the catalogue is exactly the program-folder path. An
// override naming that same file another way does not match.
std::string LocateStateDir(const TConfigPlaces& Places, const std::string& CatalogueFile) {
  if (!Places.ExeDir.empty() &&
      CatalogueFile == IncludeTrailingPathDelimiter(Places.ExeDir) + ConfigFileName)
    return IncludeTrailingPathDelimiter(Places.ExeDir);
  std::string Base = IsAbsolute(Places.XdgStateHome)
                         ? Places.XdgStateHome
                         : IncludeTrailingPathDelimiter(Places.Home) + ".local/state";
  return IncludeTrailingPathDelimiter(Base) + "lantu/";
}

// Creates the folder first so the atomic save has a place for its temporary file.
void SaveConfig(const TLtXmlDocument& Doc, const std::string& FileName) {
  std::string Dir = ExtractFilePath(FileName);
  if (!ForceDirectories(Dir))
    throw EFCreateError("无法创建文件夹“" + Dir + "”：" + std::strerror(errno));
  Doc.SaveToFile(FileName);
}

std::unique_ptr<TLtXmlDocument> LoadOrCreateConfig(const std::string& FileName,
                                                   const TColorScheme& Scheme, bool* Created) {
  struct stat St {};
  // Only a file that is really absent is replaced; any other trouble
  // (no permission, a broken disk) must not cost the user the catalogue.
  if (lstat(FileName.c_str(), &St) != 0 && errno == ENOENT) {
    auto Doc = CreateDefaultConfig(Scheme);
    // If saving throws, nothing is returned and *Created is left unset.
    SaveConfig(*Doc, FileName);
    if (Created) *Created = true;
    return Doc;
  }
  auto Doc = std::make_unique<TLtXmlDocument>();
  // Errors propagate, and *Created is then left untouched.
  Doc->LoadFromFile(FileName);
  if (Created) *Created = false;
  return Doc;
}
