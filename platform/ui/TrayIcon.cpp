/*
 * Puts the component's icon into a notification area, preferring a StatusNotifierItem on the
 * session bus and otherwise registering an XEmbed icon through Shell_NotifyIcon, keyed by the
 * component's hidden window and id 1. UpdateIcon is the single path for showing: it first creates
 * or refreshes the StatusNotifierItem, and only while no host shows that does it add or modify the
 * window's icon, with FShown recording whether that icon is registered. Tray mouse messages reach
 * WndProc as WM_TRAYNOTIFY, while callbacks from the bus are queued by Defer and run one per
 * posted WM_TRAYDEFERRED message. Minimising the application hides the main form only while
 * MinimizeToTray is set, the icon is visible and it is docked.
 */
#include "platform/ui/TrayIcon.h"

#include <cstring>

#include "platform/base/SysUtils.h"
#include "platform/os/StatusNotifier.h"
#include "platform/ui/WindowSystem.h"

namespace {

// The tip field holds 127 bytes; a cut must not split a UTF-8 character.
void CopyTip(char (&Dest)[128], const std::string& Tip) {
  // n is capped at 127 and then moved back while the byte at n is a UTF-8 continuation byte
  // (10xxxxxx). For example, if a three-byte character starts at 126, n moves from 127 back to 126
  // and only 126 bytes are copied. When the whole tip fits, no step back is taken.
  size_t n = std::min(Tip.size(), sizeof(Dest) - 1);
  while (n > 0 && n < Tip.size() && (static_cast<unsigned char>(Tip[n]) & 0xC0) == 0x80) --n;
  std::memcpy(Dest, Tip.data(), n);
  Dest[n] = '\0';
}

TMouseButton ButtonOf(UINT Msg) {
  // Any other message, including left-button ones, counts as the left button.
  if (Msg == WM_RBUTTONDOWN || Msg == WM_RBUTTONUP) return mbRight;
  if (Msg == WM_MBUTTONDOWN || Msg == WM_MBUTTONUP) return mbMiddle;
  return mbLeft;
}

}  // namespace

TTrayIcon::TTrayIcon(TComponent* AOwner) : TComponent(AOwner) {
  // The window receives both the tray's WM_TRAYNOTIFY and the WM_TRAYDEFERRED messages; any change
  // to FIcon re-runs UpdateIcon.
  FWindow = AllocateHWnd([this](TMessage& M) { WndProc(M); });
  FIcon.OnChange = [this](TObject*) { UpdateIcon(); };
  FAppEvents = new TApplicationEvents(this);
  FAppEvents->OnMinimize = [this](TObject*) { ApplicationMinimized(); };
}

TTrayIcon::~TTrayIcon() {
  // The XEmbed icon is removed while FWindow still exists, because Shell_NotifyIcon refuses a
  // window that is no longer alive.
  RemoveIcon();
  FStatusNotifier.reset();
  DeallocateHWnd(FWindow);
}

void TTrayIcon::SetHint(std::string_view Value) {
  // UpdateIcon does nothing while the icon is hidden, so a new hint set then takes effect at the
  // next show.
  if (FHint == Value) return;
  FHint = Value;
  UpdateIcon();
}

void TTrayIcon::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  if (FVisible) {
    UpdateIcon();
  } else {
    RemoveIcon();
    // Hosts keep a passive item out of sight; the registration stays for the next show.
    if (FStatusNotifier) FStatusNotifier->SetPassive(true);
  }
}

bool TTrayIcon::Docked() const {
  return (FStatusNotifier && FStatusNotifier->Shown()) || (FShown && LtTrayAvailable());
}

TIcon* TTrayIcon::ShownIcon() {
  // Falls back from the component's icon to the application's, and then to the built-in
  // application icon, which LtSystemIcon caches and never frees.
  return !FIcon.Empty()                  ? &FIcon
         : !Application->Icon()->Empty() ? Application->Icon()
                                         : LoadIcon(nullptr, IDI_APPLICATION);
}

void TTrayIcon::UpdateIcon() {
  if (!FVisible) return;
  UpdateStatusNotifier();
  if (FStatusNotifier && FStatusNotifier->Shown()) {
    RemoveIcon();  // one icon on the desktop, not two
    return;
  }
  NOTIFYICONDATA data;
  data.hWnd = FWindow;
  // With the uID fixed at 1, each component has one XEmbed icon, and RemoveIcon deletes it with
  // the same key.
  data.uID = 1;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = WM_TRAYNOTIFY;
  data.hIcon = ShownIcon();
  CopyTip(data.szTip, TipText());
  // Without a notification area the call reports failure, but the icon is kept and appears
  // when one starts: the icon counts as shown either way.
  Shell_NotifyIcon(FShown ? NIM_MODIFY : NIM_ADD, &data);
  FShown = true;
}

std::string TTrayIcon::TipText() const {
  return FHint.empty() ? Application->Title() : FHint;
}

void TTrayIcon::RemoveIcon() {
  if (!FShown) return;
  NOTIFYICONDATA data;
  data.hWnd = FWindow;
  data.uID = 1;
  Shell_NotifyIcon(NIM_DELETE, &data);
  FShown = false;
}

