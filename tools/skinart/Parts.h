#pragma once
// The skin parts: every picture the controls slice up. Each function returns the finished picture
// at its exact size; the comments say which rectangles the controls cut from it, because that is
// what decides where a detail may go (stretched slices must stay uniform along the stretch).
#include <array>
#include <cmath>
#include <vector>

#include "tools/skinart/Palette.h"
#include "tools/skinart/Raster.h"

namespace art {

// --- the window outline -------------------------------------------------------------------------

// Whether pixel (x, y) of a W x H window lies inside the window's eight-point region with corner
// cut c: the same pixel set the region code gives the polygon (0,c) (c,0) (W-c,0) (W,c) (W,H-c-1)
// (W-c-1,H) (c+1,H) (0,H-c-1), where a pixel belongs when its centre does. The cut is one pixel
// deeper on the right and at the bottom, as that polygon is.
inline bool InWindowRegion(int x, int y, int W, int H, int c) {
  if (x < 0 || y < 0 || x >= W || y >= H) return false;
  int xr = W - 1 - x, yb = H - 1 - y;
  return x + y >= c - 1 && xr + y >= c && x + yb >= c && xr + yb >= c + 1;
}

// Steps (4-neighbour) from pixel (x, y) to the nearest pixel outside the region: 1 on the outline,
// 2 on the ring inside it, and so on (capped at 4).
inline int FrameDepth(int x, int y, int W, int H, int c) {
  if (!InWindowRegion(x, y, W, H, c)) return 0;
  int best = 4;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
      int d = std::abs(dx) + std::abs(dy);
      if (d < best && !InWindowRegion(x + dx, y + dy, W, H, c)) best = d;
    }
  return best;
}

// --- SkinForm: title, side edges, client colours, bottom bars, size grip (24-bit, 19 x 65) ------

inline std::vector<Color> TitleRows() {
  // Row 0 is the outline and row 1 the inner line (painted by the frame pass). The body is a
  // glass bar: a light upper half that holds the skin's reference colour at row 5, a deeper lower
  // half from row 16, and light coming back up from the bottom edge.
  std::vector<Color> rows(31);
  rows[0] = pal::Outline;
  rows[1] = pal::InnerLine;
  const Color upper[] = {C(116, 220, 249), C(94, 213, 246), C(80, 209, 243), pal::Reference};
  for (int i = 0; i < 4; ++i) rows[2 + i] = upper[i];
  for (int y = 6; y <= 15; ++y) rows[y] = Mix(pal::Reference, C(52, 194, 236), (y - 5) / 10.0f);
  for (int y = 16; y <= 27; ++y) rows[y] = Mix(C(18, 160, 220), C(30, 178, 232), (y - 16) / 11.0f);
  rows[28] = C(44, 190, 238);
  rows[29] = C(72, 204, 244);
  rows[30] = C(36, 150, 200);
  return rows;
}

