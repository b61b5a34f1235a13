#pragma once
// The text/uri-list a file manager hands over when files are dragged: one URI a line (CRLF or
// LF), '#' lines are comments. Only files of this machine can become tools, so only file URIs
// without a host, with "localhost" or with this machine's name are taken; every other line is
// refused with a reason the user can read.
#include <string>
#include <string_view>
#include <vector>

struct TLtUriRefusal {
  std::string Uri;     // the line as shown to the user: valid UTF-8, no control characters
  std::string Reason;  // why it was refused, for the user
};

struct TLtUriList {
  // Local paths in the order given, percent-escapes decoded to bytes (which need not be valid
  // UTF-8: file names are bytes).
  std::vector<std::string> Paths;
  std::vector<TLtUriRefusal> Refused;
};

// HostName: this machine's name, accepted (without regard to case) as a file URI's host.
TLtUriList LtParseUriList(std::string_view Text, std::string_view HostName);

// This machine's name as a file URI carries it (gethostname), empty when unknown.
std::string LtThisHostName();

// Text fit to show the user for bytes from outside: invalid UTF-8 becomes U+FFFD, control
// characters '?', and anything beyond MaxChars characters an ellipsis.
std::string LtPrintableText(std::string_view Bytes, size_t MaxChars = 80);
