// The way the hotkey reaches the launcher, on the headless desktop with a real private session
// bus and a fake desktop portal: an X11 session grabs the key; a Wayland session asks the portal
// and gives the grab up while the portal holds the shortcut, takes it back when the portal
// declines or leaves, and the portal's Activated opens and hides the quick-launch box of the
// main window, whose settings page says which way is in use. A key another program holds is
// told once ever, and again when the user chooses it in the settings.
#include "app/GlobalHotkey.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/FormConfig.h"
#include "app/FormMain.h"
#include "app/HotkeyPage.h"
#include "app/QuickLaunch.h"
#include "app/StartUp.h"
#include "controls/LtEdits.h"
#include "controls/LtWindowLessControl.h"
#include "frame/LtMsgDlgs.h"
#include "platform/backend/headless/TestDriver.h"
#include "platform/os/ShortcutPortal.h"
#include "platform/ui/Windows.h"
#include "skin/LtSkinManager.h"
#include "tests/app/SettingsTestUtil.h"
#include "tests/support/FakePortal.h"
#include "tests/support/TempFiles.h"
#include "tests/support/TestBus.h"

namespace {

const TLtHotkey kAltSpace{VK_SPACE, LT_MOD_ALT};
const TLtHotkey kCtrlAltK{'K', LT_MOD_CONTROL | LT_MOD_ALT};

// Sets or clears the variables a Wayland session has, for one test.
class TSessionType {
 public:
  explicit TSessionType(bool Wayland) {
    unsetenv("XDG_SESSION_TYPE");
    if (Wayland)
      setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    else
      unsetenv("WAYLAND_DISPLAY");
  }
  ~TSessionType() { unsetenv("WAYLAND_DISPLAY"); }
};

class GlobalHotkeyTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Bus.Running()) << "dbus-daemon did not start"; }
  void StartPortal(TFakePortal::TOptions Options = {}) {
    Portal = std::make_unique<TFakePortal>(Options);
    ASSERT_TRUE(Until([&] { return Portal->Ready(); }));
  }
  bool Until(const std::function<bool()>& Cond) {
    // The virtual clock moves on a little each round, as the real one does while the bus is
    // waited on: a press from the portal runs from a timer, behind the input queued before it.
    return PumpBusUntil(Cond, 5000, [this] { Driver.Advance(1); });
  }
  std::unique_ptr<TGlobalHotkey> NewHotkey() {
    auto hotkey = std::make_unique<TGlobalHotkey>([this] { ++Presses; });
    hotkey->OnWayChanged = [this, h = hotkey.get()] { Ways.push_back(h->Way()); };
    return hotkey;
  }
  // Waits until the portal conversation has an answer.
  bool PortalAnswered(const TGlobalHotkey& Hotkey) {
    return Until([&] {
      return Hotkey.Portal() && Hotkey.Portal()->State() != TLtShortcutPortal::TState::Asking;
    });
  }

  TPrivateBus Bus;
  TLtTestDriver Driver;
  std::unique_ptr<TFakePortal> Portal;
  std::vector<THotkeyWay> Ways;
  int Presses = 0;
};

}  // namespace

TEST_F(GlobalHotkeyTest, AnX11SessionGrabsTheKeyAndAsksNoPortal) {
  TSessionType session(false);
  StartPortal();
  auto hotkey = NewHotkey();
  EXPECT_EQ(hotkey->Set(kAltSpace), ILtBackend::LtHotkeyResult::Registered);
  EXPECT_EQ(hotkey->Way(), THotkeyWay::X11Grab);
  EXPECT_EQ(hotkey->Portal(), nullptr);
  EXPECT_TRUE(Driver.PressHotkey(VK_SPACE, LT_MOD_ALT));
  EXPECT_EQ(Presses, 1);
  hotkey.reset();
  EXPECT_FALSE(Driver.PressHotkey(VK_SPACE, LT_MOD_ALT)) << "gone with the object";
}

