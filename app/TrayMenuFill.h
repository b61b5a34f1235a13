#pragma once
// The menu a desktop's own notification area shows for the launcher (GNOME, KDE): the entries
// of the launcher's own menu, after "显示/隐藏". Those hosts activate the icon itself only on a
// double click, or not at all, so showing and hiding must be reachable from the menu.
#include <functional>

#include "platform/os/TrayMenu.h"

class TLtMenuItem;

// Replaces what Tray holds with "显示/隐藏" (running ShowHide), a separator, and a copy of the
// entries under Items: captions, enabled state, separators ("-") and sub-menus; a click on a copy
// clicks the original. Hidden entries are left out.
void LtFillTrayMenu(TLtTrayMenu& Tray, TLtMenuItem& Items, std::function<void()> ShowHide);
