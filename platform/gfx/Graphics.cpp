// Colours, pens, brushes, fonts, the graphic base class and the picture with its format registry.
#include "platform/gfx/Graphics.h"

#include <map>

#include "platform/base/SysUtils.h"

// --- colours -------------------------------------------------------------------------------------

namespace {

// A light, modern desktop scheme. Fixed so that every run renders the same pixels.
constexpr TColor kSysColors[31] = {
    RGB(200, 200, 200),  // 0 scroll bar
    RGB(0, 0, 0),        // 1 background (desktop)
    RGB(153, 180, 209),  // 2 active caption
    RGB(191, 205, 219),  // 3 inactive caption
    RGB(240, 240, 240),  // 4 menu
    RGB(255, 255, 255),  // 5 window
    RGB(100, 100, 100),  // 6 window frame
    RGB(0, 0, 0),        // 7 menu text
    RGB(0, 0, 0),        // 8 window text
    RGB(0, 0, 0),        // 9 caption text
    RGB(180, 180, 180),  // 10 active border
    RGB(244, 247, 252),  // 11 inactive border
    RGB(171, 171, 171),  // 12 app workspace
    RGB(0, 120, 215),    // 13 highlight
    RGB(255, 255, 255),  // 14 highlight text
    RGB(240, 240, 240),  // 15 button face
    RGB(160, 160, 160),  // 16 button shadow
    RGB(109, 109, 109),  // 17 grey text
    RGB(0, 0, 0),        // 18 button text
    RGB(0, 0, 0),        // 19 inactive caption text
    RGB(255, 255, 255),  // 20 button highlight
    RGB(105, 105, 105),  // 21 3D dark shadow
    RGB(227, 227, 227),  // 22 3D light
    RGB(0, 0, 0),        // 23 info text
    RGB(255, 255, 225),  // 24 info background
    RGB(0, 0, 0),        // 25 (unused)
    RGB(0, 102, 204),    // 26 hot light
    RGB(185, 209, 234),  // 27 gradient active caption
    RGB(215, 228, 242),  // 28 gradient inactive caption
    RGB(51, 153, 255),   // 29 menu highlight
    RGB(240, 240, 240),  // 30 menu bar
};

}  // namespace

// Indexes 0 to 30 read the fixed table; any other index gives clBlack, and index 25 holds black
// too.
TColor GetSysColor(int index) {
  if (index < 0 || index > 30) return clBlack;
  return kSysColors[index];
}

TColor ColorToRGB(TColor c) {
  // A negative value has the clSystemColor bit set, and its low byte is the table index: clBtnFace
  // (0x8000000F) gives index 15, RGB(240, 240, 240).
  if (c < 0) return GetSysColor(c & 0xFF);
  if (c == clNone) return clWhite;
  if (c == clDefault) return clBlack;
  // Masking drops any high byte, so 0x02FF0000 gives 0xFF0000.
  return c & 0xFFFFFF;
}

// --- pens, brushes, fonts ------------------------------------------------------------------------

void TGraphicsObject::Changed() {
  // Listeners are optional; with OnChange unset a change is silent.
  if (OnChange) OnChange(this);
}

