#pragma once
// The catalogue file ToolsConfig.dat: where it lives, the file a first start
// creates, and the rules by which its values are read. Every window that
// shows or edits the catalogue reads it through these functions, so that
// they all agree on defaults, trimming and fallbacks.
//
//   <LtToolsConfig UseTreeStyle="True" H=".." S=".." V="..">     settings
//     <Pages Caption="group">                                      a group
//       <ToolNode Caption=".." FileName=".." WorkDir=".." Paramstr=".."/>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "catalogue/LtXmlDoc.h"
#include "platform/base/Classes.h"

// Texts the catalogue falls back on.
extern const char* const DefaultGroupCaption;  // "常用工具", the group of a new file
extern const char* const UnknownToolPath;  // "未知信息", path of a tool without one (main window)
extern const char* const UnknownToolPathConfig;  // "UnKnown", the same in the settings dialog
extern const char* const UntitledGroupCaption;   // "无标题", group without a caption

extern const char* const ConfigFileName;  // "ToolsConfig.dat"

// The colour scheme picked on the track bars.
struct TColorScheme {
  int Hue = 0;
  int Saturation = 0;
  int Brightness = 0;
  bool operator==(const TColorScheme&) const = default;
};

// The ranges of the three track bars; values outside become the nearest end.
int ClampHue(int Value);         // 0..359
int ClampSaturation(int Value);  // 0..255 (the skin's saturation)
int ClampBrightness(int Value);  // 146..250

// The saturation bar shows the inverse of the saturation: the stored S is the
// saturation given to the skin, and the bar (0..250) sits at 255 - S. Both
// the colour panel and the settings dialog convert through these two, so a
// scheme stored by either looks the same at the next start and in both.
constexpr int kSaturationBarMax = 250;
int SaturationToBarPosition(int Saturation);  // 255 - S, clamped to 0..250
int BarPositionToSaturation(int Position);    // 255 - position (5..255)

// The scheme three bars show that were set from Shown. A bar still where Shown
// put it keeps Shown's value: a saturation below 5 has no bar position of its
// own, and moving only the hue must not change it.
TColorScheme SchemeFromBars(const TColorScheme& Shown, int HuePosition, int SaturationPosition,
                            int BrightnessPosition);

// A tool as the main window shows, finds and starts it, read once from its
// element. Both presentations are filled from it: the tree keeps it whole
// (TWorkItem), the bar's list items as a title and three texts.
struct TToolRecord {
  std::string Title;     // ToolTitle
  std::string FileName;  // ToolPath: trimmed, "未知信息" when missing
  std::string WorkDir;   // raw, empty when missing
  std::string Paramstr;  // raw, empty when missing
  bool operator==(const TToolRecord&) const = default;
};

// What the main window keeps of a tool in the tree presentation.
class TWorkItem : public TObject, public TToolRecord {
 public:
  TWorkItem() = default;
  explicit TWorkItem(TToolRecord Tool) : TToolRecord(std::move(Tool)) {}
};

// --- the root's settings -----------------------------------------------------------

// Tree presentation (true) or outlook bar (false); true unless the value
// starts with F or N.
bool ReadUseTreeStyle(const TLtXmlElement* Root);
// H, S and V, missing or malformed ones 0, then clamped to the bars' ranges.
TColorScheme ReadColorScheme(const TLtXmlElement* Root);
// Writes H, S and V in that order (existing attributes keep their place).
void WriteColorScheme(TLtXmlElement* Root, const TColorScheme& Scheme);

// --- groups and tools --------------------------------------------------------------
// Every child of the root is a group and every child of a group a tool,
// whatever the element is called.

std::string GroupTitle(const TLtXmlElement* Group);

// Main window: the program path, trimmed, "未知信息" when missing.
std::string ToolPath(const TLtXmlElement* Tool);
// Main window: the caption, trimmed; the file-name part of the path when
// the caption is missing or blank.
std::string ToolTitle(const TLtXmlElement* Tool);
std::string ToolWorkDir(const TLtXmlElement* Tool);   // raw, empty when missing
std::string ToolParamstr(const TLtXmlElement* Tool);  // raw, empty when missing
// The icon name of a tool made from a desktop entry (its Icon attribute), trimmed; empty when
// missing. Older copies of the program keep the attribute without knowing it.
std::string ToolIcon(const TLtXmlElement* Tool);
TToolRecord ReadToolRecord(const TLtXmlElement* Tool);
// A new TWorkItem holding ReadToolRecord(Tool); the caller owns it.
TWorkItem* NewWorkItem(const TLtXmlElement* Tool);
// The bar's list items keep a tool's start in three texts: [0] the path,
// [1] the working directory, [2] the parameters.
void ToolToTexts(const TToolRecord& Tool, TStringList* Texts);
// The tool a list item holds; missing texts read as empty.
TToolRecord ToolFromTexts(const std::string& Title, const TStringList* Texts);
// True when a file exists at the (trimmed) program path.
bool ToolValid(const std::string& TrimmedPath);

