// The tray icon as a StatusNotifierItem with its dbusmenu, on a private dbus-daemon with a
// watcher that reads the item the way GNOME's AppIndicator extension does. The window system is
// the headless one; the bus is real. Each test waits for the bus messages it needs (the watcher's
// reads, the item's registration), never for a time.
#include <gtest/gtest.h>

#include <poll.h>
#include <systemd/sd-bus.h>

#include <string>
#include <vector>

#include "platform/backend/headless/TestDriver.h"
#include "platform/os/DBusMenu.h"
#include "platform/os/FdWatch.h"
#include "platform/os/StatusNotifier.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TrayIcon.h"
#include "tests/platform/support_TrayForm.h"
#include "tests/support/TestBus.h"

namespace {

class StatusNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus.Running()) << "dbus-daemon did not start";
    form = NewTrayTestMainForm();
    Application->SetTitle("岚途工具箱");
    tray = new TTrayIcon(form);
    tray->OnDblClick = [this](TObject*) { ++activations; };
    tray->OnMouseDown = [this](TObject*, TMouseButton B, TShiftState, int X, int Y) {
      presses.push_back({B, X, Y});
    };
    TLtTrayMenuItem& root = tray->Menu()->Root();
    root.Add("显示/隐藏", [this] { clicked.push_back("显示/隐藏"); });
    root.AddSeparator();
    TLtTrayMenuItem* help = root.Add("帮助");
    help->Add("使用_帮助", [this] { clicked.push_back("使用_帮助"); });
    root.Add("系统设置", [this] { clicked.push_back("系统设置"); })->SetEnabled(false);
    root.Add("退出", [this] { clicked.push_back("退出"); });
  }
  void TearDown() override {
    Application->SetMainForm(nullptr);
    if (form) form->Free();
  }
  bool Until(const std::function<bool()>& Cond) {
    return PumpBusUntil(Cond, 5000, [this] { drv.Pump(); });
  }
  bool XEmbedShown() { return !drv.Backend().TrayIcons().empty(); }
  bool ShownAsItem() {
    return tray->StatusNotifierItem() && tray->StatusNotifierItem()->Shown() && watcher &&
           watcher->Only();
  }
  // Starts the watcher and waits until it owns its name.
  void StartWatcher(bool Host = true) {
    watcher = std::make_unique<TTestWatcher>(Host);
    ASSERT_TRUE(Until([&] { return watcher->Ready(); }));
  }
  int MenuId(const std::string& Label) {
    const TMenuNode* n = watcher->Only()->Layout.FindLabel(Label);
    return n ? n->Id : -1;
  }

  struct TPress {
    TMouseButton Button;
    int X, Y;
  };
  TPrivateBus bus;
  TLtTestDriver drv;
  TForm* form = nullptr;
  TTrayIcon* tray = nullptr;
  std::unique_ptr<TTestWatcher> watcher;
  int activations = 0;
  std::vector<TPress> presses;
  std::vector<std::string> clicked;
};

TEST(SniPixmap, IsArgbInNetworkByteOrderRowByRow) {
  TBitmap b(2, 2, pf32bit);
  const uint8_t bgra[4][4] = {
      {0x10, 0x20, 0x30, 0xFF}, {0x01, 0x02, 0x03, 0x80}, {0, 0, 0, 0}, {0xAA, 0xBB, 0xCC, 0x7F}};
  for (int i = 0; i < 4; ++i) std::copy(bgra[i], bgra[i] + 4, b.ScanLine(i / 2) + (i % 2) * 4);
  TLtSniPixmap p = LtSniPixmap(b);
  EXPECT_EQ(p.Width, 2);
  EXPECT_EQ(p.Height, 2);
  EXPECT_EQ(p.Bytes, (std::vector<uint8_t>{0xFF, 0x30, 0x20, 0x10, 0x80, 0x03, 0x02, 0x01, 0, 0, 0,
                                           0, 0x7F, 0xCC, 0xBB, 0xAA}));
}

