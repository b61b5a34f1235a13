/*
 * Implements the object model: assignment between persistent objects, an owner tree of components
 * with mutual free notification, pointer and string lists, and byte streams. Assign defers to the
 * source's AssignTo, and the base versions raise EConvertError, so a copy succeeds only when a
 * derived class handles one side. Components keep their owned children and a two-way list of
 * notification partners; destruction tells partners first, then frees children, then leaves the
 * owner. TList and TStringList sit on vectors and raise EListError on bad indices, and TStringList
 * calls OnChange after every change. Streams implement Read, Write and Seek, and the shared
 * helpers build sized, checked and chunked transfers on them.
 */
#include "platform/base/Classes.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

// --- TPersistent -----------------------------------------------------------------

void TPersistent::Assign(TPersistent* Source) {
  if (Source != nullptr) {
    Source->AssignTo(this);
    return;
  }
  // A null Source raises here, since there is no object whose AssignTo could be asked.
  throw EConvertError(std::string("Cannot assign a nil to a ") + typeid(*this).name());
}

void TPersistent::AssignTo(TPersistent* Dest) {
  // Reached when neither class handles the pair; a null Dest is reported as nil.
  throw EConvertError(std::string("Cannot assign a ") + typeid(*this).name() + " to a " +
                      (Dest ? typeid(*Dest).name() : "nil"));
}

// --- TComponent --------------------------------------------------------------------

TComponent::TComponent(TComponent* AOwner) {
  // InsertComponent sets FOwner and tells the owner's tree about the newcomer.
  if (AOwner != nullptr) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Set first so Destroying() reports true to any handler run during the teardown.
  FComponentState |= csDestroying;
  // Tell everyone who asked, then those we own, before anything is freed.
  std::vector<TComponent*> notifies;
  // Moving the list into a local copy means the RemoveFreeNotification calls made during each
  // Notification find this list empty and cannot disturb the loop.
  notifies.swap(FFreeNotifies);
  for (TComponent* c : notifies) {
    // Drop the back-reference first so it does not try to remove itself again.
    auto& theirs = c->FFreeNotifies;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    c->Notification(this, opRemove);
  }
  // Children are freed before this component leaves its owner, so the owner's tree hears about
  // them while the owner link still holds.
  DestroyComponents();
  // The owner notifies its remaining tree with opRemove and drops this from its list.
  if (FOwner != nullptr) FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int Index) const {
  // An out-of-range index gives nullptr rather than raising as TList does.
  if (Index < 0 || Index >= ComponentCount()) return nullptr;
  return FComponents[static_cast<size_t>(Index)];
}

int TComponent::ComponentIndex() const {
  if (FOwner == nullptr) return -1;
  auto& v = FOwner->FComponents;
  auto it = std::find(v.begin(), v.end(), this);
  return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

TComponent* TComponent::FindComponent(std::string_view AName) const {
  // An empty name never matches, not even an unnamed child; only direct children are searched,
  // compared with SameText.
  if (AName.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameText(c->FName, AName)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  // Already owned here is a no-op, so no second opInsert is sent.
  if (AComponent == nullptr || AComponent->FOwner == this) return;
  // A component moving from another owner is first removed there, so that owner's tree hears
  // opRemove.
  if (AComponent->FOwner != nullptr) AComponent->FOwner->RemoveComponent(AComponent);
  Insert(AComponent);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent->FOwner != this) return;
  // The notification goes out while the component is still linked to this owner.
  Notification(AComponent, opRemove);
  Remove(AComponent);
}

void TComponent::DestroyComponents() {
  // Taking from the back frees the last added first; Remove clears FOwner before delete, so the
  // child's destructor does not call RemoveComponent again.
  while (!FComponents.empty()) {
    TComponent* c = FComponents.back();
    Remove(c);
    delete c;
  }
}

void TComponent::FreeNotification(TComponent* AComponent) {
  // Null and self are ignored, and the find keeps each partner listed at most once.
  if (AComponent == nullptr || AComponent == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
    FFreeNotifies.push_back(AComponent);
  // Both directions, so whichever goes first tells the other.
  auto& theirs = AComponent->FFreeNotifies;
  if (std::find(theirs.begin(), theirs.end(), this) == theirs.end()) theirs.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  // Removes the link in both directions; a partner that was not registered leaves both lists
  // unchanged.
  if (AComponent == nullptr) return;
  FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent),
                      FFreeNotifies.end());
  auto& theirs = AComponent->FFreeNotifies;
  theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  // Owned components hear about their siblings, as the framework promises.
  if (Operation == opRemove && AComponent != nullptr) RemoveFreeNotification(AComponent);
  // Iterates over a copy because a child's Notification may add or remove components; each child
  // passes the call on to its own children, so the whole subtree hears, except the component
  // concerned.
  for (TComponent* c : std::vector<TComponent*>(FComponents))
    if (c != AComponent) c->Notification(AComponent, Operation);
}

