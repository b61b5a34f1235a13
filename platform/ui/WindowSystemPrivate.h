#pragma once
// The window system's private state, shared by its sources and by nothing else: window and
// class records, the handle table, the message and input queues, and the helpers one room of
// the window system offers the others.
//
// The rooms: WindowSystem.cpp (state, handle table, backend), WindowClasses.cpp (classes,
// object window procedures, hidden utility windows), WindowTree.cpp (creation, destruction,
// parents, owners, text, window longs, properties), WindowPos.cpp (positions, sizes, show
// states, z-order, regions, backend surfaces), WindowInput.cpp (input conversion, hit-testing,
// activation, focus, capture, cursors), MessageQueue.cpp (sending, posting, the queue, timers,
// idle), WindowPaint.cpp (invalidation, painting, device contexts, presentation),
// DefWindowProc.cpp (the default window procedure, the non-client area, the move/size loop),
// SystemParams.cpp (metrics, parameters, beeps, notification-area icons).
//
// Only top-level windows have a backend surface. A child window draws straight into its
// top-level window's back buffer, clipped to the part of it that nothing covers; the parts that
// changed are handed to the backend when the queue runs dry.

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/ui/WindowSystem.h"

struct LtCursor {
  int Shape;
};

namespace ws {

struct WindowRec;

// A window handle inside the window system: the public handle, dereferenced through the handle
// table. A handle whose window is gone dereferences to one shared record marked dead, never to
// freed memory, so code that touches a window after a procedure destroyed it stays harmless.
class Win {
 public:
  Win() = default;
  Win(HWND h) : H(h) {}
  operator HWND() const { return H; }
  WindowRec* operator->() const;
  HWND H = nullptr;
};

struct WindowClass {
  std::string Name;
  UINT Style = 0;
  WNDPROC Proc = nullptr;
  HCURSOR Cursor = nullptr;
  HICON Icon = nullptr;
  TColor Background = clNone;
};

struct WindowRec {
  HWND Self = nullptr;
  WindowClass* Cls = nullptr;
  WNDPROC Proc = nullptr;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  Win Parent;                  // child windows
  Win Owner;                   // top-level windows
  std::vector<HWND> Children;  // topmost first
  TRect Rc;                    // window rectangle: parent client coordinates (top-level: screen)
  TRect Client;                // client rectangle in window coordinates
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
  bool Docked = false;  // LtSetWindowDocked
};

// Every window lives in one slot of this table. A handle is the slot's index together with the
// slot's generation at the time the window was made; freeing a window bumps the generation, so
// a handle kept by someone after its window is gone is recognised as stale however often the
// slot has been reused since.
class HandleTable {
 public:
  HWND Add(std::unique_ptr<WindowRec> Rec);
  // The record of a handle that names a window not yet freed (dead ones included), or nullptr.
  WindowRec* Find(HWND H) const {
    uintptr_t v = reinterpret_cast<uintptr_t>(H);
    if ((v & kTagMask) != kTag) return nullptr;
    size_t index = (v >> kIndexShift) & kIndexMask;
    if (index >= Slots.size()) return nullptr;
    const Slot& s = Slots[index];
    return s.Rec && s.Generation == (v >> kGenerationShift) ? s.Rec.get() : nullptr;
  }
  // Gives a window's record back; its handle is stale from now on.
  void Free(HWND H);
  // The handles of every window not destroyed yet, in no particular order.
  std::vector<HWND> Living() const;

