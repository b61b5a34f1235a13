/*
 * Implements the recorder. Attach installs a thunk made by MakeObjectInstance as the window
 * procedure; the thunk logs each message into FEntries and then forwards it to the saved
 * procedure. Detach restores that procedure and frees the thunk.
 */
#include "tests/support/MessageRecorder.h"

#include <algorithm>

TMessageRecorder::~TMessageRecorder() {
  Detach();
}

void TMessageRecorder::Attach(HWND Wnd) {
  // Attaching again first undoes any earlier attachment, so at most one window is subclassed.
  Detach();
  if (!IsWindow(Wnd)) return;
  FWnd = Wnd;
  FMine = MakeObjectInstance([this](TMessage& m) {
    FEntries.push_back({m.Msg, m.WParam, m.LParam});
    m.Result = CallWindowProc(FOld, FWnd, m.Msg, m.WParam, m.LParam);
  });
  FOld =
      reinterpret_cast<WNDPROC>(SetWindowLong(Wnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(FMine)));
}

void TMessageRecorder::Detach() {
  if (FMine) {
    // The old procedure is put back only while ours is still installed. This avoids unhooking a
    // later subclass; the thunk is freed in both cases.
    if (IsWindow(FWnd) && reinterpret_cast<WNDPROC>(GetWindowLong(FWnd, GWL_WNDPROC)) == FMine)
      SetWindowLong(FWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(FOld));
    FreeObjectInstance(FMine);
  }
  FMine = nullptr;
  FOld = nullptr;
  FWnd = nullptr;
}

std::vector<UINT> TMessageRecorder::Messages(std::initializer_list<UINT> Only) const {
  std::vector<UINT> out;
  for (const Entry& e : FEntries)
    if (Only.size() == 0 || std::find(Only.begin(), Only.end(), e.Msg) != Only.end())
      out.push_back(e.Msg);
  return out;
}

int TMessageRecorder::Count(UINT Msg) const {
  return static_cast<int>(std::count_if(FEntries.begin(), FEntries.end(),
                                        [&](const Entry& e) { return e.Msg == Msg; }));
}
