// The portable window system: windows and their procedures, the message queue, input routing,
// capture, focus and activation, deferred painting into per-top-level back buffers, timers on
// the backend clock, and the interactive move/size loop.
//
// Only top-level windows have a backend surface. A child window draws straight into its
// top-level window's back buffer, clipped to the part of it that nothing covers; the parts that
// changed are handed to the backend when the queue runs dry.
#include "platform/ui/WindowSystem.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/base/SysUtils.h"
#include "platform/gfx/FontEngine.h"

HICON LtSystemIcon(uintptr_t Id);  // SysIcons.cpp

struct LtCursor {
  int Shape;
};

namespace {

struct LtClass {
  std::string Name;
  UINT Style = 0;
  WNDPROC Proc = nullptr;
  HCURSOR Cursor = nullptr;
  HICON Icon = nullptr;
  TColor Background = clNone;
};

struct TimerRec {
  HWND Wnd;
  UINT_PTR Id;
  UINT Interval;
  uint64_t Due;
  TIMERPROC Proc;
};

// The virtual key of each pointer button, indexed by LtPointerButton.
constexpr int kButtonKeys[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};

struct RawInput {
  enum Kind { Move, Leave, Button, Wheel, Key, Char, Close, Activate, Tray, Moved, Minimized };
  RawInput(Kind k, TPoint p) : K(k), Pt(p) {}
  Kind K;
  TPoint Pt;
  int Btn = 0;
  bool Down = false;
  bool Repeat = false;
  int Value = 0;  // wheel delta, virtual key, character
  LtSurface Surface = 0;
  TRect Rect;
  int TrayId = 0;
  LtTrayEventKind TrayKind = LtTrayEventKind::Move;
};

struct DCRec {
  HWND Wnd;
  bool Paint;
  TRegion Clip;  // device (top-level window) coordinates
};

struct TrayRec {
  HWND Wnd;
  UINT Id;
  UINT Callback;
};

struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return CompareText(a, b) < 0; }
};

}  // namespace

struct LtWindow {
  LtClass* Cls = nullptr;
  WNDPROC Proc = nullptr;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  HWND Parent = nullptr;  // child windows
  HWND Owner = nullptr;   // top-level windows
  std::vector<HWND> Children;  // topmost first
  TRect Rc;      // window rectangle: parent client coordinates (top-level: screen)
  TRect Client;  // client rectangle in window coordinates
  std::string Text;
  HMENU Id = 0;
  LONG_PTR UserData = 0;
  std::map<std::string, uintptr_t> Props;
  std::unique_ptr<TRegion> Region;  // window coordinates
  TRegion Update;                   // client coordinates
  bool Erase = false;
  bool NcDirty = false;
  bool Dead = false;
  bool Destroying = false;
  bool MessageOnly = false;
  bool Iconic = false;
  bool Zoomed = false;
  bool HasNormal = false;
  TRect Normal;
  // top-level only
  LtSurface Surface = 0;
  std::unique_ptr<TBitmap> Buffer;
  TRegion PresentDirty;  // window coordinates
  bool SurfaceShown = false;
  bool SurfaceMinimized = false;
};

namespace {

constexpr int kSlots = 1024;
TWndMethod gSlots[kSlots];
bool gSlotUsed[kSlots];

template <int N>
LRESULT SlotProc(HWND, UINT m, WPARAM w, LPARAM l) {
  TMessage msg;
  msg.Msg = m;
  msg.WParam = w;
  msg.LParam = l;
  TWndMethod fn = gSlots[N];  // the method may free its own slot
  if (fn) fn(msg);
  return msg.Result;
}
template <int... I>
std::array<WNDPROC, sizeof...(I)> MakeSlotTable(std::integer_sequence<int, I...>) {
  return {&SlotProc<I>...};
}
const std::array<WNDPROC, kSlots> kSlotProcs = MakeSlotTable(std::make_integer_sequence<int, kSlots>{});

class Sink;

struct State {
  ILtBackend* Backend = nullptr;
  std::map<std::string, std::unique_ptr<LtClass>, CaseLess> Classes;
  std::unordered_set<HWND> Live;
  std::vector<HWND> Graveyard;
  std::vector<HWND> TopLevels;  // topmost first
  std::deque<MSG> Posted;
  std::deque<RawInput> Input;
  std::vector<TimerRec> Timers;
  UINT_PTR NextThreadTimer = 0x7F00;
  HWND Capture = nullptr;
  HWND Focus = nullptr;
  HWND Active = nullptr;
  HWND LastActive = nullptr;
  bool AppActive = false;
  TPoint Cursor;
  bool Keys[256] = {};
  // double clicks
  HWND ClickWnd = nullptr;
  int ClickButton = -1;
  uint64_t ClickTime = 0;
  TPoint ClickPt;
  bool ClickNc = false;
  bool Quit = false;
  int QuitCode = 0;
  MSG Current;
  HCURSOR CurCursor = nullptr;
  LtMessageFilter Filter;
  int Depth = 0;
  bool InMoveSize = false;
  HWND TrayWnd = nullptr;
  HWND Desktop = nullptr;
  std::unordered_map<HDC, DCRec> DCs;
  ~State() {
    // the program is ending: give back what is left without running any window procedure
    for (HWND w : Live) delete w;
    for (HWND w : Graveyard) delete w;
    for (auto& dc : DCs) delete dc.first;
  }
  std::map<std::pair<HWND, UINT>, int> TrayIcons;
  std::map<int, TrayRec> TrayById;
  int NextTrayId = 1;
  TIcon ProgramIcon;
};

State& G() {
  static State s;
  return s;
}

ILtBackend* BE() { return G().Backend; }

uint64_t Now() { return BE() ? BE()->NowMs() : 0; }

bool Alive(HWND w) { return w && G().Live.count(w) && !w->Dead; }

bool IsTop(HWND w) { return !(w->Style & WS_CHILD) || !w->Parent; }

HWND TopOf(HWND w) {
  while (w && !IsTop(w)) w = w->Parent;
  return w;
}

// Window top-left in its top-level window's coordinates.
TPoint OffsetInTop(HWND w) {
  TPoint p{0, 0};
  while (w && !IsTop(w)) {
    p = p + w->Rc.TopLeft();
    w = w->Parent;
    p = p + w->Client.TopLeft();
  }
  return p;
}

TPoint WindowOriginScreen(HWND w) {
  HWND top = TopOf(w);
  return top->Rc.TopLeft() + OffsetInTop(w);
}

TPoint ClientOriginScreen(HWND w) { return WindowOriginScreen(w) + w->Client.TopLeft(); }

bool VisibleChain(HWND w) {
  for (; w; w = IsTop(w) ? nullptr : w->Parent) {
    if (!(w->Style & WS_VISIBLE)) return false;
    if (IsTop(w) && w->Iconic) return false;
  }
  return true;
}

TRegion WindowShapeInParent(HWND w) {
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
TRegion VisibleRegion(HWND w, bool ClientOnly) {
  if (!VisibleChain(w)) return {};
  TPoint off = OffsetInTop(w);
  TRect r = ClientOnly ? w->Client.Offsetted(off.X, off.Y) : Bounds(off.X, off.Y, w->Rc.Width(), w->Rc.Height());
  TRegion rg(r);
  if (w->Region) {
    TRegion s = *w->Region;
    s.Offset(off.X, off.Y);
    rg = rg.Intersect(s);
  }
  HWND child = w;
  while (!IsTop(child)) {
    HWND p = child->Parent;
    TPoint poff = OffsetInTop(p);
    rg = rg.Intersect(p->Client.Offsetted(poff.X, poff.Y));
    if (p->Region) {
      TRegion s = *p->Region;
      s.Offset(poff.X, poff.Y);
      rg = rg.Intersect(s);
    }
    TPoint coff = poff + p->Client.TopLeft();
    for (HWND s : p->Children) {
      if (s == child) break;
      if (!(s->Style & WS_VISIBLE)) continue;
      TRegion sr = WindowShapeInParent(s);
      sr.Offset(coff.X, coff.Y);
      rg = rg.Subtract(sr);
    }
    child = p;
  }
  {
    HWND top = child;
    rg = rg.Intersect(TRect(0, 0, top->Rc.Width(), top->Rc.Height()));
  }
  TPoint cOff = off + w->Client.TopLeft();
  for (HWND c : w->Children) {
    if (!(c->Style & WS_VISIBLE)) continue;
    TRegion cr = WindowShapeInParent(c);
    cr.Offset(cOff.X, cOff.Y);
    rg = rg.Subtract(cr);
  }
  return rg;
}

void EnsureBuffer(HWND top) {
  int w = std::max(0, top->Rc.Width()), h = std::max(0, top->Rc.Height());
  if (!top->Buffer) {
    top->Buffer = std::make_unique<TBitmap>();
    top->Buffer->SetPixelFormat(pf32bit);
  }
  if (top->Buffer->Width() != w || top->Buffer->Height() != h) top->Buffer->SetSize(w, h);
}

void MarkPresent(HWND top, const TRegion& r) {
  if (!top) return;
  top->PresentDirty = top->PresentDirty.Union(r);
}

void AddUpdate(HWND w, const TRegion& clientRgn, bool erase) {
  TRegion r = clientRgn.Intersect(TRect(0, 0, w->Client.Width(), w->Client.Height()));
  if (r.IsEmpty()) return;
  w->Update = w->Update.Union(r);
  if (erase) w->Erase = true;
}

void InvalidateAll(HWND w, bool erase, bool children, bool frame) {
  if (!Alive(w)) return;
  if (frame) w->NcDirty = true;
  AddUpdate(w, TRegion(TRect(0, 0, w->Client.Width(), w->Client.Height())), erase);
  if (children)
    for (HWND c : w->Children) InvalidateAll(c, erase, true, true);
}

// Invalidates the part of a parent's client area given in parent client coordinates, and every
// child of it that overlaps (they may have been covered by what moved).
void InvalidateParentArea(HWND parent, const TRect& area) {
  if (!Alive(parent)) return;
  AddUpdate(parent, TRegion(area), true);
  for (HWND c : parent->Children) {
    if (!(c->Style & WS_VISIBLE)) continue;
    TRect in = area.Intersected(c->Rc);
    if (in.IsEmpty()) continue;
    c->NcDirty = true;
    TRect cl = in.Offsetted(-c->Rc.Left - c->Client.Left, -c->Rc.Top - c->Client.Top);
    AddUpdate(c, TRegion(cl), true);
    InvalidateParentArea(c, cl);
  }
}

LtClass* FindClass(const char* name) {
  if (!name) return nullptr;
  auto it = G().Classes.find(name);
  return it == G().Classes.end() ? nullptr : it->second.get();
}

void EnsureSurface(HWND w);
void ApplyStacking();
void SetActiveInternal(HWND w, int how);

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

}  // namespace

// --- backend and sink ------------------------------------------------------------------------

namespace {

class Sink : public ILtBackendSink {
 public:
  void PointerMoved(TPoint s) override { Push(RawInput(RawInput::Move, s)); }
  void PointerLeft() override { Push(RawInput(RawInput::Leave, {})); }
  void PointerButton(LtPointerButton b, bool down, TPoint s) override {
    RawInput r(RawInput::Button, s);
    r.Btn = static_cast<int>(b);
    r.Down = down;
    Push(r);
  }
  void PointerWheel(int delta, TPoint s) override {
    RawInput r(RawInput::Wheel, s);
    r.Value = delta;
    Push(r);
  }
  void KeyChanged(int vk, bool down, bool rep) override {
    RawInput r(RawInput::Key, {});
    r.Value = vk & 0xFF;
    r.Down = down;
    r.Repeat = rep;
    Push(r);
  }
  void TextInput(const std::string& utf8) override {
    for (char32_t c : Utf8ToUtf32(utf8)) {
      RawInput r(RawInput::Char, {});
      r.Value = static_cast<int>(c);
      Push(r);
    }
  }
  void SurfaceExposed(LtSurface s, const TRect& a) override {
    HWND w = LtWindowOfSurface(s);
    if (w) MarkPresent(w, TRegion(a));
  }
  void SurfaceCloseRequested(LtSurface s) override {
    RawInput r(RawInput::Close, {});
    r.Surface = s;
    Push(r);
  }
  void SurfaceMoved(LtSurface s, const TRect& b) override {
    RawInput r(RawInput::Moved, {});
    r.Surface = s;
    r.Rect = b;
    Push(r);
  }
  void Activation(bool active, LtSurface s) override {
    RawInput r(RawInput::Activate, {});
    r.Down = active;
    r.Surface = s;
    Push(r);
  }
  void TrayEvent(int id, LtTrayEventKind kind, LtPointerButton b, TPoint s) override {
    RawInput r(RawInput::Tray, s);
    r.TrayId = id;
    r.TrayKind = kind;
    r.Btn = static_cast<int>(b);
    Push(r);
  }
  void SurfaceMinimized(LtSurface s, bool minimized) override {
    RawInput r(RawInput::Minimized, {});
    r.Surface = s;
    r.Down = minimized;
    Push(r);
  }

