/*
 * Serves a TLtTrayMenu over sd-bus. The constructor registers a vtable whose static handlers
 * receive this object as userdata, look entries up with FMenu.Find, and build replies with
 * AppendLayout and AppendProperties. Menu changes arrive through FMenu.OnChange, raise FRevision
 * and emit LayoutUpdated only if a host has read the layout since the last signal; GetLayout sets
 * that flag again. Clicks reported by Event and EventGroup pass through HandleEvent to OnClicked.
 * A negative sd-bus result is returned as is from each handler, so a malformed message ends the
 * call with an error.
 */
#include "platform/os/DBusMenu.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kInterface = "com.canonical.dbusmenu";
// The standard D-Bus error name used for every unknown id or property.
constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";

// Property names a host asked for; empty means all of them.
using TNames = std::vector<std::string>;

// Appends each name of an as argument to Names. The loop stops when sd_bus_message_read returns 0
// at the end of the array, and the container is then left so the next argument can be read.
int ReadNames(sd_bus_message* M, TNames& Names) {
  int r = sd_bus_message_enter_container(M, 'a', "s");
  if (r < 0) return r;
  const char* name = nullptr;
  while ((r = sd_bus_message_read(M, "s", &name)) > 0) Names.emplace_back(name);
  if (r < 0) return r;
  return sd_bus_message_exit_container(M);
}

// Same pattern as ReadNames, for an ai argument.
int ReadIds(sd_bus_message* M, std::vector<int32_t>& Ids) {
  int r = sd_bus_message_enter_container(M, 'a', "i");
  if (r < 0) return r;
  int32_t id = 0;
  while ((r = sd_bus_message_read(M, "i", &id)) > 0) Ids.push_back(id);
  if (r < 0) return r;
  return sd_bus_message_exit_container(M);
}

int AppendIds(sd_bus_message* M, const std::vector<int32_t>& Ids) {
  // The size is given in bytes, so three ids pass 12.
  return sd_bus_message_append_array(M, 'i', Ids.data(), Ids.size() * sizeof(int32_t));
}

// An empty list from the host means every property; otherwise the name must match exactly.
bool Wanted(const TNames& Names, const char* Name) {
  return Names.empty() || std::find(Names.begin(), Names.end(), Name) != Names.end();
}

// The properties of one entry, a{sv}; only what differs from the protocol's defaults.
int AppendProperties(sd_bus_message* M, const TLtTrayMenuItem& Item, bool IsRoot,
                     const TNames& Names) {
  // A separator gets only its type. Any other entry except the root gets label and enabled. Only
  // the root, or an entry with children, gets children-display.
  int r = sd_bus_message_open_container(M, 'a', "{sv}");
  if (r < 0) return r;
  if (Item.Separator()) {
    if (Wanted(Names, "type")) r = sd_bus_message_append(M, "{sv}", "type", "s", "separator");
  } else if (!IsRoot) {
    const std::string label = TLtDBusMenu::Label(Item.Caption());
    // Each append is skipped once an earlier one has failed, and the single check below reports
    // that failure.
    if (r >= 0 && Wanted(Names, "label"))
      r = sd_bus_message_append(M, "{sv}", "label", "s", label.c_str());
    if (r >= 0 && Wanted(Names, "enabled"))
      r = sd_bus_message_append(M, "{sv}", "enabled", "b", static_cast<int>(Item.Enabled()));
  }
  // The root is marked as having a submenu even when the menu is empty.
  if (r >= 0 && (IsRoot || !Item.Items().empty()) && Wanted(Names, "children-display"))
    r = sd_bus_message_append(M, "{sv}", "children-display", "s", "submenu");
  if (r < 0) return r;
  return sd_bus_message_close_container(M);
}

