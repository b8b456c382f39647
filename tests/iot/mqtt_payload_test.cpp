// Payload building and incoming messages of the MQTT bridge, without a
// broker: the definition is loaded from a temporary root and every cycle's
// payloads go to a fake publish function.
//
// Case groups:
//   1. Binary payloads: exact bytes per register type, big-endian on the wire.
//   2. JSON payloads: wrapper and time stamp, nesting by path, constants, time.
//   3. Sending modes: periodic (no drift on overrun), triggers (edges,
//      follow, full-width values), on change (threshold, what is included).
//   4. Definition reading: item counts, disabled authentication.
//   5. Incoming messages: JSON params, binary images, type checks, malformed
//      messages dropped untouched, payloads used by length, wildcard filters.
#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/iot/mqtt_bridge.h"
#include "runtime/registers.h"
#include "tests/iot/mqtt_test_util.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_root.h"

using namespace mqtttest;

namespace {

// Local register types used below.
constexpr unsigned kCoil = 1, k4xU16 = 3, k4xI32 = 5, k4xFloat = 7, k4xDouble = 9, k4xString = 11;

// One call of the fake publish function, as recorded by Collect.
struct Sent {
  std::string topic;
  int qos;
  int retain;
  std::string payload;
};

// The fake publish function given to hmiMqttPeriodLoopTo, with ctx being a vector of Sent. The
// payload is copied by its length, so zero bytes in binary payloads are kept. Returning 0 reports
// the publish as done.
int Collect(void *ctx, const char *topic, int qos, int retain, const void *payload, int length) {
  static_cast<std::vector<Sent> *>(ctx)->push_back(
      Sent{topic, qos, retain, std::string(static_cast<const char *>(payload), static_cast<size_t>(length))});
  return 0;
}

ItemDef Reg(const std::string &name, const std::string &addr, int vtype = 1) {
  ItemDef item;
  item.name = name;
  item.addr = addr;
  item.vtype = vtype;
  return item;
}

// Builds a structure item with no register. In the JSON test, type 0 gives an object, 1 an array
// and 2 a constant, or the time when stype is 2. stype starts at 0.
ItemDef Node(int type, const std::string &name, int depth, const std::string &path = "") {
  ItemDef item;
  item.type = type;
  item.stype = 0;
  item.name = name;
  item.depth = depth;
  item.path = path;
  return item;
}

// Owns a parsed cJSON tree and deletes it when it goes out of scope. json is null when parsing
// failed.
struct JsonDoc {
  explicit JsonDoc(const std::string &text) : json(cJSON_ParseWithLength(text.data(), text.size())) {}
  ~JsonDoc() { cJSON_Delete(json); }
  cJSON *json;
};

// Reprints JSON without whitespace, so payloads compare regardless of cJSON's formatted layout.
// Text that does not parse comes back marked and quoted in full.
std::string Minified(const std::string &text) {
  JsonDoc doc(text);
  if (!doc.json) return "<not JSON: " + text + ">";
  char *out = cJSON_PrintUnformatted(doc.json);
  std::string s(out);
  cJSON_free(out);
  return s;
}

// Each test writes a definition into a fresh temporary root and runs payload cycles directly,
// without a broker, on the fake clock. TearDown releases the definition before the register map.
class MqttPayload : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(InitLocalModbus(), 0); }
  void TearDown() override {
    releaseMqttData();
    DestoryLocalModbus();
  }
  void Load(const BridgeDef &def) {
    root_.WriteFile("/var/setting/hmi/mqttdef.xml", ToXml(def));
    ASSERT_EQ(initMqttData(), 0);
  }
  void LoadPublish(const TopicDef &topic) {
    BridgeDef def;
    def.publish = {topic};
    Load(def);
  }
  // Runs one cycle of elapsedMs through Collect and returns everything sent in it. A negative
  // return fails the test.
  std::vector<Sent> Cycle(int elapsedMs = 200) {
    std::vector<Sent> sent;
    EXPECT_GE(hmiMqttPeriodLoopTo(Collect, &sent, elapsedMs), 0);
    return sent;
  }
  void SetU16(unsigned offset, uint32_t v) { SetRegisterIntValue(PackedAddr(k4xU16, offset), -1, v); }
  void SetReal(unsigned type, unsigned offset, double v) { SetRegisterRealValue(PackedAddr(type, offset), -1, v); }
  // String registers hold 20 bytes. The text is zero-padded to 20 before writing, and Text returns
  // all 20 bytes, zeros included.
  void SetText(unsigned offset, const char *text) {
    char bytes[20] = {0};
    memcpy(bytes, text, strlen(text));
    SetRegisterValue(PackedAddr(k4xString, offset), 20, bytes, 20);
  }
  std::string Text(unsigned offset) {
    char bytes[20] = {0};
    GetRegisterValue(PackedAddr(k4xString, offset), 20, bytes, 20);
    return std::string(bytes, 20);
  }

  paneltest::TempRoot root_;
  paneltest::FakeClock clock_;
};

