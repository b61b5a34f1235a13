#pragma once
// One top-level X window showing a software-rendered surface. The window system composes child
// windows into their top-level window's surface itself, so these are the only X windows a form
// has. The class turns X events into TX11InputEvent records and presents dirty rectangles of a
// 32-bit B,G,R,A surface through MIT-SHM when the server offers it (plain XPutImage otherwise).
// Exposed parts are repainted from the last presented pixels without asking the window system.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/backend/x11/X11Display.h"

enum class TX11WindowKind {
  Normal,  // a form: managed by the window manager
  Dialog,  // a modal dialog: transient for its owner
  Popup,   // a menu or drop-down: override-redirect, never takes the focus
};

struct TX11WindowOptions {
  TX11WindowKind Kind = TX11WindowKind::Normal;
  TRect Bounds{0, 0, 100, 100};  // screen coordinates of the client area
  bool Topmost = false;
  bool SkipTaskbar = true;  // no taskbar button (tool windows)
  bool Decorated = false;   // the program draws its own frame, so no window-manager border
  bool TakesFocus = true;   // WM_HINTS input field
  bool Docked = false;      // docked at a screen edge: a dock window (X11WindowType.cpp)
  XId TransientFor = 0;     // owner window of a dialog
  std::string Title;        // UTF-8
  std::string ClassName = "Lantu";
  std::string InstanceName = "lantu";
};

// Modifier and button bits of TX11InputEvent::State (the X core masks).
enum : unsigned {
  kX11Shift = 1u << 0,
  kX11Lock = 1u << 1,
  kX11Control = 1u << 2,
  kX11Alt = 1u << 3,    // Mod1
  kX11Super = 1u << 6,  // Mod4
  kX11Button1 = 1u << 8,
  kX11Button2 = 1u << 9,
  kX11Button3 = 1u << 10,
};

enum TX11EventKind {
  xeMouseMove,
  xeButtonDown,
  xeButtonUp,
  xeWheel,
  xeMouseEnter,
  xeMouseLeave,
  xeKeyDown,
  xeKeyUp,
  xeText,  // UTF-8 text from the keyboard or an input method (may be several characters)
  xeFocusIn,
  xeFocusOut,
  xeCloseRequest,  // WM_DELETE_WINDOW
  xeConfigured,    // the window manager moved or sized the window on its own; see Bounds
  xeMinimized,
  xeRestored,
  xeMapped,
  xeUnmapped,
  xeExposed,  // part of the window (Bounds, client coordinates) has no pixels to show yet
};

struct TX11InputEvent {
  TX11EventKind Kind = xeMouseMove;
  TPoint Pos;                    // window (client) coordinates
  TPoint ScreenPos;              // root coordinates
  int Button = 0;                // 1 left, 2 middle, 3 right, 8 back, 9 forward
  int WheelDelta = 0;            // +120 per notch away from the user, -120 towards
  unsigned State = 0;            // kX11* bits held when the event happened (before it)
  unsigned long KeySym = 0;      // the key's unshifted keysym (group 0, level 0)
  unsigned long TextKeySym = 0;  // the keysym after modifiers, as the text lookup saw it
  unsigned KeyCode = 0;
  bool Repeat = false;  // a key press of a key that is already down
  std::string Text;
  TRect Bounds;  // Configured: the new client rectangle in screen coordinates
  unsigned long Time = 0;
};

struct TX11IconImage {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Argb;  // 0xAARRGGBB, not premultiplied, rows top-down
};

class TX11Window : public TX11EventTarget, public TX11ImClient {
 public:
  TX11Window(TX11Display& display, const TX11WindowOptions& options);
  ~TX11Window() override;
  TX11Window(const TX11Window&) = delete;
  TX11Window& operator=(const TX11Window&) = delete;

  XId Id() const { return FWindow; }
  TX11Display& Connection() const { return FDisplay; }
  TX11WindowKind Kind() const { return FOptions.Kind; }

  std::function<void(const TX11InputEvent&)> OnEvent;
  // Client messages of protocols other than the window manager's (drag and drop).
  std::function<void(_XEvent&)> OnClientMessage;

  // Geometry in screen coordinates.
  void SetBounds(const TRect& r);
  TRect Bounds() const { return FBounds; }

  void SetTitle(const std::string& utf8);
  void SetIcon(const std::vector<TX11IconImage>& images);
  // Shapes the window (what is drawn and where it takes the pointer) to the union of `rects`,
  // in client coordinates. Without the Shape extension the window stays rectangular.
  void SetShape(const std::vector<TRect>& rects);
  void ClearShape();

