/*
 * Checks the skin configuration that a default-constructed TLtSkinConfig holds: its encoding, the
 * element tree under the root, the order of each element's attributes, integer lookups with
 * fallbacks, PNG flags, part lookup below the root and case-blind attribute replacement. Every
 * test builds its own TLtSkinConfig with no arguments, so the expected numbers are the values that
 * configuration starts with. Elements are read by index through Child and Attribute, and by name
 * through FindPartNode, GetSkinValue and IsPngPart.
 */
#include "skin/LtSkinConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Collects attribute names in index order, so a comparison checks both which attributes exist and
// the order they are stored in.
std::vector<std::string> AttributeNames(const TLtSkinElement& e) {
  std::vector<std::string> names;
  for (int i = 0; i < e.AttributeCount(); ++i) names.push_back(e.Attribute(i)->Name);
  return names;
}

}  // namespace

TEST(LtSkinConfig, DocumentShape) {
  TLtSkinConfig config;
  EXPECT_EQ(config.Encoding(), "gbk");
  const TLtSkinElement& root = config.Root();
  EXPECT_EQ(root.Name(), "LtSkinConfig");
  // ASSERT rather than EXPECT because Child(1) is dereferenced below; with a wrong count the test
  // stops here instead of reading a null element.
  ASSERT_EQ(root.ChildCount(), 2);
  EXPECT_EQ(root.Child(0)->Name(), "AuthorInfo");
  EXPECT_EQ(AttributeNames(*root.Child(0)),
            (std::vector<std::string>{"Name", "Date", "Email", "QQ"}));

  const TLtSkinElement* info = root.Child(1);
  EXPECT_EQ(info->Name(), "SkinConfigInfo");
  std::vector<std::string> parts;
  for (int i = 0; i < info->ChildCount(); ++i) parts.push_back(info->Child(i)->Name());
  EXPECT_EQ(parts,
            (std::vector<std::string>{"SkinForm", "SystemButton", "Button", "Menu", "trackbarDrag",
                                      "ToolBtn", "ScrollBar", "CheckRadiobtn", "OutLookbar", "Edit",
                                      "Combobox", "TabControl"}));
  EXPECT_EQ(AttributeNames(*info->Child(0)),
            (std::vector<std::string>{"PngRes", "TitleHeight", "BottomHeight", "RSplit",
                                      "CloseWidth", "MaxWidth", "MinWidth", "SysBtnH", "TitleLeftR",
                                      "ClipRgnW", "BtnSplit"}));
  EXPECT_EQ(AttributeNames(*info->Child(2)), (std::vector<std::string>{"PngRes", "LeftRSplit"}));
  EXPECT_EQ(AttributeNames(*info->Child(3)),
            (std::vector<std::string>{"PngRes", "HasClipRgn", "ClipRgnW", "IconW", "TopBottomH",
                                      "CheckRectL", "CheckRectT", "SplitL"}));
  // Indexes 1 and 4 to 11 are the parts that carry only PngRes; streaming parts[i] names the
  // failing part, e.g. index 6 reports "ScrollBar".
  for (int i : {1, 4, 5, 6, 7, 8, 9, 10, 11})
    EXPECT_EQ(AttributeNames(*info->Child(i)), (std::vector<std::string>{"PngRes"})) << parts[i];

  // Out-of-range indexes answer nothing rather than fail.
  EXPECT_EQ(root.Child(2), nullptr);
  EXPECT_EQ(root.Child(-1), nullptr);
  EXPECT_EQ(root.Attribute(0), nullptr);
}

