#pragma once
// The program's icon as a StatusNotifierItem on the session bus, the notification-area protocol
// of GNOME (with its AppIndicator extension) and KDE Plasma, with its menu as a dbusmenu object.
//
// The item follows the desktop's org.kde.StatusNotifierWatcher: it registers while a watcher with
// a host is there and says so through Shown(); when the watcher or its host goes away it is no
// longer shown, and when a watcher (the same one restarted, or another) comes back with a host it
// registers again by itself. The owner shows the icon some other way while Shown() is false.
#include <systemd/sd-bus.h>
#include <cstdint>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/TrayMenu.h"

class TBitmap;
class TLtSessionBus;
class TLtDBusMenu;

// One picture of the icon as the protocol carries it: ARGB32 pixels, each four bytes A, R, G, B
// (network byte order), rows top to bottom.
struct TLtSniPixmap {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Bytes;
  bool operator==(const TLtSniPixmap&) const = default;
};
// From a pf32bit straight-alpha bitmap (B, G, R, A in memory).
TLtSniPixmap LtSniPixmap(const TBitmap& Image);

enum class TLtSniRequest { Activate, SecondaryActivate, ContextMenu, Scroll };

class TLtStatusNotifierItem {
 public:
  static constexpr const char* kItemPath = "/StatusNotifierItem";
  static constexpr const char* kMenuPath = "/MenuBar";

  // nullptr when there is no session bus. Menu must outlive the item.
  static std::unique_ptr<TLtStatusNotifierItem> Create(TLtTrayMenu& Menu);
  ~TLtStatusNotifierItem();

  // Each setter announces a real change with the protocol's signal (NewTitle, NewIcon,
  // NewToolTip, NewStatus).
  void SetTitle(std::string_view Value);
  void SetToolTip(std::string_view Value);
  void SetIcon(std::vector<TLtSniPixmap> Pixmaps);
  // A passive item is one the host may leave out of sight.
  void SetPassive(bool Value);

  // Whether a watcher with a host has the item registered right now.
  bool Shown() const { return FShown; }
  // The well-known bus name the item registers under.
  const std::string& BusName() const { return FBusName; }
  std::function<void()> OnShownChanged;
  // Activate, SecondaryActivate and ContextMenu carry the screen point; Scroll carries the
  // delta in X and 1 in Y for a horizontal scroll. Raised while the bus message is handled.
  std::function<void(TLtSniRequest Request, int X, int Y)> OnRequest;
  // A click on a menu entry, by id; raised while the bus message is handled.
  std::function<void(int Id)> OnMenuClicked;

 private:
  TLtStatusNotifierItem(std::unique_ptr<TLtSessionBus> Bus, TLtTrayMenu& Menu);
  void SetShown(bool Value);
  // A signal without arguments.
  void Emit(const char* Signal);
  const char* Status() const { return FPassive ? "Passive" : "Active"; }
  // Asks the watcher whether a host is there and registers when one is.
  void Probe();
  void Register();
  void WatcherChanged(bool Present);

  static int NameAcquired(sd_bus_message* M, void* Self, sd_bus_error*);
  static int HostAnswered(sd_bus_message* M, void* Self, sd_bus_error*);
  static int Registered(sd_bus_message* M, void* Self, sd_bus_error*);
  static int WatcherOwnerChanged(sd_bus_message* M, void* Self, sd_bus_error*);
  static int WatcherSignal(sd_bus_message* M, void* Self, sd_bus_error*);
  static int Method(sd_bus_message* M, void* Self, sd_bus_error*);
  static int Property(sd_bus*, const char*, const char*, const char* Name, sd_bus_message* M,
                      void* Self, sd_bus_error*);

  std::unique_ptr<TLtSessionBus> FBus;
  std::unique_ptr<TLtDBusMenu> FMenu;
  std::string FBusName;
  std::string FTitle;
  std::string FToolTip;
  std::vector<TLtSniPixmap> FIcon;
  bool FPassive = false;
  bool FNameOwned = false;
  bool FShown = false;
  std::vector<sd_bus_slot*> FSlots;  // the object, the name request, the matches
  sd_bus_slot* FPending = nullptr;   // the probe or registration under way
};
