// The text edit through real synthetic input: typing (Chinese included), caret moves and
// selection by keys and mouse, undo, clipboard, limits, password, alignment and scrolling.
#include <gtest/gtest.h>

#include "platform/backend/headless/TestDriver.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace {

// Each test gets a borderless 300x100 form holding one 150x21 edit at (10,10), shown and focused,
// with every OnChange counted in changes; SetUp pumps the driver so showing and focusing are
// handled before any input is sent.
class EditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->ResetTerminated();
    form = new TForm(nullptr);
    form->AfterConstruction();
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 100, 300, 100);
    edit = new TEdit(form);
    edit->SetBounds(10, 10, 150, 21);
    edit->SetParent(form);
    edit->OnChange = [this](TObject*) { ++changes; };
    form->Show();
    edit->SetFocus();
    drv.Pump();
  }
  // Only the form is freed; the edits were created with the form as owner.
  void TearDown() override { form->Free(); }
  // Screen point of the gap before character i.
  TPoint GapPoint(int i) {
    // Moves the caret to gap i to read its x, so calling this changes the selection; y 8 falls
    // inside the 21-pixel-high control.
    edit->SetSelStart(i);
    int x = edit->CaretX();
    return edit->ClientToScreen(Point(x, 8));
  }
  TLtTestDriver drv;
  TForm* form = nullptr;
  TEdit* edit = nullptr;
  int changes = 0;
};

TEST_F(EditTest, TypingInsertsAnyTextAtTheCaretAndRaisesOnChange) {
  EXPECT_TRUE(edit->Focused());
  drv.Type("abc");
  drv.Type("岚途");
  EXPECT_EQ(edit->Text(), "abc岚途");
  // Five changes for five characters, three ASCII and two Chinese: each typed character raises
  // OnChange once whatever its byte length in UTF-8.
  EXPECT_EQ(changes, 5);
  drv.Key(VK_HOME);
  drv.Key(VK_RIGHT);
  drv.Type("X");
  EXPECT_EQ(edit->Text(), "aXbc岚途");
  // SelStart counts characters, not bytes: after "aX" the caret is at 2.
  EXPECT_EQ(edit->SelStart(), 2);
  // Backspace takes the X before the caret and Delete the b after it, so "aXbc岚途" becomes "ac岚途".
  drv.Key(VK_BACK);
  drv.Key(VK_DELETE);
  EXPECT_EQ(edit->Text(), "ac岚途");
  drv.Key(VK_END);
  drv.Key(VK_BACK);
  EXPECT_EQ(edit->Text(), "ac岚");
  drv.Key(VK_RETURN);  // single line: Enter inserts nothing
  drv.Key(VK_ESCAPE);
  EXPECT_EQ(edit->Text(), "ac岚");
}

TEST_F(EditTest, ShiftArrowsHomeEndSelectAndTypingReplacesTheSelection) {
  edit->SetText("hello world");
  drv.Key(VK_END);
  drv.Key(VK_LEFT, {VK_SHIFT});
  drv.Key(VK_LEFT, {VK_SHIFT});
  EXPECT_EQ(edit->SelText(), "ld");
  drv.Key(VK_HOME, {VK_SHIFT});
  EXPECT_EQ(edit->SelText(), "hello world");
  // With the whole text selected, Right leaves the caret at 11, the selection's end, and selects
  // nothing.
  drv.Key(VK_RIGHT);  // collapses to the end of the selection
  EXPECT_EQ(edit->SelLength(), 0);
  EXPECT_EQ(edit->SelStart(), 11);
  // From the end, Ctrl+Shift+Left selects back to the start of the last word.
  drv.Key(VK_LEFT, {VK_CONTROL, VK_SHIFT});
  EXPECT_EQ(edit->SelText(), "world");
  drv.Type("there");
  EXPECT_EQ(edit->Text(), "hello there");
  drv.Key('A', {VK_CONTROL});
  EXPECT_EQ(edit->SelLength(), 11);
  drv.Key(VK_DELETE);
  EXPECT_EQ(edit->Text(), "");
}