// A periodic topic (sendingMode 2) with its interval in ms. format 0 is binary here, and 1 and 2
// are the JSON forms.
TopicDef Periodic(const std::string &name, int format, std::vector<ItemDef> items, int interval = 200) {
  TopicDef t;
  t.topic = name;
  t.sendingMode = 2;
  t.interval = interval;
  t.format = format;
  t.items = std::move(items);
  return t;
}

// ---- 1. Binary payloads ------------------------------------------------------

struct BinaryCase {
  const char *what;
  unsigned type;
  double value;
  const char *hex;
};

TEST_F(MqttPayload, binary_payload_carries_each_type_big_endian) {
  const BinaryCase cases[] = {
      {"u16 0x1234", k4xU16, 0x1234, "1234"},
      {"i32 -2", k4xI32, -2, "fffffffe"},
      {"float 1.5", k4xFloat, 1.5, "3fc00000"},
      {"double 1.0", k4xDouble, 1.0, "3ff0000000000000"},
      {"coil on", kCoil, 1, "01"},
  };
  // Each case releases the last definition before loading one with the same topic and offset 40,
  // so exactly one topic is loaded per case.
  for (const BinaryCase &c : cases) {
    SCOPED_TRACE(c.what);
    releaseMqttData();
    // Every type, the coil and integers included, is written through the real-value call.
    SetReal(c.type, 40, c.value);
    LoadPublish(Periodic("bin", 0, {Reg("v", Addr(c.type, 40))}));
    std::vector<Sent> sent = Cycle();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(HexOf(sent[0].payload), c.hex);
  }
}

TEST_F(MqttPayload, binary_payload_of_u16_float_and_string_is_26_bytes) {
  SetU16(100, 0x1234);
  SetReal(k4xFloat, 200, 21.5);  // 0x41AC0000
  SetText(300, "AB");
  TopicDef t = Periodic("line/bin", 0, {Reg("a", Addr(k4xU16, 100)), Node(0, "ignored", 1),
                                        Reg("b", Addr(k4xFloat, 200)), Reg("c", Addr(k4xString, 300))});
  t.qos = 1;
  t.retain = 1;
  LoadPublish(t);
  std::vector<Sent> sent = Cycle();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].topic, "line/bin");
  EXPECT_EQ(sent[0].qos, 1);
  EXPECT_EQ(sent[0].retain, 1);
  // 2 bytes for the u16, 4 for the float and 20 for the string make 26. The type-0 node between
  // them adds nothing to a binary payload. "AB" is followed by 18 zero bytes, which is 36 hex
  // zeros.
  EXPECT_EQ(HexOf(sent[0].payload), "1234" "41ac0000" "4142" + std::string(36, '0'));
}

// ---- 2. JSON payloads --------------------------------------------------------

TEST_F(MqttPayload, format1_wraps_in_d_with_time_stamp_inside) {
  // The 7 ms on the fake clock shows up as the .7 fraction in ts.
  clock_.Advance(7);  // 2026/01/01 00:00:00 plus 7 ms
  SetReal(k4xFloat, 10, 21.5);
  TopicDef t = Periodic("json", 1, {Reg("temp", Addr(k4xFloat, 10))});
  t.dwrapper = 1;
  t.timestamp = 1;
  LoadPublish(t);
  std::vector<Sent> sent = Cycle();
  ASSERT_EQ(sent.size(), 1u);
  // cJSON's formatted print, byte for byte.
  EXPECT_EQ(sent[0].payload, "{\n\t\"d\":\t{\n\t\t\"temp\":\t21.5,\n\t\t\"ts\":\t\"2026/01/01 00:00:00.7\"\n\t}\n}");
}

