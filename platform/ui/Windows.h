#pragma once
// The window layer in the classic handle-and-message shape: window handles, window classes and
// procedures, messages and their constants, painting, input state, timers, system metrics.
// Implemented portably by the window system (WindowSystem.cpp and the sources its private header
// WindowSystemPrivate.h lists) on top of a display backend (Backend.h). The types, the message
// numbers and the constants have headers of their own, which this one includes.

#include <string>
#include <string_view>

#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/WindowTypes.h"

// --- window classes and windows --------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* WndClass);
BOOL GetClassInfo(HINSTANCE Instance, const char* ClassName, WNDCLASS* WndClass);
std::string GetClassNameStr(HWND Wnd);

HWND CreateWindowEx(DWORD ExStyle, const char* ClassName, const char* WindowName, DWORD Style,
                    int X, int Y, int Width, int Height, HWND Parent, HMENU Menu,
                    HINSTANCE Instance, void* Param);
BOOL DestroyWindow(HWND Wnd);
BOOL IsWindow(HWND Wnd);
BOOL IsWindowVisible(HWND Wnd);  // the window and all its ancestors have WS_VISIBLE
BOOL IsWindowEnabled(HWND Wnd);
BOOL EnableWindow(HWND Wnd, BOOL Enable);  // returns whether it was disabled before
BOOL ShowWindow(HWND Wnd, int CmdShow);    // returns whether it was visible before
BOOL SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int CX, int CY, UINT Flags);
BOOL IsIconic(HWND Wnd);
BOOL IsZoomed(HWND Wnd);
// The window rectangle for a client rectangle with these styles (default non-client metrics).
BOOL AdjustWindowRectEx(TRect* Rect, DWORD Style, BOOL Menu, DWORD ExStyle);
BOOL GetWindowRect(HWND Wnd, TRect* Rect);  // screen coordinates
BOOL GetClientRect(HWND Wnd, TRect* Rect);  // (0, 0, client width, client height)
BOOL ClientToScreen(HWND Wnd, TPoint* Point);
BOOL ScreenToClient(HWND Wnd, TPoint* Point);
HWND WindowFromPoint(TPoint Screen);
HWND ChildWindowFromPoint(HWND Parent, TPoint Client);
HWND GetParent(HWND Wnd);  // the parent of a child window, the owner of a top-level one
HWND SetParent(HWND Wnd, HWND NewParent);
HWND GetWindow(HWND Wnd, UINT Cmd);
HWND GetAncestor(HWND Wnd, UINT Flags);
BOOL IsChild(HWND Parent, HWND Wnd);
HWND GetDesktopWindow();
// Top-level windows by class name and/or title (nullptr matches any). "Shell_TrayWnd" finds the
// desktop's taskbar (its rectangle is the screen less the work area along the bottom).
HWND FindWindow(const char* ClassName, const char* WindowName);
int GetWindowText(HWND Wnd, char* Buffer, int MaxCount);
std::string GetWindowTextStr(HWND Wnd);
int GetWindowTextLength(HWND Wnd);
BOOL SetWindowText(HWND Wnd, const char* Text);
LONG_PTR GetWindowLong(HWND Wnd, int Index);
LONG_PTR SetWindowLong(HWND Wnd, int Index, LONG_PTR NewValue);
// Window properties (named values).
BOOL SetProp(HWND Wnd, const char* Name, uintptr_t Data);
uintptr_t GetProp(HWND Wnd, const char* Name);
uintptr_t RemoveProp(HWND Wnd, const char* Name);

// The window region (window coordinates) clips painting and hit-testing. The window takes
// ownership of Rgn (nullptr removes the region).
int SetWindowRgn(HWND Wnd, HRGN Rgn, BOOL Redraw);
// Copies the window region into Rgn; returns its kind, or RGN_ERROR when the window has none.
int GetWindowRgn(HWND Wnd, HRGN Rgn);

// --- messages ----------------------------------------------------------------------------------

LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
BOOL PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
void PostQuitMessage(int ExitCode);
BOOL GetMessage(MSG* Msg, HWND Wnd, UINT MsgFilterMin, UINT MsgFilterMax);
BOOL PeekMessage(MSG* Msg, HWND Wnd, UINT MsgFilterMin, UINT MsgFilterMax, UINT RemoveMsg);
BOOL TranslateMessage(const MSG* Msg);
LRESULT DispatchMessage(const MSG* Msg);
BOOL WaitMessage();
LRESULT CallWindowProc(WNDPROC Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
LRESULT DefWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

// A window procedure bound to an object method (e.g. a component subclassing a form). The
// returned pointer is a real window procedure usable with SetWindowLong(GWL_WNDPROC); free it
// with FreeObjectInstance when it is no longer installed anywhere.
WNDPROC MakeObjectInstance(TWndMethod Method);
void FreeObjectInstance(WNDPROC Proc);
// A hidden message-only window whose messages go to Method (timers and notifications).
HWND AllocateHWnd(TWndMethod Method);
void DeallocateHWnd(HWND Wnd);

// --- painting ----------------------------------------------------------------------------------

BOOL InvalidateRect(HWND Wnd, const TRect* Rect, BOOL Erase);  // client coordinates; nullptr = all
BOOL RedrawWindow(HWND Wnd, const TRect* Update, HRGN UpdateRgn, UINT Flags);
BOOL UpdateWindow(HWND Wnd);
BOOL GetUpdateRect(HWND Wnd, TRect* Rect, BOOL Erase);
int GetUpdateRgn(HWND Wnd, HRGN Rgn, BOOL Erase);
HDC BeginPaint(HWND Wnd, PAINTSTRUCT* Paint);
BOOL EndPaint(HWND Wnd, const PAINTSTRUCT* Paint);
// A device context for the client area (GetDC) or the whole window (GetWindowDC), drawing
// straight into the window's pixels; release it with ReleaseDC.
HDC GetDC(HWND Wnd);
HDC GetWindowDC(HWND Wnd);
int ReleaseDC(HWND Wnd, HDC DC);
BOOL DrawIcon(HDC DC, int X, int Y, HICON Icon);
BOOL DrawIconEx(HDC DC, int X, int Y, HICON Icon, int Width, int Height);

// --- input -------------------------------------------------------------------------------------

HWND SetCapture(HWND Wnd);
BOOL ReleaseCapture();
HWND GetCapture();
HWND SetFocus(HWND Wnd);
HWND GetFocus();
HWND SetActiveWindow(HWND Wnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND Wnd);
HWND GetForegroundWindow();
BOOL GetCursorPos(TPoint* Point);
BOOL SetCursorPos(int X, int Y);
// Bit 15 set while the key (or mouse button: VK_LBUTTON, VK_RBUTTON, VK_MBUTTON) is down.
SHORT GetAsyncKeyState(int VirtualKey);
SHORT GetKeyState(int VirtualKey);
UINT GetDoubleClickTime();
HCURSOR LoadCursor(HINSTANCE Instance, uintptr_t CursorName);
HCURSOR SetCursor(HCURSOR Cursor);
HCURSOR GetCursor();
// A cursor object of a given shape (the backends know the shapes).
HCURSOR LtCursorOfShape(int Shape);
int LtCursorShapeOf(HCURSOR Cursor);

// --- timers, time, system ------------------------------------------------------------------------

UINT_PTR SetTimer(HWND Wnd, UINT_PTR IDEvent, UINT Elapse, TIMERPROC TimerFunc);
BOOL KillTimer(HWND Wnd, UINT_PTR IDEvent);
int GetSystemMetrics(int Index);
BOOL SystemParametersInfo(UINT Action, UINT Param, void* PVParam, UINT WinIni);
BOOL MessageBeep(UINT Type);
BOOL Beep(DWORD Freq, DWORD Duration);
// The standard icons are drawn by this program (32 x 32 and 16 x 16, shared, never freed).
HICON LoadIcon(HINSTANCE Instance, uintptr_t IconName);

// --- notification-area icon ------------------------------------------------------------------

enum : DWORD { NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2 };
enum : UINT { NIF_MESSAGE = 1, NIF_ICON = 2, NIF_TIP = 4 };
struct NOTIFYICONDATA {
  DWORD cbSize = sizeof(NOTIFYICONDATA);
  HWND hWnd = nullptr;  // receives uCallbackMessage
  UINT uID = 0;
  UINT uFlags = 0;
  UINT uCallbackMessage = 0;  // wParam = uID, lParam = the mouse message (WM_LBUTTONDOWN ...)
  HICON hIcon = nullptr;
  char szTip[128] = {};
};
BOOL Shell_NotifyIcon(DWORD Message, NOTIFYICONDATA* Data);
