#pragma once
// The quick-launch box: a small topmost window that opens with the global hotkey (or from the
// tray menu) on the monitor under the pointer. The user types a few letters of a tool's title,
// file name or group (pinyin initials find Chinese titles), picks a row with the arrow keys and
// presses Enter. The box asks its host for the catalogue each time it opens, so it always shows
// what the main window shows, and hands starts back to the host, which starts a tool exactly
// as a double-click in the main window does.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Forms.h"
#include "search/ToolSearch.h"

class LtFormClient;
class TLaunchHistoryFile;
class TLtSkinEdit;
class TQuickLaunchList;

class TQuickLaunchForm : public TForm {
 public:
  static constexpr int BoxWidth = 480;
  static constexpr int RowHeight = 40;
  static constexpr int MaxRows = 9;
  // The greyed line in place of the list when a query matches nothing (no row to pick).
  static constexpr const char* NothingFoundText = "没有找到";

  // History may be nullptr (no memory of starts); it is not owned.
  TQuickLaunchForm(TComponent* Owner, TLaunchHistoryFile* History);
  std::string ClassName() const override { return "TQuickLaunchForm"; }

  // The catalogue, in the main window's order.
  std::function<std::vector<TLtSearchEntry>()> OnListTools;
  // Starts tool Index of the last list (Tool is that entry, to check it still is the same).
  std::function<void(size_t Index, const TLtSearchEntry& Tool)> OnStartTool;

  // Opens with an empty query, or hides when open.
  void Toggle();
  // Opens on the monitor under the pointer, in front, with the keyboard and an empty query.
  void Open();

  // --- for tests ---
  TLtSkinEdit* QueryEdit() const { return FEdit; }
  const std::vector<TLtSearchHit>& Hits() const { return FHits; }
  const std::vector<TLtSearchEntry>& Tools() const { return FSearch.Entries(); }
  int Highlighted() const { return FHighlighted; }
  // Row I of the list, in the form's client coordinates.
  TRect RowRect(int I) const;

 protected:
  void CreateParams(TCreateParams& Params) override;

 private:
  friend class TQuickLaunchList;
  void QueryChanged();
  void FormKeyDown(WORD& Key, TShiftState Shift);
  void MoveHighlight(int Delta);
  void SetHighlighted(int Row);
  void StartHighlighted();
  void OpenHighlightedFolder();

  TLaunchHistoryFile* FHistory;
  LtFormClient* FClient = nullptr;
  TLtSkinEdit* FEdit = nullptr;
  TQuickLaunchList* FList = nullptr;
  TLtToolSearch FSearch;
  std::vector<TLtSearchHit> FHits;
  int FHighlighted = -1;
};

// The file: URL of a tool's folder (percent-encoded, so any byte of a path survives), or ""
// when the path names no folder of its own (a bare program name looked up in PATH).
std::string ToolFolderUrl(const std::string& ToolPath);
