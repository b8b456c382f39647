// Streaming decoders: cutting the input anywhere gives the same text.
//
// Case groups:
//   1. every split point (two chunks), every pair of split points (three
//      chunks) and byte-by-byte feeding give the one-shot output and leave the
//      same pending tail, for GB, UTF-8 (with BOM), UTF-16LE and UTF-16BE
//      samples mixing valid, four-byte / surrogate-pair and malformed input
//   2. the same for the raw converters with a caller-held rem
//   3. one-shot output of valid samples equals iconv's
//   4. named cases: a lead byte left pending, a byte-order mark skipped once
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/text/iconv_oracle.h"
#include "windowing/text/charset.h"

using namespace texttest;

namespace {

// Sample is one decoder input: the charset to decode from and its raw bytes. Each sample ends in
// an incomplete sequence, so the final pending tail is compared too.
struct Sample {
  const char *name;
  DomCharsetType charset;
  std::string bytes;
};

// Both helpers build encoded text through iconv from UTF-8. value() throws if iconv refuses the
// input, which fails the test instead of yielding a wrong sample.
std::string Gb(const std::string &utf8) { return Iconv("GB18030", "UTF-8")(utf8).value(); }
std::string Utf16(const char *to, const std::string &utf8) { return Iconv(to, "UTF-8")(utf8).value(); }

// Valid UTF-8 only, so iconv can encode it into every sample charset; each sample appends its own
// malformed or cut bytes after it.
const std::string kMixedUtf8 = "Pump 1 \xE4\xB8\xAD\xE6\x96\x87 \xC3\xA9\xE2\x82\xAC \xF0\x9F\x98\x80 \xEE\x80\x80 ok";

// Inputs that hold a NUL byte or start with one are built with explicit lengths, because a plain
// literal would stop at the NUL.
std::vector<Sample> Samples() {
  return {
      {"gb", CHARSET_GB18030,
       Gb(kMixedUtf8) + std::string("\x81\x30\x41", 3) + "\x80" + "\xFF" + std::string("\x81\x20", 2) +
           std::string("\0x", 2) + "\xAA\xA1" + "\x84\x31\xA5\x30" + "\xD6"},
      {"gb_pending_four_byte", CHARSET_GB2312, Gb(kMixedUtf8) + "\x81\x30\x81"},
      {"utf8", CHARSET_UTF8,
       "\xEF\xBB\xBF" + kMixedUtf8 + "\x80" + "\xC0\x80" + "\xED\xA0\x80" + "\xE4\xB8x" + "\xF5" + "\xF0\x9F\x98"},
      {"utf8_without_bom", CHARSET_UTF8, kMixedUtf8 + "\xE4"},
      {"utf16le", CHARSET_UTF16LE,
       std::string("\xFF\xFE", 2) + Utf16("UTF-16LE", kMixedUtf8) + std::string("\x3D\xD8" "B\0" "\x00\xDC" "\x3D", 7)},
      {"utf16be", CHARSET_UTF16BE,
       std::string("\xFE\xFF", 2) + Utf16("UTF-16BE", kMixedUtf8) + std::string("\xD8\x3D" "\0B" "\xDC\x00" "\xD8\x3D\xDE", 9)},
  };
}

// Equality needs both the output and the held bytes, so a split that drops or duplicates a tail
// byte fails even when the text happens to match.
struct Result {
  std::string out;
  std::string pending;
  bool operator==(const Result &o) const { return out == o.out && pending == o.pending; }
};

// Prints output bytes in hex but only the size of pending, enough to spot a split that loses
// bytes.
std::ostream &operator<<(std::ostream &os, const Result &r) {
  os << "out=";
  for (unsigned char c : r.out) os << std::hex << (int)c << ' ';
  return os << "pending=" << r.pending.size();
}

// The chunk is copied to an exact-size heap block so an overread is caught. len goes in as the
// chunk size and comes back as the output length, which Take uses before freeing the result.
std::string Feed(HDECODER d, const std::string &chunk) {
  ExactBytes in(chunk);
  int len = (int)chunk.size();
  return Take(toUnicode8(d, in.p, &len), &len);
}

// Cuts must be nondecreasing and no larger than the size; equal cuts feed an empty chunk. For
// example, cuts {2,5} on 8 bytes feed [0,2), [2,5) and [5,8). An empty list gives the one-shot
// reference.
Result DecodeInChunks(const Sample &s, const std::vector<size_t> &cuts) {
  HDECODER d = CreateCharsetDecoder(s.charset, CHARSET_UTF8);
  Result r;
  size_t from = 0;
  for (size_t cut : cuts) {
    r.out += Feed(d, s.bytes.substr(from, cut - from));
    from = cut;
  }
  r.out += Feed(d, s.bytes.substr(from));
  // The decoder's held bytes are read before release, so the tail left after the last feed is part
  // of the result.
  r.pending.assign(d->rem, (size_t)d->remlen);
  ReleaseCharsetDecoder(d);
  return r;
}

using RawConverter = char *(*)(char *, int *, const char *, int *);

// Every charset other than the three UTF ones goes to the GB converter, which covers both the
// GB2312 and the GB18030 samples.
RawConverter RawFor(DomCharsetType cs) {
  switch (cs) {
    case CHARSET_UTF8: return UTF8ToUnicode8;
    case CHARSET_UTF16LE: return UTF16LEToUnicode8;
    case CHARSET_UTF16BE: return UTF16BEToUnicode8;
    default: return GB2312toUnicode8;
  }
}

// The caller owns rem and remlen across calls, standing in for the decoder's state. Reading starts
// after skip bytes so the result can match the decoder, which consumes a leading mark. Empty
// chunks are skipped, and the last chunk always runs to the end.
Result RawInChunks(const Sample &s, size_t skip, const std::vector<size_t> &cuts) {
  char rem[10] = {};
  int remlen = 0;
  Result r;
  size_t from = skip;
  std::vector<size_t> all = cuts;
  all.push_back(s.bytes.size());
  for (size_t cut : all) {
    const std::string chunk = s.bytes.substr(from, cut - from);
    from = cut;
    if (chunk.empty()) continue;
    ExactBytes in(chunk);
    int len = (int)chunk.size();
    r.out += Take(RawFor(s.charset)(rem, &remlen, in.p, &len), &len);
  }
  r.pending.assign(rem, (size_t)remlen);
  return r;
}

// For UTF-8 the mark counts only if it is present (utf8_without_bom gives 0). Both UTF-16 samples
// start with one, so they always give 2.
size_t BomLength(const Sample &s) {
  if (s.charset == CHARSET_UTF8) return s.bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  if (s.charset == CHARSET_UTF16LE || s.charset == CHARSET_UTF16BE) return 2;
  return 0;
}

}  // namespace

