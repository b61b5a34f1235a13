#pragma once
// Colours, pens, brushes, fonts, pixel surfaces (TBitmap), the canvas that draws on them, the
// graphic/picture family with its file-format registry, and icons.
//
// Pixel surfaces are top-down: row 0 is the top row. A pf24bit row holds B,G,R triples padded to a
// multiple of 4 bytes; a pf32bit row holds B,G,R,A quads. Drawing operations (fills, lines, pixels)
// write the colour and leave 0 in the alpha byte of pf32bit surfaces, as a classic device context
// does; 32-bit to 32-bit copies carry the alpha byte along.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Classes.h"
#include "platform/gfx/Regions.h"
#include "platform/gfx/Types.h"

class TCanvas;
class TBitmap;
class TIcon;
using HDC = TCanvas*;

// --- colours -------------------------------------------------------------------------------------

using TColor = int32_t;
using COLORREF = uint32_t;

constexpr TColor RGB(int r, int g, int b) {
  return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(TColor c) {
  return c & 0xFF;
}
constexpr int GetGValue(TColor c) {
  return (c >> 8) & 0xFF;
}
constexpr int GetBValue(TColor c) {
  return (c >> 16) & 0xFF;
}

constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clActiveBorder = clSystemColor | 10;
constexpr TColor clInactiveBorder = clSystemColor | 11;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;
constexpr TColor clHotLight = clSystemColor | 26;
constexpr TColor clGradientActiveCaption = clSystemColor | 27;
constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
constexpr TColor clMenuHighlight = clSystemColor | 29;
constexpr TColor clMenuBar = clSystemColor | 30;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// Plain RGB for any colour: system colours come from a fixed light table, plain colours lose any
// high byte. clNone gives white and clDefault black, as a device context would draw them.
TColor ColorToRGB(TColor c);
// The fixed system colour table (index 0..30); used by ColorToRGB and GetSysColor.
TColor GetSysColor(int index);

// --- pens, brushes, fonts ----------------------------------------------------------------------

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// pmCopy draws the pen colour; the others combine it with the target (pmNot inverts the target).
enum TPenMode { pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmXor, pmNotXor };
enum TBrushStyle {
  bsSolid,
  bsClear,
  bsHorizontal,
  bsVertical,
  bsFDiagonal,
  bsBDiagonal,
  bsCross,
  bsDiagCross
};

class TGraphicsObject : public TPersistent {
 public:
  TNotifyEvent OnChange;

 protected:
  void Changed();
};

class TPen : public TGraphicsObject {
 public:
  TColor Color() const { return FColor; }
  void SetColor(TColor v);
  int Width() const { return FWidth; }
  void SetWidth(int v);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle v);
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode v);
  void Assign(TPersistent* Source) override;

 private:
  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = psSolid;
  TPenMode FMode = pmCopy;
};

// Solid or clear. Hatch styles fill like bsSolid (nothing in the program uses hatches).
class TBrush : public TGraphicsObject {
 public:
  TColor Color() const { return FColor; }
  void SetColor(TColor v);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle v);
  void Assign(TPersistent* Source) override;

 private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
};

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = uint8_t;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset GB2312_CHARSET = 134;

