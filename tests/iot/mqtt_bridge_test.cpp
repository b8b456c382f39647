// The MQTT bridge against a real broker: every test starts its own
// mosquitto on a free loopback port with its own configuration, runs the
// bridge thread, and watches with mosquitto_sub / mosquitto_pub.
//
// Case groups:
//   1. Publishing with MQTT 3.1, 3.1.1 and 5: periodic binary (exact bytes),
//      on-change JSON, triggered with follow; announcements and their order.
//   2. Incoming JSON and binary messages writing registers.
//   3. The control and status registers: connect, disconnect, unsubscribe.
//   4. Connection faults: Will when the bridge process is killed, broker
//      restart with subscriptions restored, ACL-denied publishes with MQTT 5
//      not stopping the others.
//   5. Options: TLS ("ssl://", certificates, pre-shared keys), password
//      authentication, no credentials sent when authentication is off, the
//      bridge disabled.
//   6. The bridge started and stopped by the runtime's own start and stop.
#include <cjson/cJSON.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "runtime/iot/mqtt_bridge.h"
#include "runtime/panelcore.h"
#include "runtime/registers.h"
#include "tests/iot/mqtt_test_util.h"
#include "tests/support/child_program.h"
#include "tests/support/temp_root.h"

using namespace mqtttest;

namespace {

// Register types of the 16-bit, float and string registers used here. Each goes through PackedAddr
// for direct access from the test, and through Addr for the address text written into the
// definition the bridge loads.
constexpr unsigned k4xU16 = 3, k4xFloat = 7, k4xString = 11;
// Offsets of the status and control registers within the 16-bit type. BaseDef points every
// definition at them. The tests read the status, and expect the bridge to put the control register
// back to 0 after each request it handles.
constexpr unsigned kStatus = 500, kControl = 501;

// Thin wrappers over the register API for one offset of a type. The bridge thread runs in this
// process, so these calls see its writes and it sees theirs.
uint32_t U16(unsigned offset) { return GetRegisterIntValue(PackedAddr(k4xU16, offset), -1); }
void SetU16(unsigned offset, uint32_t v) { SetRegisterIntValue(PackedAddr(k4xU16, offset), -1, v); }
double Float(unsigned offset) { return GetRegisterRealValue(PackedAddr(k4xFloat, offset), -1); }

// Builds a data item bound to one register address. vtype defaults to 1, and the string items
// below pass 0.
ItemDef Reg(const std::string &name, const std::string &addr, int vtype = 1) {
  ItemDef item;
  item.name = name;
  item.addr = addr;
  item.vtype = vtype;
  return item;
}

// Builds one system topic entry. BaseDef gives each of its four entries the default QoS of 1.
TopicDef Sys(const std::string &name, const std::string &topic, int qos = 1) {
  TopicDef t;
  t.name = name;
  t.topic = topic;
  t.qos = qos;
  return t;
}

// Parsed JSON value of a member path ("d/connected") as compact text.
std::string JsonAt(const std::string &payload, const std::string &path) {
  // A payload cJSON cannot parse gives "<not JSON>", which never equals an expected value, so such
  // a check fails visibly.
  cJSON *doc = cJSON_ParseWithLength(payload.data(), payload.size());
  if (!doc) return "<not JSON>";
  cJSON *node = doc;
  size_t start = 0;
  // Each pass looks up one slash-separated segment in the current node. For "d/connected" it takes
  // "d" from the root, then "connected" from that object. A failed lookup makes node null and ends
  // the loop. The loop also stops after the last segment, the one with no slash after it.
  while (node && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string key = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    node = cJSON_GetObjectItemCaseSensitive(node, key.c_str());
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  // The found member is printed without whitespace, so numbers compare as "42" and booleans as
  // "true". The printed text is freed with cJSON_free and the whole tree with cJSON_Delete before
  // returning.
  std::string out = "<missing>";
  if (node) {
    char *text = cJSON_PrintUnformatted(node);
    out = text;
    cJSON_free(text);
  }
  cJSON_Delete(doc);
  return out;
}

// A definition with status/control registers and the three announcements.
BridgeDef BaseDef(int port, int protocol = 4) {
  // protocol defaults to 4, and the protocol suite passes 3, 4 and 5 instead. The system topics
  // Online, Topics, Offline and Will go to pan/online, pan/topics, pan/offline and pan/will, where
  // the tests look for them.
  BridgeDef def;
  def.port = port;
  def.protocol = protocol;
  def.statusAddr = Addr(k4xU16, kStatus);
  def.ctrlAddr = Addr(k4xU16, kControl);
  def.sys = {Sys("Online", "pan/online"), Sys("Topics", "pan/topics"), Sys("Offline", "pan/offline"),
             Sys("Will", "pan/will")};
  return def;
}

// Each test gets a fresh temporary root, its own register map from SetUp, and, if it asks, a
// broker under root_/broker. TearDown stops the bridge before dropping the register map, so the
// bridge thread is gone before the registers it writes. It prints the broker log only when the
// test has failed.
class MqttBridge : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(InitLocalModbus(), 0); }
  void TearDown() override {
    DestoryMqttClient();
    DestoryLocalModbus();
    if (HasFailure() && broker_) fprintf(stderr, "--- broker log ---\n%s\n", broker_->log().c_str());
  }
  // StartFresh is asserted, so a broker that does not come up fails the test and shows its log.
  // port() and tlsPort() are only read from broker_ after this call.
  void StartBroker(BrokerOptions options = {}) {
    broker_ = std::make_unique<Broker>(root_.path() + "/broker", options);
    ASSERT_TRUE(broker_->StartFresh()) << broker_->log();
  }
  // InitMqttClient reads mqttdef.xml under the root, so the file has to be written first. Calling
  // this again after DestoryMqttClient starts the bridge on the new definition, as the TLS and
  // probe tests do.
  void StartBridge(const BridgeDef &def) {
    root_.WriteFile("/var/setting/hmi/mqttdef.xml", ToXml(def));
    ASSERT_EQ(InitMqttClient(), 0);
  }
  // Polls the status register until it holds value. The timeout is 15 s by default, and 30 s where
  // a reconnect has to wait for retries.
  bool WaitStatus(uint32_t value, int timeoutMs = 15000) {
    return WaitFor([&] { return U16(kStatus) == value; }, timeoutMs);
  }

