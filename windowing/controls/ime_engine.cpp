// The input engine: filtering, search, paging and committing.
#include "windowing/controls/ime_engine_internal.h"

#include <algorithm>
#include <cstring>

namespace fenestra::ime {

namespace {

// Prefix masks: n typed keys compare key1 under entry n + 5 and key2 under
// entry n. More than ten keys compare all of both words.
constexpr uint32_t kMask[18] = {0,          0,          0,          0,          0,          0,
                                0x3F000000, 0x3FFC0000, 0x3FFFF000, 0x3FFFFFC0, 0x3FFFFFFF, 0x3FFFFFFF,
                                0x3FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF};
// Clamps the index, so a key count of 0 or above 17 still reads inside the table.
uint32_t Mask(int i) { return kMask[std::clamp(i, 0, 17)]; }

// Full-width punctuation: kind 0 one mark, 1 the mark twice, 2 opening and
// closing marks on successive presses. Codes lead byte high.
struct Punct {
  char key;
  // Only kind 2 uses close; its alternation state is kept in HzEngine::punctClosing_ at this
  // entry's position, so reordering entries also moves that state.
  int kind;
  unsigned open, close;
};
constexpr Punct kPunct[] = {
    {'`', 0, 0xA1A4, 0}, {'~', 0, 0xA1AB, 0},      {'!', 0, 0xA3A1, 0},      {'@', 0, 0xA1E6, 0},
    {'#', 0, 0xA3A3, 0}, {'$', 0, 0xA3A4, 0},      {'%', 0, 0xA3A5, 0},      {'^', 1, 0xA1AD, 0},
    {'&', 0, 0xA1EC, 0}, {'*', 0, 0xA1C1, 0},      {'_', 1, 0xA1AA, 0},      {'(', 2, 0xA3A8, 0xA3A9},
    {')', 2, 0xA1B2, 0xA1B3}, {'{', 2, 0xA1B6, 0xA1B7}, {'}', 2, 0xA1B4, 0xA1B5}, {'[', 2, 0xA1BC, 0xA1BD},
    {']', 2, 0xA1BE, 0xA1BF}, {'\\', 0, 0xA1C2, 0}, {'|', 0, 0xA1F9, 0},      {';', 0, 0xA3BB, 0},
    {':', 0, 0xA3BA, 0}, {'\'', 2, 0xA1AE, 0xA1AF}, {'"', 2, 0xA1B0, 0xA1B1}, {',', 0, 0xA3AC, 0},
    {'.', 0, 0xA1A3, 0}, {'<', 2, 0xA1B8, 0xA1B9}, {'>', 2, 0xA1BA, 0xA1BB}, {'?', 0, 0xA3BF, 0},
    {'/', 0, 0xA1A2, 0},
};
// The count has to stay within the 32 slots of punctClosing_, which is indexed by position in this
// table.
static_assert(sizeof kPunct / sizeof kPunct[0] == 29, "punctuation table");

// Appends the lead byte (bits 8 to 15) and then the trail byte; bits above 15 are dropped.
void AppendCode(std::string *s, unsigned code) {
  s->push_back(static_cast<char>(code >> 8));
  s->push_back(static_cast<char>(code & 0xFF));
}

}  // namespace

// Quotes and square brackets take the Chinese marks. The underscore takes
// its full-width form A3 DF like the other characters: A1 F5 is a white
// square, not a line.
unsigned FullWidthCode(unsigned char c) {
  // Returns 0 for control bytes, DEL and bytes from 0x7F up, so Filter skips full-width output for
  // them; other printable bytes get lead byte A3 and trail byte c + 0x80, so 'A' (0x41) gives
  // 0xA3C1.
  switch (c) {
    case ' ': return 0xA1A1;
    case '"': return 0xA1B1;
    case '$': return 0xA1E7;
    case '\'': return 0xA1AF;
    case '[': return 0xA1B2;
    case ']': return 0xA1B3;
    case '`': return 0xA1AE;
    case '~': return 0xA1AB;
    default: return c > 0x20 && c < 0x7F ? 0xA300u | (0x80u + c) : 0;
  }
}

// The composition is dropped because typed keys, search indices and candidates refer to the old
// table; a null table is accepted, and Filter then passes characters through.
void HzEngine::SetTable(std::shared_ptr<const HzTable> table) {
  table_ = std::move(table);
  ClearComposition();
}

// nextPageIndex_ -1 means no following page; inpKey_ and charIndex_ keep their contents, since
// they are rewritten before being read again.
void HzEngine::ClearComposition() {
  inputCount_ = inputMatch_ = 0;
  search_ = Search{};
  cands_.clear();
  multiPage_ = false;
  currentPageIndex_ = 0;
  nextPageIndex_ = -1;
  pageStarts_.clear();
}

// On a match the mark is written, any composition in progress is dropped uncommitted, and the
// result is true; unlisted characters return false so Filter can try its other modes. For '(' the
// first press writes open and sets the flag, and the second writes close and clears it.
bool HzEngine::Punctuation(unsigned char c) {
  for (size_t i = 0; i < sizeof kPunct / sizeof kPunct[0]; ++i) {
    const Punct &p = kPunct[i];
    if (p.key != static_cast<char>(c)) continue;
    std::string s;
    AppendCode(&s, p.kind == 2 && punctClosing_[i] ? p.close : p.open);
    if (p.kind == 1) AppendCode(&s, p.open);
    if (p.kind == 2) punctClosing_[i] = !punctClosing_[i];
    ClearComposition();
    out_->WriteMsg(s.data(), s.size(), true);
    return true;
  }
  return false;
}

// True when the item's key sequence begins with the typed prefix: the masked key words equal the
// packed keys.
bool HzEngine::Matches(const TableItem &item) const {
  return (item.key1 & search_.mask1) == search_.val1 && (item.key2 & search_.mask2) == search_.val2;
}

// Fills one page from item `from`; returns the items it took.
int HzEngine::FillPage(int from) {
  cands_.clear();
  currentPageIndex_ = from;
  size_t bytes = 0;
  int idx = from;
  while (idx < search_.endKey && static_cast<int>(cands_.size()) < table_->maxDupSel) {
    const TableItem &item = table_->items[static_cast<size_t>(idx)];
    // Matching items for one prefix are contiguous, so the first mismatch ends the page.
    if (!Matches(item)) break;
    std::string text = table_->ItemText(item);
    // The size limit is skipped for the first candidate, so a page never comes out empty when the
    // first item matches, even if its text alone exceeds kPageTextBytes.
    if (!cands_.empty() && bytes + text.size() > kPageTextBytes) break;
    bytes += text.size();
    cands_.push_back(std::move(text));
    ++idx;
  }
  // The next page exists only if the following item matches too; multiPage_ is only set here, so
  // paging back to the first page leaves it true.
  const bool more = idx < search_.endKey && Matches(table_->items[static_cast<size_t>(idx)]);
  nextPageIndex_ = more ? idx : -1;
  if (more) multiPage_ = true;
  return idx - from;
}

// Searches the first n typed keys; on no match the earlier state stays.
bool HzEngine::SearchPrefix(int n) {
  // The whole visible state is copied so that a prefix with no items leaves the previous
  // candidates and paging on screen.
  const Search saved = search_;
  const std::vector<std::string> savedCands = cands_;
  const bool savedMulti = multiPage_;
  const int savedCur = currentPageIndex_, savedNext = nextPageIndex_;
  const std::vector<int> savedPages = pageStarts_;

  Search s;
  // Key i fills the six-bit field at shift 24 - 6 * i of val1 for i below 5, and the same fields
  // of val2 for keys 5 to 9; keys beyond ten are not packed.
  for (int i = 0; i < n && i < 10; ++i) {
    const uint32_t k = static_cast<uint32_t>(inpKey_[i]);
    if (i < 5)
      s.val1 |= k << (24 - 6 * i);
    else
      s.val2 |= k << (24 - 6 * (i - 5));
  }
  // For n = 2 this gives mask1 = Mask(7) = 0x3FFC0000, the first two fields, and mask2 = Mask(2) =
  // 0, so key2 is ignored; from n = 5 on, mask1 covers all of key1.
  s.mask1 = Mask(n + 5);
  s.mask2 = Mask(n);
  s.val1 &= s.mask1;
  s.val2 &= s.mask2;
  const int first = inpKey_[0];  // 1..TotalKey, checked when the table loaded
  s.endKey = table_->keyIndex[first + 1];
  // A longer prefix sorts no earlier than the shorter one, so the scan resumes where the n - 1 key
  // search stopped; only the first key starts at its keyIndex range.
  int idx = n == 1 ? table_->keyIndex[first] : charIndex_[n - 2];
  // Linear lower bound: stops at the first item whose masked keys are not below the packed prefix,
  // which relies on each key's range being ordered by key1 and then key2.
  for (; idx < s.endKey; ++idx) {
    const TableItem &item = table_->items[static_cast<size_t>(idx)];
    const uint32_t m1 = item.key1 & s.mask1, m2 = item.key2 & s.mask2;
    if (m1 > s.val1 || (m1 == s.val1 && m2 >= s.val2)) break;
  }
  // Stored even if the page turns out empty; a failed prefix is never extended, because AppendKey
  // and Research stop at the first failure.
  charIndex_[n - 1] = idx;
  s.startKey = idx;
  search_ = s;
  multiPage_ = false;
  pageStarts_.clear();
  FillPage(idx);
  if (!cands_.empty()) return true;
  search_ = saved;
  cands_ = savedCands;
  multiPage_ = savedMulti;
  currentPageIndex_ = savedCur;
  nextPageIndex_ = savedNext;
  pageStarts_ = savedPages;
  return false;
}

void HzEngine::Research() {
  // After a deletion, prefixes 1 to count are searched again in order, each resuming from the
  // previous charIndex_, so inputMatch_ ends as the longest prefix that has items.
  const int count = inputCount_;
  search_ = Search{};
  cands_.clear();
  multiPage_ = false;
  pageStarts_.clear();
  nextPageIndex_ = -1;
  inputMatch_ = 0;
  for (int n = 1; n <= count; ++n) {
    if (!SearchPrefix(n)) break;
    inputMatch_ = n;
  }
}

void HzEngine::AppendKey(int key) {
  if (inputCount_ >= kMaxInputKeys) return;
  inpKey_[inputCount_++] = key;
  // After a failure, later keys are only stored; the prompt shows them after the '-'.
  if (inputMatch_ != inputCount_ - 1) return;  // an earlier key already failed
  if (SearchPrefix(inputCount_)) inputMatch_ = inputCount_;
  // Auto-commit: the last allowed key gives a single candidate on a single page and the table sets
  // lastFull.
  if (inputCount_ == table_->maxPress && inputMatch_ == inputCount_ && table_->lastFull && cands_.size() == 1 &&
      !multiPage_)
    Commit(0);
}

void HzEngine::Commit(int index) {
  // Copied before ClearComposition empties cands_.
  const std::string text = cands_[static_cast<size_t>(index)];
  const std::vector<int> rest(inpKey_ + inputMatch_, inpKey_ + inputCount_);
  ClearComposition();
  out_->WriteMsg(text.data(), text.size(), true);
  // Keys typed beyond the matched prefix start a new composition; with 4 keys and inputMatch_ 2,
  // the last two are replayed.
  for (int k : rest) AppendKey(k);
}

void HzEngine::PageForward() {
  if (nextPageIndex_ >= 0) {
    // The current start is saved so PageBack can return to it.
    pageStarts_.push_back(currentPageIndex_);
    FillPage(nextPageIndex_);
  } else {
    pageStarts_.clear();
    // Past the last page the history is dropped and paging restarts at the first page.
    FillPage(search_.startKey);  // wrap to the first page
  }
}

void HzEngine::PageBack() {
  if (pageStarts_.empty()) return;
  const int start = pageStarts_.back();
  pageStarts_.pop_back();
  FillPage(start);
}

bool HzEngine::Filter(unsigned char c) {
  // The order matters: Hanzi off passes everything on; punctuation is tried before full-width
  // characters, so its marks take precedence; both run before the table check, so they work with
  // no table loaded.
  if (!hanzi) {
    out_->OutChar(c);
    return false;
  }
  if (fullPunc && Punctuation(c)) return true;
  if (fullChar && FullWidthCode(c)) {
    std::string s;
    AppendCode(&s, FullWidthCode(c));
    out_->WriteMsg(s.data(), s.size(), true);
    return true;
  }
  if (!table_) {
    out_->OutChar(c);
    return false;
  }
  if (c == 8 || c == 127) {
    if (inputCount_ == 0) {
      out_->OutChar(c);
      return false;
    }
    // Removing a key from the unmatched tail leaves the shown candidates valid; once the count
    // reaches the matched prefix, the search must be rebuilt for the shorter prefix.
    --inputCount_;
    if (inputCount_ == 0)
      ClearComposition();
    else if (inputCount_ <= inputMatch_)
      Research();
    return true;
  }
  if (c == 27) {
    if (inputCount_ == 0) {
      out_->OutChar(c);
      return false;
    }
    ClearComposition();
    return true;
  }
  // Without candidates, space drops any unmatched keys and is passed on.
  if (c == ' ') {
    if (!cands_.empty()) {
      Commit(0);
      return true;
    }
    ClearComposition();
    out_->OutChar(c);
    return true;
  }
  // Without several pages, '-' and '=' fall through to selection and the key map.
  if ((c == '-' || c == '=') && multiPage_) {
    if (c == '=')
      PageForward();
    else
      PageBack();
    return true;
  }
  // Selection keys come before the key map, so while candidates show, a selkey character picks one
  // even if it is also an input key; a position past the current page falls through.
  if (!cands_.empty() && c != 0) {
    const size_t pos = table_->selkey.find(static_cast<char>(c));
    if (pos != std::string::npos && pos < cands_.size()) {
      Commit(static_cast<int>(pos));
      return true;
    }
  }
  // keyMap is indexed by the byte; 0 marks a character that is not an input key.
  if (c < 128 && table_->keyMap[c]) {
    AppendKey(table_->keyMap[c]);
    return true;
  }
  // Any other character ends the composition without committing and is passed on.
  ClearComposition();
  out_->OutChar(c);
  return true;
}

std::string HzEngine::Prompt(bool englishTag) const {
  std::string s;
  if (!hanzi) {
    if (englishTag) s = "\xA1\xBE" "EN" "\xA1\xBF";  // 【EN】
    return s;
  }
  if (!table_) return s;
  s = table_->cname;
  s.push_back(' ');
  // A '-' goes before the first unmatched key; keys with no name byte print nothing.
  for (int i = 0; i < inputCount_; ++i) {
    if (i == inputMatch_) s.push_back('-');
    const char name = table_->keyName[inpKey_[i]];
    if (name) s.push_back(name);
  }
  s.push_back(' ');
  // "< " marks that earlier pages exist; each candidate follows its selection key, which maxDupSel
  // not exceeding selkey's length guarantees.
  if (!pageStarts_.empty()) s += "< ";
  for (size_t i = 0; i < cands_.size(); ++i) {
    s.push_back(table_->selkey[i]);
    s += cands_[i];
    s.push_back(' ');
  }
  return s;
}

}  // namespace fenestra::ime
