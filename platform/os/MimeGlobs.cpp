/*
 * Builds a file-type lookup from shared-mime-info text files. Load reads each data directory's
 * globs2, icons and generic-icons files and hands their text to AddDirectory, which turns globs2
 * lines into patterns and fills the two icon maps. FDropped carries over from one AddDirectory
 * call to the next, so the order of the calls decides which directory can suppress another's
 * patterns; directories must come most important first. TypeOfName tests every stored pattern
 * against a name, and IconNames reads the icon maps with fallbacks. LtXdgDataDirs gives
 * directories in the order Load expects.
 */
#include "platform/os/MimeGlobs.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// A missing or unreadable file gives an empty string, which AddDirectory treats as a file with no
// lines.
std::string ReadFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// Only A–Z are folded; other bytes, such as those of UTF-8 names, pass through unchanged.
std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Calls Line for every line that is neither empty nor a comment.
template <class F>
void ForEachLine(std::string_view Text, F Line) {
  // A last line without a newline is still delivered, and a trailing CR is stripped so CRLF files
  // parse the same.
  while (!Text.empty()) {
    size_t end = Text.find('\n');
    std::string_view line = Text.substr(0, end);
    Text = end == std::string_view::npos ? std::string_view() : Text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() != '#') Line(line);
  }
}

// Example: "50:text/plain:*.txt:cs" gives four fields; "a::b" gives "a", "", "b"; a trailing colon
// adds a final empty field.
std::vector<std::string_view> SplitColons(std::string_view Line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    size_t colon = Line.find(':', start);
    fields.push_back(Line.substr(start, colon == std::string_view::npos ? colon : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  return fields;
}

void LoadIconMap(std::string_view Text, std::map<std::string, std::string, std::less<>>& Into) {
  ForEachLine(Text, [&](std::string_view line) {
    size_t colon = line.find(':');
    // Lines with nothing before the first colon or nothing after it are skipped; emplace never
    // replaces an existing key.
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == line.size()) return;
    // The first directory that names a type's icon decides it.
    Into.emplace(std::string(line.substr(0, colon)), std::string(line.substr(colon + 1)));
  });
}

}  // namespace

void TMimeGlobs::AddDirectory(std::string_view Globs2, std::string_view Icons,
                              std::string_view GenericIcons) {
  std::set<std::string> dropped;
  std::vector<TPattern> added;
  ForEachLine(Globs2, [&](std::string_view line) {
    std::vector<std::string_view> f = SplitColons(line);
    if (f.size() < 3 || f[1].empty() || f[2].empty()) return;
    int weight = 0;
    for (char c : f[0]) {
      // The weight must be all digits; the size check stops before overflow, so "9999" is accepted
      // but "99999" is rejected at its fifth digit.
      if (c < '0' || c > '9' || weight > 1000) return;
      weight = weight * 10 + (c - '0');
    }
    // Without this an empty weight field would be read as weight 0.
    if (f[0].empty()) return;
    std::string type(f[1]);
    if (f[2] == "__NOGLOBS__") {
      dropped.insert(type);
      return;
    }
    bool cs = false;
    if (f.size() > 3)
      for (size_t i = 3; i < f.size(); ++i) {
        std::string_view flags = f[i];
        // Flags are comma-separated; only "cs" is defined.
        size_t pos = 0;
        // Example: the flags field "x,cs" is checked as "x", then "cs".
        while (pos <= flags.size()) {
          size_t comma = flags.find(',', pos);
          if (flags.substr(pos, comma == std::string_view::npos ? comma : comma - pos) == "cs")
            cs = true;
          if (comma == std::string_view::npos) break;
          pos = comma + 1;
        }
        break;  // later fields are reserved
      }
    std::string glob = cs ? std::string(f[2]) : AsciiLower(f[2]);
    // Literal patterns are later compared by equality rather than through fnmatch.
    bool literal = glob.find_first_of("*?[") == std::string::npos;
    added.push_back({weight, std::move(type), std::move(glob), cs, literal});
  });
  // Less important patterns come later; a __NOGLOBS__ here cannot drop what a more important
  // directory said, only what comes after it, so it is remembered for later directories.
  for (const std::string& t : dropped) FDropped.insert(t);
  // FDropped is filled before this loop, so a __NOGLOBS__ also removes the same directory's own
  // patterns for that type.
  for (TPattern& p : added)
    if (!FDropped.count(p.Type)) FPatterns.push_back(std::move(p));
  LoadIconMap(Icons, FIcons);
  LoadIconMap(GenericIcons, FGenericIcons);
}

