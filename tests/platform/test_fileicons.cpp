// Icons for program paths: file types from the MIME glob database, icon names, the icon theme
// lookup, desktop entries, the built-in pictures, and the promise to read each picture once.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/os/FileIcons.h"
#include "skin/LtPngImage.h"

namespace fs = std::filesystem;

namespace {

// A temporary directory made with mkdtemp and removed with everything in it on destruction;
// operator/ gives the full path of a name relative to it.
class TScratch {
 public:
  TScratch() {
    std::string pattern = (fs::temp_directory_path() / "lt-icons-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs the string's own writable buffer.
    FRoot = mkdtemp(pattern.data());
  }
  ~TScratch() { fs::remove_all(FRoot); }
  std::string operator/(const std::string& rel) const { return (FRoot / rel).string(); }
  void Write(const std::string& rel, const std::string& text) const {
    fs::create_directories((FRoot / rel).parent_path());
    // The temporary ofstream is flushed and closed at the end of the statement, so the file is
    // complete before the next call.
    std::ofstream(FRoot / rel, std::ios::binary) << text;
  }
  // A PNG of one colour (0xRRGGBB), fully opaque.
  void Png(const std::string& rel, int size, uint32_t rgb) const {
    fs::create_directories((FRoot / rel).parent_path());
    TLtPngImage png;
    png.CreateBlank(COLOR_RGBALPHA, 8, size, size);
    for (int y = 0; y < size; ++y) {
      uint8_t* row = png.Scanline(y);
      uint8_t* alpha = png.AlphaScanline(y);
      for (int x = 0; x < size; ++x) {
        // The low byte of rgb, its blue, is written first, then green, then red; alpha goes to a
        // separate scanline.
        row[3 * x] = rgb & 0xFF, row[3 * x + 1] = (rgb >> 8) & 0xFF,
                row[3 * x + 2] = (rgb >> 16) & 0xFF;
        alpha[x] = 255;
      }
    }
    png.SaveToFile((FRoot / rel).string());
  }

 private:
  fs::path FRoot;
};

// The colour of an icon's centre pixel, 0xRRGGBB, and its alpha.
uint32_t Centre(const TIcon& icon) {
  const TBitmap* image = icon.Image();
  // Four bytes per pixel: byte 3 is packed as alpha, 2 as red, 1 as green and 0 as blue, giving
  // 0xAARRGGBB; for a 16-pixel icon this is pixel (8,8).
  const uint8_t* p = image->ScanLine(image->Height() / 2) + 4 * (image->Width() / 2);
  return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

// A namespace-scope object, so LtRegisterPngFormat runs before any test and PNG files can be
// loaded.
struct RegisterPng {
  RegisterPng() { LtRegisterPngFormat(); }
} registerPng;

}  // namespace

TEST(MimeGlobs, TheBestPatternDecides) {
  TMimeGlobs globs;
  // Lines read weight:type:pattern with optional comma-separated flags; the cases below expect the
  // lines with a non-numeric weight, an empty type, an empty pattern or an oversized weight to
  // match nothing.
  globs.AddDirectory(
      "# a comment\n"
      "50:text/plain:*.txt\n"
      "50:application/gzip:*.gz\n"
      "50:application/x-compressed-tar:*.tar.gz\n"
      "60:type/heavy:*.foo\n"
      "40:type/light:*.foo\n"
      "50:text/x-c++src:*.C:cs\n"
      "50:text/x-csrc:*.c\n"
      "50:text/x-makefile:makefile\n"
      "90:type/anything-file:*file\n"
      "50:application/x-core:core:cs\n"
      "50:text/x-readme:[Rr][Ee][Aa][Dd][Mm][Ee]*\n"
      "50:application/x-shellscript:*.sh\n"
      "bad:type/bad:*.bad\n"
      "50::*.empty\n"
      "50:type/noglob:\n"
      "99999999:type/huge:*.huge\n"
      "50:type/flags:*.fl:x,cs,y\n",
      "", "");
  struct Case {
    const char* Name;
    const char* Type;
  } cases[] = {
      {"notes.txt", "text/plain"},
      {"NOTES.TXT", "text/plain"},                   // patterns without cs ignore letter case
      {"a.tar.gz", "application/x-compressed-tar"},  // same weight: the longer pattern
      {"a.gz", "application/gzip"},
      {"x.foo", "type/heavy"},   // the higher weight
      {"x.C", "text/x-c++src"},  // case-sensitive pattern first
      {"x.c", "text/x-csrc"},
      {"makefile", "text/x-makefile"},  // a literal name beats any weight
      {"Makefile", "text/x-makefile"},
      {"somefile", "type/anything-file"},
      {"core", "application/x-core"},
      {"CORE", ""},  // cs literal
      {"README.md", "text/x-readme"},
      {"run.SH", "application/x-shellscript"},
      {"x.bad", ""},
      {"x.empty", ""},
      {"x.huge", ""},
      {"x.fl", "type/flags"},
      {"x.FL", ""},  // cs among other flags
      {"gedit", ""},
      {"", ""},
  };
  // A literal name such as makefile beats *file's weight 90; a cs pattern is tried before the
  // others, so x.C is C++ while x.c stays C, and CORE or x.FL match nothing; among equal weights
  // the longer pattern wins.
  for (const Case& c : cases) EXPECT_EQ(globs.TypeOfName(c.Name), c.Type) << c.Name;
}

TEST(MimeGlobs, MoreImportantDirectoriesCanDropPatterns) {
  TMimeGlobs globs;
  globs.AddDirectory(
      "__NOGLOBS__ is not a line\n50:text/x-old:__NOGLOBS__\n50:text/x-mine:*.mine\n", "", "");
  // The first directory added counts as more important: its __NOGLOBS__ line drops the *.old
  // pattern added later, while text/x-mine keeps patterns from both.
  globs.AddDirectory("50:text/x-old:*.old\n50:text/x-mine:*.my\n", "", "");
  EXPECT_EQ(globs.TypeOfName("a.old"), "") << "dropped by the user's directory";
  EXPECT_EQ(globs.TypeOfName("a.mine"), "text/x-mine");
  EXPECT_EQ(globs.TypeOfName("a.my"), "text/x-mine") << "other types' patterns add up";
}

TEST(MimeGlobs, IconNamesGoFromSpecificToGeneric) {
  TMimeGlobs globs;
  globs.AddDirectory("", "application/x-own:own-icon\n", "text/x-script:text-x-script\n");
  globs.AddDirectory("", "application/x-own:later-icon\n", "text/x-script:later-generic\n");
  using V = std::vector<std::string>;
  // The first directory's icon wins over a later one, then a generic name made from the media type
  // follows; text/x-script's generic name equals its own, so it appears once, and a type without a
  // slash or an empty one gives no names.
  EXPECT_EQ(globs.IconNames("application/x-own"), (V{"own-icon", "application-x-generic"}));
  EXPECT_EQ(globs.IconNames("text/x-script"), (V{"text-x-script"})) << "the same name once";
  EXPECT_EQ(globs.IconNames("text/plain"), (V{"text-plain", "text-x-generic"}));
  EXPECT_EQ(globs.IconNames("nonsense"), V{});
  EXPECT_EQ(globs.IconNames(""), V{});
}

TEST(IconTheme, IndexDirectoriesMatchSizesAsTheirTypeSays) {
  // Inherits is trimmed with empty entries skipped; of seven listed directories four remain: bad
  // has a negative size, missing has no section and the second 16 repeats.
  TIconThemeIndex index = ParseIconThemeIndex(
      "[Icon Theme]\nName=T\nInherits=A, B,,\nDirectories=16,32,s,t,bad,missing,16\n"
      "[16]\nSize=16\nType=Fixed\n"
      "[32]\nSize=32\n"
      "[s]\nSize=48\nType=Scalable\nMinSize=8\nMaxSize=512\n"
      "[t]\nSize=24\nType=Threshold\nThreshold=4\n"
      "[bad]\nSize=-3\n");
  ASSERT_TRUE(index.Valid);
  EXPECT_EQ(index.Inherits, (std::vector<std::string>{"A", "B"}));
  ASSERT_EQ(index.Dirs.size(), 4u);
  struct Case {
    size_t Dir;
    int Size;
    bool Matches;
    int Distance;
  } cases[] = {
      {0, 16, true, 0}, {0, 17, false, 1}, {0, 8, false, 8},     // Fixed
      {1, 30, true, 0}, {1, 34, true, 0},  {1, 35, false, 1},    // Threshold 2 by default
      {2, 8, true, 0},  {2, 4, false, 4},  {2, 600, false, 88},  // Scalable
      {3, 20, true, 0}, {3, 19, false, 1}, {3, 29, false, 1},    // Threshold 4
  };
  // Fixed matches only its size; an untyped directory is a threshold of 2 (32 matches 30 to 34);
  // Scalable matches 8 to 512, its distance measured to the nearer bound (600 is 88 off);
  // threshold 4 on 24 matches 20 to 28.
  for (const Case& c : cases) {
    EXPECT_EQ(index.Dirs[c.Dir].MatchesSize(c.Size), c.Matches)
        << index.Dirs[c.Dir].Name << " " << c.Size;
    EXPECT_EQ(index.Dirs[c.Dir].SizeDistance(c.Size), c.Distance)
        << index.Dirs[c.Dir].Name << " " << c.Size;
  }
  // Text without an [Icon Theme] section, or empty text, gives an invalid index.
  EXPECT_FALSE(ParseIconThemeIndex("Directories=16\n[16]\nSize=16\n").Valid);
  EXPECT_FALSE(ParseIconThemeIndex("").Valid);
}

class IconThemeLookup : public ::testing::Test {
 protected:
  // Each theme describes three size sections but lists only some in Directories; Testy and Parent
  // inherit each other. The icon files are empty because the cases only compare returned paths.
  void SetUp() override {
    auto theme = [&](const std::string& name, const std::string& inherits,
                     const std::string& dirs) {
      s.Write("icons/" + name + "/index.theme", "[Icon Theme]\nInherits=" + inherits +
                                                    "\nDirectories=" + dirs +
                                                    "\n[16x16/apps]\nSize=16\nType=Fixed\n"
                                                    "[32x32/apps]\nSize=32\nType=Fixed\n"
                                                    "[48x48/apps]\nSize=48\nType=Fixed\n");
    };
    theme("Testy", "Parent", "16x16/apps");
    theme("Parent", "Testy", "32x32/apps,48x48/apps");  // a cycle must not hang the lookup
    theme("hicolor", "", "16x16/apps,32x32/apps");
    s.Write("icons/Testy/16x16/apps/a.png", "");
    s.Write("icons/Parent/48x48/apps/a.png", "");
    s.Write("icons/Parent/32x32/apps/b.png", "");
    s.Write("icons/hicolor/32x32/apps/c.png", "");
    s.Write("pixmaps/d.png", "");
  }
  TScratch s;
};

TEST_F(IconThemeLookup, ThemesParentsDefaultsAndPixmapsInOrder) {
  // Icon base directories come first, pixmap directories second. Case a at 48 returns Testy's
  // 16-pixel file over Parent's exact 48, because the first theme that has the icon decides;
  // hicolor answers for an empty or unknown theme, and pixmaps come last.
  TIconThemes themes({s / "icons"}, {s / "pixmaps"});
  struct Case {
    const char* Icon;
    int Size;
    const char* Theme;
    std::string Expected;
  } cases[] = {
      {"a", 16, "Testy", s / "icons/Testy/16x16/apps/a.png"},
      {"a", 48, "Testy",
       s / "icons/Testy/16x16/apps/a.png"},  // the closest size of the first theme having it
      {"b", 16, "Testy", s / "icons/Parent/32x32/apps/b.png"},  // inherited
      {"c", 16, "Testy", s / "icons/hicolor/32x32/apps/c.png"},
      {"c", 16, "", s / "icons/hicolor/32x32/apps/c.png"},
      {"c", 16, "NoSuchTheme", s / "icons/hicolor/32x32/apps/c.png"},
      {"d", 16, "Testy", s / "pixmaps/d.png"},
      {"e", 16, "Testy", ""},
      {"a", 16, "../icons/Testy", ""},  // a theme is a name, never a path
      {"../Testy/16x16/apps/a", 16, "Testy", ""},
      {"a", 0, "Testy", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(themes.Lookup(c.Icon, c.Size, c.Theme), c.Expected) << c.Icon << " " << c.Size;
}

// On a Debian desktop (the test command installs shared-mime-info and Adwaita).
TEST(FileIcons, TypesComeFromNamesFoldersAndTheExecutableBit) {
  // CurrentPlaces uses this machine's MIME and icon data, so the expected types assume the
  // packages named above; paths are trimmed, an executable file whose name matches no pattern is
  // application/x-executable, and a bare "sh" is found on PATH.
  TFileIcons icons(TFileIcons::CurrentPlaces());
  TScratch s;
  s.Write("tool", "#!/bin/sh\n");
  chmod((s / "tool").c_str(), 0755);
  s.Write("data", "x");
  struct Case {
    std::string Path;
    const char* Type;
  } cases[] = {
      {"/tmp", "inode/directory"},
      {"  /tmp  ", "inode/directory"},
      {"/home/u/notes.txt", "text/plain"},
      {"/home/u/run.SH", "application/x-shellscript"},
      {s / "tool", "application/x-executable"},
      {s / "data", "application/octet-stream"},
      {"/no/such/program", "application/octet-stream"},
      {"", "application/octet-stream"},
      {"sh", "application/x-executable"},  // found on PATH
  };
  for (const Case& c : cases) EXPECT_EQ(icons.TypeOf(c.Path), c.Type) << c.Path;
}

TEST(FileIcons, ThemeIconsAreReadOncePerTypeAndSize) {
  TFileIcons icons(TFileIcons::CurrentPlaces());
  const char* adwaita = "/usr/share/icons/Adwaita/16x16/mimetypes/text-x-generic.png";
  ASSERT_TRUE(fs::exists(adwaita)) << "the test command installs adwaita-icon-theme";
  TLtPngImage expected;
  expected.LoadFromFile(adwaita);

  // Holds a reference, so the later checks can compare addresses and expect a second lookup of the
  // same type and size to return this very object.
  const TIcon& a = icons.IconFor("/home/u/a.txt", 16);
  ASSERT_EQ(a.Width(), 16);
  int differences = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      uint32_t argb = a.GetArgbPixel(x, y);
      int alpha = expected.PixelAlpha(x, y);
      // Alpha must match everywhere; for visible pixels the red and blue bytes of the ARGB value
      // are swapped to compare with the PNG's pixel value.
      if (int(argb >> 24) != alpha)
        ++differences;
      else if (alpha && static_cast<uint32_t>(expected.Pixels(x, y)) !=
                            (((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF)))
        ++differences;
    }
  EXPECT_EQ(differences, 0) << "Adwaita's own picture, unscaled";
  // FilesRead counts pictures read from disk: another text file at 16 reads nothing new, while
  // size 32 reads exactly one more.
  const int read = icons.FilesRead();
  EXPECT_EQ(&icons.IconFor("/other/b.txt", 16), &a) << "one picture per type";
  EXPECT_EQ(icons.FilesRead(), read);
  EXPECT_EQ(icons.IconFor("/home/u/a.txt", 32).Width(), 32);
  EXPECT_EQ(icons.FilesRead(), read + 1) << "another size is another picture";
  EXPECT_NE(&icons.IconFor("/tmp", 16), &a) << "a folder is not a text file";
}

TEST(FileIcons, GivenIconNamesComeBeforeTheType) {
  TScratch s;
  s.Write("bin/myprog", "");
  chmod((s / "bin/myprog").c_str(), 0755);
  s.Write("icons/hicolor/index.theme",
          "[Icon Theme]\nDirectories=16x16/apps\n[16x16/apps]\nSize=16\nType=Fixed\n");
  s.Png("icons/hicolor/16x16/apps/my-app.png", 16, 0x123456);
  s.Png("icons/hicolor/16x16/apps/own.png", 16, 0x654321);
  s.Png("icons/hicolor/evil.png", 16, 0xFF0000);
  TFileIcons::TPlaces places;
  places.IconDirs = {s / "icons"};
  places.SearchPath = s / "bin";
  TFileIcons icons(places);
  // The type's first name for the program, kept to show that Forget brings it back.
  const std::string executable = icons.IconNamesFor(s / "bin/myprog").front();
  // Keys are the canonical program path, a path with spaces, and two entries whose icon names are
  // "../evil" and an absolute path, names that must not be used.
  icons.SetIconNames({{fs::canonical(s / "bin/myprog").string(), "my-app"},
                      {"/opt/tool as written", "own"},
                      {"/opt/climbing", "../evil"},
                      {"/opt/a path", s / "icons/hicolor/evil"}});
  // The program by any of its names: as given, found on PATH, through "..".
  EXPECT_EQ(icons.IconNamesFor(s / "bin/myprog").front(), "my-app");
  EXPECT_EQ(icons.IconNamesFor("myprog").front(), "my-app");
  EXPECT_EQ(icons.IconNamesFor(s / "bin/../bin/myprog").front(), "my-app");
  EXPECT_EQ(icons.IconNamesFor(" /opt/tool as written ").front(), "own");
  // 0xFF123456 is full alpha with my-app's colour, read back through Centre's packing.
  EXPECT_EQ(Centre(icons.IconFor(s / "bin/myprog", 16)), 0xFF123456u);
  // The theme lists only a 16-pixel directory, so the 32-pixel icon can only come from scaling the
  // 16-pixel picture.
  EXPECT_EQ(Centre(icons.IconFor(s / "bin/myprog", 32)), 0xFF123456u)
      << "scaled from the 16-pixel one";
  // A name that climbs out or is a path is never used as one: the type's names remain.
  EXPECT_NE(icons.IconNamesFor("/opt/climbing").front(), "../evil");
  // evil.png lies directly under hicolor, outside every listed directory; the refused names must
  // not lead to its pure red.
  EXPECT_NE(Centre(icons.IconFor("/opt/climbing", 16)), 0xFFFF0000u);
  EXPECT_NE(Centre(icons.IconFor("/opt/a path", 16)), 0xFFFF0000u);
  // Forgetting drops the given names with the pictures.
  icons.Forget();
  EXPECT_EQ(icons.IconNamesFor(s / "bin/myprog").front(), executable);
}

TEST(FileIcons, WithoutAnyThemeTheBuiltInPicturesShow) {
  // Empty places give no themes, so both icons are drawn built-in and FilesRead stays 0.
  TFileIcons icons(TFileIcons::TPlaces{});
  const TIcon& file = icons.IconFor("/no/theme/notes.txt", 32);
  const TIcon& folder = icons.IconFor("/tmp", 32);
  ASSERT_EQ(file.Width(), 32);
  ASSERT_EQ(folder.Width(), 32);
  EXPECT_EQ(Centre(file) >> 24, 255u) << "an opaque sheet";
  EXPECT_NE(Centre(file), Centre(folder));
  EXPECT_EQ(file.GetArgbPixel(0, 0) >> 24, 0u) << "on a see-through ground";
  EXPECT_EQ(icons.FilesRead(), 0);
  // The built-in drawing gives a picture of the asked width even at 1 or 7 pixels.
  for (int size : {1, 7, 16, 100}) {
    TBitmap drawn;
    LtDrawBuiltInIcon("file", size, drawn);
    EXPECT_EQ(drawn.Width(), size);
  }
}

TEST(FileIcons, TheUsersThemeComesFromTheDesktopOrGtk) {
  TScratch s;
  // HOME and XDG_CONFIG_HOME are saved to be restored at the end; the checks use EXPECT, so a
  // failure does not skip that restore.
  std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
  const char* oldXdg = getenv("XDG_CONFIG_HOME");
  std::string savedXdg = oldXdg ? oldXdg : "";
  setenv("HOME", (s / "home").c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  // An empty HOME with no settings files gives no theme name.
  EXPECT_EQ(LtUserIconThemeName(""), "");
  s.Write("home/.gtkrc-2.0", "gtk-theme-name=\"X\"\ngtk-icon-theme-name = \"Gtk2Theme\"\n");
  // In the GTK 2 file spaces around = and the quotes are dropped, and gtk-theme-name is not taken
  // for the icon theme.
  EXPECT_EQ(LtUserIconThemeName(""), "Gtk2Theme");
  s.Write("home/.config/gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name=Papirus\n");
  // The GTK 3 settings file, once present, wins over the GTK 2 file.
  EXPECT_EQ(LtUserIconThemeName(""), "Papirus");
  // A non-empty argument is trimmed and wins over both files.
  EXPECT_EQ(LtUserIconThemeName(" Breeze "), "Breeze") << "the desktop's own setting first";
  setenv("XDG_CONFIG_HOME", (s / "cfg").c_str(), 1);
  s.Write("cfg/gtk-4.0/settings.ini", "[Settings]\ngtk-icon-theme-name=Four\n");
  // With XDG_CONFIG_HOME set, its gtk-4.0 settings give the answer rather than the gtk-3.0 file
  // under HOME/.config.
  EXPECT_EQ(LtUserIconThemeName(""), "Four");
  setenv("HOME", oldHome.c_str(), 1);
  if (oldXdg)
    setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}
