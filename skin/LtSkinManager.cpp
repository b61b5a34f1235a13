#include "skin/LtSkinManager.h"

#include <algorithm>

#include "platform/os/Resources.h"
#include "platform/ui/Controls.h"
#include "skin/HSVLibrary.h"
#include "skin/LtCommonFuncs.h"

namespace {

// The pixel whose colour defines the skin's reference triple.
constexpr int kReferenceX = 8;
constexpr int kReferenceY = 5;

int Clamp(int v, int lo, int hi) {
  return v < lo ? lo : v > hi ? hi : v;
}

void ShiftPixel(uint8_t* px, int dH, int dS, int dV) {
  TRGBTriple t{px[0], px[1], px[2]};
  int h, s, v;
  RGBToHSV(t, h, s, v);
  HSVToRGB(Clamp(h + dH, 0, 359), Clamp(s + dS, 0, 255), Clamp(v + dV, 0, 255), t);
  px[0] = t.rgbtBlue;
  px[1] = t.rgbtGreen;
  px[2] = t.rgbtRed;
}

}  // namespace

// --- TLtControlSkinManager ------------------------------------------------------

TLtControlSkinManager::TLtControlSkinManager(std::string Name, bool IsPng)
    : FName(std::move(Name)), FIsPng(IsPng) {
  FBitmap.OnChange = [this](TObject* s) { ImageChanged(s); };
  FPng.OnChange = [this](TObject* s) { ImageChanged(s); };
}

void TLtControlSkinManager::RegisterControl(TControl* Control) {
  if (Control == nullptr || HasControl(Control)) return;
  FControls.push_back(Control);
}

void TLtControlSkinManager::UnregisterControl(TControl* Control) {
  FControls.erase(std::remove(FControls.begin(), FControls.end(), Control), FControls.end());
}

bool TLtControlSkinManager::HasControl(const TControl* Control) const {
  return std::find(FControls.begin(), FControls.end(), Control) != FControls.end();
}

void TLtControlSkinManager::EndUpdate() {
  if (FUpdateCount == 0) return;
  --FUpdateCount;
  if (FUpdateCount > 0 && FChangePending) return;
  Changed();
}

void TLtControlSkinManager::Changed() {
  if (FUpdateCount > 0) {
    FChangePending = true;
    return;
  }
  NotifyControls();
}

void TLtControlSkinManager::NotifyControls() {
  if (FUpdateCount > 0) return;
  FChangePending = false;
  // A repaint may register or unregister controls: walk a copy.
  const std::vector<TControl*> controls = FControls;
  for (TControl* c : controls) {
    if (!HasControl(c) || !c->Visible()) continue;
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
      if (w->HandleAllocated()) w->Perform(WM_SKINCHANGE, 0, 0);
    } else {
      c->Invalidate();
    }
  }
}

int TLtControlSkinManager::PartWidth() const {
  return FIsPng ? FPng.Width() : FBitmap.Width();
}

int TLtControlSkinManager::PartHeight() const {
  return FIsPng ? FPng.Height() : FBitmap.Height();
}

bool TLtControlSkinManager::PartEmpty() const {
  return FIsPng ? FPng.Empty() : FBitmap.Empty();
}

TColor TLtControlSkinManager::GetPixel(int X, int Y) {
  if (X < 0 || Y < 0 || X >= PartWidth() || Y >= PartHeight()) return clNone;
  return FIsPng ? FPng.Pixels(X, Y) : FBitmap.GetPixel(X, Y);
}

void TLtControlSkinManager::DrawPart(TCanvas* Canvas, const TRect& Source, const TRect& Dest) {
  if (Canvas == nullptr || PartEmpty()) return;
  if (FIsPng) {
    FPng.DrawPartial(Canvas, Source, Dest);
  } else {
    Canvas->CopyRect(Dest, FBitmap.Canvas(), Source);
  }
}

void TLtControlSkinManager::DrawPartKeyed(TCanvas* Canvas, const TRect& Source, bool UseImageCanvas,
                                          TColor KeyColor, const TRect& Dest) {
  if (Canvas == nullptr || PartEmpty()) return;
  if (!FIsPng) {
    TransparentCopy(Canvas, FBitmap.Canvas(), Dest, KeyColor, Source);
  } else if (UseImageCanvas) {
    TransparentCopy(Canvas, FPng.Canvas(), Dest, KeyColor, Source);
  } else {
    DrawPart(Canvas, Source, Dest);
  }
}

bool TLtControlSkinManager::LoadFromResource() {
  if (FIsPng) {
    FPng.LoadFromResourceName(FName);
    // Every PNG part carries an alpha plane, so drawing always blends.
    if (!FPng.Empty() && FPng.TransparencyMode() != ptmPartial) FPng.CreateAlpha();
    return !FPng.Empty();
  }
  if (!LtLoadBitmapResource(FBitmap, FName)) {
    FBitmap.SetSize(0, 0);
    return false;
  }
  FBitmap.SetPixelFormat(pf24bit);
  return !FBitmap.Empty();
}

