// The skinned menu and the skinned edit's context menu on a real X desktop, driven with real
// pointer input: sub-menus open by resting on an item, a leaf runs its action and closes every
// window, and a click anywhere else (the bare desktop, with another program active, from the
// tray) closes the menu.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/LtComponent.h"
#include "controls/LtEdits.h"
#include "platform/backend/x11/X11Backend.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/WindowSystem.h"
#include "tests/x11/support_X11Layer.h"
#include "tests/x11/support_XSession.h"

namespace {

// Fixture menu: two top-level leaves, a "帮助" item with two children of its own, a "-" item and a
// last leaf; FEvents logs "hide" and each "click <caption>" in the order they happen, which is
// what the tests compare.
class X11MenuTest : public TX11LayerTest {
 protected:
  X11MenuTest() : TX11LayerTest("岚途菜单测试", Bounds(100, 100, 240, 80)) {}
  void SetUp() override {
    TX11LayerTest::SetUp();
    // A skipped or failed base setup leaves no form, so the menu is not built on it.
    if (IsSkipped() || HasFatalFailure()) return;
    FMenu = new TLtMenu(FForm);
    FMenu->OnHide = [this](TObject*) { FEvents.push_back("hide"); };
    Add(FMenu->Items(), "关于");
    FHelp = Add(FMenu->Items(), "帮助");
    FUsage = Add(FHelp, "使用帮助");
    Add(FHelp, "发送邮件");
    Add(FMenu->Items(), "-");
    Add(FMenu->Items(), "退出");
  }
  void TearDown() override {
    // Whatever a test did to the tray, a stopped one is started again for the tests after it.
    TX11LayerTest::TearDown();
    if (FSession && !FSession->TrayRunning()) FSession->StartTray();
  }
  // Returns the new item so children can be added under it, as FHelp gets two; every item logs its
  // own caption through Sender, so one handler serves all.
  TLtMenuItem* Add(TLtMenuItem* Parent, const std::string& Caption) {
    TLtMenuItem* item = Parent->Add();
    item->SetCaption(Caption);
    item->OnClick = [this](TObject* Sender) {
      FEvents.push_back("click " + static_cast<TLtMenuItem*>(Sender)->Caption());
    };
    return item;
  }
  // --sync makes xdotool wait until the pointer has reached P before clicking; Button follows X
  // numbering (1 left, 3 right), and the tool's exit status is returned, 0 when it ran.
  int ClickAt(TPoint P, int Button = 1) {
    return Xdotool({"mousemove", "--sync", std::to_string(P.X), std::to_string(P.Y), "click",
                    std::to_string(Button)});
  }
  int MoveTo(TPoint P) {
    return Xdotool({"mousemove", "--sync", std::to_string(P.X), std::to_string(P.Y)});
  }
  XWin Surface(TWinControl* C) { return static_cast<XWin>(LtSurfaceOfWindow(C->Handle())); }
  bool OnScreen(TLtMenuPopWindow* W) { return W && WindowViewable(FSession->Probe(), Surface(W)); }
  // ItemRect is relative to the item's pop window, so the window's screen position is added: 30
  // pixels in and halfway down, e.g. a window at top 200 with an item from 24 to 44 gives y = 234.
  TPoint At(TLtMenuItem* Item) {
    TLtMenuPopWindow* w = Item->ParentWindow();
    return Point(w->Left() + Item->ItemRect().Left + 30,
                 w->Top() + (Item->ItemRect().Top + Item->ItemRect().Bottom) / 2);
  }
  void ShowForm() {
    FForm->Show();
    ASSERT_TRUE(Wait([&] { return WindowViewable(FSession->Probe(), Surface(FForm)); }));
  }
  // The menu's pixels on the screen are the window's own, wherever its shape shows them.
  void ExpectScreenShowsWindow(TLtMenuPopWindow* W) {
    const TBitmap* own = LtWindowPixels(W->Handle());
    ASSERT_NE(own, nullptr);
    const TRect r = W->BoundsRect();
    const TRegion* shape = LtWindowShape(W->Handle());
    // Compared again until it holds for up to 5 seconds, since the screen can show the window a
    // little after it is mapped.
    auto matches = [&] {
      std::vector<uint32_t> shot = Screenshot(FSession->Probe(), r);
      size_t differ = 0;
      for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x) {
          // Outside the shape the screen shows whatever lies beneath, not the window; with no
          // shape every pixel counts.
          if (shape && !shape->Contains(x, y)) continue;
          const uint8_t* p = const_cast<TBitmap*>(own)->ScanLine(y) + x * 4;
          // Bytes 2, 1 and 0 of each 4-byte bitmap pixel are packed as red, green, blue to compare
          // with the screenshot's words.
          uint32_t want = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
          differ += shot[static_cast<size_t>(y) * r.Width() + x] != want;
        }
      return differ == 0;
    };
    EXPECT_TRUE(Wait(matches, 5000));
  }

