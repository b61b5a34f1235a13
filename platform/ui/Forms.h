#pragma once
// Forms, the application object with its hidden window and message loop, the screen, and
// application-wide event hooks.

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter,
};
enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = IDOK;
constexpr TModalResult mrCancel = IDCANCEL;
constexpr TModalResult mrAbort = IDABORT;
constexpr TModalResult mrRetry = IDRETRY;
constexpr TModalResult mrIgnore = IDIGNORE;
constexpr TModalResult mrYes = IDYES;
constexpr TModalResult mrNo = IDNO;
constexpr TModalResult mrAll = 8;

class TCustomForm : public TWinControl {
 public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;

  // Runs OnCreate; call once the form is fully built (Application->CreateForm does it).
  virtual void AfterConstruction();
  // Runs OnDestroy (once) and deletes the form.
  void Free();
  // Frees the form after the message that is being handled (safe from its own handlers).
  void Release();

  void Show();
  void Hide() { SetVisible(false); }
  void Close();
  TModalResult ShowModal();
  bool CloseQuery();
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  bool Modal() const { return FModal; }

  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons Value);
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle Value);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  TWindowState WindowState();
  void SetWindowState(TWindowState Value);
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool Value) { FKeyPreview = Value; }
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* Control);
  // The program's icon on the desktop (taskbar, window list, notification area); changes to it
  // reach the desktop at once.
  TIcon* Icon() { return &FIcon; }
  bool Active() const { return FActive; }

  // Focus management used by the controls.
  void FocusControl(TWinControl* Control);
  bool SetFocusedControl(TWinControl* Control);
  void ControlDestroying(TWinControl* Control);
  // A windowed control is being freed: forget it wherever this form remembers it, whatever
  // parent it had (or no longer has) at that moment.
  void ForgetControl(TWinControl* Control);
  void SetFocus() override;
  bool CanFocus() override { return Visible() && Enabled(); }

  bool DoKeyDown(TMessage& M) { return TWinControl::DoKeyDown(M); }
  bool DoKeyUp(TMessage& M) { return TWinControl::DoKeyUp(M); }
  bool DoKeyPress(TMessage& M) { return TWinControl::DoKeyPress(M); }

  void Dispatch(TMessage& Message) override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void PaintWindow(HDC DC) override;
  virtual void Paint();
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& Action);
  virtual void Activate();
  virtual void Deactivate();
  void ShowingChanged();
  void ApplyPosition();
  void SetWindowFocus();

  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TFormStyle FFormStyle = fsNormal;
  TPosition FPosition = poDesigned;
  TWindowState FWindowState = wsNormal;
  bool FKeyPreview = false;
  TWinControl* FActiveControl = nullptr;
  TWinControl* FFocusedControl = nullptr;
  TIcon FIcon;
  TModalResult FModalResult = mrNone;
  bool FModal = false;
  bool FActive = false;
  bool FShownOnce = false;
  bool FDestroyed = false;
  bool FCreated = false;
  std::unique_ptr<TCanvas> FCanvas;
  bool FPainting = false;

 public:
  TCanvas* Canvas();
};

class TForm : public TCustomForm {
 public:
  using TCustomForm::TCustomForm;
};

using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
using TMessageEvent = std::function<void(MSG& Msg, bool& Handled)>;
using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;

class TApplicationEvents;
class THintWindow;

class TApplication : public TComponent {
 public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  // Gives the program its compiled-in icon ("MAINICON") unless one was set already.
  void Initialize();
  // Creates a form of type T owned by the application, runs its OnCreate and makes the first
  // one created the main form.
  template <class T>
  T* CreateForm(T** Reference = nullptr) {
    T* f = new T(this);
    if (Reference) *Reference = f;
    if (!FMainForm) FMainForm = f;
    f->AfterConstruction();
    return f;
  }
  void Run();
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Resets the terminated state (the main loop can be run again, e.g. by tests).
  void ResetTerminated() { FTerminated = false; }
  void ProcessMessages();
  void HandleMessage();
  // One retrieved message through the application's hooks; false when there was none.
  bool ProcessMessage(MSG& Msg);

  HWND Handle();
  TCustomForm* MainForm() const { return FMainForm; }
  void SetMainForm(TCustomForm* Form) { FMainForm = Form; }
  const std::string& Title() const { return FTitle; }
  void SetTitle(std::string_view Value);
  // The program's icon on the desktop (taskbar, window list, notification area); changes to it
  // reach the desktop at once.
  TIcon* Icon() { return &FIcon; }
  bool Active() const { return FActive; }

  void Minimize();
  void Restore();
  void BringToFront();

  // Hints: resting the pointer on a control with ShowHint and a hint shows its short hint below
  // the pointer after HintPause ms, for HintHidePause ms at most; a press, a key or leaving the
  // control hides it.
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  int HintPause() const { return FHintPause; }
  void SetHintPause(int Ms) { FHintPause = Ms; }
  int HintHidePause() const { return FHintHidePause; }
  void SetHintHidePause(int Ms) { FHintHidePause = Ms; }
  // Hides the hint shown and forgets the one waiting.
  void CancelHint();
  // Shows Text as a hint at a screen point once the hint pause has passed (for things that are
  // no control, such as the notification-area icon); hidden like any other hint.
  void ShowHintAt(TPoint Screen, const std::string& Text);
  // The window showing hints (nullptr until the first one).
  THintWindow* HintWindow() const { return FHintWindow; }

