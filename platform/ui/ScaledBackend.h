#pragma once
// The seam between logical and device pixels.
//
// The window system, the controls and the launcher work in logical pixels at any display scale;
// a backend works in the pixels of the screen. This adaptor stands between them: it hands the
// backend device rectangles, regions and points, and hands the window system logical ones back.
// The pixels a window presents are already drawn at the display scale (its back buffer is a
// scaled TBitmap), so they pass through untouched. At scale 1 every conversion is the identity.

#include "platform/ui/Backend.h"

class TLtScaledBackend : public ILtBackend, public ILtBackendSink {
 public:
  TLtScaledBackend(ILtBackend& Inner, ILtBackendSink& Sink) : FInner(Inner), FSink(Sink) {}
  ILtBackend& Inner() const { return FInner; }

  // Device bounds of a logical window rectangle: its position rounded, its size the size of its
  // scaled back buffer, so that every stored pixel has a screen pixel.
  static TRect DeviceBounds(const TRect& Logical, double Scale);
  static TRect LogicalBounds(const TRect& Device, double Scale);

  // ILtBackend
  const char* Name() const override { return FInner.Name(); }
  void SetSink(ILtBackendSink*) override {}
  uint64_t NowMs() override { return FInner.NowMs(); }
  void PollEvents() override { FInner.PollEvents(); }
  void WaitEvents(uint64_t DeadlineMs) override { FInner.WaitEvents(DeadlineMs); }
  TRect ScreenRect() override;
  TRect WorkArea() override;
  TRect TaskbarRect() override;
  LtSurface CreateSurface(const LtSurfaceInfo& Info) override;
  void DestroySurface(LtSurface Surface) override { FInner.DestroySurface(Surface); }
  void SetSurfaceBounds(LtSurface Surface, const TRect& Bounds) override;
  void SetSurfaceShape(LtSurface Surface, const TRegion* Shape) override;
  void SetSurfaceVisible(LtSurface Surface, bool Visible, bool Activate) override {
    FInner.SetSurfaceVisible(Surface, Visible, Activate);
  }
  void SetSurfaceMinimized(LtSurface Surface, bool Minimized) override {
    FInner.SetSurfaceMinimized(Surface, Minimized);
  }
  void SetSurfaceTitle(LtSurface Surface, const std::string& Title) override {
    FInner.SetSurfaceTitle(Surface, Title);
  }
  void SetSurfaceTopMost(LtSurface Surface, bool TopMost) override {
    FInner.SetSurfaceTopMost(Surface, TopMost);
  }
  void SetSurfaceDocked(LtSurface Surface, bool Docked) override {
    FInner.SetSurfaceDocked(Surface, Docked);
  }
  void RestackSurfaces(const std::vector<LtSurface>& TopToBottom) override {
    FInner.RestackSurfaces(TopToBottom);
  }
  void ActivateSurface(LtSurface Surface) override { FInner.ActivateSurface(Surface); }
  void Present(LtSurface Surface, const TBitmap& Pixels, const TRegion& Dirty) override;
  void SetPointerGrab(LtSurface Surface) override { FInner.SetPointerGrab(Surface); }
  TPoint PointerPos() override;
  unsigned PointerButtons() override { return FInner.PointerButtons(); }
  void SetPointerPos(TPoint Screen) override;
  void SetCursorShape(LtCursorShape Shape) override { FInner.SetCursorShape(Shape); }
  void SetPopupGrab(LtSurface Surface, LtOutsidePress OnOutsidePress) override;
  void Beep(unsigned Type) override { FInner.Beep(Type); }
  void SetClipboardText(const std::string& Utf8) override { FInner.SetClipboardText(Utf8); }
  bool TrySetClipboardText(const std::string& Utf8) override {
    return FInner.TrySetClipboardText(Utf8);
  }
  bool GetClipboardText(std::string& Utf8) override { return FInner.GetClipboardText(Utf8); }
  bool SetTrayIcon(int Id, const TBitmap* Icon, const std::string& Tip) override {
    return FInner.SetTrayIcon(Id, Icon, Tip);
  }
  void RemoveTrayIcon(int Id) override { FInner.RemoveTrayIcon(Id); }
  bool TrayAvailable() override { return FInner.TrayAvailable(); }
  std::string DesktopSetting(const std::string& Name) override {
    return FInner.DesktopSetting(Name);
  }
  double DesktopScale() override { return FInner.DesktopScale(); }
  void SetProgramIcon(const std::vector<const TBitmap*>& Images) override {
    FInner.SetProgramIcon(Images);
  }
  LtHotkeyResult SetGlobalHotkey(int VirtualKey, unsigned Modifiers,
                                 LtHotkeyPressed OnPressed) override {
    return FInner.SetGlobalHotkey(VirtualKey, Modifiers, std::move(OnPressed));
  }
  std::vector<LtMonitor> Monitors() override;

  // ILtBackendSink: events of the inner backend, passed on in logical pixels.
  void PointerMoved(TPoint Screen) override;
  void PointerLeft() override { FSink.PointerLeft(); }
  void PointerButton(LtPointerButton Button, bool Down, TPoint Screen) override;
  void PointerWheel(int Delta, TPoint Screen) override;
  void KeyChanged(int VirtualKey, bool Down, bool AutoRepeat) override {
    FSink.KeyChanged(VirtualKey, Down, AutoRepeat);
  }
  void TextInput(const std::string& Utf8) override { FSink.TextInput(Utf8); }
  void SurfaceExposed(LtSurface Surface, const TRect& Area) override;
  void SurfaceCloseRequested(LtSurface Surface) override { FSink.SurfaceCloseRequested(Surface); }
  void SurfaceMoved(LtSurface Surface, const TRect& Bounds) override;
  void Activation(bool Active, LtSurface Surface) override { FSink.Activation(Active, Surface); }
  void TrayEvent(int Id, LtTrayEventKind Kind, LtPointerButton Button, TPoint Screen) override;
  void SurfaceMinimized(LtSurface Surface, bool Minimized) override {
    FSink.SurfaceMinimized(Surface, Minimized);
  }
  bool DropQuery(TPoint Screen) override;
  void FilesDropped(TPoint Screen, const std::string& UriList) override;
  void DesktopScaleChanged() override { FSink.DesktopScaleChanged(); }
  void MonitorsChanged() override { FSink.MonitorsChanged(); }

 private:
  ILtBackend& FInner;
  ILtBackendSink& FSink;
};
