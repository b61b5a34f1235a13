// The window tree: creating and destroying windows, parents and owners, walking the tree,
// window text, window longs and properties.
#include <algorithm>
#include <cstring>

#include "platform/ui/WindowSystemPrivate.h"

namespace ws {

// Returns the owner of except when that owner is alive, shown along its chain and enabled.
// Otherwise it returns the first window in TopLevels order that is not except, not being
// destroyed, visible, enabled, not WS_EX_NOACTIVATE, and not an unowned tool-window popup. It
// returns nullptr when nothing qualifies.
HWND NextActivatable(Win except) {
  State& g = G();
  if (Alive(except) && Alive(except->Owner) && VisibleChain(except->Owner) &&
      !(except->Owner->Style & WS_DISABLED))
    return except->Owner;
  for (Win t : g.TopLevels)
    if (t != except && !t->Destroying && VisibleChain(t) && !(t->Style & WS_DISABLED) &&
        !(t->ExStyle & WS_EX_NOACTIVATE) &&
        !(t->ExStyle & WS_EX_TOOLWINDOW && t->Style & WS_POPUP && !t->Owner))
      return t;
  return nullptr;
}

}  // namespace ws

using namespace ws;

// Returns nullptr for an unknown class, for a WS_CHILD window whose parent is not alive, when
// WM_NCCREATE returns 0, or when WM_CREATE returns -1. In the last two cases the half-built window
// is destroyed first.
HWND CreateWindowEx(DWORD ExStyle, const char* ClassName, const char* WindowName, DWORD Style,
                    int X, int Y, int Width, int Height, HWND Parent, HMENU Menu,
                    HINSTANCE Instance, void* Param) {
  State& g = G();
  WindowClass* cls = FindClass(ClassName);
  if (!cls) return nullptr;
  // A message-only window keeps no parent and is never put into TopLevels, so neither the
  // TopLevels walks here nor z-order ever see it.
  bool messageOnly = Parent == HWND_MESSAGE;
  if (messageOnly) Parent = nullptr;
  if ((Style & WS_CHILD) && !Alive(Parent)) return nullptr;
  // Only X and Width are tested: a default X also forces Y to 100, and a default Width forces
  // Height to 300. For example, X=kDefault with Y=50 places the window at (100,100).
  constexpr int kDefault = static_cast<int>(0x80000000u);
  if (X == kDefault) X = 100, Y = 100;
  if (Width == kDefault) Width = 400, Height = 300;
  Win w = g.Windows.Add(std::make_unique<WindowRec>());
  w->Cls = cls;
  w->Proc = cls->Proc;
  // WS_VISIBLE is held back so the window stays hidden through its creation messages; it is shown
  // at the end through ShowWindow.
  w->Style = Style & ~WS_VISIBLE;
  w->ExStyle = ExStyle;
  w->MessageOnly = messageOnly;
  w->Text = WindowName ? WindowName : "";
  w->Id = Menu;
  // Negative sizes clamp to 0. Client covers the whole window until RecalcClient runs after
  // WM_NCCREATE.
  w->Rc = Bounds(X, Y, std::max(0, Width), std::max(0, Height));
  w->Client = TRect(0, 0, w->Rc.Width(), w->Rc.Height());
  if (Style & WS_CHILD) {
    w->Parent = Parent;
    InsertChild(w, HWND_TOP);
  } else {
    // A top-level window given a parent is owned by TopOf(Parent) rather than by Parent itself.
    w->Owner = Alive(Parent) ? TopOf(Parent) : nullptr;
    if (!messageOnly) InsertTop(w, HWND_TOP);
  }
  // cs receives the defaulted but unclamped size and the caller's full Style, including
  // WS_VISIBLE.
  CREATESTRUCT cs;
  cs.lpCreateParams = Param;
  cs.hInstance = Instance;
  cs.hMenu = Menu;
  cs.hwndParent = Parent;
  cs.x = X, cs.y = Y, cs.cx = Width, cs.cy = Height;
  cs.style = Style;
  cs.dwExStyle = ExStyle;
  cs.lpszName = WindowName;
  cs.lpszClass = ClassName;
  if (!SendMessage(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(w);
    return nullptr;
  }
  // RecalcClient runs between the two creation messages so that WM_CREATE already sees the final
  // client area.
  RecalcClient(w);
  if (SendMessage(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(w);
    return nullptr;
  }
  // A handler can destroy the window without failing WM_CREATE, and one sent message can do the
  // same, so liveness is checked again after each stage.
  if (!Alive(w)) return nullptr;
  SendMessage(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->Client.Width(), w->Client.Height()));
  // The point sent is the client origin in the coordinate space of Rc, that is Rc.Left +
  // Client.Left and Rc.Top + Client.Top.
  SendMessage(w, WM_MOVE, 0, MAKELPARAM(w->Client.Left + w->Rc.Left, w->Client.Top + w->Rc.Top));
  if (!Alive(w)) return nullptr;
  if (Style & WS_MINIMIZE) ShowWindow(w, SW_SHOWMINNOACTIVE);
  if (Style & WS_VISIBLE) ShowWindow(w, (Style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
  return w;
}

namespace {

// Removes w's timers and posted messages, and clears capture (also releasing the backend pointer
// grab), focus, click and last-active references. It also drops w's tray icons from both maps and
// the backend, and deletes every device context opened on it. Each erase returns the next
// iterator, so the walk goes on after a removal.
void ForgetWindow(Win w) {
  State& g = G();
  g.Timers.erase(std::remove_if(g.Timers.begin(), g.Timers.end(),
                                [&](const TimerRec& t) { return t.Wnd == w; }),
                 g.Timers.end());
  g.Posted.erase(
      std::remove_if(g.Posted.begin(), g.Posted.end(), [&](const MSG& m) { return m.hwnd == w; }),
      g.Posted.end());
  if (g.Capture == w) {
    g.Capture = nullptr;
    if (BE()) BE()->SetPointerGrab(0);
  }
  if (g.Focus == w) g.Focus = nullptr;
  if (g.ClickWnd == w) g.ClickWnd = nullptr;
  if (g.LastActive == w) g.LastActive = nullptr;
  for (auto it = g.TrayById.begin(); it != g.TrayById.end();) {
    if (it->second.Wnd == w) {
      if (BE()) BE()->RemoveTrayIcon(it->first);
      g.TrayIcons.erase({w, it->second.Id});
      it = g.TrayById.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = g.DCs.begin(); it != g.DCs.end();) {
    if (it->second.Wnd == w) {
      delete it->first;
      it = g.DCs.erase(it);
    } else {
      ++it;
    }
  }
}

// WM_DESTROY goes top-down, parent before children. Children are copied because handlers may
// change the list, and each child is marked Destroying first so a nested DestroyWindow on it
// returns FALSE.
void SendDestroy(Win w) {
  SendMessage(w, WM_DESTROY, 0, 0);
  std::vector<HWND> kids = w->Children;
  for (Win c : kids)
    if (Alive(c)) {
      c->Destroying = true;
      SendDestroy(c);
    }
}

// WM_NCDESTROY goes bottom-up, children before the window. Afterwards the window is forgotten,
// marked Dead and moved to Graveyard instead of being freed here.
void SendNcDestroy(Win w) {
  std::vector<HWND> kids = w->Children;
  for (Win c : kids)
    if (Alive(c)) SendNcDestroy(c);
  SendMessage(w, WM_NCDESTROY, 0, 0);
  ForgetWindow(w);
  w->Dead = true;
  G().Graveyard.push_back(w);
}

}  // namespace

// Returns FALSE for a dead window or one already being destroyed; marking Destroying first blocks
// reentry from handlers. Owned windows go before anything is hidden or notified, and the window is
// unlinked and its surface dropped before WM_NCDESTROY.
BOOL DestroyWindow(HWND hWnd) {
  Win Wnd = hWnd;
  State& g = G();
  if (!Alive(Wnd) || Wnd->Destroying) return FALSE;
  Wnd->Destroying = true;
  // owned top-level windows go first
  std::vector<HWND> owned;
  for (Win t : g.TopLevels)
    if (t->Owner == Wnd) owned.push_back(t);
  for (Win o : owned) DestroyWindow(o);
  if (Wnd->Style & WS_VISIBLE)
    SetWindowPos(Wnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Focus is simply forgotten, but capture inside the window goes through ReleaseCapture.
  if (g.Focus && Inside(g.Focus, Wnd)) g.Focus = nullptr;
  if (g.Capture && Inside(g.Capture, Wnd)) ReleaseCapture();
  SendDestroy(Wnd);
  // Activation moves only after WM_DESTROY, and Wnd is passed as the exception so it cannot be
  // picked again.
  if (Alive(Wnd) && g.Active == Wnd) {
    g.Active = nullptr;
    Win next = NextActivatable(Wnd);
    if (next) SetActiveInternal(next, WA_ACTIVE);
  }
  if (!Alive(Wnd)) return TRUE;
  if (!IsTop(Wnd)) {
    auto& l = Wnd->Parent->Children;
    l.erase(std::remove(l.begin(), l.end(), Wnd), l.end());
  } else {
    auto& l = g.TopLevels;
    l.erase(std::remove(l.begin(), l.end(), Wnd), l.end());
    // Top-level windows it still owns, such as ones that refused destruction, lose their owner
    // link.
    for (Win t : l)
      if (t->Owner == Wnd) t->Owner = nullptr;
  }
  if (Wnd->Surface && BE()) BE()->DestroySurface(Wnd->Surface);
  Wnd->Surface = 0;
  SendNcDestroy(Wnd);
  CollectGarbage();
  return TRUE;
}

BOOL IsWindow(HWND Wnd) {
  return Alive(Wnd) ? TRUE : FALSE;
}
BOOL IsWindowVisible(HWND Wnd) {
  return Alive(Wnd) && VisibleChain(Wnd) ? TRUE : FALSE;
}
BOOL IsWindowEnabled(HWND Wnd) {
  return Alive(Wnd) && !(Win(Wnd)->Style & WS_DISABLED) ? TRUE : FALSE;
}
BOOL IsIconic(HWND Wnd) {
  return Alive(Wnd) && Win(Wnd)->Iconic ? TRUE : FALSE;
}
BOOL IsZoomed(HWND Wnd) {
  return Alive(Wnd) && Win(Wnd)->Zoomed ? TRUE : FALSE;
}

// Returns the previous disabled state, not success; for example, enabling a disabled window
// returns TRUE. No message is sent when the state does not change. Disabling drops focus and
// capture inside the window before WM_ENABLE.
BOOL EnableWindow(HWND hWnd, BOOL Enable) {
  Win Wnd = hWnd;
  if (!Alive(Wnd)) return FALSE;
  BOOL wasDisabled = (Wnd->Style & WS_DISABLED) ? TRUE : FALSE;
  if (Enable && wasDisabled) {
    Wnd->Style &= ~WS_DISABLED;
    SendMessage(Wnd, WM_ENABLE, TRUE, 0);
  } else if (!Enable && !wasDisabled) {
    State& g = G();
    Wnd->Style |= WS_DISABLED;
    if (g.Focus && Inside(g.Focus, Wnd)) SetFocus(nullptr);
    if (g.Capture && Inside(g.Capture, Wnd)) ReleaseCapture();
    SendMessage(Wnd, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled;
}

// --- walking the tree ---------------------------------------------------------------------------

HWND GetParent(HWND hWnd) {
  Win Wnd = hWnd;
  if (!Alive(Wnd)) return nullptr;
  // A top-level window answers with its owner, which may be nullptr.
  if (!IsTop(Wnd)) return Wnd->Parent;
  return Wnd->Owner;
}

// Returns the old parent, or nullptr for a top-level window; passing the current parent changes
// nothing. A visible window is hidden, moved, then shown again with SW_SHOWNA so it is not
// activated. Leaving top level discards its surface, surface flags and buffer.
HWND SetParent(HWND hWnd, HWND NewParent) {
  Win Wnd = hWnd;
  if (!Alive(Wnd)) return nullptr;
  Win old = IsTop(Wnd) ? nullptr : Wnd->Parent;
  if (NewParent == old) return old;
  bool vis = (Wnd->Style & WS_VISIBLE) != 0;
  if (vis) ShowWindow(Wnd, SW_HIDE);
  State& g = G();
  if (old) {
    auto& l = old->Children;
    l.erase(std::remove(l.begin(), l.end(), Wnd), l.end());
  } else {
    g.TopLevels.erase(std::remove(g.TopLevels.begin(), g.TopLevels.end(), Wnd), g.TopLevels.end());
    if (Wnd->Surface && BE()) BE()->DestroySurface(Wnd->Surface);
    Wnd->Surface = 0;
    Wnd->SurfaceShown = false;
    Wnd->SurfaceMinimized = false;
    Wnd->Buffer.reset();
  }
  // A dead or null NewParent makes the window top-level. WS_POPUP is cleared on becoming a child
  // and is not restored on the way back, and Owner is left as it was.
  if (Alive(NewParent)) {
    Wnd->Parent = NewParent;
    Wnd->Style |= WS_CHILD;
    Wnd->Style &= ~WS_POPUP;
    InsertChild(Wnd, HWND_TOP);
  } else {
    Wnd->Parent = nullptr;
    Wnd->Style &= ~WS_CHILD;
    InsertTop(Wnd, HWND_TOP);
  }
  if (vis) ShowWindow(Wnd, SW_SHOWNA);
  return old;
}

// Siblings are TopLevels for a top-level window and the parent's Children otherwise, in vector
// order; GW_CHILD gives the front of Children. An unknown Cmd, or a walk off either end, gives
// nullptr.
HWND GetWindow(HWND hWnd, UINT Cmd) {
  Win Wnd = hWnd;
  if (!Alive(Wnd)) return nullptr;
  const std::vector<HWND>& sib = IsTop(Wnd) ? G().TopLevels : Wnd->Parent->Children;
  auto it = std::find(sib.begin(), sib.end(), Wnd);
  switch (Cmd) {
    case GW_OWNER:
      return IsTop(Wnd) ? Wnd->Owner : nullptr;
    case GW_CHILD:
      return Wnd->Children.empty() ? nullptr : Wnd->Children.front();
    case GW_HWNDFIRST:
      return sib.empty() ? nullptr : sib.front();
    case GW_HWNDLAST:
      return sib.empty() ? nullptr : sib.back();
    case GW_HWNDNEXT:
      if (it == sib.end() || it + 1 == sib.end()) return nullptr;
      return *(it + 1);
    case GW_HWNDPREV:
      if (it == sib.end() || it == sib.begin()) return nullptr;
      return *(it - 1);
  }
  return nullptr;
}

HWND GetAncestor(HWND hWnd, UINT Flags) {
  Win Wnd = hWnd;
  if (!Alive(Wnd)) return nullptr;
  switch (Flags) {
    case GA_PARENT:
      // The desktop counts as the parent of any top-level window.
      return IsTop(Wnd) ? GetDesktopWindow() : Wnd->Parent.H;
    case GA_ROOT:
      return TopOf(Wnd);
    // From the root, owner links are followed while the owner is alive.
    case GA_ROOTOWNER: {
      Win t = TopOf(Wnd);
      while (Alive(t->Owner)) t = t->Owner;
      return t;
    }
  }
  return nullptr;
}

// Only strict descendants through Parent links count, so IsChild(w, w) is FALSE, and owned windows
// never count.
BOOL IsChild(HWND Parent, HWND Wnd) {
  if (!Alive(Parent) || !Alive(Wnd)) return FALSE;
  for (Win w = Wnd; w && !IsTop(w); w = w->Parent)
    if (w->Parent == Parent) return TRUE;
  return FALSE;
}

// The desktop record is made once, message-only, under its own registered class. Its rectangle is
// refreshed on every call from the backend, or set to 1280x1024 when there is no backend.
HWND GetDesktopWindow() {
  State& g = G();
  if (!g.Desktop) {
    WNDCLASS wc;
    wc.lpszClassName = "#32769";
    RegisterClass(&wc);
    g.Desktop = g.Windows.Add(std::make_unique<WindowRec>());
    g.Desktop->Cls = FindClass("#32769");
    g.Desktop->Proc = &DefWindowProc;
    g.Desktop->Style = WS_POPUP | WS_VISIBLE;
    g.Desktop->MessageOnly = true;
  }
  TRect scr = BE() ? BE()->ScreenRect() : TRect(0, 0, 1280, 1024);
  g.Desktop->Rc = scr;
  g.Desktop->Client = TRect(0, 0, scr.Width(), scr.Height());
  return g.Desktop;
}

// With no title, "Shell_TrayWnd" lazily creates a message-only tool window and gives it the
// backend taskbar rectangle, which is empty without a backend. Otherwise it returns the first
// window in TopLevels order whose class matches by SameText and whose title matches exactly.
HWND FindWindow(const char* ClassName, const char* WindowName) {
  State& g = G();
  if (ClassName && SameText(ClassName, "Shell_TrayWnd") && !WindowName) {
    if (!Alive(g.TrayWnd)) {
      WNDCLASS wc;
      wc.lpszClassName = "Shell_TrayWnd";
      RegisterClass(&wc);
      g.TrayWnd = CreateWindowEx(WS_EX_TOOLWINDOW, "Shell_TrayWnd", "", WS_POPUP, 0, 0, 0, 0,
                                 HWND_MESSAGE, 0, nullptr, nullptr);
    }
    TRect tb = BE() ? BE()->TaskbarRect() : TRect();
    g.TrayWnd->Rc = tb;
    g.TrayWnd->Client = TRect(0, 0, tb.Width(), tb.Height());
    return g.TrayWnd;
  }
  for (Win t : g.TopLevels) {
    if (ClassName && !SameText(ClassName, t->Cls->Name)) continue;
    if (WindowName && t->Text != WindowName) continue;
    return t;
  }
  return nullptr;
}

// --- text, window longs and properties -----------------------------------------------------------

int GetWindowTextLength(HWND Wnd) {
  if (!Alive(Wnd)) return 0;
  return static_cast<int>(SendMessage(Wnd, WM_GETTEXTLENGTH, 0, 0));
}

// Null buffers and MaxCount <= 0 return 0 without sending; otherwise the count is whatever the
// WM_GETTEXT handler returns.
int GetWindowText(HWND Wnd, char* Buffer, int MaxCount) {
  if (!Alive(Wnd) || !Buffer || MaxCount <= 0) return 0;
  return static_cast<int>(SendMessage(Wnd, WM_GETTEXT, static_cast<WPARAM>(MaxCount),
                                      reinterpret_cast<LPARAM>(Buffer)));
}

// For a length of 5, it allocates 6 bytes so the terminator fits, passes MaxCount 6, and trims to
// the count actually copied; a negative result leaves an empty string.
std::string GetWindowTextStr(HWND Wnd) {
  int n = GetWindowTextLength(Wnd);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  int got = GetWindowText(Wnd, s.data(), n + 1);
  s.resize(static_cast<size_t>(std::max(0, got)));
  return s;
}

BOOL SetWindowText(HWND Wnd, const char* Text) {
  if (!Alive(Wnd)) return FALSE;
  return SendMessage(Wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text ? Text : "")) ? TRUE : FALSE;
}

// Styles pass through int32_t, so a style with WS_POPUP set comes back negative. Any index not
// listed, GWL_HINSTANCE among them, gives 0.
LONG_PTR GetWindowLong(HWND hWnd, int Index) {
  Win Wnd = hWnd;
  if (!Alive(Wnd)) return 0;
  switch (Index) {
    case GWL_WNDPROC:
      return reinterpret_cast<LONG_PTR>(Wnd->Proc);
    case GWL_STYLE:
      return static_cast<LONG_PTR>(static_cast<int32_t>(Wnd->Style));
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(static_cast<int32_t>(Wnd->ExStyle));
    case GWL_USERDATA:
      return Wnd->UserData;
    case GWL_ID:
      return static_cast<LONG_PTR>(Wnd->Id);
    case GWL_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>((IsTop(Wnd) ? Wnd->Owner : Wnd->Parent).H);
  }
  return 0;
}

// The return value is the old value as GetWindowLong reports it; a null window procedure is
// ignored.
LONG_PTR SetWindowLong(HWND hWnd, int Index, LONG_PTR NewValue) {
  Win Wnd = hWnd;
  if (!Alive(Wnd)) return 0;
  LONG_PTR old = GetWindowLong(Wnd, Index);
  switch (Index) {
    case GWL_WNDPROC:
      if (NewValue) Wnd->Proc = reinterpret_cast<WNDPROC>(NewValue);
      break;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      DWORD nv = static_cast<DWORD>(NewValue);
      DWORD& field = Index == GWL_STYLE ? Wnd->Style : Wnd->ExStyle;
      if (Index == GWL_STYLE)
        nv = (nv & ~WS_VISIBLE) | (Wnd->Style & WS_VISIBLE);  // visibility goes through ShowWindow
      // Both messages carry only the index, so handlers read the style from the window itself;
      // only the changing message comes before the write.
      DWORD ov = field;
      SendMessage(Wnd, WM_STYLECHANGING, static_cast<WPARAM>(Index), 0);
      field = nv;
      SendMessage(Wnd, WM_STYLECHANGED, static_cast<WPARAM>(Index), 0);
      // A frame that changes shape changes the client area at once (the outer size stays), so that
      // a window whose caption and border were removed lays its contents out on the full area.
      DWORD frameBits =
          Index == GWL_STYLE
              ? static_cast<DWORD>(WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME)
              : static_cast<DWORD>(WS_EX_CLIENTEDGE | WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME);
      if ((ov ^ nv) & frameBits)
        SetWindowPos(Wnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      // Flipping WS_EX_TOPMOST on a shown-capable top-level window reinserts it at HWND_TOP, tells
      // the backend surface, and restacks.
      if (Index == GWL_EXSTYLE && ((ov ^ nv) & WS_EX_TOPMOST) && IsTop(Wnd) && !Wnd->MessageOnly) {
        InsertTop(Wnd, HWND_TOP);
        if (Wnd->Surface && BE()) BE()->SetSurfaceTopMost(Wnd->Surface, (nv & WS_EX_TOPMOST) != 0);
        ApplyStacking();
      }
      break;
    }
    case GWL_USERDATA:
      Wnd->UserData = NewValue;
      break;
    case GWL_ID:
      Wnd->Id = static_cast<HMENU>(NewValue);
      break;
    case GWL_HWNDPARENT:
      // Only a top-level window's owner can be set here, and a dead value clears it; for a child
      // window nothing changes.
      if (IsTop(Wnd))
        Wnd->Owner =
            Alive(reinterpret_cast<HWND>(NewValue)) ? reinterpret_cast<HWND>(NewValue) : nullptr;
      break;
  }
  return old;
}

BOOL SetProp(HWND hWnd, const char* Name, uintptr_t Data) {
  Win Wnd = hWnd;
  if (!Alive(Wnd) || !Name) return FALSE;
  // An existing name is overwritten.
  Wnd->Props[Name] = Data;
  return TRUE;
}
uintptr_t GetProp(HWND hWnd, const char* Name) {
  Win Wnd = hWnd;
  if (!Alive(Wnd) || !Name) return 0;
  auto it = Wnd->Props.find(Name);
  // A missing name and a stored 0 both read as 0.
  return it == Wnd->Props.end() ? 0 : it->second;
}
uintptr_t RemoveProp(HWND hWnd, const char* Name) {
  Win Wnd = hWnd;
  if (!Alive(Wnd) || !Name) return 0;
  auto it = Wnd->Props.find(Name);
  if (it == Wnd->Props.end()) return 0;
  uintptr_t v = it->second;
  Wnd->Props.erase(it);
  return v;
}
