// The receiving side of XDND in the backend, driven by the tests' drag source from a thread of
// its own (its own connection): every position is answered with the sink's verdict, a drop
// fetches the uri-list wherever it stands in the offered types, a leave right behind the drop
// does not cancel it, and a refused drop hands nothing on.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/backend/x11/X11Backend.h"
#include "tests/x11/support_XSession.h"
#include "tests/x11/support_XdndSource.h"

namespace {

class TDropSink : public ILtBackendSink {
 public:
  bool Accept = true;
  std::vector<TPoint> Queries;
  std::vector<std::pair<TPoint, std::string>> Drops;

  bool DropQuery(TPoint p) override {
    Queries.push_back(p);
    return Accept;
  }
  void FilesDropped(TPoint p, const std::string& uris) override { Drops.push_back({p, uris}); }
  void PointerMoved(TPoint) override {}
  void PointerLeft() override {}
  void PointerButton(LtPointerButton, bool, TPoint) override {}
  void PointerWheel(int, TPoint) override {}
  void KeyChanged(int, bool, bool) override {}
  void TextInput(const std::string&) override {}
  void SurfaceExposed(LtSurface, const TRect&) override {}
  void SurfaceCloseRequested(LtSurface) override {}
  void SurfaceMoved(LtSurface, const TRect&) override {}
  void Activation(bool, LtSurface) override {}
  void TrayEvent(int, LtTrayEventKind, LtPointerButton, TPoint) override {}
  void SurfaceMinimized(LtSurface, bool) override {}
};

struct TDragResult {
  bool Status = false, Accepted = false, Finished = false, Succeeded = false;
  int Requests = 0;
};

class X11DndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LT_REQUIRE_XSESSION(session);
    FSession = session;
    std::string error;
    FBackend = TX11Backend::Create(session->DisplayName().c_str(), error);
    ASSERT_TRUE(FBackend) << error;
    FBackend->SetSink(&FSink);
    LtSurfaceInfo info;
    info.Bounds = Bounds(200, 150, 120, 90);
    info.Title = "drop";
    FSurface = FBackend->CreateSurface(info);
    FBackend->SetSurfaceVisible(FSurface, true, false);
    ASSERT_TRUE(WaitUntil([&] { return WindowViewable(FSession->Probe(), FSurface); }, 15000,
                          [&] { FBackend->WaitEvents(FBackend->NowMs() + 10); }));
    FAt = SettledClientRect(FSession->Probe(), FSurface,
                            [&] { FBackend->WaitEvents(FBackend->NowMs() + 10); });
  }
  void TearDown() override {
    if (FBackend && FSurface) FBackend->DestroySurface(FSurface);
  }

  // Drags and drops from another thread while the backend runs its event loop here.
  TDragResult Drag(const std::string& uris, std::vector<std::string> typesBefore,
                   bool leaveAfterDrop) {
    TDragResult r;
    std::atomic<bool> done{false};
    std::thread source([&] {
      TXdndSource s(FSession->DisplayName(), uris, std::move(typesBefore));
      r.Status = s.MoveTo({FAt.Left + 10, FAt.Top + 20}, &r.Accepted);
      if (r.Status) r.Finished = s.Drop(leaveAfterDrop, &r.Succeeded);
      r.Requests = s.Requests();
      done = true;
    });
    while (!done) FBackend->WaitEvents(FBackend->NowMs() + 20);
    source.join();
    // Whatever the source sent last (a leave behind the drop) reaches us too.
    FBackend->WaitEvents(FBackend->NowMs() + 20);
    return r;
  }

  TXSession* FSession = nullptr;
  std::unique_ptr<TX11Backend> FBackend;
  TDropSink FSink;
  LtSurface FSurface = 0;
  TRect FAt;
};

TEST_F(X11DndTest, AnAcceptedDropIsFetchedEvenBehindOtherTypesAndALeave) {
  const std::string uris = "file:///tmp/a\r\nfile:///tmp/b\r\n";
  struct {
    std::vector<std::string> Before;
    bool Leave;
  } cases[] = {{{}, false},
               {{"text/x-moz-url", "UTF8_STRING", "text/plain;charset=utf-8"}, true},
               {{"UTF8_STRING"}, true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.Before.size());
    FSink.Drops.clear();
    FSink.Queries.clear();
    TDragResult r = Drag(uris, c.Before, c.Leave);
    EXPECT_TRUE(r.Status);
    EXPECT_TRUE(r.Accepted);
    EXPECT_TRUE(r.Finished);
    EXPECT_TRUE(r.Succeeded);
    EXPECT_EQ(r.Requests, 1);
    ASSERT_EQ(FSink.Queries.size(), 1u);
    EXPECT_EQ(FSink.Queries[0], (TPoint{FAt.Left + 10, FAt.Top + 20}));
    ASSERT_EQ(FSink.Drops.size(), 1u);
    EXPECT_EQ(FSink.Drops[0].first, FSink.Queries[0]);
    EXPECT_EQ(FSink.Drops[0].second, uris);
  }
}

TEST_F(X11DndTest, ARefusedPlaceGetsNothing) {
  FSink.Accept = false;
  TDragResult r = Drag("file:///tmp/a\r\n", {}, false);
  EXPECT_TRUE(r.Status);
  EXPECT_FALSE(r.Accepted) << "the pointer shows the drop refused";
  EXPECT_TRUE(r.Finished);
  EXPECT_FALSE(r.Succeeded);
  EXPECT_EQ(r.Requests, 0);
  EXPECT_TRUE(FSink.Drops.empty());
}

}  // namespace
