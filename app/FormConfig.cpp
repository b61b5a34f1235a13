/*
 * Builds and runs the tool settings dialog. A list on the left picks among notebook pages for
 * system settings, paths and hotkeys, and OK writes the edited values into the loaded
 * configuration XML and saves it. The colour bars recolour the skin live through HBarChange while
 * the dialog is open. SetColorScheme records the starting scheme, which ColorScheme builds on and
 * which ShowModal restores when the dialog ends without OK. The constructor loads the file, lays
 * out the controls and pages, then calls FormCreate directly, and the groups are loaded each time
 * the dialog is shown.
 */
#include "app/FormConfig.h"

#include <algorithm>

#include "app/ColourBars.h"
#include "app/HotkeyPage.h"
#include "app/SkinnedForm.h"
#include "catalogue/ToolsConfig.h"
#include "controls/LtNoteBook.h"
#include "controls/LtTrackBar.h"
#include "controls/LtWindowLessControl.h"
#include "frame/LtFrmSkin.h"
#include "frame/LtMsgDlgs.h"
#include "platform/gfx/TextDraw.h"
#include "skin/LtSkinManager.h"
#include "views/LtExpandList.h"

TForm5::TForm5(TComponent* Owner, const std::string& ConfigFile)
    : TForm(Owner), FConfigFile(ConfigFile), FConfigXml(std::make_unique<TLtXmlDocument>()) {
  // Read first: a file that cannot be read leaves no half-built dialog behind.
  FConfigXml->LoadFromFile(FConfigFile);
  FClient = SetUpDialog(this, "工具设置", &FFrmSkin, 470, 379);

  LtExpandListBox1 = new TLtExpandListBox(this);
  LtExpandListBox1->SetParent(FClient);
  // PlaceOnForm takes form coordinates and converts them, so these numbers follow the frame's
  // layout, not the client's.
  PlaceOnForm(LtExpandListBox1, 5, 50, 85, 150);
  LtExpandListBox1->SetColumnVisible(false);
  LtExpandListBox1->SetItemHeight(22);
  LtExpandListBox1->SetFrameVisible(false);
  LtExpandListBox1->SetCanMouseDownMove(false);
  LtExpandListBox1->ChildFont()->SetName("Tahoma");
  LtExpandListBox1->ChildFont()->SetColor(clGrayText);
  UseSongFont(LtExpandListBox1->Font());
  LtExpandListBox1->OnChange = [this](TObject* S, TLtListBoxItem* I) {
    LtExpandListBox1Change(S, I);
  };
  LtExpandListBox1->OnDrawMainItemEvent = [this](TObject* S, TBitmap* B, TLtExpandListItem* I,
                                                 TRect R, bool Sel, bool& D) {
    LtExpandListBox1DrawMainItemEvent(S, B, I, R, Sel, D);
  };

  LtNoteBookList1 = new TLtNoteBookList(this);
  LtNoteBookList1->SetParent(FClient);
  // The notebooks join the list in order, so the first is page 0 (system) and the second is page 1
  // (paths). The left list's item index picks the page by that same number.
  PlaceOnForm(LtNoteBookList1, 92, 31, 383, 348);
  LtNoteBook1 = new TLtNoteBook(this);
  LtNoteBook1->SetNoteBookList(LtNoteBookList1);
  LtNoteBook2 = new TLtNoteBook(this);
  LtNoteBook2->SetNoteBookList(LtNoteBookList1);
  LtNoteBookList1->SetActiveNoteBook(LtNoteBook1);

  // The group buttons are created with empty bounds and placed afterwards. They stay hidden until
  // the path page is active.
  LtSpeedButton5 = NewButton(this, FClient, 0, 0, 0, 0, "增加工具组");
  LtSpeedButton6 = NewButton(this, FClient, 0, 0, 0, 0, "修改工具组");
  LtSpeedButton7 = NewButton(this, FClient, 0, 0, 0, 0, "删除工具组");
  PlaceOnForm(LtSpeedButton5, 10, 231, 71, 21);
  PlaceOnForm(LtSpeedButton6, 10, 258, 71, 21);
  PlaceOnForm(LtSpeedButton7, 10, 285, 71, 21);
  LtSpeedButton5->SetVisible(false);
  LtSpeedButton6->SetVisible(false);
  LtSpeedButton7->SetVisible(false);
  LtSpeedButton5->OnClick = [this](TObject* S) { LtSpeedButton5Click(S); };
  LtSpeedButton6->OnClick = [this](TObject* S) { LtSpeedButton6Click(S); };
  LtSpeedButton7->OnClick = [this](TObject* S) { LtSpeedButton7Click(S); };

  BuildSystemPage();
  BuildPathPage();
  FHotkeyPage =
      std::make_unique<THotkeyPage>(this, LtNoteBookList1, ReadHotkey(FConfigXml->Root()));
  OnShow = [this](TObject* S) { FormShow(S); };
  // This is called here rather than as an event, after every page exists, because it adds the OK
  // and Cancel buttons and selects the first list item.
  FormCreate(this);
}

