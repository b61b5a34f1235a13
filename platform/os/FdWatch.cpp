#include "platform/os/FdWatch.h"

#include <poll.h>

#include <algorithm>

void TLtFdWatches::Watch(int Fd, std::function<void()> Readable) {
  for (TWatch& w : FWatches)
    if (w.Fd == Fd) {
      w.Readable = std::move(Readable);
      return;
    }
  FWatches.push_back({Fd, std::move(Readable)});
}

void TLtFdWatches::Unwatch(int Fd) {
  std::erase_if(FWatches, [Fd](const TWatch& w) { return w.Fd == Fd; });
}

void TLtFdWatches::AppendPollFds(std::vector<pollfd>& Fds) const {
  for (const TWatch& w : FWatches) Fds.push_back({w.Fd, POLLIN, 0});
}

bool TLtFdWatches::Dispatch(const pollfd* Fds, size_t Count) {
  // Handlers may watch and unwatch: collect the ready descriptors first, then look each one up
  // again just before its handler runs.
  std::vector<int> ready;
  for (size_t i = 0; i < Count; ++i)
    if (Fds[i].revents != 0) ready.push_back(Fds[i].fd);
  bool any = false;
  for (int fd : ready) {
    auto it = std::find_if(FWatches.begin(), FWatches.end(),
                           [fd](const TWatch& w) { return w.Fd == fd; });
    if (it == FWatches.end()) continue;
    std::function<void()> handler = it->Readable;  // a copy: the handler may unwatch itself
    handler();
    any = true;
  }
  return any;
}

bool TLtFdWatches::PollNow() {
  if (FWatches.empty()) return false;
  std::vector<pollfd> fds;
  AppendPollFds(fds);
  if (poll(fds.data(), fds.size(), 0) <= 0) return false;
  return Dispatch(fds.data(), fds.size());
}

TLtFdWatches& LtFdWatches() {
  static TLtFdWatches watches;
  return watches;
}
