/*
 * Supports tests that use the session bus. TPrivateBus starts its own dbus-daemon and points
 * DBUS_SESSION_BUS_ADDRESS at it, and PumpBusUntil drives LtFdWatches until a condition holds.
 * TTestWatcher plays the StatusNotifierWatcher: when the program registers an item, it reads it
 * through chained asynchronous calls, Introspect then GetAll then GetLayout, each started from the
 * previous reply. Results are kept in FItems, keyed by bus name plus path. Later item signals
 * re-read the properties, menu LayoutUpdated re-reads the layout, and a bus name that disappears
 * takes its items with it.
 */
#include "tests/support/TestBus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "platform/os/FdWatch.h"

// Passed to posix_spawnp so the daemon inherits this process's environment.
extern char** environ;

namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";

// A reply callback that owns its continuation.
struct TPendingCall {
  // Lives on the heap until the bus destroys the call's slot, so the continuation outlives Call
  // itself.
  TTestWatcher::TDone Done;
};

int CallReturned(sd_bus_message* M, void* Data, sd_bus_error*) {
  auto* call = static_cast<TPendingCall*>(Data);
  const sd_bus_error* error = sd_bus_message_get_error(M);
  // Done receives the error's name, or an empty string on success, along with the reply in both
  // cases.
  if (call->Done) call->Done(error ? error->name : "", M);
  return 0;
}

int ReadPixmaps(sd_bus_message* M, std::vector<TLtSniPixmap>& Out) {
  // Out is cleared first, so it holds only the pixmaps of this message.
  Out.clear();
  int r = sd_bus_message_enter_container(M, 'a', "(iiay)");
  while (r >= 0 && (r = sd_bus_message_enter_container(M, 'r', "iiay")) > 0) {
    TLtSniPixmap p;
    const void* bytes = nullptr;
    size_t size = 0;
    r = sd_bus_message_read(M, "ii", &p.Width, &p.Height);
    // The byte array is read in place and then copied, because the pointer refers into the
    // message.
    if (r >= 0) r = sd_bus_message_read_array(M, 'y', &bytes, &size);
    if (r >= 0)
      p.Bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    if (r >= 0) r = sd_bus_message_exit_container(M);
    Out.push_back(std::move(p));
  }
  if (r < 0) return r;
  return sd_bus_message_exit_container(M);
}

// Walks an a{sv} dictionary: Value reads the variant of each key (and must consume it).
int ReadDictionary(sd_bus_message* M, const std::function<int(const std::string& Key)>& Value) {
  int r = sd_bus_message_enter_container(M, 'a', "{sv}");
  // As in ReadStringOptions, entering returns 0 at the end of the array, which stops the loop.
  while (r >= 0 && (r = sd_bus_message_enter_container(M, 'e', "sv")) > 0) {
    const char* name = nullptr;
    r = sd_bus_message_read(M, "s", &name);
    if (r >= 0) r = Value(name);
    if (r >= 0) r = sd_bus_message_exit_container(M);
  }
  if (r < 0) return r;
  return sd_bus_message_exit_container(M);
}

int ReadNode(sd_bus_message* M, TMenuNode& Node) {
  int r = sd_bus_message_enter_container(M, 'r', "ia{sv}av");
  // Entering returns 0 when no node struct is at this position. That is turned into -EBADMSG, so
  // callers treat it as an error.
  if (r <= 0) return r < 0 ? r : -EBADMSG;
  r = sd_bus_message_read(M, "i", &Node.Id);
  if (r >= 0)
    r = ReadDictionary(M, [&](const std::string& Key) {
      const char* text = nullptr;
      int flag = 0;
      // The three string properties share one read, and the ternary picks which field receives it.
      if (Key == "label" || Key == "type" || Key == "children-display") {
        int got = sd_bus_message_read(M, "v", "s", &text);
        if (got >= 0)
          (Key == "label" ? Node.Label : Key == "type" ? Node.Type : Node.ChildrenDisplay) = text;
        return got;
      }
      if (Key == "enabled") {
        int got = sd_bus_message_read(M, "v", "b", &flag);
        Node.Enabled = flag != 0;
        return got;
      }
      // Unhandled properties are skipped whole, so the cursor stays on the next entry.
      return sd_bus_message_skip(M, "v");
    });
  if (r >= 0) r = sd_bus_message_enter_container(M, 'a', "v");
  // Children arrive as an array of variants, each wrapping a full node, and are read recursively
  // into new elements of Children.
  while (r >= 0 && (r = sd_bus_message_enter_container(M, 'v', "(ia{sv}av)")) > 0) {
    Node.Children.emplace_back();
    r = ReadNode(M, Node.Children.back());
    if (r >= 0) r = sd_bus_message_exit_container(M);
  }
  // Leaves the child array; the final exit leaves the node's own struct.
  if (r >= 0) r = sd_bus_message_exit_container(M);
  if (r < 0) return r;
  return sd_bus_message_exit_container(M);
}

}  // namespace

