#pragma once
// The clipboard: UTF-8 text through the display backend (the X11 CLIPBOARD selection, or a
// process-local clipboard headless).

#include <string>

enum : unsigned { CF_TEXT = 1, CF_UNICODETEXT = 13 };

class TClipboard {
 public:
  std::string AsText() const;
  void SetAsText(const std::string& Value);
  // False when the clipboard could not be had; nothing changed then.
  bool TrySetAsText(const std::string& Value);
  bool HasFormat(unsigned Format) const;
  void Clear();
  // Kept for code written against the classic open/close pairing; they do nothing.
  void Open() {}
  void Close() {}
};

// The one clipboard object.
TClipboard* Clipboard();
