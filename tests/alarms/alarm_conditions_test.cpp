// Alarm conditions driven through the evaluation pass.
//
// 1. A table of (condition kind, register, limits, value sequence) -> the
//    rise and clear sequence, including float bit patterns, edge priming,
//    bits above 31, compare registers and bands near the 32-bit limits.
// 2. Unreadable sources and undefined slots never change anything.
#include <cmath>
#include <cstring>

#include "tests/alarms/alarm_fixture.h"

using namespace paneltest;

namespace {

enum Area { U16, I32, F32, F64, COIL };

struct ConditionCase {
  const char *name;
  int trigger;             // "trigger"
  Area area;               // source register kind
  int bit;                 // source bit, -1 none
  const char *cmpvalue;    // constant, or null
  bool compareRegister;    // compare with 4X_I32 100 instead
  int tritol, untri;
  std::vector<double> values;  // source values, one per pass
  const char *expected;        // 'R' rise, 'C' clear, '-' nothing
  int64_t compareValue = 0;    // written to the compare register
};

HmiAddress SourceOf(Area a) {
  switch (a) {
    case U16: return Local(LOCAL_4X_U16, 10);
    case I32: return Local(LOCAL_4X_I32, 20);
    case F32: return Local(LOCAL_4X_FLOAT, 30);
    case F64: return Local(LOCAL_4X_DOUBLE, 40);
    default: return Local(LOCAL_0X_BIT, 50);
  }
}

void WriteSource(Area a, int bit, double v) {
  HmiAddress addr = SourceOf(a);
  if (bit >= 0) {  // raw bit pattern: v is the bit's state
    unsigned char raw[8] = {0};
    if (v != 0) raw[bit / 8] = static_cast<unsigned char>(1u << (bit % 8));
    SetRegisterValue(addr, 1, raw, GetRegisterElementSize(addr));
    return;
  }
  switch (a) {
    case U16: {
      uint16_t x = static_cast<uint16_t>(v);
      SetRegisterValue(addr, 1, &x, 2);
      break;
    }
    case I32: {
      int32_t x = static_cast<int32_t>(v);
      SetRegisterValue(addr, 1, &x, 4);
      break;
    }
    case F32: {
      float x = static_cast<float>(v);
      SetRegisterValue(addr, 1, &x, 4);
      break;
    }
    case F64: {
      SetRegisterValue(addr, 1, &v, 8);
      break;
    }
    case COIL: {
      unsigned char x = v != 0 ? 1 : 0;
      SetRegisterValue(addr, 1, &x, 1);
      break;
    }
  }
}

class ConditionTable : public AlarmTest, public ::testing::WithParamInterface<ConditionCase> {};

}  // namespace

