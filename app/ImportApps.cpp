/*
 * Runs the dialog that adds installed applications to the catalogue, with helpers that turn a
 * desktop entry into a tool without duplicating one. The form keeps every application from
 * LtShownApps in FApps, and the ticks as indexes into it in FTicked. Ticks therefore survive
 * FilterChange rebuilding the list, whose items point back into FApps. Clicks, double clicks and
 * Space flip ticks through SetTicked, which also enables Add, while DrawApp paints each row's box,
 * icon and name. ImportApplications shows the dialog modally and, on OK, adds each ticked
 * application through AddDesktopTool, which keeps an existing tool with the same SameToolKey.
 */
#include "app/ImportApps.h"

#include <memory>

#include "app/CatalogueDrawing.h"
#include "app/SkinnedForm.h"
#include "catalogue/ToolsConfig.h"
#include "controls/LtEdits.h"
#include "controls/LtWindowLessControl.h"
#include "frame/LtFrmSkin.h"
#include "platform/base/SysUtils.h"
#include "platform/gfx/TextDraw.h"
#include "platform/os/FileIcons.h"
#include "skin/GlassUtils.h"
#include "skin/LtSkinManager.h"
#include "views/LtListView.h"

const char* const NewGroupCaption = "新建组";

namespace {

constexpr int kRowHeight = 22;
// The skinned check box's cells in the picture "CheckRadiobtn": ticked at x 0, clear at x 30.
constexpr int kBoxSize = 15, kBoxRow = 15;

// Every list here has 22-pixel rows, no column header, a black frame and a black end to the
// selection colour.
TLtListView* NewList(TComponent* Owner, TWinControl* Parent, const TRect& R) {
  auto* l = new TLtListView(Owner);
  l->SetParent(Parent);
  l->SetBounds(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
  l->SetItemHeight(kRowHeight);
  l->SetColumnVisible(false);
  l->SetShowFrame(true);
  l->SetFrameColor(clBlack);
  l->SetSelectedColorEnd(clBlack);
  l->SelectFont()->SetName("Tahoma");
  return l;
}

}  // namespace

TFormImportApps::TFormImportApps(TComponent* Owner, const TLtXmlElement* Root, int SelectedGroup,
                                 const TLtAppPlaces& Places, TFileIcons& Icons)
    : TForm(Owner), FIcons(Icons) {
  // FApps is filled only here, so the item data pointers and FTicked's indexes stay valid for the
  // dialog's life.
  FApps = LtShownApps(Places.DataDirs, Places.Locale, Places.SearchPath);
  FClient = SetUpDialog(this, "导入应用程序", &FFrmSkin, 430, 330);
  // Positions count from the form's top-left corner; Add and Cancel sit on the bottom strip.
  const int dx = FClient->Left(), dy = FClient->Top();
  // A label meant at form x 10 is placed at 10 - dx inside FClient.
  NewLabel(this, FClient, 10 - dx, 36 - dy, 120, 17, "加入组");
  GroupList = NewList(this, FClient, TRect(10 - dx, 56 - dy, 130 - dx, 322 - dy));
  NewLabel(this, FClient, 140 - dx, 36 - dy, 40, 17, "搜索");
  EdtFilter = new TLtSkinEdit(this);
  EdtFilter->SetParent(FClient);
  EdtFilter->SetBounds(176 - dx, 33 - dy, 244, 20);
  UseSongFont(EdtFilter->Font());
  AppList = NewList(this, FClient, TRect(140 - dx, 56 - dy, 420 - dx, 322 - dy));
  BtnAdd = NewButton(this, this, 270, 336, 70, 21, "添加");
  BtnCancel = NewButton(this, this, 350, 336, 70, 21, "取消");

  const int groups = Root ? Root->ElementCount() : 0;
  for (int i = 0; i < groups; ++i)
    GroupList->ListItems()->Add()->SetCaption(GroupTitle(Root->Elements(i)));
  // An empty catalogue offers one row for the group ImportApplications will make, so GroupIndex
  // gives 0.
  if (groups == 0) GroupList->ListItems()->Add()->SetCaption(NewGroupCaption);
  // An out-of-range SelectedGroup selects the first row, as does any value when there are no
  // groups.
  GroupList->SetItemIndex(SelectedGroup >= 0 && SelectedGroup < groups ? SelectedGroup : 0);

  EdtFilter->OnChange = [this](TObject*) { FilterChange(); };
  // Every click flips a tick, the second of a quick pair too.
  AppList->OnClick = [this](TObject*, int Index) { AppClick(Index); };
  AppList->OnDblClick = [this](TObject*, int Index) { AppClick(Index); };
  AppList->OnDrawItem = [this](TObject*, TLtListItem* Item, TRect R, bool& Default) {
    Default = false;
    DrawApp(Item, R);
  };
  BtnAdd->OnClick = [this](TObject*) {
    // Add closes with OK only while something is ticked.
    if (!FTicked.empty()) SetModalResult(mrOk);
  };
  BtnCancel->OnClick = [this](TObject*) { SetModalResult(mrCancel); };
  SetKeyPreview(true);
  OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) { FormKeyDown(Key, Shift); };
  // The first call lists every application, since the filter is empty, and disables Add.
  FilterChange();
  SetActiveControl(EdtFilter);
}

