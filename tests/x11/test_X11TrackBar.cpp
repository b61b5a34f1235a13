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
#include "tests/x11/support_X11Layer.h"
#include "tests/x11/support_XSession.h"

namespace {

const std::string kTitle = "岚途滑块测试";

class X11TrackBarTest : public TX11LayerTest {
 protected:
  X11TrackBarTest() : TX11LayerTest(kTitle, Bounds(200, 150, 260, 320)) {}
  void SetUp() override {
    TX11LayerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    LtSetSoundSink([this](const uint8_t*, size_t) { ++FSounds; });
  }
  void TearDown() override {
    LtSetSoundSink(nullptr);
    TX11LayerTest::TearDown();
  }
  // Shows the form and gives back where the window manager put it.
  TPoint ShowAndLocate() {
    FForm->Show();
    EXPECT_TRUE(Wait([&] { return WindowViewable(FSession->Probe(), Window()); }));
    TRect at = SettledClientRect(FSession->Probe(), Window(), [this] { Pump(); });
    EXPECT_FALSE(at.IsEmpty());
    return at.TopLeft();
  }

  int FSounds = 0;
};

// The values in order, each run of one value once.
std::vector<int> Runs(std::vector<int> values) {
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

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

  // The drag is relative: the thumb's centre moves as far as the pointer, held between 0 and
  // 167, so on the way back it leaves the right end with the first step. Each move inside the
  // range reports its value; past the left end (centre below 5) the value stops at 0 and
  // reports only the change. `centre` and `expected` follow that by hand.
  int centre = hue->ThumbCentre();
  int position = hue->Position();
  std::vector<int> expected;
  int lastX = x0;
  // One move at a time, each waited for until the bar shows its value: a busy desktop may
  // merge motion events that come faster than the program reads them, and a move can arrive
  // as more than one event at the same spot (each re-reports its value). The test is about the
  // values, so runs of one value count once.
  auto dragTo = [&](int dx) {
    const int x = x0 + dx;
    centre = std::clamp(centre + x - lastX, 0, 167);
    lastX = x;
    const int raw = 359 * (centre - 5) / 162;
    const int value = std::clamp(raw, 0, 359);
    if (raw == value || value != position)
      if (expected.empty() || expected.back() != value) expected.push_back(value);
    position = value;
    ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}), 0);
    ASSERT_TRUE(Wait([&] { return hue->Position() == value; }))
        << "at +" << dx << " px the bar shows " << hue->Position() << ", not " << value;
  };

  // To the right in steps of 6 pixels, well past the end.
  ASSERT_EQ(
      Xdotool({"mousemove", "--sync", std::to_string(x0), std::to_string(y), "mousedown", "1"}), 0);
  for (int dx = 6; dx <= 220; dx += 6) dragTo(dx);
  EXPECT_EQ(Runs(seen), expected);
  EXPECT_EQ(seen.back(), 359) << "the right end gives 359";
  EXPECT_EQ(hue->ThumbCentre(), 167);

  // Back to the left past the start, still holding the button.
  seen.clear();
  expected.clear();
  for (int dx = 214; dx >= -60; dx -= 6) dragTo(dx);
  ASSERT_EQ(Xdotool({"mouseup", "1"}), 0);
  EXPECT_EQ(Runs(seen), expected);
  EXPECT_EQ(seen.back(), 0) << "the left end gives 0";
  EXPECT_GE(std::set<int>(seen.begin(), seen.end()).size(), 20u)
      << "the value moved along with the pointer";

  // Released: moving over the bar changes nothing.
  seen.clear();
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(x0 + 80), std::to_string(y)}), 0);
  ASSERT_TRUE(Barrier());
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
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"}),
            0);
  ASSERT_TRUE(Wait([&] { return bar->ActivePage() == pages[0]; }));
  EXPECT_EQ(FSounds, 1) << "the page-switch sound";
  EXPECT_EQ(pages[1]->Title()->Top() + 22, pages[2]->Title()->Top())
      << "the later titles below the open page";
  EXPECT_GT(pages[1]->Title()->Top(), pages[0]->Top());
}
