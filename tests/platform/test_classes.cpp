/*
 * Exercises the component, list, string-list and stream classes of the base library through small
 * fixtures. Probe writes frees and removal notices into a journal vector the test owns, so a test
 * can assert the exact order of destructor runs and Notification calls; Counted does the same with
 * integer ids for objects a TStringList owns. The TList and TStringList tests move items and look
 * them up, and expect out-of-range indexes to throw EListError. The stream test round-trips bytes
 * through memory and a temporary file and checks the open and create errors.
 */
#include "platform/base/Classes.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace {

// Writes its name into a shared journal when it hears of, or suffers, a
// removal, so tests can check the order of events.
class Probe : public TComponent {
 public:
  Probe(TComponent* owner, std::string name, std::vector<std::string>* journal)
      : TComponent(owner), FJournal(journal) {
    SetName(name);
  }
  // The journal is declared before any probe in every test, so it is still alive when this
  // destructor pushes its entry.
  ~Probe() override { FJournal->push_back("free " + Name()); }
  TComponent* Watched = nullptr;

 protected:
  // Calls the base first so its own bookkeeping still runs, then logs only removals of the watched
  // component and clears Watched so it never points at freed memory.
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op == opRemove && c == Watched) {
      FJournal->push_back(Name() + " lost " + c->Name());
      Watched = nullptr;
    }
  }

 private:
  std::vector<std::string>* FJournal;
};

}  // namespace

TEST(TComponent, OwnerFreesWhatItOwnsLastFirst) {
  std::vector<std::string> journal;
  auto* owner = new Probe(nullptr, "owner", &journal);
  new Probe(owner, "a", &journal);
  new Probe(owner, "b", &journal);
  new Probe(owner, "c", &journal);
  EXPECT_EQ(owner->ComponentCount(), 3);
  // Looking up "B" finds the component named "b", so the test expects FindComponent to ignore
  // letter case.
  EXPECT_EQ(owner->FindComponent("B")->Name(), "b");
  // Probe's destructor body runs before the TComponent base destructor, so "free owner" comes
  // first and the children follow newest first: c, b, a.
  delete owner;
  // The owner's own destructor body runs first; the base then frees the rest.
  EXPECT_EQ(journal, (std::vector<std::string>{"free owner", "free c", "free b", "free a"}));
}

TEST(TComponent, FreedComponentLeavesItsOwnerAndNotifiesWatchers) {
  std::vector<std::string> journal;
  Probe owner(nullptr, "owner", &journal);
  Probe watcher(nullptr, "watcher", &journal);
  auto* child = new Probe(&owner, "child", &journal);
  watcher.Watched = child;
  // Registers watcher so that deleting child calls its Notification with opRemove; the journal
  // expects the child's destructor entry before that notice.
  child->FreeNotification(&watcher);
  delete child;
  EXPECT_EQ(owner.ComponentCount(), 0);
  EXPECT_EQ(watcher.Watched, nullptr);
  EXPECT_EQ(journal, (std::vector<std::string>{"free child", "watcher lost child"}));
}

TEST(TComponent, WatcherFreedFirstIsForgotten) {
  std::vector<std::string> journal;
  // The watcher lives in storage the test keeps, and a stranger is built there after it is
  // freed: a pointer the target still held would now lead to the stranger, who must hear nothing.
  alignas(Probe) unsigned char place[sizeof(Probe)];
  auto* target = new Probe(nullptr, "target", &journal);
  auto* watcher = new (place) Probe(nullptr, "watcher", &journal);
  watcher->Watched = target;
  target->FreeNotification(watcher);
  // Destroying the watcher in place must take it off target's list: stranger later sits at the
  // same address and watches target, yet the journal expects no "stranger lost target".
  watcher->~Probe();
  auto* stranger = new (place) Probe(nullptr, "stranger", &journal);
  stranger->Watched = target;
  delete target;
  stranger->~Probe();
  EXPECT_EQ(journal, (std::vector<std::string>{"free watcher", "free target", "free stranger"}));
}

TEST(TList, IndexErrorsRaiseListError) {
  TList list;
  int a = 1, b = 2, c = 3;
  list.Add(&a);
  list.Add(&b);
  list.Insert(0, &c);
  EXPECT_EQ(list[0], &c);
  list.Exchange(0, 2);
  EXPECT_EQ(list[2], &c);
  list.Move(2, 0);
  EXPECT_EQ(list.IndexOf(&c), 0);
  // Remove returns the index the item had; after Insert, Exchange and Move the order is c, b, a,
  // so &a was at 2.
  EXPECT_EQ(list.Remove(&a), 2);  // c, b, a
  EXPECT_THROW(list.Items(5), EListError);
  EXPECT_THROW(list.Delete(-1), EListError);
  EXPECT_THROW(list.Insert(3, &a), EListError);
}

namespace {
struct Counted : TObject {
  explicit Counted(std::vector<int>* freed, int id) : Freed(freed), Id(id) {}
  ~Counted() override { Freed->push_back(Id); }
  std::vector<int>* Freed;
  int Id;
};
}  // namespace

TEST(TStringList, OwnedObjectsAreFreedLastFirstOnClear) {
  std::vector<int> freed;
  TStringList list(true);
  for (int i = 0; i < 3; ++i) list.AddObject("item" + std::to_string(i), new Counted(&freed, i));
  // The list was built owning its objects (true), so deleting index 1 frees Counted 1 at once;
  // Clear then frees the rest from the end, 2 before 0.
  list.Delete(1);
  EXPECT_EQ(freed, std::vector<int>{1});
  list.Clear();
  EXPECT_EQ(freed, (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(list.Count(), 0);
}

TEST(TStringList, LookupsTextAndChangeEvents) {
  TStringList list;
  int changes = 0;
  list.OnChange = [&](TObject*) { ++changes; };
  list.SetText("one\r\nTwo\nthree");
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.IndexOf("two"), 1);
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf("two"), -1);
  list.Exchange(0, 2);
  EXPECT_EQ(list.Text(), "three\r\nTwo\r\none\r\n");
  // Two OnChange events in all across SetText, SetCaseSensitive and Exchange; the lookups are not
  // expected to raise any.
  EXPECT_EQ(changes, 2);
  EXPECT_THROW(list.Strings(3), EListError);
}

TEST(Streams, MemoryAndFileRoundTrip) {
  TMemoryStream m;
  m.WriteBuffer("hello", 5);
  m.SetPosition(1);
  char buf[8] = {};
  // Read returns what was left from position 1, 4 of the 5 bytes, not the 8 asked; ReadBuffer,
  // which demands the full count, throws at the end.
  EXPECT_EQ(m.Read(buf, 8), 4u);
  EXPECT_STREQ(buf, "ello");
  EXPECT_THROW(m.ReadBuffer(buf, 1), EReadError);

  std::string path = testing::TempDir() + "lt_stream_test.bin";
  m.SaveToFile(path);
  EXPECT_EQ(ReadFileText(path), "hello");
  EXPECT_THROW(ReadFileBytes(path + ".missing"), EFOpenError);
  // FAIL runs only if the constructor returns; the catch checks that the error message names the
  // path that could not be created.
  try {
    TFileStream f("/nonexistent-dir/x", fmCreate);
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_NE(e.Message().find("/nonexistent-dir/x"), std::string::npos);
  }
}
