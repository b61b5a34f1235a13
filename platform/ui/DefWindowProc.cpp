// The default window procedure: the standard non-client area (frame, caption, hit-testing),
// the interactive move and size loop, and the default answers to every other message.
#include <algorithm>
#include <cstring>

#include "platform/ui/Monitors.h"
#include "platform/ui/WindowSystemPrivate.h"

using namespace ws;

namespace ws {

// The frame and caption a window's styles give it, when its procedure leaves the non-client
// area to the default one.
void NcMetrics(DWORD s, DWORD exStyle, int& border, int& caption) {
  // Only one frame kind counts: a thick frame wins over the caption or dialog frame, which wins
  // over the thin border; a window with none of these styles keeps a border of 0.
  border = 0;
  if (s & WS_THICKFRAME)
    border = 4;
  else if ((s & WS_CAPTION) == WS_CAPTION || (s & WS_DLGFRAME))
    border = 3;
  else if (s & WS_BORDER)
    border = 1;
  // The client edge adds to whichever frame was chosen, so a thick frame with a client edge gives
  // 4 + 2 = 6 pixels per side.
  if (exStyle & WS_EX_CLIENTEDGE) border += 2;
  // The caption needs every bit of WS_CAPTION, so the test compares against the whole mask instead
  // of testing for any bit; tool windows get the shorter 16-pixel caption.
  caption = (s & WS_CAPTION) == WS_CAPTION ? ((exStyle & WS_EX_TOOLWINDOW) ? 16 : 19) : 0;
}

}  // namespace ws

