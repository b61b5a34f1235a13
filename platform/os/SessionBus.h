#pragma once
// A connection to the desktop session's message bus, served from the program's own message
// loop: its descriptor sits in LtFdWatches() with exactly the events and the deadline the
// connection asks for at that moment, so an idle connection never wakes the program. Nothing
// here blocks: calls are made asynchronously and their replies arrive through the loop.
#include <functional>
#include <memory>

struct sd_bus;

class TLtSessionBus {
 public:
  // The session bus ($DBUS_SESSION_BUS_ADDRESS, else the user's bus socket); nullptr when there
  // is none. The connection is still being set up when this returns; messages queue meanwhile.
  static std::unique_ptr<TLtSessionBus> Open();
  ~TLtSessionBus();
  TLtSessionBus(const TLtSessionBus&) = delete;
  TLtSessionBus& operator=(const TLtSessionBus&) = delete;

  sd_bus* Bus() const { return FBus; }
  bool Connected() const { return FConnected; }
  // Raised once, from the message loop, when the bus goes away (the daemon ended).
  std::function<void()> OnDisconnect;
  // Handles everything the connection has pending; the message loop calls it.
  void Process();

 private:
  explicit TLtSessionBus(sd_bus* Bus);
  void Disconnected();

  sd_bus* FBus = nullptr;
  int FFd = -1;
  bool FConnected = true;
  // Set while the object lives: a handler run from Process may free the connection.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