void TLtControlSkinManager::ShiftHSV(int DeltaH, int DeltaS, int DeltaV) {
  if (FIsPng) {
    // Only truecolour stores hold one B, G, R triple per pixel; a part
    // shipped in another colour type is drawn as it is rather than garbled.
    const TLtPngLayerIHDR* header = FPng.Header();
    if (header == nullptr || (header->ColorType != 2 && header->ColorType != 6) ||
        header->BitDepth != 8)
      return;
  }
  const int w = PartWidth(), h = PartHeight();
  for (int y = 0; y < h; ++y) {
    // Both stores hold 3 bytes per pixel here: PNG parts are truecolour, and
    // bitmap parts were converted to 24 bits when loaded.
    uint8_t* row = FIsPng ? FPng.Scanline(y) : FBitmap.ScanLine(y);
    if (row == nullptr) continue;
    for (int x = 0; x < w; ++x) ShiftPixel(row + 3 * x, DeltaH, DeltaS, DeltaV);
  }
  if (FIsPng) {
    FPng.Modified();
  } else {
    FBitmap.Modified();
  }
}

// --- TLtSkinManagers -----------------------------------------------------------------

TLtSkinManagers::TLtSkinManagers() = default;
TLtSkinManagers::~TLtSkinManagers() = default;

TLtControlSkinManager* TLtSkinManagers::FindPart(std::string_view Name) const {
  for (const auto& [name, part] : FParts)
    if (SameText(name, Name)) return part.get();
  return nullptr;
}

TLtControlSkinManager* TLtSkinManagers::GetPart(std::string_view Name, TControl* Control) {
  TLtControlSkinManager* part = FindPart(Name);
  if (part == nullptr) {
    auto created =
        std::make_unique<TLtControlSkinManager>(std::string(Name), FConfig.IsPngPart(Name));
    if (!created->LoadFromResource()) return nullptr;
    // A part first used after a recolouring (the outlook bar a rebuild creates) must look like
    // the parts already on screen.
    if (FShifted) created->ShiftHSV(FShiftH, FShiftS, FShiftV);
    part = created.get();
    FParts.emplace_back(std::string(Name), std::move(created));
  }
  part->RegisterControl(Control);
  return part;
}

bool TLtSkinManagers::ReferencePixelHSV(int& H, int& S, int& V) {
  // The reference is a property of the shipped images, known before any window has drawn with
  // them: a first start records it in the new catalogue before the main window exists.
  TLtControlSkinManager* form = GetPart("SkinForm", nullptr);
  if (form == nullptr || form->PartEmpty()) return false;
  TColor c = form->GetPixel(kReferenceX, kReferenceY);
  if (c == clNone) return false;
  RGBToHSV(MakeRGBTriple(GetRValue(c), GetGValue(c), GetBValue(c)), H, S, V);
  return true;
}

void TLtSkinManagers::ApplyHSV(int H, int S, int V) {
  FFrameColor = -1;
  FClientColor = -1;
  if (FRefH < 0) ReferencePixelHSV(FRefH, FRefS, FRefV);
  // Without a known reference there is nothing to shift from; reloading
  // alone keeps the parts as drawn.
  const bool known = FRefH >= 0;
  const bool unchanged = !known || (H == FRefH && S == FRefS && V == FRefV);
  FShifted = !unchanged;
  FShiftH = H - FRefH, FShiftS = S - FRefS, FShiftV = V - FRefV;
  for (auto& entry : FParts) {
    TLtControlSkinManager& part = *entry.second;
    part.BeginUpdate();
    try {
      if (part.LoadFromResource() && !unchanged) part.ShiftHSV(H - FRefH, S - FRefS, V - FRefV);
    } catch (...) {
      part.EndUpdate();
      throw;
    }
    part.EndUpdate();
  }
}

void TLtSkinManagers::GetCurrentHSV(int& H, int& S, int& V) {
  FFrameColor = -1;
  FClientColor = -1;
  int h, s, v;
  if (!ReferencePixelHSV(h, s, v)) return;
  H = h, S = s, V = v;
}

TColor TLtSkinManagers::GetClientColor() {
  if (FClientColor != -1) return FClientColor;
  TLtControlSkinManager* form = GetPart("SkinForm", nullptr);
  if (form == nullptr) return ColorToRGB(clBtnFace);
  FClientColor = form->GetPixel(2, FConfig.GetTitleHeight() + 17);
  return FClientColor;
}

TColor TLtSkinManagers::GetFrameColor() {
  if (FFrameColor != -1) return FFrameColor;
  TLtControlSkinManager* menu = GetPart("Menu", nullptr);
  if (menu == nullptr) return ColorToRGB(clBtnShadow);
  FFrameColor = MixColor(menu->GetPixel(0, 6), menu->GetPixel(1, 6), 67);
  return FFrameColor;
}

void TLtSkinManagers::UnregisterEverywhere(TControl* Control) {
  for (auto& entry : FParts) entry.second->UnregisterControl(Control);
}

namespace {
// Built on first use, so that it exists before any form of any unit's
// start-up code asks for it, and lives until exit.
TLtSkinManagers& GlobalSkin() {
  static TLtSkinManagers* instance = new TLtSkinManagers();
  return *instance;
}
}  // namespace

TLtSkinManagers& SkinManagers = GlobalSkin();
