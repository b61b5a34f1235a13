/*
 * Provides a scripted desktop portal on the session bus that TLtSessionBus::Open connects to. The
 * constructor registers the GlobalShortcuts and Registry interfaces at the portal path, each only
 * when its option is set, plus a fallback Session interface below the session prefix, and asks for
 * the portal's name asynchronously. Calls enter through the static trampolines Method and
 * SessionMethod, which recover the object from the slot's userdata. CreateSession and
 * BindShortcuts reply through Answer with a request path and then send the Response signal.
 * FSessions maps each session path to its caller's unique name; binding, Close, Activate and
 * CloseSession all consult it, and any mismatch is appended to FFaults.
 */
#include "tests/support/FakePortal.h"

#include <cstring>
#include <functional>

namespace {

// The bus name, object path and interface names the fake serves. The Request interface used for
// Response signals is written out in Answer.
constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kShortcuts = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* kRegistry = "org.freedesktop.host.portal.Registry";
constexpr const char* kSession = "org.freedesktop.portal.Session";

// Reads an a{sv} of string values, skipping any other.
int ReadStringOptions(sd_bus_message* M, std::map<std::string, std::string>& Out) {
  // A negative result from any step skips the remaining steps and is returned. A variant's content
  // type is peeked without consuming it, so a string can be read directly and any other type
  // skipped whole.
  int r = sd_bus_message_enter_container(M, 'a', "{sv}");
  // The loop ends when entering the next entry returns 0 (the array is exhausted) or an error.
  // Each entry's exit is reached only when the steps before it succeeded.
  while (r >= 0 && (r = sd_bus_message_enter_container(M, 'e', "sv")) > 0) {
    const char* key = nullptr;
    const char* contents = nullptr;
    char type = 0;
    r = sd_bus_message_read(M, "s", &key);
    if (r >= 0) r = sd_bus_message_peek_type(M, &type, &contents);
    if (r >= 0 && contents && std::strcmp(contents, "s") == 0) {
      const char* value = nullptr;
      r = sd_bus_message_read(M, "v", "s", &value);
      // A repeated key overwrites the earlier value, so the last one wins.
      if (r >= 0) Out[key] = value;
    } else if (r >= 0) {
      r = sd_bus_message_skip(M, "v");
    }
    if (r >= 0) r = sd_bus_message_exit_container(M);
  }
  if (r < 0) return r;
  // Leaves the outer array once every entry has been read.
  return sd_bus_message_exit_container(M);
}

}  // namespace

