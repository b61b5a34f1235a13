#pragma once
// One launcher per catalogue. The first start listens on an abstract Unix socket named from the
// user, the display and the catalogue's real path; a later start for the same catalogue connects,
// the running launcher comes to the front and answers, and the later one exits. Abstract sockets
// vanish with their process, so a crashed launcher never blocks the next start, and the peer's
// credentials tell us whether the other end belongs to the same user.
#include <sys/types.h>

#include <functional>
#include <string>

// The socket name (without the leading NUL of the abstract namespace) for a catalogue on a
// display. Display names differing only in the screen number (":0" and ":0.0") are one display.
// Names longer than the kernel allows are shortened with a hash of the whole key.
std::string SingleInstanceName(uid_t User, const std::string& Display,
                               const std::string& CataloguePath);

// The real path of a catalogue, also when the file does not exist yet (its folder's real path
// and the file name), so that every way of naming one file gives one instance.
std::string CatalogueIdentity(const std::string& CataloguePath);

class TSingleInstance {
 public:
  enum class TRole {
    First,   // this process serves: it owns the name
    Handed,  // a running launcher of this user took the request: this process should exit
    Alone,   // no running launcher could be reached (Why says why): start without serving
  };

  TSingleInstance() = default;
  TSingleInstance(const TSingleInstance&) = delete;
  TSingleInstance& operator=(const TSingleInstance&) = delete;
  ~TSingleInstance();

  // What a later start asks of the running launcher.
  enum class TRequest {
    Show,    // come to the front
    Toggle,  // open or hide the quick-launch box (lantu --toggle, bound to a desktop shortcut)
  };

  // Takes the name, or asks the launcher holding it for Request and waits at most TimeoutMs
  // for its answer. Why is set for Alone (and empty otherwise).
  TRole Claim(const std::string& Name, int TimeoutMs, std::string& Why,
              TRequest Request = TRequest::Show);

  // The listening socket while First (else -1): readable when a later start knocks.
  int ListenFd() const { return FListen; }
  // Takes every waiting request: requests from other users are refused; for each accepted one
  // Activate runs (Toggle for a toggle request, when given), then the requester is told. Waits
  // only briefly for a request's few bytes.
  void Serve(const std::function<void()>& Activate, const std::function<void()>& Toggle = nullptr);

 private:
  int FListen = -1;
};
