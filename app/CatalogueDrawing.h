#pragma once
// How the catalogue's entries look: the tool rows and group rows of the tree
// presentation and the items of the tool lists (the bar's pages and the
// settings dialog's list). One home for the geometry and colours, so that
// every window that shows tools shows them alike.
#include <string>

#include "platform/gfx/Graphics.h"

class TLtListView;
class TLtListItem;
class TLtPngImage;

// Gradient pairs (top colour, bottom colour), painted vertically.
constexpr TColor SelectedToolColorA = RGB(253, 242, 198);
constexpr TColor SelectedToolColorB = RGB(252, 236, 175);
constexpr TColor HotToolColorA = RGB(196, 227, 248);
constexpr TColor HotToolColorB = RGB(219, 238, 251);
constexpr TColor HotGroupColorA = RGB(237, 245, 250);
constexpr TColor HotGroupColorB = RGB(255, 255, 255);

// Appended to the title of a selected tool whose program file does not exist.
extern const char* const InvalidToolMark;  // "(无效)"

// The marks of a group row: the collapsed one (5 x 9 at 0,0) and the expanded
// one (9 x 5 at 0,9) of the picture "Expand".
TRect CollapsedMarkSource();
TRect ExpandedMarkSource(int PictureWidth);

// Where a group row's mark goes in R (its row rectangle).
TRect GroupMarkRect(const TRect& R, bool Expanded);
// The x at which a tool row's icon starts: in line with the group marks.
int ToolIconLeft(const TRect& R);

// Draws a group row (level 0) into Canvas: hover gradient, the mark from
// ExpandImage (nothing when null), the title in the canvas's font.
void DrawGroupRow(TCanvas* Canvas, const TRect& R, const std::string& Title, bool Expanded,
                  bool Hot, TLtPngImage* ExpandImage);

// Draws a tool row (level 1): the selection or hover gradient, the path's
// icon (32 pixels when selected, else 16), and either two lines (title, with
// "(无效)" when not valid; path) or one line "title(path)". The title is
// black when valid and grey when not.
void DrawToolRow(TCanvas* Canvas, const TRect& R, const std::string& Title, const std::string& Path,
                 bool Selected, bool Hot, bool Valid);

// The list item handler (TDrawListItemEvent): the list's Selected item gets
// the client colour 2 pixels around DrawRect and the selection gradient; then
// the 16-pixel icon of Texts[0] at x 8 and the caption. Sets DefaultDraw to
// false. Sender must be the TLtListView that draws.
void DrawToolListItem(TObject* Sender, TLtListItem* Item, TRect DrawRect, bool& DefaultDraw);

// The bar's items: as DrawToolListItem, with the caption grey while the item is not Valid (its
// program file is missing).
void DrawCatalogueListItem(TObject* Sender, TLtListItem* Item, TRect DrawRect, bool& DefaultDraw);
