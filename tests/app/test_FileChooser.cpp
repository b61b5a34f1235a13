/*
 * Tests the file chooser: the natural order of names, the reading of a folder into entries, and
 * the modal dialog as driven by the headless test driver. The fixture fills a temporary folder
 * with files, folders, hidden entries and a symbolic link to a folder, and shows an owner form.
 * Choose opens a TFileChooser on it and queues each step for one wait of the dialog's modal loop.
 * Steps act through real keys and clicks, and Choose returns the picked file name on OK or an
 * empty string otherwise.
 */
#include "app/FileChooser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "SettingsTestUtil.h"
#include "controls/LtEdits.h"
#include "controls/LtLessScrollBar.h"
#include "controls/LtWindowLessControl.h"
#include "platform/backend/headless/TestDriver.h"
#include "tests/support/TempFiles.h"
#include "views/LtListView.h"

namespace {

// Joins entries as "a,b/,c", with a slash after each folder, so that one string comparison checks
// both the order and the kind of every entry.
std::string Names(const std::vector<TFolderEntry>& Entries) {
  std::string s;
  for (const TFolderEntry& e : Entries)
    s += (s.empty() ? "" : ",") + e.Name + (e.Folder ? "/" : "");
  return s;
}

// Each pair must compare less one way and not the other. Digit runs count as whole numbers, so
// "x19" < "x1000" because 19 < 1000, and "a0012" < "a013" because 12 < 13.
TEST(NaturalOrder, CasesTable) {
  const std::vector<std::pair<std::string, std::string>> less = {
      {"file2", "file10"},
      {"a", "B"},
      {"B", "c"},
      {"x9y", "x10y"},
      {"007", "8"},
      {"img1.png", "img01a"},
      {"abc", "abcd"},
      {"Zeta", "zeta"},  // ties: byte order
      {"中", "文"},
      // Names sharing a start that ends inside a digit run: the whole run still counts.
      {"x19", "x1000"},
      {"x150", "x1020"},
      {"file 12.txt", "file 123.txt"},
      {"a0012", "a013"},
      {"x12a", "x123"},
      {"v2 beta", "v10 alpha"},
      {"ab01", "ab1"},
  };
  for (const auto& [a, b] : less) {
    SCOPED_TRACE(a + " < " + b);
    EXPECT_TRUE(NaturalLess(a, b));
    EXPECT_FALSE(NaturalLess(b, a));
  }
  // An equal name is not less than itself, so the order is strict.
  EXPECT_FALSE(NaturalLess("same", "same"));
}

class FileChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // "sub10" and "Sub2" differ in case and in number, so their listing checks the case-blind
    // natural order of folders (2 before 10). The dotted entries must not be listed.
    for (const char* d : {"sub10", "Sub2", ".hidden-dir"})
      std::filesystem::create_directory(Dir / d);
    for (const char* f : {"b.txt", "A.sh", "file10", "file9", ".hidden"})
      WriteWholeFile(Dir / f, "x");
    WriteWholeFile(Dir / "Sub2/inner.bin", "x");
    // The link to a folder is listed with the folders ("link-to-dir/"), not with the files.
    std::filesystem::create_directory_symlink(Dir / "sub10", Dir / "link-to-dir");
    Owner.SetBounds(300, 200, 470, 412);
    Owner.Show();
    Driver.Pump();
  }
  // Runs the chooser from Current; Steps run one per wait of its modal loop.
  std::string Choose(const std::string& Current,
                     std::vector<std::function<void(TFileChooser&)>> Steps) {
    // dlg is captured by reference and stays alive until ShowModal returns. Each step is copied
    // into its queued callback.
    TFileChooser dlg(&Owner, Current);
    for (auto& s : Steps) Driver.WhenWaiting([&dlg, s] { s(dlg); });
    // Only mrOk yields a name, so a dialog closed with Esc gives "".
    return dlg.ShowModal() == mrOk ? dlg.FileName() : std::string();
  }
  void DoubleClickRow(TFileChooser& C, int Index) {
    // ItemRect is in list coordinates, and DoubleClick takes a screen point, so the row centre is
    // converted first.
    TRect r = C.List()->ItemRect(Index);
    TPoint p = Driver.ScreenPoint(C.List(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    Driver.DoubleClick(p.X, p.Y);
  }

  TLtTestDriver Driver;
  TTempDir Dir;
  TForm Owner{nullptr};
};

TEST_F(FileChooserTest, FoldersFirstNaturalOrderHiddenLeftOut) {
  // error starts non-empty to show that a successful read clears it.
  std::string error = "stale";
  EXPECT_EQ(Names(ReadFolder(Dir.Path(), &error)),
            "link-to-dir/,Sub2/,sub10/,A.sh,b.txt,file9,file10");
  EXPECT_EQ(error, "");
}

TEST_F(FileChooserTest, UnreadableFoldersGiveNoEntriesAndAReason) {
  // Both a missing path and a regular file fail the same way: no entries and a non-empty reason.
  for (const std::string& bad : {Dir / "missing", Dir / "b.txt"}) {
    SCOPED_TRACE(bad);
    std::string error;
    EXPECT_TRUE(ReadFolder(bad, &error).empty());
    EXPECT_FALSE(error.empty());
  }
  // In the dialog: an empty list and the reason on the message line, no box; Esc still leaves.
  std::string message;
  int rows = -1;
  EXPECT_EQ(Choose(Dir / "b.txt", {[&](TFileChooser& c) {
                     c.OpenFolder(Dir / "missing");
                     message = c.MessageLine()->Caption();
                     rows = c.List()->ListItems()->Count();
                     // The chooser itself is still the visible form after the failed open.
                     EXPECT_EQ(VisibleForm<TFileChooser>(), &c);
                     Driver.Key(VK_ESCAPE);
                   }}),
            "");
  EXPECT_EQ(rows, 0);
  EXPECT_NE(message.find("无法打开文件夹"), std::string::npos) << message;
}

TEST_F(FileChooserTest, StartsInTheFolderOfTheCurrentPathElseHome) {
  std::string folder;
  auto leave = [&](TFileChooser& c) {
    folder = c.Folder();
    Driver.Key(VK_ESCAPE);
  };
  // From a file, the dialog starts in its folder, and Folder keeps the trailing slash there. A
  // path whose folder is missing, and an empty path, both fall back to $HOME.
  Choose(Dir / "Sub2/inner.bin", {leave});
  EXPECT_EQ(folder, Dir / "Sub2/");
  Choose("/no/such/folder/tool", {leave});
  EXPECT_EQ(folder, std::getenv("HOME"));
  Choose("", {leave});
  EXPECT_EQ(folder, std::getenv("HOME"));
}

TEST_F(FileChooserTest, DoubleClickEntersFoldersAndPicksFiles) {
  std::vector<std::string> folders;
  // The rows are link-to-dir, Sub2, sub10, A.sh, b.txt, file9, file10, so row 1 is Sub2 and row 4
  // is b.txt. The parent button leads from Sub2 back to Dir.
  const std::string picked =
      Choose(Dir / "A.sh", {
                               [&](TFileChooser& c) { DoubleClickRow(c, 1); },  // Sub2
                               [&](TFileChooser& c) {
                                 folders.push_back(c.Folder());
                                 Driver.Click(c.ParentButton(), 5, 5);
                               },
                               [&](TFileChooser& c) {
                                 folders.push_back(c.Folder());
                                 DoubleClickRow(c, 4);  // b.txt
                               },
                           });
  EXPECT_EQ(picked, Dir / "b.txt");
  EXPECT_EQ(folders, (std::vector<std::string>{Dir / "Sub2", Dir.Path()}));
}

TEST_F(FileChooserTest, EnterTakesTheSelectionOrATypedPath) {
  // Enter on a selected file picks it.
  EXPECT_EQ(Choose(Dir / "A.sh", {[&](TFileChooser& c) {
                     // Row 3 is A.sh.
                     c.List()->SetItemIndex(3);
                     Driver.Key(VK_RETURN);
                   }}),
            Dir / "A.sh");
  // A typed folder is opened, a typed file is picked.
  std::string opened;
  // Pressing OK with a folder typed in opens that folder and keeps the dialog up. Pressing Enter
  // with a file typed in picks that file.
  EXPECT_EQ(Choose(Dir / "A.sh", {[&](TFileChooser& c) {
                                    c.PathEdit()->SetText(Dir / "Sub2");
                                    Driver.Click(c.OkButton(), 5, 5);
                                  },
                                  [&](TFileChooser& c) {
                                    opened = c.Folder();
                                    c.PathEdit()->SetText(Dir / "Sub2/inner.bin");
                                    Driver.Key(VK_RETURN);
                                  }}),
            Dir / "Sub2/inner.bin");
  EXPECT_EQ(opened, Dir / "Sub2");
}

TEST_F(FileChooserTest, PictureOfTheChooser) {
  std::string selected;
  // Three Down presses from the first row land on row 3, which is A.sh.
  Choose(Dir / "A.sh",
         {[&](TFileChooser&) { Driver.Key(VK_DOWN), Driver.Key(VK_DOWN), Driver.Key(VK_DOWN); },
          [&](TFileChooser& c) {
            selected = c.List()->Selected() ? c.List()->Selected()->Caption() : "";
            SaveForDocs(Driver, c.Handle(), "file-chooser.png");
            Driver.Key(VK_ESCAPE);
          }});
  EXPECT_EQ(selected, "A.sh");
}

// A folder of 20,000 files: every entry is listed and the first page draws; only the rows on
// screen look up their icons.
TEST_F(FileChooserTest, ALargeFolderIsListedWhole) {
  const std::string big = Dir / "big";
  std::filesystem::create_directory(big);
  // The names f0…f19999 have no zero padding, so only natural order puts f10 at index 10 and
  // f19999 last.
  for (int i = 0; i < 20000; ++i) WriteWholeFile(big + "/f" + std::to_string(i), "");
  std::vector<TFolderEntry> entries = ReadFolder(big);
  ASSERT_EQ(entries.size(), 20000u);
  EXPECT_EQ(entries[0].Name, "f0");
  EXPECT_EQ(entries[10].Name, "f10");
  EXPECT_EQ(entries.back().Name, "f19999");
  int rows = 0;
  Choose(big + "/f1", {[&](TFileChooser& c) {
                         rows = c.List()->ListItems()->Count();
                         Driver.Key(VK_END);
                       },
                       [&](TFileChooser& c) {
                         TLtListView* list = c.List();
                         // After End, the last page is filled: the top row is 20000 minus the rows
                         // per page.
                         EXPECT_EQ(list->TopIndex(), 20000 - list->PageCount());
                         // Opened again from the far end: the list starts over at its top, first
                         // entry selected.
                         c.OpenFolder(big);
                         EXPECT_EQ(list->TopIndex(), 0);
                         EXPECT_EQ(list->ItemIndex(), 0);
                         // The scroll bar's Max is the last index, 20000 − 1.
                         EXPECT_EQ(list->VertBar()->Max(), 19999);
                         EXPECT_EQ(list->VertBar()->Position(), 0);
                         EXPECT_EQ(list->ListItems()->GetItem(0)->Caption(), "f0");
                         EXPECT_EQ(list->ListItems()->GetItem(19999)->Caption(), "f19999");
                         Driver.Key(VK_ESCAPE);
                       }});
  EXPECT_EQ(rows, 20000);
}

}  // namespace
