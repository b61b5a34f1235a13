/*
 * Exercises the shared skin parts reached through the global SkinManagers. The tests cover
 * case-blind part sharing, control registration, the shipped colours and HSV reference, and
 * recolouring that always restarts from the resource pixels. They also check the notifications
 * sent to registered controls and how BeginUpdate and EndUpdate nest. SkinManagers keeps its state
 * between tests, so the fixture reloads the frame part and applies the shipped colours before each
 * one. Tests that register stack-allocated controls unregister them before returning.
 */
#include "skin/LtSkinManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/backend/headless/TestDriver.h"
#include "platform/ui/Forms.h"
#include "skin/HSVLibrary.h"
#include "tests/support/SkinColours.h"

namespace {

// A windowless control that counts the invalidations it receives.
class TCountingGraphic : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  int Invalidations = 0;
  void Invalidate() override {
    ++Invalidations;
    TGraphicControl::Invalidate();
  }
};

// A windowed control that counts skin-change messages.
class TCountingWindowed : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  int SkinChanges = 0;

 protected:
  void WndProc(TMessage& M) override {
    if (M.Msg == WM_SKINCHANGE) ++SkinChanges;
    TCustomControl::WndProc(M);
  }
};

// Copies 3 bytes per pixel from each row, from the PNG or the bitmap depending on IsPng, so two
// snapshots can be compared byte for byte; a 10×4 part gives 120 bytes.
std::vector<uint8_t> PartPixels(TLtControlSkinManager* part) {
  std::vector<uint8_t> px;
  for (int y = 0; y < part->PartHeight(); ++y) {
    const uint8_t* row = part->IsPng() ? part->Png().Scanline(y) : part->Bitmap().ScanLine(y);
    px.insert(px.end(), row, row + 3 * part->PartWidth());
  }
  return px;
}

// Converts the colour to an RGB triple and keeps only the hue, so tests can compare hues directly
// against the requested values.
int HueOf(TColor c) {
  int h, s, v;
  RGBToHSV(MakeRGBTriple(GetRValue(c), GetGValue(c), GetBValue(c)), h, s, v);
  return h;
}

class SkinManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    // Every test starts from the skin as shipped, measured from the frame part's reference pixel.
    SkinManagers.GetPart("SkinForm", nullptr);
    TShippedSkinColours::Apply();
  }
  TLtTestDriver Driver;
};

}  // namespace

TEST_F(SkinManagerTest, PartsAreSharedWhateverTheCaseAndRegisterEachControlOnce) {
  TForm form(nullptr);
  TCountingGraphic control(&form);
  TLtControlSkinManager* a = SkinManagers.GetPart("ToolBtn", &control);
  TLtControlSkinManager* b = SkinManagers.GetPart("TOOLBTN", &control);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  // Asking twice with the same control, under two spellings, still leaves one registration.
  EXPECT_EQ(a->ControlCount(), 1);
  EXPECT_EQ(SkinManagers.FindPart("toolbtn"), a);
  EXPECT_TRUE(a->IsPng());
  EXPECT_FALSE(SkinManagers.GetPart("SkinForm", nullptr)->IsPng());
  // The part outlives the stack control through the global SkinManagers, so the control is
  // unregistered before it is destroyed.
  a->UnregisterControl(&control);
  EXPECT_EQ(a->ControlCount(), 0);
}

TEST_F(SkinManagerTest, MissingPartIsNotKeptAndRegistersNothing) {
  TForm form(nullptr);
  TCountingGraphic control(&form);
  // Comparing the count before and after shows that a failed lookup caches nothing.
  int before = SkinManagers.PartCount();
  EXPECT_EQ(SkinManagers.GetPart("NoSuchPart", &control), nullptr);
  EXPECT_EQ(SkinManagers.FindPart("NoSuchPart"), nullptr);
  EXPECT_EQ(SkinManagers.PartCount(), before);
}

TEST_F(SkinManagerTest, ShippedColoursAndReference) {
  EXPECT_EQ(SkinManagers.GetClientColor(), RGB(240, 248, 253));
  EXPECT_EQ(SkinManagers.GetFrameColor(), RGB(100, 171, 202));
  int h = -1, s = -1, v = -1;
  // The expected 192/180/241 are the HSV of the frame's reference pixel, the same pixel the hue
  // test reads at (8, 5).
  SkinManagers.GetCurrentHSV(h, s, v);
  EXPECT_EQ(h, 192);
  EXPECT_EQ(s, 180);
  EXPECT_EQ(v, 241);
}

// A first start asks for the skin's colour before any window has loaded a part; the answer is
// still the shipped reference, not the caller's zeros.
TEST(SkinManagerFresh, TheReferenceIsKnownBeforeAnyPartIsLoaded) {
  // A separate manager with no parts loaded, so the reference cannot come from a loaded image.
  TLtSkinManagers fresh;
  ASSERT_EQ(fresh.PartCount(), 0);
  int h = 0, s = 0, v = 0;
  fresh.GetCurrentHSV(h, s, v);
  EXPECT_EQ(h, 192);
  EXPECT_EQ(s, 180);
  EXPECT_EQ(v, 241);
  // Recolouring a fresh skin shifts from the same reference.
  TLtSkinManagers other;
  other.ApplyHSV(30, 200, 200);
  h = s = v = 0;
  other.GetCurrentHSV(h, s, v);
  // A tolerance of 2 allows for the conversion to pixels and back.
  EXPECT_NEAR(h, 30, 2);
  EXPECT_NEAR(s, 200, 2);
  EXPECT_NEAR(v, 200, 2);
}

