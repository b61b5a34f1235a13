/*
 * Exercises the skinned popup menu headlessly: a fixture builds a form with a menu of five
 * top-level items, one of them a separator and one with three children, and records hide and click
 * events in order. Tests pop the menu up at screen points, then drive the pointer, clock and
 * keyboard through the test driver. They check layout, skin-sampled pixels, submenu timing and
 * placement, closing rules, the popup grab and cleanup. Pixel checks compare presented window
 * pixels with pixels read from the skin image at fixed coordinates. One test also saves a
 * documentation picture when refreshing is enabled.
 */
#include "controls/LtComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/headless/TestDriver.h"
#include "platform/ui/WindowSystem.h"
#include "tests/controls/support_Docs.h"

namespace {

constexpr int kIconW = 29;  // the built-in skin's metrics
// kCheckT is the skin image row where the highlight bar rows and the arrow cell start; kCheckL
// plus 16 is the arrow cell's left column, as the paint test reads them.
constexpr int kCheckT = 18;
constexpr int kCheckL = 14;

// The launcher's own menu: "关于", "帮助" with three children, "系统设置", "-", "退出".
class MenuTest : public testing::Test {
 protected:
  // Every item gets the recording click handler through Add; the separator and the other two
  // children of 帮助 are reached only through Items() lookups. The final pump flushes pending
  // messages so each test starts from a painted form.
  void SetUp() override {
    Form = new TForm(nullptr);
    Form->SetBounds(100, 100, 300, 200);
    Form->Show();
    Menu = new TLtMenu(Form);
    // Hide events go into the same list as clicks, so tests can check that hiding comes before the
    // chosen action.
    Menu->OnHide = [this](TObject*) { Events.push_back("hide"); };
    About = Add(Menu->Items(), "关于");
    Help = Add(Menu->Items(), "帮助");
    Usage = Add(Help, "使用帮助");
    Add(Help, "发送邮件");
    Add(Help, "QQ联系");
    Settings = Add(Menu->Items(), "系统设置");
    Add(Menu->Items(), "-");
    Quit = Add(Menu->Items(), "退出");
    Driver.Pump();
  }
  // The menu is created with Form as its owner and is not deleted separately here.
  void TearDown() override { delete Form; }

  TLtMenuItem* Add(TLtMenuItem* Parent, const std::string& Caption) {
    TLtMenuItem* item = Parent->Add();
    item->SetCaption(Caption);
    item->OnClick = [this](TObject* Sender) {
      // The sender is cast back to an item to log its caption, so each entry reads "click
      // <caption>".
      Events.push_back("click " + static_cast<TLtMenuItem*>(Sender)->Caption());
    };
    return item;
  }
  // The middle of an item, on the screen.
  TPoint At(TLtMenuItem* Item) {
    // ItemRect is relative to the item's popup window, so the window's screen position is added; w
    // is dereferenced, so the item must be in an open window.
    TLtMenuPopWindow* w = Item->ParentWindow();
    const TRect& r = Item->ItemRect();
    return Point(w->Left() + (r.Left + r.Right) / 2, w->Top() + (r.Top + r.Bottom) / 2);
  }
  // The window's pixel, as presented (window coordinates).
  TColor Pixel(TLtMenuPopWindow* W, int X, int Y) {
    // The mask drops the top byte so colours compare by their RGB parts only.
    return Driver.WindowPixel(W->Handle(), X, Y) & 0xFFFFFF;
  }
  TColor Skin(int X, int Y) { return Menu->SkinManager()->GetPixel(X, Y) & 0xFFFFFF; }
  // Counts visible top-level windows of the popup class, so a root menu with its open submenu
  // counts 2.
  int OpenMenuWindows() {
    int n = 0;
    for (HWND w : LtTopLevelWindows())
      if (IsWindowVisible(w) && GetClassNameStr(w) == "TLtMenuPopWindow") ++n;
    return n;
  }