TEST(DBusMenuLabel, DoublesUnderscoresSoThatNoneBecomesAMnemonic) {
  const std::pair<const char*, const char*> cases[] = {
      {"退出", "退出"}, {"a_b", "a__b"}, {"__", "____"}, {"", ""}};
  for (const auto& [caption, label] : cases) EXPECT_EQ(TLtDBusMenu::Label(caption), label);
}

TEST(FdWatchDeadline, AWatchWhoseDeadlinePassedRunsWithoutInputAndOnlyItSetsTheTimeout) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  TLtFdWatches watches;
  int runs = 0;
  uint64_t deadline = UINT64_MAX;
  watches.Watch(
      pipeFds[0], [&] { ++runs; },
      [&] {
        return TLtFdInterest{POLLIN, deadline};
      });
  EXPECT_EQ(watches.TimeoutMs(), -1) << "no deadline: poll() may sleep for ever";
  EXPECT_FALSE(watches.PollNow());
  deadline = 0;  // long past
  EXPECT_EQ(watches.TimeoutMs(), 0);
  EXPECT_TRUE(watches.PollNow());
  EXPECT_EQ(runs, 1);
  close(pipeFds[0]);
  close(pipeFds[1]);
}

TEST_F(StatusNotifierTest, AWatcherThereFirstReadsTheItemAndTheXEmbedIconStaysAway) {
  StartWatcher();
  tray->SetHint("岚途工具箱 提示");
  tray->SetVisible(true);
  ASSERT_TRUE(Until([&] { return ShownAsItem(); }));
  EXPECT_FALSE(XEmbedShown()) << "one icon on the desktop, not two";
  EXPECT_TRUE(tray->Docked());

  const TWatchedItem& item = *watcher->Only();
  EXPECT_EQ(item.Bus, tray->StatusNotifierItem()->BusName());
  EXPECT_EQ(item.Strings.at("Id"), "platform_test_statusnotifier");
  EXPECT_EQ(item.Strings.at("Title"), "岚途工具箱");
  EXPECT_EQ(item.Strings.at("Category"), "ApplicationStatus");
  EXPECT_EQ(item.Strings.at("Status"), "Active");
  EXPECT_EQ(item.ToolTipTitle, "岚途工具箱 提示");
  EXPECT_FALSE(item.ItemIsMenu);
  EXPECT_EQ(item.MenuPath, "/MenuBar");
  for (const char* part :
       {"interface name=\"org.kde.StatusNotifierItem\"", "method name=\"Activate\"",
        "method name=\"SecondaryActivate\"", "method name=\"ContextMenu\"",
        "method name=\"Scroll\"", "signal name=\"NewIcon\"", "property name=\"IconPixmap\""})
    EXPECT_NE(item.Introspection.find(part), std::string::npos) << part;

  // Every image of the application's icon, byte for byte.
  const TIcon& icon = *Application->Icon();
  ASSERT_GE(icon.ImageCount(), 2) << "several sizes";
  ASSERT_EQ(item.IconPixmap.size(), static_cast<size_t>(icon.ImageCount()));
  for (int i = 0; i < icon.ImageCount(); ++i) {
    EXPECT_EQ(item.IconPixmap[i].Width, icon.ImageAt(i)->Width());
    EXPECT_EQ(item.IconPixmap[i].Height, icon.ImageAt(i)->Height());
    EXPECT_EQ(item.IconPixmap[i].Bytes, SniBytesOf(icon, i)) << "image " << i;
  }
}

