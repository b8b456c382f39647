// List box item store (see listbox_items.h).
#include "windowing/controls/listbox_items.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace fenestra {

namespace {

// Compares whole strings with a length-bounded compare function.
int WholeCompare(SDLSTRCMP cmp, const char *a, const char *b) {
  // The bound is the longer length plus one, so the compare reaches the shorter string's
  // terminator: for "ab" and "abc", n is 4.
  const size_t n = std::max(strlen(a), strlen(b)) + 1;
  return cmp(a, b, n);
}

}  // namespace

// Clear runs first so that block items go back to the free list and heap items are freed before
// the block itself is freed.
ListItems::~ListItems() {
  Clear();
  free(rec_->buffStart);
  rec_->buffStart = rec_->buffEnd = rec_->freeList = nullptr;
}

// calloc leaves the last item's next null, which ends the free list; buffEnd is inclusive, to
// match the range test in FreeRecord.
bool ListItems::AllocateBlock(int n) {
  auto *block = static_cast<PLISTBOXITEM>(calloc(static_cast<size_t>(n), sizeof(LISTBOXITEM)));
  if (!block) return false;
  for (int i = 0; i + 1 < n; ++i) block[i].next = &block[i + 1];
  rec_->buffLen = n;
  rec_->buffStart = block;
  rec_->buffEnd = block + n - 1;
  rec_->freeList = block;
  return true;
}

PLISTBOXITEM ListItems::NewRecord() {
  PLISTBOXITEM it = rec_->freeList;
  if (it) {
    rec_->freeList = it->next;
    memset(it, 0, sizeof *it);
    return it;
  }
  return static_cast<PLISTBOXITEM>(calloc(1, sizeof(LISTBOXITEM)));
}

// Items inside the creation block are zeroed and pushed back on the free list; all others came
// from calloc and are freed.
void ListItems::FreeRecord(PLISTBOXITEM it) {
  free(it->key);
  if (rec_->buffStart && it >= rec_->buffStart && it <= rec_->buffEnd) {
    memset(it, 0, sizeof *it);
    it->next = rec_->freeList;
    rec_->freeList = it;
  } else {
    free(it);
  }
}

// items_ must already be updated, so the predecessor of pos now points at whatever sits at pos;
// after a removal that is the item that followed.
void ListItems::Relink(int pos) {
  if (pos > 0) items_[static_cast<size_t>(pos) - 1]->next = At(pos);
  if (pos == 0) rec_->head = At(0);
  rec_->itemCount = Count();
}

int ListItems::SortedPosition(const char *text, SDLSTRCMP cmp) const {
  // upper_bound puts equal texts after the existing ones: in "a","b","b","c" a new "b" goes to 3.
  // items_ must already be sorted by cmp.
  const auto it = std::upper_bound(items_.begin(), items_.end(), text, [cmp](const char *t, PLISTBOXITEM item) {
    return WholeCompare(cmp, t, item->key) < 0;
  });
  return static_cast<int>(it - items_.begin());
}

PLISTBOXITEM ListItems::Insert(int pos, const char *text, Uint16 flags, Uint16 level, uintptr_t image) {
  if (pos < 0 || pos > Count()) pos = Count();
  PLISTBOXITEM it = NewRecord();
  if (!it) return nullptr;
  it->key = strdup(text);
  if (!it->key) {
    FreeRecord(it);
    return nullptr;
  }
  try {
    items_.insert(items_.begin() + pos, it);
    texts_.insert(std::string_view(it->key));
  } catch (const std::bad_alloc &) {
    if (pos < Count() && items_[static_cast<size_t>(pos)] == it) items_.erase(items_.begin() + pos);
    FreeRecord(it);
    return nullptr;
  }
  it->dwFlags = flags;
  it->level = level;
  it->dwImage = image;
  it->next = At(pos + 1);
  Relink(pos);
  return it;
}

void ListItems::Remove(int pos) {
  PLISTBOXITEM it = At(pos);
  if (!it) return;
  // texts_ is a multiset, so erasing by iterator drops only one copy of a duplicated text.
  const auto found = texts_.find(std::string_view(it->key));
  if (found != texts_.end()) texts_.erase(found);
  items_.erase(items_.begin() + pos);
  Relink(pos);
  FreeRecord(it);
}

void ListItems::Clear() {
  // The set holds views into the keys, so it is emptied before FreeRecord frees them.
  texts_.clear();
  for (PLISTBOXITEM it : items_) FreeRecord(it);
  items_.clear();
  rec_->head = nullptr;
  rec_->itemCount = 0;
}

bool ListItems::SetText(int pos, const char *text) {
  PLISTBOXITEM it = At(pos);
  if (!it || !text) return false;
  // The copy is made first so a failure leaves the item unchanged; the old view is erased before
  // its key is freed.
  char *copy = strdup(text);
  if (!copy) return false;
  const auto found = texts_.find(std::string_view(it->key));
  if (found != texts_.end()) texts_.erase(found);
  free(it->key);
  it->key = copy;
  texts_.insert(std::string_view(it->key));
  return true;
}

}  // namespace fenestra
