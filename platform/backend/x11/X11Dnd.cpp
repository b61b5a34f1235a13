/*
 * Receives XDND drops of files. The constructor interns the protocol's atoms once, MakeAware
 * advertises version 5 on a window, and HandleClientMessage drives one drag at a time through
 * enter, position, leave and drop. XdndEnter records the source window and whether it offers
 * text/uri-list, and later messages naming any other source are ignored. Each position asks the
 * sink whether the point takes files and answers with XdndStatus. A drop fetches the list through
 * the clipboard only if the last status accepted, sends XdndFinished, clears the state, and only
 * then hands the URIs to the sink.
 */
#include "platform/backend/x11/X11Dnd.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/backend/x11/X11Clipboard.h"
#include "platform/ui/Backend.h"

namespace {
constexpr long kXdndVersion = 5;
}

TX11Dnd::TX11Dnd(TX11Display& display, TX11Clipboard& clipboard)
    : FDisplay(display), FClipboard(clipboard) {
  FXdndAware = display.InternAtom("XdndAware");
  FXdndEnter = display.InternAtom("XdndEnter");
  FXdndPosition = display.InternAtom("XdndPosition");
  FXdndStatus = display.InternAtom("XdndStatus");
  FXdndLeave = display.InternAtom("XdndLeave");
  FXdndDrop = display.InternAtom("XdndDrop");
  FXdndFinished = display.InternAtom("XdndFinished");
  FXdndSelection = display.InternAtom("XdndSelection");
  FXdndTypeList = display.InternAtom("XdndTypeList");
  FXdndActionCopy = display.InternAtom("XdndActionCopy");
  FUriList = display.InternAtom("text/uri-list");
}

void TX11Dnd::MakeAware(XId window) {
  // Format-32 property data is passed as an array of longs, so the version goes into an Atom-sized
  // variable and is written as a single ATOM item.
  Atom version = kXdndVersion;
  XChangeProperty(FDisplay.Dpy(), window, FXdndAware, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&version), 1);
}

void TX11Dnd::Reset() {
  // With FSource at 0, every message except a new XdndEnter is turned away by the stray check in
  // HandleClientMessage.
  FSource = 0;
  FOffersUris = false;
  FAccepted = false;
}

void TX11Dnd::SendToSource(XId type, XId target, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.display = FDisplay.Dpy();
  e.xclient.window = FSource;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  // The first long names the sending window, which for us is the drop target; the other four carry
  // the fields of each message type.
  e.xclient.data.l[0] = static_cast<long>(target);
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  // The source may be gone already (a cancelled drag): that must not end our program.
  TX11ErrorTrap trap(FDisplay.Dpy());
  XSendEvent(FDisplay.Dpy(), FSource, False, NoEventMask, &e);
  trap.Check();
}

void TX11Dnd::HandleClientMessage(XId window, XEvent& event, ILtBackendSink* sink) {
  const XClientMessageEvent& m = event.xclient;
  // Only format-32 messages can carry a window id in l[0], so 8- and 16-bit client messages are
  // never Xdnd messages here.
  if (m.format != 32) return;
  const XId type = m.message_type;
  const XId source = static_cast<XId>(m.data.l[0]);

  if (type == FXdndEnter) {
    Reset();
    FSource = source;
    // The types come in the message or, when there are more than three, in a property of the
    // source. text/uri-list counts wherever it stands in the list.
    if (m.data.l[1] & 1) {
      Atom actual = 0;
      int format = 0;
      unsigned long n = 0, after = 0;
      unsigned char* p = nullptr;
      TX11ErrorTrap trap(FDisplay.Dpy());
      // The source may already be gone, hence the trap; a failed or mistyped read leaves
      // FOffersUris false, so the drag is refused at each position.
      if (XGetWindowProperty(FDisplay.Dpy(), source, FXdndTypeList, 0, 4096, False, XA_ATOM,
                             &actual, &format, &n, &after, &p) == Success &&
          p && format == 32) {
        const Atom* types = reinterpret_cast<const Atom*>(p);
        for (unsigned long i = 0; i < n; ++i)
          if (types[i] == FUriList) FOffersUris = true;
      }
      if (p) XFree(p);
      trap.Check();
    } else {
      // Without the flag, up to three types sit in l[2..4]; unused slots hold 0 and never match.
      for (int i = 2; i < 5; ++i)
        if (static_cast<XId>(m.data.l[i]) == FUriList) FOffersUris = true;
    }
    return;
  }
  if (source != FSource || !FSource) return;  // a stray message of another drag

  if (type == FXdndPosition) {
    const long xy = m.data.l[2];
    // X is packed in the high 16 bits and Y in the low 16 bits, so 0x012C00C8 gives the point
    // (300, 200).
    FPoint = TPoint{static_cast<int>((xy >> 16) & 0xFFFF), static_cast<int>(xy & 0xFFFF)};
    FDisplay.NoteEventTime(static_cast<unsigned long>(m.data.l[3]));
    // The drop is accepted only when the drag offers text/uri-list and the sink takes files at
    // this point; a null sink always refuses.
    FAccepted = FOffersUris && sink && sink->DropQuery(FPoint);
    // Bit 1 asks for a position message on every move: the answer depends on the window under
    // the pointer, not on one rectangle.
    SendToSource(FXdndStatus, window, (FAccepted ? 1 : 0) | 2, 0, 0,
                 FAccepted ? static_cast<long>(FXdndActionCopy) : 0);
    // Flushing sends the status at once instead of leaving it in Xlib's output buffer until the
    // queue is next flushed.
    XFlush(FDisplay.Dpy());
    return;
  }
  if (type == FXdndLeave) {
    Reset();
    return;
  }
  if (type == FXdndDrop) {
    std::string uris;
    XId got = 0;
    // The selection is converted only after an accepting status; l[2] is the drop's timestamp, and
    // the wait is bounded by kFetchTimeoutMs.
    const bool ok =
        FAccepted && FClipboard.ConvertSelection(FXdndSelection, FUriList,
                                                 static_cast<unsigned long>(m.data.l[2]), uris, got,
                                                 kFetchTimeoutMs);
    // XdndFinished goes back even when the fetch fails, with bit 0 clear and no action, so the
    // source can end the drag.
    SendToSource(FXdndFinished, window, ok ? 1 : 0, ok ? static_cast<long>(FXdndActionCopy) : 0, 0,
                 0);
    XFlush(FDisplay.Dpy());
    // The point is copied before Reset clears the state, and the sink is called last, so a handler
    // that starts anything new finds no drag left in progress.
    const TPoint at = FPoint;
    Reset();
    if (ok && sink) sink->FilesDropped(at, uris);
  }
}
