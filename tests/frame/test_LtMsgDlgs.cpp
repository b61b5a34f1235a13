/*
 * Tests the skinned message dialog. CreateSkinMessageDialog builds a TMsgForm whose layout,
 * buttons, captions, icon and colours are checked directly, while SkinMessageBox runs the box
 * modally and returns its result. Modal cases script their input through Driver.WhenWaiting
 * callbacks, which run while the box's loop waits and find the box with Box(). The fixture
 * installs an event-sound player that records each requested id and reports success or failure
 * from SoundWorks, and removes it again on teardown. Pictures for the docs are written only when
 * LT_UPDATE_DOCS is 1.
 */
#include "frame/LtMsgDlgs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/headless/TestDriver.h"
#include "platform/os/EventSound.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/WindowSystem.h"

namespace {

// A null control gives an empty rectangle, so a missing control fails the comparison instead of
// crashing the test.
TRect BoundsOf(TControl* C) {
  return C ? C->BoundsRect() : TRect();
}

class MsgDlgTest : public testing::Test {
 protected:
  MsgDlgTest() {
    // The player records each id, and its return value is read from SoundWorks at the time of the
    // call. The box uses that value to decide whether it also rings the bell, as
    // EachTypePlaysItsSoundOrRingsTheBell checks.
    LtSetEventSoundPlayer([this](const std::string& Id) {
      Sounds.push_back(Id);
      return SoundWorks;
    });
  }
  // Clearing the player keeps later code from calling into this destroyed fixture's lambda.
  ~MsgDlgTest() override { LtSetEventSoundPlayer(nullptr); }

  // The box that is up (the modal form of this kind on the screen).
  static TMsgForm* Box() {
    // Returns the first visible top-level window that is backed by a TMsgForm. Hidden boxes don't
    // count, so a null result after SkinMessageBox returns shows the box is gone.
    for (HWND w : LtTopLevelWindows())
      if (auto* f = dynamic_cast<TMsgForm*>(TWinControl::FindControl(w)); f && IsWindowVisible(w))
        return f;
    return nullptr;
  }
  void SaveForDocs(TMsgForm* F, const char* Name) {
    // Only the exact value "1" turns saving on; an unset variable or any other value skips it
    // without a message.
    const char* update = std::getenv("LT_UPDATE_DOCS");
    if (!update || std::string(update) != "1") return;
    std::string path = std::string(LT_SOURCE_DIR) + "/docs/" + Name;
    // SaveWindow returns the path it wrote, so comparing it with the requested path turns a failed
    // save into a test failure.
    EXPECT_EQ(Driver.SaveWindow(F->Handle(), path), path);
  }

