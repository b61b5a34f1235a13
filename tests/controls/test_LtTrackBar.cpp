#include "controls/LtTrackBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "controls/LtStdSkinControl.h"
#include "controls/LtWindowLessControl.h"
#include "platform/backend/headless/TestDriver.h"
#include "platform/base/SysUtils.h"
#include "skin/HSVLibrary.h"
#include "skin/LtCommonFuncs.h"
#include "tests/support/Shot.h"

namespace {

const TColor kBack = RGB(226, 234, 240);

TColor Hsv(int H, int S, int V) {
  TRGBTriple t;
  HSVToRGB(H, S, V, t);
  return RGB(t.rgbtRed, t.rgbtGreen, t.rgbtBlue);
}

class TrackBarTest : public testing::Test {
 protected:
  void SetUp() override {
    Form = new TForm(nullptr);
    Form->SetBounds(100, 100, 400, 200);
    Form->SetColor(kBack);
    Form->Show();
    Driver.Pump();
  }
  void TearDown() override { delete Form; }

  TLtTrackBar* Make(int L, int T, int W, TLtHSVStyle Style = HSV_None) {
    auto* bar = new TLtTrackBar(Form);
    bar->SetHSVStyle(Style);
    bar->SetBounds(L, T, W, 19);
    bar->SetParent(Form);
    bar->OnChange = [this](TObject* Sender) {
      Changes.push_back(static_cast<TLtTrackBar*>(Sender)->Position());
    };
    return bar;
  }
  TShot Shot() { return TakeShot(Driver, Form->Handle()); }

  TLtTestDriver Driver;
  TForm* Form = nullptr;
  std::vector<int> Changes;
};

}  // namespace

TEST_F(TrackBarTest, CreationDefaults) {
  auto* bar = new TLtTrackBar(Form);
  EXPECT_EQ(bar->Width(), 134);
  EXPECT_EQ(bar->Height(), 19);
  EXPECT_EQ(bar->Min(), 0);
  EXPECT_EQ(bar->Max(), 100);
  EXPECT_EQ(bar->Position(), 0);
  EXPECT_EQ(bar->ThumbCentre(), 5);
  EXPECT_EQ(bar->HSVStyle(), HSV_None);
  EXPECT_EQ(bar->FrameColor(), RGB(109, 109, 109));
  EXPECT_EQ(bar->StartColor(), RGB(1, 56, 87));
  EXPECT_EQ(bar->EndColor(), RGB(65, 169, 226));
  EXPECT_FALSE(bar->ControlStyle().Contains(csOpaque)) << "the parent shows round the track";
  EXPECT_TRUE(SkinManagers.FindPart("trackbarDrag")->HasControl(bar));

  EXPECT_FALSE(Form->DoubleBuffered());
  bar->SetParent(Form);
  EXPECT_TRUE(Form->DoubleBuffered()) << "dragging repaints on the parent: it needs a back buffer";
  delete bar;
  EXPECT_FALSE(SkinManagers.FindPart("trackbarDrag")->HasControl(bar));
}

TEST_F(TrackBarTest, StylesSetTheirRangesWithoutReporting) {
  auto* bar = Make(10, 10, 172);
  bar->SetPosition(80);
  Changes.clear();
  bar->SetHSVStyle(HSV_H);
  EXPECT_EQ(bar->Min(), 0);
  EXPECT_EQ(bar->Max(), 359);
  EXPECT_EQ(bar->Position(), 80);
  bar->SetHSVStyle(HSV_SV);
  EXPECT_EQ(bar->Max(), 255);
  bar->SetMin(146);  // the brightness bar
  EXPECT_EQ(bar->Position(), 146) << "the position follows the raised minimum";
  bar->SetMax(100);
  EXPECT_EQ(bar->Position(), 100);
  EXPECT_TRUE(Changes.empty()) << "range changes never raise OnChange";
}

