// The item store of a list box (internal): the documented singly linked
// LISTBOXITEM chain, plus a position index and a text set beside it so that
// lookups by position, sorted insertion and the duplicate check do not walk
// the chain.
//
// Invariants: items[i]->next == items[i + 1] (null after the last);
// rec->head == items[0]; rec->itemCount == items.size(); every item's text
// is in `texts` exactly once per item. Items come from the creation block's
// free list first, then from the heap.
#pragma once

#include <string_view>
#include <unordered_set>
#include <vector>

#include "windowing/controls/sdl_listbox.h"

namespace fenestra {

class ListItems {
 public:
  explicit ListItems(LISTBOXDATA *rec) : rec_(rec) {}
  ~ListItems();
  ListItems(const ListItems &) = delete;
  ListItems &operator=(const ListItems &) = delete;

  // Allocates the block of n items and chains it as the free list.
  bool AllocateBlock(int n);

  int Count() const { return static_cast<int>(items_.size()); }
  PLISTBOXITEM At(int i) const { return i >= 0 && i < Count() ? items_[static_cast<size_t>(i)] : nullptr; }
  bool Contains(const char *text) const { return texts_.count(std::string_view(text)) > 0; }

  // Where a sorted list puts text: before the first item that compares
  // greater with `cmp` over the whole strings.
  int SortedPosition(const char *text, SDLSTRCMP cmp) const;

  // Inserts a copy of text at pos (clamped to the end). The new item, or
  // null without memory.
  PLISTBOXITEM Insert(int pos, const char *text, Uint16 flags, Uint16 level, uintptr_t image);
  void Remove(int pos);
  void Clear();
  bool SetText(int pos, const char *text);

 private:
  PLISTBOXITEM NewRecord();
  void FreeRecord(PLISTBOXITEM it);
  void Relink(int pos);

  LISTBOXDATA *rec_;
  std::vector<PLISTBOXITEM> items_;
  std::unordered_multiset<std::string_view> texts_;
};

}  // namespace fenestra
