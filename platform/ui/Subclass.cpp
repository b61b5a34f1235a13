#include "platform/ui/Subclass.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

struct Hook {
  SUBCLASSPROC Proc;
  UINT_PTR Id;
  DWORD_PTR RefData;
  bool Removed = false;
};

struct Chain {
  WNDPROC Original = nullptr;
  std::vector<std::shared_ptr<Hook>> Hooks;  // newest first
  int Running = 0;                           // messages on their way down this list
};

// A message on its way down one window's list: which hook has it now.
struct Frame {
  HWND Wnd;
  std::shared_ptr<Chain> List;
  std::shared_ptr<Hook> Current;
};

std::unordered_map<HWND, std::shared_ptr<Chain>>& Chains() {
  static std::unordered_map<HWND, std::shared_ptr<Chain>> chains;
  return chains;
}

std::vector<Frame>& Frames() {
  static std::vector<Frame> frames;
  return frames;
}

LRESULT SubclassWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

std::shared_ptr<Chain> Find(HWND Wnd) {
  auto it = Chains().find(Wnd);
  return it == Chains().end() ? nullptr : it->second;
}

// Hooks removed while a message was running through the list leave it once nothing runs.
void Compact(Chain& c) {
  if (c.Running > 0) return;
  c.Hooks.erase(
      std::remove_if(c.Hooks.begin(), c.Hooks.end(), [](const auto& h) { return h->Removed; }),
      c.Hooks.end());
}

// Puts the original procedure back once the list is empty, if the list is still what the window
// calls; otherwise somebody chained over it and needs it to reach the original procedure.
void ReleaseIfEmpty(HWND Wnd, const std::shared_ptr<Chain>& c) {
  bool empty =
      std::all_of(c->Hooks.begin(), c->Hooks.end(), [](const auto& h) { return h->Removed; });
  if (!empty) return;
  if (reinterpret_cast<WNDPROC>(GetWindowLong(Wnd, GWL_WNDPROC)) != &SubclassWndProc) return;
  SetWindowLong(Wnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(c->Original));
  Chains().erase(Wnd);
}

// Runs the first hook after `After` (nullptr: from the top) that is still installed, or the
// original procedure after the last one.
LRESULT RunFrom(HWND Wnd, const std::shared_ptr<Chain>& c, const Hook* After, UINT Msg,
                WPARAM WParam, LPARAM LParam) {
  size_t i = 0;
  if (After) {
    auto at = std::find_if(c->Hooks.begin(), c->Hooks.end(),
                           [&](const auto& h) { return h.get() == After; });
    i = at == c->Hooks.end() ? c->Hooks.size() : static_cast<size_t>(at - c->Hooks.begin()) + 1;
  }
  for (; i < c->Hooks.size(); ++i) {
    std::shared_ptr<Hook> h = c->Hooks[i];
    if (h->Removed) continue;
    Frames().push_back({Wnd, c, h});
    struct Pop {
      ~Pop() { Frames().pop_back(); }
    } pop;
    return h->Proc(Wnd, Msg, WParam, LParam, h->Id, h->RefData);
  }
  return CallWindowProc(c->Original, Wnd, Msg, WParam, LParam);
}

LRESULT SubclassWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  std::shared_ptr<Chain> c = Find(Wnd);
  if (!c) return DefWindowProc(Wnd, Msg, WParam, LParam);
  ++c->Running;
  struct Done {
    Chain& C;
    ~Done() {
      --C.Running;
      Compact(C);
    }
  } done{*c};
  LRESULT r = RunFrom(Wnd, c, nullptr, Msg, WParam, LParam);
  if (Msg == WM_NCDESTROY) Chains().erase(Wnd);  // the window is gone, and its hooks with it
  return r;
}

}  // namespace

BOOL SetWindowSubclass(HWND Wnd, SUBCLASSPROC Proc, UINT_PTR Id, DWORD_PTR RefData) {
  if (!Proc || !IsWindow(Wnd)) return FALSE;
  std::shared_ptr<Chain> c = Find(Wnd);
  if (!c) {
    c = std::make_shared<Chain>();
    c->Original = reinterpret_cast<WNDPROC>(GetWindowLong(Wnd, GWL_WNDPROC));
    SetWindowLong(Wnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassWndProc));
    Chains()[Wnd] = c;
  }
  for (auto& h : c->Hooks)
    if (!h->Removed && h->Proc == Proc && h->Id == Id) {
      h->RefData = RefData;
      return TRUE;
    }
  c->Hooks.insert(c->Hooks.begin(), std::make_shared<Hook>(Hook{Proc, Id, RefData}));
  return TRUE;
}

BOOL RemoveWindowSubclass(HWND Wnd, SUBCLASSPROC Proc, UINT_PTR Id) {
  std::shared_ptr<Chain> c = Find(Wnd);
  if (!c) return FALSE;
  auto it = std::find_if(c->Hooks.begin(), c->Hooks.end(), [&](const auto& h) {
    return !h->Removed && h->Proc == Proc && h->Id == Id;
  });
  if (it == c->Hooks.end()) return FALSE;
  (*it)->Removed = true;
  Compact(*c);
  if (IsWindow(Wnd)) ReleaseIfEmpty(Wnd, c);
  return TRUE;
}

BOOL GetWindowSubclass(HWND Wnd, SUBCLASSPROC Proc, UINT_PTR Id, DWORD_PTR* RefData) {
  std::shared_ptr<Chain> c = Find(Wnd);
  if (!c) return FALSE;
  for (auto& h : c->Hooks)
    if (!h->Removed && h->Proc == Proc && h->Id == Id) {
      if (RefData) *RefData = h->RefData;
      return TRUE;
    }
  return FALSE;
}

LRESULT DefSubclassProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  // The innermost message running for this window is the one the caller is handling.
  auto& frames = Frames();
  for (auto f = frames.rbegin(); f != frames.rend(); ++f)
    if (f->Wnd == Wnd) {
      std::shared_ptr<Chain> c = f->List;
      std::shared_ptr<Hook> h = f->Current;
      return RunFrom(Wnd, c, h.get(), Msg, WParam, LParam);
    }
  return SendMessage(Wnd, Msg, WParam, LParam);
}
