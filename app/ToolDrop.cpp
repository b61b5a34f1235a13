#include "app/ToolDrop.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <unordered_map>

#include "app/FormConfig.h"
#include "app/FormMain.h"
#include "app/ImportApps.h"
#include "catalogue/ToolsConfig.h"
#include "controls/LtOutLookBar.h"
#include "frame/LtMsgDlgs.h"
#include "platform/base/SysUtils.h"
#include "views/LtListView.h"
#include "views/LtTreeView.h"

namespace {

// The desktop's handler for documents and folders.
constexpr const char* kOpener = "xdg-open";
// Lines of a report before the rest is only counted.
constexpr size_t kReportLines = 8;

std::string SearchPath() {
  const char* path = std::getenv("PATH");
  return path ? path : "";
}

bool EndsWith(const std::string& S, std::string_view Tail) {
  return S.size() >= Tail.size() && S.compare(S.size() - Tail.size(), Tail.size(), Tail) == 0;
}

bool HasControlCharacters(const std::string& S) {
  for (unsigned char c : S)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

}  // namespace

bool MakeDroppedTool(const std::string& Path, const std::string& SearchPathValue,
                     TLtDesktopTool& Out, std::string& Error) {
  Out = {};
  // The catalogue holds text: a name that is not UTF-8, or one with a line break in it, could
  // not be written and read back as the same path.
  if (!IsValidUtf8(Path)) {
    Error = "文件名不是有效的 UTF-8 文本";
    return false;
  }
  if (HasControlCharacters(Path)) {
    Error = "文件名中含有换行或其他控制字符";
    return false;
  }
  std::string path = Path;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    Error = "文件不存在";
    return false;
  }
  if (S_ISREG(st.st_mode) && EndsWith(path, ".desktop")) {
    TLtDesktopEntry entry;
    if (!LtReadDesktopEntryFile(path, LtMessagesLocale(), entry, Error)) return false;
    Out = LtDesktopEntryTool(entry, SearchPathValue);
    return true;
  }
  Out.Caption = ExtractFileName(path);
  if (Out.Caption.empty()) Out.Caption = path;
  if (S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0) {
    Out.FileName = path;
    Out.WorkDir = ExtractFilePath(path);
    return true;
  }
  // A document or a folder: the desktop's handler opens it. The handler is named by its full
  // path, so that the tool is not marked missing and starts without a search of its own.
  Out.FileName = LtFindProgram(kOpener, SearchPathValue);
  if (Out.FileName.empty()) Out.FileName = std::string("/usr/bin/") + kOpener;
  Out.WorkDir = ExtractFilePath(path);
  // The launcher hands the parameters over as the whole argument vector, the program's own
  // name first.
  Out.Paramstr = LtQuoteParameters({Out.FileName, path});
  return true;
}

TDropOutcome AddDroppedTools(TLtXmlElement* Root, int Group, const std::vector<std::string>& Files,
                             const std::string& SearchPathValue) {
  TDropOutcome outcome;
  TLtXmlElement* group = Root ? Root->Elements(Group) : nullptr;
  if (group) outcome.Group = Group;
  // The group's tools by what makes two the same, built once: a drop of thousands of files must
  // not compare each one with every tool already there.
  std::unordered_map<std::string, int> known;
  for (int i = 0; group && i < group->ElementCount(); ++i) {
    const TLtXmlElement* old = group->Elements(i);
    known.emplace(SameToolKey(ToolPath(old), ToolParamstr(old)), i);
  }
  for (const std::string& file : Files) {
    TLtDesktopTool tool;
    std::string error;
    if (!Root || !MakeDroppedTool(file, SearchPathValue, tool, error)) {
      outcome.Errors.push_back(LtPrintableText(file) + "：" + error);
      continue;
    }
    if (!group) {
      group = AddGroup(Root, NewGroupCaption);
      outcome.Group = Root->ElementCount() - 1;
    }
    auto [at, added] = known.emplace(SameToolKey(tool.FileName, tool.Paramstr), 0);
    if (added) {
      AppendDesktopTool(group, tool);
      at->second = group->ElementCount() - 1;
      ++outcome.Added;
    }
    outcome.Select = at->second;
  }
  return outcome;
}

std::string DropReport(const std::vector<TLtUriRefusal>& Refused,
                       const std::vector<std::string>& Errors) {
  std::vector<std::string> lines;
  for (const TLtUriRefusal& r : Refused) lines.push_back(r.Uri + "：" + r.Reason);
  lines.insert(lines.end(), Errors.begin(), Errors.end());
  if (lines.empty()) return {};
  std::string text = "以下 " + std::to_string(lines.size()) + " 项未能加入：";
  for (size_t i = 0; i < lines.size() && i < kReportLines; ++i) text += "\r\n" + lines[i];
  if (lines.size() > kReportLines)
    text += "\r\n……另有 " + std::to_string(lines.size() - kReportLines) + " 项";
  return text;
}