TEST_F(MqttPayload, json_nodes_follow_paths_and_depths) {
  SetReal(k4xFloat, 10, 21.5);
  SetU16(12, 7);
  SetText(20, "run");
  ItemDef site = Node(2, "site", 1);
  site.value = "A1";
  ItemDef seconds = Node(2, "t", 1);
  seconds.stype = 2;
  seconds.vtype = 1;
  ItemDef stamp = Node(2, "when", 1);
  stamp.stype = 2;
  stamp.vtype = 0;
  ItemDef temp = Reg("temp", Addr(k4xFloat, 10));
  temp.depth = 2;
  temp.path = "/status/temp";
  ItemDef inList = Reg("x", Addr(k4xU16, 12));
  inList.depth = 2;
  inList.path = "/list/x";
  ItemDef lost = Reg("lost", Addr(k4xU16, 12));
  lost.depth = 2;
  lost.path = "/missing/lost";
  // temp and x have depth 2 and a path under their parent node. lost names a parent that does not
  // exist and is left out. Inside list, x becomes a bare array element.
  TopicDef t = Periodic("json", 2,
                        {Node(0, "status", 1), temp, Node(1, "list", 1), inList, lost, site, seconds, stamp,
                         Reg("mode", Addr(k4xString, 20), 0)});
  t.dwrapper = 1;  // ignored outside format 1
  t.timestamp = 1;
  LoadPublish(t);
  std::vector<Sent> sent = Cycle();
  ASSERT_EQ(sent.size(), 1u);
  // site is the constant, t the time as a number (vtype 1), when the time as text (vtype 0), and
  // mode the string register. With format 2 there is no d wrapper, and no ts member either.
  EXPECT_EQ(Minified(sent[0].payload),
            "{\"status\":{\"temp\":21.5},\"list\":[7],\"site\":\"A1\",\"t\":1767225600,"
            "\"when\":\"2026/01/01 00:00:00.0\",\"mode\":\"run\"}");
}

// ---- 3. Sending modes --------------------------------------------------------

TEST_F(MqttPayload, periodic_topic_fires_every_fifth_cycle) {
  LoadPublish(Periodic("p", 0, {Reg("a", Addr(k4xU16, 1))}, 1000));
  std::vector<int> fired;
  for (int cycle = 1; cycle <= 10; ++cycle)
    if (!Cycle(200).empty()) fired.push_back(cycle);
  // A 1000 ms interval with 200 ms cycles reaches 1000 at cycle 5 and 2000 at cycle 10.
  EXPECT_EQ(fired, (std::vector<int>{5, 10}));
}

TEST_F(MqttPayload, periodic_topic_keeps_its_schedule_when_cycles_overrun) {
  LoadPublish(Periodic("p", 0, {Reg("a", Addr(k4xU16, 1))}, 1000));
  std::vector<int> fired;
  for (int cycle = 1; cycle <= 10; ++cycle)  // 3 s of 300 ms cycles: three periods
    if (!Cycle(300).empty()) fired.push_back(cycle);
  // Elapsed time reaches 1200 at cycle 4, 2100 at cycle 7 and 3000 at cycle 10. Restarting the
  // count at each send would have given cycle 8 instead of 7.
  EXPECT_EQ(fired, (std::vector<int>{4, 7, 10}));
}

// condition 0 is a rising edge, 1 a falling edge and 2 any change, as the tests below use them.
// follow 1 writes the trigger back after the send.
TopicDef Triggered(int condition, int follow, const std::string &trig) {
  TopicDef t;
  t.topic = "trig";
  t.sendingMode = 1;
  t.condition = condition;
  t.follow = follow;
  t.trigaddr = trig;
  t.items = {Reg("a", Addr(k4xU16, 1))};
  return t;
}

TEST_F(MqttPayload, rising_trigger_with_follow_fires_and_resets) {
  LoadPublish(Triggered(0, 1, Addr(k4xU16, 50)));
  // The trigger register starts at 0, so nothing is sent until it becomes 1.
  EXPECT_TRUE(Cycle().empty());
  SetU16(50, 1);
  EXPECT_EQ(Cycle().size(), 1u);
  EXPECT_EQ(GetRegisterIntValue(PackedAddr(k4xU16, 50), -1), 0u);  // written back
  EXPECT_TRUE(Cycle().empty());
  SetU16(50, 1);
  EXPECT_EQ(Cycle().size(), 1u);  // the next edge fires again
}