 private:
  static void Push(const RawInput& r) { G().Input.push_back(r); }
};

Sink& TheSink() {
  static Sink s;
  return s;
}

}  // namespace

namespace {

void ApplyProgramIcon() {
  State& g = G();
  if (!g.Backend || g.ProgramIcon.Empty()) return;
  std::vector<const TBitmap*> images;
  for (int i = 0; i < g.ProgramIcon.ImageCount(); ++i) images.push_back(g.ProgramIcon.ImageAt(i));
  g.Backend->SetProgramIcon(images);
}

}  // namespace

void LtSetBackend(ILtBackend* Backend) {
  State& g = G();
  g.Backend = Backend;
  if (Backend) {
    Backend->SetSink(&TheSink());
    g.Cursor = Backend->PointerPos();
    ApplyProgramIcon();
  }
}

void LtSetProgramIcon(const TIcon& Icon) {
  G().ProgramIcon.Assign(const_cast<TIcon*>(&Icon));
  ApplyProgramIcon();
}

bool LtTrayAvailable() { return BE() && BE()->TrayAvailable(); }
ILtBackend* LtGetBackend() { return G().Backend; }
ILtBackend& LtBackend() {
  if (!G().Backend) throw EInvalidOperation("No window backend is installed");
  return *G().Backend;
}

// --- object instances ----------------------------------------------------------------------------

WNDPROC MakeObjectInstance(TWndMethod Method) {
  for (int i = 0; i < kSlots; ++i)
    if (!gSlotUsed[i]) {
      gSlotUsed[i] = true;
      gSlots[i] = std::move(Method);
      return kSlotProcs[i];
    }
  throw EOutOfResources("Too many object window procedures");
}

void FreeObjectInstance(WNDPROC Proc) {
  for (int i = 0; i < kSlots; ++i)
    if (kSlotProcs[i] == Proc) {
      gSlotUsed[i] = false;
      gSlots[i] = nullptr;
      return;
    }
}

// --- classes -------------------------------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName) return 0;
  auto& slot = G().Classes[wc->lpszClassName];
  if (slot) return 0;  // already registered
  slot = std::make_unique<LtClass>();
  slot->Name = wc->lpszClassName;
  slot->Style = wc->style;
  slot->Proc = wc->lpfnWndProc ? wc->lpfnWndProc : &DefWindowProc;
  slot->Cursor = wc->hCursor;
  slot->Icon = wc->hIcon;
  slot->Background = wc->hbrBackground;
  return static_cast<ATOM>(G().Classes.size());
}

BOOL UnregisterClass(const char* ClassName, HINSTANCE) {
  if (!ClassName) return FALSE;
  auto it = G().Classes.find(ClassName);
  if (it == G().Classes.end()) return FALSE;
  for (HWND w : G().Live)
    if (w->Cls == it->second.get()) return FALSE;  // still in use
  G().Classes.erase(it);
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE, const char* ClassName, WNDCLASS* wc) {
  LtClass* c = FindClass(ClassName);
  if (!c) return FALSE;
  if (wc) {
    wc->style = c->Style;
    wc->lpfnWndProc = c->Proc;
    wc->hCursor = c->Cursor;
    wc->hIcon = c->Icon;
    wc->hbrBackground = c->Background;
    wc->lpszClassName = c->Name.c_str();
  }
  return TRUE;
}

std::string GetClassNameStr(HWND Wnd) {
  if (!Alive(Wnd) || !Wnd->Cls) return {};
  return Wnd->Cls->Name;
}

int GetClassName(HWND Wnd, char* Buffer, int MaxCount) {
  if (!Buffer || MaxCount <= 0) return 0;
  std::string n = GetClassNameStr(Wnd);
  int len = std::min<int>(static_cast<int>(n.size()), MaxCount - 1);
  std::memcpy(Buffer, n.data(), len);
  Buffer[len] = 0;
  return len;
}

DWORD GetClassLong(HWND Wnd, int Index) {
  if (!Alive(Wnd)) return 0;
  if (Index == GCL_STYLE) return Wnd->Cls->Style;
  return 0;
}

DWORD SetClassLong(HWND Wnd, int Index, LONG NewValue) {
  if (!Alive(Wnd)) return 0;
  if (Index == GCL_STYLE) {
    DWORD old = Wnd->Cls->Style;
    Wnd->Cls->Style = static_cast<UINT>(NewValue);
    return old;
  }
  return 0;
}

// --- window creation and destruction ------------------------------------------------------------

namespace {

void NcMetrics(HWND w, int& border, int& caption) {
  DWORD s = w->Style;
  border = 0;
  if (s & WS_THICKFRAME)
    border = 4;
  else if ((s & WS_CAPTION) == WS_CAPTION || (s & WS_DLGFRAME))
    border = 3;
  else if (s & WS_BORDER)
    border = 1;
  if (w->ExStyle & WS_EX_CLIENTEDGE) border += 2;
  caption = (s & WS_CAPTION) == WS_CAPTION ? ((w->ExStyle & WS_EX_TOOLWINDOW) ? 16 : 19) : 0;
}

void RecalcClient(HWND w) {
  NCCALCSIZE_PARAMS p;
  p.rgrc[0] = TRect(0, 0, w->Rc.Width(), w->Rc.Height());
  p.rgrc[0].Offset(w->Rc.Left, w->Rc.Top);
  TRect before = p.rgrc[0];
  SendMessage(w, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
  if (!Alive(w)) return;
  TRect c = p.rgrc[0];
  c.Offset(-before.Left, -before.Top);
  if (c.Right < c.Left) c.Right = c.Left;
  if (c.Bottom < c.Top) c.Bottom = c.Top;
  w->Client = c;
}

void InsertTop(HWND w, HWND after) {
  State& g = G();
  auto& list = g.TopLevels;
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
  bool topmost = (w->ExStyle & WS_EX_TOPMOST) != 0;
  auto bandStart = [&]() {
    // first index of w's band
    if (topmost) return size_t(0);
    size_t i = 0;
    while (i < list.size() && (list[i]->ExStyle & WS_EX_TOPMOST)) ++i;
    return i;
  };
  auto bandEnd = [&]() {
    if (!topmost) return list.size();
    size_t i = 0;
    while (i < list.size() && (list[i]->ExStyle & WS_EX_TOPMOST)) ++i;
    return i;
  };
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
    HWND o = list[i];
    if (o->Owner == w && i > pos) {
      if ((o->ExStyle & WS_EX_TOPMOST) != (w->ExStyle & WS_EX_TOPMOST)) continue;
      list.erase(list.begin() + static_cast<long>(i));
      list.insert(list.begin() + static_cast<long>(pos), o);
      ++pos;
    }
  }
}

void InsertChild(HWND w, HWND after) {
  auto& list = w->Parent->Children;
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
  size_t pos = 0;
  if (after == HWND_BOTTOM) {
    pos = list.size();
  } else if (after && after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
    auto it = std::find(list.begin(), list.end(), after);
    if (it != list.end()) pos = static_cast<size_t>(it - list.begin()) + 1;
  }
  list.insert(list.begin() + static_cast<long>(pos), w);
}

}  // namespace

