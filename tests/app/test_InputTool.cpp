/*
 * Tests the group-name dialog: what AskGroupName returns and gives back for each way of closing
 * it, and how TForm2 looks when shown. Each case's keys or clicks run from a wait step while the
 * dialog is modal, and the checks afterwards see only the result.
 */
#include "app/InputTool.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SettingsTestUtil.h"
#include "controls/LtEdits.h"
#include "controls/LtWindowLessControl.h"
#include "platform/backend/headless/TestDriver.h"

namespace {

class InputToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Owner.SetBounds(300, 200, 470, 412);
    Owner.Show();
    Driver.Pump();
  }
  TLtTestDriver Driver;
  TForm Owner{nullptr};
};

TEST_F(InputToolTest, AnswersTable) {
  struct Case {
    const char* name;
    std::function<void(TLtTestDriver&, TForm2*)> act;
    bool ok;
    std::string text;
  };
  // Text comes back unchanged, with surrounding spaces, markup characters and a character outside
  // the basic plane. An empty Enter still counts as accepted. Esc and Cancel return false and
  // leave the name empty.
  const std::vector<Case> cases = {
      {"Enter", [](TLtTestDriver& d, TForm2*) { d.Type(" 新组&<>'\" "), d.Key(VK_RETURN); }, true,
       " 新组&<>'\" "},
      {"OK button",
       [](TLtTestDriver& d, TForm2* f) { d.Type("工具𠀀"), d.Click(f->LtSpeedButton1, 5, 5); },
       true, "工具𠀀"},
      {"empty Enter", [](TLtTestDriver& d, TForm2*) { d.Key(VK_RETURN); }, true, ""},
      {"Esc", [](TLtTestDriver& d, TForm2*) { d.Type("x"), d.Key(VK_ESCAPE); }, false, ""},
      {"Cancel button",
       [](TLtTestDriver& d, TForm2* f) { d.Type("x"), d.Click(f->LtSpeedButton2, 5, 5); }, false,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Driver.WhenWaiting([&] {
      TForm2* f = VisibleForm<TForm2>();
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->EdtTitle->Text(), "");  // empty whenever it opens
      c.act(Driver, f);
    });
    std::string name;
    EXPECT_EQ(AskGroupName(&Owner, name), c.ok);
    EXPECT_EQ(name, c.text);
    // Every way of closing the dialog must leave no TForm2 visible.
    EXPECT_EQ(VisibleForm<TForm2>(), nullptr);
  }
}

TEST_F(InputToolTest, SkinnedDialogCentredOnItsOwner) {
  TForm2 f(&Owner);
  TRect box, owner;
  std::string cls;
  // Positions are measured while the dialog is modal and shown, then Esc closes it.
  Driver.WhenWaiting([&] {
    GetWindowRect(f.Handle(), &box);
    GetWindowRect(Owner.Handle(), &owner);
    cls = GetClassNameStr(f.Handle());
    SaveForDocs(Driver, f.Handle(), "group-name.png");
    Driver.Key(VK_ESCAPE);
  });
  EXPECT_EQ(f.ShowModal(), mrCancel);
  EXPECT_EQ(cls, "LtForm");
  EXPECT_EQ(f.Caption(), "输入");
  EXPECT_EQ(f.LtLabel1->Caption(), "请输入组名称：");
  // Centres may differ by one pixel, allowing for halving odd widths and heights.
  EXPECT_NEAR(box.Left + box.Width() / 2, owner.Left + owner.Width() / 2, 1);
  EXPECT_NEAR(box.Top + box.Height() / 2, owner.Top + owner.Height() / 2, 1);
  // Neither a system caption nor a sizing frame, since the dialog is an LtForm with its own
  // skinned frame.
  EXPECT_EQ(GetWindowLong(f.Handle(), GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME), 0);
}

}  // namespace