  TLtTestDriver Driver;
  TForm* Form = nullptr;
  TLtMenu* Menu = nullptr;
  TLtMenuItem *About = nullptr, *Help = nullptr, *Usage = nullptr, *Settings = nullptr,
              *Quit = nullptr;
  std::vector<std::string> Events;
};

}  // namespace

TEST_F(MenuTest, LaysOutRowsSeparatorAndWidthFromTheCaptions) {
  Menu->Popup(200, 300);
  Driver.Pump();
  TLtMenuPopWindow* w = Menu->Window();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->IsRoot());
  // 2 * 3 + 4 * 20 + 4 = 90: three pixels above and below, four rows of 20 and a separator of 4,
  // matching the row rects below, where About starts at 3 and Quit ends at 87.
  EXPECT_EQ(w->Height(), 2 * 3 + 4 * 20 + 4);
  // With room on the screen, the window's top-left is exactly the popup point.
  EXPECT_EQ(w->Left(), 200);
  EXPECT_EQ(w->Top(), 300);

  // Each row is inset one pixel from each side edge, so its rect runs from 1 to W - 1.
  const int W = w->Width();
  struct Row {
    TLtMenuItem* item;
    TRect rect;
  } rows[] = {{About, Rect(1, 3, W - 1, 23)},
              {Help, Rect(1, 23, W - 1, 43)},
              {Settings, Rect(1, 43, W - 1, 63)},
              {Menu->Items()->Items(3), Rect(1, 63, W - 1, 67)},
              {Quit, Rect(1, 67, W - 1, 87)}};
  for (const Row& r : rows) {
    EXPECT_EQ(r.item->ItemRect(), r.rect) << r.item->Caption();
    EXPECT_EQ(r.item->IsSeparator(), r.item->Caption() == "-");
    EXPECT_EQ(r.item->ParentWindow(), w);
  }

  // The widest candidate wins; only "帮助" adds room for its arrow.
  TBitmap probe;
  // The probe uses the window's font so TextWidth measures captions as the layout does.
  probe.Canvas()->Font()->Assign(w->Font());
  int widest = 0;
  // Each candidate is text width + 29 + 26, e.g. a caption 40 wide gives 95, and 帮助 gets 6 more;
  // the separator "-" is measured too.
  for (TLtMenuItem* item : {About, Help, Settings, Menu->Items()->Items(3), Quit})
    widest = std::max(
        widest, probe.Canvas()->TextWidth(item->Caption()) + kIconW + 26 + (item == Help ? 6 : 0));
  EXPECT_EQ(W, widest);
}

