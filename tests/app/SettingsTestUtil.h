#pragma once
// Helpers for the tests of the settings dialogs: the visible top-level form of a type, and the
// centre of a list row for a real click.
#include "platform/ui/Forms.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/Windows.h"
#include "views/LtListView.h"

template <class T>
T* VisibleForm() {
  for (HWND w : LtTopLevelWindows())
    if (auto* f = dynamic_cast<T*>(TWinControl::FindControl(w)); f && IsWindowVisible(w)) return f;
  return nullptr;
}

inline TPoint RowCentre(TLtListView* List, int Index) {
  TRect r = List->ItemRect(Index);
  return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/backend/headless/TestDriver.h"

// Saves a window's picture into docs/ when LT_UPDATE_DOCS=1 (the pictures the README shows).
inline void SaveForDocs(TLtTestDriver& Driver, HWND Wnd, const char* Name) {
  const char* update = std::getenv("LT_UPDATE_DOCS");
  if (!update || std::string(update) != "1") return;
  const std::string path = std::string(LT_SOURCE_DIR) + "/docs/" + Name;
  EXPECT_EQ(Driver.SaveWindow(Wnd, path), path);
}