void TTrayIcon::UpdateStatusNotifier() {
  // Creation is attempted only once: if Create returns null, the XEmbed path is used for the rest
  // of the component's life.
  if (!FStatusNotifierTried) {
    FStatusNotifierTried = true;
    FStatusNotifier = TLtStatusNotifierItem::Create(FMenu);  // none without a session bus
    if (FStatusNotifier) {
      // When a host appears or goes away, UpdateIcon moves the icon between the two kinds of
      // notification area.
      FStatusNotifier->OnShownChanged = [this] {
        if (FVisible) UpdateIcon();
      };
      FStatusNotifier->OnRequest = [this](TLtSniRequest Request, int X, int Y) {
        Defer([this, Request, X, Y] { StatusNotifierRequest(Request, X, Y); });
      };
      FStatusNotifier->OnMenuClicked = [this](int Id) {
        Defer([this, Id] {
          // The item is looked up by id only when the deferred action runs; a missing item or an
          // empty OnClick does nothing, and the handler runs from a copy.
          TLtTrayMenuItem* item = FMenu.Find(Id);
          std::function<void()> click = item ? item->OnClick : nullptr;
          if (click) click();
        });
      };
    }
  }
  if (!FStatusNotifier) return;
  std::vector<TLtSniPixmap> pixmaps;
  TIcon* icon = ShownIcon();
  // Every image of the shown icon is sent, one pixmap each.
  for (int i = 0; i < icon->ImageCount(); ++i) pixmaps.push_back(LtSniPixmap(*icon->ImageAt(i)));
  FStatusNotifier->SetIcon(std::move(pixmaps));
  FStatusNotifier->SetTitle(Application->Title().empty() ? TipText() : Application->Title());
  FStatusNotifier->SetToolTip(TipText());
  // Clears the passive state that SetVisible(false) set, so the item shows again.
  FStatusNotifier->SetPassive(false);
}

void TTrayIcon::StatusNotifierRequest(TLtSniRequest Request, int X, int Y) {
  switch (Request) {
    case TLtSniRequest::Activate:
      // A primary activation is reported as a double click; a context-menu request becomes a
      // right-button press and a secondary activation a middle-button press, both at the host's
      // point.
      if (OnDblClick) OnDblClick(this);
      break;
    case TLtSniRequest::ContextMenu:
    case TLtSniRequest::SecondaryActivate:
      if (OnMouseDown)
        OnMouseDown(this, Request == TLtSniRequest::ContextMenu ? mbRight : mbMiddle,
                    GetShiftState(), X, Y);
      break;
    case TLtSniRequest::Scroll:
      break;  // the icon has no scroll event
  }
}

void TTrayIcon::Defer(std::function<void()> Action) {
  FDeferred.push_back(std::move(Action));
  // One message is posted per queued action, and WndProc runs one action per message in the order
  // queued; a message that finds the queue empty is ignored.
  PostMessage(FWindow, WM_TRAYDEFERRED, 0, 0);
}

void TTrayIcon::WndProc(TMessage& M) {
  if (M.Msg == WM_TRAYDEFERRED) {
    if (FDeferred.empty()) return;
    // The action is taken off the queue before it runs, because the component may no longer exist
    // once it returns.
    std::function<void()> action = std::move(FDeferred.front());
    FDeferred.pop_front();
    action();  // may free this component: nothing after it
    return;
  }
  if (M.Msg != WM_TRAYNOTIFY) {
    M.Result = DefWindowProc(FWindow, M.Msg, M.WParam, M.LParam);
    return;
  }
  // LParam carries the mouse message; the point is the cursor position when the message is
  // handled, not when the click happened.
  UINT mouse = static_cast<UINT>(M.LParam);
  TPoint at;
  GetCursorPos(&at);
  switch (mouse) {
    case WM_MOUSEMOVE:
      // Notification areas here leave the tip to the icon's program.
      Application->ShowHintAt(at, TipText());
      break;
    case WM_LBUTTONDBLCLK:
      Application->CancelHint();
      if (OnDblClick) OnDblClick(this);
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      Application->CancelHint();
      if (OnMouseDown) OnMouseDown(this, ButtonOf(mouse), GetShiftState(), at.X, at.Y);
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      if (OnMouseUp) OnMouseUp(this, ButtonOf(mouse), GetShiftState(), at.X, at.Y);
      break;
    default:
      break;
  }
}

void TTrayIcon::ApplicationMinimized() {
  // Docked() must be true, so with no notification area showing the icon the window minimises
  // normally.
  if (!FMinimizeToTray || !FVisible || !Docked()) return;
  TCustomForm* main = Application->MainForm();
  if (main) main->Hide();
  if (OnMinimizeToTray) OnMinimizeToTray(this);
}

void LtShowFromTray(TCustomForm* Form) {
  if (!Form) return;
  // The application is restored first, then a minimised form is set back to normal before it is
  // shown and brought to the front.
  Application->Restore();
  if (Form->WindowState() == wsMinimized) Form->SetWindowState(wsNormal);
  Form->Show();
  Application->BringToFront();
}