TEST_F(StatusNotifierTest, TheMenuLayoutHoldsTheEntriesAndAClickRunsTheEntrysAction) {
  StartWatcher();
  tray->SetVisible(true);
  ASSERT_TRUE(Until([&] { return ShownAsItem(); }));
  const TMenuNode& root = watcher->Only()->Layout;
  EXPECT_EQ(root.Id, 0);
  EXPECT_EQ(root.ChildrenDisplay, "submenu");
  ASSERT_EQ(root.Children.size(), 5u);
  EXPECT_EQ(root.Children[0].Label, "显示/隐藏");
  EXPECT_EQ(root.Children[1].Type, "separator");
  EXPECT_EQ(root.Children[2].Label, "帮助");
  EXPECT_EQ(root.Children[2].ChildrenDisplay, "submenu");
  ASSERT_EQ(root.Children[2].Children.size(), 1u);
  EXPECT_EQ(root.Children[2].Children[0].Label, "使用__帮助");
  EXPECT_FALSE(root.Children[3].Enabled);
  EXPECT_TRUE(root.Children[4].Enabled);

  // One group: a click on a sub-menu entry and one on the first entry; both run, in order,
  // from the message loop.
  std::string error = "no answer";
  watcher->EventGroup(*watcher->Only(), {MenuId("使用__帮助"), MenuId("显示/隐藏")},
                      [&](const std::string& e, sd_bus_message*) { error = e; });
  // The reply and the clicks travel separately: wait for both.
  ASSERT_TRUE(Until([&] { return clicked.size() == 2 && error != "no answer"; }));
  EXPECT_EQ(error, "");
  EXPECT_EQ(clicked, (std::vector<std::string>{"使用_帮助", "显示/隐藏"}));

  // A disabled entry does nothing; ids that name no entry are an error.
  clicked.clear();
  error = "no answer";
  watcher->EventGroup(*watcher->Only(), {MenuId("系统设置")},
                      [&](const std::string& e, sd_bus_message*) { error = e; });
  ASSERT_TRUE(Until([&] { return error != "no answer"; }));
  EXPECT_EQ(error, "");
  error = "no answer";
  watcher->EventGroup(*watcher->Only(), {4711},
                      [&](const std::string& e, sd_bus_message*) { error = e; });
  ASSERT_TRUE(Until([&] { return error != "no answer"; }));
  EXPECT_EQ(error, "org.freedesktop.DBus.Error.InvalidArgs");
  drv.Pump();
  EXPECT_TRUE(clicked.empty());
}

// The rest of the menu protocol, as KDE's host uses it.
TEST_F(StatusNotifierTest, GroupPropertiesAboutToShowAndSingleEventsAnswerAsTheProtocolSays) {
  StartWatcher();
  tray->SetVisible(true);
  ASSERT_TRUE(Until([&] { return ShownAsItem(); }));
  const TWatchedItem& item = *watcher->Only();
  const int settings = MenuId("系统设置"), quit = MenuId("退出"), help = MenuId("帮助");
  bool answered = false;
  auto call = [&](const char* Member, const std::function<void(sd_bus_message*)>& Append,
                  const std::function<void(const std::string&, sd_bus_message*)>& Check) {
    answered = false;
    watcher->Call(item.Bus, item.MenuPath, "com.canonical.dbusmenu", Member, Append,
                  [&, Check](const std::string& Error, sd_bus_message* Reply) {
                    Check(Error, Reply);
                    answered = true;
                  });
    ASSERT_TRUE(Until([&] { return answered; })) << Member;
  };

  // Only the asked-for property, and no entry for an id that names none.
  call(
      "GetGroupProperties",
      [&](sd_bus_message* m) {
        sd_bus_message_append(m, "ai", 2, settings, 4711);
        sd_bus_message_append(m, "as", 1, "enabled");
      },
      [&](const std::string& Error, sd_bus_message* M) {
        ASSERT_EQ(Error, "");
        int32_t id = -1;
        const char* name = nullptr;
        int enabled = 1;
        ASSERT_GT(sd_bus_message_enter_container(M, 'a', "(ia{sv})"), 0);
        ASSERT_GT(sd_bus_message_read(M, "(ia{sv})", &id, 1, &name, "b", &enabled), 0);
        EXPECT_EQ(id, settings);
        EXPECT_STREQ(name, "enabled");
        EXPECT_EQ(enabled, 0);
        EXPECT_EQ(sd_bus_message_at_end(M, false), 1) << "one entry only";
      });

  // Depth 0: the entry without its children.
  call(
      "GetLayout", [&](sd_bus_message* m) { sd_bus_message_append(m, "iias", help, 0, 0); },
      [&](const std::string& Error, sd_bus_message* M) {
        ASSERT_EQ(Error, "");
        uint32_t revision = 0;
        int32_t id = -1;
        ASSERT_GT(sd_bus_message_read(M, "u", &revision), 0);
        ASSERT_GT(sd_bus_message_enter_container(M, 'r', "ia{sv}av"), 0);
        ASSERT_GT(sd_bus_message_read(M, "i", &id), 0);
        EXPECT_EQ(id, help);
        ASSERT_GT(sd_bus_message_skip(M, "a{sv}"), 0);
        ASSERT_GT(sd_bus_message_enter_container(M, 'a', "v"), 0);
        EXPECT_EQ(sd_bus_message_at_end(M, false), 1) << "no children at depth 0";
      });

  // Nothing is ever built late; unknown ids are reported back.
  call(
      "AboutToShowGroup", [&](sd_bus_message* m) { sd_bus_message_append(m, "ai", 2, 0, 4711); },
      [&](const std::string& Error, sd_bus_message* M) {
        ASSERT_EQ(Error, "");
        const void* updates = nullptr;
        const void* errors = nullptr;
        size_t updatesSize = 1, errorsSize = 0;
        ASSERT_GE(sd_bus_message_read_array(M, 'i', &updates, &updatesSize), 0);
        ASSERT_GE(sd_bus_message_read_array(M, 'i', &errors, &errorsSize), 0);
        EXPECT_EQ(updatesSize, 0u);
        ASSERT_EQ(errorsSize, sizeof(int32_t));
        EXPECT_EQ(*static_cast<const int32_t*>(errors), 4711);
      });
  call(
      "AboutToShow", [&](sd_bus_message* m) { sd_bus_message_append(m, "i", 4711); },
      [&](const std::string& Error, sd_bus_message*) {
        EXPECT_EQ(Error, "org.freedesktop.DBus.Error.InvalidArgs");
      });

  // A single Event, as older hosts send it.
  call(
      "Event",
      [&](sd_bus_message* m) { sd_bus_message_append(m, "isvu", quit, "clicked", "s", "", 0u); },
      [&](const std::string& Error, sd_bus_message*) { EXPECT_EQ(Error, ""); });
  ASSERT_TRUE(Until([&] { return clicked.size() == 1; }));
  EXPECT_EQ(clicked[0], "退出");
}

