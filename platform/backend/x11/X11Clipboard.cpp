#include "platform/backend/x11/X11Clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/base/SysUtils.h"

std::string X11Latin1ToUtf8(const std::string& s) {
  std::string out;
  for (unsigned char c : s) AppendUtf8(out, c);
  return out;
}

std::string X11Utf8ToLatin1(const std::string& s) {
  std::string out;
  size_t pos = 0;
  while (pos < s.size()) {
    char32_t cp = Utf8Next(s, pos);
    out += cp < 0x100 ? static_cast<char>(cp) : '?';
  }
  return out;
}

namespace {
long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// What we ask of every requestor window of an incremental transfer: its property deletions ask
// for the next piece, its destruction ends the transfer.
constexpr long kRequestorMask = PropertyChangeMask | StructureNotifyMask;
}  // namespace

TX11Clipboard::TX11Clipboard(TX11Display& display, size_t chunkBytes)
    : FDisplay(display), FText(std::make_shared<const std::string>()) {
  Display* dpy = FDisplay.Dpy();
  XSetWindowAttributes a{};
  a.event_mask = PropertyChangeMask;
  FWindow = XCreateWindow(dpy, FDisplay.Root(), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                          CopyFromParent, CWEventMask, &a);
  FDisplay.AddTarget(FWindow, this);
  // One piece goes out in one ChangeProperty request: leave room for the request's own header and
  // stay well below the server's limit, which big-requests servers set very high.
  long words = XExtendedMaxRequestSize(dpy);
  if (!words) words = XMaxRequestSize(dpy);
  size_t maxBytes = static_cast<size_t>(words) * 4;
  size_t limit = (maxBytes > 8192 ? maxBytes - 4096 : maxBytes / 2) / 4;
  FChunk = chunkBytes ? std::min(chunkBytes, limit) : std::min<size_t>(limit, 256 * 1024);
  if (!FChunk) FChunk = 1;
}

TX11Clipboard::~TX11Clipboard() {
  HandOver();
  while (!FTransfers.empty()) DropTransfer(FTransfers.size() - 1, true);
  FDisplay.RemoveTarget(FWindow);
  XDestroyWindow(FDisplay.Dpy(), FWindow);
}

bool TX11Clipboard::SetText(const std::string& utf8) {
  Display* dpy = FDisplay.Dpy();
  ExpireTransfers();
  // Ownership needs a real timestamp: CurrentTime would let a late request from before the copy
  // be answered with the new text.
  unsigned long t = FDisplay.LastEventTime();
  if (!t) t = FDisplay.ServerTime();
  XSetSelectionOwner(dpy, FDisplay.Atoms().CLIPBOARD, FWindow, t);
  FOwned = XGetSelectionOwner(dpy, FDisplay.Atoms().CLIPBOARD) == FWindow;
  if (!FOwned && t == FDisplay.LastEventTime()) {
    // Someone took the clipboard after our last input event (a clipboard manager keeping another
    // program's text, say): a copy made now, not prompted by input, still counts with the
    // server's present time.
    t = FDisplay.ServerTime();
    XSetSelectionOwner(dpy, FDisplay.Atoms().CLIPBOARD, FWindow, t);
    FOwned = XGetSelectionOwner(dpy, FDisplay.Atoms().CLIPBOARD) == FWindow;
  }
  if (FOwned) {
    // Transfers still running keep the text they started with.
    FText = std::make_shared<const std::string>(utf8);
    FOwnedSince = t;
  }
  return FOwned;
}

