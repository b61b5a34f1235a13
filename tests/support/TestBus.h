#pragma once
// A private session bus for tests, and a StatusNotifierWatcher on it that treats an item the way
// GNOME's AppIndicator extension does: on registration it introspects the item, reads all its
// properties and the whole layout of its menu, reads them again on each New* signal and each
// LayoutUpdated, forgets the item when its owner leaves the bus, and sends clicks as EventGroup
// and activations as Activate. Everything runs on the test's thread, from LtFdWatches(): the
// item under test lives in the same process and must keep answering while the watcher waits.
#include <sys/types.h>
#include <systemd/sd-bus.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Graphics.h"
#include "platform/os/SessionBus.h"
#include "platform/os/StatusNotifier.h"

// dbus-daemon --session on a socket of its own, started by the test and ended with it. While it
// runs, $DBUS_SESSION_BUS_ADDRESS names it.
class TPrivateBus {
 public:
  TPrivateBus();
  ~TPrivateBus();
  bool Running() const { return !FAddress.empty(); }
  const std::string& Address() const { return FAddress; }
  // Ends the daemon: every connection to it drops.
  void Stop();

 private:
  pid_t FPid = -1;
  std::string FAddress;
  std::string FOldAddress;
  bool FHadAddress = false;
};

// Waits on LtFdWatches() (both ends of the bus live there) until Cond holds; false after
// TimeoutMs, which only a failing test reaches. Pump runs after every round (e.g. the window
// system's messages).
bool PumpBusUntil(const std::function<bool()>& Cond, int TimeoutMs = 5000,
                  const std::function<void()>& Pump = nullptr);

// The bytes a host must get for the icon's image Index: its 0xAARRGGBB pixels, big-endian, row
// by row.
std::vector<uint8_t> SniBytesOf(const TIcon& Icon, int Index);

// One entry of a menu layout as a host reads it.
struct TMenuNode {
  int Id = -1;
  std::string Label, Type, ChildrenDisplay;
  bool Enabled = true;
  std::vector<TMenuNode> Children;
  const TMenuNode* FindLabel(const std::string& Label) const;
};

// What the watcher knows of a registered item.
struct TWatchedItem {
  std::string Bus, Path;
  std::string Introspection;
  std::map<std::string, std::string> Strings;  // Id, Title, Category, Status, IconName
  bool ItemIsMenu = true;
  std::string MenuPath;
  std::string ToolTipTitle;
  std::vector<TLtSniPixmap> IconPixmap;
  int PropertyReads = 0;  // GetAll answers received
  TMenuNode Layout;
  uint32_t Revision = 0;
  int LayoutReads = 0;
  std::map<std::string, int> Signals;  // New* signals received, by name
  std::string LastStatus;              // the argument of the last NewStatus
};

class TTestWatcher {
 public:
  // Connects to the session bus and takes the watcher's name; Host says whether a host is
  // registered from the start. Ready() tells when the name is owned.
  explicit TTestWatcher(bool Host = true);
  ~TTestWatcher();
  bool Ready() const { return FNameOwned; }
  // A host registering or leaving, with the watcher's signals.
  void SetHost(bool Host);

  // Items registered, by the name they registered with.
  const std::map<std::string, TWatchedItem>& Items() const { return FItems; }
  // The one registered item once its properties and its layout have been read; nullptr before,
  // and while there is not exactly one.
  const TWatchedItem* Only() const;
  // The calls a host makes; the answer is in the callback: the error's name, or "" for success
  // (then Reply holds the reply).
  using TDone = std::function<void(const std::string& Error, sd_bus_message* Reply)>;
  void Activate(const TWatchedItem& Item, int X, int Y, TDone Done = nullptr);
  void ContextMenu(const TWatchedItem& Item, int X, int Y, TDone Done = nullptr);
  void EventGroup(const TWatchedItem& Item, const std::vector<int>& Ids, TDone Done = nullptr);
  // Any call; Append adds the arguments.
  void Call(const std::string& Bus, const std::string& Path, const char* Interface,
            const char* Member, const std::function<void(sd_bus_message*)>& Append, TDone Done);

 private:
  static int Method(sd_bus_message* M, void* Self, sd_bus_error* Error);
  static int Property(sd_bus*, const char*, const char*, const char* Name, sd_bus_message* M,
                      void* Self, sd_bus_error*);
  static int ItemSignal(sd_bus_message* M, void* Self, sd_bus_error*);
  static int OwnerChanged(sd_bus_message* M, void* Self, sd_bus_error*);
  void ReadItem(const std::string& Key);
  void ReadProperties(const std::string& Key);
  void ReadLayout(const std::string& Key);

  std::unique_ptr<TLtSessionBus> FBus;
  std::vector<sd_bus_slot*> FSlots;
  bool FNameOwned = false;
  bool FHost;
  std::map<std::string, TWatchedItem> FItems;
};