TEST_F(GlobalHotkeyTest, AWaylandSessionMovesToThePortalOnceItHasBoundTheShortcut) {
  TSessionType session(true);
  StartPortal();
  auto hotkey = NewHotkey();
  EXPECT_EQ(hotkey->Set(kAltSpace), ILtBackend::LtHotkeyResult::Registered);
  // Until the desktop answers, the grab serves our own windows at least.
  EXPECT_EQ(hotkey->Way(), THotkeyWay::ToggleCommand);
  ASSERT_TRUE(PortalAnswered(*hotkey));
  EXPECT_EQ(hotkey->Way(), THotkeyWay::Portal);
  EXPECT_EQ(Ways, (std::vector<THotkeyWay>{THotkeyWay::Portal}));
  EXPECT_EQ(hotkey->DesktopTrigger(), "Alt+Space");
  ASSERT_EQ(Portal->Bound().size(), 1u);
  EXPECT_EQ(Portal->Bound()[0].Id, "toggle");
  EXPECT_EQ(Portal->Bound()[0].Description, "打开快速启动");
  EXPECT_EQ(Portal->Bound()[0].PreferredTrigger, "ALT+space");
  EXPECT_EQ(Portal->RegisteredAppIds(), (std::vector<std::string>{"lantu"}));
  EXPECT_FALSE(Driver.PressHotkey(VK_SPACE, LT_MOD_ALT)) << "one route only: the grab is gone";

  const std::string first = Portal->Bound()[0].Session;
  Portal->Activate(first, "toggle");
  ASSERT_TRUE(Until([&] { return Presses == 1; }));

  // Another key: the first session is closed and the new key is the desktop's new wish.
  hotkey->Set(kCtrlAltK);
  ASSERT_TRUE(PortalAnswered(*hotkey));
  ASSERT_TRUE(Until([&] { return !Portal->ClosedSessions().empty(); }));
  EXPECT_EQ(Portal->ClosedSessions(), (std::vector<std::string>{first}));
  ASSERT_EQ(Portal->Bound().size(), 2u);
  EXPECT_EQ(Portal->Bound()[1].PreferredTrigger, "CTRL+ALT+k");
  EXPECT_TRUE(Portal->Faults().empty()) << Portal->Faults()[0];
}

TEST_F(GlobalHotkeyTest, WithoutAPortalThatBindsTheGrabStaysAndTheToggleCommandIsTheWay) {
  struct TCase {
    const char* Name;
    bool Portal;
    TFakePortal::TOptions Options;
  };
  const TCase cases[] = {
      {"no portal on the bus", false, {}},
      {"a portal without global shortcuts", true, {.Shortcuts = false}},
      {"the user declines", true, {.BindAnswer = 1}},
  };
  TSessionType session(true);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Portal.reset();
    if (c.Portal) StartPortal(c.Options);
    Ways.clear();
    Presses = 0;
    auto hotkey = NewHotkey();
    hotkey->Set(kAltSpace);
    ASSERT_TRUE(PortalAnswered(*hotkey));
    EXPECT_EQ(hotkey->Way(), THotkeyWay::ToggleCommand);
    EXPECT_TRUE(Ways.empty());
    EXPECT_TRUE(Driver.PressHotkey(VK_SPACE, LT_MOD_ALT));
    EXPECT_EQ(Presses, 1);
  }
}

TEST_F(GlobalHotkeyTest, ThePortalLeavingGivesTheGrabBack) {
  TSessionType session(true);
  StartPortal();
  auto hotkey = NewHotkey();
  hotkey->Set(kAltSpace);
  ASSERT_TRUE(PortalAnswered(*hotkey));
  ASSERT_EQ(hotkey->Way(), THotkeyWay::Portal);
  Portal.reset();
  ASSERT_TRUE(Until([&] { return hotkey->Way() == THotkeyWay::ToggleCommand; }));
  EXPECT_TRUE(Driver.PressHotkey(VK_SPACE, LT_MOD_ALT));
  EXPECT_EQ(Presses, 1);
  // Back again, it is asked again and takes over.
  StartPortal();
  ASSERT_TRUE(Until([&] { return hotkey->Way() == THotkeyWay::Portal; }));
  EXPECT_FALSE(Driver.PressHotkey(VK_SPACE, LT_MOD_ALT));
  EXPECT_EQ(Ways, (std::vector<THotkeyWay>{THotkeyWay::Portal, THotkeyWay::ToggleCommand,
                                           THotkeyWay::Portal}));
}

