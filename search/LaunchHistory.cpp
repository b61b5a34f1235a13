/*
 * Remembers which tools were started and from what search text: each start raises the tool's
 * weight, which halves with every later start, and maps every prefix of the normalized query to
 * that tool. RecordStart updates both tables and calls Trim to bound them; Weight, Remembered and
 * ForEachTool read them. Serialize writes a tab-separated text that Read turns back into an equal
 * history, with weights stored already decayed and query starts stored as ages, so only Starts
 * needs to be absolute.
 */
#include "search/LaunchHistory.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "platform/base/SysUtils.h"
#include "search/SearchText.h"

// The text form, one record a line, fields separated by tabs, every byte below 0x20, 0x7F and
// the backslash written as \xHH so that any path survives:
//
//   lantu-launch-history <version>
//   starts <number of starts so far>
//   tool <weight now> <key>
//   query <starts since it was recorded> <query> <key>
//   end
//
// The closing line tells a complete file from a truncated one.

namespace {

const char Magic[] = "lantu-launch-history";

// Weights below this are forgotten: a tool not started in the last thousand starts. Until then
// even a tiny weight still orders tools that match equally well.
const double ForgetBelow = std::ldexp(1.0, -1000);

// The longest text Serialize can write: every byte of every key and query escaped to four.
constexpr size_t LongestLine = 64;  // the record's name, numbers and separators
// Keeps every text Serialize can write inside MaxTextBytes, so Read never rejects a full history
// as TooLarge; the three extra lines are the header, starts and end lines.
static_assert(TLtLaunchHistory::MaxTools * (4 * TLtLaunchHistory::MaxKeyBytes + LongestLine) +
                  TLtLaunchHistory::MaxQueries *
                      (4 * (TLtLaunchHistory::MaxQueryBytes + TLtLaunchHistory::MaxKeyBytes) +
                       LongestLine) +
                  LongestLine * 3 <=
              TLtLaunchHistory::MaxTextBytes);

// Hex is upper case because HexDigit accepts nothing else; a tab becomes \x09 and a backslash
// \x5C, so no field can hold a raw tab or newline.
void AppendEscaped(std::string& Out, std::string_view Text) {
  static const char Hex[] = "0123456789ABCDEF";
  for (char C : Text) {
    unsigned char B = static_cast<unsigned char>(C);
    if (B < 0x20 || B == 0x7F || B == '\\') {
      Out += "\\x";
      Out += Hex[B >> 4];
      Out += Hex[B & 15];
    } else {
      Out += C;
    }
  }
}

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

bool Unescape(std::string_view Text, std::string& Out) {
  Out.clear();
  for (size_t I = 0; I < Text.size(); ++I) {
    unsigned char B = static_cast<unsigned char>(Text[I]);
    // A raw control byte can only come from a damaged file, since AppendEscaped never writes one.
    if (B < 0x20 || B == 0x7F) return false;
    if (B != '\\') {
      Out += Text[I];
      continue;
    }
    // Needs four bytes from I, the backslash, x and two digits; a backslash near the end, or \y,
    // fails.
    if (Text.size() - I < 4 || Text[I + 1] != 'x') return false;
    int High = HexDigit(Text[I + 2]), Low = HexDigit(Text[I + 3]);
    if (High < 0 || Low < 0) return false;
    Out += static_cast<char>(High * 16 + Low);
    I += 3;
  }
  return true;
}

// Always returns at least one field, an empty one for an empty line, so callers may read Fields[0]
// without a size check.
std::vector<std::string_view> SplitFields(std::string_view Line) {
  std::vector<std::string_view> Fields;
  for (size_t Start = 0;;) {
    size_t Tab = Line.find('\t', Start);
    if (Tab == std::string_view::npos) {
      Fields.push_back(Line.substr(Start));
      return Fields;
    }
    Fields.push_back(Line.substr(Start, Tab - Start));
    Start = Tab + 1;
  }
}

template <typename T>
bool ParseNumber(std::string_view Text, T& Value) {
  if (Text.empty()) return false;
  // The whole text must be consumed: "12x" and " 12" both fail.
  auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  return Error == std::errc() && End == Text.data() + Text.size();
}

// The string with at most MaxBytes bytes, cut at a character start.
std::string_view CutAtChar(std::string_view Text, size_t MaxBytes) {
  // Backs up over UTF-8 continuation bytes (10xxxxxx); with MaxBytes 5 and a two-byte character at
  // bytes 4 and 5, Text[5] is a continuation byte, so End becomes 4.
  if (Text.size() <= MaxBytes) return Text;
  size_t End = MaxBytes;
  while (End > 0 && (static_cast<unsigned char>(Text[End]) & 0xC0) == 0x80) --End;
  return Text.substr(0, End);
}

}  // namespace