TEST_F(MqttPayload, rising_trigger_without_follow_needs_a_new_edge) {
  // BitAddr watches bit 3 of offset 50, which is why writing 8 sets it. Without follow the bit
  // stays set, so nothing is sent until it falls and rises again.
  LoadPublish(Triggered(0, 0, BitAddr(k4xU16, 50, 3)));
  SetU16(50, 8);  // bit 3
  EXPECT_EQ(Cycle().size(), 1u);
  EXPECT_TRUE(Cycle().empty());
  SetU16(50, 0);
  EXPECT_TRUE(Cycle().empty());
  SetU16(50, 8);
  EXPECT_EQ(Cycle().size(), 1u);
}

TEST_F(MqttPayload, falling_trigger_with_follow_writes_one_back) {
  SetU16(50, 1);
  // The trigger is 1 before loading, so the first cycle sees no edge. follow then writes 1 back
  // after the fall, which is not a new falling edge.
  LoadPublish(Triggered(1, 1, Addr(k4xU16, 50)));
  EXPECT_TRUE(Cycle().empty());
  SetU16(50, 0);
  EXPECT_EQ(Cycle().size(), 1u);
  EXPECT_EQ(GetRegisterIntValue(PackedAddr(k4xU16, 50), -1), 1u);
  EXPECT_TRUE(Cycle().empty());
}

TEST_F(MqttPayload, any_change_trigger_compares_full_width_values) {
  SetReal(k4xI32, 60, 44);
  LoadPublish(Triggered(2, 1, Addr(k4xI32, 60)));
  EXPECT_TRUE(Cycle().empty());
  // 300 is 256 + 44, so a trigger comparing only the low byte would see no change.
  SetReal(k4xI32, 60, 300);  // low byte 44 as before
  EXPECT_EQ(Cycle().size(), 1u);
  EXPECT_TRUE(Cycle().empty());  // still 300: no change, no send
  EXPECT_EQ(GetRegisterIntValue(PackedAddr(k4xI32, 60), -1), 300u);  // not reset
  SetReal(k4xI32, 60, 556);  // 300 + 256
  EXPECT_EQ(Cycle().size(), 1u);
}

TEST_F(MqttPayload, on_change_json_ignores_tiny_moves_and_sends_changed_items) {
  SetReal(k4xDouble, 70, 10.0);
  SetReal(k4xDouble, 74, 5.0);
  ItemDef site = Node(2, "site", 1);
  site.value = "A1";
  TopicDef t;
  t.topic = "chg";
  t.format = 2;
  t.items = {site, Reg("a", Addr(k4xDouble, 70)), Reg("b", Addr(k4xDouble, 74))};
  LoadPublish(t);
  std::vector<Sent> first = Cycle();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(Minified(first[0].payload), "{\"site\":\"A1\",\"a\":10,\"b\":5}");
  // A move of 0.000005 is below the bridge's change threshold, while the later 0.5 is above it.
  SetReal(k4xDouble, 70, 10.000005);
  EXPECT_TRUE(Cycle().empty());
  SetReal(k4xDouble, 74, 5.5);
  std::vector<Sent> second = Cycle();
  ASSERT_EQ(second.size(), 1u);
  // Only the changed item b is sent. The constant site is included in both payloads.
  EXPECT_EQ(Minified(second[0].payload), "{\"site\":\"A1\",\"b\":5.5}");
}

TEST_F(MqttPayload, on_change_binary_sends_every_data_item_when_one_changes) {
  SetU16(80, 1);
  SetU16(81, 2);
  TopicDef t;
  t.topic = "chg";
  t.items = {Reg("a", Addr(k4xU16, 80)), Reg("b", Addr(k4xU16, 81))};
  LoadPublish(t);
  ASSERT_EQ(Cycle().size(), 1u);
  // Nothing has changed since the first send, so this cycle sends nothing.
  EXPECT_TRUE(Cycle().empty());
  SetU16(81, 0x0203);
  std::vector<Sent> sent = Cycle();
  ASSERT_EQ(sent.size(), 1u);
  // In binary, a change in b alone still sends a and b, 0001 then 0203, keeping the fixed image
  // layout.
  EXPECT_EQ(HexOf(sent[0].payload), "00010203");
  SetText(90, "x");  // unrelated register
  EXPECT_TRUE(Cycle().empty());
}

