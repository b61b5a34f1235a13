// The message queue: sending and posting, retrieving (posted messages, input, paints, timers in
// that order), translating and dispatching, the message loops' helpers, timers and idle.
#include <algorithm>

#include "platform/ui/WindowSystemPrivate.h"

using namespace ws;

namespace ws {

// Each message built here carries the current time and the cursor position recorded in the state.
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

}  // namespace ws

namespace {

// Order: posted messages, then raw input converted to messages, then a pending quit, paints, and
// the earliest due timer. With remove false, converted input is pushed to the front of Posted so
// the next call returns it again; a quit stays set and a timer's due time is not advanced. Returns
// false when nothing is ready.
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
    // Input that ConvertInput rejects is dropped and the next one is tried.
    if (ConvertInput(in, r)) {
      m = r;
      if (!remove) g.Posted.push_front(r);
      return true;
    }
  }
  // Quit is checked before paints and timers, so neither is delivered ahead of WM_QUIT.
  if (g.Quit) {
    m = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(g.QuitCode), 0);
    if (remove) g.Quit = false;
    return true;
  }
  if (Win p = NextPaint()) {
    m = MakeMsg(p, WM_PAINT, 0, 0);
    return true;
  }
  if (allowTimers && !g.Timers.empty()) {
    uint64_t now = Now();
    size_t best = g.Timers.size();
    // Picks the most overdue timer; on equal due times the earlier one in the list wins.
    for (size_t i = 0; i < g.Timers.size(); ++i)
      if (g.Timers[i].Due <= now &&
          (best == g.Timers.size() || g.Timers[i].Due < g.Timers[best].Due))
        best = i;
    if (best < g.Timers.size()) {
      TimerRec& t = g.Timers[best];
      m = MakeMsg(t.Wnd, WM_TIMER, t.Id, reinterpret_cast<LPARAM>(t.Proc));
      if (remove) {
        // Adding the interval keeps the rhythm, but a timer that is more than one interval behind
        // restarts from now: interval 100, due 1000, now 1350 gives 1450, not a burst of missed
        // ticks.
        t.Due += t.Interval;
        if (t.Due <= now) t.Due = now + t.Interval;
      }
      return true;
    }
  }
  return false;
}

// Counts the window procedures running; dead windows are freed when the count drops to zero.
struct DepthGuard {
  DepthGuard() { ++G().Depth; }
  ~DepthGuard() {
    --G().Depth;
    CollectGarbage();
  }
};

// A function-local static, so the handler exists whenever it is first used.
LtIdleHandler& IdleHandler() {
  static LtIdleHandler h;
  return h;
}

}  // namespace

LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  Win Wnd = hWnd;
  // A dead window gets 0; the desktop window passes even when Alive does not count it.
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
  // A null window posts a thread message; a dead window refuses the post.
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
  // Only a removed message becomes the current one.
  if (RemoveMsg & PM_REMOVE) G().Current = m;
  return TRUE;
}

BOOL WaitMessage() {
  State& g = G();
  if (BE()) BE()->PollEvents();
  // Returns at once when anything is ready; otherwise it presents pending drawing and blocks in
  // the backend until an event or the next timer's due time. Without a backend it returns FALSE
  // without waiting.
  if (LtHasPendingWork()) return TRUE;
  LtPresentAll();
  if (!BE()) return FALSE;
  BE()->WaitEvents(LtNextTimerDue());
  (void)g;
  return TRUE;
}

BOOL GetMessage(MSG* Msg, HWND Wnd, UINT Min, UINT Max) {
  for (;;) {
    // Keeps waiting until a message is removed; FALSE only for WM_QUIT.
    if (PeekMessage(Msg, Wnd, Min, Max, PM_REMOVE)) return Msg->message != WM_QUIT;
    WaitMessage();
  }
}

