#pragma once
// Screen-edge docking with automatic hiding. Dragged close to an edge of the monitor under the
// pointer, the form snaps to it; once docked it slides out of sight when the pointer leaves it,
// leaving a strip FFrameWidth pixels deep on the monitor, and slides back when the pointer
// touches that strip. Docked to the left or right it is stretched from the top of the monitor
// down to that monitor's taskbar and gets its own height back when it is dragged away from the
// edge. An edge another monitor lies beyond is no edge of the screen: the form could not hide
// there, so it does not dock there and may be dragged across. When monitors come, go or change
// size, a docked form follows the edge of its monitor (or of the nearest one, when its own went
// away).
//
// The component hooks the form window's procedure (WM_MOVING for snapping; WM_NCHITTEST and
// CM_POINTEROVER for the pointer over the window, its children included; WM_TIMER for polling
// and the slides; WM_DISPLAYCHANGE for monitors changing) through the window's hook list, so that
// it can be freed before or after anything else that hooks the same window.

#include <memory>

#include "platform/ui/Forms.h"
#include "platform/ui/Monitors.h"
#include "platform/ui/Subclass.h"

enum class TLtDockEdge { None, Top, Bottom, Left, Right };

class TLtFrmHideShow : public TComponent {
 public:
  // Timer identifiers on the form's window.
  static constexpr UINT_PTR PollTimer = 1;  // is the pointer still over the shown window?
  static constexpr UINT_PTR StepTimer = 2;  // one step of a slide

  // AOwner must be a form; its window is created now.
  explicit TLtFrmHideShow(TComponent* AOwner);
  ~TLtFrmHideShow() override;

  int AroundWidth() const { return FAroundWidth; }
  void SetAroundWidth(int Value) { FAroundWidth = Value; }
  int StepInterval() const { return FStepInterval; }
  void SetStepInterval(int Value) { FStepInterval = Value; }
  int StepCount() const { return FStepCount; }
  // At least 1: each step moves the window by its size divided by the step count.
  void SetStepCount(int Value) { FStepCount = Value < 1 ? 1 : Value; }
  int AdsorptionDistance() const { return FAdsorptionDistance; }
  void SetAdsorptionDistance(int Value) { FAdsorptionDistance = Value; }
  int CheckMouseInFrmInterval() const { return FCheckMouseInFrmInterval; }
  void SetCheckMouseInFrmInterval(int Value) { FCheckMouseInFrmInterval = Value; }

  // State, for the program and its tests.
  TCustomForm* Form() const { return FForm; }
  TLtDockEdge DockEdge() const { return FDockEdge; }
  bool Polling() const { return FPolling; }
  bool AtRest() const { return FAtRest; }
  bool Hiding() const { return FHiding; }
  bool SideStretched() const { return FSideStretched; }
  int SavedHeight() const { return FSavedHeight; }
  int EdgeHeight() const { return FEdgeHeight; }
  int FrameWidth() const { return FFrameWidth; }
  // What the taskbar takes from the bottom of the monitor the form is docked to (or was created
  // on, before it ever docked).
  int TaskbarHeight() const { return FTaskbarHeight; }
  // The monitor the form is docked to (or was created on), screen coordinates.
  TRect DockMonitor() const { return FDockMonitor; }

  // The window rectangle after one hiding or showing step from R (screen coordinates) against
  // the docking edge of Monitor, and whether that step arrives.
  TRect SlideStep(const TRect& R, bool Hiding, const TRect& Monitor, bool& Arrived) const;
  // Where a slide from R ends: the window against the edge (shown) or all but the strip beyond
  // it (hidden).
  TRect SlideEnd(const TRect& R, bool Hidden, const TRect& Monitor) const;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  static LRESULT HookProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR Id,
                          DWORD_PTR RefData);
  void WndProc(TMessage& Message);
  void WMMoving(TMessage& Message);
  // A hit test on the form, or the pointer over it or any of its children.
  void PointerOver(TMessage& Message);
  void WMTimer(TMessage& Message);
  void WMDisplayChange();
  // Whether Edge of Monitor is a screen edge for a window at R: what the hidden window would
  // cover beyond it lies on no monitor.
  bool EdgeLeadsOff(const std::vector<LtMonitor>& Monitors, const TRect& Monitor, TLtDockEdge Edge,
                    const TRect& R) const;
  void Dock(TLtDockEdge Edge, const LtMonitor& Monitor);
  // Leaves the edge: the side height back, polling stopped.
  void Undock(TRect& R);
  void CheckMouse();
  void Step();
  void StopSlide();
  void Unhook();

  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);  // false once destroyed
  TCustomForm* FForm = nullptr;
  HWND FWnd = nullptr;  // the window hooked
  int FAroundWidth = 10;
  int FStepInterval = 5;
  int FStepCount = 12;
  int FAdsorptionDistance = 30;
  int FCheckMouseInFrmInterval = 200;
  TLtDockEdge FDockEdge = TLtDockEdge::None;
  bool FPolling = false;
  bool FAtRest = true;
  bool FHiding = false;
  bool FSideStretched = false;
  int FSavedHeight = 0;
  int FEdgeHeight = 0;
  int FFrameWidth = 0;
  int FTaskbarHeight = 0;
  TRect FDockMonitor;
};
