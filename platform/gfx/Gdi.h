#pragma once
// The handle-style drawing calls (block transfers, DIB stretching, clip and origin helpers).
// An HDC is a TCanvas*; coordinates are logical coordinates of that canvas.

#include <cstdint>

#include "platform/gfx/Graphics.h"
#include "platform/gfx/Regions.h"
#include "platform/gfx/Types.h"

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

#pragma pack(push, 1)
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // > 0: bottom-up rows; < 0: top-down rows
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

struct BITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)

static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(BITMAPFILEHEADER) == 14);

// Copies a w x h block from src (xs, ys) to dst (x, y) with a raster operation (SRCCOPY, SRCAND,
// SRCPAINT, SRCINVERT, ...; BLACKNESS/WHITENESS/DSTINVERT need no source). The source may be the
// destination itself (overlapping copies are handled). Source pixels outside the source surface are
// not copied. Returns false for a null destination.
BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, DWORD rop);

// Nearest-pixel stretch: destination pixel i of the row takes source pixel
// floor((2i + 1) * ws / (2 * wd)) (the pixel whose span holds the destination pixel's centre), the
// same for rows. Negative widths or heights mirror.
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs,
                DWORD rop);
// Every mode samples the nearest pixel (HALFTONE included); the mode is only remembered.
int SetStretchBltMode(HDC dc, int mode);  // returns the previous mode

// Stretches raw DIB memory (24 or 32 bits per pixel, BI_RGB; rows padded to 4 bytes) onto dc.
// The header's height sign gives the row order. (xs, ys, ws, hs) is the source rectangle with ys
// counted from the bottom for bottom-up DIBs, as usual. Returns the number of scan lines drawn
// (hs on success), 0 on failure.
int StretchDIBits(HDC dc, int x, int y, int w, int h, int xs, int ys, int ws, int hs,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

// Like StretchBlt with SRCCOPY, leaving out source pixels whose colour equals keyColor (an RGB
// COLORREF / plain TColor).
BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs,
                    UINT keyColor);

// Pixels, in logical coordinates. GetPixel gives CLR_INVALID outside the clip.
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);

// Clip and origin helpers in the classic shape (regions in device coordinates).
int SelectClipRgn(HDC dc, HRGN rgn);
int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
// 1 and the selected region copied into rgn, 0 when none is selected, -1 on error.
int GetClipRgn(HDC dc, HRGN rgn);
// Shifts the window origin so that logical (0,0) lands (dx, dy) further on (paints children in
// their parent's coordinates).
void MoveWindowOrg(HDC dc, int dx, int dy);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int index);