bool TX11Clipboard::ConvertSelection(XId selection, XId target, unsigned long time,
                                     std::string& data, XId& type, int timeoutMs) {
  Display* dpy = FDisplay.Dpy();
  const TX11Atoms& at = FDisplay.Atoms();
  long long deadline = NowMs() + timeoutMs;
  XDeleteProperty(dpy, FWindow, at._LT_SELECTION);
  if (!time) time = FDisplay.LastEventTime() ? FDisplay.LastEventTime() : CurrentTime;
  XConvertSelection(dpy, selection, target, at._LT_SELECTION, FWindow, time);
  XEvent ev;
  XId win = FWindow;
  if (!FDisplay.WaitFor(
          [win](XEvent& e) { return e.type == SelectionNotify && e.xselection.requestor == win; },
          ev, timeoutMs))
    return false;
  if (ev.xselection.property == None) return false;

  auto readProperty = [&](std::string& out, XId& outType) -> bool {
    Atom actual = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* p = nullptr;
    // Read it whole, deleting it: for INCR the deletion asks the owner for the next piece.
    if (XGetWindowProperty(dpy, FWindow, at._LT_SELECTION, 0, 0x1FFFFFFF, True, AnyPropertyType,
                           &actual, &format, &n, &after, &p) != Success)
      return false;
    outType = actual;
    if (p && format == 8)
      out.assign(reinterpret_cast<char*>(p), n);
    else
      out.clear();
    if (p) XFree(p);
    return actual != None;
  };
  if (!readProperty(data, type)) return false;
  if (type != at.INCR) return true;

  // INCR: the owner sends the text in pieces, each as a new value of the property, and a
  // zero-length piece at the end.
  std::string all, piece;
  for (;;) {
    long long left = deadline - NowMs();
    if (left <= 0) return false;
    if (!FDisplay.WaitFor(
            [win, &at](XEvent& e) {
              return e.type == PropertyNotify && e.xproperty.window == win &&
                     e.xproperty.atom == at._LT_SELECTION && e.xproperty.state == PropertyNewValue;
            },
            ev, static_cast<int>(left)))
      return false;
    XId pieceType = 0;
    if (!readProperty(piece, pieceType)) return false;
    if (piece.empty()) break;
    all += piece;
    type = pieceType;
    // A slow but steady owner may take longer than the first deadline for a big text.
    deadline = std::max(deadline, NowMs() + 500);
  }
  data = std::move(all);
  return true;
}

bool TX11Clipboard::GetText(std::string& utf8, int timeoutMs) {
  Display* dpy = FDisplay.Dpy();
  ExpireTransfers();
  const TX11Atoms& at = FDisplay.Atoms();
  Window owner = XGetSelectionOwner(dpy, at.CLIPBOARD);
  if (owner == None) {
    FOwned = false;
    return false;
  }
  if (owner == FWindow && FOwned) {
    utf8 = *FText;
    return true;
  }
  std::string data;
  XId type = 0;
  if (ConvertSelection(at.CLIPBOARD, at.UTF8_STRING, 0, data, type, timeoutMs) &&
      type == at.UTF8_STRING) {
    utf8 = IsValidUtf8(data) ? data : X11Latin1ToUtf8(data);
    return true;
  }
  if (ConvertSelection(at.CLIPBOARD, XA_STRING, 0, data, type, timeoutMs) && type == XA_STRING) {
    utf8 = X11Latin1ToUtf8(data);
    return true;
  }
  return false;
}

void TX11Clipboard::HandleXEvent(XEvent& e) {
  Display* dpy = FDisplay.Dpy();
  const TX11Atoms& at = FDisplay.Atoms();
  switch (e.type) {
    case SelectionClear:
      if (e.xselectionclear.selection == at.CLIPBOARD) {
        FOwned = false;
        FText = std::make_shared<const std::string>();
      }
      break;
    case PropertyNotify:
      // A requestor took a piece (it deletes the property to ask for the next one).
      if (e.xproperty.state == PropertyDelete) {
        for (size_t i = 0; i < FTransfers.size(); ++i)
          if (FTransfers[i].Requestor == e.xproperty.window &&
              FTransfers[i].Property == e.xproperty.atom && e.xany.serial >= FTransfers[i].Since) {
            SendNextChunk(i);
            break;
          }
      }
      break;
    case DestroyNotify:
      for (size_t i = FTransfers.size(); i-- > 0;)
        if (FTransfers[i].Requestor == e.xdestroywindow.window &&
            e.xany.serial >= FTransfers[i].Since)
          DropTransfer(i, false);
      break;
    case SelectionRequest: {
      const XSelectionRequestEvent& r = e.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.display = dpy;
      reply.xselection.requestor = r.requestor;
      reply.xselection.selection = r.selection;
      reply.xselection.target = r.target;
      reply.xselection.time = r.time;
      reply.xselection.property = None;
      // Clients from before the ICCCM ask without a property: answer in the target's name.
      Atom prop = r.property != None ? r.property : r.target;
      bool current =
          FOwned && r.selection == at.CLIPBOARD && (r.time == CurrentTime || r.time >= FOwnedSince);
      TX11ErrorTrap trap(dpy);  // the requestor may be gone already
      // MULTIPLE names its list of conversions by the property, so it needs one.
      if (current && Answer(r.requestor, r.target, prop, r.property != None))
        reply.xselection.property = prop;
      XSendEvent(dpy, r.requestor, False, NoEventMask, &reply);
      trap.Check();
      break;
    }
    default:
      break;
  }
  // Checked after the event itself, so that a transfer is never dropped while its requestor is
  // taking the piece this event asked for.
  ExpireTransfers();
}

