#include "platform/os/Resources.h"

#include <exception>

#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"
#include "platform/gfx/Graphics.h"
#include "platform/os/ResourceTable.h"

bool LtFindResource(std::string_view name, std::string_view type, const uint8_t** data,
                    size_t* size) {
  // A linear walk: the table holds a few dozen entries and lookups happen
  // when a skin part or sound is first needed, not per frame.
  for (const LtResourceEntry* entry = LtEmbeddedResources(); entry && entry->name; ++entry) {
    if (!SameText(entry->name, name) || !entry->type || !SameText(entry->type, type)) continue;
    if (data) *data = entry->data;
    if (size) *size = entry->size;
    return true;
  }
  return false;
}

bool LtLoadBitmapResource(TBitmap& bmp, std::string_view name) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (!LtFindResource(name, RT_BITMAP, &data, &size)) return false;
  // Read into a scratch bitmap so that a damaged resource leaves the
  // caller's bitmap as it was.
  TBitmap loaded;
  try {
    if (!loaded.LoadFromBmpData(data, size) || loaded.Empty()) return false;
  } catch (const std::exception&) {
    return false;
  }
  bmp.Assign(&loaded);
  return true;
}

bool LtLoadIconResource(TIcon& icon, std::string_view name) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (!LtFindResource(name, RT_GROUP_ICON, &data, &size) || !size) return false;
  TIcon loaded;
  try {
    TMemoryStream stream(std::vector<uint8_t>(data, data + size));
    loaded.LoadFromStream(stream);
  } catch (const std::exception&) {
    return false;
  }
  if (loaded.Empty()) return false;
  icon.Assign(&loaded);
  return true;
}