std::string TLtLaunchHistory::NormalizeQuery(std::string_view Query) {
  std::string Out;
  // Recording and Remembered both use this, so a lookup finds a prefix recorded with different
  // case.
  for (char32_t Ch : SearchQueryChars(Query)) AppendUtf8(Out, FoldCase(Ch));
  return Out;
}

double TLtLaunchHistory::WeightNow(const TToolWeight& W) const {
  uint64_t Later = Starts - W.AsOf;
  // Past 2000 starts the shift is far below ForgetBelow anyway, so zero is returned rather than
  // shifting by a huge amount.
  return Later > 2000 ? 0.0 : std::ldexp(W.Value, -static_cast<int>(Later));
}

void TLtLaunchHistory::RecordStart(std::string_view Query, std::string_view ToolKey) {
  // An empty or oversized key is ignored without counting a start.
  if (ToolKey.empty() || ToolKey.size() > MaxKeyBytes) return;
  ++Starts;
  TToolWeight& W = Tools[std::string(ToolKey)];
  // Decays to now and adds one; since each start halves and adds one, a weight stays below 2, the
  // limit Read enforces.
  W.Value = WeightNow(W) + 1.0;
  W.AsOf = Starts;
  std::string Normal = NormalizeQuery(Query);
  std::string_view Remember = CutAtChar(Normal, MaxQueryBytes);
  // Stores every prefix ending on a character boundary, so "ab" stores "a" and "ab"; a later start
  // from the same prefix overwrites its tool, so the latest one wins.
  for (size_t End = 1; End <= Remember.size(); ++End) {
    if (End < Remember.size() && (static_cast<unsigned char>(Remember[End]) & 0xC0) == 0x80)
      continue;  // not a character boundary
    TQueryTool& Q = Queries[std::string(Remember.substr(0, End))];
    Q.Key = std::string(ToolKey);
    Q.Start = Starts;
  }
  Trim();
}

void TLtLaunchHistory::Trim() {
  std::erase_if(Tools, [this](const auto& T) { return WeightNow(T.second) < ForgetBelow; });
  // nth_element moves the size-MaxTools lightest weights to the front; their keys are copied out
  // first because ByWeight points into Tools.
  if (Tools.size() > MaxTools) {
    std::vector<std::pair<double, const std::string*>> ByWeight;
    for (const auto& [Key, W] : Tools) ByWeight.emplace_back(WeightNow(W), &Key);
    std::nth_element(ByWeight.begin(), ByWeight.begin() + (ByWeight.size() - MaxTools),
                     ByWeight.end());
    std::vector<std::string> Drop;
    for (size_t I = 0; I < ByWeight.size() - MaxTools; ++I) Drop.push_back(*ByWeight[I].second);
    for (const std::string& Key : Drop) Tools.erase(Key);
  }
  if (Queries.size() > MaxQueries) {
    // Down to three quarters, so that the next starts do not each pay for a trim.
    const size_t Keep = MaxQueries * 3 / 4;
    std::vector<uint64_t> Ages;
    for (const auto& [Query, Q] : Queries) Ages.push_back(Q.Start);
    std::nth_element(Ages.begin(), Ages.begin() + (Ages.size() - Keep), Ages.end());
    // The Keep-th newest start number; every query recorded at it or earlier is erased.
    uint64_t Oldest = Ages[Ages.size() - Keep];
    // Prefixes of one start share its number: the whole start goes, or stays, together.
    std::erase_if(Queries, [Oldest](const auto& Q) { return Q.second.Start <= Oldest; });
  }
}

double TLtLaunchHistory::Weight(std::string_view ToolKey) const {
  auto Found = Tools.find(std::string(ToolKey));
  return Found == Tools.end() ? 0.0 : WeightNow(Found->second);
}

std::string_view TLtLaunchHistory::Remembered(std::string_view Query) const {
  auto Found = Queries.find(NormalizeQuery(Query));
  // The view points into the stored entry and lasts only while that entry is unchanged.
  return Found == Queries.end() ? std::string_view() : std::string_view(Found->second.Key);
}

void TLtLaunchHistory::ForEachTool(
    const std::function<void(std::string_view Key, double Weight)>& Visit) const {
  for (const auto& [Key, W] : Tools) Visit(Key, WeightNow(W));
}

void TLtLaunchHistory::Clear() {
  *this = TLtLaunchHistory();
}

