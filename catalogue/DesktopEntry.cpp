#include "catalogue/DesktopEntry.h"

bool LtParseDesktopEntry(std::string_view, std::string_view, const std::string&, TLtDesktopEntry&,
                         std::string& Error) {
  Error = "桌面项读取尚未实现";
  return false;
}
