#pragma once
// What the user has started from the quick-launch box, so that the tools they use come first.
//
// Two memories, both bounded:
//  - a weight per tool: each start adds 1 and halves every weight recorded before it, so the
//    most recent starts count most and a tool not started for a while fades away;
//  - a query memory: every prefix of the query a start was made from remembers that tool (the
//    latest start wins), so typing the same first letters again brings it back.
//
// Pure data: the application reads and writes the text of Serialize() itself (atomically,
// beside the catalogue's per-user state). Parse never throws and accepts only text this
// version wrote: anything damaged, truncated, from a newer version or larger than MaxTextBytes
// is refused whole and leaves the target untouched, so a bad file costs the memory, never the
// program.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

// Why Read refused a text.
enum class TLtHistoryStatus {
  Ok,
  Damaged,   // not a history, truncated or inconsistent
  Newer,     // written by a newer version: worth keeping for it rather than overwriting
  TooLarge,  // larger than MaxTextBytes, refused unread
};

class TLtLaunchHistory {
 public:
  // Bounds: the least-weighted tools and the oldest queries give way first.
  static constexpr size_t MaxTools = 256;
  static constexpr size_t MaxQueries = 1024;
  // A query or tool key longer than this is not remembered (it could never be typed again).
  static constexpr size_t MaxQueryBytes = 64;
  static constexpr size_t MaxKeyBytes = 1024;
  // Larger texts are refused unread. Even a history full of the longest keys, every byte of
  // them escaped, stays below it (see the check in LaunchHistory.cpp).
  static constexpr size_t MaxTextBytes = 8 * 1024 * 1024;
  static constexpr int Version = 1;

  // Records that the tool with this key (its path) was started after typing Query. The query
  // is remembered as the box normalises it (see NormalizeQuery).
  void RecordStart(std::string_view Query, std::string_view ToolKey);
  // The tool's weight: 0 for one never started, 1 right after a first start, towards 2 for a
  // tool started every time.
  double Weight(std::string_view ToolKey) const;
  // The key of the tool last started after typing a query that began with Query (after
  // normalising), or empty when there is none.
  std::string_view Remembered(std::string_view Query) const;
  // Every remembered tool with its weight, in no particular order.
  void ForEachTool(const std::function<void(std::string_view Key, double Weight)>& Visit) const;

  bool Empty() const { return Tools.empty() && Queries.empty(); }
  size_t ToolCount() const { return Tools.size(); }
  size_t QueryCount() const { return Queries.size(); }
  void Clear();

  std::string Serialize() const;
  // Replaces Out with the history in Text and returns true, or returns false and leaves Out
  // unchanged.
  static bool Parse(std::string_view Text, TLtLaunchHistory& Out);
  // The same, saying why a text was refused.
  static TLtHistoryStatus Read(std::string_view Text, TLtLaunchHistory& Out);

  // The form a query is remembered in: apostrophes (an input method's syllable marks) and
  // surrounding spaces dropped, ASCII letters folded to lower case, invalid UTF-8 replaced.
  static std::string NormalizeQuery(std::string_view Query);

 private:
  struct TToolWeight {
    double Value = 0;   // as of start number AsOf
    uint64_t AsOf = 0;  // the start count when Value was last brought up to date
  };
  struct TQueryTool {
    std::string Key;
    uint64_t Start = 0;  // the start that recorded it: the oldest give way first
  };
  std::unordered_map<std::string, TToolWeight> Tools;
  std::unordered_map<std::string, TQueryTool> Queries;
  uint64_t Starts = 0;

  double WeightNow(const TToolWeight& W) const;
  void Trim();
};
