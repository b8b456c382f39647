// Address texts -> packed address and bit number.
#include <gtest/gtest.h>

#include "runtime/registers.h"

namespace {

// One table row: the text given to strtohmiaddr, the packed address it must store, and the bit
// number it must return, with -1 when the text carries none.
struct AddressCase {
  const char *text;
  HmiAddress address;
  int bit;
};

const AddressCase kCases[] = {
    {"50593892", 0x03040064u, -1},  // device 3, type 4, offset 100
    {"x3012C.5", 0x0003012Cu, 5},
    {"X3012C.5", 0x0003012Cu, 5},
    {"100.3", 100u, 3},
    {"100", 100u, -1},
    {"100.", 100u, -1},  // a separator alone is no bit number
    {"x10", 16u, -1},
    {"0", 0u, -1},
    {"xFF000403", 0xFF000403u, -1},  // recipe pseudo-device
    {"196708_12", 196708u, 12},      // any separator
    {"4294967295", 0xFFFFFFFFu, -1},
};

class AddressText : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressText, ParsesAddressAndBit) {
  const AddressCase &c = GetParam();
  // Preset to a value that no row expects, so a parser that never writes its output fails the
  // address check.
  HmiAddress a = 0xDEADBEEF;
  EXPECT_EQ(strtohmiaddr(c.text, &a), c.bit) << c.text;
  EXPECT_EQ(a, c.address) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Table, AddressText, ::testing::ValuesIn(kCases));

TEST(AddressParts, RecipeAddressSplitsDatabaseAndItem) {
  // Item 1000 fits in the low ten bits, so the offset is 5*1024+1000 = 6120; the recipe helpers
  // must recover database 5 and item 1000 from it.
  HmiAddress a = HmiMakeAddress(255, 0, (5 << 10) | 1000);
  EXPECT_EQ(HmiAddressDevice(a), 255u);
  EXPECT_EQ(HmiRecipeDb(a), 5u);
  EXPECT_EQ(HmiRecipeItem(a), 1000u);
}

}  // namespace