void TComponent::Insert(TComponent* AComponent) {
  // Insert and Remove only change links; the callers send the notifications.
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
  AComponent->FOwner = nullptr;
  FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), AComponent),
                    FComponents.end());
}

// --- TList ---------------------------------------------------------------------------

void TList::Check(int Index) const {
  // Valid indices run from 0 to Count() - 1.
  if (Index < 0 || Index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

void* TList::Items(int Index) const {
  Check(Index);
  return FItems[static_cast<size_t>(Index)];
}

void TList::SetItem(int Index, void* Item) {
  Check(Index);
  FItems[static_cast<size_t>(Index)] = Item;
}

int TList::Add(void* Item) {
  FItems.push_back(Item);
  return Count() - 1;
}

void TList::Insert(int Index, void* Item) {
  // Index equal to Count() is allowed and appends.
  if (Index < 0 || Index > Count())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  FItems.insert(FItems.begin() + Index, Item);
}

void TList::Delete(int Index) {
  Check(Index);
  FItems.erase(FItems.begin() + Index);
}

int TList::Remove(void* Item) {
  int i = IndexOf(Item);
  // Only the first occurrence is removed; an absent item returns -1 and changes nothing.
  if (i >= 0) Delete(i);
  return i;
}

int TList::IndexOf(void* Item) const {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TList::Exchange(int Index1, int Index2) {
  Check(Index1);
  Check(Index2);
  std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
}

void TList::Move(int CurIndex, int NewIndex) {
  // Equal indices return before the checks, so even an invalid pair is not reported.
  if (CurIndex == NewIndex) return;
  Check(CurIndex);
  Check(NewIndex);
  void* item = FItems[static_cast<size_t>(CurIndex)];
  FItems.erase(FItems.begin() + CurIndex);
  // For example, Move(0, 2) on a, b, c erases a to leave b, c, then inserts at 2 to give b, c, a.
  FItems.insert(FItems.begin() + NewIndex, item);
}

// --- TStringList -----------------------------------------------------------------------

TStringList::~TStringList() {
  // The handler is cleared so the Clear below does not call out from a list that is being
  // destroyed.
  OnChange = nullptr;
  Clear();
}

void TStringList::Check(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

void TStringList::Changed() {
  if (OnChange) OnChange(this);
}

const std::string& TStringList::Strings(int Index) const {
  Check(Index);
  return FItems[static_cast<size_t>(Index)].S;
}

void TStringList::SetString(int Index, std::string_view S) {
  Check(Index);
  FItems[static_cast<size_t>(Index)].S = S;
  Changed();
}

TObject* TStringList::Objects(int Index) const {
  Check(Index);
  return FItems[static_cast<size_t>(Index)].O;
}

void TStringList::SetObject(int Index, TObject* AObject) {
  Check(Index);
  FItems[static_cast<size_t>(Index)].O = AObject;
  Changed();
}

int TStringList::AddObject(std::string_view S, TObject* AObject) {
  FItems.push_back({std::string(S), AObject});
  Changed();
  return Count() - 1;
}

void TStringList::InsertObject(int Index, std::string_view S, TObject* AObject) {
  if (Index < 0 || Index > Count())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  FItems.insert(FItems.begin() + Index, Item{std::string(S), AObject});
  Changed();
}

void TStringList::Delete(int Index) {
  Check(Index);
  // The pointer is taken before the erase, because the slot is gone afterwards.
  TObject* o = FItems[static_cast<size_t>(Index)].O;
  FItems.erase(FItems.begin() + Index);
  if (FOwnsObjects) delete o;
  Changed();
}

void TStringList::Clear() {
  // An empty list returns without firing OnChange.
  if (FItems.empty()) return;
  if (FOwnsObjects) {
    // Walks backwards so the last object is freed first.
    for (size_t i = FItems.size(); i-- > 0;) {
      delete FItems[i].O;
      FItems[i].O = nullptr;
    }
  }
  FItems.clear();
  Changed();
}

void TStringList::Exchange(int Index1, int Index2) {
  Check(Index1);
  Check(Index2);
  std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
  Changed();
}

void TStringList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  Check(CurIndex);
  Check(NewIndex);
  Item item = FItems[static_cast<size_t>(CurIndex)];
  FItems.erase(FItems.begin() + CurIndex);
  FItems.insert(FItems.begin() + NewIndex, item);
  Changed();
}

int TStringList::IndexOf(std::string_view S) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FCaseSensitive ? FItems[i].S == S : SameText(FItems[i].S, S)) return static_cast<int>(i);
  return -1;
}

int TStringList::IndexOfObject(const TObject* AObject) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].O == AObject) return static_cast<int>(i);
  return -1;
}

