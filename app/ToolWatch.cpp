/*
 * Keeps each tool's valid mark in the main window in step with ToolValid on its program path, for
 * whichever presentation the form has: tree or bar. Recheck is the single entry point. It runs at
 * construction, after each catalogue build, on each watcher callback, and on a show while the
 * watcher is incomplete. Each pass collects every tool path, updates the marks, repaints only the
 * views whose marks changed, and then hands all the collected paths to the watcher.
 */
#include "app/ToolWatch.h"

#include "app/FormMain.h"
#include "catalogue/ToolsConfig.h"
#include "controls/LtOutLookBar.h"
#include "views/LtListView.h"
#include "views/LtTreeView.h"

TToolWatch::TToolWatch(TForm1* Form, size_t MaxFolders)
    : TComponent(Form), FForm(Form), FWatch([this] { Recheck(); }, MaxFolders) {
  // Assigning replaces any OnCatalogueBuilt handler set earlier on the form.
  FForm->OnCatalogueBuilt = [this] { Recheck(); };
  FHook.Hook(Form, [this](TMessage& Message, const TWndMethod& Next) {
    // The form handles the message first, so the marks are updated after its own show handling.
    Next(Message);
    // Too many folders to watch them all: the marks are brought up to date when the user can
    // see them again.
    if (Message.Msg == WM_SHOWWINDOW && Message.WParam && !FWatch.Complete()) Recheck();
  });
  Recheck();
}

// The form frees its components after its own members: it is not touched from here.
TToolWatch::~TToolWatch() = default;

void TToolWatch::Recheck() {
  std::vector<std::string> paths;
  if (TLtTreeView* tree = FForm->TreeView()) {
    TStringList* work = FForm->WorkItems();
    TLtTreeNodes* groups = tree->Items();
    bool changed = false;
    for (int g = 0; work && g < groups->Count(); ++g) {
      TLtTreeNode* group = groups->GetItem(g);
      for (int t = 0; t < group->Count(); ++t) {
        TLtTreeNode* node = group->GetItem(t);
        // The node's Data indexes the form's WorkItems list, which holds the tool's path; without
        // WorkItems no tree tool is checked.
        paths.push_back(work->Strings(node->Data()));
        const bool valid = ToolValid(paths.back());
        if (valid != node->Valid()) {
          node->SetValid(valid);
          changed = true;
        }
      }
    }
    if (changed) tree->Invalidate();
  } else if (TLtOutLookBar* bar = FForm->OutLookBar()) {
    for (int p = 0; p < bar->PageCount(); ++p) {
      TLtOutLookPage* page = bar->Pages(p);
      for (int c = 0; c < page->ControlCount(); ++c) {
        auto* list = dynamic_cast<TLtListView*>(page->Controls(c));
        if (!list) continue;
        bool changed = false;
        for (int i = 0; i < list->ListItems()->Count(); ++i) {
          TLtListItem* item = list->ListItems()->GetItem(i);
          TStringList* texts = item->Texts();
          paths.push_back(texts->Count() > 0 ? texts->Strings(0) : std::string());
          const bool valid = ToolValid(paths.back());
          if (valid != item->Valid()) {
            item->SetValid(valid);
            changed = true;
          }
        }
        if (changed) list->Invalidate();
      }
    }
  }
  // Watch is called even with no paths, as when the form has neither a tree nor a bar.
  FWatch.Watch(paths);
}
