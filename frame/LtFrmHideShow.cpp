#include "frame/LtFrmHideShow.h"

#include <algorithm>

#include "platform/base/SysUtils.h"
#include "platform/ui/WindowSystem.h"

namespace {

int ScreenWidth() {
  return GetSystemMetrics(SM_CXSCREEN);
}
int ScreenHeight() {
  return GetSystemMetrics(SM_CYSCREEN);
}

// The height of the taskbar along the bottom of the screen (0 without one).
int BottomPanelHeight() {
  TRect r;
  HWND tray = FindWindow("Shell_TrayWnd", nullptr);
  if (!tray || !GetWindowRect(tray, &r)) return 0;
  return std::max(0, r.Height());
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
  FTaskbarHeight = BottomPanelHeight();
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
  int sw = ScreenWidth(), sh = ScreenHeight();
  int h = r->Height(), w = r->Width(), d = FAdsorptionDistance;
  auto saveHeight = [&] {
    if (FSideStretched) return;
    TRect cur;
    if (GetWindowRect(FWnd, &cur)) FSavedHeight = cur.Height();
  };
  if (p.Y <= d) {
    r->Top = -FEdgeHeight;
    r->Bottom = h - FEdgeHeight;
    FDockEdge = TLtDockEdge::Top;
  } else if (p.Y >= sh - d - FTaskbarHeight) {
    r->Top = sh - h;
    r->Bottom = sh;
    FDockEdge = TLtDockEdge::Bottom;
  } else if (p.X < d) {
    saveHeight();
    *r = TRect(0, -FEdgeHeight, w, sh - FTaskbarHeight);
    FSideStretched = true;
    FDockEdge = TLtDockEdge::Left;
  } else if (p.X >= sw - d) {
    saveHeight();
    *r = TRect(sw - w, -FEdgeHeight, sw, sh - FTaskbarHeight);
    FSideStretched = true;
    FDockEdge = TLtDockEdge::Right;
  } else {
    if (FSideStretched) {
      r->Bottom = r->Top + FSavedHeight;
      FSideStretched = false;
    }
    if (FPolling && KillTimer(FWnd, PollTimer)) FPolling = false;
    FDockEdge = TLtDockEdge::None;
  }
  // Said before the window moves there: some desktops pull an ordinary window back onto the
  // screen, and a docked one must slide off it.
  LtSetWindowDocked(FWnd, FDockEdge != TLtDockEdge::None);
}

void TLtFrmHideShow::PointerOver(TMessage& M) {
  if (FDockEdge == TLtDockEdge::None || FPolling || !FAtRest) return;
  if (M.XPos() >= ScreenWidth() + FAroundWidth) return;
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
  int sw = ScreenWidth(), sh = ScreenHeight();
  TRect n = SlideStep(r, FHiding, sw, sh, arrived);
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

// Each step moves by the window's size divided by the step count; at least one pixel, so that a
// window smaller than the step count still arrives. Hiding leaves a strip FFrameWidth deep on the
// screen; showing ends with the window against its edge. Side-docked windows keep their stretch
// from just above the screen down to the taskbar.
TRect TLtFrmHideShow::SlideStep(const TRect& R, bool Hiding, int SW, int SH, bool& Arrived) const {
  const int h = R.Height(), w = R.Width();
  const int dy = std::max(1, h / FStepCount), dx = std::max(1, w / FStepCount);
  Arrived = false;
  switch (FDockEdge) {
    case TLtDockEdge::Top: {
      int top = Hiding ? Toward(R.Bottom, -dy, FFrameWidth, Arrived) - h
                       : Toward(R.Top, dy, -FEdgeHeight, Arrived);
      return Bounds(R.Left, top, w, h);
    }
    case TLtDockEdge::Bottom:
      return Bounds(R.Left,
                    Toward(R.Top, Hiding ? dy : -dy, Hiding ? SH - FFrameWidth : SH - h, Arrived),
                    w, h);
    case TLtDockEdge::Left: {
      int right = Toward(R.Right, Hiding ? -dx : dx, Hiding ? FFrameWidth : w, Arrived);
      return TRect(right - w, -FEdgeHeight, right, SH - FTaskbarHeight);
    }
    case TLtDockEdge::Right: {
      int left = Toward(R.Left, Hiding ? dx : -dx, Hiding ? SW - FFrameWidth : SW - w, Arrived);
      return TRect(left, -FEdgeHeight, left + w, SH - FTaskbarHeight);
    }
    case TLtDockEdge::None:
      break;
  }
  Arrived = true;
  return R;
}
