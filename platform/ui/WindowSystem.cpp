// The window system's core: its state, the handle table, where windows sit in their top-level
// window, and the connection to the display backend (the sink that queues its events).
#include <algorithm>

#include "platform/gfx/Scale.h"
#include "platform/ui/DisplayScale.h"
#include "platform/ui/DragDrop.h"
#include "platform/ui/Monitors.h"
#include "platform/ui/ScaledBackend.h"
#include "platform/ui/WindowSystemPrivate.h"

namespace ws {

State& G() {
  static State s;
  return s;
}

WindowRec& DeadRecord() {
  static WindowClass cls;
  static WindowRec r;
  r.Cls = &cls;
  r.Proc = &DefWindowProc;
  r.Dead = true;  // whatever a stale caller wrote, it never comes back to life
  return r;
}

HWND HandleTable::Add(std::unique_ptr<WindowRec> Rec) {
  size_t index;
  if (!FreeSlots.empty()) {
    index = FreeSlots.back();
    FreeSlots.pop_back();
  } else {
    if (Slots.size() >= kIndexMask) throw EOutOfResources("Too many windows");
    index = Slots.size();
    Slots.emplace_back();
  }
  Slot& s = Slots[index];
  HWND h =
      reinterpret_cast<HWND>((s.Generation << kGenerationShift) | (index << kIndexShift) | kTag);
  Rec->Self = h;
  s.Rec = std::move(Rec);
  return h;
}

void HandleTable::Free(HWND H) {
  if (!Find(H)) return;
  size_t index = (reinterpret_cast<uintptr_t>(H) >> kIndexShift) & kIndexMask;
  Slot& s = Slots[index];
  s.Rec.reset();
  s.Generation = (s.Generation + 1) & ((uintptr_t(1) << (64 - kGenerationShift)) - 1);
  if (!s.Generation) s.Generation = 1;
  FreeSlots.push_back(index);
}

std::vector<HWND> HandleTable::Living() const {
  std::vector<HWND> r;
  for (const Slot& s : Slots)
    if (s.Rec && !s.Rec->Dead) r.push_back(s.Rec->Self);
  return r;
}

TPoint OffsetInTop(Win w) {
  TPoint p{0, 0};
  while (w && !IsTop(w)) {
    p = p + w->Rc.TopLeft();
    w = w->Parent;
    p = p + w->Client.TopLeft();
  }
  return p;
}

TPoint WindowOriginScreen(Win w) {
  return TopOf(w)->Rc.TopLeft() + OffsetInTop(w);
}

TPoint ClientOriginScreen(Win w) {
  return WindowOriginScreen(w) + w->Client.TopLeft();
}

bool VisibleChain(Win w) {
  for (; w; w = IsTop(w) ? Win() : w->Parent) {
    if (!(w->Style & WS_VISIBLE)) return false;
    if (IsTop(w) && w->Iconic) return false;
  }
  return true;
}

// Dead windows are freed only once no window procedure runs any more: a procedure further up
// the stack may still look at the window it was called for.
void CollectGarbage() {
  State& g = G();
  if (g.Depth > 0) return;
  std::vector<HWND> dead;
  dead.swap(g.Graveyard);
  for (HWND w : dead) g.Windows.Free(w);
}

}  // namespace ws

using namespace ws;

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
  bool DropQuery(TPoint s) override { return LtDropTargetAt(s) != nullptr; }
  // Reported from inside the backend's event dispatch: the windows take the new scale from the
  // message loop, where talking to the backend again is safe.
  void DesktopScaleChanged() override {
    SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR Id, DWORD) {
      KillTimer(nullptr, Id);
      LtUpdateDisplayScale();
    });
  }
  void FilesDropped(TPoint s, const std::string& uriList) override {
    RawInput r(RawInput::Drop, s);
    r.Text = std::make_shared<const std::string>(uriList);
    Push(r);
  }
  void MonitorsChanged() override { LtMonitorsChanged(); }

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

// One adaptor per backend, made once: setting the adaptor itself (what LtGetBackend gave out)
// installs its backend again.
TLtScaledBackend* ScaledFor(ILtBackend* Backend) {
  static std::map<ILtBackend*, std::unique_ptr<TLtScaledBackend>> adaptors;
  for (auto& [inner, adaptor] : adaptors)
    if (adaptor.get() == Backend) return adaptor.get();
  auto& slot = adaptors[Backend];
  if (!slot) slot = std::make_unique<TLtScaledBackend>(*Backend, TheSink());
  return slot.get();
}

}  // namespace

void LtSetBackend(ILtBackend* Backend) {
  State& g = G();
  g.Backend = Backend ? ScaledFor(Backend) : nullptr;
  if (g.Backend) {
    ILtBackend& inner = static_cast<TLtScaledBackend*>(g.Backend)->Inner();
    inner.SetSink(static_cast<TLtScaledBackend*>(g.Backend));
    LtUpdateDisplayScale();
    g.Cursor = g.Backend->PointerPos();
    ApplyProgramIcon();
  } else {
    LtSetDisplayScale(1.0);  // without a screen there is nothing to scale for
  }
}

void LtSetProgramIcon(const TIcon& Icon) {
  G().ProgramIcon.Assign(Icon);
  ApplyProgramIcon();
}

bool LtTrayAvailable() {
  return BE() && BE()->TrayAvailable();
}
ILtBackend* LtGetBackend() {
  return G().Backend;
}
ILtBackend& LtBackend() {
  if (!G().Backend) throw EInvalidOperation("No window backend is installed");
  return *G().Backend;
}

// --- read access for backends and tests ------------------------------------------------------

std::vector<HWND> LtTopLevelWindows() {
  return G().TopLevels;
}

HWND LtWindowOfSurface(LtSurface Surface) {
  if (!Surface) return nullptr;
  for (HWND t : G().TopLevels)
    if (Win(t)->Surface == Surface) return t;
  return nullptr;
}

LtSurface LtSurfaceOfWindow(HWND Wnd) {
  return Alive(Wnd) ? TopOf(Wnd)->Surface : 0;
}
void LtSetWindowDocked(HWND Wnd, bool Docked) {
  if (!Alive(Wnd)) return;
  Win top = TopOf(Wnd);
  if (top->Docked == Docked) return;
  top->Docked = Docked;
  if (top->Surface && BE()) BE()->SetSurfaceDocked(top->Surface, Docked);
}

int LtDispatchDepth() {
  return G().Depth;
}

// Every window is destroyed (top-level ones first, so that their children go with them); the
// handle table keeps its generations, so handles from before the reset stay stale.
void LtResetWindowSystem() {
  State& g = G();
  std::vector<HWND> tops = g.TopLevels;
  for (HWND t : tops)
    if (Alive(t)) DestroyWindow(t);
  for (HWND w : g.Windows.Living())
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
