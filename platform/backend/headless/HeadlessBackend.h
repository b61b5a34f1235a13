#pragma once
// A display backend without a display: a virtual desktop in memory (default 1280 x 1024 with a
// 30-pixel taskbar strip along the bottom that the work area leaves out), a virtual clock that
// only moves when told to, and an event queue that tests (through TLtTestDriver) fill with
// synthetic input. Everything is deterministic: the same steps give the same pixels.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/Backend.h"
#include "platform/ui/WindowSystem.h"

// Raised when a message loop waits for input that can never come (no queued event, no scripted
// step, no timer): a test would otherwise hang.
class EHeadlessStall : public ELtLoopAbort {
 public:
  const char* what() const noexcept override {
    return "headless backend: a message loop waits, but no input, scripted step or timer can wake "
           "it";
  }
};

class THeadlessBackend : public ILtBackend {
 public:
  explicit THeadlessBackend(int Width = 1280, int Height = 1024, int TaskbarHeight = 30);
  ~THeadlessBackend() override;

  const char* Name() const override { return "headless"; }
  void SetSink(ILtBackendSink* Sink) override { FSink = Sink; }

  uint64_t NowMs() override { return FNow; }
  void PollEvents() override;
  void WaitEvents(uint64_t DeadlineMs) override;

  TRect ScreenRect() override { return TRect(0, 0, FWidth, FHeight); }
  TRect WorkArea() override { return TRect(0, 0, FWidth, FHeight - FTaskbar); }
  TRect TaskbarRect() override {
    return FTaskbar > 0 ? TRect(0, FHeight - FTaskbar, FWidth, FHeight) : TRect();
  }

  LtSurface CreateSurface(const LtSurfaceInfo& Info) override;
  void DestroySurface(LtSurface Surface) override;
  void SetSurfaceBounds(LtSurface Surface, const TRect& Bounds) override;
  void SetSurfaceShape(LtSurface Surface, const TRegion* Shape) override;
  void SetSurfaceVisible(LtSurface Surface, bool Visible, bool Activate) override;
  void SetSurfaceMinimized(LtSurface Surface, bool Minimized) override;
  void SetSurfaceTitle(LtSurface Surface, const std::string& Title) override;
  void SetSurfaceTopMost(LtSurface Surface, bool TopMost) override;
  void SetSurfaceDocked(LtSurface Surface, bool Docked) override;
  void RestackSurfaces(const std::vector<LtSurface>& TopToBottom) override;
  void ActivateSurface(LtSurface Surface) override { FFocused = Surface; }
  void Present(LtSurface Surface, const TBitmap& Pixels, const TRegion& Dirty) override;

  void SetPointerGrab(LtSurface Surface) override { FGrab = Surface; }
  TPoint PointerPos() override { return FPointer; }
  unsigned PointerButtons() override { return FButtons; }
  // The test driver keeps the physical button state as its presses and releases go by.
  void SetPointerButton(LtPointerButton Button, bool Down) {
    unsigned bit = 1u << static_cast<int>(Button);
    FButtons = Down ? (FButtons | bit) : (FButtons & ~bit);
  }
  void SetPointerPos(TPoint Screen) override { FPointer = Screen; }
  void SetCursorShape(LtCursorShape Shape) override { FCursor = Shape; }
  void SetPopupGrab(LtSurface Surface, LtOutsidePress OnOutsidePress) override;

  void Beep(unsigned Type) override { FBeeps.push_back(Type); }
  void SetClipboardText(const std::string& Utf8) override {
    FClipboard = Utf8;
    FHasClipboard = true;
  }
  bool TrySetClipboardText(const std::string& Utf8) override {
    if (FClipboardLocked) return false;
    SetClipboardText(Utf8);
    return true;
  }
  // Another program holds the clipboard: setting it fails.
  void SetClipboardLocked(bool Locked) { FClipboardLocked = Locked; }
  bool GetClipboardText(std::string& Utf8) override {
    if (!FHasClipboard) return false;
    Utf8 = FClipboard;
    return true;
  }
  bool SetTrayIcon(int Id, const TBitmap* Icon, const std::string& Tip) override;
  void RemoveTrayIcon(int Id) override { FTray.erase(Id); }
  bool TrayAvailable() override { return FTrayAvailable; }
  std::string DesktopSetting(const std::string& Name) override {
    auto it = FDesktopSettings.find(Name);
    return it == FDesktopSettings.end() ? std::string() : it->second;
  }
  // What the virtual desktop publishes (DesktopSetting).
  void SetDesktopSetting(const std::string& Name, const std::string& Value) {
    FDesktopSettings[Name] = Value;
  }
  double DesktopScale() override { return FDesktopScale; }
  // The virtual desktop publishes another scale (0: none); the change is reported as an event.
  void SetDesktopScale(double Scale);
  void SetProgramIcon(const std::vector<const TBitmap*>& Images) override;
  LtHotkeyResult SetGlobalHotkey(int VirtualKey, unsigned Modifiers,
                                 LtHotkeyPressed OnPressed) override;
  std::vector<LtMonitor> Monitors() override;

  // --- the global hotkey and monitors, for tests ---
  // Another program holds this combination: registering it fails as taken.
  void SetHotkeyHeldElsewhere(int VirtualKey, unsigned Modifiers) {
    FHeldElsewhere = {VirtualKey, Modifiers};
  }
  // The combination pressed on the desktop: runs the registered handler when it is ours.
  // Returns whether it was.
  bool PressHotkey(int VirtualKey, unsigned Modifiers);
  // The monitors of the virtual desktop, the primary one first (default: one, the whole
  // screen). The taskbar strip takes its height from those it runs across. Windows hear of the
  // change at the next pump, as they would of monitors plugged in or out.
  void SetMonitors(std::vector<TRect> Monitors);