// One node of the layout, (ia{sv}av), with its children down to Depth levels (-1: all).
int AppendLayout(sd_bus_message* M, const TLtTrayMenuItem& Item, bool IsRoot, int Depth,
                 const TNames& Names) {
  // The struct holds the id, the property dict and an array of variants. Each child is wrapped in
  // its own variant holding the same struct type, so the recursion nests variant inside array
  // inside struct.
  int r = sd_bus_message_open_container(M, 'r', "ia{sv}av");
  if (r >= 0) r = sd_bus_message_append(M, "i", Item.Id());
  if (r >= 0) r = AppendProperties(M, Item, IsRoot, Names);
  if (r >= 0) r = sd_bus_message_open_container(M, 'a', "v");
  // Depth 0 still writes the node itself with an empty child array. A negative depth stays -1 all
  // the way down, while Depth 1 writes the children with Depth 0, so grandchildren are left out.
  if (Depth != 0)
    for (const auto& child : Item.Items()) {
      if (r >= 0) r = sd_bus_message_open_container(M, 'v', "(ia{sv}av)");
      if (r >= 0) r = AppendLayout(M, *child, false, Depth < 0 ? -1 : Depth - 1, Names);
      if (r >= 0) r = sd_bus_message_close_container(M);
    }
  // Closes the child array; the close below ends the struct opened at the top.
  if (r >= 0) r = sd_bus_message_close_container(M);
  if (r < 0) return r;
  return sd_bus_message_close_container(M);
}

// Fills Error and returns the negative result of sd_bus_error_setf, which the handlers return
// unchanged so the host receives InvalidArgs.
int NoSuchItem(sd_bus_error* Error, int32_t Id) {
  return sd_bus_error_setf(Error, kInvalidArgs, "There is no menu entry with the id %d", Id);
}

}  // namespace

// Doubles each underscore: "Save_as" becomes "Save__as", which the host shows as one literal
// underscore.
std::string TLtDBusMenu::Label(const std::string& Caption) {
  std::string label;
  for (char c : Caption) {
    if (c == '_') label += '_';
    label += c;
  }
  return label;
}