// Each case gives a part, a key and a fallback; the expected value equals the fallback only where
// the part or key is absent or the stored text is not an integer.
TEST(LtSkinConfig, ValuesWinOverFallbacks) {
  TLtSkinConfig config;
  struct Case {
    const char* part;
    const char* key;
    int fallback;
    int expected;
  } cases[] = {
      {"SkinForm", "TitleHeight", 0, 31},
      {"SkinForm", "BottomHeight", 0, 7},
      {"SkinForm", "RSplit", 0, 6},
      {"SkinForm", "CloseWidth", 0, 42},
      {"SkinForm", "MaxWidth", 0, 26},
      {"SkinForm", "MinWidth", 0, 25},
      {"SkinForm", "SysBtnH", 0, 18},
      {"SkinForm", "TitleLeftR", 0, 8},
      {"SkinForm", "ClipRgnW", 0, 3},
      {"SkinForm", "BtnSplit", 5, 0},  // present with 0: the fallback is not used
      {"Button", "LeftRSplit", 0, 6},
      {"Menu", "ClipRgnW", 0, 3},
      {"Menu", "IconW", 0, 29},
      {"Menu", "TopBottomH", 0, 3},
      {"Menu", "CheckRectL", 8, 14},
      {"Menu", "CheckRectT", 0, 18},
      {"Menu", "SplitL", 0, 5},
      {"skinform", "titleheight", 0, 31},  // names are case-blind
      {"MENU", "checkrectl", 8, 14},
      {"Statusbar", "TitleHeight", 99, 99},  // unknown part
      {"SkinForm", "NoSuchKey", 77, 77},     // unknown key
      {"Menu", "PngRes", 42, 42},            // "True" is not a number
      {"AuthorInfo", "Name", -3, -3},        // a text attribute
      {"", "TitleHeight", 12, 12},
  };
  // Part and key are streamed so a failure names the row that broke.
  for (const Case& c : cases)
    EXPECT_EQ(config.GetSkinValue(c.part, c.key, c.fallback), c.expected) << c.part << "/" << c.key;
}

TEST(LtSkinConfig, PngFlags) {
  TLtSkinConfig config;
  // The mixed-case spellings at the end show that the flag lookup matches part names case-blind.
  for (const char* png :
       {"SystemButton", "Menu", "trackbarDrag", "ToolBtn", "ScrollBar", "CheckRadiobtn",
        "OutLookbar", "Edit", "Combobox", "TabControl", "systembutton", "TRACKBARDRAG"})
    EXPECT_TRUE(config.IsPngPart(png)) << png;
  // Bitmap parts, unknown parts, and an element without the flag at all.
  for (const char* notPng :
       {"SkinForm", "Button", "Statusbar", "AuthorInfo", "SkinConfigInfo", "LtSkinConfig", ""})
    EXPECT_FALSE(config.IsPngPart(notPng)) << notPng;
}

TEST(LtSkinConfig, LookupIsDepthFirstBelowTheRoot) {
  TLtSkinConfig config;
  // Lookup begins at the root's children, so asking for the root's own name finds nothing.
  EXPECT_EQ(config.FindPartNode("LtSkinConfig"), nullptr);  // the root is not a candidate
  const TLtSkinElement* author = config.FindPartNode("authorinfo");
  ASSERT_NE(author, nullptr);
  EXPECT_EQ(author->Name(), "AuthorInfo");
  EXPECT_EQ(config.FindPartNode("SkinConfigInfo"), config.Root().Child(1));
  // Pointer equality at depth two shows FindPartNode returns the node inside the tree, not a copy.
  EXPECT_EQ(config.FindPartNode("tabcontrol"), config.Root().Child(1)->Child(11));
}

TEST(LtSkinConfig, ElementAttributesAreCaseBlindAndReplaceable) {
  TLtSkinElement e("Part");
  e.SetAttribute("PngRes", "False");
  e.SetAttribute("pngres", "Yes");  // same attribute, new value, original spelling kept
  // A count of 1 shows the second SetAttribute replaced the first instead of appending.
  ASSERT_EQ(e.AttributeCount(), 1);
  EXPECT_EQ(e.Attribute(0)->Name, "PngRes");
  ASSERT_NE(e.FindAttribute("PNGRES"), nullptr);
  EXPECT_EQ(*e.FindAttribute("PNGRES"), "Yes");
  EXPECT_EQ(e.FindAttribute("Other"), nullptr);
}

// These getters return the same SkinForm values that GetSkinValue gives in the cases above, e.g.
// 31 for TitleHeight.
TEST(LtSkinConfig, NamedGetters) {
  TLtSkinConfig config;
  EXPECT_EQ(config.GetTitleHeight(), 31);
  EXPECT_EQ(config.GetBottomHeight(), 7);
  EXPECT_EQ(config.GetRSplit(), 6);
  EXPECT_EQ(config.GetCloseWidth(), 42);
  EXPECT_EQ(config.GetMaxWidth(), 26);
  EXPECT_EQ(config.GetMinWidth(), 25);
}