// A set of TFontStyle values: TFontStyles{fsBold, fsUnderline}, s.Contains(fsBold), s + fsItalic.
class TFontStyles {
 public:
  constexpr TFontStyles() = default;
  constexpr TFontStyles(std::initializer_list<TFontStyle> l) {
    for (TFontStyle s : l) FBits |= Bit(s);
  }
  constexpr bool Contains(TFontStyle s) const { return (FBits & Bit(s)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TFontStyles operator+(TFontStyle s) const { return FromBits(FBits | Bit(s)); }
  constexpr TFontStyles operator-(TFontStyle s) const { return FromBits(FBits & ~Bit(s)); }
  constexpr TFontStyles operator+(TFontStyles o) const { return FromBits(FBits | o.FBits); }
  constexpr TFontStyles operator-(TFontStyles o) const { return FromBits(FBits & ~o.FBits); }
  constexpr TFontStyles operator*(TFontStyles o) const { return FromBits(FBits & o.FBits); }
  constexpr unsigned Bits() const { return FBits; }
  static constexpr TFontStyles FromBits(unsigned b) {
    TFontStyles r;
    r.FBits = b & 0xF;
    return r;
  }
  friend constexpr bool operator==(TFontStyles a, TFontStyles b) { return a.FBits == b.FBits; }

 private:
  static constexpr unsigned Bit(TFontStyle s) { return 1u << static_cast<unsigned>(s); }
  unsigned FBits = 0;
};

// Height < 0 is the character height in pixels (what the program's forms give: Tahoma -11 is an
// 11-pixel character height); Height > 0 is the cell height. Size is points at 96 pixels per inch.
class TFont : public TGraphicsObject {
 public:
  static constexpr int PixelsPerInch = 96;
  const std::string& Name() const { return FName; }
  void SetName(std::string_view v);
  int Height() const { return FHeight; }
  void SetHeight(int v);
  int Size() const;
  void SetSize(int points);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles v);
  TColor Color() const { return FColor; }
  void SetColor(TColor v);
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset v);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch v);
  void Assign(TPersistent* Source) override;
  // Same face, height, style, charset and pitch (colour not compared): the text engine caches by
  // it.
  bool SameFace(const TFont& o) const;

 private:
  std::string FName = "Tahoma";
  int FHeight = -11;
  TFontStyles FStyle;
  TColor FColor = clWindowText;
  TFontCharset FCharset = DEFAULT_CHARSET;
  TFontPitch FPitch = fpDefault;
};

// --- graphics and pictures ---------------------------------------------------------------------

enum TPixelFormat {
  pfDevice,
  pf1bit,
  pf4bit,
  pf8bit,
  pf15bit,
  pf16bit,
  pf24bit,
  pf32bit,
  pfCustom
};
enum TTransparentMode { tmAuto, tmFixed };

class TGraphic : public TPersistent {
 public:
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetWidth(int v) = 0;
  virtual void SetHeight(int v) = 0;
  virtual bool Empty() const { return Width() == 0 || Height() == 0; }
  bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool v);
  // Draws the graphic into Rect of the canvas (stretched when the sizes differ).
  virtual void Draw(TCanvas* ACanvas, const TRect& Rect) = 0;
  // Loading a broken stream raises EInvalidGraphic and leaves the graphic empty.
  virtual void LoadFromStream(TStream& Stream) = 0;
  virtual void SaveToStream(TStream& Stream) = 0;
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName);
  // The pixels as straight (not premultiplied) alpha in a pf32bit bitmap of the graphic's size.
  // The default draws the graphic onto black and makes it opaque; graphics with an alpha channel
  // override it (icons use it to take PNG-compressed entries).
  virtual void GetArgb(TBitmap& Dest);
  // Short type name used by form streams ("TBitmap", "TIcon", or a registered class name).
  virtual std::string ClassName() const = 0;

  TNotifyEvent OnChange;

 protected:
  virtual void Changed();
  bool FTransparent = false;
};

LT_DECLARE_EXCEPTION(EInvalidGraphic, Exception)
LT_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception)

using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

class TPicture : public TPersistent {
 public:
  TPicture();
  ~TPicture() override;

  TGraphic* Graphic() const { return FGraphic.get(); }
  // Takes a copy of Value (a new graphic of the same class, Assigned); nullptr empties the picture.
  void SetGraphic(TGraphic* Value);
  // Takes ownership of Value.
  void SetGraphic(std::unique_ptr<TGraphic> Value);
  // The graphic as a bitmap; replaces any other graphic with an empty bitmap, as the classic class
  // does.
  TBitmap* Bitmap();
  TIcon* Icon();
  int Width() const;
  int Height() const;
  // Picks the graphic class by the file extension (case-insensitive). Unknown extensions raise
  // EInvalidGraphic; broken files raise EInvalidGraphic too.
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName);
  void Assign(TPersistent* Source) override;

  // The file-format registry. Extensions are given without the dot and compared case-insensitively;
  // ClassName lets form streams name the class ("TLtPngImage"). A later registration of the same
  // extension replaces the earlier one.
  static void RegisterFileFormat(std::string_view Extension, std::string_view Description,
                                 TGraphicFactory Factory, std::string_view ClassName = {});
  static void UnregisterFileFormat(std::string_view Extension);
  static std::unique_ptr<TGraphic> CreateGraphicForExtension(std::string_view Extension);
  static std::unique_ptr<TGraphic> CreateGraphicForClassName(std::string_view ClassName);
  static bool IsRegisteredExtension(std::string_view Extension);
  // "Description (*.ext)|*.ext|..." for file choosers.
  static std::string GraphicFilter();

  TNotifyEvent OnChange;

 protected:
  void AssignTo(TPersistent* Dest) override;

 private:
  void Changed(TObject* Sender);
  std::unique_ptr<TGraphic> FGraphic;
};

