#pragma once
// Our own file chooser, skinned like every other window, so that it works
// the same on any X11 desktop and in the headless tests: a folder edit, a
// parent button, the folder's entries with their type icons (folders first,
// then files, in the order a file manager shows them), a message line, OK
// and Cancel. It hands back one path.
#include <string>
#include <vector>

#include "platform/ui/Forms.h"

class TLtFrmSkin;
class LtFormClient;
class TLtSkinEdit;
class TLtSpeedButton;
class TLtLabel;
class TLtListView;
class TLtListItem;

struct TFolderEntry {
  std::string Name;
  bool Folder = false;
};

// Natural, case-insensitive order: runs of digits compare by their value
// ("file2" before "file10"), letters without regard to case; ties fall back
// to the plain byte order so the order is total.
bool NaturalLess(const std::string& A, const std::string& B);
// The visible entries of Dir (names starting with '.' are hidden), folders
// first, each part in natural order. An unreadable folder gives no entries
// and the reason in Error.
std::vector<TFolderEntry> ReadFolder(const std::string& Dir, std::string* Error = nullptr);

class TFileChooser : public TForm {
 public:
  // Starts in the folder of Current when that folder exists, else in the home folder.
  TFileChooser(TComponent* Owner, const std::string& Current);
  std::string ClassName() const override { return "TFileChooser"; }

  const std::string& Folder() const { return FFolder; }
  // The chosen file after OK; empty otherwise.
  const std::string& FileName() const { return FFileName; }
  // Shows Dir's entries; an unreadable folder shows none and says why on the message line.
  void OpenFolder(const std::string& Dir);
  // Double click / Enter on an entry: a folder is entered, a file is chosen.
  void OpenEntry(int Index);

  TLtSkinEdit* PathEdit() const { return FPathEdit; }
  TLtSpeedButton* ParentButton() const { return FParent; }
  TLtListView* List() const { return FList; }
  TLtLabel* MessageLine() const { return FMessage; }
  TLtSpeedButton* OkButton() const { return FOk; }
  TLtSpeedButton* CancelButton() const { return FCancel; }
  const std::vector<TFolderEntry>& Entries() const { return FEntries; }

 protected:
  void CreateParams(TCreateParams& Params) override;

 private:
  void FormKeyDown(WORD& Key, TShiftState Shift);
  void OkClick();
  void DrawEntry(TObject* Sender, TLtListItem* Item, TRect R, bool& DefaultDraw);

  TLtFrmSkin* FFrmSkin = nullptr;
  LtFormClient* FClient = nullptr;
  TLtSkinEdit* FPathEdit = nullptr;
  TLtSpeedButton* FParent = nullptr;
  TLtListView* FList = nullptr;
  TLtLabel* FMessage = nullptr;
  TLtSpeedButton* FOk = nullptr;
  TLtSpeedButton* FCancel = nullptr;
  std::string FFolder;
  std::string FFileName;
  std::vector<TFolderEntry> FEntries;
};

// Shows the chooser modally above Owner; the chosen path, or empty.
std::string ChooseFile(TComponent* Owner, const std::string& Current);
