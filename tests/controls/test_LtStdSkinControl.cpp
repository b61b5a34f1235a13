/*
 * Checks how the bordered panel draws over a red form: its defaults, a one-pixel frame outside the
 * client area with cut outer corners and frame-coloured client corners, the inset it gives aligned
 * children, its own colours when the skin frame is off, and one frame-plus-client repaint when the
 * skin scheme changes. Every test gets a 120x80 panel at (20,20); shots capture only the panel
 * window, so (0,0) is its outer corner.
 */
#include "controls/LtStdSkinControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/backend/headless/TestDriver.h"
#include "skin/LtCommonFuncs.h"
#include "tests/support/MessageRecorder.h"

namespace {

const TColor kBack = RGB(200, 40, 40);  // the form, where the panel's cut corners let it show

class PanelTest : public testing::Test {
 protected:
  void SetUp() override {
    // SkinManagers is shared by every control, so the scheme is set here and again in TearDown; a
    // test that recolours the skin would otherwise change the colours the next test expects.
    SkinManagers.ApplyHSV(192, 180, 241);
    Form = new TForm(nullptr);
    Form->SetBounds(100, 100, 300, 240);
    Form->SetColor(kBack);
    Form->Show();
    Panel = new TLtPanel(Form);
    Panel->SetBounds(20, 20, 120, 80);
    Panel->SetParent(Form);
    // Pump handles pending messages so the panel has painted before the first shot.
    Driver.Pump();
  }
  void TearDown() override {
    delete Form;
    SkinManagers.ApplyHSV(192, 180, 241);
  }
  // The panel's whole window (frame included), as on the screen.
  std::unique_ptr<TBitmap> Shot() { return Driver.CaptureWindow(Panel->Handle()); }
  static TColor At(const std::unique_ptr<TBitmap>& B, int X, int Y) {
    // Only the low 24 bits are kept, so a non-zero top byte in a pixel value cannot spoil a
    // comparison.
    return B->Canvas()->Pixels(X, Y) & 0xFFFFFF;
  }

  TLtTestDriver Driver;
  TForm* Form = nullptr;
  TLtPanel* Panel = nullptr;
};

}  // namespace

TEST_F(PanelTest, Defaults) {
  auto* p = new TLtPanel(Form);
  EXPECT_TRUE(p->ClipRgn());
  EXPECT_TRUE(p->ShowFrame());
  EXPECT_TRUE(p->UseSkinFrame());
  EXPECT_EQ(p->Color(), RGB(240, 248, 253));
  EXPECT_EQ(p->FrameColor(), RGB(0, 81, 149));
  EXPECT_EQ(p->Width(), 100);
  EXPECT_EQ(p->Height(), 100);
  EXPECT_TRUE(p->DoubleBuffered());
  EXPECT_TRUE(p->ControlStyle().Contains(csAcceptsControls));
  EXPECT_TRUE(SkinManagers.FindPart("Menu")->HasControl(p));
  // The skin's frame colour is the menu's border pixels mixed.
  EXPECT_EQ(p->CurrentFrameColor(), SkinManagers.GetFrameColor());
  EXPECT_EQ(p->CurrentBackColor(), SkinManagers.GetClientColor());
}

TEST_F(PanelTest, FrameCutCornersAndClientCornersInTheSkinsColours) {
  const TColor frame = SkinManagers.GetFrameColor() & 0xFFFFFF;
  const TColor back = SkinManagers.GetClientColor() & 0xFFFFFF;
  // 120x80 outside and 118x78 inside: the frame takes one pixel on each side.
  EXPECT_EQ(Panel->ClientRect(), Rect(0, 0, 118, 78)) << "the frame is outside the client area";
  const auto s = Shot();
  const int W = 120, H = 80;
  // The edge loops start two or three pixels in, so they skip the cut corners checked below.
  for (int x = 2; x < W - 2; ++x) {
    ASSERT_EQ(At(s, x, 0), frame) << x;
    ASSERT_EQ(At(s, x, H - 1), frame) << x;
  }
  for (int y = 3; y < H - 3; ++y) {
    ASSERT_EQ(At(s, 0, y), frame) << y;
    ASSERT_EQ(At(s, W - 1, y), frame) << y;
  }
  // Cut corners: the form shows through.
  for (TPoint p : {TPoint(0, 0), TPoint(1, 0), TPoint(0, 1), TPoint(W - 1, 0), TPoint(0, H - 1),
                   TPoint(W - 1, H - 1)})
    EXPECT_EQ(At(s, p.X, p.Y), ColorToRGB(kBack)) << p.X << "," << p.Y;
  // The client area's corner pixels carry the frame colour; the rest the background.
  for (TPoint p : {TPoint(1, 1), TPoint(W - 2, 1), TPoint(1, H - 2), TPoint(W - 2, H - 2)})
    EXPECT_EQ(At(s, p.X, p.Y), frame) << p.X << "," << p.Y;
  // (2,1) sits next to the client corner (1,1) yet shows the background, so only the single corner
  // pixel takes the frame colour.
  EXPECT_EQ(At(s, 2, 1), back);
  EXPECT_EQ(At(s, 60, 40), back);

  // Children stay one pixel inside the client area.
  auto* child = new TLtPanel(Form);
  child->SetParent(Panel);
  child->SetAlign(alClient);
  // With ClipRgn on, an alClient child is kept one pixel in, so the 118x78 client gives
  // (1,1)-(117,77); turning ClipRgn off realigns it to the whole client and squares the outer
  // corners.
  EXPECT_EQ(child->BoundsRect(), Rect(1, 1, 117, 77));
  Panel->SetClipRgn(false);
  EXPECT_EQ(child->BoundsRect(), Rect(0, 0, 118, 78));
  const auto square = Shot();
  EXPECT_EQ(At(square, 0, 0), frame) << "square corners";
  EXPECT_EQ(At(square, W - 1, H - 1), frame);
}

