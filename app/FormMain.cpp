#include "app/FormMain.h"

#include <sys/time.h>

#include <cstdio>
#include <stdexcept>

#include "app/CatalogueDrawing.h"
#include "app/ColourBars.h"
#include "app/FormConfig.h"
#include "app/GlobalHotkey.h"
#include "app/GlyphButton.h"
#include "app/HandOff.h"
#include "app/HelpFile.h"
#include "app/HotkeyConflictFile.h"
#include "app/HotkeyPage.h"
#include "app/LaunchHistoryFile.h"
#include "app/ToolDrop.h"
#include "app/ToolWatch.h"
#include "app/TrayMenuFill.h"
#include "catalogue/LtXmlDoc.h"
#include "controls/LtComponent.h"
#include "controls/LtEdits.h"
#include "controls/LtOutLookBar.h"
#include "controls/LtStdSkinControl.h"
#include "controls/LtTrackBar.h"
#include "controls/LtWindowLessControl.h"
#include "frame/LtFrmHideShow.h"
#include "frame/LtFrmSkin.h"
#include "frame/LtMsgDlgs.h"
#include "platform/ui/Monitors.h"
#include "platform/ui/TrayIcon.h"
#include "skin/LtPngImage.h"
#include "skin/LtSkinManager.h"
#include "views/LtTreeView.h"

const char* const AuthorMailUrl =
    "mailto:lantu-toolbox@users.noreply.github.com?subject=Help&Body=Your";
const char* const HomePageUrl = "https://github.com/lantu-toolbox/lantu";
const char* const ChatUrl = "tencent://message/?uin=20261213";

namespace {

// The window style bits a skinned form keeps (no platform caption, no sizing border).
constexpr DWORD kSkinnedStyleMask = 0xFF3BFFFF;
constexpr const char* kAboutText = "ravu\r\n作者：岚途";

const char* const kWeekdays[] = {"星期日", "星期一", "星期二", "星期三",
                                 "星期四", "星期五", "星期六"};

}  // namespace

std::string ClockText(const std::tm& Time) {
  char text[96];
  std::snprintf(text, sizeof text, "%d月%02d日   %s  %02d:%02d:%02d", Time.tm_mon + 1, Time.tm_mday,
                kWeekdays[(Time.tm_wday % 7 + 7) % 7], Time.tm_hour, Time.tm_min, Time.tm_sec);
  return text;
}