TFakePortal::TFakePortal(TOptions Options)
    : FOptions(std::move(Options)), FBus(TLtSessionBus::Open()) {
  // Without a bus nothing is registered, so Ready() stays false.
  if (!FBus) return;
  // Static storage keeps the tables alive for as long as the slots that refer to them. The object
  // itself travels to the handlers as userdata.
  static const sd_bus_vtable shortcuts[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_PROPERTY("version", "u", &TFakePortal::Property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_METHOD("CreateSession", "a{sv}", "o", &TFakePortal::Method, 0),
      SD_BUS_METHOD("BindShortcuts", "oa(sa{sv})sa{sv}", "o", &TFakePortal::Method, 0),
      SD_BUS_SIGNAL("Activated", "osta{sv}", 0),
      SD_BUS_VTABLE_END,
  };
  static const sd_bus_vtable registry[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("Register", "sa{sv}", "", &TFakePortal::Method, 0),
      SD_BUS_VTABLE_END,
  };
  static const sd_bus_vtable session[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("Close", "", "", &TFakePortal::SessionMethod, 0),
      SD_BUS_SIGNAL("Closed", "a{sv}", 0),
      SD_BUS_VTABLE_END,
  };
  sd_bus* bus = FBus->Bus();
  // One slot variable is reused for each registration. Each successful call stores a new slot,
  // which is kept in FSlots at once.
  sd_bus_slot* slot = nullptr;
  // When a registration fails, no slot is kept and the interface is simply absent from the bus.
  if (FOptions.Shortcuts &&
      sd_bus_add_object_vtable(bus, &slot, kPortalPath, kShortcuts, shortcuts, this) >= 0)
    FSlots.push_back(slot);
  if (FOptions.Registry &&
      sd_bus_add_object_vtable(bus, &slot, kPortalPath, kRegistry, registry, this) >= 0)
    FSlots.push_back(slot);
  // Session paths vary by caller and token, so a fallback vtable answers Close for any object
  // below the prefix. SessionMethod then checks the path against FSessions.
  if (sd_bus_add_fallback_vtable(bus, &slot, "/org/freedesktop/portal/desktop/session", kSession,
                                 session, nullptr, this) >= 0)
    FSlots.push_back(slot);
  // The name is claimed asynchronously: FNameOwned becomes true only once the reply is dispatched,
  // so a test pumps the bus until Ready().
  if (sd_bus_request_name_async(
          bus, &slot, kPortalName, 0,
          [](sd_bus_message* M, void* Self, sd_bus_error*) {
            static_cast<TFakePortal*>(Self)->FNameOwned =
                !sd_bus_message_is_method_error(M, nullptr);
            return 0;
          },
          this) >= 0)
    FSlots.push_back(slot);
}

TFakePortal::~TFakePortal() {
  // Releasing the slots removes the vtables and the pending name request, after which no handler
  // can reach this object.
  for (sd_bus_slot* s : FSlots) sd_bus_slot_unref(s);
}

std::string TFakePortal::ObjectPath(const char* Kind, const std::string& Sender,
                                    const std::string& Token) {
  // The sender is taken after its last colon, with dots turned into underscores. For example,
  // sender ":1.42", token "t7" and kind "request" give
  // "/org/freedesktop/portal/desktop/request/1_42/t7". With no colon, rfind gives npos, npos + 1
  // wraps to 0, and the whole sender is used.
  std::string sender = Sender.substr(Sender.rfind(':') + 1);
  for (char& c : sender)
    if (c == '.') c = '_';
  return std::string(kPortalPath) + "/" + Kind + "/" + sender + "/" + Token;
}

int TFakePortal::Property(sd_bus*, const char*, const char*, const char*, sd_bus_message* M, void*,
                          sd_bus_error*) {
  // Serves the single shortcuts property, version, always as 1.
  return sd_bus_message_append(M, "u", 1u);
}

int TFakePortal::Method(sd_bus_message* M, void* Self, sd_bus_error*) {
  auto* self = static_cast<TFakePortal*>(Self);
  // Only the shortcuts and registry vtables route here. Register is handled inline, and every
  // other member goes to CreateSession or BindShortcuts.
  const std::string member = sd_bus_message_get_member(M);
  if (member == "Register") {
    const char* appId = nullptr;
    int r = sd_bus_message_read(M, "s", &appId);
    if (r < 0) return r;
    // A Register from a caller that already owns a session is logged once per such session, but it
    // is still recorded and answered.
    for (const auto& [path, owner] : self->FSessions)
      if (owner == sd_bus_message_get_sender(M)) self->FFaults.push_back("Register after " + path);
    self->FAppIds.push_back(appId);
    return sd_bus_reply_method_return(M, "");
  }
  // The shortcuts vtable routes only CreateSession and BindShortcuts here, so any other member is
  // treated as a bind.
  return member == "CreateSession" ? self->CreateSession(M) : self->BindShortcuts(M);
}

int TFakePortal::Answer(sd_bus_message* Call, const std::string& Token, uint32_t Code,
                        const std::function<int(sd_bus_message*)>& Results) {
  const std::string sender = sd_bus_message_get_sender(Call);
  const std::string request = ObjectPath("request", sender, Token);
  // The method reply carrying the request path is sent before the signal is built, so the caller
  // learns the path first. An error after this point cannot withdraw the reply.
  int r = sd_bus_reply_method_return(Call, "o", request.c_str());
  if (r < 0) return r;
  sd_bus_message* signal = nullptr;
  r = sd_bus_message_new_signal(FBus->Bus(), &signal, request.c_str(),
                                "org.freedesktop.portal.Request", "Response");
  // Addressing the signal to the caller makes it unicast, so no other connection receives it.
  if (r >= 0) r = sd_bus_message_set_destination(signal, sender.c_str());
  if (r >= 0) r = sd_bus_message_append(signal, "u", Code);
  if (r >= 0) r = sd_bus_message_open_container(signal, 'a', "{sv}");
  // Results are added only for code 0; any other code sends an empty a{sv}.
  if (r >= 0 && Code == 0 && Results) r = Results(signal);
  if (r >= 0) r = sd_bus_message_close_container(signal);
  if (r >= 0) r = sd_bus_send(FBus->Bus(), signal, nullptr);
  sd_bus_message_unref(signal);
  return r;
}

int TFakePortal::CreateSession(sd_bus_message* M) {
  std::map<std::string, std::string> options;
  int r = ReadStringOptions(M, options);
  if (r < 0) return r;
  const std::string sender = sd_bus_message_get_sender(M);
  // operator[] yields an empty string for a token the caller did not send.
  const std::string session = ObjectPath("session", sender, options["session_handle_token"]);
  // A session is recorded only when the answer is success, so after a cancelled CreateSession
  // every later bind on that path is a fault.
  if (FOptions.SessionAnswer == 0) FSessions[session] = sender;
  // Answer calls the lambda before returning, so capturing session by reference stays valid.
  return Answer(M, options["handle_token"], FOptions.SessionAnswer, [&](sd_bus_message* S) {
    return sd_bus_message_append(S, "{sv}", "session_handle", "s", session.c_str());
  });
}

int TFakePortal::BindShortcuts(sd_bus_message* M) {
  const char* session = nullptr;
  int r = sd_bus_message_read(M, "o", &session);
  if (r < 0) return r;
  // A bind on a path that is unknown, or that belongs to another caller, is logged as a fault but
  // still parsed and answered.
  if (!FSessions.count(session) || FSessions[session] != sd_bus_message_get_sender(M))
    FFaults.push_back(std::string("a bind on an unknown session ") + session);
  std::vector<TBound> bound;
  // Each (sa{sv}) entry becomes a TBound. A description or preferred_trigger missing from the
  // entry becomes an empty string.
  r = sd_bus_message_enter_container(M, 'a', "(sa{sv})");
  while (r >= 0 && (r = sd_bus_message_enter_container(M, 'r', "sa{sv}")) > 0) {
    const char* id = nullptr;
    std::map<std::string, std::string> fields;
    r = sd_bus_message_read(M, "s", &id);
    if (r >= 0) r = ReadStringOptions(M, fields);
    if (r >= 0) r = sd_bus_message_exit_container(M);
    if (r >= 0)
      bound.push_back({session, id, fields["description"], fields["preferred_trigger"], {}});
  }
  if (r >= 0) r = sd_bus_message_exit_container(M);
  const char* parent = nullptr;
  if (r >= 0) r = sd_bus_message_read(M, "s", &parent);
  std::map<std::string, std::string> options;
  if (r >= 0) r = ReadStringOptions(M, options);
  // On any read error the call fails without recording anything or sending a Response.
  if (r < 0) return r;
  for (TBound& b : bound) b.ParentWindow = parent;
  // Shortcuts are stored only when the answer is success, in the order the program sent them.
  if (FOptions.BindAnswer == 0) FBound.insert(FBound.end(), bound.begin(), bound.end());
  // The results echo each shortcut's id and description, and give every shortcut the same
  // configured TriggerDescription.
  return Answer(M, options["handle_token"], FOptions.BindAnswer, [&](sd_bus_message* S) {
    // The containers are opened by hand as dict entry, variant, then array. Each shortcut adds a
    // struct and an inner dict, closed in reverse.
    int q = sd_bus_message_open_container(S, 'e', "sv");
    if (q >= 0) q = sd_bus_message_append(S, "s", "shortcuts");
    if (q >= 0) q = sd_bus_message_open_container(S, 'v', "a(sa{sv})");
    if (q >= 0) q = sd_bus_message_open_container(S, 'a', "(sa{sv})");
    for (const TBound& b : bound) {
      if (q >= 0) q = sd_bus_message_open_container(S, 'r', "sa{sv}");
      if (q >= 0) q = sd_bus_message_append(S, "s", b.Id.c_str());
      if (q >= 0) q = sd_bus_message_open_container(S, 'a', "{sv}");
      if (q >= 0) q = sd_bus_message_append(S, "{sv}", "description", "s", b.Description.c_str());
      if (q >= 0)
        q = sd_bus_message_append(S, "{sv}", "trigger_description", "s",
                                  FOptions.TriggerDescription.c_str());
      if (q >= 0) q = sd_bus_message_close_container(S);
      if (q >= 0) q = sd_bus_message_close_container(S);
    }
    // These three closes mirror the array, variant and dict-entry opens above.
    if (q >= 0) q = sd_bus_message_close_container(S);
    if (q >= 0) q = sd_bus_message_close_container(S);
    if (q >= 0) q = sd_bus_message_close_container(S);
    return q;
  });
}

int TFakePortal::SessionMethod(sd_bus_message* M, void* Self, sd_bus_error*) {
  auto* self = static_cast<TFakePortal*>(Self);
  // Under a fallback vtable the message path identifies which session is being closed.
  const std::string path = sd_bus_message_get_path(M);
  auto it = self->FSessions.find(path);
  // An unknown or foreign Close is logged, and the session map is left unchanged.
  if (it == self->FSessions.end() || it->second != sd_bus_message_get_sender(M))
    self->FFaults.push_back("a close of an unknown session " + path);
  else
    self->FSessions.erase(it);
  // Every Close is recorded in the order received, valid or not, and then acknowledged.
  self->FClosed.push_back(path);
  return sd_bus_reply_method_return(M, "");
}

void TFakePortal::Activate(const std::string& Session, const std::string& Id) {
  auto it = FSessions.find(Session);
  // Activation of a session the fake does not know is silently ignored.
  if (it == FSessions.end()) return;
  sd_bus_message* signal = nullptr;
  int r = sd_bus_message_new_signal(FBus->Bus(), &signal, kPortalPath, kShortcuts, "Activated");
  if (r >= 0) r = sd_bus_message_set_destination(signal, it->second.c_str());
  if (r >= 0)
    r = sd_bus_message_append(signal, "osta{sv}", Session.c_str(), Id.c_str(), uint64_t{1234}, 0);
  // The result of sending is not checked, and the message is released either way.
  if (r >= 0) sd_bus_send(FBus->Bus(), signal, nullptr);
  sd_bus_message_unref(signal);
}

void TFakePortal::CloseSession(const std::string& Session) {
  auto it = FSessions.find(Session);
  if (it == FSessions.end()) return;
  sd_bus_message* signal = nullptr;
  // Closed is emitted from the session's own object path and addressed to its owner.
  int r = sd_bus_message_new_signal(FBus->Bus(), &signal, Session.c_str(), kSession, "Closed");
  if (r >= 0) r = sd_bus_message_set_destination(signal, it->second.c_str());
  if (r >= 0) r = sd_bus_message_append(signal, "a{sv}", 0);
  if (r >= 0) sd_bus_send(FBus->Bus(), signal, nullptr);
  sd_bus_message_unref(signal);
  // The session is forgotten even if the signal could not be sent. ClosedSessions() lists only
  // Close calls made by the program, not this one.
  FSessions.erase(it);
}
