#pragma once
// Descriptors the message loop waits on beside the display connection: a started child's
// pidfd, the socket through which a second start reaches the running launcher. Every backend
// puts the program's list, LtFdWatches(), into its poll() and calls the handlers from inside its
// event dispatch, on the user-interface thread, so a handler may do anything a message handler
// may do.
#include <functional>
#include <vector>

struct pollfd;

class TLtFdWatches {
 public:
  // Watches Fd for input (or hang-up). Watching a descriptor again replaces its handler.
  void Watch(int Fd, std::function<void()> Readable);
  // Stops watching; safe from inside any handler, also the descriptor's own.
  void Unwatch(int Fd);
  bool Empty() const { return FWatches.empty(); }

  // One pollfd per watched descriptor, appended to Fds.
  void AppendPollFds(std::vector<pollfd>& Fds) const;
  // Runs the handlers of the descriptors poll() reported ready in Fds[0..Count). Returns
  // whether any ran.
  bool Dispatch(const pollfd* Fds, size_t Count);
  // Polls every watched descriptor without waiting and dispatches. Returns whether any ran.
  bool PollNow();

 private:
  struct TWatch {
    int Fd;
    std::function<void()> Readable;
  };
  std::vector<TWatch> FWatches;
};

// The program's list, waited on by whichever backend runs the message loop.
TLtFdWatches& LtFdWatches();
