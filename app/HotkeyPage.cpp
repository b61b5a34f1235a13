/*
 * Builds and drives the hotkey page of the settings dialog. The constructor lays out the key box,
 * the default button, and the status and way labels, and sends key-downs in the box to KeyPressed.
 * KeyPressed keeps FHotkey only when HotkeyProblem accepts the combination; otherwise it shows the
 * reason, and the box goes back to the last accepted combination. ShowRegistration and ShowWay are
 * called from outside to report what became of the hotkey and how it reaches the program.
 */
#include "app/HotkeyPage.h"

#include "app/GlobalHotkey.h"
#include "app/SkinnedForm.h"
#include "controls/LtEdits.h"
#include "controls/LtNoteBook.h"
#include "controls/LtWindowLessControl.h"
#include "platform/ui/Windows.h"

THotkeyPage::THotkeyPage(TComponent* Owner, TLtNoteBookList* List, const TLtHotkey& Current)
    : FHotkey(Current) {
  FPage = new TLtNoteBook(Owner);
  FPage->SetNoteBookList(List);
  NewLabel(Owner, FPage, 14, 27, 200, 17, "打开快速启动框的快捷键");
  FKeyBox = new TLtSkinEdit(Owner);
  FKeyBox->SetParent(FPage);
  UseSongFont(FKeyBox->Font());
  FKeyBox->SetBounds(14, 50, 200, 20);
  // The box shows the combination; what the keys would type goes nowhere.
  FKeyBox->SetReadOnly(true);
  FKeyBox->OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) {
    unsigned modifiers = 0;
    if (Shift.Contains(ssCtrl)) modifiers |= LT_MOD_CONTROL;
    if (Shift.Contains(ssAlt)) modifiers |= LT_MOD_ALT;
    if (Shift.Contains(ssShift)) modifiers |= LT_MOD_SHIFT;
    // TShiftState carries no Super flag, so it is taken from the state of both logo keys; the high
    // bit 0x8000 means the key is down.
    if ((GetAsyncKeyState(VK_LWIN) | GetAsyncKeyState(VK_RWIN)) & 0x8000) modifiers |= LT_MOD_WIN;
    // Tab still moves on; every other key is taken for the hotkey.
    if (Key == VK_TAB && modifiers == 0) return;
    KeyPressed(Key, modifiers);
    // The key is cleared after being taken, so it is not handled further.
    Key = 0;
  };
  FDefaultButton = NewButton(Owner, FPage, 225, 49, 70, 21, "恢复默认");
  FDefaultButton->OnClick = [this](TObject*) {
    // Restoring the default also clears any refusal shown below the box.
    FHotkey = DefaultHotkey();
    Show(FHotkey);
    FStatus->SetCaption("");
  };
  FStatus = NewLabel(Owner, FPage, 14, 78, 341, 17, "在上面的框中按下新的组合键");
  auto* line = NewLabel(Owner, FPage, 14, 104, 341, 2, "");
  line->SetLbStyle(Lt_HSplit);
  FWay = NewLabel(Owner, FPage, 14, 112, 341, 17, "");
  FToggleHint = NewLabel(Owner, FPage, 14, 134, 341, 17, "");
  // Until the backend reports, a Wayland session is shown as needing lantu --toggle, and any other
  // session as the X11 grab.
  ShowWay(WaylandSession() ? THotkeyWay::ToggleCommand : THotkeyWay::X11Grab);
  Show(FHotkey);
}

void THotkeyPage::Show(const TLtHotkey& Hotkey) {
  FKeyBox->SetText(HotkeyText(Hotkey));
}

void THotkeyPage::KeyPressed(int Key, unsigned Modifiers) {
  const bool modifierKey = Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU ||
                           Key == VK_LWIN || Key == VK_RWIN || Key == VK_LSHIFT ||
                           Key == VK_RSHIFT || Key == VK_LCONTROL || Key == VK_RCONTROL ||
                           Key == VK_LMENU || Key == VK_RMENU;
  // A modifier key on its own becomes Key 0, which HotkeyProblem refuses with the request for
  // another key. Holding Ctrl alone therefore shows that message and leaves FHotkey unchanged.
  const TLtHotkey pressed{modifierKey ? 0 : Key, Modifiers};
  const std::string problem = HotkeyProblem(pressed);
  if (problem.empty()) {
    FHotkey = pressed;
    Show(FHotkey);
    FStatus->SetCaption("");
    return;
  }
  FStatus->SetCaption(problem);
  // On refusal the box shows the last accepted combination again.
  Show(FHotkey);
}

void THotkeyPage::ShowRegistration(ILtBackend::LtHotkeyResult Result) {
  switch (Result) {
    case ILtBackend::LtHotkeyResult::Registered:
      // A successful registration leaves the status text as it is.
      break;
    case ILtBackend::LtHotkeyResult::Taken:
      FStatus->SetCaption(HotkeyText(FHotkey) + " 已被其他程序占用，请按下另一个组合键");
      break;
    case ILtBackend::LtHotkeyResult::Unsupported:
      FStatus->SetCaption("这个桌面不提供全局快捷键，请用 lantu --toggle");
      break;
  }
}

void THotkeyPage::ShowWay(THotkeyWay Way, const std::string& DesktopTrigger) {
  FShownWay = Way;
  switch (Way) {
    case THotkeyWay::X11Grab:
      FWay->SetCaption("X11 会话：在桌面任何地方按下快捷键都有效");
      FToggleHint->SetCaption("也可在桌面的键盘设置中把 lantu --toggle 绑定到快捷键");
      break;
    case THotkeyWay::Portal:
      FWay->SetCaption("Wayland 会话：由桌面的快捷键服务提供，任何地方都有效");
      FToggleHint->SetCaption(DesktopTrigger.empty() ? "实际按键以桌面的快捷键设置为准"
                                                     : "桌面为它设定的按键：" + DesktopTrigger);
      break;
    case THotkeyWay::ToggleCommand:
      // ToggleCommand also covers non-Wayland desktops that offer no global shortcut, hence the
      // session check in the wording.
      FWay->SetCaption(WaylandSession() ? "Wayland 会话：快捷键只在本程序窗口有焦点时有效"
                                        : "这个桌面不提供全局快捷键");
      FToggleHint->SetCaption("请在桌面的键盘设置中把命令 lantu --toggle 绑定到快捷键");
      break;
  }
}
