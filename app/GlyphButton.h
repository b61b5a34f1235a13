#pragma once
// The small flat picture buttons of the launcher's windows: 22 x 22, the
// glyph from a PNG resource at the bottom, a tip.
class TComponent;
class TWinControl;
class TLtSpeedButton;

TLtSpeedButton* NewGlyphButton(TComponent* Owner, TWinControl* Parent, const char* Resource, int X,
                               int Y, const char* Hint);
