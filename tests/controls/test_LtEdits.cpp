/*
 * Tests the skinned single-line edit box through the headless driver: a fixture places one edit on
 * a borderless coloured form with a fixed skin hue. Helpers read frame pixels, skin image pixels
 * and the captions and states of the box's context menu. Tests cover window styles and the centred
 * text rectangle, frame colours at rest and under the pointer, recolouring, dialog keys and
 * read-only rules. They also cover the context menu's entries and actions, text rendering, invalid
 * UTF-8 and oversized pastes. One test saves a documentation picture when refreshing is enabled.
 */
#include "controls/LtEdits.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/backend/headless/TestDriver.h"
#include "platform/gfx/FontEngine.h"
#include "platform/ui/Clipbrd.h"
#include "skin/LtCommonFuncs.h"
#include "tests/controls/support_Docs.h"
#include "tests/support/MessageRecorder.h"

namespace {

class EditTest : public testing::Test {
 protected:
  void SetUp() override {
    // The same hue is applied before the edit is created and again in TearDown, so a test that
    // recolours the skin does not leak into the next.
    SkinManagers.ApplyHSV(192, 180, 241);
    Form = new TForm(nullptr);
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(100, 100, 300, 120);
    // The corner pixels of the frame blend with this form colour.
    Form->SetColor(RGB(200, 220, 240));
    Edit = new TLtSkinEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(20, 30, 160, 20);
    Form->Show();
    Driver.Pump();
  }
  void TearDown() override {
    delete Form;
    SkinManagers.ApplyHSV(192, 180, 241);
  }
  // Window pixels include the frame; ClientPixel is used elsewhere for the text area.
  TColor Frame(int X, int Y) { return Driver.WindowPixel(Edit->Handle(), X, Y) & 0xFFFFFF; }
  TColor Skin(int X, int Y) { return Edit->SkinManager()->GetPixel(X, Y) & 0xFFFFFF; }
  // Captions and enabled states of the context menu, "-" for separators.
  std::vector<std::string> MenuState() {
    std::vector<std::string> out;
    TLtMenuItem* items = Edit->ContextMenu()->Items();
    for (int i = 0; i < items->Count(); ++i)
      out.push_back(items->Items(i)->Caption() + (items->Items(i)->Enabled() ? "" : " (off)"));
    return out;
  }
  void RightClick(int X, int Y) { Driver.Click(Edit, X, Y, LtPointerButton::Right); }
  void ChooseFromMenu(const std::string& Caption) {
    TLtMenuItem* items = Edit->ContextMenu()->Items();
    for (int i = 0; i < items->Count(); ++i) {
      TLtMenuItem* item = items->Items(i);
      if (item->Caption() != Caption) continue;
      TLtMenuPopWindow* w = item->ParentWindow();
      ASSERT_NE(w, nullptr);
      // 40 pixels into the row and 10 down lands inside the text column and the 20-pixel row.
      Driver.Click(w->Left() + item->ItemRect().Left + 40, w->Top() + item->ItemRect().Top + 10);
      return;
    }
    // Reaching here means no item has that caption, and the test fails with the caption as its
    // message.
    FAIL() << Caption;
  }

  TLtTestDriver Driver;
  TForm* Form = nullptr;
  TLtSkinEdit* Edit = nullptr;
};

}  // namespace

