#pragma once
// The dialog that adds installed applications to the catalogue ("导入应用程序"): the
// applications a menu of the desktop shows, each with its icon and its name in the user's
// language, narrowed by what is typed into the search box; any number of them ticked and added
// to the group chosen on the left, each as a tool that starts what the application's entry
// starts and keeps the entry's icon.
#include <set>
#include <string>
#include <vector>

#include "catalogue/InstalledApps.h"
#include "platform/ui/Forms.h"

class TFileIcons;
class TLtFrmSkin;
class TLtListView;
class TLtListItem;
class TLtSkinEdit;
class TLtSpeedButton;
class TLtXmlElement;
class LtFormClient;

// The group tools go to when the catalogue has none: made when the first tool is added.
extern const char* const NewGroupCaption;  // "新建组"

class TFormImportApps : public TForm {
 public:
  // Lists the applications installed at Places for the groups under Root, with the group at
  // SelectedGroup chosen (the first when out of range). Pictures come from Icons.
  TFormImportApps(TComponent* Owner, const TLtXmlElement* Root, int SelectedGroup,
                  const TLtAppPlaces& Places, TFileIcons& Icons);
  std::string ClassName() const override { return "TFormImportApps"; }

  TLtSkinEdit* EdtFilter = nullptr;
  TLtListView* GroupList = nullptr;
  TLtListView* AppList = nullptr;    // the applications that match the filter
  TLtSpeedButton* BtnAdd = nullptr;  // "添加", enabled while some application is ticked
  TLtSpeedButton* BtnCancel = nullptr;

  // Every installed application the dialog offers, by name.
  const std::vector<TLtInstalledApp>& Apps() const { return FApps; }
  // The ticked ones, in the order of Apps (ticks stay while the filter hides them).
  std::vector<const TLtInstalledApp*> Ticked() const;
  void SetTicked(const TLtInstalledApp& App, bool Ticked);
  // The chosen group's index under Root (0 for the new group of an empty catalogue).
  int GroupIndex() const;

 protected:
  void CreateParams(TCreateParams& Params) override;

 private:
  void FilterChange();
  void AppClick(int ItemIndex);
  void DrawApp(TLtListItem* Item, TRect R);
  void FormKeyDown(WORD& Key, TShiftState Shift);
  const TLtInstalledApp* AppOf(const TLtListItem* Item) const;

  TFileIcons& FIcons;
  std::vector<TLtInstalledApp> FApps;
  std::set<size_t> FTicked;  // indexes into FApps
  TLtFrmSkin* FFrmSkin = nullptr;
  LtFormClient* FClient = nullptr;
};

// Adds a tool made from a desktop entry to Group, with the entry's icon in its Icon attribute;
// a tool of Group that starts the same program with the same parameters is kept instead.
// Returns the new or the kept tool; Added tells which.
TLtXmlElement* AddDesktopTool(TLtXmlElement* Group, const TLtDesktopTool& Tool,
                              bool* Added = nullptr);
// Adds the tool to Group without looking for one that starts the same.
TLtXmlElement* AppendDesktopTool(TLtXmlElement* Group, const TLtDesktopTool& Tool);
// What makes two tools the same for AddDesktopTool: the program, spelt alike in any case, and
// the parameters, exactly.
std::string SameToolKey(std::string_view Path, std::string_view Paramstr);

// Shows the dialog above Owner; on OK adds the ticked applications to the chosen group under
// Root (the group "新建组" is made when Root has none). Returns the group's index, -1 when the
// user cancelled.
int ImportApplications(TComponent* Owner, TLtXmlElement* Root, int SelectedGroup,
                       const TLtAppPlaces& Places, TFileIcons& Icons);
