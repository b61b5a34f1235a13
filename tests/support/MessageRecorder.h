#pragma once
// Records the messages a window receives, in order, by subclassing its window procedure (the
// recorder's procedure runs first and passes every message on). Tests compare what it saw with
// a table of the messages they expect.

#include <initializer_list>
#include <vector>

#include "platform/ui/Windows.h"

class TMessageRecorder {
 public:
  struct Entry {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
  };
  TMessageRecorder() = default;
  explicit TMessageRecorder(HWND Wnd) { Attach(Wnd); }
  ~TMessageRecorder();
  TMessageRecorder(const TMessageRecorder&) = delete;
  TMessageRecorder& operator=(const TMessageRecorder&) = delete;

  void Attach(HWND Wnd);
  void Detach();
  void Clear() { FEntries.clear(); }
  const std::vector<Entry>& Entries() const { return FEntries; }
  // The recorded message numbers, optionally only those in Only.
  std::vector<UINT> Messages(std::initializer_list<UINT> Only = {}) const;
  int Count(UINT Msg) const;

 private:
  HWND FWnd = nullptr;
  WNDPROC FOld = nullptr;
  WNDPROC FMine = nullptr;
  std::vector<Entry> FEntries;
};