namespace {

void Report(const TLtDropFiles& Drop, const TDropOutcome& Outcome) {
  const std::string text = DropReport(Drop.Refused, Outcome.Errors);
  if (!text.empty()) SkinMessageBox(text, "消息", mtWarning, {mbOK});
}

// The index of the top-level node Node, or of the group it belongs to.
int GroupIndexOf(TLtTreeView* Tree, TLtTreeNode* Node) {
  while (Node && Node->Parent()) Node = Node->Parent();
  TLtTreeNodes* items = Tree->Items();
  for (int g = 0; Node && g < items->Count(); ++g)
    if (items->GetItem(g) == Node) return g;
  return -1;
}

// The group a drop at Screen goes to in the main window: the one under the point, else the
// selected (or open) one; -1 for none.
int GroupAtDrop(TForm1& Form, TPoint Screen) {
  if (TLtTreeView* tree = Form.TreeView()) {
    const TPoint p = tree->ScreenToClient(Screen);
    TLtTreeNode* node =
        TRect(0, 0, tree->Width(), tree->Height()).Contains(p) ? tree->GetNodeAt(p) : nullptr;
    if (!node) node = tree->Selected();
    return GroupIndexOf(tree, node);
  }
  if (TLtOutLookBar* bar = Form.OutLookBar()) {
    for (int i = 0; i < bar->PageCount(); ++i) {
      TLtOutLookPageTitle* title = bar->Pages(i)->Title();
      if (title && title->Visible() &&
          TRect(0, 0, title->Width(), title->Height()).Contains(title->ScreenToClient(Screen)))
        return i;
    }
    return bar->ActivePageIndex();
  }
  return -1;
}

TLtListView* PageListOf(TLtOutLookPage* Page) {
  for (int i = 0; Page && i < Page->ControlCount(); ++i)
    if (auto* list = dynamic_cast<TLtListView*>(Page->Controls(i))) return list;
  return nullptr;
}

// Rebuilds the main window's presentation from Doc, keeping the groups that were open open,
// and selects tool Tool of group Group.
void ShowDropped(TForm1& Form, TLtXmlDocument& Doc, bool Rebuild, int Group, int Tool) {
  if (TLtTreeView* tree = Form.TreeView()) {
    std::vector<bool> open;
    for (int g = 0; g < tree->Items()->Count(); ++g)
      open.push_back(tree->Items()->GetItem(g)->Expanded());
    if (Rebuild) Form.BuildCatalogue(&Doc);
    tree = Form.TreeView();
    tree->BeginUpdate();
    TLtTreeNodes* items = tree->Items();
    for (int g = 0; g < items->Count() && g < static_cast<int>(open.size()); ++g)
      if (open[g]) items->GetItem(g)->SetExpanded(true);
    if (TLtTreeNode* group = items->GetItem(Group)) {
      group->SetExpanded(true);
      if (TLtTreeNode* node = group->GetItem(Tool)) tree->SelectNode(node);
    }
    tree->EndUpdate(true, true);
    return;
  }
  const int page = Form.OutLookBar() ? Form.OutLookBar()->ActivePageIndex() : -1;
  if (Rebuild) Form.BuildCatalogue(&Doc);
  TLtOutLookBar* bar = Form.OutLookBar();
  if (!bar) return;
  bar->SetActivePageIndex(Group >= 0 ? Group : page);
  if (TLtListView* list = PageListOf(bar->Pages(Group))) list->SetItemIndex(Tool);
}

}  // namespace

void DropOnMainWindow(TForm1& Form, const TLtDropFiles& Drop) {
  TPoint screen = Drop.Point;
  ClientToScreen(Form.Handle(), &screen);
  const int group = GroupAtDrop(Form, screen);
  // A fresh read, as the colour panel does: every other byte of the file stays as it is on disk.
  TLtXmlDocument doc;
  TDropOutcome outcome;
  try {
    doc.LoadFromFile(Form.ConfigFile());
    outcome = AddDroppedTools(doc.Root(), group, Drop.Files, SearchPath());
    if (outcome.Added > 0) SaveConfig(doc, Form.ConfigFile());
  } catch (const std::exception& e) {
    SkinMessageBox(e.what(), "错误", mtError, {mbOK});
    return;
  }
  if (outcome.Group >= 0) ShowDropped(Form, doc, outcome.Added > 0, outcome.Group, outcome.Select);
  Report(Drop, outcome);
}

void DropOnToolList(TForm5& Dialog, const TLtDropFiles& Drop) {
  TLtXmlDocument* doc = Dialog.Document();
  if (!doc) return;
  const int group = Dialog.ListGroup->Selected() ? Dialog.ListGroup->ItemIndex() : -1;
  const int groupsBefore = doc->Root()->ElementCount();
  TDropOutcome outcome = AddDroppedTools(doc->Root(), group, Drop.Files, SearchPath());
  if (outcome.Group >= 0) {
    if (doc->Root()->ElementCount() != groupsBefore) Dialog.LoadGroups();
    Dialog.ListGroup->SetItemIndex(outcome.Group);
    Dialog.ListGroupChange(Dialog.ListGroup, outcome.Group);
    Dialog.ToolList->SetItemIndex(-1);
    Dialog.ToolList->SetItemIndex(outcome.Select);
  }
  Report(Drop, outcome);
}
