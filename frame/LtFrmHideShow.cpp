#include "frame/LtFrmHideShow.h"

#include <algorithm>

#include "platform/base/SysUtils.h"
#include "platform/ui/WindowSystem.h"

namespace {

// What the taskbar (or any panel along the bottom) takes from the monitor.
int TaskbarHeightOf(const LtMonitor& M) {
  return std::max(0, M.Bounds.Bottom - M.WorkArea.Bottom);
}

// Where the pointer is now. The window system hears of the pointer only while it is over one of
// our windows, and a docked window polls exactly when the pointer has gone elsewhere: ask the
// display itself.
TPoint PointerNow() {
  if (ILtBackend* be = LtGetBackend()) return be->PointerPos();
  TPoint p;
  GetCursorPos(&p);
  return p;
}

}  // namespace

TLtFrmHideShow::TLtFrmHideShow(TComponent* AOwner) : TComponent(AOwner) {
  FForm = dynamic_cast<TCustomForm*>(AOwner);
  if (FForm == nullptr) throw EAssertionFailed("必须是属于窗口");
  FForm->FreeNotification(this);
  FWnd = FForm->Handle();
  FSavedHeight = FForm->Height();
  FEdgeHeight = GetSystemMetrics(SM_CYEDGE);
  FFrameWidth = GetSystemMetrics(SM_CXFRAME);
  TRect at;
  GetWindowRect(FWnd, &at);
  const std::vector<LtMonitor> monitors = LtMonitors();
  const LtMonitor& on = monitors[LtMonitorOfRect(monitors, at)];
  FTaskbarHeight = TaskbarHeightOf(on);
  FDockMonitor = on.Bounds;
  SetWindowSubclass(FWnd, &HookProc, reinterpret_cast<UINT_PTR>(this),
                    reinterpret_cast<DWORD_PTR>(this));
}

TLtFrmHideShow::~TLtFrmHideShow() {
  *FAlive = false;
  if (FForm) FForm->RemoveFreeNotification(this);
  Unhook();
}

void TLtFrmHideShow::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FForm) {
    Unhook();
    FForm = nullptr;
  }
}

void TLtFrmHideShow::Unhook() {
  if (!FWnd) return;
  if (IsWindow(FWnd)) {
    KillTimer(FWnd, PollTimer);
    KillTimer(FWnd, StepTimer);
    RemoveWindowSubclass(FWnd, &HookProc, reinterpret_cast<UINT_PTR>(this));
    LtSetWindowDocked(FWnd, false);  // nothing slides it any more
  }
  FWnd = nullptr;
  FPolling = false;
  FAtRest = true;
}

LRESULT TLtFrmHideShow::HookProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR,
                                 DWORD_PTR RefData) {
  auto* self = reinterpret_cast<TLtFrmHideShow*>(RefData);
  TMessage m{Msg, WParam, LParam, 0};
  try {
    self->WndProc(m);
  } catch (const ELtLoopAbort&) {
    throw;
  } catch (...) {
    LtHandleException(self);
  }
  (void)Wnd;
  return m.Result;
}

void TLtFrmHideShow::WndProc(TMessage& M) {
  // Passing a message on may free this component (a handler further down frees the form).
  std::shared_ptr<bool> alive = FAlive;
  HWND wnd = FWnd;
  auto passOn = [&] { M.Result = DefSubclassProc(wnd, M.Msg, M.WParam, M.LParam); };
  switch (M.Msg) {
    case WM_MOVING:
      WMMoving(M);
      passOn();
      break;
    case WM_NCHITTEST:
    case CM_POINTEROVER:
      // The form's own hit test, or the pointer over one of its children (the catalogue, the
      // search box, the client panel that fills the strip left on the screen when hidden).
      PointerOver(M);
      passOn();
      break;
    case WM_TIMER:
      passOn();
      if (*alive) WMTimer(M);
      break;
    case WM_DISPLAYCHANGE:
      // Back on a monitor before the default procedure looks for windows left off every one.
      WMDisplayChange();
      passOn();
      break;
    case WM_NCDESTROY:
      // The window goes, and its timers and hooks with it.
      FWnd = nullptr;
      FPolling = false;
      FAtRest = true;
      passOn();
      break;
    default:
      passOn();
      break;
  }
}