// The main window with the portal: Activated opens and hides the box, and the settings page
// names the way.
class GlobalHotkeyFormTest : public GlobalHotkeyTest {
 protected:
  void SetUp() override {
    GlobalHotkeyTest::SetUp();
    setenv("XDG_STATE_HOME", (Dir / "state").c_str(), 1);
  }
  void TearDown() override {
    delete Form;
    unsetenv("XDG_STATE_HOME");
  }
  void Open() {
    WriteWholeFile(
        File,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LtToolsConfig UseTreeStyle=\"True\">"
        "<Pages Caption=\"常用\"/></LtToolsConfig>\n");
    Form = new TForm1(nullptr, File, LoadStartCatalogue(File, SkinManagers));
    Form->AfterConstruction();
    Form->Show();
    Driver.Pump();
  }
  // The settings page's two lines about the way, read while the dialog is open.
  std::pair<std::string, std::string> WayTexts() {
    std::pair<std::string, std::string> texts;
    Driver.WhenWaiting([&] {
      TForm5* dialog = VisibleForm<TForm5>();
      ASSERT_NE(dialog, nullptr);
      texts = {dialog->HotkeyPage()->WayLabel()->Caption(),
               dialog->HotkeyPage()->ToggleHintLabel()->Caption()};
      Driver.Click(dialog->CancelButton(), 5, 5);
    });
    Form->OpenSettings();
    return texts;
  }

  TTempDir Dir;
  std::string File = Dir / "ToolsConfig.dat";
  TForm1* Form = nullptr;
};

TEST_F(GlobalHotkeyFormTest, ThePortalsActivatedOpensAndHidesTheBox) {
  TSessionType session(true);
  // The desktop's portal starts after the launcher (a session still coming up).
  Open();
  ASSERT_TRUE(PortalAnswered(*Form->GlobalHotkey()));
  EXPECT_EQ(WayTexts(), (std::pair<std::string, std::string>{
                            "Wayland 会话：快捷键只在本程序窗口有焦点时有效",
                            "请在桌面的键盘设置中把命令 lantu --toggle 绑定到快捷键"}));
  StartPortal();
  ASSERT_TRUE(Until([&] { return Form->GlobalHotkey()->Way() == THotkeyWay::Portal; }));
  ASSERT_EQ(Portal->Sessions().size(), 1u);
  const std::string bound = Portal->Sessions().begin()->first;

  Portal->Activate(bound, "toggle");
  ASSERT_TRUE(Until([&] { return Form->QuickLaunch()->Visible(); }));
  EXPECT_EQ(GetFocus(), Form->QuickLaunch()->QueryEdit()->Handle());
  Portal->Activate(bound, "toggle");
  ASSERT_TRUE(Until([&] { return !Form->QuickLaunch()->Visible(); }));

  EXPECT_EQ(WayTexts(), (std::pair<std::string, std::string>{
                            "Wayland 会话：由桌面的快捷键服务提供，任何地方都有效",
                            "桌面为它设定的按键：Alt+Space"}));
}

TEST_F(GlobalHotkeyFormTest, AnX11SessionsPageNamesTheGrab) {
  TSessionType session(false);
  Open();
  EXPECT_EQ(WayTexts(), (std::pair<std::string, std::string>{
                            "X11 会话：在桌面任何地方按下快捷键都有效",
                            "也可在桌面的键盘设置中把 lantu --toggle 绑定到快捷键"}));
}

TEST_F(GlobalHotkeyFormTest, AKeyHeldElsewhereIsToldOnceEverAndAgainWhenChosen) {
  TSessionType session(false);
  Driver.Backend().SetHotkeyHeldElsewhere(VK_SPACE, LT_MOD_ALT);
  std::vector<std::string> told;
  auto answerBoxes = [&](int Count) {
    for (int i = 0; i < Count; ++i)
      Driver.WhenWaiting([&] {
        if (TMsgForm* f = VisibleForm<TMsgForm>()) told.push_back(f->CopyText());
        Driver.Key(VK_RETURN);
      });
  };
  answerBoxes(1);
  Open();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("Alt+Space"), std::string::npos) << told[0];
  EXPECT_TRUE(std::filesystem::exists(Dir / "state/lantu/HotkeyConflicts.dat"));

  // The next starts say nothing (a box would stall the headless loop: no step answers it).
  for (int start = 0; start < 2; ++start) {
    delete Form;
    Form = nullptr;
    Driver.Backend().ClearWaitSteps();
    Open();
    EXPECT_EQ(Form->HotkeyResult(), ILtBackend::LtHotkeyResult::Taken);
  }
  EXPECT_EQ(told.size(), 1u);

  // Chosen in the settings, the held key is told again, every time.
  answerBoxes(2);
  Form->SetHotkey(kCtrlAltK, true);
  EXPECT_EQ(told.size(), 1u) << "a free key needs no word";
  Form->SetHotkey(kAltSpace, true);
  Form->SetHotkey(kCtrlAltK, true);
  Form->SetHotkey(kAltSpace, true);
  EXPECT_EQ(told.size(), 3u);
}