void TFormImportApps::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  UseSkinnedWindowStyle(Params);
}

const TLtInstalledApp* TFormImportApps::AppOf(const TLtListItem* Item) const {
  // The data is the pointer into FApps that FilterChange stored.
  return Item ? static_cast<const TLtInstalledApp*>(Item->Data()) : nullptr;
}

std::vector<const TLtInstalledApp*> TFormImportApps::Ticked() const {
  std::vector<const TLtInstalledApp*> Out;
  // std::set keeps the indexes sorted, so the result follows the order of Apps.
  for (size_t i : FTicked) Out.push_back(&FApps[i]);
  return Out;
}

void TFormImportApps::SetTicked(const TLtInstalledApp& App, bool Ticked) {
  // The index comes from App's position within FApps; an index past the end leaves the ticks
  // unchanged.
  const size_t i = static_cast<size_t>(&App - FApps.data());
  if (i >= FApps.size()) return;
  if (Ticked)
    FTicked.insert(i);
  else
    FTicked.erase(i);
  BtnAdd->SetEnabled(!FTicked.empty());
  AppList->Invalidate();
}

int TFormImportApps::GroupIndex() const {
  // ItemIndex is -1 when nothing is selected, and that counts as the first group.
  return std::max(0, GroupList->ItemIndex());
}

void TFormImportApps::FilterChange() {
  // A plain substring of the shown name, letter case ignored.
  const std::string filter = LowerCase(Trim(EdtFilter->Text()));
  AppList->BeginUpdate();
  AppList->ListItems()->Clear();
  AppList->ItemsClearedInUpdate();
  for (const TLtInstalledApp& App : FApps) {
    if (!filter.empty() && LowerCase(App.Entry.Name).find(filter) == std::string::npos) continue;
    TLtListItem* Item = AppList->ListItems()->Add();
    Item->SetCaption(App.Entry.Name);
    // The const_cast is only for storing the pointer in the untyped item data; AppOf reads it back
    // as const.
    Item->SetData(const_cast<TLtInstalledApp*>(&App));
  }
  AppList->EndUpdate();
  // Filtering leaves the ticks alone, so Add stays enabled for ticked applications the filter
  // hides.
  BtnAdd->SetEnabled(!FTicked.empty());
}

void TFormImportApps::AppClick(int ItemIndex) {
  // Only a click on a row ticks: the list keeps its last row selected when the click lands
  // below the rows.
  TPoint p;
  GetCursorPos(&p);
  if (ItemIndex < 0 || AppList->GetItemAt(AppList->ScreenToClient(p)) != ItemIndex) return;
  if (const TLtInstalledApp* App = AppOf(AppList->ListItems()->GetItem(ItemIndex)))
    SetTicked(*App, !FTicked.count(static_cast<size_t>(App - FApps.data())));
}

