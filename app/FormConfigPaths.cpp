// The path page of the settings dialog: groups, their tools, and the edits
// that change them. Every edit changes the lists and the dialog's document
// together; nothing reaches the disk before OK.
#include <algorithm>

#include "app/FileChooser.h"
#include "app/FormConfig.h"
#include "app/ImportApps.h"
#include "app/InputTool.h"
#include "app/SkinnedForm.h"
#include "app/ToolDrop.h"
#include "controls/LtEdits.h"
#include "controls/LtNoteBook.h"
#include "controls/LtWindowLessControl.h"
#include "frame/LtMsgDlgs.h"
#include "platform/os/FileIcons.h"
#include "skin/LtPngImage.h"

namespace {

// Both catalogue lists share the top at 34 and the height of 172; the left position picks the
// width, so X 10 gives the 136-pixel group list and any other X the 183-pixel tool list.
TLtListView* NewCatalogueList(TComponent* Owner, TWinControl* Parent, int X) {
  auto* l = new TLtListView(Owner);
  l->SetParent(Parent);
  l->SetBounds(X, 34, X == 10 ? 136 : 183, 172);
  l->SetItemHeight(20);
  l->SetColumnVisible(false);
  l->SetShowFrame(true);
  l->SetFrameColor(clBlack);
  l->SetSelectedColorEnd(clBlack);
  l->SelectFont()->SetName("Tahoma");
  l->ColumnFont()->SetName("Tahoma");
  return l;
}

// Edits start at x 56, just right of the 50-wide captions placed at x 5, and are 20 pixels high.
TLtSkinEdit* NewEdit(TComponent* Owner, TWinControl* Parent, int Y, int Width) {
  auto* e = new TLtSkinEdit(Owner);
  e->SetParent(Parent);
  e->SetBounds(56, Y, Width, 20);
  UseSongFont(e->Font());
  return e;
}

void SetGlyph(TLtSpeedButton* Button, const char* Resource) {
  Button->SetFlat(true);
  TLtPngImage glyph;
  glyph.LoadFromResourceName(Resource);
  Button->Glphy()->SetGraphic(&glyph);
}

// The Data of each row holds the XML element the row shows: a group element in ListGroup, a tool
// element in ToolList. No row gives null.
TLtXmlElement* ElementOf(TLtListItem* Item) {
  return Item ? static_cast<TLtXmlElement*>(Item->Data()) : nullptr;
}

// The selected row, -1 when none is (an index left over from removed rows counts as none).
int SelectedIndex(TLtListView* List) {
  // Checks Selected() rather than trusting ItemIndex alone.
  return List->Selected() ? List->ItemIndex() : -1;
}

// The caption a tool gets from the title edit: the title, or the file-name part of its path.
std::string TitleOr(const std::string& Title, const std::string& Path) {
  return Title.empty() ? ExtractFileName(Path) : Title;
}

}  // namespace

