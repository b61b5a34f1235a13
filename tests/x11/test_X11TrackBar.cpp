// The skinned controls under real pointer input on an X desktop: dragging
// the hue slider's thumb, and opening an outlook page by its title.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controls/LtOutLookBar.h"
#include "controls/LtTrackBar.h"
#include "platform/backend/x11/X11Backend.h"
#include "platform/os/Sound.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowSystem.h"
#include "tests/x11/support_XSession.h"

namespace {

const std::string kTitle = "岚途滑块测试";

class X11TrackBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LT_REQUIRE_XSESSION(session);
    if (!ToolInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    FSession = session;
    std::string error;
    FBackend = TX11Backend::Create(session->DisplayName().c_str(), error);
    ASSERT_TRUE(FBackend) << error;
    LtSetBackend(FBackend.get());
    LtSetSoundSink([this](const uint8_t*, size_t) { ++FSounds; });
    Application->Initialize();
    FForm = new TForm(nullptr);
    FForm->AfterConstruction();
    FForm->SetBorderStyle(bsNone);
    FForm->SetCaption(kTitle);
    FForm->SetBounds(200, 150, 260, 320);
    Application->SetMainForm(FForm);
  }
  void TearDown() override {
    if (FForm) {
      Application->SetMainForm(nullptr);
      FForm->Free();
    }
    LtSetSoundSink(nullptr);
    if (FBackend) {
      LtResetWindowSystem();
      LtSetBackend(nullptr);
    }
  }
  void Pump() {
    FBackend->WaitEvents(FBackend->NowMs() + 5);
    LtProcessAllMessages();
  }
  bool Wait(const std::function<bool()>& cond, int timeoutMs = 15000) {
    return WaitUntil(cond, timeoutMs, [this] { Pump(); });
  }
  XWin Window() { return static_cast<XWin>(LtSurfaceOfWindow(FForm->Handle())); }
  // Shows the form and gives back where the window manager put it.
  TPoint ShowAndLocate() {
    FForm->Show();
    EXPECT_TRUE(Wait([&] { return WindowViewable(FSession->Probe(), Window()); }));
    TRect at = SettledClientRect(FSession->Probe(), Window(), [this] { Pump(); });
    EXPECT_FALSE(at.IsEmpty());
    return at.TopLeft();
  }
  int Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return RunToolPumping(args, [this] { Pump(); });
  }

  TXSession* FSession = nullptr;
  std::unique_ptr<TX11Backend> FBackend;
  TForm* FForm = nullptr;
  int FSounds = 0;
};

}  // namespace

TEST_F(X11TrackBarTest, DraggingTheHueThumbSweepsTheWholeRange) {
  auto* hue = new TLtTrackBar(FForm);
  hue->SetHSVStyle(HSV_H);
  hue->SetBounds(40, 30, 172, 19);
  hue->SetParent(FForm);
  std::vector<int> seen;
  hue->OnChange = [&](TObject*) { seen.push_back(hue->Position()); };
  const TPoint origin = ShowAndLocate();
  const int y = origin.Y + 30 + 9;
  const int x0 = origin.X + 40 + hue->ThumbCentre();

  // To the right in steps of 6 pixels, well past the end.
  std::vector<std::string> right = {"mousemove", "--sync", std::to_string(x0), std::to_string(y), "mousedown", "1"};
  for (int dx = 6; dx <= 220; dx += 6)
    for (std::string a : {std::string("mousemove"), std::string("--sync"), std::to_string(x0 + dx), std::to_string(y)})
      right.push_back(a);
  ASSERT_EQ(Xdotool(right), 0);
  ASSERT_TRUE(Wait([&] { return !seen.empty() && seen.back() == 359; })) << "the right end gives 359";
  // Continuous: each report is exactly the value of a pointer position the
  // drag passed through (the thumb's centre moved with the pointer, 6
  // pixels a step, stopping at 167), in order. A busy desktop may merge
  // motion events, so a report can skip a step, but never invent a value.
  std::vector<int> visited;
  for (int dx = 6; dx <= 220; dx += 6) visited.push_back(359 * (std::min(5 + dx, 167) - 5) / 162);
  size_t at = 0;
  for (int v : seen) {
    while (at < visited.size() && visited[at] != v) ++at;
    ASSERT_LT(at, visited.size()) << v << " is no pointer position's value, or came out of order";
  }
  EXPECT_GE(std::set<int>(seen.begin(), seen.end()).size(), 8u) << "the value moved along with the pointer";
  EXPECT_EQ(hue->ThumbCentre(), 167);

  // Back to the left past the start, still holding the button.
  seen.clear();
  std::vector<std::string> left;
  for (int dx = 214; dx >= -60; dx -= 6)
    for (std::string a : {std::string("mousemove"), std::string("--sync"), std::to_string(x0 + dx), std::to_string(y)})
      left.push_back(a);
  left.push_back("mouseup");
  left.push_back("1");
  ASSERT_EQ(Xdotool(left), 0);
  ASSERT_TRUE(Wait([&] { return hue->Position() == 0 && !seen.empty() && seen.back() == 0; }))
      << "the left end gives 0";
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i], seen[i - 1]) << i;
  EXPECT_GE(std::set<int>(seen.begin(), seen.end()).size(), 8u);

  // Released: moving over the bar changes nothing.
  seen.clear();
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(x0 + 80), std::to_string(y)}), 0);
  Wait([] { return false; }, 200);
  EXPECT_TRUE(seen.empty());
}

TEST_F(X11TrackBarTest, ClickingAnOutlookTitleOpensItsPage) {
  auto* bar = new TLtOutLookBar(FForm);
  bar->SetParent(FForm);
  bar->SetBounds(10, 70, 233, 240);
  bar->SetFrameVisible(true);
  std::vector<TLtOutLookPage*> pages;
  for (const char* caption : {"常用工具", "Office", "Games"}) {
    auto* page = new TLtOutLookPage(FForm);
    page->SetOutLookBar(bar);
    page->SetCaption(caption);
    pages.push_back(page);
  }
  const TPoint origin = ShowAndLocate();
  ASSERT_EQ(bar->ActivePage(), pages[2]);
  ASSERT_EQ(FSounds, 0);
  TLtOutLookPageTitle* first = pages[0]->Title();
  const int x = origin.X + 10 + first->Left() + first->Width() / 2;
  const int y = origin.Y + 70 + first->Top() + first->Height() / 2;
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"}), 0);
  ASSERT_TRUE(Wait([&] { return bar->ActivePage() == pages[0]; }));
  EXPECT_EQ(FSounds, 1) << "the page-switch sound";
  EXPECT_EQ(pages[1]->Title()->Top() + 22, pages[2]->Title()->Top()) << "the later titles below the open page";
  EXPECT_GT(pages[1]->Title()->Top(), pages[0]->Top());
}
