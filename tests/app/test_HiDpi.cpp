// The launcher's windows at 1x, 1.5x and 2x: the same window, drawn at the display scale. At 2x
// every logical pixel outside text and icons is a 2x2 block of its 1x colour; at 1.5x each part
// keeps its place, its flat areas landing where their rounded edges say; text is drawn anew.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/FormMain.h"
#include "app/StartUp.h"
#include "frame/LtMsgDlgs.h"
#include "platform/backend/headless/TestDriver.h"
#include "platform/gfx/Scale.h"
#include "platform/ui/DisplayScale.h"
#include "skin/LtSkinManager.h"
#include "tests/support/TempFiles.h"

namespace {

TColor Stored(const TBitmap& b, int x, int y) {
  const uint8_t* p = b.ScanLine(y) + x * b.BytesPerPixel();
  return RGB(p[2], p[1], p[0]);
}

// How a rendering at some scale compares with the 1x one, logical pixel by logical pixel.
struct TComparison {
  int Pixels = 0;
  int Flat = 0;         // pixels whose 3x3 neighbourhood at 1x has one colour
  int FlatMatched = 0;  // ... and whose device pixels (all of them) have that colour
  int Matched = 0;      // pixels whose device pixels all have the 1x colour
};

// The main window's clock line is left out: it may tick between two renderings.
bool InClockLine(int y) {
  return y >= 24 && y < 50;
}

TComparison Compare(const TBitmap& One, const TBitmap& Scaled, bool Clock) {
  TComparison r;
  const double s = Scaled.Scale();
  for (int y = 0; y < One.Height(); ++y)
    for (int x = 0; x < One.Width(); ++x) {
      if (Clock && InClockLine(y)) continue;
      const TColor c = One.GetPixel(x, y);
      ++r.Pixels;
      bool flat = x > 0 && y > 0 && x + 1 < One.Width() && y + 1 < One.Height();
      for (int dy = -1; flat && dy <= 1; ++dy)
        for (int dx = -1; flat && dx <= 1; ++dx) flat = One.GetPixel(x + dx, y + dy) == c;
      const TRect d = LtScaleRect(Rect(x, y, x + 1, y + 1), s);
      bool same = true;
      for (int sy = d.Top; same && sy < d.Bottom; ++sy)
        for (int sx = d.Left; same && sx < d.Right; ++sx) same = Stored(Scaled, sx, sy) == c;
      r.Matched += same;
      r.Flat += flat;
      r.FlatMatched += flat && same;
    }
  return r;
}

class HiDpiTest : public testing::Test {
 public:
  void SetUp() override {
    SkinManagers.ApplyHSV(192, 180, 241);
    WriteWholeFile(File,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<LtToolsConfig><ToolGroup Caption=\"常用工具\">"
                   "<ToolNode Caption=\"Shell\" FileName=\"/bin/sh\" WorkDir=\"\" "
                   "Paramstr=\"\"/></ToolGroup><ToolGroup Caption=\"Other\"/>"
                   "</LtToolsConfig>\n");
  }
  void TearDown() override { Driver.Backend().SetDesktopScale(0), LtUpdateDisplayScale(); }

  void UseScale(double Scale) {
    Driver.Backend().SetDesktopScale(Scale);
    LtUpdateDisplayScale();
  }
  std::unique_ptr<TBitmap> MainWindowAt(double Scale) {
    UseScale(Scale);
    TForm1 form(nullptr, File, LoadStartCatalogue(File, SkinManagers));
    form.AfterConstruction();
    form.Show();
    Driver.Pump();
    return Driver.CaptureWindow(form.Handle());
  }
  std::unique_ptr<TBitmap> DialogAt(double Scale) {
    UseScale(Scale);
    std::unique_ptr<TMsgForm> f(
        CreateSkinMessageDialog("确定删除这个工具吗？", mtConfirmation, {mbYes, mbNo}));
    f->Show();
    Driver.Pump();
    return Driver.CaptureWindow(f->Handle());
  }

  // A large screen, so that the 2x window (490 x 1070 device pixels) fits.
  TLtTestDriver Driver{2560, 1600, 60};
  TTempDir Dir;
  std::string File = Dir / "ToolsConfig.dat";
};

}  // namespace

TEST_F(HiDpiTest, TheSameWindowsAtOneAndAHalfAndTwice) {
  using Render = std::unique_ptr<TBitmap> (HiDpiTest::*)(double);
  for (Render render : {&HiDpiTest::MainWindowAt, &HiDpiTest::DialogAt}) {
    const std::unique_ptr<TBitmap> one = (this->*render)(1);
    for (double scale : {1.5, 2.0}) {
      const std::unique_ptr<TBitmap> scaled = (this->*render)(scale);
      ASSERT_EQ(scaled->Width(), one->Width());
      ASSERT_EQ(scaled->Height(), one->Height());
      EXPECT_EQ(scaled->DeviceWidth(), LtScaleEdge(one->Width(), scale));
      EXPECT_EQ(scaled->DeviceHeight(), LtScaleEdge(one->Height(), scale));
      const TComparison c = Compare(*one, *scaled, render == &HiDpiTest::MainWindowAt);
      // Flat areas (backgrounds, bars, frames, the inside of every part) land exactly where
      // their rounded edges put them, at any scale.
      EXPECT_EQ(c.FlatMatched, c.Flat) << scale;
      // At 2x everything but text, icons and smoothed edges is its 1x pixel doubled.
      if (scale == 2.0) {
        EXPECT_GT(c.Matched, c.Pixels * 85 / 100) << c.Matched << "/" << c.Pixels;
      }
    }
  }
}
