// Painting: what of a window shows, update regions and invalidation, device contexts on the
// top-level back buffers, WM_PAINT generation, and presenting what changed to the backend.
#include <algorithm>
#include <functional>

#include "platform/gfx/Scale.h"
#include "platform/ui/WindowSystemPrivate.h"

using namespace ws;

namespace {

TRegion WindowShapeInParent(Win w) {
  TRegion r(w->Rc);
  if (w->Region) {
    TRegion s = *w->Region;
    s.Offset(w->Rc.Left, w->Rc.Top);
    r = r.Intersect(s);
  }
  return r;
}

// The part of a window (or its client area) that shows, in top-level window coordinates;
// children are always left out, so a parent never paints over its child windows.
TRegion VisibleRegion(Win w, bool ClientOnly) {
  // If the window or any ancestor is hidden, nothing of it shows.
  if (!VisibleChain(w)) return {};
  TPoint off = OffsetInTop(w);
  TRect r = ClientOnly ? w->Client.Offsetted(off.X, off.Y)
                       : Bounds(off.X, off.Y, w->Rc.Width(), w->Rc.Height());
  TRegion rg(r);
  if (w->Region) {
    TRegion s = *w->Region;
    s.Offset(off.X, off.Y);
    rg = rg.Intersect(s);
  }
  // Walks up to the top-level window. Each ancestor clips to its client area and shape. Siblings
  // earlier in the parent's Children list are subtracted, because they lie above this child; the
  // hit test in WalkAtPoint visits them first for the same reason.
  Win child = w;
  while (!IsTop(child)) {
    Win p = child->Parent;
    TPoint poff = OffsetInTop(p);
    rg = rg.Intersect(p->Client.Offsetted(poff.X, poff.Y));
    if (p->Region) {
      TRegion s = *p->Region;
      s.Offset(poff.X, poff.Y);
      rg = rg.Intersect(s);
    }
    TPoint coff = poff + p->Client.TopLeft();
    for (Win s : p->Children) {
      if (s == child) break;
      if (!(s->Style & WS_VISIBLE)) continue;
      TRegion sr = WindowShapeInParent(s);
      sr.Offset(coff.X, coff.Y);
      rg = rg.Subtract(sr);
    }
    child = p;
  }
  {
    // After the loop, child is the top-level window, whose own bounds start at 0,0 in these
    // coordinates.
    Win top = child;
    rg = rg.Intersect(TRect(0, 0, top->Rc.Width(), top->Rc.Height()));
  }
  // Child windows are placed from the client origin, so the offset includes the client area's
  // position within the window.
  TPoint cOff = off + w->Client.TopLeft();
  for (Win c : w->Children) {
    if (!(c->Style & WS_VISIBLE)) continue;
    TRegion cr = WindowShapeInParent(c);
    cr.Offset(cOff.X, cOff.Y);
    rg = rg.Subtract(cr);
  }
  return rg;
}

}  // namespace