inline Image DrawSkinForm() {
  const int W = 19;
  Image im(W, 65);
  const Color key = pal::Outline;  // pixel (0, 0): the size grip's key colour
  const std::vector<Color> title = TitleRows();

  // A frame pixel by its depth inside the outline; deeper pixels take the section's own colour.
  auto frame = [&](int depth, Color body) {
    if (depth == 0) return key;  // outside the window: never shown (the region cuts it away)
    if (depth == 1) return pal::Outline;
    if (depth == 2) return pal::InnerLine;
    return body;
  };

  // Title bar, rows 0..30: the top of a window 19 wide (slices: 0..7 left, 8..9 middle, 11..18
  // right).
  for (int y = 0; y < 31; ++y)
    for (int x = 0; x < W; ++x) im.Set(x, y, frame(FrameDepth(x, y, W, 1000, 3), title[y]));

  // Rows 31..48: the client area as the form paints it, with the side edges. Row 33 holds the
  // top colour of the strip under the title and row 48 the client colour; the strip fades between
  // them. The grip cell (9..16, 41..48) is drawn over it below.
  for (int y = 31; y < 49; ++y) {
    float t = std::clamp((y - 33) / 15.0f, 0.0f, 1.0f);
    Color body = Mix(pal::ClientTop, pal::Client, t);
    for (int x = 0; x < W; ++x) im.Set(x, y, frame(FrameDepth(x, 500, W, 1000, 3), body));
  }

  // Thin bottom bar, rows 49..56: the bottom 8 rows of a window (slices 0..7, 8..9, 10..18).
  for (int y = 49; y < 57; ++y) {
    int vy = 999 - (56 - y);
    Color body = Mix(pal::Client, C(222, 240, 250), (y - 49) / 5.0f);
    for (int x = 0; x < W; ++x) im.Set(x, y, frame(FrameDepth(x, vy, W, 1000, 3), body));
  }

  // Tall bottom bar. Its top line is column 3 of rows 56..58: the window's bottom outline (row
  // 56, a dark separator), a white highlight (row 57) and the body's top colour (row 58). Row 57
  // also gives the bar's left edge (0..1).
  for (int x = 0; x < W; ++x) {
    int d = FrameDepth(x, 500, W, 1000, 3);
    im.Set(x, 57, d <= 2 ? frame(d, {}) : pal::StatusHighlight);
    im.Set(x, 58, d <= 2 ? frame(d, {}) : pal::StatusTop);
  }
  // Lower edge, rows 59..64: the bottom 6 rows of a window; (3, 60) is the body's bottom colour.
  for (int y = 59; y < 65; ++y) {
    int vy = 999 - (64 - y);
    for (int x = 0; x < W; ++x)
      im.Set(x, y, frame(FrameDepth(x, vy, W, 1000, 3), pal::StatusBottom));
  }

  // Size grip, cell (9..16, 41..48), keyed on pixel (0, 0): three rows of raised dots falling to
  // the bottom-right corner, drawn crisp since a keyed copy cannot blend.
  im.SetRect(9, 41, 17, 49, key);
  const Color dot = C(78, 146, 184), shine = pal::White;
  for (int gy = 0; gy < 3; ++gy)
    for (int gx = 0; gx < 3; ++gx) {
      if (gx + gy < 2) continue;
      int px = 9 + gx * 3, py = 41 + gy * 3;
      im.Set(px + 1, py + 1, shine);
      im.Set(px, py, dot);
    }

  // The pixels the program reads as colours.
  im.Set(8, 5, pal::Reference);
  im.Set(2, 48, pal::Client);
  im.Set(3, 48, pal::Client);
  im.Set(4, 48, pal::Client);
  im.Set(0, 6, pal::Outline);
  im.Set(1, 6, pal::InnerLine);
  im.Set(0, 0, key);
  return im;
}

// --- glyph ink shared by the small parts --------------------------------------------------------

// Solid triangles inside the box (l, t, w, h), named by the way their apex points.
inline Sdf TriangleRight(float l, float t, float w, float h) {
  return Polygon({{l, t}, {l + w, t + h / 2}, {l, t + h}});
}
inline Sdf TriangleLeft(float l, float t, float w, float h) {
  return Polygon({{l + w, t}, {l, t + h / 2}, {l + w, t + h}});
}
inline Sdf TriangleDown(float l, float t, float w, float h) {
  return Polygon({{l, t}, {l + w, t}, {l + w / 2, t + h}});
}
inline Sdf TriangleUp(float l, float t, float w, float h) {
  return Polygon({{l, t + h}, {l + w / 2, t}, {l + w, t + h}});
}

// --- SystemButton: minimise, restore, maximise, close in three states (PNG, 119 x 54) ----------