// --- bitmaps -------------------------------------------------------------------------------------

class TBitmap : public TGraphic {
 public:
  TBitmap();
  TBitmap(int AWidth, int AHeight, TPixelFormat APixelFormat = pf24bit);
  ~TBitmap() override;

  // Sizes and coordinates of every drawing call are logical pixels; a scaled bitmap stores
  // DeviceWidth() x DeviceHeight() pixels, and ScanLine, Bits and RowStride address those.
  int Width() const override { return FLogicalWidth; }
  int Height() const override { return FLogicalHeight; }
  void SetWidth(int v) override { SetSize(v, FLogicalHeight); }
  void SetHeight(int v) override { SetSize(FLogicalWidth, v); }
  // Keeps the overlapping top-left content; new pixels are black (alpha 0).
  void SetSize(int AWidth, int AHeight);
  // Device pixels per logical pixel (1 for images; the display scale for screen buffers).
  // Changing it keeps the logical size and clears the pixels.
  double Scale() const { return FScale; }
  void SetScale(double AScale);
  int DeviceWidth() const { return FWidth; }
  int DeviceHeight() const { return FHeight; }
  TPixelFormat PixelFormat() const { return FPixelFormat; }
  // Converts the pixels. Only pf24bit and pf32bit are storage formats: anything else is stored as
  // pf24bit. 24 -> 32 leaves alpha 0; 32 -> 24 drops alpha.
  void SetPixelFormat(TPixelFormat v);
  int BytesPerPixel() const { return FPixelFormat == pf32bit ? 4 : 3; }
  int RowStride() const { return FStride; }
  uint8_t* ScanLine(int Row);
  const uint8_t* ScanLine(int Row) const;
  uint8_t* Bits() { return FPixels.data(); }
  const uint8_t* Bits() const { return FPixels.data(); }

  // The canvas that draws on this bitmap; owned by the bitmap.
  TCanvas* Canvas();
  bool HasCanvas() const { return FCanvas != nullptr; }
  // Drops the canvas: the next Canvas() starts from the default pen, brush, font, origins and
  // clip, as on a new bitmap.
  void ResetCanvas() { FCanvas.reset(); }

  // Colour at logical (x, y) as a TColor (alpha dropped); clBlack outside. SetPixel ignores points
  // outside and fills the whole device block of a scaled bitmap.
  TColor GetPixel(int x, int y) const;
  void SetPixel(int x, int y, TColor c);
  // Fills every pixel (alpha 0 for pf32bit).
  void Fill(TColor c);

  TTransparentMode TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(TTransparentMode v);
  // tmAuto: the colour of the bottom-left pixel (clDefault when empty); tmFixed: the colour set.
  TColor TransparentColor() const;
  void SetTransparentColor(TColor v);  // switches to tmFixed (clDefault switches back to tmAuto)

  void Draw(TCanvas* ACanvas, const TRect& Rect) override;
  // BMP files (with the 14-byte file header): 1, 4, 8, 24 and 32 bits per pixel, bottom-up
  // or top-down, core/info/V4/V5 headers, BI_RGB and BI_BITFIELDS. 32-bit files keep their alpha
  // and load as pf32bit; everything else as pf24bit.
  void LoadFromStream(TStream& Stream) override;
  // Writes a bottom-up BITMAPINFOHEADER file of the current format (24 or 32 bits).
  void SaveToStream(TStream& Stream) override;
  // A DIB as stored in resources: a BITMAPINFOHEADER (or later) followed by the colour table and
  // the bits, without the file header. Returns false (bitmap unchanged) when the data is not one.
  bool LoadFromDib(const uint8_t* Data, size_t Size);
  // Either a BMP file or a bare DIB.
  bool LoadFromBmpData(const uint8_t* Data, size_t Size);
  void GetArgb(TBitmap& Dest) override;
  void Assign(TPersistent* Source) override;
  void Assign(const TBitmap& Source);  // a copy of its pixels and transparency
  std::string ClassName() const override { return "TBitmap"; }

