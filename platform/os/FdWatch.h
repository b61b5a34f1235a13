#pragma once
// Descriptors the message loop waits on beside the display connection: a started child's
// pidfd, the socket through which a second start reaches the running launcher, the session
// bus. Every backend puts the program's list, LtFdWatches(), into its poll() and calls the
// handlers from inside its event dispatch, on the user-interface thread, so a handler may do
// anything a message handler may do.
#include <cstdint>
#include <functional>
#include <vector>

struct pollfd;

// What a descriptor waits for before the next poll(): a bus connection wants to write only
// while it holds queued output, and to wake at a pending call's timeout without any I/O.
struct TLtFdInterest {
  short Events;                      // poll() events; POLLIN for a plain watch
  uint64_t DeadlineUs = UINT64_MAX;  // CLOCK_MONOTONIC microseconds; UINT64_MAX: none
};

class TLtFdWatches {
 public:
  // Watches Fd for input (or hang-up). Watching a descriptor again replaces its handler.
  void Watch(int Fd, std::function<void()> Readable);
  // Watches Fd for what Interest answers, asked afresh before every poll(); Ready runs when the
  // descriptor is ready or its deadline has passed.
  void Watch(int Fd, std::function<void()> Ready, std::function<TLtFdInterest()> Interest);
  // Stops watching; safe from inside any handler, also the descriptor's own.
  void Unwatch(int Fd);
  bool Empty() const { return FWatches.empty(); }

  // One pollfd per watched descriptor, appended to Fds.
  void AppendPollFds(std::vector<pollfd>& Fds) const;
  // How long poll() may sleep before a watch's deadline: -1 for no deadline, 0 for one that
  // has passed.
  int TimeoutMs() const;
  // Runs the handlers of the descriptors poll() reported ready in Fds[0..Count), and of those
  // whose deadline has passed. Returns whether any ran.
  bool Dispatch(const pollfd* Fds, size_t Count);
  // Polls every watched descriptor without waiting and dispatches. Returns whether any ran.
  bool PollNow();

 private:
  struct TWatch {
    int Fd;
    std::function<void()> Ready;
    std::function<TLtFdInterest()> Interest;  // empty: POLLIN, no deadline
  };
  TLtFdInterest InterestOf(const TWatch& W) const;
  std::vector<TWatch> FWatches;
};

// The program's list, waited on by whichever backend runs the message loop.
TLtFdWatches& LtFdWatches();
