/*
 * Talks to the GlobalShortcuts portal as a chain of asynchronous calls on its own session bus
 * connection: Register, then a version Get, then CreateSession, then BindShortcuts. Each reply
 * handler starts the next step. The two portal requests go through Request, which subscribes to
 * the predicted Response path before calling. ResponseArrived then dispatches to the member
 * function kept in FOnResponse. FCall, FResponse and FClosed hold what is outstanding, and Reset
 * drops them together with the session. The matches on Activated and on the portal name's owner
 * last as long as the object, so a returning portal restarts everything through Start.
 */
#include "platform/os/ShortcutPortal.h"

#include <cstring>

#include "platform/os/SessionBus.h"

namespace {

constexpr const char* kShortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* kRegistryInterface = "org.freedesktop.host.portal.Registry";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
constexpr const char* kSessionInterface = "org.freedesktop.portal.Session";

// Errors that mean nobody answers for the portal's name at all.
bool NoPortal(const sd_bus_error* Error) {
  // These errors lead to Absent rather than Refused in Registered and RequestReturned.
  return sd_bus_error_has_name(Error, SD_BUS_ERROR_SERVICE_UNKNOWN) ||
         sd_bus_error_has_name(Error, SD_BUS_ERROR_NAME_HAS_NO_OWNER) ||
         sd_bus_error_has_name(Error, SD_BUS_ERROR_NO_REPLY) ||
         sd_bus_error_has_name(Error, SD_BUS_ERROR_DISCONNECTED);
}

// Reads a string or an object path held in a variant (portals disagree on the session
// handle's type).
int ReadTextVariant(sd_bus_message* M, std::string& Out) {
  char type = 0;
  const char* contents = nullptr;
  int r = sd_bus_message_peek_type(M, &type, &contents);
  if (r < 0) return r;
  // Any other variant type is skipped so the dictionary walk stays in step; Out keeps its value.
  if (!contents || (std::strcmp(contents, "s") != 0 && std::strcmp(contents, "o") != 0))
    return sd_bus_message_skip(M, "v");
  const char* text = nullptr;
  // Passing the peeked signature reads the variant and its single string in one call; the text is
  // copied into Out.
  r = sd_bus_message_read(M, "v", contents, &text);
  if (r >= 0 && text) Out = text;
  return r;
}

// Walks an a{sv} dictionary: Value reads the variant of each key (and must consume it).
template <typename F>
int ReadDictionary(sd_bus_message* M, F&& Value) {
  // Entering an entry returns 0 once the array is exhausted, which ends the loop with r at 0. A
  // negative result from any step stops the walk and is returned as is.
  int r = sd_bus_message_enter_container(M, 'a', "{sv}");
  while (r >= 0 && (r = sd_bus_message_enter_container(M, 'e', "sv")) > 0) {
    const char* key = nullptr;
    r = sd_bus_message_read(M, "s", &key);
    if (r >= 0) r = Value(std::string(key));
    if (r >= 0) r = sd_bus_message_exit_container(M);
  }
  if (r < 0) return r;
  return sd_bus_message_exit_container(M);
}

// Tokens name objects on the portal's side and must be unique for this connection's requests.
std::string NewToken(const char* Kind) {
  // One counter serves every kind and every instance, so the first NewToken("request") gives
  // "lantu_request1" and a following NewToken("session") gives "lantu_session2".
  static unsigned serial = 0;
  return std::string("lantu_") + Kind + std::to_string(++serial);
}

}  // namespace

std::unique_ptr<TLtShortcutPortal> TLtShortcutPortal::Create(TShortcut Shortcut) {
  std::unique_ptr<TLtSessionBus> bus = TLtSessionBus::Open();
  if (!bus) return nullptr;
  return std::unique_ptr<TLtShortcutPortal>(
      new TLtShortcutPortal(std::move(bus), std::move(Shortcut)));
}