// The vtable is a function-local static, built once and shared by every instance; each
// registration passes its own this as userdata. FPath is kept as a pointer, so the caller's string
// must outlive this object.
TLtDBusMenu::TLtDBusMenu(sd_bus* Bus, const char* Path, TLtTrayMenu& Menu)
    : FBus(Bus), FPath(Path), FMenu(Menu) {
  // Built here, where the handlers (private members) can be named.
  static const sd_bus_vtable vtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD_WITH_NAMES(
          "GetLayout", "iias",
          SD_BUS_PARAM(parentId) SD_BUS_PARAM(recursionDepth) SD_BUS_PARAM(propertyNames),
          "u(ia{sv}av)", SD_BUS_PARAM(revision) SD_BUS_PARAM(layout), &TLtDBusMenu::GetLayout, 0),
      SD_BUS_METHOD_WITH_NAMES("GetGroupProperties", "aias",
                               SD_BUS_PARAM(ids) SD_BUS_PARAM(propertyNames), "a(ia{sv})",
                               SD_BUS_PARAM(properties), &TLtDBusMenu::GetGroupProperties, 0),
      SD_BUS_METHOD_WITH_NAMES("GetProperty", "is", SD_BUS_PARAM(id) SD_BUS_PARAM(name), "v",
                               SD_BUS_PARAM(value), &TLtDBusMenu::GetProperty, 0),
      SD_BUS_METHOD_WITH_NAMES("Event", "isvu",
                               SD_BUS_PARAM(id) SD_BUS_PARAM(eventId) SD_BUS_PARAM(data)
                                   SD_BUS_PARAM(timestamp),
                               "", "", &TLtDBusMenu::Event, 0),
      SD_BUS_METHOD_WITH_NAMES("EventGroup", "a(isvu)", SD_BUS_PARAM(events), "ai",
                               SD_BUS_PARAM(idErrors), &TLtDBusMenu::EventGroup, 0),
      SD_BUS_METHOD_WITH_NAMES("AboutToShow", "i", SD_BUS_PARAM(id), "b", SD_BUS_PARAM(needUpdate),
                               &TLtDBusMenu::AboutToShow, 0),
      SD_BUS_METHOD_WITH_NAMES("AboutToShowGroup", "ai", SD_BUS_PARAM(ids), "aiai",
                               SD_BUS_PARAM(updatesNeeded) SD_BUS_PARAM(idErrors),
                               &TLtDBusMenu::AboutToShowGroup, 0),
      SD_BUS_PROPERTY(
          "Version", "u",
          [](sd_bus*, const char*, const char*, const char*, sd_bus_message* M, void*,
             sd_bus_error*) { return sd_bus_message_append(M, "u", 3u); },
          0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY(
          "TextDirection", "s",
          [](sd_bus*, const char*, const char*, const char*, sd_bus_message* M, void*,
             sd_bus_error*) { return sd_bus_message_append(M, "s", "ltr"); },
          0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY(
          "Status", "s",
          [](sd_bus*, const char*, const char*, const char*, sd_bus_message* M, void*,
             sd_bus_error*) { return sd_bus_message_append(M, "s", "normal"); },
          0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("IconThemePath", "as", &TLtDBusMenu::GetIconThemePath, 0,
                      SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_SIGNAL_WITH_NAMES("LayoutUpdated", "ui", SD_BUS_PARAM(revision) SD_BUS_PARAM(parent),
                               0),
      SD_BUS_SIGNAL_WITH_NAMES("ItemsPropertiesUpdated", "a(ia{sv})a(ias)",
                               SD_BUS_PARAM(updatedProps) SD_BUS_PARAM(removedProps), 0),
      SD_BUS_SIGNAL_WITH_NAMES("ItemActivationRequested", "iu",
                               SD_BUS_PARAM(id) SD_BUS_PARAM(timestamp), 0),
      SD_BUS_VTABLE_END,
  };
  // The slot lands in FSlot; releasing it in the destructor removes the object from the bus.
  sd_bus_add_object_vtable(FBus, &FSlot, FPath, kInterface, vtable, this);
  // Replaces any earlier OnChange handler on the menu.
  FMenu.OnChange = [this] { MenuChanged(); };
}

// Detaches from the menu before dropping the slot, so no change notification reaches this object
// while it is being destroyed.
TLtDBusMenu::~TLtDBusMenu() {
  FMenu.OnChange = nullptr;
  sd_bus_slot_unref(FSlot);
}

// Starting at revision 1 with FLayoutRead true, adding three entries moves the revision to 4 but
// emits one LayoutUpdated, carrying 2. The next signal comes only after a host calls GetLayout
// again.
void TLtDBusMenu::MenuChanged() {
  ++FRevision;
  if (!FLayoutRead) return;
  FLayoutRead = false;
  // Parent 0 is the root, so the whole tree is reported as possibly changed.
  sd_bus_emit_signal(FBus, FPath, kInterface, "LayoutUpdated", "ui", FRevision, 0);
}

// Any event on an existing entry counts as handled, whatever its name. Only "clicked" on an
// enabled leaf that is not a separator reaches OnClicked, and only when one is set.
bool TLtDBusMenu::HandleEvent(int Id, const char* EventId) {
  TLtTrayMenuItem* item = FMenu.Find(Id);
  if (!item) return false;
  if (std::strcmp(EventId, "clicked") == 0 && item->Enabled() && !item->Separator() &&
      item->Items().empty() && OnClicked)
    OnClicked(Id);
  return true;
}

// Replies with the current revision and the subtree of the requested entry. Parent 0 is treated as
// the root, so its label and enabled are left out.
int TLtDBusMenu::GetLayout(sd_bus_message* M, void* Self, sd_bus_error* Error) {
  auto* self = static_cast<TLtDBusMenu*>(Self);
  int32_t parent = 0, depth = -1;
  TNames names;
  int r = sd_bus_message_read(M, "ii", &parent, &depth);
  if (r >= 0) r = ReadNames(M, names);
  if (r < 0) return r;
  const TLtTrayMenuItem* item = self->FMenu.Find(parent);
  if (!item) return NoSuchItem(Error, parent);
  // Set before the reply is built: any change from now on raises LayoutUpdated again.
  self->FLayoutRead = true;
  sd_bus_message* reply = nullptr;
  // The reply is built by hand because the layout is nested. sd_bus_send with a null bus sends on
  // the message's own bus, and the reply is released on every path, including when building
  // failed.
  r = sd_bus_message_new_method_return(M, &reply);
  if (r >= 0) r = sd_bus_message_append(reply, "u", self->FRevision);
  if (r >= 0) r = AppendLayout(reply, *item, parent == 0, depth, names);
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return r;
}

int TLtDBusMenu::GetGroupProperties(sd_bus_message* M, void* Self, sd_bus_error*) {
  auto* self = static_cast<TLtDBusMenu*>(Self);
  std::vector<int32_t> ids;
  TNames names;
  int r = ReadIds(M, ids);
  if (r >= 0) r = ReadNames(M, names);
  if (r < 0) return r;
  sd_bus_message* reply = nullptr;
  r = sd_bus_message_new_method_return(M, &reply);
  if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "(ia{sv})");
  // Ids that name no entry are left out, as the protocol asks.
  for (int32_t id : ids)
    if (const TLtTrayMenuItem* item = self->FMenu.Find(id); item && r >= 0) {
      r = sd_bus_message_open_container(reply, 'r', "ia{sv}");
      if (r >= 0) r = sd_bus_message_append(reply, "i", id);
      // Id 0 is the root, treated the same way as in GetLayout.
      if (r >= 0) r = AppendProperties(reply, *item, id == 0, names);
      if (r >= 0) r = sd_bus_message_close_container(reply);
    }
  if (r >= 0) r = sd_bus_message_close_container(reply);
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return r;
}

// Uses the same rules as AppendProperties for label and children-display. Type is answered for
// every entry, as "standard" or "separator", and enabled for any entry. An unknown name, or label
// on a separator or the root, falls through to InvalidArgs.
int TLtDBusMenu::GetProperty(sd_bus_message* M, void* Self, sd_bus_error* Error) {
  auto* self = static_cast<TLtDBusMenu*>(Self);
  int32_t id = 0;
  const char* name = nullptr;
  int r = sd_bus_message_read(M, "is", &id, &name);
  if (r < 0) return r;
  const TLtTrayMenuItem* item = self->FMenu.Find(id);
  if (!item) return NoSuchItem(Error, id);
  const std::string label = Label(item->Caption());
  if (std::strcmp(name, "label") == 0 && !item->Separator() && id != 0)
    return sd_bus_reply_method_return(M, "v", "s", label.c_str());
  if (std::strcmp(name, "enabled") == 0)
    return sd_bus_reply_method_return(M, "v", "b", static_cast<int>(item->Enabled()));
  if (std::strcmp(name, "type") == 0)
    return sd_bus_reply_method_return(M, "v", "s", item->Separator() ? "separator" : "standard");
  if (std::strcmp(name, "children-display") == 0 && (id == 0 || !item->Items().empty()))
    return sd_bus_reply_method_return(M, "v", "s", "submenu");
  return sd_bus_error_setf(Error, kInvalidArgs, "The menu entry %d has no property %s", id, name);
}

int TLtDBusMenu::Event(sd_bus_message* M, void* Self, sd_bus_error* Error) {
  auto* self = static_cast<TLtDBusMenu*>(Self);
  int32_t id = 0;
  const char* eventId = nullptr;
  // The variant data and timestamp are skipped because they are not used.
  int r = sd_bus_message_read(M, "is", &id, &eventId);
  if (r >= 0) r = sd_bus_message_skip(M, "vu");
  if (r < 0) return r;
  std::string event = eventId;  // the message is still needed for the reply
  // An unknown id gives InvalidArgs; a known id with an event name it does not act on still gets
  // an empty reply.
  if (!self->HandleEvent(id, event.c_str())) return NoSuchItem(Error, id);
  return sd_bus_reply_method_return(M, "");
}

int TLtDBusMenu::EventGroup(sd_bus_message* M, void* Self, sd_bus_error* Error) {
  auto* self = static_cast<TLtDBusMenu*>(Self);
  std::vector<std::pair<int32_t, std::string>> events;
  int r = sd_bus_message_enter_container(M, 'a', "(isvu)");
  // Each struct is entered, its id and name are copied and the rest is skipped. The loop ends when
  // entering returns 0 at the end of the array.
  while (r >= 0 && (r = sd_bus_message_enter_container(M, 'r', "isvu")) > 0) {
    int32_t id = 0;
    const char* eventId = nullptr;
    r = sd_bus_message_read(M, "is", &id, &eventId);
    if (r >= 0) events.emplace_back(id, eventId);
    if (r >= 0) r = sd_bus_message_skip(M, "vu");
    if (r >= 0) r = sd_bus_message_exit_container(M);
  }
  if (r >= 0) r = sd_bus_message_exit_container(M);
  if (r < 0) return r;
  // The whole group is read before any entry runs: a click may change the menu.
  std::vector<int32_t> errors;
  for (const auto& [id, eventId] : events)
    if (!self->HandleEvent(id, eventId.c_str())) errors.push_back(id);
  // Three events with one unknown id reply with that id. Three of three unknown give InvalidArgs,
  // and an empty group replies with an empty array.
  if (!events.empty() && errors.size() == events.size())
    return sd_bus_error_setf(Error, kInvalidArgs, "None of the %zu events names a menu entry",
                             events.size());
  sd_bus_message* reply = nullptr;
  r = sd_bus_message_new_method_return(M, &reply);
  if (r >= 0) r = AppendIds(reply, errors);
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return r;
}

// The menu is always complete: nothing is ever built late, so no entry needs an update.
int TLtDBusMenu::AboutToShow(sd_bus_message* M, void* Self, sd_bus_error* Error) {
  auto* self = static_cast<TLtDBusMenu*>(Self);
  int32_t id = 0;
  int r = sd_bus_message_read(M, "i", &id);
  if (r < 0) return r;
  // A known id always answers false.
  if (!self->FMenu.Find(id)) return NoSuchItem(Error, id);
  return sd_bus_reply_method_return(M, "b", 0);
}

// The first array, of updates needed, is always empty; the second lists ids that name no entry.
// For example, ids [0, 99] with no entry 99 reply ([], [99]). Unlike EventGroup, an all-unknown
// group is not an error.
int TLtDBusMenu::AboutToShowGroup(sd_bus_message* M, void* Self, sd_bus_error*) {
  auto* self = static_cast<TLtDBusMenu*>(Self);
  std::vector<int32_t> ids, errors;
  int r = ReadIds(M, ids);
  if (r < 0) return r;
  for (int32_t id : ids)
    if (!self->FMenu.Find(id)) errors.push_back(id);
  sd_bus_message* reply = nullptr;
  r = sd_bus_message_new_method_return(M, &reply);
  if (r >= 0) r = AppendIds(reply, {});
  if (r >= 0) r = AppendIds(reply, errors);
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return r;
}

int TLtDBusMenu::GetIconThemePath(sd_bus*, const char*, const char*, const char*, sd_bus_message* M,
                                  void*, sd_bus_error*) {
  // A null list is appended as an empty string array, so hosts get no icon theme path.
  return sd_bus_message_append_strv(M, nullptr);
}
