// skinart: draws the whole skin (parts, glyphs, icon, page-switch sound) and writes it into a
// resources directory. The pictures are painted by the vector painter in tools/skinart/,
// supersampled 4 x 4 and box-filtered; the files are written through the program's own PNG and
// bitmap classes, so the program reads back exactly what it wrote.
//
//   skinart DIR                 write every resource into DIR (normally resources/)
//   skinart DIR --sheet FILE    also write a contact sheet (everything enlarged 4 x) to FILE
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/Classes.h"
#include "platform/gfx/Graphics.h"
#include "skin/LtPngImage.h"
#include "tools/skinart/Catalogue.h"

namespace {

using art::Image;
using art::Kind;
using art::Pixel;

// Reads a written picture back through the program's own loaders and insists on the same pixels,
// so a writer fault can never ship a skin that differs from what was drawn.
void VerifyPng(const Image& im, const std::string& path, bool alpha) {
  TLtPngImage png;
  png.LoadFromFile(path);
  if (png.Width() != im.W || png.Height() != im.H)
    throw Exception(path + ": reads back at the wrong size");
  for (int y = 0; y < im.H; ++y)
    for (int x = 0; x < im.W; ++x) {
      Pixel p = im.Get(x, y);
      int a = alpha ? p.a : 255;
      if (png.Pixels(x, y) != RGB(p.r, p.g, p.b) || png.PixelAlpha(x, y) != a)
        throw Exception(path + ": reads back different pixels");
    }
}

void VerifyBmp(const Image& im, const std::string& path) {
  TBitmap bmp;
  bmp.LoadFromFile(path);
  if (bmp.Width() != im.W || bmp.Height() != im.H || bmp.PixelFormat() != pf24bit)
    throw Exception(path + ": reads back at the wrong size or depth");
  for (int y = 0; y < im.H; ++y)
    for (int x = 0; x < im.W; ++x) {
      Pixel p = im.Get(x, y);
      if (bmp.GetPixel(x, y) != RGB(p.r, p.g, p.b))
        throw Exception(path + ": reads back different pixels");
    }
}

void SavePng(const Image& im, const std::string& path, bool alpha, bool interlaced) {
  TLtPngImage png;
  png.CreateBlank(alpha ? COLOR_RGBALPHA : COLOR_RGB, 8, im.W, im.H);
  for (int y = 0; y < im.H; ++y) {
    uint8_t* row = png.Scanline(y);
    uint8_t* a = alpha ? png.AlphaScanline(y) : nullptr;
    for (int x = 0; x < im.W; ++x) {
      Pixel p = im.Get(x, y);
      row[3 * x] = p.b, row[3 * x + 1] = p.g, row[3 * x + 2] = p.r;
      if (a) a[x] = p.a;
    }
  }
  png.SetCompressionLevel(9);
  png.SetFilters(pngfAll);
  png.SetInterlaceMethod(interlaced ? imAdam7 : imNone);
  {
    TFileStream out(path, fmCreate);
    png.SaveToStream(out);
  }
  VerifyPng(im, path, alpha);
}

void SaveBmp24(const Image& im, const std::string& path) {
  TBitmap bmp(im.W, im.H, pf24bit);
  for (int y = 0; y < im.H; ++y) {
    uint8_t* row = bmp.ScanLine(y);
    for (int x = 0; x < im.W; ++x) {
      Pixel p = im.Get(x, y);
      row[3 * x] = p.b, row[3 * x + 1] = p.g, row[3 * x + 2] = p.r;
    }
  }
  bmp.SaveToFile(path);
  VerifyBmp(im, path);
}

void SaveIcon(const std::vector<Image>& sizes, const std::string& path) {
  TIcon icon;
  for (const Image& im : sizes) {
    TBitmap argb(im.W, im.H, pf32bit);
    for (int y = 0; y < im.H; ++y) {
      uint8_t* row = argb.ScanLine(y);
      for (int x = 0; x < im.W; ++x) {
        Pixel p = im.Get(x, y);
        row[4 * x] = p.b, row[4 * x + 1] = p.g, row[4 * x + 2] = p.r, row[4 * x + 3] = p.a;
      }
    }
    icon.AddImage(argb);
  }
  TFileStream out(path, fmCreate);
  icon.SaveToStream(out);
}

void SaveBytes(const std::vector<uint8_t>& bytes, const std::string& path) {
  TFileStream out(path, fmCreate);
  out.Write(bytes.data(), bytes.size());
}

int Usage() {
  std::fprintf(stderr, "usage: skinart DIR [--sheet FILE.png] [--desktop-icons DIR]\n");
  return 2;
}

// The program icon for menus and launchers of the desktop, one PNG a size, drawn by the same
// painter as the icon inside the program.
void SaveDesktopIcons(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  for (int n : art::kDesktopIconSizes)
    SavePng(art::DrawAppIcon(n), dir + "lantu-" + std::to_string(n) + ".png", true, false);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return Usage();
  std::string dir = argv[1];
  std::string sheet, desktopIcons;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sheet") == 0 && i + 1 < argc)
      sheet = argv[++i];
    else if (std::strcmp(argv[i], "--desktop-icons") == 0 && i + 1 < argc)
      desktopIcons = argv[++i];
    else
      return Usage();
  }
  if (!dir.empty() && dir.back() != '/') dir += '/';
  try {
    std::vector<Image> all;
    for (const art::Entry& e : art::Catalogue()) {
      Image im = e.draw();
      switch (e.kind) {
        case Kind::Png:
          SavePng(im, dir + e.name + ".png", true, false);
          break;
        case Kind::PngOpaque:
          SavePng(im, dir + e.name + ".png", false, false);
          break;
        case Kind::PngInterlaced:
          SavePng(im, dir + e.name + ".png", true, true);
          break;
        case Kind::Bmp24:
          SaveBmp24(im, dir + e.name + ".bmp");
          break;
      }
      all.push_back(im);
    }
    std::vector<Image> icons;
    for (int n : art::kIconSizes) icons.push_back(art::DrawAppIcon(n));
    SaveIcon(icons, dir + art::kIconName + ".ico");
    all.insert(all.end(), icons.begin(), icons.end());
    SaveBytes(art::MakeFloaderWav(), dir + art::kSoundName + ".wav");
    if (!sheet.empty()) SavePng(art::ContactSheet(all, 4), sheet, false, false);
    if (!desktopIcons.empty()) SaveDesktopIcons(desktopIcons);
    std::printf("skinart: wrote %zu pictures, the icon and the sound into %s\n",
                all.size() - icons.size(), dir.c_str());
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "skinart: %s\n", ex.what());
    return 1;
  }
  return 0;
}