  // Mutations through ScanLine are not noticed; call Modified() to fire OnChange.
  void Modified() { Changed(); }

 private:
  void Allocate(int w, int h, TPixelFormat pf, bool keep);

  int FWidth = 0;  // device pixels
  int FHeight = 0;
  int FLogicalWidth = 0;
  int FLogicalHeight = 0;
  double FScale = 1.0;
  int FStride = 0;
  TPixelFormat FPixelFormat = pf24bit;
  std::vector<uint8_t> FPixels;
  std::unique_ptr<TCanvas> FCanvas;
  TTransparentMode FTransparentMode = tmAuto;
  TColor FTransparentColor = clDefault;
};

// --- icons ---------------------------------------------------------------------------------------

// One or more ARGB images (straight alpha, pf32bit bitmaps). The current image is the one whose
// size was last selected (SetSize) or the largest loaded; Draw picks the image whose size matches
// the target rectangle when there is one and alpha-blends it.
class TIcon : public TGraphic {
 public:
  TIcon();
  ~TIcon() override;

  int Width() const override;
  int Height() const override;
  void SetWidth(int v) override { SetSize(v, Height()); }
  void SetHeight(int v) override { SetSize(Width(), v); }
  // Selects the image of that size, creating a fully transparent one when there is none.
  void SetSize(int AWidth, int AHeight);
  bool Empty() const override { return FImages.empty(); }
  int ImageCount() const { return static_cast<int>(FImages.size()); }
  const TBitmap* ImageAt(int Index) const { return FImages.at(static_cast<size_t>(Index)).get(); }
  // The current image (pf32bit, B,G,R,A straight alpha); nullptr when empty. Write pixels through
  // its ScanLine (or SetArgb) to draw the icon; call Modified() afterwards.
  TBitmap* Image();
  const TBitmap* Image() const;
  TBitmap* ImageOfSize(int AWidth, int AHeight);  // nullptr when there is none
  // Pixel access on the current image as 0xAARRGGBB.
  uint32_t GetArgbPixel(int x, int y) const;
  void SetArgbPixel(int x, int y, uint32_t argb);
  // Adds or replaces the image of Source's size with Source's ARGB pixels.
  void AddImage(const TBitmap& Source);
  void Clear();
  void Modified() { Changed(); }

  void Draw(TCanvas* ACanvas, const TRect& Rect) override;
  // Drawing an icon changes nothing in it, so a const icon can be drawn too.
  void DrawTo(TCanvas& ACanvas, const TRect& Rect) const;
  // .ico files: 32-bit BGRA entries, 24/8/4/1-bit entries with an AND mask, PNG-compressed entries
  // (through the "png" graphic of the registry, when one is registered).
  void LoadFromStream(TStream& Stream) override;
  // Writes every image as a 32-bit entry with an AND mask.
  void SaveToStream(TStream& Stream) override;
  void GetArgb(TBitmap& Dest) override;
  void Assign(TPersistent* Source) override;
  void Assign(const TIcon& Source);  // copies every image
  std::string ClassName() const override { return "TIcon"; }

 private:
  std::vector<std::unique_ptr<TBitmap>> FImages;
  int FCurrent = -1;
};

// Alpha-blends a straight-alpha pf32bit source rectangle onto the canvas at (x, y), honouring the
// canvas origin and clip. Opacity 0..255 scales the source alpha.
void AlphaBlendArgb(TCanvas& Canvas, int x, int y, const TBitmap& Source, const TRect& SrcRect,
                    int Opacity = 255);

// --- the canvas ----------------------------------------------------------------------------------

