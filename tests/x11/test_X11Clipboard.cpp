// The CLIPBOARD selection against a real other program (xclip), against requestors driven step by
// step through their own connection (to stop them anywhere in an incremental transfer), and
// against a clipboard manager that takes the text over when we exit.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/backend/x11/X11Clipboard.h"
#include "tests/x11/support_X11Barrier.h"
#include "tests/x11/support_XSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

namespace {

long long Ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Exactly `bytes` bytes of mixed Chinese and ASCII text, different on every line.
std::string MakeText(size_t bytes) {
  std::string s;
  for (int line = 0; s.size() < bytes; ++line)
    s += "岚途工具箱 第" + std::to_string(line) + "行 C:\\Tools\\app.exe 你好 Grüße\n";
  s.resize(bytes);
  return s;
}

// Another program asking for a selection through its own connection. It does one step at a time
// (Poll), so that a test can interleave several of them with our event loop, or stop one halfway.
class TRawRequestor {
 public:
  enum TState { Idle, Waiting, Receiving, Done, Refused };

  explicit TRawRequestor(const std::string& display) {
    FDpy = XOpenDisplay(display.c_str());
    if (!FDpy) return;
    XSetWindowAttributes a{};
    a.event_mask = PropertyChangeMask;
    FWin = XCreateWindow(FDpy, DefaultRootWindow(FDpy), -10, -10, 1, 1, 0, CopyFromParent,
                         InputOnly, CopyFromParent, CWEventMask, &a);
    FProp = AtomOf("_TEST_PASTE");
    XSync(FDpy, False);
  }
  ~TRawRequestor() {
    if (FDpy) XCloseDisplay(FDpy);
  }
  TRawRequestor(const TRawRequestor&) = delete;
  TRawRequestor& operator=(const TRawRequestor&) = delete;

  Display* Dpy() const { return FDpy; }
  Window Win() const { return FWin; }
  Atom AtomOf(const char* name) { return XInternAtom(FDpy, name, False); }

  // Asks for `target` of `selection` into `property` (default: our own, emptied first).
  void Ask(const char* target, const char* selection = "CLIPBOARD", Atom property = None) {
    State = Waiting;
    Data.clear();
    Items.clear();
    Type = None;
    Incr = false;
    Chunks = 0;
    if (property == None) {
      property = FProp;
      XDeleteProperty(FDpy, FWin, property);
    }
    FAsked = property;
    XConvertSelection(FDpy, AtomOf(selection), AtomOf(target), property, FWin, CurrentTime);
    XFlush(FDpy);
  }
  // Handles what has arrived, without waiting. An incremental answer is read up to `maxChunks`
  // pieces (-1: all); the next piece is then left unread.
  void Poll(int maxChunks = -1) {
    while (XPending(FDpy)) {
      if (State == Receiving && maxChunks >= 0 && Chunks >= maxChunks) break;
      XEvent ev;
      XNextEvent(FDpy, &ev);
      if (ev.type == SelectionNotify && ev.xselection.requestor == FWin && State == Waiting) {
        if (ev.xselection.property == None) {
          State = Refused;
          continue;
        }
        std::string v;
        Read(v, Type);
        if (Type == AtomOf("INCR")) {
          Incr = true;  // reading (and so deleting) it asked for the first piece
          State = Receiving;
        } else {
          Data = v;
          State = Done;
        }
      } else if (ev.type == PropertyNotify && State == Receiving && ev.xproperty.window == FWin &&
                 ev.xproperty.atom == FAsked && ev.xproperty.state == PropertyNewValue) {
        std::string v;
        Atom t = None;
        Read(v, t);
        if (v.empty()) {
          State = Done;
        } else {
          Data += v;
          Type = t;
          ++Chunks;
        }
      } else if (ev.type == SelectionRequest) {
        Requests.push_back(ev.xselectionrequest);
      }
    }
    XFlush(FDpy);
  }
  bool Finished() const { return State == Done || State == Refused; }
  // Waits on this connection alone (for a requestor running on its own thread).
  bool WaitFinished(int timeoutMs) {
    long long end = Ms() + timeoutMs;
    for (;;) {
      Poll();
      if (Finished()) return true;
      if (Ms() >= end) return false;
      pollfd p{ConnectionNumber(FDpy), POLLIN, 0};
      poll(&p, 1, 10);
    }
  }
  // Reads a property of our window and deletes it.
  bool Read(std::string& out, Atom& type, Atom property = None) {
    Atom actual = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* p = nullptr;
    if (XGetWindowProperty(FDpy, FWin, property ? property : FAsked, 0, 0x1FFFFFFF, True,
                           AnyPropertyType, &actual, &format, &n, &after, &p) != Success)
      return false;
    type = actual;
    out.clear();
    if (p && format == 8) out.assign(reinterpret_cast<char*>(p), n);
    if (p && format == 32) {
      auto* v = reinterpret_cast<unsigned long*>(p);
      Items.assign(v, v + n);
    }
    if (p) XFree(p);
    XFlush(FDpy);
    return actual != None;
  }

