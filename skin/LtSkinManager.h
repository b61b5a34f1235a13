#pragma once
// The skin parts: shared skin images loaded from the resources on first
// use, the controls that draw with each, and the recolouring of them all
// from one hue / saturation / value triple.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gfx/Graphics.h"
#include "skin/LtPngImage.h"
#include "skin/LtSkinConfig.h"

class TControl;

// One skin part. It never owns the controls registered with it; each
// control unregisters itself when it goes away.
class TLtControlSkinManager : public TObject {
 public:
  TLtControlSkinManager(std::string Name, bool IsPng);

  const std::string& Name() const { return FName; }
  bool IsPng() const { return FIsPng; }
  TBitmap& Bitmap() { return FBitmap; }
  TLtPngImage& Png() { return FPng; }

  void RegisterControl(TControl* Control);
  void UnregisterControl(TControl* Control);
  int ControlCount() const { return static_cast<int>(FControls.size()); }
  bool HasControl(const TControl* Control) const;

  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  void Changed();
  // Tells every visible registered control to repaint: windowless ones are
  // invalidated, windowed ones with a handle get WM_SKINCHANGE.
  void NotifyControls();

  int PartWidth() const;
  int PartHeight() const;
  bool PartEmpty() const;
  // The colour of a pixel of the image in use (alpha ignored); clNone
  // outside the image.
  TColor GetPixel(int X, int Y);

  void DrawPart(TCanvas* Canvas, const TRect& Source, const TRect& Dest);
  void DrawPartKeyed(TCanvas* Canvas, const TRect& Source, bool UseImageCanvas, TColor KeyColor,
                     const TRect& Dest);

  // Loads the part's image from the resources, as on first use. False when
  // the resource is missing or unreadable (the image is then empty).
  bool LoadFromResource();
  // Shifts every pixel's hue, saturation and value by the deltas, each
  // clamped to its range (hues are limited, not rotated).
  void ShiftHSV(int DeltaH, int DeltaS, int DeltaV);

 private:
  void ImageChanged(TObject*) { Changed(); }

  std::string FName;
  bool FIsPng;
  TBitmap FBitmap;
  TLtPngImage FPng;
  std::vector<TControl*> FControls;
  int FUpdateCount = 0;
  bool FChangePending = false;
};

// The registry of skin parts: the one global instance is SkinManagers.
class TLtSkinManagers : public TObject {
 public:
  TLtSkinManagers();
  ~TLtSkinManagers() override;

  // The part, created and loaded on first request; Control (if given) is
  // registered with it. Nothing when the part's image cannot be loaded.
  TLtControlSkinManager* GetPart(std::string_view Name, TControl* Control);
  TLtControlSkinManager* FindPart(std::string_view Name) const;
  int PartCount() const { return static_cast<int>(FParts.size()); }

  // Reloads every part from the resources and shifts it from the skin's
  // reference colour to (H, S, V); then the parts' controls repaint.
  void ApplyHSV(int H, int S, int V);
  // The colour of the reference pixel as the skin is now; the "SkinForm"
  // part is loaded for it when no control has asked for it yet. Leaves the
  // out-parameters alone when that part's image cannot be loaded.
  void GetCurrentHSV(int& H, int& S, int& V);
  TColor GetClientColor();
  TColor GetFrameColor();
  TLtSkinConfig& Config() { return FConfig; }

  // Every control, wherever it lives, forgets itself here on destruction.
  void UnregisterEverywhere(TControl* Control);

 private:
  bool ReferencePixelHSV(int& H, int& S, int& V);

  std::vector<std::pair<std::string, std::unique_ptr<TLtControlSkinManager>>> FParts;
  TColor FFrameColor = -1;
  TColor FClientColor = -1;
  int FRefH = -1, FRefS = -1, FRefV = -1;
  // The shift the last ApplyHSV gave every part; a part first loaded later gets it too.
  bool FShifted = false;
  int FShiftH = 0, FShiftS = 0, FShiftV = 0;
  TLtSkinConfig FConfig;
};

// The skin of the whole program, alive from start-up to exit.
extern TLtSkinManagers& SkinManagers;
