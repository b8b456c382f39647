// Random and hostile bytes through every converter (meant to run under
// AddressSanitizer as well: inputs are exact-size heap copies).
//
// Case groups:
//   1. decoders: output is always well-formed UTF-8 (checked with iconv) of
//      the reported length, and random chunking changes nothing
//   2. encoder: output always decodes as GB18030 (checked with iconv)
//   3. fixed-size helpers never write past their buffer
//   4. round trips: GB text of encodable characters survives decode + encode;
//      the three-byte packing undoes exactly
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tests/text/iconv_oracle.h"
#include "windowing/text/charset.h"

using namespace texttest;

namespace {

std::string RandomBytes(std::mt19937 &rng, size_t maxLen, bool highHeavy) {
  std::uniform_int_distribution<size_t> lenDist(0, maxLen);
  std::uniform_int_distribution<int> byteDist(0, 255);
  // Bytes from the interesting ranges more often than plain ASCII.
  static const int kInteresting[] = {0x00, 0x30, 0x39, 0x40, 0x7F, 0x80, 0x81, 0xA1, 0xAA, 0xBF, 0xC0,
                                     0xC2, 0xD6, 0xD8, 0xDC, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF8, 0xFE, 0xFF};
  std::string s(lenDist(rng), '\0');
  for (char &c : s) {
    const int r = byteDist(rng);
    c = (char)(highHeavy && r < 128 ? kInteresting[r % (sizeof kInteresting / sizeof *kInteresting)] : byteDist(rng));
  }
  return s;
}

bool WellFormedUtf8(Iconv &check, const std::string &s) { return check(s).has_value(); }

using RawConverter = char *(*)(char *, int *, const char *, int *);

}  // namespace

// 1.
TEST(CharsetMalformed, decoders_always_give_well_formed_utf8) {
  Iconv check("UTF-32LE", "UTF-8");
  std::mt19937 rng(20261212);
  const RawConverter converters[] = {GB2312toUnicode8, UTF8ToUnicode8, UTF16LEToUnicode8, UTF16BEToUnicode8};
  for (int round = 0; round < 4000; ++round) {
    const std::string in = RandomBytes(rng, 48, round % 2 == 0);
    for (RawConverter conv : converters) {
      // One shot, with the tail kept.
      char rem[10];
      int remlen = 0, len = (int)in.size();
      ExactBytes whole(in);
      char *out = in.empty() ? nullptr : conv(rem, &remlen, whole.p, &len);
      const std::string once = Take(out, &len);
      ASSERT_TRUE(WellFormedUtf8(check, once)) << round;
      ASSERT_LE(remlen, 3);
      // Random chunks.
      char rem2[10];
      int remlen2 = 0;
      std::string chunked;
      for (size_t pos = 0; pos < in.size();) {
        const size_t step = 1 + rng() % 7;
        const std::string piece = in.substr(pos, step);
        pos += piece.size();
        ExactBytes p(piece);
        int l = (int)piece.size();
        chunked += Take(conv(rem2, &remlen2, p.p, &l), &l);
      }
      ASSERT_EQ(chunked, once) << round;
      ASSERT_EQ(std::string(rem2, (size_t)remlen2), std::string(rem, (size_t)remlen));
    }
  }
}

// 2.
TEST(CharsetMalformed, encoder_output_is_always_valid_gb) {
  Iconv check("UTF-8", "GB18030");
  std::mt19937 rng(7);
  for (int round = 0; round < 4000; ++round) {
    const std::string in = RandomBytes(rng, 48, round % 2 == 0);
    ExactBytes p(in);
    int len = (int)in.size();
    const std::string out = Take(in.empty() ? nullptr : GB2312fromUnicode8(p.p, &len), &len);
    ASSERT_TRUE(check(out).has_value()) << round;
    ASSERT_LE(out.size(), in.size());
  }
}