TEST_F(EditTest, MouseSelectsByDragAndWordsByDoubleClick) {
  edit->SetText("alpha beta");
  TPoint a = GapPoint(1), b = GapPoint(4);
  drv.MoveTo(a);
  drv.Drag(b.X, b.Y);
  // Dragging from gap 1 to gap 4 selects the three characters between them.
  EXPECT_EQ(edit->SelText(), "lph");
  EXPECT_EQ(GetCapture(), nullptr);
  TPoint w = GapPoint(7);
  // Moves the driver's clock on so this double click is not joined with the button-up of the drag.
  drv.Advance(1000);
  drv.DoubleClick(w.X, w.Y);
  EXPECT_EQ(edit->SelText(), "beta");
  // a click puts the caret at the point
  TPoint c = GapPoint(2);
  drv.Advance(1000);
  drv.Click(c.X, c.Y);
  EXPECT_EQ(edit->SelLength(), 0);
  EXPECT_EQ(edit->SelStart(), 2);
}

TEST_F(EditTest, UndoRevertsTheLastChangeAndUndoingTwiceRedoes) {
  edit->SetText("one");
  EXPECT_FALSE(edit->CanUndo());
  drv.Key(VK_END);
  drv.Type(" two");  // one run of typing is one step
  EXPECT_TRUE(edit->CanUndo());
  // The EM_CANUNDO message answers the same as CanUndo.
  EXPECT_EQ(SendMessage(edit->Handle(), EM_CANUNDO, 0, 0), TRUE);
  drv.Key('Z', {VK_CONTROL});
  EXPECT_EQ(edit->Text(), "one");
  // The first undo reverted the typing, so this second undo, sent as a message, brings " two"
  // back.
  SendMessage(edit->Handle(), EM_UNDO, 0, 0);
  EXPECT_EQ(edit->Text(), "one two");
  drv.Key(VK_BACK);
  drv.Key(VK_BACK);
  EXPECT_EQ(edit->Text(), "one t");
  edit->Undo();
  // Undo after two backspaces restores only the last one removed, leaving "one tw".
  EXPECT_EQ(edit->Text(), "one tw") << "each deletion is its own step";
}

TEST_F(EditTest, ClipboardCutCopyPasteClear) {
  Clipboard()->SetAsText("");
  edit->SetText("copy me");
  edit->SetSelStart(0);
  edit->SetSelLength(4);
  drv.Key('C', {VK_CONTROL});
  EXPECT_EQ(Clipboard()->AsText(), "copy");
  drv.Key(VK_END);
  drv.Key('V', {VK_CONTROL});
  EXPECT_EQ(edit->Text(), "copy mecopy");
  edit->SetSelStart(0);
  edit->SetSelLength(5);
  drv.Key('X', {VK_CONTROL});
  EXPECT_EQ(Clipboard()->AsText(), "copy ");
  EXPECT_EQ(edit->Text(), "mecopy");
  edit->SelectAll();
  // WM_CLEAR removes the selected text; the clipboard is not used here.
  SendMessage(edit->Handle(), WM_CLEAR, 0, 0);
  EXPECT_EQ(edit->Text(), "");
  Clipboard()->SetAsText("第一行\r\n第二行");
  SendMessage(edit->Handle(), WM_PASTE, 0, 0);
  EXPECT_EQ(edit->Text(), "第一行") << "only the first line goes into a single-line edit";
  // a password edit never gives its text away
  edit->SetPasswordChar(U'*');
  edit->SelectAll();
  SendMessage(edit->Handle(), WM_COPY, 0, 0);
  // The clipboard still holds the two-line text pasted earlier, so WM_COPY copied nothing from the
  // password edit.
  EXPECT_EQ(Clipboard()->AsText(), "第一行\r\n第二行");
}

