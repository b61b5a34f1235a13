#pragma once
// The menu a notification-area icon offers to the desktop itself (the StatusNotifierItem hosts
// of GNOME and KDE draw it in their own style): labels, enabled state, separators, sub-menus
// and a callback per entry. The program fills it; the bus side (DBusMenu.h) shows it. Every
// entry has an id of its own that is never given to another entry while the menu lives, so a
// click the desktop sends for an entry that is gone meets nothing.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TLtTrayMenu;

class TLtTrayMenuItem {
 public:
  TLtTrayMenuItem(const TLtTrayMenuItem&) = delete;
  TLtTrayMenuItem& operator=(const TLtTrayMenuItem&) = delete;

  int Id() const { return FId; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(std::string_view Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool Separator() const { return FSeparator; }
  const std::vector<std::unique_ptr<TLtTrayMenuItem>>& Items() const { return FItems; }

  // Appends an entry; a click runs OnClick (entries with children open them instead).
  TLtTrayMenuItem* Add(std::string_view Caption, std::function<void()> OnClick = nullptr);
  TLtTrayMenuItem* AddSeparator();
  void Clear();

  std::function<void()> OnClick;

 private:
  friend class TLtTrayMenu;
  TLtTrayMenuItem(TLtTrayMenu& Menu, int Id) : FMenu(Menu), FId(Id) {}

  TLtTrayMenu& FMenu;
  int FId;
  std::string FCaption;
  bool FEnabled = true;
  bool FSeparator = false;
  std::vector<std::unique_ptr<TLtTrayMenuItem>> FItems;
};

class TLtTrayMenu {
 public:
  TLtTrayMenu();
  TLtTrayMenu(const TLtTrayMenu&) = delete;
  TLtTrayMenu& operator=(const TLtTrayMenu&) = delete;

  // The invisible root (id 0); its children are the menu's top level.
  TLtTrayMenuItem& Root() { return *FRoot; }
  const TLtTrayMenuItem& Root() const { return *FRoot; }
  // The entry with that id, nullptr when there is none.
  TLtTrayMenuItem* Find(int Id);
  // Raised after every change of an entry or of the tree.
  std::function<void()> OnChange;

 private:
  friend class TLtTrayMenuItem;
  void Changed();

  int FNextId = 0;
  std::unique_ptr<TLtTrayMenuItem> FRoot;
};