  // The standard error box for an exception that escaped an event handler (after OnException).
  void HandleException(TObject* Sender);
  void ShowException(const std::exception& E);
  int MessageBox(const std::string& Text, const std::string& Caption, UINT Flags = MB_OK);

  TIdleEvent OnIdle;
  TMessageEvent OnMessage;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnMinimize;
  TNotifyEvent OnRestore;
  TExceptionEvent OnException;

  // Internal: forms register themselves; application-events components register here.
  void AddForm(TCustomForm* F);
  void RemoveForm(TCustomForm* F);
  const std::vector<TCustomForm*>& Forms() const { return FForms; }
  void AddEvents(TApplicationEvents* E);
  void RemoveEvents(TApplicationEvents* E);
  void DoIdle();
  void TrackMouse(const MSG& Msg);
  TControl* MouseControl() const { return FMouseControl; }
  void ControlDestroyed(TControl* C);

 private:
  bool IsKeyMsg(MSG& Msg);
  void WndProc(TMessage& M);
  void DoActivate(bool Active);
  void HintMouseChanged(TControl* Control);
  void HintTimerExpired(UINT_PTR Id);
  void ShowPendingHint();

  HWND FHandle = nullptr;
  WNDPROC FObjectInstance = nullptr;
  TCustomForm* FMainForm = nullptr;
  std::string FTitle;
  TIcon FIcon;
  bool FTerminated = false;
  bool FActive = false;
  bool FHandlingException = false;
  std::vector<TCustomForm*> FForms;
  std::vector<TApplicationEvents*> FEvents;
  TControl* FMouseControl = nullptr;
  THintWindow* FHintWindow = nullptr;
  TControl* FHintControl = nullptr;  // the control whose hint waits or shows
  std::string FPendingHint;          // a hint not tied to a control (ShowHintAt)
  TPoint FPendingHintPos;
  bool FShowHint = true;
  int FHintPause = 500;
  int FHintHidePause = 2500;
};

class TApplicationEvents : public TComponent {
 public:
  explicit TApplicationEvents(TComponent* AOwner);
  ~TApplicationEvents() override;
  TIdleEvent OnIdle;
  TMessageEvent OnMessage;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnMinimize;
  TNotifyEvent OnRestore;
  TExceptionEvent OnException;
};

// One monitor of the screen; the primary one is number 0.
struct TMonitor {
  int MonitorNum = 0;
  TRect BoundsRect;
  TRect WorkareaRect;  // less the panels along its sides
  bool Primary() const { return MonitorNum == 0; }
};

class TScreen : public TComponent {
 public:
  explicit TScreen(TComponent* AOwner);
  // The monitors, read afresh from the display each time (they come and go).
  int MonitorCount();
  TMonitor Monitors(int Index);  // the primary one for an index out of range
  TMonitor PrimaryMonitor() { return Monitors(0); }
  // The monitor that holds the point (or the nearest), the one a window lies on most.
  TMonitor MonitorFromPoint(TPoint P);
  TMonitor MonitorFromWindow(HWND Wnd);
  int Width();
  int Height();
  TRect DesktopRect();
  int DesktopWidth() { return DesktopRect().Width(); }
  int DesktopHeight() { return DesktopRect().Height(); }
  TRect WorkAreaRect();
  int WorkAreaLeft() { return WorkAreaRect().Left; }
  int WorkAreaTop() { return WorkAreaRect().Top; }
  int WorkAreaWidth() { return WorkAreaRect().Width(); }
  int WorkAreaHeight() { return WorkAreaRect().Height(); }
  int PixelsPerInch() const { return 96; }
  // The cursor table: standard ids (<= 0) map to the system cursors; the program may install its
  // own under positive ids (e.g. Cursors(1) = the hand cursor).
  HCURSOR Cursors(TCursor Index);
  void SetCursors(TCursor Index, HCURSOR Cursor);
  // A cursor for the whole application (crDefault: each control's own).
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  TCustomForm* ActiveForm() const { return FActiveForm; }
  TWinControl* ActiveControl() const { return FActiveControl; }
  int FormCount() const;
  TCustomForm* Forms(int Index) const;
  TFont* MessageFont() { return &FMessageFont; }
  TFont* HintFont() { return &FHintFont; }

  // Internal bookkeeping by the forms.
  void SetActiveForm(TCustomForm* F) { FActiveForm = F; }
  void SetActiveControlInternal(TWinControl* C) { FActiveControl = C; }

 private:
  std::map<TCursor, HCURSOR> FCursors;
  TCursor FCursor = crDefault;
  TCustomForm* FActiveForm = nullptr;
  TWinControl* FActiveControl = nullptr;
  TFont FMessageFont;
  TFont FHintFont;
};

// The global application and screen objects (created on first use; safe in static initialisers).
struct TApplicationRef {
  TApplication* operator->() const;
  operator TApplication*() const;
};
struct TScreenRef {
  TScreen* operator->() const;
  operator TScreen*() const;
};
extern const TApplicationRef Application;
extern const TScreenRef Screen;

// A plain message box with the standard icon for Flags and the buttons it asks for; returns the
// IDOK/IDCANCEL/IDYES/IDNO... of the button chosen (IDCANCEL/IDNO when closed otherwise).
int LtMessageBox(HWND Owner, const std::string& Text, const std::string& Caption, UINT Flags);
