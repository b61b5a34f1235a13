#pragma once
// The desktop's settings as XSETTINGS publishes them (the icon theme, among others): a property
// on the window that owns the _XSETTINGS_S<screen> selection. Its bytes come from another
// program, so the reader checks every length against what is there.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

struct _XDisplay;

// The string settings of an _XSETTINGS_SETTINGS property value (integers and colours are passed
// over). False, with nothing filled in, when the bytes are not a well-formed settings block.
bool ParseXSettings(const uint8_t* Data, size_t Size, std::map<std::string, std::string>& Strings);

// The string setting Name of the screen's settings manager; empty without a manager or setting.
std::string ReadXSetting(_XDisplay* Dpy, int Screen, const std::string& Name);