TForm1::TForm1(TComponent* Owner, std::string ConfigFile, std::unique_ptr<TLtXmlDocument> Catalogue)
    : TForm(Owner), FConfigFile(std::move(ConfigFile)), FConfigXml(std::move(Catalogue)) {
  if (!FConfigXml) throw std::invalid_argument("the main window needs the catalogue read");
  // The design-time content of the window.
  SetCaption("岚途工具箱");
  SetLeft(731);
  SetTop(38);
  Font()->SetName("Tahoma");
  Font()->SetHeight(-11);
  // The skinned frame has no platform border, so the outer width is the
  // client width: a minimum of 250 would widen the 245-pixel layout.
  Constraints()->SetMinWidth(245);
  Constraints()->SetMinHeight(480);
  // The frame skin is part of the window's design: it decides the client
  // area the controls below are laid out in.
  FFrmSkin = new TLtFrmSkin(this);
  SetClientWidth(245);
  SetClientHeight(535);
  // The designed place is counted from the primary monitor's corner, so that the window opens
  // where the user works, and whole on that monitor when it is a small one.
  const LtMonitor primary = LtMonitors().front();
  const TRect at = LtInsideWorkArea(
      Bounds(primary.Bounds.Left + Left(), primary.Bounds.Top + Top(), Width(), Height()), primary);
  SetBounds(at.Left, at.Top, at.Width(), at.Height());

  LtFormClient1 = new LtFormClient(this);
  LtFormClient1->SetParent(this);
  LtFormClient1->SetAlign(alClient);

  LtSpeedButton1 = AddGlyphButton("GlyphPalette", 219, 16, "配色方案");
  LtSpeedButton1->SetAnchors({akTop, akRight});
  LtSpeedButton1->OnClick = [this](TObject* S) { LtSpeedButton1Click(S); };
  LtSpeedButton2 = AddGlyphButton("GlyphMail", 4, 16, "给作者发送邮件");
  LtSpeedButton2->OnClick = [this](TObject* S) { LtSpeedButton2Click(S); };
  LtSpeedButton3 = AddGlyphButton("GlyphGear", 196, 16, "系统设置");
  LtSpeedButton3->SetAnchors({akTop, akRight});
  LtSpeedButton3->OnClick = [this](TObject* S) { LtSpeedButton3Click(S); };

  LtLabel1 = new TLtLabel(this);
  LtLabel1->SetParent(LtFormClient1);
  LtLabel1->SetBounds(19, 1, 149, 17);
  LtLabel1->SetAlignment(taCenter);
  LtLabel1->SetLbStyle(Lt_None);
  LtLabel1->Font()->SetName("Tahoma");
  LtLabel1->Font()->SetHeight(-11);
  LtLabel1->Font()->SetColor(clOlive);
  LtLabel1->Font()->SetStyle({fsBold});

  QQBtn = AddGlyphButton("GlyphChat", 28, 16, "QQ联系作者");
  QQBtn->OnClick = [this](TObject* S) { QQBtnClick(S); };
  IEBtn = AddGlyphButton("GlyphWeb", 64, 16, "访问主页");
  IEBtn->OnClick = [this](TObject* S) { IEBtnClick(S); };
  FireFoxBtn = AddGlyphButton("GlyphBrowser", 87, 16, "访问主页");
  FireFoxBtn->OnClick = [this](TObject* S) { IEBtnClick(S); };
  SearchBtn = AddGlyphButton("GlyphSearch", 113, 17, "查找");
  SearchBtn->OnClick = [this](TObject* S) { SearchBtnClick(S); };

  LtSkinEdit1 = new TLtSkinEdit(this);
  LtSkinEdit1->SetParent(LtFormClient1);
  LtSkinEdit1->SetBounds(4, 39, 237, 20);
  LtSkinEdit1->SetAnchors({akLeft, akTop, akRight});
  LtSkinEdit1->Font()->SetName("宋体");
  LtSkinEdit1->Font()->SetHeight(-12);
  LtSkinEdit1->Font()->SetColor(clBlack);
  LtSkinEdit1->OnKeyDown = [this](TObject* S, WORD& Key, TShiftState Shift) {
    LtSkinEdit1KeyDown(S, Key, Shift);
  };

  LtPanel1 = new TLtPanel(this);
  LtPanel1->SetParent(LtFormClient1);
  LtPanel1->SetBounds(51, 68, 190, 74);
  LtPanel1->SetAnchors({akTop, akRight});
  const TColourBars bars = MakeColourBars(this, LtPanel1, Bounds(15, 1, 172, 19),
                                          Bounds(13, 26, 172, 19), Bounds(13, 51, 172, 19));
  HBar = bars.Hue;
  SBar = bars.Saturation;
  VBar = bars.Brightness;

  LtMenu1 = new TLtMenu(this);

  OnCreate = [this](TObject* S) { FormCreate(S); };
  OnShow = [this](TObject* S) { FormShow(S); };
  OnHide = [this](TObject* S) { FormHide(S); };
  OnDestroy = [this](TObject* S) { FormDestroy(S); };
}

TForm1::~TForm1() {
  // The base class would raise OnDestroy after this object's members are
  // gone: run it now, once.
  FormDestroy(this);
  OnDestroy = nullptr;
}

TLtSpeedButton* TForm1::AddGlyphButton(const char* Resource, int X, int Y, const char* Hint) {
  return NewGlyphButton(this, LtFormClient1, Resource, X, Y, Hint);
}

void TForm1::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  // Created without the platform caption and sizing border (FormCreate
  // clears them again), so the client area is the designed 245 x 535.
  Params.Style &= kSkinnedStyleMask;
  Params.WinClassName = "LtForm";
}