namespace ws {

// Creates the back buffer on first use, then keeps its scale equal to the display's and its size
// equal to the window's. A negative width or height is clamped to zero.
void EnsureBuffer(Win top) {
  int w = std::max(0, top->Rc.Width()), h = std::max(0, top->Rc.Height());
  if (!top->Buffer) {
    top->Buffer = std::make_unique<TBitmap>();
    top->Buffer->SetPixelFormat(pf32bit);
  }
  // The screen's pixels: a top-level window is drawn at the display's scale.
  if (top->Buffer->Scale() != LtDisplayScale()) top->Buffer->SetScale(LtDisplayScale());
  if (top->Buffer->Width() != w || top->Buffer->Height() != h) top->Buffer->SetSize(w, h);
}

// Dirty areas accumulate here until LtPresentAll hands them to the backend and clears them.
void MarkPresent(Win top, const TRegion& r) {
  if (!top) return;
  top->PresentDirty = top->PresentDirty.Union(r);
}

// Anything outside the client area is dropped. If nothing is left, Erase stays as it was. Once
// set, Erase stays set until BeginPaint takes it.
void AddUpdate(Win w, const TRegion& clientRgn, bool erase) {
  TRegion r = clientRgn.Intersect(TRect(0, 0, w->Client.Width(), w->Client.Height()));
  if (r.IsEmpty()) return;
  w->Update = w->Update.Union(r);
  if (erase) w->Erase = true;
}

// Children always get their frame marked as well, whatever frame says for the window itself.
void InvalidateAll(Win w, bool erase, bool children, bool frame) {
  if (!Alive(w)) return;
  if (frame) w->NcDirty = true;
  AddUpdate(w, TRegion(TRect(0, 0, w->Client.Width(), w->Client.Height())), erase);
  if (children)
    for (Win c : w->Children) InvalidateAll(c, erase, true, true);
}

// Invalidates the part of a parent's client area given in parent client coordinates, and every
// child of it that overlaps (they may have been covered by what moved).
void InvalidateParentArea(Win parent, const TRect& area) {
  if (!Alive(parent)) return;
  AddUpdate(parent, TRegion(area), true);
  for (Win c : parent->Children) {
    if (!(c->Style & WS_VISIBLE)) continue;
    TRect in = area.Intersected(c->Rc);
    if (in.IsEmpty()) continue;
    c->NcDirty = true;
    // Converts from the parent's client coordinates to the child's: subtract the child's window
    // origin, then its client offset. With Rc at (10,10) and client offset (2,2), the area
    // (15,15)-(20,20) becomes (3,3)-(8,8). The recursion then treats this as the area in the
    // child's client area.
    TRect cl = in.Offsetted(-c->Rc.Left - c->Client.Left, -c->Rc.Top - c->Client.Top);
    AddUpdate(c, TRegion(cl), true);
    InvalidateParentArea(c, cl);
  }
}

// Depth first, a parent before its children. Hidden subtrees and minimised top-level windows are
// skipped, so they never get WM_PAINT.
HWND FindPaintWindow(Win w) {
  if (!(w->Style & WS_VISIBLE)) return nullptr;
  if (IsTop(w) && w->Iconic) return nullptr;
  if (!w->Update.IsEmpty() || w->NcDirty) return w;
  for (Win c : w->Children)
    if (Win r = FindPaintWindow(c)) return r;
  return nullptr;
}

HWND NextPaint() {
  for (Win t : G().TopLevels)
    if (!t->MessageOnly)
      if (Win r = FindPaintWindow(t)) return r;
  return nullptr;
}

}  // namespace ws

namespace {

// The canvas draws into the top-level window's buffer. Its viewport origin is set so callers draw
// in window or client coordinates. For a window DC the client area is cut from the clip, so only
// the frame can be drawn. The record in DCs lets FreeDC mark the clip for presenting; the canvas
// is freed only there.
HDC MakeDC(Win w, bool client, bool paint, const TRegion* limit) {
  Win top = TopOf(w);
  EnsureBuffer(top);
  auto* c = new TCanvas(top->Buffer.get());
  TPoint off = OffsetInTop(w);
  if (client) off = off + w->Client.TopLeft();
  c->SetViewportOrg(off.X, off.Y);
  TRegion clip = VisibleRegion(w, client);
  if (!client)
    clip = clip.Subtract(TRegion(w->Client.Offsetted(OffsetInTop(w).X, OffsetInTop(w).Y)));
  if (limit) clip = clip.Intersect(*limit);
  c->SetSystemClip(&clip);
  if (w->Cls->Background != clNone) c->Brush()->SetColor(w->Cls->Background);
  G().DCs[c] = DCRec{w, paint, clip};
  return c;
}

// Unknown handles are ignored. The whole clip is marked for presenting, whether or not anything
// was drawn.
void FreeDC(HDC dc) {
  State& g = G();
  auto it = g.DCs.find(dc);
  if (it == g.DCs.end()) return;
  if (Alive(it->second.Wnd)) MarkPresent(TopOf(it->second.Wnd), it->second.Clip);
  g.DCs.erase(it);
  delete dc;
}

}  // namespace

