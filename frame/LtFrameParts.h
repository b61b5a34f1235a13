#pragma once
// What the window frame's parts share: the skin parts they draw from, the skin's metrics, the
// platform's sizing commands, and a cursor that changes at once under a still pointer.
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "skin/LtSkinManager.h"

namespace lt_frame {

inline constexpr const char* kFramePart = "SkinForm";
inline constexpr const char* kButtonPart = "SystemButton";

// Sizing commands for WM_SYSCOMMAND: the low four bits name the edge.
inline constexpr WPARAM kSizeLeft = 0xF001;
inline constexpr WPARAM kSizeRight = 0xF002;
inline constexpr WPARAM kSizeTop = 0xF003;
inline constexpr WPARAM kSizeTopLeft = 0xF004;
inline constexpr WPARAM kSizeTopRight = 0xF005;
inline constexpr WPARAM kSizeBottom = 0xF006;
inline constexpr WPARAM kSizeBottomLeft = 0xF007;
inline constexpr WPARAM kSizeBottomRight = 0xF008;

TLtSkinConfig& Cfg();
// Height of one system button row in the button part.
int SysBtnH();
// Where the title's left piece ends (the skin's TitleLeftR), read once into Cache (0 = not yet).
int TitleLeftR(int& Cache);

// Sets a control's cursor and shows it at once when the pointer is over the control, not only
// at the pointer's next move.
void SetCursorNow(TControl* Control, TCursor Cursor);
// Sizing goes straight to the platform's own handling of the form's window.
void StartSizing(TCustomForm* Form, WPARAM Command);

}  // namespace lt_frame
