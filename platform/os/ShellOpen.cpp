#include "platform/os/ShellOpen.h"

#include <cctype>

#include "platform/os/Process.h"

bool LtIsAbsoluteUrl(const std::string& Url) {
  if (Url.empty() || !std::isalpha(static_cast<unsigned char>(Url[0]))) return false;
  for (size_t i = 1; i < Url.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(Url[i]);
    if (c == ':') return true;
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

bool LtOpenUrl(const std::string& Url) {
  // Control characters have no place in an address and would reach the handler's own parsing.
  for (unsigned char c : Url)
    if (c < 0x20 || c == 0x7F) return false;
  if (!LtIsAbsoluteUrl(Url)) return false;
  TProcessStart start;
  start.Program = "xdg-open";
  start.SearchPath = true;
  start.Arguments = {"xdg-open", Url};
  return StartProcess(start) > 0;
}
