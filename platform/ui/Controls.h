#pragma once
// The control family: TControl (anything placed on a form), TWinControl (has a window),
// TGraphicControl (windowless, painted on its parent's canvas) and TCustomControl (windowed with
// a canvas). Messages reach a control through WindowProc -> WndProc -> Dispatch (the message
// handlers) -> the DoSomething helper -> the virtual method -> the OnSomething event.
//
// Descendants add message handlers by overriding Dispatch (or WndProc), handling the messages they
// want and calling the inherited Dispatch for everything else.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Classes.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/Windows.h"

// A small set of enumeration values (up to 32 members), in the style of the classic sets.
template <class E>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> l) {
    for (E e : l) FBits |= Bit(e);
  }
  constexpr bool Contains(E e) const { return (FBits & Bit(e)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TSet& Include(E e) {
    FBits |= Bit(e);
    return *this;
  }
  constexpr TSet& Exclude(E e) {
    FBits &= ~Bit(e);
    return *this;
  }
  constexpr TSet operator+(E e) const { return FromBits(FBits | Bit(e)); }
  constexpr TSet operator-(E e) const { return FromBits(FBits & ~Bit(e)); }
  constexpr TSet operator+(TSet o) const { return FromBits(FBits | o.FBits); }
  constexpr TSet operator-(TSet o) const { return FromBits(FBits & ~o.FBits); }
  constexpr TSet operator*(TSet o) const { return FromBits(FBits & o.FBits); }
  TSet& operator<<(E e) { return Include(e); }
  TSet& operator>>(E e) { return Exclude(e); }
  constexpr uint32_t Bits() const { return FBits; }
  static constexpr TSet FromBits(uint32_t b) {
    TSet s;
    s.FBits = b;
    return s;
  }
  friend constexpr bool operator==(TSet a, TSet b) { return a.FBits == b.FBits; }

 private:
  static constexpr uint32_t Bit(E e) { return 1u << static_cast<unsigned>(e); }
  uint32_t FBits = 0;
};

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateFlag>;
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

enum TControlStyleFlag {
  csAcceptsControls,
  csCaptureMouse,
  csDesignInteractive,
  csClickEvents,
  csFramed,
  csSetCaption,
  csOpaque,
  csDoubleClicks,
  csFixedWidth,
  csFixedHeight,
  csNoDesignVisible,
  csReplicatable,
  csNoStdEvents,
  csDisplayDragImage,
  csReflector,
  csActionClient,
  csMenuEvents,
  csNeedsBorderPaint,
  csParentBackground,
};
using TControlStyle = TSet<TControlStyleFlag>;

enum TControlStateFlag {
  csLButtonDown,
  csClicked,
  csPalette,
  csReadingState,
  csAlignmentNeeded,
  csFocusing,
  csCreating,
  csPaintCopy,
  csCustomPaint,
  csDestroyingHandle,
  csDocking,
};
using TControlState = TSet<TControlStateFlag>;

// Cursor ids: 0 and negative values are the standard cursors, positive ones the program's own
// (Screen->Cursors).
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSize = -22;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
// Key is a Unicode code point (control characters for Enter 13, Esc 27, Backspace 8, Ctrl+letter).
using TKeyPressEvent = std::function<void(TObject* Sender, char32_t& Key)>;
using TMouseWheelEvent = std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta,
                                            TPoint MousePos, bool& Handled)>;

TShiftState KeysToShiftState(WORD Keys);
TShiftState KeyDataToShiftState(LPARAM KeyData);
TShiftState GetShiftState();  // from the current key and button state

class TWinControl;
class TCustomForm;
class TWndHookChain;

// Size limits of a control; 0 means no limit.
class TSizeConstraints : public TPersistent {
 public:
  int MinWidth() const { return FMinWidth; }
  int MinHeight() const { return FMinHeight; }
  int MaxWidth() const { return FMaxWidth; }
  int MaxHeight() const { return FMaxHeight; }
  void SetMinWidth(int v);
  void SetMinHeight(int v);
  void SetMaxWidth(int v);
  void SetMaxHeight(int v);
  void Assign(TPersistent* Source) override;
  TNotifyEvent OnChange;

