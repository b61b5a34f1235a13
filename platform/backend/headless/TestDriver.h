#pragma once
// Drives the program headlessly for tests: installs a THeadlessBackend, sends synthetic pointer,
// wheel, key and text input, advances the virtual clock (timers fire at their exact due times),
// pumps messages and reads back pixels of windows and of the whole desktop.
//
// Every input call queues the event and, unless it is made while a message loop is already
// running (inside a handler, a modal dialog or a move loop), pumps messages until nothing is left.
// Input for a loop that a later call will start (ShowModal, a drag by the title) is given in
// advance with WhenWaiting(): each step runs when that loop waits for input.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/ui/Windows.h"

class TControl;

class TLtTestDriver {
 public:
  explicit TLtTestDriver(int Width = 1280, int Height = 1024, int TaskbarHeight = 30);
  // Destroys every remaining window and detaches the backend.
  ~TLtTestDriver();
  TLtTestDriver(const TLtTestDriver&) = delete;
  TLtTestDriver& operator=(const TLtTestDriver&) = delete;

  THeadlessBackend& Backend() { return *FBackend; }

  // --- pointer (screen coordinates) ---
  void MoveTo(int X, int Y);
  void MoveTo(TPoint P) { MoveTo(P.X, P.Y); }
  // A point given in a window's client coordinates.
  void MoveTo(HWND Wnd, int X, int Y);
  void MoveTo(TControl* Control, int X, int Y);
  TPoint ScreenPoint(HWND Wnd, int X, int Y) const;
  TPoint ScreenPoint(TControl* Control, int X, int Y) const;
  void Press(LtPointerButton Button = LtPointerButton::Left);
  void Release(LtPointerButton Button = LtPointerButton::Left);
  void Click(LtPointerButton Button = LtPointerButton::Left);
  void Click(int X, int Y, LtPointerButton Button = LtPointerButton::Left);
  void Click(TControl* Control, int X, int Y, LtPointerButton Button = LtPointerButton::Left);
  void DoubleClick(int X, int Y);
  // A press at the current point, moves along to (X, Y) in Steps steps, release.
  void Drag(int X, int Y, int Steps = 4);
  void Wheel(int Delta);
  void LeaveWindows();

  // --- keyboard ---
  void KeyDown(int VirtualKey);
  void KeyUp(int VirtualKey);
  // Down and up; with modifiers held around it (VK_SHIFT, VK_CONTROL, VK_MENU).
  void Key(int VirtualKey, std::initializer_list<int> Modifiers = {});
  // Committed text, as an input method or typing would deliver it (any UTF-8).
  void Type(const std::string& Utf8);
  // The combination pressed anywhere on the desktop; false when no global hotkey of ours is it
  // (the keys then go nowhere).
  bool PressHotkey(int VirtualKey, unsigned Modifiers);

  // --- time and messages ---
  uint64_t Now() const;
  // Moves the virtual clock forward; every timer fires at its due time on the way.
  void Advance(uint64_t Ms);
  // Processes everything pending (paints included), runs the idle handler, presents.
  void Pump();
  // Runs Step the next time a message loop waits for input (steps run in the order given).
  void WhenWaiting(std::function<void()> Step);
  // Whether pumping happens after each input call (default true).
  void SetAutoPump(bool On) { FAutoPump = On; }

  // --- the application's activation ---
  void DeactivateApp();
  void ActivateApp(HWND Wnd);
  void RequestClose(HWND Wnd);
  // The user minimises or restores a top-level window through the desktop (taskbar button).
  void DesktopMinimize(HWND Wnd, bool Minimized);
  // A pointer event on the notification-area icon Id (as the backend numbers them).
  void TrayEvent(int Id, LtTrayEventKind Kind, LtPointerButton Button, TPoint Screen);
  // Files dragged from a file manager and dropped at a screen point: UriList is the
  // text/uri-list the desktop hands over (whether a drop there is taken: LtDropTargetAt).
  void DropFiles(TPoint Screen, const std::string& UriList);

  // --- pixels ---
  // The whole window (its non-client area included), as painted (pf32bit).
  std::unique_ptr<TBitmap> CaptureWindow(HWND Wnd);
  // Where the client area starts in such a capture (window coordinates).
  TPoint ClientOriginInWindow(HWND Wnd) const;
  TColor WindowPixel(HWND Wnd, int X, int Y);  // window coordinates
  TColor ClientPixel(HWND Wnd, int X, int Y);  // client coordinates
  std::unique_ptr<TBitmap> CaptureDesktop();
  TColor DesktopPixel(int X, int Y);
  std::string SaveDesktop(const std::string& Path);
  std::string SaveWindow(HWND Wnd, const std::string& Path);

  LtCursorShape Cursor() const { return FBackend->Cursor(); }

 private:
  void AfterInput();
  std::unique_ptr<THeadlessBackend> FBackend;
  ILtBackend* FPrevious = nullptr;
  bool FAutoPump = true;
  TPoint FPointer{640, 512};
};
