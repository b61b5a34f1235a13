/*
 * Publishes the program's icon on the session bus as a StatusNotifierItem and keeps it registered
 * with whichever watcher is present. The constructor exports the item object and its menu,
 * subscribes to the watcher's owner changes and host signals, and asks for a per-process bus name.
 * Once NameAcquired reports the name, Probe asks the watcher whether a host exists, and
 * HostAnswered calls Register when one does. Probe and Register share one pending slot, FPending,
 * and each new question or answer drops the one before it, so a stale reply cannot change Shown.
 * The setters store what Property serves and emit the matching change signal.
 */
#include "platform/os/StatusNotifier.h"

#include <errno.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstring>

#include "platform/gfx/Graphics.h"
#include "platform/os/DBusMenu.h"
#include "platform/os/SessionBus.h"

namespace {

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";

// Each step runs only while the earlier ones succeeded, so the first negative sd-bus error is
// returned and the outer array is closed only on success. An empty vector yields an empty array,
// which the tooltip uses.
int AppendPixmaps(sd_bus_message* M, const std::vector<TLtSniPixmap>& Pixmaps) {
  int r = sd_bus_message_open_container(M, 'a', "(iiay)");
  for (const TLtSniPixmap& p : Pixmaps) {
    if (r >= 0) r = sd_bus_message_open_container(M, 'r', "iiay");
    if (r >= 0) r = sd_bus_message_append(M, "ii", p.Width, p.Height);
    if (r >= 0) r = sd_bus_message_append_array(M, 'y', p.Bytes.data(), p.Bytes.size());
    if (r >= 0) r = sd_bus_message_close_container(M);
  }
  if (r < 0) return r;
  return sd_bus_message_close_container(M);
}

}  // namespace

// Reverses each pixel's four bytes to turn B, G, R, A memory order into A, R, G, B; for example,
// bytes 10, 20, 30, 255 become 255, 30, 20, 10.
TLtSniPixmap LtSniPixmap(const TBitmap& Image) {
  TLtSniPixmap p;
  p.Width = Image.Width();
  p.Height = Image.Height();
  // Four bytes per pixel, so a 16 by 16 icon reserves 1024 bytes.
  p.Bytes.reserve(static_cast<size_t>(p.Width) * static_cast<size_t>(p.Height) * 4);
  for (int y = 0; y < p.Height; ++y) {
    const uint8_t* row = Image.ScanLine(y);
    for (int x = 0; x < p.Width; ++x, row += 4)
      p.Bytes.insert(p.Bytes.end(), {row[3], row[2], row[1], row[0]});
  }
  return p;
}

std::unique_ptr<TLtStatusNotifierItem> TLtStatusNotifierItem::Create(TLtTrayMenu& Menu) {
  std::unique_ptr<TLtSessionBus> bus = TLtSessionBus::Open();
  if (!bus) return nullptr;
  return std::unique_ptr<TLtStatusNotifierItem>(new TLtStatusNotifierItem(std::move(bus), Menu));
}

