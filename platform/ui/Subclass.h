#pragma once
// Hooks on a window's procedure that can be added and removed in any order. Replacing the
// procedure with SetWindowLong(GWL_WNDPROC) by hand only works when every hook is removed in the
// reverse order of installation; components that come and go independently (the frame, the
// edge docking, a test recorder) would otherwise cut each other out of the chain or call a
// procedure that has already been freed.
//
// Each window keeps one list of hooks in front of the procedure it had when the first hook
// arrived. The newest hook runs first; DefSubclassProc passes a message on to the next hook and,
// after the last one, to that procedure. Removing a hook from the middle keeps the others;
// removing the last one puts the original procedure back, unless somebody replaced the window's
// procedure since (then the list stays in place, empty, so that their chain still reaches the
// original procedure). The list is dropped with the window (WM_NCDESTROY).

#include "platform/ui/Windows.h"

using SUBCLASSPROC = LRESULT (*)(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam,
                                 UINT_PTR IdSubclass, DWORD_PTR RefData);

// Adds the hook (Proc, Id) to the window, or gives an existing one new RefData. False for a window
// that does not exist or a null procedure.
BOOL SetWindowSubclass(HWND Wnd, SUBCLASSPROC Proc, UINT_PTR Id, DWORD_PTR RefData);
// Removes the hook (Proc, Id). False when the window has no such hook. Safe from inside the
// hook itself: a message that is running finishes its way down the list.
BOOL RemoveWindowSubclass(HWND Wnd, SUBCLASSPROC Proc, UINT_PTR Id);
// Reads the RefData of a hook; false when the window has no such hook.
BOOL GetWindowSubclass(HWND Wnd, SUBCLASSPROC Proc, UINT_PTR Id, DWORD_PTR* RefData);
// From inside a hook: passes the message on to the next hook down the list, or to the window's
// original procedure. Outside a hook it goes to the window's procedure.
LRESULT DefSubclassProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