bool TX11Clipboard::Answer(XId requestor, XId target, XId property, bool allowMultiple) {
  Display* dpy = FDisplay.Dpy();
  const TX11Atoms& at = FDisplay.Atoms();
  // Asking again into the property of an unfinished transfer abandons that one: its pieces must
  // not overwrite the new answer.
  for (size_t i = 0; i < FTransfers.size(); ++i)
    if (FTransfers[i].Requestor == requestor && FTransfers[i].Property == property) {
      DropTransfer(i, true);
      break;
    }
  if (target == at.TARGETS) {
    Atom targets[] = {at.TARGETS, at.MULTIPLE, at.UTF8_STRING, at.TEXT, XA_STRING, at.TIMESTAMP};
    XChangeProperty(dpy, requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(targets), 6);
    return true;
  }
  if (target == at.TIMESTAMP) {
    long t = static_cast<long>(FOwnedSince);
    XChangeProperty(dpy, requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&t), 1);
    return true;
  }
  if (target == at.MULTIPLE) return allowMultiple && AnswerMultiple(requestor, property);
  if (target == at.UTF8_STRING || target == at.TEXT)
    return SendData(requestor, property, at.UTF8_STRING, FText);
  if (target == XA_STRING)
    return SendData(requestor, property, XA_STRING,
                    std::make_shared<const std::string>(X11Utf8ToLatin1(*FText)));
  return false;
}

bool TX11Clipboard::AnswerMultiple(XId requestor, XId property) {
  // The property holds (target, property) pairs; a conversion we cannot make is reported by
  // replacing its property with None, and the list is written back before the reply.
  Display* dpy = FDisplay.Dpy();
  Atom actual = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* p = nullptr;
  if (XGetWindowProperty(dpy, requestor, property, 0, 1024, False, AnyPropertyType, &actual,
                         &format, &n, &after, &p) != Success)
    return false;
  std::vector<Atom> pairs;
  if (p && format == 32 && after == 0) {
    const auto* items = reinterpret_cast<const unsigned long*>(p);
    pairs.assign(items, items + n - n % 2);
  }
  if (p) XFree(p);
  if (pairs.empty() || actual == None) return false;
  for (size_t k = 0; k < pairs.size(); k += 2)
    if (pairs[k + 1] == None || !Answer(requestor, pairs[k], pairs[k + 1], false))
      pairs[k + 1] = None;
  XChangeProperty(dpy, requestor, property, actual, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(pairs.data()), static_cast<int>(pairs.size()));
  return true;
}

bool TX11Clipboard::SendData(XId requestor, XId property, XId type,
                             std::shared_ptr<const std::string> data) {
  Display* dpy = FDisplay.Dpy();
  if (data->size() <= FChunk) {
    XChangeProperty(dpy, requestor, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data->data()),
                    static_cast<int>(data->size()));
    return true;
  }
  // Too big for one piece: announce the size with INCR and send a piece each time the requestor
  // deletes the property. Its deletions must be seen from the start, so select before writing.
  TX11ErrorTrap trap(dpy);
  // Events about this window from before (a window of the same id that a client destroyed, and
  // whose last events may still be queued) must not move this transfer.
  unsigned long since = NextRequest(dpy);
  XSelectInput(dpy, requestor, kRequestorMask);
  long size = static_cast<long>(std::min<size_t>(data->size(), 0x7FFFFFFF));
  XChangeProperty(dpy, requestor, property, FDisplay.Atoms().INCR, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&size), 1);
  if (trap.Check()) {
    if (!WatchesWindow(requestor)) {
      XSelectInput(dpy, requestor, requestor == FWindow ? PropertyChangeMask : NoEventMask);
      trap.Check();
    }
    return false;
  }
  TTransfer& t = FTransfers.emplace_back();
  t.Requestor = requestor;
  t.Property = property;
  t.Type = type;
  t.Data = std::move(data);
  t.Since = since;
  t.LastActivity = NowMs();
  FDisplay.AddTarget(requestor, this);
  return true;
}