void TLtFrmHideShow::WMMoving(TMessage& M) {
  auto* r = reinterpret_cast<TRect*>(M.LParam);
  if (!r) return;
  TPoint p;
  GetCursorPos(&p);
  const std::vector<LtMonitor> monitors = LtMonitors();
  const LtMonitor& mon = monitors[LtMonitorAt(monitors, p)];
  const TRect& s = mon.Bounds;
  const int d = FAdsorptionDistance, taskbar = TaskbarHeightOf(mon);
  auto leadsOff = [&](TLtDockEdge e) { return EdgeLeadsOff(monitors, s, e, *r); };
  TLtDockEdge edge = TLtDockEdge::None;
  if (p.Y <= s.Top + d && leadsOff(TLtDockEdge::Top))
    edge = TLtDockEdge::Top;
  else if (p.Y >= s.Bottom - d - taskbar && leadsOff(TLtDockEdge::Bottom))
    edge = TLtDockEdge::Bottom;
  else if (p.X < s.Left + d && leadsOff(TLtDockEdge::Left))
    edge = TLtDockEdge::Left;
  else if (p.X >= s.Right - d && leadsOff(TLtDockEdge::Right))
    edge = TLtDockEdge::Right;
  if (edge == TLtDockEdge::None) {
    Undock(*r);
    return;
  }
  if ((edge == TLtDockEdge::Left || edge == TLtDockEdge::Right) && !FSideStretched) {
    TRect cur;
    if (GetWindowRect(FWnd, &cur)) FSavedHeight = cur.Height();
  }
  Dock(edge, mon);
  *r = SlideEnd(*r, false, s);
}

bool TLtFrmHideShow::EdgeLeadsOff(const std::vector<LtMonitor>& Monitors, const TRect& S,
                                  TLtDockEdge Edge, const TRect& R) const {
  TRect beyond;
  switch (Edge) {
    case TLtDockEdge::Top:
      beyond = TRect(R.Left, S.Top - R.Height(), R.Right, S.Top);
      break;
    case TLtDockEdge::Bottom:
      beyond = TRect(R.Left, S.Bottom, R.Right, S.Bottom + R.Height());
      break;
    case TLtDockEdge::Left:
      beyond = TRect(S.Left - R.Width(), S.Top, S.Left, S.Bottom);
      break;
    case TLtDockEdge::Right:
      beyond = TRect(S.Right, S.Top, S.Right + R.Width(), S.Bottom);
      break;
    case TLtDockEdge::None:
      return false;
  }
  return LtOffEveryMonitor(Monitors, beyond);
}

void TLtFrmHideShow::Dock(TLtDockEdge Edge, const LtMonitor& Monitor) {
  // Said before the window moves there: some desktops pull an ordinary window back onto the
  // screen, and a docked one must slide off it.
  LtSetWindowDocked(FWnd, true);
  FDockEdge = Edge;
  FDockMonitor = Monitor.Bounds;
  FTaskbarHeight = TaskbarHeightOf(Monitor);
  FSideStretched = Edge == TLtDockEdge::Left || Edge == TLtDockEdge::Right || FSideStretched;
}

void TLtFrmHideShow::Undock(TRect& R) {
  if (FSideStretched) {
    R.Bottom = R.Top + FSavedHeight;
    FSideStretched = false;
  }
  if (FPolling && KillTimer(FWnd, PollTimer)) FPolling = false;
  FDockEdge = TLtDockEdge::None;
  LtSetWindowDocked(FWnd, false);
}

// The docked form stays against the same edge of its monitor, or of the monitor that took the
// place of one that went away. When another monitor now lies beyond that edge, the form can no
// longer hide there: it is let go, on the monitor.
void TLtFrmHideShow::WMDisplayChange() {
  if (FDockEdge == TLtDockEdge::None || !FWnd) return;
  const std::vector<LtMonitor> monitors = LtMonitors();
  auto same = std::find_if(monitors.begin(), monitors.end(),
                           [&](const LtMonitor& m) { return m.Bounds == FDockMonitor; });
  const LtMonitor& mon =
      same != monitors.end() ? *same : monitors[LtMonitorOfRect(monitors, FDockMonitor)];
  TRect r;
  GetWindowRect(FWnd, &r);
  // Along the edge the form keeps its place, as far as the monitor reaches.
  const TRect& s = mon.Bounds;
  r = Bounds(std::max(s.Left, std::min(r.Left, s.Right - r.Width())),
             std::max(s.Top, std::min(r.Top, s.Bottom - r.Height())), r.Width(), r.Height());
  KillTimer(FWnd, StepTimer);
  FAtRest = true;
  if (!EdgeLeadsOff(monitors, s, FDockEdge, r)) {
    Undock(r);
    r = LtInsideWorkArea(r, mon);
    SetWindowPos(FWnd, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER);
    return;
  }
  Dock(FDockEdge, mon);
  // A slide under way ends where it was going.
  r = SlideEnd(r, FHiding, s);
  SetWindowPos(FWnd, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER);
}

void TLtFrmHideShow::PointerOver(TMessage& M) {
  if (FDockEdge == TLtDockEdge::None || FPolling || !FAtRest) return;
  if (M.XPos() >= FDockMonitor.Right + FAroundWidth) return;
  SetTimer(FWnd, PollTimer, static_cast<UINT>(std::max(1, FCheckMouseInFrmInterval)), nullptr);
  FPolling = true;
  FHiding = false;
  FAtRest = false;
  SetTimer(FWnd, StepTimer, static_cast<UINT>(std::max(1, FStepInterval)), nullptr);
}

