// libFuzzer target: one input is split into a table file, a phrase file and
// an association file; whatever loads must then survive typing and paging.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "windowing/controls/ime_engine_internal.h"
#include "windowing/controls/ime_table_internal.h"

namespace {
struct Sink : fenestra::ime::ImeOutput {
  size_t bytes = 0;
  void WriteMsg(const char *, size_t len, bool) override { bytes += len; }
  void OutChar(unsigned char) override { ++bytes; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Layout: u16 phrase-file length, u16 association-file length, then the
  // phrase file, the association file and the table.
  if (size < 4) return 0;
  size_t phrLen = static_cast<size_t>(data[0] | data[1] << 8), lxLen = static_cast<size_t>(data[2] | data[3] << 8);
  data += 4;
  size -= 4;
  if (phrLen > size) phrLen = size;
  const uint8_t *phr = data;
  data += phrLen;
  size -= phrLen;
  if (lxLen > size) lxLen = size;
  const uint8_t *lx = data;
  data += lxLen;
  size -= lxLen;
  auto table = fenestra::ime::ParseHzTable(data, size, phrLen ? phr : nullptr, phrLen, lxLen ? lx : nullptr, lxLen);
  if (!table) return 0;
  Sink sink;
  fenestra::ime::HzEngine engine(&sink);
  engine.SetTable(table);
  static const char kKeys[] = "abcdefghijklmnopqrstuvwxyz=-=1 zzzzzzzzzzzzzzzzz\x08\x08" "a2=3\x1b" "q ";
  for (const char *p = kKeys; *p; ++p) engine.Filter(static_cast<unsigned char>(*p));
  (void)engine.Prompt(true);
  for (int n = -1; n <= table->phraseNum; ++n) (void)table->PhraseText(n);
  return 0;
}