  paneltest::TempRoot root_;
  std::unique_ptr<Broker> broker_;
};

// ---- 1. Publishing ------------------------------------------------------------

class MqttBridgeProtocol : public MqttBridge, public ::testing::WithParamInterface<int> {};

// The subscriber connects and the registers are set before the bridge starts. That way neither the
// first announcements nor the first periodic payload are missed, and the payload already carries
// 0x1234 and 21.5.
TEST_P(MqttBridgeProtocol, publishes_periodic_changed_and_triggered_topics) {
  StartBroker();
  Subscriber sub(broker_->port(), {"pan/#"});
  ASSERT_TRUE(sub.ready());
  SetU16(10, 0x1234);
  SetRegisterRealValue(PackedAddr(k4xFloat, 12), -1, 21.5);
  BridgeDef def = BaseDef(broker_->port(), GetParam());
  TopicDef periodic;
  periodic.topic = "pan/periodic";
  // sendingMode 2 publishes every interval in ms, and sendingMode 1 publishes when trigaddr fires.
  // The change topic sets no sendingMode and is the on-change case of this test.
  periodic.sendingMode = 2;
  periodic.interval = 400;
  periodic.items = {Reg("a", Addr(k4xU16, 10)), Reg("b", Addr(k4xFloat, 12))};
  TopicDef change;
  change.topic = "pan/change";
  change.format = 1;
  change.dwrapper = 1;
  change.items = {Reg("level", Addr(k4xU16, 20))};
  TopicDef trig;
  trig.topic = "pan/trig";
  trig.sendingMode = 1;
  trig.trigaddr = Addr(k4xU16, 30);
  trig.follow = 1;
  trig.qos = 1;
  trig.items = {Reg("a", Addr(k4xU16, 10))};
  def.publish = {periodic, change, trig};
  StartBridge(def);
  // The tests wait for status 2 as the sign that the bridge is connected.
  ASSERT_TRUE(WaitStatus(2));

  Message m;
  ASSERT_TRUE(sub.Next("pan/online", m));
  EXPECT_EQ(JsonAt(m.payload, "d/connected"), "true");
  EXPECT_NE(JsonAt(m.payload, "ts"), "<missing>");
  ASSERT_TRUE(sub.Next("pan/topics", m));
  EXPECT_EQ(JsonAt(m.payload, "d/topics"),
            R"([{"topic":"pan/periodic"},{"topic":"pan/change"},{"topic":"pan/trig"}])");
  // Online has to arrive before the topic list. FirstIndex compares the arrival positions of the
  // first message on each topic.
  EXPECT_LT(sub.FirstIndex("pan/online"), sub.FirstIndex("pan/topics"));

  ASSERT_TRUE(sub.Next("pan/periodic", m));
  // Items go in definition order and big-endian: 0x1234 in two bytes, then the float 21.5 in four
  // bytes, six bytes in all.
  EXPECT_EQ(HexOf(m.payload), "123441ac0000");
  ASSERT_TRUE(sub.Next("pan/periodic", m));  // and again

  // The first on-change send reports the register as it is, 0 here, since nothing has written
  // offset 20 yet.
  ASSERT_TRUE(sub.Next("pan/change", m));  // first cycle: unknown before
  EXPECT_EQ(JsonAt(m.payload, "d/level"), "0");
  SetU16(20, 42);
  ASSERT_TRUE(sub.Next("pan/change", m));
  EXPECT_EQ(JsonAt(m.payload, "d/level"), "42");

  // Setting 1 at offset 30 fires the trigger and sends item a alone. With follow set, the bridge
  // writes the trigger back to 0, which the last check waits for.
  SetU16(30, 1);
  ASSERT_TRUE(sub.Next("pan/trig", m));
  EXPECT_EQ(HexOf(m.payload), "1234");
  EXPECT_TRUE(WaitFor([] { return U16(30) == 0; }));
}