// --- the daemon --------------------------------------------------------------------------------

TPrivateBus::TPrivateBus() {
  int out[2];
  // Without a pipe the daemon is never started and FAddress stays empty.
  if (pipe2(out, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The daemon prints its address to fd 3. dup2 gives that copy no close-on-exec flag, so it alone
  // of the pipe's ends survives into the daemon.
  posix_spawn_file_actions_adddup2(&fa, out[1], 3);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  // It complains that it cannot raise its descriptor limit when not run by root: noise here.
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"dbus-daemon", "--session",         "--nofork",
                        "--nopidfile", "--print-address=3", nullptr};
  pid_t pid = -1;
  // FPid is set only when the spawn succeeded; otherwise the read loop below never runs.
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, const_cast<char**>(argv), environ) == 0) FPid = pid;
  posix_spawn_file_actions_destroy(&fa);
  // Closing the parent's write end lets read report end of file if the daemon exits without
  // printing.
  close(out[1]);
  // The daemon prints its address once it listens.
  std::string line;
  char c = 0;
  pollfd p{out[0], POLLIN, 0};
  while (FPid > 0 && poll(&p, 1, 10000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  // No address means the daemon is not usable, so it is stopped and the environment is left
  // untouched.
  if (line.empty()) {
    Stop();
    return;
  }
  FAddress = line;
  // The previous address is saved so that Stop can restore it, or unset the variable if there was
  // none.
  if (const char* old = getenv("DBUS_SESSION_BUS_ADDRESS")) {
    FHadAddress = true;
    FOldAddress = old;
  }
  // Connections opened after this, including TLtSessionBus::Open, reach the private daemon.
  setenv("DBUS_SESSION_BUS_ADDRESS", FAddress.c_str(), 1);
}

TPrivateBus::~TPrivateBus() {
  Stop();
}

void TPrivateBus::Stop() {
  if (FPid > 0) {
    // SIGTERM followed by waitpid reaps the daemon, so no zombie is left between tests.
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
    FPid = -1;
  }
  // FAddress is set only when the environment was changed. Clearing it makes a second Stop change
  // nothing.
  if (!FAddress.empty()) {
    if (FHadAddress)
      setenv("DBUS_SESSION_BUS_ADDRESS", FOldAddress.c_str(), 1);
    else
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
    FAddress.clear();
  }
}

bool PumpBusUntil(const std::function<bool()>& Cond, int TimeoutMs,
                  const std::function<void()>& Pump) {
  using clock = std::chrono::steady_clock;
  // For example, with TimeoutMs 500 the loop gives up once half a second has passed without Cond
  // holding.
  const auto deadline = clock::now() + std::chrono::milliseconds(TimeoutMs);
  for (;;) {
    if (Pump) Pump();
    // Cond is checked after Pump and before the deadline, so a condition met exactly at the
    // deadline still counts as success.
    if (Cond()) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    if (left <= 0) return false;
    std::vector<pollfd> fds;
    LtFdWatches().AppendPollFds(fds);
    int wait = LtFdWatches().TimeoutMs();
    // A negative watch timeout means no timer is due, so the wait is bounded only by the time
    // left.
    if (wait < 0 || wait > left) wait = static_cast<int>(left);
    // A message posted for the window system is handled by Pump: do not sleep past it.
    if (Pump && wait > 20) wait = 20;
    // A failed poll dispatches nothing, and the loop simply tries again until the deadline.
    if (poll(fds.data(), fds.size(), wait) >= 0) LtFdWatches().Dispatch(fds.data(), fds.size());
  }
}

std::vector<uint8_t> SniBytesOf(const TIcon& Icon, int Index) {
  // The pixels are read from a copy resized to image Index's dimensions, so the source icon is not
  // modified.
  TIcon copy;
  copy.Assign(Icon);
  const TBitmap* image = Icon.ImageAt(Index);
  copy.SetSize(image->Width(), image->Height());
  std::vector<uint8_t> bytes;
  for (int y = 0; y < image->Height(); ++y)
    for (int x = 0; x < image->Width(); ++x) {
      const uint32_t argb = copy.GetArgbPixel(x, y);
      // Each ARGB pixel is emitted as A, R, G, B bytes; for example, 0x80FF0000 gives 0x80, 0xFF,
      // 0x00, 0x00.
      bytes.insert(bytes.end(), {static_cast<uint8_t>(argb >> 24), static_cast<uint8_t>(argb >> 16),
                                 static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb)});
    }
  return bytes;
}