void TForm1::FormCreate(TObject*) {
  // The colour panel floats over the catalogue, on the form itself.
  LtPanel1->SetParent(this);
  LtPanel1->Hide();
  FWorkItems = nullptr;
  {
    TIcon none;  // the tray and the taskbar fall back to the program's icon
    Icon()->Assign(&none);
  }
  FExpandImage.reset();
  // Loaded before any control needs it.
  SkinManagers.GetPart("CheckRadiobtn", nullptr);
  // The settings button of the lower row.
  FSettingsButton = new TLtSpeedButton(this);
  FSettingsButton->SetFlat(true);
  FSettingsButton->SetGlyLayout(Lt_LayBottom);
  FSettingsButton->SetWidth(LtSpeedButton1->Width());
  FSettingsButton->SetHeight(LtSpeedButton1->Height());
  FSettingsButton->Glphy()->Assign(LtSpeedButton3->Glphy());
  FSettingsButton->SetHint("系统设置");
  FSettingsButton->SetShowHint(true);
  FSettingsButton->OnClick = [this](TObject* S) { LtSpeedButton3Click(S); };
  FSettingsButton->SetParent(this);
  IEBtn->SetParent(this);
  FireFoxBtn->SetParent(this);
  SearchBtn->SetParent(this);
  // The clock ticks on its own timer while the window is shown (see
  // StartClock); an idle-time refresh alone leaves it standing still.
  // The catalogue, as start-up read or created it.
  FUseTreeStyle = ReadUseTreeStyle(FConfigXml->Root());
  FOutLookBar = nullptr;
  FTreeView = nullptr;
  BuildCatalogue(FConfigXml.get());
  // Programs that go missing or come back while the launcher runs.
  new TToolWatch(this);
  LtLabel1->SetAlign(alTop);
  UpdateClock();
  FTrayIcon = new TTrayIcon(this);
  FTrayIcon->OnDblClick = [this](TObject* S) { TrayIcon1DblClick(S); };
  FTrayIcon->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int X, int Y) {
    TrayMouseDown(S, B, Sh, X, Y);
  };
  FTrayIcon->SetHint(Caption());
  FTrayIcon->SetMinimizeToTray(true);
  FTrayIcon->OnMinimizeToTray = [this](TObject* S) { TrayMinimizeToTray(S); };
  FTrayIcon->SetVisible(true);
  // Only a minimise button on the skinned title bar, and the size grip at the bottom.
  FFrmSkin->SetBorderIcons({biMinimize});
  FFrmSkin->SetMaxBtmHeightStyle(true);
  FFrmSkin->SetShowSizeFlag(true);
  // Docking at the screen edges.
  FHideShow = new TLtFrmHideShow(this);
  FHideShow->SetStepCount(10);
  // The menu button at the bottom left opens the main menu.
  FMenuButton = new TLtSpeedButton(this);
  FMenuButton->OnClick = [this](TObject* S) { MenuButtonClick(S); };
  FMenuButton->SetParent(this);
  FMenuButton->SetCaption("菜单");
  FMenuButton->SetTop(ClientHeight() - 27);
  FMenuButton->SetLeft(5);
  FMenuButton->SetWidth(45);
  // The main menu.
  auto add = [](TLtMenuItem* Under, const char* Caption) {
    TLtMenuItem* item = Under->Add();
    item->SetCaption(Caption);
    return item;
  };
  TLtMenuItem* root = LtMenu1->Items();
  FAboutItem = add(root, "关于");
  FAboutItem->OnClick = [this](TObject* S) { AboutClick(S); };
  FHelpItem = add(root, "帮助");
  FUsageHelpItem = add(FHelpItem, "使用帮助");
  FUsageHelpItem->OnClick = [this](TObject* S) { UsageHelpClick(S); };
  // The same hand-offs as the envelope and the penguin.
  FMailItem = add(FHelpItem, "发送邮件");
  FMailItem->OnClick = [this](TObject* S) { LtSpeedButton2Click(S); };
  FQQItem = add(FHelpItem, "QQ联系");
  FQQItem->OnClick = [this](TObject* S) { QQBtnClick(S); };
  FSettingsItem = add(root, "系统设置");
  FSettingsItem->OnClick = [this](TObject* S) { LtSpeedButton3Click(S); };
  FImportItem = add(root, "导入应用程序");
  FImportItem->OnClick = [this](TObject* S) { ImportAppsClick(S); };
  FQuickLaunchItem = add(root, "快速启动");
  FQuickLaunchItem->OnClick = [this](TObject*) { ToggleQuickLaunch(); };
  add(root, "-");
  FExitItem = add(root, "退出");
  FExitItem->OnClick = [this](TObject* S) { MenuItemClick(S); };
  // No platform caption or sizing border: the frame skin draws them.
  SetWindowLong(Handle(), GWL_STYLE,
                static_cast<LONG_PTR>(static_cast<DWORD>(GetWindowLong(Handle(), GWL_STYLE)) &
                                      kSkinnedStyleMask));
  // Files dragged from a file manager become tools.
  new TLtFileDropTarget(this, this, [this](const TLtDropFiles& D) { DropOnMainWindow(*this, D); });
  // The topmost band.
  SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
  // Last, so that it holds every entry of the finished menu.
  LtFillTrayMenu(*FTrayIcon->Menu(), *LtMenu1->Items(), [this] { TrayIcon1DblClick(this); });
}