// Runs the publishing test once for each protocol value 3, 4 and 5 handed to BaseDef.
INSTANTIATE_TEST_SUITE_P(Versions, MqttBridgeProtocol, ::testing::Values(3, 4, 5));

// ---- 2. Incoming messages -------------------------------------------------------

TEST_F(MqttBridge, inbound_json_and_binary_messages_write_registers) {
  StartBroker();
  Subscriber sub(broker_->port(), {"pan/online"});
  BridgeDef def = BaseDef(broker_->port());
  TopicDef json;
  // The + wildcard matches one level, so both pan/set/line1 and pan/set/x below reach this topic.
  json.topic = "pan/set/+";
  json.format = 1;
  json.qos = 1;
  // name is a string item (vtype 0) at offset 60. The check below reads 20 bytes from it.
  json.items = {Reg("temp", Addr(k4xFloat, 40)), Reg("name", Addr(k4xString, 60), 0)};
  TopicDef bin;
  bin.topic = "pan/bin";
  bin.items = {Reg("a", Addr(k4xU16, 50)), Reg("b", Addr(k4xFloat, 52))};
  def.subscribe = {json, bin};
  StartBridge(def);
  Message m;
  ASSERT_TRUE(sub.Next("pan/online", m));  // subscribed before announcing

  // JSON messages carry their values inside params, one member per item name.
  ASSERT_TRUE(Publish(broker_->port(), "pan/set/line1", R"({"params":{"temp":21.5,"name":"pump"}})"));
  EXPECT_TRUE(WaitFor([] { return Float(40) == 21.5; }));
  char text[20] = {0};
  GetRegisterValue(PackedAddr(k4xString, 60), 20, text, 20);
  EXPECT_STREQ(text, "pump");

  // The binary image is beef for the 16-bit item, then four bytes for the float, matching the item
  // order. The test expects the float to read back as -3.0.
  ASSERT_TRUE(Publish(broker_->port(), "pan/bin", FromHex("beef" "c0400000")));
  EXPECT_TRUE(WaitFor([] { return U16(50) == 0xBEEF; }));
  // There is no wait here: both items come from one message, and the test relies on b being
  // written by the time a is.
  EXPECT_EQ(Float(52), -3.0);

  // A malformed message is dropped and the next good one still applies.
  ASSERT_TRUE(Publish(broker_->port(), "pan/set/x", R"({"params":{"temp":"warm"}})"));
  // Messages from one publisher arrive in order, so seeing 7 shows that the malformed message
  // before it left the bridge working.
  ASSERT_TRUE(Publish(broker_->port(), "pan/set/x", R"({"params":{"temp":7}})"));
  EXPECT_TRUE(WaitFor([] { return Float(40) == 7.0; }));
}

// ---- 3. Control and status registers ----------------------------------------------

