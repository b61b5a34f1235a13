#pragma once
// File types by name, the way Linux desktops tell them: shared-mime-info's glob database
// (`globs2`: weight, type, pattern and the case-sensitive flag) and the icon names it gives each
// type (`icons`, `generic-icons`). Only names are looked at; no file is opened.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class TMimeGlobs {
 public:
  // Loads `<dir>/mime/globs2`, `icons` and `generic-icons` of each data directory, the most
  // important first (the user's, then the system's). Patterns of all directories count, except
  // that `__NOGLOBS__` for a type drops its patterns from the less important ones; the first
  // directory that names a type's icon decides it.
  void Load(const std::vector<std::string>& DataDirs);
  // The same from the texts of the three files of one directory (a test or a fuzzer's input).
  void AddDirectory(std::string_view Globs2, std::string_view Icons, std::string_view GenericIcons);

  // The type of a file name (without folders), or empty when no pattern matches. A pattern
  // without wildcards that names the whole file wins over the others; then the highest weight,
  // then the longest pattern. Patterns match regardless of letter case unless flagged `cs`.
  std::string TypeOfName(std::string_view FileName) const;

  // Icon names for a type, most specific first: its own icon (from `icons`, else the type with
  // '/' made '-'), then its generic icon (from `generic-icons`, else "<media>-x-generic").
  std::vector<std::string> IconNames(std::string_view MimeType) const;

  size_t PatternCount() const { return FPatterns.size(); }

 private:
  struct TPattern {
    int Weight;
    std::string Type;
    std::string Glob;  // as written (lower-cased when not case-sensitive)
    bool CaseSensitive;
    bool Literal;  // no wildcard: compares with the whole name
  };
  std::vector<TPattern> FPatterns;
  std::set<std::string> FDropped;  // types whose patterns later directories may not add
  std::map<std::string, std::string, std::less<>> FIcons, FGenericIcons;
};

// The XDG data directories, the user's first: $XDG_DATA_HOME (default ~/.local/share), then
// $XDG_DATA_DIRS (default /usr/local/share:/usr/share). Relative entries are ignored.
std::vector<std::string> LtXdgDataDirs();
