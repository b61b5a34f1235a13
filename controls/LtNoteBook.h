#pragma once
// A page container without tabs: the list shows exactly one of its
// notebooks, and something outside it (a navigation list, say) chooses which.
#include "controls/LtStdSkinControl.h"
#include "platform/base/Classes.h"

class TLtNoteBook;

class TLtNoteBookList : public TLtPanel {
 public:
  explicit TLtNoteBookList(TComponent* AOwner);
  ~TLtNoteBookList() override;
  std::string ClassName() const override { return "TLtNoteBookList"; }

  TLtNoteBook* ActiveNoteBook() const { return FActiveNoteBook; }
  // Shows the notebook and raises OnNoteBookChanged; nullptr hides the
  // current one quietly. A notebook of another list, or the one already
  // active, is ignored.
  void SetActiveNoteBook(TLtNoteBook* Value);
  // An index outside 0..NoteBookCount - 1 leaves no notebook active.
  void SetActiveNoteBookIndex(int Index);
  int ActiveNoteBookIndex() const;
  int NoteBookCount() const { return FNoteBooks.Count(); }
  // nullptr outside 0..NoteBookCount - 1.
  TLtNoteBook* NoteBooks(int Index) const;

  TNotifyEvent OnNoteBookChanged;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void WMSkinChange(TMessage& Message) override;

 private:
  friend class TLtNoteBook;
  void InsertNoteBook(TLtNoteBook* NoteBook);
  void RemoveNoteBook(TLtNoteBook* NoteBook);

  TList FNoteBooks;
  TLtNoteBook* FActiveNoteBook = nullptr;
};

// One page of a list: hidden until it is the active one, filling the list.
class TLtNoteBook : public TCustomControl {
 public:
  explicit TLtNoteBook(TComponent* AOwner);
  ~TLtNoteBook() override;
  std::string ClassName() const override { return "TLtNoteBook"; }

  TLtNoteBookList* NoteBookList() const { return FNoteBookList; }
  // Leaves the old list (if any) and joins List (if any) as its active page.
  void SetNoteBookList(TLtNoteBookList* List);
  // Its index in its list, -1 without a list.
  int NoteBookIndex() const;
  // Moves the notebook to Index in its list. EListError for an index past
  // the last one, or below 0; the list is then unchanged.
  void SetNoteBookIndex(int Index);
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value);

  void AdjustClientRect(TRect& Rect) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void WndProc(TMessage& Message) override;

 private:
  friend class TLtNoteBookList;
  TLtNoteBookList* FNoteBookList = nullptr;
  int FBorderWidth = 0;
  bool FDestroying = false;
};
