// Positions and sizes, show states, z-order, window regions, and the backend surfaces that
// top-level windows are shown on.
#include <algorithm>

#include "platform/ui/WindowSystemPrivate.h"

using namespace ws;

namespace {

// Whether a top-level window has a taskbar entry of its own. Owned windows
// share their owner's: every form is owned by the hidden application window,
// which stands for the program, so marking that one a tool window keeps the
// whole program off the taskbar.
bool OnTaskbar(Win w) {
  // WS_EX_APPWINDOW is tested before WS_EX_TOOLWINDOW, so a window that carries both flags still
  // gets an entry of its own.
  if (w->ExStyle & WS_EX_APPWINDOW) return true;
  if (w->ExStyle & WS_EX_TOOLWINDOW) return false;
  // A window with neither flag takes its owner's answer, walking the owner chain up to an unowned
  // window, which does get an entry.
  return w->Owner == nullptr || OnTaskbar(w->Owner);
}

}  // namespace

namespace ws {

// Sends WM_NCCALCSIZE with the window rectangle in Rc's own coordinates, then shifts the answer
// back by Rc's top-left so Client ends in window coordinates; e.g. Rc (100,50)-(300,250) answered
// with a 4-pixel border and 20-pixel caption gives (104,74)-(296,246), stored as (4,24)-(196,196).
void RecalcClient(Win w) {
  NCCALCSIZE_PARAMS p;
  p.rgrc[0] = TRect(0, 0, w->Rc.Width(), w->Rc.Height());
  p.rgrc[0].Offset(w->Rc.Left, w->Rc.Top);
  TRect before = p.rgrc[0];
  SendMessage(w, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
  // The procedure may destroy the window, and then Client is not written.
  if (!Alive(w)) return;
  TRect c = p.rgrc[0];
  c.Offset(-before.Left, -before.Top);
  // A procedure that shrinks the rectangle past itself yields an inverted rectangle, which is
  // flattened to zero width or height.
  if (c.Right < c.Left) c.Right = c.Left;
  if (c.Bottom < c.Top) c.Bottom = c.Top;
  w->Client = c;
}

void InsertTop(Win w, HWND after) {
  State& g = G();
  auto& list = g.TopLevels;
  // Removing w first lets the same code move a window that is already listed and insert a new one.
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
  bool topmost = (w->ExStyle & WS_EX_TOPMOST) != 0;
  // TopLevels keeps every topmost window in a leading band. Both lambdas count that band after w
  // was removed, so w never counts itself.
  auto bandStart = [&]() {
    // first index of w's band
    if (topmost) return size_t(0);
    size_t i = 0;
    while (i < list.size() && (Win(list[i])->ExStyle & WS_EX_TOPMOST)) ++i;
    return i;
  };
  auto bandEnd = [&]() {
    if (!topmost) return list.size();
    size_t i = 0;
    while (i < list.size() && (Win(list[i])->ExStyle & WS_EX_TOPMOST)) ++i;
    return i;
  };
  // Null, HWND_TOP, HWND_TOPMOST and HWND_NOTOPMOST all put w at the front of its own band.
  size_t pos = bandStart();
  if (after == HWND_BOTTOM) {
    pos = bandEnd();
  } else if (after && after != HWND_TOPMOST && after != HWND_NOTOPMOST && after != HWND_TOP) {
    auto it = std::find(list.begin(), list.end(), after);
    if (it != list.end()) {
      size_t i = static_cast<size_t>(it - list.begin()) + 1;
      pos = std::clamp(i, bandStart(), bandEnd());
    }
  }
  list.insert(list.begin() + static_cast<long>(pos), w);
  // owned windows stay above their owner
  for (size_t i = 0; i < list.size(); ++i) {
    Win o = list[i];
    // Only windows directly owned by w that lie below it are moved, each to w's index. pos then
    // grows by one, so w slides down and the owned windows keep their relative order.
    if (o->Owner == w && i > pos) {
      // An owned window in the other band is left where it is, so the topmost band stays
      // contiguous.
      if ((o->ExStyle & WS_EX_TOPMOST) != (w->ExStyle & WS_EX_TOPMOST)) continue;
      list.erase(list.begin() + static_cast<long>(i));
      list.insert(list.begin() + static_cast<long>(pos), o);
      ++pos;
    }
  }
}

void InsertChild(Win w, HWND after) {
  auto& list = w->Parent->Children;
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
  // Children is topmost first, so null, HWND_TOP and the topmost pseudo-handles put w at the
  // front.
  size_t pos = 0;
  if (after == HWND_BOTTOM) {
    pos = list.size();
  } else if (after && after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
    auto it = std::find(list.begin(), list.end(), after);
    // A handle that is not a sibling leaves pos at 0.
    if (it != list.end()) pos = static_cast<size_t>(it - list.begin()) + 1;
  }
  list.insert(list.begin() + static_cast<long>(pos), w);
}

// A minimised window keeps its surface, minimised at the backend: the desktop then still offers
// a way back to it (a taskbar button), where a hidden surface would be lost to the user.
void SyncSurface(Win w) {
  if (!IsTop(w) || w->MessageOnly || !BE()) return;
  bool shouldShow = (w->Style & WS_VISIBLE) != 0;
  bool minimized = shouldShow && w->Iconic;
  // Surfaces are made on the first show, so a window that was never shown has none and returns at
  // the next line.
  if (shouldShow) EnsureSurface(w);
  if (!w->Surface) return;
  // The bounds are pushed on every call, even when visibility and the minimised state are
  // unchanged.
  BE()->SetSurfaceBounds(w->Surface, w->Rc);
  if (shouldShow != w->SurfaceShown) {
    w->SurfaceShown = shouldShow;
    if (shouldShow) {
      // The minimised state is set before SetSurfaceVisible below, and the pending pixels of all
      // windows are presented before it.
      if (minimized) BE()->SetSurfaceMinimized(w->Surface, true);
      w->SurfaceMinimized = minimized;
      LtPresentAll();
    } else {
      w->SurfaceMinimized = false;  // hiding ends the minimised state at the backend
    }
    BE()->SetSurfaceVisible(w->Surface, shouldShow, false);
  }
  // This handles minimise or restore while the surface stays shown. After a show, the branch above
  // has already made SurfaceMinimized equal minimized, so the call is not repeated.
  if (minimized != w->SurfaceMinimized) {
    w->SurfaceMinimized = minimized;
    BE()->SetSurfaceMinimized(w->Surface, minimized);
  }
}

void EnsureSurface(Win w) {
  // Repeated calls do nothing once a surface exists.
  if (w->Surface || !BE() || w->MessageOnly) return;
  LtSurfaceInfo info;
  info.Bounds = w->Rc;
  info.Title = w->Text;
  info.ClassName = w->Cls->Name;
  // An owner that has no surface yet gives 0.
  info.Owner = w->Owner ? w->Owner->Surface : 0;
  // Only a popup without a caption that also carries the tool-window or no-activate flag counts as
  // a popup to the backend.
  info.Popup = (w->Style & WS_POPUP) && !(w->Style & WS_CAPTION) &&
               ((w->ExStyle & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE)) != 0);
  info.NoActivate = (w->ExStyle & WS_EX_NOACTIVATE) != 0;
  info.ToolWindow = !OnTaskbar(w);
  info.TopMost = (w->ExStyle & WS_EX_TOPMOST) != 0;
  info.Docked = w->Docked;
  w->Surface = BE()->CreateSurface(info);
  if (w->Surface && w->Region) BE()->SetSurfaceShape(w->Surface, w->Region.get());
  EnsureBuffer(w);
  // The whole window is marked for presentation, so the next present copies the full buffer to the
  // new surface.
  w->PresentDirty = TRegion(TRect(0, 0, w->Rc.Width(), w->Rc.Height()));
}

void ApplyStacking() {
  if (!BE()) return;
  std::vector<LtSurface> order;
  for (Win t : G().TopLevels)
    if (t->Surface && t->SurfaceShown) order.push_back(t->Surface);
  BE()->RestackSurfaces(order);
}

void GetMinMax(Win w, MINMAXINFO& mmi) {
  // Without a backend a fixed work area is used.
  TRect wa = BE() ? BE()->WorkArea() : TRect(0, 0, 1280, 994);
  int border, caption;
  NcMetrics(w->Style, w->ExStyle, border, caption);
  // The maximised frame reaches one border width past each work-area edge, so only the client and
  // caption cover it; e.g. work area 1280x994 with a 4-pixel border gives 1288x1002 at (-4,-4).
  mmi.ptMaxSize = {wa.Width() + 2 * border, wa.Height() + 2 * border};
  mmi.ptMaxPosition = {wa.Left - border, wa.Top - border};
  // Only a sizable frame (WS_THICKFRAME) gets a minimum tracking size.
  mmi.ptMinTrackSize = {(w->Style & WS_THICKFRAME) ? 112 : 0, (w->Style & WS_THICKFRAME) ? 27 : 0};
  mmi.ptMaxTrackSize = {wa.Width() + 2 * border + 100, wa.Height() + 2 * border + 100};
  TRect scr = BE() ? BE()->ScreenRect() : TRect(0, 0, 1280, 1024);
  // The maximum tracking size is the larger of work area plus 100 and twice the screen; the
  // 1280x1024 fallback gives 2560x2048.
  mmi.ptMaxTrackSize = {std::max(scr.Width() * 2, mmi.ptMaxTrackSize.X),
                        std::max(scr.Height() * 2, mmi.ptMaxTrackSize.Y)};
  // The procedure sees these defaults last and may change any of them.
  SendMessage(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
}

}  // namespace ws

namespace {

// What one SetWindowPos call changed, for the steps after the move itself.
struct PosChange {
  UINT Flags;
  // OldClient is captured before RecalcClient runs. OldRc and NewRc are in parent client
  // coordinates (screen coordinates for top-level windows).
  TRect OldRc, NewRc, OldClient;
  bool Moved, Sized, ZChange, WasVisible, Visible;
  bool ShowChange() const { return Visible != WasVisible; }
};

// Changes a window's place in the stacking order; true when a child window's place changed.
bool Restack(Win Wnd, Win After) {
  if (IsTop(Wnd)) {
    // The topmost pseudo-handles switch the flag before InsertTop reads it, so the window lands in
    // its new band.
    if (After == HWND_TOPMOST) Wnd->ExStyle |= WS_EX_TOPMOST;
    if (After == HWND_NOTOPMOST) Wnd->ExStyle &= ~WS_EX_TOPMOST;
    if (Wnd->Surface && BE())
      BE()->SetSurfaceTopMost(Wnd->Surface, (Wnd->ExStyle & WS_EX_TOPMOST) != 0);
    // Message-only windows are never added to TopLevels.
    if (!Wnd->MessageOnly) InsertTop(Wnd, After);
    // A top-level restack always reports false, so ZChange can only be true for child windows.
    return false;
  }
  auto& l = Wnd->Parent->Children;
  size_t before = static_cast<size_t>(std::find(l.begin(), l.end(), Wnd) - l.begin());
  InsertChild(Wnd, After);
  size_t now = static_cast<size_t>(std::find(l.begin(), l.end(), Wnd) - l.begin());
  // The index is compared before and after, so a move to the place the window already held counts
  // as no change.
  return before != now;
}

// Whether a resize repaints the whole window rather than only the area it gained.
bool RepaintsWhole(Win Wnd, const PosChange& c) {
  // E.g. a class with CS_HREDRAW whose width goes from 200 to 220 repaints whole. With only
  // CS_HREDRAW, a height-only change does not, and falls to InvalidateGained.
  return (c.Flags & SWP_FRAMECHANGED) || c.OldClient.TopLeft() != Wnd->Client.TopLeft() ||
         ((Wnd->Cls->Style & CS_HREDRAW) && c.OldRc.Width() != c.NewRc.Width()) ||
         ((Wnd->Cls->Style & CS_VREDRAW) && c.OldRc.Height() != c.NewRc.Height());
}

// Only the client area a resize uncovered needs painting, with the frame around it.
void InvalidateGained(Win Wnd, const TRect& OldClient) {
  Wnd->NcDirty = true;
  TRegion fresh(TRect(0, 0, Wnd->Client.Width(), Wnd->Client.Height()));
  // New client minus old client, both placed at the origin; e.g. 200x100 growing to 220x100 leaves
  // the strip x 200..220. A shrink leaves it empty.
  fresh = fresh.Subtract(TRegion(TRect(0, 0, OldClient.Width(), OldClient.Height())));
  AddUpdate(Wnd, fresh, true);
}

// A child window repaints where it was and where it is now.
void InvalidateChild(Win Wnd, const PosChange& c) {
  // Nothing happens unless something changed and the window was or is visible.
  if (!(c.Moved || c.Sized || c.ShowChange() || c.ZChange) || !(c.WasVisible || c.Visible)) return;
  // The parent repaints the old area only when the window left it; a change of z-order alone does
  // not touch the parent.
  if (c.WasVisible && (c.Moved || c.Sized || !c.Visible))
    InvalidateParentArea(Wnd->Parent, c.OldRc);
  if (!c.Visible) return;
  if (c.Moved || c.ShowChange() || c.ZChange || RepaintsWhole(Wnd, c))
    InvalidateAll(Wnd, true, true, true);
  else if (c.Sized)
    InvalidateGained(Wnd, c.OldClient);
}

// A top-level window repaints when it shows or its size or frame changed; what it uncovers
// belongs to other programs' windows or the desktop.
void InvalidateTop(Win Wnd, const PosChange& c) {
  // A hidden top-level window repaints nothing; what it uncovered belongs to other surfaces.
  if (!c.Visible) return;
  if (c.ShowChange()) {
    InvalidateAll(Wnd, true, true, true);
  } else if (c.Sized || (c.Flags & SWP_FRAMECHANGED)) {
    if (RepaintsWhole(Wnd, c)) {
      Wnd->NcDirty = true;
      // NcDirty is set here as well; InvalidateAll is called with children false.
      InvalidateAll(Wnd, true, false, true);
    } else {
      InvalidateGained(Wnd, c.OldClient);
    }
  }
}

// Hiding gives up focus, capture and activation.
void LeaveHidden(Win Wnd) {
  State& g = G();
  // Capture is released when it is held by this window or any window inside it.
  if (g.Capture && Inside(g.Capture, Wnd)) ReleaseCapture();
  // An active top-level window hands activation to NextActivatable, or to no window when there is
  // none.
  if (IsTop(Wnd) && g.Active == Wnd) {
    Win next = NextActivatable(Wnd);
    if (next)
      SetActiveInternal(next, WA_ACTIVE);
    else
      SetActiveInternal(nullptr, WA_INACTIVE);
  } else if (g.Focus && Inside(g.Focus, Wnd)) {
    // Focus inside a hidden child moves to its top-level window when the parent is visible;
    // otherwise, and for top-level windows, focus is cleared.
    SetFocus(IsTop(Wnd) ? nullptr : (IsWindowVisible(Wnd->Parent) ? TopOf(Wnd) : nullptr));
  }
}

// WM_MOVE / WM_SIZE follow the client area: a frame change moves and resizes it too.
void ReportPosChanged(Win Wnd, WINDOWPOS wp, const PosChange& c) {
  // wp is a copy; its rectangle is replaced by the final one, whatever WM_WINDOWPOSCHANGING asked
  // for.
  wp.x = Wnd->Rc.Left, wp.y = Wnd->Rc.Top, wp.cx = Wnd->Rc.Width(), wp.cy = Wnd->Rc.Height();
  // E.g. an SWP_FRAMECHANGED call with SWP_NOMOVE that adds a caption moves the client top from 4
  // to 24, so SWP_NOMOVE is cleared although Rc did not move.
  bool clientMoved = c.Moved || c.OldClient.TopLeft() != Wnd->Client.TopLeft();
  bool clientSized = c.Sized || c.OldClient.Size() != Wnd->Client.Size();
  if (!clientMoved)
    wp.flags |= SWP_NOMOVE;
  else
    wp.flags &= ~static_cast<UINT>(SWP_NOMOVE);
  if (!clientSized)
    wp.flags |= SWP_NOSIZE;
  else
    wp.flags &= ~static_cast<UINT>(SWP_NOSIZE);
  SendMessage(Wnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
}

}  // namespace

BOOL SetWindowPos(HWND hWnd, HWND InsertAfter, int X, int Y, int CX, int CY, UINT Flags) {
  Win Wnd = hWnd;
  State& g = G();
  if (!Alive(Wnd)) return FALSE;
  WINDOWPOS wp;
  wp.hwnd = Wnd;
  wp.hwndInsertAfter = InsertAfter;
  wp.x = X, wp.y = Y, wp.cx = CX, wp.cy = CY;
  wp.flags = Flags;
  // NOMOVE and NOSIZE are filled with the current values, so WM_WINDOWPOSCHANGING sees a full
  // rectangle.
  if (Flags & SWP_NOMOVE) wp.x = Wnd->Rc.Left, wp.y = Wnd->Rc.Top;
  if (Flags & SWP_NOSIZE) wp.cx = Wnd->Rc.Width(), wp.cy = Wnd->Rc.Height();
  if (!(Flags & SWP_NOSENDCHANGING))
    SendMessage(Wnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  if (!Alive(Wnd)) return FALSE;
  // Flags, position and insert-after all come from the procedure's edited WINDOWPOS from here on.
  Flags = wp.flags;
  // Negative sizes become 0.
  wp.cx = std::max(0, wp.cx);
  wp.cy = std::max(0, wp.cy);

  PosChange c{Flags, Wnd->Rc, Bounds(wp.x, wp.y, wp.cx, wp.cy), Wnd->Client, false, false, false,
              false, false};
  c.WasVisible = (Wnd->Style & WS_VISIBLE) != 0;
  c.Moved = c.NewRc.TopLeft() != c.OldRc.TopLeft();
  c.Sized = c.NewRc.Size() != c.OldRc.Size();
  // Rc must hold the new rectangle before RecalcClient reads it.
  Wnd->Rc = c.NewRc;
  if (c.Sized || (Flags & SWP_FRAMECHANGED)) RecalcClient(Wnd);
  if (!Alive(Wnd)) return FALSE;
  if (!(Flags & SWP_NOZORDER)) c.ZChange = Restack(Wnd, wp.hwndInsertAfter);
  if (Flags & SWP_SHOWWINDOW) Wnd->Style |= WS_VISIBLE;
  if (Flags & SWP_HIDEWINDOW) Wnd->Style &= ~WS_VISIBLE;
  c.Visible = (Wnd->Style & WS_VISIBLE) != 0;

  // With SWP_NOREDRAW the move invalidates nothing, not even the parent area that was left.
  if (!(Flags & SWP_NOREDRAW)) {
    if (IsTop(Wnd))
      InvalidateTop(Wnd, c);
    else
      InvalidateChild(Wnd, c);
  }
  if (IsTop(Wnd)) {
    // Only an existing buffer is resized. The whole window is then marked for presentation,
    // because its old pixels no longer fit.
    if (c.Sized && Wnd->Buffer) {
      EnsureBuffer(Wnd);
      Wnd->PresentDirty = TRegion(TRect(0, 0, Wnd->Rc.Width(), Wnd->Rc.Height()));
    }
    // The surface follows the visibility set above. The backend restacks when the z-order or
    // visibility changed.
    SyncSurface(Wnd);
    if (!(Flags & SWP_NOZORDER) || c.ShowChange()) ApplyStacking();
  }
  // Focus, capture and activation are given up only after the surface is hidden.
  if (c.ShowChange() && !c.Visible) LeaveHidden(Wnd);
  // A visible top-level window is activated unless a flag forbids it, and only when it is newly
  // shown, the program is active, or no window is active.
  if (IsTop(Wnd) && c.Visible && !(Flags & SWP_NOACTIVATE) && !(Wnd->ExStyle & WS_EX_NOACTIVATE) &&
      !Wnd->MessageOnly && g.Active != Wnd && (c.ShowChange() || g.AppActive || !g.Active)) {
    SetActiveInternal(Wnd, WA_ACTIVE);
  }
  // Activation may destroy the window; the call still succeeds, but WM_WINDOWPOSCHANGED is not
  // sent.
  if (!Alive(Wnd)) return TRUE;
  ReportPosChanged(Wnd, wp, c);
  return TRUE;
}

// Returns the visibility the window had before the command.
BOOL ShowWindow(HWND hWnd, int Cmd) {
  Win Wnd = hWnd;
  State& g = G();
  if (!Alive(Wnd)) return FALSE;
  BOOL wasVisible = (Wnd->Style & WS_VISIBLE) ? TRUE : FALSE;
  switch (Cmd) {
    case SW_HIDE:
      // Hiding a window that is already hidden returns FALSE and sends nothing.
      if (!wasVisible) return FALSE;
      SendMessage(Wnd, WM_SHOWWINDOW, FALSE, 0);
      SetWindowPos(Wnd, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return wasVisible;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: {
      // All three minimise commands take the same path, and child windows ignore them.
      if (!IsTop(Wnd)) return wasVisible;
      if (!Wnd->Iconic) {
        // Normal is saved only from the normal state, so minimising a maximised window keeps its
        // pre-maximise rectangle.
        if (!Wnd->Zoomed) Wnd->Normal = Wnd->Rc, Wnd->HasNormal = true;
        Wnd->Iconic = true;
        Wnd->Style |= WS_MINIMIZE;
        if (!wasVisible) SendMessage(Wnd, WM_SHOWWINDOW, TRUE, 0);
        Wnd->Style |= WS_VISIBLE;
        // Minimising leaves Rc unchanged and goes straight to the surface, without SetWindowPos.
        // WM_SIZE then carries no size.
        SyncSurface(Wnd);
        if (g.Active == Wnd) {
          Win next = NextActivatable(Wnd);
          SetActiveInternal(next, WA_ACTIVE);
        }
        if (Alive(Wnd)) SendMessage(Wnd, WM_SIZE, SIZE_MINIMIZED, 0);
      }
      return wasVisible;
    }
    case SW_MAXIMIZE: {
      if (!IsTop(Wnd)) return wasVisible;
      if (!Wnd->Zoomed && !Wnd->Iconic) Wnd->Normal = Wnd->Rc, Wnd->HasNormal = true;
      bool wasIconic = Wnd->Iconic;
      Wnd->Iconic = false;
      Wnd->Style &= ~WS_MINIMIZE;
      Wnd->Zoomed = true;
      Wnd->Style |= WS_MAXIMIZE;
      MINMAXINFO mmi;
      // GetMinMax runs before the move. SWP_NOSENDCHANGING then means the procedure shapes the
      // maximised rectangle only through WM_GETMINMAXINFO.
      GetMinMax(Wnd, mmi);
      if (!wasVisible) SendMessage(Wnd, WM_SHOWWINDOW, TRUE, 0);
      if (wasIconic) InvalidateAll(Wnd, true, true, true);
      SetWindowPos(Wnd, HWND_TOP, mmi.ptMaxPosition.X, mmi.ptMaxPosition.Y, mmi.ptMaxSize.X,
                   mmi.ptMaxSize.Y, SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOSENDCHANGING);
      if (Alive(Wnd))
        SendMessage(Wnd, WM_SIZE, SIZE_MAXIMIZED,
                    MAKELPARAM(Wnd->Client.Width(), Wnd->Client.Height()));
      return wasVisible;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT: {
      // SW_SHOWDEFAULT restores only an iconic window; a maximised one stays maximised.
      if (IsTop(Wnd) && (Wnd->Iconic || (Wnd->Zoomed && Cmd != SW_SHOWDEFAULT))) {
        bool wasIconic = Wnd->Iconic;
        Wnd->Iconic = false;
        Wnd->Style &= ~WS_MINIMIZE;
        if (!wasVisible) SendMessage(Wnd, WM_SHOWWINDOW, TRUE, 0);
        // An iconic window that was maximised comes back maximised at its current rectangle.
        if (wasIconic && Wnd->Zoomed) {
          InvalidateAll(Wnd, true, true, true);
          SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
          if (Alive(Wnd))
            SendMessage(Wnd, WM_SIZE, SIZE_MAXIMIZED,
                        MAKELPARAM(Wnd->Client.Width(), Wnd->Client.Height()));
          return wasVisible;
        }
        Wnd->Zoomed = false;
        Wnd->Style &= ~WS_MAXIMIZE;
        // Without a saved Normal rectangle, the current one is kept.
        TRect r = Wnd->HasNormal ? Wnd->Normal : Wnd->Rc;
        InvalidateAll(Wnd, true, true, true);
        SetWindowPos(Wnd, HWND_TOP, r.Left, r.Top, r.Width(), r.Height(),
                     SWP_SHOWWINDOW | SWP_FRAMECHANGED);
        if (Alive(Wnd))
          SendMessage(Wnd, WM_SIZE, SIZE_RESTORED,
                      MAKELPARAM(Wnd->Client.Width(), Wnd->Client.Height()));
        return wasVisible;
      }
      // A child window, or one that is neither iconic nor maximised, is simply shown on top.
      if (!wasVisible) SendMessage(Wnd, WM_SHOWWINDOW, TRUE, 0);
      SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
      return wasVisible;
    }
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      if (!wasVisible) SendMessage(Wnd, WM_SHOWWINDOW, TRUE, 0);
      // SW_SHOWNA also keeps the z-order; SW_SHOWNOACTIVATE still brings the window to the top.
      SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0,
                   SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE |
                       (Cmd == SW_SHOWNA ? static_cast<UINT>(SWP_NOZORDER) : 0u));
      return wasVisible;
    case SW_SHOW:
    // Unknown commands behave like SW_SHOW.
    default:
      if (!wasVisible) SendMessage(Wnd, WM_SHOWWINDOW, TRUE, 0);
      SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
      return wasVisible;
  }
}

// The menu argument is ignored. E.g. a 4-pixel border and 20-pixel caption turn (0,0,200,100) into
// (-4,-24,204,104).
BOOL AdjustWindowRectEx(TRect* Rect, DWORD Style, BOOL, DWORD ExStyle) {
  if (!Rect) return FALSE;
  int border, caption;
  NcMetrics(Style, ExStyle, border, caption);
  Rect->Left -= border;
  Rect->Right += border;
  Rect->Top -= border + caption;
  Rect->Bottom += border;
  return TRUE;
}

BOOL GetWindowRect(HWND hWnd, TRect* Rect) {
  Win Wnd = hWnd;
  if (!Rect) return FALSE;
  // The desktop check also requires a non-null handle, so a null Desktop never matches a null
  // handle.
  if (Wnd == G().Desktop && Wnd) {
    *Rect = BE() ? BE()->ScreenRect() : TRect(0, 0, 1280, 1024);
    return TRUE;
  }
  if (!Alive(Wnd)) return FALSE;
  // The window's screen origin is its top-level window's Rc plus the offsets of the parents in
  // between.
  TPoint o = WindowOriginScreen(Wnd);
  *Rect = Bounds(o.X, o.Y, Wnd->Rc.Width(), Wnd->Rc.Height());
  return TRUE;
}

BOOL GetClientRect(HWND hWnd, TRect* Rect) {
  Win Wnd = hWnd;
  if (!Rect) return FALSE;
  if (Wnd == G().Desktop && Wnd) return GetWindowRect(Wnd, Rect);
  if (!Alive(Wnd)) return FALSE;
  *Rect = TRect(0, 0, Wnd->Client.Width(), Wnd->Client.Height());
  return TRUE;
}

BOOL ClientToScreen(HWND Wnd, TPoint* P) {
  if (!P) return FALSE;
  // Desktop client coordinates are screen coordinates, so P is left unchanged.
  if (Wnd == G().Desktop && Wnd) return TRUE;
  if (!Alive(Wnd)) return FALSE;
  *P = *P + ClientOriginScreen(Wnd);
  return TRUE;
}

BOOL ScreenToClient(HWND Wnd, TPoint* P) {
  if (!P) return FALSE;
  if (Wnd == G().Desktop && Wnd) return TRUE;
  if (!Alive(Wnd)) return FALSE;
  *P = *P - ClientOriginScreen(Wnd);
  return TRUE;
}

// --- regions ------------------------------------------------------------------------------------

int SetWindowRgn(HWND hWnd, HRGN Rgn, BOOL Redraw) {
  Win Wnd = hWnd;
  if (!Alive(Wnd)) return 0;
  TRect oldArea = Wnd->Rc;
  if (Rgn) {
    // The region is copied and the caller's handle is deleted, so the caller must not use Rgn
    // after this call.
    Wnd->Region = std::make_unique<TRegion>(*Rgn);
    DeleteObject(Rgn);
  } else {
    // A null region makes the window rectangular again.
    Wnd->Region.reset();
  }
  if (IsTop(Wnd)) {
    if (Wnd->Surface && BE()) BE()->SetSurfaceShape(Wnd->Surface, Wnd->Region.get());
    if (Redraw) InvalidateAll(Wnd, true, true, true);
  } else if (Redraw && (Wnd->Style & WS_VISIBLE)) {
    // Rc is not changed here, so oldArea is the window's current area in the parent.
    InvalidateParentArea(Wnd->Parent, oldArea);
    InvalidateAll(Wnd, true, true, true);
  }
  // Every live window returns 1, with or without a region.
  return 1;
}

int GetWindowRgn(HWND hWnd, HRGN Rgn) {
  Win Wnd = hWnd;
  // A rectangular window, with no region set, yields RGN_ERROR.
  if (!Alive(Wnd) || !Rgn || !Wnd->Region) return RGN_ERROR;
  *Rgn = *Wnd->Region;
  return RegionKind(*Rgn);
}
