#pragma once
// Opening an address with the desktop's handler: a web page in the user's browser, a mailto:
// address in the mail program, a chat address in the program registered for its scheme.
#include <string>

// Hands Url to xdg-open as its one argument: no shell, nothing waits for it, the helper is
// reaped like every started program. Only absolute addresses (a scheme, then ':') are passed
// on, so that nothing can be mistaken for an option or a local file. False when the address
// was refused or xdg-open could not be started.
bool LtOpenUrl(const std::string& Url);

// Whether Url starts with a scheme ("https:", "mailto:", "x-chat+1.0:") as addresses do.
bool LtIsAbsoluteUrl(const std::string& Url);