const TMenuNode* TMenuNode::FindLabel(const std::string& Wanted) const {
  // The search is depth-first with the node itself checked before its children, and it returns the
  // first match.
  if (Label == Wanted) return this;
  for (const TMenuNode& c : Children)
    if (const TMenuNode* found = c.FindLabel(Wanted)) return found;
  return nullptr;
}

// --- the watcher -------------------------------------------------------------------------------

TTestWatcher::TTestWatcher(bool Host) : FBus(TLtSessionBus::Open()), FHost(Host) {
  if (!FBus) return;
  static const sd_bus_vtable vtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", &TTestWatcher::Method, 0),
      SD_BUS_METHOD("RegisterStatusNotifierHost", "s", "", &TTestWatcher::Method, 0),
      SD_BUS_PROPERTY("RegisteredStatusNotifierItems", "as", &TTestWatcher::Property, 0, 0),
      SD_BUS_PROPERTY("IsStatusNotifierHostRegistered", "b", &TTestWatcher::Property, 0, 0),
      SD_BUS_PROPERTY("ProtocolVersion", "i", &TTestWatcher::Property, 0, 0),
      SD_BUS_SIGNAL("StatusNotifierItemRegistered", "s", 0),
      SD_BUS_SIGNAL("StatusNotifierItemUnregistered", "s", 0),
      SD_BUS_SIGNAL("StatusNotifierHostRegistered", "", 0),
      SD_BUS_SIGNAL("StatusNotifierHostUnregistered", "", 0),
      SD_BUS_VTABLE_END,
  };
  sd_bus* bus = FBus->Bus();
  sd_bus_slot* slot = nullptr;
  // All registrations go onto one connection, and their slots are released together in the
  // destructor.
  sd_bus_add_object_vtable(bus, &slot, kWatcherPath, kWatcherInterface, vtable, this);
  FSlots.push_back(slot);
  // NameOwnerChanged from the bus daemon is how the watcher learns that an item's owner left.
  sd_bus_add_match_async(bus, &slot,
                         "type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged'",
                         &TTestWatcher::OwnerChanged, nullptr, this);
  FSlots.push_back(slot);
  // Any item signal from any sender is matched; ItemSignal filters by object path.
  sd_bus_add_match_async(bus, &slot, "type='signal',interface='org.kde.StatusNotifierItem'",
                         &TTestWatcher::ItemSignal, nullptr, this);
  FSlots.push_back(slot);
  sd_bus_add_match_async(bus, &slot,
                         "type='signal',interface='com.canonical.dbusmenu',member='LayoutUpdated'",
                         &TTestWatcher::ItemSignal, nullptr, this);
  FSlots.push_back(slot);
  sd_bus_request_name_async(
      bus, &slot, kWatcherName, 0,
      [](sd_bus_message* M, void* Self, sd_bus_error*) {
        static_cast<TTestWatcher*>(Self)->FNameOwned = !sd_bus_message_is_method_error(M, nullptr);
        return 0;
      },
      this);
  FSlots.push_back(slot);
}

