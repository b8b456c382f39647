// The table-driven input engine (internal): composition of typed keys,
// candidate search and paging over a key table, committing, and the
// full-width character and punctuation modes.
//
// Pure state machine: what it produces goes to an ImeOutput, so the window
// classes send it as messages and the tests record it. Candidates are kept
// whole (a phrase of the longest allowed length fits); a page holds at most
// MaxDupSel candidates and 57 bytes of text, but always at least one.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "windowing/controls/ime_table_internal.h"

namespace fenestra::ime {

class ImeOutput {
 public:
  virtual ~ImeOutput() = default;
  // Text for the target: two-byte GB pairs when doubleByte, else bytes.
  virtual void WriteMsg(const char *bytes, size_t len, bool doubleByte) = 0;
  // One character or editing key (Backspace, Delete, Tab, Escape...).
  virtual void OutChar(unsigned char c) = 0;
};

constexpr size_t kPageTextBytes = 57;

// Full-width code of a printable ASCII character (lead byte high), 0 if none.
unsigned FullWidthCode(unsigned char c);

class HzEngine {
 public:
  explicit HzEngine(ImeOutput *out) : out_(out) {}

  void SetTable(std::shared_ptr<const HzTable> table);
  const HzTable *Table() const { return table_.get(); }

  bool hanzi = true;     // IsHanziInput
  bool fullChar = false; // IsFullChar
  bool fullPunc = false; // IsFullPunc

  // One character from the keyboard. True when the prompt may have changed.
  bool Filter(unsigned char c);
  void ClearComposition();

  // The prompt line in GB bytes; englishTag: "【EN】" when Hanzi is off.
  std::string Prompt(bool englishTag) const;

  int InputCount() const { return inputCount_; }
  int InputMatch() const { return inputMatch_; }
  int CandidateCount() const { return static_cast<int>(cands_.size()); }
  const std::string &Candidate(int i) const { return cands_[static_cast<size_t>(i)]; }
  bool MultiPage() const { return multiPage_; }
  int PageIndex() const { return static_cast<int>(pageStarts_.size()); }

 private:
  struct Search {
    uint32_t val1 = 0, val2 = 0, mask1 = 0, mask2 = 0;
    int startKey = 0, endKey = 0;
  };
  bool Punctuation(unsigned char c);
  void AppendKey(int key);
  bool SearchPrefix(int n);
  void Research();
  bool Matches(const TableItem &item) const;
  int FillPage(int from);
  void Commit(int index);
  void PageForward();
  void PageBack();

  ImeOutput *out_;
  std::shared_ptr<const HzTable> table_;
  int inpKey_[kMaxInputKeys] = {};
  int inputCount_ = 0;
  int inputMatch_ = 0;
  int charIndex_[kMaxInputKeys] = {};
  Search search_;
  std::vector<std::string> cands_;
  bool multiPage_ = false;
  int currentPageIndex_ = 0;
  int nextPageIndex_ = -1;
  std::vector<int> pageStarts_;  // starts of the earlier pages
  bool punctClosing_[32] = {};   // alternating marks: next press closes
};

}  // namespace fenestra::ime