TEST_F(MenuTest, PaintsTheSkinFrameRowsSeparatorAndArrow) {
  Menu->Popup(200, 300);
  Driver.MoveTo(At(Settings));
  TLtMenuPopWindow* w = Menu->Window();
  const int W = w->Width(), H = w->Height();
  const TRect sel = Settings->ItemRect();

  // Frame corners from the image's corners, the side band from its side slice.
  EXPECT_EQ(Pixel(w, 5, 1), Skin(5, 1));
  // The window's right edge and bottom are matched to fixed image coordinates, so the far edges
  // come from the image's own edges, not from a scaled copy.
  EXPECT_EQ(Pixel(w, W - 3, 2), Skin(47, 2));
  EXPECT_EQ(Pixel(w, 1, 40), Skin(1, 7));
  EXPECT_EQ(Pixel(w, 4, H - 2), Skin(4, 16));
  // The highlight bar of the hovered row: its rows are the image's rows, unstretched.
  for (int k = 0; k < 20; k += 3) {
    // k runs 0, 3, ..., 18, so seven of the twenty rows are checked; e.g. k = 9 compares window
    // row sel.Top + 9 with image row 27 at the left end, middle and right end.
    EXPECT_EQ(Pixel(w, 3, sel.Top + k), Skin(0, kCheckT + k)) << k;
    EXPECT_EQ(Pixel(w, sel.Right - 12, sel.Top + k), Skin(5, kCheckT + k)) << k;
    EXPECT_EQ(Pixel(w, sel.Right - 3, sel.Top + k), Skin(49, kCheckT + k)) << k;
  }
  // The separator line in the text column.
  const TRect sep = Menu->Items()->Items(3)->ItemRect();
  EXPECT_EQ(Pixel(w, kIconW + 4, sep.Top + 1), Skin(1, 38));
  EXPECT_EQ(Pixel(w, kIconW + 40, sep.Top + 2), Skin(7, 39));
  // A row that is not hovered shows the text area's gradient at its right end.
  const TRect quit = Quit->ItemRect();
  // This only shows the row is not drawn from the highlight image; it does not pin the gradient's
  // colour.
  EXPECT_NE(Pixel(w, quit.Right - 12, quit.Top + 10), Skin(5, kCheckT + 10));
  // The arrow of "帮助" is drawn from the image's arrow cell; "关于" has none.
  const TRect help = Help->ItemRect(), about = About->ItemRect();
  int arrow = 0, none = 0;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 4; ++x) {
      // The arrow cell is 4 by 7 pixels; pixels equal to the image's top-left colour are
      // transparent and skipped.
      TColor src = Skin(kCheckL + 16 + x, kCheckT + y);
      if (src == Skin(0, 0)) continue;  // the key colour leaves the background
      ++arrow;
      // Every opaque arrow pixel must appear 10 pixels left of the row's right edge and 6 below
      // its top.
      EXPECT_EQ(Pixel(w, help.Right - 10 + x, help.Top + 6 + y), src) << x << "," << y;
      if (Pixel(w, about.Right - 10 + x, about.Top + 6 + y) == src) ++none;
    }
  // At least five opaque pixels keep an empty cell from passing, and About must not match all of
  // them, so it has no arrow.
  EXPECT_GT(arrow, 4);
  EXPECT_LT(none, arrow);

  // The octagon: the corners are cut away on the desktop.
  auto desktop = Driver.CaptureDesktop();
  // The outer corner pixels still show the desktop colour, while three pixels in along the top
  // edge the window covers it.
  EXPECT_EQ(desktop->GetPixel(w->Left(), w->Top()) & 0xFFFFFF, Driver.Backend().DesktopColor());
  EXPECT_EQ(desktop->GetPixel(w->Left() + W - 1, w->Top() + H - 1) & 0xFFFFFF,
            Driver.Backend().DesktopColor());
  EXPECT_NE(desktop->GetPixel(w->Left() + 3, w->Top()) & 0xFFFFFF, Driver.Backend().DesktopColor());

  // Only when refreshing docs: wait out the submenu delay, hover Usage, and save both windows with
  // a 12-pixel border.
  if (UpdatingDocs()) {
    Driver.MoveTo(At(Help));
    Driver.Advance(200);
    Driver.MoveTo(At(Usage));
    TLtMenuPopWindow* sub = Help->SubWindow();
    ASSERT_NE(sub, nullptr);
    TRect all = w->BoundsRect();
    UnionRect(all, all, sub->BoundsRect());
    InflateRect(all, 12, 12);
    EXPECT_TRUE(SaveDocsPicture(Driver, all, "menu.png"));
  }
}