TEST_F(SkinManagerTest, ApplyingTheReferenceChangesNoPixelAndRepeatsExactly) {
  TLtControlSkinManager* menu = SkinManagers.GetPart("Menu", nullptr);
  TLtControlSkinManager* form = SkinManagers.GetPart("SkinForm", nullptr);
  std::vector<uint8_t> menuBefore = PartPixels(menu), formBefore = PartPixels(form);
  // Applying exactly the shipped reference must leave every byte unchanged.
  SkinManagers.ApplyHSV(kShippedH, kShippedS, kShippedV);
  EXPECT_EQ(PartPixels(menu), menuBefore);
  EXPECT_EQ(PartPixels(form), formBefore);

  SkinManagers.ApplyHSV(30, 200, 200);
  std::vector<uint8_t> first = PartPixels(menu);
  EXPECT_NE(first, menuBefore);
  // If recolouring built on the previous output, this second identical call would shift the pixels
  // again.
  SkinManagers.ApplyHSV(30, 200, 200);
  EXPECT_EQ(PartPixels(menu), first) << "recolouring must start from the resource pixels";
}

// A part first used after a recolouring (a rebuild that creates the outlook bar) looks like the
// parts recoloured with it.
TEST_F(SkinManagerTest, APartLoadedAfterARecolouringIsRecolouredToo) {
  // SkinManagers persists across tests, so this only holds while no earlier test has loaded
  // OutLookbar.
  ASSERT_EQ(SkinManagers.FindPart("OutLookbar"), nullptr)
      << "the test needs a part nobody used yet";
  SkinManagers.ApplyHSV(30, 200, 200);
  TLtControlSkinManager* late = SkinManagers.GetPart("OutLookbar", nullptr);
  ASSERT_NE(late, nullptr);
  const std::vector<uint8_t> loaded = PartPixels(late);
  SkinManagers.ApplyHSV(30, 200, 200);  // recolours every part from its resource again
  // Equal pixels show the late part was recoloured on load with the HSV already in force.
  EXPECT_EQ(loaded, PartPixels(late));
}

TEST_F(SkinManagerTest, HuesAreClampedNotRotated) {
  TLtControlSkinManager* form = SkinManagers.GetPart("SkinForm", nullptr);
  TColor reference = form->GetPixel(8, 5);
  EXPECT_EQ(HueOf(reference), 192);
  // Hues 0 and 359 are the two ends of the range; the pixel hue matches each request exactly, with
  // no wrap-around.
  SkinManagers.ApplyHSV(0, 180, 241);
  EXPECT_EQ(HueOf(form->GetPixel(8, 5)), 0);
  SkinManagers.ApplyHSV(359, 180, 241);
  EXPECT_EQ(HueOf(form->GetPixel(8, 5)), 359);
  // The cache follows the recolouring, and survives until the next one.
  TColor client = SkinManagers.GetClientColor();
  // The client colour is the pixel at x = 2, y = TitleHeight + 17; with the shipped TitleHeight of
  // 31 that is row 48.
  EXPECT_EQ(client, form->GetPixel(2, SkinManagers.Config().GetTitleHeight() + 17));
  // Drawing straight into the bitmap bypasses the manager, so the cached colour must not change.
  form->Bitmap().SetPixel(2, SkinManagers.Config().GetTitleHeight() + 17, clBlack);
  EXPECT_EQ(SkinManagers.GetClientColor(), client);
}

TEST_F(SkinManagerTest, NotifiesVisibleControlsOnceAndSkipsTheRest) {
  TForm form(nullptr);
  TCountingGraphic shown(&form), hidden(&form);
  shown.SetParent(&form);
  hidden.SetParent(&form);
  hidden.SetVisible(false);
  TCountingWindowed withHandle(&form), withoutHandle(&form);
  withHandle.SetParent(&form);
  // Only this control gets a window; withoutHandle stays windowless so the test can check that
  // notifying does not create one.
  withHandle.HandleNeeded();
  SkinManagers.GetPart("Edit", &shown);
  SkinManagers.GetPart("Edit", &hidden);
  SkinManagers.GetPart("Edit", &withHandle);
  SkinManagers.GetPart("Edit", &withoutHandle);
  // Invalidations counted while the controls were set up are discarded, so only those caused by
  // ApplyHSV remain.
  shown.Invalidations = hidden.Invalidations = 0;

  SkinManagers.ApplyHSV(100, 120, 200);
  EXPECT_EQ(shown.Invalidations, 1) << "one notification per part, however many image changes";
  EXPECT_EQ(hidden.Invalidations, 0);
  EXPECT_EQ(withHandle.SkinChanges, 1);
  EXPECT_EQ(withoutHandle.SkinChanges, 0);
  EXPECT_FALSE(withoutHandle.HandleAllocated());

  TLtControlSkinManager* part = SkinManagers.FindPart("Edit");
  // All four controls live on the stack and are unregistered from the shared Edit part.
  for (TControl* c : std::initializer_list<TControl*>{&shown, &hidden, &withHandle, &withoutHandle})
    part->UnregisterControl(c);
}

TEST_F(SkinManagerTest, UpdatesNestAndEndInExactlyOneNotification) {
  TForm form(nullptr);
  TCountingGraphic control(&form);
  control.SetParent(&form);
  TLtControlSkinManager* part = SkinManagers.GetPart("ScrollBar", &control);
  control.Invalidations = 0;
  // Two BeginUpdate calls nest: the Changed calls are held back until the matching second
  // EndUpdate, which sends one notification.
  part->BeginUpdate();
  part->BeginUpdate();
  part->Changed();
  part->Changed();
  part->EndUpdate();
  EXPECT_EQ(control.Invalidations, 0);
  part->EndUpdate();
  EXPECT_EQ(control.Invalidations, 1);
  part->EndUpdate();  // unbalanced: ignored
  EXPECT_EQ(control.Invalidations, 1);
  part->UnregisterControl(&control);
}