// The defaults for OnBrowseFile and OnAskName are set at the end, so a caller can replace them
// after the page is built.
void TForm5::BuildPathPage() {
  TLtNoteBook* page = LtNoteBook2;
  NewLabel(this, page, 10, 11, 100, 17, "工具组");
  NewLabel(this, page, 159, 11, 100, 17, "工具列表");
  ListGroup = NewCatalogueList(this, page, 10);
  ToolList = NewCatalogueList(this, page, 159);
  ListGroup->OnChange = [this](TObject* S, int I) { ListGroupChange(S, I); };
  ToolList->OnChange = [this](TObject* S, int I) { ToolListChange(S, I); };
  // Files dropped on the tool list are handed to DropOnToolList together with the dialog.
  new TLtFileDropTarget(this, ToolList,
                        [this](const TLtDropFiles& D) { DropOnToolList(*this, D); });

  LtSpeedButton1 = NewButton(this, page, 347, 137, 26, 25, "");
  LtSpeedButton2 = NewButton(this, page, 347, 164, 26, 25, "");
  SetGlyph(LtSpeedButton1, "GlyphUp");
  SetGlyph(LtSpeedButton2, "GlyphDown");
  LtSpeedButton1->OnClick = [this](TObject* S) { LtSpeedButton1Click(S); };
  LtSpeedButton2->OnClick = [this](TObject* S) { LtSpeedButton2Click(S); };

  // Each caption is right-justified in x 5 to 55 and one pixel lower than its edit, so its text
  // ends next to the edit at x 56.
  auto caption = [&](int Y, const char* Text) {
    NewLabel(this, page, 5, Y, 50, 17, Text)->SetAlignment(taRightJustify);
  };
  caption(213, "标题");
  LtSkinEdit4 = NewEdit(this, page, 212, 256);
  caption(237, "路径");
  LtSkinEdit1 = NewEdit(this, page, 236, 256);
  LtSpeedButton3 = NewButton(this, page, 315, 235, 27, 21, "...");
  LtSpeedButton3->OnClick = [this](TObject* S) { LtSpeedButton3Click(S); };
  caption(261, "工作目录");
  LtSkinEdit2 = NewEdit(this, page, 260, 256);
  LtSpeedButton4 = NewButton(this, page, 315, 259, 27, 21, "...");
  caption(285, "运行参数");
  // The parameter edit has no "..." button beside it, so it is 286 wide; the other edits are 256
  // wide (56 + 256 = 312), leaving room for the 27-wide buttons at x 315.
  LtSkinEdit3 = NewEdit(this, page, 284, 286);
  NewLabel(this, page, 5, 311, 337, 2, "")->SetLbStyle(Lt_HSplit);

  BtnReplace = NewButton(this, page, 10, 319, 55, 21, "替换");
  BtnAdd = NewButton(this, page, 92, 319, 55, 21, "添加");
  BtnDelete = NewButton(this, page, 175, 319, 55, 21, "删除");
  BtnDeleteInvalidate = NewButton(this, page, 248, 319, 91, 21, "删除无效路径");
  // Replace and Delete stay disabled until ToolListChange sees a selected tool row.
  BtnReplace->SetEnabled(false);
  BtnDelete->SetEnabled(false);
  BtnReplace->OnClick = [this](TObject* S) { BtnReplaceClick(S); };
  BtnAdd->OnClick = [this](TObject* S) { BtnAddClick(S); };
  BtnDelete->OnClick = [this](TObject* S) { BtnDeleteClick(S); };
  BtnDeleteInvalidate->OnClick = [this](TObject* S) { BtnDeleteInvalidateClick(S); };
  BtnImport = NewButton(this, page, 282, 8, 60, 21, "导入应用");
  BtnImport->OnClick = [this](TObject* S) { BtnImportClick(S); };

  OnBrowseFile = [](TForm* Owner, const std::string& Current) {
    return ChooseFile(Owner, Current);
  };
  OnAskName = [](TForm* Owner, std::string& Name) { return AskGroupName(Owner, Name); };
}

void TForm5::SetToolDrawHandler(TDrawListItemEvent Handler) {
  ToolList->OnDrawItem = std::move(Handler);
}

TLtXmlElement* TForm5::SelectedGroupElement() const {
  return ElementOf(ListGroup->Selected());
}

// Builds one row per child of the root, in document order, so a row's index matches its element's
// index under the root.
void TForm5::LoadGroups() {
  ListGroup->ListItems()->Clear();
  TLtXmlElement* root = FConfigXml->Root();
  for (int i = 0; i < root->ElementCount(); ++i) {
    TLtXmlElement* group = root->Elements(i);
    TLtListItem* item = ListGroup->ListItems()->Add();
    item->SetCaption(GroupTitle(group));
    item->SetData(group);
  }
  // Brings the tool list and the buttons in line with whatever SelectedIndex now reports.
  ListGroupChange(ListGroup, SelectedIndex(ListGroup));
}

// Group-dependent buttons are enabled only when a group row is selected. Each tool row keeps path,
// working directory and parameters in Texts 0, 1 and 2, which every other method here reads by
// index.
void TForm5::ListGroupChange(TObject*, int ItemIndex) {
  ToolList->ListItems()->Clear();
  ToolList->Invalidate();
  const bool group = ItemIndex != -1;
  BtnAdd->SetEnabled(group);
  BtnDeleteInvalidate->SetEnabled(group);
  // Runs while the tool list is empty, so Replace and Delete are disabled; the edits keep their
  // last text because ToolListChange returns early on -1.
  ToolListChange(ToolList, SelectedIndex(ToolList));
  TLtXmlElement* element = group ? ElementOf(ListGroup->ListItems()->GetItem(ItemIndex)) : nullptr;
  if (!element) return;
  for (int i = 0; i < element->ElementCount(); ++i) {
    TLtXmlElement* tool = element->Elements(i);
    TLtListItem* item = ToolList->ListItems()->Add();
    item->SetCaption(ConfigToolTitle(tool));
    TStringList* texts = item->Texts();
    texts->Clear();
    texts->Add(ConfigToolPath(tool));
    texts->Add(ToolWorkDir(tool));
    texts->Add(ToolParamstr(tool));
    item->SetData(tool);
  }
}

