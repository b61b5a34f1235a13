#pragma once
// The icon of a program path, chosen the way Linux desktops choose it and from the path alone:
// the file is never opened. A folder gets the folder icon; otherwise the file name's type from
// the MIME glob database; a file without a known type that may be executed gets the program
// icon; anything else the generic file icon. A path given an icon name of its own (the icon of
// the installed application that starts the program, as users know it from their menus) shows
// that icon first. Icons come from the user's icon
// theme (and the themes it inherits, then Adwaita, then hicolor), else from pictures built into
// the program, so there is always an icon.
//
// Everything read from the disk is read once: the glob database, the theme indexes, what each
// path stands for and each icon picture are kept, so painting a list of tools touches the disk
// once per path and reads each picture once per type and size.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/Graphics.h"
#include "platform/os/IconTheme.h"
#include "platform/os/MimeGlobs.h"

class TFileIcons {
 public:
  struct TPlaces {
    std::vector<std::string> DataDirs;    // the XDG data folders, the user's first
    std::vector<std::string> IconDirs;    // folders of icon themes ($HOME/.icons, <data>/icons)
    std::vector<std::string> PixmapDirs;  // /usr/share/pixmaps
    std::string SearchPath;               // $PATH, for program names without a folder
  };
  // The places of this process: its environment.
  static TPlaces CurrentPlaces();

  explicit TFileIcons(TPlaces Places);

  // The icon theme the user chose (see LtUserIconThemeName); empty: only the defaults. Icons
  // already handed out stay valid; new lookups use the new theme.
  void SetThemeName(const std::string& Name);
  const std::string& ThemeName() const { return FThemeName; }

  // Icon names given to paths from outside: a key is either a path as a tool writes it or the
  // real path (links resolved) of a program; the value is tried before the path's type. Names
  // that are not icon names (LtIsIconName) are never used. Replaces the names given before.
  void SetIconNames(std::map<std::string, std::string> ByPath);

  // The icon for a program path (blanks around it ignored) at Size x Size pixels; never empty.
  // The reference stays valid as long as this object, until Forget.
  const TIcon& IconFor(const std::string& Path, int Size);

  // The theme's icon of that name (an installed application's icon) at Size x Size, else the
  // program icon; never empty. Valid as IconFor's.
  const TIcon& IconNamed(const std::string& Name, int Size);

  // What IconFor goes by: "inode/directory", a MIME type, "application/x-executable" or
  // "application/octet-stream".
  std::string TypeOf(const std::string& Path);
  // The icon names tried for a path, most specific first (the desktop entry's icon first when
  // name was given to this path or its program).
  std::vector<std::string> IconNamesFor(const std::string& Path);

  // Forgets what paths stood for, the names given to them and the pictures read (the catalogue
  // was rebuilt, programs may have been installed); the type and theme databases stay. Icons
  // handed out before are gone.
  void Forget();

  // How many picture files were read so far (for tests: a second lookup reads none).
  int FilesRead() const { return FFilesRead; }

 private:
  void LoadDatabases();
  std::string Resolve(const std::string& Path) const;  // PATH lookup for bare names
  std::string GivenIconName(const std::string& Path, const std::string& Resolved) const;
  std::unique_ptr<TIcon> LoadIcon(const std::string& PngPath, int Size);

  TPlaces FPlaces;
  std::string FThemeName;
  bool FLoaded = false;
  TMimeGlobs FGlobs;
  std::unique_ptr<TIconThemes> FThemes;
  std::map<std::string, std::string> FIconNames;  // path or real program path -> icon name
  // By (icon names tried, size): one picture per type and size.
  std::map<std::pair<std::string, int>, std::unique_ptr<TIcon>> FCache;
  // What each path stands for: the icon names tried, whether it is a folder, and the picture
  // found for it at each size.
  struct TPathIcons {
    std::vector<std::string> Names;
    std::string Key;  // the names, one a line
    bool Folder = false;
    std::map<int, const TIcon*> BySize;
  };
  std::map<std::string, TPathIcons, std::less<>> FPaths;
  std::map<std::string, TPathIcons, std::less<>> FNamed;  // IconNamed's, by icon name
  const TIcon& Picture(TPathIcons& Entry, int Size);
  int FFilesRead = 0;
};

// The program's instance, on the real environment.
TFileIcons& LtFileIcons();

// The icon theme the user chose: the desktop's XSETTINGS value (Net/IconThemeName) when the
// desktop gives one, else gtk-icon-theme-name from GTK's settings files
// ($XDG_CONFIG_HOME/gtk-3.0/settings.ini, gtk-4.0/settings.ini, ~/.gtkrc-2.0); empty if none.
std::string LtUserIconThemeName(const std::string& XSettingsValue);

// The icons built into the program, drawn when no theme has one: a sheet of paper for files
// ("file"), a folder ("folder"). pf32bit straight alpha, Size x Size.
void LtDrawBuiltInIcon(const std::string& Kind, int Size, TBitmap& Out);