TEST_F(StatusNotifierTest, ActivateTogglesAndContextMenuPressesTheRightButtonAtThePoint) {
  StartWatcher();
  tray->SetVisible(true);
  ASSERT_TRUE(Until([&] { return ShownAsItem(); }));
  watcher->Activate(*watcher->Only(), 10, 20);
  ASSERT_TRUE(Until([&] { return activations == 1; }));
  watcher->ContextMenu(*watcher->Only(), 300, 400);
  ASSERT_TRUE(Until([&] { return presses.size() == 1; }));
  EXPECT_EQ(presses[0].Button, mbRight);
  EXPECT_EQ(presses[0].X, 300);
  EXPECT_EQ(presses[0].Y, 400);
}

TEST_F(StatusNotifierTest, AWatcherStartingLaterTakesOverFromXEmbedAndARestartLosesNothing) {
  tray->SetVisible(true);
  EXPECT_TRUE(XEmbedShown()) << "no watcher yet: the XEmbed icon";
  StartWatcher();
  ASSERT_TRUE(Until([&] { return ShownAsItem() && !XEmbedShown(); }));

  // The watcher goes: the XEmbed icon comes back, and minimising still goes to a tray.
  watcher.reset();
  ASSERT_TRUE(Until([&] { return XEmbedShown(); }));
  EXPECT_FALSE(tray->StatusNotifierItem()->Shown());
  EXPECT_TRUE(tray->Docked());

  // It comes back (GNOME Shell restarting): the item registers again by itself.
  StartWatcher();
  ASSERT_TRUE(Until([&] { return ShownAsItem() && !XEmbedShown(); }));
  EXPECT_EQ(watcher->Only()->Layout.Children.size(), 5u);
}

TEST_F(StatusNotifierTest, AWatcherWithoutAHostIsNotEnoughUntilAHostRegisters) {
  StartWatcher(false);
  tray->SetVisible(true);
  // The item asked the watcher and was told there is no host: it stays an XEmbed icon.
  ASSERT_TRUE(Until([&] { return watcher->Items().empty() && XEmbedShown(); }));
  watcher->SetHost(true);
  ASSERT_TRUE(Until([&] { return ShownAsItem() && !XEmbedShown(); }));
  watcher->SetHost(false);
  ASSERT_TRUE(Until([&] { return XEmbedShown(); }));
}