TTestWatcher::~TTestWatcher() {
  for (sd_bus_slot* s : FSlots) sd_bus_slot_unref(s);
}

// Nothing is emitted when the flag does not change, so repeated calls send no duplicate signals.
void TTestWatcher::SetHost(bool Host) {
  if (FHost == Host) return;
  FHost = Host;
  sd_bus_emit_signal(FBus->Bus(), kWatcherPath, kWatcherInterface,
                     Host ? "StatusNotifierHostRegistered" : "StatusNotifierHostUnregistered", "");
}

const TWatchedItem* TTestWatcher::Only() const {
  if (FItems.size() != 1) return nullptr;
  const TWatchedItem& item = FItems.begin()->second;
  // Returns the single item only once both its properties and its layout have been read; otherwise
  // it returns null.
  return item.PropertyReads > 0 && item.LayoutReads > 0 ? &item : nullptr;
}

void TTestWatcher::Call(const std::string& Bus, const std::string& Path, const char* Interface,
                        const char* Member, const std::function<void(sd_bus_message*)>& Append,
                        TDone Done) {
  sd_bus_message* m = nullptr;
  // If the message cannot be built, nothing is sent and Done is never called.
  if (sd_bus_message_new_method_call(FBus->Bus(), &m, Bus.c_str(), Path.c_str(), Interface,
                                     Member) < 0)
    return;
  if (Append) Append(m);
  auto* call = new TPendingCall{std::move(Done)};
  sd_bus_slot* slot = nullptr;
  if (sd_bus_call_async(FBus->Bus(), &slot, m, &CallReturned, call, 0) >= 0) {
    // The bus owns the pending call; the continuation goes with it.
    sd_bus_slot_set_floating(slot, 1);
    sd_bus_slot_set_destroy_callback(slot,
                                     [](void* Data) { delete static_cast<TPendingCall*>(Data); });
    sd_bus_slot_unref(slot);  // the bus took a reference of its own
  } else {
    delete call;
  }
  sd_bus_message_unref(m);
}

void TTestWatcher::Activate(const TWatchedItem& Item, int X, int Y, TDone Done) {
  Call(
      Item.Bus, Item.Path, kItemInterface, "Activate",
      [X, Y](sd_bus_message* m) { sd_bus_message_append(m, "ii", X, Y); }, std::move(Done));
}

void TTestWatcher::ContextMenu(const TWatchedItem& Item, int X, int Y, TDone Done) {
  Call(
      Item.Bus, Item.Path, kItemInterface, "ContextMenu",
      [X, Y](sd_bus_message* m) { sd_bus_message_append(m, "ii", X, Y); }, std::move(Done));
}

void TTestWatcher::EventGroup(const TWatchedItem& Item, const std::vector<int>& Ids, TDone Done) {
  Call(
      Item.Bus, Item.MenuPath, kMenuInterface, "EventGroup",
      [Ids](sd_bus_message* m) {
        sd_bus_message_open_container(m, 'a', "(isvu)");
        // Each id becomes a "clicked" event carrying an int32 0 variant and timestamp 0, all in
        // one EventGroup call.
        for (int id : Ids) sd_bus_message_append(m, "(isvu)", id, "clicked", "i", 0, 0u);
        sd_bus_message_close_container(m);
      },
      std::move(Done));
}

void TTestWatcher::ReadItem(const std::string& Key) {
  const TWatchedItem& item = FItems[Key];
  Call(item.Bus, item.Path, "org.freedesktop.DBus.Introspectable", "Introspect", nullptr,
       [this, Key](const std::string& Error, sd_bus_message* Reply) {
         // The item is looked up again by key, because it may have been removed before the reply
         // came.
         auto it = FItems.find(Key);
         const char* xml = nullptr;
         // On any error the chain stops there, and the item stays without reads, so Only() keeps
         // returning null.
         if (it == FItems.end() || !Error.empty() || sd_bus_message_read(Reply, "s", &xml) < 0)
           return;
         it->second.Introspection = xml;
         ReadProperties(Key);
       });
}

