// Input: turning the backend's events into messages, hit-testing, activation, keyboard focus,
// mouse capture, the pointer and key state, cursors.
#include <algorithm>

#include "platform/ui/DragDrop.h"
#include "platform/ui/WindowSystemPrivate.h"

using namespace ws;

namespace {

// The virtual key of each pointer button, indexed by LtPointerButton.
constexpr int kButtonKeys[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};

DWORD KeyStateBits() {
  State& g = G();
  DWORD k = 0;
  if (g.Keys[VK_LBUTTON]) k |= MK_LBUTTON;
  if (g.Keys[VK_RBUTTON]) k |= MK_RBUTTON;
  if (g.Keys[VK_MBUTTON]) k |= MK_MBUTTON;
  if (g.Keys[VK_SHIFT]) k |= MK_SHIFT;
  if (g.Keys[VK_CONTROL]) k |= MK_CONTROL;
  return k;
}

bool ContainsScreen(Win w, TPoint s) {
  TPoint o = WindowOriginScreen(w);
  TPoint p = s - o;
  if (!TRect(0, 0, w->Rc.Width(), w->Rc.Height()).Contains(p)) return false;
  if (w->Region && !w->Region->Contains(p)) return false;
  return true;
}

// Windows under a screen point in hit-test order: the deepest child first, then the siblings
// beneath it, then its parent, and so on; Fn returns true to stop.
template <class Fn>
bool WalkAtPoint(Win w, TPoint s, Fn&& fn) {
  if (!(w->Style & WS_VISIBLE) || !ContainsScreen(w, s)) return false;
  if (IsTop(w) && w->Iconic) return false;
  bool disabled = (w->Style & WS_DISABLED) != 0;
  if (disabled && !IsTop(w)) return false;
  if (!disabled) {
    TPoint co = ClientOriginScreen(w);
    if (TRect(0, 0, w->Client.Width(), w->Client.Height()).Contains(s - co)) {
      std::vector<HWND> kids = w->Children;
      for (Win c : kids)
        if (Alive(c) && WalkAtPoint(c, s, fn)) return true;
    }
  }
  return fn(w);
}

HWND HitTest(TPoint s, LRESULT& hit) {
  State& g = G();
  if (g.Capture) {
    hit = HTCLIENT;
    return g.Capture;
  }
  Win found = nullptr;
  std::vector<HWND> tops = g.TopLevels;
  for (Win t : tops) {
    if (!Alive(t) || t->MessageOnly) continue;
    bool stop = WalkAtPoint(t, s, [&](Win w) {
      if (w->Style & WS_DISABLED) {
        found = w;
        hit = HTERROR;
        return true;
      }
      LRESULT h = SendMessage(w, WM_NCHITTEST, 0, PointToLParam(s));
      if (!Alive(w)) return false;
      if (h == HTTRANSPARENT) return false;
      found = w;
      hit = h;
      return true;
    });
    if (stop) break;
  }
  return found;
}

// Tells the top-level window under the pointer that the pointer is over it, whichever of its
// windows answered the hit test (a disabled one included: the pointer is there all the same).
// Under capture the hit test names the capturing window, not the one under the pointer, and
// nothing is said. False when the window under the pointer went away meanwhile.
bool NotifyPointerOver(Win Under, TPoint s) {
  if (G().Capture) return true;
  Win top = TopOf(Under);
  SendMessage(top, CM_POINTEROVER, reinterpret_cast<WPARAM>(Under.H), PointToLParam(s));
  return Alive(Under);
}

HWND KeyTarget() {
  State& g = G();
  if (Alive(g.Focus)) return g.Focus;
  if (Alive(g.Active)) return g.Active;
  return nullptr;
}

UINT ButtonMsg(int button, bool down, bool dbl, bool nc) {
  static const UINT client[3][3] = {{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
                                    {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
                                    {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK}};
  UINT m = client[button][down ? (dbl ? 2 : 0) : 1];
  if (nc) m = m - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN;
  return m;
}

bool MouseMessageFor(Win target, LRESULT hit, UINT clientMsg, WPARAM keys, TPoint s, MSG& out) {
  bool nc = hit != HTCLIENT && G().Capture != target;
  if (nc) {
    UINT m =
        clientMsg == WM_MOUSEMOVE ? WM_NCMOUSEMOVE : clientMsg - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN;
    out = MakeMsg(target, m, static_cast<WPARAM>(hit), PointToLParam(s));
  } else {
    TPoint c = s - ClientOriginScreen(target);
    out = MakeMsg(target, clientMsg, keys, PointToLParam(c));
  }
  return true;
}

bool ConvertMove(const RawInput& in, MSG& out) {
  State& g = G();
  g.Cursor = in.Pt;
  LRESULT hit = HTNOWHERE;
  Win t = HitTest(in.Pt, hit);
  if (!t) {
    out = MakeMsg(nullptr, WM_MOUSELEAVE, 0, 0);
    return true;  // a thread message: the application sees the pointer over no window
  }
  if (!NotifyPointerOver(t, in.Pt)) return false;
  if (hit == HTERROR) return false;
  if (!g.Capture) {
    SendMessage(t, WM_SETCURSOR, reinterpret_cast<WPARAM>(t.H),
                MAKELPARAM(static_cast<int>(hit), WM_MOUSEMOVE));
    if (!Alive(t)) return false;
  }
  return MouseMessageFor(t, hit, WM_MOUSEMOVE, KeyStateBits(), in.Pt, out);
}

// A press on a window disabled by a modal dialog beeps and brings that dialog forward.
void PressOnDisabled(Win t) {
  MessageBeep(0);
  for (Win o : G().TopLevels)
    if (o->Owner == TopOf(t) && VisibleChain(o) && !(o->Style & WS_DISABLED)) {
      SetActiveWindow(o);
      break;
    }
}

// A press on an inactive window asks it whether to activate; false when the press is eaten or
// the window went away meanwhile.
bool ActivateOnPress(Win t, LRESULT hit, int button, bool nc) {
  State& g = G();
  Win top = TopOf(t);
  if (top == g.Active && g.AppActive) return true;
  UINT clientDown = ButtonMsg(button, true, false, false);
  LRESULT ma =
      SendMessage(t, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top.H),
                  MAKELPARAM(static_cast<int>(hit),
                             nc ? clientDown - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN : clientDown));
  if (!Alive(t)) return false;
  if ((ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0) &&
      !(top->ExStyle & WS_EX_NOACTIVATE)) {
    SetActiveInternal(top, WA_CLICKACTIVE);
    if (!Alive(t)) return false;
  }
  return ma != MA_ACTIVATEANDEAT && ma != MA_NOACTIVATEANDEAT;
}

// Whether this press makes a double click with the one before it (near enough in time and
// place, same window, button and area); otherwise it becomes the first click of the next pair.
bool IsDoubleClick(Win t, const RawInput& in, bool nc) {
  State& g = G();
  uint64_t now = Now();
  if (g.ClickWnd == t && g.ClickButton == in.Btn && g.ClickNc == nc &&
      now - g.ClickTime <= GetDoubleClickTime() &&
      std::abs(in.Pt.X - g.ClickPt.X) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
      std::abs(in.Pt.Y - g.ClickPt.Y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2 &&
      (nc || (t->Cls->Style & CS_DBLCLKS))) {
    g.ClickWnd = nullptr;
    return true;
  }
  g.ClickWnd = t;
  g.ClickButton = in.Btn;
  g.ClickTime = now;
  g.ClickPt = in.Pt;
  g.ClickNc = nc;
  return false;
}

bool ConvertButton(const RawInput& in, MSG& out) {
  State& g = G();
  g.Cursor = in.Pt;
  g.Keys[kButtonKeys[in.Btn]] = in.Down;
  LRESULT hit = HTNOWHERE;
  Win t = HitTest(in.Pt, hit);
  if (!t) return false;
  if (hit == HTERROR) {
    if (in.Down) PressOnDisabled(t);
    return false;
  }
  bool nc = hit != HTCLIENT && g.Capture != t;
  bool dbl = false;
  if (in.Down) {
    if (!ActivateOnPress(t, hit, in.Btn, nc)) return false;
    dbl = IsDoubleClick(t, in, nc);
  }
  return MouseMessageFor(t, hit, ButtonMsg(in.Btn, in.Down, dbl, false), KeyStateBits(), in.Pt,
                         out);
}

// The wheel turns the window under the pointer, or the one with the keyboard when that one
// cannot take it.
bool ConvertWheel(const RawInput& in, MSG& out) {
  G().Cursor = in.Pt;
  LRESULT hit = HTNOWHERE;
  Win t = HitTest(in.Pt, hit);
  if (!t || hit == HTERROR) t = KeyTarget();
  if (!t) return false;
  out = MakeMsg(t, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(KeyStateBits()), in.Value),
                PointToLParam(in.Pt));
  return true;
}

bool ConvertKey(const RawInput& in, MSG& out) {
  State& g = G();
  bool wasDown = g.Keys[in.Value];
  g.Keys[in.Value] = in.Down;
  if (in.Value == VK_LSHIFT || in.Value == VK_RSHIFT) g.Keys[VK_SHIFT] = in.Down;
  if (in.Value == VK_LCONTROL || in.Value == VK_RCONTROL) g.Keys[VK_CONTROL] = in.Down;
  if (in.Value == VK_LMENU || in.Value == VK_RMENU) g.Keys[VK_MENU] = in.Down;
  Win t = KeyTarget();
  if (!t) return false;
  bool alt = g.Keys[VK_MENU];
  bool sys = alt || in.Value == VK_F10;
  UINT m = in.Down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  uint32_t lp = 1;
  if (alt) lp |= 1u << 29;
  if (wasDown || in.Repeat) lp |= 1u << 30;
  if (!in.Down) lp |= (1u << 31) | (1u << 30);
  out = MakeMsg(t, m, static_cast<WPARAM>(in.Value), static_cast<LPARAM>(static_cast<int32_t>(lp)));
  return true;
}

bool ConvertText(const RawInput& in, MSG& out) {
  Win t = KeyTarget();
  if (!t) return false;
  out = MakeMsg(t, WM_CHAR, static_cast<WPARAM>(in.Value), 1);
  return true;
}

bool ConvertClose(const RawInput& in, MSG& out) {
  Win w = LtWindowOfSurface(in.Surface);
  if (!w) return false;
  out = MakeMsg(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  return true;
}

// The desktop minimised or restored the window: the program hears it as the system command
// a click on its taskbar button sends, so that forms and the application react as usual.
bool ConvertMinimized(const RawInput& in, MSG& out) {
  Win w = LtWindowOfSurface(in.Surface);
  if (!w || w->Iconic == in.Down || !(w->Style & WS_VISIBLE)) return false;
  out = MakeMsg(w, WM_SYSCOMMAND, in.Down ? SC_MINIMIZE : SC_RESTORE, 0);
  return true;
}

// The desktop moved or sized the window itself.
void ApplyMoved(const RawInput& in) {
  Win w = LtWindowOfSurface(in.Surface);
  if (!w) return;
  SetWindowPos(w, nullptr, in.Rect.Left, in.Rect.Top, in.Rect.Width(), in.Rect.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// The desktop gave the program the focus again: the window it names, or the one active last.
void ActivateApp(const RawInput& in) {
  State& g = G();
  Win w = LtWindowOfSurface(in.Surface);
  if (!w) w = Alive(g.LastActive) ? g.LastActive : nullptr;
  if (w && (w->ExStyle & WS_EX_NOACTIVATE)) w = w->Owner;
  if (w && (w != g.Active || !g.AppActive)) {
    if (w == g.Active) g.Active = nullptr;
    SetActiveInternal(w, WA_ACTIVE);
  }
}

// The desktop took the focus away: the active window, every top-level window and the focused
// one hear it, and the active window is remembered for when the program comes back.
void DeactivateApp() {
  State& g = G();
  if (!g.AppActive) return;
  Win old = g.Active;
  g.LastActive = old;
  g.Active = nullptr;
  g.AppActive = false;
  if (Alive(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    if (Alive(old)) SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, old->Iconic), 0);
  }
  std::vector<HWND> tops = g.TopLevels;
  for (Win t : tops)
    if (Alive(t)) SendMessage(t, WM_ACTIVATEAPP, FALSE, 0);
  if (Alive(g.Focus)) {
    Win f = g.Focus;
    g.Focus = nullptr;
    SendMessage(f, WM_KILLFOCUS, 0, 0);
  }
  g.Focus = nullptr;
}

bool ConvertTray(const RawInput& in, MSG& out) {
  State& g = G();
  g.Cursor = in.Pt;
  // A press on the tray icon is a click elsewhere: the next click on a window starts afresh.
  if (in.TrayKind == LtTrayEventKind::Down || in.TrayKind == LtTrayEventKind::DoubleClick)
    g.ClickWnd = nullptr;
  auto it = g.TrayById.find(in.TrayId);
  if (it == g.TrayById.end() || !Alive(it->second.Wnd)) return false;
  UINT mm = WM_MOUSEMOVE;
  if (in.TrayKind == LtTrayEventKind::Down) mm = ButtonMsg(in.Btn, true, false, false);
  if (in.TrayKind == LtTrayEventKind::Up) mm = ButtonMsg(in.Btn, false, false, false);
  if (in.TrayKind == LtTrayEventKind::DoubleClick) mm = ButtonMsg(in.Btn, true, true, false);
  out = MakeMsg(it->second.Wnd, it->second.Callback, it->second.Id, static_cast<LPARAM>(mm));
  return true;
}

}  // namespace

namespace ws {

// Turns one raw input event into a message; false when it yields none.
bool ConvertInput(const RawInput& in, MSG& out) {
  switch (in.K) {
    case RawInput::Move:
      return ConvertMove(in, out);
    case RawInput::Leave:
      if (G().Capture) return false;
      out = MakeMsg(nullptr, WM_MOUSELEAVE, 0, 0);
      return true;
    case RawInput::Button:
      return ConvertButton(in, out);
    case RawInput::Wheel:
      return ConvertWheel(in, out);
    case RawInput::Key:
      return ConvertKey(in, out);
    case RawInput::Char:
      return ConvertText(in, out);
    case RawInput::Close:
      return ConvertClose(in, out);
    case RawInput::Minimized:
      return ConvertMinimized(in, out);
    case RawInput::Moved:
      ApplyMoved(in);
      return false;
    case RawInput::Activate:
      if (in.Down)
        ActivateApp(in);
      else
        DeactivateApp();
      return false;
    case RawInput::Drop:
      // Queued like input, so that the window hears of it from the message loop and may show
      // a message box, never from inside the backend's event dispatch.
      LtDeliverDrop(in.Pt, *in.Text);
      return false;
    case RawInput::Tray:
      return ConvertTray(in, out);
  }
  return false;
}

void SetActiveInternal(Win w, int how) {
  State& g = G();
  if (w && !Alive(w)) return;
  Win old = Alive(g.Active) ? g.Active : nullptr;
  if (old == w && (g.AppActive || !w)) return;
  bool wasAppActive = g.AppActive;
  g.Active = w;
  if (old && old != w) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    if (Alive(old))
      SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, old->Iconic),
                  reinterpret_cast<LPARAM>(w.H));
  }
  if (g.Active != w) return;  // a handler activated something else
  if (!w) {
    if (Alive(g.Focus)) SetFocus(nullptr);
    return;
  }
  if (!wasAppActive) {
    g.AppActive = true;
    std::vector<HWND> tops = g.TopLevels;
    for (Win t : tops)
      if (Alive(t)) SendMessage(t, WM_ACTIVATEAPP, TRUE, 0);
  }
  if (!Alive(w)) return;
  g.LastActive = w;
  if (!w->MessageOnly && (w->Style & WS_VISIBLE)) {
    InsertTop(w, HWND_TOP);
    ApplyStacking();
  }
  if (w->Surface && BE()) BE()->ActivateSurface(w->Surface);
  SendMessage(w, WM_NCACTIVATE, TRUE, 0);
  if (Alive(w))
    SendMessage(w, WM_ACTIVATE, MAKEWPARAM(how, w->Iconic), reinterpret_cast<LPARAM>(old.H));
}

}  // namespace ws