TEST_F(MqttBridge, control_register_disconnects_connects_and_unsubscribes) {
  StartBroker();
  Subscriber sub(broker_->port(), {"pan/#"});
  BridgeDef def = BaseDef(broker_->port());
  TopicDef json;
  json.topic = "pan/set";
  json.format = 1;
  json.items = {Reg("v", Addr(k4xU16, 70))};
  // json2 copies json and changes only the topic and the item. That makes subscribe topic 0
  // pan/set and topic 1 pan/set2.
  TopicDef json2 = json;
  json2.topic = "pan/set2";
  json2.items = {Reg("w", Addr(k4xU16, 71))};
  def.subscribe = {json, json2};
  StartBridge(def);
  Message m;
  ASSERT_TRUE(sub.Next("pan/online", m));
  ASSERT_TRUE(WaitStatus(2));

  // Control 2 is an orderly disconnect. Offline is announced with connected false, the status
  // drops to 0, and the control register returns to 0.
  SetU16(kControl, 2);
  ASSERT_TRUE(sub.Next("pan/offline", m));
  EXPECT_EQ(JsonAt(m.payload, "d/connected"), "false");
  EXPECT_TRUE(WaitStatus(0));
  EXPECT_TRUE(WaitFor([] { return U16(kControl) == 0; }));
  EXPECT_TRUE(sub.All("pan/will").empty());  // an orderly goodbye sends no will

  // Control 1 reconnects. Online is announced again, and the write of 5 shows that the pan/set
  // subscription was renewed.
  SetU16(kControl, 1);
  ASSERT_TRUE(sub.Next("pan/online", m));
  EXPECT_TRUE(WaitStatus(2));
  EXPECT_TRUE(WaitFor([] { return U16(kControl) == 0; }));
  ASSERT_TRUE(Publish(broker_->port(), "pan/set", R"({"params":{"v":5}})"));
  EXPECT_TRUE(WaitFor([] { return U16(70) == 5; }));

  SetU16(kControl, 1);  // already connected: nothing but the reset
  EXPECT_TRUE(WaitFor([] { return U16(kControl) == 0; }));
  // There are exactly two Online messages, from the first connect and the reconnect. The extra
  // connect request added none.
  EXPECT_EQ(sub.All("pan/online").size(), 2u);

  // Values from 10 up name a subscribe topic by its index after 10, so 10 is topic 0 and 12 is
  // topic 2. Only topics 0 and 1 exist here.
  SetU16(kControl, 12);  // no subscribe topic 2: nothing but the reset
  EXPECT_TRUE(WaitFor([] { return U16(kControl) == 0; }));
  ASSERT_TRUE(Publish(broker_->port(), "pan/set", R"({"params":{"v":6}})"));
  EXPECT_TRUE(WaitFor([] { return U16(70) == 6; }));

  SetU16(kControl, 10);  // unsubscribe topic 0
  EXPECT_TRUE(WaitFor([] { return U16(kControl) == 0; }));
  // pan/set2 stays subscribed; its message, sent after the pan/set one,
  // arrives on the same connection, so pan/set would have arrived first.
  // The unsubscribe request may still be on its way: try a few rounds.
  bool unsubscribed = false;
  // Each round sends v=8 to pan/set, then the round number to pan/set2, and waits for that number
  // at offset 71. 70 still being 6 then means pan/set was not delivered. Setting 70 back to 6
  // keeps a delivered 8 from one round out of the next round's check.
  for (uint32_t round = 1; round <= 20 && !unsubscribed; ++round) {
    ASSERT_TRUE(Publish(broker_->port(), "pan/set", R"({"params":{"v":8}})"));
    ASSERT_TRUE(Publish(broker_->port(), "pan/set2", R"({"params":{"w":)" + std::to_string(round) + "}}"));
    ASSERT_TRUE(WaitFor([round] { return U16(71) == round; }));
    unsubscribed = U16(70) == 6;
    SetU16(70, 6);
  }
  EXPECT_TRUE(unsubscribed);
}

// ---- 4. Connection faults -----------------------------------------------------------

