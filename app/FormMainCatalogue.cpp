// The catalogue part of the main window: building either presentation,
// drawing the tree's rows, toggling groups, search and launching.
#include <sys/stat.h>
#include <unistd.h>

#include "app/CatalogueDrawing.h"
#include "app/FormMain.h"
#include "app/ToolIcons.h"
#include "app/ToolLauncher.h"
#include "catalogue/LtXmlDoc.h"
#include "controls/LtEdits.h"
#include "controls/LtOutLookBar.h"
#include "frame/LtMsgDlgs.h"
#include "platform/base/SysUtils.h"
#include "platform/os/FileIcons.h"
#include "skin/LtPngImage.h"
#include "views/LtListView.h"
#include "views/LtTreeView.h"

namespace {

// Where either presentation sits in the form.
const TRect kCatalogueBounds{6, 92, 6 + 233, 92 + 407};

// Gives either presentation the same area, 233 by 407 pixels at (6, 92). It is anchored on all
// four sides, so it stretches with the form in both directions.
void PlaceCatalogue(TControl* Control) {
  Control->SetBounds(kCatalogueBounds.Left, kCatalogueBounds.Top, kCatalogueBounds.Width(),
                     kCatalogueBounds.Height());
  Control->SetAnchors({akLeft, akTop, akRight, akBottom});
}

// True only for a non-empty path that stat can read and that names a directory. A missing path or
// a failed stat counts as not a directory.
bool IsDirectory(const std::string& Path) {
  struct stat st {};
  return !Path.empty() && ::stat(Path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Returns the first list view among the page's child controls, or nullptr when there is none.
// BuildCatalogue gives each page exactly one.
TLtListView* PageList(TLtOutLookPage* Page) {
  for (int i = 0; i < Page->ControlCount(); ++i)
    if (auto* list = dynamic_cast<TLtListView*>(Page->Controls(i))) return list;
  return nullptr;
}

}  // namespace

// The list itself survives. Tree node data are indexes into it, so it must be emptied before the
// tree is refilled.
void TForm1::ClearWorkItems() {
  if (FWorkItems) FWorkItems->Clear();
}

// Tears down everything that exists only for the tree presentation. The pointers are reset, so
// BuildCatalogue and the drawing and search code see the tree as absent.
void TForm1::FreeTree() {
  delete FTreeView;
  FTreeView = nullptr;
  delete FWorkItems;
  FWorkItems = nullptr;
  FExpandImage.reset();
}

void TForm1::BuildCatalogue(TLtXmlDocument* Document) {
  // Paths may name programs installed since the last build.
  LtFileIcons().Forget();
  // A null document builds an empty presentation: groups stays 0 and neither loop touches root.
  TLtXmlElement* root = Document ? Document->Root() : nullptr;
  LendToolIcons(root, LtFileIcons(), LtCurrentAppPlaces());
  const int groups = root ? root->ElementCount() : 0;

  // In the tree presentation, any bar is deleted. An existing tree is cleared and refilled in
  // place; otherwise it is made once, with its handlers, row heights, glyph and work-item list.
  if (FUseTreeStyle) {
    delete FOutLookBar;
    FOutLookBar = nullptr;
    if (FTreeView) {
      FTreeView->Clear(false);
    } else {
      FExpandImage = std::make_unique<TLtPngImage>();
      FExpandImage->LoadFromResourceName("Expand");
      FTreeView = new TLtTreeView(this);
      FTreeView->SetParent(this);
      PlaceCatalogue(FTreeView);
      // Rows are 23 pixels high, and the selected row is 46.
      FTreeView->SetItemHeight(23);
      FTreeView->SetSelectHeight(46);
      FTreeView->OnDblClick = [this](TObject* S, TLtTreeNode* Item) { TreeDblClick(S, Item); };
      FTreeView->OnDrawNode = [this](TObject* S, TBitmap* B, TLtTreeNode* Item, const TRect& R,
                                     bool Sel, bool& D) { DrawTreeNode(S, B, Item, R, Sel, D); };
      FTreeView->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int X, int Y) {
        TreeMouseDown(S, B, Sh, X, Y);
      };
      FTreeView->OnKeyDown = [this](TObject* S, WORD& K, TShiftState Sh) {
        CatalogueKeyDown(S, K, Sh);
      };
      // Each tool node's Data is the index AddObject returns, counted across all groups. With two
      // tools in the first group and three in the second, the second group's last tool gets Data
      // 4.
      FWorkItems = new TStringList(true);
      FTreeView->SetFrameVisible(true);
    }
    // Rows are laid out once for the whole catalogue, not once per node added.
    FTreeView->BeginUpdate();
    ClearWorkItems();
    // Each tool node is marked valid or not from its file name. TreeDblClick refuses an invalid
    // one with a warning, and DrawToolRow is told of it.
    TToolValidity valid;
    for (int g = 0; g < groups; ++g) {
      TLtXmlElement* group = root->Elements(g);
      TLtTreeNode* groupNode = FTreeView->Items()->AddChild(nullptr, GroupTitle(group));
      for (int t = 0; t < group->ElementCount(); ++t) {
        auto* work = new TWorkItem(ReadToolRecord(group->Elements(t)));
        TLtTreeNode* node = FTreeView->Items()->AddChild(groupNode, work->Title);
        node->SetData(FWorkItems->AddObject(work->FileName, work));
        node->SetValid(valid(work->FileName));
      }
    }
    FTreeView->EndUpdate(true, true);
    // The hook runs after every build, in either presentation.
    if (OnCatalogueBuilt) OnCatalogueBuilt();
    return;
  }

  // In the bar presentation, the tree and its work items are freed, the bar is made once, and its
  // old pages are deleted from the last back. Then one page with one list is added per group.
  if (FTreeView) FreeTree();
  if (!FOutLookBar) {
    FOutLookBar = new TLtOutLookBar(this);
    FOutLookBar->SetParent(this);
    PlaceCatalogue(FOutLookBar);
    FOutLookBar->SetFrameVisible(true);
  }
  // The titles are arranged once for the whole catalogue, not once per page
  // added or removed.
  FOutLookBar->BeginUpdate();
  while (FOutLookBar->PageCount() > 0) delete FOutLookBar->Pages(FOutLookBar->PageCount() - 1);
  for (int g = 0; g < groups; ++g) {
    TLtXmlElement* group = root->Elements(g);
    auto* page = new TLtOutLookPage(this);
    page->SetOutLookBar(FOutLookBar);
    page->SetCaption(GroupTitle(group));
    auto* list = new TLtListView(this);
    list->SetParent(page);
    list->SetAlign(alClient);
    list->OnDblClick = [this](TObject* S, int Index) { ListViewDblClick(S, Index); };
    // The bar keeps no work items. An item's caption is the tool's title and its Texts hold the
    // record, which RunListItem turns back with ToolFromTexts. Search and CatalogueEntries take
    // the first text as the program path.
    list->OnDrawItem = DrawCatalogueListItem;
    list->OnKeyDown = [this](TObject* S, WORD& K, TShiftState Sh) { CatalogueKeyDown(S, K, Sh); };
    // Its scroll bar is placed once the list is full, not after every item.
    list->DisableAlign();
    for (int t = 0; t < group->ElementCount(); ++t) {
      const TToolRecord tool = ReadToolRecord(group->Elements(t));
      TLtListItem* item = list->ListItems()->Add();
      item->SetCaption(tool.Title);
      ToolToTexts(tool, item->Texts());
    }
    list->EnableAlign();
  }
  FOutLookBar->EndUpdate();
  if (OnCatalogueBuilt) OnCatalogueBuilt();
}

void TForm1::DrawTreeNode(TObject*, TBitmap* Buffer, TLtTreeNode* Item, const TRect& ItemRect,
                          bool IsItemSelected, bool& DefaultDraw) {
  // Default drawing is off for every node, even when a missing node or buffer leaves the row
  // blank.
  DefaultDraw = false;
  if (!Item || !Buffer) return;
  TCanvas* canvas = Buffer->Canvas();
  // Level 0 rows are groups, drawn with the expand glyph. Deeper rows are tools, whose path comes
  // from the work item at the node's Data index, or is empty when there is no list.
  if (Item->Level() == 0) {
    DrawGroupRow(canvas, ItemRect, Item->Text(), Item->Expanded(), Item->Hot(), FExpandImage.get());
    return;
  }
  const std::string path = FWorkItems ? FWorkItems->Strings(Item->Data()) : std::string();
  DrawToolRow(canvas, ItemRect, Item->Text(), path, IsItemSelected, Item->Hot(), Item->Valid());
}

// A left press on a group row toggles it open or shut. Presses on tool rows or with other buttons
// do nothing here.
void TForm1::TreeMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  if (Button != mbLeft || !FTreeView) return;
  TLtTreeNode* node = FTreeView->GetNodeAt(TPoint{X, Y});
  if (node && node->Level() == 0) node->SetExpanded(!node->Expanded());
}