void TPen::SetColor(TColor v) {
  if (v == FColor) return;
  FColor = v;
  Changed();
}
void TPen::SetWidth(int v) {
  // Widths below 1 are raised to 1, so SetWidth(0) on a width-1 pen fires no change.
  if (v < 1) v = 1;
  if (v == FWidth) return;
  FWidth = v;
  Changed();
}
void TPen::SetStyle(TPenStyle v) {
  if (v == FStyle) return;
  FStyle = v;
  Changed();
}
void TPen::SetMode(TPenMode v) {
  if (v == FMode) return;
  FMode = v;
  Changed();
}
void TPen::Assign(TPersistent* Source) {
  // Assigning a pen to itself returns without firing OnChange; a source that is not a pen goes to
  // the base class.
  if (auto* p = dynamic_cast<TPen*>(Source)) {
    if (p == this) return;
    FColor = p->FColor;
    FWidth = p->FWidth;
    FStyle = p->FStyle;
    FMode = p->FMode;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

void TBrush::SetColor(TColor v) {
  // Giving a clear brush a colour makes it solid again, as the classic class does.
  if (v == FColor && FStyle != bsClear) return;
  FColor = v;
  // Proceeds even when the colour is unchanged, because a clear brush still has to become solid
  // and report the change.
  if (FStyle == bsClear) FStyle = bsSolid;
  Changed();
}
void TBrush::SetStyle(TBrushStyle v) {
  if (v == FStyle) return;
  FStyle = v;
  Changed();
}
void TBrush::Assign(TPersistent* Source) {
  if (auto* b = dynamic_cast<TBrush*>(Source)) {
    if (b == this) return;
    FColor = b->FColor;
    FStyle = b->FStyle;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

void TFont::SetName(std::string_view v) {
  // An empty name is ignored, so a font always keeps a face name.
  if (v.empty() || v == FName) return;
  FName = std::string(v);
  Changed();
}
void TFont::SetHeight(int v) {
  if (v == FHeight) return;
  FHeight = v;
  Changed();
}
int TFont::Size() const {
  // Converts pixels to points at 96 dpi; the default height of -11 gives -MulDiv(-11, 72, 96),
  // about 8 points.
  return -MulDiv(FHeight, 72, PixelsPerInch);
}
void TFont::SetSize(int points) {
  // The negative result selects a character height, not a cell height.
  SetHeight(-MulDiv(points, PixelsPerInch, 72));
}
void TFont::SetStyle(TFontStyles v) {
  if (v == FStyle) return;
  FStyle = v;
  Changed();
}
void TFont::SetColor(TColor v) {
  if (v == FColor) return;
  FColor = v;
  Changed();
}
void TFont::SetCharset(TFontCharset v) {
  if (v == FCharset) return;
  FCharset = v;
  Changed();
}
void TFont::SetPitch(TFontPitch v) {
  if (v == FPitch) return;
  FPitch = v;
  Changed();
}
void TFont::Assign(TPersistent* Source) {
  if (auto* f = dynamic_cast<TFont*>(Source)) {
    if (f == this) return;
    FName = f->FName;
    FHeight = f->FHeight;
    FStyle = f->FStyle;
    FColor = f->FColor;
    FCharset = f->FCharset;
    FPitch = f->FPitch;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}
bool TFont::SameFace(const TFont& o) const {
  // Colour is left out, so fonts that differ only in colour share one cached face.
  return FName == o.FName && FHeight == o.FHeight && FStyle == o.FStyle && FCharset == o.FCharset &&
         FPitch == o.FPitch;
}

// --- graphic -------------------------------------------------------------------------------------

void TGraphic::SetTransparent(bool v) {
  if (v == FTransparent) return;
  FTransparent = v;
  Changed();
}

void TGraphic::Changed() {
  if (OnChange) OnChange(this);
}

void TGraphic::LoadFromFile(const std::string& FileName) {
  TFileStream s(FileName, fmOpenRead);
  LoadFromStream(s);
}

void TGraphic::SaveToFile(const std::string& FileName) {
  // Written to memory first so that a failing encoder never leaves a truncated file.
  TMemoryStream m;
  SaveToStream(m);
  m.SaveToFile(FileName);
}

void TGraphic::GetArgb(TBitmap& Dest) {
  // The black fill is needed because the drawing leaves alpha 0 in pf32bit surfaces; an empty
  // graphic returns here with the cleared bitmap.
  Dest.SetPixelFormat(pf32bit);
  Dest.SetSize(Width(), Height());
  Dest.Fill(clBlack);
  if (Empty()) return;
  TCanvas* c = Dest.Canvas();
  Draw(c, Rect(0, 0, Width(), Height()));
  for (int y = 0; y < Dest.Height(); ++y) {
    uint8_t* p = Dest.ScanLine(y);
    // Byte 3 of each 4-byte pixel is alpha, forced to 255 so the drawn pixels count as opaque.
    for (int x = 0; x < Dest.Width(); ++x) p[x * 4 + 3] = 255;
  }
}

// --- picture and registry ------------------------------------------------------------------------

namespace {

struct FormatEntry {
  std::string Extension;  // lower case, no dot
  std::string Description;
  std::string ClassName;
  TGraphicFactory Factory;
};

std::vector<FormatEntry>& Registry() {
  // The function-local static is built once on first use and seeds bmp and ico; entry order is the
  // order GraphicFilter lists them.
  static std::vector<FormatEntry> formats = [] {
    std::vector<FormatEntry> f;
    f.push_back(
        {"bmp", "Bitmaps", "TBitmap", [] { return std::unique_ptr<TGraphic>(new TBitmap()); }});
    f.push_back({"ico", "Icons", "TIcon", [] { return std::unique_ptr<TGraphic>(new TIcon()); }});
    return f;
  }();
  return formats;
}

std::string NormalizeExt(std::string_view ext) {
  // Only one leading dot is stripped and the rest is lower-cased: ".PNG" gives "png".
  if (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
  return LowerCase(ext);
}

}  // namespace

void TPicture::RegisterFileFormat(std::string_view Extension, std::string_view Description,
                                  TGraphicFactory Factory, std::string_view ClassName) {
  std::string ext = NormalizeExt(Extension);
  auto& reg = Registry();
  for (auto& e : reg) {
    // Replacing in place keeps the entry's position in the filter string.
    if (e.Extension == ext) {
      e.Description = std::string(Description);
      e.ClassName = std::string(ClassName);
      e.Factory = std::move(Factory);
      return;
    }
  }
  reg.push_back({ext, std::string(Description), std::string(ClassName), std::move(Factory)});
}

void TPicture::UnregisterFileFormat(std::string_view Extension) {
  std::string ext = NormalizeExt(Extension);
  auto& reg = Registry();
  // Removes every entry with that extension; an unknown extension leaves the registry unchanged.
  std::erase_if(reg, [&](const FormatEntry& e) { return e.Extension == ext; });
}

std::unique_ptr<TGraphic> TPicture::CreateGraphicForExtension(std::string_view Extension) {
  std::string ext = NormalizeExt(Extension);
  // Entries without a factory are skipped, and nullptr comes back when no usable entry matches.
  for (auto& e : Registry())
    if (e.Extension == ext && e.Factory) return e.Factory();
  return nullptr;
}

std::unique_ptr<TGraphic> TPicture::CreateGraphicForClassName(std::string_view ClassName) {
  for (auto& e : Registry())
    if (!e.ClassName.empty() && SameText(e.ClassName, ClassName) && e.Factory) return e.Factory();
  return nullptr;
}

bool TPicture::IsRegisteredExtension(std::string_view Extension) {
  std::string ext = NormalizeExt(Extension);
  for (auto& e : Registry())
    if (e.Extension == ext) return true;
  return false;
}

std::string TPicture::GraphicFilter() {
  std::string out;
  for (auto& e : Registry()) {
    if (!out.empty()) out += '|';
    // With the two built-in entries this gives "Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico".
    out += e.Description + " (*." + e.Extension + ")|*." + e.Extension;
  }
  return out;
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed(TObject*) {
  if (OnChange) OnChange(this);
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> Value) {
  // The previous graphic is destroyed here.
  FGraphic = std::move(Value);
  // Routing the graphic's OnChange to Changed lets edits to the owned graphic reach the picture's
  // listeners.
  if (FGraphic) FGraphic->OnChange = [this](TObject* s) { Changed(s); };
  // Fires even when the picture becomes empty.
  Changed(this);
}

void TPicture::SetGraphic(TGraphic* Value) {
  if (!Value) {
    SetGraphic(std::unique_ptr<TGraphic>());
    return;
  }
  // Setting the picture's own graphic does nothing and fires no event.
  if (Value == FGraphic.get()) return;
  // The copy goes through the registry, so a graphic whose ClassName is not registered cannot be
  // copied and raises EInvalidGraphic.
  std::unique_ptr<TGraphic> copy = CreateGraphicForClassName(Value->ClassName());
  if (!copy) throw EInvalidGraphic("Cannot copy a graphic of class " + Value->ClassName());
  copy->Assign(Value);
  SetGraphic(std::move(copy));
}

TBitmap* TPicture::Bitmap() {
  auto* b = dynamic_cast<TBitmap*>(FGraphic.get());
  // Any graphic of another class is destroyed and replaced by an empty bitmap; the returned
  // pointer stays owned by the picture.
  if (!b) {
    auto nb = std::make_unique<TBitmap>();
    b = nb.get();
    SetGraphic(std::unique_ptr<TGraphic>(std::move(nb)));
  }
  return b;
}

TIcon* TPicture::Icon() {
  auto* i = dynamic_cast<TIcon*>(FGraphic.get());
  // Same replacement rule as Bitmap(), with an empty icon.
  if (!i) {
    auto ni = std::make_unique<TIcon>();
    i = ni.get();
    SetGraphic(std::unique_ptr<TGraphic>(std::move(ni)));
  }
  return i;
}

int TPicture::Width() const {
  return FGraphic ? FGraphic->Width() : 0;
}
int TPicture::Height() const {
  return FGraphic ? FGraphic->Height() : 0;
}

void TPicture::LoadFromFile(const std::string& FileName) {
  std::string ext = ExtractFileExt(FileName);
  std::unique_ptr<TGraphic> g = CreateGraphicForExtension(ext);
  // The message quotes the extension as ExtractFileExt returned it.
  if (!g) throw EInvalidGraphic("Unknown picture file extension (" + ext + ")");
  // The file is loaded into the new graphic before SetGraphic, so a load that raises leaves the
  // current graphic in place.
  g->LoadFromFile(FileName);
  SetGraphic(std::move(g));
}

void TPicture::SaveToFile(const std::string& FileName) {
  // An empty picture writes no file.
  if (FGraphic) FGraphic->SaveToFile(FileName);
}

void TPicture::Assign(TPersistent* Source) {
  // A null source empties the picture.
  if (!Source) {
    SetGraphic(std::unique_ptr<TGraphic>());
    return;
  }
  if (auto* p = dynamic_cast<TPicture*>(Source)) {
    if (p == this) return;
    // A source picture without a graphic passes nullptr, which empties this picture as well.
    SetGraphic(p->Graphic());
    return;
  }
  if (auto* g = dynamic_cast<TGraphic*>(Source)) {
    // A bare graphic is copied by class name, as SetGraphic(TGraphic*) does.
    SetGraphic(g);
    return;
  }
  TPersistent::Assign(Source);
}

void TPicture::AssignTo(TPersistent* Dest) {
  // Only a TGraphic destination takes the picture's graphic; an empty picture or any other
  // destination goes to the base class.
  if (FGraphic && dynamic_cast<TGraphic*>(Dest)) {
    Dest->Assign(FGraphic.get());
    return;
  }
  TPersistent::AssignTo(Dest);
}