namespace {

void DefaultNcPaint(Win w) {
  int border, caption;
  NcMetrics(w->Style, w->ExStyle, border, caption);
  // With neither a frame nor a caption there is nothing to paint, and no window DC is taken.
  if (!border && !caption) return;
  HDC dc = GetWindowDC(w);
  // R spans the whole window, frame included, in window coordinates with its origin at the
  // window's top-left corner.
  TRect r(0, 0, w->Rc.Width(), w->Rc.Height());
  TCanvas* c = dc;
  // The client edge is a 2-pixel sunken bevel just outside the client rectangle: shadow then dark
  // shadow on the top and left, highlight on the bottom and right.
  if (w->ExStyle & WS_EX_CLIENTEDGE) {
    TRect in = w->Client;
    in.Inflate(2, 2);
    c->FillSolidRect(TRect(in.Left, in.Top, in.Right, in.Top + 1), ColorToRGB(clBtnShadow));
    c->FillSolidRect(TRect(in.Left, in.Top, in.Left + 1, in.Bottom), ColorToRGB(clBtnShadow));
    c->FillSolidRect(TRect(in.Left, in.Bottom - 1, in.Right, in.Bottom),
                     ColorToRGB(clBtnHighlight));
    c->FillSolidRect(TRect(in.Right - 1, in.Top, in.Right, in.Bottom), ColorToRGB(clBtnHighlight));
    c->FillSolidRect(TRect(in.Left + 1, in.Top + 1, in.Right - 1, in.Top + 2),
                     ColorToRGB(cl3DDkShadow));
    c->FillSolidRect(TRect(in.Left + 1, in.Top + 1, in.Left + 2, in.Bottom - 1),
                     ColorToRGB(cl3DDkShadow));
    // The bevel's 2 pixels are taken off, so the frame fill below covers only the outer band; a
    // border of 6 drops back to 4.
    border -= 2;
  }
  if (border > 0 || caption > 0) {
    // The frame is the window minus the inner rectangle, which is inset by the border and pushed
    // down by the caption; a 200x100 window with border 4 and caption 19 keeps (4,23,196,96)
    // unpainted.
    TRegion frame(r);
    TRect inner = r;
    inner.Inflate(-border, -border);
    inner.Top += caption;
    frame = frame.Subtract(TRegion(inner));
    for (const TRect& fr : frame.Rects()) c->FillSolidRect(fr, ColorToRGB(clBtnFace));
    // Frames of 2 or more pixels get a raised 1-pixel outline (light top and left, dark bottom and
    // right); a 1-pixel border gets a single frame-colour line.
    if (border >= 2) {
      c->FillSolidRect(TRect(0, 0, r.Right, 1), ColorToRGB(cl3DLight));
      c->FillSolidRect(TRect(0, 0, 1, r.Bottom), ColorToRGB(cl3DLight));
      c->FillSolidRect(TRect(0, r.Bottom - 1, r.Right, r.Bottom), ColorToRGB(cl3DDkShadow));
      c->FillSolidRect(TRect(r.Right - 1, 0, r.Right, r.Bottom), ColorToRGB(cl3DDkShadow));
    } else if (border == 1) {
      c->Brush()->SetColor(ColorToRGB(clWindowFrame));
      c->FrameRect(r);
    }
    if (caption > 0) {
      bool active = G().Active == w;
      // The caption band ends one row short of border + caption, leaving a row of button face
      // between it and the client.
      TRect cap(border, border, r.Right - border, border + caption - 1);
      c->FillSolidRect(cap, ColorToRGB(active ? clActiveCaption : clInactiveCaption));
      // The clear brush draws the title without a background box over the caption fill.
      c->Brush()->SetStyle(bsClear);
      c->Font()->SetName("Tahoma");
      c->Font()->SetHeight(-11);
      c->Font()->SetStyle(TFontStyles{fsBold});
      c->Font()->SetColor(ColorToRGB(active ? clCaptionText : clInactiveCaptionText));
      // The title is centred vertically in the caption band: with a band 18 high and a text height
      // of 14, it starts 2 pixels below the band's top. TextRect clips a long title at the band's
      // edges.
      int th = c->TextHeight("Ag");
      c->TextRect(cap, cap.Left + 4, cap.Top + (cap.Height() - th) / 2, w->Text);
    }
  }
  // The DC is released on every path that took it; the early return above happens before
  // GetWindowDC.
  ReleaseDC(w, dc);
}

LRESULT DefHitTest(Win w, TPoint s) {
  // S is a screen point; subtracting the window's screen origin puts it in the same coordinates as
  // Rc and Client.
  TPoint p = s - WindowOriginScreen(w);
  TRect r(0, 0, w->Rc.Width(), w->Rc.Height());
  if (!r.Contains(p)) return HTNOWHERE;
  // The client is tested before the frame, so a point inside the client rectangle always reports
  // HTCLIENT.
  if (w->Client.Contains(p)) return HTCLIENT;
  int border, caption;
  NcMetrics(w->Style, w->ExStyle, border, caption);
  // Sizing edges exist only for a thick frame on a window that is not zoomed. Corners are tested
  // before single edges, so a point in both the top and the left band reports HTTOPLEFT.
  if (w->Style & WS_THICKFRAME && !w->Zoomed) {
    bool l = p.X < border, rr = p.X >= r.Right - border, t = p.Y < border,
         b = p.Y >= r.Bottom - border;
    if (t && l) return HTTOPLEFT;
    if (t && rr) return HTTOPRIGHT;
    if (b && l) return HTBOTTOMLEFT;
    if (b && rr) return HTBOTTOMRIGHT;
    if (l) return HTLEFT;
    if (rr) return HTRIGHT;
    if (t) return HTTOP;
    if (b) return HTBOTTOM;
  }
  // Anything else outside the client is the caption band (rows border to border + caption - 1) or
  // plain border.
  if (caption && p.Y >= border && p.Y < border + caption) return HTCAPTION;
  return HTBORDER;
}

// The rectangle a size loop proposes when the mouse has moved (dx, dy) from where it started on
// the given edge: the opposite edges stay put, and the size keeps within the tracking limits.
TRect SizedRect(const TRect& orig, int edge, int dx, int dy, const MINMAXINFO& mmi) {
  TRect r = orig;
  // A corner edge sets two of these flags. For example, WMSZ_BOTTOMRIGHT moves both Right and
  // Bottom.
  bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
  bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
  bool topE = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
  bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
  if (left) r.Left += dx;
  if (right) r.Right += dx;
  if (topE) r.Top += dy;
  if (bottom) r.Bottom += dy;
  // Because max is applied last, the minimum wins when the minimum exceeds the maximum.
  auto clampDim = [](int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); };
  int wdt = clampDim(r.Width(), mmi.ptMinTrackSize.X, mmi.ptMaxTrackSize.X);
  int hgt = clampDim(r.Height(), mmi.ptMinTrackSize.Y, mmi.ptMaxTrackSize.Y);
  // The moving edge is recomputed from the fixed one, so clamping never shifts the opposite edge.
  // Dragging the left edge of (0,0,100,100) by +80 with a minimum width of 50 gives Left = 100 -
  // 50 = 50.
  if (left)
    r.Left = r.Right - wdt;
  else
    r.Right = r.Left + wdt;
  if (topE)
    r.Top = r.Bottom - hgt;
  else
    r.Bottom = r.Top + hgt;
  return r;
}