TEST_F(TrackBarTest, PositionClampsPlacesTheThumbAndReportsRealChangesOnly) {
  auto* hue = Make(10, 10, 172, HSV_H);
  struct {
    int Set, Expected, Centre;
    bool Reports;
  } const steps[] = {
      {180, 180, 86, true},                      // 5 + 180 * 162 / 359
      {180, 180, 86, false},                     // the same value again
      {500, 359, 167, true},                     // above the range: the top
      {359, 359, 167, false}, {-7, 0, 5, true},  // below: the bottom
      {1, 1, 5, true},                           // 162 / 359 truncates to 0
      {3, 3, 6, true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Set);
    Changes.clear();
    hue->SetPosition(s.Set);
    EXPECT_EQ(hue->Position(), s.Expected);
    EXPECT_EQ(hue->ThumbCentre(), s.Centre);
    EXPECT_EQ(Changes, s.Reports ? std::vector<int>{s.Expected} : std::vector<int>{});
  }
  // A wider bar spreads the same range over more pixels.
  hue->SetWidth(278);
  EXPECT_EQ(hue->ThumbCentre(), 5 + 3 * 268 / 359);
  hue->SetPosition(359);
  EXPECT_EQ(hue->ThumbCentre(), 273);
}

TEST_F(TrackBarTest, DraggingFollowsThePointerAndReportsEveryMove) {
  auto* hue = Make(10, 10, 172, HSV_H);
  Driver.MoveTo(hue, 40, 9);  // anywhere on the bar: the thumb does not jump
  Driver.Press();
  EXPECT_EQ(hue->Position(), 0);
  EXPECT_TRUE(Changes.empty());
  Driver.MoveTo(hue, 40 + 81, 9);  // centre 86
  Driver.MoveTo(hue, 40 + 81, 3);  // straight up: same value, reported again
  Driver.MoveTo(hue, 40 + 81, 15);
  Driver.MoveTo(hue, 40 + 81 + 1, 15);  // centre 87
  EXPECT_EQ(Changes, (std::vector<int>{179, 179, 179, 181}));
  EXPECT_EQ(hue->ThumbCentre(), 87);

  Changes.clear();
  Driver.MoveTo(hue, 400, 9);  // far past the right end: the centre stops at 167
  EXPECT_EQ(hue->ThumbCentre(), 167);
  EXPECT_EQ(Changes, (std::vector<int>{359}));
  Driver.MoveTo(hue, 390, 9);  // back by 10 from where the pointer is: relative
  EXPECT_EQ(hue->ThumbCentre(), 157);
  EXPECT_EQ(hue->Position(), 359 * 152 / 162);

  Changes.clear();
  Driver.MoveTo(hue, -300, 9);  // far past the left end
  EXPECT_EQ(hue->ThumbCentre(), 0);
  EXPECT_EQ(hue->Position(), 0);
  EXPECT_EQ(Changes, (std::vector<int>{0})) << "a jump past the end still reports the bottom once";
  Driver.MoveTo(hue, -310, 9);  // the centre stays at 0
  Driver.MoveTo(hue, -308, 9);  // centre 2: still left of the start, nothing new
  EXPECT_EQ(Changes, (std::vector<int>{0}));
  Driver.MoveTo(hue, -305, 9);  // centre 5: back at the start, reported as a move in range
  EXPECT_EQ(Changes, (std::vector<int>{0, 0}));
  Driver.Release();

  Changes.clear();
  Driver.MoveTo(hue, 100, 9);  // released: moving does nothing
  EXPECT_TRUE(Changes.empty());
  Driver.MoveTo(hue, 100, 9);
  Driver.Press(LtPointerButton::Right);
  Driver.MoveTo(hue, 140, 9);
  Driver.Release(LtPointerButton::Right);
  EXPECT_TRUE(Changes.empty()) << "only the left button drags";
}

TEST_F(TrackBarTest, TheBrightnessBarNeverReportsBelowItsMinimum) {
  auto* v = Make(10, 40, 172, HSV_SV);
  v->SetMin(146);
  v->SetMax(250);
  v->SetPosition(146);
  Changes.clear();
  Driver.MoveTo(v, 5, 9);
  Driver.Press();
  for (int x = 4; x >= -20; --x) Driver.MoveTo(v, x, 9);
  // Past the start the value stays at the bottom: moves that still map to
  // it are reported with it, the others not at all.
  EXPECT_EQ(Changes, (std::vector<int>{146}))
      << "only the first pixel left of the start still maps to 146";
  for (int x = -19; x <= 60; ++x) Driver.MoveTo(v, x, 9);
  Driver.Release();
  ASSERT_FALSE(Changes.empty());
  for (int p : Changes) EXPECT_GE(p, 146);
  // The centre went down to 0 and came back up by 80 pixels.
  EXPECT_EQ(v->ThumbCentre(), 80);
  EXPECT_EQ(v->Position(), 104 * 75 / 162 + 146);
}

