// System metrics and parameters, beeps and system icons, and the notification-area icons the
// shell keeps for windows.
#include <cstdio>

#include "platform/ui/WindowSystemPrivate.h"

HICON LtSystemIcon(uintptr_t Id);  // SysIcons.cpp

using namespace ws;

// When BE() returns null, the screen is taken as 1280 x 1024 with a 1280 x 994 work area; indices
// not listed return 0.
int GetSystemMetrics(int Index) {
  TRect scr = BE() ? BE()->ScreenRect() : TRect(0, 0, 1280, 1024);
  TRect wa = BE() ? BE()->WorkArea() : TRect(0, 0, 1280, 994);
  switch (Index) {
    case SM_CXSCREEN:
      return scr.Width();
    case SM_CYSCREEN:
      return scr.Height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return 16;
    case SM_CYCAPTION:
      return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME:
      return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CYMENU:
      return 19;
    case SM_CXFULLSCREEN:
      return wa.Width();
    case SM_CYFULLSCREEN:
      // The caption height of 19 is subtracted from the work area; with the fallback work area
      // this gives 994 - 19 = 975.
      return wa.Height() - 19;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS:
      return 1;
    case SM_SWAPBUTTON:
      return 0;
    case SM_CXMIN:
      return 112;
    case SM_CYMIN:
      return 27;
    case SM_CXSIZE:
    case SM_CYSIZE:
      return 18;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CYSMCAPTION:
      return 16;
    case SM_CXMAXIMIZED:
      // Adds 8, twice the 4 returned for SM_CXFRAME, to the work area in each direction.
      return wa.Width() + 8;
    case SM_CYMAXIMIZED:
      return wa.Height() + 8;
    case SM_CXDRAG:
    case SM_CYDRAG:
      return 4;
    case SM_CXVIRTUALSCREEN:
      // The virtual screen is the same as the single screen, which matches SM_CMONITORS reporting
      // 1.
      return scr.Width();
    case SM_CYVIRTUALSCREEN:
      return scr.Height();
  }
  return 0;
}

namespace {
void FillLogFont(LOGFONT& lf, const char* face, int height, bool bold) {
  // Zeroes every field first; snprintf cuts the face name to the size of the field and always ends
  // it with a null.
  lf = LOGFONT{};
  lf.lfHeight = height;
  lf.lfWeight = bold ? 700 : 400;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
}
}  // namespace

BOOL SystemParametersInfo(UINT Action, UINT, void* P, UINT) {
  // Only P is checked; the other parameters are ignored, and actions not listed return FALSE.
  if (!P) return FALSE;
  switch (Action) {
    case SPI_GETWORKAREA:
      *static_cast<TRect*>(P) = BE() ? BE()->WorkArea() : TRect(0, 0, 1280, 994);
      return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
      auto* m = static_cast<NONCLIENTMETRICS*>(P);
      *m = NONCLIENTMETRICS{};
      FillLogFont(m->lfCaptionFont, "Tahoma", -11, true);
      FillLogFont(m->lfSmCaptionFont, "Tahoma", -11, true);
      FillLogFont(m->lfMenuFont, "Tahoma", -11, false);
      FillLogFont(m->lfStatusFont, "Tahoma", -11, false);
      FillLogFont(m->lfMessageFont, "Tahoma", -11, false);
      return TRUE;
    }
    case SPI_GETWHEELSCROLLLINES:
      *static_cast<UINT*>(P) = 3;
      return TRUE;
  }
  return FALSE;
}

BOOL MessageBeep(UINT Type) {
  // Reports success even when there is no backend to play the sound.
  if (BE()) BE()->Beep(Type);
  return TRUE;
}

BOOL Beep(DWORD, DWORD) {
  // Frequency and duration are ignored, and the all-ones type is handed to MessageBeep.
  return MessageBeep(0xFFFFFFFF);
}

HICON LoadIcon(HINSTANCE, uintptr_t IconName) {
  // The instance is ignored, so only the built-in system ids produce an icon; any other name
  // returns null.
  return LtSystemIcon(IconName);
}

BOOL Shell_NotifyIcon(DWORD Message, NOTIFYICONDATA* D) {
  State& g = G();
  // Each icon is keyed by (window, uID) in TrayIcons, which maps it to an internal id whose record
  // lives in TrayById; delete drops the icon from the backend and from both maps.
  if (!D || !Alive(D->hWnd)) return FALSE;
  auto key = std::make_pair(D->hWnd, D->uID);
  auto found = g.TrayIcons.find(key);
  if (Message == NIM_DELETE) {
    if (found == g.TrayIcons.end()) return FALSE;
    if (BE()) BE()->RemoveTrayIcon(found->second);
    g.TrayById.erase(found->second);
    g.TrayIcons.erase(found);
    return TRUE;
  }
  // Add fails when the key already exists and modify fails when it does not; any other message
  // updates an existing entry or creates a new one.
  if (Message == NIM_ADD && found != g.TrayIcons.end()) return FALSE;
  if (Message == NIM_MODIFY && found == g.TrayIcons.end()) return FALSE;
  // New ids come from a counter that only counts up, so a deleted icon's id is never handed out
  // again.
  int id = found != g.TrayIcons.end() ? found->second : g.NextTrayId++;
  TrayRec& rec = g.TrayById[id];
  rec.Wnd = D->hWnd;
  rec.Id = D->uID;
  // A new icon always takes the callback message, even without NIF_MESSAGE.
  if (D->uFlags & NIF_MESSAGE || Message == NIM_ADD) rec.Callback = D->uCallbackMessage;
  // The entry is stored before the backend is called, so when there is no backend, or it refuses
  // the icon, the icon stays registered even though FALSE is returned.
  g.TrayIcons[key] = id;
  TBitmap img;
  const TBitmap* pimg = nullptr;
  // An image is passed only with NIF_ICON and a non-empty icon; otherwise the backend gets a null
  // image.
  if ((D->uFlags & NIF_ICON) && D->hIcon && !D->hIcon->Empty()) {
    D->hIcon->GetArgb(img);
    pimg = &img;
  }
  // Without NIF_TIP, an empty tip is passed.
  std::string tip = (D->uFlags & NIF_TIP) ? std::string(D->szTip) : std::string();
  return BE() && BE()->SetTrayIcon(id, pimg, tip) ? TRUE : FALSE;
}
