/*
 * Picks the monitor for a point or a rectangle, derives a monitor's work area from panel struts,
 * and pulls top-level windows that lie on no monitor back into a work area. LtMonitors supplies
 * the list the other functions take, and LtOntoMonitor moves a rectangle only when it touches no
 * monitor at all.
 */
#include "platform/ui/Monitors.h"

#include <algorithm>
#include <climits>

#include "platform/ui/WindowSystem.h"

namespace {

// How far the point lies outside the rectangle (0 inside), in the sum of both axes.
long DistanceTo(const TRect& R, TPoint P) {
  // A point just past the exclusive Right or Bottom edge counts as 1 away: for R spanning 0 to
  // 100, X = 100 and X = -1 both give dx = 1.
  long dx = P.X < R.Left ? R.Left - P.X : (P.X >= R.Right ? P.X - R.Right + 1 : 0);
  long dy = P.Y < R.Top ? R.Top - P.Y : (P.Y >= R.Bottom ? P.Y - R.Bottom + 1 : 0);
  return dx + dy;
}

long Area(const TRect& R) {
  return R.IsEmpty() ? 0 : static_cast<long>(R.Width()) * R.Height();
}

}  // namespace

TRect LtWorkAreaOf(const TRect& Monitor, const std::vector<LtStrut>& Struts) {
  TRect w = Monitor;
  for (const LtStrut& s : Struts) {
    const TRect cut = s.Area.Intersected(Monitor);
    if (cut.IsEmpty()) continue;
    switch (s.Edge) {
      case LtStrut::Left:
        // On each side the deepest strut wins; a bottom strut from 1040 to 1080 on a monitor 1080
        // high sets Bottom to 1040.
        w.Left = std::max(w.Left, cut.Right);
        break;
      case LtStrut::Top:
        w.Top = std::max(w.Top, cut.Bottom);
        break;
      case LtStrut::Right:
        w.Right = std::min(w.Right, cut.Left);
        break;
      case LtStrut::Bottom:
        w.Bottom = std::min(w.Bottom, cut.Top);
        break;
    }
  }
  // Panels that would leave nothing are not believed.
  return w.IsEmpty() ? Monitor : w;
}

int LtMonitorAt(const std::vector<LtMonitor>& Monitors, TPoint P) {
  int best = -1;
  long bestDistance = LONG_MAX;
  for (size_t i = 0; i < Monitors.size(); ++i) {
    long d = DistanceTo(Monitors[i].Bounds, P);
    // Ties go to the first monitor in the list, including overlapping monitors that all contain P.
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

int LtMonitorOfRect(const std::vector<LtMonitor>& Monitors, const TRect& R) {
  int best = -1;
  long bestArea = 0;
  for (size_t i = 0; i < Monitors.size(); ++i) {
    long a = Area(Monitors[i].Bounds.Intersected(R));
    // A rectangle that overlaps no monitor leaves best at -1 and falls back to the monitor nearest
    // its centre.
    if (a > bestArea) {
      bestArea = a;
      best = static_cast<int>(i);
    }
  }
  return best >= 0 ? best : LtMonitorAt(Monitors, R.CenterPoint());
}

bool LtOffEveryMonitor(const std::vector<LtMonitor>& Monitors, const TRect& A) {
  return std::none_of(Monitors.begin(), Monitors.end(),
                      [&](const LtMonitor& m) { return m.Bounds.IntersectsWith(A); });
}

TRect LtInsideWorkArea(const TRect& R, const LtMonitor& Monitor) {
  const TRect& wa = Monitor.WorkArea;
  // The lower bound is applied last, so a rectangle wider than the work area starts at wa.Left;
  // with wa from 0 to 1280, R at 1200 with width 200 moves to 1080.
  int left = std::max(wa.Left, std::min(R.Left, wa.Right - R.Width()));
  int top = std::max(wa.Top, std::min(R.Top, wa.Bottom - R.Height()));
  return Bounds(left, top, R.Width(), R.Height());
}

TRect LtOntoMonitor(const std::vector<LtMonitor>& Monitors, const TRect& R) {
  if (Monitors.empty() || !LtOffEveryMonitor(Monitors, R)) return R;
  return LtInsideWorkArea(R, Monitors[LtMonitorOfRect(Monitors, R)]);
}

std::vector<LtMonitor> LtMonitors() {
  if (ILtBackend* be = LtGetBackend()) {
    std::vector<LtMonitor> m = be->Monitors();
    if (!m.empty()) return m;
    // A backend that lists no monitors yields one monitor made of its screen and work area, so the
    // result is never empty.
    return {{be->ScreenRect(), be->WorkArea()}};
  }
  return {{TRect(0, 0, 1280, 1024), TRect(0, 0, 1280, 994)}};
}

TRect ILtBackend::MonitorAt(TPoint Screen) {
  std::vector<LtMonitor> m = Monitors();
  int i = LtMonitorAt(m, Screen);
  return i >= 0 ? m[i].Bounds : ScreenRect();
}

void LtMonitorsChanged() {
  for (HWND w : LtTopLevelWindows()) PostMessage(w, WM_DISPLAYCHANGE, 0, 0);
}

void LtKeepOnMonitor(HWND Wnd) {
  TRect r;
  // Child windows, dead handles and empty rectangles are left alone.
  if (!IsWindow(Wnd) || (GetWindowLong(Wnd, GWL_STYLE) & WS_CHILD) || !GetWindowRect(Wnd, &r) ||
      r.IsEmpty())
    return;
  TRect onto = LtOntoMonitor(LtMonitors(), r);
  if (onto != r)
    SetWindowPos(Wnd, nullptr, onto.Left, onto.Top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
