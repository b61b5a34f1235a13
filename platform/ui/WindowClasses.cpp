// Window classes, the object window procedures that let a method stand where a window procedure
// is expected, and the hidden utility windows built on them.
#include <array>
#include <cstring>
#include <utility>

#include "platform/ui/WindowSystemPrivate.h"

namespace ws {

// A null name gives null without a map lookup.
WindowClass* FindClass(const char* name) {
  if (!name) return nullptr;
  auto it = G().Classes.find(name);
  return it == G().Classes.end() ? nullptr : it->second.get();
}

}  // namespace ws

using namespace ws;

namespace {

// One fixed procedure per slot, so at most 1024 object window procedures can be live at once.
constexpr int kSlots = 1024;
TWndMethod gSlots[kSlots];
bool gSlotUsed[kSlots];

// Each instantiation is a separate plain function tied to slot N. That lets a stored callable
// stand where a WNDPROC pointer is required.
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
// kSlotProcs[i] is slot i's function. FreeObjectInstance searches this table to map a procedure
// back to its slot.
const std::array<WNDPROC, kSlots> kSlotProcs =
    MakeSlotTable(std::make_integer_sequence<int, kSlots>{});

}  // namespace

// --- object instances ----------------------------------------------------------------------------

WNDPROC MakeObjectInstance(TWndMethod Method) {
  // The first free slot is taken, so freed slots are reused.
  for (int i = 0; i < kSlots; ++i)
    if (!gSlotUsed[i]) {
      gSlotUsed[i] = true;
      gSlots[i] = std::move(Method);
      return kSlotProcs[i];
    }
  throw EOutOfResources("Too many object window procedures");
}

// A procedure not in the table is ignored.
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
  // A null record or a null or empty name returns 0. A name already registered also returns 0 and
  // keeps the first registration.
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName) return 0;
  auto& slot = G().Classes[wc->lpszClassName];
  if (slot) return 0;  // already registered
  slot = std::make_unique<WindowClass>();
  slot->Name = wc->lpszClassName;
  slot->Style = wc->style;
  slot->Proc = wc->lpfnWndProc ? wc->lpfnWndProc : &DefWindowProc;
  slot->Cursor = wc->hCursor;
  slot->Icon = wc->hIcon;
  slot->Background = wc->hbrBackground;
  // The result is the class count after insertion. For example, the third class registered returns
  // 3.
  return static_cast<ATOM>(G().Classes.size());
}

BOOL GetClassInfo(HINSTANCE, const char* ClassName, WNDCLASS* wc) {
  WindowClass* c = FindClass(ClassName);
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

std::string GetClassNameStr(HWND hWnd) {
  Win Wnd = hWnd;
  if (!Alive(Wnd) || !Wnd->Cls) return {};
  return Wnd->Cls->Name;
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
  // Registers the class again if the registry no longer holds it, even after the first call.
  if (!FindClass("TPUtilWindow")) {
    WNDCLASS wc;
    wc.lpszClassName = "TPUtilWindow";
    wc.lpfnWndProc = &DefWindowProc;
    RegisterClass(&wc);
  }
  // A zero-sized, message-only popup under HWND_MESSAGE. When a method is given, an object
  // instance replaces its procedure.
  Win w = CreateWindowEx(WS_EX_TOOLWINDOW, "TPUtilWindow", "", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE,
                         0, nullptr, nullptr);
  if (w && Method)
    SetWindowLong(w, GWL_WNDPROC,
                  reinterpret_cast<LONG_PTR>(MakeObjectInstance(std::move(Method))));
  return w;
}

void DeallocateHWnd(HWND hWnd) {
  Win Wnd = hWnd;
  if (!Alive(Wnd)) return;
  // The procedure is read and swapped for DefWindowProc before destruction. Destruction messages
  // then avoid the slot, and the slot is freed only afterwards.
  WNDPROC p = Wnd->Proc;
  SetWindowLong(Wnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProc));
  DestroyWindow(Wnd);
  if (p != &DefWindowProc) FreeObjectInstance(p);
}
