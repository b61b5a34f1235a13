// The main window's side of keyboard-first launching: the global hotkey, the quick-launch box
// with its launch history, and the catalogue the box searches.
#include <cstdlib>

#include "app/FormMain.h"
#include "app/GlobalHotkey.h"
#include "app/HotkeyConflictFile.h"
#include "app/LaunchHistoryFile.h"
#include "app/QuickLaunch.h"
#include "frame/LtMsgDlgs.h"
#include "views/LtListView.h"
#include "views/LtTreeView.h"

// Entries come in ForEachTool's order, so an index into this vector is what StartCatalogueTool
// counts. A list item without texts gets an empty path.
std::vector<TLtSearchEntry> TForm1::CatalogueEntries() {
  std::vector<TLtSearchEntry> entries;
  ForEachTool([&](const std::string& Group, TLtTreeNode* Node, TLtListView* List, int Item) {
    if (Node) {
      entries.push_back({Node->Text(), FWorkItems->Strings(Node->Data()), Group});
    } else {
      TLtListItem* item = List->ListItems()->GetItem(Item);
      TStringList* texts = item->Texts();
      entries.push_back({item->Caption(), texts->Count() ? texts->Strings(0) : "", Group});
    }
  });
  return entries;
}

// Walks to the Index-th tool again and starts it only if its title and path still equal Tool's, so
// a shifted or rebuilt catalogue starts nothing. A tree tool goes through TreeDblClick, which
// keeps its validity and working-directory checks.
void TForm1::StartCatalogueTool(size_t Index, const TLtSearchEntry& Tool) {
  size_t at = 0;
  TLtTreeNode* node = nullptr;
  TLtListItem* item = nullptr;
  std::string path;
  ForEachTool([&](const std::string&, TLtTreeNode* Node, TLtListView* List, int Item) {
    if (at++ != Index) return;
    node = Node;
    item = List ? List->ListItems()->GetItem(Item) : nullptr;
  });
  if (node) {
    if (node->Text() == Tool.Title && FWorkItems->Strings(node->Data()) == Tool.Path)
      TreeDblClick(FTreeView, node);
  } else if (item && item->Caption() == Tool.Title && item->Texts()->Count() &&
             item->Texts()->Strings(0) == Tool.Path) {
    RunListItem(item);
  }
}

// The box and the launch history are made once and live as long as the form. The history is loaded
// from the state folder on first use. The box fetches a fresh catalogue through OnListTools each
// time it asks.
TQuickLaunchForm* TForm1::QuickLaunch() {
  if (!FQuickLaunch) {
    if (!FLaunchHistory) {
      FLaunchHistory = std::make_unique<TLaunchHistoryFile>(StateDir() + LaunchHistoryFileName);
      FLaunchHistory->Load();
    }
    FQuickLaunch = new TQuickLaunchForm(this, FLaunchHistory.get());
    FQuickLaunch->OnListTools = [this] { return CatalogueEntries(); };
    FQuickLaunch->OnStartTool = [this](size_t Index, const TLtSearchEntry& Tool) {
      StartCatalogueTool(Index, Tool);
    };
  }
  return FQuickLaunch;
}

void TForm1::ToggleQuickLaunch() {
  QuickLaunch()->Toggle();
}

std::string TForm1::StateDir() const {
  return LocateStateDir(CurrentConfigPlaces(), FConfigFile);
}

// The key is recorded even when the grab fails. The conflict file is opened only on the first
// Taken result, and the combination is remembered before the message shows.
ILtBackend::LtHotkeyResult TForm1::SetHotkey(const TLtHotkey& Hotkey, bool Chose) {
  FHotkey = Hotkey;
  if (!FGlobalHotkey)
    FGlobalHotkey = std::make_unique<TGlobalHotkey>([this] { ToggleQuickLaunch(); });
  FHotkeyResult = FGlobalHotkey->Set(Hotkey);
  if (FHotkeyResult != ILtBackend::LtHotkeyResult::Taken) return FHotkeyResult;
  if (!FConflictsTold)
    FConflictsTold = std::make_unique<THotkeyConflictFile>(StateDir() + HotkeyConflictFileName);
  if (Chose || !FConflictsTold->Told(Hotkey)) {
    FConflictsTold->Remember(Hotkey);
    SkinMessageBox("快捷键 " + HotkeyText(Hotkey) +
                       " 已被其他程序占用，快速启动框无法用它打开。\r\n"
                       "请在“系统设置”的“快捷键”页换一个组合键。",
                   "消息", mtWarning, {mbOK});
  }
  return FHotkeyResult;
}

void TForm1::StartKeyboardLaunch(const TLtXmlElement* Root) {
  // Reads the hotkey from the catalogue and passes Chose as false, so a conflict the user was
  // already told about stays quiet.
  SetHotkey(ReadHotkey(Root));
}