void TMimeGlobs::Load(const std::vector<std::string>& DataDirs) {
  for (const std::string& dir : DataDirs) {
    // Example: "/usr/share" becomes "/usr/share/mime/"; "/usr/share/" gets no second slash.
    std::string base = dir + (dir.empty() || dir.back() != '/' ? "/" : "") + "mime/";
    AddDirectory(ReadFile(base + "globs2"), ReadFile(base + "icons"),
                 ReadFile(base + "generic-icons"));
  }
}

std::string TMimeGlobs::TypeOfName(std::string_view FileName) const {
  if (FileName.empty()) return {};
  const std::string name(FileName), lower = AsciiLower(FileName);
  const TPattern* best = nullptr;
  auto better = [&](const TPattern& p) {
    if (!best) return true;
    if (p.Literal != best->Literal) return p.Literal;
    if (p.Weight != best->Weight) return p.Weight > best->Weight;
    return p.Glob.size() > best->Glob.size();
  };
  for (const TPattern& p : FPatterns) {
    const std::string& subject = p.CaseSensitive ? name : lower;
    // With flags 0, '/' and a leading dot get no special treatment in fnmatch.
    bool match = p.Literal ? subject == p.Glob : fnmatch(p.Glob.c_str(), subject.c_str(), 0) == 0;
    if (match && better(p)) best = &p;
  }
  return best ? best->Type : std::string();
}

std::vector<std::string> TMimeGlobs::IconNames(std::string_view MimeType) const {
  std::vector<std::string> names;
  size_t slash = MimeType.find('/');
  if (MimeType.empty() || slash == std::string_view::npos) return names;
  auto own = FIcons.find(MimeType);
  if (own != FIcons.end()) {
    names.push_back(own->second);
  } else {
    std::string dashed(MimeType);
    // Example: "text/plain" gives "text-plain", then the fallback "text-x-generic".
    dashed[slash] = '-';
    names.push_back(dashed);
  }
  auto generic = FGenericIcons.find(MimeType);
  names.push_back(generic != FGenericIcons.end()
                      ? generic->second
                      : std::string(MimeType.substr(0, slash)) + "-x-generic");
  // When both names are the same, it is listed only once.
  if (names[1] == names[0]) names.pop_back();
  return names;
}

std::vector<std::string> LtXdgDataDirs() {
  std::vector<std::string> dirs;
  auto absolute = [](const std::string& d) { return !d.empty() && d[0] == '/'; };
  const char* home = std::getenv("XDG_DATA_HOME");
  // An empty or relative XDG_DATA_HOME falls back to $HOME/.local/share.
  if (home && absolute(home)) {
    dirs.push_back(home);
  } else if (const char* h = std::getenv("HOME"); h && absolute(h)) {
    dirs.push_back(std::string(h) + "/.local/share");
  }
  const char* sys = std::getenv("XDG_DATA_DIRS");
  // An empty XDG_DATA_DIRS counts as unset.
  std::string list = sys && *sys ? sys : "/usr/local/share:/usr/share";
  size_t start = 0;
  for (;;) {
    size_t colon = list.find(':', start);
    std::string d = list.substr(start, colon == std::string::npos ? colon : colon - start);
    // A folder listed twice keeps only its first position, including one equal to the user's
    // folder.
    if (absolute(d) && std::find(dirs.begin(), dirs.end(), d) == dirs.end()) dirs.push_back(d);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return dirs;
}
