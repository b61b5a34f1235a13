// Buffers lent for one paint: reused within a burst of paints, given back a second after the
// last one, never held when small.
#include <gtest/gtest.h>

#include "platform/backend/headless/TestDriver.h"
#include "platform/ui/PaintBuffers.h"

namespace {

class PaintBuffersTest : public ::testing::Test {
 protected:
  void SetUp() override { Drain(); }
  // Draining in both SetUp and TearDown lets 1000 ms pass, so each test starts and ends with an
  // empty pool.
  void TearDown() override { Drain(); }
  // Whatever an earlier test returned is given back first.
  void Drain() { drv.Advance(1000); }
  TLtTestDriver drv;
};

TEST_F(PaintBuffersTest, ABurstReusesTheBufferWithFreshDrawingState) {
  TBitmap* first = nullptr;
  {
    TPaintBuffer b(300, 200, false);
    first = &b.Bitmap();
    EXPECT_EQ(b.Bitmap().Width(), 300);
    EXPECT_EQ(b.Bitmap().Height(), 200);
    b.Bitmap().SetPixel(5, 5, clRed);
    b.Bitmap().Canvas()->Brush()->SetColor(clLime);
    b.Bitmap().Canvas()->SetWindowOrg(40, 40);
  }
  // Idle bytes are 300 x 200 x 4 = 240000, four bytes per pixel.
  EXPECT_EQ(LtIdlePaintBufferBytes(), 300u * 200 * 4);
  {
    TPaintBuffer b(300, 200, false);
    EXPECT_EQ(&b.Bitmap(), first) << "the same size comes back from the pool";
    EXPECT_EQ(b.Bitmap().GetPixel(5, 5), clRed) << "without Clear the pixels stay";
    // A reused buffer gets a reset canvas: white brush and origin (0,0). Its pixel data is kept.
    EXPECT_EQ(b.Bitmap().Canvas()->Brush()->Color(), clWhite);
    EXPECT_EQ(b.Bitmap().Canvas()->WindowOrg(), Point(0, 0));
    EXPECT_EQ(LtIdlePaintBufferBytes(), 0u) << "a lent buffer is not idle";
  }
  {
    TPaintBuffer b(300, 200, true);
    EXPECT_EQ(&b.Bitmap(), first);
    EXPECT_EQ(b.Bitmap().GetPixel(5, 5), clBlack);
    // Clearing zeroes every byte, including the fourth byte of each pixel at offset 5*4+3.
    EXPECT_EQ(b.Bitmap().ScanLine(5)[5 * 4 + 3], 0) << "cleared to all-zero pixels";
  }
}

TEST_F(PaintBuffersTest, NestedPaintsGetTheirOwnBuffers) {
  TPaintBuffer outer(300, 200, false);
  // Both buffers are alive at once, so the inner one cannot take the outer one's bitmap.
  TPaintBuffer inner(300, 200, false);
  EXPECT_NE(&outer.Bitmap(), &inner.Bitmap());
}

TEST_F(PaintBuffersTest, GivenBackASecondAfterTheLastPaint) {
  { TPaintBuffer b(300, 200, false); }
  drv.Advance(600);
  { TPaintBuffer b(300, 200, false); }  // a paint within the second moves the give-back on
  // The second paint, at 600 ms, restarts the second: at 1200 ms the buffer is still held, and at
  // 1600 ms it is gone.
  drv.Advance(600);
  EXPECT_EQ(LtIdlePaintBufferBytes(), 300u * 200 * 4);
  drv.Advance(400);
  EXPECT_EQ(LtIdlePaintBufferBytes(), 0u);
}

TEST_F(PaintBuffersTest, SmallBuffersAreNotHeld) {
  { TPaintBuffer b(100, 100, false); }
  // 100 x 100 x 4 = 40000 bytes is not kept after use.
  EXPECT_EQ(LtIdlePaintBufferBytes(), 0u);
  // Zero and negative sizes come out as a 1 x 1 bitmap.
  TPaintBuffer degenerate(0, -3, false);
  EXPECT_EQ(degenerate.Bitmap().Width(), 1);
  EXPECT_EQ(degenerate.Bitmap().Height(), 1);
}

}  // namespace