TEST_F(MenuTest, DisabledItemIsEmbossedAndNeverHighlighted) {
  Settings->SetEnabled(false);
  Menu->Popup(200, 300);
  Driver.Pump();
  TLtMenuPopWindow* w = Menu->Window();
  // The capture taken before hovering lets the test prove that the hover changed no pixel of the
  // disabled row.
  auto before = Driver.CaptureWindow(w->Handle());
  Driver.MoveTo(At(Settings));
  EXPECT_FALSE(Settings->Selected());
  EXPECT_EQ(w->HotItem(), nullptr);
  auto after = Driver.CaptureWindow(w->Handle());
  // Embossed: the shadow colour over a white copy, and nothing as dark as enabled ink.
  auto darkest = [&](const TRect& r, int& shadow, int& light) {
    int least = 255;
    shadow = light = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left + kIconW; x < r.Right - 2; ++x) {
        TColor c = after->GetPixel(x, y) & 0xFFFFFF;
        least = std::min<int>(least, GetGValue(c));
        shadow += c == ColorToRGB(clBtnShadow);
        light += c == ColorToRGB(clBtnHighlight);
      }
    return least;
  };
  const TRect r = Settings->ItemRect();
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      EXPECT_EQ(before->GetPixel(x, y), after->GetPixel(x, y)) << x << "," << y;
  int shadow, light, shadow2, light2;
  // Disabled text is no darker than the shadow colour and uses both shadow and highlight pixels,
  // the two layers of the emboss.
  EXPECT_EQ(darkest(r, shadow, light), GetGValue(ColorToRGB(clBtnShadow)));
  EXPECT_GT(shadow, 0);
  EXPECT_GT(light, 0);
  // The enabled About row has ink below half the shadow's green and no pixel of the shadow colour.
  EXPECT_LT(darkest(About->ItemRect(), shadow2, light2), GetGValue(ColorToRGB(clBtnShadow)) / 2);
  EXPECT_EQ(shadow2, 0);
  // Click hits the pointer's place over the disabled row: no click event fires and the menu stays
  // open.
  Driver.Click();
  EXPECT_TRUE(Events.empty());
  EXPECT_NE(Menu->Window(), nullptr);
}

TEST_F(MenuTest, SubmenuOpensAfterTheDelayLevelWithItsItem) {
  struct Case {
    int popupX;
    bool toTheLeft;
  } cases[] = {{200, false}, {1280 - 160, true}};
  for (const Case& k : cases) {
    Menu->Popup(k.popupX, 300);
    Driver.MoveTo(At(Help));
    TLtMenuPopWindow* root = Menu->Window();
    ASSERT_TRUE(Help->Selected());
    // 199 is one short of the delay and the next unit opens the submenu, which pins the delay
    // exactly at 200.
    Driver.Advance(199);
    EXPECT_EQ(Help->SubWindow(), nullptr);
    Driver.Advance(1);
    TLtMenuPopWindow* sub = Help->SubWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(Help->SubOpen());
    EXPECT_TRUE(sub->IsSubMenu());
    EXPECT_TRUE(sub->Visible());
    // The submenu's first row lines up on the screen with the row of 帮助.
    EXPECT_EQ(sub->Top() + Usage->ItemRect().Top, root->Top() + Help->ItemRect().Top);
    if (k.toTheLeft)
      EXPECT_EQ(sub->Left() + sub->Width(), root->Left());
    else
      EXPECT_EQ(sub->Left(), root->Left() + root->Width());
    // Moving to another item of the menu closes the submenu at once.
    Driver.MoveTo(At(About));
    EXPECT_EQ(Help->SubWindow(), nullptr);
    EXPECT_FALSE(Help->Selected());
    EXPECT_TRUE(About->Selected());
    // Each pass closes and pumps, so the next popup starts with no windows open.
    Menu->CloseUp();
    Driver.Pump();
  }
}

// A submenu that would pass the desktop's bottom edge sits on top of its menu, its bottom row
// touching the menu's top edge.
TEST_F(MenuTest, ASubmenuThatWouldPassTheBottomOpensAboveItsMenu) {
  // Six more children make the submenu too tall to fit below the row of 帮助.
  for (int i = 0; i < 6; ++i) Add(Help, "更多 " + std::to_string(i));
  Menu->Popup(200, 1024 - 1);  // opens upward, its bottom on the desktop's last row
  TLtMenuPopWindow* root = Menu->Window();
  ASSERT_NE(root, nullptr);
  Driver.MoveTo(At(Help));
  Driver.Advance(200);
  TLtMenuPopWindow* sub = Help->SubWindow();
  ASSERT_NE(sub, nullptr);
  // Guards the premise: if the submenu fitted below, the placement check would prove nothing.
  ASSERT_GT(root->Top() + Help->ItemRect().Top + sub->Height(), 1024) << "no edge to avoid";
  EXPECT_EQ(sub->Top() + sub->Height(), root->Top());
  EXPECT_EQ(sub->Left(), root->Left() + root->Width());
}

