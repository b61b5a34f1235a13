// Hooks on a control's message chain: each hook sees the message and passes it on, and any of
// them comes off without breaking the others, in whatever order they are removed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/WndHook.h"

namespace {

constexpr UINT kProbe = WM_USER + 7;

// A windowless control that records the messages its own WndProc gets.
class TRecorded : public TGraphicControl {
 public:
  TRecorded(std::vector<std::string>& Log) : TGraphicControl(nullptr), FLog(Log) {}
  void WndProc(TMessage& M) override {
    if (M.Msg == kProbe) FLog.push_back("control");
    TGraphicControl::WndProc(M);
  }

 private:
  std::vector<std::string>& FLog;
};

// A hook that records when a message enters it and when it comes back out.
void HookRecording(TWndProcHook& Hook, TControl* Control, std::vector<std::string>& Log,
                   std::string Name) {
  Hook.Hook(Control, [&Log, Name](TMessage& M, const TWndMethod& Next) {
    if (M.Msg == kProbe) Log.push_back(Name + ">");
    Next(M);
    if (M.Msg == kProbe) Log.push_back("<" + Name);
  });
}

struct RemovalCase {
  const char* Order;                            // the hooks in the order they come off
  std::vector<std::vector<std::string>> After;  // the message's path after each removal
};

class WndHookTest : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(WndHookTest, HooksComeOffInAnyOrderAndTheRestStayChained) {
  std::vector<std::string> log;
  TRecorded control(log);
  TWndProcHook hooks[3];
  const char* names[3] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) HookRecording(hooks[i], &control, log, names[i]);
  auto Path = [&] {
    log.clear();
    control.Perform(kProbe);
    return log;
  };
  EXPECT_EQ(Path(), (std::vector<std::string>{"C>", "B>", "A>", "control", "<A", "<B", "<C"}))
      << "the newest hook sees the message first";
  const RemovalCase& c = GetParam();
  for (size_t step = 0; c.Order[step]; ++step) {
    hooks[c.Order[step] - 'A'].Unhook();
    EXPECT_EQ(Path(), c.After[step]) << "after taking off " << c.Order[step];
  }
  EXPECT_EQ(control.WindowHooks().Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, WndHookTest,
    ::testing::Values(
        RemovalCase{"ABC",
                    {{"C>", "B>", "control", "<B", "<C"}, {"C>", "control", "<C"}, {"control"}}},
        RemovalCase{"CBA",
                    {{"B>", "A>", "control", "<A", "<B"}, {"A>", "control", "<A"}, {"control"}}},
        RemovalCase{"BAC",
                    {{"C>", "A>", "control", "<A", "<C"}, {"C>", "control", "<C"}, {"control"}}},
        RemovalCase{"BCA",
                    {{"C>", "A>", "control", "<A", "<C"}, {"A>", "control", "<A"}, {"control"}}}));

TEST(WndHook, AHookMayTakeItselfOffWhileItHandlesAMessage) {
  std::vector<std::string> log;
  TRecorded control(log);
  TWndProcHook a, self;
  HookRecording(a, &control, log, "A");
  self.Hook(&control, [&](TMessage& M, const TWndMethod& Next) {
    if (M.Msg == kProbe) {
      log.push_back("self");
      self.Unhook();  // the link stays alive until it returns
    }
    Next(M);
  });
  control.Perform(kProbe);
  EXPECT_EQ(log, (std::vector<std::string>{"self", "A>", "control", "<A"}));
  log.clear();
  control.Perform(kProbe);
  EXPECT_EQ(log, (std::vector<std::string>{"A>", "control", "<A"}));
}

TEST(WndHook, AHookKeepsAMessageByNotPassingItOn) {
  std::vector<std::string> log;
  TRecorded control(log);
  TWndProcHook keep;
  keep.Hook(&control, [](TMessage& M, const TWndMethod& Next) {
    if (M.Msg == kProbe) {
      M.Result = 5;
      return;
    }
    Next(M);
  });
  EXPECT_EQ(control.Perform(kProbe), 5);
  EXPECT_TRUE(log.empty());
}

TEST(WndHook, AnAssignedWindowProcStillWrapsTheWholeChain) {
  std::vector<std::string> log;
  TRecorded control(log);
  TWndProcHook a;
  HookRecording(a, &control, log, "A");
  TWndMethod old = control.WindowProc;
  control.WindowProc = [&](TMessage& M) {
    if (M.Msg == kProbe) log.push_back("assigned");
    old(M);
  };
  control.Perform(kProbe);
  EXPECT_EQ(log, (std::vector<std::string>{"assigned", "A>", "control", "<A"}));
}

TEST(WndHook, AHolderThatOutlivesItsControlLetsGoOfIt) {
  std::vector<std::string> log;
  auto hook = std::make_unique<TWndProcHook>();
  {
    TRecorded control(log);
    HookRecording(*hook, &control, log, "A");
    EXPECT_TRUE(hook->Hooked());
  }
  EXPECT_FALSE(hook->Hooked());
  EXPECT_EQ(hook->Control(), nullptr);
  hook.reset();  // must not touch the freed control
}

}  // namespace
