/*
 * Counts the window system's living windows and its timers into one census.
 */
#include "platform/ui/WindowCensus.h"

#include "platform/ui/WindowSystemPrivate.h"

TLtWindowCensus LtTakeWindowCensus() {
  TLtWindowCensus census;
  census.Windows = static_cast<int>(ws::G().Windows.Living().size());
  census.Timers = static_cast<int>(ws::G().Timers.size());
  return census;
}
