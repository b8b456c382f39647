// The Aztec code of the "qrcode" widget read back from the screen with
// zxing-cpp, an Aztec decoder independent of the zint encoder the widget
// uses: the decoded bytes must equal the register's text, byte for byte.
//
// Cases: short ASCII, digits, the longest mixed text the largest symbol
// holds and one byte more ("content too long!"), a register longer than the
// 1024 bytes the widget reads, UTF-8 and GBK text (the register's bytes as
// they are, no character set declared) and the empty register (the fixed
// address).
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/registers.h"
#include "tests/widgets/widget_harness.h"
#include "widgets/interactive/interactive.h"

using namespace widgettest;
using paneltest::ParamDef;
using paneltest::WidgetDef;

namespace {

const HmiAddress kText = HmiMakeAddress(0, LOCAL_4X_STRING, 100);
constexpr int kMaxWidget = 230;  // on the 320x240 screen

// Mixed text (upper and lower case, digits, punctuation) makes the Aztec
// encoder switch modes all the time: 632 bytes fill the largest symbol the
// widget tries (full range, 16 layers), 633 do not fit.
constexpr size_t kMixedCapacity = 632;

std::string Mixed(size_t n) {
  std::string s;
  while (s.size() < n) s += "Ab1-";
  s.resize(n);
  return s;
}

class AztecDecode : public WidgetHarness {
 protected:
  void SetUp() override { Start(); }

  void SetText(const std::string &text, int bytes) {
    std::string buf(static_cast<size_t>(bytes), '\0');
    memcpy(&buf[0], text.data(), std::min(text.size(), buf.size()));
    ASSERT_GT(SetRegisterValue(kText, bytes, buf.data(), bytes), 0);
  }

  // The screen area as 8-bit luminance, decoded as an Aztec code: the
  // decoded bytes ("<no code: ...>" when nothing was found) and whether the
  // symbol declares a character set (ECI).
  struct Decoded {
    std::string bytes;
    bool eci = false;
  };
  Decoded Decode(const SDL_Rect &area) {
    std::vector<uint8_t> lum(static_cast<size_t>(area.w) * static_cast<size_t>(area.h));
    for (int y = 0; y < area.h; ++y)
      for (int x = 0; x < area.w; ++x) {
        const uint32_t p = Pixel(area.x + x, area.y + y);
        lum[static_cast<size_t>(y) * static_cast<size_t>(area.w) + static_cast<size_t>(x)] =
            static_cast<uint8_t>((((p >> 16) & 0xFF) * 299 + ((p >> 8) & 0xFF) * 587 + (p & 0xFF) * 114) / 1000);
      }
    const ZXing::ImageView image(lum.data(), area.w, area.h, ZXing::ImageFormat::Lum);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Aztec);
    hints.setTryHarder(true);
    const ZXing::Result r = ZXing::ReadBarcode(image, hints);
    if (!r.isValid()) return {"<no code: " + ZXing::ToString(r.error()) + ">"};
    return {std::string(r.bytes().begin(), r.bytes().end()), r.hasECI()};
  }

  // The widget sized so that the code is drawn at a whole number of pixels
  // per module, as large as the screen allows. The decoder samples the grid
  // from the bullseye alone and misreads large symbols drawn at fractional
  // scales (its own encoder's symbols too); whole scales keep the oracle
  // about the modules rather than the decoder's tolerance.
  HSDLWND MakeAztec(const std::string &drawn, SDL_Rect *code) {
    SDL_Surface *s = MakeQrencodeSurface(drawn.c_str(), 0, 0, 0xFF000000u);
    EXPECT_NE(s, nullptr);
    if (!s) return 0;
    const int scale = (kMaxWidget - 4) / s->w, side = scale * s->w + 4;  // 2-pixel margin each side
    SDL_FreeSurface(s);
    EXPECT_GE(scale, 2);
    WidgetDef d;
    d.regAddr = kText;
    d.params = {ParamDef{"pattern", "0"}, ParamDef{"colour", "FF000000"}};
    HtmlElement *e = host().AddWidget(page(), d);
    HSDLWND hwnd = CreateWidget(HMI_QRCODE_CLASS, e, ++ctrl_, 10, 10, side, side);
    EXPECT_NE(hwnd, 0u);
    RunUntilIdle();
    *code = SDL_Rect{10, 10, static_cast<Uint16>(side), static_cast<Uint16>(side)};
    return hwnd;
  }

  int ctrl_ = 0;
};

TEST_F(AztecDecode, DecodedBytesEqualTheRegisterText) {
  const std::string utf8 = "K\xC3\xBChlung 85 \xC2\xB0"
                           "C \xE2\x80\x93 \xE6\xB8\xA9\xE5\xBA\xA6";  // "Kühlung 85 °C – 温度"
  const std::string gbk = "\xCE\xC2\xB6\xC8 85";                           // "温度 85" in GBK
  const struct {
    const char *name;
    std::string text;  // register contents
    int bytes;         // register size written
    std::string expected;
  } cases[] = {
      {"short ASCII", "AZTEC-PANEL 42", 64, "AZTEC-PANEL 42"},
      {"digits", "0123456789012345678901234567890123456789", 64, "0123456789012345678901234567890123456789"},
      {"largest symbol, full", Mixed(kMixedCapacity), 700, Mixed(kMixedCapacity)},
      {"one byte too long", Mixed(kMixedCapacity + 1), 700, QRCODE_TOO_LONG_TEXT},
      {"read up to 1024 bytes", std::string(1100, 'X'), 1100, std::string(QRCODE_MAX_TEXT, 'X')},
      {"UTF-8 as raw bytes", utf8, 64, utf8},
      {"GBK as raw bytes", gbk, 64, gbk},  // not UTF-8: must not be refused
      {"empty register", "", 64, QRCODE_DEFAULT_TEXT},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SetText(c.text, c.bytes);
    // The text the widget reads, which decides the symbol's size.
    const std::string read = c.text.empty() ? QRCODE_DEFAULT_TEXT : c.text.substr(0, QRCODE_MAX_TEXT);
    SDL_Rect code{};
    HSDLWND w = MakeAztec(read, &code);
    const Decoded d = Decode(code);
    EXPECT_EQ(d.bytes, c.expected);
    EXPECT_FALSE(d.eci) << "register bytes go into the symbol as they are, no character set declared";
    SDL_DestoryWindow(w);
    RunUntilIdle();
  }
}

}  // namespace