BOOL TranslateMessage(const MSG* Msg) {
  // Only Back, Tab, Return, Escape and Ctrl+letter make characters (Ctrl+C gives 3); plain letters
  // give none here.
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
  // At the front, so the character is the very next message after its key down.
  g.Posted.push_front(c);
  return TRUE;
}

LRESULT DispatchMessage(const MSG* Msg) {
  if (!Msg) return 0;
  // A timer with a callback runs it directly, without the live-window check that other messages
  // get.
  if (Msg->message == WM_TIMER && Msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(Msg->lParam);
    DepthGuard guard;
    proc(Msg->hwnd, WM_TIMER, Msg->wParam, static_cast<DWORD>(Now()));
    return 0;
  }
  if (!Alive(Msg->hwnd)) return 0;
  if (Msg->message == WM_PAINT) {
    Win w = Msg->hwnd;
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

void LtSetMessageFilter(LtMessageFilter Filter) {
  G().Filter = std::move(Filter);
}

void LtSetIdleHandler(LtIdleHandler Handler) {
  IdleHandler() = std::move(Handler);
}
void LtRunIdle() {
  if (IdleHandler()) IdleHandler()();
}

// WM_QUIT is reported through Quit when given; otherwise it is re-armed in the state so an outer
// loop still sees it. The filter can swallow a message before translation.
bool LtProcessMessage(bool* Quit) {
  MSG m;
  if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) return false;
  if (m.message == WM_QUIT) {
    if (Quit)
      *Quit = true;
    else
      G().Quit = true, G().QuitCode = static_cast<int>(m.wParam);
    return true;
  }
  if (G().Filter && G().Filter(m)) return true;
  TranslateMessage(&m);
  DispatchMessage(&m);
  return true;
}

void LtProcessAllMessages() {
  State& g = G();
  // The counter bounds the loop at a million messages even if handlers keep posting.
  for (int guard = 0; guard < 1000000; ++guard) {
    if (BE()) BE()->PollEvents();
    if (g.Quit && g.Posted.empty() && g.Input.empty()) break;  // leave WM_QUIT for the real loop
    if (!LtProcessMessage()) break;
  }
  LtPresentAll();
}

bool LtHasPendingWork() {
  State& g = G();
  // Counts raw input without converting it, so input that ConvertInput would drop still counts as
  // work.
  if (!g.Posted.empty() || !g.Input.empty() || g.Quit) return true;
  if (NextPaint()) return true;
  uint64_t now = Now();
  for (const TimerRec& t : g.Timers)
    if (t.Due <= now) return true;
  return false;
}

uint64_t LtNextTimerDue() {
  uint64_t best = UINT64_MAX;
  // UINT64_MAX when there is no timer; WaitMessage passes it as the wait limit.
  for (const TimerRec& t : G().Timers) best = std::min(best, t.Due);
  return best;
}

// --- timers -------------------------------------------------------------------------------------

UINT_PTR SetTimer(HWND Wnd, UINT_PTR IDEvent, UINT Elapse, TIMERPROC TimerFunc) {
  State& g = G();
  if (Wnd && !Alive(Wnd)) return 0;
  // A zero interval becomes 1 ms.
  if (Elapse < 1) Elapse = 1;
  // Without a window, an unknown id is replaced by a fresh one from the counter and returned;
  // passing back an id returned earlier resets that timer.
  if (!Wnd) {
    bool exists = false;
    for (auto& t : g.Timers)
      if (!t.Wnd && t.Id == IDEvent) exists = true;
    if (!exists) IDEvent = ++g.NextThreadTimer;
  }
  // An existing window-and-id pair gets a new interval, due time and callback instead of a second
  // timer.
  for (TimerRec& t : g.Timers)
    if (t.Wnd == Wnd && t.Id == IDEvent) {
      t.Interval = Elapse;
      t.Due = Now() + Elapse;
      t.Proc = TimerFunc;
      // A window timer with id 0 reports 1.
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