TEST_F(MenuTest, LeafClickClosesEveryWindowThenRunsTheAction) {
  Menu->Popup(200, 300);
  Driver.MoveTo(At(Help));
  Driver.Click();  // an item with children opens by hovering only
  EXPECT_TRUE(Events.empty());
  Driver.Advance(200);
  ASSERT_NE(Help->SubWindow(), nullptr);
  // The root and the submenu are both visible.
  EXPECT_EQ(OpenMenuWindows(), 2);
  Driver.MoveTo(At(Usage));
  Driver.Click();
  // Hide is logged before the click, so every window is already closed when the action runs.
  EXPECT_EQ(Events, (std::vector<std::string>{"hide", "click 使用帮助"}));
  EXPECT_EQ(OpenMenuWindows(), 0);
  EXPECT_EQ(Menu->Window(), nullptr);
  EXPECT_EQ(Help->SubWindow(), nullptr);
  EXPECT_FALSE(Help->SubOpen());
  EXPECT_FALSE(Usage->Selected());
  // Closed windows are freed, and the popup grab is let go.
  Driver.Pump();
  for (HWND h : LtTopLevelWindows()) EXPECT_NE(GetClassNameStr(h), "TLtMenuPopWindow");
  EXPECT_EQ(Driver.Backend().PopupGrab(), 0u);
}

TEST_F(MenuTest, KeptOnTheScreenAndOpensUpwardNearTheBottom) {
  Menu->Popup(0, 0);
  // The first popup only measures W and H, which the expected positions need.
  const int W = Menu->Window()->Width(), H = Menu->Window()->Height();
  struct Case {
    TPoint at;
    TPoint expected;
  } cases[] = {
      {Point(300, 400), Point(300, 400)},
      {Point(300, 1000), Point(300, 1000 - H)},          // upward from the point
      {Point(1270, 400), Point(1270 - W, 400)},          // to the left of the point
      {Point(-50, -80), Point(0, 0)},                    // off the screen: onto it
      {Point(100000, 5000), Point(1280 - W, 1024 - H)},  // far off: the nearest corner
      {Point(-100000, 1023), Point(0, 1023 - H)},
  };
  // E.g. at (300, 1000) a menu of height 90 would pass 1024, so its top becomes 910; (100000,
  // 5000) is clamped to the bottom-right corner.
  for (const Case& k : cases) {
    Menu->Popup(k.at.X, k.at.Y);
    Driver.Pump();
    ASSERT_NE(Menu->Window(), nullptr);
    EXPECT_EQ(Point(Menu->Window()->Left(), Menu->Window()->Top()), k.expected)
        << k.at.X << "," << k.at.Y;
  }
}

