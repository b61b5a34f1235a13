// A global shortcut through the desktop's portal, against a fake portal on a private
// dbus-daemon: the program registers its app id, creates a session, binds one shortcut and hears
// it pressed; a refusal, a closed session, a portal that is missing or goes away and comes back
// all end in the state the owner can act on. Each test waits for bus messages, never for a time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/os/ShortcutPortal.h"
#include "tests/support/FakePortal.h"
#include "tests/support/TestBus.h"

namespace {

using TState = TLtShortcutPortal::TState;

// Every client asks for this one shortcut. Activation signals carrying the id "toggle" are the
// ones a client counts.
const TLtShortcutPortal::TShortcut kToggle{"lantu", "toggle", "打开快速启动", "ALT+space"};

class ShortcutPortalTest : public ::testing::Test {
 protected:
  // If dbus-daemon did not start, the fatal failure in SetUp keeps the test body from running.
  void SetUp() override { ASSERT_TRUE(bus.Running()) << "dbus-daemon did not start"; }

  void StartPortal(TFakePortal::TOptions Options = {}) {
    portal = std::make_unique<TFakePortal>(Options);
    ASSERT_TRUE(PumpBusUntil([&] { return portal->Ready(); }));
  }
  std::unique_ptr<TLtShortcutPortal> NewClient() {
    auto client = TLtShortcutPortal::Create(kToggle);
    EXPECT_NE(client, nullptr);
    if (!client) return nullptr;
    // The state is read inside the callback, so states holds the states in the order the client
    // reported them. The raw pointer is only valid while the returned client lives.
    client->OnStateChanged = [this, c = client.get()] { states.push_back(c->State()); };
    client->OnActivated = [this] { ++activations; };
    return client;
  }
  // Waits until the client leaves Asking; its state then.
  TState Settled(const TLtShortcutPortal& Client) {
    EXPECT_TRUE(PumpBusUntil([&] { return Client.State() != TState::Asking; }));
    return Client.State();
  }
  // Sends Activated and a marker the client must see after it: once the marker has arrived, so
  // has the activation, if it was going to count.
  void ActivateAndSync(TLtShortcutPortal& Client, const std::string& Session,
                       const std::string& Id) {
    portal->Activate(Session, Id);
    const int before = activations;
    portal->Activate(Client.SessionHandle(), "toggle");
    ASSERT_TRUE(PumpBusUntil([&] { return activations > before; }));
    // Taking the marker off leaves activations showing only the first signal: unchanged if the
    // client ignored it.
    --activations;  // the marker itself
  }

  TPrivateBus bus;
  std::unique_ptr<TFakePortal> portal;
  std::vector<TState> states;
  int activations = 0;
};

}  // namespace

TEST_F(ShortcutPortalTest, RegistersCreatesASessionBindsTheShortcutAndHearsItPressed) {
  // Both portal variants run the same flow. States and counters are cleared each round, and the
  // portal is destroyed at the end of each round.
  for (bool registry : {true, false}) {
    SCOPED_TRACE(registry ? "portal with the host registry" : "portal without it");
    states.clear();
    activations = 0;
    StartPortal({.Registry = registry});
    auto client = NewClient();
    ASSERT_NE(client, nullptr);
    ASSERT_EQ(Settled(*client), TState::Bound);
    // Bound is the only reported change, so starting out in Asking is not reported, although going
    // back into Asking later is (see the reconnect test).
    EXPECT_EQ(states, (std::vector<TState>{TState::Bound}));
    EXPECT_EQ(portal->RegisteredAppIds(),
              registry ? std::vector<std::string>{"lantu"} : std::vector<std::string>{});
    ASSERT_EQ(portal->Sessions().size(), 1u);
    const std::string session = portal->Sessions().begin()->first;
    EXPECT_EQ(client->SessionHandle(), session);
    ASSERT_EQ(portal->Bound().size(), 1u);
    const TFakePortal::TBound& b = portal->Bound()[0];
    EXPECT_EQ(b.Session, session);
    EXPECT_EQ(b.Id, "toggle");
    EXPECT_EQ(b.Description, "打开快速启动");
    EXPECT_EQ(b.PreferredTrigger, "ALT+space");
    // The description differs in spelling from the preferred trigger that was sent, so it comes
    // from the portal's answer and is not a copy of the request.
    EXPECT_EQ(client->TriggerDescription(), "Alt+Space");
    EXPECT_TRUE(portal->Faults().empty()) << portal->Faults()[0];

    portal->Activate(session, "toggle");
    ASSERT_TRUE(PumpBusUntil([&] { return activations == 1; }));
    portal->Activate(session, "toggle");
    ASSERT_TRUE(PumpBusUntil([&] { return activations == 2; }));

    // Going, the program closes its session.
    client.reset();
    ASSERT_TRUE(PumpBusUntil([&] { return !portal->ClosedSessions().empty(); }));
    EXPECT_EQ(portal->ClosedSessions(), (std::vector<std::string>{session}));
    EXPECT_TRUE(portal->Faults().empty()) << portal->Faults()[0];
    portal.reset();
  }
}

