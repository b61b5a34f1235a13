#pragma once
// The component model: objects, ownership with notification, lists and
// streams, in the shape the rest of the program expects of them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/SysUtils.h"

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Something that can take over another object's state (Assign).
class TPersistent : public TObject {
 public:
  // Copies Source's state into this object. The default asks Source to
  // AssignTo this; when neither side knows the other, EConvertError.
  virtual void Assign(TPersistent* Source);

 protected:
  virtual void AssignTo(TPersistent* Dest);
};

enum TOperation { opInsert, opRemove };

enum TComponentStateFlag : unsigned {
  csLoading = 1u << 0,
  csDestroying = 1u << 1,
  csDesigning = 1u << 2,
};

// An owner frees the components it owns, the last added first, and every
// component that registered interest (FreeNotification) is told through
// Notification when another goes away, so that no one keeps a dangling
// pointer.
class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const;
  int ComponentIndex() const;

  const std::string& Name() const { return FName; }
  void SetName(std::string_view Value) { FName = Value; }
  intptr_t Tag() const { return FTag; }
  void SetTag(intptr_t Value) { FTag = Value; }
  unsigned ComponentState() const { return FComponentState; }
  bool Destroying() const { return (FComponentState & csDestroying) != 0; }

  TComponent* FindComponent(std::string_view AName) const;
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  // Frees every owned component, the last first.
  void DestroyComponents();
  // AComponent will be told (Notification with opRemove) when this one is
  // destroyed, even when it does not own it.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

 protected:
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  // Marks the component as going away before the derived destructors run.
  void BeginDestroy() { FComponentState |= csDestroying; }

 private:
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);

  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  std::string FName;
  intptr_t FTag = 0;
  unsigned FComponentState = 0;
};

// A list of untyped pointers with the classic index checks.
class TList : public TObject {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  void* Items(int Index) const;
  void SetItem(int Index, void* Item);
  void* operator[](int Index) const { return Items(Index); }
  int Add(void* Item);
  void Insert(int Index, void* Item);
  void Delete(int Index);
  int Remove(void* Item);  // index it had, or -1
  int IndexOf(void* Item) const;
  void Exchange(int Index1, int Index2);
  void Move(int CurIndex, int NewIndex);
  void Clear() { FItems.clear(); }
  void* First() const { return Items(0); }
  void* Last() const { return Items(Count() - 1); }

 private:
  void Check(int Index) const;
  std::vector<void*> FItems;
};

// Strings, each with an attached object. With OwnsObjects the list frees
// the objects it drops (Delete, Clear, destruction), the last first.
class TStringList : public TPersistent {
 public:
  explicit TStringList(bool AOwnsObjects = false) : FOwnsObjects(AOwnsObjects) {}
  ~TStringList() override;

  int Count() const { return static_cast<int>(FItems.size()); }
  const std::string& Strings(int Index) const;
  void SetString(int Index, std::string_view S);
  const std::string& operator[](int Index) const { return Strings(Index); }
  TObject* Objects(int Index) const;
  void SetObject(int Index, TObject* AObject);

  int Add(std::string_view S) { return AddObject(S, nullptr); }
  int AddObject(std::string_view S, TObject* AObject);
  void Insert(int Index, std::string_view S) { InsertObject(Index, S, nullptr); }
  void InsertObject(int Index, std::string_view S, TObject* AObject);
  void Delete(int Index);
  void Clear();
  void Exchange(int Index1, int Index2);
  void Move(int CurIndex, int NewIndex);
  // Case-insensitive by default, as lookups of names are elsewhere.
  int IndexOf(std::string_view S) const;
  int IndexOfObject(const TObject* AObject) const;
  void Sort();
  void Assign(TPersistent* Source) override;

  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }

  // Lines joined with CR LF (and a final one); setting splits on CR LF or LF.
  std::string Text() const;
  void SetText(std::string_view Value);

  TNotifyEvent OnChange;

 private:
  struct Item {
    std::string S;
    TObject* O;
  };
  void Check(int Index) const;
  void Changed();

  std::vector<Item> FItems;
  bool FOwnsObjects;
  bool FCaseSensitive = false;
};

// --- streams -------------------------------------------------------------------

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
 public:
  // Reads up to Count bytes; returns how many were read.
  virtual size_t Read(void* Buffer, size_t Count) = 0;
  virtual size_t Write(const void* Buffer, size_t Count) = 0;
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t Pos) { Seek(Pos, soBeginning); }
  virtual int64_t Size();
  // Raise EReadError / EWriteError when not every byte moves.
  void ReadBuffer(void* Buffer, size_t Count);
  void WriteBuffer(const void* Buffer, size_t Count);
  // Copies Count bytes from Source (all that remains when Count is 0).
  int64_t CopyFrom(TStream& Source, int64_t Count);
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> Bytes) : FData(std::move(Bytes)) {}
  size_t Read(void* Buffer, size_t Count) override;
  size_t Write(const void* Buffer, size_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return static_cast<int64_t>(FData.size()); }
  void SetSize(size_t NewSize) { FData.resize(NewSize); }
  void Clear() { FData.clear(), FPos = 0; }
  const uint8_t* Memory() const { return FData.data(); }
  uint8_t* Memory() { return FData.data(); }
  const std::vector<uint8_t>& Bytes() const { return FData; }
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName) const;

 private:
  std::vector<uint8_t> FData;
  size_t FPos = 0;
};

// A read-only view of memory that someone else keeps alive (resources).
class TReadOnlyMemoryStream : public TStream {
 public:
  TReadOnlyMemoryStream(const void* Data, size_t Size)
      : FData(static_cast<const uint8_t*>(Data)), FSize(Size) {}
  size_t Read(void* Buffer, size_t Count) override;
  size_t Write(const void*, size_t) override { return 0; }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return static_cast<int64_t>(FSize); }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

enum TFileMode { fmOpenRead, fmCreate, fmOpenReadWrite };

class TFileStream : public TStream {
 public:
  // Raises EFOpenError / EFCreateError with the file name and the reason.
  TFileStream(const std::string& FileName, TFileMode Mode);
  ~TFileStream() override;
  size_t Read(void* Buffer, size_t Count) override;
  size_t Write(const void* Buffer, size_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  // Pushes written data to the disk (fsync).
  bool Flush();

 private:
  // A descriptor, or on Windows a HANDLE (whose invalid value is -1 too).
  intptr_t FHandle = -1;
  std::string FFileName;
};

// Whole-file helpers; ReadFileBytes raises EFOpenError with the reason.
std::vector<uint8_t> ReadFileBytes(const std::string& FileName);
std::string ReadFileText(const std::string& FileName);