  TLtTestDriver Driver;
  std::vector<std::string> Sounds;
  // Starts true, so sound requests succeed and no beeps are recorded unless a test changes it.
  bool SoundWorks = true;
};

// The message font measures 5 pixels per average character (310 / 52) and 13 pixels per line:
// margins 10 and 13, spacings 13 and 16, buttons at least 63 x 23, 5 apart.
TEST_F(MsgDlgTest, LayoutOfAShortWarningWithOneButton) {
  std::unique_ptr<TMsgForm> f(
      CreateSkinMessageDialog("该文件不存在，执行命令无效", mtWarning, {mbOK}));
  // Text 143 x 13; with the icon 143 + 13 + 32 wide and 32 high.
  EXPECT_EQ(f->ClientWidth(), 188 + 2 * 10 + 10);
  // The height adds up to 127: 32 for the icon, 23 for the button, 16 of spacing, 2 x 13 of
  // margins and 30.
  EXPECT_EQ(f->ClientHeight(), 32 + 23 + 16 + 2 * 13 + 30);
  // The 218 x 127 box is centred on the 1280 x 1024 headless screen: 640 - 109 = 531 and 512 - 63
  // = 449.
  EXPECT_EQ(f->BoundsRect(), Bounds(640 - 109, 512 - 63, 218, 127));
  EXPECT_EQ(BoundsOf(dynamic_cast<TControl*>(f->FindComponent("Image"))), Bounds(15, 41, 32, 32));
  EXPECT_EQ(BoundsOf(f->MessageLabel()), Bounds(60, 57, 143, 13));
  EXPECT_EQ(f->MessageLabel()->Name(), "Message");
  EXPECT_TRUE(f->MessageLabel()->WordWrap());
  EXPECT_TRUE(f->MessageLabel()->Transparent());
  EXPECT_EQ(f->MessageLabel()->Font()->Color(), clBlack);
  // The button is centred: (218 - 63) / 2.
  EXPECT_EQ(BoundsOf(f->Button(mbOK)), Bounds(77, 127 - 21 - 15, 63, 21));
  EXPECT_EQ(LtMsgDlgCaptionWidth(mbOK), 57);
  EXPECT_EQ(f->Caption(), "警告");
  EXPECT_EQ(f->FrmSkin()->BorderStyle(), bsDialog);
  EXPECT_TRUE(f->KeyPreview());
  EXPECT_EQ(f->Font()->Color(), clWhite);
}

TEST_F(MsgDlgTest, ButtonsInBitOrderWithTheirCaptionsAndNames) {
  TMsgDlgButtons all;
  // Includes each value from 0 through mbHelp, so it relies on TMsgDlgBtn counting up from 0 with
  // mbHelp last.
  for (int i = 0; i <= mbHelp; ++i) all.Include(static_cast<TMsgDlgBtn>(i));
  std::unique_ptr<TMsgForm> f(CreateSkinMessageDialog("x", mtConfirmation, all));
  const char* names[] = {"Yes",    "No",  "OK",      "Cancel",   "Abort", "Retry",
                         "Ignore", "All", "NoToAll", "YesToAll", "Help"};
  const char* captions[] = {"是(&Y)",   "否(&N)",   "确定",     "取消",     "终止(&A)", "重试(&R)",
                            "忽略(&I)", "全部(&A)", "全否(&O)", "全是(&A)", "帮助(&H)"};
  int lastRight = -1;
  for (int i = 0; i <= mbHelp; ++i) {
    SCOPED_TRACE(names[i]);
    TLtSpeedButton* b = f->Button(static_cast<TMsgDlgBtn>(i));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Name(), names[i]);
    EXPECT_EQ(b->Caption(), captions[i]);
    // The Tag is the button's index, which is also the index into names and captions.
    EXPECT_EQ(b->Tag(), i);
    EXPECT_EQ(b->Font()->Color(), clBlack);
    if (lastRight >= 0) {
      // Buttons run left to right in bit order, 5 pixels apart.
      EXPECT_EQ(b->Left(), lastRight + 5);
    }
    lastRight = b->Left() + b->Width();
    EXPECT_GT(LtMsgDlgCaptionWidth(static_cast<TMsgDlgBtn>(i)), 35);
  }
  // The row is centred and every button as wide as the widest caption needs.
  TLtSpeedButton* first = f->Button(mbYes);
  // Centring makes the margin before the first button equal the margin after the last: Left ==
  // ClientWidth - lastRight.
  EXPECT_EQ(first->Left(), f->ClientWidth() - lastRight);
  EXPECT_EQ(f->Caption(), "配置");
}

TEST_F(MsgDlgTest, CustomTypeHasNoIconAndTheApplicationTitle) {
  Application->SetTitle("岚途工具箱");
  std::unique_ptr<TMsgForm> f(CreateSkinMessageDialog("关于", mtCustom, {mbOK}));
  EXPECT_EQ(f->FindComponent("Image"), nullptr);
  EXPECT_EQ(f->Caption(), "岚途工具箱");
  // Without an icon the text sits at the margin: ClientWidth - 10 - 10 - 10 + 10 - width + 5.
  // Without an icon the text starts at the margin: 10 + 5.
  EXPECT_EQ(f->MessageLabel()->Left(), 15);
}

TEST_F(MsgDlgTest, ALongMessageWrapsAtHalfTheScreen) {
  std::string msg;
  // Forty repeats make the text much wider than half of the 1280-pixel screen, so it must wrap at
  // 640 or less and take at least five 13-pixel lines.
  for (int i = 0; i < 40; ++i) msg += "工具 " + std::to_string(i) + " 的程序文件不存在。";
  std::unique_ptr<TMsgForm> f(CreateSkinMessageDialog(msg, mtInformation, {mbOK}));
  TLabel* l = f->MessageLabel();
  EXPECT_LE(l->Width(), 640);
  EXPECT_GT(l->Width(), 600);
  EXPECT_GE(l->Height(), 13 * 5);
  EXPECT_EQ(l->Height() % 13, 0);
  // The client width is the label plus 13 of spacing, 32 for the icon and 30 for the margins.
  EXPECT_EQ(f->ClientWidth(), l->Width() + 13 + 32 + 30);
}

