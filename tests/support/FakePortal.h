#pragma once
// A desktop portal with global shortcuts for tests, on the session bus (a TPrivateBus): it owns
// org.freedesktop.portal.Desktop, answers CreateSession and BindShortcuts the way the portal
// service does (the method returns the request's path, the answer follows as that request's
// Response signal, sent to the caller alone), optionally offers the host registry, and records
// what the program asked for. A test sends Activated for a session, closes one, or ends the
// portal. Everything runs from LtFdWatches() on the test's thread.
#include <systemd/sd-bus.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/SessionBus.h"

class TFakePortal {
 public:
  struct TOptions {
    bool Registry = true;        // offers org.freedesktop.host.portal.Registry
    bool Shortcuts = true;       // offers org.freedesktop.portal.GlobalShortcuts
    uint32_t SessionAnswer = 0;  // the Response code to CreateSession (0: done, 1: cancelled)
    uint32_t BindAnswer = 0;     // the Response code to BindShortcuts
    std::string TriggerDescription = "Alt+Space";
  };

  struct TBound {
    std::string Session, Id, Description, PreferredTrigger, ParentWindow;
  };

  explicit TFakePortal(TOptions Options);
  ~TFakePortal();
  // Whether it owns the portal's name.
  bool Ready() const { return FNameOwned; }

  // What the program asked for.
  const std::vector<std::string>& RegisteredAppIds() const { return FAppIds; }
  // Sessions created, by path; the caller's unique name as the value.
  const std::map<std::string, std::string>& Sessions() const { return FSessions; }
  const std::vector<TBound>& Bound() const { return FBound; }
  const std::vector<std::string>& ClosedSessions() const { return FClosed; }
  // Calls that arrived in the wrong order (a bind before a session, an unknown session).
  const std::vector<std::string>& Faults() const { return FFaults; }

  // The user pressed the shortcut Id of Session (sent to the session's owner).
  void Activate(const std::string& Session, const std::string& Id);
  // The desktop ends Session.
  void CloseSession(const std::string& Session);

 private:
  static int Method(sd_bus_message* M, void* Self, sd_bus_error* Error);
  static int SessionMethod(sd_bus_message* M, void* Self, sd_bus_error* Error);
  static int Property(sd_bus*, const char*, const char*, const char*, sd_bus_message* M, void*,
                      sd_bus_error*);
  // Path of an object the portal makes for Sender under Kind ("request", "session").
  static std::string ObjectPath(const char* Kind, const std::string& Sender,
                                const std::string& Token);
  // Returns the request's path, then sends its Response to the caller.
  int Answer(sd_bus_message* Call, const std::string& Token, uint32_t Code,
             const std::function<int(sd_bus_message*)>& Results);
  int CreateSession(sd_bus_message* M);
  int BindShortcuts(sd_bus_message* M);

  TOptions FOptions;
  std::unique_ptr<TLtSessionBus> FBus;
  std::vector<sd_bus_slot*> FSlots;
  bool FNameOwned = false;
  std::vector<std::string> FAppIds;
  std::map<std::string, std::string> FSessions;
  std::vector<TBound> FBound;
  std::vector<std::string> FClosed;
  std::vector<std::string> FFaults;
};
