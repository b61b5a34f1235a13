/*
 * Tests a notebook list that holds notebooks, shows only its active one and reports each change of
 * the active index. The fixture makes a form owning a list and two notebooks, which are attached
 * in order. Each test then drives the list's setters, the notebooks' own index and list setters,
 * deletion, mouse clicks and skin recolouring, checking visibility, order and events. Index errors
 * surface as EListError, which ErrorOf turns into its message.
 */
#include "controls/LtNoteBook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/headless/TestDriver.h"

namespace {

class NoteBookTest : public testing::Test {
 protected:
  void SetUp() override {
    Form = new TForm(nullptr);
    Form->SetBounds(100, 100, 300, 240);
    Form->Show();
    List = new TLtNoteBookList(Form);
    List->SetBounds(10, 10, 200, 150);
    List->SetParent(Form);
    // Attaching makes each notebook active in turn, so after the loop Books[1] is shown and the
    // indices are 0 and 1.
    for (int i = 0; i < 2; ++i) {
      auto* book = new TLtNoteBook(Form);
      book->SetNoteBookList(List);
      Books.push_back(book);
    }
    // Set after the books are attached, so the activations during setup leave Events empty; each
    // entry is the index active when the list reported the change.
    List->OnNoteBookChanged = [this](TObject*) { Events.push_back(List->ActiveNoteBookIndex()); };
    Driver.Pump();
  }
  void TearDown() override { delete Form; }

  TLtTestDriver Driver;
  TForm* Form = nullptr;
  TLtNoteBookList* List = nullptr;
  std::vector<TLtNoteBook*> Books;
  std::vector<int> Events;
};

// Returns the message of an EListError thrown by F, or an empty string when F throws nothing;
// other exception types pass through.
std::string ErrorOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const EListError& e) {
    return e.Message();
  }
  return "";
}

}  // namespace

TEST_F(NoteBookTest, Defaults) {
  auto* list = new TLtNoteBookList(Form);
  EXPECT_EQ(list->Width(), 80);
  EXPECT_EQ(list->Height(), 80);
  EXPECT_EQ(list->ControlStyle(), TControlStyle{csDoubleClicks});
  EXPECT_EQ(list->ActiveNoteBook(), nullptr);
  EXPECT_EQ(list->ActiveNoteBookIndex(), -1);
  auto* book = new TLtNoteBook(Form);
  EXPECT_FALSE(book->Visible());
  EXPECT_EQ(book->Width(), 20);
  EXPECT_EQ(book->Align(), alClient);
  EXPECT_FALSE(book->TabStop());
  EXPECT_EQ(book->NoteBookIndex(), -1);
  book->SetNoteBookIndex(3);  // without a list: nothing happens
  EXPECT_EQ(book->NoteBookIndex(), -1);
}

TEST_F(NoteBookTest, OneNotebookShownChosenFromOutside) {
  // Inserting made each one active in turn: the second is shown.
  EXPECT_EQ(List->ActiveNoteBook(), Books[1]);
  EXPECT_FALSE(Books[0]->Visible());
  EXPECT_TRUE(Books[1]->Visible());
  // For a 200 by 150 list the page is 196 by 146, starting one pixel in from the top left.
  EXPECT_EQ(Books[1]->BoundsRect(), Rect(1, 1, 197, 147)) << "filling the panel inside its cut corners";

  const struct {
    int Set, Active;
    std::vector<int> Events;
  } steps[] = {
      {0, 0, {0}},   // shown, reported
      {0, 0, {}},    // the same again: nothing
      {1, 1, {1}},
      {2, -1, {}},   // out of range: none shown, no event
      {-1, -1, {}},
      {1, 1, {1}},
  };
  // Each step starts from the state the previous one left, so the "same again" step depends on the
  // table's order.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Set);
    Events.clear();
    List->SetActiveNoteBookIndex(s.Set);
    EXPECT_EQ(List->ActiveNoteBookIndex(), s.Active);
    EXPECT_EQ(Events, s.Events);
    EXPECT_EQ(Books[0]->Visible(), s.Active == 0);
    EXPECT_EQ(Books[1]->Visible(), s.Active == 1);
  }
  // Indices outside 0..count-1 give null instead of an error.
  EXPECT_EQ(List->NoteBooks(2), nullptr);
  EXPECT_EQ(List->NoteBooks(-1), nullptr);

  // A notebook of another list is ignored.
  auto* other = new TLtNoteBookList(Form);
  auto* stranger = new TLtNoteBook(Form);
  stranger->SetNoteBookList(other);
  List->SetActiveNoteBook(stranger);
  EXPECT_EQ(List->ActiveNoteBook(), Books[1]);
}