struct KeyCase {
  const char* name;
  TMsgDlgButtons buttons;
  std::function<void(TLtTestDriver&, TMsgForm*)> act;
  int result;
};

// What each way out of the box returns.
TEST_F(MsgDlgTest, EnterEscAndClicksGiveTheirResults) {
  // Each factory returns an action that the WhenWaiting callback runs with the driver and the box
  // that is up.
  auto key = [](int vk) { return [vk](TLtTestDriver& d, TMsgForm*) { d.Key(vk); }; };
  auto click = [](TMsgDlgBtn b) {
    return [b](TLtTestDriver& d, TMsgForm* f) { d.Click(f->Button(b), 10, 10); };
  };
  // The click cases pair each button with its result: OK 1, Cancel 2, Abort 3, Retry 4, Ignore 5,
  // Yes 6, No 7, All 8, NoToAll 9, YesToAll 10. The Enter and Esc cases show which of these each
  // key picks.
  const KeyCase cases[] = {
      {"Enter in [Yes, No]", {mbYes, mbNo}, key(VK_RETURN), 6},
      {"Esc in [Yes, No]", {mbYes, mbNo}, key(VK_ESCAPE), 6},
      {"Esc in [Cancel]", {mbCancel}, key(VK_ESCAPE), 2},
      {"Esc in [OK, Cancel]", {mbOK, mbCancel}, key(VK_ESCAPE), 1},
      {"Enter in [Yes, No, Cancel]", {mbYes, mbNo, mbCancel}, key(VK_RETURN), 6},
      {"Enter with no buttons", {}, key(VK_RETURN), 2},
      {"click No", {mbYes, mbNo, mbCancel}, click(mbNo), 7},
      {"click Cancel", {mbYes, mbNo, mbCancel}, click(mbCancel), 2},
      {"click Abort", {mbAbort, mbRetry, mbIgnore}, click(mbAbort), 3},
      {"click Retry", {mbAbort, mbRetry, mbIgnore}, click(mbRetry), 4},
      {"click Ignore", {mbAbort, mbRetry, mbIgnore}, click(mbIgnore), 5},
      {"click All", {mbAll, mbNoToAll, mbYesToAll}, click(mbAll), 8},
      {"click NoToAll", {mbAll, mbNoToAll, mbYesToAll}, click(mbNoToAll), 9},
      {"click YesToAll", {mbAll, mbNoToAll, mbYesToAll}, click(mbYesToAll), 10},
      // The box looks at its result after each message: a key or click that ended it early would
      // give the first result, not the one of the click after it.
      {"Shift+Enter does nothing",
       {mbOK, mbCancel},
       [](TLtTestDriver& d, TMsgForm* f) {
         d.Key(VK_RETURN, {VK_SHIFT});
         d.Click(f->Button(mbCancel), 10, 10);
       },
       2},
      {"Help gives no result",
       {mbOK, mbHelp},
       [](TLtTestDriver& d, TMsgForm*) {
         d.Click(Box()->Button(mbHelp), 10, 10);
         // Help leaves the box up, and Esc then ends it with 1, the OK result.
         d.Key(VK_ESCAPE);
       },
       1},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Driver.WhenWaiting([&] {
      TMsgForm* f = Box();
      ASSERT_NE(f, nullptr);
      c.act(Driver, f);
    });
    EXPECT_EQ(SkinMessageBox("消息正文", "消息", mtWarning, c.buttons), c.result);
    // Once SkinMessageBox returns, no visible box remains.
    EXPECT_EQ(Box(), nullptr);
  }
}

