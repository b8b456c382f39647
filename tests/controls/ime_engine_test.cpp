// The input engine over the project's generated tables: keystrokes to the GB
// bytes sent to the target, paging, phrases, automatic commit, full-width
// characters and punctuation (checked through iconv), and damaged tables.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "windowing/controls/ime_engine_internal.h"
#include "windowing/controls/ime_table_internal.h"

using fenestra::ime::HzEngine;
using fenestra::ime::HzTable;
using fenestra::ime::ImeOutput;

namespace {

std::string TableDir() {
  const char *b = getenv("PANEL_BUILD_DIR");
  return std::string(b ? b : ".") + "/share/VID_AR/ime/";
}

std::vector<uint8_t> ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// GB bytes to UTF-8 through glibc iconv (the independent oracle).
std::string GbToUtf8(const std::string &gb) {
  iconv_t cd = iconv_open("UTF-8", "GB18030");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "<iconv>";
  std::string in = gb, out(gb.size() * 4 + 4, '\0');
  char *ip = in.data(), *op = out.data();
  size_t il = in.size(), ol = out.size();
  const size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) return "<invalid>";
  out.resize(out.size() - ol);
  return out;
}

// Records what the engine sends: two-byte messages as their pair, single
// characters as themselves.
struct Recorder : ImeOutput {
  std::string bytes;
  std::vector<int> singles;
  void WriteMsg(const char *b, size_t len, bool) override { bytes.append(b, len); }
  void OutChar(unsigned char c) override {
    singles.push_back(c);
    bytes.push_back(static_cast<char>(c));
  }
};

class ImeEngineTest : public ::testing::Test {
 protected:
  void Use(const char *name) {
    std::string err;
    auto t = fenestra::ime::LoadHzTable(TableDir() + name, &err);
    ASSERT_TRUE(t) << name << ": " << err;
    engine.SetTable(t);
  }
  void Type(const char *keys) {
    for (const char *p = keys; *p; ++p) engine.Filter(static_cast<unsigned char>(*p));
  }
  Recorder out;
  HzEngine engine{&out};
};

TEST_F(ImeEngineTest, KeystrokesGiveTheGbTextSent) {
  struct Case {
    const char *table, *keys, *utf8;
  } cases[] = {
      {"pinyin.tab", "zhong ", "中"},              // space commits the first candidate
      {"pinyin.tab", "zhong3", "重"},              // selection key
      {"pinyin.tab", "zhongguo ", "中国"},         // a phrase
      {"pinyin.tab", "zg1", "中国"},               // phrase as the only candidate
      {"pinyin.tab", "jiqiren ", "机器人"},        // three-character phrase
      {"pinyin.tab", "zhong=2", "众"},             // second page, second candidate
      {"pinyin.tab", "zhong==1", "中"},            // paging wraps to the first page
      {"pinyin.tab", "zhong=-2", "种"},            // and back
      {"pinyin.tab", "ai2ba3", "哎吧"},
      {"pinyin.tab", "ren\x08\x08\x08" "a ", "啊"}, // backspace to nothing, then a new spelling
      {"pinyin.tab", "ba\x1b" "a ", "啊"},         // escape drops the composition
      {"pinyin.tab", "1", "1"},                    // selection key without candidates
      {"pinyin.tab", " ", " "},
      {"wubi.tab", "aaaa", "工"},                  // a lone full code commits at once
      {"wubi.tab", "wwwx2", "们"},                 // two candidates: no automatic commit
      {"wubi.tab", "a2", "式"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.keys);
    Use(c.table);
    out = Recorder{};
    Type(c.keys);
    EXPECT_EQ(c.utf8, GbToUtf8(out.bytes));
    EXPECT_EQ(0, engine.InputCount());
  }
}

TEST_F(ImeEngineTest, UnmatchedKeyKeepsCandidatesAndShowsAfterDash) {
  Use("pinyin.tab");
  Type("baq");
  EXPECT_EQ(3, engine.InputCount());
  EXPECT_EQ(2, engine.InputMatch());
  ASSERT_EQ(3, engine.CandidateCount());
  EXPECT_EQ("八", GbToUtf8(engine.Candidate(0)));
  EXPECT_EQ("拼音 ba-q 1八 2把 3吧 ", GbToUtf8(engine.Prompt(true)));
  // Backspace over the unmatched key goes back to the matched prefix.
  engine.Filter(8);
  EXPECT_EQ(2, engine.InputMatch());
  EXPECT_EQ("拼音 ba 1八 2把 3吧 ", GbToUtf8(engine.Prompt(true)));
  // Committing feeds keys beyond the matched prefix in again.
  Type("q");
  engine.Filter('2');
  EXPECT_EQ("把", GbToUtf8(out.bytes));
  EXPECT_EQ(1, engine.InputCount());
  EXPECT_EQ(0, engine.InputMatch());
}