HWND WindowFromPoint(TPoint s) {
  Win found = nullptr;
  for (Win t : G().TopLevels) {
    if (t->MessageOnly) continue;
    if (WalkAtPoint(t, s, [&](Win w) {
          found = w;
          return true;
        }))
      break;
  }
  return found;
}

HWND ChildWindowFromPoint(HWND hParent, TPoint Client) {
  Win Parent = hParent;
  if (!Alive(Parent)) return nullptr;
  if (!TRect(0, 0, Parent->Client.Width(), Parent->Client.Height()).Contains(Client))
    return nullptr;
  for (Win c : Parent->Children)
    if (c->Rc.Contains(Client)) return c;
  return Parent;
}

// --- activation, focus, capture
// -------------------------------------------------------------------

HWND SetActiveWindow(HWND hWnd) {
  Win Wnd = hWnd;
  Win old = G().Active;
  if (Wnd && (!Alive(Wnd) || (Wnd->ExStyle & WS_EX_NOACTIVATE))) return nullptr;
  if (Wnd) Wnd = TopOf(Wnd);
  SetActiveInternal(Wnd, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow() {
  return Alive(G().Active) ? G().Active : nullptr;
}
BOOL SetForegroundWindow(HWND Wnd) {
  return SetActiveWindow(Wnd) || G().Active == Wnd ? TRUE : FALSE;
}
HWND GetForegroundWindow() {
  return GetActiveWindow();
}

HWND SetFocus(HWND Wnd) {
  State& g = G();
  Win old = Alive(g.Focus) ? g.Focus : nullptr;
  if (Wnd && !Alive(Wnd)) return nullptr;
  if (Wnd == old) return old;
  if (Wnd) {
    for (Win x = Wnd; x; x = IsTop(x) ? nullptr : x->Parent)
      if (x->Style & WS_DISABLED) return nullptr;
    Win top = TopOf(Wnd);
    if (top->ExStyle & WS_EX_NOACTIVATE && g.Active != top) return nullptr;
    if (g.Active != top || !g.AppActive) {
      SetActiveInternal(top, WA_ACTIVE);
      if (!Alive(Wnd)) return nullptr;
      old = Alive(g.Focus) ? g.Focus : nullptr;
      if (Wnd == old) return old;
    }
  }
  g.Focus = Wnd;
  if (old) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(Wnd), 0);
  if (Wnd && g.Focus == Wnd && Alive(Wnd))
    SendMessage(Wnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old.H), 0);
  return old;
}

