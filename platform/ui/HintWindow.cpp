/*
 * Measures, places, draws and hides the hint popup. CalcHintRect measures the wrapped text with
 * the same format and padding that Paint uses. ActivateHint pulls the rectangle into the work area
 * and shows the popup topmost without activating it. ReleaseHint hides it and keeps the window for
 * the next hint. GetShortHint splits a hint at its first bar.
 */
#include "platform/ui/HintWindow.h"

#include <algorithm>

#include "platform/gfx/TextDraw.h"
#include "platform/ui/Forms.h"

namespace {
// Room between the frame and the text: left/right and top/bottom.
constexpr int kPadX = 4;
constexpr int kPadY = 2;
// Shared by measuring and drawing so the measured size fits the painted text; DT_NOPREFIX keeps
// '&' literal.
constexpr UINT kTextFormat = DT_LEFT | DT_WORDBREAK | DT_NOPREFIX;
}  // namespace

std::string GetShortHint(const std::string& Hint) {
  // "Open|Opens a file" gives "Open"; with no bar the whole string comes back.
  size_t bar = Hint.find('|');
  return bar == std::string::npos ? Hint : Hint.substr(0, bar);
}

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  SetColor(clInfoBk);
  Font()->Assign(Screen->HintFont());
  Font()->SetColor(clInfoText);
}

void THintWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style = WS_POPUP;
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  Params.WndParent = Application->Handle();
}

TRect THintWindow::CalcHintRect(int MaxWidth, const std::string& Hint) {
  // The extra 2 on each axis is the one-pixel frame on both sides, so MaxWidth 300 leaves 290 for
  // text; max keeps the width positive.
  TRect text(0, 0, std::max(1, MaxWidth - 2 * kPadX - 2), 0);
  Canvas()->Font()->Assign(Font());
  DrawText(Canvas(), Hint, text, kTextFormat | DT_CALCRECT);
  return TRect(0, 0, text.Width() + 2 * kPadX + 2, text.Height() + 2 * kPadY + 2);
}

void THintWindow::ActivateHint(TRect Rect, const std::string& Hint) {
  FHintText = Hint;
  TRect area = Screen->WorkAreaRect();
  // Keep the whole hint on the screen: shift it back from the right and bottom edges first.
  if (Rect.Right > area.Right) Rect.Offset(area.Right - Rect.Right, 0);
  if (Rect.Bottom > area.Bottom) Rect.Offset(0, area.Bottom - Rect.Bottom);
  // Right and bottom are corrected before left and top, so a hint larger than the work area ends
  // with its top-left corner visible.
  if (Rect.Left < area.Left) Rect.Offset(area.Left - Rect.Left, 0);
  if (Rect.Top < area.Top) Rect.Offset(0, area.Top - Rect.Top);
  SetBoundsRect(Rect);
  FActive = true;
  Invalidate();
  // SWP_NOACTIVATE keeps the keyboard with the active form.
  SetWindowPos(Handle(), HWND_TOPMOST, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(),
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

void THintWindow::ReleaseHint() {
  // A second release does nothing, and without a handle nothing is hidden, so no window is created
  // just to hide it.
  if (!FActive) return;
  FActive = false;
  if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
}

void THintWindow::Paint() {
  TCanvas* c = Canvas();
  TRect all(0, 0, Width(), Height());
  c->FillSolidRect(all, ColorToRGB(Color()));
  c->Brush()->SetColor(ColorToRGB(clInfoText));
  c->FrameRect(all);
  c->Font()->Assign(Font());
  c->Font()->SetColor(ColorToRGB(clInfoText));
  c->Brush()->SetStyle(bsClear);
  TRect text(1 + kPadX, 1 + kPadY, Width() - 1 - kPadX, Height() - 1 - kPadY);
  DrawText(c, FHintText, text, kTextFormat);
}
