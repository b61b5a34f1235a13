#pragma once
// The launcher's main window: a narrow, topmost, skinned tool window without
// a taskbar button, with the clock line, a row of small buttons, the search
// box, the catalogue (a tree of groups and tools, or an outlook bar with a
// list per group), the colour-scheme panel, the "菜单" button with the main
// menu, and an icon in the notification area.
//
// The catalogue part (building the presentations, drawing their rows,
// search, launching) lives in FormMainCatalogue.cpp.
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Hotkey.h"
#include "catalogue/ToolsConfig.h"
#include "platform/ui/Forms.h"
#include "search/ToolSearch.h"

class LtFormClient;
class TLtFrmHideShow;
class TLtFrmSkin;
class TLtLabel;
class TLtListView;
class TLtListItem;
class TLtMenu;
class TLtMenuItem;
class TLtOutLookBar;
class TLtPanel;
class TLtPngImage;
class TLtSkinEdit;
class TLtSpeedButton;
class TLtTrackBar;
class TLtTreeNode;
class TLtTreeView;
class TLtXmlDocument;
class TTrayIcon;
class TQuickLaunchForm;
class TLaunchHistoryFile;
class TGlobalHotkey;
class THotkeyConflictFile;

// Where the main window sends the user for help.
extern const char* const AuthorMailUrl;  // mailto:...?subject=Help&Body=Your
extern const char* const HomePageUrl;
extern const char* const ChatUrl;  // tencent://message/?uin=...

// The clock line's text for a moment: "M月DD日   DDDD  HH:MM:SS" (weekday's
// long Chinese name).
std::string ClockText(const std::tm& Time);

class TForm1 : public TForm {
 public:
  // ConfigFile: where the catalogue lives (the colour panel and the settings
  // dialog write it there). Catalogue: that file as start-up read or created
  // it (see StartUp.h); the window is built from it and never reads the file
  // itself. Required.
  TForm1(TComponent* Owner, std::string ConfigFile, std::unique_ptr<TLtXmlDocument> Catalogue);
  ~TForm1() override;
  std::string ClassName() const override { return "TForm1"; }

  // --- what the settings dialog uses ---
  // (Re)builds the presentation chosen by UseTreeStyle from Document.
  void BuildCatalogue(TLtXmlDocument* Document);
  bool UseTreeStyle() const { return FUseTreeStyle; }
  // Takes effect with the next BuildCatalogue.
  void SetUseTreeStyle(bool Value) { FUseTreeStyle = Value; }
  TColorScheme ColorScheme() const { return {FHue, FSaturation, FBrightness}; }
  // The scheme now in effect (stored S, not the bar position); the caller
  // has applied it to the skin already.
  void SetColorScheme(const TColorScheme& Scheme);
  const std::string& ConfigFile() const { return FConfigFile; }
  // After each build of the presentation (the live "missing" marks follow it).
  std::function<void()> OnCatalogueBuilt;

  // --- handlers (public so that tests and the desktop can drive them) ---
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void LtSpeedButton1Click(TObject* Sender);  // colour panel
  void LtSpeedButton2Click(TObject* Sender);  // mail
  void LtSpeedButton3Click(TObject* Sender);  // settings
  void QQBtnClick(TObject* Sender);
  void IEBtnClick(TObject* Sender);
  void UsageHelpClick(TObject* Sender);  // 帮助 > 使用帮助: the README
  void SearchBtnClick(TObject* Sender);
  void LtSkinEdit1KeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void HBarChange(TObject* Sender);
  void TrayIcon1DblClick(TObject* Sender);
  void MenuButtonClick(TObject* Sender);
  void MenuItemClick(TObject* Sender);
  void AboutClick(TObject* Sender);
  void ImportAppsClick(TObject* Sender);  // adds installed applications to the catalogue
  void TrayMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void TrayMinimizeToTray(TObject*) {}

  void DrawTreeNode(TObject* Sender, TBitmap* Buffer, TLtTreeNode* Item, const TRect& ItemRect,
                    bool IsItemSelected, bool& DefaultDraw);
  void TreeMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void TreeDblClick(TObject* Sender, TLtTreeNode* Item);
  void ListViewDblClick(TObject* Sender, int ItemIndex);
  // Finds the first tool whose program path contains Text (byte-wise) and
  // selects it; false when none does.
  bool SearchTool(const std::string& Text);

  // --- parts, for tests and pictures ---
  TLtTreeView* TreeView() const { return FTreeView; }
  TLtOutLookBar* OutLookBar() const { return FOutLookBar; }
  TLtSkinEdit* SearchEdit() const { return LtSkinEdit1; }
  TLtLabel* ClockLabel() const { return LtLabel1; }
  TLtPanel* ColorPanel() const { return LtPanel1; }
  TLtTrackBar* HueBar() const { return HBar; }
  TLtTrackBar* SaturationBar() const { return SBar; }
  TLtTrackBar* BrightnessBar() const { return VBar; }
  TLtSpeedButton* PaletteButton() const { return LtSpeedButton1; }
  TLtSpeedButton* SettingsButton() const { return FSettingsButton; }
  TLtSpeedButton* MenuButton() const { return FMenuButton; }
  TLtSpeedButton* WebButton() const { return IEBtn; }
  TLtMenu* Menu() const { return LtMenu1; }
  TLtMenuItem* ExitItem() const { return FExitItem; }
  TLtMenuItem* HelpItem() const { return FHelpItem; }
  TTrayIcon* TrayIcon() const { return FTrayIcon; }
  TLtFrmHideShow* HideShow() const { return FHideShow; }
  TStringList* WorkItems() const { return FWorkItems; }
  // Whether the clock timer is armed (it is while the window is shown).
  bool ClockTicking() const { return FClockTicking; }
  // Called by the settings handlers; the dialog is connected here.
  void OpenSettings();