// 1.
TEST(CharsetStream, every_split_gives_the_one_shot_output) {
  for (const Sample &s : Samples()) {
    SCOPED_TRACE(s.name);
    const Result once = DecodeInChunks(s, {});
    // A non-empty reference keeps an empty decode from matching every split trivially.
    ASSERT_FALSE(once.out.empty());
    const size_t n = s.bytes.size();
    // i runs to n inclusive, so an empty first or last chunk is included.
    for (size_t i = 0; i <= n; ++i) ASSERT_EQ(DecodeInChunks(s, {i}), once) << "cut at " << i;
    // All pairs with j >= i, including equal cuts that feed an empty middle chunk. This takes
    // about n squared over two decodes per sample.
    for (size_t i = 0; i <= n; ++i)
      for (size_t j = i; j <= n; ++j) ASSERT_EQ(DecodeInChunks(s, {i, j}), once) << "cuts " << i << "," << j;
    std::vector<size_t> everyByte;
    // Cuts at 1 through n-1 make every chunk exactly one byte.
    for (size_t i = 1; i < n; ++i) everyByte.push_back(i);
    EXPECT_EQ(DecodeInChunks(s, everyByte), once);
  }
}

// 2.
TEST(CharsetStream, raw_converters_carry_the_tail_in_rem) {
  for (const Sample &s : Samples()) {
    SCOPED_TRACE(s.name);
    const size_t skip = BomLength(s);
    const Result once = RawInChunks(s, skip, {});
    // The raw path, with its caller-held tail, must agree with the decoder on both output and
    // pending bytes.
    EXPECT_EQ(once, DecodeInChunks(s, {}));
    // Cuts start at skip, because RawInChunks never reads the mark bytes.
    for (size_t i = skip; i <= s.bytes.size(); ++i) ASSERT_EQ(RawInChunks(s, skip, {i}), once) << i;
  }
}