// Missing Texts entries give empty edits, e.g. a row with only a path clears the working-directory
// and parameter edits.
void TForm5::ToolListChange(TObject*, int ItemIndex) {
  const bool tool = ItemIndex != -1;
  BtnReplace->SetEnabled(tool);
  BtnDelete->SetEnabled(tool);
  TLtListItem* item = tool ? ToolList->ListItems()->GetItem(ItemIndex) : nullptr;
  if (!item) return;
  TStringList* texts = item->Texts();
  LtSkinEdit1->SetText(texts->Count() > 0 ? texts->Strings(0) : std::string());
  LtSkinEdit2->SetText(texts->Count() > 1 ? texts->Strings(1) : std::string());
  LtSkinEdit3->SetText(texts->Count() > 2 ? texts->Strings(2) : std::string());
  LtSkinEdit4->SetText(item->Caption());
}

// The title is trimmed first; when it is empty the caption is the file-name part of Path, e.g.
// "C:\Tools\calc.exe" becomes "calc.exe". The Texts are rebuilt in the 0/1/2 order the list relies
// on.
void TForm5::FillToolItem(TLtListItem* Item, const std::string& Path) {
  const std::string title = TitleOr(Trim(LtSkinEdit4->Text()), Path);
  Item->SetCaption(title);
  TStringList* texts = Item->Texts();
  texts->Clear();
  texts->Add(Path);
  texts->Add(Trim(LtSkinEdit2->Text()));
  texts->Add(Trim(LtSkinEdit3->Text()));
}

// Paths are compared without regard to case; a path already in the group only selects its row and
// adds nothing.
void TForm5::BtnAddClick(TObject*) {
  TLtXmlElement* group = SelectedGroupElement();
  if (!group) return;
  const std::string path = Trim(LtSkinEdit1->Text());
  TLtListItems* items = ToolList->ListItems();
  for (int i = 0; i < items->Count(); ++i) {
    TStringList* texts = items->GetItem(i)->Texts();
    if (texts->Count() > 0 && SameText(texts->Strings(0), path)) {
      ToolList->SetItemIndex(i);
      return;
    }
  }
  TLtListItem* item = items->Add();
  FillToolItem(item, path);
  TStringList* texts = item->Texts();
  // Texts 1 and 2 exist because FillToolItem just wrote all three entries.
  item->SetData(AddTool(group, item->Caption(), path, texts->Strings(1), texts->Strings(2)));
  ToolList->SetItemIndex(items->Count() - 1);
}

// ImportApplications receives -1 when no group is selected. A negative result leaves both lists as
// they are.
void TForm5::BtnImportClick(TObject*) {
  // Into the dialog's document, like every other edit here: saved with OK.
  const int group = ImportApplications(this, FConfigXml->Root(), SelectedIndex(ListGroup),
                                       LtCurrentAppPlaces(), LtFileIcons());
  if (group < 0) return;
  LoadGroups();  // the catalogue may have had no group before
  ListGroup->SetItemIndex(group);
  // Refills the tool list so the imported group's tools show.
  ListGroupChange(ListGroup, group);
}

// Needs both a non-empty trimmed path and a selected row; otherwise nothing changes. The row is
// rewritten first, and the element's attributes then copy the row's caption and texts.
void TForm5::BtnReplaceClick(TObject*) {
  const std::string path = Trim(LtSkinEdit1->Text());
  TLtListItem* item = ToolList->Selected();
  if (path.empty() || !item) return;
  FillToolItem(item, path);
  ToolList->InvalidateItem(item->Index());
  if (TLtXmlElement* tool = ElementOf(item)) {
    TStringList* texts = item->Texts();
    // The icon of the application a tool was made from belongs to that program only.
    if (ToolPath(tool) != path) tool->AttributeDelete("Icon");
    tool->WriteAttributeString("Caption", item->Caption());
    tool->WriteAttributeString("FileName", path);
    tool->WriteAttributeString("WorkDir", texts->Strings(1));
    tool->WriteAttributeString("Paramstr", texts->Strings(2));
  }
}

namespace {
// Removes a tool from the document and from the list.
void DeleteToolItem(TLtListItem* Item) {
  // The element is reached through the row's Data, so it must be removed before the row is
  // deleted.
  if (TLtXmlElement* tool = ElementOf(Item)) {
    if (TLtXmlElement* group = tool->Parent()) group->ElementDelete(group->IndexOf(tool));
  }
  Item->Delete();
}
}  // namespace

// After the row is gone, ToolListChange updates the buttons for whatever row is selected now.
void TForm5::BtnDeleteClick(TObject*) {
  TLtListItem* item = ToolList->Selected();
  if (!item) return;
  DeleteToolItem(item);
  ToolListChange(ToolList, SelectedIndex(ToolList));
  ToolList->Invalidate();
}

