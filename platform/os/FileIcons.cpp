/*
 * Works out which icon to show for a program path and caches every step. IconFor and IconNamed
 * build a TPathIcons entry once per path or name: the ordered icon names to try and whether the
 * path is a folder. Picture looks those names up in the icon themes per size. It shares one loaded
 * TIcon through FCache among entries with the same theme, names and size, and draws a built-in
 * picture when no theme file loads. The glob and theme databases load on the first lookup and stay
 * for the object's life.
 */
#include "platform/os/FileIcons.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/gfx/Scale.h"
#include "platform/os/Process.h"

namespace {

// An unset variable reads as empty, so callers only test for emptiness.
std::string Env(const char* Name) {
  const char* v = std::getenv(Name);
  return v ? v : "";
}

// Drops spaces, tabs, CR and LF at both ends. An all-blank string gives empty.
std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// A file that cannot be opened yields empty text, which the settings search treats as having no
// value.
std::string ReadText(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// Resolves links and relative parts. When realpath fails, for example on a missing file, the path
// is returned as given.
std::string RealPath(const std::string& Path) {
  if (char* real = realpath(Path.c_str(), nullptr)) {
    std::string s = real;
    std::free(real);
    return s;
  }
  return Path;
}

// Shrinks or grows straight-alpha ARGB to Size x Size, averaging the covered source pixels
// weighted by their alpha, so edges do not darken.
void ScaleArgb(const TBitmap& Src, int Size, TBitmap& Dst) {
  Dst.SetPixelFormat(pf32bit);
  Dst.SetSize(Size, Size);
  const int sw = Src.Width(), sh = Src.Height();
  for (int y = 0; y < Size; ++y) {
    // Each output row covers source rows [y0, y1), and always at least one. Shrinking 48 to 32
    // gives the spans 0–1, 1–3, 3–4 and so on. Growing 16 to 32 maps two output rows onto each
    // source row.
    int y0 = y * sh / Size, y1 = std::max(y0 + 1, (y + 1) * sh / Size);
    uint8_t* out = Dst.ScanLine(y);
    for (int x = 0; x < Size; ++x) {
      int x0 = x * sw / Size, x1 = std::max(x0 + 1, (x + 1) * sw / Size);
      uint64_t b = 0, g = 0, r = 0, a = 0, n = 0;
      for (int sy = y0; sy < y1; ++sy) {
        const uint8_t* in = Src.ScanLine(sy);
        for (int sx = x0; sx < x1; ++sx) {
          const uint8_t* p = in + 4 * sx;
          b += uint64_t(p[0]) * p[3], g += uint64_t(p[1]) * p[3], r += uint64_t(p[2]) * p[3],
              a += p[3];
          ++n;
        }
      }
      uint8_t* q = out + 4 * x;
      // Colour is divided by the total alpha, and alpha by the pixel count. An opaque red pixel
      // beside a transparent one gives full red at alpha 127, not a darkened red. A fully
      // transparent area gets zero colour.
      q[0] = a ? uint8_t(b / a) : 0, q[1] = a ? uint8_t(g / a) : 0, q[2] = a ? uint8_t(r / a) : 0;
      q[3] = uint8_t(a / n);
    }
  }
}

}  // namespace

// $HOME/.icons is used only when HOME is absolute. It comes first, then the data folders in
// LtXdgDataDirs' order, which sets the order in which theme folders are searched.
TFileIcons::TPlaces TFileIcons::CurrentPlaces() {
  TPlaces p;
  p.DataDirs = LtXdgDataDirs();
  std::string home = Env("HOME");
  if (!home.empty() && home[0] == '/') p.IconDirs.push_back(home + "/.icons");
  for (const std::string& d : p.DataDirs) p.IconDirs.push_back(d + "/icons");
  p.PixmapDirs = {"/usr/share/pixmaps"};
  p.SearchPath = Env("PATH");
  return p;
}

TFileIcons::TFileIcons(TPlaces Places) : FPlaces(std::move(Places)) {}

// Only the per-entry size maps are cleared. FCache keys include the theme name, so the new theme
// gets fresh pictures. The old pictures stay owned by FCache, which keeps earlier references
// valid.
void TFileIcons::SetThemeName(const std::string& Name) {
  if (Name == FThemeName) return;
  FThemeName = Name;
  // Pictures of the old theme stay valid.
  for (auto& [path, entry] : FPaths) entry.BySize.clear();
  for (auto& [name, entry] : FNamed) entry.BySize.clear();
}

void TFileIcons::Forget() {
  FPaths.clear();
  FNamed.clear();
  FCache.clear();
  FIconNames.clear();
}

// Path entries are dropped because their name lists were built from the old given names. FNamed
// and FCache do not depend on those names and stay.
void TFileIcons::SetIconNames(std::map<std::string, std::string> ByPath) {
  FIconNames = std::move(ByPath);
  FPaths.clear();
}

// Runs once per object, even across Forget. FThemes exists only after this has run. IconNamed
// calls it directly, and IconFor reaches it through IconNamesFor when an entry is first built,
// both before Picture.
void TFileIcons::LoadDatabases() {
  if (FLoaded) return;
  FLoaded = true;
  FGlobs.Load(FPlaces.DataDirs);
  FThemes = std::make_unique<TIconThemes>(FPlaces.IconDirs, FPlaces.PixmapDirs);
}

// When LtFindProgram returns nothing, the path stays as written.
std::string TFileIcons::Resolve(const std::string& Path) const {
  std::string Found = LtFindProgram(Path, FPlaces.SearchPath);
  return Found.empty() ? Path : Found;
}

// The path as written is tried before the real path of the resolved program. A value that fails
// LtIsIconName counts as no name.
std::string TFileIcons::GivenIconName(const std::string& Path, const std::string& Resolved) const {
  if (FIconNames.empty()) return {};
  auto It = FIconNames.find(Path);
  if (It == FIconNames.end()) It = FIconNames.find(RealPath(Resolved));
  return It != FIconNames.end() && LtIsIconName(It->second) ? It->second : std::string();
}

// The order decides the type. A directory wins over its name, and a glob match wins over the
// executable bit. A path that does not exist is typed by its name alone.
std::string TFileIcons::TypeOf(const std::string& RawPath) {
  LoadDatabases();
  std::string path = Resolve(Trimmed(RawPath));
  struct stat st {};
  bool exists = !path.empty() && stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return "inode/directory";
  // Takes the part after the last slash, or the whole path when there is none: "/opt/tool/run.sh"
  // gives "run.sh".
  std::string name =
      path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  std::string type = FGlobs.TypeOfName(name);
  if (!type.empty()) return type;
  if (exists && S_ISREG(st.st_mode) && (st.st_mode & 0111)) return "application/x-executable";
  return "application/octet-stream";
}

std::vector<std::string> TFileIcons::IconNamesFor(const std::string& RawPath) {
  LoadDatabases();
  std::vector<std::string> names;
  const std::string path = Trimmed(RawPath);
  if (!path.empty()) {
    std::string own = GivenIconName(path, Resolve(path));
    if (!own.empty()) names.push_back(own);
  }
  // TypeOf trims and resolves RawPath again on its own.
  std::string type = TypeOf(RawPath);
  for (std::string& n : FGlobs.IconNames(type)) names.push_back(std::move(n));
  if (type == "inode/directory") names.push_back("folder");
  if (type == "application/x-executable") names.push_back("application-x-executable");
  names.push_back("text-x-generic");  // the plain file icon of every theme
  // Each name once, in first place.
  std::vector<std::string> unique;
  for (std::string& n : names)
    if (std::find(unique.begin(), unique.end(), n) == unique.end()) unique.push_back(std::move(n));
  return unique;
}

// Returns nullptr when CreateGraphicForExtension gives nothing, loading throws, or the picture is
// empty. FFilesRead counts every attempt, failures included.
std::unique_ptr<TIcon> TFileIcons::LoadIcon(const std::string& PngPath, int Size) {
  std::unique_ptr<TGraphic> png = TPicture::CreateGraphicForExtension("png");
  if (!png) return nullptr;
  ++FFilesRead;
  try {
    png->LoadFromFile(PngPath);
  } catch (const std::exception&) {
    return nullptr;  // a broken picture in a theme is passed over
  }
  if (png->Empty() || png->Width() <= 0 || png->Height() <= 0) return nullptr;
  TBitmap argb;
  png->GetArgb(argb);
  auto icon = std::make_unique<TIcon>();
  // A picture already at Size is kept as is. Any other size goes through ScaleArgb, so the icon's
  // image is exactly Size square.
  if (argb.Width() == Size && argb.Height() == Size) {
    icon->AddImage(argb);
  } else {
    TBitmap scaled;
    ScaleArgb(argb, Size, scaled);
    icon->AddImage(scaled);
  }
  icon->SetSize(Size, Size);
  return icon;
}

const TIcon& TFileIcons::IconFor(const std::string& Path, int Size) {
  // Sizes are held to 1..512, which also keeps each part of Picture's packed key within 16 bits.
  Size = std::clamp(Size, 1, 512);
  // Painting asks for the same paths again and again: what a path stands for is worked out
  // once (a few stat calls), and after that a paint is two lookups without allocating.
  auto known = FPaths.find(Path);
  if (known == FPaths.end()) {
    TPathIcons entry;
    // The first request for a path pays for the type lookup. TypeOf runs again here to set the
    // folder flag.
    entry.Names = IconNamesFor(Path);
    entry.Folder = TypeOf(Path) == "inode/directory";
    // Key joins the names with newlines, so paths with the same name list share one FCache
    // picture.
    for (const std::string& n : entry.Names) entry.Key += n + "\n";
    known = FPaths.emplace(Path, std::move(entry)).first;
  }
  return Picture(known->second, Size);
}

const TIcon& TFileIcons::IconNamed(const std::string& Name, int Size) {
  LoadDatabases();
  Size = std::clamp(Size, 1, 512);
  auto known = FNamed.find(Name);
  if (known == FNamed.end()) {
    TPathIcons entry;
    // A name that fails LtIsIconName is left out, so the entry falls back to the program icon
    // alone.
    if (LtIsIconName(Name)) entry.Names.push_back(Name);
    entry.Names.push_back("application-x-executable");
    for (const std::string& n : entry.Names) entry.Key += n + "\n";
    known = FNamed.emplace(Name, std::move(entry)).first;
  }
  return Picture(known->second, Size);
}

const TIcon& TFileIcons::Picture(TPathIcons& entry, int Size) {
  // On a scaled display the picture also holds the image for the device pixels, taken from the
  // theme at that size rather than enlarged; so the picture is kept per size and scale.
  const int device = LtScaleEdge(Size, LtDisplayScale());
  // The key is Size alone when no scaling applies. Otherwise Size sits in the low 16 bits and the
  // device edge above it: Size 32 with device edge 64 gives 32 + 64·65536 = 4194336.
  const int key = device == Size ? Size : Size | device << 16;
  auto shown = entry.BySize.find(key);
  if (shown != entry.BySize.end()) return *shown->second;

  // One picture per theme, set of names and size, shared by every path of that type.
  std::unique_ptr<TIcon>& icon =
      FCache[{FThemeName + "\t" + entry.Key + (entry.Folder ? "/" : ""), key}];
  std::string found;
  // Names are tried in order, and the first that both resolves and loads wins. When FCache already
  // held the picture, the loop does not run.
  for (size_t i = 0; !icon && i < entry.Names.size(); ++i) {
    std::string file = FThemes->Lookup(entry.Names[i], Size, FThemeName);
    if (!file.empty()) icon = LoadIcon(file, Size);
    if (icon) found = entry.Names[i];
  }
  // The extra image is looked up under the winning name at the device size. If the picture came
  // from FCache, found is empty and Lookup rejects the empty name, so nothing is added twice.
  if (icon && device != Size) {
    std::string file = FThemes->Lookup(found, device, FThemeName);
    if (auto large = file.empty() ? nullptr : LoadIcon(file, device))
      icon->AddImage(*large->Image());
  }
  // When no theme file loaded for any name, the built-in folder or paper is drawn at both sizes,
  // so the icon is never empty.
  if (!icon) {
    icon = std::make_unique<TIcon>();
    for (int side : {Size, device}) {
      TBitmap drawn;
      LtDrawBuiltInIcon(entry.Folder ? "folder" : "file", side, drawn);
      icon->AddImage(drawn);
    }
  }
  icon->SetSize(Size, Size);
  // BySize holds a raw pointer into FCache, and it stays valid until Forget clears both maps.
  entry.BySize[key] = icon.get();
  return *icon;
}

TFileIcons& LtFileIcons() {
  static TFileIcons icons(TFileIcons::CurrentPlaces());
  return icons;
}

// Takes the first non-empty source, in this order: the XSETTINGS value, GTK 3 settings.ini, GTK 4
// settings.ini, then ~/.gtkrc-2.0.
std::string LtUserIconThemeName(const std::string& XSettingsValue) {
  if (!Trimmed(XSettingsValue).empty()) return Trimmed(XSettingsValue);
  std::string home = Env("HOME");
  std::string config = Env("XDG_CONFIG_HOME");
  // A relative or unset XDG_CONFIG_HOME falls back to $HOME/.config. When HOME is unset too, the
  // settings.ini files are skipped.
  if (config.empty() || config[0] != '/') config = home.empty() ? std::string() : home + "/.config";
  // Returns the value of the first gtk-icon-theme-name line and ignores ini sections. In
  // .gtkrc-2.0 the value is quoted, so gtk-icon-theme-name = "MyTheme" yields MyTheme.
  auto value = [](const std::string& text, bool quoted) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      size_t eq = line.find('=');
      if (eq == std::string::npos || Trimmed(line.substr(0, eq)) != "gtk-icon-theme-name") continue;
      std::string v = Trimmed(line.substr(eq + 1));
      if (quoted && v.size() >= 2 && v.front() == '"' && v.back() == '"')
        v = v.substr(1, v.size() - 2);
      return v;
    }
    return std::string();
  };
  if (!config.empty())
    for (const char* gtk : {"/gtk-3.0/settings.ini", "/gtk-4.0/settings.ini"}) {
      std::string v = value(ReadText(config + gtk), false);
      if (!v.empty()) return v;
    }
  return home.empty() ? std::string() : value(ReadText(home + "/.gtkrc-2.0"), true);
}

