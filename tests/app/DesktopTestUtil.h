#pragma once
// A small desktop for the tests of installed applications and their icons, in a temporary
// folder: programs in bin/, desktop entries in data/applications/, and an icon theme "Test"
// (inheriting "Parent") beside hicolor in icons/, each icon one opaque colour.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "catalogue/InstalledApps.h"
#include "platform/os/FileIcons.h"
#include "skin/LtPngImage.h"
#include "tests/support/TempFiles.h"

class TTestDesktop {
 public:
  TTestDesktop() {
    WriteFile("icons/Test/index.theme",
              "[Icon Theme]\nName=Test\nInherits=Parent\nDirectories=16x16/apps\n"
              "[16x16/apps]\nSize=16\nType=Fixed\n");
    WriteFile("icons/Parent/index.theme",
              "[Icon Theme]\nName=Parent\nDirectories=16x16/apps,32x32/apps\n"
              "[16x16/apps]\nSize=16\nType=Fixed\n[32x32/apps]\nSize=32\nType=Fixed\n");
    WriteFile("icons/hicolor/index.theme",
              "[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps\n"
              "[16x16/apps]\nSize=16\nType=Threshold\n");
  }

  std::string operator/(const std::string& Rel) const { return Dir / Rel; }

  void WriteFile(const std::string& Rel, const std::string& Text) const {
    std::filesystem::create_directories(std::filesystem::path(Dir / Rel).parent_path());
    WriteWholeFile(Dir / Rel, Text);
  }
  void Program(const std::string& Name) const {
    WriteFile("bin/" + Name, "#!/bin/sh\n");
    chmod((Dir / ("bin/" + Name)).c_str(), 0755);
  }
  void Entry(const std::string& Id, const std::string& Keys) const {
    WriteFile("data/applications/" + Id, "[Desktop Entry]\nType=Application\n" + Keys);
  }
  // An icon of one colour (0xRRGGBB) at Rel below icons/.
  void Icon(const std::string& Rel, int Size, uint32_t Rgb) const {
    std::filesystem::create_directories(
        std::filesystem::path(Dir / ("icons/" + Rel)).parent_path());
    TLtPngImage png;
    png.CreateBlank(COLOR_RGBALPHA, 8, Size, Size);
    for (int y = 0; y < Size; ++y)
      for (int x = 0; x < Size; ++x) {
        uint8_t* p = png.Scanline(y) + 3 * x;
        p[0] = Rgb & 0xFF, p[1] = (Rgb >> 8) & 0xFF, p[2] = (Rgb >> 16) & 0xFF;
        png.AlphaScanline(y)[x] = 255;
      }
    png.SaveToFile(Dir / ("icons/" + Rel));
  }

  TLtAppPlaces Places(const std::string& Locale = "zh_CN.UTF-8") const {
    return {{Dir / "home", Dir / "data"}, Locale, Dir / "bin"};
  }
  TFileIcons::TPlaces IconPlaces() const {
    TFileIcons::TPlaces p;
    p.IconDirs = {Dir / "icons"};
    p.SearchPath = Dir / "bin";
    return p;
  }

  TTempDir Dir;
};

// The colour of an icon's centre, 0xAARRGGBB.
inline uint32_t IconCentre(const TIcon& Icon) {
  const TBitmap* image = Icon.Image();
  const uint8_t* p = image->ScanLine(image->Height() / 2) + 4 * (image->Width() / 2);
  return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}
