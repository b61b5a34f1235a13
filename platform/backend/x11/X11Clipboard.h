#pragma once
// Text on the CLIPBOARD selection. Copying takes ownership and answers other programs' requests
// for TARGETS, UTF8_STRING, TEXT, STRING (Latin-1, unknown characters as '?'), TIMESTAMP and
// MULTIPLE; pasting asks the owner for UTF8_STRING (then STRING) and waits a bounded time,
// following the INCR protocol for large texts. Nothing is dispatched while waiting, so no window
// procedure runs re-entrantly in the middle of a paste.
//
// Answers larger than one chunk go out incrementally (INCR): each requestor gets the next piece
// when it deleted the previous one, driven by the ordinary event flow, so a big paste never holds
// up the program. Several such transfers may run at once; one whose requestor window goes away or
// that stops reading is dropped. On destruction the text is handed to a clipboard manager when one
// runs, so that what was copied survives the program.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/x11/X11Display.h"

class TX11Clipboard : public TX11EventTarget {
 public:
  // chunkBytes: the largest piece of an answer sent in one property; bigger answers use INCR.
  // 0 chooses it from the server's request size limit. It is never allowed above that limit.
  explicit TX11Clipboard(TX11Display& display, size_t chunkBytes = 0);
  ~TX11Clipboard() override;
  TX11Clipboard(const TX11Clipboard&) = delete;
  TX11Clipboard& operator=(const TX11Clipboard&) = delete;

  // Becomes the owner of the clipboard with this text. False when the server gave the selection
  // to someone else.
  bool SetText(const std::string& utf8);
  // The clipboard's text, as UTF-8. False when nobody owns the clipboard, the owner offers no
  // text, or it does not answer within timeoutMs.
  bool GetText(std::string& utf8, int timeoutMs = 1500);
  // Asks the owner of `selection` for `target` at `time` (0: the last event's time) and waits
  // at most timeoutMs for the answer, following INCR. Also used for the drag-and-drop
  // selection, whose owner is the program files are dragged from.
  bool ConvertSelection(XId selection, XId target, unsigned long time, std::string& data, XId& type,
                        int timeoutMs);
  bool Owned() const { return FOwned; }
  XId WindowId() const { return FWindow; }

  // When we own the clipboard and a clipboard manager runs, asks it to take a copy of the text
  // and answers its requests until it confirms or timeoutMs passes. Returns at once otherwise.
  // Only events of the clipboard's own windows are handled meanwhile; the rest stay queued.
  void HandOver(int timeoutMs = 1000);

  size_t ChunkBytes() const { return FChunk; }
  // Incremental transfers still running (each waits for its requestor to take the next piece).
  size_t PendingTransfers() const { return FTransfers.size(); }
  // A transfer whose requestor has not taken a piece for this long is dropped (checked as later
  // events arrive).
  void SetTransferTimeout(int ms) { FTransferTimeoutMs = ms; }

  void HandleXEvent(_XEvent& event) override;

 private:
  struct TTransfer {
    XId Requestor = 0;
    XId Property = 0;
    XId Type = 0;
    std::shared_ptr<const std::string> Data;
    size_t Offset = 0;
    unsigned long Since = 0;     // serial of our first request about the requestor's window
    long long LastActivity = 0;  // steady clock, ms
  };

  // Puts the answer for `target` into the requestor's property; false when refused.
  bool Answer(XId requestor, XId target, XId property, bool allowMultiple);
  bool AnswerMultiple(XId requestor, XId property);
  bool SendData(XId requestor, XId property, XId type, std::shared_ptr<const std::string> data);
  void SendNextChunk(size_t index);
  void DropTransfer(size_t index, bool windowAlive);
  void ExpireTransfers();
  bool WatchesWindow(XId window) const;

  TX11Display& FDisplay;
  XId FWindow = 0;
  bool FOwned = false;
  unsigned long FOwnedSince = 0;
  std::shared_ptr<const std::string> FText;
  size_t FChunk = 0;
  int FTransferTimeoutMs = 5000;
  std::vector<TTransfer> FTransfers;
};

// Latin-1 <-> UTF-8 for the STRING target.
std::string X11Latin1ToUtf8(const std::string& s);
std::string X11Utf8ToLatin1(const std::string& s);