BOOL InvalidateRect(HWND hWnd, const TRect* Rect, BOOL Erase) {
  Win Wnd = hWnd;
  if (!Alive(Wnd)) return FALSE;
  TRect r = Rect ? *Rect : TRect(0, 0, Wnd->Client.Width(), Wnd->Client.Height());
  AddUpdate(Wnd, TRegion(r), Erase != 0);
  return TRUE;
}

BOOL RedrawWindow(HWND hWnd, const TRect* Update, HRGN UpdateRgn, UINT Flags) {
  Win Wnd = hWnd;
  if (!Alive(Wnd)) return FALSE;
  // A region, when given, takes precedence over a rectangle; with neither, the whole client area
  // is used.
  TRegion area =
      UpdateRgn
          ? *UpdateRgn
          : TRegion(Update ? *Update : TRect(0, 0, Wnd->Client.Width(), Wnd->Client.Height()));
  // Recurses into children with the region moved into each child's client coordinates. It is
  // tested against the child's whole window rectangle in those coordinates, so frame-only overlaps
  // still count.
  std::function<void(HWND, const TRegion&)> apply = [&](Win w, const TRegion& rg) {
    if (Flags & RDW_INVALIDATE) {
      AddUpdate(w, rg, (Flags & RDW_ERASE) != 0);
      if (Flags & RDW_FRAME) w->NcDirty = true;
    }
    if (Flags & RDW_VALIDATE) {
      w->Update = w->Update.Subtract(rg);
      if (Flags & RDW_NOFRAME) w->NcDirty = false;
    }
    if ((Flags & RDW_ALLCHILDREN) && !(Flags & RDW_NOCHILDREN)) {
      for (Win c : w->Children) {
        TRegion cr = rg;
        cr.Offset(-c->Rc.Left - c->Client.Left, -c->Rc.Top - c->Client.Top);
        if (!cr.Intersect(TRect(-c->Client.Left, -c->Client.Top, c->Rc.Width(), c->Rc.Height()))
                 .IsEmpty()) {
          if (Flags & RDW_INVALIDATE) c->NcDirty = true;
          apply(c, cr);
        }
      }
    }
  };
  apply(Wnd, area);
  // RDW_UPDATENOW paints at once. RDW_ERASENOW here only paints a pending frame of the window
  // itself.
  if (Flags & RDW_UPDATENOW)
    UpdateWindow(Wnd);
  else if (Flags & RDW_ERASENOW) {
    if (Wnd->NcDirty) {
      Wnd->NcDirty = false;
      SendMessage(Wnd, WM_NCPAINT, 1, 0);
    }
  }
  return TRUE;
}

BOOL UpdateWindow(HWND Wnd) {
  if (!Alive(Wnd)) return FALSE;
  // WM_PAINT is dispatched directly, not queued. Children are copied first, because a handler may
  // create or destroy windows.
  std::function<void(HWND)> paint = [&](Win w) {
    if (!Alive(w) || !VisibleChain(w)) return;
    if (!w->Update.IsEmpty() || w->NcDirty) {
      MSG m = MakeMsg(w, WM_PAINT, 0, 0);
      DispatchMessage(&m);
    }
    std::vector<HWND> kids = Alive(w) ? w->Children : std::vector<HWND>{};
    for (Win c : kids) paint(c);
  };
  paint(Wnd);
  return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, TRect* Rect, BOOL) {
  Win Wnd = hWnd;
  if (!Alive(Wnd)) return FALSE;
  // The update region's bounds, or an empty rectangle when nothing is pending. The result says
  // whether anything was pending.
  if (Rect) *Rect = Wnd->Update.IsEmpty() ? TRect() : Wnd->Update.Bounds();
  return Wnd->Update.IsEmpty() ? FALSE : TRUE;
}

int GetUpdateRgn(HWND hWnd, HRGN Rgn, BOOL) {
  Win Wnd = hWnd;
  if (!Alive(Wnd) || !Rgn) return RGN_ERROR;
  *Rgn = Wnd->Update;
  return RegionKind(*Rgn);
}

