#pragma once
// The window system's own entry points beyond the classic calls of Windows.h: the message pump
// used by the application object and the test driver, presentation, and read access to window
// pixels and stacking for the backends and tests.

#include <exception>
#include <functional>
#include <vector>

#include "platform/ui/Backend.h"
#include "platform/ui/Windows.h"

// An exception that must leave every message loop (a test harness stopping a loop that would
// wait forever); the application's error box never swallows it.
class ELtLoopAbort : public std::exception {};

// Called for every message a message loop retrieves (PeekMessage with PM_REMOVE through
// LtProcessMessage), before translation and dispatch; returning true swallows the message.
// The application object installs it (key preview, dialog keys, application events).
using LtMessageFilter = std::function<bool(MSG&)>;
void LtSetMessageFilter(LtMessageFilter Filter);

// Retrieves one message (posted, input, paint or due timer), runs the filter, translates and
// dispatches it. False when there was nothing to do. A WM_QUIT is left for the caller: it sets
// *Quit (when given) and returns true.
bool LtProcessMessage(bool* Quit = nullptr);
// Processes messages until none is left (paints and due timers included), then presents.
void LtProcessAllMessages();
// Copies every changed part of every top-level window to the backend.
void LtPresentAll();
// True when a message, an input event, a paint or a due timer is waiting.
bool LtHasPendingWork();
// The next timer due time (backend clock, ms), or UINT64_MAX when no timer runs.
uint64_t LtNextTimerDue();

// The pixels of a top-level window (its pf32bit back buffer, window-sized) or nullptr.
const TBitmap* LtWindowPixels(HWND TopLevel);
// The shape of a top-level window (window coordinates) or nullptr when rectangular.
const TRegion* LtWindowShape(HWND Wnd);
// Top-level windows, topmost first (hidden ones included).
std::vector<HWND> LtTopLevelWindows();
HWND LtWindowOfSurface(LtSurface Surface);
LtSurface LtSurfaceOfWindow(HWND Wnd);
// Tells the desktop that a top-level window is docked at a screen edge (it slides off the screen
// and back) or free again; kept for a surface made later.
void LtSetWindowDocked(HWND Wnd, bool Docked);
// Depth of nested message dispatching (0 when no window procedure runs).
int LtDispatchDepth();
// The application's idle processing (Application.OnIdle); run by message loops and the test
// driver when the queue has run dry.
using LtIdleHandler = std::function<void()>;
void LtSetIdleHandler(LtIdleHandler Handler);
void LtRunIdle();
// Whether the desktop has a notification area right now (tray icons can be seen and clicked).
bool LtTrayAvailable();
// The program's icon for taskbars, window lists and window switchers (all its sizes); kept and
// given to every backend installed later.
void LtSetProgramIcon(const TIcon& Icon);
// Forgets all windows, classes and state (tests switch backends through this); every window
// must have been destroyed.
void LtResetWindowSystem();