inline Image DrawSystemButton() {
  Surface s(119, 54);
  struct Column {
    int l, r;
  };
  const Column cols[4] = {{0, 25}, {25, 51}, {51, 77}, {77, 119}};
  for (int state = 0; state < 3; ++state) {
    float top = state * 18.0f;
    for (int k = 0; k < 4; ++k) {
      float l = static_cast<float>(cols[k].l), r = static_cast<float>(cols[k].r);
      bool close = k == 3;
      // The faces hang from the title's top edge: square at the top, rounded at the bottom, and
      // leave the title's outline row (0) alone.
      Sdf face = Box4(l + 0.0f, top + 1, r, top + 18, 0, 0, 4, 4);
      Sdf inner = Box4(l + 1.0f, top + 1, r - 1, top + 17, 0, 0, 3, 3);
      if (state == 1) {
        if (close) {
          s.Fill(Subtract(face, inner), C(120, 24, 18, 0.85f));
          s.Fill(inner, VGrad({{top + 1, C(246, 142, 124)},
                               {top + 8, C(232, 84, 62)},
                               {top + 9, C(212, 46, 30)},
                               {top + 17, C(236, 96, 60)}}));
          s.Fill(InnerStroke(inner, 1), C(255, 200, 190, 0.55f));
        } else {
          // Only the one-pixel rim is dark; the face itself is clear glass over the title.
          s.Fill(Subtract(face, inner), C(10, 84, 124, 0.5f));
          s.Fill(inner, VGrad({{top + 1, C(255, 255, 255, 0.58f)},
                               {top + 8, C(255, 255, 255, 0.34f)},
                               {top + 9, C(255, 255, 255, 0.14f)},
                               {top + 17, C(255, 255, 255, 0.34f)}}));
          s.Fill(InnerStroke(inner, 1), C(255, 255, 255, 0.5f));
        }
      } else if (state == 2) {
        if (close) {
          s.Fill(Subtract(face, inner), C(96, 16, 10, 0.9f));
          s.Fill(inner, VGrad({{top + 1, C(176, 34, 22)},
                               {top + 9, C(200, 48, 32)},
                               {top + 17, C(222, 86, 58)}}));
        } else {
          s.Fill(Subtract(face, inner), C(6, 62, 100, 0.6f));
          s.Fill(inner, VGrad({{top + 1, C(0, 64, 110, 0.42f)}, {top + 17, C(0, 84, 136, 0.2f)}}));
          s.Fill(Intersect(inner, Box(l, top + 1, r, top + 2)), C(0, 40, 70, 0.25f));
        }
      }
      // Glyph: white with a soft dark shadow one pixel below; pressed glyphs sit one pixel lower.
      float cx = std::round((l + r) / 2), cy = top + 9 + (state == 2 ? 1 : 0);
      Sdf glyph;
      if (k == 0) {  // minimise: a bar
        glyph = Box(cx - 4.5f, cy + 1, cx + 4.5f, cy + 3);
      } else if (k == 1) {  // restore: two windows
        Sdf back = Subtract(Box(cx - 2, cy - 5, cx + 5, cy + 1), Box(cx - 1, cy - 3, cx + 4, cy));
        Sdf front = Subtract(Box(cx - 5, cy - 2, cx + 2, cy + 4), Box(cx - 4, cy, cx + 1, cy + 3));
        glyph = Union(Subtract(back, Box(cx - 5, cy - 2, cx + 2, cy + 4)), front);
      } else if (k == 2) {  // maximise: one window with a thick top
        glyph = Subtract(Box(cx - 5, cy - 5, cx + 5, cy + 4), Box(cx - 4, cy - 3, cx + 4, cy + 3));
      } else {  // close: a cross
        glyph = Union(Capsule(cx - 3.6f, cy - 3.6f, cx + 3.6f, cy + 3.6f, 1.15f),
                      Capsule(cx - 3.6f, cy + 3.6f, cx + 3.6f, cy - 3.6f, 1.15f));
      }
      s.Fill(Translate(glyph, 0, 1), C(0, 40, 64, state == 0 ? 0.55f : 0.35f));
      s.Fill(glyph, pal::White);
    }
  }
  return s.Resolve();
}

// --- Button: normal, hot, pressed, disabled faces (24-bit, 52 x 21, key = pixel (0, 0)) --------

struct FaceColors {
  Color border, top, mid, low, bottom, shine;
};

// A glass face: lighter upper half, a soft break at the middle, a brighter bottom edge.
inline void PaintFace(Surface& s, float l, float t, float r, float b, float rad,
                      const FaceColors& f) {
  float h = b - t, mid = t + std::floor(h * 0.48f);
  Sdf outer = Box(l, t, r, b, rad);
  Sdf inner = Box(l + 1, t + 1, r - 1, b - 1, std::max(0.0f, rad - 1));
  s.Fill(outer, f.border);
  s.Fill(inner, VGrad({{t + 1, f.top}, {mid, f.mid}, {mid + 0.01f, f.low}, {b - 1, f.bottom}}));
  s.Fill(InnerStroke(inner, 1), WithAlpha(f.shine, 0.7f));
}

