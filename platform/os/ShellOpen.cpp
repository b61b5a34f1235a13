/*
 * Hands addresses to xdg-open, run as a child process, after screening them. LtOpenFile turns an
 * absolute path into a file: URL with LtFileUrl and passes it to LtOpenUrl. LtOpenUrl rejects
 * control characters and anything LtIsAbsoluteUrl does not accept as scheme-prefixed.
 */
#include "platform/os/ShellOpen.h"

#include <cctype>

#include "platform/os/Process.h"

bool LtIsAbsoluteUrl(const std::string& Url) {
  // A scheme must begin with a letter, so "/tmp/a" and "-o" fail here.
  if (Url.empty() || !std::isalpha(static_cast<unsigned char>(Url[0]))) return false;
  for (size_t i = 1; i < Url.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(Url[i]);
    // For "mailto:x" the loop reaches ':' at index 6 having seen only letters, so it returns true.
    if (c == ':') return true;
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

std::string LtFileUrl(const std::string& Path) {
  if (Path.empty() || Path[0] != '/') return {};
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : Path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      // Each byte becomes two hex digits: a blank, 0x20, gives c >> 4 = 2 and c & 15 = 0, so
      // "%20".
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

bool LtOpenUrl(const std::string& Url, TLtOpenFailed OnFailed) {
  // Control characters have no place in an address and would reach the handler's own parsing.
  for (unsigned char c : Url)
    if (c < 0x20 || c == 0x7F) return false;
  if (!LtIsAbsoluteUrl(Url)) return false;
  TProcessStart start;
  start.Program = "xdg-open";
  start.SearchPath = true;
  start.Arguments = {"xdg-open", Url};
  if (OnFailed)
    start.OnExit = [OnFailed = std::move(OnFailed)](int status) {
      if (status != 0) OnFailed(status);
    };
  // Only a positive result from StartProcess counts as started.
  return StartProcess(start) > 0;
}

bool LtOpenFile(const std::string& Path, TLtOpenFailed OnFailed) {
  std::string url = LtFileUrl(Path);
  return !url.empty() && LtOpenUrl(url, std::move(OnFailed));
}
