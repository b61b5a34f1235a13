#include "platform/os/EventSound.h"

#include <canberra.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/os/SharedLibrary.h"

namespace {

bool Exists(const std::string& Path) {
  struct stat st {};
  return !Path.empty() && stat(Path.c_str(), &st) == 0;
}

// A sound server or a sound device is there. Checked without connecting to anything, so that it
// costs nothing on the caller's thread; libcanberra itself finds out the rest on the sound thread.
bool SoundOutputPresent() {
  if (const char* s = std::getenv("PULSE_SERVER"); s && *s) return true;
  std::string runtime;
  if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r)
    runtime = r;
  else
    runtime = "/run/user/" + std::to_string(getuid());
  return Exists(runtime + "/pulse/native") || Exists(runtime + "/pipewire-0") || Exists("/dev/snd");
}

// libcanberra, opened by the first event sound on the sound thread (see SharedLibrary.h).
struct TCanberra {
  decltype(&::ca_context_create) Create = nullptr;
  decltype(&::ca_context_change_props) ChangeProps = nullptr;
  decltype(&::ca_context_play) Play = nullptr;
  decltype(&::ca_context_destroy) Destroy = nullptr;
  bool Ok = false;
};

const TCanberra& Canberra() {
  static const TCanberra canberra = [] {
    TCanberra c;
    TSharedLibrary lib("libcanberra.so.0");
    c.Ok = lib.Find("ca_context_create", c.Create) &&
           lib.Find("ca_context_change_props", c.ChangeProps) &&
           lib.Find("ca_context_play", c.Play) && lib.Find("ca_context_destroy", c.Destroy);
    return c;
  }();
  return canberra;
}

// One thread that owns the libcanberra context and plays what it is asked, in order.
class TSoundThread {
 public:
  ~TSoundThread() {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FStop = true;
    }
    FWake.notify_all();
    if (FThread.joinable()) FThread.join();
  }

  bool Play(const std::string& EventId) {
    if (FBroken.load()) return false;
    std::lock_guard<std::mutex> lock(FMutex);
    if (FQueue.size() < 8) FQueue.push_back(EventId);  // a burst of boxes need not queue a choir
    if (!FThread.joinable()) FThread = std::thread([this] { Run(); });
    FWake.notify_one();
    return true;
  }

 private:
  void Run() {
    ca_context* ctx = nullptr;
    const TCanberra& ca = Canberra();
    if (!ca.Ok || ca.Create(&ctx) != CA_SUCCESS) {
      FBroken = true;
      return;
    }
    ca.ChangeProps(ctx, CA_PROP_APPLICATION_NAME, "Lantu Toolbox", CA_PROP_APPLICATION_ID, "lantu",
                   nullptr);
    for (;;) {
      std::string id;
      {
        std::unique_lock<std::mutex> lock(FMutex);
        FWake.wait(lock, [this] { return FStop || !FQueue.empty(); });
        if (FStop) break;
        id = FQueue.front();
        FQueue.pop_front();
      }
      int rc = ca.Play(ctx, 0, CA_PROP_EVENT_ID, id.c_str(), CA_PROP_EVENT_DESCRIPTION,
                       "message box", nullptr);
      // Without a driver nothing will ever play: from now on the callers ring the bell.
      if (rc == CA_ERROR_NODRIVER || rc == CA_ERROR_NOTAVAILABLE || rc == CA_ERROR_DISABLED)
        FBroken = true;
    }
    ca.Destroy(ctx);
  }

  std::mutex FMutex;
  std::condition_variable FWake;
  std::deque<std::string> FQueue;
  std::thread FThread;
  bool FStop = false;
  std::atomic<bool> FBroken{false};
};

TSoundThread& SoundThread() {
  static TSoundThread t;
  return t;
}

LtEventSoundPlayer& Player() {
  static LtEventSoundPlayer p;
  return p;
}

}  // namespace

bool LtPlayEventSound(const std::string& EventId) {
  if (Player()) return Player()(EventId);
  if (EventId.empty() || !SoundOutputPresent()) return false;
  return SoundThread().Play(EventId);
}

const char* LtEventSoundForBeep(unsigned BeepType) {
  switch (BeepType) {
    case 0x10:
      return "dialog-error";  // MB_ICONHAND
    case 0x20:
      return "dialog-question";  // MB_ICONQUESTION
    case 0x30:
      return "dialog-warning";  // MB_ICONEXCLAMATION
    case 0x40:
      return "dialog-information";  // MB_ICONASTERISK
  }
  return "bell";
}

void LtSetEventSoundPlayer(LtEventSoundPlayer P) {
  Player() = std::move(P);
}