void LtDrawBuiltInIcon(const std::string& Kind, int Size, TBitmap& Out) {
  Out.SetPixelFormat(pf32bit);
  Out.SetSize(Size, Size);
  // Writes one BGRA pixel with straight alpha, and drops coordinates outside the square.
  auto put = [&](int x, int y, uint32_t rgb, uint8_t alpha) {
    if (x < 0 || y < 0 || x >= Size || y >= Size) return;
    uint8_t* p = Out.ScanLine(y) + 4 * x;
    p[0] = rgb & 0xFF, p[1] = (rgb >> 8) & 0xFF, p[2] = (rgb >> 16) & 0xFF, p[3] = alpha;
  };
  // Everything starts fully transparent, and the shapes then cover only part of the square.
  for (int y = 0; y < Size; ++y)
    for (int x = 0; x < Size; ++x) put(x, y, 0, 0);
  const int u = std::max(1, Size / 16);  // one sixteenth: the grid both pictures are drawn on
  if (Kind == "folder") {
    const uint32_t edge = 0x9C7A2E, body = 0xF2C55C, tab = 0xE0AE45;
    // At Size 32 (u = 2), the tab spans rows 4–7 and columns 2–13, and the body spans rows 8–27
    // and columns 2–29.
    int top = 3 * u, tabTop = 2 * u, left = u, right = Size - u, bottom = Size - 2 * u;
    for (int y = tabTop; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        bool inTab = y < top + u && x < left + 6 * u;
        if (y < top + u && !inTab) continue;
        // The outline follows the tab's top and sides and the body's sides and bottom. The body's
        // top edge is drawn only to the right of the tab, so the tab runs straight into the body.
        bool border = y == tabTop || y == bottom - 1 || x == left || x == right - 1 ||
                      (y == top + u && x >= left + 6 * u);
        put(x, y, border ? edge : (inTab ? tab : body), 255);
      }
    return;
  }
  // A sheet of paper with its top right corner folded over.
  const uint32_t edge = 0x7F8A96, paper = 0xFFFFFF, fold = 0xD5DBE2, lines = 0xB8C2CC;
  int left = 3 * u, right = Size - 3 * u, top = u, bottom = Size - u, corner = 4 * u;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      // fromCorner is positive above the diagonal that runs down-right from (right - corner, top),
      // and 0 on it. At Size 32 the cut starts at column 18 on row 2.
      int fromCorner = (x - (right - corner)) - (y - top);
      if (fromCorner > 0) continue;  // cut away by the fold
      bool border = y == top || y == bottom - 1 || x == left || x == right - 1 || fromCorner == 0;
      // The folded flap is the part of the corner square left of the diagonal, filled with the
      // fold colour.
      bool inFold = x >= right - corner && y < top + corner;
      // Text lines fall every 2u rows below the fold, inset from both sides. At Size 32 they are
      // rows 14, 18, 22 and 26, columns 9–21.
      bool line = !inFold && y > top + corner && (y - top) % (2 * u) == 0 && x > left + u &&
                  x < right - 2 * u;
      put(x, y, border ? edge : inFold ? fold : line ? lines : paper, 255);
    }
}