  // --- keyboard-first launching (FormMainQuickLaunch.cpp) ---
  // Every tool as the presentation shows it, in its order.
  std::vector<TLtSearchEntry> CatalogueEntries();
  // Starts tool Index of CatalogueEntries() the way a double-click on it does; nothing when the
  // catalogue was rebuilt since and that tool is no longer Tool.
  void StartCatalogueTool(size_t Index, const TLtSearchEntry& Tool);
  // The quick-launch box (made on first use) and what opens or hides it.
  TQuickLaunchForm* QuickLaunch();
  void ToggleQuickLaunch();
  TLtHotkey Hotkey() const { return FHotkey; }
  // Takes Hotkey as the global hotkey. When another program holds it, the user is told in a
  // message box naming the key: once ever for a combination the launcher takes by itself (the
  // stock window managers hold Alt+Space), and each time the user Chose it in the settings.
  ILtBackend::LtHotkeyResult SetHotkey(const TLtHotkey& Hotkey, bool Chose = false);
  ILtBackend::LtHotkeyResult HotkeyResult() const { return FHotkeyResult; }
  // How the hotkey reaches the program (and the portal's conversation, for tests).
  TGlobalHotkey* GlobalHotkey() const { return FGlobalHotkey.get(); }
  TLtMenuItem* QuickLaunchItem() const { return FQuickLaunchItem; }

  static constexpr UINT_PTR ClockTimer = 7;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Dispatch(TMessage& Message) override;

 private:
  void WMTimer(TMessage& Message);
  void FormHide(TObject* Sender);
  // The scheme the colour panel's bars show (the stored one until a bar moves).
  TColorScheme PanelScheme() const;
  void UpdateClock();
  void StartClock();
  void StopClock();
  void ClearWorkItems();
  void FreeTree();
  TLtSpeedButton* AddGlyphButton(const char* Resource, int X, int Y, const char* Hint);
  bool SearchTree(const std::string& Text);
  // Visits every tool in the presentation's order: its group's title and either its tree node
  // or its list and item index.
  void ForEachTool(const std::function<void(const std::string& Group, TLtTreeNode* Node,
                                            TLtListView* List, int Item)>& Visit);
  // Starts a list item's tool (the bar presentation's double-click).
  void RunListItem(TLtListItem* Item);
  // Enter on a selected tool of the tree or a list starts it.
  void CatalogueKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void StartKeyboardLaunch(const TLtXmlElement* Root);
  // The per-user folder of what the program remembers of its use.
  std::string StateDir() const;
  bool SearchBar(const std::string& Text);

  // Design-time controls.
  LtFormClient* LtFormClient1 = nullptr;
  TLtSpeedButton* LtSpeedButton1 = nullptr;
  TLtSpeedButton* LtSpeedButton2 = nullptr;
  TLtSpeedButton* LtSpeedButton3 = nullptr;
  TLtLabel* LtLabel1 = nullptr;
  TLtSpeedButton* QQBtn = nullptr;
  TLtSpeedButton* IEBtn = nullptr;
  TLtSpeedButton* FireFoxBtn = nullptr;
  TLtSpeedButton* SearchBtn = nullptr;
  TLtSkinEdit* LtSkinEdit1 = nullptr;
  TLtPanel* LtPanel1 = nullptr;
  TLtTrackBar* HBar = nullptr;
  TLtTrackBar* SBar = nullptr;
  TLtTrackBar* VBar = nullptr;
  TLtMenu* LtMenu1 = nullptr;

  // Run-time state.
  bool FUseTreeStyle = true;
  int FHue = 0;
  int FSaturation = 0;
  int FBrightness = 146;
  std::string FConfigFile;
  std::unique_ptr<TLtXmlDocument> FConfigXml;  // held from FormCreate to the first FormShow
  TStringList* FWorkItems = nullptr;           // trimmed path -> TWorkItem (owned)
  TLtTreeView* FTreeView = nullptr;
  TLtOutLookBar* FOutLookBar = nullptr;
  std::unique_ptr<TLtPngImage> FExpandImage;
  TLtSpeedButton* FSettingsButton = nullptr;
  TLtSpeedButton* FMenuButton = nullptr;
  TLtFrmSkin* FFrmSkin = nullptr;
  TTrayIcon* FTrayIcon = nullptr;
  TLtFrmHideShow* FHideShow = nullptr;
  TLtMenuItem* FAboutItem = nullptr;
  TLtMenuItem* FHelpItem = nullptr;
  TLtMenuItem* FUsageHelpItem = nullptr;
  TLtMenuItem* FMailItem = nullptr;
  TLtMenuItem* FQQItem = nullptr;
  TLtMenuItem* FSettingsItem = nullptr;
  TLtMenuItem* FImportItem = nullptr;
  TLtMenuItem* FExitItem = nullptr;
  bool FClockTicking = false;
  TQuickLaunchForm* FQuickLaunch = nullptr;
  std::unique_ptr<TLaunchHistoryFile> FLaunchHistory;
  TLtHotkey FHotkey;
  ILtBackend::LtHotkeyResult FHotkeyResult = ILtBackend::LtHotkeyResult::Unsupported;
  std::unique_ptr<TGlobalHotkey> FGlobalHotkey;
  std::unique_ptr<THotkeyConflictFile> FConflictsTold;
  TLtMenuItem* FQuickLaunchItem = nullptr;
};
