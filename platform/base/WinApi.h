#pragma once
// The Windows API for the units that call it, with its wide (UTF-16) functions and without the
// macros that would clash with this program's own names (min, max and the rarely used parts).
// Include it last: its macros rename functions that the layer's own headers also declare.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef UNICODE
#define UNICODE
#endif
// The program has its own MulDiv (SysUtils.h), the same calculation with C++ linkage: the
// system's declaration is kept out of its way.
#define MulDiv WinApiMulDiv
#include <windows.h>
#undef MulDiv