// 3.
TEST(CharsetStream, valid_text_decodes_like_iconv) {
  const std::string gb = Gb(kMixedUtf8);
  int len = (int)gb.size();
  // Null rem and remlen means a one-shot call with no carried state.
  EXPECT_EQ(Take(GB2312toUnicode8(nullptr, nullptr, gb.data(), &len), &len), kMixedUtf8);
  for (const char *cs : {"UTF-16LE", "UTF-16BE"}) {
    const std::string u16 = Utf16(cs, kMixedUtf8);
    len = (int)u16.size();
    // Index 6 is the first letter after "UTF-16", so 'L' selects little-endian.
    RawConverter conv = cs[6] == 'L' ? UTF16LEToUnicode8 : UTF16BEToUnicode8;
    EXPECT_EQ(Take(conv(nullptr, nullptr, u16.data(), &len), &len), kMixedUtf8) << cs;
  }
}

// Each case gets a fresh decoder and a single feed, and only the returned text is checked.
TEST(CharsetStream, malformed_pieces_decode_to_replacements) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    DomCharsetType cs;
    std::string in, out;
  } cases[] = {
      {CHARSET_GB18030, std::string("\x81\x30\x41", 3), fffd + "A"},          // broken four-byte code
      {CHARSET_GB18030, std::string("\x81\x30\x81\x41", 4), fffd + "\xE4\xB8\x84"},  // then 8141
      {CHARSET_GB18030, std::string("\x81\x30\x81\x20", 4), fffd + " "},      // then a bad pair
      {CHARSET_GB18030, std::string("\x81\x30\xD6\xD0", 4), fffd + "\xE4\xB8\xAD"},
      {CHARSET_GB18030, std::string("\x84\x31\xA5\x30", 4), fffd},             // past U+FFFF, below U+10000
      {CHARSET_GB18030, std::string("\x95\x32\x82\x36", 4), "\xF0\xA0\x80\x80"},  // U+20000
      {CHARSET_UTF8, "a\x80" "b", "a" + fffd + "b"},
      {CHARSET_UTF8, "\xC0\x80", fffd + fffd},
      {CHARSET_UTF8, "\xED\xA0\x80", fffd + fffd + fffd},
      {CHARSET_UTF8, "\xE4\xB8x", fffd + "x"},
      {CHARSET_UTF8, "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {CHARSET_UTF16LE, std::string("\x3D\xD8\x00\xDE", 4), "\xF0\x9F\x98\x80"},
      {CHARSET_UTF16LE, std::string("\x3D\xD8" "B\0", 4), fffd + "B"},
      {CHARSET_UTF16LE, std::string("\x00\xDC" "B\0", 4), fffd + "B"},
      {CHARSET_UTF16BE, std::string("\xDB\xFF\xDF\xFF", 4), "\xF4\x8F\xBF\xBF"},
  };
  for (const Case &c : cases) {
    HDECODER d = CreateCharsetDecoder(c.cs, CHARSET_UTF8);
    EXPECT_EQ(Feed(d, c.in), c.out) << c.cs << " " << c.in;
    ReleaseCharsetDecoder(d);
  }
}

