/*
 * Keeps a set of notebook pages in a list control, with at most one page shown at a time. The list
 * records its pages in FNoteBooks and the shown one in FActiveNoteBook. A notebook joins through
 * InsertNoteBook, which also shows it. It leaves through RemoveNoteBook, called from its
 * destructor or through SetNoteBookList. Showing a page hides the previous one, raises the new
 * one, moves the focus to its first control and fires OnNoteBookChanged. Each page fills itself
 * with the skin's client colour and lets the mouse through wherever it has no child control.
 */
#include "controls/LtNoteBook.h"

#include "controls/LtPageMove.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/Forms.h"

// --- TLtNoteBookList ----------------------------------------------------------------------------

TLtNoteBookList::TLtNoteBookList(TComponent* AOwner) : TLtPanel(AOwner) {
  SetControlStyle(TControlStyle{csDoubleClicks});
  SetBounds(Left(), Top(), 80, 80);
}

TLtNoteBookList::~TLtNoteBookList() {
  // Each notebook leaves the list as it goes, the last first.
  while (FNoteBooks.Count() > 0) delete static_cast<TLtNoteBook*>(FNoteBooks.Last());
}

void TLtNoteBookList::CreateParams(TCreateParams& Params) {
  TLtPanel::CreateParams(Params);
  // Keeps the list's own painting off the page that covers it.
  Params.Style |= WS_CLIPCHILDREN;
  // Works with csDoubleClicks in the constructor so that the window gets double clicks at all.
  Params.WindowClass.style |= CS_DBLCLKS;
}

TLtNoteBook* TLtNoteBookList::NoteBooks(int Index) const {
  if (Index < 0 || Index >= FNoteBooks.Count()) return nullptr;
  return static_cast<TLtNoteBook*>(FNoteBooks.Items(Index));
}

int TLtNoteBookList::ActiveNoteBookIndex() const {
  return FActiveNoteBook != nullptr ? FNoteBooks.IndexOf(FActiveNoteBook) : -1;
}

void TLtNoteBookList::SetActiveNoteBookIndex(int Index) {
  SetActiveNoteBook(NoteBooks(Index));
}

void TLtNoteBookList::SetActiveNoteBook(TLtNoteBook* Value) {
  if (Value != nullptr && Value->FNoteBookList != this) return;
  if (Value == FActiveNoteBook) return;
  // Hiding the old page before showing the new one means two pages are never visible at once.
  if (FActiveNoteBook != nullptr) FActiveNoteBook->SetVisible(false);
  FActiveNoteBook = Value;
  if (Value == nullptr) return;
  Value->SetVisible(true);
  Value->BringToFront();
  // The keyboard goes to the page's first control, when the page has one
  // that can take it now.
  if (TWinControl* first = Value->FindNextControl(nullptr, true, true, false)) {
    // The focus moves only when the list sits on a form and that control can take focus right now.
    if (GetParentForm(this) != nullptr && first->CanFocus()) first->SetFocus();
  }
  if (OnNoteBookChanged) OnNoteBookChanged(this);
}

void TLtNoteBookList::InsertNoteBook(TLtNoteBook* NoteBook) {
  FNoteBooks.Add(NoteBook);
  NoteBook->FNoteBookList = this;
  NoteBook->SetParent(this);
  SetActiveNoteBook(NoteBook);
}

void TLtNoteBookList::RemoveNoteBook(TLtNoteBook* NoteBook) {
  NoteBook->FNoteBookList = nullptr;
  FNoteBooks.Remove(NoteBook);
  // When the active page leaves, the page now at index 0 is shown. With no pages left,
  // NoteBooks(0) is nullptr, so nothing is shown and no event fires.
  if (NoteBook == FActiveNoteBook) {
    FActiveNoteBook = nullptr;
    SetActiveNoteBookIndex(0);
  }
}

void TLtNoteBookList::WMSkinChange(TMessage& Message) {
  TLtPanel::WMSkinChange(Message);
  if (FActiveNoteBook != nullptr) FActiveNoteBook->Invalidate();
}

// --- TLtNoteBook --------------------------------------------------------------------------------

TLtNoteBook::TLtNoteBook(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csOpaque,
                                csDoubleClicks, csNoDesignVisible, csReplicatable});
  SetDoubleBuffered(true);
  SetVisible(false);
  SetWidth(20);
  SetAlign(alClient);
  SetTabStop(false);
}

TLtNoteBook::~TLtNoteBook() {
  // Set first, so that window-position messages arriving while the page is torn down no longer
  // invalidate it.
  FDestroying = true;
  if (FNoteBookList != nullptr) FNoteBookList->RemoveNoteBook(this);
}

void TLtNoteBook::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  LtNoRedrawOnResize(Params);
}

void TLtNoteBook::SetNoteBookList(TLtNoteBookList* List) {
  LtMovePage(this, FNoteBookList, List, &TLtNoteBookList::RemoveNoteBook,
             &TLtNoteBookList::InsertNoteBook);
}

int TLtNoteBook::NoteBookIndex() const {
  return FNoteBookList != nullptr
             ? FNoteBookList->FNoteBooks.IndexOf(const_cast<TLtNoteBook*>(this))
             : -1;
}

void TLtNoteBook::SetNoteBookIndex(int Index) {
  if (FNoteBookList == nullptr) return;
  TList& list = FNoteBookList->FNoteBooks;
  const int last = list.Count() - 1;
  // For example, with three pages last is 2: index 3 throws "3 is an invalid NoteBookIndex value.
  // NoteBookIndex must be between 0 and 2".
  if (Index > last)
    throw EListError(std::to_string(Index) +
                     " is an invalid NoteBookIndex value. NoteBookIndex must be between 0 and " +
                     std::to_string(last));
  // A negative index is refused by the list itself, with its own message.
  list.Move(list.IndexOf(this), Index);
  Invalidate();
}

void TLtNoteBook::SetBorderWidth(int Value) {
  if (FBorderWidth == Value) return;
  FBorderWidth = Value;
  // Children must be placed again because AdjustClientRect shrinks the area they align in.
  Realign();
  Invalidate();
}

void TLtNoteBook::AdjustClientRect(TRect& Rect) {
  TCustomControl::AdjustClientRect(Rect);
  // For example, with a width of 200 and a border of 5, children align within 5..195.
  InflateRect(Rect, -FBorderWidth, -FBorderWidth);
}

void TLtNoteBook::Paint() {
  // Paints in the skin's client colour, not in the control's own Color.
  Canvas()->FillSolidRect(ClientRect(), SkinManagers.GetClientColor());
}

void TLtNoteBook::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCHITTEST: {
      // The page itself is see-through for the mouse; its controls are not, the windowless
      // ones (buttons, check boxes, labels drawn on the page) included.
      const TPoint screen(static_cast<short>(LOWORD(Message.LParam)),
                          static_cast<short>(HIWORD(Message.LParam)));
      if (ControlAtPos(ScreenToClient(screen), true) != nullptr) {
        TCustomControl::WndProc(Message);
        return;
      }
      // Windows then hands the mouse to the window beneath in the same thread, so clicks on empty
      // page areas reach the list.
      Message.Result = HTTRANSPARENT;
      return;
    }
    case WM_WINDOWPOSCHANGED:
      TCustomControl::WndProc(Message);
      // Repaints after every move or resize, except while the page is being destroyed.
      if (!FDestroying) Invalidate();
      return;
    default:
      TCustomControl::WndProc(Message);
      return;
  }
}