TEST_F(NoteBookTest, IndexChangesAndTheirErrors) {
  EXPECT_EQ(ErrorOf([&] { Books[0]->SetNoteBookIndex(5); }),
            "5 is an invalid NoteBookIndex value. NoteBookIndex must be between 0 and 1");
  EXPECT_NE(ErrorOf([&] { Books[0]->SetNoteBookIndex(-1); }), "") << "the list's own index error";
  EXPECT_EQ(Books[0]->NoteBookIndex(), 0) << "unchanged after the errors";
  EXPECT_EQ(Books[1]->NoteBookIndex(), 1);
  // Moving book 0 to index 1 swaps the two, as the next checks show.
  Books[0]->SetNoteBookIndex(1);
  EXPECT_EQ(List->NoteBooks(0), Books[1]);
  EXPECT_EQ(List->NoteBooks(1), Books[0]);
  EXPECT_EQ(List->ActiveNoteBook(), Books[1]) << "moving does not change which one shows";
}

TEST_F(NoteBookTest, RemovingTheActiveOneShowsTheFirst) {
  auto* third = new TLtNoteBook(Form);
  third->SetNoteBookList(List);
  EXPECT_EQ(List->ActiveNoteBook(), third);
  Events.clear();
  delete third;
  EXPECT_EQ(List->NoteBookCount(), 2);
  EXPECT_EQ(List->ActiveNoteBook(), Books[0]);
  EXPECT_EQ(Events, (std::vector<int>{0}));
  // Removing one that is not shown changes nothing else.
  Books[1]->SetNoteBookList(nullptr);
  EXPECT_EQ(List->NoteBookCount(), 1);
  EXPECT_EQ(List->ActiveNoteBook(), Books[0]);
  EXPECT_EQ(Books[1]->NoteBookIndex(), -1);
  EXPECT_FALSE(Books[1]->Visible());

  // At this point the list holds only Books[0], so deleting it removes two components from the
  // form: the list and that notebook.
  const int before = Form->ComponentCount();
  delete List;  // frees its notebooks
  EXPECT_EQ(Form->ComponentCount(), before - 2);
}

TEST_F(NoteBookTest, TheMouseGoesThroughThePageToItsControlsOrTheList) {
  int listPresses = 0, childPresses = 0;
  List->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++listPresses; };
  auto* child = new TLtPanel(Form);
  child->SetParent(Books[1]);
  child->SetBounds(10, 10, 80, 24);
  child->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++childPresses; };
  Driver.Pump();
  // The point 150,100 lies outside the child panel at 10..90 by 10..34, so it hits the notebook
  // itself.
  Driver.Click(Books[1], 150, 100);
  EXPECT_EQ(listPresses, 1) << "the notebook itself is transparent";
  Driver.Click(child, 20, 10);
  EXPECT_EQ(childPresses, 1) << "its controls take the mouse as usual";
  EXPECT_EQ(listPresses, 1);
}

TEST_F(NoteBookTest, TheActiveNotebookPaintsAndRecoloursWithTheSkin) {
  auto shot = Driver.CaptureWindow(Books[1]->Handle());
  EXPECT_EQ(shot->Canvas()->Pixels(50, 50) & 0xFFFFFF, SkinManagers.GetClientColor() & 0xFFFFFF);
  SkinManagers.ApplyHSV(90, 180, 241);
  shot = Driver.CaptureWindow(Books[1]->Handle());
  EXPECT_EQ(shot->Canvas()->Pixels(50, 50) & 0xFFFFFF, SkinManagers.GetClientColor() & 0xFFFFFF);
  EXPECT_NE(SkinManagers.GetClientColor(), RGB(240, 248, 253));
  // SkinManagers is shared across tests, so the skin is set back to the values the other tests
  // also restore.
  SkinManagers.ApplyHSV(192, 180, 241);
}
