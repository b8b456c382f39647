// Input-method table files: layout, checks and loading.
#include "windowing/controls/ime_table_internal.h"

#include <cstdio>
#include <cstring>

namespace fenestra::ime {

namespace {

// Header offsets.
constexpr size_t kOffMagic = 0, kOffEname = 6, kOffCname = 30, kOffSelkey = 46, kOffLastFull = 62;
// All multi-byte header fields are little-endian.
constexpr size_t kOffTotalKey = 64, kOffMaxPress = 68, kOffMaxDupSel = 72, kOffTotalChar = 76;
constexpr size_t kOffKeyMap = 80, kOffKeyName = 208, kOffKeyIndex = 272, kOffPhraseNum = 400;
// Ten six-bit keys fill key1 and key2, five each.
constexpr int kMaxPress = 10;  // keys packed into key1 and key2

uint32_t U32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
int32_t I32(const uint8_t *p) { return static_cast<int32_t>(U32(p)); }
uint16_t U16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Stops at the first NUL or after n bytes, so a field that fills its slot has no terminator.
std::string Field(const uint8_t *p, size_t n) {
  size_t len = 0;
  while (len < n && p[len]) ++len;
  return std::string(reinterpret_cast<const char *>(p), len);
}

std::shared_ptr<const HzTable> Fail(std::string *err, const char *why) {
  if (err) *err = why;
  return nullptr;
}

// out is cleared only after the file opens; a read error returns false and the bytes read so far
// are kept.
bool ReadWhole(const std::string &path, std::vector<uint8_t> *out) {
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return false;
  out->clear();
  uint8_t buf[8192];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
  const bool ok = !ferror(f);
  fclose(f);
  return ok;
}

}  // namespace

std::string HzTable::PhraseText(int n) const {
  // Phrase n spans boundary offsets n and n + 1 (int32 at (n + 1) * 4 and
  // (n + 2) * 4); its text lies after the PhraseNum + 1 leading words.
  static const std::string kError = "error";
  // Any invalid index or offset returns the shared "error" text rather than failing.
  if (n < 0 || n + 2 > phraseNum) return kError;
  const size_t at = static_cast<size_t>(n + 1) * 4;
  if (at + 8 > phrases.size()) return kError;
  const int64_t start = I32(&phrases[at]), end = I32(&phrases[at + 4]);
  const int64_t len = end - start;
  if (start < 0 || len < 1 || len > kMaxPhraseBytes) return kError;
  // The text area follows the phraseNum + 1 leading words; with phraseNum 3 and n 1, the offsets
  // are read at 8 and 12 and the text starts at 16 + start.
  const int64_t base = static_cast<int64_t>(phraseNum) * 4 + 4;
  if (base + end > static_cast<int64_t>(phrases.size())) return kError;
  return std::string(reinterpret_cast<const char *>(&phrases[static_cast<size_t>(base + start)]),
                     static_cast<size_t>(len));
}

std::string HzTable::ItemText(const TableItem &item) const {
  // Two bytes taken in file order, the low byte of the little-endian value first; smaller values
  // are phrase numbers.
  if (item.ch >= kFirstGbChar) {
    const char gbc[2] = {static_cast<char>(item.ch & 0xFF), static_cast<char>(item.ch >> 8)};
    return std::string(gbc, 2);
  }
  return PhraseText(item.ch);
}

std::shared_ptr<const HzTable> ParseHzTable(const uint8_t *tab, size_t tabSize, const uint8_t *phr,
                                            size_t phrSize, const uint8_t *lx, size_t lxSize, std::string *err) {
  if (!tab || tabSize < kHeaderSize) return Fail(err, "short header");
  // Six bytes are compared, so the literal's terminating NUL must be in the file as well.
  if (memcmp(tab + kOffMagic, "CCEGB", 6) != 0) return Fail(err, "bad magic");
  auto t = std::make_shared<HzTable>();
  t->ename = Field(tab + kOffEname, 24);
  t->cname = Field(tab + kOffCname, 16);
  t->selkey = Field(tab + kOffSelkey, 16);
  t->lastFull = tab[kOffLastFull] != 0;
  t->totalKey = I32(tab + kOffTotalKey);
  t->maxPress = I32(tab + kOffMaxPress);
  t->maxDupSel = I32(tab + kOffMaxDupSel);
  const int32_t totalChar = I32(tab + kOffTotalChar);
  t->phraseNum = I32(tab + kOffPhraseNum);

  // KeyIndex[k + 1] ends key k's range, so the last key needs one more entry.
  if (t->totalKey < 1 || t->totalKey > kMaxKeyValue - 1) return Fail(err, "TotalKey out of range");
  if (t->maxPress < 1 || t->maxPress > kMaxPress) return Fail(err, "MaxPress out of range");
  // Each candidate on a page needs its own selection key, so maxDupSel can be no longer than
  // selkey.
  if (t->maxDupSel < 1 || t->maxDupSel > kMaxSelections ||
      t->maxDupSel > static_cast<int>(t->selkey.size()))
    return Fail(err, "MaxDupSel out of range");
  if (totalChar < 0 || totalChar > 0xFFFF) return Fail(err, "TotalChar out of range");
  // Computed in 64 bits, and tabSize is at least kHeaderSize here, so the subtraction cannot wrap.
  if (static_cast<uint64_t>(totalChar) * kItemSize > tabSize - kHeaderSize) return Fail(err, "items beyond the file");
  if (t->phraseNum < 0 || t->phraseNum > kMaxPhrases) return Fail(err, "PhraseNum out of range");

  memcpy(t->keyMap, tab + kOffKeyMap, sizeof t->keyMap);
  memcpy(t->keyName, tab + kOffKeyName, sizeof t->keyName);
  // The engine indexes keyIndex with these values without checking, so each must be at most
  // totalKey.
  for (uint8_t v : t->keyMap)
    if (v > t->totalKey) return Fail(err, "KeyMap value above TotalKey");
  for (int k = 0; k < 64; ++k) t->keyIndex[k] = U16(tab + kOffKeyIndex + 2 * k);
  // keyIndex entries up to totalKey + 1 must ascend and stay within the items, so each key's range
  // indexes items directly.
  for (int k = 0; k <= t->totalKey + 1; ++k) {
    if (t->keyIndex[k] > totalChar) return Fail(err, "KeyIndex beyond the items");
    if (k > 0 && t->keyIndex[k] < t->keyIndex[k - 1]) return Fail(err, "KeyIndex not ascending");
  }

  t->items.resize(static_cast<size_t>(totalChar));
  for (int32_t i = 0; i < totalChar; ++i) {
    const uint8_t *p = tab + kHeaderSize + static_cast<size_t>(i) * kItemSize;
    t->items[static_cast<size_t>(i)] = TableItem{U32(p), U32(p + 4), U16(p + 8), U16(p + 10)};
  }

  // Phrase and association data are only needed when phraseNum is above 0; otherwise they are
  // ignored.
  if (t->phraseNum > 0) {
    if (!phr || !lx) return Fail(err, "phrase or association file missing");
    if (phrSize < static_cast<size_t>(t->phraseNum) * 4 + 4) return Fail(err, "phrase index beyond the file");
    t->phrases.assign(phr, phr + phrSize);
    // A trailing partial word of the association file is dropped.
    t->associations.resize(lxSize / 4);
    for (size_t i = 0; i < t->associations.size(); ++i) t->associations[i] = I32(lx + 4 * i);
  }
  return t;
}

std::shared_ptr<const HzTable> LoadHzTable(const std::string &path, std::string *err) {
  std::vector<uint8_t> tab, phr, lx;
  if (!ReadWhole(path, &tab)) return Fail(err, "cannot read the table");
  // The phrase and association files are optional siblings named path plus ".phr" and ".lx"; when
  // one is missing, the parser receives null and decides.
  const bool hasPhr = ReadWhole(path + ".phr", &phr);
  const bool hasLx = ReadWhole(path + ".lx", &lx);
  return ParseHzTable(tab.data(), tab.size(), hasPhr ? phr.data() : nullptr, phr.size(),
                      hasLx ? lx.data() : nullptr, lx.size(), err);
}

}  // namespace fenestra::ime
