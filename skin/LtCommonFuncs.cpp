/*
 * Every colour argument is resolved through ColorToRGB before its channels are read, so system
 * colours mix and key like plain RGB values. The keyed copy and the button test pass straight
 * through to the platform calls.
 */
#include "skin/LtCommonFuncs.h"

#include <algorithm>

#include "platform/gfx/Gdi.h"
#include "platform/ui/Windows.h"

TColor MixColor(TColor C1, TColor C2, int Percent) {
  C1 = ColorToRGB(C1);
  C2 = ColorToRGB(C2);
  // Integer division truncates toward zero, so Percent 50 between 0 and 255 gives 12750 / 100 =
  // 127. The clamp only matters for a Percent outside 0..100.
  auto mix = [Percent](int a, int b) { return std::clamp(a + Percent * (b - a) / 100, 0, 255); };
  return RGB(mix(GetRValue(C1), GetRValue(C2)), mix(GetGValue(C1), GetGValue(C2)),
             mix(GetBValue(C1), GetBValue(C2)));
}

void ColorToRGBBytes(TColor Color, uint8_t& R, uint8_t& G, uint8_t& B) {
  Color = ColorToRGB(Color);
  R = static_cast<uint8_t>(GetRValue(Color));
  G = static_cast<uint8_t>(GetGValue(Color));
  B = static_cast<uint8_t>(GetBValue(Color));
}

void TransparentCopy(TCanvas* Dest, TCanvas* Source, const TRect& DestRect, TColor KeyColor,
                     const TRect& SourceRect) {
  if (!Dest || !Source) return;
  TransparentBlt(Dest->Handle(), DestRect.Left, DestRect.Top, RectWidth(DestRect),
                 RectHeight(DestRect), Source->Handle(), SourceRect.Left, SourceRect.Top,
                 RectWidth(SourceRect), RectHeight(SourceRect),
                 static_cast<UINT>(ColorToRGB(KeyColor)));
}

bool IsMouseButtonDown() {
  // The swap flag is read on every call, so a change made while the program runs applies at once.
  const int button = GetSystemMetrics(SM_SWAPBUTTON) != 0 ? VK_RBUTTON : VK_LBUTTON;
  return (GetAsyncKeyState(button) & 0x8000) != 0;
}