void MoveSizeLoop(Win w, int edge) {
  State& g = G();
  // InMoveSize keeps a nested call from starting a second loop while one is running.
  if (g.InMoveSize || !Alive(w)) return;
  if (!g.Keys[VK_LBUTTON]) return;  // only mouse-driven loops
  Win top = TopOf(w);
  // A zoomed window may still be moved, but it cannot be sized.
  if (top->Zoomed && edge) return;
  g.InMoveSize = true;
  // Capturing the top-level window makes the mouse moves arrive addressed to it, which the loop
  // below relies on.
  SetCapture(top);
  SendMessage(top, WM_ENTERSIZEMOVE, 0, 0);
  TRect orig;
  GetWindowRect(top, &orig);
  TRect cur = orig;
  // Points come from the messages themselves, the press's first: the cursor may already be
  // further on when later input was looked at early, and a drag that started from there would
  // lose its first move.
  TPoint start = g.Current.pt;
  TPoint last = start;
  MINMAXINFO mmi;
  // The tracking limits are needed only when sizing; a move leaves mmi unread.
  if (edge) GetMinMax(top, mmi);
  for (;;) {
    if (!Alive(top) || g.Capture != top) break;
    MSG m;
    // A quit message ends the loop and is posted again so the caller's own message loop also sees
    // it.
    if (!GetMessage(&m, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (m.message == WM_MOUSEMOVE && m.hwnd == top) {
      TPoint pt = m.pt;
      if (pt == last) continue;
      TRect r;
      // A move is incremental from the last point, applied to the window's actual rectangle. A
      // size is always computed from the original rectangle and the start point, so clamping never
      // accumulates drift.
      if (!edge) {
        r = cur.Offsetted(pt.X - last.X, pt.Y - last.Y);
        last = pt;
        // The window may edit r through the pointer before it is applied.
        SendMessage(top, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
      } else {
        r = SizedRect(orig, edge, pt.X - start.X, pt.Y - start.Y, mmi);
        last = pt;
        SendMessage(top, WM_SIZING, static_cast<WPARAM>(edge), reinterpret_cast<LPARAM>(&r));
      }
      // Every send can run handlers that destroy the window, so its liveness is rechecked after
      // each one.
      if (!Alive(top)) break;
      // The rectangle is read back after SetWindowPos because WM_WINDOWPOSCHANGING may clamp the
      // size.
      if (r != cur) {
        SetWindowPos(top, nullptr, r.Left, r.Top, r.Width(), r.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        if (!Alive(top)) break;
        GetWindowRect(top, &cur);
      }
      continue;
    }
    // Releasing the button keeps the current position; Esc below puts the window back to the
    // original rectangle.
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) break;
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
      SetWindowPos(top, nullptr, orig.Left, orig.Top, orig.Width(), orig.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    }
    // Other presses and stray moves are swallowed while the loop runs. Everything else, such as
    // timers and paints, is dispatched as usual.
    if (m.message == WM_RBUTTONDOWN || m.message == WM_LBUTTONDOWN || m.message == WM_MOUSEMOVE ||
        m.message == WM_NCMOUSEMOVE || m.message == WM_MOUSELEAVE)
      continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  // Capture is released only if the window still holds it, and WM_EXITSIZEMOVE is sent only to a
  // live window.
  g.InMoveSize = false;
  if (g.Capture == top) ReleaseCapture();
  if (Alive(top)) SendMessage(top, WM_EXITSIZEMOVE, 0, 0);
}

// --- the default answers, one per message ------------------------------------------------------

// R is the proposed window rectangle (rgrc[0], the first member); it becomes the client's.
LRESULT WMNCCalcSize(Win w, TRect& r) {
  int border, caption;
  NcMetrics(w->Style, w->ExStyle, border, caption);
  // The proposed window rectangle shrinks by the frame: (0,0,200,100) with border 4 and caption 19
  // becomes (4,23,196,96). A window too small for its frame gets an empty client instead of a
  // negative one.
  r.Left += border;
  r.Right -= border;
  r.Top += border + caption;
  r.Bottom -= border;
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return 0;
}

LRESULT WMNCPaint(Win w) {
  DefaultNcPaint(w);
  return 0;
}

LRESULT WMNCActivate(Win w) {
  // NcDirty marks the frame for repainting. TRUE lets the activation change go ahead.
  if ((w->Style & WS_CAPTION) == WS_CAPTION) w->NcDirty = true;  // the caption shows the state
  return TRUE;
}

LRESULT WMPaint(Win w) {
  PAINTSTRUCT ps;
  // Nothing is drawn; the window's look comes from the background and non-client painting.
  BeginPaint(w, &ps);
  EndPaint(w, &ps);
  return 0;
}

LRESULT WMEraseBkgnd(Win w, HDC dc) {
  // A clNone background leaves the DC untouched and returns 0. Otherwise the client area is filled
  // in client coordinates and 1 is returned.
  if (w->Cls->Background == clNone) return 0;
  dc->FillSolidRect(TRect(0, 0, w->Client.Width(), w->Client.Height()),
                    ColorToRGB(w->Cls->Background));
  return 1;
}

LRESULT WMSetText(Win w, const char* t) {
  // A null text becomes empty. A window with a surface also updates the surface's title, and a
  // captioned window has its caption redrawn.
  w->Text = t ? t : "";
  if (w->Surface && BE()) BE()->SetSurfaceTitle(w->Surface, w->Text);
  if ((w->Style & WS_CAPTION) == WS_CAPTION) w->NcDirty = true;
  return TRUE;
}

LRESULT WMGetText(Win w, int max, char* buf) {
  // At most max - 1 characters are copied, plus a terminator, and the count excludes the
  // terminator. Text "Hello" with max 4 gives "Hel" and returns 3.
  if (!buf || max <= 0) return 0;
  int n = std::min<int>(static_cast<int>(w->Text.size()), max - 1);
  std::memcpy(buf, w->Text.data(), n);
  buf[n] = 0;
  return n;
}

LRESULT WMClose(Win w) {
  DestroyWindow(w);
  return 0;
}

LRESULT WMSysCommand(Win w, WPARAM WParam) {
  // The low four bits are masked off before the command is compared. For SC_SIZE they carry the
  // edge, and values outside 1 to 8 are ignored.
  WPARAM cmd = WParam & 0xFFF0;
  if (cmd == SC_MOVE) {
    MoveSizeLoop(w, 0);
  } else if (cmd == SC_SIZE) {
    int edge = static_cast<int>(WParam & 0xF);
    if (edge >= 1 && edge <= 8) MoveSizeLoop(w, edge);
  } else if (cmd == SC_MINIMIZE) {
    ShowWindow(w, SW_MINIMIZE);
  } else if (cmd == SC_MAXIMIZE) {
    ShowWindow(w, SW_MAXIMIZE);
  } else if (cmd == SC_RESTORE) {
    ShowWindow(w, SW_RESTORE);
  } else if (cmd == SC_CLOSE) {
    SendMessage(w, WM_CLOSE, 0, 0);
  }
  return 0;
}

// A press on the caption starts a move, one on the frame a size from that edge.
LRESULT WMNCLButtonDown(Win w, WPARAM WParam, LPARAM LParam) {
  LRESULT hit = static_cast<LRESULT>(WParam);
  // The 2 added to SC_MOVE lies in the low four bits that WMSysCommand masks off.
  if (hit == HTCAPTION)
    SendMessage(w, WM_SYSCOMMAND, SC_MOVE + 2, LParam);
  else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
    // Edges are listed in the order of the hit codes from HTLEFT to HTBOTTOMRIGHT, so hit - HTLEFT
    // indexes this table.
    static const int edges[] = {WMSZ_LEFT,     WMSZ_RIGHT,  WMSZ_TOP,        WMSZ_TOPLEFT,
                                WMSZ_TOPRIGHT, WMSZ_BOTTOM, WMSZ_BOTTOMLEFT, WMSZ_BOTTOMRIGHT};
    SendMessage(w, WM_SYSCOMMAND, SC_SIZE + edges[hit - HTLEFT], LParam);
  }
  return 0;
}

LRESULT WMNCLButtonDblClk(Win w, WPARAM WParam) {
  if (static_cast<LRESULT>(WParam) == HTCAPTION && (w->Style & WS_MAXIMIZEBOX) &&
      (w->Style & WS_CAPTION))
    SendMessage(w, WM_SYSCOMMAND, w->Zoomed ? SC_RESTORE : SC_MAXIMIZE, 0);
  return 0;
}

// A child asks its parent first; a window that never activates says so.
LRESULT WMMouseActivate(Win w, WPARAM WParam, LPARAM LParam) {
  // A child's parent answers first, and any nonzero answer from it wins.
  if (!IsTop(w)) {
    LRESULT r = SendMessage(w->Parent, WM_MOUSEACTIVATE, WParam, LParam);
    if (r) return r;
  }
  return (w->ExStyle & WS_EX_NOACTIVATE) ? MA_NOACTIVATE : MA_ACTIVATE;
}

// The sizing arrow over each frame edge and corner; the arrow anywhere else outside the client.
LtCursorShape FrameCursorShape(LRESULT hit) {
  using S = LtCursorShape;
  switch (hit) {
    case HTLEFT:
    case HTRIGHT:
      return S::SizeWE;
    case HTTOP:
    case HTBOTTOM:
      return S::SizeNS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
      return S::SizeNWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
      return S::SizeNESW;
    default:
      return S::Arrow;
  }
}

// A child lets its parent choose first; the client area shows the class's cursor.
LRESULT WMSetCursor(Win w, WPARAM WParam, LPARAM LParam) {
  if (!IsTop(w)) {
    if (SendMessage(w->Parent, WM_SETCURSOR, WParam, LParam)) return TRUE;
  }
  // A window sets the cursor only for itself. FALSE for a message about another window leaves the
  // choice to that window's own handling.
  if (reinterpret_cast<HWND>(WParam) != w) return FALSE;
  // The hit code is sign-extended through SHORT so that negative codes stay negative.
  LRESULT hit = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(LParam)));
  if (hit == HTCLIENT)
    SetCursor(w->Cls->Cursor ? w->Cls->Cursor
                             : LtCursorOfShape(static_cast<int>(LtCursorShape::Arrow)));
  else
    SetCursor(LtCursorOfShape(static_cast<int>(FrameCursorShape(hit))));
  return TRUE;
}

// An activated window takes the focus unless it is already inside it.
LRESULT WMActivate(Win w, WPARAM WParam) {
  if (LOWORD(WParam) != WA_INACTIVE && !HIWORD(WParam)) {
    // Focus moves only if it is not already in this window or one of its descendants, so
    // reactivating keeps an inner control focused.
    if (!Inside(GetFocus(), w)) SetFocus(w);
  }
  return 0;
}

LRESULT WMWindowPosChanged(Win w, const WINDOWPOS& wp) {
  if (!(wp.flags & SWP_NOMOVE))
    SendMessage(w, WM_MOVE, 0, MAKELPARAM(w->Rc.Left + w->Client.Left, w->Rc.Top + w->Client.Top));
  if (!(wp.flags & SWP_NOSIZE) && Alive(w))
    SendMessage(w, WM_SIZE,
                w->Zoomed ? SIZE_MAXIMIZED : (w->Iconic ? SIZE_MINIMIZED : SIZE_RESTORED),
                MAKELPARAM(w->Client.Width(), w->Client.Height()));
  return 0;
}

// A sizable top-level window keeps within its tracking limits whoever moves it.
LRESULT WMWindowPosChanging(Win w, WINDOWPOS& wp) {
  if (IsTop(w) && (w->Style & WS_THICKFRAME) && !(wp.flags & SWP_NOSIZE) && !w->Zoomed) {
    MINMAXINFO mmi;
    GetMinMax(w, mmi);
    // The upper bound is raised to at least the minimum because std::clamp needs its low bound not
    // to exceed its high bound.
    wp.cx = std::clamp(wp.cx, mmi.ptMinTrackSize.X,
                       std::max(mmi.ptMinTrackSize.X, mmi.ptMaxTrackSize.X));
    wp.cy = std::clamp(wp.cy, mmi.ptMinTrackSize.Y,
                       std::max(mmi.ptMinTrackSize.Y, mmi.ptMaxTrackSize.Y));
  }
  return 0;
}

// What a child leaves unanswered goes up to its parent.
LRESULT PassToParent(Win w, UINT Msg, WPARAM WParam, LPARAM LParam) {
  // At a top-level window the message stops and 0 is returned.
  return IsTop(w) ? 0 : SendMessage(w->Parent, Msg, WParam, LParam);
}

LRESULT WMRButtonUp(Win w, LPARAM LParam) {
  // The click point is converted from client to screen coordinates for WM_CONTEXTMENU.
  TPoint p = PointFromLParam(LParam) + ClientOriginScreen(w);
  SendMessage(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w.H), PointToLParam(p));
  return 0;
}

