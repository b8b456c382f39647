// Line layout of the multi-line edit (internal): paragraphs separated by
// line breaks ("\r\n", "\r" or "\n"), each cut into display lines when
// wrapping, the first line of a paragraph indented.
//
// An edit that touches no line break is laid out again only for the
// paragraph it lies in; the lines after it just move by the size change.
#pragma once

#include <vector>

#include "windowing/sdl_types.h"

namespace fenestra {

struct EditLine {
  int start;  // first byte
  int len;    // bytes on the line, without the line break
  int para;   // paragraph index
  int width;  // measured width, indent not included
  bool first; // first line of its paragraph (indented)
};

struct EditLayoutRule {
  HSDLFONT font;
  bool wrap;      // cut paragraphs at width
  int width;      // line width when wrapping
  int indent;     // first-line indent
};

class EditLayout {
 public:
  void Build(const char *text, int len, const EditLayoutRule &rule);
  // After `removed` bytes at `at` were replaced by `inserted` bytes, none of
  // them a line break (the caller lays out everything otherwise).
  void Update(const char *text, int len, int at, int removed, int inserted, const EditLayoutRule &rule);

  int Count() const { return static_cast<int>(lines_.size()); }
  const EditLine &Line(int i) const { return lines_[static_cast<size_t>(i)]; }
  // The line showing the caret at byte offset `at` (a wrapped line's end is
  // the next line's start).
  int LineOf(int at) const;
  // Widest line, indent included.
  int MaxWidth() const { return maxWidth_; }

 private:
  void LayParagraph(const char *text, int start, int len, int para, const EditLayoutRule &rule,
                    std::vector<EditLine> *out) const;
  void ComputeMaxWidth(const EditLayoutRule &rule);

  std::vector<EditLine> lines_;
  int maxWidth_ = 0;
};

// Line breaks: the length of the break starting at text[at] (0 for none).
inline int BreakLength(const char *text, int len, int at) {
  if (at >= len) return 0;
  if (text[at] == '\r') return at + 1 < len && text[at + 1] == '\n' ? 2 : 1;
  return text[at] == '\n' ? 1 : 0;
}

}  // namespace fenestra
