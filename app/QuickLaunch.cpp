/*
 * The quick-launch box and its drawn result list. Open loads the entries through OnListTools and
 * clears the query, and every edit change runs QueryChanged, which refills FHits (at most MaxRows)
 * using the launch history and highlights row 0. TQuickLaunchList, a friend class, paints FHits
 * and forwards clicks back to the form. Keys go through FormKeyDown to MoveHighlight,
 * StartHighlighted or OpenHighlightedFolder.
 */
#include "app/QuickLaunch.h"

#include <algorithm>

#include "app/CatalogueDrawing.h"
#include "app/LaunchHistoryFile.h"
#include "app/SkinnedForm.h"
#include "controls/LtEdits.h"
#include "frame/LtFrmSkin.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/TextDraw.h"
#include "platform/os/FileIcons.h"
#include "platform/os/ShellOpen.h"
#include "platform/ui/Backend.h"
#include "skin/LtCommonFuncs.h"
#include "skin/LtSkinManager.h"

namespace {

constexpr int kMargin = 10;
constexpr int kEditHeight = 22;
// kListTop is 10 + 22 + 8 = 40, so the constructor's client height is 40 + 9 * 40 + 10 = 410.
constexpr int kListTop = kMargin + kEditHeight + 8;
constexpr int kIconSize = 32;
// kTextLeft is 6 + 32 + 8 = 46: the icon's left inset, its width and a gap.
constexpr int kTextLeft = 6 + kIconSize + 8;
// The matched characters of a title: bold, in a blue that reads on the selection's yellow too.
constexpr TColor kMatchColor = RGB(0, 84, 196);

// The title in runs of matched and unmatched characters (Match: sorted byte offsets, each the
// start of a matched character).
struct TRun {
  std::string Text;
  bool Matched;
};
// Walks the title one UTF-8 character at a time, taking the length from the lead byte, and starts
// a new run only when the matched state changes. For "abc" with Match {1}, the result is "a"
// unmatched, "b" matched and "c" unmatched.
std::vector<TRun> TitleRuns(const std::string& Title, const std::vector<size_t>& Match) {
  std::vector<TRun> runs;
  size_t next = 0;  // index into Match
  for (size_t i = 0; i < Title.size();) {
    size_t len = 1;
    unsigned char c = static_cast<unsigned char>(Title[i]);
    if (c >= 0xF0)
      len = 4;
    else if (c >= 0xE0)
      len = 3;
    else if (c >= 0xC0)
      len = 2;
    // Clamping keeps a truncated multi-byte sequence at the end from reading past the string.
    len = std::min(len, Title.size() - i);
    while (next < Match.size() && Match[next] < i) ++next;
    bool matched = next < Match.size() && Match[next] == i;
    if (runs.empty() || runs.back().Matched != matched) runs.push_back({{}, matched});
    runs.back().Text.append(Title, i, len);
    i += len;
  }
  return runs;
}

// The box's background: the skin's client background inside a one-pixel line in the skin's
// frame colour, so that the undecorated box stands apart from what lies beneath it.
class TQuickLaunchClient : public LtFormClient {
 public:
  using LtFormClient::LtFormClient;

 protected:
  void Paint() override {
    LtFormClient::Paint();
    Canvas()->Brush()->SetColor(SkinManagers.GetFrameColor());
    Canvas()->FrameRect(ClientRect());
  }
};

}  // namespace

// The result rows: icon, title with the matched characters emphasised, path below it.
class TQuickLaunchList : public TGraphicControl {
 public:
  TQuickLaunchList(TQuickLaunchForm* Form) : TGraphicControl(Form), FForm(Form) {
    OnMouseDown = [this](TObject*, TMouseButton Button, TShiftState, int, int Y) {
      // Y / 40 gives the row, so Y = 85 selects row 2; SetHighlighted ignores a row past the last
      // hit.
      if (Button == mbLeft) FForm->SetHighlighted(Y / TQuickLaunchForm::RowHeight);
    };
    OnDblClick = [this](TObject*) { FForm->StartHighlighted(); };
  }