TEST_F(ShortcutPortalTest, OnlyItsOwnShortcutOfItsOwnSessionCounts) {
  StartPortal();
  auto client = NewClient();
  auto other = TLtShortcutPortal::Create(kToggle);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(Settled(*client), TState::Bound);
  ASSERT_EQ(Settled(*other), TState::Bound);
  ASSERT_NE(client->SessionHandle(), other->SessionHandle());
  int otherActivations = 0;
  other->OnActivated = [&] { ++otherActivations; };

  // The first call sends another id in the client's own session, and the second sends the client's
  // own id in the other session; neither may count.
  ActivateAndSync(*client, client->SessionHandle(), "another");
  ActivateAndSync(*client, other->SessionHandle(), "toggle");
  EXPECT_EQ(activations, 0);
  // The other client still hears its press, so the zero above comes from filtering and not from
  // lost signals.
  ASSERT_TRUE(PumpBusUntil([&] { return otherActivations == 1; }))
      << "the other program's press reaches it";
}

TEST_F(ShortcutPortalTest, ARefusalLeavesNothingBound) {
  struct TCase {
    const char* Name;
    uint32_t SessionAnswer, BindAnswer;
  };
  const TCase cases[] = {
      {"the session is cancelled", 1, 0},
      {"the user cancels the binding", 0, 1},
      {"the binding fails", 0, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    states.clear();
    StartPortal({.SessionAnswer = c.SessionAnswer, .BindAnswer = c.BindAnswer});
    auto client = NewClient();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(Settled(*client), TState::Refused);
    EXPECT_EQ(states, (std::vector<TState>{TState::Refused}));
    EXPECT_TRUE(client->SessionHandle().empty());
    EXPECT_TRUE(portal->Bound().empty());
    // A session the portal did make is given back.
    ASSERT_TRUE(PumpBusUntil([&] { return portal->Sessions().empty(); }));
    EXPECT_TRUE(portal->Faults().empty()) << portal->Faults()[0];
    client.reset();
    portal.reset();
  }
}

TEST_F(ShortcutPortalTest, ADesktopWithoutThePortalOrItsShortcutsIsAbsent) {
  {
    SCOPED_TRACE("nobody owns the portal's name");
    auto client = NewClient();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(Settled(*client), TState::Absent);
  }
  {
    SCOPED_TRACE("a portal without global shortcuts");
    StartPortal({.Shortcuts = false});
    auto client = NewClient();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(Settled(*client), TState::Absent);
    EXPECT_TRUE(portal->Sessions().empty());
  }
}

TEST_F(ShortcutPortalTest, APortalThatGoesAwayAndComesBackIsAskedAgain) {
  StartPortal();
  auto client = NewClient();
  ASSERT_NE(client, nullptr);
  ASSERT_EQ(Settled(*client), TState::Bound);
  portal.reset();
  // Losing the portal moves the client to Absent and clears its handle without the test calling
  // anything on the client.
  ASSERT_TRUE(PumpBusUntil([&] { return client->State() == TState::Absent; }));
  EXPECT_TRUE(client->SessionHandle().empty());

  StartPortal();
  ASSERT_TRUE(PumpBusUntil([&] { return client->State() == TState::Bound; }));
  // When the portal comes back, the client passes through Asking again before it binds anew.
  EXPECT_EQ(states,
            (std::vector<TState>{TState::Bound, TState::Absent, TState::Asking, TState::Bound}));
  ASSERT_EQ(portal->Sessions().size(), 1u);
  EXPECT_EQ(client->SessionHandle(), portal->Sessions().begin()->first);
  portal->Activate(client->SessionHandle(), "toggle");
  EXPECT_TRUE(PumpBusUntil([&] { return activations == 1; }));
}

TEST_F(ShortcutPortalTest, ASessionTheDesktopClosesLeavesItRefused) {
  StartPortal();
  auto client = NewClient();
  ASSERT_NE(client, nullptr);
  ASSERT_EQ(Settled(*client), TState::Bound);
  portal->CloseSession(client->SessionHandle());
  // A session closed by the portal ends in Refused rather than Absent, and the handle is dropped.
  ASSERT_TRUE(PumpBusUntil([&] { return client->State() == TState::Refused; }));
  EXPECT_TRUE(client->SessionHandle().empty());
}

TEST_F(ShortcutPortalTest, TheBusGoingAwayLeavesItAbsent) {
  StartPortal();
  auto client = NewClient();
  ASSERT_NE(client, nullptr);
  ASSERT_EQ(Settled(*client), TState::Bound);
  portal.reset();
  // The portal goes first, then the daemon; the client must reach Absent when the bus itself is
  // gone.
  bus.Stop();
  EXPECT_TRUE(PumpBusUntil([&] { return client->State() == TState::Absent; }));
}
