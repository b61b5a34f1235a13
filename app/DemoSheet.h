#pragma once
// A sheet that exercises the canvas and the text engine: fonts and styles,
// mnemonic prefixes, ellipsis, word wrap, shapes, stretched bitmaps and a
// polygon region. It is what `lantu --demo-sheet FILE` draws, and a quick way
// to see at a glance that drawing works on a new machine.
#include "platform/gfx/Graphics.h"

constexpr int kDemoSheetWidth = 640;
constexpr int kDemoSheetHeight = 420;

// Draws the sheet onto a pf24bit bitmap of kDemoSheetWidth x kDemoSheetHeight.
void DrawDemoSheet(TBitmap& Sheet);
