#pragma once
// The applications installed for the user: the desktop entries in the `applications` folder of
// each XDG data folder ($XDG_DATA_HOME first, then $XDG_DATA_DIRS). An entry is known by its
// desktop file id (its path below `applications`, '/' made '-'), and an earlier folder's entry
// replaces a later one's of the same id, so that a user can hide or change a system entry.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/DesktopEntry.h"

// Where applications are looked for and how their names are chosen.
struct TLtAppPlaces {
  std::vector<std::string> DataDirs;  // the XDG data folders, the user's first
  std::string Locale;                 // the messages locale (LtMessagesLocale)
  std::string SearchPath;             // $PATH
};
// The places of this process: its environment.
TLtAppPlaces LtCurrentAppPlaces();

struct TLtInstalledApp {
  std::string Id;    // the desktop file id, e.g. "org.gnome.Terminal.desktop"
  std::string File;  // the entry's file
  TLtDesktopEntry Entry;
};

// Every application entry that counts, one per id (entries that cannot be read are passed
// over), in no particular order. DataDirs: the data folders, the most important first.
std::vector<TLtInstalledApp> LtReadInstalledApps(const std::vector<std::string>& DataDirs,
                                                 std::string_view Locale);

// Whether a menu shows the application: not Hidden, not NoDisplay, and its TryExec program
// (when it names one) is there, found on SearchPath when named without a folder.
bool LtAppShown(const TLtInstalledApp& App, const std::string& SearchPath);

// The applications a menu shows, sorted by name (then id).
std::vector<TLtInstalledApp> LtShownApps(const std::vector<std::string>& DataDirs,
                                         std::string_view Locale, const std::string& SearchPath);

// The icon of each installed program: the real path (links resolved) of every program an
// application starts (its Exec program, and its TryExec) mapped to the application's icon name.
// Hidden entries and icons that are not theme icon names do not count; where two applications
// start one program, the first by id wins.
std::map<std::string, std::string> LtProgramIconNames(const std::vector<TLtInstalledApp>& Apps,
                                                      const std::string& SearchPath);