TForm5::~TForm5() = default;

void TForm5::BuildSystemPage() {
  LtCheckBox1 = new TLtCheckBox(this);
  LtCheckBox1->SetParent(LtNoteBook1);
  LtCheckBox1->SetBounds(14, 27, 100, 20);
  LtCheckBox1->SetCaption("树结构样式");
  // The label is two pixels high and drawn as a horizontal divider.
  LtLabel5 = NewLabel(this, LtNoteBook1, 14, 56, 341, 2, "");
  LtLabel5->SetLbStyle(Lt_HSplit);
  LtLabel1 = NewLabel(this, LtNoteBook1, 14, 64, 100, 17, "配色方案");
  LtLabel2 = NewLabel(this, LtNoteBook1, 14, 102, 38, 17, "色相");
  LtLabel3 = NewLabel(this, LtNoteBook1, 14, 146, 38, 17, "饱和度");
  LtLabel4 = NewLabel(this, LtNoteBook1, 14, 191, 38, 17, "亮度");

  const TColourBars bars = MakeColourBars(this, LtNoteBook1, Bounds(55, 103, 278, 19),
                                          Bounds(55, 147, 278, 19), Bounds(55, 192, 278, 19));
  HBar = bars.Hue;
  SBar = bars.Saturation;
  VBar = bars.Brightness;
  // The handler is attached from the start, so dragging a bar recolours the skin at once.
  AttachBars(true);
}

void TForm5::FormCreate(TObject*) {
  // The two buttons sit on the frame's tall bottom strip, below the client background.
  FOkButton = NewButton(this, this, 0, Height() - 27, 45, 21, "确定");
  FCancelButton = NewButton(this, this, 0, Height() - 27, 45, 21, "取消");
  // Cancel sits 60 pixels from the right edge and OK 10 pixels to its left. For a form width of
  // 470, Cancel is at 410 and OK at 410-45-10 = 355.
  FCancelButton->SetLeft(Width() - 60);
  FOkButton->SetLeft(FCancelButton->Left() - FOkButton->Width() - 10);
  FOkButton->OnClick = [this](TObject* S) { ButtonClick(S); };
  FCancelButton->OnClick = [this](TObject* S) { ButtonClick(S); };

  LtExpandListBox1->ListItems()->Add("系统设置");
  LtExpandListBox1->ListItems()->Add("路径设置");
  LtExpandListBox1->ListItems()->Add("快捷键");
  LtExpandListBox1->SetItemIndex(0);
}

void TForm5::PlaceOnForm(TControl* Control, int X, int Y, int W, int H) {
  // Example: if the client sits at (5,30) on the form, the form point (92,31) becomes (87,1)
  // inside it.
  Control->SetBounds(X - FClient->Left(), Y - FClient->Top(), W, H);
}

void TForm5::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  UseSkinnedWindowStyle(Params);
}

void TForm5::AttachBars(bool Attach) {
  // All three bars share one handler. Passing false clears it, so positions can be set without
  // recolouring.
  TNotifyEvent handler = nullptr;
  if (Attach) handler = [this](TObject* S) { HBarChange(S); };
  HBar->OnChange = handler;
  SBar->OnChange = handler;
  VBar->OnChange = handler;
}

void TForm5::SetUseTreeStyle(bool Value) {
  LtCheckBox1->SetChecked(Value);
}

void TForm5::SetColorScheme(const TColorScheme& Scheme) {
  // Showing the current scheme is not a change the user made: no recolouring.
  AttachBars(false);
  HBar->SetPosition(Scheme.Hue);
  SBar->SetPosition(SaturationToBarPosition(Scheme.Saturation));
  VBar->SetPosition(Scheme.Brightness);
  AttachBars(true);
  FSchemeBefore = Scheme;
  FHasSchemeBefore = true;
}

TLtHotkey TForm5::Hotkey() const {
  return FHotkeyPage->Hotkey();
}

bool TForm5::UseTreeStyle() const {
  return LtCheckBox1->Checked();
}

