#pragma once
// Files dropped onto a window from a file manager. A window that wants them says so with
// DragAcceptFiles; a drop anywhere over it (or over one of its children that does not take
// drops itself) reaches it as WM_DROPFILES, sent from the message loop like input, with the
// local paths in UTF-8 bytes as the desktop gave them, the entries that could not be taken, and
// the point of the drop. Each backend turns its own drag-and-drop protocol into the two calls of
// ILtBackendSink: DropQuery while the pointer moves, FilesDropped at the drop.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/UriList.h"
#include "platform/ui/Windows.h"
#include "platform/ui/WndHook.h"

// The extended style a window that takes dropped files carries.
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
// WParam: a TLtDropFiles*, valid while the message is handled. The result is ignored.
constexpr UINT WM_DROPFILES = 0x0233;

struct TLtDropFiles {
  std::vector<std::string> Files;      // local paths, in the order the desktop gave them
  std::vector<TLtUriRefusal> Refused;  // entries that name no local file
  TPoint Point;                        // the drop point, in the receiving window's client area
};

// Lets a window take dropped files, or stops it.
void DragAcceptFiles(HWND Wnd, bool Accept);

// The window that would take files dropped at this screen point: the window under it or its
// nearest ancestor that accepts files, unless that window or its top-level window is disabled
// (a modal dialog is open). nullptr when a drop there would go nowhere.
HWND LtDropTargetAt(TPoint Screen);

// Parses the desktop's uri-list and sends WM_DROPFILES to the window at Screen. Returns whether
// a window took it. The message loop calls this for a drop the backend reported.
bool LtDeliverDrop(TPoint Screen, std::string_view UriList);

// A windowed control that takes dropped files, for as long as this component lives (its owner
// frees it): the control's window accepts files, and each drop reaches OnDrop.
class TLtFileDropTarget : public TComponent {
 public:
  using TDropEvent = std::function<void(const TLtDropFiles& Drop)>;
  TLtFileDropTarget(TComponent* AOwner, TWinControl* Control, TDropEvent OnDrop);
  ~TLtFileDropTarget() override;

 private:
  TWndProcHook FHook;
  TDropEvent FOnDrop;
};
