// Record layouts and handle widths. The compile-time half fails the build of
// a target whose layout differs; the run-time half reads records from byte
// images written at the documented offsets, so byte order and alignment on
// the target are checked too.
#include <gtest/gtest.h>

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "hostif/host_page_engine.h"
#include "runtime/bus_plugin.h"
#include "runtime/registers.h"
#include "windowing/sdl_types.h"
#include "windowing/sdl_window.h"
#include "windowing/text/strutil.h"

namespace {

// ---- Any word size ---------------------------------------------------------------
// Every handle and message parameter carries an address.
static_assert(sizeof(HSDLWND) == sizeof(void *) && sizeof(HSDLDC) == sizeof(void *) &&
                  sizeof(HSDLFONT) == sizeof(void *) && sizeof(HSDLCURSOR) == sizeof(void *) &&
                  sizeof(HSDLBITMAP) == sizeof(void *) && sizeof(HSDLPEN) == sizeof(void *) &&
                  sizeof(HSDLBRUSH) == sizeof(void *) && sizeof(HSDLCARET) == sizeof(void *) &&
                  sizeof(SDL_WPARAM) == sizeof(void *) && sizeof(SDL_LPARAM) == sizeof(void *),
              "handles are pointer-sized");
static_assert(sizeof(HmiAddress) == 4, "packed register address is 32 bits");
static_assert(sizeof(TYPEDLEN) == 4, "typed length is 32 bits");
static_assert(sizeof(Inner_FONT) == 12 && offsetof(Inner_FONT, fontslot) == 6 && offsetof(Inner_FONT, size) == 8 &&
                  offsetof(Inner_FONT, height) == 10,
              "logical font record");
static_assert(sizeof(RuntimeCallbacks) == RUNTIME_CALLBACK_SLOTS * sizeof(void *), "callback table slots");

// ---- The panel's 32-bit layout ---------------------------------------------------
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(HSDLWND) == 4 && sizeof(SDL_WPARAM) == 4 && sizeof(SDL_LPARAM) == 4, "32-bit handles");
static_assert(sizeof(SDL_MSG) == 16 && offsetof(SDL_MSG, owner) == 4 && offsetof(SDL_MSG, wp) == 8 &&
                  offsetof(SDL_MSG, lp) == 12,
              "message record");
static_assert(sizeof(HtmlElement) == 0x58, "element record up to bitIndex");
#endif

template <typename T>
void Put(std::vector<uint8_t> &image, size_t offset, T value) {
  // Little-endian, byte by byte: independent of the host's own order.
  for (size_t i = 0; i < sizeof(T); ++i)
    image[offset + i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

TEST(Layout, build_has_the_word_size_cmake_configured) {
  EXPECT_EQ(sizeof(void *), static_cast<size_t>(PANEL_EXPECT_POINTER_BYTES));
#if defined(__arm__)
  // The panel: ARMv7, arguments in VFP registers (hard-float).
  EXPECT_EQ(__ARM_ARCH, 7);
#if !defined(__ARM_PCS_VFP)
  ADD_FAILURE() << "soft-float calling convention";
#endif
#endif
}

TEST(Layout, host_element_fields_read_from_a_byte_image_of_the_host_record) {
  if (sizeof(void *) != 4) GTEST_SKIP() << "the host record's byte layout is the 32-bit panel's";
  // Page, style, font record and background records, each a separate
  // 8-byte-aligned image; addresses are written into the images as 32-bit words.
  std::vector<uint8_t> element(0x60, 0xEE), page(0x60, 0xEE), style(0x20, 0xEE), font(0x14, 0xEE), bkg(0x0C, 0xEE);
  int scriptContext = 0;
  Put<uint32_t>(page, 0x5C, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&scriptContext)));
  Put<uint32_t>(font, 0x0C, 0xCAFE0010u);
  Put<uint32_t>(font, 0x10, 0x00123456u);
  Put<uint32_t>(bkg, 0x08, 0x00ABCDEFu);
  Put<uint32_t>(style, 0x0C, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(font.data())));
  Put<uint32_t>(style, 0x1C, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bkg.data())));
  Put<uint32_t>(element, 0x18, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(page.data())));
  Put<uint32_t>(element, 0x1C, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(style.data())));
  Put<int16_t>(element, 0x36, -7);
  Put<int16_t>(element, 0x3A, 12);
  Put<int16_t>(element, 0x3E, 3);
  Put<uint32_t>(element, 0x44, 0x03040064u);
  Put<uint32_t>(element, 0x48, 0xFF000005u);
  Put<int16_t>(element, 0x56, -1);

  const HtmlElement *e = reinterpret_cast<const HtmlElement *>(element.data());
  EXPECT_EQ(e->safeValue, -7);
  EXPECT_EQ(e->frameNum, 12);
  EXPECT_EQ(e->stateNum, 3);
  EXPECT_EQ(e->regAddr, 0x03040064u);
  EXPECT_EQ(HmiAddressDevice(e->regAddr), 3u);
  EXPECT_EQ(HmiAddressType(e->regAddr), 4u);
  EXPECT_EQ(HmiAddressOffset(e->regAddr), 100u);
  EXPECT_EQ(e->safeAddr, 0xFF000005u);
  EXPECT_EQ(e->bitIndex, -1);
  ASSERT_EQ(static_cast<const void *>(e->page), page.data());
  EXPECT_EQ(e->page->scriptContext, &scriptContext);
  ASSERT_EQ(static_cast<const void *>(e->style), style.data());
  ASSERT_EQ(static_cast<const void *>(e->style->fontRecord), font.data());
  EXPECT_EQ(e->style->fontRecord->font, 0xCAFE0010u);
  EXPECT_EQ(e->style->fontRecord->textColor, 0x00123456u);
  ASSERT_EQ(static_cast<const void *>(e->style->background), bkg.data());
  EXPECT_EQ(e->style->background->color, 0x00ABCDEFu);
}

TEST(Layout, window_handle_is_the_record_address_with_the_tag_in_its_first_word) {
  void *record = calloc(1, 64);
  ASSERT_NE(record, nullptr);
  HSDLWND handle = reinterpret_cast<uintptr_t>(record);
  EXPECT_FALSE(SDL_CheckHandleValidate(handle));
  SDL_SetHandleValidate(handle);
  EXPECT_TRUE(SDL_CheckHandleValidate(handle));
  const uint8_t tag[4] = {0x57, 0x33, 0x57, 0x43};  // 0x43573357, little-endian
  EXPECT_EQ(memcmp(record, tag, 4), 0);
  EXPECT_FALSE(SDL_CheckHandleValidate(0));
  free(record);
}

TEST(Layout, message_parameters_carry_full_addresses) {
  // A pointer stored in lp and read back is the same pointer on every target
  // (no truncation through a narrower integer on the way).
  int payload = 42;
  SDL_MSG msg;
  memset(&msg, 0, sizeof msg);
  msg.lp = reinterpret_cast<SDL_LPARAM>(&payload);
  msg.wp = static_cast<SDL_WPARAM>(-1);
  EXPECT_EQ(*reinterpret_cast<int *>(msg.lp), 42);
  EXPECT_EQ(msg.wp, UINTPTR_MAX);
}

}  // namespace