  TState State = Idle;
  std::string Data;
  std::vector<unsigned long> Items;  // the values of a 32-bit answer
  Atom Type = None;
  bool Incr = false;
  int Chunks = 0;
  std::vector<XSelectionRequestEvent> Requests;  // what others asked of us meanwhile

 private:
  Display* FDpy = nullptr;
  Window FWin = 0;
  Atom FProp = None, FAsked = None;
};

// A clipboard manager on its own thread and connection. On SAVE_TARGETS it asks for the text
// itself, takes the clipboard over, and confirms (or, when told to stay silent, never answers).
class TFakeManager {
 public:
  TFakeManager(const std::string& display, bool silent) {
    FThread = std::thread([this, display, silent] { Run(display, silent); });
    std::unique_lock<std::mutex> lock(FMutex);
    FChanged.wait_for(lock, std::chrono::seconds(5), [this] { return FStarted; });
  }
  ~TFakeManager() {
    FStop = true;
    FThread.join();
  }
  bool Ready() {
    std::lock_guard<std::mutex> lock(FMutex);
    return FReady;
  }
  // Waits for the manager to be done with a SAVE_TARGETS request.
  bool WaitSaved(int timeoutMs) {
    std::unique_lock<std::mutex> lock(FMutex);
    return FChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return FSaved; });
  }

  // Valid once WaitSaved returned true.
  std::string Text;
  bool Incr = false;
  Window Win = 0, ClipboardOwner = 0;

 private:
  // Sets a flag the test thread waits for, and wakes it.
  void Announce(bool& flag) {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      flag = true;
    }
    FChanged.notify_all();
  }
  void Run(const std::string& display, bool silent) {
    TRawRequestor m(display);
    if (!m.Dpy()) {
      Announce(FStarted);
      return;
    }
    Display* dpy = m.Dpy();
    Win = m.Win();
    Atom manager = m.AtomOf("CLIPBOARD_MANAGER"), save = m.AtomOf("SAVE_TARGETS");
    XSetSelectionOwner(dpy, manager, Win, CurrentTime);
    XSync(dpy, False);
    if (XGetSelectionOwner(dpy, manager) == Win) Announce(FReady);
    Announce(FStarted);
    while (!FStop) {
      m.Poll();
      if (m.Requests.empty()) {
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, 10);
        continue;
      }
      XSelectionRequestEvent r = m.Requests.front();
      m.Requests.erase(m.Requests.begin());
      if (r.selection != manager || r.target != save || silent) continue;
      m.Ask("UTF8_STRING");
      bool got = m.WaitFinished(10000) && m.State == TRawRequestor::Done;
      if (got) {
        Text = m.Data;
        Incr = m.Incr;
        XSetSelectionOwner(dpy, m.AtomOf("CLIPBOARD"), Win, CurrentTime);
      }
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = r.requestor;
      reply.xselection.selection = r.selection;
      reply.xselection.target = r.target;
      reply.xselection.property = got ? r.property : None;
      reply.xselection.time = r.time;
      XSendEvent(dpy, r.requestor, False, NoEventMask, &reply);
      ClipboardOwner = XGetSelectionOwner(dpy, m.AtomOf("CLIPBOARD"));
      XSync(dpy, False);
      Announce(FSaved);
    }
  }

  std::thread FThread;
  std::atomic<bool> FStop{false};
  std::mutex FMutex;
  std::condition_variable FChanged;
  bool FStarted = false, FReady = false, FSaved = false;  // guarded by FMutex
};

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
  // A clipboard that sends everything above `chunk` bytes incrementally.
  void UseChunk(size_t chunk) {
    FClipboard.reset();
    FClipboard = std::make_unique<TX11Clipboard>(*FDisplay, chunk);
    ASSERT_EQ(FClipboard->ChunkBytes(), chunk);
  }
  // Runs the requestors (each reading at most maxChunks pieces, -1: all) and our event loop
  // until every one of them is finished or has read its pieces.
  bool Drive(const std::vector<TRawRequestor*>& rs, int maxChunks = -1, int timeoutMs = 20000) {
    return WaitUntil(
        [&] {
          bool all = true;
          for (auto* r : rs) {
            r->Poll(maxChunks);
            bool stopped =
                maxChunks >= 0 && r->State == TRawRequestor::Receiving && r->Chunks >= maxChunks;
            all = all && (r->Finished() || stopped);
          }
          return all;
        },
        timeoutMs, [this] { Pump(); });
  }
  // What another program pastes.
  std::string Paste(const char* target = "UTF8_STRING") {
    std::string out;
    int rc = RunToolPumping(
        {"xclip", "-o", "-selection", "clipboard", "-t", target}, [this] { Pump(); }, &out, 20000);
    EXPECT_EQ(rc, 0) << target;
    return out;
  }
  // Another program copies (xclip stays in the background until it loses the selection).
  // Copies with xclip and waits until its copy owns the clipboard. xclip leaves a process of its
  // own behind to hold the text, which may take the selection only after the tool returned: an
  // owner that merely is not us could still be the previous copy.
  void CopyElsewhere(const std::string& text) {
    const XWin before = SelectionOwner(FSession->Probe(), "CLIPBOARD");
    ASSERT_EQ(RunTool({"xclip", "-i", "-selection", "clipboard"}, nullptr, 5000, &text), 0);
    ASSERT_TRUE(WaitUntil([&] {
      const XWin now = SelectionOwner(FSession->Probe(), "CLIPBOARD");
      return now != before && now != FClipboard->WindowId() && now != 0;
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
    ASSERT_TRUE(TX11Barrier(*FDisplay).Pass([this] { Pump(); })) << "we heard that we lost it";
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

TEST_F(X11ClipboardTest, AnswersAboveOneChunkGoOutIncrementallyAndArriveWhole) {
  constexpr size_t kChunk = 4096;
  UseChunk(kChunk);
  struct {
    const char* Name;
    size_t Bytes;
    const char* Target;
  } cases[] = {{"empty", 0, "UTF8_STRING"},
               {"one byte below a chunk", kChunk - 1, "UTF8_STRING"},
               {"exactly one chunk", kChunk, "UTF8_STRING"},
               {"one byte above", kChunk + 1, "UTF8_STRING"},
               {"many chunks and a partial one", 100 * 1024 + 7, "UTF8_STRING"},
               {"many chunks, exact multiple", 25 * kChunk, "TEXT"},
               {"Latin-1 for old programs", 100 * 1024, "STRING"}};
  TRawRequestor r(FSession->DisplayName());
  ASSERT_TRUE(r.Dpy());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string text = MakeText(c.Bytes);
    const std::string expected = std::string(c.Target) == "STRING" ? X11Utf8ToLatin1(text) : text;
    ASSERT_TRUE(FClipboard->SetText(text));
    r.Ask(c.Target);
    ASSERT_TRUE(Drive({&r}));
    ASSERT_EQ(r.State, TRawRequestor::Done);
    EXPECT_EQ(r.Incr, expected.size() > kChunk);
    if (r.Incr) {
      EXPECT_EQ(r.Chunks, static_cast<int>((expected.size() + kChunk - 1) / kChunk));
    }
    EXPECT_EQ(r.Type, r.AtomOf(std::string(c.Target) == "STRING" ? "STRING" : "UTF8_STRING"));
    EXPECT_EQ(r.Data.size(), expected.size());
    EXPECT_TRUE(r.Data == expected);
    EXPECT_EQ(FClipboard->PendingTransfers(), 0u);
  }
  // A real program follows the same protocol.
  const std::string text = MakeText(100 * 1024 + 7);
  ASSERT_TRUE(FClipboard->SetText(text));
  std::string pasted = Paste("UTF8_STRING");
  EXPECT_EQ(pasted.size(), text.size());
  EXPECT_TRUE(pasted == text);
}

TEST_F(X11ClipboardTest, SeveralMegabytesReachAnotherProgramByteExact) {
  const std::string text = MakeText(5 * 1024 * 1024 + 3);
  // The default piece stays well below what one request may carry, so this must go in pieces.
  ASSERT_LT(FClipboard->ChunkBytes(), text.size());
  ASSERT_GT(FClipboard->ChunkBytes(), 0u);
  ASSERT_TRUE(FClipboard->SetText(text));
  TRawRequestor r(FSession->DisplayName());
  ASSERT_TRUE(r.Dpy());
  r.Ask("UTF8_STRING");
  ASSERT_TRUE(Drive({&r}));
  EXPECT_TRUE(r.Incr);
  EXPECT_TRUE(r.Data == text);
  std::string pasted = Paste("UTF8_STRING");
  EXPECT_EQ(pasted.size(), text.size());
  EXPECT_TRUE(pasted == text);
}

TEST_F(X11ClipboardTest, TransfersToSeveralRequestorsRunAtOnceAndKeepTheirText) {
  UseChunk(4096);
  const std::string text = MakeText(64 * 1024 + 100);
  ASSERT_TRUE(FClipboard->SetText(text));
  std::vector<std::unique_ptr<TRawRequestor>> owners;
  std::vector<TRawRequestor*> rs;
  for (int i = 0; i < 3; ++i) {
    owners.push_back(std::make_unique<TRawRequestor>(FSession->DisplayName()));
    ASSERT_TRUE(owners.back()->Dpy());
    rs.push_back(owners.back().get());
  }
  for (auto* r : rs) r->Ask("UTF8_STRING");
  ASSERT_TRUE(Drive(rs, 2));
  EXPECT_EQ(FClipboard->PendingTransfers(), 3u);
  // Copying something new meanwhile does not change what the running transfers deliver.
  ASSERT_TRUE(FClipboard->SetText("new text"));
  ASSERT_TRUE(Drive(rs));
  for (auto* r : rs) {
    EXPECT_TRUE(r->Incr);
    EXPECT_EQ(r->Data.size(), text.size());
    EXPECT_TRUE(r->Data == text);
  }
  EXPECT_EQ(FClipboard->PendingTransfers(), 0u);
  EXPECT_EQ(Paste("UTF8_STRING"), "new text");
}

TEST_F(X11ClipboardTest, ARequestorThatVanishesOrStopsReadingDoesNotBlockTheNextPaste) {
  UseChunk(4096);
  const std::string text = MakeText(100 * 1024);
  ASSERT_TRUE(FClipboard->SetText(text));
  enum TEnd { DestroyedAtOnce, DestroyedWhileAPieceWaits, StopsReading };
  struct {
    const char* Name;
    TEnd End;
  } cases[] = {// Our next piece then finds no window.
               {"window destroyed right after taking a piece", DestroyedAtOnce},
               // Only the window's destruction can tell us.
               {"window destroyed while our next piece waits", DestroyedWhileAPieceWaits},
               // It keeps its window but never takes the next piece.
               {"stops reading", StopsReading}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FClipboard->SetTransferTimeout(c.End == StopsReading ? 300 : 60000);
    TRawRequestor r(FSession->DisplayName());
    ASSERT_TRUE(r.Dpy());
    Atom prop = r.AtomOf("_TEST_PASTE");
    r.Ask("UTF8_STRING");
    ASSERT_TRUE(Drive({&r}, 1));
    ASSERT_EQ(r.State, TRawRequestor::Receiving);
    EXPECT_EQ(FClipboard->PendingTransfers(), 1u);
    if (c.End == DestroyedWhileAPieceWaits) {
      ASSERT_TRUE(WaitUntil(
          [&] {
            Atom type = None;
            int format = 0;
            unsigned long n = 0, after = 0;
            unsigned char* p = nullptr;
            XGetWindowProperty(r.Dpy(), r.Win(), prop, 0, 0, False, AnyPropertyType, &type, &format,
                               &n, &after, &p);
            if (p) XFree(p);
            return type != None;
          },
          5000, [this] { Pump(); }));
    }
    if (c.End == StopsReading) {
      // Dropped once its time is up, as later events arrive: time itself must pass here.
      WaitUntil([] { return false; }, 400, [this] { Pump(); });
    } else {
      XDestroyWindow(r.Dpy(), r.Win());
      XSync(r.Dpy(), False);
      EXPECT_TRUE(
          WaitUntil([&] { return FClipboard->PendingTransfers() == 0; }, 5000, [this] { Pump(); }));
    }
    std::string pasted = Paste("UTF8_STRING");
    EXPECT_EQ(pasted.size(), text.size());
    EXPECT_TRUE(pasted == text);
    EXPECT_EQ(FClipboard->PendingTransfers(), 0u);
  }
}

TEST_F(X11ClipboardTest, AskingAgainInTheMiddleOfATransferStartsOver) {
  UseChunk(4096);
  const std::string big = MakeText(50 * 1024);
  struct {
    const char* Name;
    std::string Second;
  } cases[] = {{"the same large text again", big}, {"a short text this time", "short 短"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRawRequestor r(FSession->DisplayName());
    ASSERT_TRUE(r.Dpy());
    ASSERT_TRUE(FClipboard->SetText(big));
    r.Ask("UTF8_STRING");
    ASSERT_TRUE(Drive({&r}, 2));
    ASSERT_TRUE(FClipboard->SetText(c.Second));
    r.Ask("UTF8_STRING");  // into the same property of the same window
    ASSERT_TRUE(Drive({&r}));
    ASSERT_EQ(r.State, TRawRequestor::Done);
    EXPECT_EQ(r.Data.size(), c.Second.size());
    EXPECT_TRUE(r.Data == c.Second);
    // The abandoned transfer is gone rather than still waiting to write into that property.
    EXPECT_EQ(FClipboard->PendingTransfers(), 0u);
  }
}

TEST_F(X11ClipboardTest, MultipleConvertsEachPairAndMarksTheOnesItCannot) {
  const std::string text = "岚途 Grüße";
  ASSERT_TRUE(FClipboard->SetText(text));
  TRawRequestor r(FSession->DisplayName());
  ASSERT_TRUE(r.Dpy());
  Atom p1 = r.AtomOf("_TEST_P1"), p2 = r.AtomOf("_TEST_P2"), p3 = r.AtomOf("_TEST_P3");
  Atom list = r.AtomOf("_TEST_MULTI");
  Atom pairs[] = {r.AtomOf("UTF8_STRING"),          p1, r.AtomOf("STRING"), p2,
                  r.AtomOf("_TEST_NO_SUCH_TARGET"), p3};
  XChangeProperty(r.Dpy(), r.Win(), list, r.AtomOf("ATOM_PAIR"), 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(pairs), 6);
  r.Ask("MULTIPLE", "CLIPBOARD", list);
  ASSERT_TRUE(Drive({&r}));
  ASSERT_EQ(r.State, TRawRequestor::Done);
  ASSERT_EQ(r.Items.size(), 6u);
  EXPECT_EQ(r.Items[1], p1);
  EXPECT_EQ(r.Items[3], p2);
  EXPECT_EQ(r.Items[5], 0u) << "a target we cannot convert has its property replaced by None";
  std::string v;
  Atom type = None;
  ASSERT_TRUE(r.Read(v, type, p1));
  EXPECT_EQ(v, text);
  ASSERT_TRUE(r.Read(v, type, p2));
  EXPECT_EQ(v,
            "?? Gr\xFC\xDF"
            "e");
  // Without a property there is no list to convert: refused.
  r.Ask("MULTIPLE", "CLIPBOARD", None);
  ASSERT_TRUE(Drive({&r}));
  EXPECT_EQ(r.State, TRawRequestor::Refused);
}

TEST_F(X11ClipboardTest, AClipboardManagerKeepsTheTextWhenWeGo) {
  struct {
    const char* Name;
    size_t Bytes;
    bool ByDestructor;
  } cases[] = {{"closing the program", 20000, true},
               // Above one piece the manager receives it incrementally while we wait.
               {"a large text", 200 * 1024 + 5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    UseChunk(4096);
    TFakeManager manager(FSession->DisplayName(), false);
    ASSERT_TRUE(manager.Ready());
    const std::string text = MakeText(c.Bytes);
    ASSERT_TRUE(FClipboard->SetText(text));
    if (c.ByDestructor) {
      FClipboard.reset();
    } else {
      long long start = Ms();
      FClipboard->HandOver(20000);
      // It ended on the manager's answer, not by running out of time.
      EXPECT_LT(Ms() - start, 10000);
      EXPECT_FALSE(FClipboard->Owned()) << "the manager took the clipboard over";
    }
    ASSERT_TRUE(manager.WaitSaved(5000));
    EXPECT_EQ(manager.Text.size(), text.size());
    EXPECT_TRUE(manager.Text == text);
    EXPECT_EQ(manager.Incr, text.size() > 4096);
    EXPECT_EQ(manager.ClipboardOwner, manager.Win);
    if (!FClipboard) FClipboard = std::make_unique<TX11Clipboard>(*FDisplay);
  }
}

TEST_F(X11ClipboardTest, WithoutAnAnsweringManagerClosingWaitsAtMostTheBound) {
  // (A manager of an earlier test is gone once the server has seen its connection close.)
  ASSERT_TRUE(
      WaitUntil([&] { return SelectionOwner(FSession->Probe(), "CLIPBOARD_MANAGER") == 0; }, 5000));
  ASSERT_TRUE(FClipboard->SetText("kept only while we run"));
  // No manager: nothing to wait for.
  long long start = Ms();
  FClipboard->HandOver(5000);
  EXPECT_LT(Ms() - start, 2000);
  EXPECT_TRUE(FClipboard->Owned());
  {
    // A manager that never answers costs the bound, and the clipboard keeps working after it.
    TFakeManager silent(FSession->DisplayName(), true);
    ASSERT_TRUE(silent.Ready());
    start = Ms();
    FClipboard->HandOver(300);
    long long ms = Ms() - start;
    EXPECT_GE(ms, 250);
    EXPECT_LT(ms, 3000);
    EXPECT_TRUE(FClipboard->Owned());
    EXPECT_EQ(Paste("UTF8_STRING"), "kept only while we run");
  }
  // The destructor with no manager returns at once as well.
  start = Ms();
  FClipboard.reset();
  EXPECT_LT(Ms() - start, 2000);
}

}  // namespace