TEST_F(PanelTest, OwnColoursWithoutTheSkin) {
  // Without the skin frame the panel paints its own FrameColor and Color, whose defaults are the
  // values checked in Defaults; no Pump is needed before the next shot shows a change.
  Panel->SetUseSkinFrame(false);
  const auto s = Shot();
  EXPECT_EQ(At(s, 60, 0), RGB(0, 81, 149));
  EXPECT_EQ(At(s, 60, 40), RGB(240, 248, 253));
  Panel->SetFrameColor(RGB(10, 20, 30));
  Panel->SetColor(RGB(250, 250, 200));
  const auto t = Shot();
  EXPECT_EQ(At(t, 60, 0), RGB(10, 20, 30)) << "the frame shows the new colour at once";
  EXPECT_EQ(At(t, 1, 1), RGB(10, 20, 30));
  EXPECT_EQ(At(t, 60, 40), RGB(250, 250, 200));
}

TEST_F(PanelTest, WithoutAFrameTheClientIsTheWholeWindow) {
  Panel->SetShowFrame(false);
  EXPECT_EQ(Panel->ClientRect(), Rect(0, 0, 120, 80));
  const auto s = Shot();
  EXPECT_EQ(At(s, 60, 0), SkinManagers.GetClientColor() & 0xFFFFFF) << "no frame painted";
  EXPECT_EQ(At(s, 1, 1), SkinManagers.GetClientColor() & 0xFFFFFF);
  EXPECT_EQ(At(s, 2, 0), SkinManagers.GetClientColor() & 0xFFFFFF)
      << "the top row is client area now";
  Panel->SetShowFrame(true);
  EXPECT_EQ(Panel->ClientRect(), Rect(0, 0, 118, 78));
  EXPECT_EQ(At(Shot(), 60, 0), SkinManagers.GetFrameColor() & 0xFFFFFF);
}

TEST_F(PanelTest, RecolouringRepaintsFrameAndClient) {
  // The recorder watches the panel's window from before the recolour; the check below looks only
  // at its two paint messages, in arrival order.
  TMessageRecorder rec(Panel->Handle());
  SkinManagers.ApplyHSV(0, 180, 241);
  Driver.Pump();
  // One frame paint and one client paint: nothing drawn twice.
  EXPECT_EQ(rec.Messages({WM_NCPAINT, WM_PAINT}), (std::vector<UINT>{WM_NCPAINT, WM_PAINT}));
  const auto s = Shot();
  EXPECT_EQ(At(s, 60, 0), SkinManagers.GetFrameColor() & 0xFFFFFF);
  EXPECT_EQ(At(s, 60, 40), SkinManagers.GetClientColor() & 0xFFFFFF);
  // The new client colour must differ from the panel's own Color, or the check at (60,40) would
  // not show that the skin's colour was used.
  EXPECT_NE(SkinManagers.GetClientColor(), RGB(240, 248, 253));

  // A resize keeps the outline cut at the new corners.
  Panel->SetBounds(20, 20, 90, 50);
  // After shrinking to 90x50 the cut is redone: (89,49) shows the form, while (45,49), mid bottom
  // edge, is frame.
  const auto r = Shot();
  EXPECT_EQ(At(r, 89, 49), ColorToRGB(kBack));
  EXPECT_EQ(At(r, 45, 49), SkinManagers.GetFrameColor() & 0xFFFFFF);
}
