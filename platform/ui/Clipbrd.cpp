/*
 * Routes clipboard text to the installed display backend. When no backend is installed, it uses a
 * process-wide string with a flag that records that text was set. Each call checks for a backend
 * anew, so the fallback is used only while none is installed.
 */
#include "platform/ui/Clipbrd.h"

#include "platform/ui/Backend.h"

namespace {
// Used only when no backend is installed, so that copy and paste still pair up.
std::string gLocalText;
bool gLocalHas = false;
}  // namespace

std::string TClipboard::AsText() const {
  if (ILtBackend* be = LtGetBackend()) {
    std::string s;
    if (be->GetClipboardText(s)) return s;
    // A failed backend read gives an empty string, the same as empty clipboard text.
    return {};
  }
  return gLocalHas ? gLocalText : std::string();
}

void TClipboard::SetAsText(const std::string& Value) {
  if (ILtBackend* be = LtGetBackend()) {
    be->SetClipboardText(Value);
    return;
  }
  gLocalText = Value;
  gLocalHas = true;
}

bool TClipboard::TrySetAsText(const std::string& Value) {
  if (ILtBackend* be = LtGetBackend()) return be->TrySetClipboardText(Value);
  SetAsText(Value);
  return true;
}

bool TClipboard::HasFormat(unsigned Format) const {
  if (Format != CF_TEXT && Format != CF_UNICODETEXT) return false;
  if (ILtBackend* be = LtGetBackend()) {
    std::string s;
    return be->GetClipboardText(s);
  }
  return gLocalHas;
}

void TClipboard::Clear() {
  SetAsText(std::string());
}

TClipboard* Clipboard() {
  static TClipboard c;
  return &c;
}
