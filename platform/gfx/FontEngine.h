#pragma once
// Text through FreeType and fontconfig: font lookup by family name with per-character fallback,
// a face cache and a glyph cache, measuring, and drawing one line of UTF-8 text onto a canvas.
//
// Fonts are named the way the user interface names them ("Tahoma", "宋体"); a name that is not
// installed falls back to a sans face and never fails. A character the chosen face lacks is drawn
// from another installed face that has it, so Chinese captions render in any font.
//
// Sizes follow TFont: a negative Height is the character (em) height in pixels, a positive Height
// the cell height including internal leading. The line height is the primary face's ascent plus
// descent at that size; every glyph of a line shares the primary face's baseline.
//
// Everything here is meant for the user-interface thread; a lock keeps the caches consistent if
// another thread measures text as well.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Graphics.h"
#include "platform/gfx/Types.h"

// The calls TCanvas makes for TextOut/TextWidth/TextHeight.
TSize LtMeasureText(const TFont& font, std::string_view utf8);
// Draws one line; (x, y) is the top left of the text cell in the canvas's logical coordinates.
// Honours the canvas's window origin and clip region; underline and strike-out are drawn when
// the font's style asks for them. Control characters take no room and draw nothing.
void LtDrawTextLine(TCanvas& canvas, int x, int y, std::string_view utf8, const TFont& font,
                    TColor color);
// Line height: ascent + descent of the primary face at the font's size.
int LtFontHeight(const TFont& font);

// The metrics of a font at its size, in pixels.
struct LtFontMetrics {
  int Ascent = 0;           // baseline below the cell top
  int Descent = 0;          // cell bottom below the baseline
  int Height = 0;           // Ascent + Descent
  int InternalLeading = 0;  // Height - em size
  int AveCharWidth = 0;     // width of the average lower-case letter (used for tab stops)
  int UnderlineOffset = 0;  // first underline row, counted from the baseline row downwards
  int UnderlineThickness = 1;
  int StrikeOffset = 0;  // first strike-out row, counted upwards from the baseline row
  int StrikeThickness = 1;
};

// A font resolved to faces at one pixel size and style. Instances live as long as the program and
// are shared; the glyphs they cache may be dropped between calls when the cache grows large.
class LtFontInstance;

const LtFontInstance* LtGetFontInstance(const TFont& font);
const LtFontMetrics& LtGetFontMetrics(const LtFontInstance* inst);
LtFontMetrics LtGetFontMetrics(const TFont& font);
// The advance width in pixels of one character (0 for control characters).
int LtCharAdvance(const LtFontInstance* inst, char32_t cp);
// The advance of every character of text, written to out (text.size() entries).
void LtCharAdvances(const LtFontInstance* inst, std::u32string_view text, int* out);
// Width of a run of characters.
int LtTextWidth(const LtFontInstance* inst, std::u32string_view text);
// Draws a run of characters with its cell's top left at device-independent (x, y) like
// LtDrawTextLine; underline and strike-out follow the given flags (not the font's style), so that
// callers can underline a single character.
void LtDrawChars(TCanvas& canvas, int x, int y, std::u32string_view text,
                 const LtFontInstance* inst, TColor color, bool underline, bool strikeOut);

// Introspection for tests and diagnostics.
// File of the face that draws cp in this font ("" when only the missing-glyph box is available).
std::string LtFaceFileFor(const LtFontInstance* inst, char32_t cp);
// The family name the font's primary face reports (e.g. "Tahoma", "WenQuanYi Micro Hei").
std::string LtPrimaryFamily(const LtFontInstance* inst);
// Whether bold/italic are synthesised because the primary face has no such variant.
bool LtIsSyntheticBold(const LtFontInstance* inst);
bool LtIsSyntheticItalic(const LtFontInstance* inst);
// The em size in pixels the font renders at.
int LtEmPixels(const LtFontInstance* inst);
// Glyph cache statistics: glyphs rendered so far, faces opened so far.
struct LtTextCacheStats {
  long GlyphsRendered = 0;
  long FacesOpened = 0;
  long CachedGlyphs = 0;
};
LtTextCacheStats LtGetTextCacheStats();