TLtShortcutPortal::TLtShortcutPortal(std::unique_ptr<TLtSessionBus> Bus, TShortcut Shortcut)
    : FBus(std::move(Bus)), FShortcut(std::move(Shortcut)) {
  sd_bus* bus = FBus->Bus();
  // The connection is already gone, so the session is forgotten without a Close call.
  FBus->OnDisconnect = [this] {
    Reset(false);
    SetState(TState::Absent);
  };
  // The arg0 filter lets only changes of the portal's own name reach OwnerChanged.
  const std::string owner = std::string("type='signal',sender='org.freedesktop.DBus',") +
                            "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" +
                            kPortalName + "'";
  sd_bus_add_match_async(bus, &FOwner, owner.c_str(), &OwnerChanged, nullptr, this);
  const std::string activated = std::string("type='signal',interface='") + kShortcutsInterface +
                                "',member='Activated',path='" + kPortalPath + "'";
  // This match cannot filter on session or id; Activated checks both itself.
  sd_bus_add_match_async(bus, &FActivated, activated.c_str(), &Activated, nullptr, this);
  // Both matches are queued on the connection before the first call of the conversation.
  Start();
}

TLtShortcutPortal::~TLtShortcutPortal() {
  // The session is closed on the portal side while the connection still exists; only then do the
  // long-lived matches go.
  Reset(true);
  sd_bus_slot_unref(FActivated);
  sd_bus_slot_unref(FOwner);
}

void TLtShortcutPortal::SetState(TState Value) {
  if (FState == Value) return;
  FState = Value;
  if (OnStateChanged) OnStateChanged();
}

void TLtShortcutPortal::Reset(bool Close) {
  // sd_bus_slot_unref returns null, so each assignment also clears the field. Dropping a slot
  // stops a stale reply or signal from reaching this object.
  FCall = sd_bus_slot_unref(FCall);
  FResponse = sd_bus_slot_unref(FResponse);
  FClosed = sd_bus_slot_unref(FClosed);
  FOnResponse = nullptr;
  FRequestPath.clear();
  FTriggerDescription.clear();
  // The portal keeps a session (and the shortcut bound to it) until told or until we leave the
  // bus; a program that lives on while choosing another key tells it.
  if (Close && !FSession.empty() && FBus->Connected())
    sd_bus_call_method_async(FBus->Bus(), nullptr, kPortalName, FSession.c_str(), kSessionInterface,
                             "Close", nullptr, nullptr, "");
  FSession.clear();
}

void TLtShortcutPortal::Start() {
  // A restart closes any earlier session before asking again.
  Reset(true);
  SetState(TState::Asking);
  Register();
}

void TLtShortcutPortal::Register() {
  sd_bus_call_method_async(FBus->Bus(), &FCall, kPortalName, kPortalPath, kRegistryInterface,
                           "Register", &Registered, this, "sa{sv}", FShortcut.AppId.c_str(), 0);
}

int TLtShortcutPortal::Registered(sd_bus_message* M, void* Self, sd_bus_error*) {
  auto* self = static_cast<TLtShortcutPortal*>(Self);
  // The reply has consumed the call, so its slot is released first.
  self->FCall = sd_bus_slot_unref(self->FCall);
  // A portal without the registry (most of those in use) knows the program by other means; only
  // a missing portal ends the conversation here.
  if (const sd_bus_error* error = sd_bus_message_get_error(M); error && NoPortal(error)) {
    self->SetState(TState::Absent);
    return 0;
  }
  // Any other error, and success alike, continue with the version question.
  self->AskVersion();
  return 0;
}

void TLtShortcutPortal::AskVersion() {
  sd_bus_call_method_async(FBus->Bus(), &FCall, kPortalName, kPortalPath,
                           "org.freedesktop.DBus.Properties", "Get", &VersionAnswered, this, "ss",
                           kShortcutsInterface, "version");
}