TEST_F(TrackBarTest, HueTrackPixels) {
  auto* hue = Make(20, 30, 172, HSV_H);
  hue->SetPosition(359);  // thumb at the right end, out of the way
  const TShot s = Shot();
  const int L = 5, R = 167, T = 6, B = 12;  // the track rectangle in the bar
  auto at = [&](int x, int y) { return s.At(20 + x, 30 + y); };
  const TColor frame = RGB(109, 109, 109);
  for (int x = L + 2; x <= R - 3 && x < 150; ++x) {
    const int h = MulDiv(360, x, 170);
    ASSERT_EQ(at(x, T + 2), Hsv(h, 255, 255)) << x;
    ASSERT_EQ(at(x, T + 3), Hsv(h, 255, 255)) << x;
    ASSERT_EQ(at(x, T + 1), Hsv(h, 180, 255)) << x;  // the paler ring
    ASSERT_EQ(at(x, B - 2), Hsv(h, 180, 255)) << x;
    ASSERT_EQ(at(x, T), frame) << x;
    ASSERT_EQ(at(x, B - 1), frame) << x;
    ASSERT_EQ(at(x, T - 1), ColorToRGB(kBack)) << "the parent shows above the track";
    ASSERT_EQ(at(x, B), ColorToRGB(kBack)) << "and below it";
  }
  EXPECT_EQ(at(L + 1, T + 2), Hsv(MulDiv(360, L + 1, 170), 180, 255)) << "the ring's left column";
  EXPECT_EQ(at(L + 1, T + 1), MixColor(Hsv(MulDiv(360, L + 1, 170), 180, 255), frame, 50))
      << "inner corner";
  EXPECT_EQ(at(L, T + 2), frame);
  EXPECT_EQ(at(L, T), MixColor(kBack, frame, 30))
      << "rounded corner: the parent blended toward the frame";
  EXPECT_EQ(at(L, B - 1), MixColor(kBack, frame, 30));
  EXPECT_EQ(at(L - 1, T + 2), ColorToRGB(kBack));
}

TEST_F(TrackBarTest, GradientTrackAndThumbPixels) {
  auto* v = Make(20, 60, 172, HSV_SV);
  v->SetStartColor(7171437);
  v->SetEndColor(clWhite);
  v->SetMin(146);
  v->SetMax(250);
  v->SetPosition(198);  // centre 5 + 52 * 162 / 104 = 86
  ASSERT_EQ(v->ThumbCentre(), 86);
  const TShot s = Shot();
  auto at = [&](int x, int y) { return s.At(20 + x, 60 + y); };
  const int L = 5, R = 167, T = 6, B = 12;
  // Dark at the left, white-ish at the right, never darker to the right.
  EXPECT_LE(GetRValue(at(L + 2, T + 2)), 112);
  EXPECT_GE(GetRValue(at(R - 3, T + 2)), 250);
  for (int x = L + 2; x < R - 3; ++x) {
    if (x >= 80 && x <= 91) continue;  // under the thumb
    EXPECT_LE(GetRValue(at(x, T + 2)), GetRValue(at(x + 1, T + 2))) << x;
    // The inner ring is the gradient lightened 30 % toward white.
    ASSERT_EQ(at(x, T + 1), MixColor(at(x, T + 2), clWhite, 30)) << x;
    ASSERT_EQ(at(x, B - 2), MixColor(at(x, T + 2), clWhite, 30)) << x;
  }

  // The thumb image is drawn whole with its centre at 86.
  TLtControlSkinManager* part = v->SkinManager();
  ASSERT_NE(part, nullptr);
  TLtPngImage& png = part->Png();
  int opaque = 0;
  for (int y = 0; y < 19; ++y)
    for (int x = 0; x < 10; ++x)
      if (png.PixelAlpha(x, y) == 255) {
        ++opaque;
        ASSERT_EQ(at(81 + x, y), png.Pixels(x, y) & 0xFFFFFF) << x << "," << y;
      }
  EXPECT_GT(opaque, 60);

  // One colour at both ends: a plain fill.
  v->SetEndColor(7171437);
  const TShot flat = Shot();
  EXPECT_EQ(flat.At(20 + 30, 60 + T + 2), RGB(109, 109, 109));
  EXPECT_EQ(flat.At(20 + 140, 60 + T + 3), RGB(109, 109, 109));
}