TEST_F(ImeEngineTest, PagesHoldAtMostMaxDupSelAndShowTheBackMark) {
  Use("pinyin.tab");
  Type("zhong");
  EXPECT_TRUE(engine.MultiPage());
  EXPECT_EQ(5, engine.CandidateCount());
  engine.Filter('=');
  // The longer spellings under the prefix follow on the second page.
  EXPECT_EQ(4, engine.CandidateCount());
  EXPECT_EQ("拼音 zhong < 1终 2众 3中国 4中文 ", GbToUtf8(engine.Prompt(true)));
  Type("zh");  // input keys still extend the composition
  EXPECT_EQ(7, engine.InputCount());
}

TEST_F(ImeEngineTest, FullWidthCharactersMatchIconv) {
  Use("pinyin.tab");
  engine.fullChar = true;
  // Every printable character, against glibc's GB18030 decoder and the
  // Unicode full-width forms (U+FF01-U+FF5E) where the table uses them.
  for (int c = 0x20; c < 0x7F; ++c) {
    out = Recorder{};
    engine.Filter(static_cast<unsigned char>(c));
    ASSERT_EQ(2u, out.bytes.size()) << c;
    const std::string u = GbToUtf8(out.bytes);
    SCOPED_TRACE(c);
    // Quotes and brackets take the Chinese marks; everything else, '$', '~'
    // and '_' included, is its full-width form U+FF01 + (c - 0x21).
    switch (c) {
      case ' ': EXPECT_EQ("\u3000", u); break;
      case '"': EXPECT_EQ("\u201D", u); break;
      case '\'': EXPECT_EQ("\u2019", u); break;
      case '`': EXPECT_EQ("\u2018", u); break;
      case '[': EXPECT_EQ("\u3014", u); break;
      case ']': EXPECT_EQ("\u3015", u); break;
      default: {
        const unsigned cp = 0xFF01u + static_cast<unsigned>(c - 0x21);
        const char expect[3] = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                                static_cast<char>(0x80 | (cp & 0x3F))};
        EXPECT_EQ(std::string(expect, 3), u);
      }
    }
  }
  out = Recorder{};
  Type("A~");
  EXPECT_EQ("\xA3\xC1\xA1\xAB", out.bytes);
}

TEST_F(ImeEngineTest, FullWidthPunctuationAlternatesPairs) {
  Use("pinyin.tab");
  engine.fullPunc = true;
  Type("((");
  EXPECT_EQ("\xA3\xA8\xA3\xA9", out.bytes);
  out = Recorder{};
  Type("^\"\",.?");
  EXPECT_EQ("……“”，。？", GbToUtf8(out.bytes));
  // A punctuation mark ends a composition without committing it.
  out = Recorder{};
  Type("zhong,");
  EXPECT_EQ("，", GbToUtf8(out.bytes));
  EXPECT_EQ(0, engine.InputCount());
}

TEST_F(ImeEngineTest, HanziOffPassesCharactersThrough) {
  Use("wubi.tab");
  engine.hanzi = false;
  Type("ab\x08");
  EXPECT_EQ((std::vector<int>{'a', 'b', 8}), out.singles);
  EXPECT_EQ("\xA1\xBE" "EN\xA1\xBF", engine.Prompt(true));
}

// ---- Damaged tables ---------------------------------------------------------

struct Images {
  std::vector<uint8_t> tab, phr, lx;
};

Images PinyinImages() {
  return Images{ReadFile(TableDir() + "pinyin.tab"), ReadFile(TableDir() + "pinyin.tab.phr"),
                ReadFile(TableDir() + "pinyin.tab.lx")};
}

void Put32(std::vector<uint8_t> *v, size_t at, int32_t x) { memcpy(v->data() + at, &x, 4); }
void Put16(std::vector<uint8_t> *v, size_t at, uint16_t x) { memcpy(v->data() + at, &x, 2); }

std::shared_ptr<const HzTable> Parse(const Images &im, std::string *err) {
  return fenestra::ime::ParseHzTable(im.tab.data(), im.tab.size(), im.phr.empty() ? nullptr : im.phr.data(),
                                     im.phr.size(), im.lx.empty() ? nullptr : im.lx.data(), im.lx.size(), err);
}