TColorScheme TForm5::ColorScheme() const {
  // With a starting scheme, SchemeFromBars derives the result from it and the bar positions.
  // Without one, the saturation bar's position is converted back, because that bar runs the
  // inverse way.
  if (FHasSchemeBefore)
    return SchemeFromBars(FSchemeBefore, HBar->Position(), SBar->Position(), VBar->Position());
  return {HBar->Position(), BarPositionToSaturation(SBar->Position()), VBar->Position()};
}

int TForm5::ShowModal() {
  int result = TForm::ShowModal();
  // Bar changes recolour the skin as they happen, so any ending but OK restores the recorded
  // scheme. If SetColorScheme was never called, nothing is restored.
  if (result != mrOk && FHasSchemeBefore)
    SkinManagers.ApplyHSV(FSchemeBefore.Hue, FSchemeBefore.Saturation, FSchemeBefore.Brightness);
  return result;
}

void TForm5::FormShow(TObject*) {
  LoadGroups();
}

void TForm5::LtExpandListBox1Change(TObject*, TLtListBoxItem* CurItem) {
  if (CurItem) LtNoteBookList1->SetActiveNoteBookIndex(CurItem->GetIndex());
  // The page index is read back from the notebook list, so a null item still leaves the buttons in
  // step with the page shown.
  bool paths = LtNoteBookList1->ActiveNoteBookIndex() == 1;
  LtSpeedButton5->SetVisible(paths);
  LtSpeedButton6->SetVisible(paths);
  LtSpeedButton7->SetVisible(paths);
}

void TForm5::LtExpandListBox1DrawMainItemEvent(TObject*, TBitmap* Buffer, TLtExpandListItem* Item,
                                               TRect ItemRect, bool IsItemSelected,
                                               bool& DefaultDraw) {
  TCanvas* c = Buffer->Canvas();
  c->SetFont(LtExpandListBox1->Font());
  TRect text = ItemRect;
  if (IsItemSelected) {
    c->Font()->SetColor(clWhite);
    // The highlight is inset by two pixels at the top-left and one at the bottom-right. Unselected
    // items keep the whole rectangle and get no background.
    text = TRect(ItemRect.Left + 2, ItemRect.Top + 2, ItemRect.Right - 1, ItemRect.Bottom - 1);
    if (TLtControlSkinManager* menu = SkinManagers.FindPart("Menu"))
      menu->DrawPart(c, TRect(3, 18, 5, 38), text);
    // Round the highlight's corners: the corner pixel white, the one inside it in the frame colour.
    TColor frame = SkinManagers.GetFrameColor();
    const int xs[2] = {text.Left, text.Right - 1}, ys[2] = {text.Top, text.Bottom - 1};
    for (int ix = 0; ix < 2; ++ix)
      for (int iy = 0; iy < 2; ++iy) {
        c->SetPixels(xs[ix], ys[iy], static_cast<TColor>(0xFFFFFF));
        // The inner pixel is one step toward the centre; for the top-left corner it is (Left+1,
        // Top+1).
        c->SetPixels(xs[ix] + (ix ? -1 : 1), ys[iy] + (iy ? -1 : 1), frame);
      }
  }
  c->Brush()->SetStyle(bsClear);
  DrawText(c->Handle(), Item->Caption(), text,
           DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  DefaultDraw = false;
}

void TForm5::HBarChange(TObject*) {
  const TColorScheme s = ColorScheme();
  // Every bar move applies the full scheme to the skins and repaints this dialog.
  SkinManagers.ApplyHSV(s.Hue, s.Saturation, s.Brightness);
  Invalidate();
}

void TForm5::ButtonClick(TObject* Sender) {
  // Any sender other than OK, Cancel included, closes the dialog without saving.
  if (Sender != FOkButton) {
    SetModalResult(mrCancel);
    return;
  }
  TLtXmlElement* root = FConfigXml->Root();
  root->WriteAttributeBool("UseTreeStyle", UseTreeStyle());
  WriteColorScheme(root, ColorScheme());
  WriteHotkey(root, Hotkey());
  // The values are written into the in-memory document before saving, so a later OK writes them
  // again.
  try {
    SaveConfig(*FConfigXml, FConfigFile);
  } catch (const Exception& E) {
    // The old file is still there and the dialog stays open: nothing typed is lost, and the
    // user may free space or fix the folder and press OK again.
    SkinMessageBox(E.Message(), "错误", mtError, {mbOK});
    return;
  }
  SetModalResult(mrOk);
}
