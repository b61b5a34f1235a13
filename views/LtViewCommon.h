#pragma once
// What the item views (tree, list, expandable list) share: how a background
// picture covers a view, the frame colour taken from a skin image, the
// selection bar cut from the "Menu" skin, the expand box, the dotted
// separator between header cells and the wheel rule.
#include <string_view>
#include <vector>

#include "platform/gfx/Graphics.h"
#include "platform/gfx/Types.h"
#include "platform/ui/Controls.h"

class TLtControlSkinManager;
class TLtLessScrollBar;

// How a background picture fills a view. Stored by ordinal: keep the order.
enum TLtViewBackStyle { VS_Fill, VS_Stretch, VS_None };

// Paints Band of the canvas: without a picture (or an empty one) a plain
// Fill; with one, VS_Fill tiles it unscaled from Band's top-left corner,
// VS_Stretch stretches it over Band and VS_None ignores it and paints white.
void LtDrawViewBackground(TCanvas* Canvas, const TRect& Band, TGraphic* Picture,
                          TLtViewBackStyle Style, TColor Fill);

// The one-pixel frame of a view: two thirds of the way from the skin
// image's pixel (0, 6) to its pixel (1, 6); Fallback without an image.
TColor LtViewFrameColor(TLtControlSkinManager* Part, TColor Fallback);

// The selection bar: the "Menu" image's cell (3, 18)-(5, 38) stretched over R.
void LtDrawMenuSelection(TLtControlSkinManager* Menu, TCanvas* Canvas, const TRect& R);

// The 9 x 9 box before an entry with children at (X, Y): a minus, plus a
// vertical bar while collapsed.
void LtDrawExpandBox(TCanvas* Canvas, int X, int Y, bool Expanded);

// The dotted grip at the right edge of a header cell: 2 x 2 squares at
// x Right - 2 .. Right, tops at Top + 5, + 7, + 10, + 12, ... (steps of 3
// and 2 in turn), the first and every second one in Dark, the others white,
// added while the square before ends above Bottom - 2.
void LtDrawHeaderSeparator(TCanvas* Canvas, const TRect& Cell, TColor Dark);

// One line of an entry's text in R: vertically centred, placed by A, cut
// with an end ellipsis. Captions are data, never mnemonics: an '&' in a
// tool's name shows as it is.
void LtDrawCaption(TCanvas* Canvas, std::string_view Text, TRect R, TAlignment A);

// The two bars a view scrolls with, owned and parented by Host and hidden:
// vertical (16 wide, aligned right) and horizontal (16 high, aligned
// bottom), both reporting to OnChange.
void LtCreateViewBars(TWinControl* Host, const TNotifyEvent& OnChange, TLtLessScrollBar*& Vert,
                      TLtLessScrollBar*& Horz);

// The wheel over a view whose rows follow Bar: towards the user (Delta < 0)
// one row down, or to the bar's end when the last page already shows;
// away one row up. Nothing when Count rows already fit and the bar may show
// (Style allows a vertical bar but it is hidden). True when it was taken.
bool LtWheelScroll(TLtLessScrollBar* Bar, TScrollStyle Style, int Delta, int Count, int TopIndex,
                   int PageCount);

// Bar and page: when Count rows overflow a page of PageCount, Bar takes the
// range (0, Count - 1, its position, PageCount) and shows at Host's right
// edge if Style allows a vertical bar. It is configured even while it must
// stay hidden, because keys and the wheel still scroll it then. When every
// row fits it goes back to 0 and hides. Returns the row at the top.
int LtSyncViewBar(TLtLessScrollBar* Bar, TWinControl* Host, TScrollStyle Style, int Count,
                  int PageCount);

// The entry a press or a drag at P selects in rows laid out from TopIndex:
// past the boundary row (row min(PageCount, Count) - 1) one row further
// down and the page's last entry while Bar shows, else BelowWithoutBar;
// above row 0 one row up and the entry before Current while Bar shows, else
// Current; inside a row that row's entry; anywhere else Current. TopIndex is
// read after Bar moved (the host's OnChange keeps it). Not limited to Count.
int LtPickRow(const std::vector<TRect>& Rows, TLtLessScrollBar* Bar, TPoint P, int Count,
              int PageCount, const int& TopIndex, int Current, int BelowWithoutBar);
