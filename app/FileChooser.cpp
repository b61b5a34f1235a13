/*
 * Implements a modal file picker and the folder helpers behind it. ReadFolder lists a directory as
 * TFolderEntry values, sorted with folders first and then by NaturalLess. TFileChooser keeps that
 * vector in FEntries alongside its list view, one item per entry at the same index, so OpenEntry
 * and the draw handler can map a list index or caption back to a path in FFolder. OpenFolder
 * rebuilds both, and OK, Enter, double click and Backspace all lead to OpenFolder, OpenEntry or
 * the modal result. ChooseFile wraps the whole dialog in one call.
 */
#include "app/FileChooser.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "app/SkinnedForm.h"
#include "controls/LtEdits.h"
#include "controls/LtWindowLessControl.h"
#include "frame/LtFrmSkin.h"
#include "platform/gfx/TextDraw.h"
#include "platform/os/FileIcons.h"
#include "views/LtListView.h"

namespace {

// Only ASCII capitals fold. Other bytes, such as those of UTF-8 names, compare by their raw value.
int FoldAscii(unsigned char C) {
  return (C >= 'A' && C <= 'Z') ? C + 32 : C;
}
bool IsDigit(char C) {
  return C >= '0' && C <= '9';
}

// -1, 0, 1 for the natural, case-insensitive comparison.
int NaturalCompare(std::string_view A, std::string_view B) {
  // The bytes both names start with compare equal and are skipped in one go (names in one
  // folder tend to share a long start). A digit run cut by the end of that shared start is
  // read again from its first digit, since its value depends on the digits after the cut.
  const size_t shared = std::min(A.size(), B.size());
  size_t start = static_cast<size_t>(std::mismatch(A.begin(), A.begin() + shared, B.begin()).first -
                                     A.begin());
  while (start > 0 && IsDigit(A[start - 1])) --start;
  size_t i = start, j = start;
  while (i < A.size() && j < B.size()) {
    if (IsDigit(A[i]) && IsDigit(B[j])) {
      size_t si = i, sj = j;
      while (si < A.size() && A[si] == '0') ++si;
      while (sj < B.size() && B[sj] == '0') ++sj;
      size_t ei = si, ej = sj;
      while (ei < A.size() && IsDigit(A[ei])) ++ei;
      while (ej < B.size() && IsDigit(B[ej])) ++ej;
      // Longer runs without leading zeros are larger numbers; equal lengths compare digit by digit.
      if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
      // With leading zeros dropped, "a01" and "a1" compare equal here, and NaturalLess then breaks
      // the tie by byte order.
      if (int c = A.compare(si, ei - si, B, sj, ej - sj)) return c < 0 ? -1 : 1;
      i = ei;
      j = ej;
      continue;
    }
    int a = FoldAscii(A[i]), b = FoldAscii(B[j]);
    if (a != b) return a < b ? -1 : 1;
    ++i;
    ++j;
  }
  // When one name runs out first, the shorter one is smaller, so "file" sorts before "file1".
  if (i < A.size()) return 1;
  if (j < B.size()) return -1;
  return 0;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  // An unset or empty HOME falls back to the root folder.
  return home && *home ? home : "/";
}

std::string Join(const std::string& Dir, const std::string& Name) {
  // An empty Dir yields Name alone, and a trailing slash is not doubled.
  return Dir.empty() || Dir.back() == '/' ? Dir + Name : Dir + "/" + Name;
}

// "/a/b/" -> "/a"; "/" stays.
std::string ParentOf(std::string Dir) {
  while (Dir.size() > 1 && Dir.back() == '/') Dir.pop_back();
  size_t slash = Dir.rfind('/');
  // A name without a slash comes back unchanged, and "/a" gives "/".
  if (slash == std::string::npos) return Dir;
  return slash == 0 ? "/" : Dir.substr(0, slash);
}

}  // namespace

bool NaturalLess(const std::string& A, const std::string& B) {
  int c = NaturalCompare(A, B);
  // Example: in "file2" against "file10" the digit runs have lengths 1 and 2, so file2 is less.
  return c != 0 ? c < 0 : A < B;
}

std::vector<TFolderEntry> ReadFolder(const std::string& Dir, std::string* Error) {
  std::vector<TFolderEntry> entries;
  // Error is cleared first, so an empty Error after the call means the folder was opened.
  if (Error) Error->clear();
  DIR* d = opendir(Dir.c_str());
  if (!d) {
    if (Error) *Error = "无法打开文件夹：" + std::string(std::strerror(errno));
    return entries;
  }
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;  // hidden files, "." and ".."
    TFolderEntry entry{e->d_name, false};
    if (e->d_type == DT_DIR) {
      entry.Folder = true;
    } else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      // Only links and file systems that leave the type out cost a look at the entry itself;
      // a link counts as what it points to.
      struct stat st {};
      // fstatat with no flags follows the link. A broken link or a failed stat leaves the entry
      // counted as a file.
      entry.Folder = fstatat(dirfd(d), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    entries.push_back(std::move(entry));
  }
  closedir(d);
  std::sort(entries.begin(), entries.end(), [](const TFolderEntry& A, const TFolderEntry& B) {
    // Folders sort ahead of files, and within each group NaturalLess gives a total order.
    if (A.Folder != B.Folder) return A.Folder;
    return NaturalLess(A.Name, B.Name);
  });
  return entries;
}

