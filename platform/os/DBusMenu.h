#pragma once
// A TLtTrayMenu offered on the session bus as a com.canonical.dbusmenu object (version 3), the
// menu GNOME's and KDE's notification areas draw for a StatusNotifierItem. Hosts read the tree
// with GetLayout / GetGroupProperties and report clicks with Event / EventGroup; the object
// announces every change of the tree with LayoutUpdated.
#include <systemd/sd-bus.h>
#include <cstdint>

#include <functional>

#include "platform/os/TrayMenu.h"

class TLtDBusMenu {
 public:
  TLtDBusMenu(sd_bus* Bus, const char* Path, TLtTrayMenu& Menu);
  ~TLtDBusMenu();
  TLtDBusMenu(const TLtDBusMenu&) = delete;
  TLtDBusMenu& operator=(const TLtDBusMenu&) = delete;

  // A click on an enabled entry that has no children. Raised while the bus message is being
  // handled: the receiver should defer anything that may end the program or free this object.
  std::function<void(int Id)> OnClicked;
  uint32_t Revision() const { return FRevision; }

  // The label a host shows for a caption: an underscore would mark a mnemonic there.
  static std::string Label(const std::string& Caption);

 private:
  void MenuChanged();
  // Runs one event; false when the id names no entry.
  bool HandleEvent(int Id, const char* EventId);
  static int GetLayout(sd_bus_message* M, void* Self, sd_bus_error* Error);
  static int GetGroupProperties(sd_bus_message* M, void* Self, sd_bus_error* Error);
  static int GetProperty(sd_bus_message* M, void* Self, sd_bus_error* Error);
  static int Event(sd_bus_message* M, void* Self, sd_bus_error* Error);
  static int EventGroup(sd_bus_message* M, void* Self, sd_bus_error* Error);
  static int AboutToShow(sd_bus_message* M, void* Self, sd_bus_error* Error);
  static int AboutToShowGroup(sd_bus_message* M, void* Self, sd_bus_error* Error);
  static int GetIconThemePath(sd_bus*, const char*, const char*, const char*, sd_bus_message* M,
                              void*, sd_bus_error*);

  sd_bus* FBus;
  const char* FPath;
  TLtTrayMenu& FMenu;
  sd_bus_slot* FSlot = nullptr;
  uint32_t FRevision = 1;
  // Whether a host read the layout since the last LayoutUpdated: a menu filled entry by entry
  // announces itself once, not once per entry.
  bool FLayoutRead = true;
};
