#pragma once
// One global shortcut through the desktop's GlobalShortcuts portal, the way a Wayland desktop
// lets a program have a key wherever the focus is (an X11 grab there only sees keys while one of
// our windows has the keyboard).
//
// The conversation: the program first tells the portal's host registry its app id (portals
// that have one need it from a program that is not sandboxed; older ones skip it), then creates
// a session and binds the shortcut with a preferred trigger; the desktop may ask the user and
// has the last word on the key. Each of these requests is answered by a Response signal on a
// request object whose path the program can compute in advance, so it listens there before it
// asks: an answer can never slip past. Everything runs from the program's message loop on the
// session bus connection; nothing blocks.
//
// The portal may leave the bus (the desktop's portal service restarting or ending): the shortcut
// is then Absent until a portal owns the name again, when the whole conversation starts over.
#include <systemd/sd-bus.h>

#include <functional>
#include <memory>
#include <string>

class TLtSessionBus;

class TLtShortcutPortal {
 public:
  enum class TState {
    Asking,   // the portal is being asked; the shortcut does nothing yet
    Bound,    // the desktop sends the shortcut to us
    Refused,  // the user or the desktop declined
    Absent,   // no portal with global shortcuts on the bus (or the bus went away)
  };

  struct TShortcut {
    std::string AppId;        // the program's desktop entry name, without ".desktop"
    std::string Id;           // the shortcut's name within the program
    std::string Description;  // what the desktop shows the user
    std::string Trigger;      // the preferred trigger, "CTRL+ALT+k" ("" lets the desktop pick)
  };

  // Talks on a connection of its own to the session bus; nullptr when there is none. Not to be
  // freed from inside its own handlers.
  static std::unique_ptr<TLtShortcutPortal> Create(TShortcut Shortcut);
  ~TLtShortcutPortal();
  TLtShortcutPortal(const TLtShortcutPortal&) = delete;
  TLtShortcutPortal& operator=(const TLtShortcutPortal&) = delete;

  TState State() const { return FState; }
  // How the desktop says the shortcut is triggered, once bound ("" when it did not say).
  const std::string& TriggerDescription() const { return FTriggerDescription; }
  // The session's object path while there is a session.
  const std::string& SessionHandle() const { return FSession; }

  // Raised from the message loop when State() changes.
  std::function<void()> OnStateChanged;
  // Raised from the message loop each time the desktop reports the shortcut pressed.
  std::function<void()> OnActivated;

  static constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
  static constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

 private:
  TLtShortcutPortal(std::unique_ptr<TLtSessionBus> Bus, TShortcut Shortcut);
  void Start();
  void SetState(TState Value);
  // Forgets the session and every request under way (the session is closed when Close says).
  void Reset(bool Close);
  void Register();
  void AskVersion();
  void CreateSession();
  void Bind();
  // Calls Member on the GlobalShortcuts interface with a handle_token it listens for first; the
  // Response goes to OnResponse. Append adds the arguments before the options.
  using TAppend = std::function<int(sd_bus_message*)>;
  using TResponse = void (TLtShortcutPortal::*)(uint32_t Code, sd_bus_message* Results);
  void Request(const char* Member, const TAppend& Append, const char* ExtraOption,
               const std::string& ExtraValue, TResponse OnResponse);
  void SessionCreated(uint32_t Code, sd_bus_message* Results);
  void ShortcutsBound(uint32_t Code, sd_bus_message* Results);
  // The object path a request with Token gets on this connection.
  std::string RequestPath(const std::string& Token) const;

  static int Registered(sd_bus_message* M, void* Self, sd_bus_error*);
  static int VersionAnswered(sd_bus_message* M, void* Self, sd_bus_error*);
  static int RequestReturned(sd_bus_message* M, void* Self, sd_bus_error*);
  static int ResponseArrived(sd_bus_message* M, void* Self, sd_bus_error*);
  static int Activated(sd_bus_message* M, void* Self, sd_bus_error*);
  static int SessionClosed(sd_bus_message* M, void* Self, sd_bus_error*);
  static int OwnerChanged(sd_bus_message* M, void* Self, sd_bus_error*);

  std::unique_ptr<TLtSessionBus> FBus;
  TShortcut FShortcut;
  TState FState = TState::Asking;
  std::string FSession;
  std::string FTriggerDescription;
  TResponse FOnResponse = nullptr;
  std::string FRequestPath;           // the request whose Response is awaited
  sd_bus_slot* FCall = nullptr;       // the method call under way
  sd_bus_slot* FResponse = nullptr;   // the match on the awaited request's Response
  sd_bus_slot* FClosed = nullptr;     // the match on the session's Closed
  sd_bus_slot* FActivated = nullptr;  // the match on Activated
  sd_bus_slot* FOwner = nullptr;      // the match on the portal's name changing hands
};
