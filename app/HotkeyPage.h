#pragma once
// The settings dialog's third page, "快捷键": the global hotkey of the quick-launch box, set by
// pressing the keys in a box on the page, and which way of opening the box this session uses
// (the X11 grab, the desktop's shortcut portal, or a desktop shortcut running `lantu --toggle`).
#include <string>

#include "app/Hotkey.h"

class TComponent;
class TLtLabel;
class TLtNoteBook;
class TLtNoteBookList;
class TLtSkinEdit;
class TLtSpeedButton;

class THotkeyPage {
 public:
  // Adds the page (a new notebook after the existing ones) to List; the controls belong to Owner.
  THotkeyPage(TComponent* Owner, TLtNoteBookList* List, const TLtHotkey& Current);

  // The combination the user pressed last, or the one of before when none was usable.
  TLtHotkey Hotkey() const { return FHotkey; }
  // A key pressed while the key box has the focus: modifiers alone show what is held so far,
  // anything else sets the hotkey when it can serve and says why when it cannot.
  void KeyPressed(int Key, unsigned Modifiers);

  // What became of the current hotkey when the launcher took it, shown until a key is pressed.
  void ShowRegistration(ILtBackend::LtHotkeyResult Result);
  // Which way the hotkey reaches the program, and what to do when no way does; DesktopTrigger
  // is the key as the desktop's portal describes it.
  void ShowWay(THotkeyWay Way, const std::string& DesktopTrigger = {});
  THotkeyWay ShownWay() const { return FShownWay; }

  TLtNoteBook* Page() const { return FPage; }
  TLtSkinEdit* KeyBox() const { return FKeyBox; }
  TLtLabel* StatusLabel() const { return FStatus; }
  TLtLabel* WayLabel() const { return FWay; }
  TLtLabel* ToggleHintLabel() const { return FToggleHint; }

 private:
  void Show(const TLtHotkey& Hotkey);

  TLtHotkey FHotkey;
  THotkeyWay FShownWay = THotkeyWay::X11Grab;
  TLtNoteBook* FPage = nullptr;
  TLtSkinEdit* FKeyBox = nullptr;
  TLtSpeedButton* FDefaultButton = nullptr;
  TLtLabel* FStatus = nullptr;
  TLtLabel* FWay = nullptr;
  TLtLabel* FToggleHint = nullptr;
};