TEST_P(ConditionTable, value_sequence_gives_rise_and_clear_sequence) {
  const ConditionCase &c = GetParam();
  ASSERT_EQ(strlen(c.expected), c.values.size());
  AlarmDef d{1, {{"trigger", std::to_string(c.trigger)},
                 {"raddr", AddrText(SourceOf(c.area), c.bit)},
                 {"tritol", std::to_string(c.tritol)},
                 {"untri", std::to_string(c.untri)}}};
  if (c.cmpvalue) d.attrs["cmpvalue"] = c.cmpvalue;
  HmiAddress cmp = Local(LOCAL_4X_I32, 100);
  if (c.compareRegister) d.attrs["cmpaddr"] = AddrText(cmp);
  Start(3, {d});
  if (c.compareRegister) {
    int32_t k = static_cast<int32_t>(c.compareValue);
    SetRegisterValue(cmp, 1, &k, 4);
  }
  std::string seen;
  for (double v : c.values) {
    WriteSource(c.area, c.bit, v);
    seen += Step(1);
  }
  EXPECT_EQ(seen, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ConditionTable,
    ::testing::Values(
        // Bands: rises inside k +/- tritol, clears outside k +/- untri.
        ConditionCase{"equal_bands", 0, U16, -1, "100", false, 2, 5, {97, 98, 104, 105, 106, 103, 102}, "-R--C-R"},
        ConditionCase{"not_equal_bands", 3, U16, -1, "100", false, 2, 5, {100, 102, 103, 106, 105, 94}, "--R-CR"},
        ConditionCase{"greater", 2, I32, -1, "10", false, 0, 0, {10, 11, 12, 10, -5, 11}, "-R-C-R"},
        ConditionCase{"less_signed", 1, I32, -1, "0", false, 0, 0, {0, -1, -100, 0, 5, -2}, "-R-C-R"},
        // A float register compares by raw bits: 1.0f is 0x3F800000 > 2.
        ConditionCase{"float_bits_greater", 2, F32, -1, "2", false, 0, 0, {0.0, 1.0, 0.0}, "-RC"},
        // Rising edge: a source already on at start is not an edge.
        ConditionCase{"rising_edge_primed", 0, COIL, -1, nullptr, false, 0, 0, {1, 1, 0, 1, 1, 0, 0}, "---R-C-"},
        ConditionCase{"falling_edge", 1, COIL, -1, nullptr, false, 0, 0, {0, 1, 0, 0, 1, 0}, "--R-CR"},
        ConditionCase{"state_on_coil", 2, COIL, -1, nullptr, false, 0, 0, {0, 1, 1, 0, 1}, "-R-CR"},
        ConditionCase{"state_off_coil", 3, COIL, -1, nullptr, false, 0, 0, {1, 0, 0, 1}, "-R-C"},
        // A bit of a word register uses the logic kinds.
        ConditionCase{"state_on_bit3", 2, U16, 3, nullptr, false, 0, 0, {0, 1, 0}, "-RC"},
        // Bits above 31 of a 64-bit register.
        ConditionCase{"state_on_bit40", 2, F64, 40, nullptr, false, 0, 0, {0, 1, 1, 0}, "-R-C"},
        ConditionCase{"state_on_bit63", 2, F64, 63, nullptr, false, 0, 0, {1, 0}, "RC"},
        // Bands at the ends of the 32-bit range never wrap.
        ConditionCase{"equal_near_int_max", 0, I32, -1, "2147483647", false, 10, 10,
                      {2147483640.0, 2147483647.0, -2147483648.0}, "R-C"},
        ConditionCase{"equal_near_int_min", 0, I32, -1, "-2147483648", false, 10, 10,
                      {-2147483640.0, 2147483647.0}, "RC"},
        // Compare with a register instead of a constant.
        ConditionCase{"greater_than_register", 2, I32, -1, nullptr, true, 0, 0, {499, 500, 501, 500}, "--RC", 500}),
    [](const ::testing::TestParamInfo<ConditionCase> &info) { return std::string(info.param.name); });

TEST_F(AlarmTest, unreadable_source_and_undefined_slots_change_nothing) {
  // Alarm 1 watches a device that does not exist; slot 2 is never defined
  // (a zeroed slot would watch 1X 0); alarm 3 is an ordinary state-on alarm.
  Start(3, {{1, {{"trigger", "2"}, {"raddr", AddrText(HmiMakeAddress(7, 3, 5))}}},
            {3, {{"trigger", "2"}, {"raddr", AddrText(Local(LOCAL_0X_BIT, 7))}}}});
  SetLocal1XRegister(0, 1);
  SetLocal0XRegister(7, 1);
  EXPECT_EQ(AlarmLoopCheck(), 1);
  EXPECT_FALSE(Active(1));
  EXPECT_EQ(getAlarmStateFlags(2), -1);
  EXPECT_TRUE(Active(3));
  EXPECT_EQ(List().size(), 1u);
}

TEST_F(AlarmTest, definitions_read_every_attribute) {
  Start(5, {{4,
             {{"type", "7"}, {"atext", "12"}, {"trigger", "1"}, {"tritime", "10"}, {"beep", "1"}, {"confirm", "1"},
              {"raddr", AddrText(Local(LOCAL_4X_U16, 1), 2)}, {"naddr", AddrText(Local(LOCAL_0X_BIT, 9))},
              {"caddr", HexText(Local(LOCAL_4X_U16, 2))}, {"taddr", HexText(Local(LOCAL_4X_U16, 3))},
              {"cmpvalue", "33"}, {"history", "1"}, {"notion", "1"}, {"notireset", "0"}}},
            {9, {{"trigger", "2"}}},  // outside 1..num: ignored
            {0, {{"trigger", "2"}}}});
  EXPECT_NE(getAlarmNode(4), nullptr);
  EXPECT_EQ(getAlarmNode(9), nullptr);
  EXPECT_EQ(getAlarmNode(0), nullptr);
  EXPECT_EQ(getAlarmNode(3), nullptr);
  EXPECT_EQ(getAlarmStateFlags(4), ALARM_FLAG_HISTORY | ALARM_FLAG_NOTION);
  EXPECT_EQ(InitAlarmDefineTable(), -1);  // already loaded
}
