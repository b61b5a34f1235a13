/*
 * Keeps the tree of tray menu entries under a root owned by TLtTrayMenu. Each entry holds a
 * reference to its menu, takes a new id from the menu's counter, and reports every real change of
 * caption, enabled state or children through Changed, which raises OnChange.
 */
#include "platform/os/TrayMenu.h"

namespace {

TLtTrayMenuItem* FindIn(TLtTrayMenuItem& Item, int Id) {
  // Depth-first search, parent before children, so the root itself matches id 0.
  if (Item.Id() == Id) return &Item;
  for (const auto& child : Item.Items())
    if (TLtTrayMenuItem* found = FindIn(*child, Id)) return found;
  return nullptr;
}

}  // namespace

void TLtTrayMenuItem::SetCaption(std::string_view Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  FMenu.Changed();
}

void TLtTrayMenuItem::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  FMenu.Changed();
}

TLtTrayMenuItem* TLtTrayMenuItem::Add(std::string_view Caption, std::function<void()> OnClick) {
  // The counter only grows, so ids dropped by Clear are never handed out again; the root took 0,
  // so the first entry added gets 1.
  FItems.push_back(std::unique_ptr<TLtTrayMenuItem>(new TLtTrayMenuItem(FMenu, FMenu.FNextId++)));
  TLtTrayMenuItem* item = FItems.back().get();
  item->FCaption = Caption;
  item->OnClick = std::move(OnClick);
  FMenu.Changed();
  return item;
}

TLtTrayMenuItem* TLtTrayMenuItem::AddSeparator() {
  TLtTrayMenuItem* item = Add("");
  item->FSeparator = true;
  return item;
}

void TLtTrayMenuItem::Clear() {
  if (FItems.empty()) return;
  FItems.clear();
  FMenu.Changed();
}

TLtTrayMenu::TLtTrayMenu() : FRoot(new TLtTrayMenuItem(*this, FNextId++)) {}

TLtTrayMenuItem* TLtTrayMenu::Find(int Id) {
  return FindIn(*FRoot, Id);
}

void TLtTrayMenu::Changed() {
  if (OnChange) OnChange();
}
