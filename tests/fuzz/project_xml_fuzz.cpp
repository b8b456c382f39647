// libFuzzer target: the readers of a project's XML definition files. The
// first byte picks the file, the rest is its contents; the file is written
// under a temporary PANEL_ROOT and read by the runtime's own reader, whose
// results are then asked for. A fixed project index names every file; an
// index from the fuzzer is read by a whole start and stop of the runtime.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/iot/mqtt_bridge.h"
#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"
#include "runtime/registers.h"
#include "runtime/work_thread.h"
#include "runtime/services/service_hooks.h"
#include "runtime/services/symbols.h"

namespace {

const char kIndex[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><project>"
    "<mainpage num=\"2\"><page001 path=\"a.html\" rect=\"0,0,800,480\" title=\"A\" cached=\"1\"/>"
    "<page002 path=\"b.html\"/></mainpage>"
    "<symbdef num=\"1\" path=\"/var/setting/hmi/symb.xml\"/>"
    "<alarmdef path=\"/var/setting/hmi/alarm.xml\"/>"
    "<sampdef path=\"/var/setting/hmi/samp.xml\"/>"
    "<colorgroup><group1 cnum=\"2\"><colr1 value=\"FF0000\"/></group1></colorgroup>"
    "</project>";

std::string g_root;

void Write(const std::string &panelPath, const uint8_t *data, size_t size) {
  std::string path = g_root + panelPath;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) abort();
  if (size) fwrite(data, 1, size, f);
  fclose(f);
}

int Idle() { return 0; }

// The runtime started on the fixed index, its work cycle doing nothing, so
// the readers below are the only code touching their tables.
void Setup() {
  char tmpl[] = "/tmp/project_xml_fuzz.XXXXXX";
  if (!mkdtemp(tmpl)) abort();
  g_root = tmpl;
  PanelSetRoot(g_root.c_str());
  setenv("PANEL_MODBUS_PORT", "0", 1);
  static const HmiWorkStep kIdle[] = {{"idle", Idle}};
  PanelSetWorkCycleSteps(kIdle, 1);
  Write(PROJECT_INDEX_FILE, reinterpret_cast<const uint8_t *>(kIndex), sizeof kIndex - 1);
  if (PanelcoreInit() != 0) abort();
  atexit([] {  // threads stopped before the statics they use go; the folder removed
    PanelcoreCleanUp();
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = (Setup(), true);
  (void)ready;
  if (size < 1) return 0;
  const uint8_t *body = data + 1;
  const size_t n = size - 1;
  switch (data[0] % 6) {
    case 0: {  // the project index itself (read by a whole start)
      PanelcoreCleanUp();
      Write(PROJECT_INDEX_FILE, body, n);
      if (PanelcoreInit() == 0) {
        for (int page = -1; page < 4; ++page) getMainPagePath(page);
        for (int g = 0; g < 60; ++g)
          for (int i = 0; i < getWidgetGroupColorNum(g) && i < 64; ++i) getWidgetGroupColor(g, i);
        getSymbolPath();
        getAlarmDefPath();
        getSampleDefPath();
        PanelcoreCleanUp();
      }
      Write(PROJECT_INDEX_FILE, reinterpret_cast<const uint8_t *>(kIndex), sizeof kIndex - 1);
      if (PanelcoreInit() != 0) abort();
      break;
    }
    case 1:  // symbols
      Write("/var/setting/hmi/symb.xml", body, n);
      CloseSymbolTable();
      InitSymbolTable();
      for (int i = 0; i < nSymbolNum; ++i) (void)gHmiSymbol[i];
      for (int id : {-1, 0, 1, 2, 100, 65535, 1999999999}) GetSymbolByID(id);
      CloseSymbolTable();
      break;
    case 2:  // label groups
      Write(LABEL_DEF_FILE, body, n);
      CloseGroupTagString();
      if (InitGroupTagString() == 0) {
        for (int g = 0; g < 4; ++g) {
          int v = 0;
          GetGroupTagStringNum(g);
          GetTagStringByID(g, 1);
          GetTagStringByIndex(g, 0, &v);
        }
      }
      CloseGroupTagString();
      break;
    case 3:  // alarms
      Write("/var/setting/hmi/alarm.xml", body, n);
      CleanAlarmDefineTable();
      InitAlarmDefineTable();
      CleanAlarmDefineTable();
      break;
    case 4:  // sample groups
      Write("/var/setting/hmi/samp.xml", body, n);
      CleanHMISample();
      InitHMISample();
      CleanHMISample();
      break;
    default: {  // MQTT bridge
      // Read and dropped at once, and the file removed again: a start of
      // the runtime (case 0) must not find it and run the bridge thread,
      // whose configuration this reader would replace under it.
      Write("/var/setting/hmi/mqttdef.xml", body, n);
      initMqttData();
      releaseMqttData();
      unlink((g_root + "/var/setting/hmi/mqttdef.xml").c_str());
      break;
    }
  }
  return 0;
}
