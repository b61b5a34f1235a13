// The per-window hook list: hooks added and removed in any order, the order in which a message
// passes them, removal from inside a hook, and living alongside a hand-made SetWindowLong chain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/headless/TestDriver.h"
#include "platform/ui/Subclass.h"
#include "platform/ui/Windows.h"
#include "tests/support/MessageRecorder.h"

namespace {

std::vector<std::string> gTrace;

LRESULT Original(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_USER) {
    gTrace.push_back("original");
    return 100;
  }
  return DefWindowProc(Wnd, Msg, WParam, LParam);
}

// Records its name (RefData points at it), passes the message on and adds one to the result.
LRESULT Named(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR, DWORD_PTR RefData) {
  if (Msg != WM_USER) return DefSubclassProc(Wnd, Msg, WParam, LParam);
  gTrace.push_back(*reinterpret_cast<const std::string*>(RefData));
  return DefSubclassProc(Wnd, Msg, WParam, LParam) + 1;
}

// Removes itself while it handles the message, then passes the message on.
LRESULT SelfRemoving(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR Id, DWORD_PTR) {
  if (Msg != WM_USER) return DefSubclassProc(Wnd, Msg, WParam, LParam);
  gTrace.push_back("self");
  RemoveWindowSubclass(Wnd, &SelfRemoving, Id);
  return DefSubclassProc(Wnd, Msg, WParam, LParam);
}

// Swallows the message without passing it on.
LRESULT Eater(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR, DWORD_PTR) {
  if (Msg != WM_USER) return DefSubclassProc(Wnd, Msg, WParam, LParam);
  gTrace.push_back("eater");
  return -1;
}

class SubclassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gTrace.clear();
    WNDCLASS wc;
    if (!GetClassInfo(nullptr, "SubclassTest", &wc)) {
      wc.lpszClassName = "SubclassTest";
      wc.lpfnWndProc = &Original;
      RegisterClass(&wc);
    }
    wnd =
        CreateWindowEx(0, "SubclassTest", "", WS_POPUP, 0, 0, 50, 50, nullptr, 0, nullptr, nullptr);
  }
  void TearDown() override {
    if (IsWindow(wnd)) DestroyWindow(wnd);
  }
  LRESULT Send() {
    gTrace.clear();
    return SendMessage(wnd, WM_USER, 0, 0);
  }
  WNDPROC Proc() const { return reinterpret_cast<WNDPROC>(GetWindowLong(wnd, GWL_WNDPROC)); }

  TLtTestDriver drv;
  HWND wnd = nullptr;
  std::string a = "a", b = "b", c = "c";
};

TEST_F(SubclassTest, NewestHookRunsFirstAndEachPassesOn) {
  ASSERT_TRUE(SetWindowSubclass(wnd, &Named, 1, reinterpret_cast<DWORD_PTR>(&a)));
  ASSERT_TRUE(SetWindowSubclass(wnd, &Named, 2, reinterpret_cast<DWORD_PTR>(&b)));
  ASSERT_TRUE(SetWindowSubclass(wnd, &Named, 3, reinterpret_cast<DWORD_PTR>(&c)));
  EXPECT_EQ(Send(), 103);
  EXPECT_EQ(gTrace, (std::vector<std::string>{"c", "b", "a", "original"}));
}

// Every order of removing three hooks: the ones left still run newest first, and once all are
// gone the window has exactly its original procedure again.
TEST_F(SubclassTest, RemovalInAnyOrderKeepsTheRestAndRestoresTheOriginal) {
  const std::vector<std::vector<int>> orders = {{1, 2, 3}, {1, 3, 2}, {2, 1, 3},
                                                {2, 3, 1}, {3, 1, 2}, {3, 2, 1}};
  std::string* names[] = {nullptr, &a, &b, &c};
  for (const auto& order : orders) {
    SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
    for (int id = 1; id <= 3; ++id)
      SetWindowSubclass(wnd, &Named, id, reinterpret_cast<DWORD_PTR>(names[id]));
    std::vector<int> left = {3, 2, 1};
    for (int id : order) {
      EXPECT_TRUE(RemoveWindowSubclass(wnd, &Named, id));
      left.erase(std::find(left.begin(), left.end(), id));
      std::vector<std::string> expected;
      for (int l : left) expected.push_back(*names[l]);
      expected.push_back("original");
      EXPECT_EQ(Send(), 100 + static_cast<LRESULT>(left.size()));
      EXPECT_EQ(gTrace, expected);
    }
    EXPECT_EQ(Proc(), &Original);
  }
}

