#pragma once
// The settings dialog "工具设置": a navigation list on the left ("系统设置",
// "路径设置") and a notebook with the two pages. The system page sets the
// presentation (tree or bar) and the colour scheme; the path page edits the
// groups and tools. The dialog works on its own copy of the catalogue, read
// when it is created; OK writes everything in one atomic save, Cancel
// discards it and puts the colours back.
#include <functional>
#include <memory>
#include <string>

#include "app/Hotkey.h"
#include "catalogue/LtXmlDoc.h"
#include "catalogue/ToolsConfig.h"
#include "platform/ui/Forms.h"
#include "views/LtListView.h"

class TLtFrmSkin;
class LtFormClient;
class TLtExpandListBox;
class TLtExpandListItem;
class TLtListBoxItem;
class TLtNoteBookList;
class TLtNoteBook;
class TLtSpeedButton;
class TLtCheckBox;
class TLtLabel;
class TLtTrackBar;
class TLtSkinEdit;
class THotkeyPage;

// Asks for a program file starting from Current; empty when nothing was chosen.
using TBrowseFileEvent = std::function<std::string(TForm* Owner, const std::string& Current)>;
// Asks for a group name; true with the (untrimmed) text on OK.
using TAskNameEvent = std::function<bool(TForm* Owner, std::string& Name)>;

class TForm5 : public TForm {
 public:
  // Reads ConfigFile into the dialog's own document. A file that cannot be
  // read or parsed raises (EFOpenError, EReadError, ELtXmlError) and no
  // dialog is made.
  TForm5(TComponent* Owner, const std::string& ConfigFile);
  ~TForm5() override;
  std::string ClassName() const override { return "TForm5"; }

  // Before the dialog is shown: what the main window shows now. Setting the
  // bars here does not recolour the skin.
  void SetUseTreeStyle(bool Value);
  void SetColorScheme(const TColorScheme& Scheme);
  // The item drawing of the tool list (the main window's, icons included).
  void SetToolDrawHandler(TDrawListItemEvent Handler);

  // Modal run; mrOk once the file is saved. On anything else the colours of
  // before the dialog come back.
  int ShowModal();

  // After OK: the saved document, the presentation flag and the scheme.
  TLtXmlDocument* Document() const { return FConfigXml.get(); }
  const std::string& ConfigFile() const { return FConfigFile; }
  bool UseTreeStyle() const;
  // The global hotkey set on the "快捷键" page.
  TLtHotkey Hotkey() const;
  THotkeyPage* HotkeyPage() const { return FHotkeyPage.get(); }
  TColorScheme ColorScheme() const;

  // How "..." asks for a program and the group buttons for a name; the
  // defaults show the file chooser and the group-name dialog.
  TBrowseFileEvent OnBrowseFile;
  TAskNameEvent OnAskName;

  TLtFrmSkin* FrmSkin() const { return FFrmSkin; }
  TLtSpeedButton* OkButton() const { return FOkButton; }
  TLtSpeedButton* CancelButton() const { return FCancelButton; }

  // --- the controls, by their names ---
  TLtExpandListBox* LtExpandListBox1 = nullptr;
  TLtNoteBookList* LtNoteBookList1 = nullptr;
  TLtNoteBook* LtNoteBook1 = nullptr;
  TLtNoteBook* LtNoteBook2 = nullptr;
  TLtSpeedButton* LtSpeedButton5 = nullptr;  // "增加工具组"
  TLtSpeedButton* LtSpeedButton6 = nullptr;  // "修改工具组"
  TLtSpeedButton* LtSpeedButton7 = nullptr;  // "删除工具组"
  // system page
  TLtCheckBox* LtCheckBox1 = nullptr;
  TLtLabel* LtLabel1 = nullptr;
  TLtLabel* LtLabel2 = nullptr;
  TLtLabel* LtLabel3 = nullptr;
  TLtLabel* LtLabel4 = nullptr;
  TLtLabel* LtLabel5 = nullptr;
  TLtTrackBar* HBar = nullptr;
  TLtTrackBar* SBar = nullptr;
  TLtTrackBar* VBar = nullptr;
  // path page
  TLtListView* ListGroup = nullptr;
  TLtListView* ToolList = nullptr;
  TLtSpeedButton* LtSpeedButton1 = nullptr;  // up
  TLtSpeedButton* LtSpeedButton2 = nullptr;  // down
  TLtSpeedButton* LtSpeedButton3 = nullptr;  // "..." program
  TLtSpeedButton* LtSpeedButton4 = nullptr;  // "..." working directory
  TLtSkinEdit* LtSkinEdit4 = nullptr;        // title
  TLtSkinEdit* LtSkinEdit1 = nullptr;        // path
  TLtSkinEdit* LtSkinEdit2 = nullptr;        // working directory
  TLtSkinEdit* LtSkinEdit3 = nullptr;        // parameters
  TLtSpeedButton* BtnReplace = nullptr;
  TLtSpeedButton* BtnAdd = nullptr;
  TLtSpeedButton* BtnDelete = nullptr;
  TLtSpeedButton* BtnDeleteInvalidate = nullptr;
  TLtSpeedButton* BtnImport = nullptr;  // "导入应用": installed applications into the group

  // --- handlers ---
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void LtExpandListBox1Change(TObject* Sender, TLtListBoxItem* CurItem);
  void LtExpandListBox1DrawMainItemEvent(TObject* Sender, TBitmap* Buffer, TLtExpandListItem* Item,
                                         TRect ItemRect, bool IsItemSelected, bool& DefaultDraw);
  void HBarChange(TObject* Sender);
  void ButtonClick(TObject* Sender);

  void LoadGroups();
  void ListGroupChange(TObject* Sender, int ItemIndex);
  void ToolListChange(TObject* Sender, int ItemIndex);
  void BtnAddClick(TObject* Sender);
  void BtnReplaceClick(TObject* Sender);
  void BtnDeleteClick(TObject* Sender);
  void BtnDeleteInvalidateClick(TObject* Sender);
  void BtnImportClick(TObject* Sender);
  void LtSpeedButton1Click(TObject* Sender);
  void LtSpeedButton2Click(TObject* Sender);
  void LtSpeedButton3Click(TObject* Sender);
  void LtSpeedButton5Click(TObject* Sender);
  void LtSpeedButton6Click(TObject* Sender);
  void LtSpeedButton7Click(TObject* Sender);

 protected:
  void CreateParams(TCreateParams& Params) override;

 private:
  // Positions are given in the form's coordinates, frame strips included; the controls live on
  // the client background between the strips.
  void PlaceOnForm(TControl* Control, int X, int Y, int W, int H);
  void BuildSystemPage();
  void BuildPathPage();
  void AttachBars(bool Attach);
  TLtXmlElement* SelectedGroupElement() const;
  void MoveTool(int Delta);
  void FillToolItem(TLtListItem* Item, const std::string& Path);

  std::string FConfigFile;
  std::unique_ptr<TLtXmlDocument> FConfigXml;
  std::unique_ptr<THotkeyPage> FHotkeyPage;
  TLtFrmSkin* FFrmSkin = nullptr;
  LtFormClient* FClient = nullptr;
  TLtSpeedButton* FOkButton = nullptr;
  TLtSpeedButton* FCancelButton = nullptr;
  TColorScheme FSchemeBefore;
  bool FHasSchemeBefore = false;
};
