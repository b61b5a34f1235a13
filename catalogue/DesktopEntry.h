#pragma once
// Desktop entries: the `.desktop` files through which a Linux desktop describes its installed
// applications (a localised name, a command line, an icon). The launcher reads them to make a
// tool of a dropped entry or of an installed application, and to find a program's icon.
//
// Only the [Desktop Entry] group of an application entry (Type=Application) is read. Values are
// unescaped (\s \n \t \r \\); localised keys follow the locale matching rules
// (lang_COUNTRY@MODIFIER, then lang_COUNTRY, lang@MODIFIER, lang, then the plain key).
//
// Everything here treats the file as outside input: whatever it holds, the reader answers with
// an entry or with a reason, and never crashes or reads without bound.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/Process.h"  // LtFindProgram, which tools made from entries are found by

struct TLtDesktopEntry {
  std::string Name;               // localised
  std::vector<std::string> Argv;  // Exec split by its own quoting rules, field codes handled
  std::string TryExec;            // a program that must exist for the entry to count; may be empty
  std::string Path;               // the working directory; may be empty
  std::string Icon;               // an icon name (or, as written, a path); localised; may be empty
  bool Terminal = false;          // runs in a terminal window
  bool Hidden = false;            // deleted by the user or the system: as if it were not there
  bool NoDisplay = false;         // installed, but not to be shown in menus
};

// Entries larger than this are refused unread: real ones are a few kilobytes, with every
// translation.
constexpr size_t kLtDesktopEntryMaxSize = 1 << 20;

// Reads the [Desktop Entry] group of Text. Locale is a POSIX locale name
// (lang_COUNTRY.ENCODING@MODIFIER, e.g. "zh_CN.UTF-8"; empty or "C": no translation).
// FileForFieldCodes is the entry's own file, put in place of %k (dropped when empty).
//
// Exec's field codes: %f %F %u %U (files and URLs: none at this point) and the deprecated ones
// are dropped, %i becomes "--icon" and the icon name (dropped without an icon), %c the
// localised name, %k the file, %% a single %. A word made only of dropped codes disappears.
//
// False, with a reason in Error (a sentence for the user), when Text is not an application
// entry the launcher can start: too large, not UTF-8, no [Desktop Entry] group, not
// Type=Application, no Name, no Exec, Exec with an unbalanced quote or a bad escape or an
// unknown field code, or an Icon that climbs out of a folder ("../"). Out is then unspecified.
bool LtParseDesktopEntry(std::string_view Text, std::string_view Locale,
                         const std::string& FileForFieldCodes, TLtDesktopEntry& Out,
                         std::string& Error);

// Reads the file (refusing it unread beyond kLtDesktopEntryMaxSize) and parses it with
// LtParseDesktopEntry, the file itself filling %k.
bool LtReadDesktopEntryFile(const std::string& File, std::string_view Locale, TLtDesktopEntry& Out,
                            std::string& Error);

// The locale translated texts are chosen by: $LC_ALL, else $LC_MESSAGES, else $LANG (the
// first one set and not empty); empty when none is.
std::string LtMessagesLocale();

// True when Icon can name an icon of a theme: not empty, no '/', no "..", no control
// characters. Anything else is never used to build a path.
bool LtIsThemeIconName(std::string_view Icon);

// What a catalogue tool made from an entry holds, in the catalogue's own terms.
struct TLtDesktopTool {
  std::string Caption;   // the localised name
  std::string FileName;  // the program, found on the search path when named without a folder
  std::string WorkDir;   // the entry's Path
  std::string Paramstr;  // the whole argument vector, quoted so that the launcher's split of it
                         // gives back the same words (empty when the program takes none)
  std::string Icon;      // the entry's icon, kept in the tool's Icon attribute
};

// The tool for an entry. Terminal entries run through the desktop's terminal
// (x-terminal-emulator -e program arguments...). SearchPath is $PATH.
TLtDesktopTool LtDesktopEntryTool(const TLtDesktopEntry& Entry, const std::string& SearchPath);

// Quotes words so that the launcher's parameter split gives them back exactly: a word without
// blanks or quotes stays as it is; otherwise it is put in '...' or "...", in pieces where it
// holds both kinds of quote; an empty word becomes ''.
std::string LtQuoteParameters(const std::vector<std::string>& Words);