void TStringList::Sort() {
  // The stable sort keeps equal keys in their old order, so a before A stays that way when case is
  // ignored.
  std::stable_sort(FItems.begin(), FItems.end(), [this](const Item& a, const Item& b) {
    return FCaseSensitive ? a.S < b.S : CompareText(a.S, b.S) < 0;
  });
  Changed();
}

void TStringList::Assign(TPersistent* Source) {
  auto* other = dynamic_cast<TStringList*>(Source);
  // Any other source falls back to the base rule, which raises unless that source's AssignTo
  // handles a TStringList.
  if (other == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  // Self-assignment must return before Clear, which would otherwise empty the source too.
  if (other == this) return;
  // Clear frees owned objects and fires OnChange, and the copy then fires OnChange again.
  Clear();
  // Objects are shared, never owned twice.
  for (const Item& it : other->FItems) FItems.push_back({it.S, FOwnsObjects ? nullptr : it.O});
  Changed();
}

std::string TStringList::Text() const {
  std::string r;
  // For example, a and b give "a\r\nb\r\n"; an empty list gives an empty string.
  for (const Item& it : FItems) r += it.S + "\r\n";
  return r;
}

void TStringList::SetText(std::string_view Value) {
  Clear();
  size_t start = 0;
  // A final newline adds no empty last line, so "a\nb\n" gives a and b, while "a\n\nb" gives a, an
  // empty line and b.
  while (start < Value.size()) {
    size_t end = Value.find('\n', start);
    std::string_view line =
        Value.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // One trailing CR is dropped, so CR LF and LF both split lines.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    FItems.push_back({std::string(line), nullptr});
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  Changed();
}

// --- streams ---------------------------------------------------------------------------

int64_t TStream::Size() {
  // Measures by seeking to the end and then restores the earlier position.
  int64_t pos = Seek(0, soCurrent);
  int64_t size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

void TStream::ReadBuffer(void* Buffer, size_t Count) {
  if (Read(Buffer, Count) != Count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, size_t Count) {
  if (Write(Buffer, Count) != Count) throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& Source, int64_t Count) {
  // A Count of 0 rewinds Source to the start and copies its full size, not just what follows the
  // old position.
  if (Count == 0) {
    Source.SetPosition(0);
    Count = Source.Size();
  }
  uint8_t buf[65536];
  int64_t left = Count;
  while (left > 0) {
    // Works in 64 KiB chunks; for example, 100000 bytes move as 65536 and then 34464, and a short
    // read or write raises partway through.
    size_t n = static_cast<size_t>(std::min<int64_t>(left, sizeof buf));
    Source.ReadBuffer(buf, n);
    WriteBuffer(buf, n);
    left -= static_cast<int64_t>(n);
  }
  return Count;
}

static int64_t ClampSeek(int64_t base, int64_t offset, int64_t size) {
  int64_t p = base + offset;
  // A negative result is clamped to 0; positions past the end are kept.
  if (p < 0) p = 0;
  (void)size;
  return p;
}

size_t TMemoryStream::Read(void* Buffer, size_t Count) {
  // A position at or past the end reads nothing.
  if (FPos >= FData.size()) return 0;
  size_t n = std::min(Count, FData.size() - FPos);
  std::memcpy(Buffer, FData.data() + FPos, n);
  FPos += n;
  return n;
}

size_t TMemoryStream::Write(const void* Buffer, size_t Count) {
  // Writing past the end grows the buffer, and resize zero-fills any gap; for example, with FPos
  // 10 and size 4, a 2-byte write gives size 12 with bytes 4 to 9 zero.
  if (FPos + Count > FData.size()) FData.resize(FPos + Count);
  if (Count > 0) std::memcpy(FData.data() + FPos, Buffer, Count);
  FPos += Count;
  return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t base = Origin == soBeginning ? 0
                 : Origin == soCurrent ? static_cast<int64_t>(FPos)
                                       : static_cast<int64_t>(FData.size());
  FPos = static_cast<size_t>(ClampSeek(base, Offset, static_cast<int64_t>(FData.size())));
  return static_cast<int64_t>(FPos);
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
  // The position goes back to the start of the loaded bytes.
  FData = ReadFileBytes(FileName);
  FPos = 0;
}

void TMemoryStream::SaveToFile(const std::string& FileName) const {
  // fmCreate opens the file for writing, and WriteBuffer raises if fewer than all bytes are
  // written.
  TFileStream f(FileName, fmCreate);
  f.WriteBuffer(FData.data(), FData.size());
}

size_t TReadOnlyMemoryStream::Read(void* Buffer, size_t Count) {
  // Reads stop at FSize, and the view's memory is never written.
  if (FPos >= FSize) return 0;
  size_t n = std::min(Count, FSize - FPos);
  std::memcpy(Buffer, FData + FPos, n);
  FPos += n;
  return n;
}

int64_t TReadOnlyMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t base = Origin == soBeginning ? 0
                 : Origin == soCurrent ? static_cast<int64_t>(FPos)
                                       : static_cast<int64_t>(FSize);
  FPos = static_cast<size_t>(ClampSeek(base, Offset, static_cast<int64_t>(FSize)));
  return static_cast<int64_t>(FPos);
}

std::vector<uint8_t> ReadFileBytes(const std::string& FileName) {
  TFileStream f(FileName, fmOpenRead);
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  for (;;) {
    // Reads until Read returns 0, so the result holds the whole file however its size is reported.
    size_t n = f.Read(buf, sizeof buf);
    if (n == 0) break;
    bytes.insert(bytes.end(), buf, buf + n);
  }
  return bytes;
}

std::string ReadFileText(const std::string& FileName) {
  std::vector<uint8_t> b = ReadFileBytes(FileName);
  // The bytes are copied as they are, with no change of encoding or line ends.
  return std::string(b.begin(), b.end());
}
