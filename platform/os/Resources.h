#pragma once
// Resources compiled into the executable: the skin images and bitmaps, the
// page-switch sound and the icons, looked up by name and type. Names and
// types are compared without regard to letter case. A missing resource is
// an ordinary answer (false), never an error: skin code falls back quietly.
#include <cstddef>
#include <cstdint>
#include <string_view>

class TBitmap;
class TIcon;

// Resource types. Named types are plain words; the numbered standard types
// are written "#<number>", which is how the embedded table spells them.
inline constexpr std::string_view RT_CURSOR = "#1";
inline constexpr std::string_view RT_BITMAP = "#2";
inline constexpr std::string_view RT_ICON = "#3";
inline constexpr std::string_view RT_MENU = "#4";
inline constexpr std::string_view RT_DIALOG = "#5";
inline constexpr std::string_view RT_STRING = "#6";
inline constexpr std::string_view RT_RCDATA = "#10";
inline constexpr std::string_view RT_GROUP_CURSOR = "#12";
inline constexpr std::string_view RT_GROUP_ICON = "#14";
inline constexpr std::string_view RT_PNG = "PNG";
inline constexpr std::string_view RT_WAVE = "WAV";

// Finds the resource; on success *data and *size (either may be null) get
// its bytes, which live for the whole run. False, with the outputs left as
// they were, when there is no such resource.
bool LtFindResource(std::string_view name, std::string_view type, const uint8_t** data,
                    size_t* size);

// Loads the bitmap resource `name` (type RT_BITMAP) into bmp. The bytes may
// be a whole .bmp file (with its 14-byte file header) or a bare device-
// independent bitmap starting at its info header. False, with bmp left
// unchanged, when the resource is missing or cannot be read.
bool LtLoadBitmapResource(TBitmap& bmp, std::string_view name);

// Loads the icon resource `name` (type RT_GROUP_ICON, the bytes of an .ico
// file) with all its sizes. False, with icon left unchanged, when the
// resource is missing or cannot be read.
bool LtLoadIconResource(TIcon& icon, std::string_view name);