void TForm1::TreeDblClick(TObject*, TLtTreeNode* Item) {
  // Only a tool row (level 1) starts anything, so a group row or a null selection from Enter is
  // ignored.
  if (!Item || Item->Level() != 1 || !FWorkItems) return;
  if (!Item->Valid()) {
    SkinMessageBox("该文件不存在，执行命令无效", "消息", mtWarning, {mbOK});
    return;
  }
  auto* work = dynamic_cast<TWorkItem*>(FWorkItems->Objects(Item->Data()));
  if (!work) return;
  // A set working directory that exists becomes the process's current directory. One that does not
  // exist only raises a warning, and the tool is still run.
  if (!work->WorkDir.empty()) {
    if (IsDirectory(work->WorkDir))
      (void)::chdir(work->WorkDir.c_str());
    else
      SkinMessageBox("指定的工作目录无效", "消息", mtWarning, {mbOK});
  }
  RunTool(work->FileName, work->WorkDir, work->Paramstr);
}

void TForm1::ListViewDblClick(TObject* Sender, int ItemIndex) {
  // -1 means the double-click hit no item. The tool started is the list's current selection.
  if (ItemIndex == -1) return;
  auto* list = dynamic_cast<TLtListView*>(Sender);
  if (TLtListItem* item = list ? list->Selected() : nullptr) RunListItem(item);
}

