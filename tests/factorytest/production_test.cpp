// Production test page.
//   1. Line assembler alone: split lines, LF, CR-only, CRLF (also split
//      across chunks), NUL bytes, invalid and split UTF-8, Reset.
//   2. Phrase table: each phrase gives its summary line and colour; "ok" and
//      "fail" verdicts; the programming flags; lines without phrases.
//   3. A new board starts clean: "begin to erase flash" and Reset.
//   4. Buttons: summary/detail tab and the "status" of the buttons.
//   5. The port: a pseudo-terminal stands in for the fixture's serial line;
//      chunks written by the peer end up as summary lines with colours, and
//      the detail view keeps every byte after a NUL. A missing port gives the
//      red failure line.
#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include "pages/fixture_line_assembler.h"
#include "pages/tool_production_test.h"
#include "tests/factorytest/veko_test_support.h"
#include "veko_settings.h"
#include "veko_translator.h"

using vekotest::ColouredLine;
using vekotest::PtyPeer;
using vekotest::ResultLines;
using vekotest::WaitFor;

namespace {

// The bytes of a literal, embedded NULs included.
template <size_t N>
QByteArray Bytes(const char (&text)[N]) {
  // N counts the NUL the compiler adds at the end, so N - 1 keeps every byte of the literal,
  // embedded NULs included. The const char* constructor alone would stop at the first NUL. For
  // example, "ab\0cd\n" has N = 7 and gives 6 bytes.
  return QByteArray(text, static_cast<int>(N - 1));
}

// Summary maps exactly these two colours to "G " and "R ". A result line in any other colour shows
// as "? " and so fails comparison with every expected list.
const QColor kGreen(12, 202, 66);
const QColor kRed(255, 0, 0);

void UseEnglish() {
  // A failing ASSERT here returns only from this helper, not from the calling test. Reload after
  // the setting so that later page texts come out in English, which every expected summary string
  // assumes.
  ASSERT_EQ(VekoSettings::GetInstance()->SetValue("Language", "english"), 0);
  VekoTranslator::Reload();
}

// Summary lines as "G text" / "R text" for compact comparisons.
QStringList Summary(QTextEdit* view) {
  // Result lines come from ResultLines. Colours are compared for exact equality.
  QStringList out;
  for (const ColouredLine& line : ResultLines(view)) {
    const char* colour = line.colour == kGreen ? "G " : line.colour == kRed ? "R " : "? ";
    // mid(9) removes the nine characters "******** " (eight stars and a space) that the page
    // writes before each result line, as the plain-text checks further down show.
    out << QString::fromLatin1(colour) + line.text.mid(9);  // drop "******** "
  }
  return out;
}

// 1 ---------------------------------------------------------------------------
struct Assembled {
  // detail gathers every piece's text, while lines gets only pieces the assembler marked as ended,
  // so a trailing partial line appears in detail but never in lines.
  QString detail;
  QStringList lines;
};

// Feeds the chunks in order into one assembler, so a pending partial line or a trailing CR carries
// across chunk boundaries, as it would on the serial line.
Assembled Feed(FixtureLineAssembler& lines, const QList<QByteArray>& chunks) {
  Assembled out;
  for (const QByteArray& chunk : chunks) {
    for (const auto& piece : lines.Feed(chunk)) {
      out.detail += piece.detail;
      if (piece.lineEnded) out.lines << piece.line;
    }
  }
  return out;
}

TEST(FixtureLines, assemble_lines_across_chunks_and_line_ends) {
  // One U+FFFD is expected in the line for each invalid byte, so "\xff\xfe" gives two.
  const QString replacement(QChar(0xFFFD));
  const struct {
    const char* name;
    QList<QByteArray> chunks;
    QStringList lines;
    // Expected detail is the bytes read as Latin-1, with CR, LF and CR LF each turned into one
    // "\n" and NULs removed. Lines are decoded as UTF-8, so invalid_utf8 and
    // utf8_split_between_chunks expect different text in the two.
    QString detail;
    QByteArray pending;
  } cases[] = {
      {"lf", {"a\nb\n"}, {"a", "b"}, "a\nb\n", ""},
      {"split_line", {"VEKO_HARD_E", "MMC: ok\n"}, {"VEKO_HARD_EMMC: ok"}, "VEKO_HARD_EMMC: ok\n", ""},
      {"three_chunks_one_line", {"ab", "c", "d\nef"}, {"abcd"}, "abcd\nef", "ef"},
      {"cr_only", {"mmc 2 exit\r"}, {"mmc 2 exit"}, "mmc 2 exit\n", ""},
      {"cr_only_in_own_chunk", {"x", "\r", "y\r"}, {"x", "y"}, "x\ny\n", ""},
      {"crlf", {"a\r\nb\r\n"}, {"a", "b"}, "a\nb\n", ""},
      {"crlf_split_between_chunks", {"a\r", "\nb\r", "\n"}, {"a", "b"}, "a\nb\n", ""},
      {"mixed_cr_and_lf_in_one_chunk", {"a\rb\nc"}, {"a", "b"}, "a\nb\nc", "c"},
      {"empty_lines_kept_as_empty", {"\n\n"}, {"", ""}, "\n\n", ""},
      {"nul_bytes_dropped_not_the_rest", {Bytes("ab\0cd\n")}, {"abcd"}, "abcd\n", ""},
      {"leading_nul", {Bytes("\0\0mmc 2 exit\n")}, {"mmc 2 exit"}, "mmc 2 exit\n", ""},
      {"invalid_utf8", {"x\xff\xfey\n"}, {"x" + replacement + replacement + "y"}, QString::fromLatin1("x\xff\xfey\n"), ""},
      {"utf8_split_between_chunks", {"\xe4\xb8", "\xad\n"}, {QString::fromUtf8("中")},
       QString::fromLatin1("\xe4\xb8\xad\n"), ""},
      {"no_line_end_yet", {"partial"}, {}, "partial", "partial"},
  };
  // A fresh assembler per case keeps any case from seeing another's pending bytes or dangling CR.
  for (const auto& c : cases) {
    FixtureLineAssembler lines;
    const Assembled got = Feed(lines, c.chunks);
    EXPECT_EQ(got.lines, c.lines) << c.name;
    EXPECT_EQ(got.detail, c.detail) << c.name;
    EXPECT_EQ(lines.Pending(), c.pending) << c.name;
  }
}

TEST(FixtureLines, reset_drops_the_pending_line_and_a_dangling_cr) {
  // After "k\r" the assembler still holds the CR and would swallow a following LF as the second
  // half of a CR LF pair.
  FixtureLineAssembler lines;
  Feed(lines, {"VEKO_HARD_DDR: o", "k\r"});
  // The result is ignored; only the partial "sprite suc" left pending matters.
  lines.Feed("sprite suc");
  // Reset must drop both the pending text and the held CR. Afterwards the leading "\n" ends an
  // empty line instead of completing the old pair.
  lines.Reset();
  EXPECT_TRUE(lines.Pending().isEmpty());
  // The LF of the previous board's CR LF no longer pairs: it ends an empty line.
  const Assembled got = Feed(lines, {"\nmmc 2 exit\n"});
  EXPECT_EQ(got.lines, QStringList({"", "mmc 2 exit"}));
}

// 2 ---------------------------------------------------------------------------
class ProductionPage : public ::testing::Test {
 protected:
  void SetUp() override {
    UseEnglish();
    // No port under the temporary root unless a test makes one.
    vekotest::RemoveRootFile("/dev/ttyS2");
    // Each test gets a new page, deleted in TearDown, so no programming flags or view text carry
    // over between tests.
    page = new ToolProductionTest(nullptr);
  }
  void TearDown() override { delete page; }
  ToolProductionTest* page = nullptr;
};

TEST_F(ProductionPage, each_phrase_gives_its_line_and_colour) {
  // The cases show the verdict rule: only a lowercase "ok" after the tag, with or without a space
  // or a trailing CR, is green. "OK", "nok", other words or nothing are red. Phrases are matched
  // case-sensitively, and lines without a phrase add nothing.
  const struct {
    const char* input;
    const char* summary;  // "" when nothing is shown
  } cases[] = {
      {"[  1.0] begin to erase flash now", "G Start erasing flash!"},
      {"successed in erasing flash", "G Erasing flash succeed!"},
      {"successed in download part rootfs", "G Burn Rootfs succeed!"},
      {"successed in downloading uboot", "G Burn Uboot succeed!"},
      {"mmc 2 exit", "G Shutdown!"},
      {"VEKO_HARD_NET: ok", "G Network OK!"},
      {"VEKO_HARD_NET:ok", "G Network OK!"},
      {"VEKO_HARD_NET: fail", "R Network anomaly!"},
      {"VEKO_HARD_NET: OK", "R Network anomaly!"},
      {"VEKO_HARD_NET: broken", "R Network anomaly!"},
      {"VEKO_HARD_NET: link down, nok", "R Network anomaly!"},
      {"VEKO_HARD_NET:", "R Network anomaly!"},
      {"VEKO_HARD_EMMC: ok", "G EMMC OK!"},
      {"VEKO_HARD_EMMC: fail", "R EMMC anomaly!"},
      {"VEKO_HARD_EMMC: token error", "R EMMC anomaly!"},
      {"VEKO_HARD_DDR: ok", "G DDR OK!"},
      {"VEKO_HARD_DDR: ok\r", "G DDR OK!"},
      {"VEKO_HARD_DDR: fail", "R DDR anomaly!"},
      {"ok VEKO_HARD_DDR: fail", "R DDR anomaly!"},  // only what follows the tag counts
      {"Sprite Success", ""},                        // case-sensitive
      {"nothing to see here ok", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    // Cleared per case so each comparison sees only the line this input produced.
    page->SummaryView()->clear();
    page->ParseLine(QString::fromLatin1(c.input));
    // An empty summary means an empty expected list. QStringList({""}) would instead expect one
    // blank line.
    const QStringList expected = QString(c.summary).isEmpty() ? QStringList() : QStringList({c.summary});
    EXPECT_EQ(Summary(page->SummaryView()), expected) << c.input;
  }
}

TEST_F(ProductionPage, first_phrase_in_table_order_decides) {
  // The line holds both the erase phrase and a DDR tag. Only the erase result is expected, so
  // matching stops at the first table entry found.
  page->ParseLine("begin to erase flash; VEKO_HARD_DDR: fail");
  EXPECT_EQ(Summary(page->SummaryView()), QStringList({"G Start erasing flash!"}));
}

TEST_F(ProductionPage, burn_succeeds_only_after_both_programming_steps) {
  // ProcessData takes raw bytes through the line assembler, unlike ParseLine, which takes one
  // finished line. "sprite success" turns green only because both the uboot and rootfs lines came
  // before it.
  page->ProcessData("successed in downloading uboot\nsuccessed in download part rootfs\nsprite success\n");
  EXPECT_EQ(Summary(page->SummaryView()),
            QStringList({"G Burn Uboot succeed!", "G Burn Rootfs succeed!", "G Burn succeed!"}));
  page->SummaryView()->clear();
  // The rootfs line is absent here, so "sprite success" gives the red prompt instead of "Burn
  // succeed!".
  page->ProcessData("begin to erase flash\nsuccessed in downloading uboot\nsprite success\n");
  EXPECT_EQ(Summary(page->SummaryView()),
            QStringList({"G Start erasing flash!", "G Burn Uboot succeed!",
                         "R Prompt for successful burning, but some results were not detected!"}));
}

TEST_F(ProductionPage, result_lines_go_to_both_views_after_their_source_line) {
  // The tag is split across two calls, so the page must keep the partial line between calls.
  page->ProcessData("VEKO_HARD_E");
  page->ProcessData("MMC: ok\nplain line\n");
  EXPECT_EQ(Summary(page->SummaryView()), QStringList({"G EMMC OK!"}));
  EXPECT_EQ(page->SummaryView()->toPlainText(), QString("******** EMMC OK!\n"));
  // Each result line lands in the detail view right after its source line and before the next one.
  // The plain line gets no result line.
  EXPECT_EQ(page->DetailView()->toPlainText(), QString("VEKO_HARD_EMMC: ok\n******** EMMC OK!\nplain line\n"));
  EXPECT_EQ(Summary(page->DetailView()), QStringList({"G EMMC OK!"}));
}

TEST_F(ProductionPage, text_after_a_result_is_black_again) {
  page->ProcessData("VEKO_HARD_DDR: fail\nafter\n");
  // Block 0 is the source line, block 1 the red result and block 2 the following text. Its first
  // fragment shows that the red does not carry over to text appended afterwards.
  const QTextBlock last = page->DetailView()->document()->findBlockByNumber(2);
  ASSERT_EQ(last.text(), QString("after"));
  EXPECT_EQ(last.begin().fragment().charFormat().foreground().color(), QColor(0, 0, 0));
}

// 3 ---------------------------------------------------------------------------
TEST_F(ProductionPage, a_new_board_does_not_inherit_the_last_boards_programming) {
  // Both programming flags are set, but "sprite success" never comes.
  page->ProcessData("successed in downloading uboot\nsuccessed in download part rootfs\n");
  // "begin to erase flash" must clear the flags, so the later "sprite success" sees only uboot and
  // gives the red prompt.
  page->ProcessData("begin to erase flash\nsuccessed in downloading uboot\nsprite success\n");
  EXPECT_EQ(Summary(page->SummaryView()).last(),
            QString("R Prompt for successful burning, but some results were not detected!"));
}

TEST_F(ProductionPage, reset_clears_views_flags_and_the_partial_line) {
  // The input ends with a partial "VEKO_HARD_DDR: o" still pending while both flags are set.
  page->ProcessData("successed in downloading uboot\nsuccessed in download part rootfs\nVEKO_HARD_DDR: o");
  // Buttons are found by object name, so renaming them in the page breaks these tests.
  page->findChild<QPushButton*>("btnReset")->click();
  EXPECT_TRUE(page->PendingLine().isEmpty());
  // Only the port line of the new attempt is left (no port under the root).
  EXPECT_EQ(Summary(page->SummaryView()), QStringList({"R Open COM failed! [/dev/ttyS2]"}));
  page->SummaryView()->clear();
  // The pending "o" was dropped, so "k" is a lone line with no phrase. The flags were cleared, so
  // the prompt is red.
  page->ProcessData("k\nsprite success\n");
  EXPECT_EQ(Summary(page->SummaryView()),
            QStringList({"R Prompt for successful burning, but some results were not detected!"}));
}

// 4 ---------------------------------------------------------------------------
TEST_F(ProductionPage, buttons_choose_the_view_and_mark_themselves) {
  auto* summary = page->findChild<QPushButton*>("btnSummary");
  auto* detail = page->findChild<QPushButton*>("btnDetail");
  auto* reset = page->findChild<QPushButton*>("btnReset");
  // Index 0 is the summary view and index 1 the detail view.
  EXPECT_EQ(page->Views()->currentIndex(), 0);
  EXPECT_EQ(summary->property("status").toString(), QString("on"));
  EXPECT_EQ(detail->property("status").toString(), QString("off"));
  EXPECT_EQ(reset->property("status").toString(), QString("off"));
  EXPECT_EQ(summary->text(), QString("Abstract"));

  detail->click();
  EXPECT_EQ(page->Views()->currentIndex(), 1);
  EXPECT_EQ(summary->property("status").toString(), QString("off"));
  EXPECT_EQ(detail->property("status").toString(), QString("on"));
  // The style sheet paints the marked button white on red.
  detail->ensurePolished();
  EXPECT_EQ(detail->palette().color(QPalette::Button), QColor(255, 0, 0));
  EXPECT_EQ(summary->palette().color(QPalette::Button), QColor(96, 168, 239));

  summary->click();
  EXPECT_EQ(page->Views()->currentIndex(), 0);
  EXPECT_EQ(summary->property("status").toString(), QString("on"));
  EXPECT_EQ(detail->property("status").toString(), QString("off"));
  EXPECT_TRUE(page->SummaryView()->isReadOnly());
  EXPECT_TRUE(page->DetailView()->isReadOnly());
  // The tab bar is expected hidden, so switching views goes through the buttons.
  EXPECT_FALSE(page->Views()->tabBar()->isVisible());
}

// 5 ---------------------------------------------------------------------------
TEST(ProductionPort, follows_the_fixture_report_over_the_serial_line) {
  UseEnglish();
  // The pseudo-terminal appears at /dev/ttyS2 under the temporary root. It must exist before the
  // page is built, because the page opens the port then.
  PtyPeer fixture("/dev/ttyS2");
  ASSERT_TRUE(fixture.Ready());
  ToolProductionTest page(nullptr);
  // WaitFor keeps the event loop running until the open result shows, so nothing is written before
  // the port is open.
  ASSERT_TRUE(WaitFor([&] { return !Summary(page.SummaryView()).isEmpty(); }));
  ASSERT_EQ(Summary(page.SummaryView()), QStringList({"G Open COM succeed! [/dev/ttyS2]"}));
  ASSERT_TRUE(page.IsPortOpen());

  // Each chunk is written once the page has shown the one before, so the
  // page really sees these chunk boundaries.
  const QList<QByteArray> chunks = {
      "begin to erase flash\r\n",
      "successed in erasing fl",
      "ash\r\nsuccessed in downloading uboot\n",
      Bytes("\0\0successed in download part rootfs\n"),
      "sprite success\r",
      "mmc 2 exit\r",
      "VEKO_HARD_NET: ok\nVEKO_HARD_EMMC: \xff\xfe fail\n",
      Bytes("VEKO_HARD_DDR:\0 ok\n"),
      "no phrase here\n",
  };
  QString detailSoFar = page.DetailView()->toPlainText();
  for (const QByteArray& chunk : chunks) {
    // The detail view grows even for a chunk without a line end, because the assembler hands out
    // partial text at once. So waiting for growth works for every chunk, the NUL-led one included.
    const int before = page.DetailView()->toPlainText().size();
    ASSERT_TRUE(fixture.Write(chunk));
    ASSERT_TRUE(WaitFor([&] { return page.DetailView()->toPlainText().size() > before; })) << chunk.constData();
  }
  // Waits until the last chunk has been shown in full before checking.
  ASSERT_TRUE(WaitFor([&] { return page.DetailView()->toPlainText().endsWith("no phrase here\n"); }));

  // The CR-only ends of "sprite success" and "mmc 2 exit" still end lines. Invalid bytes before
  // "fail" still give red, and the NUL after the DDR tag is dropped, leaving a green "ok".
  EXPECT_EQ(Summary(page.SummaryView()), QStringList({
                                             "G Open COM succeed! [/dev/ttyS2]",
                                             "G Start erasing flash!",
                                             "G Erasing flash succeed!",
                                             "G Burn Uboot succeed!",
                                             "G Burn Rootfs succeed!",
                                             "G Burn succeed!",
                                             "G Shutdown!",
                                             "G Network OK!",
                                             "R EMMC anomaly!",
                                             "G DDR OK!",
                                         }));
  const QString detail = page.DetailView()->toPlainText();
  EXPECT_TRUE(detail.contains("successed in download part rootfs\n******** Burn Rootfs succeed!\n"));
  // Invalid bytes appear in the detail view as their Latin-1 characters.
  EXPECT_TRUE(detail.contains(QString::fromLatin1("VEKO_HARD_EMMC: \xff\xfe fail\n******** EMMC anomaly!\n")));
  EXPECT_TRUE(detail.contains("VEKO_HARD_DDR: ok\n"));  // the bytes after the NUL are shown
  EXPECT_TRUE(detail.contains("mmc 2 exit\n******** Shutdown!\n"));
  // No NUL byte from the fixture reaches the detail view.
  EXPECT_FALSE(detail.contains(QChar(0)));
}

TEST(ProductionPort, reset_reopens_the_port_and_starts_clean) {
  UseEnglish();
  PtyPeer fixture("/dev/ttyS2");
  ASSERT_TRUE(fixture.Ready());
  ToolProductionTest page(nullptr);
  ASSERT_TRUE(WaitFor([&] { return page.IsPortOpen(); }));
  ASSERT_TRUE(fixture.Write("successed in downloading uboot\nsuccessed in download part rootfs\nVEKO_HARD_NET: o"));
  // Waiting until the partial line is pending ensures the bytes were read before the reset, so the
  // reset really has something to drop.
  ASSERT_TRUE(WaitFor([&] { return page.PendingLine() == "VEKO_HARD_NET: o"; }));

  page.findChild<QPushButton*>("btnReset")->click();
  // Reset reopens the port at once, and the summary then holds only the new open line.
  EXPECT_TRUE(page.IsPortOpen());
  EXPECT_EQ(Summary(page.SummaryView()), QStringList({"G Open COM succeed! [/dev/ttyS2]"}));
  ASSERT_TRUE(fixture.Write("k\nsprite success\n"));
  // Two lines: the open line and the prompt, since "k" completes no tag after the reset.
  ASSERT_TRUE(WaitFor([&] { return Summary(page.SummaryView()).size() == 2; }));
  EXPECT_EQ(Summary(page.SummaryView())[1],
            QString("R Prompt for successful burning, but some results were not detected!"));
}

TEST(ProductionPort, a_missing_port_gives_the_red_line_in_both_views) {
  // The other port tests switch back to English themselves, so this language change does not
  // affect them.
  ASSERT_EQ(VekoSettings::GetInstance()->SetValue("Language", "chinese"), 0);
  VekoTranslator::Reload();
  vekotest::RemoveRootFile("/dev/ttyS2");
  ToolProductionTest page(nullptr);
  ASSERT_TRUE(WaitFor([&] { return !Summary(page.SummaryView()).isEmpty(); }));
  // The failure line in the chosen language must appear, red, in both views.
  const QStringList expected({QString::fromUtf8("R 打开串口失败！ [/dev/ttyS2]")});
  EXPECT_EQ(Summary(page.SummaryView()), expected);
  EXPECT_EQ(Summary(page.DetailView()), expected);
  EXPECT_FALSE(page.IsPortOpen());
}

}  // namespace