void TFormImportApps::DrawApp(TLtListItem* Item, TRect R) {
  const TLtInstalledApp* App = AppOf(Item);
  if (!App) return;
  TCanvas* canvas = AppList->Buffer()->Canvas();
  if (AppList->Selected() == Item)
    GradientFill(canvas, R, 2, 1, SelectedToolColorA, SelectedToolColorB);
  const int h = R.Bottom - R.Top;
  const bool ticked = FTicked.count(static_cast<size_t>(App - FApps.data())) > 0;
  if (TLtControlSkinManager* box = SkinManagers.FindPart("CheckRadiobtn")) {
    // The 15-pixel box sits 4 pixels from the left and is centred vertically: in a 22-pixel row it
    // starts (22 - 15) / 2 = 3 pixels down. No box is drawn when the skin lacks the part.
    const int cell = ticked ? 0 : 30;
    box->DrawPartKeyed(canvas, TRect(cell, kBoxRow, cell + kBoxSize, kBoxRow + kBoxSize), false,
                       clNone, Bounds(R.Left + 4, R.Top + (h - kBoxSize) / 2, kBoxSize, kBoxSize));
  }
  const TIcon& icon = FIcons.IconNamed(App->Entry.Icon, 16);
  // The 16-pixel icon follows at x 24, 3 pixels down in a 22-pixel row, and the name starts at x
  // 46, cut with an ellipsis when too long.
  canvas->Draw(R.Left + 24, R.Top + (h - 16) / 2, icon);
  canvas->Brush()->SetStyle(bsClear);
  canvas->Font()->SetColor(clBlack);
  TRect text(R.Left + 46, R.Top, R.Right - 2, R.Bottom);
  DrawText(canvas, App->Entry.Name, text, DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER);
}

void TFormImportApps::FormKeyDown(WORD& Key, TShiftState Shift) {
  // Keys pressed with any modifier are left to the controls.
  if (!Shift.Empty()) return;
  if (Key == VK_ESCAPE) {
    SetModalResult(mrCancel);
  } else if (Key == VK_RETURN) {
    if (!FTicked.empty()) SetModalResult(mrOk);
  } else if (Key == VK_SPACE && AppList->Focused()) {
    // Space ticks the selected row, as a click on it does.
    if (const TLtInstalledApp* App = AppOf(AppList->Selected()))
      SetTicked(*App, !FTicked.count(static_cast<size_t>(App - FApps.data())));
  } else {
    // Other keys pass on untouched; only the handled keys are cleared to 0 below.
    return;
  }
  Key = 0;
}

// For example, "/usr/bin/App " with "-x" and "/usr/bin/app" with "-x" give the same key, but "-x"
// and "-X" do not.
std::string SameToolKey(std::string_view Path, std::string_view Paramstr) {
  // A path holds no NUL byte, so it cannot run into the parameters.
  return LowerCase(Trim(Path)) + '\0' + std::string(Paramstr);
}

TLtXmlElement* AddDesktopTool(TLtXmlElement* Group, const TLtDesktopTool& Tool, bool* Added) {
  const std::string key = SameToolKey(Tool.FileName, Tool.Paramstr);
  // The search is linear over the group's tools and stops at the first match.
  for (int i = 0; i < Group->ElementCount(); ++i) {
    TLtXmlElement* Old = Group->Elements(i);
    if (SameToolKey(ToolPath(Old), ToolParamstr(Old)) == key) {
      // Added may be null when the caller does not need to know which case happened.
      if (Added) *Added = false;
      return Old;
    }
  }
  if (Added) *Added = true;
  return AppendDesktopTool(Group, Tool);
}

TLtXmlElement* AppendDesktopTool(TLtXmlElement* Group, const TLtDesktopTool& Tool) {
  TLtXmlElement* New = AddTool(Group, Tool.Caption, Tool.FileName, Tool.WorkDir, Tool.Paramstr);
  // The Icon attribute is written only for a non-empty icon name.
  if (!Tool.Icon.empty()) New->WriteAttributeString("Icon", Tool.Icon);
  return New;
}

int ImportApplications(TComponent* Owner, TLtXmlElement* Root, int SelectedGroup,
                       const TLtAppPlaces& Places, TFileIcons& Icons) {
  auto dlg = std::make_unique<TFormImportApps>(Owner, Root, SelectedGroup, Places, Icons);
  // Cancelling returns -1 and leaves Root unchanged.
  if (dlg->ShowModal() != mrOk) return -1;
  // An empty catalogue gets the group that the dialog offered under this name.
  if (Root->ElementCount() == 0) AddGroup(Root, NewGroupCaption);
  // The min keeps the index inside Root's groups.
  const int group = std::min(dlg->GroupIndex(), Root->ElementCount() - 1);
  for (const TLtInstalledApp* App : dlg->Ticked())
    AddDesktopTool(Root->Elements(group), LtDesktopEntryTool(App->Entry, Places.SearchPath));
  return group;
}