TEST_F(MenuTest, ClosingRules) {
  struct Case {
    const char* what;
    std::function<void()> act;
    bool closes;
  } cases[] = {
      {"left click on the bare desktop", [&] { Driver.Click(900, 900); }, true},
      {"right click on the bare desktop", [&] { Driver.Click(900, 900, LtPointerButton::Right); },
       true},
      {"middle click on the bare desktop", [&] { Driver.Click(900, 900, LtPointerButton::Middle); },
       false},
      {"click on the owner form", [&] { Driver.Click(150, 150); }, true},
      {"click on the separator",
       [&] {
         // A separator is not a choice, so clicking it leaves the menu open.
         Driver.MoveTo(At(Menu->Items()->Items(3)));
         Driver.Click();
       },
       false},
      {"click in the open submenu's margin",
       [&] {
         TLtMenuPopWindow* sub = Help->SubWindow();
         // One pixel below the submenu's top lies in its margin above the first row.
         Driver.Click(sub->Left() + sub->Width() / 2, sub->Top() + 1);
       },
       false},
      {"the application loses activation", [&] { Driver.DeactivateApp(); }, true},
      {"CloseUp", [&] { Menu->CloseUp(); }, true},
  };
  // Each case starts from the form focused and the application active, with the root and the
  // submenu of 帮助 open and the grab held. Closing must go with exactly one hide event and the
  // grab's release.
  for (const Case& k : cases) {
    Form->SetFocus();
    Driver.ActivateApp(Form->Handle());
    Menu->Popup(500, 300);
    Driver.MoveTo(At(Help));
    Driver.Advance(200);
    ASSERT_EQ(OpenMenuWindows(), 2) << k.what;
    EXPECT_NE(Driver.Backend().PopupGrab(), 0u);
    Events.clear();
    k.act();
    Driver.Pump();
    EXPECT_EQ(Menu->Window() == nullptr, k.closes) << k.what;
    if (k.closes) {
      EXPECT_EQ(OpenMenuWindows(), 0) << k.what;
    }
    EXPECT_EQ(Events, k.closes ? std::vector<std::string>{"hide"} : std::vector<std::string>{})
        << k.what;
    EXPECT_EQ(Driver.Backend().PopupGrab() == 0u, k.closes) << k.what;
    // Closes whatever is left before the next case; Events is cleared at the start of each case.
    Menu->CloseUp();
    Driver.Pump();
  }
}

TEST_F(MenuTest, TrayMenuOfAnInactiveProgramClosesOnAClickElsewhere) {
  // With the application inactive, the menu still takes the grab on its own surface, so a click
  // elsewhere closes it.
  Driver.DeactivateApp();
  Menu->Popup(1200, 1010);
  Driver.Pump();
  ASSERT_NE(Menu->Window(), nullptr);
  // At y 1010 there is no room below, so the menu opens upward with its bottom on the point.
  EXPECT_EQ(Menu->Window()->Top() + Menu->Window()->Height(), 1010);
  EXPECT_EQ(Driver.Backend().PopupGrab(), LtSurfaceOfWindow(Menu->Window()->Handle()));
  Driver.Click(400, 400);
  EXPECT_EQ(Menu->Window(), nullptr);
  EXPECT_EQ(Events, std::vector<std::string>{"hide"});
}

TEST_F(MenuTest, PointerLeavingKeepsAnOpenSubmenuAndItsHighlight) {
  Menu->Popup(200, 300);
  Driver.MoveTo(At(Help));
  Driver.Advance(200);
  TLtMenuPopWindow* sub = Help->SubWindow();
  ASSERT_NE(sub, nullptr);
  Driver.MoveTo(At(Usage));  // through the root's edge into the submenu
  EXPECT_TRUE(Help->Selected());
  EXPECT_TRUE(Usage->Selected());
  Driver.MoveTo(900, 900);  // out onto the desktop
  // Leaving for the desktop keeps the highlight chain and the open submenu.
  EXPECT_TRUE(Help->Selected());
  EXPECT_EQ(Help->SubWindow(), sub);
  EXPECT_TRUE(sub->Visible());
}

// --- bad input
// -------------------------------------------------------------------------------------

TEST(MenuBadInput, MenuWithoutVisibleItemsOpensNothing) {
  TLtTestDriver driver;
  TLtMenu menu(nullptr);
  int hides = 0;
  menu.OnHide = [&](TObject*) { ++hides; };
  const size_t windows = LtTopLevelWindows().size();
  // First with no items, then with only a hidden item: neither opens a window, takes the grab or
  // fires OnHide.
  menu.Popup(100, 100);
  menu.Items()->Add()->SetVisible(false);
  menu.Popup(100, 100);
  driver.Pump();
  EXPECT_EQ(menu.Window(), nullptr);
  EXPECT_EQ(LtTopLevelWindows().size(), windows);
  EXPECT_EQ(driver.Backend().PopupGrab(), 0u);
  // CloseUp on a menu that never opened fires no hide.
  menu.CloseUp();
  EXPECT_EQ(hides, 0);
  // Indexes out of range give null, and deleting one leaves the count at 1.
  EXPECT_EQ(menu.Items()->Items(5), nullptr);
  EXPECT_EQ(menu.Items()->Items(-1), nullptr);
  menu.Items()->Delete(7);  // ignored
  EXPECT_EQ(menu.Items()->Count(), 1);
}