void TTestWatcher::ReadProperties(const std::string& Key) {
  const TWatchedItem& item = FItems[Key];
  Call(
      item.Bus, item.Path, "org.freedesktop.DBus.Properties", "GetAll",
      [](sd_bus_message* m) { sd_bus_message_append(m, "s", kItemInterface); },
      [this, Key](const std::string& Error, sd_bus_message* M) {
        auto it = FItems.find(Key);
        if (it == FItems.end() || !Error.empty()) return;
        TWatchedItem& item = it->second;
        int r = ReadDictionary(M, [&](const std::string& key) {
          const char* text = nullptr;
          int flag = 0;
          int got = 0;
          // Each known key is parsed according to its shape, and the cursor must end past the
          // variant in every branch.
          if (key == "IconPixmap") {
            got = sd_bus_message_enter_container(M, 'v', "a(iiay)");
            if (got >= 0) got = ReadPixmaps(M, item.IconPixmap);
            if (got >= 0) got = sd_bus_message_exit_container(M);
          } else if (key == "ToolTip") {
            // Icon name, icon pixmaps, title, description.
            std::vector<TLtSniPixmap> pixmaps;
            const char *title = nullptr, *description = nullptr;
            got = sd_bus_message_enter_container(M, 'v', "(sa(iiay)ss)");
            if (got >= 0) got = sd_bus_message_enter_container(M, 'r', "sa(iiay)ss");
            if (got >= 0) got = sd_bus_message_read(M, "s", &text);
            if (got >= 0) got = ReadPixmaps(M, pixmaps);
            if (got >= 0) got = sd_bus_message_read(M, "ss", &title, &description);
            if (got >= 0) item.ToolTipTitle = title;
            if (got >= 0) got = sd_bus_message_exit_container(M);
            if (got >= 0) got = sd_bus_message_exit_container(M);
          } else if (key == "ItemIsMenu") {
            got = sd_bus_message_read(M, "v", "b", &flag);
            item.ItemIsMenu = flag != 0;
          } else if (key == "Menu") {
            got = sd_bus_message_read(M, "v", "o", &text);
            if (got >= 0) item.MenuPath = text;
          } else if (key == "WindowId") {
            got = sd_bus_message_skip(M, "v");
          } else {
            // Any other key is read as a string. A variant of another type fails the whole read,
            // and PropertyReads is then not incremented.
            got = sd_bus_message_read(M, "v", "s", &text);
            if (got >= 0) item.Strings[key] = text;
          }
          return got;
        });
        if (r < 0) return;
        ++item.PropertyReads;
        // The layout is fetched only after the first successful property read; later layout
        // refreshes come from LayoutUpdated.
        if (item.LayoutReads == 0) ReadLayout(Key);
      });
}

void TTestWatcher::ReadLayout(const std::string& Key) {
  const TWatchedItem& item = FItems[Key];
  // An item without a Menu property never gets a layout, so Only() stays null for it.
  if (item.MenuPath.empty()) return;
  Call(
      item.Bus, item.MenuPath, kMenuInterface, "GetLayout",
      [](sd_bus_message* m) { sd_bus_message_append(m, "iias", 0, -1, 0); },
      [this, Key](const std::string& Error, sd_bus_message* M) {
        auto it = FItems.find(Key);
        if (it == FItems.end() || !Error.empty()) return;
        TMenuNode layout;
        uint32_t revision = 0;
        // The revision comes first, then the root node. A malformed reply leaves the old layout
        // and count unchanged.
        if (sd_bus_message_read(M, "u", &revision) < 0 || ReadNode(M, layout) < 0) return;
        it->second.Revision = revision;
        it->second.Layout = std::move(layout);
        ++it->second.LayoutReads;
      });
}