HDC BeginPaint(HWND hWnd, PAINTSTRUCT* Ps) {
  Win Wnd = hWnd;
  if (!Alive(Wnd)) return nullptr;
  // The frame is painted before the client area. The handler may destroy the window.
  if (Wnd->NcDirty) {
    Wnd->NcDirty = false;
    SendMessage(Wnd, WM_NCPAINT, 1, 0);
    if (!Alive(Wnd)) return nullptr;
  }
  // The update region is taken and cleared before the DC is made, so anything invalidated while
  // painting waits for the next WM_PAINT. The clip is limited to this region, moved into top-level
  // coordinates.
  TRegion upd = Wnd->Update;
  Wnd->Update.Clear();
  bool erase = Wnd->Erase;
  Wnd->Erase = false;
  TPoint off = OffsetInTop(Wnd) + Wnd->Client.TopLeft();
  TRegion dev = upd;
  dev.Offset(off.X, off.Y);
  HDC dc = MakeDC(Wnd, true, true, &dev);
  BOOL fErase = FALSE;
  // fErase is TRUE when WM_ERASEBKGND returns zero, telling the painter the background is still to
  // be erased.
  if (erase)
    fErase = SendMessage(Wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  if (Ps) {
    Ps->hdc = dc;
    Ps->fErase = fErase;
    Ps->rcPaint = upd.IsEmpty() ? TRect() : upd.Bounds();
  }
  return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* Ps) {
  if (Ps && Ps->hdc) FreeDC(Ps->hdc);
  return TRUE;
}

HDC GetDC(HWND Wnd) {
  // The desktop or a dead window gets a 1x1 scratch canvas registered with no window, so freeing
  // it marks nothing for presenting.
  if (!Wnd) Wnd = GetDesktopWindow();
  if (Wnd == G().Desktop || !Alive(Wnd)) {
    // A screen device context: a throw-away canvas for measuring text.
    static TBitmap scratch(1, 1, pf32bit);
    auto* c = new TCanvas(&scratch);
    G().DCs[c] = DCRec{nullptr, false, {}};
    return c;
  }
  return MakeDC(Wnd, true, false, nullptr);
}

HDC GetWindowDC(HWND Wnd) {
  if (!Alive(Wnd)) return GetDC(nullptr);
  return MakeDC(Wnd, false, false, nullptr);
}

// Returns 0 for a DC this module did not hand out or has already freed.
int ReleaseDC(HWND, HDC DC) {
  if (!G().DCs.count(DC)) return 0;
  FreeDC(DC);
  return 1;
}

BOOL DrawIconEx(HDC DC, int X, int Y, HICON Icon, int Width, int Height) {
  if (!DC || !Icon) return FALSE;
  // A width or height of zero or less takes the icon's own size. DrawIcon always asks for 32 by
  // 32.
  if (Width <= 0) Width = Icon->Width();
  if (Height <= 0) Height = Icon->Height();
  Icon->Draw(DC, Bounds(X, Y, Width, Height));
  return TRUE;
}

BOOL DrawIcon(HDC DC, int X, int Y, HICON Icon) {
  return DrawIconEx(DC, X, Y, Icon, 32, 32);
}

// Only shown surfaces with a buffer are presented. Others keep their dirty area growing until they
// qualify. The area is clipped to the buffer, because the window may have shrunk since it was
// marked.
void LtPresentAll() {
  if (!BE()) return;
  for (Win t : G().TopLevels) {
    if (!t->Surface || !t->SurfaceShown || t->PresentDirty.IsEmpty() || !t->Buffer) continue;
    TRegion d = t->PresentDirty.Intersect(TRect(0, 0, t->Buffer->Width(), t->Buffer->Height()));
    t->PresentDirty.Clear();
    if (!d.IsEmpty()) BE()->Present(t->Surface, *t->Buffer, d);
  }
}

// Makes sure the buffer exists and matches the window's current size before it is returned.
const TBitmap* LtWindowPixels(HWND Wnd) {
  if (!Alive(Wnd)) return nullptr;
  Win t = TopOf(Wnd);
  EnsureBuffer(t);
  return t->Buffer.get();
}

// The window keeps ownership of the region. The result is null when the window has no shape or is
// dead.
const TRegion* LtWindowShape(HWND Wnd) {
  return Alive(Wnd) ? Win(Wnd)->Region.get() : nullptr;
}