std::string TLtLaunchHistory::Serialize() const {
  // Sorted, so that the same history always gives the same bytes.
  std::vector<const std::pair<const std::string, TToolWeight>*> SortedTools;
  for (const auto& T : Tools) SortedTools.push_back(&T);
  std::sort(SortedTools.begin(), SortedTools.end(),
            [](auto* A, auto* B) { return A->first < B->first; });
  std::vector<const std::pair<const std::string, TQueryTool>*> SortedQueries;
  for (const auto& Q : Queries) SortedQueries.push_back(&Q);
  std::sort(SortedQueries.begin(), SortedQueries.end(),
            [](auto* A, auto* B) { return A->first < B->first; });

  std::string Out = std::string(Magic) + " " + std::to_string(Version) + "\n";
  Out += "starts\t" + std::to_string(Starts) + "\n";
  char Number[64];
  for (auto* T : SortedTools) {
    // to_chars writes the shortest text that reads back to the same double; on failure the field
    // stays empty, which Read rejects.
    auto [End, Error] = std::to_chars(Number, Number + sizeof Number, WeightNow(T->second));
    Out += "tool\t";
    Out.append(Number, Error == std::errc() ? End : Number);
    Out += '\t';
    AppendEscaped(Out, T->first);
    Out += '\n';
  }
  for (auto* Q : SortedQueries) {
    // The age rather than the start number is written; Read subtracts it from Starts to get the
    // start back.
    Out += "query\t" + std::to_string(Starts - Q->second.Start) + "\t";
    AppendEscaped(Out, Q->first);
    Out += '\t';
    AppendEscaped(Out, Q->second.Key);
    Out += '\n';
  }
  Out += "end\n";
  return Out;
}

bool TLtLaunchHistory::Parse(std::string_view Text, TLtLaunchHistory& Out) {
  return Read(Text, Out) == TLtHistoryStatus::Ok;
}

TLtHistoryStatus TLtLaunchHistory::Read(std::string_view Text, TLtLaunchHistory& Out) {
  if (Text.size() > MaxTextBytes) return TLtHistoryStatus::TooLarge;
  std::vector<std::string_view> Lines;
  for (size_t Start = 0; Start < Text.size();) {
    size_t End = Text.find('\n', Start);
    // Every line, the last included, must end in a newline, so a file cut anywhere fails here or
    // at the end-line check.
    if (End == std::string_view::npos) return TLtHistoryStatus::Damaged;  // cut mid-line
    Lines.push_back(Text.substr(Start, End - Start));
    Start = End + 1;
  }
  if (Lines.empty()) return TLtHistoryStatus::Damaged;
  std::string_view Header = Lines[0];
  std::string_view Prefix = std::string_view(Magic);
  if (!Header.starts_with(Prefix) || Header.size() <= Prefix.size() + 1 ||
      Header[Prefix.size()] != ' ')
    return TLtHistoryStatus::Damaged;
  int FileVersion = 0;
  if (!ParseNumber(Header.substr(Prefix.size() + 1), FileVersion) || FileVersion < 1)
    return TLtHistoryStatus::Damaged;
  // Checked before the end line and records, so a newer layout reports Newer instead of Damaged.
  if (FileVersion > Version) return TLtHistoryStatus::Newer;
  // At least the header, the starts line and the end line.
  if (Lines.size() < 3 || Lines.back() != "end") return TLtHistoryStatus::Damaged;

  // Everything is built in H and moved into Out only at the end, so Out is left untouched on any
  // failure.
  TLtLaunchHistory H;
  std::vector<std::string_view> Fields = SplitFields(Lines[1]);
  // The cap keeps the start counter far below the uint64_t limit.
  if (Fields.size() != 2 || Fields[0] != "starts" || !ParseNumber(Fields[1], H.Starts) ||
      H.Starts > (uint64_t(1) << 62))
    return TLtHistoryStatus::Damaged;
  std::string Key, Query;
  // Stops before the last line, which is the end line checked above.
  for (size_t I = 2; I + 1 < Lines.size(); ++I) {
    Fields = SplitFields(Lines[I]);
    if (Fields[0] == "tool" && Fields.size() == 3) {
      double Value = 0;
      // Duplicates and counts beyond MaxTools or MaxQueries are damage, as Serialize never writes
      // them.
      if (!ParseNumber(Fields[1], Value) || !std::isfinite(Value) || Value <= 0 || Value > 2.0 ||
          !Unescape(Fields[2], Key) || Key.empty() || Key.size() > MaxKeyBytes ||
          H.Tools.size() >= MaxTools || H.Tools.count(Key))
        return TLtHistoryStatus::Damaged;
      // The weight was written already decayed, so it is dated to the current start count.
      H.Tools[Key] = {Value, H.Starts};
    } else if (Fields[0] == "query" && Fields.size() == 4) {
      uint64_t Age = 0;
      // Age must be below Starts, so the rebuilt start number is at least 1.
      if (!ParseNumber(Fields[1], Age) || Age >= H.Starts || !Unescape(Fields[2], Query) ||
          Query.empty() || Query.size() > MaxQueryBytes || !Unescape(Fields[3], Key) ||
          Key.empty() || Key.size() > MaxKeyBytes || H.Queries.size() >= MaxQueries ||
          H.Queries.count(Query))
        return TLtHistoryStatus::Damaged;
      H.Queries[Query] = {Key, H.Starts - Age};
    } else {
      return TLtHistoryStatus::Damaged;
    }
  }
  Out = std::move(H);
  return TLtHistoryStatus::Ok;
}