void TForm1::FormShow(TObject*) {
  StartClock();
  if (!FConfigXml) return;
  // The lower row, left to right.
  FSettingsButton->SetLeft(55);
  TLtSpeedButton* row[] = {FSettingsButton, IEBtn, FireFoxBtn, SearchBtn};
  for (int i = 1; i < 4; ++i) row[i]->SetLeft(row[i - 1]->Left() + row[i - 1]->Width() + 1);
  FMenuButton->SetAnchors({akLeft, akBottom});
  // The colour scheme of the file.
  TColorScheme scheme = ReadColorScheme(FConfigXml->Root());
  FHue = scheme.Hue;
  FSaturation = scheme.Saturation;
  FBrightness = scheme.Brightness;
  SkinManagers.ApplyHSV(FHue, FSaturation, FBrightness);
  // The row sits 10 pixels below the catalogue.
  TControl* catalogue =
      FUseTreeStyle ? static_cast<TControl*>(FTreeView) : static_cast<TControl*>(FOutLookBar);
  if (catalogue) {
    const int top = catalogue->Top() + catalogue->Height() + 10;
    for (TLtSpeedButton* b : row) {
      b->SetTop(top);
      b->SetAnchors({akLeft, akBottom});
    }
  }
  StartKeyboardLaunch(FConfigXml->Root());
  // 5.
  FConfigXml.reset();
}

void TForm1::FormHide(TObject*) {
  StopClock();
}

void TForm1::FormDestroy(TObject*) {
  StopClock();
  if (FWorkItems) {
    ClearWorkItems();
    delete FWorkItems;
    FWorkItems = nullptr;
  }
  FExpandImage.reset();
}

void TForm1::SetColorScheme(const TColorScheme& Scheme) {
  FHue = ClampHue(Scheme.Hue);
  FSaturation = ClampSaturation(Scheme.Saturation);
  FBrightness = ClampBrightness(Scheme.Brightness);
}

// --- the clock -----------------------------------------------------------------------------

void TForm1::UpdateClock() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  LtLabel1->SetCaption(ClockText(local));
}

void TForm1::StartClock() {
  UpdateClock();
  if (!HandleAllocated()) return;
  // Due at the next whole second, so the shown seconds change when the
  // desktop's clock does.
  timeval tv{};
  gettimeofday(&tv, nullptr);
  const UINT wait = static_cast<UINT>(1000 - tv.tv_usec / 1000);
  SetTimer(Handle(), ClockTimer, wait, nullptr);
  FClockTicking = true;
}

void TForm1::StopClock() {
  if (FClockTicking && HandleAllocated()) KillTimer(Handle(), ClockTimer);
  FClockTicking = false;
}

void TForm1::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_TIMER && Message.WParam == ClockTimer) {
    WMTimer(Message);
    return;
  }
  TForm::Dispatch(Message);
}

void TForm1::WMTimer(TMessage&) {
  if (!Visible()) {
    StopClock();
    return;
  }
  StartClock();
}

// --- buttons and menu ------------------------------------------------------------------------

void TForm1::LtSpeedButton2Click(TObject*) {
  HandOffUrl(AuthorMailUrl, "邮件程序");
}
void TForm1::IEBtnClick(TObject*) {
  HandOffUrl(HomePageUrl, "主页");
}
void TForm1::QQBtnClick(TObject*) {
  HandOffUrl(ChatUrl, "QQ聊天");
}
void TForm1::UsageHelpClick(TObject*) {
  HandOffFile(LocateHelpFile(CurrentHelpPlaces()), "使用帮助");
}