// Copy modes for CopyRect / Draw (the raster operation codes of BitBlt).
enum : DWORD {
  SRCCOPY = 0x00CC0020,
  SRCPAINT = 0x00EE0086,     // dst | src
  SRCAND = 0x008800C6,       // dst & src
  SRCINVERT = 0x00660046,    // dst ^ src
  SRCERASE = 0x00440328,     // src & ~dst
  NOTSRCCOPY = 0x00330008,   // ~src
  NOTSRCERASE = 0x001100A6,  // ~(src | dst)
  DSTINVERT = 0x00550009,    // ~dst
  BLACKNESS = 0x00000042,
  WHITENESS = 0x00FF0062,
};
using TCopyMode = DWORD;
constexpr TCopyMode cmSrcCopy = SRCCOPY;
constexpr TCopyMode cmSrcPaint = SRCPAINT;
constexpr TCopyMode cmSrcAnd = SRCAND;
constexpr TCopyMode cmSrcInvert = SRCINVERT;
constexpr TCopyMode cmBlackness = BLACKNESS;
constexpr TCopyMode cmWhiteness = WHITENESS;

// Stretch modes.
enum : int {
  BLACKONWHITE = 1,
  WHITEONBLACK = 2,
  COLORONCOLOR = 3,
  HALFTONE = 4,
  STRETCH_DELETESCANS = COLORONCOLOR
};

// A canvas draws on a pixel surface (a TBitmap: its own, or a window's pf32bit back buffer).
//
// Coordinates: drawing calls take logical coordinates; device pixel = logical + Origin(), where
// Origin() = ViewportOrg - WindowOrg. The effective clip (Clip()) is in device pixels: the target
// bounds, intersected with the system clip (the window layer's paint region) and the selected clip
// region. Everything is clipped to it.
class TCanvas : public TPersistent {
 public:
  TCanvas();
  explicit TCanvas(TBitmap* ATarget);
  ~TCanvas() override;

  // The pixel surface; nullptr when the canvas has none (then drawing does nothing).
  TBitmap* Target() const { return FTarget; }
  // Attaches a surface. Resets the origins, the clip regions and the saved states.
  void SetTarget(TBitmap* ATarget);
  // Takes over Source's surface, origins and clip (as the system clip), keeping this canvas's
  // own pen, brush and font: how a control's canvas draws on the window layer's paint context.
  void AdoptDC(TCanvas& Source);
  HDC Handle() { return this; }
  bool HandleAllocated() const { return FTarget != nullptr; }

  TPen* Pen() { return &FPen; }
  TBrush* Brush() { return &FBrush; }
  TFont* Font() { return &FFont; }
  void SetPen(TPen* v) { FPen.Assign(v); }
  void SetBrush(TBrush* v) { FBrush.Assign(v); }
  void SetFont(TFont* v) { FFont.Assign(v); }
  TCopyMode CopyMode() const { return FCopyMode; }
  void SetCopyMode(TCopyMode v) { FCopyMode = v; }
  int StretchBltMode() const { return FStretchMode; }
  void SetStretchBltMode(int v) { FStretchMode = v; }

  // --- shapes (logical coordinates) ---
  void FillRect(const TRect& R);                   // brush; bsClear draws nothing
  void FrameRect(const TRect& R);                  // 1-pixel frame in the brush colour
  void FillSolidRect(const TRect& R, TColor C);    // plain colour, independent of the brush
  void Rectangle(int X1, int Y1, int X2, int Y2);  // pen outline inside, brush interior
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  void MoveTo(int X, int Y);
  void LineTo(int X, int Y);  // end point not drawn
  TPoint PenPos() const { return FPenPos; }
  void SetPenPos(const TPoint& P) { FPenPos = P; }
  void Polyline(const TPoint* Points, int Count);
  void Polygon(const TPoint* Points, int Count);  // brush fill (even-odd) + pen outline
  TColor Pixels(int X, int Y);                    // -1 (CLR_INVALID) outside the clip
  void SetPixels(int X, int Y, TColor C);
  // Inverts the pixels of R (a focus rectangle's cheap cousin).
  void InvertRect(const TRect& R);
  // Dotted 1-pixel frame drawn by inversion (drawing it twice removes it).
  void DrawFocusRect(const TRect& R);

  // --- images ---
  // Copies Source's SrcRect into Dest, stretched (nearest pixel), with CopyMode.
  void CopyRect(const TRect& Dest, TCanvas* Source, const TRect& SrcRect);
  void Draw(int X, int Y, TGraphic* Graphic);
  void Draw(int X, int Y, const TIcon& Icon);  // at the icon's own size
  void StretchDraw(const TRect& R, TGraphic* Graphic);

