#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/Regions.h"

namespace {

// The region's pixels inside [0,w) x [0,h) as rows of '#' (inside) and '.' (outside).
std::vector<std::string> Picture(const TRegion& r, int w, int h) {
  std::vector<std::string> rows;
  for (int y = 0; y < h; ++y) {
    std::string row;
    for (int x = 0; x < w; ++x) row += r.Contains(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// Checks the banded invariants every consumer relies on: rectangles non-empty, bands sorted and
// disjoint, spans in a band sorted, disjoint and not touching, and no two touching bands equal.
void ExpectCanonical(const TRegion& r) {
  const auto& rs = r.Rects();
  for (size_t i = 0; i < rs.size(); ++i) {
    ASSERT_FALSE(rs[i].IsEmpty());
    if (i == 0) continue;
    const TRect &a = rs[i - 1], &b = rs[i];
    if (a.Top == b.Top) {
      ASSERT_EQ(a.Bottom, b.Bottom);
      ASSERT_LT(a.Right, b.Left) << "spans touch or overlap";
    } else {
      ASSERT_LE(a.Bottom, b.Top) << "bands overlap";
    }
  }
}

// Black pixels of a bitmap as '#', everything else as '.'.
std::vector<std::string> Ink(const TBitmap& b) {
  std::vector<std::string> rows;
  for (int y = 0; y < b.Height(); ++y) {
    std::string row;
    for (int x = 0; x < b.Width(); ++x) row += b.GetPixel(x, y) == clBlack ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

TEST(Regions, PolygonThroughRectangleCornersEqualsRectRegion) {
  const TRect cases[] = {{0, 0, 10, 10}, {3, 5, 4, 6}, {-7, -3, 12, 2}, {100, 200, 345, 735}};
  for (const TRect& rc : cases) {
    TPoint cw[4] = {
        {rc.Left, rc.Top}, {rc.Right, rc.Top}, {rc.Right, rc.Bottom}, {rc.Left, rc.Bottom}};
    TPoint ccw[4] = {cw[0], cw[3], cw[2], cw[1]};
    HRGN rect = CreateRectRgn(rc.Left, rc.Top, rc.Right, rc.Bottom);
    HRGN a = CreatePolygonRgn(cw, 4, ALTERNATE);
    HRGN b = CreatePolygonRgn(ccw, 4, WINDING);
    EXPECT_TRUE(EqualRgn(a, rect)) << rc.Left << "," << rc.Top;
    EXPECT_TRUE(EqualRgn(b, rect)) << rc.Left << "," << rc.Top;
    TRect box;
    EXPECT_EQ(GetRgnBox(a, &box), SIMPLEREGION);
    EXPECT_EQ(box, rc);
    DeleteObject(rect);
    DeleteObject(a);
    DeleteObject(b);
  }
}

TEST(Regions, CornerCutWindowShapeIsSymmetric) {
  // The eight-point shape a skinned window gets: corners cut by c = 3 on a 20 x 10 window.
  const int W = 20, H = 10, c = 3;
  TPoint pts[8] = {{0, c},         {c, 0},         {W - c, 0}, {W, c},
                   {W, H - c - 1}, {W - c - 1, H}, {c + 1, H}, {0, H - c - 1}};
  TRegion r = TRegion::FromPolygon(pts, 8);
  ExpectCanonical(r);
  std::vector<std::string> expected = {
      "...##############...",  //
      "..################..",  //
      ".##################.",  //
      "####################",  //
      "####################",  //
      "####################",  //
      "####################",  //
      ".##################.",  //
      "..################..",  //
      "...##############...",  //
  };
  EXPECT_EQ(Picture(r, W, H), expected);
  EXPECT_EQ(r.Bounds(), Rect(0, 0, W, H));
}

TEST(Regions, PolygonFillRuleAndEdgeOwnership) {
  // A triangle: the hypotenuse is a right edge, so points on it are outside.
  TPoint tri[3] = {{0, 0}, {4, 0}, {0, 4}};
  EXPECT_EQ(Picture(TRegion::FromPolygon(tri, 3), 5, 5),
            (std::vector<std::string>{"####.", "###..", "##...", "#....", "....."}));

  // A self-overlapping star-like path: the doubly covered square is a hole with the even-odd rule
  // and filled with the winding rule.
  TPoint outer[8] = {{0, 0}, {6, 0}, {6, 6}, {2, 6}, {2, 2}, {4, 2}, {4, 4}, {0, 4}};
  TRegion alt = TRegion::FromPolygon(outer, 8, false);
  TRegion win = TRegion::FromPolygon(outer, 8, true);
  ExpectCanonical(alt);
  ExpectCanonical(win);
  EXPECT_EQ(Picture(alt, 6, 6),
            (std::vector<std::string>{"######", "######", "##..##", "##..##", "..####", "..####"}));
  EXPECT_EQ(Picture(win, 6, 6),
            (std::vector<std::string>{"######", "######", "######", "######", "..####", "..####"}));

  // Degenerate input: fewer than three points, or no area.
  TPoint line[3] = {{0, 0}, {5, 5}, {0, 0}};
  EXPECT_TRUE(TRegion::FromPolygon(line, 3).IsEmpty());
  EXPECT_TRUE(TRegion::FromPolygon(tri, 2).IsEmpty());
}

TEST(Regions, CombineOperations) {
  // Two overlapping squares, combined every way, against their pixel pictures.
  HRGN a = CreateRectRgn(0, 0, 4, 4);
  HRGN b = CreateRectRgn(2, 2, 6, 6);
  HRGN d = CreateRectRgn(0, 0, 0, 0);
  struct Case {
    int Mode;
    int Kind;
    std::vector<std::string> Rows;
  } cases[] = {
      {RGN_AND, SIMPLEREGION, {"......", "......", "..##..", "..##..", "......", "......"}},
      {RGN_OR, COMPLEXREGION, {"####..", "####..", "######", "######", "..####", "..####"}},
      {RGN_XOR, COMPLEXREGION, {"####..", "####..", "##..##", "##..##", "..####", "..####"}},
      {RGN_DIFF, COMPLEXREGION, {"####..", "####..", "##....", "##....", "......", "......"}},
      {RGN_COPY, SIMPLEREGION, {"####..", "####..", "####..", "####..", "......", "......"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CombineRgn(d, a, b, c.Mode), c.Kind) << c.Mode;
    ExpectCanonical(*d);
    EXPECT_EQ(Picture(*d, 6, 6), c.Rows) << c.Mode;
  }
  // Results that fall apart into nothing, and a destination that is also a source.
  EXPECT_EQ(CombineRgn(d, a, a, RGN_DIFF), NULLREGION);
  EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), COMPLEXREGION);
  EXPECT_EQ(CombineRgn(a, a, b, RGN_DIFF), COMPLEXREGION);
  EXPECT_EQ(Picture(*a, 6, 6),
            (std::vector<std::string>{"####..", "####..", "##....", "##....", "......", "......"}));
  EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_AND), RGN_ERROR);

  // Union of pieces that rebuild a rectangle comes back as that one rectangle.
  TRegion pieces = TRegion::FromRects({{0, 0, 5, 2}, {0, 2, 2, 5}, {2, 2, 5, 5}});
  EXPECT_EQ(pieces, TRegion(Rect(0, 0, 5, 5)));
  EXPECT_EQ(pieces.Rects().size(), 1u);
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(d);
}

TEST(Regions, PointAndRectangleTests) {
  TPoint pts[8] = {{0, 3}, {3, 0}, {17, 0}, {20, 3}, {20, 6}, {16, 10}, {4, 10}, {0, 6}};
  HRGN r = CreatePolygonRgn(pts, 8, ALTERNATE);
  struct {
    int X, Y;
    bool In;
  } points[] = {{3, 0, true},  {2, 0, false},   {16, 0, true},  {17, 0, false},
                {0, 3, true},  {19, 5, true},   {20, 5, false}, {3, 9, true},
                {2, 9, false}, {10, 10, false}, {-1, 4, false}};
  for (auto& p : points) EXPECT_EQ(PtInRegion(r, p.X, p.Y) != 0, p.In) << p.X << "," << p.Y;
  EXPECT_TRUE(RectInRegion(r, Rect(0, 0, 3, 3)));   // touches the cut diagonal
  EXPECT_FALSE(RectInRegion(r, Rect(0, 0, 1, 3)));  // wholly in the cut corner
  EXPECT_TRUE(RectInRegion(r, Rect(3, 3, 0, 0)));   // inverted rectangles are normalised
  EXPECT_TRUE(r->ContainsRect(Rect(0, 3, 20, 7)));
  EXPECT_FALSE(r->ContainsRect(Rect(0, 2, 20, 7)));
  EXPECT_EQ(OffsetRgn(r, 5, -2), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(r, 8, -2));
  EXPECT_FALSE(PtInRegion(r, 3, 0));
  DeleteObject(r);
}

TEST(Regions, ClipRegionLimitsCanvasDrawing) {
  TBitmap bmp(8, 6, pf24bit);
  bmp.Fill(clWhite);
  TCanvas* c = bmp.Canvas();
  TPoint tri[3] = {{0, 0}, {6, 0}, {0, 6}};
  HRGN rgn = CreatePolygonRgn(tri, 3, ALTERNATE);
  EXPECT_EQ(SelectClipRgn(c, rgn), COMPLEXREGION);
  DeleteObject(rgn);  // the canvas keeps its own copy
  c->Brush()->SetColor(clBlack);
  // The clip stays on device pixels while the origin moves the drawing one pixel right.
  c->SetWindowOrg(-1, 0);
  c->FillRect(Rect(0, 0, 8, 6));
  EXPECT_EQ(Ink(bmp), (std::vector<std::string>{".#####..", ".####...", ".###....", ".##.....",
                                                ".#......", "........"}));
  // Excluding and intersecting work in logical coordinates on top of the selected region.
  c->SetWindowOrg(0, 0);
  c->SelectClipRgn(nullptr);
  bmp.Fill(clWhite);
  c->IntersectClipRect(Rect(1, 1, 7, 5));
  c->ExcludeClipRect(Rect(3, 2, 5, 4));
  EXPECT_EQ(c->ClipRect(), Rect(1, 1, 7, 5));
  c->FillRect(Rect(0, 0, 8, 6));
  EXPECT_EQ(Ink(bmp), (std::vector<std::string>{"........", ".######.", ".##..##.", ".##..##.",
                                                ".######.", "........"}));
  // Lines obey the same clip, hole included.
  bmp.Fill(clWhite);
  c->Pen()->SetColor(clBlack);
  c->MoveTo(0, 0);
  c->LineTo(6, 6);
  EXPECT_EQ(Ink(bmp), (std::vector<std::string>{"........", ".#......", "..#.....", "........",
                                                "....#...", "........"}));
}
