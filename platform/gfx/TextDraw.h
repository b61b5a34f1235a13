#pragma once
// Formatted text in a rectangle: alignment, word wrap, ellipses, tab expansion and the '&'
// mnemonic prefix, drawn in the canvas's font and font colour.

#include <string_view>

#include "platform/gfx/Graphics.h"
#include "platform/gfx/Types.h"

constexpr UINT DT_TOP = 0x0;
constexpr UINT DT_LEFT = 0x0;
constexpr UINT DT_CENTER = 0x1;
constexpr UINT DT_RIGHT = 0x2;
constexpr UINT DT_VCENTER = 0x4;  // single-line only, as usual
constexpr UINT DT_BOTTOM = 0x8;   // single-line only
constexpr UINT DT_WORDBREAK = 0x10;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_EXPANDTABS = 0x40;
constexpr UINT DT_NOCLIP = 0x100;
constexpr UINT DT_CALCRECT = 0x400;
constexpr UINT DT_NOPREFIX = 0x800;
constexpr UINT DT_PATH_ELLIPSIS = 0x4000;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
constexpr UINT DT_HIDEPREFIX = 0x100000;  // '&' is removed but nothing is underlined

// Draws UTF-8 text in rect with the canvas's font and font colour. Returns the height of the text;
// with DT_VCENTER or DT_BOTTOM, the offset from rect.Top to the bottom of the drawn text.
//
// - Lines end at CR LF, LF or CR unless DT_SINGLELINE (then line breaks take no room).
// - DT_WORDBREAK wraps at spaces and between Chinese characters; a single word wider than the
//   rectangle keeps its own line and overflows (clipped) rather than being cut.
// - DT_EXPANDTABS: tab stops every 8 average character widths.
// - "&&" draws "&", "&X" draws X underlined; both are measured as drawn. DT_NOPREFIX turns that
// off.
// - DT_END_ELLIPSIS shortens every line too wide for the rectangle to fit with "...";
// DT_PATH_ELLIPSIS
//   keeps the last path component and puts "..." in the middle.
// - DT_CALCRECT draws nothing: it sets rect.Right and rect.Bottom to hold the text as it would be
//   drawn (Right grows past the given width only for a word that cannot be wrapped).
// - Clipped to rect unless DT_NOCLIP. A solid canvas brush paints each line's cell first (the
//   canvas's opaque background mode); a clear brush leaves the background alone.
int DrawText(HDC dc, std::string_view text, TRect& rect, UINT format);