TEST_F(EditTest, MaxLengthReadOnlyAndMessages) {
  edit->SetMaxLength(5);
  drv.Type("abcdefg");
  EXPECT_EQ(edit->Text(), "abcde");
  // The headless backend records a beep for the characters refused beyond MaxLength 5.
  EXPECT_FALSE(drv.Backend().Beeps().empty());
  edit->SetReadOnly(true);
  drv.Type("x");
  drv.Key(VK_BACK);
  EXPECT_EQ(edit->Text(), "abcde");
  edit->SetReadOnly(false);
  SendMessage(edit->Handle(), EM_SETSEL, 1, 3);
  DWORD s = 0, e = 0;
  // EM_GETSEL writes start and end through the pointers passed as WPARAM and LPARAM.
  SendMessage(edit->Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&s),
              reinterpret_cast<LPARAM>(&e));
  EXPECT_EQ(s, 1u);
  EXPECT_EQ(e, 3u);
  // The selection 1..3 holds "bc", so replacing it turns "abcde" into "aZde".
  SendMessage(edit->Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("Z"));
  EXPECT_EQ(edit->Text(), "aZde");
  SendMessage(edit->Handle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(2, 0));
  TRect rc(0, 3, 146, 17);
  SendMessage(edit->Handle(), EM_SETRECT, 0, reinterpret_cast<LPARAM>(&rc));
  TRect got;
  SendMessage(edit->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&got));
  // The rectangle read back starts at the left margin, 2, though 0 was set; the other sides stay
  // as given.
  EXPECT_EQ(got, TRect(2, 3, 146, 17));
}

TEST_F(EditTest, LongTextScrollsToKeepTheCaretVisibleAndAlignmentPlacesShortText) {
  edit->SetText(std::string(80, 'w'));
  drv.Key(VK_END);
  // Eighty w characters are wider than the 150-pixel edit, so End must scroll to keep the caret
  // inside TextRect.
  EXPECT_GT(edit->ScrollOffset(), 0);
  TRect r = edit->TextRect();
  EXPECT_LT(edit->CaretX(), r.Right);
  EXPECT_GE(edit->CaretX(), r.Left);
  drv.Key(VK_HOME);
  EXPECT_EQ(edit->ScrollOffset(), 0);
  edit->SetText("ab");
  edit->SetEditAlignment(taRightJustify);
  // The alignment is mirrored into the window style as ES_RIGHT.
  EXPECT_TRUE(GetWindowLong(edit->Handle(), GWL_STYLE) & ES_RIGHT);
  edit->SetSelStart(0);
  int right = edit->CaretX();
  edit->SetEditAlignment(taCenter);
  edit->SetSelStart(0);
  int centre = edit->CaretX();
  edit->SetEditAlignment(taLeftJustify);
  edit->SetSelStart(0);
  int left = edit->CaretX();
  // With the caret at 0 in the short text "ab", its x grows from left to centre to right
  // alignment.
  EXPECT_LT(left, centre);
  EXPECT_LT(centre, right);
}

TEST_F(EditTest, FocusSelectsAllAndTheCaretIsDrawn) {
  edit->SetText("text");
  auto* other = new TEdit(form);
  other->SetBounds(10, 50, 100, 21);
  other->SetParent(form);
  other->SetFocus();
  edit->SetFocus();  // by keyboard: AutoSelect selects all
  EXPECT_EQ(edit->SelLength(), 4);
  drv.Key(VK_END);
  // the caret shows as a line in the font colour at the caret position
  int cx = edit->CaretX();
  TPoint p = edit->ClientToScreen(Point(cx, edit->TextRect().Top + 5));
  EXPECT_EQ(drv.DesktopPixel(p.X, p.Y), ColorToRGB(clWindowText));
  // The driver's clock moves 530 ms on; the test expects the caret hidden and the window colour
  // beneath it.
  drv.Advance(530);  // blinks off
  EXPECT_EQ(drv.DesktopPixel(p.X, p.Y), ColorToRGB(clWindow));
}

}  // namespace