  TLtMenu* FMenu = nullptr;
  TLtMenuItem* FHelp = nullptr;
  TLtMenuItem* FUsage = nullptr;
  std::vector<std::string> FEvents;
};

TEST_F(X11MenuTest, HoverOpensTheSubmenuAndALeafRunsItsActionAndClosesBoth) {
  ShowForm();
  FMenu->Popup(300, 200);
  TLtMenuPopWindow* root = FMenu->Window();
  ASSERT_TRUE(Wait([&] { return OnScreen(root); }));
  // The X server's geometry must agree with the bounds the menu believes it has.
  EXPECT_EQ(ClientRect(FSession->Probe(), Surface(root)), root->BoundsRect());
  ExpectScreenShowsWindow(root);

  ASSERT_EQ(MoveTo(At(FHelp)), 0);
  ASSERT_TRUE(Wait([&] { return OnScreen(FHelp->SubWindow()); })) << "the submenu did not open";
  TLtMenuPopWindow* sub = FHelp->SubWindow();
  EXPECT_EQ(sub->Left(), root->Left() + root->Width());
  // Taken now because once the menu closes Window() is null and the windows can only be checked
  // through these ids.
  const XWin rootWin = Surface(root), subWin = Surface(sub);

  ASSERT_EQ(MoveTo(At(FUsage)), 0);
  ASSERT_EQ(Xdotool({"click", "1"}), 0);
  ASSERT_TRUE(Wait([&] { return !FEvents.empty() && FEvents.back() == "click 使用帮助"; }));
  // "hide" comes first: the menu is closed before the leaf's action runs.
  EXPECT_EQ(FEvents, (std::vector<std::string>{"hide", "click 使用帮助"}));
  EXPECT_EQ(FMenu->Window(), nullptr);
  EXPECT_TRUE(Wait([&] {
    return !WindowViewable(FSession->Probe(), rootWin) &&
           !WindowViewable(FSession->Probe(), subWin);
  }));
}

TEST_F(X11MenuTest, AClickOnTheDesktopClosesTheMenuEvenWhileAnotherProgramIsActive) {
  ShowForm();
  // Our window loses the keyboard focus, as when another program is active, before the menu opens.
  DropKeyboardFocus(FSession->Probe());
  Pump();
  FMenu->Popup(300, 200);
  ASSERT_TRUE(Wait([&] { return OnScreen(FMenu->Window()); }));
  ASSERT_EQ(MoveTo(At(FHelp)), 0);
  ASSERT_TRUE(Wait([&] { return OnScreen(FHelp->SubWindow()); }));
  EXPECT_TRUE(PointerGrabbed(FSession->Probe())) << "an open menu holds the pointer";
  // The bare desktop, far from every window of ours.
  ASSERT_EQ(ClickAt(Point(700, 500)), 0);
  ASSERT_TRUE(Wait([&] { return FMenu->Window() == nullptr; })) << "the menu stayed open";
  EXPECT_EQ(FEvents, std::vector<std::string>{"hide"});
  // The grab is gone with the menu: the desktop has the pointer back.
  Pump();
  EXPECT_FALSE(PointerGrabbed(FSession->Probe()));
}