TEST_F(MsgDlgTest, ShownCentredModalAndOwnedByTheActiveForm) {
  TForm owner(nullptr);
  owner.SetBounds(100, 100, 245, 535);
  owner.Show();
  Driver.Pump();
  ASSERT_EQ(Screen->ActiveForm(), &owner);
  HWND ownerWnd = nullptr;
  TRect box;
  bool ownerEnabled = true, shaped = false;
  Driver.WhenWaiting([&] {
    TMsgForm* f = Box();
    ASSERT_NE(f, nullptr);
    // The owner is read while the box is up, from GWL_HWNDPARENT, and must be the form that was
    // active.
    ownerWnd = reinterpret_cast<HWND>(GetWindowLong(f->Handle(), GWL_HWNDPARENT));
    GetWindowRect(f->Handle(), &box);
    // The owner is expected to be disabled during the modal loop and enabled again afterwards, as
    // the check after the call shows.
    ownerEnabled = IsWindowEnabled(owner.Handle());
    shaped = LtWindowShape(f->Handle()) != nullptr;
    EXPECT_EQ(f->Caption(), "消息");
    Driver.Key(VK_RETURN);
  });
  EXPECT_EQ(SkinMessageBox("指定的工作目录无效", "消息", mtWarning, {mbOK}), 1);
  EXPECT_EQ(ownerWnd, owner.Handle());
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(IsWindowEnabled(owner.Handle()));
  // The screen is 1280 x 1024, so a centred box has its middle at (640, 512).
  EXPECT_EQ(box.Left, 640 - box.Width() / 2);
  EXPECT_EQ(box.Top, 512 - box.Height() / 2);
  // The corners are cut by the frame's region.
  EXPECT_TRUE(shaped);
}

TEST_F(MsgDlgTest, EachTypePlaysItsSoundOrRingsTheBell) {
  const struct {
    TMsgDlgType type;
    const char* sound;
    unsigned beep;
  } cases[] = {{mtWarning, "dialog-error", MB_ICONHAND},
               {mtError, "dialog-error", MB_ICONHAND},
               {mtInformation, "dialog-information", MB_ICONASTERISK},
               {mtConfirmation, "dialog-warning", MB_ICONEXCLAMATION},
               {mtCustom, "bell", MB_OK}};
  // Each type runs twice. With a working player the sound id is the only output; with a failing
  // one the backend also records the beep code listed for that type.
  for (bool works : {true, false}) {
    SoundWorks = works;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.sound);
      Sounds.clear();
      // Both records are cleared for each case, so the expectations see only this box's sound and
      // beep.
      Driver.Backend().ClearBeeps();
      Driver.WhenWaiting([&] {
        // The sound was asked for before the box came up, and nothing waits for it.
        EXPECT_EQ(Sounds, std::vector<std::string>{c.sound});
        EXPECT_EQ(Driver.Backend().Beeps(),
                  works ? std::vector<unsigned>{} : std::vector<unsigned>{c.beep});
        Driver.Key(VK_ESCAPE);
      });
      SkinMessageBox("x", "", c.type, {mbOK});
    }
  }
}

TEST_F(MsgDlgTest, CtrlCCopiesTheBoxAsText) {
  std::string copied;
  // Input given inside the box's loop is handled when the loop next looks: one step each.
  Driver.WhenWaiting([&] { Driver.Key('C', {VK_CONTROL}); });
  Driver.WhenWaiting([&] {
    copied = Clipboard()->AsText();
    Driver.Key(VK_ESCAPE);
  });
  SkinMessageBox("您添加的组项已经存在！", "错误", mtError, {mbYes, mbNo, mbCancel});
  // The copied text puts separator lines around the title, the message and the button row. Each
  // button caption appears without its ampersand and is followed by three spaces.
  const std::string d = "---------------------------\r\n";
  EXPECT_EQ(copied, d + "错误\r\n" + d + "您添加的组项已经存在！\r\n" + d +
                        "是(Y)   否(N)   取消   \r\n" + d);
  // The copy also requests the "bell" sound, which ends up last in Sounds.
  EXPECT_EQ(Sounds.back(), "bell");
}

