#include "app/TrayMenuFill.h"

#include "controls/LtComponent.h"

namespace {

void CopyEntries(TLtTrayMenuItem& To, TLtMenuItem& From) {
  for (int i = 0; i < From.Count(); ++i) {
    TLtMenuItem* item = From.Items(i);
    if (!item->Visible()) continue;
    if (item->Caption() == "-") {
      To.AddSeparator();
      continue;
    }
    // The original is asked at click time: an entry whose handler is set later still works.
    TLtTrayMenuItem* copy = To.Add(item->Caption(), [item] {
      if (item->OnClick) item->OnClick(item);
    });
    copy->SetEnabled(item->Enabled());
    CopyEntries(*copy, *item);
  }
}

}  // namespace

void LtFillTrayMenu(TLtTrayMenu& Tray, TLtMenuItem& Items, std::function<void()> ShowHide) {
  TLtTrayMenuItem& root = Tray.Root();
  root.Clear();
  root.Add("显示/隐藏", std::move(ShowHide));
  root.AddSeparator();
  CopyEntries(root, Items);
}