 protected:
  void Paint() override {
    TCanvas* canvas = Canvas();
    UseSongFont(canvas->Font());
    const auto& hits = FForm->FHits;
    const auto& tools = FForm->Tools();
    // With an empty query and no hits the list stays blank; the not-found line appears only once
    // something has been typed.
    if (hits.empty() && !FForm->FEdit->Text().empty()) {
      // An empty list would look like a box still thinking; say that the search is done.
      canvas->Brush()->SetStyle(bsClear);
      canvas->Font()->SetColor(clGrayText);
      TRect r(kTextLeft, 0, Width() - 4, TQuickLaunchForm::RowHeight);
      DrawText(canvas, TQuickLaunchForm::NothingFoundText, r, DT_SINGLELINE | DT_VCENTER);
      return;
    }
    for (size_t i = 0; i < hits.size(); ++i) {
      const TLtSearchEntry& tool = tools[hits[i].Entry];
      TRect r(0, static_cast<int>(i) * TQuickLaunchForm::RowHeight, Width(),
              static_cast<int>(i + 1) * TQuickLaunchForm::RowHeight);
      DrawRow(canvas, r, tool, hits[i], static_cast<int>(i) == FForm->FHighlighted);
    }
  }

 private:
  static void DrawRow(TCanvas* Canvas, const TRect& R, const TLtSearchEntry& Tool,
                      const TLtSearchHit& Hit, bool Highlighted) {
    if (Highlighted) GradientFill(Canvas, R, 2, 1, SelectedToolColorA, SelectedToolColorB);
    const TIcon& icon = LtFileIcons().IconFor(Tool.Path, kIconSize);
    Canvas->Draw(6, R.Top + (R.Height() - kIconSize) / 2, icon);
    Canvas->Brush()->SetStyle(bsClear);

    TRect title(kTextLeft, R.Top + 3, R.Right - 4, R.Top + 21);
    int x = title.Left;
    for (const TRun& run : TitleRuns(Tool.Title, Hit.TitleMatch)) {
      Canvas->Font()->SetStyle(run.Matched ? TFontStyles{fsBold} : TFontStyles{});
      Canvas->Font()->SetColor(run.Matched ? kMatchColor : clBlack);
      const int y = title.Top + (title.Height() - Canvas->TextHeight(run.Text)) / 2;
      // TextRect clips each run to title, and the loop stops once x passes its right edge, so a
      // long title is cut rather than wrapped.
      Canvas->TextRect(title, x, y, run.Text);
      x += Canvas->TextWidth(run.Text);
      if (x >= title.Right) break;
    }
    // Style and colour are reset so that the path does not inherit the last run's bold blue.
    Canvas->Font()->SetStyle({});
    Canvas->Font()->SetColor(clGrayText);
    TRect path(kTextLeft, R.Top + 21, R.Right - 4, R.Bottom - 2);
    DrawText(Canvas, Tool.Path, path, DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER);
  }

  TQuickLaunchForm* FForm;
};

TQuickLaunchForm::TQuickLaunchForm(TComponent* Owner, TLaunchHistoryFile* History)
    : TForm(Owner), FHistory(History) {
  SetBorderStyle(bsNone);
  SetCaption("快速启动");
  SetFormStyle(fsStayOnTop);
  UseDialogFont(Font());
  SetClientWidth(BoxWidth);
  SetClientHeight(kListTop + MaxRows * RowHeight + kMargin);
  FClient = new TQuickLaunchClient(this);
  FClient->SetParent(this);
  FClient->SetAlign(alClient);

  FEdit = new TLtSkinEdit(this);
  FEdit->SetParent(FClient);
  UseSongFont(FEdit->Font());
  FEdit->SetBounds(kMargin, kMargin, BoxWidth - 2 * kMargin, kEditHeight);
  FEdit->OnChange = [this](TObject*) { QueryChanged(); };

  FList = new TQuickLaunchList(this);
  FList->SetParent(FClient);
  FList->SetBounds(kMargin, kListTop, BoxWidth - 2 * kMargin, MaxRows * RowHeight);

  SetKeyPreview(true);
  OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) { FormKeyDown(Key, Shift); };
  // A click on any other window, ours or another program's, puts the box away.
  OnDeactivate = [this](TObject*) { Hide(); };
  SetActiveControl(FEdit);
}

void TQuickLaunchForm::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  UseSkinnedWindowStyle(Params);
}

TRect TQuickLaunchForm::RowRect(int I) const {
  const int top = kListTop + I * RowHeight;
  return TRect(kMargin, top, BoxWidth - kMargin, top + RowHeight);
}

