// Line layout of the multi-line edit (see edit_layout.h).
#include "windowing/controls/edit_layout.h"

#include <algorithm>

#include "windowing/sdl_font.h"

namespace fenestra {

namespace {

// End of the paragraph starting at `start` (the first line break or len).
int ParagraphEnd(const char *text, int len, int start) {
  // Stops at the first '\r' or '\n'. When start equals len it returns len, which gives an empty
  // paragraph.
  int at = start;
  while (at < len && text[at] != '\r' && text[at] != '\n') ++at;
  return at;
}

}  // namespace

void EditLayout::LayParagraph(const char *text, int start, int len, int para, const EditLayoutRule &rule,
                              std::vector<EditLine> *out) const {
  // An unwrapped or empty paragraph becomes exactly one line. An empty paragraph still gets a
  // line, of width 0.
  if (!rule.wrap || len == 0) {
    const int w = len > 0 ? SDL_GetNStringWidth(rule.font, text + start, len) : 0;
    out->push_back(EditLine{start, len, para, w, true});
    return;
  }
  int at = start;
  const int end = start + len;
  bool first = true;
  while (at < end) {
    // Only the first display line of a paragraph loses the indent from its room.
    const int room = first ? rule.width - rule.indent : rule.width;
    int n = CheckCharNumber(rule.font, text + at, end - at, room);
    if (n <= 0) n = end - at;  // an unmeasurable tail stays on one line
    out->push_back(EditLine{at, n, para, SDL_GetNStringWidth(rule.font, text + at, n), first});
    at += n;
    first = false;
  }
}

void EditLayout::ComputeMaxWidth(const EditLayoutRule &rule) {
  maxWidth_ = 0;
  // Only first lines add the indent, since widths were measured without it.
  for (const EditLine &l : lines_) maxWidth_ = std::max(maxWidth_, l.width + (l.first ? rule.indent : 0));
}

void EditLayout::Build(const char *text, int len, const EditLayoutRule &rule) {
  lines_.clear();
  int at = 0, para = 0;
  for (;;) {
    // Every text, even an empty one, yields at least one paragraph. A trailing break yields a
    // final empty paragraph: "a\n" gives "a" at 0 and "" at 2.
    const int end = ParagraphEnd(text, len, at);
    LayParagraph(text, at, end - at, para++, rule, &lines_);
    const int brk = BreakLength(text, len, end);
    if (brk == 0) break;
    at = end + brk;
  }
  ComputeMaxWidth(rule);
}

void EditLayout::Update(const char *text, int len, int at, int removed, int inserted, const EditLayoutRule &rule) {
  if (lines_.empty()) {
    Build(text, len, rule);
    return;
  }
  // The paragraph holding `at` (offsets before it did not move).
  const int li = LineOf(at);
  const int para = lines_[static_cast<size_t>(li)].para;
  // [a, b) is widened to cover every line of that paragraph.
  size_t a = static_cast<size_t>(li), b = static_cast<size_t>(li) + 1;
  while (a > 0 && lines_[a - 1].para == para) --a;
  while (b < lines_.size() && lines_[b].para == para) ++b;
  const int start = lines_[a].start;
  // The paragraph end is found in the new text. Because no break was added or removed, the
  // paragraph index stays valid.
  const int end = ParagraphEnd(text, len, start);
  std::vector<EditLine> fresh;
  LayParagraph(text, start, end - start, para, rule, &fresh);
  const int delta = inserted - removed;
  // Lines after the paragraph only shift. For example, replacing 2 bytes with 5 moves their starts
  // by 3.
  for (size_t i = b; i < lines_.size(); ++i) lines_[i].start += delta;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(a), lines_.begin() + static_cast<std::ptrdiff_t>(b));
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(a), fresh.begin(), fresh.end());
  ComputeMaxWidth(rule);
}

int EditLayout::LineOf(int at) const {
  // The last line starting at or before `at`.
  auto it = std::upper_bound(lines_.begin(), lines_.end(), at,
                             [](int v, const EditLine &l) { return v < l.start; });
  if (it == lines_.begin()) return 0;
  // An offset equal to a line's start picks that line, so the end of a wrapped line resolves to
  // the next line.
  return static_cast<int>(it - lines_.begin()) - 1;
}

}  // namespace fenestra