  void Show(bool activate);
  void Hide();
  bool Visible() const { return FWantVisible; }
  bool Mapped() const { return FMapped; }
  // Iconifies through the window manager; on a hidden window, the next Show maps it iconified.
  void Minimize();
  // De-iconifies and shows the window; on a hidden window, only forgets a pending Minimize.
  void Restore();
  bool Minimized() const { return FMinimized; }
  void Raise();
  void Activate();  // asks the window manager to focus and raise the window
  void SetTopmost(bool on);
  void SetSkipTaskbar(bool on);
  bool SkipTaskbar() const { return FOptions.SkipTaskbar; }
  // Docked at a screen edge, where it slides partly off the screen: the window manager is to
  // leave it where it asks to stand.
  void SetDocked(bool on);
  void SetTransientFor(XId owner);

  void SetCursor(TX11Cursor cursor);
  // Sends every pointer event to this window until UngrabPointer (capture, move and size
  // loops, open menus). With OwnerEvents, events over our other windows still go to those, and
  // only the rest of the desktop's come here. Returns false when another client holds the
  // pointer or the window is not on the screen yet.
  bool GrabPointer(TX11Cursor cursor, bool OwnerEvents = false);
  void UngrabPointer();

  // Copies the given rectangles (client coordinates) of a 32-bit B,G,R,x surface to the window.
  // An empty list presents the whole surface.
  //
  // A large surface is kept in shared memory, and a surface the server cannot take as it is is
  // kept converted: the window then serves exposures itself. A small surface the server can take
  // as it is goes out straight from the caller's pixels and nothing is kept, so an exposure
  // comes back as xeExposed for the caller to present again.
  void Present(const uint8_t* bits, std::ptrdiff_t stride, int width, int height,
               const std::vector<TRect>& dirty);
  bool UsesShm() const;
  bool KeepsPixels() const { return FBacking != nullptr; }

  void HandleXEvent(_XEvent& event) override;
  void ImGone(bool contextValid) override;
  void ImChanged() override;

 private:
  struct TBacking;
  void SetNetState();
  void StateWindowType();
  void ChangeNetState(bool add, XId state);
  void UpdateNetState(bool add, std::initializer_list<XId> states);
  void SetSizeHints();
  void EnsureBacking(int w, int h, bool shm);
  bool PutDirect(const uint8_t* bits, std::ptrdiff_t stride, int width, int height,
                 const std::vector<TRect>& rects);
  void FreeBacking();
  void WaitShmIdle();
  void PutRect(const TRect& r);
  void CreateIc();
  void Emit(TX11InputEvent& ev);
  // One handler per X event type.
  void HandleExpose(_XEvent& ev);
  void HandleMotion(_XEvent& ev);
  void HandleButton(_XEvent& ev);
  void HandleCrossing(_XEvent& ev);
  void HandleKey(_XEvent& ev);
  void HandleFocus(_XEvent& ev);
  void HandleConfigure(_XEvent& ev);
  void HandleReparent(_XEvent& ev);
  void HandleMap();
  void HandleUnmap();
  void HandleProperty(_XEvent& ev);
  void HandleClientMessage(_XEvent& ev);
  bool ConfiguredBounds(const _XEvent& ev, bool ownPosition, TRect& actual);
  void UpdateState();
  void SetUserTime(bool activate);
  void LeaveWm();
  void FinishLeaveWm();
  void ReturnToWm();
  bool ScreenHolds(const TRect& r) const;

  TX11Display& FDisplay;
  TX11WindowOptions FOptions;
  XId FWindow = 0;
  void* FGc = nullptr;  // GC
  void* FIc = nullptr;  // XIC
  TRect FBounds;
  // Geometry we asked for that the server has not confirmed yet: their echoes are not news.
  std::vector<TRect> FPendingBounds;
  bool FWantVisible = false;
  bool FMapped = false;
  bool FMinimized = false;
  bool FShowMinimized = false;
  bool FFocused = false;
  bool FGrabbed = false;
  // Window managers keep most of a managed window on the screen (openbox: a tenth of it must
  // stay visible), but a docked launcher slides out until only a strip of its frame shows. While
  // the window manager refuses such a position the window leaves its care and goes on as an
  // override-redirect window, and comes back once it is on the screen again.
  bool FUnmanaged = false;
  bool FLeavingWm = false;
  bool FInTransition = false;  // unmapping and mapping again for that switch
  std::unique_ptr<TBacking> FBacking;
  std::vector<TRect> FExposed;
  std::set<unsigned> FKeysDown;
};
