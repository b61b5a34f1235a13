/*
 * Marks windows as drop targets through the WS_EX_ACCEPTFILES style, finds the target under a
 * screen point by climbing from child to parent, and hands it a parsed uri-list as a WM_DROPFILES
 * whose WParam points at a local TLtDropFiles. TLtFileDropTarget hooks a control's window
 * procedure to pass that structure to a callback.
 */
#include "platform/ui/DragDrop.h"

void DragAcceptFiles(HWND Wnd, bool Accept) {
  if (!IsWindow(Wnd)) return;
  const LONG_PTR ex = GetWindowLong(Wnd, GWL_EXSTYLE);
  SetWindowLong(Wnd, GWL_EXSTYLE,
                Accept ? ex | WS_EX_ACCEPTFILES : ex & ~LONG_PTR(WS_EX_ACCEPTFILES));
}

HWND LtDropTargetAt(TPoint Screen) {
  HWND w = WindowFromPoint(Screen);
  while (w && !(GetWindowLong(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES))
    w = (GetWindowLong(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : nullptr;
  if (!w || !IsWindowEnabled(w) || !IsWindowEnabled(GetAncestor(w, GA_ROOT))) return nullptr;
  return w;
}

bool LtDeliverDrop(TPoint Screen, std::string_view UriList) {
  HWND target = LtDropTargetAt(Screen);
  if (!target) return false;
  TLtUriList list = LtParseUriList(UriList, LtThisHostName());
  TLtDropFiles drop;
  drop.Files = std::move(list.Paths);
  drop.Refused = std::move(list.Refused);
  drop.Point = Screen;
  // The parsed point is in screen coordinates, but receivers get it relative to the target's
  // client area.
  ScreenToClient(target, &drop.Point);
  SendMessage(target, WM_DROPFILES, reinterpret_cast<WPARAM>(&drop), 0);
  return true;
}

TLtFileDropTarget::TLtFileDropTarget(TComponent* AOwner, TWinControl* Control, TDropEvent OnDrop)
    : TComponent(AOwner), FOnDrop(std::move(OnDrop)) {
  FHook.Hook(Control, [this](TMessage& Message, const TWndMethod& Next) {
    if (Message.Msg != WM_DROPFILES) {
      Next(Message);
      return;
    }
    // Every other message goes on down the hook chain; WM_DROPFILES stops here, and a null WParam
    // is ignored.
    if (FOnDrop && Message.WParam) FOnDrop(*reinterpret_cast<const TLtDropFiles*>(Message.WParam));
  });
  DragAcceptFiles(Control->Handle(), true);
}

TLtFileDropTarget::~TLtFileDropTarget() {
  // Only a control that still has a window is touched, so teardown never creates a handle just to
  // clear the style.
  if (auto* control = dynamic_cast<TWinControl*>(FHook.Control()))
    if (control->HandleAllocated()) DragAcceptFiles(control->Handle(), false);
}