void TX11Clipboard::SendNextChunk(size_t index) {
  Display* dpy = FDisplay.Dpy();
  TTransfer& t = FTransfers[index];
  size_t n = std::min(FChunk, t.Data->size() - t.Offset);
  TX11ErrorTrap trap(dpy);
  // The last piece is empty: it tells the requestor that the text is complete.
  XChangeProperty(dpy, t.Requestor, t.Property, t.Type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(t.Data->data() + t.Offset),
                  static_cast<int>(n));
  if (trap.Check()) {
    DropTransfer(index, false);  // the requestor is gone
    return;
  }
  if (n == 0) {
    DropTransfer(index, true);
    return;
  }
  t.Offset += n;
  t.LastActivity = NowMs();
}

bool TX11Clipboard::WatchesWindow(XId window) const {
  for (const auto& t : FTransfers)
    if (t.Requestor == window) return true;
  return false;
}

void TX11Clipboard::DropTransfer(size_t index, bool windowAlive) {
  XId w = FTransfers[index].Requestor;
  FTransfers.erase(FTransfers.begin() + static_cast<std::ptrdiff_t>(index));
  if (WatchesWindow(w)) return;  // another transfer to the same window goes on
  if (w == FWindow) {
    XSelectInput(FDisplay.Dpy(), w, PropertyChangeMask);
    return;
  }
  FDisplay.RemoveTarget(w);
  if (windowAlive) {
    // It may have vanished since its last event.
    TX11ErrorTrap trap(FDisplay.Dpy());
    XSelectInput(FDisplay.Dpy(), w, NoEventMask);
    trap.Check();
  }
}

void TX11Clipboard::ExpireTransfers() {
  if (FTransfers.empty()) return;
  long long now = NowMs();
  for (size_t i = FTransfers.size(); i-- > 0;)
    if (now - FTransfers[i].LastActivity > FTransferTimeoutMs) DropTransfer(i, true);
}

void TX11Clipboard::HandOver(int timeoutMs) {
  Display* dpy = FDisplay.Dpy();
  const TX11Atoms& at = FDisplay.Atoms();
  if (!FOwned) return;
  if (XGetSelectionOwner(dpy, at.CLIPBOARD) != FWindow) {
    FOwned = false;
    return;
  }
  XId manager = FDisplay.InternAtom("CLIPBOARD_MANAGER");
  if (XGetSelectionOwner(dpy, manager) == None) return;
  XId saveTargets = FDisplay.InternAtom("SAVE_TARGETS");
  XId prop = FDisplay.InternAtom("_LT_SAVE_TARGETS");
  // The targets worth keeping; the manager asks for them once it has the request.
  Atom keep[] = {at.UTF8_STRING, XA_STRING};
  XChangeProperty(dpy, FWindow, prop, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(keep), 2);
  unsigned long t = FDisplay.LastEventTime();
  if (!t) t = FDisplay.ServerTime();
  unsigned long since = NextRequest(dpy);  // an answer to an earlier hand-over is not this one's
  XConvertSelection(dpy, manager, saveTargets, prop, FWindow, t);

  // Only the events of our own windows and of our requestors are taken from the queue: the
  // program is closing, and no other window's handler should run from here.
  auto ours = [](Display*, XEvent* ev, XPointer arg) -> Bool {
    auto* self = reinterpret_cast<TX11Clipboard*>(arg);
    XId w = ev->xany.window;
    return w == self->FWindow || self->WatchesWindow(w) ? True : False;
  };
  long long deadline = NowMs() + timeoutMs;
  for (;;) {
    XEvent ev;
    if (XCheckIfEvent(dpy, &ev, ours, reinterpret_cast<XPointer>(this))) {
      if (ev.type == SelectionNotify) {
        // The manager's answer (property None when it could not save) ends the wait; a late
        // answer to an earlier paste of ours is only dropped.
        if (ev.xselection.selection == manager && ev.xany.serial >= since) break;
        continue;
      }
      HandleXEvent(ev);
      continue;
    }
    long long left = deadline - NowMs();
    if (left <= 0) break;
    // No XFlush here: XCheckIfEvent has just flushed and looked at what that read. A flush now
    // could pull an event off the socket into the queue, and poll() would then sleep on it. The
    // slice is short all the same, so that nothing missed costs more than a moment.
    pollfd p{ConnectionNumber(dpy), POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>(std::min(left, 50LL)));
    if (r < 0 && errno != EINTR) break;
    if (r > 0) XEventsQueued(dpy, QueuedAfterReading);
  }
  XDeleteProperty(dpy, FWindow, prop);
  XFlush(dpy);
}
