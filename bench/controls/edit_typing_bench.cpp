// Typing into a "textedit" holding 64 KB of wrapped text, per key (a
// character and its Backspace, through the control's messages), against the
// least work a key needs: laying out again the one paragraph it changed
// (CheckCharNumber and SDL_GetNStringWidth over its lines, twice). Setting
// the whole text again (a full layout) is measured beside them for scale.
// Prints the ratio typing / baseline (CPU time, goal <= 3.0).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "bench/bench_ratio.h"
#include "bench/controls/control_screen.h"
#include "runtime/platform/seams.h"
#include "windowing/controls/sdl_controls.h"
#include "windowing/controls/sdl_edit.h"
#include "windowing/sdl_font.h"

namespace {

constexpr int kWidth = 400, kHeight = 300;

// One paragraph of mixed text, about 100 bytes.
const std::string kParagraph =
    "Pump 3 pressure 4.25 bar, valve V12 open; \xE5\x8E\x8B\xE5\x8A\x9B\xE6\xAD\xA3\xE5\xB8\xB8 "
    "motor temperature 61.5 C within limits.";

struct Setup {
  HSDLWND edit = 0;
  std::string text;
  bool ok = false;
  ControlScreen screen{"editbench"};
  Setup() {
    if (!screen.host) return;
    SDL_Rect er{10, 10, kWidth, kHeight};
    edit = SDL_CreateControl("textedit", "", SDL_WS_VISIBLE | SDL_WS_VSCROLL | SDL_ES_WORDWRAP, 0, screen.host, 1, &er,
                             nullptr);
    while (text.size() < 64 * 1024) text += kParagraph + "\n";
    SDL_SetWindowText(edit, text.c_str());
    // The caret into the middle of the text, inside a paragraph.
    auto *rec = static_cast<EBMLEDITDATA *>(SDL_GetWindowAdditionalData2(edit));
    while (rec->caretindex > static_cast<int>(text.size() / 2)) SDL_SendMessage(edit, SDL_MSG_KEY_DOWN, SDLK_UP, 0);
    for (int i = 0; i < 5; ++i) SDL_SendMessage(edit, SDL_MSG_KEY_DOWN, SDLK_RIGHT, 0);
    ok = edit != 0;
  }
};

Setup &S() {
  static Setup s;
  return s;
}

void TypeKey_TextEdit(benchmark::State &state) {
  Setup &s = S();
  for (auto _ : state) {
    SDL_SendMessage(s.edit, SDL_MSG_CHAR, 'x', 0);
    SDL_SendMessage(s.edit, SDL_MSG_KEY_DOWN, SDLK_BACKSPACE, 0);
  }
}

// The changed paragraph laid out again, as for each of the two edits.
void RelayoutParagraph_Baseline(benchmark::State &state) {
  Setup &s = S();
  HSDLFONT font = SDL_GetWindowFont(s.edit);
  auto *rec = static_cast<EBMLEDITDATA *>(SDL_GetWindowAdditionalData2(s.edit));
  const int width = kWidth - rec->leftMargin - rec->rightMargin, indent = rec->firstlinespace;
  std::string para = kParagraph;
  para.insert(5, "x");
  for (auto _ : state)
    for (int edit = 0; edit < 2; ++edit) {
      const int len = static_cast<int>(para.size()) - edit;
      for (int at = 0, line = 0; at < len; ++line) {
        const int n = CheckCharNumber(font, para.c_str() + at, len - at, line == 0 ? width - indent : width);
        benchmark::DoNotOptimize(SDL_GetNStringWidth(font, para.c_str() + at, n));
        at += n > 0 ? n : len;
      }
    }
}

void FullRelayout_SetText(benchmark::State &state) {
  Setup &s = S();
  for (auto _ : state) SDL_SetWindowText(s.edit, s.text.c_str());
}

BENCHMARK(TypeKey_TextEdit);
BENCHMARK(RelayoutParagraph_Baseline);
BENCHMARK(FullRelayout_SetText);

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (!S().ok) {
    std::fprintf(stderr, "cannot start the window system with fonts %s, %s\n", ControlScreen::kMain, ControlScreen::kAscii);
    return 1;
  }
  benchratio::Reporter reporter;
  reporter.CpuRatio("TypeKey_TextEdit", "RelayoutParagraph_Baseline", 3);
  reporter.CpuRatio("FullRelayout_SetText", "TypeKey_TextEdit"); // for scale
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
