#pragma once
// The ordered list a view's collection keeps (items, children, columns):
// it owns its entries, answers nothing for an index out of range and frees
// its entries last first.
#include <memory>
#include <utility>
#include <vector>

template <class T>
class TLtOwnedList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  // Nothing outside 0 .. Count() - 1.
  T* Get(int Index) const {
    if (Index < 0 || Index >= Count()) return nullptr;
    return FItems[static_cast<size_t>(Index)].get();
  }
  int IndexOf(const T* Item) const {
    for (size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i].get() == Item) return static_cast<int>(i);
    return -1;
  }
  T* Append(std::unique_ptr<T> Item) {
    FItems.push_back(std::move(Item));
    return FItems.back().get();
  }
  // Takes Item out and frees it; false when it is not in the list.
  bool Remove(T* Item) {
    const int i = IndexOf(Item);
    if (i < 0) return false;
    std::unique_ptr<T> doomed = std::move(FItems[static_cast<size_t>(i)]);
    FItems.erase(FItems.begin() + i);
    return true;
  }
  // Empties the list first, so that nothing freed can be reached through
  // it while the entries go, the last first.
  void Clear() {
    std::vector<std::unique_ptr<T>> doomed;
    doomed.swap(FItems);
    while (!doomed.empty()) doomed.pop_back();
  }
  ~TLtOwnedList() { Clear(); }

  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  std::vector<std::unique_ptr<T>> FItems;
};
