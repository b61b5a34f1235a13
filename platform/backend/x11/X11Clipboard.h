#pragma once
// Text on the CLIPBOARD selection. Copying takes ownership and answers other programs' requests
// for TARGETS, UTF8_STRING, TEXT and STRING (Latin-1, unknown characters as '?'); pasting asks the
// owner for UTF8_STRING (then STRING) and waits a bounded time, following the INCR protocol for
// large texts. Nothing is dispatched while waiting, so no window procedure runs re-entrantly in
// the middle of a paste.

#include <string>

#include "platform/backend/x11/X11Display.h"

class TX11Clipboard : public TX11EventTarget {
 public:
  explicit TX11Clipboard(TX11Display& display);
  ~TX11Clipboard() override;
  TX11Clipboard(const TX11Clipboard&) = delete;
  TX11Clipboard& operator=(const TX11Clipboard&) = delete;

  // Becomes the owner of the clipboard with this text. False when the server gave the selection
  // to someone else.
  bool SetText(const std::string& utf8);
  // The clipboard's text, as UTF-8. False when nobody owns the clipboard, the owner offers no
  // text, or it does not answer within timeoutMs.
  bool GetText(std::string& utf8, int timeoutMs = 1500);
  bool Owned() const { return FOwned; }
  XId WindowId() const { return FWindow; }

  void HandleXEvent(_XEvent& event) override;

 private:
  bool Convert(XId target, std::string& data, XId& type, int timeoutMs);
  TX11Display& FDisplay;
  XId FWindow = 0;
  bool FOwned = false;
  unsigned long FOwnedSince = 0;
  std::string FText;
};

// Latin-1 <-> UTF-8 for the STRING target.
std::string X11Latin1ToUtf8(const std::string& s);
std::string X11Utf8ToLatin1(const std::string& s);
