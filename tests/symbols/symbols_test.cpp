// Symbols and label groups.
//   1. Symbol files: "num" against the entries present (more, fewer, far
//      more), numbers out of range, missing values, duplicates, UTF-8 texts
//      kept byte for byte.
//   2. The language register chooses the file.
//   3. Symbol references: "I" followed by digits only.
//   4. Label groups: by value, by index, counts, first match wins.
#include <gtest/gtest.h>

#include <string>

#include "runtime/panelcore.h"
#include "runtime/services/symbols.h"
#include "tests/lifecycle/project_builder.h"

namespace {

using paneltest::IndexBuilder;
using paneltest::TempRoot;

const char kChinese[] = "\xE6\xB8\xA9\xE5\xBA\xA6\xE8\xBF\x87\xE9\xAB\x98";  // 温度过高
const char kEmoji[] = "\xF0\x9F\x94\xA5 hot";

// num is written as given, independent of the children, so tests can declare more or fewer entries
// than they supply.
std::string SymbolFile(int num, const std::string &children) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><symbdef><symbol num=\"" + std::to_string(num) + "\">" +
         children + "</symbol></symbdef>";
}

class SymbolTest : public ::testing::Test {
 protected:
  // Writes an index that points symbdef at symb.xml (or the given raw index), writes the symbol
  // file there and initialises panelcore, which loads the table; a failed ASSERT here only leaves
  // this helper, not the calling test.
  void Start(const std::string &symbolFile, const std::string &index = "") {
    IndexBuilder()
        .Raw(index.empty() ? "<symbdef num=\"1\" path=\"/var/setting/hmi/symb.xml\"/>" : index)
        .WriteTo(root_);
    root_.WriteFile("/var/setting/hmi/symb.xml", symbolFile);
    ASSERT_EQ(0, PanelcoreInit());
  }
  // Closing the table matters: a second InitSymbolTable while one is loaded returns -1.
  void TearDown() override { PanelcoreCleanUp(); CloseSymbolTable(); }
  TempRoot root_;
};

// With num 10 the table reports 11 entries, one more than num; s_11 lies above num and is dropped,
// while zero and negative ids read as a single space.
TEST_F(SymbolTest, TenSymbolsGiveElevenEntries) {
  std::string kids;
  for (int i = 1; i <= 10; ++i) kids += "<s_" + std::to_string(i) + " value=\"text" + std::to_string(i) + "\"/>";
  Start(SymbolFile(10, kids + "<s_11 value=\"beyond\"/>"));
  EXPECT_EQ(11, nSymbolNum);
  EXPECT_STREQ("text1", GetSymbolByID(1));
  EXPECT_STREQ("text10", GetSymbolByID(10));
  EXPECT_STREQ(" ", GetSymbolByID(11)) << "a child above num is ignored";
  EXPECT_STREQ(" ", GetSymbolByID(0));
  EXPECT_STREQ(" ", GetSymbolByID(-5));
  EXPECT_EQ(-1, InitSymbolTable()) << "already loaded";
}

// A null want marks an id within num that has no text, so the lookup gives null, unlike ids out of
// range, which give a single space.
struct SparseCaseDef {
  int id;
  const char *want;  // null: in range without text
};