// The menu key and Shift+F10 ask for the context menu at no particular point.
LRESULT WMKeyUp(Win w, WPARAM Key) {
  if (Key == VK_APPS || (Key == VK_F10 && G().Keys[VK_SHIFT]))
    SendMessage(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w.H), MAKELPARAM(-1, -1));
  return 0;
}

}  // namespace

LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  Win Wnd = hWnd;
  // Messages to a destroyed window are answered with 0.
  if (!Alive(Wnd)) return 0;
  switch (Msg) {
    case WM_NCCREATE:
      return TRUE;
    case WM_NCCALCSIZE:
      // LParam is taken to point at the proposed window rectangle, which WMNCCalcSize turns into
      // the client rectangle in place.
      return WMNCCalcSize(Wnd, *reinterpret_cast<TRect*>(LParam));
    case WM_NCHITTEST:
      return DefHitTest(Wnd, PointFromLParam(LParam));
    case WM_NCPAINT:
      return WMNCPaint(Wnd);
    case WM_NCACTIVATE:
      return WMNCActivate(Wnd);
    case WM_PAINT:
      return WMPaint(Wnd);
    case WM_ERASEBKGND:
      return WMEraseBkgnd(Wnd, reinterpret_cast<HDC>(WParam));
    case WM_SETTEXT:
      return WMSetText(Wnd, reinterpret_cast<const char*>(LParam));
    case WM_GETTEXT:
      return WMGetText(Wnd, static_cast<int>(WParam), reinterpret_cast<char*>(LParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(Wnd->Text.size());
    case WM_CLOSE:
      return WMClose(Wnd);
    case WM_SYSCOMMAND:
      return WMSysCommand(Wnd, WParam);
    case WM_NCLBUTTONDOWN:
      return WMNCLButtonDown(Wnd, WParam, LParam);
    case WM_NCLBUTTONDBLCLK:
      return WMNCLButtonDblClk(Wnd, WParam);
    case WM_MOUSEACTIVATE:
      return WMMouseActivate(Wnd, WParam, LParam);
    case WM_SETCURSOR:
      return WMSetCursor(Wnd, WParam, LParam);
    case WM_ACTIVATE:
      return WMActivate(Wnd, WParam);
    case WM_WINDOWPOSCHANGED:
      return WMWindowPosChanged(Wnd, *reinterpret_cast<const WINDOWPOS*>(LParam));
    case WM_WINDOWPOSCHANGING:
      return WMWindowPosChanging(Wnd, *reinterpret_cast<WINDOWPOS*>(LParam));
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
      return PassToParent(Wnd, Msg, WParam, LParam);
    case WM_RBUTTONUP:
      return WMRButtonUp(Wnd, LParam);
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return WMKeyUp(Wnd, WParam);
    case WM_DISPLAYCHANGE:
      // A change of display moves the window back onto a monitor.
      LtKeepOnMonitor(hWnd);
      return 0;
  }
  return 0;  // WM_GETMINMAXINFO, WM_QUIT and the rest need no default work
}