 private:
  void Changed();
  int FMinWidth = 0, FMinHeight = 0, FMaxWidth = 0, FMaxHeight = 0;
};

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  // The class name as the classic framework reports it ("TLtTreeView"); used as window class name.
  virtual std::string ClassName() const;

  // --- geometry (parent client coordinates) ---
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
  void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
  void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
  void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
  void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
  virtual TRect ClientRect();
  int ClientWidth() { return ClientRect().Width(); }
  int ClientHeight() { return ClientRect().Height(); }
  void SetClientWidth(int v) { SetClientSize(v, ClientHeight()); }
  void SetClientHeight(int v) { SetClientSize(ClientWidth(), v); }
  virtual void SetClientSize(int W, int H);
  // Screen position of the client area's top-left corner.
  virtual TPoint ClientOrigin();
  TPoint ClientToScreen(const TPoint& P) { return P + ClientOrigin(); }
  TPoint ScreenToClient(const TPoint& P) { return P - ClientOrigin(); }
  TSizeConstraints* Constraints() { return &FConstraints; }

  // --- tree ---
  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* AParent);

  // --- state ---
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool Value);
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors Value);
  const std::string& Caption() { return GetText(); }
  void SetCaption(std::string_view Value) { SetText(Value); }
  const std::string& Text() { return GetText(); }
  void SetText(std::string_view Value);
  const std::string& Hint() const { return FHint; }
  void SetHint(std::string_view Value) { FHint = Value; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool v) { FShowHint = v; }
  TFont* Font() { return &FFont; }
  void SetFont(TFont* Value) { FFont.Assign(Value); }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
  TControlState ControlState() const { return FControlState; }
  void SetControlState(TControlState Value) { FControlState = Value; }
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  bool MouseCapture();
  void SetMouseCapture(bool Value);
  // Whether this control and all its parents are visible.
  bool IsVisible();

  // --- messages ---
  LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
  TWndMethod WindowProc;  // the replaceable entry; defaults to the hooks, then WndProc
  // The hooks on this control's messages (WndHook.h); components hook through TWndProcHook.
  TWndHookChain& WindowHooks();
  virtual void WndProc(TMessage& Message);
  virtual void Dispatch(TMessage& Message);
  virtual void DefaultHandler(TMessage& Message);

  // --- painting and order ---
  virtual void Invalidate();
  virtual void Repaint();
  virtual void Update();
  void Refresh() { Repaint(); }
  void BringToFront();
  void SendToBack();
  virtual bool HasParent() const { return FParent != nullptr; }

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnResize;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TMouseWheelEvent OnMouseWheel;

  // Runs the control's click (as a mouse click would).
  virtual void Click();
  virtual void DblClick();

 protected:
  friend class TWinControl;
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
  virtual void Resize();
  virtual const std::string& GetText();
  virtual void SetTextInternal(std::string_view Value);
  virtual void VisibleChanging() {}
  virtual void ConstrainedResize(int& MinWidth, int& MinHeight, int& MaxWidth, int& MaxHeight);
  void ApplyConstraints(int& W, int& H);
  void RequestAlign();
  void InvalidateControl(bool IsVisible, bool IsOpaque);
  virtual void SetZOrder(bool TopMost);
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The anchor base: the bounds and the parent's client size they were last given for.
  void UpdateAnchorRules();

  void DoMouseDown(TMessage& M, TMouseButton Button, TShiftState Shift);
  void DoMouseUp(TMessage& M, TMouseButton Button);

  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TWinControl* FParent = nullptr;
  bool FVisible = true;
  bool FEnabled = true;
  TAlign FAlign = alNone;
  TAnchors FAnchors{akLeft, akTop};
  TRect FAnchorBase;
  TSize FAnchorParent;
  bool FAnchorValid = false;
  std::string FText;
  std::string FHint;
  bool FShowHint = false;
  TFont FFont;
  bool FParentFont = true;
  TColor FColor = clWindow;
  bool FParentColor = false;
  TControlStyle FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  TControlState FControlState;
  TCursor FCursor = crDefault;
  TSizeConstraints FConstraints;
  bool FFontChanging = false;
  std::unique_ptr<TWndHookChain> FWindowHooks;

 private:
  // Message handlers behind Dispatch; descendants change them by handling the message first.
  void CMCursorChanged(TMessage& Message);
  void WMLButtonDown(TMessage& Message);
  void WMLButtonDblClk(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void ButtonDown(TMessage& Message, TMouseButton Button, TShiftState Shift);
  void ButtonUp(TMessage& Message, TMouseButton Button);
  void WMMouseMove(TMessage& Message);
  void WMCancelMode(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMMouseWheel(TMessage& Message);
  void CMVisibleChanged(TMessage& Message);
  void CMParentFontChanged(TMessage& Message);
  void CMParentColorChanged(TMessage& Message);
};

struct TCreateParams {
  std::string Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;
  void* Param = nullptr;
  WNDCLASS WindowClass;
  std::string WinClassName;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  HWND Handle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  void HandleNeeded();
  void RecreateWnd();
  // The window's own procedure behind the control (DefWindowProc, or a class-specific default).
  WNDPROC DefWndProc() const { return FDefWndProc; }

  int ControlCount() const { return static_cast<int>(FControls.size() + FWinControls.size()); }
  // Windowless controls first (back to front), then windowed ones (back to front).
  TControl* Controls(int Index) const;
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  bool ContainsControl(TControl* Control);
  // The child control at a point of the client area, the topmost first (windowless ones only,
  // unless AllowWinControls).
  TControl* ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls = false);
  void Broadcast(TMessage& Message);

  void DisableAlign() { ++FAlignLevel; }
  void EnableAlign();
  void Realign();
  virtual void AdjustClientRect(TRect& Rect);
  TRect ClientRect() override;
  TPoint ClientOrigin() override;
  void SetClientSize(int W, int H) override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void SetParent(TWinControl* AParent) override;
  void SetEnabled(bool Value) override;

  bool Focused();
  virtual bool CanFocus();
  virtual void SetFocus();
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool v) { FTabStop = v; }
  int TabOrder() const;
  void SetTabOrder(int v);
  // The next control in tab order after CurControl (nullptr: from the start).
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                               bool CheckParent);
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
  bool Showing() const { return FShowing; }
  bool DoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool v) { FDoubleBuffered = v; }
  TBrush* Brush() { return &FBrush; }

  void Invalidate() override;
  void Repaint() override;
  void Update() override;
  // Paints the windowless children onto DC (parent client coordinates), from First on.
  void PaintControls(HDC DC, TControl* First);

  void WndProc(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;

  // The control that owns a window of this framework (nullptr for other windows).
  static TWinControl* FindControl(HWND Wnd);

 protected:
  friend class TControl;
  virtual void CreateParams(TCreateParams& Params);
  virtual void CreateWnd();
  virtual void CreateHandle();
  virtual void DestroyWnd();
  virtual void DestroyHandle();
  virtual void CreateWindowHandle(const TCreateParams& Params);
  virtual void AlignControls(TControl* AControl, TRect& Rect);
  void AlignControl(TControl* AControl);
  virtual void PaintWindow(HDC DC);
  void PaintHandler(TMessage& Message);
  virtual void KeyDown(WORD& Key, TShiftState Shift);
  virtual void KeyUp(WORD& Key, TShiftState Shift);
  virtual void KeyPress(char32_t& Key);
  bool DoKeyDown(TMessage& Message);
  bool DoKeyUp(TMessage& Message);
  bool DoKeyPress(TMessage& Message);
  bool PreviewedByForm(TMessage& Message, bool (TCustomForm::*Handler)(TMessage&));
  virtual void DoEnter();
  virtual void DoExit();
  void UpdateShowing();
  void UpdateBounds();
  void SetZOrder(bool TopMost) override;
  void SetTextInternal(std::string_view Value) override;
  const std::string& GetText() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Called with the window's messages (through its window procedure).
  void MainWndProc(TMessage& Message);
  void ReleaseChildCanvases();
  virtual void ReleaseCanvas() {}

  HWND FHandle = nullptr;
  WNDPROC FDefWndProc = nullptr;
  std::vector<TControl*> FControls;
  std::vector<TWinControl*> FWinControls;
  std::vector<TWinControl*> FTabList;
  int FAlignLevel = 0;
  bool FAligning = false;
  bool FTabStop = false;
  bool FShowing = false;
  bool FDoubleBuffered = false;
  bool FDestroyingHandle = false;
  bool FInPaint = false;
  TBrush FBrush;
  TSize FLastClientSize;

 private:
  static LRESULT InitWndProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT StdWndProc(HWND, UINT, WPARAM, LPARAM);
  void DoAlign(TAlign AAlign, TRect& Rect, TControl* AControl);
  void AnchorControls();
  bool RouteMouseToChild(TMessage& Message);
  void PaintDoubleBuffered();

  // Message handlers behind Dispatch; descendants change them by handling the message first.
  void WMPaint(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMSize(TMessage& Message);
  void WMMove(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void WMKeyDown(TMessage& Message);
  void WMKeyUp(TMessage& Message);
  void WMChar(TMessage& Message);
  void CNKeyDown(TMessage& Message);
  void CNChar(TMessage& Message);
  void CMChildKey(TMessage& Message);
  void WMMouseWheel(TMessage& Message);
  void WMSetCursor(TMessage& Message);
  void WMNCDestroy(TMessage& Message);
  void CMShowingChanged(TMessage& Message);
  void CMVisibleChanged(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMColorChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
};

class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  // The canvas to draw on: during Paint it draws on the parent's paint surface, clipped to the
  // control; outside painting it draws straight into the window's pixels.
  TCanvas* Canvas();
  void Dispatch(TMessage& Message) override;

 protected:
  virtual void Paint() {}
  void ReleaseCanvas();
  friend class TWinControl;

  std::unique_ptr<TCanvas> FCanvas;
  bool FPainting = false;
};

// Paints through a control's own canvas on DC's surface: the canvas keeps its pen, brush and font
// between paints and lets go of the surface afterwards, also when Paint throws.
void LtPaintThroughCanvas(TCanvas& Canvas, HDC DC, bool& Painting,
                          const std::function<void()>& Paint);

class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  TCanvas* Canvas();

 protected:
  virtual void Paint() {}
  void PaintWindow(HDC DC) override;
  void ReleaseCanvas() override;

  std::unique_ptr<TCanvas> FCanvas;
  bool FPainting = false;
};

// The form a control sits on (nullptr when none).
TCustomForm* GetParentForm(TControl* Control);
// The control under a screen point, windowless ones included.
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled);
TWinControl* FindControl(HWND Wnd);
// The windowed control that has the mouse captured, or the windowless one that has it through its
// parent (nullptr when none).
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);

// Exceptions raised inside a control's message handling go here (the application installs its
// standard error box; the default rethrows).
using LtExceptionHandler = std::function<void(TObject* Sender)>;
void LtSetExceptionHandler(LtExceptionHandler Handler);
void LtHandleException(TObject* Sender);

// Resolves a cursor id to a cursor object (the screen's table installs itself here).
using LtCursorResolver = std::function<HCURSOR(TCursor)>;
void LtSetCursorResolver(LtCursorResolver Resolver);