// 4.
TEST(CharsetStream, a_lead_byte_at_the_end_waits_for_its_trail) {
  // rem needs no initial contents; only remlen of 0 says nothing is held.
  char rem[10];
  int remlen = 0;
  int len = 3;
  Owned first(GB2312toUnicode8(rem, &remlen, "ab\xD6", &len));
  EXPECT_STREQ(first.get(), "ab");
  // The held lead byte is not counted in the output length.
  EXPECT_EQ(len, 2);
  ASSERT_EQ(remlen, 1);
  EXPECT_EQ((uint8_t)rem[0], 0xD6);
  // len must be reset because the first call overwrote it with its output length.
  len = 2;
  // The held D6 joins with D0 to form one two-byte GB character.
  Owned second(GB2312toUnicode8(rem, &remlen, "\xD0" "c", &len));
  EXPECT_STREQ(second.get(), "\xE4\xB8\xAD" "c");
  EXPECT_EQ(remlen, 0);
}

TEST(CharsetStream, byte_order_mark_is_skipped_only_at_the_start) {
  HDECODER d = CreateCharsetDecoder(CHARSET_UTF8, CHARSET_UTF8);
  // The mark is split 2+1 across feeds: the first two bytes produce nothing and the third
  // completes the mark without output.
  EXPECT_EQ(Feed(d, "\xEF\xBB"), "");
  EXPECT_EQ(Feed(d, "\xBF" "a"), "a");
  EXPECT_EQ(Feed(d, "\xEF\xBB\xBF"), "\xEF\xBB\xBF");  // later it is a character (U+FEFF)
  ReleaseCharsetDecoder(d);
  d = CreateCharsetDecoder(CHARSET_UTF16BE, CHARSET_UTF8);
  // The mark is consumed and sets the decoder's byte order, as the next assertion checks.
  EXPECT_EQ(Feed(d, std::string("\xFE\xFF\x4E\x2D", 4)), "\xE4\xB8\xAD");
  EXPECT_EQ(d->bBigEndian, 1);
  ReleaseCharsetDecoder(d);
  EXPECT_EQ(toUnicode8(nullptr, "a", nullptr), nullptr);
  int len = 1;
  // d is assigned inside the call so the decoder can still be released afterwards.
  EXPECT_EQ(fromUnicode8(d = CreateCharsetDecoder(CHARSET_GBK, CHARSET_UTF8), "a", &len), nullptr);
  ReleaseCharsetDecoder(d);
}

// Expected -1 means an incomplete symbol or empty input. UTF-8 "\xF0" expects 4, a length taken
// from the lead byte alone. A UTF-16BE high surrogate followed by a non-surrogate expects 2.
TEST(CharsetStream, first_symbol_length_per_charset) {
  struct Case {
    DomCharsetType cs;
    std::string in;
    int len;
  } cases[] = {
      {CHARSET_GB2312, "a", 1},     {CHARSET_GB2312, "\xD6\xD0", 2}, {CHARSET_GB2312, "\xD6", -1},
      {CHARSET_GB18030, "\x81\x30\x81\x30", 4}, {CHARSET_GB18030, "\x81\x30\x81", -1},
      {CHARSET_UTF8, "\xE4\xB8\xAD", 3}, {CHARSET_UTF8, "\xF0", 4},  {CHARSET_UTF8, "", -1},
      {CHARSET_UTF16LE, std::string("a\0", 2), 2},  {CHARSET_UTF16LE, std::string("\x3D\xD8\x00\xDE", 4), 4},
      {CHARSET_UTF16BE, std::string("\xD8\x3D\0a", 4), 2}, {CHARSET_UTF16BE, "a", -1},
  };
  for (const Case &c : cases) {
    HDECODER d = CreateCharsetDecoder(c.cs, CHARSET_UTF8);
    EXPECT_EQ(GetFirstSymbolLen(d, c.in.data(), (int)c.in.size()), c.len) << c.cs << " " << c.in;
    ReleaseCharsetDecoder(d);
  }
  EXPECT_EQ(GetFirstSymbolLen(nullptr, "a", 1), -1);
}
