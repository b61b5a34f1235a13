#include "app/StartUp.h"

#include <gtest/gtest.h>

#include <string>

#include "app/FormMain.h"
#include "platform/backend/headless/TestDriver.h"
#include "platform/base/CodePages.h"
#include "platform/ui/Forms.h"
#include "skin/LtSkinManager.h"
#include "tests/support/TempFiles.h"
#include "views/LtTreeView.h"

namespace {

const std::string kFirstFile =
    "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
    "<LtToolsConfig UseTreeStyle=\"True\" H=\"192\" S=\"180\" V=\"241\">"
    "<Pages Caption=\"常用工具\"/></LtToolsConfig>\n";

class StartUpTest : public testing::Test {
 protected:
  void SetUp() override { SkinManagers.ApplyHSV(192, 180, 241); }
  void TearDown() override {
    if (TCustomForm* form = Application->MainForm()) {
      Application->SetMainForm(nullptr);
      delete form;
    }
    SkinManagers.ApplyHSV(192, 180, 241);
  }
  TLtTestDriver Driver;
  TTempDir Dir;
  std::string File = Dir / "ToolsConfig.dat";
};

// The first start records the skin's own colour even when no window has loaded a skin part
// yet (a fresh skin here), and the file is the default one byte for byte.
TEST_F(StartUpTest, AFirstStartRecordsTheShippedColourBeforeAnyWindowExists) {
  TLtSkinManagers fresh;
  const std::string perUser = Dir / "lantu/ToolsConfig.dat";  // its folder is new too
  auto doc = LoadStartCatalogue(perUser, fresh);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Gb18030ToUtf8(ReadWholeFile(perUser)), kFirstFile);
  EXPECT_EQ(ReadColorScheme(doc->Root()), (TColorScheme{192, 180, 241}));
}

// The whole sequence: the window comes up on the document start-up created, in the colour the
// file holds, with its one group; a second start reads the same file and writes nothing.
TEST_F(StartUpTest, TheMainWindowComesUpOnTheCatalogueStartUpRead) {
  std::string error;
  TForm1* form = StartLauncher(File, error);
  ASSERT_NE(form, nullptr) << error;
  Driver.Pump();
  EXPECT_EQ(Application->MainForm(), form);
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->ColorScheme(), (TColorScheme{192, 180, 241}));
  ASSERT_NE(form->TreeView(), nullptr);
  ASSERT_EQ(form->TreeView()->Items()->Count(), 1);
  EXPECT_EQ(form->TreeView()->Items()->GetItem(0)->Text(), "常用工具");
  Application->SetMainForm(nullptr);
  delete form;

  WriteWholeFile(File,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<LtToolsConfig UseTreeStyle=\"False\" H=\"10\" S=\"200\" V=\"220\">"
                 "<Pages Caption=\"甲\"/><Pages Caption=\"乙\"/></LtToolsConfig>\n");
  const std::string before = ReadWholeFile(File);
  form = StartLauncher(File, error);
  ASSERT_NE(form, nullptr) << error;
  Driver.Pump();
  EXPECT_EQ(form->ColorScheme(), (TColorScheme{10, 200, 220}));
  EXPECT_EQ(form->TreeView(), nullptr);
  EXPECT_EQ(ReadWholeFile(File), before);
}

// A catalogue that cannot be read: no window, the reason names the file, and the file stays
// exactly as it was.
TEST_F(StartUpTest, AnUnreadableCatalogueStopsBeforeAnyWindow) {
  const std::string bad =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LtToolsConfig><Pages></LtToolsConfig>";
  WriteWholeFile(File, bad);
  std::string error;
  EXPECT_EQ(StartLauncher(File, error), nullptr);
  EXPECT_NE(error.find(File), std::string::npos) << error;
  EXPECT_EQ(ReadWholeFile(File), bad);
  EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(StartUpTest, TheMainWindowCannotBeBuiltWithoutTheCatalogue) {
  EXPECT_THROW(TForm1(nullptr, File, nullptr), std::invalid_argument);
}

}  // namespace
