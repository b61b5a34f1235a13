// The menu a desktop's own notification area shows for the launcher: "显示/隐藏" first, then the
// launcher's own menu, entry for entry, each click reaching the original entry.
#include "app/TrayMenuFill.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/FormMain.h"
#include "app/StartUp.h"
#include "controls/LtComponent.h"
#include "platform/backend/headless/TestDriver.h"
#include "platform/ui/TrayIcon.h"
#include "skin/LtSkinManager.h"
#include "tests/support/TempFiles.h"

namespace {

// The tree as lines: depth in spaces, then the caption, "-" for a separator, "(off)" after a
// disabled entry.
void Outline(const TLtTrayMenuItem& Item, int Depth, std::vector<std::string>& Lines) {
  // Walks depth first, writing each child's line before its own children, so a sub-entry follows
  // its parent with one more space of indent; the item passed in gets no line of its own.
  for (const auto& child : Item.Items()) {
    std::string line(static_cast<size_t>(Depth), ' ');
    line += child->Separator() ? "-" : child->Caption();
    if (!child->Enabled()) line += " (off)";
    Lines.push_back(line);
    Outline(*child, Depth + 1, Lines);
  }
}

// Starts at depth 0, so top-level entries carry no indent and only sub-entries are indented.
std::vector<std::string> Outline(const TLtTrayMenu& Menu) {
  std::vector<std::string> lines;
  Outline(Menu.Root(), 0, lines);
  return lines;
}

// Looks up an entry by caption through the menu's id lookup, trying ids 0 to 999 and returning the
// first match, or nullptr when none of those ids carries that caption.
TLtTrayMenuItem* Entry(TLtTrayMenu& Menu, const std::string& Caption) {
  for (int id = 0; id < 1000; ++id)
    if (TLtTrayMenuItem* item = Menu.Find(id); item && item->Caption() == Caption) return item;
  return nullptr;
}

TEST(TrayMenuFill, CopiesEntriesStateAndSubMenusAndAClickReachesTheOriginal) {
  TLtTestDriver drv;
  TLtMenu menu(nullptr);
  std::vector<TObject*> senders;
  auto add = [&](TLtMenuItem* under, const char* caption) {
    TLtMenuItem* item = under->Add();
    item->SetCaption(caption);
    item->OnClick = [&senders](TObject* sender) { senders.push_back(sender); };
    return item;
  };
  add(menu.Items(), "关于");
  TLtMenuItem* help = add(menu.Items(), "帮助");
  TLtMenuItem* usage = add(help, "使用帮助");
  // The expected outline leaves out this hidden entry, while the disabled one below stays and is
  // marked (off).
  add(menu.Items(), "隐藏的")->SetVisible(false);
  add(menu.Items(), "系统设置")->SetEnabled(false);
  add(menu.Items(), "-");
  add(menu.Items(), "退出");

  TLtTrayMenu tray;
  tray.Root().Add("旧的");  // what was there goes
  int toggles = 0;
  // The third argument is what the leading toggle entry calls when clicked; here it only counts
  // the clicks.
  LtFillTrayMenu(tray, *menu.Items(), [&] { ++toggles; });
  EXPECT_EQ(Outline(tray), (std::vector<std::string>{"显示/隐藏", "-", "关于", "帮助", " 使用帮助",
                                                     "系统设置 (off)", "-", "退出"}));

  Entry(tray, "显示/隐藏")->OnClick();
  EXPECT_EQ(toggles, 1);
  // Clicking the copied sub-entry must run the original's OnClick with the original item as the
  // sender, so exactly one pointer, usage, is recorded.
  Entry(tray, "使用帮助")->OnClick();
  EXPECT_EQ(senders, (std::vector<TObject*>{usage})) << "the original is the sender";
}

TEST(TrayMenuFill, TheLaunchersTrayMenuShowsAndHidesItsWindow) {
  TLtTestDriver drv;
  TTempDir dir;
  const std::string file = dir / "ToolsConfig.dat";  // no catalogue yet: a first start's
  // The catalogue file does not exist yet, so the tray outline below is the copy of the menu a
  // first start builds, with the toggle entry and a separator in front.
  auto* form = new TForm1(nullptr, file, LoadStartCatalogue(file, SkinManagers));
  form->AfterConstruction();
  form->Show();
  drv.Pump();
  TLtTrayMenu& tray = *form->TrayIcon()->Menu();
  EXPECT_EQ(Outline(tray), (std::vector<std::string>{"显示/隐藏", "-", "关于", "帮助", " 使用帮助",
                                                     " 发送邮件", " QQ联系", "系统设置",
                                                     "导入应用程序", "快速启动", "-", "退出"}));
  TLtTrayMenuItem* toggle = Entry(tray, "显示/隐藏");
  ASSERT_TRUE(form->Visible());
  // A click takes effect only once the driver pumps, so visibility is checked after each Pump.
  toggle->OnClick();
  drv.Pump();
  EXPECT_FALSE(form->Visible());
  toggle->OnClick();
  drv.Pump();
  EXPECT_TRUE(form->Visible());
  delete form;
}

}  // namespace