inline const FaceColors kFaceNormal{C(122, 172, 204), C(255, 255, 255), C(238, 247, 252),
                                    C(222, 239, 250), C(238, 248, 254), pal::White};
inline const FaceColors kFaceHot{C(62, 158, 212),  C(246, 252, 255), C(204, 236, 252),
                                 C(168, 221, 248), C(204, 238, 254), pal::White};
inline const FaceColors kFacePressed{C(40, 124, 176),  C(160, 210, 238), C(182, 222, 244),
                                     C(196, 230, 248), C(214, 238, 251), C(200, 230, 248)};
inline const FaceColors kFaceDisabled{C(188, 198, 206), C(250, 251, 252), C(240, 243, 245),
                                      C(232, 236, 239), C(240, 243, 246), pal::White};

inline Image DrawButton() {
  const Color key = C(255, 0, 255);
  Image im(52, 21);
  const FaceColors* faces[4] = {&kFaceNormal, &kFaceHot, &kFacePressed, &kFaceDisabled};
  for (int cell = 0; cell < 4; ++cell) {
    Surface s(13, 21);
    PaintFace(s, 0, 0, 13, 21, 3.5f, *faces[cell]);
    Image face = s.Resolve();
    // A keyed copy cannot blend: fully outside pixels take the key, edge pixels are blended with
    // the client colour the buttons mostly stand on.
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 13; ++x) {
        Pixel p = face.Get(x, y);
        im.Set(cell * 13 + x, y, p.a < 40 ? key : Over(pal::Client, ToColor(p)));
      }
  }
  im.Set(0, 0, key);
  return im;
}

// --- ToolBtn: flat button frames (PNG with alpha, interlaced, 78 x 78) ---------------------------

inline void PaintToolFrame(Surface& s, float l, float t, const FaceColors& f, float fillAlpha) {
  // A 39 x 39 frame cut in a 3 x 3 grid: corners 7 wide, 6 high at the top and 10 high at the
  // bottom; the middle cells stretch, so the shading changes only along the height.
  float r = l + 39, b = t + 39;
  Sdf outer = Box(l + 0.5f, t + 0.5f, r - 0.5f, b - 0.5f, 3.5f);
  Sdf inner = Box(l + 1.5f, t + 1.5f, r - 1.5f, b - 1.5f, 2.5f);
  s.Fill(Stroke(outer, 1), f.border);
  s.Fill(inner, VGrad({{t + 1, WithAlpha(f.top, fillAlpha)},
                       {t + 6, WithAlpha(f.mid, fillAlpha)},
                       {t + 29, WithAlpha(f.low, fillAlpha)},
                       {b - 1, WithAlpha(f.bottom, fillAlpha)}}));
  s.Fill(InnerStroke(inner, 1), WithAlpha(f.shine, 0.65f));
}

inline Image DrawToolBtn() {
  Surface s(78, 78);
  FaceColors hot = kFaceHot;
  hot.border = WithAlpha(C(62, 158, 212), 0.9f);
  FaceColors pressed = kFacePressed;
  pressed.border = WithAlpha(C(40, 124, 176), 0.95f);
  FaceColors checked{WithAlpha(C(86, 160, 204), 0.9f),
                     C(214, 236, 249),
                     C(200, 229, 246),
                     C(190, 224, 245),
                     C(212, 236, 250),
                     pal::White};
  FaceColors disabled{WithAlpha(C(170, 184, 194), 0.8f),
                      C(250, 251, 252),
                      C(242, 245, 247),
                      C(236, 240, 243),
                      C(244, 246, 248),
                      pal::White};
  PaintToolFrame(s, 0, 0, hot, 0.92f);
  PaintToolFrame(s, 39, 0, pressed, 0.95f);
  // Rows 39..77 hold two further frames in the same grid, for a checked and a disabled look.
  PaintToolFrame(s, 0, 39, checked, 0.9f);
  PaintToolFrame(s, 39, 39, disabled, 0.8f);
  return s.Resolve();
}

// --- CheckRadiobtn: radio buttons (upper row) and check boxes (lower row), 60 x 30 --------------