void TForm5::BtnDeleteInvalidateClick(TObject*) {
  TLtListItems* items = ToolList->ListItems();
  // i advances only when a row stays, because a deletion moves the next row into slot i. For rows
  // A (missing), B (present) and C (missing): A goes, B moves to 0 and i becomes 1, then C goes
  // and the loop ends. A row without a path counts as missing.
  for (int i = 0; i < items->Count();) {
    TLtListItem* item = items->GetItem(i);
    TStringList* texts = item->Texts();
    if (!FileExists(texts->Count() > 0 ? texts->Strings(0) : std::string()))
      DeleteToolItem(item);
    else
      ++i;
  }
  ToolListChange(ToolList, SelectedIndex(ToolList));
  ToolList->Invalidate();
}

// Without a group or a selection, or when the target row is out of range (for example Delta -1 on
// row 0 gives j = -1), nothing moves. Swapping the two elements and then the captions, texts and
// Data of the two rows keeps each row's Data pointing at the element with the same index.
void TForm5::MoveTool(int Delta) {
  TLtXmlElement* group = SelectedGroupElement();
  TLtListItems* items = ToolList->ListItems();
  const int i = ToolList->ItemIndex(), j = i + Delta;
  if (!group || i < 0 || j < 0 || j >= items->Count()) return;
  group->ExchangeElements(i, j);
  TLtListItem* a = items->GetItem(i);
  TLtListItem* b = items->GetItem(j);
  const std::string caption = a->Caption();
  a->SetCaption(b->Caption());
  b->SetCaption(caption);
  // A copy is needed because the next Assign overwrites a's texts.
  TStringList textsA;
  textsA.Assign(a->Texts());
  a->Texts()->Assign(b->Texts());
  b->Texts()->Assign(&textsA);
  void* data = a->Data();
  a->SetData(b->Data());
  b->SetData(data);
  ToolList->SetItemIndex(j);
  ToolList->InvalidateListRect();
}

void TForm5::LtSpeedButton1Click(TObject*) {
  MoveTool(-1);
}

void TForm5::LtSpeedButton2Click(TObject*) {
  MoveTool(1);
}

// A chosen file sets the working directory to its folder and clears the parameters. The title is
// filled only when it is blank after trimming.
void TForm5::LtSpeedButton3Click(TObject*) {
  if (!OnBrowseFile) return;
  const std::string file = OnBrowseFile(this, LtSkinEdit1->Text());
  if (file.empty()) return;
  LtSkinEdit1->SetText(file);
  LtSkinEdit2->SetText(ExtractFilePath(file));
  LtSkinEdit3->SetText("");
  if (Trim(LtSkinEdit4->Text()).empty()) LtSkinEdit4->SetText(ExtractFileName(file));
}

namespace {
// Captions are compared without regard to case.
bool GroupNameTaken(TLtListView* Groups, const std::string& Name) {
  TLtListItems* items = Groups->ListItems();
  for (int i = 0; i < items->Count(); ++i)
    if (SameText(items->GetItem(i)->Caption(), Name)) return true;
  return false;
}
}  // namespace

// An empty name or one already taken is dropped silently. The new row goes at the end and is not
// selected.
void TForm5::LtSpeedButton5Click(TObject*) {
  std::string name;
  if (!OnAskName || !OnAskName(this, name)) return;
  name = Trim(name);
  if (name.empty() || GroupNameTaken(ListGroup, name)) return;
  TLtListItem* item = ListGroup->ListItems()->Add();
  item->SetCaption(name);
  item->SetData(AddGroup(FConfigXml->Root(), name));
  ListGroup->Invalidate();
}

// Every row is checked, the selected one included, so a name that equals the current caption apart
// from case also gets the message.
void TForm5::LtSpeedButton6Click(TObject*) {
  TLtListItem* item = ListGroup->Selected();
  if (!item) return;
  std::string name;
  if (!OnAskName || !OnAskName(this, name)) return;
  name = Trim(name);
  if (name.empty()) return;
  if (GroupNameTaken(ListGroup, name)) {
    SkinMessageBox("您添加的组项已经存在！", "错误", mtError, {mbOK});
    return;
  }
  item->SetCaption(name);
  if (TLtXmlElement* group = ElementOf(item)) group->WriteAttributeString("Caption", name);
  ListGroup->InvalidateItem(item->Index());
}

// Removing the group element from the root also takes its tool elements. ListGroupChange then
// shows the tools of whatever row is selected afterwards.
void TForm5::LtSpeedButton7Click(TObject*) {
  TLtListItem* item = ListGroup->Selected();
  if (!item) return;
  if (TLtXmlElement* group = ElementOf(item)) {
    TLtXmlElement* root = FConfigXml->Root();
    root->ElementDelete(root->IndexOf(group));
  }
  item->Delete();
  ListGroup->Invalidate();
  ListGroupChange(ListGroup, SelectedIndex(ListGroup));
}