TEST_F(MqttBridge, will_is_delivered_when_the_bridge_process_is_killed) {
  StartBroker();
  Subscriber sub(broker_->port(), {"pan/#"});
  // The child gets its own root under the temporary root, so its definition is written to
  // child/var/setting/hmi/mqttdef.xml, with clientId panel-child.
  std::string childRoot = root_.path() + "/child";
  BridgeDef def = BaseDef(broker_->port());
  def.clientId = "panel-child";
  root_.WriteFile("/child/var/setting/hmi/mqttdef.xml", ToXml(def));
  const char *build = getenv("PANEL_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  // mqtt_bridge_child comes from PANEL_BUILD_DIR. It sets the root, starts the bridge and then
  // only pauses, so Online arriving is the sign that it connected.
  pid_t child = SpawnProgram(paneltest::ChildArgv({std::string(build) + "/bin/mqtt_bridge_child", childRoot}), nullptr);
  ASSERT_GT(child, 0);
  Message m;
  ASSERT_TRUE(sub.Next("pan/online", m));
  EXPECT_TRUE(sub.All("pan/will").empty());
  // SIGKILL leaves the bridge no chance to disconnect, so the broker publishes the Will registered
  // at connect time. The last check shows no Offline was sent.
  StopProgram(child, SIGKILL);
  ASSERT_TRUE(sub.Next("pan/will", m));
  EXPECT_EQ(JsonAt(m.payload, "d/connected"), "false");
  // The Will payload is cJSON's formatted print, checked byte for byte. Unlike the announcements,
  // it has no ts member.
  EXPECT_EQ(m.payload, "{\n\t\"d\":\t{\n\t\t\"connected\":\tfalse\n\t}\n}");
  EXPECT_TRUE(sub.All("pan/offline").empty());
}

TEST_F(MqttBridge, broker_restart_restores_subscriptions_and_announcements) {
  StartBroker();
  BridgeDef def = BaseDef(broker_->port());
  TopicDef json;
  json.topic = "pan/set";
  json.format = 1;
  json.items = {Reg("v", Addr(k4xU16, 80))};
  def.subscribe = {json};
  StartBridge(def);
  ASSERT_TRUE(WaitStatus(2));

  // When the broker goes away while connected, the status is 1. An orderly disconnect gives 0.
  broker_->Stop();
  ASSERT_TRUE(WaitStatus(1));
  ASSERT_TRUE(broker_->Start());
  // The subscriber connects only after the restart, so the pan/online it receives was sent after
  // the bridge reconnected.
  Subscriber sub(broker_->port(), {"pan/online"});
  ASSERT_TRUE(sub.ready());
  ASSERT_TRUE(WaitStatus(2, 30000));
  // The announcement after the reconnect comes after the new subscription.
  Message m;
  ASSERT_TRUE(sub.Next("pan/online", m, 5000));
  // The write of 99 shows that the pan/set subscription is in force on the restarted broker.
  ASSERT_TRUE(Publish(broker_->port(), "pan/set", R"({"params":{"v":99}})"));
  EXPECT_TRUE(WaitFor([] { return U16(80) == 99; }));
}

TEST_F(MqttBridge, acl_denied_publish_with_mqtt5_does_not_stop_the_others) {
  BrokerOptions options;
  options.anonymous = false;
  options.user = "panel";
  options.password = "s3cret";
  // User panel may read all of pan/# but write only pan/ok and the four system topics, so every
  // pan/denied publish is refused.
  options.acl = "user panel\ntopic read pan/#\ntopic readwrite probe/#\ntopic write pan/ok\n"
                "topic write pan/online\ntopic write pan/topics\ntopic write pan/offline\ntopic write pan/will\n";
  StartBroker(options);
  Subscriber sub(broker_->port(), {"pan/#"}, "panel", "s3cret");
  ASSERT_TRUE(sub.ready());
  BridgeDef def = BaseDef(broker_->port(), 5);
  def.authEnable = 1;
  def.username = "panel";
  def.password = "s3cret";
  TopicDef denied;
  denied.topic = "pan/denied";
  // Both topics are periodic every 200 ms at QoS 1. ok copies denied and changes only the topic.
  denied.sendingMode = 2;
  denied.interval = 200;
  denied.qos = 1;
  denied.items = {Reg("a", Addr(k4xU16, 10))};
  TopicDef ok = denied;
  ok.topic = "pan/ok";
  def.publish = {denied, ok};
  StartBridge(def);
  ASSERT_TRUE(WaitStatus(2));
  Message m;
  ASSERT_TRUE(sub.Next("pan/ok", m));
  // Rejected publishes keep coming back with "not authorized"; the bridge
  // keeps publishing the allowed topic and stays connected.
  std::vector<Message> later = sub.Collect("pan/ok", 2000);
  EXPECT_GE(later.size(), 5u);
  EXPECT_EQ(U16(kStatus), 2u);
  EXPECT_TRUE(sub.All("pan/denied").empty());
  // The broker log shows the refusals really happened, so an empty pan/denied does not just mean
  // the bridge never sent it.
  EXPECT_NE(broker_->log().find("Denied PUBLISH"), std::string::npos);
}

TEST_F(MqttBridge, connect_is_retried_until_the_broker_comes_up) {
  // The port is free and nothing listens on it yet. The broker is later started on the same port
  // with StartOn, so the bridge can only connect by retrying.
  int port = FreeLoopbackPort();
  BridgeDef def = BaseDef(port);
  StartBridge(def);  // nobody listens yet
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // After half a second with no listener the status is still 0.
  EXPECT_EQ(U16(kStatus), 0u);
  broker_ = std::make_unique<Broker>(root_.path() + "/broker", BrokerOptions{});
  ASSERT_TRUE(broker_->StartOn(port));
  EXPECT_TRUE(WaitStatus(2, 30000));
}

// The page's own calls load and drop the definition while the bridge runs
// on it (its connection retrying a port nobody listens on): the bridge
// keeps its definition, and the calls see theirs.
TEST_F(MqttBridge, reloading_the_definition_while_the_bridge_runs_frees_nothing_it_uses) {
  StartBridge(BaseDef(FreeLoopbackPort()));
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
  int loads = 0;
  while (std::chrono::steady_clock::now() < until) {
    // Each round loads the definition, applies a message for a topic that no item subscribes to
    // (result 1), and releases it again, all while the bridge thread runs on its own definition.
    ASSERT_EQ(initMqttData(), 0);
    EXPECT_EQ(MqttApplyMessage("pan/none", "{}", 2), 1) << "no such topic: ignored";
    releaseMqttData();
    ++loads;
  }
  // Once released, MqttApplyMessage returns -1 even though the bridge is still running, so the
  // calls' definition is separate from the bridge's.
  EXPECT_EQ(MqttApplyMessage("pan/none", "{}", 2), -1) << "released";
  // One second of rounds has to reach more than ten loads.
  EXPECT_GT(loads, 10);
  EXPECT_EQ(DestoryMqttClient(), 0);
}

TEST_F(MqttBridge, no_message_is_applied_after_the_bridge_stopped) {
  StartBroker();
  Subscriber sub(broker_->port(), {"pan/online"});
  BridgeDef def = BaseDef(broker_->port());
  TopicDef json;
  json.topic = "pan/set";
  json.format = 1;
  json.items = {Reg("v", Addr(k4xU16, 90))};
  def.subscribe = {json};
  StartBridge(def);
  Message m;
  ASSERT_TRUE(sub.Next("pan/online", m));
  // A stream of messages keeps arriving while the bridge is stopped.
  pid_t flood = SpawnProgram({"/usr/bin/mosquitto_pub", "-h", "127.0.0.1", "-p", std::to_string(broker_->port()),
                              "-t", "pan/set", "-m", R"({"params":{"v":1}})", "--repeat", "2000",
                              "--repeat-delay", "0.002"},
                             nullptr);
  ASSERT_GT(flood, 0);
  // Seeing 1 proves that the flood reaches the bridge before it is stopped.
  EXPECT_TRUE(WaitFor([] { return U16(90) == 1; }));
  EXPECT_EQ(DestoryMqttClient(), 0);
  // The flood sends 2000 messages 2 ms apart, about 4 s in all, so it is still running. If offset
  // 90 became 1 again within 300 ms, a message would have been applied after DestoryMqttClient
  // returned.
  SetU16(90, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(U16(90), 0u);
  StopProgram(flood, SIGTERM);
}

TEST_F(MqttBridge, stopping_ends_even_when_the_broker_stops_answering) {
  StartBroker();
  StartBridge(BaseDef(broker_->port()));
  ASSERT_TRUE(WaitStatus(2));
  // SIGSTOP freezes the broker with the connection still open, so the disconnect gets no answer.
  // SIGCONT afterwards lets the broker run again so it can be shut down.
  broker_->Signal(SIGSTOP);
  EXPECT_EQ(DestoryMqttClient(), 0);  // bounded disconnect, then join
  broker_->Signal(SIGCONT);
}

// ---- 5. Options ---------------------------------------------------------------------

TEST_F(MqttBridge, ssl_scheme_connects_over_tls) {
  BrokerOptions options;
  options.tls = true;
  StartBroker(options);
  Subscriber sub(broker_->port(), {"pan/#"});
  BridgeDef def = BaseDef(broker_->tlsPort());
  def.host = "ssl://127.0.0.1";
  def.extraServerAttrs = "trustStore=\"" + broker_->caFile() + "\"";
  StartBridge(def);
  Message m;
  ASSERT_TRUE(sub.Next("pan/online", m));
  EXPECT_TRUE(WaitStatus(2));
}

TEST_F(MqttBridge, tls_checks_the_broker_certificate_unless_told_not_to) {
  BrokerOptions options;
  options.tls = true;
  StartBroker(options);
  BridgeDef def = BaseDef(broker_->tlsPort());
  def.host = "ssl://127.0.0.1";  // self-signed certificate, no trust store given
  StartBridge(def);
  // Waits until the connection reaches the broker, then gives the handshake a second. Status 0 and
  // no "as panel-test" entry in the log show that the client never finished connecting.
  EXPECT_TRUE(WaitFor([&] { return broker_->log().find("New connection") != std::string::npos; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_EQ(U16(kStatus), 0u);
  EXPECT_EQ(broker_->log().find("as panel-test"), std::string::npos);
  EXPECT_EQ(DestoryMqttClient(), 0);

  // The same definition with sslVerify set to 0 connects despite the self-signed certificate.
  def.extraServerAttrs = "sslVerify=\"0\"";
  StartBridge(def);
  EXPECT_TRUE(WaitStatus(2));
}

struct PskCase {
  const char *key;  // hex text given to the bridge
  bool connects;
};

TEST_F(MqttBridge, tls_psk_connects_only_with_the_right_key) {
  BrokerOptions options;
  options.tls = true;
  options.pskIdentity = "panel";
  options.pskKey = "0a1b2c3d4e5f";
  StartBroker(options);
  // Only the exact broker key connects. The other cases change the last digit, drop it so the
  // length is odd, or use text that is not hex.
  const PskCase cases[] = {{"0a1b2c3d4e5f", true}, {"0a1b2c3d4e50", false}, {"0a1b2c3d4e5", false}, {"zz", false}};
  for (const PskCase &c : cases) {
    SCOPED_TRACE(c.key);
    BridgeDef def = BaseDef(broker_->tlsPort());
    def.host = "ssl://127.0.0.1";
    def.extraServerAttrs = std::string("pskIdentity=\"panel\" pskKey=\"") + c.key + "\"";
    // The log size is taken before each attempt, so the "New connection" search only sees this
    // attempt.
    size_t before = broker_->log().size();
    StartBridge(def);
    if (c.connects) {
      EXPECT_TRUE(WaitStatus(2));
    } else {
      EXPECT_TRUE(WaitFor([&] { return broker_->log().find("New connection", before) != std::string::npos; }));
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      EXPECT_EQ(U16(kStatus), 0u);
    }
    // Stopping the bridge and resetting the status to 0 lets each case start from no connection.
    EXPECT_EQ(DestoryMqttClient(), 0);
    SetU16(kStatus, 0);
  }
}

TEST_F(MqttBridge, wrong_password_is_refused) {
  BrokerOptions options;
  options.anonymous = false;
  options.user = "panel";
  options.password = "right";
  StartBroker(options);
  BridgeDef def = BaseDef(broker_->port());
  def.authEnable = 1;
  def.username = "panel";
  def.password = "wrong";
  StartBridge(def);
  // The broker log records the refusal. The status must then still be 0.
  EXPECT_TRUE(WaitFor([&] { return broker_->log().find("not authorised") != std::string::npos; }));
  EXPECT_EQ(U16(kStatus), 0u);
}

// What goes on the wire in CONNECT, seen by a stand-in broker: the protocol
// level asked for, and user name and password flags only with authentication.
struct ConnectCase {
  int protocol;
  int authEnable;
  int level;       // protocol level byte expected
  // When true, both the user name and the password flags are expected in CONNECT.
  bool credentials;
};

TEST_F(MqttBridge, connect_packet_carries_version_and_credentials_only_when_asked) {
  // Protocols 3, 4 and 5 without authentication send no credentials, and 4 and 5 with authEnable 1
  // send both. The level byte equals the protocol in every case.
  const ConnectCase cases[] = {{3, 0, 3, false}, {4, 0, 4, false}, {5, 0, 5, false}, {4, 1, 4, true}, {5, 1, 5, true}};
  const char *source = getenv("PANEL_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  int n = 0;
  for (const ConnectCase &c : cases) {
    SCOPED_TRACE("protocol " + std::to_string(c.protocol) + " auth " + std::to_string(c.authEnable));
    // The counter n gives each case its own port and result files.
    std::string portFile = root_.path() + "/probe" + std::to_string(n) + ".port";
    std::string resultFile = root_.path() + "/probe" + std::to_string(n++) + ".result";
    // connect_probe.py from PANEL_SOURCE_DIR writes the port it listens on to portFile. After a
    // CONNECT it writes two decimal numbers to resultFile, the level and the connect flags, as
    // read by sscanf below.
    pid_t probe = SpawnProgram({"/usr/bin/python3", std::string(source) + "/tests/iot/connect_probe.py", portFile,
                                resultFile},
                               nullptr);
    ASSERT_GT(probe, 0);
    ASSERT_TRUE(WaitFor([&] { return access(portFile.c_str(), R_OK) == 0; }));
    // ReadFile takes a path under the root, so the root prefix is cut from the full file name.
    int port = std::stoi(root_.ReadFile(portFile.substr(root_.path().size())));
    BridgeDef def = BaseDef(port, c.protocol);
    def.authEnable = c.authEnable;
    def.username = "ghost";  // only sent with authentication on
    def.password = "ghost";
    StartBridge(def);
    ASSERT_TRUE(WaitFor([&] { return access(resultFile.c_str(), R_OK) == 0; }));
    int level = 0, flags = 0;
    ASSERT_EQ(sscanf(root_.ReadFile(resultFile.substr(root_.path().size())).c_str(), "%d %d", &level, &flags), 2);
    EXPECT_EQ(level, c.level);
    // In the MQTT CONNECT flags byte, 0x80 is the user name flag, 0x40 the password flag and 0x04
    // the will flag. The will flag is expected in every case because BaseDef defines a Will topic.
    EXPECT_EQ((flags & 0x80) != 0, c.credentials) << "user name flag";
    EXPECT_EQ((flags & 0x40) != 0, c.credentials) << "password flag";
    EXPECT_EQ((flags & 0x04) != 0, true) << "will flag";
    EXPECT_EQ(DestoryMqttClient(), 0);
    StopProgram(probe, SIGTERM);
  }
}

TEST_F(MqttBridge, disabled_bridge_never_touches_the_status_register) {
  StartBroker();
  // A marker value: 77 still there after 600 ms shows the bridge never wrote its status. The
  // broker log also shows no connection from it.
  SetU16(kStatus, 77);
  BridgeDef def = BaseDef(broker_->port());
  def.enable = 0;
  StartBridge(def);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(U16(kStatus), 77u);
  EXPECT_EQ(broker_->log().find("as panel-test"), std::string::npos);
}

// ---- 6. Runtime start and stop ------------------------------------------------

TEST(MqttRuntime, panelcore_start_runs_the_bridge_and_stop_says_goodbye) {
  // There is no fixture here. PanelcoreInit starts the runtime, bridge included, from this test's
  // root, and PanelcoreCleanUp stops it with an orderly goodbye, so Offline arrives and no Will
  // does.
  paneltest::TempRoot root;
  Broker broker(root.path() + "/broker", BrokerOptions{});
  ASSERT_TRUE(broker.StartFresh());
  Subscriber sub(broker.port(), {"pan/#"});
  ASSERT_TRUE(sub.ready());
  BridgeDef def = BaseDef(broker.port());
  TopicDef json;
  json.topic = "pan/set";
  json.format = 1;
  json.items = {Reg("v", Addr(k4xU16, 95))};
  def.subscribe = {json};
  root.WriteFile("/var/setting/hmi/mqttdef.xml", ToXml(def));
  ASSERT_EQ(PanelcoreInit(), 0);
  Message m;
  EXPECT_TRUE(sub.Next("pan/online", m));
  ASSERT_TRUE(Publish(broker.port(), "pan/set", R"({"params":{"v":31}})"));
  EXPECT_TRUE(WaitFor([] { return U16(95) == 31; }));
  EXPECT_EQ(PanelcoreCleanUp(), 0);
  EXPECT_TRUE(sub.Next("pan/offline", m));
  EXPECT_TRUE(sub.All("pan/will").empty());
}

}  // namespace
