// The screen: its size and work area, its cursors, and the forms on it.
#include <algorithm>

#include "platform/os/Resources.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Monitors.h"
#include "platform/ui/WindowSystem.h"

// --- TScreen
// ---------------------------------------------------------------------------------------

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {
  NONCLIENTMETRICS ncm;
  // Copies the system's message and status fonts into the message font and the hint font.
  SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
  FMessageFont.SetName(ncm.lfMessageFont.lfFaceName);
  FMessageFont.SetHeight(ncm.lfMessageFont.lfHeight);
  FHintFont.SetName(ncm.lfStatusFont.lfFaceName);
  FHintFont.SetHeight(ncm.lfStatusFont.lfHeight);
}

int TScreen::Width() {
  return GetSystemMetrics(SM_CXSCREEN);
}
int TScreen::Height() {
  return GetSystemMetrics(SM_CYSCREEN);
}
TRect TScreen::DesktopRect() {
  // The desktop is taken as a single rectangle at the origin, sized by Width and Height.
  return TRect(0, 0, Width(), Height());
}
TRect TScreen::WorkAreaRect() {
  TRect r;
  // The work area comes straight from the system, not from LtMonitors.
  SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

namespace {

TMonitor MonitorOf(const std::vector<LtMonitor>& List, int Index) {
  // An index out of range becomes 0, and so does the -1 of a search that found nothing; LtMonitors
  // never returns an empty list, so index 0 always exists.
  if (Index < 0 || Index >= static_cast<int>(List.size())) Index = 0;
  return {Index, List[Index].Bounds, List[Index].WorkArea};
}

}  // namespace

int TScreen::MonitorCount() {
  return static_cast<int>(LtMonitors().size());
}
TMonitor TScreen::Monitors(int Index) {
  return MonitorOf(LtMonitors(), Index);
}
TMonitor TScreen::MonitorFromPoint(TPoint P) {
  std::vector<LtMonitor> list = LtMonitors();
  return MonitorOf(list, LtMonitorAt(list, P));
}
TMonitor TScreen::MonitorFromWindow(HWND Wnd) {
  std::vector<LtMonitor> list = LtMonitors();
  TRect r;
  // If the window rectangle cannot be read, the first monitor is used.
  return MonitorOf(list, GetWindowRect(Wnd, &r) ? LtMonitorOfRect(list, r) : 0);
}

HCURSOR TScreen::Cursors(TCursor Index) {
  auto it = FCursors.find(Index);
  // A cursor set through SetCursors wins while it is non-null; otherwise the shape mapped below is
  // used, and any index not listed gets Arrow.
  if (it != FCursors.end() && it->second) return it->second;
  using S = LtCursorShape;
  S s = S::Arrow;
  switch (Index) {
    case crNone:
      s = S::Hidden;
      break;
    case crCross:
      s = S::Cross;
      break;
    case crIBeam:
      s = S::IBeam;
      break;
    case crSizeNESW:
      s = S::SizeNESW;
      break;
    case crSizeNS:
      s = S::SizeNS;
      break;
    case crSizeNWSE:
      s = S::SizeNWSE;
      break;
    case crSizeWE:
      s = S::SizeWE;
      break;
    case crUpArrow:
      s = S::UpArrow;
      break;
    case crHourGlass:
    case crSQLWait:
      s = S::Wait;
      break;
    case crDrag:
    case crMultiDrag:
      s = S::Drag;
      break;
    case crNoDrop:
    case crNo:
      s = S::No;
      break;
    case crHSplit:
      s = S::HSplit;
      break;
    case crVSplit:
      s = S::VSplit;
      break;
    case crAppStart:
      s = S::AppStarting;
      break;
    case crHelp:
      s = S::Help;
      break;
    case crHandPoint:
      s = S::Hand;
      break;
    case crSizeAll:
      s = S::SizeAll;
      break;
    default:
      break;
  }
  return LtCursorOfShape(static_cast<int>(s));
}

void TScreen::SetCursors(TCursor Index, HCURSOR Cursor) {
  // Storing null makes Cursors fall back to the built-in shape for that index.
  FCursors[Index] = Cursor;
}

void TScreen::SetCursor(TCursor Value) {
  // Setting the same value again does nothing; crDefault is recorded but sets no cursor here.
  if (FCursor == Value) return;
  FCursor = Value;
  if (Value != crDefault) ::SetCursor(Cursors(Value));
}

int TScreen::FormCount() const {
  return static_cast<int>(Application->Forms().size());
}
TCustomForm* TScreen::Forms(int Index) const {
  const auto& f = Application->Forms();
  // An index out of range gives null.
  if (Index < 0 || Index >= static_cast<int>(f.size())) return nullptr;
  return f[Index];
}
