// The launcher's tray icon on a desktop whose notification area is a StatusNotifierItem host
// (GNOME, KDE): a private session bus with a test watcher that reads the item as GNOME's
// extension does. The launcher starts with no catalogue yet; its item appears with the program
// icon and its menu, the menu's "显示/隐藏" and activating the icon hide and show the window, and
// while the watcher is gone the classic XEmbed icon stands in, until the watcher comes back.
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/Graphics.h"
#include "platform/os/FdWatch.h"
#include "platform/os/Resources.h"
#include "tests/support/TempFiles.h"
#include "tests/support/TestBus.h"
#include "tests/x11/support_Lantu.h"
#include "tests/x11/support_XSession.h"

namespace {

void PumpBus() {
  LtFdWatches().PollNow();
}

TEST(LantuTray, TheItemShowsItsMenuWhichHidesAndShowsTheWindowAndXEmbedStandsInWithoutAWatcher) {
  LT_REQUIRE_XSESSION(session);
  ASSERT_TRUE(session->TrayRunning() || session->StartTray());
  auto* probe = session->Probe();
  TPrivateBus bus;
  ASSERT_TRUE(bus.Running()) << "dbus-daemon did not start";
  auto watcher = std::make_unique<TTestWatcher>();
  ASSERT_TRUE(PumpBusUntil([&] { return watcher->Ready(); }));

  TTempDir dir;
  TChildProcess lantu({kLantu, "--backend", "x11", "--config", dir / "ToolsConfig.dat"});
  XWin win = WaitForWindow(probe, kLantuTitle);
  ASSERT_NE(win, 0u) << "the launcher's window did not appear";
  // The launcher's XEmbed icon is the one window of its class that the tray shows.
  auto xembedShown = [&] {
    XWin xembed = FindWindowByInstance(probe, "lantu");
    return xembed && WindowViewable(probe, xembed);
  };
  // What a failing wait reports.
  auto state = [&] {
    const TWatchedItem* only = watcher ? watcher->Only() : nullptr;
    return std::string(" (items registered: ") +
           std::to_string(watcher ? watcher->Items().size() : 0) +
           ", read: " + (only ? "yes" : "no") +
           ", launcher running: " + (lantu.Running() ? "yes" : "no") +
           ", window viewable: " + (WindowViewable(probe, win) ? "yes" : "no") +
           ", XEmbed icon viewable: " + (xembedShown() ? "yes" : "no") + ")";
  };
  ASSERT_TRUE(WaitUntil([&] { return watcher->Only() != nullptr; }, 15000, PumpBus))
      << "the item did not register, or its menu could not be read" << state();
  const TWatchedItem& item = *watcher->Only();
  EXPECT_EQ(item.Strings.at("Id"), "lantu");
  EXPECT_EQ(item.Strings.at("Title"), kLantuTitle);
  EXPECT_FALSE(item.ItemIsMenu);

  // The program's icon, both sizes, byte for byte.
  TIcon icon;
  ASSERT_TRUE(LtLoadIconResource(icon, "MAINICON"));
  ASSERT_EQ(item.IconPixmap.size(), static_cast<size_t>(icon.ImageCount()));
  for (int i = 0; i < icon.ImageCount(); ++i)
    EXPECT_EQ(item.IconPixmap[i].Bytes, SniBytesOf(icon, i)) << "image " << i;

  std::vector<std::string> top;
  for (const TMenuNode& n : item.Layout.Children)
    top.push_back(n.Type == "separator" ? "-" : n.Label);
  EXPECT_EQ(top, (std::vector<std::string>{"显示/隐藏", "-", "关于", "帮助", "系统设置",
                                           "导入应用程序", "快速启动", "-", "退出"}));
  EXPECT_TRUE(WaitUntil([&] { return !xembedShown(); }, 15000, PumpBus))
      << "with the item shown, no XEmbed icon as well" << state();

  // "显示/隐藏" from the host's menu hides the window, and shows it again.
  const int toggle = item.Layout.FindLabel("显示/隐藏")->Id;
  watcher->EventGroup(item, {toggle});
  EXPECT_TRUE(WaitUntil([&] { return !WindowViewable(probe, win); }, 15000, PumpBus))
      << "the menu's first entry must hide the window" << state();
  watcher->EventGroup(*watcher->Only(), {toggle});
  EXPECT_TRUE(WaitUntil([&] { return WindowViewable(probe, win); }, 15000, PumpBus))
      << "and show it again" << state();
  // Activating the icon (KDE's click, GNOME's double click) does the same.
  watcher->Activate(*watcher->Only(), 5, 5);
  EXPECT_TRUE(WaitUntil([&] { return !WindowViewable(probe, win); }, 15000, PumpBus))
      << "activating the icon must hide the window" << state();
  watcher->Activate(*watcher->Only(), 5, 5);
  EXPECT_TRUE(WaitUntil([&] { return WindowViewable(probe, win); }, 15000, PumpBus))
      << "and show it again" << state();

  // The watcher goes (the desktop shell restarting): the XEmbed icon docks meanwhile.
  watcher.reset();
  EXPECT_TRUE(WaitUntil(xembedShown, 15000, PumpBus))
      << "without a watcher the XEmbed icon must serve" << state();

  // It comes back: the item registers again and the XEmbed icon leaves.
  watcher = std::make_unique<TTestWatcher>();
  EXPECT_TRUE(WaitUntil([&] { return watcher->Only() != nullptr; }, 15000, PumpBus))
      << "the item must register with the watcher that came back" << state();
  EXPECT_TRUE(WaitUntil([&] { return !xembedShown(); }, 15000, PumpBus))
      << "the XEmbed icon must leave again" << state();
  EXPECT_TRUE(lantu.Running());
}

}  // namespace
