#pragma once
// A list of same-sized images, each kept as a straight-alpha pf32bit cell.

#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Classes.h"
#include "platform/gfx/Graphics.h"

class TImageList : public TComponent {
 public:
  explicit TImageList(TComponent* AOwner = nullptr);
  ~TImageList() override;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // Changing the cell size clears the list.
  void SetWidth(int v);
  void SetHeight(int v);
  void SetSize(int AWidth, int AHeight);
  int Count() const { return static_cast<int>(FImages.size()); }

  // Adds Image cut into cells from left to right (an image wider than a cell holds several);
  // returns the index of the first added image, -1 when nothing was added. Mask (optional): a
  // bitmap of the same size whose non-black pixels mark transparent pixels. A pf32bit image whose
  // alpha bytes are not all 0 is taken with its alpha.
  int Add(TBitmap* Image, TBitmap* Mask = nullptr);
  // Pixels of MaskColor become transparent (clDefault: the bottom-left pixel's colour).
  int AddMasked(TBitmap* Image, TColor MaskColor);
  // The icon's image of the cell size (or the nearest one, stretched).
  int AddIcon(TIcon* Icon);
  void Delete(int Index);
  void Clear();
  // Replaces the image at Index; false when Index is out of range.
  bool Replace(int Index, TBitmap* Image, TBitmap* Mask = nullptr);

  // Enabled: alpha-blended. Disabled: the classic embossed look (the image's shape in the
  // highlight colour one pixel down-right, then in the shadow colour). Out-of-range indexes draw
  // nothing.
  void Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled = true);
  // Copies image Index into Image (pf24bit of the cell size on the background colour BkColor, or
  // the image's ARGB as pf32bit when BkColor is clNone). False when Index is out of range.
  bool GetBitmap(int Index, TBitmap* Image, TColor BkColor = clBtnFace) const;
  bool GetIcon(int Index, TIcon* Icon) const;
  // The cell's straight-alpha pixels (pf32bit), nullptr when out of range.
  const TBitmap* Cell(int Index) const;

  TColor BkColor() const { return FBkColor; }
  void SetBkColor(TColor v) { FBkColor = v; }

  TNotifyEvent OnChange;

 private:
  std::unique_ptr<TBitmap> MakeCell() const;
  // Cuts an ARGB strip into cells of the list's size; Transparent (strip coordinates) clears
  // the alpha of the pixels it names. Returns the index of the first cell added.
  int AddCells(const TBitmap& Argb, const std::function<bool(int X, int Y)>& Transparent);
  void Changed();

  int FWidth = 16;
  int FHeight = 16;
  TColor FBkColor = clNone;
  std::vector<std::unique_ptr<TBitmap>> FImages;
};
