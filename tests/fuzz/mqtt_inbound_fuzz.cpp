// libFuzzer target: incoming MQTT messages. The bridge is loaded from a
// fixed definition with a JSON topic and a binary topic; the first input
// byte picks the topic a message arrives on, the rest is its payload, handed
// over by its length only (never terminated) as the MQTT library does.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/iot/mqtt_bridge.h"
#include "runtime/platform/seams.h"
#include "runtime/registers.h"

namespace {

// JSON topic "plant/+/set": a float at 4X 10, a string at 4X 20, bit 2 of
// 4X 30. Binary topic "bin/#": 4X 40 (16-bit), a float at 4X 42, a string
// at 4X 50.
const char kDefinition[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n<mqtt enable=\"1\" cleanSession=\"1\">\n"
    "<server protocol=\"4\" clientId=\"fuzz\" authEnable=\"0\" username=\"\" password=\"\" useDomain=\"1\""
    " domain=\"127.0.0.1\" ip=\"0.0.0.0\" port=\"1883\" keepAliveTime=\"5\" connectTime=\"5\""
    " autoReconnect=\"1\" maxCacheNum=\"100\">\n<sysTopic>\n</sysTopic>\n</server>\n"
    "<subscribe num=\"2\">\n"
    "<topic topic=\"plant/+/set\" enable=\"1\" qos=\"0\" retain=\"0\" sendingMode=\"0\" follow=\"0\""
    " condition=\"0\" interval=\"0\" format=\"1\" dwrapper=\"0\" timestamp=\"0\"><items num=\"3\">"
    "<item type=\"2\" vtype=\"1\" stype=\"1\" name=\"temp\" depth=\"1\" addr=\"x7000A\"/>"
    "<item type=\"2\" vtype=\"0\" stype=\"1\" name=\"name\" depth=\"1\" addr=\"xB0014\"/>"
    "<item type=\"2\" vtype=\"1\" stype=\"1\" name=\"flag\" depth=\"1\" addr=\"x3001E.2\"/>"
    "</items></topic>\n"
    "<topic topic=\"bin/#\" enable=\"1\" qos=\"0\" retain=\"0\" sendingMode=\"0\" follow=\"0\""
    " condition=\"0\" interval=\"0\" format=\"0\" dwrapper=\"0\" timestamp=\"0\"><items num=\"3\">"
    "<item type=\"2\" vtype=\"1\" stype=\"1\" name=\"a\" depth=\"1\" addr=\"x30028\"/>"
    "<item type=\"2\" vtype=\"1\" stype=\"1\" name=\"b\" depth=\"1\" addr=\"x7002A\"/>"
    "<item type=\"2\" vtype=\"1\" stype=\"1\" name=\"c\" depth=\"1\" addr=\"xB0032\"/>"
    "</items></topic>\n</subscribe>\n<publish num=\"0\">\n</publish>\n</mqtt>\n</root>\n";

const char *const kTopics[] = {"plant/line1/set", "bin/x", "bin", "plant/a/b/set", "$SYS/x", "other"};

std::string g_root;

void Setup() {
  char tmpl[] = "/tmp/mqtt_inbound_fuzz.XXXXXX";
  if (!mkdtemp(tmpl)) abort();
  g_root = tmpl;
  const std::string &root = g_root;
  PanelSetRoot(root.c_str());
  std::filesystem::create_directories(root + "/var/setting/hmi");
  FILE *f = fopen((root + "/var/setting/hmi/mqttdef.xml").c_str(), "wb");
  if (!f) abort();
  fputs(kDefinition, f);
  fclose(f);
  if (InitLocalModbus() != 0 || initMqttData() != 0) abort();
  atexit([] {  // threads stopped before the statics they use go; the folder removed
    releaseMqttData();
    DestoryLocalModbus();
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = (Setup(), true);
  (void)ready;
  if (size < 1) return 0;
  // An exact-size copy, so a read past the payload's length is caught.
  std::vector<uint8_t> payload(data + 1, data + size);
  MqttApplyMessage(kTopics[data[0] % (sizeof kTopics / sizeof kTopics[0])], payload.data(),
                   static_cast<int>(payload.size()));
  return 0;
}