int TLtShortcutPortal::VersionAnswered(sd_bus_message* M, void* Self, sd_bus_error*) {
  auto* self = static_cast<TLtShortcutPortal*>(Self);
  self->FCall = sd_bus_slot_unref(self->FCall);
  uint32_t version = 0;
  // A portal without the interface (GNOME's in Debian 12, for one) answers with an error.
  if (sd_bus_message_is_method_error(M, nullptr) ||
      sd_bus_message_read(M, "v", "u", &version) < 0 || version == 0) {
    self->SetState(TState::Absent);
    return 0;
  }
  self->CreateSession();
  return 0;
}

std::string TLtShortcutPortal::RequestPath(const std::string& Token) const {
  const char* unique = nullptr;
  std::string sender;
  // A unique name ":1.42" loses its ':' and becomes "1_42". The request path is then
  // ".../request/1_42/lantu_request3".
  if (sd_bus_get_unique_name(FBus->Bus(), &unique) >= 0 && unique) sender = unique + 1;
  for (char& c : sender)
    if (c == '.') c = '_';
  return std::string(kPortalPath) + "/request/" + sender + "/" + Token;
}

void TLtShortcutPortal::Request(const char* Member, const TAppend& Append, const char* ExtraOption,
                                const std::string& ExtraValue, TResponse OnResponse) {
  sd_bus* bus = FBus->Bus();
  const std::string token = NewToken("request");
  FRequestPath = RequestPath(token);
  // Path and handler are recorded before the match, so ResponseArrived has both when the signal
  // comes.
  FOnResponse = OnResponse;
  // Listening before asking: the match reaches the bus before the call does.
  FResponse = sd_bus_slot_unref(FResponse);
  const std::string match = std::string("type='signal',interface='") + kRequestInterface +
                            "',member='Response',path='" + FRequestPath + "'";
  sd_bus_add_match_async(bus, &FResponse, match.c_str(), &ResponseArrived, nullptr, this);

  sd_bus_message* m = nullptr;
  // Built by hand because the arguments vary: Append adds the member's own arguments, then come
  // the options with handle_token and the optional extra entry.
  int r = sd_bus_message_new_method_call(bus, &m, kPortalName, kPortalPath, kShortcutsInterface,
                                         Member);
  if (r >= 0 && Append) r = Append(m);
  if (r >= 0) r = sd_bus_message_open_container(m, 'a', "{sv}");
  // The token becomes the request object's last path element, as RequestPath predicts.
  if (r >= 0) r = sd_bus_message_append(m, "{sv}", "handle_token", "s", token.c_str());
  if (r >= 0 && ExtraOption)
    r = sd_bus_message_append(m, "{sv}", ExtraOption, "s", ExtraValue.c_str());
  if (r >= 0) r = sd_bus_message_close_container(m);
  FCall = sd_bus_slot_unref(FCall);
  // A timeout of 0 takes the bus's default.
  if (r >= 0) r = sd_bus_call_async(bus, &FCall, m, &RequestReturned, this, 0);
  // The local message reference is dropped whether or not the call was queued.
  sd_bus_message_unref(m);
  if (r < 0) {
    // Any failure while building or sending ends the conversation as Absent.
    Reset(false);
    SetState(TState::Absent);
  }
}

int TLtShortcutPortal::RequestReturned(sd_bus_message* M, void* Self, sd_bus_error*) {
  auto* self = static_cast<TLtShortcutPortal*>(Self);
  self->FCall = sd_bus_slot_unref(self->FCall);
  if (const sd_bus_error* error = sd_bus_message_get_error(M)) {
    const bool gone = NoPortal(error);
    self->Reset(false);
    // Errors other than a missing portal, such as a denial, count as Refused.
    self->SetState(gone ? TState::Absent : TState::Refused);
    return 0;
  }
  const char* handle = nullptr;
  // When the returned handle equals the predicted path, or cannot be read, the existing match
  // stays.
  if (sd_bus_message_read(M, "o", &handle) < 0 || !handle || self->FRequestPath == handle) return 0;
  // A portal that names its requests otherwise answers on the path it returned.
  self->FRequestPath = handle;
  self->FResponse = sd_bus_slot_unref(self->FResponse);
  const std::string match = std::string("type='signal',interface='") + kRequestInterface +
                            "',member='Response',path='" + self->FRequestPath + "'";
  sd_bus_add_match_async(self->FBus->Bus(), &self->FResponse, match.c_str(), &ResponseArrived,
                         nullptr, self);
  return 0;
}

