/*
 * Paints a form's client area from the skin: the free function draws a gradient strip and then a
 * stretched fill, and LtFormClient calls it over its whole client rect, repainting when the skin
 * changes.
 */
#include "frame/LtFormClient.h"

#include <algorithm>

#include "frame/LtFrameParts.h"
#include "skin/GlassUtils.h"

using namespace lt_frame;

namespace {

// Height of the gradient strip below the title.
constexpr int kClientStripHeight = 18;

}  // namespace

void LtPaintClientBackground(TLtControlSkinManager* Part, TCanvas* Canvas, const TRect& R) {
  if (Part == nullptr || Canvas == nullptr || R.IsEmpty()) return;
  const int th = Cfg().GetTitleHeight();
  // The strip is clamped to R, so an R 10 pixels tall gets a 10-pixel strip and no fill below it.
  TRect strip = Rect(R.Left, R.Top, R.Right, std::min(R.Bottom, R.Top + kClientStripHeight));
  GradientFill(Canvas, strip, LtGradientVertical, 1, Part->GetPixel(2, th + 17),
               Part->GetPixel(3, th + 2));
  // Stretches a 3 x 1 piece of the skin part over whatever lies under the strip.
  if (R.Bottom > strip.Bottom)
    Part->DrawPart(Canvas, Rect(2, th + 17, 5, th + 18),
                   Rect(R.Left, strip.Bottom, R.Right, R.Bottom));
}

LtFormClient::LtFormClient(TComponent* AOwner) : TLtCustomcontrol(AOwner) {
  SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                                csOpaque, csDoubleClicks, csReplicatable});
  SetDoubleBuffered(true);
  UseSkinPart(kFramePart);
}

void LtFormClient::Paint() {
  const TRect cr = ClientRect();
  LtPaintClientBackground(FSkinManager, Canvas(), cr);
}

void LtFormClient::WMSkinChange(TMessage&) {
  // Without a window handle there is nothing to invalidate; FALSE skips erasing the background.
  if (HandleAllocated()) InvalidateRect(Handle(), nullptr, FALSE);
}
