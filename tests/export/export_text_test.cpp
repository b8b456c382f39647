// Text rules of the exporters: lists with repetition, format checks, CSV
// cells, file names, UTF-8 cuts.
#include <gtest/gtest.h>

#include "runtime/export/export_text.h"

using namespace panel::exporting;

// A "*n" suffix repeats an entry n times. The wanted count stops the output, so a huge n never
// allocates. Entries longer than maxEntry are dropped without taking a slot, and maxEntry 0 sets
// no length limit. A "*" with no count stays literal, and an empty entry is kept.
TEST(ExportText, lists_expand_repetitions_and_never_exceed_the_wanted_count) {
  struct Case {
    const char *text;
    size_t want, maxEntry;
    std::vector<std::string> out;
  } cases[] = {
      {"%.2f*3", 5, 7, {"%.2f", "%.2f", "%.2f"}},
      {"1,2,6", 3, 0, {"1", "2", "6"}},
      {"1,2,6", 2, 0, {"1", "2"}},
      {"a*4000000000,b", 3, 0, {"a", "a", "a"}},  // a huge count is capped, not allocated
      {"toolongentry,%d", 2, 7, {"%d"}},         // too long: skipped
      {",x", 3, 0, {"", "x"}},
      {"", 3, 0, {}},
      {"x*", 2, 0, {"x*"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseList(c.text, c.want, c.maxEntry), c.out);
  }
}

// Exactly one conversion must match the kind. "%%" does not count as one, while %n, '*' widths,
// positional "1$" and "%lf" are all refused.
TEST(ExportText, formats_need_exactly_one_conversion_of_the_values_kind) {
  struct Case {
    const char *fmt;
    ValueKind kind;
    bool ok;
  } cases[] = {
      {"%d", ValueKind::Integer, true},     {"%05d units", ValueKind::Integer, true},
      {"%x", ValueKind::Integer, true},     {"%ld", ValueKind::Integer, true},
      {"%.2f", ValueKind::Real, true},      {"%e%%", ValueKind::Real, true},
      {"%s", ValueKind::Text, true},        {"%s", ValueKind::Integer, false},
      {"%d", ValueKind::Real, false},       {"%f", ValueKind::Integer, false},
      {"%d%d", ValueKind::Integer, false},  {"%n", ValueKind::Integer, false},
      {"%*d", ValueKind::Integer, false},   {"%1$d", ValueKind::Integer, false},
      {"plain", ValueKind::Integer, false}, {"%", ValueKind::Integer, false},
      {"%lf", ValueKind::Real, false},      {"%.2f%s", ValueKind::Real, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fmt);
    EXPECT_EQ(FormatAccepts(c.fmt, c.kind), c.ok);
  }
}

// A cell starting with '=', '+', '@', '-' or a tab gets an apostrophe unless it reads as a number,
// like "-5". Quoting comes after the prefix, so "=a,b" becomes "'=a,b" inside quotes.
TEST(ExportText, csv_cells_are_quoted_and_formulas_neutralised) {
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"plain", "plain"},          {"a,b", "\"a,b\""},          {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""}, {"=1+2", "'=1+2"},     {"+cmd", "'+cmd"},
      {"@SUM(A1)", "'@SUM(A1)"},   {"-5", "-5"},                {"-2.5e3", "-2.5e3"},
      {"-", "'-"},                 {"=a,b", "\"'=a,b\""},       {"\tx", "'\tx"},
      {"", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(CsvCell(c.in), c.out);
  }
}

TEST(ExportText, file_names_stay_in_their_folder_and_cuts_keep_whole_characters) {
  EXPECT_EQ(PathInFolder("/u", "a.csv"), "/u/a.csv");
  // Any name with a separator, backslash, control character, dot entry, or that is empty gives "",
  // as does a 256-byte name or an empty folder.
  for (const char *bad : {"../a.csv", "a/b.csv", "..", ".", "", "a\nb", "a\\b"}) EXPECT_EQ(PathInFolder("/u", bad), "") << bad;
  EXPECT_EQ(PathInFolder("/u", std::string(256, 'a')), "");
  EXPECT_EQ(PathInFolder("", "a.csv"), "");
  const char t[] = "ab\xE6\xB8\xA9\xF0\x9F\x94\xA5";  // a b 温 U+1F525
  for (size_t max = 0; max <= 9; ++max) {
    size_t n = Utf8CutLen(t, 9, max);
    // The bytes are a (0), b (1), 温 (2-4) and U+1F525 (5-8). A cut never splits a character, so
    // max 7 gives 5 and only max 9 keeps all of it.
    size_t want = max < 2 ? max : max < 5 ? 2 : max < 9 ? 5 : 9;
    EXPECT_EQ(n, want) << max;
  }
}
