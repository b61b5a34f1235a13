// The CLIPBOARD selection against a real other program (xclip).

#include <gtest/gtest.h>

#include <chrono>

#include "platform/backend/x11/X11Clipboard.h"
#include "tests/x11/support_XSession.h"

#include <X11/Xlib.h>

namespace {

class X11ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LT_REQUIRE_XSESSION(session);
    if (!ToolInstalled("xclip")) GTEST_SKIP() << "xclip is not installed";
    FSession = session;
    std::string error;
    FDisplay = TX11Display::Open(session->DisplayName().c_str(), error);
    ASSERT_TRUE(FDisplay) << error;
    FClipboard = std::make_unique<TX11Clipboard>(*FDisplay);
  }
  void Pump() { FDisplay->WaitAndDispatch(5); }
  // What another program pastes.
  std::string Paste(const char* target = "UTF8_STRING") {
    std::string out;
    int rc = RunToolPumping(
        {"xclip", "-o", "-selection", "clipboard", "-t", target}, [this] { Pump(); }, &out, 20000);
    EXPECT_EQ(rc, 0) << target;
    return out;
  }
  // Another program copies (xclip stays in the background until it loses the selection).
  void CopyElsewhere(const std::string& text) {
    ASSERT_EQ(RunTool({"xclip", "-i", "-selection", "clipboard"}, nullptr, 5000, &text), 0);
    ASSERT_TRUE(WaitUntil([&] {
      return SelectionOwner(FSession->Probe(), "CLIPBOARD") != FClipboard->WindowId() &&
             SelectionOwner(FSession->Probe(), "CLIPBOARD") != 0;
    }));
  }

  TXSession* FSession = nullptr;
  std::unique_ptr<TX11Display> FDisplay;
  std::unique_ptr<TX11Clipboard> FClipboard;
};

TEST_F(X11ClipboardTest, OtherProgramsPasteWhatWeCopied) {
  const std::string text = "岚途工具箱 C:\\Tools\\app.exe Grüße";
  ASSERT_TRUE(FClipboard->SetText(text));
  EXPECT_EQ(Paste("UTF8_STRING"), text);
  EXPECT_EQ(Paste("TEXT"), text);
  // Latin-1 for old programs: what it cannot hold becomes '?'.
  EXPECT_EQ(Paste("STRING"),
            "????? C:\\Tools\\app.exe Gr\xFC\xDF"
            "e");
  std::string targets = Paste("TARGETS");
  for (const char* t : {"UTF8_STRING", "STRING", "TARGETS", "TEXT"})
    EXPECT_NE(targets.find(t), std::string::npos) << targets;
  // Our own paste does not need a round trip through the server.
  std::string back;
  ASSERT_TRUE(FClipboard->GetText(back));
  EXPECT_EQ(back, text);
}

TEST_F(X11ClipboardTest, WePasteWhatOtherProgramsCopied) {
  struct {
    const char* Name;
    std::string Text;
  } cases[] = {{"chinese", "你好，岚途 / hello"},
               {"multi-line", "line 1\nline 2\n\tend"},
               // Far above the size of one request: the owner sends it in pieces (INCR).
               {"large", std::string(600 * 1024, 'x') + "岚"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    CopyElsewhere(c.Text);
    WaitUntil([&] { return false; }, 50, [this] { Pump(); });
    EXPECT_FALSE(FClipboard->Owned());
    std::string got;
    ASSERT_TRUE(FClipboard->GetText(got, 5000));
    EXPECT_EQ(got.size(), c.Text.size());
    EXPECT_TRUE(got == c.Text);
  }
}

TEST_F(X11ClipboardTest, AnOwnerThatNeverAnswersCostsABoundedWait) {
  Display* probe = FSession->Probe();
  Window silent = XCreateSimpleWindow(probe, DefaultRootWindow(probe), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(probe, ProbeAtom(probe, "CLIPBOARD"), silent, CurrentTime);
  XSync(probe, False);
  auto start = std::chrono::steady_clock::now();
  std::string got = "unchanged";
  EXPECT_FALSE(FClipboard->GetText(got, 300));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  start)
                .count();
  EXPECT_LT(ms, 2000);
  EXPECT_EQ(got, "unchanged");
  // And with nobody owning the clipboard, there is simply no text.
  XDestroyWindow(probe, silent);
  XSync(probe, False);
  EXPECT_FALSE(FClipboard->GetText(got, 300));
}

}  // namespace
