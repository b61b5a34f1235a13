#pragma once
// What every skinned dialog of the launcher does the same way: its font, its
// frame, the removal of the platform caption, and the plain controls placed
// on its client.
#include <string_view>

#include "platform/ui/Forms.h"

class TLtFrmSkin;
class LtFormClient;
class TLtLabel;
class TLtSpeedButton;

// Tahoma with an 11-pixel character height.
void UseDialogFont(TFont* Font);
// 宋体 with a 12-pixel character height, in black (the edits and the navigation list).
void UseSongFont(TFont* Font);
// A dialog frame (no sizing) whose bottom edge keeps its full height.
TLtFrmSkin* NewDialogFrame(TForm* Form);
// The skinned client background, filling the form; the dialog's controls live on it.
LtFormClient* NewFormClient(TForm* Form);
// Sizes the form so that the part above the frame's bottom strip (title strip included, where
// the dialog's positions are counted from) is Width x Height; the bottom strip comes below it
// and holds the dialog's OK and Cancel.
void SetDialogClientSize(TForm* Form, LtFormClient* Client, int Width, int Height);
// All of the above for a dialog: caption, centred on its owner, font, frame, client background,
// size. Returns the client background, where the dialog's controls go.
LtFormClient* SetUpDialog(TForm* Form, std::string_view Caption, TLtFrmSkin** Frame, int Width,
                          int Height);
// Drops the platform caption and sizing border, and names the window class "LtForm".
void UseSkinnedWindowStyle(TCreateParams& Params);

TLtLabel* NewLabel(TComponent* Owner, TWinControl* Parent, int X, int Y, int W, int H,
                   std::string_view Caption);
TLtSpeedButton* NewButton(TComponent* Owner, TWinControl* Parent, int X, int Y, int W, int H,
                          std::string_view Caption);