HWND GetFocus() {
  return Alive(G().Focus) ? G().Focus : nullptr;
}

HWND SetCapture(HWND Wnd) {
  State& g = G();
  Win old = Alive(g.Capture) ? g.Capture : nullptr;
  if (!Alive(Wnd) || Wnd == old) return old;
  g.Capture = Wnd;
  if (BE()) BE()->SetPointerGrab(TopOf(Wnd)->Surface);
  if (old) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(Wnd));
  return old;
}

BOOL ReleaseCapture() {
  State& g = G();
  Win old = g.Capture;
  g.Capture = nullptr;
  if (BE()) BE()->SetPointerGrab(0);
  if (Alive(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  return Alive(G().Capture) ? G().Capture : nullptr;
}

BOOL GetCursorPos(TPoint* P) {
  if (!P) return FALSE;
  *P = G().Cursor;
  return TRUE;
}

BOOL SetCursorPos(int X, int Y) {
  G().Cursor = {X, Y};
  if (BE()) BE()->SetPointerPos({X, Y});
  return TRUE;
}

// The buttons as they are this instant: a press or release outside our windows was never
// reported, so only the backend knows. Keys as of the input processed so far.
SHORT GetAsyncKeyState(int vk) {
  for (int b = 0; b < 3; ++b)
    if (vk == kButtonKeys[b] && BE())
      return (BE()->PointerButtons() >> b) & 1u ? static_cast<SHORT>(0x8000) : 0;
  return GetKeyState(vk);
}
// The state as of the message being processed.
SHORT GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  return G().Keys[vk] ? static_cast<SHORT>(0x8000) : 0;
}
UINT GetDoubleClickTime() {
  return 500;
}

HCURSOR LtCursorOfShape(int Shape) {
  static LtCursor cursors[static_cast<int>(LtCursorShape::Hidden) + 1];
  static bool init = false;
  if (!init) {
    for (int i = 0; i <= static_cast<int>(LtCursorShape::Hidden); ++i) cursors[i].Shape = i;
    init = true;
  }
  if (Shape < 0 || Shape > static_cast<int>(LtCursorShape::Hidden)) Shape = 0;
  return &cursors[Shape];
}

int LtCursorShapeOf(HCURSOR C) {
  return C ? C->Shape : static_cast<int>(LtCursorShape::Hidden);
}

HCURSOR LoadCursor(HINSTANCE, uintptr_t Name) {
  using S = LtCursorShape;
  S s = S::Arrow;
  switch (Name) {
    case IDC_IBEAM:
      s = S::IBeam;
      break;
    case IDC_WAIT:
      s = S::Wait;
      break;
    case IDC_CROSS:
      s = S::Cross;
      break;
    case IDC_UPARROW:
      s = S::UpArrow;
      break;
    case IDC_SIZENWSE:
      s = S::SizeNWSE;
      break;
    case IDC_SIZENESW:
      s = S::SizeNESW;
      break;
    case IDC_SIZEWE:
      s = S::SizeWE;
      break;
    case IDC_SIZENS:
      s = S::SizeNS;
      break;
    case IDC_SIZEALL:
      s = S::SizeAll;
      break;
    case IDC_NO:
      s = S::No;
      break;
    case IDC_HAND:
      s = S::Hand;
      break;
    case IDC_APPSTARTING:
      s = S::AppStarting;
      break;
    case IDC_HELP:
      s = S::Help;
      break;
    default:
      break;
  }
  return LtCursorOfShape(static_cast<int>(s));
}

HCURSOR SetCursor(HCURSOR C) {
  State& g = G();
  HCURSOR old = g.CurCursor;
  g.CurCursor = C;
  if (BE() && C != old) BE()->SetCursorShape(static_cast<LtCursorShape>(LtCursorShapeOf(C)));
  return old;
}

HCURSOR GetCursor() {
  return G().CurCursor;
}
