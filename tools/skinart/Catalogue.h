#pragma once
// What the generator writes: every picture with its resource name and file kind, plus a contact
// sheet that shows them all enlarged (for checking crispness by eye).
#include <functional>
#include <string>
#include <vector>

#include "tools/skinart/Glyphs.h"
#include "tools/skinart/Parts.h"

namespace art {

enum class Kind {
  Png,            // truecolour with alpha (colour type 6)
  PngOpaque,      // truecolour without alpha (colour type 2)
  PngInterlaced,  // truecolour with alpha, Adam7-interlaced
  Bmp24,          // 24-bit Windows bitmap
};

struct Entry {
  std::string name;  // resource name = file name without extension
  Kind kind;
  std::function<Image()> draw;
};

inline std::vector<Entry> Catalogue() {
  return {
      {"SkinForm", Kind::Bmp24, DrawSkinForm},
      {"SystemButton", Kind::Png, DrawSystemButton},
      {"Button", Kind::Bmp24, DrawButton},
      {"ToolBtn", Kind::PngInterlaced, DrawToolBtn},
      {"CheckRadiobtn", Kind::Png, DrawCheckRadio},
      {"trackbarDrag", Kind::Png, DrawTrackThumb},
      {"ScrollBar", Kind::Png, DrawScrollBar},
      {"Edit", Kind::Png, DrawEdit},
      {"Menu", Kind::PngOpaque, DrawMenu},
      {"OutLookbar", Kind::Png, DrawOutlookBar},
      {"TabControl", Kind::PngOpaque, DrawTabControl},
      {"Combobox", Kind::PngOpaque, DrawCombobox},
      {"EXPAND", Kind::Png, DrawExpand},
      {"ScrollBarBgH", Kind::Bmp24, DrawScrollBarBgH},
      {"ScrollBarBgV", Kind::Bmp24, DrawScrollBarBgV},
      {"GlyphPalette", Kind::Png, DrawGlyphPalette},
      {"GlyphMail", Kind::Png, DrawGlyphMail},
      {"GlyphGear", Kind::Png, DrawGlyphGear},
      {"GlyphChat", Kind::Png, DrawGlyphChat},
      {"GlyphWeb", Kind::Png, DrawGlyphWeb},
      {"GlyphBrowser", Kind::Png, DrawGlyphBrowser},
      {"GlyphSearch", Kind::Png, DrawGlyphSearch},
      {"GlyphUp", Kind::Png, [] { return DrawGlyphArrow(true); }},
      {"GlyphDown", Kind::Png, [] { return DrawGlyphArrow(false); }},
  };
}

// The program icon's sizes (written together as one .ico file).
inline const int kIconSizes[] = {16, 32};
// The sizes installed into the desktop's icon theme (the first two equal the ones above).
inline const int kDesktopIconSizes[] = {16, 32, 48, 256};
inline const char* const kIconName = "MAINICON";
inline const char* const kSoundName = "floader";

// Every picture enlarged `zoom` times (nearest pixel) on a checkerboard, laid out in rows, with
// each picture also shown at 1:1 on the client colour beside its enlargement.
inline Image ContactSheet(const std::vector<Image>& pics, int zoom) {
  const int pad = 8, maxRow = 900;
  int x = pad, y = pad, rowH = 0, sheetW = 0;
  std::vector<std::pair<int, int>> at;
  for (const Image& p : pics) {
    int w = p.W * zoom + pad + p.W, h = p.H * zoom;
    if (x + w + pad > maxRow && x > pad) x = pad, y += rowH + pad, rowH = 0;
    at.push_back({x, y});
    x += w + pad;
    rowH = std::max(rowH, h);
    sheetW = std::max(sheetW, x);
  }
  Image sheet(sheetW, y + rowH + pad);
  sheet.SetRect(0, 0, sheet.W, sheet.H, C(120, 128, 136));
  for (size_t i = 0; i < pics.size(); ++i) {
    const Image& p = pics[i];
    int ox = at[i].first, oy = at[i].second;
    for (int j = 0; j < p.H * zoom; ++j)
      for (int k = 0; k < p.W * zoom; ++k) {
        bool light = ((k / 4) + (j / 4)) % 2 == 0;
        Color bg = light ? C(236, 236, 236) : C(204, 204, 204);
        sheet.Set(ox + k, oy + j, Over(bg, ToColor(p.Get(k / zoom, j / zoom))));
      }
    int sx = ox + p.W * zoom + pad;
    for (int j = 0; j < p.H; ++j)
      for (int k = 0; k < p.W; ++k)
        sheet.Set(sx + k, oy + j, Over(pal::Client, ToColor(p.Get(k, j))));
  }
  return sheet;
}

}  // namespace art
