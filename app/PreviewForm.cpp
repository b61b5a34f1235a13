/*
 * A preview form built entirely in its constructor: a skinned frame, a client panel filling it,
 * the clock label, seven glyph buttons and one of each small control. All of these are owned by
 * the form and parented to FClient. AddLabel and AddGlyphButton are the constructor's helpers, and
 * AddGlyphButton also stores each button in FGlyphButtons by index. CreateParams masks the
 * inherited window style and sets the window class name. A tray icon's double click shows or hides
 * the form through ToggleFromTray.
 */
#include "app/PreviewForm.h"

#include "app/GlyphButton.h"
#include "controls/LtWindowLessControl.h"
#include "frame/LtFrmSkin.h"
#include "platform/ui/TrayIcon.h"
#include "skin/LtPngImage.h"

namespace {

// The window style bits a skinned form keeps (no platform caption, no sizing border).
constexpr DWORD kSkinnedStyleMask = 0xFF3BFFFF;

void UseFormFont(TFont* Font) {
  Font->SetName("Tahoma");
  Font->SetHeight(-11);
}

}  // namespace

TPreviewForm::TPreviewForm(TComponent* Owner) : TForm(Owner) {
  SetCaption("岚途工具箱");
  SetLeft(731);
  SetTop(38);
  UseFormFont(Font());
  // The frame has no platform border, so the outer width is the client width: a minimum of 250
  // would widen the 245-pixel layout. The minimum keeps the client width instead.
  Constraints()->SetMinWidth(245);
  Constraints()->SetMinHeight(480);

  FFrmSkin = new TLtFrmSkin(this);
  FFrmSkin->SetBorderIcons({biMinimize});
  FFrmSkin->SetMaxBtmHeightStyle(true);
  FFrmSkin->SetShowSizeFlag(true);
  SetClientWidth(245);
  SetClientHeight(535);

  // FClient must exist before any AddLabel or AddGlyphButton call, because both parent their
  // controls to it.
  FClient = new LtFormClient(this);
  FClient->SetParent(this);
  FClient->SetAlign(alClient);

  // The clock line and the button row, where the main window has them.
  FClock = AddLabel(19, 1, 149, 17, DemoClockText);
  FClock->SetAlignment(taCenter);
  FClock->Font()->SetColor(clOlive);
  FClock->Font()->SetStyle({fsBold});

  AddGlyphButton(0, "GlyphMail", 4, 16, "给作者发送邮件");
  AddGlyphButton(1, "GlyphChat", 28, 16, "QQ联系作者");
  AddGlyphButton(2, "GlyphWeb", 64, 16, "访问主页");
  AddGlyphButton(3, "GlyphBrowser", 87, 16, "访问主页");
  AddGlyphButton(4, "GlyphSearch", 113, 17, "搜索");
  AddGlyphButton(5, "GlyphGear", 196, 16, "系统设置");
  AddGlyphButton(6, "GlyphPalette", 219, 16, "配色方案");
  // Indices 5 and 6 are the gear and palette buttons added just above; the right anchor keeps them
  // at the right edge when the form grows wider than 245.
  FGlyphButtons[5]->SetAnchors({akTop, akRight});
  FGlyphButtons[6]->SetAnchors({akTop, akRight});

  // Below the row: one of each small control, in a titled group.
  AddLabel(8, 50, 120, 17, "控件预览");
  // A label two pixels high, in horizontal-split style, draws the separator line; left and right
  // anchors stretch it with the form.
  FSplit = AddLabel(8, 69, 225, 2, "");
  FSplit->SetLbStyle(Lt_HSplit);
  FSplit->SetAnchors({akLeft, akTop, akRight});

  FOk = new TLtSpeedButton(this);
  FOk->SetParent(FClient);
  FOk->SetBounds(8, 80, 70, 21);
  FOk->SetCaption("确定");

  FDisabled = new TLtSpeedButton(this);
  FDisabled->SetParent(FClient);
  FDisabled->SetBounds(85, 80, 70, 21);
  FDisabled->SetCaption("不可用");
  FDisabled->SetEnabled(false);

  FSettings = new TLtSpeedButton(this);
  FSettings->SetParent(FClient);
  FSettings->SetBounds(162, 80, 71, 21);
  FSettings->SetCaption("设置");
  FSettings->SetGlyLayout(Lt_LayLeft);
  {
    // The picture lives only inside this block and is loaded from the same resource as the gear
    // button in the top row.
    TLtPngImage gear;
    gear.LoadFromResourceName("GlyphGear");
    FSettings->Glphy()->SetGraphic(&gear);
  }

  FCheck = new TLtCheckBox(this);
  FCheck->SetParent(FClient);
  FCheck->SetBounds(8, 112, 160, 19);
  FCheck->Setcaption("开机时自动启动");
  FCheck->SetChecked(true);

  FCheck2 = new TLtCheckBox(this);
  FCheck2->SetParent(FClient);
  FCheck2->SetBounds(8, 134, 160, 19);
  FCheck2->Setcaption("靠边时自动隐藏");

  TLtLabel* split2 = AddLabel(8, 162, 225, 2, "");
  split2->SetLbStyle(Lt_HSplit);
  split2->SetAnchors({akLeft, akTop, akRight});

  FLink = AddLabel(8, 172, 150, 17, "访问岚途工具箱主页");
  FLink->SetLbStyle(Lt_Link);
  FLink->SetCursor(crLtHand);

  FTrayIcon = new TTrayIcon(this);
  FTrayIcon->SetMinimizeToTray(true);
  FTrayIcon->OnDblClick = [this](TObject*) { ToggleFromTray(); };
  FTrayIcon->SetVisible(true);
}

void TPreviewForm::ToggleFromTray() {
  // A hidden form comes back through LtShowFromTray, the same call the launcher uses to bring a
  // running window forward, rather than through a plain Show.
  if (Visible())
    Hide();
  else
    LtShowFromTray(this);
}

void TPreviewForm::CreateParams(TCreateParams& Params) {
  // The inherited parameters are filled in first, so the mask clears bits from the style the base
  // class chose.
  TForm::CreateParams(Params);
  Params.Style &= kSkinnedStyleMask;
  Params.WinClassName = "LtForm";
}

TLtSpeedButton* TPreviewForm::AddGlyphButton(int Index, const char* Resource, int X, int Y,
                                             const char* Hint) {
  // Index must lie between 0 and GlyphButtonCount - 1 (0 to 6); the constructor uses each index
  // once.
  FGlyphButtons[Index] = NewGlyphButton(this, FClient, Resource, X, Y, Hint);
  return FGlyphButtons[Index];
}

// Each label is owned by the form and placed in FClient's coordinates.
TLtLabel* TPreviewForm::AddLabel(int X, int Y, int W, int H, const char* Caption) {
  auto* l = new TLtLabel(this);
  l->SetParent(FClient);
  l->SetBounds(X, Y, W, H);
  l->SetCaption(Caption);
  return l;
}
