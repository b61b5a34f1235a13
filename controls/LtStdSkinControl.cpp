/*
 * Implements the skinned panel. Each property setter stores its value and then repaints the client
 * area, the non-client frame, or both; ClipRgn also re-aligns the children and reshapes the
 * window. UpdateShape sets the window's outline once the handle exists (CreateWnd) and after each
 * resize (WMSize). While ShowFrame is on, WMNCCalcSize reserves a one-pixel band and WMNCPaint
 * draws into it. WndProc sends those messages, WM_SIZE and CM_BORDERCHANGED to their handlers and
 * everything else to the base.
 */
#include "controls/LtStdSkinControl.h"

#include "platform/gfx/Regions.h"
#include "skin/LtCommonFuncs.h"

namespace {

constexpr TColor kDefaultPanelColor = 16644336;  // RGB 240, 248, 253

}  // namespace

TLtPanel::TLtPanel(TComponent* AOwner) : TLtCustomcontrol(AOwner) {
  SetControlStyle(ControlStyle() + csAcceptsControls);
  SetColor(kDefaultPanelColor);
  SetDoubleBuffered(true);
  SetBounds(Left(), Top(), 100, 100);
  UseSkinPart("Menu");
}

TColor TLtPanel::CurrentFrameColor() {
  // With the skin frame off, the stored colour wins. A missing or empty part falls back to the
  // global frame colour instead of reading its pixels.
  if (!FUseSkinFrame) return FFrameColor;
  // The menu's border pixels, as the rest of the skin mixes them.
  if (FSkinManager == nullptr || FSkinManager->PartEmpty()) return SkinManagers.GetFrameColor();
  return MixColor(FSkinManager->GetPixel(0, 6), FSkinManager->GetPixel(1, 6), 67);
}

TColor TLtPanel::CurrentBackColor() { return FUseSkinFrame ? SkinManagers.GetClientColor() : Color(); }

void TLtPanel::InvalidateClient() {
  if (HandleAllocated()) InvalidateRect(Handle(), nullptr, false);
}

void TLtPanel::SetClipRgn(bool Value) {
  if (FClipRgn == Value) return;
  FClipRgn = Value;
  // Realign comes first so the children move one pixel in or out (see AdjustClientRect) before the
  // window is reshaped. An unplaced or zero-sized panel skips the reshape, which CreateWnd or
  // WMSize do later.
  Realign();
  if (Parent() != nullptr && Width() > 0 && Height() > 0) {
    UpdateShape();
    InvalidateClient();
  }
}

void TLtPanel::SetShowFrame(bool Value) {
  if (FShowFrame == Value) return;
  FShowFrame = Value;
  Perform(CM_BORDERCHANGED);
  InvalidateClient();
}

void TLtPanel::SetFrameColor(TColor Value) {
  if (FFrameColor == Value) return;
  FFrameColor = Value;
  // The frame itself lives outside the client area.
  if (HandleAllocated()) SendMessage(Handle(), WM_NCPAINT, 1, 0);
  InvalidateClient();
}

void TLtPanel::SetUseSkinFrame(bool Value) {
  if (FUseSkinFrame == Value) return;
  FUseSkinFrame = Value;
  if (HandleAllocated()) SendMessage(Handle(), WM_NCPAINT, 1, 0);
  InvalidateClient();
}

void TLtPanel::AdjustClientRect(TRect& Rect) {
  TLtCustomcontrol::AdjustClientRect(Rect);
  // A 100 x 100 client gives children 1..99 both ways, clear of the cut corners.
  if (FClipRgn) InflateRect(Rect, -1, -1);
}

void TLtPanel::CreateWnd() {
  TLtCustomcontrol::CreateWnd();
  UpdateShape();
}

void TLtPanel::UpdateShape() {
  if (!HandleAllocated()) return;
  const int w = Width(), h = Height();
  if (w <= 0 || h <= 0) return;
  if (FClipRgn) {
    // For a 100 x 50 panel the cuts run (0,2)-(2,0), (98,0)-(100,2), (100,47)-(97,50) and
    // (2,50)-(0,47); the bottom cuts are a pixel deeper than the top ones.
    const TPoint octagon[8] = {{0, 2}, {2, 0}, {w - 2, 0}, {w, 2}, {w, h - 3}, {w - 3, h}, {2, h}, {0, h - 3}};
    SetWindowRgn(Handle(), CreatePolygonRgn(octagon, 8, ALTERNATE), true);
  } else {
    const TPoint box[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    SetWindowRgn(Handle(), CreatePolygonRgn(box, 4, ALTERNATE), true);
  }
}

void TLtPanel::Paint() {
  TCanvas* canvas = Canvas();
  const TRect client = ClientRect();
  canvas->FillSolidRect(client, CurrentBackColor());
  if (!FClipRgn) return;
  // The cut corners end in the frame's colour, so the outline reads round.
  const TColor frame = CurrentFrameColor();
  const int cw = client.Width(), ch = client.Height();
  canvas->SetPixels(0, 0, frame);
  canvas->SetPixels(cw - 1, 0, frame);
  canvas->SetPixels(0, ch - 1, frame);
  canvas->SetPixels(cw - 1, ch - 1, frame);
}

void TLtPanel::WMSkinChange(TMessage&) {
  if (!HandleAllocated()) return;
  // With UseSkinFrame on, the skin gives both the frame and the background colour, so both are
  // redrawn instead of only the base's top strip.
  SendMessage(Handle(), WM_NCPAINT, 1, 0);
  InvalidateRect(Handle(), nullptr, false);
}

void TLtPanel::WMNCCalcSize(TMessage& Message) {
  if (!FShowFrame) {
    TLtCustomcontrol::WndProc(Message);
    return;
  }
  auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam);
  // One pixel off each side of the proposed client rectangle is the band WMNCPaint draws into.
  InflateRect(params->rgrc[0], -1, -1);
  Message.Result = 0;
}

void TLtPanel::WMNCPaint(TMessage& Message) {
  if (!FShowFrame) {
    TLtCustomcontrol::WndProc(Message);
    return;
  }
  HDC dc = GetWindowDC(Handle());
  if (dc == nullptr) return;
  dc->Brush()->SetStyle(bsSolid);
  dc->Brush()->SetColor(CurrentFrameColor());
  dc->FrameRect(Rect(0, 0, Width(), Height()));
  ReleaseDC(Handle(), dc);
  Message.Result = 0;
}

void TLtPanel::WMSize(TMessage& Message) {
  TLtCustomcontrol::WndProc(Message);
  UpdateShape();
  InvalidateClient();
}

void TLtPanel::CMBorderChanged(TMessage&) {
  if (HandleAllocated())
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  Realign();
}

void TLtPanel::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCCALCSIZE:
      WMNCCalcSize(Message);
      return;
    case WM_NCPAINT:
      WMNCPaint(Message);
      return;
    case WM_SIZE:
      WMSize(Message);
      return;
    case CM_BORDERCHANGED:
      CMBorderChanged(Message);
      return;
    default:
      TLtCustomcontrol::WndProc(Message);
      return;
  }
}
