/*
 * Keeps a list of equal-sized 32-bit ARGB cells, FWidth by FHeight, and draws them alpha-blended.
 * Each add path converts its source to ARGB: bitmaps go through AddCells, which cuts a wide strip
 * into cells, and icons are resampled one cell at a time. SetSize empties the list because cells
 * never change size. Each change to the cells or the size calls Changed, which raises OnChange.
 * Draw blends a cell either as it is or as an embossed disabled image, and GetBitmap and GetIcon
 * copy a cell out.
 */
#include "platform/gfx/ImgList.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/Gdi.h"

TImageList::TImageList(TComponent* AOwner) : TComponent(AOwner) {}
TImageList::~TImageList() = default;

void TImageList::Changed() {
  if (OnChange) OnChange(this);
}

void TImageList::SetWidth(int v) {
  SetSize(v, FHeight);
}
void TImageList::SetHeight(int v) {
  SetSize(FWidth, v);
}

// Sizes are clamped to at least 1, which keeps the division by FWidth in AddCells from being a
// division by zero. Any real size change discards every cell.
void TImageList::SetSize(int AWidth, int AHeight) {
  if (AWidth < 1) AWidth = 1;
  if (AHeight < 1) AHeight = 1;
  if (AWidth == FWidth && AHeight == FHeight) return;
  FWidth = AWidth;
  FHeight = AHeight;
  FImages.clear();
  Changed();
}

std::unique_ptr<TBitmap> TImageList::MakeCell() const {
  return std::make_unique<TBitmap>(FWidth, FHeight, pf32bit);
}

// The strip is cut into Argb.Width()/FWidth cells, at least one. A 50-pixel strip with 16-pixel
// cells gives 3 cells and drops the last 2 columns. A source smaller than a cell leaves the rest
// of the cell transparent. Transparent receives source coordinates, and the index of the first new
// cell is returned.
int TImageList::AddCells(const TBitmap& Argb,
                         const std::function<bool(int X, int Y)>& Transparent) {
  int n = std::max(1, Argb.Width() / FWidth);
  int first = Count();
  for (int i = 0; i < n; ++i) {
    auto cell = MakeCell();
    for (int y = 0; y < FHeight && y < Argb.Height(); ++y) {
      const uint8_t* s = Argb.ScanLine(y);
      uint8_t* d = cell->ScanLine(y);
      for (int x = 0; x < FWidth; ++x) {
        int sx = i * FWidth + x;
        if (sx >= Argb.Width()) break;
        std::memcpy(d + x * 4, s + sx * 4, 4);
        if (Transparent && Transparent(sx, y)) d[x * 4 + 3] = 0;
      }
    }
    FImages.push_back(std::move(cell));
  }
  Changed();
  return first;
}

int TImageList::Add(TBitmap* Image, TBitmap* Mask) {
  if (!Image || Image->Empty()) return -1;
  // Pixels with an alpha channel keep it; otherwise opaque, with the mask's non-black pixels cut
  // out.
  TBitmap argb;
  Image->GetArgb(argb);
  // The mask is used only when the image is not 32-bit, or when all of its alpha bytes are 255.
  // Non-black mask pixels become transparent.
  bool useMask = Mask && !Mask->Empty() && !(Image->PixelFormat() == pf32bit && [&] {
                   for (int y = 0; y < argb.Height(); ++y) {
                     const uint8_t* p = argb.ScanLine(y);
                     for (int x = 0; x < argb.Width(); ++x)
                       if (p[x * 4 + 3] != 255) return true;
                   }
                   return false;
                 }());
  if (!useMask) return AddCells(argb, nullptr);
  return AddCells(argb, [Mask](int x, int y) { return Mask->GetPixel(x, y) != clBlack; });
}

int TImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
  if (!Image || Image->Empty()) return -1;
  // clDefault takes the bottom-left pixel as the key colour. The comparison uses only R, G and B,
  // so alpha is ignored.
  TColor key =
      MaskColor == clDefault ? Image->GetPixel(0, Image->Height() - 1) : ColorToRGB(MaskColor);
  TBitmap argb;
  Image->GetArgb(argb);
  return AddCells(argb, [&argb, key](int x, int y) {
    const uint8_t* p = argb.ScanLine(y) + x * 4;
    return RGB(p[2], p[1], p[0]) == key;
  });
}