inline Image DrawCheckRadio() {
  Surface s(60, 30);
  for (int row = 0; row < 2; ++row)
    for (int cell = 0; cell < 4; ++cell) {
      float l = cell * 15.0f, t = row * 15.0f;
      bool checked = cell < 2, hot = cell % 2 == 1;
      Color border = hot ? C(46, 150, 214) : C(112, 164, 198);
      Paint fill = hot ? VGrad({{t + 2, C(244, 251, 255)}, {t + 13, C(196, 232, 251)}})
                       : VGrad({{t + 2, C(255, 255, 255)}, {t + 13, C(220, 236, 247)}});
      if (row == 0) {
        float cx = l + 7.5f, cy = t + 7.5f;
        if (hot) s.Fill(Circle(cx, cy, 7.2f), C(120, 200, 245, 0.35f));
        s.Fill(Circle(cx, cy, 6.0f), border);
        s.Fill(Circle(cx, cy, 5.0f), fill);
        if (checked) {
          s.Fill(Circle(cx, cy, 2.9f),
                 VGrad({{cy - 3, C(80, 178, 232)}, {cy + 3, C(18, 112, 176)}}));
          s.Fill(Circle(cx - 0.8f, cy - 1.0f, 1.0f), C(255, 255, 255, 0.8f));
        }
      } else {
        if (hot) s.Fill(Box(l + 0.5f, t + 0.5f, l + 14.5f, t + 14.5f, 3), C(120, 200, 245, 0.35f));
        s.Fill(Box(l + 1.5f, t + 1.5f, l + 13.5f, t + 13.5f, 2), border);
        s.Fill(Box(l + 2.5f, t + 2.5f, l + 12.5f, t + 12.5f, 1.2f), fill);
        if (checked) {
          Sdf tick = Union(Capsule(l + 4.2f, t + 7.6f, l + 6.4f, t + 9.9f, 1.05f),
                           Capsule(l + 6.4f, t + 9.9f, l + 10.8f, t + 4.6f, 1.05f));
          s.Fill(Translate(tick, 0, 0.6f), C(255, 255, 255, 0.7f));
          s.Fill(tick, VGrad({{t + 4, C(30, 124, 186)}, {t + 11, C(16, 84, 136)}}));
        }
      }
    }
  return s.Resolve();
}

// --- trackbarDrag: the slider thumb (10 x 19) ---------------------------------------------------

inline Image DrawTrackThumb() {
  Surface s(10, 19);
  Sdf outer = Box(0.5f, 0.5f, 9.5f, 18.5f, 4.0f);
  Sdf inner = Box(1.5f, 1.5f, 8.5f, 17.5f, 3.0f);
  s.Fill(outer, C(34, 120, 172));
  s.Fill(inner, VGrad({{1.5f, C(236, 249, 255)},
                       {9.0f, C(150, 214, 244)},
                       {9.01f, C(96, 190, 236)},
                       {17.5f, C(140, 214, 248)}}));
  s.Fill(InnerStroke(inner, 1), C(255, 255, 255, 0.55f));
  // Three grip ridges across the middle.
  for (int i = 0; i < 3; ++i) {
    float y = 7.0f + i * 2.0f;
    s.Fill(Box(3, y, 7, y + 1), C(26, 96, 140, 0.55f));
    s.Fill(Box(3, y + 1, 7, y + 2), C(255, 255, 255, 0.55f));
  }
  return s.Resolve();
}

// --- ScrollBar: arrows and thumbs for both directions (96 x 48) ---------------------------------