TEST_F(X11MenuTest, TheTrayMenuOpensAndClosesWhileTheLauncherIsInactive) {
  ASSERT_TRUE(FSession->TrayRunning() || FSession->StartTray());
  auto* tray = new TTrayIcon(FForm);
  // The menu opens at the screen point of the press on the icon.
  tray->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int X, int Y) {
    FMenu->Popup(X, Y);
  };
  tray->SetVisible(true);
  XWin icon = 0;
  ASSERT_TRUE(Wait([&] {
    icon = FindWindowByInstance(FSession->Probe(), "lantu");
    return icon && WindowViewable(FSession->Probe(), icon);
  }));
  TRect at = SettledClientRect(FSession->Probe(), icon, [this] { Pump(); });
  ASSERT_FALSE(at.IsEmpty());
  DropKeyboardFocus(FSession->Probe());
  // Focus is dropped first so the menu must open while the launcher is inactive.
  ASSERT_EQ(ClickAt(at.CenterPoint(), 3), 0);
  ASSERT_TRUE(Wait([&] { return OnScreen(FMenu->Window()); })) << "no menu from the tray";
  // The panel sits at the bottom of the screen: the menu opened upward from the icon.
  EXPECT_LE(FMenu->Window()->Top() + FMenu->Window()->Height(), at.CenterPoint().Y);
  ASSERT_EQ(ClickAt(Point(400, 300)), 0);
  EXPECT_TRUE(Wait([&] { return FMenu->Window() == nullptr; })) << "the tray menu stayed open";
}

TEST_F(X11MenuTest, ChineseTypedAndRightClickPasteOfWhatAnotherProgramCopied) {
  if (!ToolInstalled("xclip")) GTEST_SKIP() << "xclip is not installed";
  auto* edit = new TLtSkinEdit(FForm);
  edit->SetParent(FForm);
  edit->SetBounds(10, 20, 200, 20);
  edit->SetAutoSelect(false);  // focusing the box must not select what the paste then replaces
  ShowForm();
  // Chinese through the input method first.
  RunTool({"xdotool", "windowactivate", "--sync", std::to_string(Surface(FForm))});
  ASSERT_TRUE(Wait([&] { return FocusedWindow(FSession->Probe()) == Surface(FForm); }));
  edit->SetFocus();
  ASSERT_TRUE(BindKeysForText(FSession->Probe(), "岚途"));
  ASSERT_EQ(Xdotool({"type", "岚途"}), 0);
  ASSERT_TRUE(Wait([&] { return edit->Text() == "岚途"; }, 5000)) << edit->Text();
  const std::string other = "工具箱";
  ASSERT_EQ(RunTool({"xclip", "-i", "-selection", "clipboard"}, nullptr, 5000, &other), 0);

  // A right click inside the edit (150, 8 in its client area) opens its context menu.
  ASSERT_EQ(ClickAt(edit->ClientToScreen(Point(150, 8)), 3), 0);
  ASSERT_TRUE(Wait([&] { return edit->ContextMenu() && OnScreen(edit->ContextMenu()->Window()); }))
      << "no context menu";
  TLtMenuItem* paste = nullptr;
  // The paste item is found by its caption; if several matched, the last would be used.
  for (int i = 0; i < edit->ContextMenu()->Items()->Count(); ++i)
    if (edit->ContextMenu()->Items()->Items(i)->Caption() == "粘贴")
      paste = edit->ContextMenu()->Items()->Items(i);
  ASSERT_NE(paste, nullptr);
  EXPECT_TRUE(paste->Enabled()) << "the clipboard's text was not seen";
  ExpectScreenShowsWindow(edit->ContextMenu()->Window());
  ASSERT_EQ(ClickAt(At(paste)), 0);
  EXPECT_TRUE(Wait([&] { return edit->Text() == "岚途工具箱"; })) << edit->Text();
  // Running the paste also closes the context menu.
  EXPECT_TRUE(Wait([&] { return edit->ContextMenu()->Window() == nullptr; }));
}

}  // namespace