  // --- for the test driver ---
  // Queues an event; it reaches the window system at the next PollEvents / WaitEvents.
  void Enqueue(std::function<void(ILtBackendSink&)> Event);
  bool HasQueuedEvents() const { return !FEvents.empty(); }
  // Steps run one at a time when a message loop would otherwise wait (modal dialogs, move loops).
  void AddWaitStep(std::function<void()> Step) { FWaitSteps.push_back(std::move(Step)); }
  size_t PendingWaitSteps() const { return FWaitSteps.size(); }
  void ClearWaitSteps() { FWaitSteps.clear(); }
  void SetNow(uint64_t Ms) { FNow = Ms; }
  bool Waiting() const { return FWaiting > 0; }

  // The desktop as a person would see it: background, taskbar strip, visible surfaces bottom to top
  // cut by their shapes. pf24bit.
  void RenderDesktop(TBitmap& Out) const;
  // The last presented pixels of a surface (nullptr when unknown).
  const TBitmap* SurfacePixels(LtSurface Surface) const;
  TRect SurfaceBounds(LtSurface Surface) const;
  bool SurfaceVisible(LtSurface Surface) const;
  // Minimised surfaces are off the screen (RenderDesktop leaves them out) but still visible.
  bool SurfaceMinimized(LtSurface Surface) const;
  bool SurfaceDocked(LtSurface Surface) const;
  // A desktop without a notification area (tray icons are kept, as if waiting for one).
  void SetTrayAvailable(bool Available) { FTrayAvailable = Available; }
  const std::vector<std::unique_ptr<TBitmap>>& ProgramIcon() const { return FProgramIcon; }
  std::vector<LtSurface> Stacking() const { return FOrder; }
  LtCursorShape Cursor() const { return FCursor; }
  const std::vector<unsigned>& Beeps() const { return FBeeps; }
  void ClearBeeps() { FBeeps.clear(); }
  LtSurface Grab() const { return FGrab; }
  LtSurface PopupGrab() const { return FPopupGrab; }
  // Whether a press or release at a screen point is one the popup grab takes from the rest of
  // the desktop (no surface of ours is there); a taken press goes to the grab's owner. Called
  // by the test driver's pointer events as they reach the window system.
  bool PopupGrabTakes(LtPointerButton Button, bool Down, TPoint Screen);
  // The visible surface on the screen at a point (its shape counted), 0 for the bare desktop.
  LtSurface SurfaceAt(TPoint Screen) const;
  LtSurface Focused() const { return FFocused; }
  struct TrayIcon {
    std::string Tip;
    std::unique_ptr<TBitmap> Image;
  };
  const std::map<int, TrayIcon>& TrayIcons() const { return FTray; }
  int PresentCount() const { return FPresents; }
  TColor DesktopColor() const { return FDesktopColor; }
  TColor TaskbarColor() const { return FTaskbarColor; }

 private:
  std::map<std::string, std::string> FDesktopSettings;
  double FDesktopScale = 0;
  std::pair<int, unsigned> FHotkey{0, 0};
  std::pair<int, unsigned> FHeldElsewhere{0, 0};
  LtHotkeyPressed FHotkeyPressed;
  std::vector<TRect> FMonitors;
  struct Surface {
    LtSurfaceInfo Info;
    TRect Bounds;
    bool Visible = false;
    bool Minimized = false;
    bool HasShape = false;
    TRegion Shape;
    TBitmap Pixels;
  };
  Surface* Find(LtSurface id);
  const Surface* Find(LtSurface id) const;

  int FWidth, FHeight, FTaskbar;
  uint64_t FNow = 0;
  ILtBackendSink* FSink = nullptr;
  std::deque<std::function<void(ILtBackendSink&)>> FEvents;
  std::deque<std::function<void()>> FWaitSteps;
  std::map<LtSurface, std::unique_ptr<Surface>> FSurfaces;
  std::vector<LtSurface> FOrder;  // topmost first
  LtSurface FNextId = 1;
  LtSurface FGrab = 0;
  LtSurface FPopupGrab = 0;
  LtOutsidePress FOutsidePress;
  LtSurface FFocused = 0;
  TPoint FPointer{640, 512};
  unsigned FButtons = 0;
  LtCursorShape FCursor = LtCursorShape::Arrow;
  std::vector<unsigned> FBeeps;
  std::string FClipboard;
  bool FHasClipboard = false;
  bool FClipboardLocked = false;
  std::map<int, TrayIcon> FTray;
  bool FTrayAvailable = true;
  std::vector<std::unique_ptr<TBitmap>> FProgramIcon;
  int FPresents = 0;
  int FWaiting = 0;
  TColor FDesktopColor = RGB(58, 110, 165);
  TColor FTaskbarColor = RGB(212, 208, 200);
};

// Composes every visible top-level window (bottom to top, cut by its shape) onto a desktop of the
// screen's size, from the window system's own pixels, whatever the backend.
void LtRenderDesktop(TBitmap& Out);
// Writes a bitmap as PNG through the registered "png" graphic class when the file name ends in
// .png and such a class exists, else as BMP (a .png name then gets .bmp). Returns the path written,
// or "" on failure.
std::string LtSaveImage(const TBitmap& Image, const std::string& Path);