inline Image DrawScrollBar() {
  Surface s(96, 48);
  const FaceColors normal{C(168, 198, 218), C(255, 255, 255), C(240, 247, 252),
                          C(230, 241, 249), C(240, 248, 253), pal::White};
  const FaceColors* states[3] = {&normal, &kFaceHot, &kFacePressed};
  const Color ink[3] = {C(70, 112, 140), C(24, 92, 140), C(20, 76, 120)};
  for (int dir = 0; dir < 2; ++dir) {
    bool vertical = dir == 1;
    for (int st = 0; st < 3; ++st) {
      float x0 = dir * 48.0f + st * 16.0f;
      const FaceColors& f = *states[st];
      // Arrow buttons: a small glass tile with a solid triangle.
      for (int which = 0; which < 2; ++which) {
        float t = which == 0 ? 0.0f : 32.0f;
        PaintFace(s, x0 + 1, t + 1, x0 + 15, t + 15, 3.0f, f);
        float cx = x0 + 8, cy = t + 8;
        Sdf tri;
        if (!vertical)
          tri = which == 0 ? TriangleLeft(cx - 2.5f, cy - 4, 4.5f, 8)
                           : TriangleRight(cx - 1.5f, cy - 4, 4.5f, 8);
        else
          tri = which == 0 ? TriangleUp(cx - 4, cy - 2.5f, 8, 4.5f)
                           : TriangleDown(cx - 4, cy - 1.5f, 8, 4.5f);
        s.Fill(Translate(tri, 0, 1), C(255, 255, 255, 0.6f));
        s.Fill(tri, ink[st]);
      }
      // Thumb (row 16..31): inset one pixel across the bar, shaded across the bar only, since
      // its middle column (or row) is stretched along it.
      Sdf outer = vertical ? Box(x0 + 1, 16, x0 + 15, 32, 3.0f) : Box(x0, 17, x0 + 16, 31, 3.0f);
      Sdf inner =
          vertical ? Box(x0 + 2, 17, x0 + 14, 31, 2.0f) : Box(x0 + 1, 18, x0 + 15, 30, 2.0f);
      s.Fill(outer, f.border);
      if (vertical)
        s.Fill(inner,
               HGrad({{x0 + 2, f.top}, {x0 + 8, f.mid}, {x0 + 8.01f, f.low}, {x0 + 14, f.bottom}}));
      else
        s.Fill(inner, VGrad({{18, f.top}, {24, f.mid}, {24.01f, f.low}, {30, f.bottom}}));
      s.Fill(InnerStroke(inner, 1), WithAlpha(f.shine, 0.6f));
    }
  }
  return s.Resolve();
}

// --- ScrollBarBgH / ScrollBarBgV: the track (24-bit strips, never recoloured) -------------------

inline std::vector<Color> TrackProfile() {
  // Across the 16-pixel thickness: soft edges, a light groove in the middle. Neutral enough to sit
  // under any recoloured thumb.
  std::vector<Color> p(16);
  for (int i = 0; i < 16; ++i) {
    float d = std::fabs(i - 7.5f) / 7.5f;
    p[i] = Mix(C(247, 250, 252), C(228, 235, 240), d * d);
  }
  p[0] = p[15] = C(216, 226, 233);
  return p;
}
inline Image DrawScrollBarBgH() {
  Image im(1, 16);
  auto p = TrackProfile();
  for (int y = 0; y < 16; ++y) im.Set(0, y, p[y]);
  return im;
}
inline Image DrawScrollBarBgV() {
  Image im(16, 1);
  auto p = TrackProfile();
  for (int x = 0; x < 16; ++x) im.Set(x, 0, p[x]);
  return im;
}

// --- Edit: the box at rest and hot (64 x 22); the program reads three border pixels --------------

inline Image DrawEdit() {
  Image im(64, 22);
  // At rest: border at x 1 (pixel (1, 4)), white inner line, white field.
  im.SetRect(1, 1, 31, 21, pal::EditRest);
  im.SetRect(2, 2, 30, 20, pal::White);
  for (Pt p : {Pt{1, 1}, Pt{30, 1}, Pt{30, 20}, Pt{1, 20}})
    im.Set(static_cast<int>(p.x), static_cast<int>(p.y), WithAlpha(pal::EditRest, 0.5f));
  // Hot: outer line at x 32 (pixel (32, 4)), inner line at x 33 (pixel (33, 4)).
  im.SetRect(32, 0, 64, 22, pal::EditHotOuter);
  im.SetRect(33, 1, 63, 21, pal::EditHotInner);
  im.SetRect(34, 2, 62, 20, pal::White);
  im.Set(1, 4, pal::EditRest);
  im.Set(32, 4, pal::EditHotOuter);
  im.Set(33, 4, pal::EditHotInner);
  return im;
}

// --- Menu: popup frame, item highlight, check mark, submenu arrow, separator (50 x 40, opaque) ---

inline const FaceColors kHighlight{C(44, 150, 206), C(128, 214, 247), C(86, 196, 240),
                                   C(44, 172, 230), C(78, 194, 242),  C(190, 236, 255)};