// A sparse table with a huge number: the array stays small, nSymbolNum
// says its size (every element of it can be read), and the huge number
// is still found.
TEST_F(SymbolTest, NumLargerThanTheEntriesIsSafe) {
  // Children: sy3 twice (the first is kept), sy7 without a value, two names without a number, and
  // sy1999999999 just under the huge num.
  Start(SymbolFile(2000000000, "<sy3 value=\"three\"/><sy7/><sy3 value=\"again\"/><x value=\"short name\"/>"
                               "<syabc value=\"no number\"/><sy1999999999 value=\"far\"/>"));
  ASSERT_GT(nSymbolNum, 3);
  EXPECT_LT(nSymbolNum, 1 << 16) << "the array grows with the entries";
  int texts = 0;
  // Reads only up to nSymbolNum; sy3 is the one text inside that range, while sy1999999999 lies
  // beyond it and is still found.
  for (int i = 0; i < nSymbolNum; ++i) texts += gHmiSymbol[i] != nullptr;  // within the array
  EXPECT_EQ(1, texts);
  // In range without text: 1, 7, 8, 1999999998 and 2000000000 give null; above num or zero gives a
  // space.
  const SparseCaseDef cases[] = {{3, "three"}, {7, nullptr}, {1, nullptr}, {8, nullptr}, {1999999999, "far"},
                                 {1999999998, nullptr}, {2000000000, nullptr}, {2000000001, " "}, {0, " "}};
  for (const SparseCaseDef &c : cases) {
    const char *got = GetSymbolByID(c.id);
    if (c.want)
      EXPECT_STREQ(c.want, got) << c.id;
    else
      EXPECT_EQ(nullptr, got) << c.id;
  }
  EXPECT_STREQ("fallback", GetSymbolTextOrSelf("I7", "fallback"));
  EXPECT_STREQ("three", GetSymbolTextOrSelf("I3", "fallback"));
}

TEST_F(SymbolTest, Utf8TextsAreKeptByteForByte) {
  Start(SymbolFile(3, std::string("<sy1 value=\"") + kChinese + "\"/><sy2 value=\"" + kEmoji +
                          "\"/><sy3 value=\"a &amp; b &lt;c&gt;\"/>"));
  EXPECT_STREQ(kChinese, GetSymbolByID(1));
  EXPECT_STREQ(kEmoji, GetSymbolByID(2));
  EXPECT_STREQ("a & b <c>", GetSymbolByID(3));
}

TEST_F(SymbolTest, BadFilesLeaveNoTable) {
  // Each file must leave no entries: num 0, a negative num, text that is not XML, and XML without
  // symbdef.
  for (const std::string &file : {SymbolFile(0, "<sy1 value=\"x\"/>"), SymbolFile(-3, ""), std::string("not xml"),
                                  std::string("<a><b/></a>")}) {
    Start(file);
    EXPECT_EQ(0, nSymbolNum) << file;
    EXPECT_STREQ(" ", GetSymbolByID(1));
    // Start initialises panelcore again on the next pass, and TearDown runs only once after the
    // loop.
    PanelcoreCleanUp();
  }
}

TEST_F(SymbolTest, TheLanguageRegisterChoosesTheFile) {
  const std::string index =
      "<symbdef num=\"2\" path=\"/var/setting/hmi/symb.xml\"><lang001 path=\"/var/setting/hmi/l1.xml\"/>"
      "<lang002 path=\"/var/setting/hmi/l2.xml\"/></symbdef>";
  root_.WriteFile("/var/setting/hmi/l1.xml", SymbolFile(1, "<sy1 value=\"one\"/>"));
  root_.WriteFile("/var/setting/hmi/l2.xml", SymbolFile(1, "<sy1 value=\"zwei\"/>"));
  Start(SymbolFile(1, "<sy1 value=\"default\"/>"), index);
  struct {
    int lang;
    const char *want;
  } cases[] = {{1, "one"}, {2, "zwei"}, {3, "default"}, {0, "default"}};
  for (auto &c : cases) {
    SetLocal4X16Register(SYSREG_LANGUAGE, c.lang);
    // Reloaded after each register change so the load sees the new language; 3 has no lang file
    // and 0 picks none, so both use the default path.
    CloseSymbolTable();
    ASSERT_EQ(2, InitSymbolTable()) << c.lang;
    EXPECT_STREQ(c.want, GetSymbolByID(1)) << "language " << c.lang;
  }
}