TEST(ImeTableTest, CorruptVariantsAreRefused) {
  const Images good = PinyinImages();
  ASSERT_GT(good.tab.size(), 416u);
  std::string err;
  ASSERT_TRUE(Parse(good, &err)) << err;
  struct Variant {
    const char *name;
    void (*damage)(Images *);
  } variants[] = {
      {"empty", [](Images *m) { m->tab.clear(); }},
      {"short header", [](Images *m) { m->tab.resize(415); }},
      {"magic", [](Images *m) { m->tab[0] = 'X'; }},
      {"magic without NUL", [](Images *m) { m->tab[5] = 'X'; }},
      {"last item cut", [](Images *m) { m->tab.pop_back(); }},
      {"TotalChar huge", [](Images *m) { Put32(&m->tab, 76, 0x7FFFFFFF); }},
      {"TotalChar negative", [](Images *m) { Put32(&m->tab, 76, -1); }},
      {"TotalKey 0", [](Images *m) { Put32(&m->tab, 64, 0); }},
      {"TotalKey 64", [](Images *m) { Put32(&m->tab, 64, 64); }},
      {"MaxPress 11", [](Images *m) { Put32(&m->tab, 68, 11); }},
      {"MaxDupSel 0", [](Images *m) { Put32(&m->tab, 72, 0); }},
      {"MaxDupSel 17", [](Images *m) { Put32(&m->tab, 72, 17); }},
      {"MaxDupSel above the selection keys", [](Images *m) { Put32(&m->tab, 72, 11); }},
      {"KeyMap above TotalKey", [](Images *m) { m->tab[80 + 'a'] = 40; }},
      {"KeyIndex beyond items", [](Images *m) { Put16(&m->tab, 272 + 2 * 27, 0xFFFF); }},
      {"KeyIndex descending", [](Images *m) { Put16(&m->tab, 272 + 2 * 3, 30); }},
      {"PhraseNum negative", [](Images *m) { Put32(&m->tab, 400, -5); }},
      {"PhraseNum beyond phrase file", [](Images *m) { Put32(&m->tab, 400, 100000); }},
      {"phrase file missing", [](Images *m) { m->phr.clear(); }},
      {"association file missing", [](Images *m) { m->lx.clear(); }},
  };
  for (const Variant &v : variants) {
    Images m = good;
    v.damage(&m);
    err.clear();
    EXPECT_FALSE(Parse(m, &err)) << v.name;
    EXPECT_FALSE(err.empty()) << v.name;
  }
}

TEST(ImeTableTest, ImpossiblePhrasesReadAsErrorAndLongOnesWhole) {
  Images m = PinyinImages();
  // Phrase 0 claims 200 bytes; phrase 1 runs backwards; phrase 2 past the end.
  Put32(&m.phr, 8, 200);
  auto t = Parse(m, nullptr);
  ASSERT_TRUE(t);
  EXPECT_EQ("error", t->PhraseText(0));
  EXPECT_EQ("error", t->PhraseText(1));
  EXPECT_EQ("error", t->PhraseText(-1));
  EXPECT_EQ("error", t->PhraseText(t->phraseNum));
  Images far = PinyinImages();
  Put32(&far.phr, 4 * (far.phr.size() / 4 > 8 ? 7 : 2), 1 << 30);
  auto t2 = Parse(far, nullptr);
  ASSERT_TRUE(t2);
  for (int n = 0; n < t2->phraseNum; ++n) EXPECT_LE(t2->PhraseText(n).size(), 128u);

  // A 128-byte phrase is a whole candidate.
  Images big = PinyinImages();
  const int32_t count = 6, phraseNum = count + 1;
  const size_t base = static_cast<size_t>(phraseNum) * 4 + 4;
  std::vector<uint8_t> phr(base, 0);
  Put32(&phr, 0, count);
  for (int i = 0; i <= count; ++i) Put32(&phr, static_cast<size_t>(i + 1) * 4, i * 128);
  for (int i = 0; i < count * 128; i += 2) {
    phr.push_back(0xD6);
    phr.push_back(0xD0);
  }
  big.phr = phr;
  auto t3 = Parse(big, nullptr);
  ASSERT_TRUE(t3);
  Recorder out;
  HzEngine engine(&out);
  engine.SetTable(t3);
  for (const char *p = "zg1"; *p; ++p) engine.Filter(static_cast<unsigned char>(*p));
  EXPECT_EQ(128u, out.bytes.size());
}

}  // namespace