TEST_F(StatusNotifierTest, ChangesAreAnnouncedAndReadAgain) {
  StartWatcher();
  tray->SetVisible(true);
  ASSERT_TRUE(Until([&] { return ShownAsItem(); }));
  const int reads = watcher->Only()->PropertyReads;

  // A new picture (as a recolouring gives): NewIcon, and the host reads the new bytes.
  TBitmap red(16, 16, pf32bit);
  red.Fill(clRed);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) red.ScanLine(y)[x * 4 + 3] = 0xFF;
  tray->Icon()->AddImage(red);
  ASSERT_TRUE(Until([&] {
    const TWatchedItem* item = watcher->Only();
    return item && item->PropertyReads > reads && item->IconPixmap.size() == 1;
  }));
  std::vector<uint8_t> opaqueRed;
  for (int i = 0; i < 16 * 16; ++i) opaqueRed.insert(opaqueRed.end(), {0xFF, 0xFF, 0, 0});
  EXPECT_EQ(watcher->Only()->IconPixmap[0].Bytes, opaqueRed);
  EXPECT_EQ(watcher->Only()->Signals.at("NewIcon"), 1);

  tray->SetHint("另一个提示");
  ASSERT_TRUE(Until([&] { return watcher->Only()->ToolTipTitle == "另一个提示"; }));
  EXPECT_EQ(watcher->Only()->Signals.at("NewToolTip"), 1);
  EXPECT_EQ(watcher->Only()->Signals.count("NewTitle"), 0u) << "the title did not change";

  // The menu grows: LayoutUpdated, and the host reads the new layout.
  const int layouts = watcher->Only()->LayoutReads;
  tray->Menu()->Root().Add("快速启动");
  ASSERT_TRUE(Until([&] { return watcher->Only()->LayoutReads > layouts; }));
  EXPECT_NE(watcher->Only()->Layout.FindLabel("快速启动"), nullptr);

  // Hidden: the item turns passive, which hosts keep out of sight.
  tray->SetVisible(false);
  ASSERT_TRUE(Until([&] { return watcher->Only()->Strings.at("Status") == "Passive"; }));
  EXPECT_EQ(watcher->Only()->LastStatus, "Passive");
  EXPECT_FALSE(XEmbedShown());
}

TEST_F(StatusNotifierTest, AtRestTheBusWantsNoWakeUp) {
  StartWatcher();
  tray->SetVisible(true);
  ASSERT_TRUE(Until([&] { return ShownAsItem(); }));
  // Once everything is answered, no deadline and no readiness is left: poll() sleeps.
  ASSERT_TRUE(Until([&] { return LtFdWatches().TimeoutMs() == -1; }));
  std::vector<pollfd> fds;
  LtFdWatches().AppendPollFds(fds);
  EXPECT_EQ(poll(fds.data(), fds.size(), 0), 0);
}

TEST_F(StatusNotifierTest, TheBusEndingBringsBackTheXEmbedIcon) {
  StartWatcher();
  tray->SetVisible(true);
  ASSERT_TRUE(Until([&] { return ShownAsItem(); }));
  bus.Stop();
  ASSERT_TRUE(Until([&] { return XEmbedShown(); }));
  EXPECT_FALSE(tray->StatusNotifierItem()->Shown());
}

TEST(StatusNotifierWithoutBus, NoSessionBusMeansXEmbedSilently) {
  const char* old = getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string saved = old ? old : "";
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lantu-bus", 1);
  TLtTestDriver drv;
  Application->Initialize();
  TForm* form = new TForm(nullptr);
  form->AfterConstruction();
  TTrayIcon* tray = new TTrayIcon(form);
  tray->SetVisible(true);
  EXPECT_EQ(tray->StatusNotifierItem(), nullptr);
  EXPECT_FALSE(drv.Backend().TrayIcons().empty());
  form->Free();
  if (old)
    setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
  else
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