// ToolValid for the many tools of one build of the catalogue: a folder found
// missing answers for every path in it without asking the disk again (a
// catalogue brought from another machine may name thousands of those). Kept
// for one build only, so that programs installed meanwhile count at the next.
class TToolValidity {
 public:
  bool operator()(const std::string& TrimmedPath);

 private:
  struct THash {
    using is_transparent = void;
    size_t operator()(std::string_view S) const { return std::hash<std::string_view>{}(S); }
  };
  std::unordered_map<std::string, bool, THash, std::equal_to<>> FFolderExists;
};

// Settings dialog: the path as stored, "UnKnown" when missing.
std::string ConfigToolPath(const TLtXmlElement* Tool);
// Settings dialog: the caption when present and non-empty, otherwise the
// file-name part of ConfigToolPath.
std::string ConfigToolTitle(const TLtXmlElement* Tool);

// Appends a group, with its caption.
TLtXmlElement* AddGroup(TLtXmlElement* Root, std::string_view Caption);
// Appends a tool with its four attributes in the order Caption, FileName,
// WorkDir, Paramstr.
TLtXmlElement* AddTool(TLtXmlElement* Group, std::string_view Caption, std::string_view FileName,
                       std::string_view WorkDir, std::string_view Paramstr);

// --- the file --------------------------------------------------------------------------

// The file of a first start: UseTreeStyle, H, S, V on the root and one empty
// group "常用工具". The scheme is the skin's own colour, which the caller
// supplies.
std::unique_ptr<TLtXmlDocument> CreateDefaultConfig(const TColorScheme& Scheme);

// Where the catalogue is looked for. Exposed so that tests can stand in for
// the environment and for a directory that cannot be written.
struct TConfigPlaces {
  std::string ExeDir;          // directory of the executable
  std::string ConfigOverride;  // --config FILE, empty when not given
  std::string XdgConfigHome;   // $XDG_CONFIG_HOME (ignored unless absolute)
  std::string XdgStateHome;    // $XDG_STATE_HOME (ignored unless absolute)
  std::string Home;            // $HOME
  std::function<bool(const std::string& Dir)> DirWritable;
};

// The places of this process: /proc/self/exe's directory, the real
// environment, access(W_OK).
TConfigPlaces CurrentConfigPlaces(const std::string& ConfigOverride = {});

// The full path of the catalogue: ConfigOverride when given (made absolute
// against the current directory, because launching a tool may change that
// directory later); otherwise ExeDir + "ToolsConfig.dat" when ExeDir can be
// written and is not an installation under /usr; otherwise $XDG_CONFIG_HOME/lantu/ToolsConfig.dat
// (default
// ~/.config/lantu/).
std::string LocateConfigFile(const TConfigPlaces& Places);

// Where what changes as the launcher is used (the launch history) is kept, never in the
// catalogue: beside the catalogue of a portable copy (the one beside the program), otherwise
// $XDG_STATE_HOME/lantu/ (default ~/.local/state/lantu/). Ends in '/'.
std::string LocateStateDir(const TConfigPlaces& Places, const std::string& CatalogueFile);

// mkdir -p, private to the user as the per-user files are. False when a folder cannot be made.
bool ForceDirectories(const std::string& Dir);

// The start-up read: loads FileName, or, when there is no such file, creates
// the default file with Scheme, saves it and returns it (Created tells
// which). A file that exists but cannot be read or parsed raises, and is
// left as it is.
std::unique_ptr<TLtXmlDocument> LoadOrCreateConfig(const std::string& FileName,
                                                   const TColorScheme& Scheme,
                                                   bool* Created = nullptr);

// Saves a catalogue document, creating the file's directory first when it
// is missing (the per-user location is new on a first start).
void SaveConfig(const TLtXmlDocument& Doc, const std::string& FileName);