TEST_F(SubclassTest, SameHookTwiceOnlyChangesItsData) {
  SetWindowSubclass(wnd, &Named, 1, reinterpret_cast<DWORD_PTR>(&a));
  SetWindowSubclass(wnd, &Named, 1, reinterpret_cast<DWORD_PTR>(&b));
  EXPECT_EQ(Send(), 101);
  EXPECT_EQ(gTrace, (std::vector<std::string>{"b", "original"}));
  DWORD_PTR data = 0;
  EXPECT_TRUE(GetWindowSubclass(wnd, &Named, 1, &data));
  EXPECT_EQ(data, reinterpret_cast<DWORD_PTR>(&b));
  EXPECT_TRUE(RemoveWindowSubclass(wnd, &Named, 1));
  EXPECT_FALSE(RemoveWindowSubclass(wnd, &Named, 1));
  EXPECT_FALSE(GetWindowSubclass(wnd, &Named, 1, &data));
}

TEST_F(SubclassTest, HookRemovingItselfMidMessageStillPassesItOn) {
  SetWindowSubclass(wnd, &Named, 1, reinterpret_cast<DWORD_PTR>(&a));
  SetWindowSubclass(wnd, &SelfRemoving, 7, 0);
  SetWindowSubclass(wnd, &Named, 2, reinterpret_cast<DWORD_PTR>(&b));
  EXPECT_EQ(Send(), 102);
  EXPECT_EQ(gTrace, (std::vector<std::string>{"b", "self", "a", "original"}));
  EXPECT_EQ(Send(), 102);
  EXPECT_EQ(gTrace, (std::vector<std::string>{"b", "a", "original"}));
}

TEST_F(SubclassTest, AHookThatHandlesTheMessageStopsIt) {
  SetWindowSubclass(wnd, &Named, 1, reinterpret_cast<DWORD_PTR>(&a));
  SetWindowSubclass(wnd, &Eater, 1, 0);
  EXPECT_EQ(Send(), -1);
  EXPECT_EQ(gTrace, (std::vector<std::string>{"eater"}));
}

// A recorder that replaced the procedure by hand after the list was installed: removing every
// hook must not cut it out, and the hooks still run below it.
TEST_F(SubclassTest, HandMadeChainOnTopSurvivesRemovalOfEveryHook) {
  SetWindowSubclass(wnd, &Named, 1, reinterpret_cast<DWORD_PTR>(&a));
  TMessageRecorder recorder(wnd);
  SetWindowSubclass(wnd, &Named, 2, reinterpret_cast<DWORD_PTR>(&b));
  EXPECT_EQ(Send(), 102);
  EXPECT_EQ(gTrace, (std::vector<std::string>{"b", "a", "original"}));
  RemoveWindowSubclass(wnd, &Named, 1);
  RemoveWindowSubclass(wnd, &Named, 2);
  EXPECT_EQ(Send(), 100);
  EXPECT_EQ(gTrace, (std::vector<std::string>{"original"}));
  EXPECT_EQ(recorder.Count(WM_USER), 2);
  recorder.Detach();
  EXPECT_EQ(Send(), 100);
  // A new hook reuses the list that stayed behind.
  SetWindowSubclass(wnd, &Named, 3, reinterpret_cast<DWORD_PTR>(&c));
  EXPECT_EQ(Send(), 101);
  EXPECT_EQ(gTrace, (std::vector<std::string>{"c", "original"}));
  RemoveWindowSubclass(wnd, &Named, 3);
  EXPECT_EQ(Proc(), &Original);
}

TEST_F(SubclassTest, DestroyedWindowDropsItsHooks) {
  SetWindowSubclass(wnd, &Named, 1, reinterpret_cast<DWORD_PTR>(&a));
  DestroyWindow(wnd);
  EXPECT_FALSE(RemoveWindowSubclass(wnd, &Named, 1));
  EXPECT_FALSE(SetWindowSubclass(wnd, &Named, 1, 0));
  EXPECT_FALSE(SetWindowSubclass(nullptr, &Named, 1, 0));
}

}  // namespace