TEST_F(MqttPayload, on_change_string_item_compares_twenty_bytes) {
  SetText(90, "alpha");
  TopicDef t;
  t.topic = "chg";
  t.format = 2;
  t.items = {Reg("s", Addr(k4xString, 90), 0)};
  LoadPublish(t);
  ASSERT_EQ(Cycle().size(), 1u);
  EXPECT_TRUE(Cycle().empty());
  // Only the fifth byte differs from the last value, and that is enough to send.
  SetText(90, "alphb");
  std::vector<Sent> sent = Cycle();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Minified(sent[0].payload), "{\"s\":\"alphb\"}");
}

// ---- 4. Definition reading ---------------------------------------------------

TEST_F(MqttPayload, item_count_larger_than_the_list_adds_no_empty_nodes) {
  SetU16(1, 3);
  // The XML claims 3 topics and 5 items but holds one of each. The loader goes by the elements
  // present, so one topic is sent with one member.
  root_.WriteFile("/var/setting/hmi/mqttdef.xml",
                  "<root><mqtt enable=\"1\"><server/><publish num=\"3\">"
                  "<topic topic=\"t\" sendingMode=\"2\" interval=\"200\" format=\"2\"><items num=\"5\">"
                  "<item type=\"2\" stype=\"1\" vtype=\"1\" name=\"a\" depth=\"1\" addr=\"" +
                      Addr(k4xU16, 1) + "\"/></items></topic></publish></mqtt></root>");
  ASSERT_EQ(initMqttData(), 0);
  std::vector<Sent> sent = Cycle();
  ASSERT_EQ(sent.size(), 1u);  // one topic, not three
  EXPECT_EQ(Minified(sent[0].payload), "{\"a\":3}");
}

// Loading fails with -1 both with no definition file and with a file that has no mqtt element. A
// cycle with nothing loaded then returns -1.
TEST_F(MqttPayload, missing_or_broken_definition_fails_to_load) {
  EXPECT_EQ(initMqttData(), -1);
  root_.WriteFile("/var/setting/hmi/mqttdef.xml", "<root><other/></root>");
  EXPECT_EQ(initMqttData(), -1);
  EXPECT_EQ(hmiMqttPeriodLoopTo(Collect, nullptr, 200), -1);
}

// ---- 5. Incoming messages ----------------------------------------------------

class MqttInbound : public MqttPayload {
 protected:
  void SetUp() override {
    MqttPayload::SetUp();
    BridgeDef def;
    TopicDef json;
    // plant/+/set is JSON, with a float, a 20-byte string and bit 2 of offset 30. bin/# is binary,
    // with a u16, a float and a string: 2 + 4 + 20 = 26 bytes.
    json.topic = "plant/+/set";
    json.format = 1;
    json.items = {Reg("temp", Addr(k4xFloat, 10)), Reg("name", Addr(k4xString, 20), 0),
                  Reg("flag", BitAddr(k4xU16, 30, 2))};
    TopicDef bin;
    bin.topic = "bin/#";
    bin.format = 0;
    bin.items = {Reg("a", Addr(k4xU16, 40)), Reg("b", Addr(k4xFloat, 42)), Reg("c", Addr(k4xString, 50))};
    def.subscribe = {json, bin};
    Load(def);
  }
  // The payload goes in with its exact length, so zero bytes and the empty payload reach
  // MqttApplyMessage as given.
  int Apply(const std::string &topic, const std::string &payload) {
    return MqttApplyMessage(topic.c_str(), payload.data(), static_cast<int>(payload.size()));
  }
};

TEST_F(MqttInbound, json_params_write_numbers_strings_and_bits) {
  // Members with no item, like other, are ignored. flag 1 sets bit 2, so offset 30 reads 4.
  EXPECT_EQ(Apply("plant/line1/set", R"({"params":{"temp":21.5,"name":"hello","flag":1,"other":3}})"), 0);
  EXPECT_DOUBLE_EQ(GetRegisterRealValue(PackedAddr(k4xFloat, 10), -1), 21.5);
  EXPECT_EQ(Text(20), std::string("hello") + std::string(15, '\0'));
  EXPECT_EQ(GetRegisterIntValue(PackedAddr(k4xU16, 30), -1), 4u);
}

TEST_F(MqttInbound, long_text_is_cut_to_twenty_bytes) {
  // Only the first 20 characters are stored, with no terminating zero. Offset 30, just after the
  // string, stays 0.
  EXPECT_EQ(Apply("plant/a/set", R"({"params":{"name":"abcdefghijklmnopqrstuvwxyz"}})"), 0);
  EXPECT_EQ(Text(20), "abcdefghijklmnopqrst");
  EXPECT_EQ(GetRegisterIntValue(PackedAddr(k4xU16, 30), -1), 0u);  // next register untouched
}

