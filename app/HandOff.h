#pragma once
// Handing an address or a document to the desktop (the mail program, the chat program, the
// browser, the program that shows the help file) without waiting for it, and telling the user
// when that fails: the opener is missing, the file is not there, or the opener reports later,
// through the message loop, that nothing could open it. The user then gets a skinned error box
// that names what could not be opened and why.
#include <string>

// Opens Url with the desktop's handler; What names it for the user ("邮件程序").
void HandOffUrl(const std::string& Url, const std::string& What);
// Opens the local document at Path (absolute) the same way.
void HandOffFile(const std::string& Path, const std::string& What);

// The error box's text: what could not be opened, the address or file, and why. ExitStatus is
// the opener's (see TLtOpenFailed), or NoOpener when it could not be started at all.
constexpr int NoOpener = -1;
std::string HandOffFailureText(const std::string& What, const std::string& Target, int ExitStatus);