HWND CreateWindowEx(DWORD ExStyle, const char* ClassName, const char* WindowName, DWORD Style, int X, int Y,
                    int Width, int Height, HWND Parent, HMENU Menu, HINSTANCE Instance, void* Param) {
  State& g = G();
  LtClass* cls = FindClass(ClassName);
  if (!cls) return nullptr;
  bool messageOnly = Parent == HWND_MESSAGE;
  if (messageOnly) Parent = nullptr;
  if ((Style & WS_CHILD) && !Alive(Parent)) return nullptr;
  constexpr int kDefault = static_cast<int>(0x80000000u);
  if (X == kDefault) X = 100, Y = 100;
  if (Width == kDefault) Width = 400, Height = 300;
  auto* w = new LtWindow;
  w->Cls = cls;
  w->Proc = cls->Proc;
  w->Style = Style & ~WS_VISIBLE;
  w->ExStyle = ExStyle;
  w->MessageOnly = messageOnly;
  w->Text = WindowName ? WindowName : "";
  w->Id = Menu;
  w->Rc = Bounds(X, Y, std::max(0, Width), std::max(0, Height));
  w->Client = TRect(0, 0, w->Rc.Width(), w->Rc.Height());
  g.Live.insert(w);
  if (Style & WS_CHILD) {
    w->Parent = Parent;
    InsertChild(w, HWND_TOP);
  } else {
    w->Owner = Alive(Parent) ? TopOf(Parent) : nullptr;
    if (!messageOnly) InsertTop(w, HWND_TOP);
  }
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
  RecalcClient(w);
  if (SendMessage(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(w);
    return nullptr;
  }
  if (!Alive(w)) return nullptr;
  SendMessage(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->Client.Width(), w->Client.Height()));
  SendMessage(w, WM_MOVE, 0, MAKELPARAM(w->Client.Left + w->Rc.Left, w->Client.Top + w->Rc.Top));
  if (!Alive(w)) return nullptr;
  if (Style & WS_MINIMIZE) ShowWindow(w, SW_SHOWMINNOACTIVE);
  if (Style & WS_VISIBLE) ShowWindow(w, (Style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
  return w;
}

namespace {

void ForgetWindow(HWND w) {
  State& g = G();
  g.Timers.erase(std::remove_if(g.Timers.begin(), g.Timers.end(), [&](const TimerRec& t) { return t.Wnd == w; }),
                 g.Timers.end());
  g.Posted.erase(std::remove_if(g.Posted.begin(), g.Posted.end(), [&](const MSG& m) { return m.hwnd == w; }),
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

void SendDestroy(HWND w) {
  SendMessage(w, WM_DESTROY, 0, 0);
  std::vector<HWND> kids = w->Children;
  for (HWND c : kids)
    if (Alive(c)) {
      c->Destroying = true;
      SendDestroy(c);
    }
}

void SendNcDestroy(HWND w) {
  std::vector<HWND> kids = w->Children;
  for (HWND c : kids)
    if (Alive(c)) SendNcDestroy(c);
  SendMessage(w, WM_NCDESTROY, 0, 0);
  ForgetWindow(w);
  w->Dead = true;
  G().Live.erase(w);
  G().Graveyard.push_back(w);
}

HWND NextActivatable(HWND except) {
  State& g = G();
  if (Alive(except) && Alive(except->Owner) && VisibleChain(except->Owner) && !(except->Owner->Style & WS_DISABLED))
    return except->Owner;
  for (HWND t : g.TopLevels)
    if (t != except && !t->Destroying && VisibleChain(t) && !(t->Style & WS_DISABLED) &&
        !(t->ExStyle & WS_EX_NOACTIVATE) && !(t->ExStyle & WS_EX_TOOLWINDOW && t->Style & WS_POPUP && !t->Owner))
      return t;
  return nullptr;
}

void CollectGarbage() {
  State& g = G();
  if (g.Depth > 0) return;
  // Dead windows give their memory back but keep their address out of use for a long while, so
  // that a stale handle kept by someone is not mistaken for a new window.
  struct Quarantine {
    std::deque<HWND> List;
    ~Quarantine() {
      for (HWND w : List) delete w;
    }
  };
  static Quarantine q;
  std::deque<HWND>& quarantine = q.List;
  for (HWND w : g.Graveyard) {
    w->Buffer.reset();
    w->Region.reset();
    w->Children.clear();
    w->Children.shrink_to_fit();
    w->Props.clear();
    w->Update.Clear();
    w->PresentDirty.Clear();
    w->Text.clear();
    w->Text.shrink_to_fit();
    quarantine.push_back(w);
  }
  g.Graveyard.clear();
  while (quarantine.size() > 20000) {
    delete quarantine.front();
    quarantine.pop_front();
  }
}

}  // namespace

BOOL DestroyWindow(HWND Wnd) {
  State& g = G();
  if (!Alive(Wnd) || Wnd->Destroying) return FALSE;
  Wnd->Destroying = true;
  // owned top-level windows go first
  std::vector<HWND> owned;
  for (HWND t : g.TopLevels)
    if (t->Owner == Wnd) owned.push_back(t);
  for (HWND o : owned) DestroyWindow(o);
  if (Wnd->Style & WS_VISIBLE)
    SetWindowPos(Wnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  auto inside = [&](HWND x) {
    for (; x; x = IsTop(x) ? nullptr : x->Parent)
      if (x == Wnd) return true;
    return false;
  };
  if (g.Focus && inside(g.Focus)) g.Focus = nullptr;
  if (g.Capture && inside(g.Capture)) ReleaseCapture();
  SendDestroy(Wnd);
  if (Alive(Wnd) && g.Active == Wnd) {
    g.Active = nullptr;
    HWND next = NextActivatable(Wnd);
    if (next) SetActiveInternal(next, WA_ACTIVE);
  }
  if (!Alive(Wnd)) return TRUE;
  if (!IsTop(Wnd)) {
    auto& l = Wnd->Parent->Children;
    l.erase(std::remove(l.begin(), l.end(), Wnd), l.end());
  } else {
    auto& l = g.TopLevels;
    l.erase(std::remove(l.begin(), l.end(), Wnd), l.end());
    for (HWND t : l)
      if (t->Owner == Wnd) t->Owner = nullptr;
  }
  if (Wnd->Surface && BE()) BE()->DestroySurface(Wnd->Surface);
  Wnd->Surface = 0;
  SendNcDestroy(Wnd);
  CollectGarbage();
  return TRUE;
}

BOOL IsWindow(HWND Wnd) { return Alive(Wnd) ? TRUE : FALSE; }
BOOL IsWindowVisible(HWND Wnd) { return Alive(Wnd) && VisibleChain(Wnd) ? TRUE : FALSE; }
BOOL IsWindowEnabled(HWND Wnd) { return Alive(Wnd) && !(Wnd->Style & WS_DISABLED) ? TRUE : FALSE; }
BOOL IsIconic(HWND Wnd) { return Alive(Wnd) && Wnd->Iconic ? TRUE : FALSE; }
BOOL IsZoomed(HWND Wnd) { return Alive(Wnd) && Wnd->Zoomed ? TRUE : FALSE; }

BOOL EnableWindow(HWND Wnd, BOOL Enable) {
  if (!Alive(Wnd)) return FALSE;
  BOOL wasDisabled = (Wnd->Style & WS_DISABLED) ? TRUE : FALSE;
  if (Enable && wasDisabled) {
    Wnd->Style &= ~WS_DISABLED;
    SendMessage(Wnd, WM_ENABLE, TRUE, 0);
  } else if (!Enable && !wasDisabled) {
    State& g = G();
    Wnd->Style |= WS_DISABLED;
    auto inside = [&](HWND x) {
      for (; x; x = IsTop(x) ? nullptr : x->Parent)
        if (x == Wnd) return true;
      return false;
    };
    if (g.Focus && inside(g.Focus)) SetFocus(nullptr);
    if (g.Capture && inside(g.Capture)) ReleaseCapture();
    SendMessage(Wnd, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled;
}

// --- geometry ----------------------------------------------------------------------------------

namespace {

// A minimised window keeps its surface, minimised at the backend: the desktop then still offers
// a way back to it (a taskbar button), where a hidden surface would be lost to the user.
void SyncSurface(HWND w) {
  if (!IsTop(w) || w->MessageOnly || !BE()) return;
  bool shouldShow = (w->Style & WS_VISIBLE) != 0;
  bool minimized = shouldShow && w->Iconic;
  if (shouldShow) EnsureSurface(w);
  if (!w->Surface) return;
  BE()->SetSurfaceBounds(w->Surface, w->Rc);
  if (shouldShow != w->SurfaceShown) {
    w->SurfaceShown = shouldShow;
    if (shouldShow) {
      if (minimized) BE()->SetSurfaceMinimized(w->Surface, true);
      w->SurfaceMinimized = minimized;
      LtPresentAll();
    } else {
      w->SurfaceMinimized = false;  // hiding ends the minimised state at the backend
    }
    BE()->SetSurfaceVisible(w->Surface, shouldShow, false);
  }
  if (minimized != w->SurfaceMinimized) {
    w->SurfaceMinimized = minimized;
    BE()->SetSurfaceMinimized(w->Surface, minimized);
  }
}

// Whether a top-level window has a taskbar entry of its own. Owned windows
// share their owner's: every form is owned by the hidden application window,
// which stands for the program, so marking that one a tool window keeps the
// whole program off the taskbar.
bool OnTaskbar(HWND w) {
  if (w->ExStyle & WS_EX_APPWINDOW) return true;
  if (w->ExStyle & WS_EX_TOOLWINDOW) return false;
  return w->Owner == nullptr || OnTaskbar(w->Owner);
}

void EnsureSurface(HWND w) {
  if (w->Surface || !BE() || w->MessageOnly) return;
  LtSurfaceInfo info;
  info.Bounds = w->Rc;
  info.Title = w->Text;
  info.ClassName = w->Cls->Name;
  info.Owner = w->Owner ? w->Owner->Surface : 0;
  info.Popup = (w->Style & WS_POPUP) && !(w->Style & WS_CAPTION) &&
               ((w->ExStyle & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE)) != 0);
  info.NoActivate = (w->ExStyle & WS_EX_NOACTIVATE) != 0;
  info.ToolWindow = !OnTaskbar(w);
  info.TopMost = (w->ExStyle & WS_EX_TOPMOST) != 0;
  w->Surface = BE()->CreateSurface(info);
  if (w->Surface && w->Region) BE()->SetSurfaceShape(w->Surface, w->Region.get());
  EnsureBuffer(w);
  w->PresentDirty = TRegion(TRect(0, 0, w->Rc.Width(), w->Rc.Height()));
}

void ApplyStacking() {
  if (!BE()) return;
  std::vector<LtSurface> order;
  for (HWND t : G().TopLevels)
    if (t->Surface && t->SurfaceShown) order.push_back(t->Surface);
  BE()->RestackSurfaces(order);
}

}  // namespace

BOOL SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int CX, int CY, UINT Flags) {
  State& g = G();
  if (!Alive(Wnd)) return FALSE;
  WINDOWPOS wp;
  wp.hwnd = Wnd;
  wp.hwndInsertAfter = InsertAfter;
  wp.x = X, wp.y = Y, wp.cx = CX, wp.cy = CY;
  wp.flags = Flags;
  if (Flags & SWP_NOMOVE) wp.x = Wnd->Rc.Left, wp.y = Wnd->Rc.Top;
  if (Flags & SWP_NOSIZE) wp.cx = Wnd->Rc.Width(), wp.cy = Wnd->Rc.Height();
  if (!(Flags & SWP_NOSENDCHANGING)) SendMessage(Wnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  if (!Alive(Wnd)) return FALSE;
  Flags = wp.flags;
  wp.cx = std::max(0, wp.cx);
  wp.cy = std::max(0, wp.cy);
  TRect oldRc = Wnd->Rc;
  TRect oldClient = Wnd->Client;
  bool wasVisible = (Wnd->Style & WS_VISIBLE) != 0;
  TRect newRc = Bounds(wp.x, wp.y, wp.cx, wp.cy);
  bool moved = newRc.TopLeft() != oldRc.TopLeft();
  bool sized = newRc.Size() != oldRc.Size();
  Wnd->Rc = newRc;
  if (sized || (Flags & SWP_FRAMECHANGED)) RecalcClient(Wnd);
  if (!Alive(Wnd)) return FALSE;
  bool zchange = false;
  if (!(Flags & SWP_NOZORDER)) {
    HWND after = wp.hwndInsertAfter;
    if (IsTop(Wnd)) {
      if (after == HWND_TOPMOST) Wnd->ExStyle |= WS_EX_TOPMOST;
      if (after == HWND_NOTOPMOST) Wnd->ExStyle &= ~WS_EX_TOPMOST;
      if (Wnd->Surface && BE()) BE()->SetSurfaceTopMost(Wnd->Surface, (Wnd->ExStyle & WS_EX_TOPMOST) != 0);
      if (!Wnd->MessageOnly) InsertTop(Wnd, after);
    } else {
      auto& l = Wnd->Parent->Children;
      size_t before = static_cast<size_t>(std::find(l.begin(), l.end(), Wnd) - l.begin());
      InsertChild(Wnd, after);
      size_t now = static_cast<size_t>(std::find(l.begin(), l.end(), Wnd) - l.begin());
      zchange = before != now;
    }
  }
  if (Flags & SWP_SHOWWINDOW) Wnd->Style |= WS_VISIBLE;
  if (Flags & SWP_HIDEWINDOW) Wnd->Style &= ~WS_VISIBLE;
  bool visible = (Wnd->Style & WS_VISIBLE) != 0;
  bool showChange = visible != wasVisible;

  // Invalidation.
  if (!(Flags & SWP_NOREDRAW)) {
    if (!IsTop(Wnd)) {
      if ((moved || sized || showChange || zchange) && (wasVisible || visible)) {
        if (wasVisible && (moved || sized || !visible)) InvalidateParentArea(Wnd->Parent, oldRc);
        if (visible) {
          bool full = moved || showChange || zchange || (Flags & SWP_FRAMECHANGED) ||
                      oldClient.TopLeft() != Wnd->Client.TopLeft() ||
                      ((Wnd->Cls->Style & CS_HREDRAW) && oldRc.Width() != newRc.Width()) ||
                      ((Wnd->Cls->Style & CS_VREDRAW) && oldRc.Height() != newRc.Height());
          if (full) {
            InvalidateAll(Wnd, true, true, true);
          } else if (sized) {
            Wnd->NcDirty = true;
            TRegion fresh(TRect(0, 0, Wnd->Client.Width(), Wnd->Client.Height()));
            fresh = fresh.Subtract(TRegion(TRect(0, 0, oldClient.Width(), oldClient.Height())));
            AddUpdate(Wnd, fresh, true);
          }
          // what the window leaves uncovered of its siblings and parent is handled above
        }
      }
    } else if (visible) {
      if (showChange) {
        InvalidateAll(Wnd, true, true, true);
      } else if (sized || (Flags & SWP_FRAMECHANGED)) {
        bool full = (Flags & SWP_FRAMECHANGED) || oldClient.TopLeft() != Wnd->Client.TopLeft() ||
                    ((Wnd->Cls->Style & CS_HREDRAW) && oldRc.Width() != newRc.Width()) ||
                    ((Wnd->Cls->Style & CS_VREDRAW) && oldRc.Height() != newRc.Height());
        Wnd->NcDirty = true;
        if (full) {
          InvalidateAll(Wnd, true, false, true);
        } else {
          TRegion fresh(TRect(0, 0, Wnd->Client.Width(), Wnd->Client.Height()));
          fresh = fresh.Subtract(TRegion(TRect(0, 0, oldClient.Width(), oldClient.Height())));
          AddUpdate(Wnd, fresh, true);
        }
      }
    }
  }
  if (IsTop(Wnd)) {
    if (sized && Wnd->Buffer) {
      EnsureBuffer(Wnd);
      Wnd->PresentDirty = TRegion(TRect(0, 0, Wnd->Rc.Width(), Wnd->Rc.Height()));
    }
    SyncSurface(Wnd);
    if (!(Flags & SWP_NOZORDER) || showChange) ApplyStacking();
  }
  // Hiding gives up focus, capture and activation.
  if (showChange && !visible) {
    auto inside = [&](HWND x) {
      for (; x; x = IsTop(x) ? nullptr : x->Parent)
        if (x == Wnd) return true;
      return false;
    };
    if (g.Capture && inside(g.Capture)) ReleaseCapture();
    if (IsTop(Wnd) && g.Active == Wnd) {
      HWND next = NextActivatable(Wnd);
      if (next)
        SetActiveInternal(next, WA_ACTIVE);
      else
        SetActiveInternal(nullptr, WA_INACTIVE);
    } else if (g.Focus && inside(g.Focus)) {
      SetFocus(IsTop(Wnd) ? nullptr : (IsWindowVisible(Wnd->Parent) ? TopOf(Wnd) : nullptr));
    }
  }
  if (IsTop(Wnd) && visible && !(Flags & SWP_NOACTIVATE) && !(Wnd->ExStyle & WS_EX_NOACTIVATE) &&
      !Wnd->MessageOnly && g.Active != Wnd && (showChange || g.AppActive || !g.Active)) {
    SetActiveInternal(Wnd, WA_ACTIVE);
  }
  if (!Alive(Wnd)) return TRUE;
  wp.x = Wnd->Rc.Left, wp.y = Wnd->Rc.Top, wp.cx = Wnd->Rc.Width(), wp.cy = Wnd->Rc.Height();
  // WM_MOVE / WM_SIZE follow the client area: a frame change moves and resizes it too.
  bool clientMoved = moved || oldClient.TopLeft() != Wnd->Client.TopLeft();
  bool clientSized = sized || oldClient.Size() != Wnd->Client.Size();
  if (!clientMoved) wp.flags |= SWP_NOMOVE; else wp.flags &= ~static_cast<UINT>(SWP_NOMOVE);
  if (!clientSized) wp.flags |= SWP_NOSIZE; else wp.flags &= ~static_cast<UINT>(SWP_NOSIZE);
  SendMessage(Wnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  return TRUE;
}

BOOL MoveWindow(HWND Wnd, int X, int Y, int Width, int Height, BOOL Repaint) {
  return SetWindowPos(Wnd, nullptr, X, Y, Width, Height, SWP_NOZORDER | SWP_NOACTIVATE | (Repaint ? 0u : static_cast<UINT>(SWP_NOREDRAW)));
}

BOOL BringWindowToTop(HWND Wnd) {
  return SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

namespace {

void GetMinMax(HWND w, MINMAXINFO& mmi) {
  TRect wa = BE() ? BE()->WorkArea() : TRect(0, 0, 1280, 994);
  int border, caption;
  NcMetrics(w, border, caption);
  mmi.ptMaxSize = {wa.Width() + 2 * border, wa.Height() + 2 * border};
  mmi.ptMaxPosition = {wa.Left - border, wa.Top - border};
  mmi.ptMinTrackSize = {(w->Style & WS_THICKFRAME) ? 112 : 0, (w->Style & WS_THICKFRAME) ? 27 : 0};
  mmi.ptMaxTrackSize = {wa.Width() + 2 * border + 100, wa.Height() + 2 * border + 100};
  TRect scr = BE() ? BE()->ScreenRect() : TRect(0, 0, 1280, 1024);
  mmi.ptMaxTrackSize = {std::max(scr.Width() * 2, mmi.ptMaxTrackSize.X), std::max(scr.Height() * 2, mmi.ptMaxTrackSize.Y)};
  SendMessage(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
}

}  // namespace

BOOL ShowWindow(HWND Wnd, int Cmd) {
  State& g = G();
  if (!Alive(Wnd)) return FALSE;
  BOOL wasVisible = (Wnd->Style & WS_VISIBLE) ? TRUE : FALSE;
  switch (Cmd) {
    case SW_HIDE:
      if (!wasVisible) return FALSE;
      SendMessage(Wnd, WM_SHOWWINDOW, FALSE, 0);
      SetWindowPos(Wnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return wasVisible;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: {
      if (!IsTop(Wnd)) return wasVisible;
      if (!Wnd->Iconic) {
        if (!Wnd->Zoomed) Wnd->Normal = Wnd->Rc, Wnd->HasNormal = true;
        Wnd->Iconic = true;
        Wnd->Style |= WS_MINIMIZE;
        if (!wasVisible) SendMessage(Wnd, WM_SHOWWINDOW, TRUE, 0);
        Wnd->Style |= WS_VISIBLE;
        SyncSurface(Wnd);
        if (g.Active == Wnd) {
          HWND next = NextActivatable(Wnd);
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
      GetMinMax(Wnd, mmi);
      if (!wasVisible) SendMessage(Wnd, WM_SHOWWINDOW, TRUE, 0);
      if (wasIconic) InvalidateAll(Wnd, true, true, true);
      SetWindowPos(Wnd, HWND_TOP, mmi.ptMaxPosition.X, mmi.ptMaxPosition.Y, mmi.ptMaxSize.X, mmi.ptMaxSize.Y,
                   SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOSENDCHANGING);
      if (Alive(Wnd)) SendMessage(Wnd, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(Wnd->Client.Width(), Wnd->Client.Height()));
      return wasVisible;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT: {
      if (IsTop(Wnd) && (Wnd->Iconic || (Wnd->Zoomed && Cmd != SW_SHOWDEFAULT))) {
        bool wasIconic = Wnd->Iconic;
        Wnd->Iconic = false;
        Wnd->Style &= ~WS_MINIMIZE;
        if (!wasVisible) SendMessage(Wnd, WM_SHOWWINDOW, TRUE, 0);
        if (wasIconic && Wnd->Zoomed) {
          InvalidateAll(Wnd, true, true, true);
          SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
          if (Alive(Wnd)) SendMessage(Wnd, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(Wnd->Client.Width(), Wnd->Client.Height()));
          return wasVisible;
        }
        Wnd->Zoomed = false;
        Wnd->Style &= ~WS_MAXIMIZE;
        TRect r = Wnd->HasNormal ? Wnd->Normal : Wnd->Rc;
        InvalidateAll(Wnd, true, true, true);
        SetWindowPos(Wnd, HWND_TOP, r.Left, r.Top, r.Width(), r.Height(), SWP_SHOWWINDOW | SWP_FRAMECHANGED);
        if (Alive(Wnd)) SendMessage(Wnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Wnd->Client.Width(), Wnd->Client.Height()));
        return wasVisible;
      }
      if (!wasVisible) SendMessage(Wnd, WM_SHOWWINDOW, TRUE, 0);
      SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
      return wasVisible;
    }
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      if (!wasVisible) SendMessage(Wnd, WM_SHOWWINDOW, TRUE, 0);
      SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0,
                   SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | (Cmd == SW_SHOWNA ? static_cast<UINT>(SWP_NOZORDER) : 0u));
      return wasVisible;
    case SW_SHOW:
    default:
      if (!wasVisible) SendMessage(Wnd, WM_SHOWWINDOW, TRUE, 0);
      SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
      return wasVisible;
  }
}

BOOL AdjustWindowRectEx(TRect* Rect, DWORD Style, BOOL, DWORD ExStyle) {
  if (!Rect) return FALSE;
  LtWindow tmp;
  tmp.Style = Style;
  tmp.ExStyle = ExStyle;
  int border, caption;
  NcMetrics(&tmp, border, caption);
  Rect->Left -= border;
  Rect->Right += border;
  Rect->Top -= border + caption;
  Rect->Bottom += border;
  return TRUE;
}

BOOL GetWindowRect(HWND Wnd, TRect* Rect) {
  if (!Rect) return FALSE;
  if (Wnd == G().Desktop && Wnd) {
    *Rect = BE() ? BE()->ScreenRect() : TRect(0, 0, 1280, 1024);
    return TRUE;
  }
  if (!Alive(Wnd)) return FALSE;
  TPoint o = WindowOriginScreen(Wnd);
  *Rect = Bounds(o.X, o.Y, Wnd->Rc.Width(), Wnd->Rc.Height());
  return TRUE;
}

BOOL GetClientRect(HWND Wnd, TRect* Rect) {
  if (!Rect) return FALSE;
  if (Wnd == G().Desktop && Wnd) return GetWindowRect(Wnd, Rect);
  if (!Alive(Wnd)) return FALSE;
  *Rect = TRect(0, 0, Wnd->Client.Width(), Wnd->Client.Height());
  return TRUE;
}

BOOL ClientToScreen(HWND Wnd, TPoint* P) {
  if (!P) return FALSE;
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

int MapWindowPoints(HWND From, HWND To, TPoint* Points, UINT Count) {
  TPoint a{0, 0}, b{0, 0};
  if (Alive(From)) a = ClientOriginScreen(From);
  if (Alive(To)) b = ClientOriginScreen(To);
  for (UINT i = 0; i < Count; ++i) Points[i] = Points[i] + a - b;
  TPoint d = a - b;
  return MAKELPARAM(d.X, d.Y);
}

namespace {

bool ContainsScreen(HWND w, TPoint s) {
  TPoint o = WindowOriginScreen(w);
  TPoint p = s - o;
  if (!TRect(0, 0, w->Rc.Width(), w->Rc.Height()).Contains(p)) return false;
  if (w->Region && !w->Region->Contains(p)) return false;
  return true;
}

// Windows under a screen point in hit-test order: the deepest child first, then the siblings
// beneath it, then its parent, and so on; Fn returns true to stop.
template <class Fn>
bool WalkAtPoint(HWND w, TPoint s, Fn&& fn) {
  if (!(w->Style & WS_VISIBLE) || !ContainsScreen(w, s)) return false;
  if (IsTop(w) && w->Iconic) return false;
  bool disabled = (w->Style & WS_DISABLED) != 0;
  if (disabled && !IsTop(w)) return false;
  if (!disabled) {
    TPoint co = ClientOriginScreen(w);
    if (TRect(0, 0, w->Client.Width(), w->Client.Height()).Contains(s - co)) {
      std::vector<HWND> kids = w->Children;
      for (HWND c : kids)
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
  HWND found = nullptr;
  std::vector<HWND> tops = g.TopLevels;
  for (HWND t : tops) {
    if (!Alive(t) || t->MessageOnly) continue;
    bool stop = WalkAtPoint(t, s, [&](HWND w) {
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

MSG MakeMsg(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  MSG r;
  r.hwnd = w;
  r.message = m;
  r.wParam = wp;
  r.lParam = lp;
  r.time = static_cast<DWORD>(Now());
  r.pt = G().Cursor;
  return r;
}

bool MouseMessageFor(HWND target, LRESULT hit, UINT clientMsg, WPARAM keys, TPoint s, MSG& out) {
  bool nc = hit != HTCLIENT && G().Capture != target;
  if (nc) {
    UINT m = clientMsg == WM_MOUSEMOVE ? WM_NCMOUSEMOVE : clientMsg - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN;
    out = MakeMsg(target, m, static_cast<WPARAM>(hit), PointToLParam(s));
  } else {
    TPoint c = s - ClientOriginScreen(target);
    out = MakeMsg(target, clientMsg, keys, PointToLParam(c));
  }
  return true;
}

// Turns one raw input event into a message; false when it yields none.
bool ConvertInput(const RawInput& in, MSG& out) {
  State& g = G();
  switch (in.K) {
    case RawInput::Move: {
      g.Cursor = in.Pt;
      LRESULT hit = HTNOWHERE;
      HWND t = HitTest(in.Pt, hit);
      if (!t) {
        out = MakeMsg(nullptr, WM_MOUSELEAVE, 0, 0);
        return true;  // a thread message: the application sees the pointer over no window
      }
      if (hit == HTERROR) return false;
      if (!g.Capture) {
        SendMessage(t, WM_SETCURSOR, reinterpret_cast<WPARAM>(t), MAKELPARAM(static_cast<int>(hit), WM_MOUSEMOVE));
        if (!Alive(t)) return false;
      }
      return MouseMessageFor(t, hit, WM_MOUSEMOVE, KeyStateBits(), in.Pt, out);
    }
    case RawInput::Leave:
      if (g.Capture) return false;
      out = MakeMsg(nullptr, WM_MOUSELEAVE, 0, 0);
      return true;
    case RawInput::Button: {
      g.Cursor = in.Pt;
      g.Keys[kButtonKeys[in.Btn]] = in.Down;
      LRESULT hit = HTNOWHERE;
      HWND t = HitTest(in.Pt, hit);
      if (!t) return false;
      if (hit == HTERROR) {
        if (in.Down) {
          MessageBeep(0);
          // a click on a window disabled by a modal dialog brings that dialog forward
          for (HWND o : g.TopLevels)
            if (o->Owner == TopOf(t) && VisibleChain(o) && !(o->Style & WS_DISABLED)) {
              SetActiveWindow(o);
              break;
            }
        }
        return false;
      }
      bool nc = hit != HTCLIENT && g.Capture != t;
      UINT clientDown = ButtonMsg(in.Btn, true, false, false);
      if (in.Down) {
        HWND top = TopOf(t);
        if (top != g.Active || !g.AppActive) {
          LRESULT ma = SendMessage(t, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                   MAKELPARAM(static_cast<int>(hit), nc ? clientDown - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN : clientDown));
          if (!Alive(t)) return false;
          if ((ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0) && !(top->ExStyle & WS_EX_NOACTIVATE)) {
            SetActiveInternal(top, WA_CLICKACTIVE);
            if (!Alive(t)) return false;
          }
          if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return false;
        }
        uint64_t now = Now();
        bool dbl = false;
        if (g.ClickWnd == t && g.ClickButton == in.Btn && g.ClickNc == nc &&
            now - g.ClickTime <= GetDoubleClickTime() &&
            std::abs(in.Pt.X - g.ClickPt.X) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
            std::abs(in.Pt.Y - g.ClickPt.Y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2 &&
            (nc || (t->Cls->Style & CS_DBLCLKS))) {
          dbl = true;
          g.ClickWnd = nullptr;
        } else {
          g.ClickWnd = t;
          g.ClickButton = in.Btn;
          g.ClickTime = now;
          g.ClickPt = in.Pt;
          g.ClickNc = nc;
        }
        return MouseMessageFor(t, hit, ButtonMsg(in.Btn, true, dbl, false), KeyStateBits(), in.Pt, out);
      }
      return MouseMessageFor(t, hit, ButtonMsg(in.Btn, false, false, false), KeyStateBits(), in.Pt, out);
    }
    case RawInput::Wheel: {
      g.Cursor = in.Pt;
      LRESULT hit = HTNOWHERE;
      HWND t = HitTest(in.Pt, hit);
      if (!t || hit == HTERROR) t = KeyTarget();
      if (!t) return false;
      out = MakeMsg(t, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(KeyStateBits()), in.Value), PointToLParam(in.Pt));
      return true;
    }
    case RawInput::Key: {
      bool wasDown = g.Keys[in.Value];
      g.Keys[in.Value] = in.Down;
      if (in.Value == VK_LSHIFT || in.Value == VK_RSHIFT) g.Keys[VK_SHIFT] = in.Down;
      if (in.Value == VK_LCONTROL || in.Value == VK_RCONTROL) g.Keys[VK_CONTROL] = in.Down;
      if (in.Value == VK_LMENU || in.Value == VK_RMENU) g.Keys[VK_MENU] = in.Down;
      HWND t = KeyTarget();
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
    case RawInput::Char: {
      HWND t = KeyTarget();
      if (!t) return false;
      out = MakeMsg(t, WM_CHAR, static_cast<WPARAM>(in.Value), 1);
      return true;
    }
    case RawInput::Close: {
      HWND w = LtWindowOfSurface(in.Surface);
      if (!w) return false;
      out = MakeMsg(w, WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
    }
    case RawInput::Minimized: {
      // The desktop minimised or restored the window: the program hears it as the system command
      // a click on its taskbar button sends, so that forms and the application react as usual.
      HWND w = LtWindowOfSurface(in.Surface);
      if (!w || w->Iconic == in.Down || !(w->Style & WS_VISIBLE)) return false;
      out = MakeMsg(w, WM_SYSCOMMAND, in.Down ? SC_MINIMIZE : SC_RESTORE, 0);
      return true;
    }
    case RawInput::Moved: {
      HWND w = LtWindowOfSurface(in.Surface);
      if (!w) return false;
      SetWindowPos(w, nullptr, in.Rect.Left, in.Rect.Top, in.Rect.Width(), in.Rect.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return false;
    }
    case RawInput::Activate: {
      if (in.Down) {
        HWND w = LtWindowOfSurface(in.Surface);
        if (!w) w = Alive(g.LastActive) ? g.LastActive : nullptr;
        if (w && (w->ExStyle & WS_EX_NOACTIVATE)) w = w->Owner;
        if (w && (w != g.Active || !g.AppActive)) {
          if (w == g.Active) g.Active = nullptr;
          SetActiveInternal(w, WA_ACTIVE);
        }
      } else if (g.AppActive) {
        HWND old = g.Active;
        g.LastActive = old;
        g.Active = nullptr;
        g.AppActive = false;
        if (Alive(old)) {
          SendMessage(old, WM_NCACTIVATE, FALSE, 0);
          if (Alive(old)) SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, old->Iconic), 0);
        }
        std::vector<HWND> tops = g.TopLevels;
        for (HWND t : tops)
          if (Alive(t)) SendMessage(t, WM_ACTIVATEAPP, FALSE, 0);
        if (Alive(g.Focus)) {
          HWND f = g.Focus;
          g.Focus = nullptr;
          SendMessage(f, WM_KILLFOCUS, 0, 0);
        }
        g.Focus = nullptr;
      }
      return false;
    }
    case RawInput::Tray: {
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
  }
  return false;
}

HWND FindPaintWindow(HWND w) {
  if (!(w->Style & WS_VISIBLE)) return nullptr;
  if (IsTop(w) && w->Iconic) return nullptr;
  if (!w->Update.IsEmpty() || w->NcDirty) return w;
  for (HWND c : w->Children)
    if (HWND r = FindPaintWindow(c)) return r;
  return nullptr;
}

HWND NextPaint() {
  for (HWND t : G().TopLevels)
    if (!t->MessageOnly)
      if (HWND r = FindPaintWindow(t)) return r;
  return nullptr;
}

bool NextMessage(MSG& m, bool remove, bool allowTimers = true) {
  State& g = G();
  if (!g.Posted.empty()) {
    m = g.Posted.front();
    if (remove) g.Posted.pop_front();
    return true;
  }
  while (!g.Input.empty()) {
    RawInput in = g.Input.front();
    g.Input.pop_front();
    // Consecutive pointer moves are merged: only the latest position matters.
    if (in.K == RawInput::Move && !g.Input.empty() && g.Input.front().K == RawInput::Move) continue;
    MSG r;
    if (ConvertInput(in, r)) {
      m = r;
      if (!remove) g.Posted.push_front(r);
      return true;
    }
  }
  if (g.Quit) {
    m = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(g.QuitCode), 0);
    if (remove) g.Quit = false;
    return true;
  }
  if (HWND p = NextPaint()) {
    m = MakeMsg(p, WM_PAINT, 0, 0);
    return true;
  }
  if (allowTimers && !g.Timers.empty()) {
    uint64_t now = Now();
    size_t best = g.Timers.size();
    for (size_t i = 0; i < g.Timers.size(); ++i)
      if (g.Timers[i].Due <= now && (best == g.Timers.size() || g.Timers[i].Due < g.Timers[best].Due)) best = i;
    if (best < g.Timers.size()) {
      TimerRec& t = g.Timers[best];
      m = MakeMsg(t.Wnd, WM_TIMER, t.Id, reinterpret_cast<LPARAM>(t.Proc));
      if (remove) {
        t.Due += t.Interval;
        if (t.Due <= now) t.Due = now + t.Interval;
      }
      return true;
    }
  }
  return false;
}

}  // namespace

HWND WindowFromPoint(TPoint s) {
  HWND found = nullptr;
  for (HWND t : G().TopLevels) {
    if (t->MessageOnly) continue;
    if (WalkAtPoint(t, s, [&](HWND w) {
          found = w;
          return true;
        }))
      break;
  }
  return found;
}

HWND ChildWindowFromPoint(HWND Parent, TPoint Client) {
  if (!Alive(Parent)) return nullptr;
  if (!TRect(0, 0, Parent->Client.Width(), Parent->Client.Height()).Contains(Client)) return nullptr;
  for (HWND c : Parent->Children)
    if (c->Rc.Contains(Client)) return c;
  return Parent;
}

HWND GetParent(HWND Wnd) {
  if (!Alive(Wnd)) return nullptr;
  if (!IsTop(Wnd)) return Wnd->Parent;
  return Wnd->Owner;
}

HWND SetParent(HWND Wnd, HWND NewParent) {
  if (!Alive(Wnd)) return nullptr;
  HWND old = IsTop(Wnd) ? nullptr : Wnd->Parent;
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

HWND GetWindow(HWND Wnd, UINT Cmd) {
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

HWND GetAncestor(HWND Wnd, UINT Flags) {
  if (!Alive(Wnd)) return nullptr;
  switch (Flags) {
    case GA_PARENT:
      return IsTop(Wnd) ? GetDesktopWindow() : Wnd->Parent;
    case GA_ROOT:
      return TopOf(Wnd);
    case GA_ROOTOWNER: {
      HWND t = TopOf(Wnd);
      while (Alive(t->Owner)) t = t->Owner;
      return t;
    }
  }
  return nullptr;
}

HWND GetTopWindow(HWND Wnd) {
  if (!Wnd) return G().TopLevels.empty() ? nullptr : G().TopLevels.front();
  return GetWindow(Wnd, GW_CHILD);
}

BOOL IsChild(HWND Parent, HWND Wnd) {
  if (!Alive(Parent) || !Alive(Wnd)) return FALSE;
  for (HWND w = Wnd; w && !IsTop(w); w = w->Parent)
    if (w->Parent == Parent) return TRUE;
  return FALSE;
}

HWND GetDesktopWindow() {
  State& g = G();
  if (!g.Desktop) {
    WNDCLASS wc;
    wc.lpszClassName = "#32769";
    RegisterClass(&wc);
    g.Desktop = new LtWindow;
    g.Desktop->Cls = FindClass("#32769");
    g.Desktop->Proc = &DefWindowProc;
    g.Desktop->Style = WS_POPUP | WS_VISIBLE;
    g.Desktop->MessageOnly = true;
    g.Live.insert(g.Desktop);
  }
  TRect scr = BE() ? BE()->ScreenRect() : TRect(0, 0, 1280, 1024);
  g.Desktop->Rc = scr;
  g.Desktop->Client = TRect(0, 0, scr.Width(), scr.Height());
  return g.Desktop;
}

HWND FindWindow(const char* ClassName, const char* WindowName) {
  State& g = G();
  if (ClassName && SameText(ClassName, "Shell_TrayWnd") && !WindowName) {
    if (!Alive(g.TrayWnd)) {
      WNDCLASS wc;
      wc.lpszClassName = "Shell_TrayWnd";
      RegisterClass(&wc);
      g.TrayWnd = CreateWindowEx(WS_EX_TOOLWINDOW, "Shell_TrayWnd", "", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, 0,
                                 nullptr, nullptr);
    }
    TRect tb = BE() ? BE()->TaskbarRect() : TRect();
    g.TrayWnd->Rc = tb;
    g.TrayWnd->Client = TRect(0, 0, tb.Width(), tb.Height());
    return g.TrayWnd;
  }
  for (HWND t : g.TopLevels) {
    if (ClassName && !SameText(ClassName, t->Cls->Name)) continue;
    if (WindowName && t->Text != WindowName) continue;
    return t;
  }
  return nullptr;
}

int GetWindowTextLength(HWND Wnd) {
  if (!Alive(Wnd)) return 0;
  return static_cast<int>(SendMessage(Wnd, WM_GETTEXTLENGTH, 0, 0));
}

int GetWindowText(HWND Wnd, char* Buffer, int MaxCount) {
  if (!Alive(Wnd) || !Buffer || MaxCount <= 0) return 0;
  return static_cast<int>(SendMessage(Wnd, WM_GETTEXT, static_cast<WPARAM>(MaxCount), reinterpret_cast<LPARAM>(Buffer)));
}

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

LONG_PTR GetWindowLong(HWND Wnd, int Index) {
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
      return reinterpret_cast<LONG_PTR>(IsTop(Wnd) ? Wnd->Owner : Wnd->Parent);
  }
  return 0;
}

LONG_PTR SetWindowLong(HWND Wnd, int Index, LONG_PTR NewValue) {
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
      if (Index == GWL_STYLE) nv = (nv & ~WS_VISIBLE) | (Wnd->Style & WS_VISIBLE);  // visibility goes through ShowWindow
      DWORD ov = field;
      SendMessage(Wnd, WM_STYLECHANGING, static_cast<WPARAM>(Index), 0);
      field = nv;
      SendMessage(Wnd, WM_STYLECHANGED, static_cast<WPARAM>(Index), 0);
      // A frame that changes shape changes the client area at once (the outer size stays), so that
      // a window whose caption and border were removed lays its contents out on the full area.
      DWORD frameBits = Index == GWL_STYLE ? static_cast<DWORD>(WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME)
                                           : static_cast<DWORD>(WS_EX_CLIENTEDGE | WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME);
      if ((ov ^ nv) & frameBits)
        SetWindowPos(Wnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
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
      if (IsTop(Wnd)) Wnd->Owner = Alive(reinterpret_cast<HWND>(NewValue)) ? reinterpret_cast<HWND>(NewValue) : nullptr;
      break;
  }
  return old;
}

BOOL SetProp(HWND Wnd, const char* Name, uintptr_t Data) {
  if (!Alive(Wnd) || !Name) return FALSE;
  Wnd->Props[Name] = Data;
  return TRUE;
}
uintptr_t GetProp(HWND Wnd, const char* Name) {
  if (!Alive(Wnd) || !Name) return 0;
  auto it = Wnd->Props.find(Name);
  return it == Wnd->Props.end() ? 0 : it->second;
}
uintptr_t RemoveProp(HWND Wnd, const char* Name) {
  if (!Alive(Wnd) || !Name) return 0;
  auto it = Wnd->Props.find(Name);
  if (it == Wnd->Props.end()) return 0;
  uintptr_t v = it->second;
  Wnd->Props.erase(it);
  return v;
}

int SetWindowRgn(HWND Wnd, HRGN Rgn, BOOL Redraw) {
  if (!Alive(Wnd)) return 0;
  TRect oldArea = Wnd->Rc;
  if (Rgn) {
    Wnd->Region = std::make_unique<TRegion>(*Rgn);
    DeleteObject(Rgn);
  } else {
    Wnd->Region.reset();
  }
  if (IsTop(Wnd)) {
    if (Wnd->Surface && BE()) BE()->SetSurfaceShape(Wnd->Surface, Wnd->Region.get());
    if (Redraw) InvalidateAll(Wnd, true, true, true);
  } else if (Redraw && (Wnd->Style & WS_VISIBLE)) {
    InvalidateParentArea(Wnd->Parent, oldArea);
    InvalidateAll(Wnd, true, true, true);
  }
  return 1;
}

int GetWindowRgn(HWND Wnd, HRGN Rgn) {
  if (!Alive(Wnd) || !Rgn || !Wnd->Region) return RGN_ERROR;
  *Rgn = *Wnd->Region;
  return RegionKind(*Rgn);
}

// --- messages ----------------------------------------------------------------------------------

namespace {
struct DepthGuard {
  DepthGuard() { ++G().Depth; }
  ~DepthGuard() {
    --G().Depth;
    CollectGarbage();
  }
};
}  // namespace

LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (!Alive(Wnd) && !(Wnd && Wnd == G().Desktop)) return 0;
  DepthGuard guard;
  return Wnd->Proc(Wnd, Msg, WParam, LParam);
}

LRESULT CallWindowProc(WNDPROC Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (!Proc) return 0;
  DepthGuard guard;
  return Proc(Wnd, Msg, WParam, LParam);
}

BOOL PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Wnd && !Alive(Wnd)) return FALSE;
  G().Posted.push_back(MakeMsg(Wnd, Msg, WParam, LParam));
  return TRUE;
}

void PostQuitMessage(int ExitCode) {
  G().Quit = true;
  G().QuitCode = ExitCode;
}

BOOL PeekMessage(MSG* Msg, HWND, UINT, UINT, UINT RemoveMsg) {
  if (BE()) BE()->PollEvents();
  MSG m;
  if (!NextMessage(m, (RemoveMsg & PM_REMOVE) != 0)) return FALSE;
  if (Msg) *Msg = m;
  if (RemoveMsg & PM_REMOVE) G().Current = m;
  return TRUE;
}

BOOL WaitMessage() {
  State& g = G();
  if (BE()) BE()->PollEvents();
  if (LtHasPendingWork()) return TRUE;
  LtPresentAll();
  if (!BE()) return FALSE;
  BE()->WaitEvents(LtNextTimerDue());
  (void)g;
  return TRUE;
}

BOOL GetMessage(MSG* Msg, HWND Wnd, UINT Min, UINT Max) {
  for (;;) {
    if (PeekMessage(Msg, Wnd, Min, Max, PM_REMOVE)) return Msg->message != WM_QUIT;
    WaitMessage();
  }
}

BOOL TranslateMessage(const MSG* Msg) {
  if (!Msg || (Msg->message != WM_KEYDOWN && Msg->message != WM_SYSKEYDOWN)) return FALSE;
  State& g = G();
  int vk = static_cast<int>(Msg->wParam);
  int ch = 0;
  bool ctrl = g.Keys[VK_CONTROL], alt = g.Keys[VK_MENU];
  switch (vk) {
    case VK_BACK:
      ch = 8;
      break;
    case VK_TAB:
      ch = 9;
      break;
    case VK_RETURN:
      ch = 13;
      break;
    case VK_ESCAPE:
      ch = 27;
      break;
    default:
      if (ctrl && !alt && vk >= 'A' && vk <= 'Z') ch = vk - 'A' + 1;
  }
  if (!ch) return FALSE;
  MSG c = *Msg;
  c.message = Msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  c.wParam = static_cast<WPARAM>(ch);
  g.Posted.push_front(c);
  return TRUE;
}

LRESULT DispatchMessage(const MSG* Msg) {
  if (!Msg) return 0;
  if (Msg->message == WM_TIMER && Msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(Msg->lParam);
    DepthGuard guard;
    proc(Msg->hwnd, WM_TIMER, Msg->wParam, static_cast<DWORD>(Now()));
    return 0;
  }
  if (!Alive(Msg->hwnd)) return 0;
  if (Msg->message == WM_PAINT) {
    HWND w = Msg->hwnd;
    LRESULT r = SendMessage(w, WM_PAINT, 0, 0);
    // A procedure that ignores WM_PAINT must not make the loop spin on the same window.
    if (Alive(w) && (!w->Update.IsEmpty() || w->NcDirty)) {
      w->Update.Clear();
      w->NcDirty = false;
      w->Erase = false;
    }
    return r;
  }
  return SendMessage(Msg->hwnd, Msg->message, Msg->wParam, Msg->lParam);
}

DWORD GetMessageTime() { return G().Current.time; }
DWORD GetMessagePos() {
  TPoint p = G().Current.pt;
  return static_cast<DWORD>(MAKELPARAM(p.X, p.Y));
}

void LtSetMessageFilter(LtMessageFilter Filter) { G().Filter = std::move(Filter); }

namespace {
LtIdleHandler& IdleHandler() {
  static LtIdleHandler h;
  return h;
}
}  // namespace
void LtSetIdleHandler(LtIdleHandler Handler) { IdleHandler() = std::move(Handler); }
void LtRunIdle() {
  if (IdleHandler()) IdleHandler()();
}

bool LtProcessMessage(bool* Quit) {
  MSG m;
  if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) return false;
  if (m.message == WM_QUIT) {
    if (Quit) *Quit = true;
    else G().Quit = true, G().QuitCode = static_cast<int>(m.wParam);
    return true;
  }
  if (G().Filter && G().Filter(m)) return true;
  TranslateMessage(&m);
  DispatchMessage(&m);
  return true;
}

void LtProcessAllMessages() {
  State& g = G();
  for (int guard = 0; guard < 1000000; ++guard) {
    if (BE()) BE()->PollEvents();
    if (g.Quit && g.Posted.empty() && g.Input.empty()) break;  // leave WM_QUIT for the real loop
    if (!LtProcessMessage()) break;
  }
  LtPresentAll();
}

bool LtHasPendingWork() {
  State& g = G();
  if (!g.Posted.empty() || !g.Input.empty() || g.Quit) return true;
  if (NextPaint()) return true;
  uint64_t now = Now();
  for (const TimerRec& t : g.Timers)
    if (t.Due <= now) return true;
  return false;
}

uint64_t LtNextTimerDue() {
  uint64_t best = UINT64_MAX;
  for (const TimerRec& t : G().Timers) best = std::min(best, t.Due);
  return best;
}

// --- painting ----------------------------------------------------------------------------------

namespace {

HDC MakeDC(HWND w, bool client, bool paint, const TRegion* limit) {
  HWND top = TopOf(w);
  EnsureBuffer(top);
  auto* c = new TCanvas(top->Buffer.get());
  TPoint off = OffsetInTop(w);
  if (client) off = off + w->Client.TopLeft();
  c->SetViewportOrg(off.X, off.Y);
  TRegion clip = VisibleRegion(w, client);
  if (!client) clip = clip.Subtract(TRegion(w->Client.Offsetted(OffsetInTop(w).X, OffsetInTop(w).Y)));
  if (limit) clip = clip.Intersect(*limit);
  c->SetSystemClip(&clip);
  if (w->Cls->Background != clNone) c->Brush()->SetColor(w->Cls->Background);
  G().DCs[c] = DCRec{w, paint, clip};
  return c;
}

void FreeDC(HDC dc) {
  State& g = G();
  auto it = g.DCs.find(dc);
  if (it == g.DCs.end()) return;
  if (Alive(it->second.Wnd)) MarkPresent(TopOf(it->second.Wnd), it->second.Clip);
  g.DCs.erase(it);
  delete dc;
}

}  // namespace

BOOL InvalidateRect(HWND Wnd, const TRect* Rect, BOOL Erase) {
  if (!Alive(Wnd)) return FALSE;
  TRect r = Rect ? *Rect : TRect(0, 0, Wnd->Client.Width(), Wnd->Client.Height());
  AddUpdate(Wnd, TRegion(r), Erase != 0);
  return TRUE;
}

BOOL InvalidateRgn(HWND Wnd, HRGN Rgn, BOOL Erase) {
  if (!Alive(Wnd)) return FALSE;
  if (!Rgn) return InvalidateRect(Wnd, nullptr, Erase);
  AddUpdate(Wnd, *Rgn, Erase != 0);
  return TRUE;
}

BOOL ValidateRect(HWND Wnd, const TRect* Rect) {
  if (!Alive(Wnd)) return FALSE;
  if (!Rect)
    Wnd->Update.Clear();
  else
    Wnd->Update = Wnd->Update.Subtract(TRegion(*Rect));
  return TRUE;
}

BOOL RedrawWindow(HWND Wnd, const TRect* Update, HRGN UpdateRgn, UINT Flags) {
  if (!Alive(Wnd)) return FALSE;
  TRegion area = UpdateRgn ? *UpdateRgn : TRegion(Update ? *Update : TRect(0, 0, Wnd->Client.Width(), Wnd->Client.Height()));
  std::function<void(HWND, const TRegion&)> apply = [&](HWND w, const TRegion& rg) {
    if (Flags & RDW_INVALIDATE) {
      AddUpdate(w, rg, (Flags & RDW_ERASE) != 0);
      if (Flags & RDW_FRAME) w->NcDirty = true;
    }
    if (Flags & RDW_VALIDATE) {
      w->Update = w->Update.Subtract(rg);
      if (Flags & RDW_NOFRAME) w->NcDirty = false;
    }
    if ((Flags & RDW_ALLCHILDREN) && !(Flags & RDW_NOCHILDREN)) {
      for (HWND c : w->Children) {
        TRegion cr = rg;
        cr.Offset(-c->Rc.Left - c->Client.Left, -c->Rc.Top - c->Client.Top);
        if (!cr.Intersect(TRect(-c->Client.Left, -c->Client.Top, c->Rc.Width(), c->Rc.Height())).IsEmpty()) {
          if (Flags & RDW_INVALIDATE) c->NcDirty = true;
          apply(c, cr);
        }
      }
    }
  };
  apply(Wnd, area);
  if (Flags & RDW_UPDATENOW) UpdateWindow(Wnd);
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
  std::function<void(HWND)> paint = [&](HWND w) {
    if (!Alive(w) || !VisibleChain(w)) return;
    if (!w->Update.IsEmpty() || w->NcDirty) {
      MSG m = MakeMsg(w, WM_PAINT, 0, 0);
      DispatchMessage(&m);
    }
    std::vector<HWND> kids = Alive(w) ? w->Children : std::vector<HWND>{};
    for (HWND c : kids) paint(c);
  };
  paint(Wnd);
  return TRUE;
}

BOOL GetUpdateRect(HWND Wnd, TRect* Rect, BOOL) {
  if (!Alive(Wnd)) return FALSE;
  if (Rect) *Rect = Wnd->Update.IsEmpty() ? TRect() : Wnd->Update.Bounds();
  return Wnd->Update.IsEmpty() ? FALSE : TRUE;
}

int GetUpdateRgn(HWND Wnd, HRGN Rgn, BOOL) {
  if (!Alive(Wnd) || !Rgn) return RGN_ERROR;
  *Rgn = Wnd->Update;
  return RegionKind(*Rgn);
}

HDC BeginPaint(HWND Wnd, PAINTSTRUCT* Ps) {
  if (!Alive(Wnd)) return nullptr;
  if (Wnd->NcDirty) {
    Wnd->NcDirty = false;
    SendMessage(Wnd, WM_NCPAINT, 1, 0);
    if (!Alive(Wnd)) return nullptr;
  }
  TRegion upd = Wnd->Update;
  Wnd->Update.Clear();
  bool erase = Wnd->Erase;
  Wnd->Erase = false;
  TPoint off = OffsetInTop(Wnd) + Wnd->Client.TopLeft();
  TRegion dev = upd;
  dev.Offset(off.X, off.Y);
  HDC dc = MakeDC(Wnd, true, true, &dev);
  BOOL fErase = FALSE;
  if (erase) fErase = SendMessage(Wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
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

int ReleaseDC(HWND, HDC DC) {
  if (!G().DCs.count(DC)) return 0;
  FreeDC(DC);
  return 1;
}

BOOL DrawIconEx(HDC DC, int X, int Y, HICON Icon, int Width, int Height) {
  if (!DC || !Icon) return FALSE;
  if (Width <= 0) Width = Icon->Width();
  if (Height <= 0) Height = Icon->Height();
  Icon->Draw(DC, Bounds(X, Y, Width, Height));
  return TRUE;
}

BOOL DrawIcon(HDC DC, int X, int Y, HICON Icon) { return DrawIconEx(DC, X, Y, Icon, 32, 32); }

void LtPresentAll() {
  if (!BE()) return;
  for (HWND t : G().TopLevels) {
    if (!t->Surface || !t->SurfaceShown || t->PresentDirty.IsEmpty() || !t->Buffer) continue;
    TRegion d = t->PresentDirty.Intersect(TRect(0, 0, t->Buffer->Width(), t->Buffer->Height()));
    t->PresentDirty.Clear();
    if (!d.IsEmpty()) BE()->Present(t->Surface, *t->Buffer, d);
  }
}

const TBitmap* LtWindowPixels(HWND Wnd) {
  if (!Alive(Wnd)) return nullptr;
  HWND t = TopOf(Wnd);
  EnsureBuffer(t);
  return t->Buffer.get();
}

const TRegion* LtWindowShape(HWND Wnd) { return Alive(Wnd) ? Wnd->Region.get() : nullptr; }

std::vector<HWND> LtTopLevelWindows() { return G().TopLevels; }

HWND LtWindowOfSurface(LtSurface Surface) {
  if (!Surface) return nullptr;
  for (HWND t : G().TopLevels)
    if (t->Surface == Surface) return t;
  return nullptr;
}

LtSurface LtSurfaceOfWindow(HWND Wnd) { return Alive(Wnd) ? TopOf(Wnd)->Surface : 0; }
int LtDispatchDepth() { return G().Depth; }
bool LtInMoveSizeLoop() { return G().InMoveSize; }

void LtResetWindowSystem() {
  State& g = G();
  std::vector<HWND> tops = g.TopLevels;
  for (HWND t : tops)
    if (Alive(t)) DestroyWindow(t);
  std::vector<HWND> rest(g.Live.begin(), g.Live.end());
  for (HWND w : rest)
    if (Alive(w) && w != g.Desktop && IsTop(w)) DestroyWindow(w);
  g.Posted.clear();
  g.Input.clear();
  g.Timers.clear();
  g.Capture = g.Focus = g.Active = g.LastActive = nullptr;
  g.AppActive = false;
  g.TrayWnd = nullptr;
  std::fill(std::begin(g.Keys), std::end(g.Keys), false);
  g.ClickWnd = nullptr;
  g.Quit = false;
  CollectGarbage();
}

// --- focus, capture, activation ----------------------------------------------------------------

namespace {

void SetActiveInternal(HWND w, int how) {
  State& g = G();
  if (w && !Alive(w)) return;
  HWND old = Alive(g.Active) ? g.Active : nullptr;
  if (old == w && (g.AppActive || !w)) return;
  bool wasAppActive = g.AppActive;
  g.Active = w;
  if (old && old != w) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    if (Alive(old)) SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, old->Iconic), reinterpret_cast<LPARAM>(w));
  }
  if (g.Active != w) return;  // a handler activated something else
  if (!w) {
    if (Alive(g.Focus)) SetFocus(nullptr);
    return;
  }
  if (!wasAppActive) {
    g.AppActive = true;
    std::vector<HWND> tops = g.TopLevels;
    for (HWND t : tops)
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
    SendMessage(w, WM_ACTIVATE, MAKEWPARAM(how, w->Iconic), reinterpret_cast<LPARAM>(old));
}

}  // namespace

HWND SetActiveWindow(HWND Wnd) {
  HWND old = G().Active;
  if (Wnd && (!Alive(Wnd) || (Wnd->ExStyle & WS_EX_NOACTIVATE))) return nullptr;
  if (Wnd) Wnd = TopOf(Wnd);
  SetActiveInternal(Wnd, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow() { return Alive(G().Active) ? G().Active : nullptr; }
BOOL SetForegroundWindow(HWND Wnd) { return SetActiveWindow(Wnd) || G().Active == Wnd ? TRUE : FALSE; }
HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND SetFocus(HWND Wnd) {
  State& g = G();
  HWND old = Alive(g.Focus) ? g.Focus : nullptr;
  if (Wnd && !Alive(Wnd)) return nullptr;
  if (Wnd == old) return old;
  if (Wnd) {
    for (HWND x = Wnd; x; x = IsTop(x) ? nullptr : x->Parent)
      if (x->Style & WS_DISABLED) return nullptr;
    HWND top = TopOf(Wnd);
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
  if (Wnd && g.Focus == Wnd && Alive(Wnd)) SendMessage(Wnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() { return Alive(G().Focus) ? G().Focus : nullptr; }

HWND SetCapture(HWND Wnd) {
  State& g = G();
  HWND old = Alive(g.Capture) ? g.Capture : nullptr;
  if (!Alive(Wnd) || Wnd == old) return old;
  g.Capture = Wnd;
  if (BE()) BE()->SetPointerGrab(TopOf(Wnd)->Surface);
  if (old) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(Wnd));
  return old;
}

BOOL ReleaseCapture() {
  State& g = G();
  HWND old = g.Capture;
  g.Capture = nullptr;
  if (BE()) BE()->SetPointerGrab(0);
  if (Alive(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return Alive(G().Capture) ? G().Capture : nullptr; }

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
    if (vk == kButtonKeys[b] && BE()) return (BE()->PointerButtons() >> b) & 1u ? static_cast<SHORT>(0x8000) : 0;
  return GetKeyState(vk);
}
// The state as of the message being processed.
SHORT GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  return G().Keys[vk] ? static_cast<SHORT>(0x8000) : 0;
}
UINT GetDoubleClickTime() { return 500; }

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

int LtCursorShapeOf(HCURSOR C) { return C ? C->Shape : static_cast<int>(LtCursorShape::Hidden); }

HCURSOR LoadCursor(HINSTANCE, uintptr_t Name) {
  using S = LtCursorShape;
  S s = S::Arrow;
  switch (Name) {
    case IDC_IBEAM: s = S::IBeam; break;
    case IDC_WAIT: s = S::Wait; break;
    case IDC_CROSS: s = S::Cross; break;
    case IDC_UPARROW: s = S::UpArrow; break;
    case IDC_SIZENWSE: s = S::SizeNWSE; break;
    case IDC_SIZENESW: s = S::SizeNESW; break;
    case IDC_SIZEWE: s = S::SizeWE; break;
    case IDC_SIZENS: s = S::SizeNS; break;
    case IDC_SIZEALL: s = S::SizeAll; break;
    case IDC_NO: s = S::No; break;
    case IDC_HAND: s = S::Hand; break;
    case IDC_APPSTARTING: s = S::AppStarting; break;
    case IDC_HELP: s = S::Help; break;
    default: break;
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

HCURSOR GetCursor() { return G().CurCursor; }

// --- timers and system ---------------------------------------------------------------------------

UINT_PTR SetTimer(HWND Wnd, UINT_PTR IDEvent, UINT Elapse, TIMERPROC TimerFunc) {
  State& g = G();
  if (Wnd && !Alive(Wnd)) return 0;
  if (Elapse < 1) Elapse = 1;
  if (!Wnd) {
    bool exists = false;
    for (auto& t : g.Timers)
      if (!t.Wnd && t.Id == IDEvent) exists = true;
    if (!exists) IDEvent = ++g.NextThreadTimer;
  }
  for (TimerRec& t : g.Timers)
    if (t.Wnd == Wnd && t.Id == IDEvent) {
      t.Interval = Elapse;
      t.Due = Now() + Elapse;
      t.Proc = TimerFunc;
      return Wnd ? (IDEvent ? IDEvent : 1) : IDEvent;
    }
  g.Timers.push_back({Wnd, IDEvent, Elapse, Now() + Elapse, TimerFunc});
  return Wnd ? (IDEvent ? IDEvent : 1) : IDEvent;
}

BOOL KillTimer(HWND Wnd, UINT_PTR IDEvent) {
  State& g = G();
  auto it = std::find_if(g.Timers.begin(), g.Timers.end(),
                         [&](const TimerRec& t) { return t.Wnd == Wnd && t.Id == IDEvent; });
  if (it == g.Timers.end()) return FALSE;
  g.Timers.erase(it);
  // a WM_TIMER already posted for it is not delivered any more
  return TRUE;
}

DWORD GetTickCount() { return static_cast<DWORD>(Now()); }

int GetSystemMetrics(int Index) {
  TRect scr = BE() ? BE()->ScreenRect() : TRect(0, 0, 1280, 1024);
  TRect wa = BE() ? BE()->WorkArea() : TRect(0, 0, 1280, 994);
  switch (Index) {
    case SM_CXSCREEN: return scr.Width();
    case SM_CYSCREEN: return scr.Height();
    case SM_CXVSCROLL: case SM_CYHSCROLL: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXFIXEDFRAME: case SM_CYFIXEDFRAME: return 3;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXFULLSCREEN: return wa.Width();
    case SM_CYFULLSCREEN: return wa.Height() - 19;
    case SM_MOUSEPRESENT: case SM_MOUSEWHEELPRESENT: case SM_CMONITORS: return 1;
    case SM_SWAPBUTTON: return 0;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE: case SM_CYSIZE: return 18;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYSMCAPTION: return 16;
    case SM_CXMAXIMIZED: return wa.Width() + 8;
    case SM_CYMAXIMIZED: return wa.Height() + 8;
    case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_CXVIRTUALSCREEN: return scr.Width();
    case SM_CYVIRTUALSCREEN: return scr.Height();
  }
  return 0;
}

namespace {
void FillLogFont(LOGFONT& lf, const char* face, int height, bool bold) {
  lf = LOGFONT{};
  lf.lfHeight = height;
  lf.lfWeight = bold ? 700 : 400;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
}
}  // namespace

BOOL SystemParametersInfo(UINT Action, UINT, void* P, UINT) {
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
  if (BE()) BE()->Beep(Type);
  return TRUE;
}

BOOL Beep(DWORD, DWORD) { return MessageBeep(0xFFFFFFFF); }

HICON LoadIcon(HINSTANCE, uintptr_t IconName) { return LtSystemIcon(IconName); }

BOOL Shell_NotifyIcon(DWORD Message, NOTIFYICONDATA* D) {
  State& g = G();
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
  if (Message == NIM_ADD && found != g.TrayIcons.end()) return FALSE;
  if (Message == NIM_MODIFY && found == g.TrayIcons.end()) return FALSE;
  int id = found != g.TrayIcons.end() ? found->second : g.NextTrayId++;
  TrayRec& rec = g.TrayById[id];
  rec.Wnd = D->hWnd;
  rec.Id = D->uID;
  if (D->uFlags & NIF_MESSAGE || Message == NIM_ADD) rec.Callback = D->uCallbackMessage;
  g.TrayIcons[key] = id;
  TBitmap img;
  const TBitmap* pimg = nullptr;
  if ((D->uFlags & NIF_ICON) && D->hIcon && !D->hIcon->Empty()) {
    D->hIcon->GetArgb(img);
    pimg = &img;
  }
  std::string tip = (D->uFlags & NIF_TIP) ? std::string(D->szTip) : std::string();
  return BE() && BE()->SetTrayIcon(id, pimg, tip) ? TRUE : FALSE;
}

// --- hidden utility windows -------------------------------------------------------------------

HWND AllocateHWnd(TWndMethod Method) {
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc;
    wc.lpszClassName = "TPUtilWindow";
    wc.lpfnWndProc = &DefWindowProc;
    RegisterClass(&wc);
    registered = true;
  }
  if (!FindClass("TPUtilWindow")) {
    WNDCLASS wc;
    wc.lpszClassName = "TPUtilWindow";
    wc.lpfnWndProc = &DefWindowProc;
    RegisterClass(&wc);
  }
  HWND w = CreateWindowEx(WS_EX_TOOLWINDOW, "TPUtilWindow", "", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, 0, nullptr, nullptr);
  if (w && Method) SetWindowLong(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(MakeObjectInstance(std::move(Method))));
  return w;
}

void DeallocateHWnd(HWND Wnd) {
  if (!Alive(Wnd)) return;
  WNDPROC p = Wnd->Proc;
  SetWindowLong(Wnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProc));
  DestroyWindow(Wnd);
  if (p != &DefWindowProc) FreeObjectInstance(p);
}

// --- the default window procedure ----------------------------------------------------------------

namespace {

void DefaultNcPaint(HWND w) {
  int border, caption;
  NcMetrics(w, border, caption);
  if (!border && !caption) return;
  HDC dc = GetWindowDC(w);
  TRect r(0, 0, w->Rc.Width(), w->Rc.Height());
  TCanvas* c = dc;
  if (w->ExStyle & WS_EX_CLIENTEDGE) {
    TRect in = w->Client;
    in.Inflate(2, 2);
    c->FillSolidRect(TRect(in.Left, in.Top, in.Right, in.Top + 1), ColorToRGB(clBtnShadow));
    c->FillSolidRect(TRect(in.Left, in.Top, in.Left + 1, in.Bottom), ColorToRGB(clBtnShadow));
    c->FillSolidRect(TRect(in.Left, in.Bottom - 1, in.Right, in.Bottom), ColorToRGB(clBtnHighlight));
    c->FillSolidRect(TRect(in.Right - 1, in.Top, in.Right, in.Bottom), ColorToRGB(clBtnHighlight));
    c->FillSolidRect(TRect(in.Left + 1, in.Top + 1, in.Right - 1, in.Top + 2), ColorToRGB(cl3DDkShadow));
    c->FillSolidRect(TRect(in.Left + 1, in.Top + 1, in.Left + 2, in.Bottom - 1), ColorToRGB(cl3DDkShadow));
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

LRESULT DefHitTest(HWND w, TPoint s) {
  TPoint p = s - WindowOriginScreen(w);
  TRect r(0, 0, w->Rc.Width(), w->Rc.Height());
  if (!r.Contains(p)) return HTNOWHERE;
  if (w->Client.Contains(p)) return HTCLIENT;
  int border, caption;
  NcMetrics(w, border, caption);
  if (w->Style & WS_THICKFRAME && !w->Zoomed) {
    bool l = p.X < border, rr = p.X >= r.Right - border, t = p.Y < border, b = p.Y >= r.Bottom - border;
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

void MoveSizeLoop(HWND w, int edge) {
  State& g = G();
  if (g.InMoveSize || !Alive(w)) return;
  if (!g.Keys[VK_LBUTTON]) return;  // only mouse-driven loops
  HWND top = TopOf(w);
  if (top->Zoomed && edge) return;
  g.InMoveSize = true;
  SetCapture(top);
  SendMessage(top, WM_ENTERSIZEMOVE, 0, 0);
  TRect orig;
  GetWindowRect(top, &orig);
  TRect cur = orig;
  TPoint start = g.Cursor;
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
      TPoint pt = g.Cursor;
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
        if (left) r.Left = r.Right - wdt; else r.Right = r.Left + wdt;
        if (topE) r.Top = r.Bottom - hgt; else r.Bottom = r.Top + hgt;
        last = pt;
        SendMessage(top, WM_SIZING, static_cast<WPARAM>(edge), reinterpret_cast<LPARAM>(&r));
      }
      if (!Alive(top)) break;
      if (r != cur) {
        SetWindowPos(top, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        if (!Alive(top)) break;
        GetWindowRect(top, &cur);
      }
      continue;
    }
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) break;
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
      SetWindowPos(top, nullptr, orig.Left, orig.Top, orig.Width(), orig.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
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

LRESULT DefWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (!Alive(Wnd)) return 0;
  switch (Msg) {
    case WM_NCCREATE:
      return TRUE;
    case WM_NCCALCSIZE: {
      auto* r = reinterpret_cast<TRect*>(LParam);  // rgrc[0] is the first member
      int border, caption;
      NcMetrics(Wnd, border, caption);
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
      dc->FillSolidRect(TRect(0, 0, Wnd->Client.Width(), Wnd->Client.Height()), ColorToRGB(Wnd->Cls->Background));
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
      if (hit == HTCAPTION) SendMessage(Wnd, WM_SYSCOMMAND, SC_MOVE + 2, LParam);
      else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
        static const int edges[] = {WMSZ_LEFT, WMSZ_RIGHT, WMSZ_TOP, WMSZ_TOPLEFT, WMSZ_TOPRIGHT, WMSZ_BOTTOM,
                                    WMSZ_BOTTOMLEFT, WMSZ_BOTTOMRIGHT};
        SendMessage(Wnd, WM_SYSCOMMAND, SC_SIZE + edges[hit - HTLEFT], LParam);
      }
      return 0;
    }
    case WM_NCLBUTTONDBLCLK:
      if (static_cast<LRESULT>(WParam) == HTCAPTION && (Wnd->Style & WS_MAXIMIZEBOX) && (Wnd->Style & WS_CAPTION))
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
          SetCursor(Wnd->Cls->Cursor ? Wnd->Cls->Cursor : LtCursorOfShape(static_cast<int>(S::Arrow)));
          return TRUE;
        case HTLEFT: case HTRIGHT: s = S::SizeWE; break;
        case HTTOP: case HTBOTTOM: s = S::SizeNS; break;
        case HTTOPLEFT: case HTBOTTOMRIGHT: s = S::SizeNWSE; break;
        case HTTOPRIGHT: case HTBOTTOMLEFT: s = S::SizeNESW; break;
        default: break;
      }
      if (reinterpret_cast<HWND>(WParam) != Wnd) return FALSE;
      SetCursor(LtCursorOfShape(static_cast<int>(s)));
      return TRUE;
    }
    case WM_ACTIVATE:
      if (LOWORD(WParam) != WA_INACTIVE && !HIWORD(WParam)) {
        HWND f = GetFocus();
        bool inside = false;
        for (HWND x = f; x; x = IsTop(x) ? nullptr : x->Parent)
          if (x == Wnd) inside = true;
        if (!inside) SetFocus(Wnd);
      }
      return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(LParam);
      if (!(wp->flags & SWP_NOMOVE))
        SendMessage(Wnd, WM_MOVE, 0, MAKELPARAM(Wnd->Rc.Left + Wnd->Client.Left, Wnd->Rc.Top + Wnd->Client.Top));
      if (!(wp->flags & SWP_NOSIZE) && Alive(Wnd))
        SendMessage(Wnd, WM_SIZE, Wnd->Zoomed ? SIZE_MAXIMIZED : (Wnd->Iconic ? SIZE_MINIMIZED : SIZE_RESTORED),
                    MAKELPARAM(Wnd->Client.Width(), Wnd->Client.Height()));
      return 0;
    }
    case WM_WINDOWPOSCHANGING: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(LParam);
      if (IsTop(Wnd) && (Wnd->Style & WS_THICKFRAME) && !(wp->flags & SWP_NOSIZE) && !Wnd->Zoomed) {
        MINMAXINFO mmi;
        GetMinMax(Wnd, mmi);
        wp->cx = std::clamp(wp->cx, mmi.ptMinTrackSize.X, std::max(mmi.ptMinTrackSize.X, mmi.ptMaxTrackSize.X));
        wp->cy = std::clamp(wp->cy, mmi.ptMinTrackSize.Y, std::max(mmi.ptMinTrackSize.Y, mmi.ptMaxTrackSize.Y));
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
      SendMessage(Wnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Wnd), PointToLParam(p));
      return 0;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (WParam == VK_APPS || (WParam == VK_F10 && G().Keys[VK_SHIFT]))
        SendMessage(Wnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Wnd), MAKELPARAM(-1, -1));
      return 0;
    case WM_GETMINMAXINFO:
    case WM_QUIT:
      return 0;
  }
  return 0;
}
