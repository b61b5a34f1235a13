/*
 * Reads LT_UPDATE_DOCS to decide whether documentation pictures are refreshed, and saves a 24-bit
 * crop of the captured desktop under docs/ in the source tree.
 */
#include "tests/controls/support_Docs.h"

#include <algorithm>
#include <cstdlib>
#include <string>

bool UpdatingDocs() {
  const char* update = std::getenv("LT_UPDATE_DOCS");
  return update != nullptr && std::string(update) == "1";
}

bool SaveDocsPicture(TLtTestDriver& Driver, TRect Area, const char* Name) {
  auto desktop = Driver.CaptureDesktop();
  Area = Area.Intersected(TRect(0, 0, desktop->Width(), desktop->Height()));
  TBitmap crop;
  crop.SetPixelFormat(pf24bit);
  crop.SetSize(Area.Width(), Area.Height());
  crop.Canvas()->CopyRect(Rect(0, 0, Area.Width(), Area.Height()), desktop->Canvas(), Area);
  const std::string path = std::string(LT_SOURCE_DIR) + "/docs/" + Name;
  // Success means the saver reported the same path back.
  return LtSaveImage(crop, path) == path;
}