// The three bars of the colour-scheme panel, in the shipped skin.
TEST_F(TrackBarTest, PictureOfTheColourPanelBars) {
  auto* panel = new TLtPanel(Form);
  panel->SetBounds(10, 10, 200, 86);
  panel->SetParent(Form);
  const struct {
    TLtHSVStyle Style;
    int Min, Max, Position;
  } bars[] = {{HSV_H, 0, 359, 192}, {HSV_SV, 0, 250, 180}, {HSV_SV, 146, 250, 241}};
  TLtTrackBar* made[3];
  for (int i = 0; i < 3; ++i) {
    auto* bar = new TLtTrackBar(Form);
    bar->SetHSVStyle(bars[i].Style);
    bar->SetBounds(14, 8 + i * 25, 172, 19);
    bar->SetParent(panel);
    if (i == 2) {
      bar->SetStartColor(7171437);
      bar->SetEndColor(clWhite);
    }
    bar->SetMin(bars[i].Min);
    bar->SetMax(bars[i].Max);
    bar->SetPosition(bars[i].Position);
    made[i] = bar;
  }
  EXPECT_TRUE(panel->DoubleBuffered());
  Driver.Pump();
  const TShot s = Shot();
  // Each thumb sits where its value says, inside the panel's client area.
  for (TLtTrackBar* bar : made) {
    const TPoint c = Form->ScreenToClient(bar->ClientToScreen(Point(bar->ThumbCentre(), 9)));
    EXPECT_NE(s.At(c.X, c.Y), ColorToRGB(panel->CurrentBackColor()));
  }
  const char* update = std::getenv("LT_UPDATE_DOCS");
  if (update && std::string(update) == "1") {
    const std::string path = std::string(LT_SOURCE_DIR) + "/docs/trackbars.png";
    EXPECT_EQ(Driver.SaveWindow(panel->Handle(), path), path);
  }
}

// Ranges and sizes the program never uses still give defined results: no
// division by zero, no overflow, the thumb on the bar and the position in
// the range.
TEST_F(TrackBarTest, DegenerateRangesAndSizes) {
  const struct {
    const char* What;
    int Min, Max, Width;
  } cases[] = {
      {"empty range", 50, 50, 172},
      {"no wider than the thumb", 0, 100, 10},
      {"narrower than the thumb", 0, 100, 4},
      {"zero width", 0, 100, 0},
      {"the whole integer range", INT_MIN, INT_MAX, 172},
      {"minimum above maximum", 300, 100, 172},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    auto* bar = Make(10, 10, c.Width);
    bar->SetMax(c.Max);
    bar->SetMin(c.Min);
    for (int p : {INT_MIN, -1, 0, 75, INT_MAX}) {
      bar->SetPosition(p);
      EXPECT_GE(bar->ThumbCentre(), 0);
      EXPECT_LE(bar->ThumbCentre(), std::max(5, c.Width));
    }
    Driver.MoveTo(bar, 1, 9);
    Driver.Press();
    for (int x : {3, 90, 400, -400, 30}) Driver.MoveTo(bar, x, 9);
    Driver.Release();
    if (c.Min <= c.Max) {
      EXPECT_GE(bar->Position(), c.Min);
      EXPECT_LE(bar->Position(), c.Max);
    }
    Driver.Pump();  // and it paints
    delete bar;
  }
  auto* huge = Make(10, 40, 172);
  huge->SetMax(INT_MAX);
  huge->SetMin(INT_MIN);
  huge->SetPosition(INT_MAX);
  EXPECT_EQ(huge->ThumbCentre(), 167);
  huge->SetPosition(0);
  EXPECT_EQ(huge->ThumbCentre(), 5 + 81);
}