int TTestWatcher::Method(sd_bus_message* M, void* Self, sd_bus_error*) {
  auto* self = static_cast<TTestWatcher*>(Self);
  // RegisterStatusNotifierHost, the only other method here, is acknowledged and otherwise ignored.
  if (!sd_bus_message_is_method_call(M, kWatcherInterface, "RegisterStatusNotifierItem"))
    return sd_bus_reply_method_return(M, "");
  const char* service = nullptr;
  int r = sd_bus_message_read(M, "s", &service);
  if (r < 0) return r;
  // As GNOME's extension: an object path names the sender's object, a bus name the object at
  // the protocol's default path.
  TWatchedItem item;
  if (service[0] == '/') {
    item.Bus = sd_bus_message_get_sender(M);
    item.Path = service;
  } else {
    item.Bus = service;
    item.Path = TLtStatusNotifierItem::kItemPath;
  }
  // For example, sender ":1.5" registering "/tray" gives the key ":1.5/tray".
  const std::string key = item.Bus + item.Path;
  r = sd_bus_reply_method_return(M, "");
  // A repeated registration is acknowledged but emits no signal and starts no new read.
  if (self->FItems.count(key)) return r;  // registering again changes nothing
  self->FItems[key] = item;
  sd_bus_emit_signal(self->FBus->Bus(), kWatcherPath, kWatcherInterface,
                     "StatusNotifierItemRegistered", "s", key.c_str());
  // The read chain starts after the reply has been queued, so the registering call completes
  // first.
  self->ReadItem(key);
  return r;
}

int TTestWatcher::Property(sd_bus*, const char*, const char*, const char* Name, sd_bus_message* M,
                           void* Self, sd_bus_error*) {
  auto* self = static_cast<TTestWatcher*>(Self);
  const std::string name = Name;
  if (name == "IsStatusNotifierHostRegistered")
    return sd_bus_message_append(M, "b", static_cast<int>(self->FHost));
  if (name == "ProtocolVersion") return sd_bus_message_append(M, "i", 0);
  // Any name other than the two above is the item list, given as the keys in map order.
  int r = sd_bus_message_open_container(M, 'a', "s");
  for (const auto& [key, item] : self->FItems)
    if (r >= 0) r = sd_bus_message_append(M, "s", key.c_str());
  if (r < 0) return r;
  return sd_bus_message_close_container(M);
}

int TTestWatcher::ItemSignal(sd_bus_message* M, void* Self, sd_bus_error*) {
  auto* self = static_cast<TTestWatcher*>(Self);
  const char* path = sd_bus_message_get_path(M);
  const char* member = sd_bus_message_get_member(M);
  // One item per test: the object path tells the item's signals from its menu's.
  for (auto& [key, item] : self->FItems) {
    // An item whose menu path matches only has its layout re-read; its signals are not counted.
    const bool fromMenu = item.MenuPath == path;
    if (!fromMenu && item.Path != path) continue;
    if (fromMenu) {
      self->ReadLayout(key);
      continue;
    }
    // Signals are counted per member name. Each one then triggers a fresh property read, and
    // NewStatus also stores its argument.
    ++item.Signals[member];
    const char* status = nullptr;
    if (std::strcmp(member, "NewStatus") == 0 && sd_bus_message_read(M, "s", &status) >= 0)
      item.LastStatus = status;
    self->ReadProperties(key);
  }
  return 0;
}

int TTestWatcher::OwnerChanged(sd_bus_message* M, void* Self, sd_bus_error*) {
  auto* self = static_cast<TTestWatcher*>(Self);
  const char *name = nullptr, *before = nullptr, *after = nullptr;
  // A non-empty new owner means the name was acquired or moved, so it is ignored; only names that
  // disappear are handled.
  if (sd_bus_message_read(M, "sss", &name, &before, &after) < 0 || (after && *after)) return 0;
  // A name gone: its items are gone with it.
  for (auto it = self->FItems.begin(); it != self->FItems.end();) {
    // Only items registered under this name's bus are dropped. erase returns the next position, so
    // iteration continues safely.
    if (it->second.Bus == name) {
      sd_bus_emit_signal(self->FBus->Bus(), kWatcherPath, kWatcherInterface,
                         "StatusNotifierItemUnregistered", "s", it->first.c_str());
      it = self->FItems.erase(it);
    } else {
      ++it;
    }
  }
  return 0;
}
