// The default window procedure: the standard non-client area (frame, caption, hit-testing),
// the interactive move and size loop, and the default answers to every other message.
#include <algorithm>
#include <cstring>

#include "platform/ui/WindowSystemPrivate.h"

using namespace ws;

namespace ws {

// The frame and caption a window's styles give it, when its procedure leaves the non-client
// area to the default one.
void NcMetrics(DWORD s, DWORD exStyle, int& border, int& caption) {
  border = 0;
  if (s & WS_THICKFRAME)
    border = 4;
  else if ((s & WS_CAPTION) == WS_CAPTION || (s & WS_DLGFRAME))
    border = 3;
  else if (s & WS_BORDER)
    border = 1;
  if (exStyle & WS_EX_CLIENTEDGE) border += 2;
  caption = (s & WS_CAPTION) == WS_CAPTION ? ((exStyle & WS_EX_TOOLWINDOW) ? 16 : 19) : 0;
}

}  // namespace ws

namespace {

void DefaultNcPaint(Win w) {
  int border, caption;
  NcMetrics(w->Style, w->ExStyle, border, caption);
  if (!border && !caption) return;
  HDC dc = GetWindowDC(w);
  TRect r(0, 0, w->Rc.Width(), w->Rc.Height());
  TCanvas* c = dc;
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
    border -= 2;
  }
  if (border > 0 || caption > 0) {
    TRegion frame(r);
    TRect inner = r;
    inner.Inflate(-border, -border);
    inner.Top += caption;
    frame = frame.Subtract(TRegion(inner));
    for (const TRect& fr : frame.Rects()) c->FillSolidRect(fr, ColorToRGB(clBtnFace));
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
      TRect cap(border, border, r.Right - border, border + caption - 1);
      c->FillSolidRect(cap, ColorToRGB(active ? clActiveCaption : clInactiveCaption));
      c->Brush()->SetStyle(bsClear);
      c->Font()->SetName("Tahoma");
      c->Font()->SetHeight(-11);
      c->Font()->SetStyle(TFontStyles{fsBold});
      c->Font()->SetColor(ColorToRGB(active ? clCaptionText : clInactiveCaptionText));
      int th = c->TextHeight("Ag");
      c->TextRect(cap, cap.Left + 4, cap.Top + (cap.Height() - th) / 2, w->Text);
    }
  }
  ReleaseDC(w, dc);
}

LRESULT DefHitTest(Win w, TPoint s) {
  TPoint p = s - WindowOriginScreen(w);
  TRect r(0, 0, w->Rc.Width(), w->Rc.Height());
  if (!r.Contains(p)) return HTNOWHERE;
  if (w->Client.Contains(p)) return HTCLIENT;
  int border, caption;
  NcMetrics(w->Style, w->ExStyle, border, caption);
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
  if (caption && p.Y >= border && p.Y < border + caption) return HTCAPTION;
  return HTBORDER;
}