TEST_F(MsgDlgTest, ClipboardThatCannotBeHadIsReportedAndTheBoxStays) {
  // With the clipboard locked, Ctrl+C fails. The error reaches Application->OnException as the
  // exception's message, and the box stays up.
  Driver.Backend().SetClipboardLocked(true);
  std::vector<std::string> errors;
  Application->OnException = [&](TObject*, const std::exception& e) { errors.push_back(e.what()); };
  bool stillUp = false;
  Driver.WhenWaiting([&] { Driver.Key('C', {VK_CONTROL}); });
  Driver.WhenWaiting([&] {
    stillUp = Box() != nullptr;
    Driver.Key(VK_RETURN);
  });
  EXPECT_EQ(SkinMessageBox("x", "", mtWarning, {mbOK}), 1);
  // The handler and the lock are both reset, so later tests get a normal application and
  // clipboard.
  Application->OnException = nullptr;
  Driver.Backend().SetClipboardLocked(false);
  EXPECT_EQ(errors, std::vector<std::string>{"无法打开剪切板"});
  EXPECT_TRUE(stillUp);
}

// A message of 100 KB stays a box that fits the screen with its buttons on it, and Ctrl+C still
// copies all of it; bytes that are no UTF-8 are drawn as replacement marks and kept as they are.
TEST_F(MsgDlgTest, HugeAndInvalidMessagesGiveUsableBoxes) {
  std::string huge;
  while (huge.size() < 100 * 1024) huge += "程序文件不存在 program file missing ";
  std::string copied;
  TRect box, ok;
  Driver.WhenWaiting([&] {
    TMsgForm* f = Box();
    ASSERT_NE(f, nullptr);
    GetWindowRect(f->Handle(), &box);
    ok = BoundsOf(f->Button(mbOK));
    Driver.Key('C', {VK_CONTROL});
  });
  Driver.WhenWaiting([&] {
    copied = Clipboard()->AsText();
    Driver.Click(Box()->Button(mbOK), 5, 5);
  });
  EXPECT_EQ(SkinMessageBox(huge, "", mtWarning, {mbOK}), 1);
  // The box and OK rectangles were taken inside the loop. These checks show the box fits the
  // 1024-pixel screen height and the button lies below the top.
  EXPECT_GE(box.Top, 0);
  EXPECT_LE(box.Bottom, 1024);
  EXPECT_GT(ok.Top, 0);
  EXPECT_NE(copied.find(huge), std::string::npos);

  // The label's caption must keep these bytes exactly, and the label still gets a width and a
  // single 13-pixel line.
  const std::string bad = "bad \xff\xfe bytes \xe5\xb2 cut \xc0\x80 over";
  std::unique_ptr<TMsgForm> f(CreateSkinMessageDialog(bad, mtError, {mbOK}));
  f->Show();
  Driver.Pump();
  EXPECT_EQ(f->MessageLabel()->Caption(), bad);
  EXPECT_GT(f->MessageLabel()->Width(), 0);
  EXPECT_EQ(f->MessageLabel()->Height(), 13);
}

// Pictures for the README.
TEST_F(MsgDlgTest, DocsPictures) {
  const struct {
    const char* file;
    const char* msg;
    TMsgDlgType type;
    TMsgDlgButtons buttons;
  } pics[] = {
      {"msgbox-warning.png", "该文件不存在，执行命令无效", mtWarning, {mbOK}},
      {"msgbox-confirm.png",
       "要删除所有程序文件已经不存在的工具吗？",
       mtConfirmation,
       {mbYes, mbNo, mbCancel}},
      {"msgbox-long.png",
       "工具“文本编辑器”的程序文件 /home/me/apps/editor/bin/editor-launcher 不存在，"
       "执行命令无效。请在设置中替换这个工具的程序文件，或者删除所有程序文件已经不存在的工具。"
       "Lantu Toolbox keeps the tool in its group until you change it.",
       mtInformation,
       {mbOK, mbCancel}},
  };
  for (const auto& p : pics) {
    std::unique_ptr<TMsgForm> f(CreateSkinMessageDialog(p.msg, p.type, p.buttons));
    // The region is applied before showing, so the capture has the cut corners.
    f->FrmSkin()->ApplyWindowRegion();
    f->Show();
    Driver.Pump();
    // The text is black on the skin's light client background, the caption white on the title.
    auto shot = Driver.CaptureWindow(f->Handle());
    // The capture is checked on every run, even though SaveForDocs writes a file only when
    // LT_UPDATE_DOCS is set.
    ASSERT_NE(shot, nullptr);
    SaveForDocs(f.get(), p.file);
  }
}

}  // namespace
