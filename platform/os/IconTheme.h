#pragma once
// Finding an icon by name in the desktop's icon themes (the freedesktop icon theme lookup): the
// user's theme, the themes it inherits from, then Adwaita and hicolor, then the plain pixmaps
// folders. The program draws PNG pictures only, so only PNG files count.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// True when Icon can be the name of an icon in a theme: not empty, no '/', no "..", no control
// characters. Anything else (a path, a name climbing out of a folder) is never looked up, so
// that a name from outside never reaches a file of its choosing.
bool LtIsIconName(std::string_view Icon);

// One theme's index.theme, as far as the lookup needs it.
struct TIconThemeIndex {
  enum class TType { Fixed, Scalable, Threshold };
  struct TDir {
    std::string Name;  // relative to the theme's folder, e.g. "16x16/mimetypes"
    int Size = 0;
    int Scale = 1;
    TType Type = TType::Threshold;
    int MinSize = 0, MaxSize = 0, Threshold = 2;
    bool MatchesSize(int IconSize) const;
    int SizeDistance(int IconSize) const;
  };
  std::vector<TDir> Dirs;
  std::vector<std::string> Inherits;
  bool Valid = false;  // an [Icon Theme] group was found
};

// Reads the text of an index.theme. Directories without a valid Size are left out; anything
// unreadable leaves the index invalid rather than failing.
TIconThemeIndex ParseIconThemeIndex(std::string_view Text);

class TIconThemes {
 public:
  // IconDirs: the folders holding themes, in order ($HOME/.icons, then "icons" in each data
  // folder); PixmapDirs: folders of plain icons consulted last (/usr/share/pixmaps).
  TIconThemes(std::vector<std::string> IconDirs, std::vector<std::string> PixmapDirs);

  // The PNG file for Icon at Size pixels (Size x Size), searching Theme (may be empty), its
  // parents, Adwaita, hicolor and the pixmaps folders; empty when there is none. An exact size
  // wins; otherwise the closest size of the first theme that has the icon at all.
  std::string Lookup(const std::string& Icon, int Size, const std::string& Theme);

 private:
  struct TTheme {
    std::string Name;
    TIconThemeIndex Index;
    std::vector<std::string> Roots;  // the theme's folder in each icon folder where it exists
  };
  const TTheme* Theme(const std::string& Name);
  std::string LookupInTheme(const TTheme& Theme, const std::string& Icon, int Size) const;

  std::vector<std::string> FIconDirs, FPixmapDirs;
  std::map<std::string, std::unique_ptr<TTheme>> FThemes;  // null: no such theme
};