int TLtShortcutPortal::ResponseArrived(sd_bus_message* M, void* Self, sd_bus_error*) {
  auto* self = static_cast<TLtShortcutPortal*>(Self);
  // Starts at 2 so an unreadable reply counts as failure: every handler treats only 0 as success.
  uint32_t code = 2;
  if (sd_bus_message_read(M, "u", &code) < 0) code = 2;
  // Handler, FOnResponse and slot are cleared before the call, because the handler may start a new
  // Request that sets them again (SessionCreated does, through Bind).
  const TResponse handler = self->FOnResponse;
  self->FOnResponse = nullptr;
  self->FResponse = sd_bus_slot_unref(self->FResponse);
  // Results is left just past the code, so the handler reads the results dictionary next.
  if (handler) (self->*handler)(code, M);
  return 0;
}

void TLtShortcutPortal::CreateSession() {
  // CreateSession takes only options, so there is no Append and the session token goes in as the
  // extra option.
  Request("CreateSession", nullptr, "session_handle_token", NewToken("session"),
          &TLtShortcutPortal::SessionCreated);
}

void TLtShortcutPortal::SessionCreated(uint32_t Code, sd_bus_message* Results) {
  if (Code != 0) {
    // No session exists yet, so there is nothing to close.
    Reset(false);
    SetState(TState::Refused);
    return;
  }
  std::string session;
  // The walk's result is ignored; a failed read shows up as an empty session below.
  ReadDictionary(Results, [&](const std::string& Key) {
    return Key == "session_handle" ? ReadTextVariant(Results, session)
                                   : sd_bus_message_skip(Results, "v");
  });
  if (session.empty() || !sd_bus_object_path_is_valid(session.c_str())) {
    Reset(false);
    SetState(TState::Refused);
    return;
  }
  FSession = session;
  const std::string closed = std::string("type='signal',interface='") + kSessionInterface +
                             "',member='Closed',path='" + FSession + "'";
  // The Closed match exists only while there is a session; Reset drops it.
  sd_bus_add_match_async(FBus->Bus(), &FClosed, closed.c_str(), &SessionClosed, nullptr, this);
  Bind();
}

void TLtShortcutPortal::Bind() {
  const TShortcut& s = FShortcut;
  const std::string session = FSession;
  // Request calls Append before returning, so the reference to FShortcut is only used during this
  // call.
  Request(
      "BindShortcuts",
      [&s, session](sd_bus_message* m) {
        // Argument order: the session path, an array holding one (id, options) struct, then the
        // parent window string. Request appends the options after these.
        int r = sd_bus_message_append(m, "o", session.c_str());
        if (r >= 0) r = sd_bus_message_open_container(m, 'a', "(sa{sv})");
        if (r >= 0) r = sd_bus_message_open_container(m, 'r', "sa{sv}");
        if (r >= 0) r = sd_bus_message_append(m, "s", s.Id.c_str());
        if (r >= 0) r = sd_bus_message_open_container(m, 'a', "{sv}");
        if (r >= 0) r = sd_bus_message_append(m, "{sv}", "description", "s", s.Description.c_str());
        // Left out when empty so the desktop chooses the key.
        if (r >= 0 && !s.Trigger.empty())
          r = sd_bus_message_append(m, "{sv}", "preferred_trigger", "s", s.Trigger.c_str());
        // These three closes end, in turn, the shortcut's options, its struct and the array.
        if (r >= 0) r = sd_bus_message_close_container(m);
        if (r >= 0) r = sd_bus_message_close_container(m);
        if (r >= 0) r = sd_bus_message_close_container(m);
        // No parent window: ours are X11 windows the desktop's dialog cannot be placed over.
        if (r >= 0) r = sd_bus_message_append(m, "s", "");
        return r;
      },
      nullptr, {}, &TLtShortcutPortal::ShortcutsBound);
}