int TImageList::AddIcon(TIcon* Icon) {
  if (!Icon || Icon->Empty()) return -1;
  auto cell = MakeCell();
  // Drawing the icon into a transparent cell would lose its alpha: scale its ARGB image instead.
  TBitmap* exact = Icon->ImageOfSize(FWidth, FHeight);
  TBitmap src;
  if (exact)
    src.Assign(exact);
  else
    Icon->GetArgb(src);
  // If no image of the cell's size exists, the current image is resampled with the same centre
  // sampling as ScaleArgb.
  for (int y = 0; y < FHeight; ++y) {
    int sy = static_cast<int>((2 * static_cast<int64_t>(y) + 1) * src.Height() /
                              (2 * static_cast<int64_t>(FHeight)));
    const uint8_t* s = src.ScanLine(sy);
    uint8_t* d = cell->ScanLine(y);
    for (int x = 0; x < FWidth; ++x) {
      int sx = static_cast<int>((2 * static_cast<int64_t>(x) + 1) * src.Width() /
                                (2 * static_cast<int64_t>(FWidth)));
      std::memcpy(d + x * 4, s + sx * 4, 4);
    }
  }
  FImages.push_back(std::move(cell));
  Changed();
  return Count() - 1;
}

void TImageList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return;
  FImages.erase(FImages.begin() + Index);
  Changed();
}

void TImageList::Clear() {
  if (FImages.empty()) return;
  FImages.clear();
  Changed();
}

// Add appends the new cells, the first of them is moved into Index, and the list is cut back to
// its old length. A strip that yields several cells contributes only its first, and OnChange fires
// both in Add and here.
bool TImageList::Replace(int Index, TBitmap* Image, TBitmap* Mask) {
  if (Index < 0 || Index >= Count() || !Image) return false;
  int at = Add(Image, Mask);
  if (at < 0) return false;
  FImages[Index] = std::move(FImages[at]);
  FImages.resize(at);
  Changed();
  return true;
}

const TBitmap* TImageList::Cell(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FImages[Index].get();
}

void TImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) {
  const TBitmap* cell = Cell(Index);
  if (!Canvas || !cell) return;
  if (Enabled) {
    AlphaBlendArgb(*Canvas, X, Y, *cell, Rect(0, 0, FWidth, FHeight));
    return;
  }
  // The embossed disabled look: the image's shape (opaque pixels that are not white) in the
  // highlight colour one pixel down and right, then in the shadow colour on top.
  TBitmap shape(FWidth, FHeight, pf32bit);
  auto paint = [&](TColor c) {
    c = ColorToRGB(c);
    for (int y = 0; y < FHeight; ++y) {
      const uint8_t* s = cell->ScanLine(y);
      uint8_t* d = shape.ScanLine(y);
      for (int x = 0; x < FWidth; ++x) {
        const uint8_t* p = s + x * 4;
        // A pixel counts as part of the shape when its alpha is at least 128 and it is not pure
        // white.
        bool in = p[3] >= 128 && !(p[0] == 255 && p[1] == 255 && p[2] == 255);
        d[x * 4] = static_cast<uint8_t>(GetBValue(c));
        d[x * 4 + 1] = static_cast<uint8_t>(GetGValue(c));
        d[x * 4 + 2] = static_cast<uint8_t>(GetRValue(c));
        d[x * 4 + 3] = in ? 255 : 0;
      }
    }
  };
  paint(clBtnHighlight);
  AlphaBlendArgb(*Canvas, X + 1, Y + 1, shape, Rect(0, 0, FWidth, FHeight));
  paint(clBtnShadow);
  AlphaBlendArgb(*Canvas, X, Y, shape, Rect(0, 0, FWidth, FHeight));
}

bool TImageList::GetBitmap(int Index, TBitmap* Image, TColor BkColor) const {
  const TBitmap* cell = Cell(Index);
  if (!cell || !Image) return false;
  // clNone returns the cell with its alpha intact. Any other colour flattens the cell onto a
  // 24-bit bitmap filled with that colour.
  if (BkColor == clNone) {
    Image->Assign(const_cast<TBitmap*>(cell));
    return true;
  }
  Image->SetPixelFormat(pf24bit);
  Image->SetSize(FWidth, FHeight);
  Image->Fill(BkColor);
  AlphaBlendArgb(*Image->Canvas(), 0, 0, *cell, Rect(0, 0, FWidth, FHeight));
  Image->Modified();
  return true;
}

bool TImageList::GetIcon(int Index, TIcon* Icon) const {
  const TBitmap* cell = Cell(Index);
  if (!cell || !Icon) return false;
  Icon->Assign(const_cast<TBitmap*>(cell));
  return true;
}
