// pngdump FILE: decodes FILE with the program's own PNG image class and
// writes the pixels to standard output as a PAM image (RGB_ALPHA, 8 bits):
// the colours as the image holds them (palette and grey levels resolved,
// gamma applied) and the alpha that drawing uses. Handy for comparing the
// decoder with other tools.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/Classes.h"
#include "skin/LtPngImage.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pngdump FILE\n");
    return 2;
  }
  TLtPngImage img;
  try {
    TFileStream s(argv[1], fmOpenRead);
    img.LoadFromStream(s);
  } catch (const Exception& e) {
    std::fprintf(stderr, "pngdump: %s\n", e.Message().c_str());
    return 1;
  }
  if (img.Empty()) {
    std::fprintf(stderr, "pngdump: %s: not a readable PNG image\n", argv[1]);
    return 1;
  }
  TBitmap argb;
  img.GetArgb(argb);
  const int w = argb.Width(), h = argb.Height();
  std::string header = "P7\nWIDTH " + std::to_string(w) + "\nHEIGHT " + std::to_string(h) +
                       "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  std::fwrite(header.data(), 1, header.size(), stdout);
  std::vector<unsigned char> row(static_cast<size_t>(w) * 4);
  for (int y = 0; y < h; ++y) {
    const uint8_t* p = argb.ScanLine(y);
    for (int x = 0; x < w; ++x, p += 4) {
      row[static_cast<size_t>(x) * 4] = p[2];
      row[static_cast<size_t>(x) * 4 + 1] = p[1];
      row[static_cast<size_t>(x) * 4 + 2] = p[0];
      row[static_cast<size_t>(x) * 4 + 3] = p[3];
    }
    std::fwrite(row.data(), 1, row.size(), stdout);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
