// The single-line edit "ebedit":
//   1. a table of key and character sequences -> text, notifications and
//      caret byte offset (ASCII, GB codes, packed UTF-8, limits, overwrite,
//      case styles, read-only, selection);
//   2. caret x against TTF_SizeUTF8 of the fonts opened directly, for plain
//      and password text, after clicks and with a scrolled view;
//   3. SETTEXT and creation bounds; malformed parameters (run under
//      AddressSanitizer in the asan tree), the text always valid UTF-8 for
//      iconv;
//   4. pixels at 16 and 32 bpp: the selection fill, the caret shown by focus,
//      blinking by the fake clock onto the video surface, hidden by Return.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/controls/edit_fixture.h"
#include "tests/support/fake_clock.h"
#include "windowing/text/charset.h"

namespace {

using controltest::CodesFrom;
using controltest::Notes;
using controltest::Pos;
using namespace edittest;

// Runs every test once per colour depth from the suite parameter, 16 or 32. Each test starts the
// edit screen at that depth and stops it after. Rec reads the edit's own record through the
// window's second additional data, so tests can check caret offset, scroll start, caret handle,
// focus bits and limit directly.
class EbEditTest : public ::testing::TestWithParam<int>, public EditFixture {
 protected:
  void SetUp() override { StartEdit(GetParam()); }
  void TearDown() override { StopEdit(); }
  EBEDITDATA2 *Rec(HSDLWND w) { return static_cast<EBEDITDATA2 *>(SDL_GetWindowAdditionalData2(w)); }
};

// One row of the key-sequence table: window style, an optional text limit, the caption as starting
// text, the steps to send, then the expected text, the notification codes heard from that window's
// id, and the caret as a byte offset into the UTF-8 text.
struct SequenceCase {
  const char *what;
  DWORD style;
  int limit;  // -1 none
  const char *caption;
  std::vector<Step> steps;
  std::string text;
  std::vector<int> codes;
  // A byte offset, not a character count: "x" plus two three-byte CJK characters ends at 1 + 3 + 3
  // = 7.
  int caret;
};

// Joins step lists in the given order, for cases that mix typed text with explicit keys.
std::vector<Step> Cat(std::vector<std::vector<Step>> parts) {
  std::vector<Step> all;
  for (auto &p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST_P(EbEditTest, KeySequences) {
  const int C = SDL_EN_CHANGE, M = SDL_EN_MAXTEXT;
  // Worked case, "mixed": 'a', the GB character and 'b' make 1 + 3 + 1 = 5 bytes. Two Lefts step
  // over whole characters, 5 to 4 to 1. Backspace then removes 'a', leaving the caret at 0. Four
  // changes in all. In "limit cuts", the three-byte character after "ab" would need 5 bytes
  // against the limit of 4, so it is refused with MAXTEXT.
  const SequenceCase cases[] = {
      {"ascii", 0, -1, "", Type("abc"), "abc", {C, C, C}, 3},
      {"GB code then backspace removes the whole character", 0, -1, "", {Char(kZhongGB), Key(SDLK_BACKSPACE)}, "",
       {C, C}, 0},
      {"mixed, moved left by characters",
       0,
       -1,
       "",
       {Char('a'), Char(kZhongGB), Char('b'), Key(SDLK_LEFT), Key(SDLK_LEFT), Key(SDLK_BACKSPACE)},
       kZhong + "b",
       {C, C, C, C},
       0},
      {"packed UTF-8", 0, -1, "x", {Char(Packed(kWen)), Char(Packed(kZhong))}, "x" + kWen + kZhong, {C, C}, 7},
      {"limit reached", 0, 4, "abcd", Type("e"), "abcd", {M}, 4},
      {"limit cuts a wide character", 0, 4, "", {Char('a'), Char('b'), Char(kZhongGB)}, "ab", {C, C, M}, 2},
      {"overwrite", 0, -1, "abc", {Key(SDLK_HOME), Key(SDLK_INSERT), Char('x'), Char('y')}, "xyc", {C, C}, 2},
      {"overwrite a wide character", 0, -1, "\xE4\xB8\xAD\xE6\x96\x87", {Key(SDLK_HOME), Key(SDLK_INSERT), Char('x')},
       "x" + kWen, {C}, 1},
      {"overwrite at the end appends", 0, -1, "ab", {Key(SDLK_INSERT), Char('c')}, "abc", {C}, 3},
      {"upper case", SDL_ES_UPPERCASE, -1, "", Type("aB1"), "AB1", {C, C, C}, 3},
      {"lower case", SDL_ES_LOWERCASE, -1, "", Type("aB1"), "ab1", {C, C, C}, 3},
      {"read-only", SDL_ES_READONLY, -1, "ro", Cat({Type("x"), {Key(SDLK_BACKSPACE), Key(SDLK_DELETE)}}), "ro", {}, 2},
      {"delete at the caret", 0, -1, "abc", {Key(SDLK_HOME), Key(SDLK_DELETE), Key(SDLK_END), Key(SDLK_DELETE)}, "bc",
       {C}, 2},
      {"backspace at the start, moves past the ends", 0, -1, "ab",
       {Key(SDLK_RIGHT), Key(SDLK_HOME), Key(SDLK_LEFT), Key(SDLK_BACKSPACE)}, "ab", {}, 0},
      {"select all then backspace", 0, -1, "abc", {Step{SDL_MSG_MOUSE_LDBLCLK, 0}, Key(SDLK_BACKSPACE)}, "",
       {SDL_EN_DBLCLK, C}, 0},
      {"select all then type", 0, -1, "abc", {Step{SDL_MSG_MOUSE_LDBLCLK, 0}, Char('z')}, "z", {SDL_EN_DBLCLK, C}, 1},
      {"read-only double click selects nothing", SDL_ES_READONLY, -1, "abc",
       {Step{SDL_MSG_MOUSE_LDBLCLK, 0}, Key(SDLK_BACKSPACE)}, "abc", {SDL_EN_DBLCLK}, 3},
      {"control and function codes type nothing", 0, -1, "",
       {Char(8), Char(13), Char(27), Char(127), Char(0), Char(SDLK_UP), Char(SDLK_F1), Char(322)}, "", {}, 0},
      {"clear empties the text", 0, -1, "abc", {Key(SDLK_CLEAR), Key(SDLK_CLEAR), Char('d')}, "d", {C, C}, 1},
      {"read-only is not cleared", SDL_ES_READONLY, -1, "abc", {Key(SDLK_CLEAR)}, "abc", {}, 3},
      {"arrows and exits notify", 0, -1, "q",
       {Key(SDLK_UP), Key(SDLK_DOWN), Key(SDLK_ESCAPE), Key(SDLK_RETURN)}, "q",
       {SDL_EN_UPKEY, SDL_EN_DOWNKEY, SDL_EN_ESCAPE, SDL_EN_ENTER}, 1},
  };
  // Pre-increment makes the first case id 101. Each window has its own id, so CodesFrom sees only
  // that case's notifications.
  int id = 100;
  for (const SequenceCase &c : cases) {
    // Each case gets a new window at the same 200 by 30 box; the caption becomes the starting text
    // before any limit or step is applied.
    HSDLWND e = Make("ebedit", c.caption, c.style, ++id, 10, 10, 200, 30);
    // The limit is set after creation, so "abcd" is already in place when 4 becomes the limit and
    // the next 'e' overflows.
    if (c.limit >= 0) SDL_SendMessage(e, SDL_EM_LIMITTEXT, static_cast<SDL_WPARAM>(c.limit), 0);
    // Cleared after creation and limit setup, so only notifications from the steps are compared.
    Notes().clear();
    Send(e, c.steps);
    EXPECT_EQ(c.text, Text(e)) << c.what;
    // The reported length counts UTF-8 bytes, matching the expected string's size.
    EXPECT_EQ(static_cast<int>(c.text.size()), SDL_SendMessage(e, SDL_MSG_GETTEXTLENGTH, 0, 0)) << c.what;
    EXPECT_EQ(c.codes, CodesFrom(id)) << c.what;
    EXPECT_EQ(c.caret, Rec(e)->editPos) << c.what;
    // Drains pending loop work while the window still exists, before it is destroyed.
    RunUntilIdle();
    SDL_DestoryWindow(e);
  }
}

// Keys here go through the message loop to whichever edit has focus, not straight to a window.
TEST_P(EbEditTest, KeysThroughTheLoopToTheFocusedEdit) {
  HSDLWND first = Make("ebedit", "", 0, 1, 10, 10, 200, 30);
  HSDLWND second = Make("ebedit", "", 0, 2, 10, 50, 200, 30);
  SDL_SetFocus(first);
  RunUntilIdle();
  // Modifier bit passed with key presses. Shifted 'b' and '1' arrive as 'B' and '!', then 'c' is
  // typed and removed by Backspace.
  const unsigned shift = 0x0001;
  SDL_SendKeyMessage(SDL_MSG_KEY_DOWN, 'a', 0);
  SDL_SendKeyMessage(SDL_MSG_KEY_DOWN, 'b', shift);
  SDL_SendKeyMessage(SDL_MSG_KEY_DOWN, '1', shift);
  SDL_SendKeyMessage(SDL_MSG_KEY_DOWN, 'c', 0);
  SDL_SendKeyMessage(SDL_MSG_KEY_DOWN, SDLK_BACKSPACE, 0);
  EXPECT_EQ("aB!", Text(first));
  SDL_SetFocus(second);
  RunUntilIdle();
  SDL_SendKeyMessage(SDL_MSG_KEY_DOWN, 'z', 0);
  EXPECT_EQ("z", Text(second));
  // Only the focused edit keeps the focus status bit.
  EXPECT_EQ(0u, Rec(first)->status & SDL_EST_FOCUS) << "focus moved away";
  EXPECT_NE(0u, Rec(second)->status & SDL_EST_FOCUS);
  EXPECT_EQ(SDL_EN_SETFOCUS, CodesFrom(2).front());
  // The host hears of each focus change, losing as well as gaining.
  const std::vector<int> firstCodes = CodesFrom(1), secondCodes = CodesFrom(2);
  EXPECT_EQ(SDL_EN_SETFOCUS, firstCodes.front());
  EXPECT_EQ(SDL_EN_KILLFOCUS, firstCodes.back());
  EXPECT_EQ(1, std::count(firstCodes.begin(), firstCodes.end(), SDL_EN_KILLFOCUS));
  EXPECT_EQ(0, std::count(secondCodes.begin(), secondCodes.end(), SDL_EN_KILLFOCUS));
  RunUntilIdle();
}

// The caret x is the 2-pixel left margin plus the width SDL_ttf gives for the text before the
// caret.
TEST_P(EbEditTest, CaretFollowsMeasuredWidths) {
  HSDLWND e = Make("ebedit", "", 0, 1, 10, 10, 300, 30);
  SDL_SendMessage(e, SDL_MSG_SETFOCUS, 0, 0);
  EBEDITDATA2 *rec = Rec(e);
  // The caret handle exists once the edit has focus.
  ASSERT_NE(0u, rec->hcaret);
  Send(e, Type("Hello"));
  EXPECT_EQ(2 + AsciiWidth("Hello"), Caret(rec->hcaret)->x);
  Send(e, {Key(SDLK_LEFT)});
  EXPECT_EQ(2 + AsciiWidth("Hell"), Caret(rec->hcaret)->x);
  EXPECT_EQ(CodesFrom(1).front(), SDL_EN_SETFOCUS);

  // A press lands on the character under it: just inside the third letter.
  SDL_SendMessage(e, SDL_MSG_MOUSE_LDOWN, Pos(10 + 2 + AsciiWidth("He") + 1, 20), 0);
  // A press one pixel inside the third letter maps to that letter's start, offset 2, with the
  // caret on its left edge.
  EXPECT_EQ(2, rec->editPos);
  EXPECT_EQ(2 + AsciiWidth("He"), Caret(rec->hcaret)->x);
  EXPECT_EQ(SDL_EN_CLICKED, CodesFrom(1).back());

  HSDLWND cjk = Make("ebedit", "", 0, 2, 10, 50, 300, 30);
  SDL_SendMessage(cjk, SDL_MSG_SETFOCUS, 0, 0);
  // One GB code and one packed UTF-8 character; both end up as UTF-8 and are measured together by
  // the CJK face.
  Send(cjk, {Char(kZhongGB), Char(Packed(kWen))});
  EXPECT_EQ(2 + CjkWidth(kZhong + kWen), Caret(Rec(cjk)->hcaret)->x);

  // Password: the caret goes by the shown characters, not the hidden ones.
  HSDLWND pw = Make("ebedit", "", SDL_ES_PASSWORD, 3, 10, 90, 300, 30);
  SDL_SendMessage(pw, SDL_MSG_SETFOCUS, 0, 0);
  Send(pw, {Char('W'), Char('i'), Char(kZhongGB)});
  // Three characters show as three stars even though the CJK one is three bytes.
  EXPECT_EQ(2 + AsciiWidth("***"), Caret(Rec(pw)->hcaret)->x);
  SDL_SendMessage(pw, SDL_EM_SETPASSWORDCHAR, '#', 0);
  int pc = 0;
  // The password character is written into the int that lParam points to.
  SDL_SendMessage(pw, SDL_EM_GETPASSWORDCHAR, 0, reinterpret_cast<SDL_LPARAM>(&pc));
  EXPECT_EQ('#', pc);
  EXPECT_EQ(2 + AsciiWidth("###"), Caret(Rec(pw)->hcaret)->x);
  // A press inside the second shown '#' lands at character 1. That is byte 1 here because 'W' is a
  // single byte.
  SDL_SendMessage(pw, SDL_MSG_MOUSE_LDOWN, Pos(10 + 2 + AsciiWidth("#") + 1, 100), 0);
  EXPECT_EQ(1, Rec(pw)->editPos) << "a press maps through the shown characters";
  // The edit made without the password style keeps '*' after the set request.
  SDL_SendMessage(e, SDL_EM_SETPASSWORDCHAR, '#', 0);
  SDL_SendMessage(e, SDL_EM_GETPASSWORDCHAR, 0, reinterpret_cast<SDL_LPARAM>(&pc));
  EXPECT_EQ('*', pc) << "only password edits take a password character";
  RunUntilIdle();
}

// The 60-pixel-wide view forces horizontal scrolling once the typed text outgrows it.
TEST_P(EbEditTest, NarrowViewScrollsByCharacters) {
  HSDLWND e = Make("ebedit", "", 0, 1, 10, 10, 60, 30);
  SDL_SendMessage(e, SDL_MSG_SETFOCUS, 0, 0);
  EBEDITDATA2 *rec = Rec(e);
  const std::string typed = "abcdefghijklmnopqrst";
  Send(e, Type(typed));
  ASSERT_GT(rec->startPos, 0);
  // Width left for text: the box minus the 2-pixel margin and the caret's width.
  const int room = 60 - 2 - SDL_EDIT_CARETWIDTH;
  // Together with the next check, startPos is the smallest start whose tail still fits before the
  // caret.
  EXPECT_LE(AsciiWidth(typed.substr(rec->startPos)), room) << "the tail before the caret fits";
  EXPECT_GT(AsciiWidth(typed.substr(rec->startPos - 1)), room) << "and one more character would not";
  EXPECT_EQ(2 + AsciiWidth(typed.substr(rec->startPos)), Caret(rec->hcaret)->x);
  Send(e, {Key(SDLK_HOME)});
  EXPECT_EQ(0, rec->startPos);
  EXPECT_EQ(2, Caret(rec->hcaret)->x) << "Home goes to the start of the line";
  Send(e, {Key(SDLK_END)});
  EXPECT_EQ(static_cast<int>(typed.size()), rec->editPos);
  // After End, margin, visible tail and caret still fit within the 60-pixel box.
  EXPECT_LE(2 + AsciiWidth(typed.substr(rec->startPos)) + SDL_EDIT_CARETWIDTH, 60);
  // One Backspace per typed letter empties the text, and the scroll start returns to 0.
  for (size_t i = 0; i < typed.size(); ++i) Send(e, {Key(SDLK_BACKSPACE)});
  EXPECT_EQ("", Text(e));
  EXPECT_EQ(0, rec->startPos);
  RunUntilIdle();
}

TEST_P(EbEditTest, SetTextStaysInsideTheCallersString) {
  HSDLWND e = Make("ebedit", "", 0, 1, 10, 10, 200, 30);
  const std::string big(2000, 'x');
  // The text buffer holds 1024 bytes; setting returns the stored length, so 2000 bytes are cut to
  // 1024.
  EXPECT_EQ(1024, SDL_SetWindowText(e, big.c_str()));
  EXPECT_EQ(std::string(1024, 'x'), Text(e));
  Notes().clear();
  Send(e, Type("y"));
  // A full buffer refuses the character with MAXTEXT alone, with no CHANGE.
  EXPECT_EQ(std::vector<int>{SDL_EN_MAXTEXT}, CodesFrom(1)) << "a full buffer takes nothing more";

  // Exact-size heap buffers without a terminator: ASan reports any read past.
  char *raw = static_cast<char *>(malloc(5));
  memcpy(raw, "abcde", 5);
  // SETTEXT takes the pointer in wParam and a byte length in lParam, and returns the bytes stored.
  EXPECT_EQ(5, SDL_SendMessage(e, SDL_MSG_SETTEXT, reinterpret_cast<SDL_WPARAM>(raw), 5));
  EXPECT_EQ("abcde", Text(e));
  EXPECT_EQ(3, SDL_SendMessage(e, SDL_MSG_SETTEXT, reinterpret_cast<SDL_WPARAM>(raw), 3));
  EXPECT_EQ("abc", Text(e));
  free(raw);
  char *cut = static_cast<char *>(malloc(4));
  memcpy(cut, "a\xE4\xB8\xAD", 4);
  // Length 3 covers 'a' and only two bytes of the three-byte character, so only 'a' is kept and 1
  // is returned.
  EXPECT_EQ(1, SDL_SendMessage(e, SDL_MSG_SETTEXT, reinterpret_cast<SDL_WPARAM>(cut), 3)) << "no half character";
  EXPECT_EQ("a", Text(e));
  free(cut);
  EXPECT_EQ(3, SDL_SendMessage(e, SDL_MSG_SETTEXT, reinterpret_cast<SDL_WPARAM>("xyz"), 100000))
      << "a long length stops at the terminator";
  // A null pointer empties the text and returns 0.
  EXPECT_EQ(0, SDL_SendMessage(e, SDL_MSG_SETTEXT, 0, 10));
  EXPECT_EQ("", Text(e));
  SDL_SendMessage(e, SDL_EM_LIMITTEXT, 4, 0);
  // With a limit of 4, "abcdef" is stored as its first 4 bytes.
  EXPECT_EQ(4, SDL_SetWindowText(e, "abcdef"));
  SDL_SendMessage(e, SDL_EM_LIMITTEXT, static_cast<SDL_WPARAM>(-1), 0);
  EXPECT_EQ(4, Rec(e)->hardLimit) << "a negative limit is ignored";
  SDL_SendMessage(e, SDL_EM_LIMITTEXT, 5000, 0);
  // Any limit past the 1024-byte buffer clears the limit to -1.
  EXPECT_EQ(-1, Rec(e)->hardLimit) << "beyond the buffer removes the limit";

  // A caption longer than the buffer, ending in a character cut at 1024.
  std::string caption(1023, 'c');
  caption += kZhong;
  // 1023 bytes plus a three-byte character need 1026. The character does not fit whole, so it is
  // dropped entirely.
  HSDLWND made = Make("ebedit", caption.c_str(), 0, 2, 10, 50, 200, 30);
  EXPECT_EQ(std::string(1023, 'c'), Text(made));
  // The reserved edit message answers 0.
  EXPECT_EQ(0, SDL_SendMessage(made, SDL_EM_RESERVED, 0, 0));
  SDL_SendMessage(made, SDL_EM_GETPASSWORDCHAR, 0, 0);  // null output skipped
  RunUntilIdle();
}

// Each value is sent as a character message; after each one the whole text must still convert as
// UTF-8 through iconv.
TEST_P(EbEditTest, MalformedCharactersNeverBreakTheText) {
  HSDLWND e = Make("ebedit", "", 0, 1, 10, 10, 200, 30);
  const SDL_WPARAM params[] = {0xFFFFFFFFu, 0x80, 0xBF, 0xFF, 0x81, 0xC0C0, 0x80E4, 0x41E4, 0xBFBFBFF8u, 0x80808080u,
                               0xA0EDu | (0x80u << 16), 0x30813081u, 0x3930FE81u, 0xFE, 0xFFFF, 0xA1A1, 0x80C2};
  for (SDL_WPARAM p : params) {
    SDL_SendMessage(e, SDL_MSG_CHAR, p, 0);
    const std::string t = Text(e);
    EXPECT_TRUE(ValidUtf8(t)) << std::hex << p;
  }
  for (int i = 0; i < 40; ++i) {
    // Mixed moves and deletions: every third step, from i = 0, goes Right, the rest Left; every
    // fifth step backspaces, the rest delete forward.
    Send(e, {Key(i % 3 ? SDLK_LEFT : SDLK_RIGHT), Key(i % 5 ? SDLK_DELETE : SDLK_BACKSPACE)});
    EXPECT_TRUE(ValidUtf8(Text(e)));
    const int at = Rec(e)->editPos;
    const std::string t = Text(e);
    // The caret must sit at the end or on a byte that is not a UTF-8 continuation byte (10xxxxxx).
    EXPECT_TRUE(at == static_cast<int>(t.size()) || (static_cast<unsigned char>(t[at]) & 0xC0) != 0x80)
        << "caret inside a character at " << at;
  }
  RunUntilIdle();
}

TEST_P(EbEditTest, PixelsOfSelectionAndCaret) {
  paneltest::FakeClock clock;
  HSDLWND e = Make("ebedit", "", 0, 1, 10, 10, 200, 30);
  // Width measured before the first paint, compared after painting to show the font handle still
  // works.
  const int before = SDL_GetStringWidth(SDL_GetWindowFont(e), "ab");
  RunUntilIdle();
  EXPECT_EQ(before, SDL_GetStringWidth(SDL_GetWindowFont(e), "ab")) << "painting keeps the window's font open";
  const Uint32 white = Map(255, 255, 255);
  // Caret column left of the empty text: x = 2, y = (30 - fh) / 2 + 1.
  const int fh = SDL_GetFontHeight(SDL_GetWindowFont(e));
  // cy adds half the font height to reach the caret bar's middle; with fh = 16 it is 10 + 7 + 1 +
  // 8 = 26.
  const int cx = 10 + 2, cy = 10 + (30 - fh) / 2 + 1 + fh / 2;
  EXPECT_EQ(white, ScreenPixel(cx, cy));
  SDL_SendMessage(e, SDL_MSG_SETFOCUS, 0, 0);
  RunUntilIdle();
  // The caret is drawn by inverting pixels, so all bits of the pixel flip: 16 of them at 16 bpp,
  // 32 at 32 bpp.
  const Uint32 inverted = GetParam() == 16 ? (white ^ 0xFFFFu) : (white ^ 0xFFFFFFFFu);
  EXPECT_EQ(inverted, ScreenPixel(cx, cy)) << "drawn bar (no caret image installed)";
  // Two pixels right of the column stays white, so the drawn bar is narrower than that here.
  EXPECT_EQ(white, ScreenPixel(cx + 2, cy));
  SDL_Surface *video = SDL_GetVideoSurface();
  EXPECT_EQ(inverted, controltest::Pixel(video, cx, cy)) << "on the screen";
  // One blink period on the fake clock turns the caret off; the next turns it back on.
  clock.Advance(SDL_EDIT_BLINKMS);
  RunUntilIdle();
  EXPECT_EQ(white, ScreenPixel(cx, cy)) << "blinked off by the timer";
  EXPECT_EQ(white, controltest::Pixel(video, cx, cy)) << "blink reached the screen";
  clock.Advance(SDL_EDIT_BLINKMS);
  RunUntilIdle();
  EXPECT_EQ(inverted, ScreenPixel(cx, cy)) << "and on again";

  Send(e, Type("ab"));
  RunUntilIdle();
  // Screen column of the caret after "ab": the same margin plus the text width.
  const int ax = cx + AsciiWidth("ab");
  EXPECT_EQ(2 + AsciiWidth("ab"), Caret(Rec(e)->hcaret)->x);
  EXPECT_NE(white, ScreenPixel(ax, cy)) << "caret after the text";

  // A double click selects all text, painting the text box in system colour 1.
  SDL_SendMessage(e, SDL_MSG_MOUSE_LDBLCLK, 0, 0);
  RunUntilIdle();
  const Uint32 blue = Map(gSdlSystemColor[1].r, gSdlSystemColor[1].g, gSdlSystemColor[1].b);
  // x = 160 lies inside the 200-pixel box but past the text, so the fill covers the whole text
  // box.
  EXPECT_EQ(blue, ScreenPixel(10 + 150, cy)) << "selected text box filled";
  EXPECT_EQ(white, ScreenPixel(10 + 1, 10 + 1)) << "outside the text box";
  SDL_SendMessage(e, SDL_MSG_MOUSE_LCLICK, 0, 0);
  RunUntilIdle();
  EXPECT_EQ(white, ScreenPixel(10 + 150, cy)) << "click release clears the selection";

  // Return hides the caret and stops its blinking, so later clock steps change nothing.
  Send(e, {Key(SDLK_RETURN)});
  RunUntilIdle();
  Uint32 after = ScreenPixel(ax, cy);
  clock.Advance(SDL_EDIT_BLINKMS * 3);
  RunUntilIdle();
  EXPECT_EQ(after, ScreenPixel(ax, cy)) << "no blinking after Return";
  // Every row of the caret column is checked, not just the middle.
  for (int y = 10; y < 40; ++y) EXPECT_NE(inverted, ScreenPixel(ax, y)) << "caret hidden";
}

// Editing with a blinking caret leaves no trace: once the caret is gone the
// edit looks exactly like one given the same text without ever having focus.
TEST_P(EbEditTest, NoCaretTraceAfterEditing) {
  paneltest::FakeClock clock;
  HSDLWND a = Make("ebedit", "", 0, 1, 10, 10, 200, 30);
  HSDLWND b = Make("ebedit", "", 0, 2, 10, 60, 200, 30);
  SDL_SendMessage(a, SDL_MSG_SETFOCUS, 0, 0);
  RunUntilIdle();
  // The steps end as "aXYbcz": "abc", two Lefts to offset 1, "XY" inserted, the CJK character
  // added and backspaced away, End, then 'z'.
  const std::vector<std::vector<Step>> steps = {Type("abc"), {Key(SDLK_LEFT), Key(SDLK_LEFT)}, Type("XY"),
                                                {Char(kZhongGB), Key(SDLK_BACKSPACE), Key(SDLK_END)}, Type("z")};
  int n = 0;
  for (const auto &s : steps) {
    Send(a, s);
    // n is 1 to 5, so the clock advances after the first, third and fifth steps.
    if (++n % 2) clock.Advance(SDL_EDIT_BLINKMS);  // blink between some of the steps
    RunUntilIdle();
  }
  SDL_SendMessage(a, SDL_MSG_KILLFOCUS, 0, 0);
  RunUntilIdle();
  // The second edit never had focus and gets the same text, so any leftover caret pixels in the
  // first show up as differences.
  SDL_SetWindowText(b, Text(a).c_str());
  RunUntilIdle();
  EXPECT_EQ("aXYbcz", Text(a));
  int differ = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 200; ++x) differ += ScreenPixel(10 + x, 10 + y) != ScreenPixel(10 + x, 60 + y);
  EXPECT_EQ(0, differ);

  HSDLWND ro = Make("ebedit", "", SDL_ES_READONLY, 3, 10, 100, 200, 30);
  SDL_SendMessage(ro, SDL_MSG_SETFOCUS, 0, 0);
  // Focus on a read-only edit creates no caret, and SETFOCUS is its only notification.
  EXPECT_EQ(0u, Rec(ro)->hcaret) << "a read-only edit shows no caret";
  EXPECT_EQ(std::vector<int>{SDL_EN_SETFOCUS}, CodesFrom(3));
}

// Runs each test at 16 and 32 bits per pixel.
INSTANTIATE_TEST_SUITE_P(Depths, EbEditTest, ::testing::Values(16, 32));

}  // namespace