TEST(SymbolRef, OnlyIFollowedByDigits) {
  struct {
    const char *text;
    int id;
  } cases[] = {{"I12", 12}, {"I0", 0}, {"I007", 7}, {"I", -1}, {"INPUT", -1}, {"I12a", -1}, {"i12", -1},
               {" I12", -1}, {"I-3", -1}, {"XI12", -1}, {"I99999999999", 2147483647}, {"", -1}, {nullptr, -1}};
  for (auto &c : cases) EXPECT_EQ(c.id, GetSymbolRefID(c.text)) << (c.text ? c.text : "null");
  EXPECT_STREQ("INPUT", GetSymbolTextOrSelf("INPUT", nullptr)) << "a caption with an I is shown as it is";
  // No symbol table is loaded in this test, so even a valid reference yields a space.
  EXPECT_STREQ(" ", GetSymbolTextOrSelf("I5", nullptr)) << "no table";
}

// The first label element holds group 5 twice (the second is shadowed), a status without a value,
// and group 07 with the value -1 twice; a second label element holds group 8.
const char kLabels[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><labeldef><other/><label>"
    "<grp id=\"5\" num=\"3\"><status001 value=\"10\" text=\"off\"/><status002 value=\"20\" text=\"\xE5\xBC\x80\"/>"
    "<status003 text=\"no value\"/></grp>"
    "<grp id=\"5\" num=\"9\"><status001 value=\"10\" text=\"shadowed\"/></grp>"
    "<grp id=\"07\" num=\"1\"><status001 value=\"-1\" text=\"minus\"/><status002 value=\"-1\" text=\"second\"/></grp>"
    "</label><label><grp id=\"8\" num=\"1\"/></label></labeldef>";

TEST(LabelGroups, LookupsByValueAndIndex) {
  TempRoot root;
  root.WriteFile(LABEL_DEF_FILE, kLabels);
  ASSERT_EQ(0, InitGroupTagString());
  EXPECT_STREQ("off", GetTagStringByID(5, 10));
  EXPECT_STREQ("\xE5\xBC\x80", GetTagStringByID(5, 20));
  EXPECT_EQ(nullptr, GetTagStringByID(5, 30));
  EXPECT_STREQ("minus", GetTagStringByID(7, -1)) << "ids compared as numbers, first match wins";
  EXPECT_EQ(nullptr, GetTagStringByID(8, 0)) << "only the first label element counts";
  int v = 1234;
  // Indexes count from 0 within the first matching group, and the status's value goes to *v when
  // it has one.
  EXPECT_STREQ("off", GetTagStringByIndex(5, 0, &v));
  EXPECT_EQ(10, v);
  v = 1234;
  EXPECT_STREQ("no value", GetTagStringByIndex(5, 2, &v));
  EXPECT_EQ(1234, v) << "no value attribute leaves the output alone";
  // Index 3 lies past group 5's three statuses, as do -1 and huge indexes.
  EXPECT_EQ(nullptr, GetTagStringByIndex(5, 3, &v));
  EXPECT_EQ(nullptr, GetTagStringByIndex(5, -1, &v));
  EXPECT_EQ(nullptr, GetTagStringByIndex(5, 100000, &v));
  EXPECT_STREQ("off", GetTagStringByIndex(5, 0, nullptr));
  EXPECT_EQ(3, GetGroupTagStringNum(5));
  EXPECT_EQ(0, GetGroupTagStringNum(99));
  EXPECT_EQ(0, CloseGroupTagString());
  EXPECT_EQ(nullptr, GetTagStringByID(5, 10)) << "closed";
}

TEST(LabelGroups, MissingFileOrLabelElement) {
  TempRoot root;
  // Without the file, or with a file lacking a label element, init returns -1 and lookups stay
  // empty.
  EXPECT_EQ(-1, InitGroupTagString());
  root.WriteFile(LABEL_DEF_FILE, "<labeldef><nolabel/></labeldef>");
  EXPECT_EQ(-1, InitGroupTagString());
  EXPECT_EQ(nullptr, GetTagStringByID(5, 10));
  EXPECT_EQ(0, GetGroupTagStringNum(5));
}

}  // namespace
