#pragma once
// Notices when files come and go: the programs of the catalogue's tools, whose rows turn grey
// while their file is missing. Watches the folder of each path with inotify, from the message
// loop (FdWatch.h), one watch per folder; a path whose folder is gone is watched through its
// nearest existing ancestor, so that its return is seen too. Only events about the watched
// names count, so a busy folder (/tmp) costs nothing for the files nobody asked about.
//
// Nothing runs at rest: the descriptor sleeps in the loop's poll() until the kernel has news.
// A burst (a folder deleted and restored a thousand times a second) is folded into one call
// of OnChange per settle period: after the first event the descriptor is set aside until a
// timer descriptor fires, then whatever came meanwhile is read at once.
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TLtPathWatch {
 public:
  // OnChange runs from the message loop when a watched path may have appeared or disappeared;
  // the owner checks its paths again and calls Watch again (a folder may have come back).
  explicit TLtPathWatch(std::function<void()> OnChange, size_t MaxFolders = 256,
                        int SettleMs = 100);
  ~TLtPathWatch();
  TLtPathWatch(const TLtPathWatch&) = delete;
  TLtPathWatch& operator=(const TLtPathWatch&) = delete;

  // Watches these absolute paths (relative ones are ignored) instead of the ones before.
  // Returns Complete().
  bool Watch(const std::vector<std::string>& Paths);
  // False when some path is not watched: more folders than MaxFolders, the user's inotify limit
  // reached, or no inotify at all. The owner then checks again at moments of its own.
  bool Complete() const { return FComplete; }
  size_t FolderCount() const { return FFolders.size(); }

 private:
  void Readable();
  void Settled();
  // Reads every queued event; true when one of them matters.
  bool Drain();
  void StopAll();

  std::function<void()> FOnChange;
  size_t FMaxFolders;
  int FSettleMs;
  int FInotify = -1;
  int FTimer = -1;
  bool FSettling = false;
  bool FComplete = false;
  struct TFolder {
    std::string Path;
    std::unordered_set<std::string> Names;  // entries whose coming and going matters
  };
  std::unordered_map<int, TFolder> FFolders;  // by watch descriptor
};
