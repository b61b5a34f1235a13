/*
 * Handles are plain pointers to an opaque LtWindow, so a null HWND is simply nullptr. Two 16-bit
 * values travel packed in one parameter: MAKELPARAM, MAKEWPARAM and PointToLParam build it, and
 * LOWORD/HIWORD or the GET_*_LPARAM readers take it apart. A queued MSG carries the posting time
 * and point, while a TMessage has no target window and gives its handler a Result slot to fill in.
 * Both therefore depend on these packing helpers agreeing on the layout.
 */
#pragma once
// The window layer's basic types: handles, window procedures, the packing of message parameters,
// and messages as the queue and as object methods see them.

#include <cstdint>
#include <functional>

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/Regions.h"
#include "platform/gfx/Types.h"

struct LtWindow;
using HWND = LtWindow*;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using LONG_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using ATOM = WORD;
using SHORT = int16_t;
using HINSTANCE = void*;
using HMENU = uintptr_t;  // child window id
struct LtCursor;
using HCURSOR = LtCursor*;
using HICON = TIcon*;
using LPCSTR = const char*;
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

constexpr WORD LOWORD(uintptr_t v) {
  return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(uintptr_t v) {
  return static_cast<WORD>((v >> 16) & 0xFFFF);
}
// The low word is reinterpreted as signed, so 0xFFFF reads as -1, which is how a point left of or
// above an origin survives packing.
constexpr int GET_X_LPARAM(LPARAM l) {
  return static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(l)));
}
constexpr int GET_Y_LPARAM(LPARAM l) {
  return static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(l)));
}
// Each half is cut to 16 bits and the 32-bit result is sign-extended into LPARAM. For example,
// MAKELPARAM(-1, 5) gives 0x0005FFFF, and any negative hi gives a negative LPARAM.
constexpr LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>(static_cast<int32_t>((static_cast<uint32_t>(lo) & 0xFFFF) |
                                                  ((static_cast<uint32_t>(hi) & 0xFFFF) << 16)));
}
// Unlike MAKELPARAM, this packs without sign extension, so the high half stays positive in the
// wider WPARAM.
constexpr WPARAM MAKEWPARAM(int lo, int hi) {
  return static_cast<WPARAM>((static_cast<uint32_t>(lo) & 0xFFFF) |
                             ((static_cast<uint32_t>(hi) & 0xFFFF) << 16));
}
constexpr LRESULT MAKELRESULT(int lo, int hi) {
  return MAKELPARAM(lo, hi);
}
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM w) {
  return static_cast<SHORT>(HIWORD(w));
}
inline TPoint PointFromLParam(LPARAM l) {
  return {GET_X_LPARAM(l), GET_Y_LPARAM(l)};
}
inline LPARAM PointToLParam(const TPoint& p) {
  return MAKELPARAM(p.X, p.Y);
}

// A message as the queue holds it.
struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  TPoint pt;
};

// A message as object methods see it (Perform / WndProc / Dispatch).
struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
  // These accessors are unsigned (0..65535). A coordinate of -1 reads as 65535 here but as -1
  // through XPos or YPos.
  int WParamLo() const { return LOWORD(WParam); }
  int WParamHi() const { return HIWORD(WParam); }
  int LParamLo() const { return LOWORD(static_cast<uintptr_t>(LParam)); }
  int LParamHi() const { return HIWORD(static_cast<uintptr_t>(LParam)); }
  // Signed 16-bit halves (mouse coordinates).
  int XPos() const { return GET_X_LPARAM(LParam); }
  int YPos() const { return GET_Y_LPARAM(LParam); }
  TPoint Pos() const { return PointFromLParam(LParam); }
};
using TWndMethod = std::function<void(TMessage&)>;
