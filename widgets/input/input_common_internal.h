// What the numeric and text inputs share (internal): the frame ("draw" image or fill and border), aligned text, the caret
// line, caret movement by whole UTF-8 characters and the edit keys.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hostif/host_page_engine.h"
#include "widgets/input/hmi_input.h"
#include "runtime/registers.h"
#include "windowing/sdl_dc.h"
#include "windowing/sdl_window.h"

#define HMI_INPUT_TEXT_MARGIN 12

namespace hmiinput {

struct Frame {
  int draw = 0;             // 1-11: built-in image 90 + draw
  int bwidth = 1;           // border width
  uint32_t border = 0;      // 0xRRGGBB, 0 none
  uint32_t fill = 0;        // 0xRRGGBB, 0 the parent's background
};

void ReadFrame(HtmlElement *element, Frame *frame);
// A 0xRRGGBB colour as a pixel of the DC's surface.
Uint32 Pixel(HSDLDC hdc, uint32_t rgb);
void FillRect(HSDLDC hdc, const SDL_Rect &rc, uint32_t rgb);
void DrawFrame(HSDLWND hwnd, HSDLDC hdc, HtmlElement *element, const Frame &frame);
// Text in the client rectangle: align 0 left (+12), 2 right (-12), other
// centred; centred vertically. The caret, when caretByte >= 0, is a 2-pixel
// line before that byte. Returns the text's left x.
int DrawInputText(HSDLWND hwnd, HSDLDC hdc, const char *text, uint32_t rgb, int align, int caretByte);
// The byte offset of the character boundary nearest to window x, for text
// drawn by DrawInputText with the same alignment.
int CaretFromX(HSDLWND hwnd, const char *text, int align, int x);
// Start of the character before / after byte pos of text.
int PrevChar(const char *text, int pos);
int NextChar(const char *text, int pos);

}  // namespace hmiinput