TEST_F(EditTest, WindowStylesFontAndCentredTextRectangle) {
  DWORD style = static_cast<DWORD>(GetWindowLong(Edit->Handle(), GWL_STYLE));
  DWORD ex = static_cast<DWORD>(GetWindowLong(Edit->Handle(), GWL_EXSTYLE));
  // No border or client edge styles: the two-pixel frame checked below is painted by the skin.
  EXPECT_TRUE(style & ES_MULTILINE);
  EXPECT_FALSE(style & (WS_BORDER | ES_PASSWORD));
  EXPECT_FALSE(ex & (WS_EX_CLIENTEDGE | WS_EX_TRANSPARENT));
  EXPECT_EQ(Edit->Font()->Name(), "宋体");
  EXPECT_EQ(Edit->Font()->Size(), 9);
  EXPECT_EQ(Edit->Height(), 20);
  EXPECT_TRUE(Edit->AutoSelect());

  // Two pixels of frame on every side; the text one line high, centred, two pixels in.
  EXPECT_EQ(Edit->ClientWidth(), 156);
  EXPECT_EQ(Edit->ClientHeight(), 16);
  TRect r;
  SendMessage(Edit->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  // The top centres one line in the height minus four frame pixels, e.g. a 12-pixel line gives (20
  // - 12 - 4) / 2 = 2.
  EXPECT_EQ(r.Top, (20 - LtFontHeight(*Edit->Font()) - 4) / 2);
  EXPECT_EQ(r.Left, 2);
  EXPECT_EQ(r.Right, 156);
  Edit->SetHeight(30);
  Driver.Pump();
  SendMessage(Edit->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.Top, (30 - LtFontHeight(*Edit->Font()) - 4) / 2);
  // A new font keeps the margin and centres its own line height.
  Edit->Font()->SetSize(12);
  Driver.Pump();
  SendMessage(Edit->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  // A line taller than 14 makes the recentring check use a different line height.
  EXPECT_GT(LtFontHeight(*Edit->Font()), 14);
  EXPECT_EQ(r.Top, (30 - LtFontHeight(*Edit->Font()) - 4) / 2);
  EXPECT_EQ(r.Left, 2);

  struct Case {
    TAlignment alignment;
    DWORD style;
  } cases[] = {{taRightJustify, ES_RIGHT}, {taCenter, ES_CENTER}, {taLeftJustify, ES_LEFT}};
  // ES_LEFT is zero, so the left case expects neither alignment bit, and every alignment keeps the
  // multi-line style.
  for (const Case& k : cases) {
    Edit->SetAlignment(k.alignment);
    style = static_cast<DWORD>(GetWindowLong(Edit->Handle(), GWL_STYLE));
    EXPECT_EQ(style & (ES_RIGHT | ES_CENTER), k.style) << k.alignment;
    EXPECT_TRUE(style & ES_MULTILINE);
  }
  // Only the password case gives up the multi-line style.
  Edit->SetPasswordChar(U'*');
  style = static_cast<DWORD>(GetWindowLong(Edit->Handle(), GWL_STYLE));
  EXPECT_TRUE(style & ES_PASSWORD);
  EXPECT_FALSE(style & ES_MULTILINE);
}

TEST_F(EditTest, SkinnedFrameBlendsItsCornersAtRestAndLightsUpUnderThePointer) {
  const int W = 160, H = 20;
  // Skin image colours for the frame at rest, and for its outer and inner rings when hot.
  const TColor rest = Skin(1, 4), hotOuter = Skin(32, 4), hotInner = Skin(33, 4);
  const TColor form = RGB(200, 220, 240);
  // checkRing tests the ring that many pixels in from the edge, with its corners only when asked,
  // because at rest the outer corners are blended.
  auto checkRing = [&](int inset, TColor c, bool corners) {
    for (int x = inset + 1; x < W - inset - 1; ++x) {
      EXPECT_EQ(Frame(x, inset), c) << x;
      EXPECT_EQ(Frame(x, H - 1 - inset), c) << x;
    }
    for (int y = inset + 1; y < H - inset - 1; ++y) {
      EXPECT_EQ(Frame(inset, y), c) << y;
      EXPECT_EQ(Frame(W - 1 - inset, y), c) << y;
    }
    if (corners) {
      EXPECT_EQ(Frame(inset, inset), c);
      EXPECT_EQ(Frame(W - 1 - inset, H - 1 - inset), c);
    }
  };
  // At rest the outer ring has the skin colour and the inner ring is white, corners included.
  checkRing(0, rest, false);
  checkRing(1, clWhite, true);
  // The corners lean halfway to the form behind them.
  for (TPoint p : {Point(0, 0), Point(W - 1, 0), Point(W - 1, H - 1), Point(0, H - 1)})
    EXPECT_EQ(Frame(p.X, p.Y), MixColor(rest, form, 50) & 0xFFFFFF) << p.X << "," << p.Y;

  std::vector<std::string> events;
  Edit->OnMouseEnter = [&](TObject*) { events.push_back("enter"); };
  Edit->OnMouseLeave = [&](TObject*) { events.push_back("leave"); };
  Driver.MoveTo(Edit, 40, 8);
  EXPECT_TRUE(Edit->MouseIn());
  // While hot, both rings are solid, corners included.
  checkRing(0, hotOuter, true);
  checkRing(1, hotInner, true);
  Driver.MoveTo(Form, 250, 100);
  EXPECT_FALSE(Edit->MouseIn());
  checkRing(0, rest, false);
  checkRing(1, clWhite, true);
  EXPECT_EQ(Frame(0, 0), MixColor(rest, form, 50) & 0xFFFFFF);
  EXPECT_EQ(events, (std::vector<std::string>{"enter", "leave"}));
}

TEST_F(EditTest, RecolouringRepaintsBackgroundAndFrame) {
  // Only the hue changes: after one pump the box's colour, frame and client area follow the new
  // skin.
  SkinManagers.ApplyHSV(0, 180, 241);
  Driver.Pump();
  EXPECT_EQ(Edit->Color(), SkinManagers.GetClientColor());
  EXPECT_EQ(Frame(5, 0), Skin(1, 4));
  EXPECT_EQ(Driver.ClientPixel(Edit->Handle(), 150, 8) & 0xFFFFFF,
            SkinManagers.GetClientColor() & 0xFFFFFF);
}

TEST_F(EditTest, EnterAndEscGoToTheFormAndNeverIntoTheBox) {
  Edit->SetFocus();
  Edit->SetText("abc");
  std::vector<char32_t> pressed;
  Edit->OnKeyPress = [&](TObject*, char32_t& Key) { pressed.push_back(Key); };
  TMessageRecorder form(Form->Handle());
  // Return and Escape reach OnKeyPress as 13 and 27 but change no text; the form gets them as
  // CM_DIALOGKEY messages, in order.
  Driver.Key(VK_RETURN);
  Driver.Key(VK_ESCAPE);
  EXPECT_EQ(Edit->Text(), "abc");
  EXPECT_EQ(pressed, (std::vector<char32_t>{13, 27}));
  std::vector<WPARAM> keys;
  for (const auto& e : form.Entries())
    if (e.Msg == CM_DIALOGKEY) keys.push_back(e.WParam);
  EXPECT_EQ(keys, (std::vector<WPARAM>{VK_RETURN, VK_ESCAPE}));
}

TEST_F(EditTest, ReadOnlyBlocksEveryEditingPathButNotSelectingOrUndoRequests) {
  struct Case {
    const char* what;
    std::function<void()> act;
    std::string editable;   // the text afterwards when not read-only
    std::string clipboard;  // and the clipboard's
  } cases[] = {
      {"typing", [&] { Driver.Type("x"); }, "hellox", "clip"},
      {"Backspace", [&] { Driver.Key(VK_BACK); }, "hell", "clip"},
      {"Delete", [&] { Driver.Key(VK_HOME), Driver.Key(VK_DELETE); }, "ello", "clip"},
      {"Ctrl+X", [&] { Driver.Key(VK_LEFT, {VK_SHIFT}), Driver.Key('X', {VK_CONTROL}); }, "hell",
       "o"},
      {"Ctrl+V", [&] { Driver.Key('V', {VK_CONTROL}); }, "helloclip", "clip"},
      {"WM_CLEAR", [&] { Edit->SelectAll(), Edit->ClearSelection(); }, "", "clip"},
  };
  // Each case runs read-only first, then editable, with the caret at the end of "hello". Read-only
  // leaves text and clipboard unchanged, while editable proves the path really edits, e.g.
  // Backspace leaves "hell" and Ctrl+X after Shift+Left moves "o" to the clipboard.
  for (bool readOnly : {true, false})
    for (const Case& k : cases) {
      Edit->SetText("hello");
      Edit->SetReadOnly(readOnly);
      Edit->SetFocus();
      Edit->SetSelStart(5);
      Clipboard()->SetAsText("clip");
      k.act();
      Driver.Pump();
      EXPECT_EQ(Edit->Text(), readOnly ? "hello" : k.editable)
          << k.what << (readOnly ? " read-only" : "");
      EXPECT_EQ(Clipboard()->AsText(), readOnly ? "clip" : k.clipboard) << k.what;
    }
  // Read-only still selects with the mouse, and copies nothing with Ctrl+C (that is a character).
  Edit->SetText("hello");
  Edit->SetReadOnly(true);
  Driver.MoveTo(Edit, 3, 8);
  // Dragging from x 3 to x 150 covers all five characters.
  Driver.Drag(Edit->ClientToScreen(Point(150, 8)).X, Edit->ClientToScreen(Point(150, 8)).Y);
  EXPECT_EQ(Edit->SelText(), "hello");
  Clipboard()->SetAsText("clip");
  Driver.Key('C', {VK_CONTROL});
  EXPECT_EQ(Clipboard()->AsText(), "clip");
}

TEST_F(EditTest, ContextMenuOffersWhatCanBeDone) {
  struct Case {
    const char* what;
    std::string text;
    int selStart, selLength;
    bool readOnly;
    std::string clipboard;
    bool undo;
    std::vector<std::string> menu;
  } cases[] = {
      {"empty box, empty clipboard",
       "",
       0,
       0,
       false,
       "",
       false,
       {"撤销 (off)", "-", "剪切 (off)", "复制 (off)", "粘贴 (off)", "删除 (off)", "-",
        "全选 (off)"}},
      {"empty box, text on the clipboard",
       "",
       0,
       0,
       false,
       "x",
       false,
       {"撤销 (off)", "-", "剪切 (off)", "复制 (off)", "粘贴", "删除 (off)", "-", "全选 (off)"}},
      {"part selected",
       "岚途工具箱",
       1,
       2,
       false,
       "",
       false,
       {"撤销 (off)", "-", "剪切", "复制", "粘贴 (off)", "删除", "-", "全选"}},
      {"all selected, after an edit",
       "abc",
       0,
       3,
       false,
       "x",
       true,
       {"撤销", "-", "剪切", "复制", "粘贴", "删除", "-", "全选 (off)"}},
      {"caret at the end",
       "abc",
       3,
       0,
       false,
       "",
       false,
       {"撤销 (off)", "-", "剪切 (off)", "复制 (off)", "粘贴 (off)", "删除 (off)", "-", "全选"}},
      {"read-only with a selection",
       "abc",
       0,
       2,
       true,
       "x",
       true,
       {"撤销", "-", "剪切 (off)", "复制", "粘贴 (off)", "删除 (off)", "-", "全选"}},
  };
  // Read-only is turned off first so SetText and the undo setup can edit; the selection, read-only
  // state and clipboard are applied just before the right click.
  for (const Case& k : cases) {
    Edit->SetReadOnly(false);
    Edit->SetText(k.text);
    Edit->ClearUndo();
    if (k.undo) {  // the text typed over itself: an edit that can be undone
      SendMessage(Edit->Handle(), EM_SETSEL, 0, -1);
      SendMessage(Edit->Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(k.text.c_str()));
    }
    Edit->SetSelStart(k.selStart);
    Edit->SetSelLength(k.selLength);
    Edit->SetReadOnly(k.readOnly);
    Clipboard()->SetAsText(k.clipboard);
    RightClick(60, 8);
    ASSERT_NE(Edit->ContextMenu(), nullptr) << k.what;
    EXPECT_EQ(MenuState(), k.menu) << k.what;
    TLtMenuPopWindow* w = Edit->ContextMenu()->Window();
    ASSERT_NE(w, nullptr) << k.what;
    // The menu's top-left is the clicked point.
    EXPECT_EQ(Point(w->Left(), w->Top()), Edit->ClientToScreen(Point(60, 8))) << k.what;
    Edit->ContextMenu()->CloseUp();
    Driver.Pump();
  }
}

TEST_F(EditTest, ContextMenuActionsAndTheKeyboardRequest) {
  Edit->SetFocus();
  Edit->SetText("岚途工具箱");
  Edit->SetSelStart(2);
  Edit->SetSelLength(2);
  RightClick(60, 8);
  // Cutting characters 2 and 3 of the five leaves the first two and the last.
  ChooseFromMenu("剪切");
  EXPECT_EQ(Edit->Text(), "岚途箱");
  EXPECT_EQ(Clipboard()->AsText(), "工具");
  EXPECT_EQ(Edit->ContextMenu()->Window(), nullptr);

  RightClick(60, 8);
  ChooseFromMenu("粘贴");
  // Paste puts them back at the caret, and undo then reverts only the paste.
  EXPECT_EQ(Edit->Text(), "岚途工具箱");
  RightClick(60, 8);
  ChooseFromMenu("撤销");
  EXPECT_EQ(Edit->Text(), "岚途箱");
  RightClick(60, 8);
  ChooseFromMenu("全选");
  EXPECT_EQ(Edit->SelText(), "岚途箱");
  RightClick(60, 8);
  ChooseFromMenu("复制");
  EXPECT_EQ(Clipboard()->AsText(), "岚途箱");
  RightClick(60, 8);
  ChooseFromMenu("删除");
  EXPECT_EQ(Edit->Text(), "");

  // Shift+F10 asks from the keyboard: the menu opens at the box's centre.
  Driver.Key(VK_F10, {VK_SHIFT});
  ASSERT_NE(Edit->ContextMenu()->Window(), nullptr);
  TLtMenuPopWindow* w = Edit->ContextMenu()->Window();
  EXPECT_EQ(Point(w->Left(), w->Top()), Edit->ClientToScreen(Point(80, 10)));
  // The menu never took the keyboard from the box; a click back into the box closes it.
  EXPECT_TRUE(Edit->Focused());
  Driver.Click(Edit, 10, 8);
  EXPECT_EQ(Edit->ContextMenu()->Window(), nullptr);

  // The docs picture hovers the fourth entry, 复制, with a selection and clipboard text so most
  // entries are enabled.
  if (UpdatingDocs()) {
    Edit->SetText("岚途工具箱 Lantu");
    Edit->SetSelStart(2);
    Edit->SetSelLength(3);
    Clipboard()->SetAsText("x");
    RightClick(70, 8);
    TLtMenuPopWindow* menu = Edit->ContextMenu()->Window();
    Driver.MoveTo(menu->Left() + 40,
                  menu->Top() + Edit->ContextMenu()->Items()->Items(3)->ItemRect().Top + 10);
    TRect all = Form->BoundsRect();
    UnionRect(all, all, menu->BoundsRect());
    InflateRect(all, 8, 8);
    EXPECT_TRUE(SaveDocsPicture(Driver, all, "edit-contextmenu.png"));
  }
}

TEST_F(EditTest, ChineseFromTheInputMethodIsDrawnInTheSongtiStandIn) {
  Edit->SetFocus();
  Edit->SetText("");
  // Two separate Type calls must append, giving all five characters.
  Driver.Type("岚途");
  Driver.Type("工具箱");
  EXPECT_EQ(Edit->Text(), "岚途工具箱");
  Form->SetFocus();  // no caret in the picture
  Driver.Pump();

  // The client area is exactly the box's colour with the text of the 宋体 font at the centred
  // text rectangle: render that independently and compare every pixel.
  TRect tr;
  SendMessage(Edit->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&tr));
  TBitmap expected;
  expected.SetPixelFormat(pf32bit);
  expected.SetSize(Edit->ClientWidth(), Edit->ClientHeight());
  // The expected image is the box colour with the text drawn by the shared line drawer at the
  // rectangle EM_GETRECT reports.
  expected.Canvas()->Brush()->SetColor(Edit->Color());
  expected.Canvas()->FillRect(Rect(0, 0, expected.Width(), expected.Height()));
  TFont songti;
  songti.SetName("宋体");
  songti.SetSize(9);
  LtDrawTextLine(*expected.Canvas(), tr.Left, tr.Top, "岚途工具箱", songti, clBlack);
  int differ = 0, ink = 0;
  for (int y = 0; y < expected.Height(); ++y)
    for (int x = 0; x < expected.Width(); ++x) {
      TColor want = expected.Canvas()->Pixels(x, y) & 0xFFFFFF;
      differ += (Driver.ClientPixel(Edit->Handle(), x, y) & 0xFFFFFF) != want;
      // ink counts pixels unlike the background, so a render with no text cannot pass.
      ink += want != (ColorToRGB(Edit->Color()) & 0xFFFFFF);
    }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(ink, 60);
}

// --- bad input
// -------------------------------------------------------------------------------------

TEST_F(EditTest, InvalidUtf8BecomesReplacementCharacters) {
  // Six bytes; each invalid byte, and the cut-off sequence at the end, becomes one U+FFFD, three
  // bytes in UTF-8.
  Edit->SetText(
      std::string("ab\xff\xfe"
                  "c\xc3",
                  6));
  EXPECT_EQ(Edit->Text(),
            "ab\xEF\xBF\xBD\xEF\xBF\xBD"
            "c\xEF\xBF\xBD");
  Edit->SetFocus();
  // A start past the end puts the caret at the end, so typing appends, and the stray byte becomes
  // another replacement before z.
  Edit->SetSelStart(100);
  Driver.Type(std::string("\x80z", 2));
  EXPECT_EQ(Edit->Text(),
            "ab\xEF\xBF\xBD\xEF\xBF\xBD"
            "c\xEF\xBF\xBD\xEF\xBF\xBDz");
  // An incomplete two-byte paste ends the text with one replacement character.
  Clipboard()->SetAsText(std::string("\xe5\xb2", 2));
  Driver.Key('V', {VK_CONTROL});
  EXPECT_EQ(Edit->Text().substr(Edit->Text().size() - 3), "\xEF\xBF\xBD");
}

TEST_F(EditTest, AMegabytePasteIsCutToTheBoxLimitAndStaysResponsive) {
  std::string big;
  // Pieces of two characters and a digit are appended until the UTF-8 size reaches 1 << 20 bytes.
  for (int i = 0; big.size() < (1u << 20); ++i) big += "岚途" + std::to_string(i % 10);
  Clipboard()->SetAsText(big);
  Edit->SetFocus();
  Driver.Key('V', {VK_CONTROL});
  const std::u32string text = Utf8ToUtf32(Edit->Text());
  // The box holds 32767 characters, and the paste keeps exactly the first 32767 code points.
  ASSERT_EQ(text.size(), 32767u);
  EXPECT_EQ(text, Utf8ToUtf32(big).substr(0, 32767));
  // A click finds its place in the long text, and typing more is refused with a beep.
  Driver.Click(Edit, 30, 8);
  EXPECT_LT(Edit->SelStart(), 32767);
  Driver.Backend().ClearBeeps();
  Driver.Type("x");
  EXPECT_EQ(Utf8ToUtf32(Edit->Text()).size(), 32767u);
  // The full box refuses x, and exactly one beep is recorded since the beeps were cleared.
  EXPECT_EQ(Driver.Backend().Beeps().size(), 1u);
}
