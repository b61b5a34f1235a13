/*
 * Checks lookup of resources built into the program. LtFindResource matches name and type without
 * regard to letter case and hands back a pointer into the embedded table and its size, while
 * LtLoadBitmapResource decodes such an entry into a TBitmap. LtEmbeddedResources is walked until
 * an entry with a null name. The swatch is compared byte for byte with its source file under
 * LT_SOURCE_DIR, so the source tree must be present when the tests run. A failed lookup must leave
 * every output, and the target bitmap, as it was.
 */
#include "platform/os/Resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/gfx/Graphics.h"
#include "platform/os/ResourceTable.h"

namespace {

// resources/LtTestSwatch.bmp: a 3 x 2, 24-bit file kept for these tests.
// Top row red, green, blue; bottom row white, black, RGB 71, 206, 241.
const char* const kSwatch = "LtTestSwatch";

// A file that cannot be opened yields an empty vector, which the caller's ASSERT_FALSE turns into
// a plain failure rather than a misleading byte comparison.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(Resources, FindsTheEmbeddedBytesIgnoringCase) {
  const std::vector<uint8_t> onDisk =
      FileBytes(std::string(LT_SOURCE_DIR) + "/resources/LtTestSwatch.bmp");
  ASSERT_FALSE(onDisk.empty());
  for (const char* name : {"LtTestSwatch", "LTTESTSWATCH", "lttestswatch"}) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(LtFindResource(name, RT_BITMAP, &data, &size)) << name;
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), onDisk) << name;
  }
  EXPECT_TRUE(LtFindResource(kSwatch, "#2", nullptr, nullptr));  // outputs are optional
}

TEST(Resources, MissingResourcesAnswerFalseAndTouchNothing) {
  const uint8_t marker = 0;
  struct Case {
    const char* name;
    std::string_view type;
  } cases[] = {
      {"LtTestSwatch", RT_PNG},                                     // right name, wrong type
      {"LtTestSwatch", RT_RCDATA},     {"LtTestSwatc", RT_BITMAP},  // prefix of a name
      {"LtTestSwatch.bmp", RT_BITMAP}, {"", RT_BITMAP},
      {"NoSuchResource", RT_WAVE},
  };
  for (const Case& c : cases) {
    // The outputs are preset to a known pointer and size so that, after each failed lookup, the
    // checks below show nothing was written to them.
    const uint8_t* data = &marker;
    size_t size = 12345;
    EXPECT_FALSE(LtFindResource(c.name, c.type, &data, &size)) << c.name;
    EXPECT_EQ(data, &marker);
    EXPECT_EQ(size, 12345u);
  }
}

TEST(Resources, EveryTableEntryIsFoundUnderItsOwnNameAndType) {
  int count = 0;
  for (const LtResourceEntry* e = LtEmbeddedResources(); e->name; ++e, ++count) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Upper-casing the name and lower-casing the type means each entry can only be reached through
    // the case-insensitive match.
    ASSERT_TRUE(LtFindResource(UpperCase(e->name), LowerCase(e->type), &data, &size)) << e->name;
    // Two files whose names differ only in letter case would shadow one
    // another; the lookup must land on this very entry.
    EXPECT_EQ(data, e->data) << e->name;
    EXPECT_EQ(size, e->size) << e->name;
  }
  EXPECT_GT(count, 0);
}

TEST(Resources, LoadsABitmapResource) {
  TBitmap bmp;
  ASSERT_TRUE(LtLoadBitmapResource(bmp, "lttestswatch"));
  ASSERT_EQ(bmp.Width(), 3);
  ASSERT_EQ(bmp.Height(), 2);
  EXPECT_EQ(bmp.PixelFormat(), pf24bit);
  const TColor expected[2][3] = {{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)},
                                 {RGB(255, 255, 255), RGB(0, 0, 0), RGB(71, 206, 241)}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(bmp.GetPixel(x, y), expected[y][x]) << x << "," << y;
}

TEST(Resources, AMissingBitmapLeavesTheTargetAlone) {
  TBitmap bmp(5, 4, pf32bit);
  bmp.SetPixel(1, 1, RGB(1, 2, 3));
  EXPECT_FALSE(LtLoadBitmapResource(bmp, "NoSuchBitmap"));
  EXPECT_EQ(bmp.Width(), 5);
  EXPECT_EQ(bmp.Height(), 4);
  EXPECT_EQ(bmp.PixelFormat(), pf32bit);
  EXPECT_EQ(bmp.GetPixel(1, 1), RGB(1, 2, 3));
}