  // --- text (through the font engine) ---
  // TextOut fills the text cell with the brush first when the brush is solid, then draws the text
  // in the font colour with the top of the cell at Y. The pen position moves to the end.
  void TextOut(int X, int Y, std::string_view Text);
  // Like TextOut, clipped to R (and filling R with the brush when it is solid).
  void TextRect(const TRect& R, int X, int Y, std::string_view Text);
  TSize TextExtent(std::string_view Text);
  int TextWidth(std::string_view Text) { return TextExtent(Text).cx; }
  int TextHeight(std::string_view Text) { return TextExtent(Text).cy; }

  // --- origins ---
  TPoint WindowOrg() const { return FWindowOrg; }
  void SetWindowOrg(int X, int Y) { FWindowOrg = {X, Y}; }
  // Makes logical (0,0) land DX, DY further right/down (WindowOrg -= (DX, DY)).
  void MoveWindowOrg(int DX, int DY) {
    FWindowOrg.X -= DX;
    FWindowOrg.Y -= DY;
  }
  TPoint ViewportOrg() const { return FViewportOrg; }
  void SetViewportOrg(int X, int Y) { FViewportOrg = {X, Y}; }
  // device = logical + Origin()
  TPoint Origin() const { return FViewportOrg - FWindowOrg; }
  TPoint LogicalToDevice(const TPoint& P) const { return P + Origin(); }
  TRect LogicalToDevice(const TRect& R) const {
    TPoint o = Origin();
    return R.Offsetted(o.X, o.Y);
  }
  TRect DeviceToLogical(const TRect& R) const {
    TPoint o = Origin();
    return R.Offsetted(-o.X, -o.Y);
  }

  // --- clipping ---
  // The effective clip in device pixels (never larger than the target).
  const TRegion& Clip() const;
  // Device pixels per logical pixel of the target (1 without one).
  double Scale() const;
  // Clip() in the target's stored pixels: the same region unless the target is scaled.
  const TRegion& ScaledClip() const;
  // The clip box in logical coordinates.
  TRect ClipRect() const;
  // Selects a copy of Rgn (device coordinates) as the clip region; nullptr removes it.
  // Returns the kind of the resulting clip (NULLREGION, SIMPLEREGION, COMPLEXREGION).
  int SelectClipRgn(const TRegion* Rgn);
  // Combines the clip region with Rgn (device coordinates) by Mode (RGN_AND, RGN_OR, ...).
  int ExtSelectClipRgn(const TRegion* Rgn, int Mode);
  int IntersectClipRect(const TRect& R);  // logical
  int ExcludeClipRect(const TRect& R);    // logical
  bool HasClipRgn() const { return FHasClipRgn; }
  // The selected clip region (device coordinates); false when none is selected.
  bool GetClipRgn(TRegion& Out) const;
  // The window layer's region (device coordinates), applied under any selected clip region;
  // nullptr removes it. Drawing code never changes it.
  void SetSystemClip(const TRegion* Rgn);
  bool PtVisible(int X, int Y) const;      // logical
  bool RectVisible(const TRect& R) const;  // logical

  // --- state ---
  // Saves clip, origins, pen position, pen, brush, font, modes; returns the depth (1-based).
  int SaveDC();
  // Restores the state saved at depth Index (negative: relative, -1 = last). False if none.
  bool RestoreDC(int Index);

 private:
  struct State;
  void Invalidate() { FClipValid = FScaledClipValid = false; }
  void UpdateClip() const;
  void LineSegment(int x0, int y0, int x1, int y1);  // device coordinates, end excluded

  TBitmap* FTarget = nullptr;
  TPen FPen;
  TBrush FBrush;
  TFont FFont;
  TPoint FPenPos;
  TPoint FWindowOrg;
  TPoint FViewportOrg;
  TCopyMode FCopyMode = cmSrcCopy;
  int FStretchMode = COLORONCOLOR;
  bool FHasClipRgn = false;
  TRegion FClipRgn;  // device coordinates
  bool FHasSystemClip = false;
  TRegion FSystemClip;  // device coordinates
  mutable bool FClipValid = false;
  mutable int FClipW = -1, FClipH = -1;
  mutable TRegion FClip;  // effective
  mutable bool FScaledClipValid = false;
  mutable double FScaledClipScale = 1.0;
  mutable TRegion FScaledClip;
  std::vector<State> FSaved;
};