void TLtShortcutPortal::ShortcutsBound(uint32_t Code, sd_bus_message* Results) {
  if (Code != 0) {
    // Unlike the earlier failures a session now exists, so the portal is told to close it.
    Reset(true);
    SetState(TState::Refused);
    return;
  }
  std::string trigger;
  ReadDictionary(Results, [&](const std::string& Key) {
    if (Key != "shortcuts") return sd_bus_message_skip(Results, "v");
    // The value is a variant holding the array of shortcut structs, entered layer by layer.
    int r = sd_bus_message_enter_container(Results, 'v', "a(sa{sv})");
    if (r >= 0) r = sd_bus_message_enter_container(Results, 'a', "(sa{sv})");
    while (r >= 0 && (r = sd_bus_message_enter_container(Results, 'r', "sa{sv}")) > 0) {
      const char* id = nullptr;
      r = sd_bus_message_read(Results, "s", &id);
      // Only the entry whose id equals ours supplies trigger_description; the fields of every
      // other entry are skipped.
      const bool ours = r >= 0 && id && FShortcut.Id == id;
      if (r >= 0)
        r = ReadDictionary(Results, [&](const std::string& Field) {
          if (ours && Field == "trigger_description") return ReadTextVariant(Results, trigger);
          return sd_bus_message_skip(Results, "v");
        });
      if (r >= 0) r = sd_bus_message_exit_container(Results);
    }
    if (r >= 0) r = sd_bus_message_exit_container(Results);
    if (r >= 0) r = sd_bus_message_exit_container(Results);
    return r;
  });
  // Parse errors are ignored: the state becomes Bound, and the description may stay empty.
  FTriggerDescription = trigger;
  SetState(TState::Bound);
}

int TLtShortcutPortal::Activated(sd_bus_message* M, void* Self, sd_bus_error*) {
  auto* self = static_cast<TLtShortcutPortal*>(Self);
  const char *session = nullptr, *id = nullptr;
  uint64_t timestamp = 0;
  // The signature is the session path, the shortcut id and a timestamp; the timestamp is not used.
  if (sd_bus_message_read(M, "ost", &session, &id, &timestamp) < 0) return 0;
  // The signal goes to every session on the bus; only ours, and our shortcut, count.
  if (self->FState != TState::Bound || self->FSession != session || self->FShortcut.Id != id)
    return 0;
  if (self->OnActivated) self->OnActivated();
  return 0;
}

int TLtShortcutPortal::SessionClosed(sd_bus_message*, void* Self, sd_bus_error*) {
  auto* self = static_cast<TLtShortcutPortal*>(Self);
  // The desktop ended the session (the user took the shortcut away): nothing is bound now.
  self->Reset(false);
  self->SetState(TState::Refused);
  return 0;
}

int TLtShortcutPortal::OwnerChanged(sd_bus_message* M, void* Self, sd_bus_error*) {
  auto* self = static_cast<TLtShortcutPortal*>(Self);
  const char *name = nullptr, *before = nullptr, *after = nullptr;
  if (sd_bus_message_read(M, "sss", &name, &before, &after) < 0) return 0;
  // An empty new owner means the name was released. A new owner restarts the conversation only
  // from Absent, so one appearing while Refused or Bound changes nothing.
  if (!after || !*after) {
    // Its sessions went with it.
    self->Reset(false);
    self->SetState(TState::Absent);
  } else if (self->FState == TState::Absent) {
    self->Start();
  }
  return 0;
}
