/*
 * Paints the catalogue's entries: group and tool rows of the tree presentation through
 * DrawGroupRow and DrawToolRow, and list-view items through the two handlers that share
 * DrawListRow. Callers pass a canvas and a row rectangle. The row functions fill a hover or
 * selection gradient, place a mark or a file icon, then draw one-line, vertically centred,
 * ellipsised text with a clear brush so the gradient shows through. The list handlers draw into
 * the list's own back buffer and always take the item's drawing over.
 */
#include "app/CatalogueDrawing.h"

#include "platform/gfx/TextDraw.h"
#include "platform/os/FileIcons.h"
#include "skin/GlassUtils.h"
#include "skin/LtPngImage.h"
#include "skin/LtSkinManager.h"
#include "views/LtListView.h"

const char* const InvalidToolMark = "(无效)";

namespace {

constexpr UINT kLineFlags = DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER;
constexpr int kGroupMarkSpan = 23;  // the row height the group marks are centred in

void PaintGradient(TCanvas* Canvas, const TRect& R, TColor A, TColor B) {
  GradientFill(Canvas, R, 2, 1, A, B);
}

void DrawLine(TCanvas* Canvas, TRect R, const std::string& Text) {
  DrawText(Canvas, Text, R, kLineFlags);
}

void DrawIcon(TCanvas* Canvas, const TIcon& Icon, int X, int Y) {
  // The canvas draws any graphic; drawing does not change the icon.
  Canvas->Draw(X, Y, Icon);
}

}  // namespace

TRect CollapsedMarkSource() {
  return TRect(0, 0, 5, 9);
}
TRect ExpandedMarkSource(int PictureWidth) {
  return TRect(0, 9, PictureWidth, 14);
}

TRect GroupMarkRect(const TRect& R, bool Expanded) {
  const int h = R.Bottom - R.Top;
  const int w = Expanded ? 9 : 5;
  const int ht = Expanded ? 5 : 9;
  // Example: for a 23-pixel row at R.Left 0, the collapsed 5 x 9 mark gets left (23-0-5)/2 = 9 and
  // top (23-9)/2 = 7, giving (9,7,14,16). The expanded 9 x 5 mark gets left 7 and top 9.
  const int left = R.Left + (h - R.Left - w) / 2;
  const int top = R.Top + (h - ht) / 2;
  return TRect(left, top, left + w, top + ht);
}

int ToolIconLeft(const TRect& R) {
  // With R.Left 0 this is (23-0-5)/2 = 9, the same x as a collapsed group mark in a 23-pixel row,
  // whatever the tool row's own height.
  return R.Left + (kGroupMarkSpan - R.Left - 5) / 2;
}

void DrawGroupRow(TCanvas* Canvas, const TRect& R, const std::string& Title, bool Expanded,
                  bool Hot, TLtPngImage* ExpandImage) {
  if (Hot) PaintGradient(Canvas, R, HotGroupColorA, HotGroupColorB);
  // A null or empty picture skips only the mark. The title still starts at an x equal to the row
  // height, so titles stay aligned.
  if (ExpandImage && !ExpandImage->Empty()) {
    TRect source = Expanded ? ExpandedMarkSource(ExpandImage->Width()) : CollapsedMarkSource();
    ExpandImage->DrawPartial(Canvas, source, GroupMarkRect(R, Expanded));
  }
  Canvas->Brush()->SetStyle(bsClear);
  DrawLine(Canvas, TRect(R.Bottom - R.Top, R.Top, R.Right, R.Bottom), Title);
}

void DrawToolRow(TCanvas* Canvas, const TRect& R, const std::string& Title, const std::string& Path,
                 bool Selected, bool Hot, bool Valid) {
  const int h = R.Bottom - R.Top;
  if (Selected)
    PaintGradient(Canvas, R, SelectedToolColorA, SelectedToolColorB);
  else if (Hot)
    PaintGradient(Canvas, R, HotToolColorA, HotToolColorB);

  // Selection doubles the icon and splits the text. For example, with R.Left 0 the icon starts at
  // 9 and the text at 9+32+5 = 46, with the title in R.Top+3..R.Top+23 and the path from R.Top+24
  // down. Unselected, the text starts at 9+16+5 = 30.
  const int size = Selected ? 32 : 16;
  const int iconLeft = ToolIconLeft(R);
  DrawIcon(Canvas, LtFileIcons().IconFor(Path, size), iconLeft, R.Top + (h - size) / 2);

  const int textLeft = iconLeft + size + 5;
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->Font()->SetColor(Valid ? clBlack : clGrayText);
  if (Selected) {
    const int top = R.Top + 3;
    const int bottom = top + 20;
    DrawLine(Canvas, TRect(textLeft, top, R.Right, bottom),
             Valid ? Title : Title + InvalidToolMark);
    DrawLine(Canvas, TRect(textLeft, bottom + 1, R.Right, R.Bottom), Path);
  } else {
    DrawLine(Canvas, TRect(textLeft, R.Top, R.Right, R.Bottom), Title + "(" + Path + ")");
  }
}

namespace {
void DrawListRow(TObject* Sender, TLtListItem* Item, TRect DrawRect, bool& DefaultDraw,
                 bool MarkMissing) {
  // This is set before the checks, so the list never falls back to its own drawing, even when
  // Sender is not a TLtListView or Item is null.
  DefaultDraw = false;
  auto* list = dynamic_cast<TLtListView*>(Sender);
  if (!list || !Item) return;
  // The list paints its rows into its back buffer; the handler draws there too.
  TCanvas* canvas = list->Buffer()->Canvas();
  if (list->Selected() == Item) {
    TRect around = DrawRect;
    around.Inflate(2, 2);
    canvas->FillSolidRect(around, SkinManagers.GetClientColor());
    PaintGradient(canvas, around, SelectedToolColorA, SelectedToolColorB);
  }
  // An item without sub-texts looks up the icon for an empty path.
  const std::string path = Item->Texts()->Count() > 0 ? Item->Texts()->Strings(0) : std::string();
  const TIcon& icon = LtFileIcons().IconFor(path, 16);
  const int h = DrawRect.Bottom - DrawRect.Top;
  // The icon's x is fixed at 8 whatever DrawRect.Left is, and the caption starts two pixels past
  // the icon's width.
  DrawIcon(canvas, icon, 8, DrawRect.Top + (h - icon.Height()) / 2);
  canvas->Brush()->SetStyle(bsClear);
  // The font colour is saved and restored so that greying an invalid item does not carry over to
  // the next row drawn on the shared buffer.
  const TColor color = canvas->Font()->Color();
  if (MarkMissing && !Item->Valid()) canvas->Font()->SetColor(clGrayText);
  DrawLine(canvas, TRect(8 + icon.Width() + 2, DrawRect.Top, DrawRect.Right, DrawRect.Bottom),
           Item->Caption());
  canvas->Font()->SetColor(color);
}
}  // namespace

void DrawToolListItem(TObject* Sender, TLtListItem* Item, TRect DrawRect, bool& DefaultDraw) {
  DrawListRow(Sender, Item, DrawRect, DefaultDraw, false);
}

void DrawCatalogueListItem(TObject* Sender, TLtListItem* Item, TRect DrawRect, bool& DefaultDraw) {
  DrawListRow(Sender, Item, DrawRect, DefaultDraw, true);
}
