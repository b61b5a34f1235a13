#pragma once
// The receiving side of XDND (version 5): files dragged from a file manager onto our windows.
// Every surface says it is XdndAware; each XdndPosition is answered with an XdndStatus whose
// accept flag tells the source (and so the pointer) whether the window under the point takes
// files; on XdndDrop the text/uri-list is fetched from XdndSelection, XdndFinished goes back, and
// the list is handed to the window system, which delivers it from its message loop.
//
// The fetch is a bounded wait, taking only the selection's answer from the queue: an XdndLeave
// that a compositor's Wayland bridge sends right behind the drop stays queued and finds the drop
// already done, so it cannot cancel it.
#include <string>

#include "platform/backend/x11/X11Display.h"
#include "platform/gfx/Types.h"

class ILtBackendSink;
class TX11Clipboard;

class TX11Dnd {
 public:
  // Selection requests go out through the clipboard's window (its INCR handling included).
  TX11Dnd(TX11Display& display, TX11Clipboard& clipboard);

  // Marks one of our windows as a drop target.
  void MakeAware(XId window);
  // Handles the Xdnd client messages sent to `window`; others are left alone.
  void HandleClientMessage(XId window, _XEvent& event, ILtBackendSink* sink);

  // How long a drop waits for the source's data before it gives up.
  static constexpr int kFetchTimeoutMs = 3000;

 private:
  void Reset();
  void SendToSource(XId type, XId target, long l1, long l2, long l3, long l4);

  TX11Display& FDisplay;
  TX11Clipboard& FClipboard;
  XId FXdndAware, FXdndEnter, FXdndPosition, FXdndStatus, FXdndLeave, FXdndDrop, FXdndFinished,
      FXdndSelection, FXdndTypeList, FXdndActionCopy, FUriList;
  XId FSource = 0;  // the window of the drag in progress (0: none)
  bool FOffersUris = false;
  bool FAccepted = false;  // what the last XdndStatus said
  TPoint FPoint;           // where the pointer was at the last XdndPosition (screen)
};