TEST_F(MqttInbound, malformed_messages_change_no_register) {
  SetReal(k4xFloat, 10, 1.0);
  SetText(20, "keep");
  // Every case must return -1 and leave both registers as they were. That includes the first case,
  // where name alone would be valid, so the whole message is checked before anything is written.
  const char *bad[] = {
      R"({"params":{"temp":"hot","name":"x"}})",  // wrong type, even with a good member
      R"({"params":{"temp":2,"name":5}})",        // number for a string register
      R"({"temp":2})",                            // no params
      R"({"params":[1,2]})",                      // params not an object
      R"([1,2])",                                 // not an object
      "{\"params\":{\"temp\":",                  // cut short
      "",                                         // empty
  };
  for (const char *payload : bad) {
    SCOPED_TRACE(payload);
    EXPECT_EQ(Apply("plant/x/set", payload), -1);
    EXPECT_DOUBLE_EQ(GetRegisterRealValue(PackedAddr(k4xFloat, 10), -1), 1.0);
    EXPECT_EQ(Text(20).substr(0, 5), std::string("keep\0", 5));
  }
}

TEST_F(MqttInbound, payload_is_read_by_its_length_only) {
  std::string buffer = R"({"params":{"temp":3.25}})";
  int length = static_cast<int>(buffer.size());
  // The bytes after length are not part of the message, and the result shows they are not parsed.
  buffer += "garbage after the message";
  EXPECT_EQ(MqttApplyMessage("plant/l/set", buffer.data(), length), 0);
  EXPECT_DOUBLE_EQ(GetRegisterRealValue(PackedAddr(k4xFloat, 10), -1), 3.25);
}

TEST_F(MqttInbound, binary_image_of_the_right_length_writes_each_item) {
  // 26 bytes in all: abcd for a, four float bytes for b (read back as 21.5), and xyz plus 17 zeros
  // for the 20-byte string.
  std::string image = FromHex("abcd" "41ac0000") + std::string("xyz") + std::string(17, '\0');
  EXPECT_EQ(Apply("bin/line1", image), 0);
  EXPECT_EQ(GetRegisterIntValue(PackedAddr(k4xU16, 40), -1), 0xABCDu);
  EXPECT_DOUBLE_EQ(GetRegisterRealValue(PackedAddr(k4xFloat, 42), -1), 21.5);
  EXPECT_EQ(Text(50), std::string("xyz") + std::string(17, '\0'));
}

TEST_F(MqttInbound, binary_image_of_the_wrong_length_is_dropped) {
  SetU16(40, 7);
  std::string image = FromHex("abcd" "41ac0000") + std::string(19, 'x');  // 25 bytes, 26 expected
  EXPECT_EQ(Apply("bin/x", image), -1);
  // 27 bytes are refused as well, so only exactly 26 bytes apply.
  EXPECT_EQ(Apply("bin/x", image + "yy"), -1);
  EXPECT_EQ(GetRegisterIntValue(PackedAddr(k4xU16, 40), -1), 7u);
}

struct FilterCase {
  const char *topic;
  int result;  // 0 applied, 1 no subscription
};

TEST_F(MqttInbound, wildcard_filters_match_like_a_broker) {
  // + matches exactly one level, even an empty one (plant//set). # also matches its parent level
  // alone (bin) and any depth below it, but not a longer word (binary). A topic whose first level
  // is not bin, such as $SYS/bin, does not match.
  const FilterCase cases[] = {
      {"plant/line1/set", 0}, {"plant//set", 0},  {"plant/line1/get", 1}, {"plant/a/b/set", 1},
      {"plant/set", 1},       {"bin", 0},         {"bin/a/b/c", 0},      {"binary", 1},
      {"$SYS/bin", 1},        {"other/plant", 1},
  };
  std::string json = R"({"params":{"temp":1}})";
  for (const FilterCase &c : cases) {
    SCOPED_TRACE(c.topic);
    // Binary topics get a payload of the right size so that a match applies.
    std::string payload = std::string(c.topic).rfind("bin", 0) == 0 ? std::string(26, '\0') : json;
    EXPECT_EQ(Apply(c.topic, payload), c.result);
  }
}

}  // namespace
