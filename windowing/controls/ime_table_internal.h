// Input-method key tables: parsing and checking of the table file and its
// phrase and association files (internal).
//
// The files come from disk and are untrusted: every count, key value, index
// and offset is checked against the file sizes and the fixed limits below
// before the engine may use it, so a damaged table is refused instead of
// read out of bounds. Phrase offsets are checked when a phrase is looked up;
// a phrase with impossible offsets or length reads as "error".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fenestra::ime {

constexpr size_t kHeaderSize = 416;
constexpr size_t kItemSize = 12;
constexpr int kMaxKeyValue = 63;     // 6-bit key values
constexpr int kMaxInputKeys = 15;    // typed keys kept
constexpr int kMaxSelections = 16;   // candidates per page
constexpr int kMaxPhraseBytes = 128;
constexpr int kMaxPhrases = 1 << 20;
constexpr uint16_t kFirstGbChar = 0xA1A1;  // ch above 0xA1A0: a character

struct TableItem {
  uint32_t key1;  // keys 1-5, 6 bits each, first key in bits 24-29
  uint32_t key2;  // keys 6-10
  uint16_t ch;    // GB character (lead byte low) or phrase number
  uint16_t frequency;
};

struct HzTable {
  std::string ename;
  std::string cname;      // GB display name
  std::string selkey;     // selection keys, at most kMaxSelections
  bool lastFull = false;  // commit a lone candidate of a full code at once
  int totalKey = 0;
  int maxPress = 0;
  int maxDupSel = 0;
  uint8_t keyMap[128] = {};  // ASCII -> key value (0 not a key)
  char keyName[64] = {};     // key value -> character shown
  uint16_t keyIndex[64] = {};
  int phraseNum = 0;
  std::vector<TableItem> items;
  std::vector<uint8_t> phrases;      // the whole phrase file
  std::vector<int32_t> associations;

  // GB bytes of an item: its two-byte character or its phrase ("error" when
  // the phrase file cannot hold it).
  std::string ItemText(const TableItem &item) const;
  std::string PhraseText(int n) const;
};

// Parses a table from its file images. phr/lx are required when the header
// announces phrases. On failure returns null and, when err is given, the
// reason.
std::shared_ptr<const HzTable> ParseHzTable(const uint8_t *tab, size_t tabSize, const uint8_t *phr,
                                            size_t phrSize, const uint8_t *lx, size_t lxSize,
                                            std::string *err = nullptr);

// Reads path, path + ".phr" and path + ".lx" (the path as given; callers
// root fixed paths themselves).
std::shared_ptr<const HzTable> LoadHzTable(const std::string &path, std::string *err = nullptr);

}  // namespace fenestra::ime
