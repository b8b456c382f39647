// The multi-line edit "textedit":
//   1. key and character sequences -> text and caret offset: line breaks,
//      GB and UTF-8 characters, "\r\n" pairs stepped over whole, Home and
//      End to the line's ends, overwrite, read-only;
//   2. caret coordinates against TTF_SizeUTF8, wrapped lines counted by an
//      independent greedy wrap over TTF_SizeUTF8 widths;
//   3. scroll bars: ranges, following the caret, notifications and the wheel;
//   4. an edited text lays out exactly like the same text set at once;
//   5. malformed input and unterminated buffers (AddressSanitizer tree);
//   6. pixels at 16 and 32 bpp: background inside the margins, selection.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <tuple>

#include "tests/controls/edit_fixture.h"
#include "tests/support/fake_clock.h"
#include "windowing/controls/sdl_scrollbar.h"

namespace {

using controltest::CodesFrom;
using controltest::Notes;
using controltest::Pos;
using namespace edittest;

// Fixture for the multi-line edit tests, run once per colour depth given as the test parameter;
// StartEdit receives that depth and StopEdit releases it after each test.
class TextEditTest : public ::testing::TestWithParam<int>, public EditFixture {
 protected:
  void SetUp() override { StartEdit(GetParam()); }
  void TearDown() override { StopEdit(); }
  // Reads the control's internal edit record so tests can check caret offsets, caret pixels and
  // document size directly instead of inferring them from the screen.
  EBMLEDITDATA *Rec(HSDLWND w) { return static_cast<EBMLEDITDATA *>(SDL_GetWindowAdditionalData2(w)); }
  // Line pitch the layout is expected to use: font height plus 5 pixels; document heights below
  // are checked as whole multiples of it.
  int LineHeight() { return SDL_GetFontHeight(SDL_GetWindowFont(host_)) + 5; }
};

// One scripted case: style bits and initial text for a new control, the steps sent to it, then the
// expected text and the caret as a byte offset into that text.
struct TextCase {
  const char *what;
  DWORD style;
  const char *initial;
  std::vector<Step> steps;
  std::string text;
  int caret;
};

TEST_P(TextEditTest, KeySequences) {
  // Carets are byte offsets, so a multi-byte character moves them by its full length: in the
  // GB/UTF-8 row, Left then Backspace removes the second character and leaves the caret just after
  // kZhong at byte 3.
  const TextCase cases[] = {
      {"lines typed", 0, "", {Char('a'), Char('b'), Key(SDLK_RETURN), Char('c')}, "ab\nc", 4},
      {"GB and UTF-8, backspace by character", 0, "",
       {Char(kZhongGB), Char(Packed(kWen)), Char('x'), Key(SDLK_LEFT), Key(SDLK_BACKSPACE)}, kZhong + "x", 3},
      {"right and left by character", 0, kZhong.c_str(),
       {Key(SDLK_LEFT), Key(SDLK_RIGHT), Key(SDLK_LEFT), Char('a')}, "a" + kZhong, 1},
      {"home and end stay on the line", 0, "abc\ndef", {Key(SDLK_HOME)}, "abc\ndef", 4},
      {"end of the line", 0, "abc\ndef", {Key(SDLK_UP), Key(SDLK_HOME), Key(SDLK_END)}, "abc\ndef", 3},
      {"up keeps the column", 0, "abc\nabc", {Key(SDLK_LEFT), Key(SDLK_UP)}, "abc\nabc", 2},
      {"a CR LF pair is one step", 0, "ab\r\ncd", {Key(SDLK_HOME), Key(SDLK_LEFT)}, "ab\r\ncd", 2},
      {"and one deletion", 0, "ab\r\ncd", {Key(SDLK_HOME), Key(SDLK_BACKSPACE)}, "abcd", 2},
      {"delete joins paragraphs", 0, "ab\ncd", {Key(SDLK_UP), Key(SDLK_END), Key(SDLK_DELETE)}, "abcd", 2},
      {"overwrite", 0, "abc", {Key(SDLK_HOME), Key(SDLK_INSERT), Char('x'), Char(kZhongGB)}, "x" + kZhong + "c", 4},
      {"overwrite stops at a line break", 0, "a\nb", {Key(SDLK_UP), Key(SDLK_END), Key(SDLK_INSERT), Char('z')},
       "az\nb", 2},
      {"read-only", SDL_ES_READONLY, "ro", {Char('x'), Key(SDLK_BACKSPACE), Key(SDLK_RETURN)}, "ro", 2},
      {"upper case", SDL_ES_UPPERCASE, "", {Char('q')}, "Q", 1},
      {"control characters type nothing", 0, "", {Char(8), Char(13), Char(SDLK_F1)}, "", 0},
      {"moves stop at the ends", 0, "a", {Key(SDLK_RIGHT), Key(SDLK_DOWN), Key(SDLK_HOME), Key(SDLK_LEFT), Key(SDLK_UP)},
       "a", 0},
  };
  // Each case gets its own control id, 201 upwards.
  int id = 200;
  for (const TextCase &c : cases) {
    HSDLWND e = Make("textedit", c.initial, c.style, ++id, 10, 10, 280, 120);
    Send(e, c.steps);
    EXPECT_EQ(c.text, Text(e)) << c.what;
    // The length message must report bytes, matching the expected std::string size rather than a
    // character count.
    EXPECT_EQ(static_cast<int>(c.text.size()), SDL_SendMessage(e, SDL_MSG_GETTEXTLENGTH, 0, 0)) << c.what;
    EXPECT_EQ(c.caret, Rec(e)->caretindex) << c.what;
    // Pending work for this control is drained before it is destroyed.
    RunUntilIdle();
    SDL_DestoryWindow(e);
  }
}

TEST_P(TextEditTest, CaretAndWrappedLinesFollowMeasuredWidths) {
  HSDLWND e = Make("textedit", "", 0, 1, 10, 10, 280, 120);
  SDL_SendMessage(e, SDL_MSG_SETFOCUS, 0, 0);
  EBMLEDITDATA *rec = Rec(e);
  // fh is the bare font height; lh minus fh is the spare room split above and below a glyph.
  const int lh = LineHeight(), fh = lh - 5, indent = rec->firstlinespace;
  EXPECT_EQ(lh, indent);
  Send(e, Type("Wave"));
  Send(e, {Key(SDLK_RETURN), Char(kZhongGB), Char(Packed(kWen))});
  // The caret x adds the one-pixel border and the indent, which also applies on the second
  // paragraph, then the measured width of the two CJK characters.
  EXPECT_EQ(1 + indent + CjkWidth(kZhong + kWen), rec->caretx);
  // Second line, glyph centred in its pitch: with a 16-pixel font, lh is 21 and the caret y is 1 +
  // 21 + 2 = 24.
  EXPECT_EQ(1 + lh + (lh - fh) / 2, rec->carety);
  const CaretBitmap *caret = Caret(rec->hcaret);
  EXPECT_EQ(rec->caretx, caret->x);
  EXPECT_EQ(rec->carety, caret->y);
  Send(e, {Key(SDLK_UP)});
  const int column = CjkWidth(kZhong + kWen);
  size_t keep = 0;
  while (keep < 4 && AsciiWidth(std::string("Wave").substr(0, keep + 1)) <= column) ++keep;
  EXPECT_EQ(static_cast<int>(keep), rec->caretindex) << "the character left of the column";
  EXPECT_EQ(1 + indent + AsciiWidth(std::string("Wave").substr(0, keep)), rec->caretx);
  Send(e, {Key(SDLK_END), Key(SDLK_DOWN)});
  EXPECT_EQ(static_cast<int>(Text(e).size()), rec->caretindex) << "beyond the shorter line: its end";
  // Only the first notification from id 1 is checked, and it must be SETFOCUS.
  EXPECT_EQ(std::vector<int>{SDL_EN_SETFOCUS}, std::vector<int>{CodesFrom(1).front()});

  // Word wrap: lines counted by a greedy wrap over TTF_SizeUTF8 widths.
  const int width = 150;
  HSDLWND w = Make("textedit", "", SDL_ES_WORDWRAP, 2, 10, 140, width, 90);
  const std::string words = "the quick brown fox jumps over the lazy dog";
  SDL_SetWindowText(w, words.c_str());
  // Two pixels of border come off the usable width.
  const int room = width - 2;
  int lines = 0;
  // Independent greedy wrap: each line takes at least one character, then extends while the next
  // prefix still fits; only the first line loses the indent. The test expects the control's line
  // count to match this character-level count.
  for (size_t at = 0; at < words.size(); ++lines) {
    const int avail = lines == 0 ? room - indent : room;
    size_t n = 1;
    while (at + n < words.size() && AsciiWidth(words.substr(at, n + 1)) <= avail) ++n;
    at += n;
  }
  EXPECT_GT(lines, 2);
  EXPECT_EQ(lines * lh, Rec(w)->doch);
  // Setting text leaves the caret at its end.
  EXPECT_EQ(static_cast<int>(words.size()), Rec(w)->caretindex);
  RunUntilIdle();
}

TEST_P(TextEditTest, ScrollBarsFollowTheCaret) {
  HSDLWND e = Make("textedit", "", SDL_WS_VSCROLL | SDL_WS_HSCROLL, 1, 10, 10, 200, 100);
  EBMLEDITDATA *rec = Rec(e);
  HSDLWND vbar = SDL_GetWindowByCtrlID(e, SDL_IDC_VSCROLL);
  HSDLWND hbar = SDL_GetWindowByCtrlID(e, SDL_IDC_HSCROLL);
  ASSERT_NE(0u, vbar);
  ASSERT_NE(0u, hbar);
  EXPECT_EQ(rec->hvscroll, vbar);
  const int lh = LineHeight();
  std::string many;
  for (int i = 0; i < 20; ++i) many += "line " + std::to_string(i) + "\n";
  many += "a much longer last line that runs far past the right edge";
  SDL_SetWindowText(e, many.c_str());
  // Each visible extent loses one border pixel and 17 pixels for the other bar.
  const int areaH = 100 - 1 - 17, areaW = 200 - 1 - 17;
  const auto *vi = static_cast<ScrollBarInfo *>(SDL_GetWindowAdditionalData2(vbar));
  const auto *hi = static_cast<ScrollBarInfo *>(SDL_GetWindowAdditionalData2(hbar));
  // Twenty lines ending in newline plus the long last line make 21 lines.
  EXPECT_EQ(21 * lh, rec->doch);
  EXPECT_EQ(rec->doch, vi->contsize);
  EXPECT_EQ(areaH, vi->contpagesize);
  // A bar line step is half the line pitch, but never below 1.
  EXPECT_EQ(std::max(1, lh / 2), vi->lineheight);
  // Following the caret to the end scrolls until the last line's bottom meets the area's bottom.
  EXPECT_EQ(21 * lh - areaH, rec->docy) << "scrolled to the caret at the end";
  EXPECT_GT(rec->docw, areaW);
  EXPECT_EQ(rec->docw, hi->contsize);
  EXPECT_GT(rec->docx, 0);

  // The user drags the vertical bar to the top: the text follows.
  SDL_SendMessage(vbar, SDL_MSG_MOUSE_LDOWN, Pos(10 + 200 - 8, 10 + 16 + 1), 0);
  EXPECT_EQ(0, rec->docy);
  // Wheel amounts travel in lParam; 0xFFEC, read as a signed 16-bit value, is -20, and two such
  // steps would pass the top, so docy must clamp at 0.
  SDL_SendMessage(e, SDL_MSG_MOUSE_WHEELUP, 0, 20);
  EXPECT_EQ(10, rec->docy);
  SDL_SendMessage(e, SDL_MSG_MOUSE_WHEELUP, 0, 0xFFEC);
  SDL_SendMessage(e, SDL_MSG_MOUSE_WHEELUP, 0, 0xFFEC);
  EXPECT_EQ(0, rec->docy) << "not above the top";
  RunUntilIdle();

  HSDLWND wrapped = Make("textedit", "", SDL_WS_VSCROLL | SDL_WS_HSCROLL | SDL_ES_WORDWRAP, 2, 10, 120, 200, 100);
  // With word wrap no horizontal bar is created, even though HSCROLL was requested.
  EXPECT_EQ(0u, SDL_GetWindowByCtrlID(wrapped, SDL_IDC_HSCROLL)) << "wrapped text needs no horizontal bar";
  HSDLWND wbar = SDL_GetWindowByCtrlID(wrapped, SDL_IDC_VSCROLL);
  EXPECT_NE(0u, wbar);
  SDL_SetWindowText(wrapped, many.c_str());
  const int tall = Rec(wrapped)->doch;
  // Shrinking the window rewraps the text and moves the 16-pixel-wide vertical bar to the new
  // right edge.
  SDL_MoveWindow(wrapped, 10, 120, 120, 100);
  EXPECT_GT(Rec(wrapped)->doch, tall) << "narrower: wrapped into more lines";
  SDL_Rect br{};
  SDL_GetWindowRect(wbar, &br);
  EXPECT_EQ(120 - 16, br.x) << "the bar follows the right edge";
  EXPECT_EQ(Rec(wrapped)->doch,
            static_cast<ScrollBarInfo *>(SDL_GetWindowAdditionalData2(wbar))->contsize);
  RunUntilIdle();
}

// Caret places visited by walking every line with Home and Up.
std::vector<std::tuple<int, int, int>> Walk(HSDLWND e, EBMLEDITDATA *rec) {
  // Starts at End, then alternates Home and Up, recording each caret index, x and document y
  // (carety plus docy, so scrolling does not change it); it stops once Up no longer moves the
  // caret, with 200 steps as a bound.
  std::vector<std::tuple<int, int, int>> seen;
  SDL_SendMessage(e, SDL_MSG_KEY_DOWN, SDLK_END, 0);
  for (int i = 0; i < 200; ++i) {
    seen.emplace_back(rec->caretindex, rec->caretx, rec->carety + rec->docy);
    const int before = rec->caretindex;
    SDL_SendMessage(e, SDL_MSG_KEY_DOWN, (i % 2) ? SDLK_UP : SDLK_HOME, 0);
    if (rec->caretindex == before && (i % 2)) break;
  }
  return seen;
}

TEST_P(TextEditTest, EditedTextLaysOutLikeFreshText) {
  HSDLWND e = Make("textedit", "", SDL_ES_WORDWRAP | SDL_WS_VSCROLL, 1, 10, 10, 160, 200);
  Send(e, Type("first paragraph with several words"));
  Send(e, {Key(SDLK_RETURN), Key(SDLK_RETURN)});
  Send(e, Type("third one"));
  Send(e, {Key(SDLK_UP), Key(SDLK_UP), Key(SDLK_HOME)});
  Send(e, Type("inserted words that wrap "));
  // Mixes an insertion, a CJK character, joins by Backspace and deletions, so that the incremental
  // relayout is exercised along several paths.
  Send(e, {Char(kZhongGB), Key(SDLK_DOWN), Key(SDLK_DOWN), Key(SDLK_BACKSPACE), Key(SDLK_BACKSPACE)});
  for (int i = 0; i < 6; ++i) Send(e, {Key(SDLK_LEFT), Key(SDLK_DELETE)});
  const std::string text = Text(e);
  // A second control of the same size and style gets the final text in one call; height, width and
  // every caret place must agree.
  HSDLWND fresh = Make("textedit", "", SDL_ES_WORDWRAP | SDL_WS_VSCROLL, 2, 10, 10, 160, 200);
  SDL_SetWindowText(fresh, text.c_str());
  EXPECT_EQ(Rec(fresh)->doch, Rec(e)->doch) << text;
  EXPECT_EQ(Rec(fresh)->docw, Rec(e)->docw);
  EXPECT_EQ(Walk(fresh, Rec(fresh)), Walk(e, Rec(e))) << text;
  RunUntilIdle();
}

TEST_P(TextEditTest, MalformedInputAndUnterminatedBuffers) {
  HSDLWND e = Make("textedit", "", 0, 1, 10, 10, 200, 100);
  // Exactly six bytes with no terminator, so any read past the given length shows up under
  // AddressSanitizer; the last two bytes begin a UTF-8 sequence that is cut short.
  char *raw = static_cast<char *>(malloc(6));
  memcpy(raw, "ab\r\n\xE4\xB8", 6);
  // SETTEXT takes the byte count in lParam and returns the length kept: the incomplete character
  // is dropped, leaving 4 bytes.
  EXPECT_EQ(4, SDL_SendMessage(e, SDL_MSG_SETTEXT, reinterpret_cast<SDL_WPARAM>(raw), 6)) << "cut character dropped";
  EXPECT_EQ("ab\r\n", Text(e));
  free(raw);
  // Stray continuation bytes, invalid lead bytes and packed multi-byte values; whatever each
  // inserts, the text must remain valid UTF-8.
  const SDL_WPARAM params[] = {0xFFFFFFFFu, 0x80, 0xBF, 0xFF, 0xC0C0, 0x80E4, 0xBFBFBFF8u, 0x30813081u, 0xA1A1, 0x80C2};
  for (SDL_WPARAM p : params) {
    SDL_SendMessage(e, SDL_MSG_CHAR, p, 0);
    EXPECT_TRUE(ValidUtf8(Text(e))) << std::hex << p;
  }
  // Growing past the first buffer many times.
  for (int i = 0; i < 1500; ++i) SDL_SendMessage(e, SDL_MSG_CHAR, 'a' + i % 26, 0);
  EXPECT_EQ(static_cast<size_t>(SDL_SendMessage(e, SDL_MSG_GETTEXTLENGTH, 0, 0)), Text(e).size());
  // After many buffer growths the reported length still matches the text, and the buffer stays
  // larger than the text.
  EXPECT_LT(Rec(e)->textlen, Rec(e)->buflen);
  for (int i = 0; i < 40; ++i) {
    Send(e, {Key(i % 3 ? SDLK_LEFT : SDLK_UP), Key(i % 4 ? SDLK_BACKSPACE : SDLK_DELETE)});
    const std::string t = Text(e);
    EXPECT_TRUE(ValidUtf8(t));
    const int at = Rec(e)->caretindex;
    // The caret must never rest on a UTF-8 continuation byte (top bits 10), whichever key moved it
    // or deleted beside it.
    EXPECT_TRUE(at == static_cast<int>(t.size()) || (static_cast<unsigned char>(t[at]) & 0xC0) != 0x80);
  }
  // A null text pointer empties the control and reports length 0.
  EXPECT_EQ(0, SDL_SendMessage(e, SDL_MSG_SETTEXT, 0, 0));
  EXPECT_EQ("", Text(e));
  RunUntilIdle();
}

TEST_P(TextEditTest, PixelsOfBackgroundAndSelection) {
  HSDLWND e = Make("textedit", "alpha\nbeta", 0, 1, 10, 10, 200, 100);
  RunUntilIdle();
  const Uint32 white = Map(255, 255, 255);
  // The bottom-left pixel just inside the one-pixel border is painted with the white background.
  EXPECT_EQ(white, ScreenPixel(10 + 1, 10 + 99 - 1)) << "inside the margins";
  const int lh = LineHeight(), indent = Rec(e)->firstlinespace;
  int ink = 0;
  for (int y = 10 + 1; y < 10 + 1 + lh; ++y)
    for (int x = 10 + 1 + indent; x < 10 + 1 + indent + AsciiWidth("alpha"); ++x) ink += ScreenPixel(x, y) != white;
  EXPECT_GT(ink, 20) << "first line drawn";
  SDL_SendMessage(e, SDL_MSG_MOUSE_LDBLCLK, Pos(10 + 1 + indent + 3, 10 + 1 + lh + 3), 0);
  // A double click on the second line selects that paragraph: "alpha\n" is 6 bytes, so "beta"
  // spans offsets 6 to 10.
  EXPECT_EQ(6, Rec(e)->selStartPos);
  EXPECT_EQ(10, Rec(e)->selEndPos);
  RunUntilIdle();
  // The selection fill uses system colour 1.
  const Uint32 blue = Map(gSdlSystemColor[1].r, gSdlSystemColor[1].g, gSdlSystemColor[1].b);
  EXPECT_EQ(blue, ScreenPixel(10 + 1 + indent + 1, 10 + 1 + lh + 1)) << "selected paragraph";
  EXPECT_EQ(white, ScreenPixel(10 + 1 + indent + 1, 10 + 2)) << "unselected one";
  Send(e, {Char('Z')});
  EXPECT_EQ("alpha\nZ", Text(e)) << "typing replaces the selection";
  SDL_SendMessage(e, SDL_MSG_SETFOCUS, 0, 0);
  SDL_SendMessage(e, SDL_MSG_KILLFOCUS, 0, 0);
  // Notifications from id 1 must arrive in exactly this order.
  EXPECT_EQ((std::vector<int>{SDL_EN_DBLCLK, SDL_EN_CHANGE, SDL_EN_SETFOCUS, SDL_EN_KILLFOCUS}), CodesFrom(1));
  RunUntilIdle();
}

TEST_P(TextEditTest, NoCaretTraceAfterEditing) {
  // Edits run with a fake clock; advancing it by one blink period after every other step draws and
  // hides the caret at varying positions.
  paneltest::FakeClock clock;
  HSDLWND a = Make("textedit", "", 0, 1, 10, 10, 200, 90);
  HSDLWND b = Make("textedit", "", 0, 2, 10, 120, 200, 90);
  SDL_SendMessage(a, SDL_MSG_SETFOCUS, 0, 0);
  RunUntilIdle();
  const std::vector<std::vector<Step>> steps = {Type("one"), {Key(SDLK_RETURN)}, Type("two"),
                                                {Key(SDLK_UP), Key(SDLK_LEFT)}, Type("X"),
                                                {Char(kZhongGB), Key(SDLK_DOWN), Key(SDLK_BACKSPACE)}};
  int n = 0;
  for (const auto &s : steps) {
    Send(a, s);
    if (++n % 2) clock.Advance(SDL_EDIT_BLINKMS);
    RunUntilIdle();
  }
  SDL_SendMessage(a, SDL_MSG_KILLFOCUS, 0, 0);
  RunUntilIdle();
  // After focus is lost, a second control shows the same text; any caret pixels left behind in the
  // first control make the two 200 by 90 areas differ.
  SDL_SetWindowText(b, Text(a).c_str());
  RunUntilIdle();
  // Confirms the edits happened: X went in before kZhong, so the comparison is not between two
  // empty controls.
  EXPECT_NE(std::string::npos, Text(a).find("X" + kZhong)) << Text(a);
  int differ = 0;
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 200; ++x) differ += ScreenPixel(10 + x, 10 + y) != ScreenPixel(10 + x, 120 + y);
  EXPECT_EQ(0, differ);
}

// Every test runs at 16 and at 32 bits per pixel.
INSTANTIATE_TEST_SUITE_P(Depths, TextEditTest, ::testing::Values(16, 32));

}  // namespace