TEST(CharsetMalformed, encoder_goes_on_after_what_it_cannot_encode) {
  // An emoji, a stray continuation byte, a cut character and an ill-formed
  // lead used to end the output; the text after them must survive.
  const std::string in = "a\xF0\x9F\x98\x80" "b\x80" "c\xE4\xB8" "d\xF8" "e\xE4\xB8\xAD";
  int len = (int)in.size();
  EXPECT_EQ(Take(GB2312fromUnicode8(in.data(), &len), &len), "abcde\xD6\xD0");
  len = 4;
  EXPECT_EQ(GB2312fromUnicode8("\xF0\x9F\x98\x80", &len), nullptr);  // nothing encodable
  EXPECT_EQ(len, 0);
}

// 3.
TEST(CharsetMalformed, fixed_buffers_are_never_overrun) {
  std::mt19937 rng(99);
  for (int round = 0; round < 3000; ++round) {
    std::string in = RandomBytes(rng, 24, true);
    in.erase(std::remove(in.begin(), in.end(), '\0'), in.end());
    ExactBytes src(in + std::string(1, '\0'));
    for (int buflen = 0; buflen <= 12; ++buflen) {
      char *d = static_cast<char *>(malloc((size_t)(buflen ? buflen : 1)));
      const int n = LocaltoUnicode8Ex(d, buflen, src.p);
      ASSERT_LT(n, buflen ? buflen : 1);
      if (buflen) {
        ASSERT_EQ((int)strlen(d), n);
      }
      free(d);
    }
    char param[10];
    const unsigned ch = (unsigned)rng();
    const int n = _SDPARAMToUTF8(param, ch, (int)(rng() % 3));
    ASSERT_LT(n, 10);
    ASSERT_EQ((int)strlen(param), n);
    unsigned short u = 0;
    ExactBytes p(in);
    for (size_t i = 0; i < in.size();) {
      const int k = FirstUTF8_UTF16(&u, p.p + i, (int)(in.size() - i));
      if (k == 0) break;
      ASSERT_GT(k, 0);
      i += (size_t)k;
    }
    (void)checkCharset(p.p, (int)in.size());
    (void)UTF8StringSymbolNum(p.p, (int)in.size());
    (void)myUTF8firstWordlen(p.p, (int)in.size());
    for (int limit = 1; limit <= (int)in.size(); ++limit) ASSERT_LE(UTF8SafeCutLen(p.p, (int)in.size(), limit), limit);
  }
}

// 4.
TEST(CharsetMalformed, packing_undoes_exactly) {
  std::mt19937 rng(3);
  for (int round = 0; round < 3000; ++round) {
    std::string in = RandomBytes(rng, 32, true);
    in.erase(std::remove(in.begin(), in.end(), '\0'), in.end());
    if (in.empty()) continue;
    ExactBytes p(in);
    int len = (int)in.size();
    const std::string packed = Take(GB2312ToLocalUnicode8(p.p, &len), &len);
    ExactBytes q(packed);
    len = (int)packed.size();
    const std::string back = Take(packed.empty() ? nullptr : GB2312FromLocalUnicode8(q.p, &len), &len);
    // A lone high byte at the very end has no code to pack.
    std::string expect = in;
    size_t i = 0;
    while (i < in.size()) i += (uint8_t)in[i] < 0x80 ? 1 : 2;
    if (i > in.size()) expect.pop_back();
    ASSERT_EQ(back, expect) << round;
  }
}

TEST(CharsetMalformed, gb_text_survives_decode_and_encode) {
  Iconv toGb("GB18030", "UTF-32LE");
  std::mt19937 rng(11);
  std::vector<std::string> codes;  // every code that both sources agree on, two bytes
  for (char32_t cp = 0x4E00; cp < 0x9FA6; cp += 7) {
    auto g = toGb(Utf32(cp));
    if (g && g->size() == 2) codes.push_back(*g);
  }
  for (int round = 0; round < 200; ++round) {
    std::string gb;
    for (int i = 0; i < 40; ++i) gb += rng() % 3 ? codes[rng() % codes.size()] : std::string(1, (char)('a' + rng() % 26));
    int len = (int)gb.size();
    const std::string utf8 = Take(GB2312toUnicode8(nullptr, nullptr, gb.data(), &len), &len);
    len = (int)utf8.size();
    EXPECT_EQ(Take(GB2312fromUnicode8(utf8.data(), &len), &len), gb);
  }
}
