#pragma once
// Opening an address with the desktop's handler: a web page in the user's browser, a mailto:
// address in the mail program, a chat address in the program registered for its scheme, a local
// document in the program that shows its type.
#include <functional>
#include <string>

// How the desktop's opener ended when it failed: its exit status (xdg-open: 1 bad command line,
// 2 no such file, 3 no program for the address, 4 the program failed), 128 + a signal.
using TLtOpenFailed = std::function<void(int ExitStatus)>;

// Hands Url to xdg-open as its one argument: no shell, nothing waits for it, the helper is
// reaped like every started program. Only absolute addresses (a scheme, then ':') are passed
// on, so that nothing can be mistaken for an option or a local file. False when the address
// was refused or xdg-open could not be started (not installed, say). Otherwise, when xdg-open
// later exits with a failure, OnFailed hears of it from the message loop.
bool LtOpenUrl(const std::string& Url, TLtOpenFailed OnFailed = nullptr);

// The same for an absolute local path, handed over as a file: URL.
bool LtOpenFile(const std::string& Path, TLtOpenFailed OnFailed = nullptr);

// Whether Url starts with a scheme ("https:", "mailto:", "x-chat+1.0:") as addresses do.
bool LtIsAbsoluteUrl(const std::string& Url);

// The file: URL of an absolute path: every byte but the unreserved ones and '/' percent-encoded
// (blanks, '#', '?', '%' and non-ASCII names survive the trip). Empty for a relative path.
std::string LtFileUrl(const std::string& Path);
