/*
 * Keeps the program's list of watched descriptors and turns it into one poll() round. A backend
 * appends one pollfd per watch, sleeps at most TimeoutMs, then hands the results to Dispatch,
 * which runs the due handlers on the calling thread. A watch with an Interest function is asked
 * afresh each round, both for its events and for its deadline. PollNow runs a whole round without
 * sleeping.
 */
#include "platform/os/FdWatch.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <climits>

namespace {

// Microseconds on the same clock and scale as TLtFdInterest::DeadlineUs, so the two compare
// directly.
uint64_t MonotonicUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

}  // namespace

void TLtFdWatches::Watch(int Fd, std::function<void()> Readable) {
  Watch(Fd, std::move(Readable), nullptr);
}

// A descriptor watched again is updated in place, so its position in the list stays the same.
void TLtFdWatches::Watch(int Fd, std::function<void()> Ready,
                         std::function<TLtFdInterest()> Interest) {
  for (TWatch& w : FWatches)
    if (w.Fd == Fd) {
      w.Ready = std::move(Ready);
      w.Interest = std::move(Interest);
      return;
    }
  FWatches.push_back({Fd, std::move(Ready), std::move(Interest)});
}

void TLtFdWatches::Unwatch(int Fd) {
  std::erase_if(FWatches, [Fd](const TWatch& w) { return w.Fd == Fd; });
}

TLtFdInterest TLtFdWatches::InterestOf(const TWatch& W) const {
  return W.Interest ? W.Interest() : TLtFdInterest{POLLIN};
}

void TLtFdWatches::AppendPollFds(std::vector<pollfd>& Fds) const {
  for (const TWatch& w : FWatches) Fds.push_back({w.Fd, InterestOf(w).Events, 0});
}

// Only watches with an Interest function can carry a deadline, so plain watches never shorten the
// sleep.
int TLtFdWatches::TimeoutMs() const {
  uint64_t earliest = UINT64_MAX;
  for (const TWatch& w : FWatches)
    if (w.Interest) earliest = std::min(earliest, InterestOf(w).DeadlineUs);
  if (earliest == UINT64_MAX) return -1;
  // Example: a deadline 1500 µs away gives (1500 + 999) / 1000 = 2 ms. Very distant deadlines are
  // capped at INT_MAX.
  const uint64_t now = MonotonicUs();
  if (earliest <= now) return 0;
  // Rounded up: waking a little early would find the deadline not yet passed and spin.
  return static_cast<int>(std::min<uint64_t>((earliest - now + 999) / 1000, INT_MAX));
}

bool TLtFdWatches::Dispatch(const pollfd* Fds, size_t Count) {
  // Handlers may watch and unwatch: collect the due descriptors first, then look each one up
  // again just before its handler runs.
  std::vector<int> due;
  for (size_t i = 0; i < Count; ++i)
    if (Fds[i].revents != 0) due.push_back(Fds[i].fd);
  const uint64_t now = MonotonicUs();
  // A passed deadline makes a watch due without any I/O. The find stops a descriptor that is both
  // ready and late from running twice.
  for (const TWatch& w : FWatches)
    if (w.Interest && InterestOf(w).DeadlineUs <= now &&
        std::find(due.begin(), due.end(), w.Fd) == due.end())
      due.push_back(w.Fd);
  bool any = false;
  for (int fd : due) {
    auto it = std::find_if(FWatches.begin(), FWatches.end(),
                           [fd](const TWatch& w) { return w.Fd == fd; });
    // Skips entries in Fds that are not watched here, or that an earlier handler has unwatched.
    if (it == FWatches.end()) continue;
    std::function<void()> handler = it->Ready;  // a copy: the handler may unwatch itself
    handler();
    any = true;
  }
  return any;
}

bool TLtFdWatches::PollNow() {
  if (FWatches.empty()) return false;
  std::vector<pollfd> fds;
  AppendPollFds(fds);
  // A zero timeout returns at once. On a poll error nothing is dispatched.
  if (poll(fds.data(), fds.size(), 0) < 0) return false;
  return Dispatch(fds.data(), fds.size());
}

// Built on first use, and shared by the whole process.
TLtFdWatches& LtFdWatches() {
  static TLtFdWatches watches;
  return watches;
}