void TLtFrmHideShow::WMTimer(TMessage& M) {
  if (!FWnd) return;
  if (M.WParam == PollTimer) {
    CheckMouse();
  } else if (M.WParam == StepTimer) {
    if (FAtRest)
      KillTimer(FWnd, StepTimer);
    else
      Step();
  }
}

void TLtFrmHideShow::CheckMouse() {
  TPoint p = PointerNow();
  TRect r;
  GetWindowRect(FWnd, &r);
  r.Inflate(FAroundWidth, FAroundWidth);
  if (r.Contains(p)) return;
  KillTimer(FWnd, PollTimer);
  FPolling = false;
  FAtRest = false;
  FHiding = true;
  SetTimer(FWnd, StepTimer, static_cast<UINT>(std::max(1, FStepInterval)), nullptr);
}

// A slide that cannot go on (the form was dragged free, hidden, minimised or maximised) ends
// where it is instead of ticking on without moving; the next touch starts afresh.
void TLtFrmHideShow::StopSlide() {
  KillTimer(FWnd, StepTimer);
  FAtRest = true;
}

void TLtFrmHideShow::Step() {
  if (FDockEdge == TLtDockEdge::None || !IsWindowVisible(FWnd) || IsIconic(FWnd) ||
      IsZoomed(FWnd)) {
    StopSlide();
    return;
  }
  TRect r;
  GetWindowRect(FWnd, &r);
  bool arrived = false;
  TRect n = SlideStep(r, FHiding, FDockMonitor, arrived);
  if (arrived) FAtRest = true;
  SetWindowPos(FWnd, FHiding ? HWND_TOP : HWND_TOPMOST, n.Left, n.Top, n.Width(), n.Height(),
               SWP_SHOWWINDOW);
}

namespace {

// Moves V by Delta towards Limit; reaching or passing it clamps V there and arrives.
int Toward(int V, int Delta, int Limit, bool& Arrived) {
  int n = V + Delta;
  if ((Delta > 0 && n >= Limit) || (Delta < 0 && n <= Limit)) {
    Arrived = true;
    return Limit;
  }
  return n;
}

}  // namespace

TRect TLtFrmHideShow::SlideEnd(const TRect& R, bool Hidden, const TRect& M) const {
  const int h = R.Height(), w = R.Width();
  switch (FDockEdge) {
    case TLtDockEdge::Top:
      return Bounds(R.Left, Hidden ? M.Top + FFrameWidth - h : M.Top - FEdgeHeight, w, h);
    case TLtDockEdge::Bottom:
      return Bounds(R.Left, Hidden ? M.Bottom - FFrameWidth : M.Bottom - h, w, h);
    case TLtDockEdge::Left: {
      const int left = Hidden ? M.Left + FFrameWidth - w : M.Left;
      return TRect(left, M.Top - FEdgeHeight, left + w, M.Bottom - FTaskbarHeight);
    }
    case TLtDockEdge::Right: {
      const int left = Hidden ? M.Right - FFrameWidth : M.Right - w;
      return TRect(left, M.Top - FEdgeHeight, left + w, M.Bottom - FTaskbarHeight);
    }
    case TLtDockEdge::None:
      break;
  }
  return R;
}

// Each step moves by the window's size divided by the step count; at least one pixel, so that a
// window smaller than the step count still arrives. Hiding leaves a strip FFrameWidth deep on the
// monitor; showing ends with the window against its edge. Side-docked windows keep their
// stretch from just above the monitor down to its taskbar.
TRect TLtFrmHideShow::SlideStep(const TRect& R, bool Hiding, const TRect& M, bool& Arrived) const {
  const int dy = std::max(1, R.Height() / FStepCount), dx = std::max(1, R.Width() / FStepCount);
  const TRect end = SlideEnd(R, Hiding, M);
  Arrived = false;
  switch (FDockEdge) {
    case TLtDockEdge::Top:
    case TLtDockEdge::Bottom: {
      const bool up = (FDockEdge == TLtDockEdge::Top) == Hiding;
      const int top = Toward(R.Top, up ? -dy : dy, end.Top, Arrived);
      return Bounds(R.Left, top, R.Width(), R.Height());
    }
    case TLtDockEdge::Left:
    case TLtDockEdge::Right: {
      const bool leftward = (FDockEdge == TLtDockEdge::Left) == Hiding;
      const int left = Toward(R.Left, leftward ? -dx : dx, end.Left, Arrived);
      return TRect(left, end.Top, left + R.Width(), end.Bottom);
    }
    case TLtDockEdge::None:
      break;
  }
  Arrived = true;
  return R;
}