 private:
  // Handles stay clear of null and of the small pseudo-handles (HWND_BOTTOM, HWND_TOPMOST...).
  static constexpr uintptr_t kTag = 0x8, kTagMask = 0xF;
  static constexpr int kIndexShift = 4, kGenerationShift = 32;
  static constexpr uintptr_t kIndexMask = (uintptr_t(1) << (kGenerationShift - kIndexShift)) - 1;
  struct Slot {
    std::unique_ptr<WindowRec> Rec;
    uintptr_t Generation = 1;
  };
  std::vector<Slot> Slots;
  std::vector<size_t> FreeSlots;
};

struct TimerRec {
  HWND Wnd;
  UINT_PTR Id;
  UINT Interval;
  uint64_t Due;
  TIMERPROC Proc;
};

// One event of the backend, queued as it came and turned into a message when retrieved.
struct RawInput {
  enum Kind {
    Move,
    Leave,
    Button,
    Wheel,
    Key,
    Char,
    Close,
    Activate,
    Tray,
    Moved,
    Minimized,
    Drop
  };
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
  std::shared_ptr<const std::string> Text;  // Drop: the uri-list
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
  bool operator()(const std::string& a, const std::string& b) const {
    return CompareText(a, b) < 0;
  }
};

struct State {
  ILtBackend* Backend = nullptr;
  std::map<std::string, std::unique_ptr<WindowClass>, CaseLess> Classes;
  HandleTable Windows;
  std::vector<HWND> Graveyard;  // dead windows, freed once no window procedure runs
  std::vector<HWND> TopLevels;  // topmost first
  std::deque<MSG> Posted;
  std::deque<RawInput> Input;
  std::vector<TimerRec> Timers;
  UINT_PTR NextThreadTimer = 0x7F00;
  Win Capture;
  Win Focus;
  Win Active;
  Win LastActive;
  bool AppActive = false;
  TPoint Cursor;
  bool Keys[256] = {};
  // double clicks
  Win ClickWnd;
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
  Win TrayWnd;
  Win Desktop;
  std::unordered_map<HDC, DCRec> DCs;
  std::map<std::pair<HWND, UINT>, int> TrayIcons;
  std::map<int, TrayRec> TrayById;
  int NextTrayId = 1;
  TIcon ProgramIcon;
  ~State() {
    // the program is ending: the table gives back the windows without running any procedure
    for (auto& dc : DCs) delete dc.first;
  }
};

State& G();
WindowRec& DeadRecord();

inline WindowRec* Win::operator->() const {
  WindowRec* r = G().Windows.Find(H);
  return r ? r : &DeadRecord();
}

inline ILtBackend* BE() {
  return G().Backend;
}
inline uint64_t Now() {
  return BE() ? BE()->NowMs() : 0;
}
inline bool Alive(HWND w) {
  WindowRec* r = G().Windows.Find(w);
  return r && !r->Dead;
}
inline bool IsTop(Win w) {
  return !(w->Style & WS_CHILD) || !w->Parent;
}
inline Win TopOf(Win w) {
  while (w && !IsTop(w)) w = w->Parent;
  return w;
}
// Whether x is w or lies inside it.
inline bool Inside(Win x, HWND w) {
  for (; x; x = IsTop(x) ? Win() : x->Parent)
    if (x == w) return true;
  return false;
}

// --- the window tree (WindowSystem.cpp, WindowTree.cpp) ---------------------------------------
TPoint OffsetInTop(Win w);  // window top-left in its top-level window's coordinates
TPoint WindowOriginScreen(Win w);
TPoint ClientOriginScreen(Win w);
bool VisibleChain(Win w);
void CollectGarbage();
HWND NextActivatable(Win except);
WindowClass* FindClass(const char* name);

// --- positions, z-order and surfaces (WindowPos.cpp) -------------------------------------------
void RecalcClient(Win w);
void InsertTop(Win w, HWND after);
void InsertChild(Win w, HWND after);
void SyncSurface(Win w);
void EnsureSurface(Win w);
void ApplyStacking();
void GetMinMax(Win w, MINMAXINFO& mmi);

// --- input, activation and focus (WindowInput.cpp) ---------------------------------------------
// Turns one raw input event into a message; false when it yields none.
bool ConvertInput(const RawInput& in, MSG& out);
void SetActiveInternal(Win w, int how);

// --- the queue (MessageQueue.cpp) --------------------------------------------------------------
MSG MakeMsg(HWND w, UINT m, WPARAM wp, LPARAM lp);

// --- painting (WindowPaint.cpp) ----------------------------------------------------------------
void EnsureBuffer(Win top);
void MarkPresent(Win top, const TRegion& r);
void AddUpdate(Win w, const TRegion& clientRgn, bool erase);
void InvalidateAll(Win w, bool erase, bool children, bool frame);
// Invalidates the part of a parent's client area given in parent client coordinates, and every
// child of it that overlaps (they may have been covered by what moved).
void InvalidateParentArea(Win parent, const TRect& area);
HWND NextPaint();

// --- the non-client area (DefWindowProc.cpp) ---------------------------------------------------
void NcMetrics(DWORD style, DWORD exStyle, int& border, int& caption);

}  // namespace ws