TEST_F(MenuTest, ItemsRemovedWhileTheirWindowIsOpen) {
  Menu->Popup(200, 300);
  Driver.MoveTo(At(Help));
  Driver.Advance(200);
  TLtMenuPopWindow* root = Menu->Window();
  ASSERT_NE(Help->SubWindow(), nullptr);
  const int height = root->Height();

  // A child of the open submenu goes: the submenu shrinks by its row.
  const int subHeight = Help->SubWindow()->Height();
  // Index 1 is the second child of 帮助; its 20-pixel row comes off the submenu.
  Help->Delete(1);
  Driver.Pump();
  ASSERT_NE(Help->SubWindow(), nullptr);
  EXPECT_EQ(Help->SubWindow()->Height(), subHeight - 20);

  // The hot item with the open submenu goes: its window closes, the menu shrinks and has no hot
  // item; the pointer moving on finds the remaining rows.
  Menu->Items()->Delete(Menu->Items()->IndexOf(Help));
  Help = nullptr;
  Driver.Pump();
  EXPECT_EQ(OpenMenuWindows(), 1);
  EXPECT_EQ(root->Height(), height - 20);
  EXPECT_EQ(root->HotItem(), nullptr);
  // Settings takes the row 帮助 had, 23 to 43, since the rows below moved up by 20.
  EXPECT_EQ(Settings->ItemRect().Top, 23);
  Driver.MoveTo(At(Settings));
  EXPECT_TRUE(Settings->Selected());
  Driver.Click();
  EXPECT_EQ(Events, (std::vector<std::string>{"hide", "click 系统设置"}));

  // Every item going closes the menu.
  Events.clear();
  Menu->Popup(200, 300);
  Driver.MoveTo(At(Quit));
  // Clearing every item while the pointer rests on Quit closes the menu with one hide.
  Menu->Items()->Clear();
  Driver.Pump();
  EXPECT_EQ(Menu->Window(), nullptr);
  EXPECT_EQ(OpenMenuWindows(), 0);
  EXPECT_EQ(Events, std::vector<std::string>{"hide"});
  // Moving and clicking where the menu was must find no stale window or item.
  Driver.MoveTo(300, 320);
  Driver.Click();
}

TEST_F(MenuTest, MenuDestroyedWhileOpen) {
  Menu->Popup(200, 300);
  Driver.MoveTo(At(Help));
  Driver.Advance(200);
  ASSERT_EQ(OpenMenuWindows(), 2);
  // Root and submenu are open when the menu is deleted; both must close and the grab be let go,
  // and advancing 500 afterwards lets pending timers run.
  delete Menu;
  Driver.Pump();
  EXPECT_EQ(OpenMenuWindows(), 0);
  EXPECT_EQ(Driver.Backend().PopupGrab(), 0u);
  Driver.Advance(500);
}

TEST_F(MenuTest, PressDragIntoTheSubmenuAndReleaseChooses) {
  Menu->Popup(200, 300);
  Driver.MoveTo(At(Help));
  Driver.Advance(200);
  ASSERT_NE(Help->SubWindow(), nullptr);
  // The button goes down after the submenu is open and comes up over Usage; the release chooses as
  // a click would, with the hide first.
  Driver.Press();
  Driver.MoveTo(At(Usage));  // the button still down
  EXPECT_TRUE(Usage->Selected());
  EXPECT_TRUE(Help->Selected());
  Driver.Release();
  EXPECT_EQ(Events, (std::vector<std::string>{"hide", "click 使用帮助"}));
}
