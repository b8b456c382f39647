// The Aztec code of the "qrcode" widget read back from the screen with
// zxing-cpp, an Aztec decoder independent of the zint encoder the widget
// uses: the decoded bytes must equal the register's text, byte for byte.
//
// Cases: short ASCII, digits, the longest mixed text the largest symbol
// holds and one byte more ("content too long!"), a register longer than the
// 1024 bytes the widget reads, UTF-8 and GBK text (the register's bytes as
// they are, no character set declared) and the empty register (the fixed
// address). The error-correction level: codes still read with a corner of
// modules inverted.
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

  // A widget showing the register's text and where its code lies on the
  // screen: module (row, col) of the symbol covers the scale x scale pixels
  // at modules.x + col * scale, modules.y + row * scale.
  struct Shown {
    HSDLWND hwnd = 0;
    SDL_Rect area{};     // the widget
    SDL_Rect modules{};  // the symbol's first module (scale x scale)
    int scale = 0;
  };

  // The widget is sized so that the code is drawn at a whole number of
  // pixels per module, as large as the screen allows. The decoder samples the
  // grid from the bullseye alone and misreads large symbols drawn at
  // fractional scales (its own encoder's symbols too); whole scales keep the
  // oracle about the modules rather than the decoder's tolerance. `drawn` is
  // the text the widget will read, which decides the symbol's size.
  Shown MakeAztec(const std::string &drawn, const char *standard = nullptr) {
    Shown shown;
    SDL_Surface *s = MakeQrencodeSurface(drawn.c_str(), 0, standard ? atoi(standard) : 0, 0xFF000000u);
    EXPECT_NE(s, nullptr);
    if (!s) return shown;
    shown.scale = (kMaxWidget - 4) / s->w;
    const int side = shown.scale * s->w + 4;  // 2-pixel margin each side
    SDL_FreeSurface(s);
    EXPECT_GE(shown.scale, 2);
    WidgetDef d;
    d.regAddr = kText;
    d.params = {ParamDef{"pattern", "0"}, ParamDef{"colour", "FF000000"}};
    if (standard) d.params.push_back(ParamDef{"standard", standard});
    HtmlElement *e = host().AddWidget(page(), d);
    shown.hwnd = CreateWidget(HMI_QRCODE_CLASS, e, ++ctrl_, 10, 10, side, side);
    EXPECT_NE(shown.hwnd, 0u);
    RunUntilIdle();
    shown.area = SDL_Rect{10, 10, static_cast<Uint16>(side), static_cast<Uint16>(side)};
    // The surface keeps two quiet modules before the symbol.
    const int first = 10 + 2 + 2 * shown.scale;
    shown.modules = SDL_Rect{static_cast<Sint16>(first), static_cast<Sint16>(first), static_cast<Uint16>(shown.scale),
                             static_cast<Uint16>(shown.scale)};
    return shown;
  }

  // The widget's area as 8-bit luminance, decoded as an Aztec code: the
  // decoded bytes ("<no code: ...>" when nothing was found) and whether the
  // symbol declares a character set (ECI). `flipped` modules from the
  // symbol's top left corner (a square of them) are inverted first, as a
  // smudge would.
  struct Decoded {
    std::string bytes;
    bool eci = false;
  };
  Decoded Decode(const Shown &shown, int flipped = 0) {
    const SDL_Rect &area = shown.area;
    const int smudge = flipped * shown.scale;
    std::vector<uint8_t> lum(static_cast<size_t>(area.w) * static_cast<size_t>(area.h));
    for (int y = 0; y < area.h; ++y)
      for (int x = 0; x < area.w; ++x) {
        const uint32_t p = Pixel(area.x + x, area.y + y);
        uint8_t v = static_cast<uint8_t>((((p >> 16) & 0xFF) * 299 + ((p >> 8) & 0xFF) * 587 + (p & 0xFF) * 114) / 1000);
        const int mx = area.x + x - shown.modules.x, my = area.y + y - shown.modules.y;
        if (mx >= 0 && my >= 0 && mx < smudge && my < smudge) v = static_cast<uint8_t>(255 - v);
        lum[static_cast<size_t>(y) * static_cast<size_t>(area.w) + static_cast<size_t>(x)] = v;
      }
    const ZXing::ImageView image(lum.data(), area.w, area.h, ZXing::ImageFormat::Lum);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Aztec);
    hints.setTryHarder(true);
    const ZXing::Result r = ZXing::ReadBarcode(image, hints);
    if (!r.isValid()) return {"<no code: " + ZXing::ToString(r.error()) + ">"};
    return {std::string(r.bytes().begin(), r.bytes().end()), r.hasECI()};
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
    const Shown shown = MakeAztec(c.text.empty() ? QRCODE_DEFAULT_TEXT : c.text.substr(0, QRCODE_MAX_TEXT));
    const Decoded d = Decode(shown);
    EXPECT_EQ(d.bytes, c.expected);
    EXPECT_FALSE(d.eci) << "register bytes go into the symbol as they are, no character set declared";
    SDL_DestoryWindow(shown.hwnd);
    RunUntilIdle();
  }
}

// The error-correction level ("standard", zint's Aztec levels 1-4; the
// default 23 % + 3 codewords when absent) is kept: the code is still read
// with a square of modules at its corner inverted. A symbol filled to its
// last codeword (three check words) is not.
TEST_F(AztecDecode, ErrorCorrectionLevelSurvivesASmudge) {
  const struct {
    const char *text;
    const char *standard;  // nullptr: not given
    int flipped;           // modules on a side of the inverted square
  } cases[] = {
      {"AZTEC-PANEL 42", nullptr, 4},
      {"https://www.debian.org/", "4", 6},  // 50 % + 3 codewords
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    SetText(c.text, 64);
    const Shown shown = MakeAztec(c.text, c.standard);
    EXPECT_EQ(Decode(shown).bytes, c.text);
    EXPECT_EQ(Decode(shown, c.flipped).bytes, c.text);
    SDL_DestoryWindow(shown.hwnd);
    RunUntilIdle();
  }
}

}  // namespace