void TForm1::SearchBtnClick(TObject*) {
  SearchTool(Trim(LtSkinEdit1->Text()));
}

void TForm1::LtSpeedButton3Click(TObject*) {
  OpenSettings();
}

void TForm1::OpenSettings() {
  std::unique_ptr<TForm5> dialog;
  try {
    dialog = std::make_unique<TForm5>(this, ConfigFile());
  } catch (const std::exception& E) {
    // An unreadable catalogue: say so and leave the window as it is.
    SkinMessageBox(E.what(), "错误", mtError, {mbOK});
    return;
  }
  dialog->SetUseTreeStyle(FUseTreeStyle);
  dialog->SetColorScheme(ColorScheme());
  dialog->SetToolDrawHandler(DrawToolListItem);
  THotkeyPage* page = dialog->HotkeyPage();
  page->ShowRegistration(FHotkeyResult);
  if (FGlobalHotkey) {
    auto showWay = [this, page] {
      page->ShowWay(FGlobalHotkey->Way(), FGlobalHotkey->DesktopTrigger());
    };
    showWay();
    // The desktop's portal may answer while the dialog is open.
    FGlobalHotkey->OnWayChanged = showWay;
  }
  const int result = dialog->ShowModal();
  if (FGlobalHotkey) FGlobalHotkey->OnWayChanged = nullptr;
  if (result != mrOk) return;
  SetUseTreeStyle(dialog->UseTreeStyle());
  SetColorScheme(dialog->ColorScheme());
  BuildCatalogue(dialog->Document());
  if (!(dialog->Hotkey() == FHotkey)) SetHotkey(dialog->Hotkey(), true);
}

void TForm1::MenuButtonClick(TObject*) {
  TPoint p = ClientToScreen(TPoint{FMenuButton->Left(), FMenuButton->Top() - 90});
  LtMenu1->Popup(p.X, p.Y);
}

void TForm1::TrayMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  if (Button != mbRight) return;
  LtMenu1->CloseUp();
  LtMenu1->Popup(X, Y);
}

void TForm1::TrayIcon1DblClick(TObject*) {
  if (Visible())
    Hide();
  else
    LtShowFromTray(this);
}

void TForm1::MenuItemClick(TObject* Sender) {
  if (Sender == FExitItem) Close();
}

void TForm1::AboutClick(TObject*) {
  SkinMessageBox(kAboutText, "消息", mtInformation, {mbOK});
}

// --- the colour panel ------------------------------------------------------------------------

void TForm1::LtSpeedButton1Click(TObject*) {
  if (!LtPanel1->Visible()) {
    HBar->SetPosition(FHue);
    VBar->SetPosition(FBrightness);
    SBar->SetPosition(SaturationToBarPosition(FSaturation));
    auto change = [this](TObject* S) { HBarChange(S); };
    HBar->OnChange = change;
    SBar->OnChange = change;
    VBar->OnChange = change;
    LtPanel1->Show();
    LtPanel1->BringToFront();
    return;
  }
  LtPanel1->Hide();
  HBar->OnChange = nullptr;
  SBar->OnChange = nullptr;
  VBar->OnChange = nullptr;
  const TColorScheme shown = PanelScheme();
  if (shown == ColorScheme()) return;
  // A fresh read of the file, so that everything else in it stays as it is
  // on disk (the settings dialog may have saved since start-up).
  TLtXmlDocument doc;
  try {
    doc.LoadFromFile(FConfigFile);
    WriteColorScheme(doc.Root(), shown);
    SaveConfig(doc, FConfigFile);
  } catch (const std::exception& e) {
    SkinMessageBox(e.what(), "消息", mtWarning, {mbOK});
    return;
  }
  SetColorScheme(shown);
}

TColorScheme TForm1::PanelScheme() const {
  return SchemeFromBars(ColorScheme(), HBar->Position(), SBar->Position(), VBar->Position());
}

void TForm1::HBarChange(TObject*) {
  const TColorScheme s = PanelScheme();
  SkinManagers.ApplyHSV(s.Hue, s.Saturation, s.Brightness);
}