inline Image DrawMenu() {
  const int W = 50;
  Image im(W, 40);
  const Color key = pal::Outline;  // pixel (0, 0), outside the window's cut corner

  // Rows 0..17: a miniature popup. Rows 0..7 are its top eight rows and rows 8..17 its bottom ten;
  // columns 0..7 its left edge, 42..49 its right edge; the icon column runs from x 3 to 28.
  for (int y = 0; y < 18; ++y) {
    int vy = y < 8 ? y : 999 - (17 - y);
    for (int x = 0; x < W; ++x) {
      int d = FrameDepth(x, vy, W, 1000, 3);
      Color c;
      if (d == 0)
        c = key;
      else if (d == 1)
        c = pal::Outline;
      else if (d == 2)
        c = pal::InnerLine;
      else if (d == 3)
        c = C(206, 234, 249);
      else if (x < 29)
        c = y < 8 ? pal::MenuIconTop : pal::MenuIconBottom;
      else
        c = y < 8 ? pal::MenuTextTop : pal::MenuTextBottom;
      im.Set(x, y, c);
    }
  }
  // The side slices (rows 6..8) are stretched down the popup's sides: keep them free of the
  // top and bottom rings.
  for (int y = 6; y <= 8; ++y) {
    im.Set(0, y, pal::Outline), im.Set(1, y, pal::InnerLine), im.Set(2, y, C(206, 234, 249));
    im.Set(49, y, pal::Outline), im.Set(48, y, pal::InnerLine), im.Set(47, y, C(206, 234, 249));
  }

  // Rows 18..37: the item highlight, a glass bar with rounded ends. Left end x 0..5, body x 3..13
  // (stretched, so uniform), right end x 44..49. It stands on the light menu background.
  {
    Surface s(W, 20);
    PaintFace(s, 0, 0, W, 20, 3.0f, kHighlight);
    Image bar = s.Resolve();
    bar.Flatten(C(236, 246, 252));
    im.Copy(bar, 0, 0, W, 20, 0, 18);
  }
  // Check mark (14..29, 18..33) and submenu arrow (30..33, 18..24) on the key colour: crisp
  // pixels, since they are copied with that colour left out.
  im.SetRect(14, 18, 34, 34, key);
  const Color ink = C(54, 88, 114);
  const int tick[][2] = {{4, 8}, {5, 9}, {6, 10}, {7, 9}, {8, 8}, {9, 7}, {10, 6}, {11, 5}};
  for (auto& p : tick)
    for (int k = 0; k < 2; ++k) im.Set(14 + p[0], 18 + p[1] + k, ink);
  for (int y = 0; y < 7; ++y) {
    int len = 4 - std::abs(y - 3);
    for (int x = 0; x < len; ++x) im.Set(30 + x, 18 + y, ink);
  }

  // Rows 38..39: separator. x 0..5 fades in from the text area, x 6..8 is the line (stretched).
  for (int x = 0; x < W; ++x) {
    float t = std::min(1.0f, (x + 1) / 6.0f);
    im.Set(x, 38, Mix(pal::MenuTextTop, pal::MenuSeparator, t));
    im.Set(x, 39, pal::White);
  }

  // The colour pixels the program reads.
  im.Set(0, 0, key);
  im.Set(0, 6, pal::Outline);
  im.Set(1, 6, pal::InnerLine);
  im.Set(4, 7, pal::MenuIconTop);
  im.Set(5, 9, pal::MenuIconBottom);
  im.Set(29, 7, pal::MenuTextTop);
  im.Set(29, 9, pal::MenuTextBottom);
  return im;
}

// --- OutLookbar: page titles, closed (rows 0..21) and open (rows 22..43), 57 x 44 ---------------