void MoveSizeLoop(Win w, int edge) {
  State& g = G();
  if (g.InMoveSize || !Alive(w)) return;
  if (!g.Keys[VK_LBUTTON]) return;  // only mouse-driven loops
  Win top = TopOf(w);
  if (top->Zoomed && edge) return;
  g.InMoveSize = true;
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
  if (edge) GetMinMax(top, mmi);
  for (;;) {
    if (!Alive(top) || g.Capture != top) break;
    MSG m;
    if (!GetMessage(&m, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (m.message == WM_MOUSEMOVE && m.hwnd == top) {
      TPoint pt = m.pt;
      if (pt == last) continue;
      TRect r;
      if (!edge) {
        r = cur.Offsetted(pt.X - last.X, pt.Y - last.Y);
        last = pt;
        SendMessage(top, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
      } else {
        int dx = pt.X - start.X, dy = pt.Y - start.Y;
        r = orig;
        bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
        bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
        bool topE = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
        bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
        if (left) r.Left += dx;
        if (right) r.Right += dx;
        if (topE) r.Top += dy;
        if (bottom) r.Bottom += dy;
        auto clampDim = [](int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); };
        int wdt = clampDim(r.Width(), mmi.ptMinTrackSize.X, mmi.ptMaxTrackSize.X);
        int hgt = clampDim(r.Height(), mmi.ptMinTrackSize.Y, mmi.ptMaxTrackSize.Y);
        if (left)
          r.Left = r.Right - wdt;
        else
          r.Right = r.Left + wdt;
        if (topE)
          r.Top = r.Bottom - hgt;
        else
          r.Bottom = r.Top + hgt;
        last = pt;
        SendMessage(top, WM_SIZING, static_cast<WPARAM>(edge), reinterpret_cast<LPARAM>(&r));
      }
      if (!Alive(top)) break;
      if (r != cur) {
        SetWindowPos(top, nullptr, r.Left, r.Top, r.Width(), r.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        if (!Alive(top)) break;
        GetWindowRect(top, &cur);
      }
      continue;
    }
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) break;
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
      SetWindowPos(top, nullptr, orig.Left, orig.Top, orig.Width(), orig.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    }
    if (m.message == WM_RBUTTONDOWN || m.message == WM_LBUTTONDOWN || m.message == WM_MOUSEMOVE ||
        m.message == WM_NCMOUSEMOVE || m.message == WM_MOUSELEAVE)
      continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  g.InMoveSize = false;
  if (g.Capture == top) ReleaseCapture();
  if (Alive(top)) SendMessage(top, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace

LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  Win Wnd = hWnd;
  if (!Alive(Wnd)) return 0;
  switch (Msg) {
    case WM_NCCREATE:
      return TRUE;
    case WM_NCCALCSIZE: {
      auto* r = reinterpret_cast<TRect*>(LParam);  // rgrc[0] is the first member
      int border, caption;
      NcMetrics(Wnd->Style, Wnd->ExStyle, border, caption);
      r->Left += border;
      r->Right -= border;
      r->Top += border + caption;
      r->Bottom -= border;
      if (r->Right < r->Left) r->Right = r->Left;
      if (r->Bottom < r->Top) r->Bottom = r->Top;
      return 0;
    }
    case WM_NCHITTEST:
      return DefHitTest(Wnd, PointFromLParam(LParam));
    case WM_NCPAINT:
      DefaultNcPaint(Wnd);
      return 0;
    case WM_NCACTIVATE:
      if ((Wnd->Style & WS_CAPTION) == WS_CAPTION) {
        // the caption shows the activation state
        Wnd->NcDirty = true;
      }
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(Wnd, &ps);
      EndPaint(Wnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      if (Wnd->Cls->Background == clNone) return 0;
      auto* dc = reinterpret_cast<HDC>(WParam);
      dc->FillSolidRect(TRect(0, 0, Wnd->Client.Width(), Wnd->Client.Height()),
                        ColorToRGB(Wnd->Cls->Background));
      return 1;
    }
    case WM_SETTEXT: {
      const char* t = reinterpret_cast<const char*>(LParam);
      Wnd->Text = t ? t : "";
      if (Wnd->Surface && BE()) BE()->SetSurfaceTitle(Wnd->Surface, Wnd->Text);
      if ((Wnd->Style & WS_CAPTION) == WS_CAPTION) Wnd->NcDirty = true;
      return TRUE;
    }
    case WM_GETTEXT: {
      int max = static_cast<int>(WParam);
      char* buf = reinterpret_cast<char*>(LParam);
      if (!buf || max <= 0) return 0;
      int n = std::min<int>(static_cast<int>(Wnd->Text.size()), max - 1);
      std::memcpy(buf, Wnd->Text.data(), n);
      buf[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(Wnd->Text.size());
    case WM_CLOSE:
      DestroyWindow(Wnd);
      return 0;
    case WM_SYSCOMMAND: {
      WPARAM cmd = WParam & 0xFFF0;
      if (cmd == SC_MOVE) {
        MoveSizeLoop(Wnd, 0);
      } else if (cmd == SC_SIZE) {
        int edge = static_cast<int>(WParam & 0xF);
        if (edge >= 1 && edge <= 8) MoveSizeLoop(Wnd, edge);
      } else if (cmd == SC_MINIMIZE) {
        ShowWindow(Wnd, SW_MINIMIZE);
      } else if (cmd == SC_MAXIMIZE) {
        ShowWindow(Wnd, SW_MAXIMIZE);
      } else if (cmd == SC_RESTORE) {
        ShowWindow(Wnd, SW_RESTORE);
      } else if (cmd == SC_CLOSE) {
        SendMessage(Wnd, WM_CLOSE, 0, 0);
      }
      return 0;
    }
    case WM_NCLBUTTONDOWN: {
      LRESULT hit = static_cast<LRESULT>(WParam);
      if (hit == HTCAPTION)
        SendMessage(Wnd, WM_SYSCOMMAND, SC_MOVE + 2, LParam);
      else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
        static const int edges[] = {WMSZ_LEFT,     WMSZ_RIGHT,  WMSZ_TOP,        WMSZ_TOPLEFT,
                                    WMSZ_TOPRIGHT, WMSZ_BOTTOM, WMSZ_BOTTOMLEFT, WMSZ_BOTTOMRIGHT};
        SendMessage(Wnd, WM_SYSCOMMAND, SC_SIZE + edges[hit - HTLEFT], LParam);
      }
      return 0;
    }
    case WM_NCLBUTTONDBLCLK:
      if (static_cast<LRESULT>(WParam) == HTCAPTION && (Wnd->Style & WS_MAXIMIZEBOX) &&
          (Wnd->Style & WS_CAPTION))
        SendMessage(Wnd, WM_SYSCOMMAND, Wnd->Zoomed ? SC_RESTORE : SC_MAXIMIZE, 0);
      return 0;
    case WM_MOUSEACTIVATE:
      if (!IsTop(Wnd)) {
        LRESULT r = SendMessage(Wnd->Parent, WM_MOUSEACTIVATE, WParam, LParam);
        if (r) return r;
      }
      return (Wnd->ExStyle & WS_EX_NOACTIVATE) ? MA_NOACTIVATE : MA_ACTIVATE;
    case WM_SETCURSOR: {
      if (!IsTop(Wnd)) {
        if (SendMessage(Wnd->Parent, WM_SETCURSOR, WParam, LParam)) return TRUE;
      }
      LRESULT hit = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(LParam)));
      using S = LtCursorShape;
      S s = S::Arrow;
      switch (hit) {
        case HTCLIENT:
          if (reinterpret_cast<HWND>(WParam) != Wnd) return FALSE;
          SetCursor(Wnd->Cls->Cursor ? Wnd->Cls->Cursor
                                     : LtCursorOfShape(static_cast<int>(S::Arrow)));
          return TRUE;
        case HTLEFT:
        case HTRIGHT:
          s = S::SizeWE;
          break;
        case HTTOP:
        case HTBOTTOM:
          s = S::SizeNS;
          break;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
          s = S::SizeNWSE;
          break;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
          s = S::SizeNESW;
          break;
        default:
          break;
      }
      if (reinterpret_cast<HWND>(WParam) != Wnd) return FALSE;
      SetCursor(LtCursorOfShape(static_cast<int>(s)));
      return TRUE;
    }
    case WM_ACTIVATE:
      if (LOWORD(WParam) != WA_INACTIVE && !HIWORD(WParam)) {
        if (!Inside(GetFocus(), Wnd)) SetFocus(Wnd);
      }
      return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(LParam);
      if (!(wp->flags & SWP_NOMOVE))
        SendMessage(Wnd, WM_MOVE, 0,
                    MAKELPARAM(Wnd->Rc.Left + Wnd->Client.Left, Wnd->Rc.Top + Wnd->Client.Top));
      if (!(wp->flags & SWP_NOSIZE) && Alive(Wnd))
        SendMessage(Wnd, WM_SIZE,
                    Wnd->Zoomed ? SIZE_MAXIMIZED : (Wnd->Iconic ? SIZE_MINIMIZED : SIZE_RESTORED),
                    MAKELPARAM(Wnd->Client.Width(), Wnd->Client.Height()));
      return 0;
    }
    case WM_WINDOWPOSCHANGING: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(LParam);
      if (IsTop(Wnd) && (Wnd->Style & WS_THICKFRAME) && !(wp->flags & SWP_NOSIZE) && !Wnd->Zoomed) {
        MINMAXINFO mmi;
        GetMinMax(Wnd, mmi);
        wp->cx = std::clamp(wp->cx, mmi.ptMinTrackSize.X,
                            std::max(mmi.ptMinTrackSize.X, mmi.ptMaxTrackSize.X));
        wp->cy = std::clamp(wp->cy, mmi.ptMinTrackSize.Y,
                            std::max(mmi.ptMinTrackSize.Y, mmi.ptMaxTrackSize.Y));
      }
      return 0;
    }
    case WM_MOUSEWHEEL:
      if (!IsTop(Wnd)) return SendMessage(Wnd->Parent, Msg, WParam, LParam);
      return 0;
    case WM_CONTEXTMENU:
      if (!IsTop(Wnd)) return SendMessage(Wnd->Parent, Msg, WParam, LParam);
      return 0;
    case WM_RBUTTONUP: {
      TPoint p = PointFromLParam(LParam) + ClientOriginScreen(Wnd);
      SendMessage(Wnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Wnd.H), PointToLParam(p));
      return 0;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (WParam == VK_APPS || (WParam == VK_F10 && G().Keys[VK_SHIFT]))
        SendMessage(Wnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Wnd.H), MAKELPARAM(-1, -1));
      return 0;
    case WM_GETMINMAXINFO:
    case WM_QUIT:
      return 0;
  }
  return 0;
}