void TForm1::RunListItem(TLtListItem* Item) {
  const TToolRecord tool = ToolFromTexts(Item->Caption(), Item->Texts());
  RunTool(tool.FileName, tool.WorkDir, tool.Paramstr);
}

void TForm1::CatalogueKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
  // Only a bare Enter is handled; any other key, or Enter with a modifier, passes through
  // untouched. A handled Enter is zeroed even when nothing was selected.
  if (Key != VK_RETURN || !Shift.Empty()) return;
  if (Sender == FTreeView) {
    TreeDblClick(Sender, FTreeView->Selected());
  } else if (auto* list = dynamic_cast<TLtListView*>(Sender); list && list->Selected()) {
    ListViewDblClick(Sender, list->ItemIndex());
  }
  Key = 0;
}

void TForm1::ForEachTool(const std::function<void(const std::string& Group, TLtTreeNode* Node,
                                                  TLtListView* List, int Item)>& Visit) {
  // Only the presentation FUseTreeStyle names is walked. After SetUseTreeStyle, and before the
  // next BuildCatalogue, nothing is visited. Tree tools come with a node, a null list and index 0;
  // bar tools come with a null node, the list and the item index.
  if (FUseTreeStyle && FTreeView) {
    TLtTreeNodes* items = FTreeView->Items();
    for (int g = 0; g < items->Count(); ++g) {
      TLtTreeNode* group = items->GetItem(g);
      for (int t = 0; t < group->Count(); ++t) Visit(group->Text(), group->GetItem(t), nullptr, 0);
    }
  } else if (!FUseTreeStyle && FOutLookBar) {
    for (int p = 0; p < FOutLookBar->PageCount(); ++p) {
      TLtListView* list = PageList(FOutLookBar->Pages(p));
      if (!list) continue;
      for (int i = 0; i < list->ListItems()->Count(); ++i)
        Visit(FOutLookBar->Pages(p)->Caption(), nullptr, list, i);
    }
  }
}

void TForm1::LtSkinEdit1KeyDown(TObject*, WORD& Key, TShiftState) {
  // 13 is Enter. The box's text is trimmed, so a blank search makes SearchTool return false at
  // once.
  if (Key != 13) return;
  SearchTool(Trim(LtSkinEdit1->Text()));
}

// The first match in presentation order wins: the tree compares work items' file names, the bar
// compares each item's first text. The comparison is a case-sensitive substring, so "gimp" finds
// "/usr/bin/gimp".
bool TForm1::SearchTool(const std::string& Text) {
  if (Text.empty()) return false;
  if (FUseTreeStyle) return FTreeView && SearchTree(Text);
  return FOutLookBar && SearchBar(Text);
}

bool TForm1::SearchTree(const std::string& Text) {
  // On a hit, the tool's group is expanded and the node selected before the update closes. Every
  // path out ends the update.
  FTreeView->BeginUpdate();
  TLtTreeNodes* items = FTreeView->Items();
  for (int g = 0; g < items->Count(); ++g) {
    TLtTreeNode* group = items->GetItem(g);
    for (int t = 0; t < group->Count(); ++t) {
      TLtTreeNode* tool = group->GetItem(t);
      auto* work = dynamic_cast<TWorkItem*>(FWorkItems->Objects(tool->Data()));
      if (!work || work->FileName.find(Text) == std::string::npos) continue;
      group->SetExpanded(true);
      FTreeView->SelectNode(tool);
      FTreeView->EndUpdate(true, true);
      return true;
    }
  }
  FTreeView->EndUpdate(false, false);
  return false;
}

// The first page holding a match becomes the active page, with the item selected. Items with no
// texts are skipped.
bool TForm1::SearchBar(const std::string& Text) {
  for (int p = 0; p < FOutLookBar->PageCount(); ++p) {
    TLtListView* list = PageList(FOutLookBar->Pages(p));
    if (!list) continue;
    for (int i = 0; i < list->ListItems()->Count(); ++i) {
      TStringList* texts = list->ListItems()->GetItem(i)->Texts();
      if (texts->Count() == 0 || texts->Strings(0).find(Text) == std::string::npos) continue;
      FOutLookBar->SetActivePageIndex(p);
      list->SetItemIndex(i);
      return true;
    }
  }
  return false;
}