inline Image DrawOutlookBar() {
  Surface s(57, 44);
  // State columns: normal, pressed, hot. Each is 19 wide: rounded left end in x 0..2, plain body in
  // x 3..4 (the stretched middle), the right part holds the page mark and the rounded right end.
  const FaceColors closed[3] = {{C(136, 186, 216), C(255, 255, 255), C(240, 248, 253),
                                 C(224, 240, 250), C(238, 248, 254), pal::White},
                                {C(44, 130, 184), C(170, 214, 240), C(188, 224, 245),
                                 C(198, 230, 248), C(214, 238, 251), C(200, 230, 248)},
                                {C(62, 158, 212), C(248, 253, 255), C(214, 240, 253),
                                 C(184, 228, 250), C(212, 240, 254), pal::White}};
  const FaceColors open[3] = {{C(36, 138, 194), C(170, 230, 252), C(112, 208, 245), C(72, 190, 238),
                               C(112, 210, 248), C(208, 244, 255)},
                              {C(28, 112, 164), C(74, 176, 224), C(86, 188, 234), C(96, 196, 238),
                               C(120, 210, 246), C(150, 220, 248)},
                              {C(40, 148, 204), C(196, 240, 255), C(136, 220, 250), C(96, 204, 246),
                               C(136, 224, 252), pal::White}};
  for (int band = 0; band < 2; ++band)
    for (int st = 0; st < 3; ++st) {
      float l = st * 19.0f, t = band * 22.0f;
      const FaceColors& f = band == 0 ? closed[st] : open[st];
      PaintFace(s, l, t + 1, l + 19, t + 22, 3.0f, f);
      // Page mark: a small triangle, pointing right on closed pages and down on the open one.
      float cx = l + 13, cy = t + 11.5f;
      Sdf mark = band == 0 ? TriangleRight(cx - 1.5f, cy - 3.5f, 3.5f, 7)
                           : TriangleDown(cx - 3.5f, cy - 1.5f, 7, 3.5f);
      Color ink = band == 0 ? C(60, 110, 146) : C(14, 74, 118);
      s.Fill(Translate(mark, 0, 1), C(255, 255, 255, 0.55f));
      s.Fill(mark, ink);
    }
  return s.Resolve();
}

// --- TabControl: column header strips (14 x 24, opaque) -----------------------------------------

inline Image DrawTabControl() {
  Image im(14, 24);
  // x 0..4 rest, x 5..8 hot, x 9..13 pressed. The header body is cut from x 0..1, rows 4..22;
  // a hot cell from x 5..6, all rows. Row 23 is a soft bottom line.
  auto column = [&](int l, int r, Color top, Color mid, Color low, Color bottom, Color line) {
    for (int y = 0; y < 24; ++y) {
      Color c = y < 12 ? Mix(top, mid, y / 11.0f) : Mix(low, bottom, (y - 12) / 10.0f);
      if (y == 23) c = line;
      for (int x = l; x < r; ++x) im.Set(x, y, c);
    }
  };
  column(0, 5, C(255, 255, 255), C(240, 247, 252), C(228, 240, 249), C(238, 246, 252),
         C(176, 208, 228));
  column(5, 9, C(246, 252, 255), C(208, 238, 253), C(178, 225, 250), C(206, 238, 253),
         C(96, 176, 220));
  column(9, 14, C(176, 216, 240), C(190, 226, 246), C(198, 231, 248), C(212, 238, 251),
         C(76, 150, 196));
  return im;
}

// --- Combobox: the drop-down button at rest and hot (40 x 18, opaque; no control uses it yet) ---

inline Image DrawCombobox() {
  Surface s(40, 18);
  s.Fill(Box(0, 0, 40, 18), pal::Client);
  for (int st = 0; st < 2; ++st) {
    float l = st * 20.0f;
    PaintFace(s, l, 0, l + 20, 18, 2.5f, st == 0 ? kFaceNormal : kFaceHot);
    Sdf arrow = TriangleDown(l + 6.5f, 7.5f, 7, 4);
    s.Fill(Translate(arrow, 0, 1), C(255, 255, 255, 0.7f));
    s.Fill(arrow, pal::Ink);
  }
  Image im = s.Resolve();
  im.Flatten(pal::Client);
  return im;
}

// --- EXPAND: the tree's group marks (9 x 14; never recoloured) -----------------------------------

inline Image DrawExpand() {
  Surface s(9, 14);
  // Both marks start on whole pixel lines, so their flat sides come out hard.
  s.Fill(TriangleRight(0, 0, 5, 9),
         VGrad({{0, C(92, 142, 172)}, {9, C(40, 92, 126)}}));  // collapsed, at (0, 0)
  s.Fill(TriangleDown(0, 9, 9, 5),
         VGrad({{9, C(70, 122, 156)}, {14, C(30, 78, 112)}}));  // expanded, at (0, 9)
  return s.Resolve();
}

}  // namespace art
