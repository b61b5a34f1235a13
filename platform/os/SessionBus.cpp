#include "platform/os/SessionBus.h"

#include <poll.h>
#include <systemd/sd-bus.h>

#include "platform/os/FdWatch.h"

std::unique_ptr<TLtSessionBus> TLtSessionBus::Open() {
  sd_bus* bus = nullptr;
  // Without a session bus the program simply goes without what it offers: no message.
  if (sd_bus_open_user(&bus) < 0 || !bus) return nullptr;
  return std::unique_ptr<TLtSessionBus>(new TLtSessionBus(bus));
}

TLtSessionBus::TLtSessionBus(sd_bus* Bus) : FBus(Bus), FFd(sd_bus_get_fd(Bus)) {
  LtFdWatches().Watch(
      FFd, [this] { Process(); },
      [this] {
        TLtFdInterest interest{POLLIN};
        const int events = sd_bus_get_events(FBus);
        if (events > 0) interest.Events = static_cast<short>(events);
        uint64_t deadline = UINT64_MAX;
        if (sd_bus_get_timeout(FBus, &deadline) >= 0) interest.DeadlineUs = deadline;
        return interest;
      });
}

TLtSessionBus::~TLtSessionBus() {
  *FAlive = false;
  if (FFd >= 0) LtFdWatches().Unwatch(FFd);
  // What is queued (a last signal, a name released) still goes out before the socket closes.
  sd_bus_flush_close_unref(FBus);
}

void TLtSessionBus::Process() {
  std::shared_ptr<bool> alive = FAlive;
  for (;;) {
    const int r = sd_bus_process(FBus, nullptr);
    if (!*alive) return;
    if (r < 0) {
      Disconnected();
      return;
    }
    if (r == 0) break;
  }
  if (!sd_bus_is_open(FBus)) Disconnected();
}

void TLtSessionBus::Disconnected() {
  if (!FConnected) return;
  FConnected = false;
  LtFdWatches().Unwatch(FFd);
  FFd = -1;
  if (OnDisconnect) OnDisconnect();
}
