/*
 * Reads freedesktop icon theme indexes and finds icon files through them. ParseIconThemeIndex
 * turns index.theme text into the inherited theme names plus one TDir per listed directory with
 * its size rule. TIconThemes loads each theme by name on first use and caches the result, failures
 * included. Lookup walks the named theme's inheritance, then Adwaita and hicolor, and finally the
 * pixmap folders. LookupInTheme prefers an exact size match over the nearest size, and only looks
 * at .png files in scale-1 directories.
 */
#include "platform/os/IconTheme.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace {

bool IsFile(const std::string& Path) {
  struct stat st {};
  return stat(Path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDir(const std::string& Path) {
  struct stat st {};
  return stat(Path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Strips spaces and tabs at both ends, plus a trailing CR from CRLF files.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Splits on commas and trims each item, dropping empty ones: " a,,b , " gives {a, b}, and an empty
// string gives nothing.
std::vector<std::string> SplitList(std::string_view s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= s.size()) {
    size_t comma = s.find(',', start);
    std::string_view item =
        Trim(s.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (!item.empty()) out.emplace_back(item);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

// A whole decimal number in 1..100000; 0 when the text is anything else.
int ParseSize(std::string_view s) {
  s = Trim(s);
  // Six digits still fit an int before the 100000 check. "0", "-5" and "12px" all give 0.
  if (s.empty() || s.size() > 6) return 0;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  return v <= 100000 ? v : 0;
}

// Adds a slash only when Dir lacks one. An empty Dir gives Name alone.
std::string Join(const std::string& Dir, const std::string& Name) {
  return Dir.empty() || Dir.back() == '/' ? Dir + Name : Dir + "/" + Name;
}

}  // namespace

// Example: a Threshold directory of Size 32 with Threshold 2 matches 30 through 34. A Scalable one
// with 16..256 matches any size in that range.
bool TIconThemeIndex::TDir::MatchesSize(int IconSize) const {
  switch (Type) {
    case TType::Fixed:
      return Size == IconSize;
    case TType::Scalable:
      return MinSize <= IconSize && IconSize <= MaxSize;
    case TType::Threshold:
      return Size - Threshold <= IconSize && IconSize <= Size + Threshold;
  }
  return false;
}

// Returns how far IconSize lies outside the directory's range, and 0 inside it. Example: 512
// against Scalable 16..256 gives 256.
int TIconThemeIndex::TDir::SizeDistance(int IconSize) const {
  switch (Type) {
    case TType::Fixed:
      return std::abs(Size - IconSize);
    case TType::Scalable:
      if (IconSize < MinSize) return MinSize - IconSize;
      if (IconSize > MaxSize) return IconSize - MaxSize;
      return 0;
    case TType::Threshold:
      if (IconSize < Size - Threshold) return Size - Threshold - IconSize;
      if (IconSize > Size + Threshold) return IconSize - Size - Threshold;
      return 0;
  }
  return INT_MAX;
}

TIconThemeIndex ParseIconThemeIndex(std::string_view Text) {
  TIconThemeIndex index;
  std::vector<std::string> directories;
  std::map<std::string, std::map<std::string, std::string>> groups;
  std::string group;
  // Blank lines, lines starting with '#', keys before any group and lines without '=' are skipped.
  while (!Text.empty()) {
    size_t end = Text.find('\n');
    std::string_view line = Trim(Text.substr(0, end));
    Text = end == std::string_view::npos ? std::string_view() : Text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      size_t close = line.find(']');
      // A header without ']' clears the group, so its keys are dropped until the next valid
      // header.
      group =
          close == std::string_view::npos ? std::string() : std::string(line.substr(1, close - 1));
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string_view::npos || group.empty()) continue;
    // The first value of a key in a group counts.
    groups[group].emplace(std::string(Trim(line.substr(0, eq))),
                          std::string(Trim(line.substr(eq + 1))));
  }
  auto theme = groups.find("Icon Theme");
  // Without an [Icon Theme] group, Valid stays false and TIconThemes discards the theme.
  if (theme == groups.end()) return index;
  index.Valid = true;
  auto value = [](const std::map<std::string, std::string>& g, const char* key) -> std::string {
    auto it = g.find(key);
    return it == g.end() ? std::string() : it->second;
  };
  index.Inherits = SplitList(value(theme->second, "Inherits"));
  directories = SplitList(value(theme->second, "Directories"));
  // ScaledDirectories are appended after Directories, skipping names already listed.
  for (const std::string& d : SplitList(value(theme->second, "ScaledDirectories")))
    if (std::find(directories.begin(), directories.end(), d) == directories.end())
      directories.push_back(d);
  std::set<std::string> seen;
  for (const std::string& name : directories) {
    // A directory named twice is read once. One without its own group or a usable Size is left
    // out.
    if (!seen.insert(name).second) continue;
    auto g = groups.find(name);
    if (g == groups.end()) continue;
    TIconThemeIndex::TDir dir;
    dir.Name = name;
    dir.Size = ParseSize(value(g->second, "Size"));
    if (dir.Size == 0) continue;
    int scale = ParseSize(value(g->second, "Scale"));
    dir.Scale = scale == 0 ? 1 : scale;
    std::string type = value(g->second, "Type");
    // A missing or unknown Type counts as Threshold.
    dir.Type = type == "Fixed"      ? TIconThemeIndex::TType::Fixed
               : type == "Scalable" ? TIconThemeIndex::TType::Scalable
                                    : TIconThemeIndex::TType::Threshold;
    int min = ParseSize(value(g->second, "MinSize")), max = ParseSize(value(g->second, "MaxSize"));
    // Scalable bounds default to Size when absent or unparsable.
    dir.MinSize = min ? min : dir.Size;
    dir.MaxSize = max ? max : dir.Size;
    std::string threshold = value(g->second, "Threshold");
    // An absent key keeps TDir's default threshold. A present but unparsable value gives 0, which
    // matches Size exactly.
    if (!threshold.empty()) dir.Threshold = ParseSize(threshold);
    index.Dirs.push_back(std::move(dir));
  }
  return index;
}

TIconThemes::TIconThemes(std::vector<std::string> IconDirs, std::vector<std::string> PixmapDirs)
    : FIconDirs(std::move(IconDirs)), FPixmapDirs(std::move(PixmapDirs)) {}

// Every answer is cached, nullptr included, so a missing theme is searched for on disk only once
// per object.
const TIconThemes::TTheme* TIconThemes::Theme(const std::string& Name) {
  auto it = FThemes.find(Name);
  if (it != FThemes.end()) return it->second.get();
  std::unique_ptr<TTheme> theme;
  // A theme name is one folder name, never a path.
  if (!Name.empty() && Name.find('/') == std::string::npos && Name != "." && Name != "..") {
    // A folder named after the theme in each icon dir becomes a root, in FIconDirs order. Until an
    // index is found, a folder without a readable, valid index.theme is skipped. After that, any
    // such folder is added.
    for (const std::string& dir : FIconDirs) {
      std::string root = Join(dir, Name);
      if (!IsDir(root)) continue;
      if (!theme) {
        std::ifstream in(Join(root, "index.theme"), std::ios::binary);
        if (!in) continue;  // the index lives in the first folder that has one
        std::stringstream text;
        text << in.rdbuf();
        theme = std::make_unique<TTheme>();
        theme->Name = Name;
        theme->Index = ParseIconThemeIndex(text.str());
        if (!theme->Index.Valid) {
          theme.reset();
          continue;
        }
      }
      theme->Roots.push_back(root);
    }
  }
  const TTheme* result = theme.get();
  // result is taken before the move, and the TTheme object itself stays in place, now owned by
  // FThemes.
  FThemes[Name] = std::move(theme);
  return result;
}

// Works in two passes. The first tries directories that match Size, in index order. The second
// takes the nearest directory that holds the file. Ties go to the earlier directory, because only
// a strictly smaller distance replaces the best.
std::string TIconThemes::LookupInTheme(const TTheme& Theme, const std::string& Icon,
                                       int Size) const {
  const std::string file = Icon + ".png";
  for (const auto& dir : Theme.Index.Dirs) {
    if (dir.Scale != 1 || !dir.MatchesSize(Size)) continue;
    for (const std::string& root : Theme.Roots) {
      std::string path = Join(Join(root, dir.Name), file);
      if (IsFile(path)) return path;
    }
  }
  std::string closest;
  int best = INT_MAX;
  for (const auto& dir : Theme.Index.Dirs) {
    if (dir.Scale != 1) continue;
    int distance = dir.SizeDistance(Size);
    if (distance >= best) continue;
    for (const std::string& root : Theme.Roots) {
      std::string path = Join(Join(root, dir.Name), file);
      if (IsFile(path)) {
        closest = path;
        best = distance;
        break;
      }
    }
  }
  return closest;
}

// Refuses names containing a slash, "..", or control characters, since the name becomes part of a
// file path.
bool LtIsIconName(std::string_view Icon) {
  if (Icon.empty() || Icon.find('/') != std::string_view::npos ||
      Icon.find("..") != std::string_view::npos)
    return false;
  for (unsigned char C : Icon)
    if (C < 0x20 || C == 0x7F) return false;
  return true;
}

std::string TIconThemes::Lookup(const std::string& Icon, int Size, const std::string& ThemeName) {
  if (!LtIsIconName(Icon) || Size <= 0) return {};
  // The user's theme and everything it inherits, depth first, each theme once; then the
  // defaults every desktop can rely on.
  std::vector<std::string> order;
  std::set<std::string> seen;
  // Inherited themes are pushed in reverse, so the first one listed is visited next. If A inherits
  // B and C, and B inherits D, the order is A, B, D, C.
  std::vector<std::string> stack{ThemeName};
  while (!stack.empty()) {
    std::string name = stack.back();
    stack.pop_back();
    // Skips an empty name and any theme already visited, which also stops inheritance cycles.
    if (name.empty() || !seen.insert(name).second) continue;
    const TTheme* theme = Theme(name);
    if (!theme) continue;
    order.push_back(name);
    for (auto it = theme->Index.Inherits.rbegin(); it != theme->Index.Inherits.rend(); ++it)
      stack.push_back(*it);
  }
  // Adwaita and hicolor come last, unless the chain already reached them.
  for (const char* fallback : {"Adwaita", "hicolor"})
    if (seen.insert(fallback).second && Theme(fallback)) order.push_back(fallback);
  for (const std::string& name : order) {
    std::string path = LookupInTheme(*Theme(name), Icon, Size);
    if (!path.empty()) return path;
  }
  // The last resort is a plain Icon.png in the pixmap folders, whatever its size.
  for (const std::string& dir : FPixmapDirs) {
    std::string path = Join(dir, Icon + ".png");
    if (IsFile(path)) return path;
  }
  return {};
}