void TQuickLaunchForm::Toggle() {
  if (Visible())
    Hide();
  else
    Open();
}

void TQuickLaunchForm::Open() {
  // Without OnListTools the search gets an empty catalogue; the entries are refreshed on each
  // Open, not on each keystroke.
  FSearch.SetEntries(OnListTools ? OnListTools() : std::vector<TLtSearchEntry>{});
  FEdit->SetText("");
  QueryChanged();
  TPoint pointer;
  GetCursorPos(&pointer);
  const TRect monitor = LtBackend().MonitorAt(pointer);
  // The box is centred horizontally on the pointer's monitor with its top a fifth of the way down:
  // on a monitor 1080 high, 216 pixels below its top.
  SetBounds(monitor.Left + (monitor.Width() - Width()) / 2, monitor.Top + monitor.Height() / 5,
            Width(), Height());
  Show();
  BringToFront();
  SetForegroundWindow(Handle());
  FEdit->SetFocus();
}

void TQuickLaunchForm::QueryChanged() {
  FHits = FSearch.Find(FEdit->Text(), MaxRows, FHistory ? &FHistory->History() : nullptr);
  FHighlighted = FHits.empty() ? -1 : 0;
  FList->Invalidate();
}

void TQuickLaunchForm::SetHighlighted(int Row) {
  if (Row < 0 || Row >= static_cast<int>(FHits.size()) || Row == FHighlighted) return;
  FHighlighted = Row;
  FList->Invalidate();
}

void TQuickLaunchForm::MoveHighlight(int Delta) {
  if (FHits.empty()) return;
  const int n = static_cast<int>(FHits.size());
  // Wraps in both directions: from row 0 with 5 hits, Up gives ((-1 % 5) + 5) % 5 = 4, the last
  // row, and the added n offsets C++'s negative remainder.
  SetHighlighted(((FHighlighted + Delta) % n + n) % n);
}

void TQuickLaunchForm::FormKeyDown(WORD& Key, TShiftState Shift) {
  const bool ctrl = Shift.Contains(ssCtrl), alt = Shift.Contains(ssAlt);
  if (Key == VK_ESCAPE) {
    Hide();
  } else if (Key == VK_UP || (ctrl && Key == 'P')) {
    MoveHighlight(-1);
  } else if (Key == VK_DOWN || (ctrl && Key == 'N')) {
    MoveHighlight(1);
  } else if (Key == VK_RETURN && alt) {
    OpenHighlightedFolder();
  } else if (Key == VK_RETURN) {
    StartHighlighted();
  } else {
    return;
  }
  // Only handled keys are consumed; any other key returns early and still reaches the edit.
  Key = 0;
}

void TQuickLaunchForm::StartHighlighted() {
  if (FHighlighted < 0 || FHighlighted >= static_cast<int>(FHits.size())) return;
  const size_t index = FHits[FHighlighted].Entry;
  const TLtSearchEntry tool = Tools()[index];
  const std::string query = FEdit->Text();
  // Out of the way first: a message about the tool must not sit behind the box.
  Hide();
  if (FHistory) {
    FHistory->History().RecordStart(query, tool.Path);
    // Save's result is ignored: a failed write keeps the start in memory only, and the tool still
    // starts.
    FHistory->Save();
  }
  if (OnStartTool) OnStartTool(index, tool);
}

void TQuickLaunchForm::OpenHighlightedFolder() {
  if (FHighlighted < 0 || FHighlighted >= static_cast<int>(FHits.size())) return;
  const std::string url = ToolFolderUrl(Tools()[FHits[FHighlighted].Entry].Path);
  if (url.empty() || !LtOpenUrl(url)) {
    // An empty URL or a failed open beeps and leaves the box open.
    MessageBeep(0);
    return;
  }
  Hide();
}

std::string ToolFolderUrl(const std::string& ToolPath) {
  const size_t slash = ToolPath.rfind('/');
  // Only an absolute path has a folder: "/usr/bin/tool" gives "/usr/bin", "/tool" gives "/"
  // through the slash == 0 case, and "tool" gives an empty string.
  if (ToolPath.empty() || ToolPath[0] != '/' || slash == std::string::npos) return {};
  return LtFileUrl(ToolPath.substr(0, slash == 0 ? 1 : slash));
}
