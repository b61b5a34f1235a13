/*
 * Chooses the display scale and, when the choice differs from the one in use, applies it to every
 * live top-level window by resetting its surface bounds and shape and repainting it.
 */
#include "platform/ui/DisplayScale.h"

#include <cstdlib>
#include <string>

#include "platform/gfx/Scale.h"
#include "platform/ui/WindowSystemPrivate.h"

using namespace ws;

double LtChooseDisplayScale(const char* Override, double Desktop) {
  if (Override && *Override) {
    char* end = nullptr;
    const double v = std::strtod(Override, &end);
    // The whole string must parse to a positive number: "1.5x" leaves end at 'x' and "0" fails v >
    // 0, so both fall back to the desktop value.
    if (end != Override && *end == '\0' && v > 0) return LtRoundScale(v);
  }
  if (Desktop > 0) return LtRoundScale(Desktop);
  return 1.0;
}

void LtUpdateDisplayScale() {
  const double scale =
      LtChooseDisplayScale(std::getenv("LANTU_SCALE"), BE() ? BE()->DesktopScale() : 0);
  if (scale == LtDisplayScale()) return;
  LtSetDisplayScale(scale);
  State& g = G();
  for (Win t : g.TopLevels) {
    if (!Alive(t)) continue;
    if (BE() && t->Surface) {
      BE()->SetSurfaceBounds(t->Surface, t->Rc);
      BE()->SetSurfaceShape(t->Surface, t->Region.get());
    }
    // The back buffer takes the new scale at the next paint; everything on it is drawn again.
    RedrawWindow(t, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
}