TFileChooser::TFileChooser(TComponent* Owner, const std::string& Current) : TForm(Owner) {
  FClient = SetUpDialog(this, "选择文件", &FFrmSkin, 420, 330);

  NewLabel(this, FClient, 8, 6, 40, 17, "文件夹");
  FPathEdit = new TLtSkinEdit(this);
  FPathEdit->SetParent(FClient);
  FPathEdit->SetBounds(50, 4, 306, 20);
  UseSongFont(FPathEdit->Font());
  FParent = NewButton(this, FClient, 362, 3, 50, 21, "上一级");
  // The parent of "/" is "/" again, so the button stops at the root.
  FParent->OnClick = [this](TObject*) { OpenFolder(ParentOf(FFolder)); };

  FList = new TLtListView(this);
  FList->SetParent(FClient);
  FList->SetBounds(8, 30, 404, 244);
  FList->SetItemHeight(20);
  FList->SetColumnVisible(false);
  FList->SetShowFrame(true);
  FList->SetFrameColor(clBlack);
  FList->OnDrawItem = [this](TObject* S, TLtListItem* I, TRect R, bool& D) {
    DrawEntry(S, I, R, D);
  };
  FList->OnDblClick = [this](TObject*, int Index) { OpenEntry(Index); };

  FMessage = NewLabel(this, FClient, 8, 278, 404, 17, "");
  FMessage->Font()->SetColor(clMaroon);
  FOk = NewButton(this, this, 282, Height() - 27, 60, 21, "确定");
  FCancel = NewButton(this, this, 352, Height() - 27, 60, 21, "取消");
  FOk->OnClick = [this](TObject*) { OkClick(); };
  FCancel->OnClick = [this](TObject*) { SetModalResult(mrCancel); };

  SetKeyPreview(true);
  OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) { FormKeyDown(Key, Shift); };
  // The arrow keys walk the entries from the start.
  SetActiveControl(FList);

  std::string start = ExtractFilePath(Current);
  // The controls must be built before this call, because OpenFolder fills the edit, the message
  // line and the list. A Current whose folder part is empty or does not exist starts in the home
  // folder.
  OpenFolder(!start.empty() && DirectoryExists(start) ? start : HomeFolder());
}

void TFileChooser::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  UseSkinnedWindowStyle(Params);
}

void TFileChooser::OpenFolder(const std::string& Dir) {
  std::string error;
  FEntries = ReadFolder(Dir, &error);
  // FFolder and the edit take Dir even when it could not be read. That way the parent button still
  // works from there, and the message line explains the empty list.
  FFolder = Dir;
  FPathEdit->SetText(Dir);
  FMessage->SetCaption(error);
  FList->BeginUpdate();
  FList->ListItems()->Clear();
  for (const TFolderEntry& e : FEntries) FList->ListItems()->Add()->SetCaption(e.Name);
  FList->EndUpdate();
  // The first entry is selected so that Enter opens it at once; an empty folder selects nothing.
  FList->SetItemIndex(FEntries.empty() ? -1 : 0);
  FList->Invalidate();
}

void TFileChooser::OpenEntry(int Index) {
  // The -1 of an empty list or of no selection does nothing.
  if (Index < 0 || Index >= static_cast<int>(FEntries.size())) return;
  const TFolderEntry& e = FEntries[Index];
  const std::string path = Join(FFolder, e.Name);
  if (e.Folder) {
    OpenFolder(path);
    return;
  }
  FFileName = path;
  SetModalResult(mrOk);
}

void TFileChooser::OkClick() {
  // A folder typed into the edit is opened; a file typed there is chosen; otherwise the selection.
  std::string typed = Trim(FPathEdit->Text());
  // An edit still showing the current folder falls through to the selection. A typed path that
  // does not exist leaves the dialog open with a message.
  if (!typed.empty() && typed != FFolder) {
    if (DirectoryExists(typed)) {
      OpenFolder(typed);
      return;
    }
    if (FileExists(typed)) {
      FFileName = typed;
      SetModalResult(mrOk);
      return;
    }
    FMessage->SetCaption("找不到：" + typed);
    return;
  }
  OpenEntry(FList->ItemIndex());
}

void TFileChooser::FormKeyDown(WORD& Key, TShiftState Shift) {
  // Only unmodified keys are handled. Setting Key to 0 keeps the focused control from acting on
  // them too.
  if (!Shift.Empty()) return;
  if (Key == VK_RETURN) {
    OkClick();
    Key = 0;
  } else if (Key == VK_ESCAPE) {
    SetModalResult(mrCancel);
    Key = 0;
  } else if (Key == VK_BACK && ActiveControl() != FPathEdit) {
    OpenFolder(ParentOf(FFolder));
    Key = 0;
  }
}

void TFileChooser::DrawEntry(TObject*, TLtListItem* Item, TRect R, bool& DefaultDraw) {
  TCanvas* c = FList->Buffer()->Canvas();
  // Not Item->Index(): that searches the whole list, on every row of every paint.
  const bool selected = Item == FList->Selected();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(selected ? FList->SelectedColorStart() : clWhite);
  c->FillRect(R);
  // The caption equals the entry's name, so joining it to FFolder gives the file's path for its
  // type icon.
  const TIcon& icon = LtFileIcons().IconFor(Join(FFolder, Item->Caption()), 16);
  c->Draw(R.Left + 4, R.Top + (R.Height() - 16) / 2, icon);
  c->Font()->Assign(FList->Font());
  c->Font()->SetColor(selected ? clWhite : clBlack);
  c->Brush()->SetStyle(bsClear);
  TRect text(R.Left + 24, R.Top, R.Right - 2, R.Bottom);
  // DT_NOPREFIX keeps an '&' in a file name from being drawn as an underline.
  DrawText(c->Handle(), Item->Caption(), text,
           DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  DefaultDraw = false;
}

std::string ChooseFile(TComponent* Owner, const std::string& Current) {
  auto dlg = std::make_unique<TFileChooser>(Owner, Current);
  // The dialog is destroyed when the function returns; Cancel or closing gives an empty string.
  return dlg->ShowModal() == mrOk ? dlg->FileName() : std::string();
}
