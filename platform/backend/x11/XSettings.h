#pragma once
// The desktop's settings as XSETTINGS publishes them (the icon theme, among others): a property
// on the window that owns the _XSETTINGS_S<screen> selection. Its bytes come from another
// program, so the reader checks every length against what is there.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

struct _XDisplay;

// The string settings of an _XSETTINGS_SETTINGS property value, and its integer settings when
// Integers is given (colours are passed over). False, with nothing filled in, when the bytes are
// not a well-formed settings block.
bool ParseXSettings(const uint8_t* Data, size_t Size, std::map<std::string, std::string>& Strings,
                    std::map<std::string, int32_t>* Integers = nullptr);

// The string setting Name of the screen's settings manager; empty without a manager or setting.
std::string ReadXSetting(_XDisplay* Dpy, int Screen, const std::string& Name);

// All settings of the screen's settings manager; false without a manager or readable settings.
bool ReadXSettings(_XDisplay* Dpy, int Screen, std::map<std::string, std::string>& Strings,
                   std::map<std::string, int32_t>& Integers);