TLtStatusNotifierItem::TLtStatusNotifierItem(std::unique_ptr<TLtSessionBus> Bus, TLtTrayMenu& Menu)
    : FBus(std::move(Bus)) {
  // Static because sd-bus keeps a pointer to the table while the object is exported; every item
  // shares it, and the userdata pointer tells them apart. Title, Status, IconPixmap and ToolTip
  // lack the const flag because they change and are announced by the New* signals.
  static const sd_bus_vtable vtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_PROPERTY("Category", "s", &TLtStatusNotifierItem::Property, 0,
                      SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("Id", "s", &TLtStatusNotifierItem::Property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("Title", "s", &TLtStatusNotifierItem::Property, 0, 0),
      SD_BUS_PROPERTY("Status", "s", &TLtStatusNotifierItem::Property, 0, 0),
      SD_BUS_PROPERTY("WindowId", "i", &TLtStatusNotifierItem::Property, 0,
                      SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("IconName", "s", &TLtStatusNotifierItem::Property, 0,
                      SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("IconPixmap", "a(iiay)", &TLtStatusNotifierItem::Property, 0, 0),
      SD_BUS_PROPERTY("ToolTip", "(sa(iiay)ss)", &TLtStatusNotifierItem::Property, 0, 0),
      SD_BUS_PROPERTY("ItemIsMenu", "b", &TLtStatusNotifierItem::Property, 0,
                      SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("Menu", "o", &TLtStatusNotifierItem::Property, 0,
                      SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_METHOD_WITH_NAMES("ContextMenu", "ii", SD_BUS_PARAM(x) SD_BUS_PARAM(y), "", "",
                               &TLtStatusNotifierItem::Method, 0),
      SD_BUS_METHOD_WITH_NAMES("Activate", "ii", SD_BUS_PARAM(x) SD_BUS_PARAM(y), "", "",
                               &TLtStatusNotifierItem::Method, 0),
      SD_BUS_METHOD_WITH_NAMES("SecondaryActivate", "ii", SD_BUS_PARAM(x) SD_BUS_PARAM(y), "", "",
                               &TLtStatusNotifierItem::Method, 0),
      SD_BUS_METHOD_WITH_NAMES("Scroll", "is", SD_BUS_PARAM(delta) SD_BUS_PARAM(orientation), "",
                               "", &TLtStatusNotifierItem::Method, 0),
      SD_BUS_SIGNAL("NewTitle", "", 0),
      SD_BUS_SIGNAL("NewIcon", "", 0),
      SD_BUS_SIGNAL("NewToolTip", "", 0),
      SD_BUS_SIGNAL_WITH_NAMES("NewStatus", "s", SD_BUS_PARAM(status), 0),
      SD_BUS_VTABLE_END,
  };
  sd_bus* bus = FBus->Bus();
  // Without a bus connection no watcher can show the item.
  FBus->OnDisconnect = [this] { SetShown(false); };
  // Exported at kMenuPath, which the Menu property gives to hosts; OnMenuClicked is read at click
  // time, so the owner may set it after Create.
  FMenu = std::make_unique<TLtDBusMenu>(bus, kMenuPath, Menu);
  FMenu->OnClicked = [this](int Id) {
    if (OnMenuClicked) OnMenuClicked(Id);
  };
  sd_bus_slot* slot = nullptr;
  // Every slot kept in FSlots is unreferenced in the destructor, which removes the object, match
  // or request it stands for; a call that fails leaves no slot.
  if (sd_bus_add_object_vtable(bus, &slot, kItemPath, kItemInterface, vtable, this) >= 0)
    FSlots.push_back(slot);
  // The watcher's comings and goings, and its hosts'.
  const std::string owner = std::string("type='signal',sender='org.freedesktop.DBus',") +
                            "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" +
                            kWatcherName + "'";
  // The arg0 filter limits this to changes of the watcher's name.
  if (sd_bus_add_match_async(bus, &slot, owner.c_str(), &WatcherOwnerChanged, nullptr, this) >= 0)
    FSlots.push_back(slot);
  const std::string hosts = std::string("type='signal',interface='") + kWatcherInterface +
                            "',path='" + kWatcherPath + "'";
  if (sd_bus_add_match_async(bus, &slot, hosts.c_str(), &WatcherSignal, nullptr, this) >= 0)
    FSlots.push_back(slot);
  // The name the protocol asks items to own; a process may show more than one item.
  static int instance = 0;
  // For example, the second item of process 4242 asks for "org.kde.StatusNotifierItem-4242-2"; the
  // counter is shared by all items of the process.
  FBusName =
      "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++instance);
  // The answer arrives in NameAcquired, which starts the first probe.
  if (sd_bus_request_name_async(bus, &slot, FBusName.c_str(), 0, &NameAcquired, this) >= 0)
    FSlots.push_back(slot);
}

TLtStatusNotifierItem::~TLtStatusNotifierItem() {
  // The pending call goes first so that its reply can no longer reach this object.
  sd_bus_slot_unref(FPending);
  for (sd_bus_slot* s : FSlots) sd_bus_slot_unref(s);
  FMenu.reset();
}

void TLtStatusNotifierItem::Emit(const char* Signal) {
  sd_bus_emit_signal(FBus->Bus(), kItemPath, kItemInterface, Signal, "");
}

void TLtStatusNotifierItem::SetTitle(std::string_view Value) {
  // An unchanged value sends no signal.
  if (FTitle == Value) return;
  FTitle = Value;
  Emit("NewTitle");
}

void TLtStatusNotifierItem::SetToolTip(std::string_view Value) {
  if (FToolTip == Value) return;
  FToolTip = Value;
  Emit("NewToolTip");
}

void TLtStatusNotifierItem::SetIcon(std::vector<TLtSniPixmap> Pixmaps) {
  if (FIcon == Pixmaps) return;
  FIcon = std::move(Pixmaps);
  Emit("NewIcon");
}

void TLtStatusNotifierItem::SetPassive(bool Value) {
  if (FPassive == Value) return;
  FPassive = Value;
  // NewStatus carries the new value, "Passive" or "Active".
  sd_bus_emit_signal(FBus->Bus(), kItemPath, kItemInterface, "NewStatus", "s", Status());
}

void TLtStatusNotifierItem::SetShown(bool Value) {
  if (FShown == Value) return;
  FShown = Value;
  // Raised only on a real transition.
  if (OnShownChanged) OnShownChanged();
}

void TLtStatusNotifierItem::Probe() {
  // A newer question replaces one still under way: only the latest answer describes the bus.
  FPending = sd_bus_slot_unref(FPending);
  // The pending answer is already dropped here, so returning early also stops the chain. Before
  // the name is owned there is nothing to register, and NameAcquired probes again once it is.
  if (!FNameOwned || !FBus->Connected()) return;
  // Reads the watcher's IsStatusNotifierHostRegistered property; the reply goes to HostAnswered.
  sd_bus_call_method_async(FBus->Bus(), &FPending, kWatcherName, kWatcherPath,
                           "org.freedesktop.DBus.Properties", "Get", &HostAnswered, this, "ss",
                           kWatcherInterface, "IsStatusNotifierHostRegistered");
}

void TLtStatusNotifierItem::Register() {
  // Registers under FBusName; the reply goes to Registered.
  FPending = sd_bus_slot_unref(FPending);
  sd_bus_call_method_async(FBus->Bus(), &FPending, kWatcherName, kWatcherPath, kWatcherInterface,
                           "RegisterStatusNotifierItem", &Registered, this, "s", FBusName.c_str());
}

void TLtStatusNotifierItem::WatcherChanged(bool Present) {
  if (Present) {
    Probe();
  } else {
    // The watcher left, so any answer still awaited from it is dropped.
    FPending = sd_bus_slot_unref(FPending);
    SetShown(false);
  }
}

int TLtStatusNotifierItem::NameAcquired(sd_bus_message* M, void* Self, sd_bus_error*) {
  auto* self = static_cast<TLtStatusNotifierItem*>(Self);
  // Without its name the item cannot be registered: it stays unshown, the owner's other icon
  // stands in.
  if (sd_bus_message_is_method_error(M, nullptr)) return 0;
  // Set only when the name request returned no error.
  self->FNameOwned = true;
  self->Probe();
  return 0;
}

int TLtStatusNotifierItem::HostAnswered(sd_bus_message* M, void* Self, sd_bus_error*) {
  auto* self = static_cast<TLtStatusNotifierItem*>(Self);
  // The call is complete, so its slot can go.
  self->FPending = sd_bus_slot_unref(self->FPending);
  int host = 0;
  // The property arrives as a variant holding a boolean, read into an int; an error reply, an
  // unreadable reply and false all count as no host.
  if (sd_bus_message_is_method_error(M, nullptr) || sd_bus_message_read(M, "v", "b", &host) < 0 ||
      !host) {
    // No watcher, or one without a host: nobody would show the item.
    self->SetShown(false);
    return 0;
  }
  self->Register();
  return 0;
}

int TLtStatusNotifierItem::Registered(sd_bus_message* M, void* Self, sd_bus_error*) {
  auto* self = static_cast<TLtStatusNotifierItem*>(Self);
  self->FPending = sd_bus_slot_unref(self->FPending);
  // Shown becomes true only when RegisterStatusNotifierItem returned without an error.
  self->SetShown(!sd_bus_message_is_method_error(M, nullptr));
  return 0;
}

int TLtStatusNotifierItem::WatcherOwnerChanged(sd_bus_message* M, void* Self, sd_bus_error*) {
  const char *name = nullptr, *before = nullptr, *after = nullptr;
  if (sd_bus_message_read(M, "sss", &name, &before, &after) < 0) return 0;
  // NameOwnerChanged carries the name, the old owner and the new owner; an empty new owner means
  // the watcher went away. A restarted watcher arrives as a new owner, which starts a fresh probe.
  static_cast<TLtStatusNotifierItem*>(Self)->WatcherChanged(after && *after);
  return 0;
}

int TLtStatusNotifierItem::WatcherSignal(sd_bus_message* M, void* Self, sd_bus_error*) {
  auto* self = static_cast<TLtStatusNotifierItem*>(Self);
  // A host came or went: ask again rather than guess whether another host is left.
  if (sd_bus_message_is_signal(M, kWatcherInterface, "StatusNotifierHostRegistered") ||
      sd_bus_message_is_signal(M, kWatcherInterface, "StatusNotifierHostUnregistered"))
    self->Probe();
  return 0;
}

int TLtStatusNotifierItem::Method(sd_bus_message* M, void* Self, sd_bus_error*) {
  auto* self = static_cast<TLtStatusNotifierItem*>(Self);
  const char* member = sd_bus_message_get_member(M);
  TLtSniRequest request = TLtSniRequest::Activate;
  int32_t x = 0, y = 0;
  int r = 0;
  // Scroll has a delta and an orientation instead of a point, and these are packed into x and y.
  if (std::strcmp(member, "Scroll") == 0) {
    const char* orientation = nullptr;
    r = sd_bus_message_read(M, "is", &x, &orientation);
    request = TLtSniRequest::Scroll;
    // The match ignores case; for example, Scroll(120, "Horizontal") raises OnRequest(Scroll, 120,
    // 1).
    y = orientation && strcasecmp(orientation, "horizontal") == 0 ? 1 : 0;
  } else {
    r = sd_bus_message_read(M, "ii", &x, &y);
    if (std::strcmp(member, "ContextMenu") == 0) request = TLtSniRequest::ContextMenu;
    if (std::strcmp(member, "SecondaryActivate") == 0) request = TLtSniRequest::SecondaryActivate;
  }
  // Arguments that cannot be read return the error to the caller, and OnRequest is not raised.
  if (r < 0) return r;
  // The reply is queued before the handler runs, and its result is what this function returns.
  r = sd_bus_reply_method_return(M, "");
  if (self->OnRequest) self->OnRequest(request, x, y);
  return r;
}

int TLtStatusNotifierItem::Property(sd_bus*, const char*, const char*, const char* Name,
                                    sd_bus_message* M, void* Self, sd_bus_error*) {
  auto* self = static_cast<TLtStatusNotifierItem*>(Self);
  const std::string_view name = Name;
  if (name == "Category") return sd_bus_message_append(M, "s", "ApplicationStatus");
  // program_invocation_short_name is glibc's name of the running executable without its directory.
  if (name == "Id") return sd_bus_message_append(M, "s", program_invocation_short_name);
  if (name == "Title") return sd_bus_message_append(M, "s", self->FTitle.c_str());
  if (name == "Status") return sd_bus_message_append(M, "s", self->Status());
  // WindowId is always 0.
  if (name == "WindowId") return sd_bus_message_append(M, "i", 0);
  // No themed icon name: hosts take the pixmaps.
  if (name == "IconName") return sd_bus_message_append(M, "s", "");
  if (name == "IconPixmap") return AppendPixmaps(M, self->FIcon);
  if (name == "ItemIsMenu") return sd_bus_message_append(M, "b", 0);
  if (name == "Menu") return sd_bus_message_append(M, "o", kMenuPath);
  // ToolTip: icon name, icon pixmaps, title, description.
  int r = sd_bus_message_open_container(M, 'r', "sa(iiay)ss");
  if (r >= 0) r = sd_bus_message_append(M, "s", "");
  if (r >= 0) r = AppendPixmaps(M, {});
  if (r >= 0) r = sd_bus_message_append(M, "ss", self->FToolTip.c_str(), "");
  if (r < 0) return r;
  return sd_bus_message_close_container(M);
}
